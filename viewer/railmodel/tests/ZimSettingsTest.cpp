// Plan, section and IP figure settings, the cross-section position groups
// with their pages, and the IP labels.
#include "viewer/railmodel/ZimSettings.h"
#include "viewer/railmodel/ZimSect.h"

#include "engine/controls/GridModel.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include "alignment/tests/SorvanTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace kel;

namespace {

template <class T> std::vector<uint8_t> Bytes(const T& r) {
    TMemoryStream m;
    r.SaveToStream(m);
    return m.Bytes();
}

template <class T> void Load(T& r, const std::vector<uint8_t>& b) {
    TMemoryStream m(b);
    r.LoadFromStream(m);
}

int64_t LayersSize(const TCSXFSetLAYERS& l) {
    TMemoryStream m;
    l.SaveToStream(m);
    return m.Size();
}

std::string U(const AnsiString& a) {
    return FromAnsi(a);
}

// Every truncation of a record is refused with a read error and no other failure.
template <class T> void EveryTruncationRefused(const std::vector<uint8_t>& b, size_t from = 0) {
    for (size_t n = from; n < b.size(); ++n) {
        T r;
        std::vector<uint8_t> cut(b.begin(), b.begin() + static_cast<long>(n));
        EXPECT_THROW(Load(r, cut), EKelError) << n;
    }
}

} // namespace

TEST(HeimenItem, DefaultsRoundTripAndFixedTail) {
    TZimHeimenItem h;
    EXPECT_EQ(h.Layers.Count(), 18);
    EXPECT_EQ(U(h.Layers.GetLname(16)), "法面(盛土)");
    EXPECT_EQ(h.Layers.GetMode(16), 542);
    EXPECT_NEAR(h.ArwHypotLen, 3.4641016, 1e-7);
    h.Name = "平面";
    h.StaDist = 2.5;
    h.IpExtLen = 3.25;
    h.VisibleSubIP = true;
    h.KetaSlp = 2;
    const auto b = Bytes(h);
    EXPECT_EQ(int64_t(b.size()), 4 + int64_t(ToAnsi("平面").size()) + LayersSize(h.Layers) + 1181);
    TZimHeimenItem r;
    Load(r, b);
    EXPECT_EQ(r.Name, "平面");
    EXPECT_EQ(r.StaDist, 2.5);
    EXPECT_EQ(r.IpExtLen, 3.25);
    EXPECT_TRUE(r.VisibleSubIP);
    EXPECT_EQ(r.KetaSlp, 2);
    EXPECT_EQ(Bytes(r), b);
    EveryTruncationRefused<TZimHeimenItem>(b, b.size() - 1181);
}

TEST(HeimenItem, OlderGenerationsTakeTheirDefaults) {
    TZimHeimenItem h;
    h.InitFlgs = 0x10; // bits 0 to 3 clear, a later bit kept
    h.StaDist = 9;
    h.ChuR3 = 7;
    h.KetaPnt = 3;
    h.PlotKeba = false;
    h.ParamDist = 4;
    h.IpExtLen = 2;
    TZimHeimenItem r;
    Load(r, Bytes(h));
    EXPECT_EQ(r.StaDist, 1.0);
    EXPECT_EQ(r.ChuR3, 0.5);
    EXPECT_EQ(r.KetaPnt, 8);
    EXPECT_TRUE(r.PlotKeba);
    EXPECT_EQ(r.ParamDist, 1.0);
    EXPECT_EQ(r.IpExtLen, 0);
    EXPECT_EQ(r.InitFlgs, 0x1Fu);
}

TEST(HeimenItem, StoredLayerTablesAreMended) {
    TZimHeimenItem h;
    h.Layers.SetMode(4, 31);
    h.Layers.SetLineName(4, ToAnsi("KIROTEI"));
    h.Layers.SetMojiName(4, ToAnsi("OTHER"));
    h.Layers.SetMojiSize(4, 0);
    h.Layers.SetLname(7, ToAnsi("名前"));
    TZimHeimenItem r;
    Load(r, Bytes(h));
    EXPECT_EQ(r.Layers.GetMode(4), 163);
    EXPECT_EQ(U(r.Layers.GetMojiName(4)), "KIROTEI");
    EXPECT_EQ(U(r.Layers.GetLineName(4)), "KIROTEI");
    EXPECT_EQ(r.Layers.GetMojiSize(4), 250);
    EXPECT_EQ(U(r.Layers.GetLname(7)), "線形名称");

    TZimHeimenItem s;
    s.Layers.SetCount(12);
    s.Layers.SetColor(3, 5);
    TZimHeimenItem t;
    Load(t, Bytes(s));
    ASSERT_EQ(t.Layers.Count(), 18);
    EXPECT_EQ(t.Layers.GetColor(3), 5);
    for (int i = 12; i < 18; ++i)
        EXPECT_TRUE(t.Layers.GetLAYER(i).Same(TZimHeimenItem::DefaultLayers().GetLAYER(i), false)) << i;
}

TEST(HeimenItem, SetLayersPlacesEntriesFromAStart) {
    const TCSXFSetLAYERS& defs = TZimHeimenItem::DefaultLayers();
    TZimHeimenItem h;
    ASSERT_EQ(h.Layers.Count(), 18);
    for (int i = 0; i < 18; ++i)
        EXPECT_TRUE(h.Layers.GetLAYER(i).Same(defs.GetLAYER(i), true)) << i;
    // Entries 5 and 6 stored from entry 1: three entries, the first kept.
    TZimHeimenItem::SetLayers(h.Layers, 1, {defs.GetLAYER(5), defs.GetLAYER(6)});
    ASSERT_EQ(h.Layers.Count(), 3);
    EXPECT_EQ(U(h.Layers.GetLname(0)), "軌道中心");
    EXPECT_EQ(U(h.Layers.GetLname(1)), "IP位置");
    EXPECT_EQ(U(h.Layers.GetLname(2)), "曲線引出線");
    EXPECT_EQ(h.Layers.GetMode(2), 191);
    // Beyond the end: the table grows up to AStart first.
    TCSXFSetLAYERS t;
    TZimHeimenItem::SetLayers(t, 2, {defs.GetLAYER(17)});
    ASSERT_EQ(t.Count(), 3);
    EXPECT_EQ(U(t.GetLineName(2)), "KENTROLLEY");
    TZimHeimenItem::SetLayers(t, 0, {});
    EXPECT_EQ(t.Count(), 0);
    EXPECT_THROW(TZimHeimenItem::SetLayers(t, -1, {}), EKelError);
}

TEST(HeimenItem, SetFactScalesPaperLengthsOnly) {
    TZimHeimenItem h;
    h.IpExtLen = 1.5;
    h.SetFact(2.0);
    EXPECT_EQ(h.SyuR, 1.0);
    EXPECT_EQ(h.BrkH, 14.0);
    EXPECT_EQ(h.StaDist, 5.0);
    EXPECT_EQ(h.IpExtLen, 1.5);
    EXPECT_EQ(h.ArwDeg, 0.5235987755982988);
    EXPECT_EQ(h.KetaSta, 6);
}

// The settings grid: a title column, the settings in column 1, a spare
// column 2; rows 0 (title) to 29.
struct HeimenGrid : ::testing::Test {
    HeimenGrid() {
        g.SetColCount(3);
        g.SetRowCount(30);
        g.SetFixedCols(1);
        g.SetFixedRows(1);
        g.SetDefaultColWidth(120);
    }
    TKelGridModel g;
};

TEST_F(HeimenGrid, RowsShowTheFieldsWithTheirFormatsAndCodes) {
    TZimHeimenItem h;
    h.SlpDirect = 2;
    h.IPDirect = 1;
    h.IpDegMode = 5;
    h.DispGrid(g, 1);
    using G = TGridGroup_Heimen;
    struct Row {
        int row;
        uint16_t word;
        int32_t ctrl;
        const char* text; // for the choice cells
        G grp;
        int32_t param;
    } rows[] = {
        {1, 0x8100, 0, nullptr, G::eElementPoint, 0},
        {7, 0x8700, 0, nullptr, G::eArrow, 0},
        {10, 0, 0x101, "なし", G::eIP, 0},
        {12, 0, 0x103, "ddﾟmm'ss.sss\"", G::eIP, 0},
        {13, 0x8100, 0, nullptr, G::eIP, 1},
        {14, 0, 0x104, "線形方向", G::eIP, 2},
        {15, 0, 0x102, "内側", G::eCurveLeader, 0},
        {17, 0, 0x102, "左側", G::eSlopeLeader, 1},
        {20, 0, 0x102, "外側", G::eBrakeLeader, 1},
        {24, 0x8500, 0, nullptr, G::eDigits, 6},
        {26, 0x8500, 0, nullptr, G::eDigits, 4},
        {29, 0x8500, 0, nullptr, G::eDigits, 6},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(g.GetCellType(1, r.row), r.word) << r.row;
        EXPECT_EQ(g.GetCtrlType(1, r.row), r.ctrl) << r.row;
        if (r.text) {
            EXPECT_EQ(UnescapeCellText(g.GetCells(1, r.row)), r.text) << r.row;
        }
        const THeimenGridCode* c = h.GridCodeOfRow(r.row);
        ASSERT_NE(c, nullptr) << r.row;
        EXPECT_EQ(*c, (THeimenGridCode{r.grp, r.param})) << r.row;
    }
    EXPECT_EQ(h.GridCode().size(), 29u);
    EXPECT_EQ(h.GridCodeOfRow(0), nullptr);
    EXPECT_EQ(h.GridCodeOfRow(30), nullptr);
    EXPECT_DOUBLE_EQ(g.GetValue(1, 2), 2.0);   // ChuLen
    EXPECT_DOUBLE_EQ(g.GetValue(1, 16), 65.0); // HatLen
    EXPECT_EQ(g.GetIntValue(1, 25), 8);        // KetaPnt
    EXPECT_NEAR(g.GetValue(1, 7), 0.5235987755982988, 1e-9);
    // A second show rebuilds the codes rather than adding to them.
    h.DispGrid(g, 1);
    EXPECT_EQ(h.GridCode().size(), 29u);
}

TEST_F(HeimenGrid, ShownAndReadBackWithoutEditsChangesNothing) {
    TZimHeimenItem h;
    // Values finer than the grid shows, and every choice away from 0.
    h.SyuR = 1.234567891;
    h.BrkW = 7.000000004;
    h.ArwDeg = 0.5;
    h.IpMode = 1;
    h.IpDegMode = 4;
    h.IPDirect = 1;
    h.HatDirect = 3;
    h.KetaDeg = 2;
    const auto before = Bytes(h);
    g.SetCells(0, 5, "title");
    g.SetCells(2, 5, "spare");
    h.DispGrid(g, 1);
    EXPECT_EQ(g.GetCells(1, 1), "1.23457") << "the grid shows five decimals";
    h.GetGrid(g, 1);
    EXPECT_EQ(Bytes(h), before);
    EXPECT_EQ(g.GetCells(0, 5), "title");
    EXPECT_EQ(g.GetCells(2, 5), "spare");
}

TEST_F(HeimenGrid, EditedCellsReachTheFields) {
    TZimHeimenItem h;
    h.DispGrid(g, 1);
    g.SetValue(1, 1, 0.75);           // SyuR
    g.SetValue(1, 7, std::atan(1.0)); // ArwDeg, 45 degrees
    g.SetCells(1, 12, "DEG表示");     // IpDegMode
    g.SetCells(1, 14, "線形方向");    // IPDirect
    g.SetCells(1, 19, "12.5");        // SlpSLen
    g.SetCells(1, 21, "70");          // BrkLen
    g.SetCells(1, 25, "5");           // KetaPnt
    g.SetCells(1, 15, "上側");        // HatDirect: not a choice, kept
    h.HatDirect = 2;
    h.GetGrid(g, 1);
    EXPECT_DOUBLE_EQ(h.SyuR, 0.75);
    EXPECT_NEAR(h.ArwDeg, std::atan(1.0), 1e-9);
    EXPECT_EQ(h.IpDegMode, 3);
    EXPECT_EQ(h.IPDirect, 1);
    EXPECT_DOUBLE_EQ(h.SlpSLen, 12.5);
    EXPECT_DOUBLE_EQ(h.BrkLen, 70.0);
    EXPECT_EQ(h.KetaPnt, 5);
    EXPECT_EQ(h.HatDirect, 2);
    EXPECT_DOUBLE_EQ(h.ChuLen, 2.0) << "untouched rows keep their fields";
}

TEST_F(HeimenGrid, HandlersAreParkedAndPutBack) {
    int fired = 0;
    g.OnColRowChanged = [&](int32_t, int32_t) { ++fired; };
    g.OnClick = [&] { ++fired; };
    TZimHeimenItem h;
    h.DispGrid(g, 1);
    h.GetGrid(g, 1);
    EXPECT_EQ(fired, 0);
    ASSERT_TRUE(g.OnColRowChanged);
    ASSERT_TRUE(g.OnClick);
    g.OnClick();
    EXPECT_EQ(fired, 1);
}

TEST(DanmenItem, DefaultsAndRepairingGetters) {
    TZimDanmenItem d;
    EXPECT_EQ(d.Layers.Count(), 20);
    EXPECT_EQ(U(d.Layers.GetLineName(15)), "TNL");
    EXPECT_EQ(d.Layers.GetLineType(17), 7);
    EXPECT_FALSE(d.Layers.GetLineLayerVisible(5));
    EXPECT_TRUE(d.Layers.GetMojiLayerVisible(5));
    EXPECT_EQ(d.PaperName(), "Ａ１サイズ");
    ASSERT_EQ(d.DimParam.Count(), 10);
    EXPECT_EQ(d.DimParam.GetItems(1).DimH(), 30.0);
    EXPECT_FALSE(d.DimParam.GetItems(5).IsPlot);
    for (int i : {2, 3, 4, 5})
        d.Fields()[i] = 0;
    TZimDanmenItem r;
    Load(r, Bytes(d));
    EXPECT_EQ(r.Fields()[2], 0); // stored unrepaired
    EXPECT_EQ(r.Split_RowCnt(), 1);
    EXPECT_EQ(r.Split_ColCnt(), 1);
    EXPECT_EQ(r.Page_Col(), 10);
    EXPECT_EQ(r.Scale(), 50);
    EXPECT_EQ(r.Fields()[5], 50); // the getter wrote back
    EXPECT_EQ(r.CP_R(), 1);
    EXPECT_EQ(r.DL_BLANK(), 100);
    const struct { int32_t stored, read; } keta[] = {{7, 3}, {-1, 3}, {6, 6}, {0, 0}};
    for (const auto& k : keta) {
        r.Fields()[0] = k.stored;
        EXPECT_EQ(r.KM_SKeta(), k.read) << k.stored;
    }
    TZimDimParam p;
    p.SetDimH(-5);
    EXPECT_EQ(p.DimH(), 5);
}

TEST(DanmenItem, DimensionParametersAreBroughtToTheDefaults) {
    TZimDanmenItem d;
    const auto full = Bytes(d);
    EXPECT_EQ(Bytes(d), full);
    TZimDanmenItem r;
    Load(r, full);
    EXPECT_EQ(Bytes(r), full);
    // Ending right after the reserved bytes: the ten defaults.
    TMemoryStream dm;
    d.DimParam.SaveToStream(dm);
    std::vector<uint8_t> old(full.begin(), full.end() - 4 - dm.Size());
    d.DimParam.Clear();
    Load(d, old);
    EXPECT_EQ(d.DimParam.Count(), 10);
    EveryTruncationRefused<TZimDanmenItem>(old);

    for (int n : {12, 8}) {
        TZimDanmenItem s;
        while (s.DimParam.Count() < n)
            s.DimParam.Add();
        for (int i = 0; i < s.DimParam.Count(); ++i)
            s.DimParam.GetItems(i).Desc = "x";
        s.DimParam.GetItems(1).Enabled_DimH = false;
        s.DimParam.GetItems(0).Enabled_DimH = true;
        s.DimParam.GetItems(0).SetDimH(4);
        s.DimParam.GetItems(3).IsPlot = false;
        TZimDanmenItem t;
        Load(t, Bytes(s));
        ASSERT_EQ(t.DimParam.Count(), 10);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(t.DimParam.GetItems(i).Desc, TZimDimParamList::Defaults()[size_t(i)].Desc);
        EXPECT_TRUE(t.DimParam.GetItems(1).Enabled_DimH);
        EXPECT_EQ(t.DimParam.GetItems(1).DimH(), 30.0);
        EXPECT_FALSE(t.DimParam.GetItems(0).Enabled_DimH);
        EXPECT_EQ(t.DimParam.GetItems(0).DimH(), 0);
        EXPECT_FALSE(t.DimParam.GetItems(3).IsPlot); // never changed
    }
}

TEST(DanmenItem, OlderLayerFormsMoveTheFlEntries) {
    TZimDanmenItem a;
    a.Layers.SetLname(4, ToAnsi("rl/fl"));
    a.Layers.SetColor(4, 11);
    a.Layers.SetColor(5, 12);
    TZimDanmenItem r;
    Load(r, Bytes(a));
    EXPECT_EQ(r.Layers.GetColor(17), 11);
    EXPECT_EQ(r.Layers.GetColor(18), 12);
    EXPECT_EQ(U(r.Layers.GetLname(4)), "RL");
    EXPECT_EQ(U(r.Layers.GetLname(17)), "FL");

    for (int count : {20, 16}) {
        TZimDanmenItem b;
        b.Layers.SetCount(count);
        b.Layers.SetLname(13, ToAnsi("FL"));
        b.Layers.SetColor(13, 21);
        b.Layers.SetColor(14, 22);
        TZimDanmenItem s;
        Load(s, Bytes(b));
        ASSERT_EQ(s.Layers.Count(), 20);
        EXPECT_EQ(s.Layers.GetColor(13), 7); // the default slope entries
        EXPECT_EQ(U(s.Layers.GetLname(13)), "法面(切土)");
        // Copies beyond the stored end are dropped; those entries come from the defaults.
        EXPECT_EQ(s.Layers.GetColor(17), count == 20 ? 21 : 2) << count;
        EXPECT_EQ(s.Layers.GetColor(18), count == 20 ? 22 : 7) << count;
        EXPECT_EQ(U(s.Layers.GetLname(17)), "FL");
    }
}

TEST(IpFigItem, BlockRoundTripAndOlderData) {
    TZimIpFigItem f;
    EXPECT_EQ(f.Layers.Count(), 1);
    EXPECT_EQ(U(f.Layers.GetLname(0)), "諸元表");
    EXPECT_EQ(f.Layers.GetMojiSize(0), 350);
    EXPECT_EQ(f.CellSize.CellWidth, (std::vector<double>{23.0, 36.0}));
    f.Name = "IP";
    f.DispM = true;
    f.CellSize.Init({10, 20, 30}, {4, 5});
    const auto b = Bytes(f);
    TZimIpFigItem r;
    Load(r, b);
    EXPECT_TRUE(r.DispM);
    EXPECT_EQ(r.CellSize.CellWidth, (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(r.CellSize.RowCount(), 2);
    EXPECT_EQ(Bytes(r), b);
    EveryTruncationRefused<TZimIpFigItem>(b);
    // Before DispM existed the block ended after the cell sizes.
    std::vector<uint8_t> old(b.begin(), b.end() - 1);
    const uint32_t size = uint32_t(b.size() - 1 - 4 - 4 - 2);
    std::memcpy(old.data() + 4 + 2, &size, 4);
    Load(r, old);
    EXPECT_FALSE(r.DispM);
    // A block size past the end is refused before anything is read.
    std::vector<uint8_t> big = b;
    const uint32_t huge = 0x7FFFFFF0u;
    std::memcpy(big.data() + 4 + 2, &huge, 4);
    EXPECT_THROW(Load(r, big), EReadError);
}

TEST(IpFigItem, TablesAreDrawnAlongTheAngle) {
    TZimIpFigItem f;
    f.CellSize.Init({20, 10}, {4});
    std::vector<TIpFigTable> tables(4);
    tables[0].ColCount = 3; // 20 + 10 + 20 = 50
    tables[1].ColCount = 4; // 60
    tables[2].ColCount = 0; // skipped
    tables[3].ColCount = 2;
    for (auto& t : tables)
        t.RowCount = 2;
    TRecordingIpFigCanvas c;
    TCSXFSetLAYERS plot;
    f.PlotTables(c, plot, 3, tables, 7, 100, 0, 1.0);
    ASSERT_EQ(c.Calls.size(), 3u);
    EXPECT_EQ(c.Calls[0].SxfNo, 3);
    EXPECT_EQ(c.Calls[0].y, 100);
    EXPECT_EQ(c.Calls[1].y, 155);
    EXPECT_EQ(c.Calls[2].y, 220);
    EXPECT_EQ(c.Calls[2].x, 7);
    EXPECT_EQ(c.Calls[0].TextH, 3.5);
    EXPECT_EQ(c.Calls[1].Table.RowHeight, (std::vector<double>{4, 4}));
    // At a quarter turn the tables run towards -x.
    TRecordingIpFigCanvas q;
    f.PlotTables(q, plot, 0, tables, 0, 0, M_PI / 2, 2.0);
    ASSERT_EQ(q.Calls.size(), 3u);
    EXPECT_NEAR(q.Calls[1].x, -(100 + 10), 1e-9);
    EXPECT_NEAR(q.Calls[1].y, 0, 1e-9);
    EXPECT_EQ(q.Calls[0].TextH, 7.0);
}

TEST(IpFigItem, EmptyCellSizesFromAFileUseTheDefaults) {
    TZimIpFigItem f;
    f.CellSize.Init({}, {});
    TZimIpFigItem r;
    Load(r, Bytes(f));
    EXPECT_EQ(r.CellSize.ColCount(), 0);
    std::vector<TIpFigTable> tables(1);
    tables[0].ColCount = 2;
    tables[0].RowCount = 1;
    TRecordingIpFigCanvas c;
    r.PlotTables(c, r.Layers, 0, tables, 0, 0, 0, 1.0);
    ASSERT_EQ(c.Calls.size(), 1u);
    EXPECT_EQ(c.Calls[0].Table.ColWidth, (std::vector<double>{23.0, 36.0}));
    EXPECT_EQ(c.Calls[0].Table.RowHeight, (std::vector<double>{4.5}));
}

TEST(IpLabels, DefaultsFillBlankLines) {
    struct {
        int mode;
        std::vector<std::string> in, out;
    } cases[] = {
        {1, std::vector<std::string>(6), {"BP", "3", "4", "5", "6", "EP"}},
        {0, {"", "", "\xE3\x80\x80\xE3\x80\x80", " x ", ""}, {"BP", "IP.3", "IP.4", " x ", "EP"}},
        {2, {"", ""}, {"", ""}},
        {1, {"始", "", "", "", "終", "", ""}, {"始", "3", "4", "5", "終", "7", "EP"}},
    };
    for (auto& c : cases) {
        DefaultIpLabels(c.mode, 3, c.in);
        EXPECT_EQ(c.in, c.out) << c.mode;
    }
}

TEST(IpLabels, AipFileBesideTheAlignment) {
    const auto dir = std::filesystem::temp_directory_path() / ("aip-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string ara = (dir / "LINE.ARA").string();
    std::vector<std::string> l{"old"};
    LoadIpLabelList(ara, l);
    EXPECT_TRUE(l.empty());
    {
        std::ofstream f(dir / "LINE.AIP", std::ios::binary);
        f << "\xEF\xBB\xBF"
          << "起点\r\n\r\nIP-2\n";
    }
    LoadIpLabelList(ara, l);
    EXPECT_EQ(l, (std::vector<std::string>{"起点", "", "IP-2"}));
    {
        const AnsiString a = ToAnsi("甲\r\n乙");
        std::ofstream f(dir / "LINE.AIP", std::ios::binary);
        f.write(a.data(), static_cast<std::streamsize>(a.size()));
    }
    LoadIpLabelList(ara, l);
    EXPECT_EQ(l, (std::vector<std::string>{"甲", "乙"}));
    std::filesystem::remove_all(dir);
}

TEST(IpLabels, TablesStraightFromAnAlignment) {
    const auto dir = std::filesystem::temp_directory_path() / ("aipgrid-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string ara = (dir / "LINE.ARA").string();
    // Two curves: BP, two IPs, EP; IPs numbered from 5.
    kel::testing::TestAlignment a;
    a.Build({0, 0, 0}, 0,
            {kel::testing::Straight(100), kel::testing::Arc(300, 80), kel::testing::Straight(100),
             kel::testing::Arc(-250, 60), kel::testing::Straight(100)});
    a.syu.SyuNameRule.StartIPNo = 5;
    std::vector<std::string> l;
    MakeIpLabelList(ara, &a.syu, l, 1);
    EXPECT_EQ(l, (std::vector<std::string>{"BP", "5", "6", "EP"}));
    MakeIpLabelList(ara, &a.syu, l, 0);
    EXPECT_EQ(l[1], "IP.5");
    // The user's label of the second IP stays; a blank one defaults.
    {
        std::ofstream f(dir / "LINE.AIP", std::ios::binary);
        f << "\xEF\xBB\xBF\r\n\xE3\x80\x80\r\n駅東\r\n";
    }
    MakeIpLabelList(ara, &a.syu, l, 1);
    EXPECT_EQ(l, (std::vector<std::string>{"BP", "5", "駅東", "EP"}));
    // One table per IP, drawn one after the other along the angle.
    TZimIpFigItem item;
    TRecordingIpFigCanvas canvas;
    item.PlotIpList(canvas, item.Layers, 0, pifTitle | pifBorder, &a.syu, "本線", ara, 10, 20, 0, 1);
    ASSERT_EQ(canvas.Calls.size(), 2u);
    const TIpFigTable& t = canvas.Calls[0].Table;
    ASSERT_GT(t.ColCount, 1);
    ASSERT_GT(t.RowCount, 1);
    EXPECT_EQ(t.Cells.size(), static_cast<size_t>(t.ColCount * t.RowCount));
    EXPECT_DOUBLE_EQ(t.ColWidth[0], 23.0);
    EXPECT_DOUBLE_EQ(t.ColWidth[1], 36.0);
    EXPECT_DOUBLE_EQ(t.RowHeight[0], 4.5);
    double ww = 0;
    for (double w : t.ColWidth)
        ww += w;
    EXPECT_DOUBLE_EQ(canvas.Calls[1].y, 20 + ww + 5);
    EXPECT_DOUBLE_EQ(canvas.Calls[1].x, 10);
    // The radius of the first curve is in its table.
    bool radius = false;
    for (const std::string& c : t.Cells)
        radius = radius || c.find("300") != std::string::npos;
    EXPECT_TRUE(radius);
    // An alignment without main points draws nothing.
    TTeskSYU empty{};
    TRecordingIpFigCanvas none;
    item.PlotIpList(none, item.Layers, 0, 0, &empty, "", ara, 0, 0, 0, 1);
    EXPECT_TRUE(none.Calls.empty());
    l = {"x"};
    MakeIpLabelList((dir / "OTHER.ARA").string(), &empty, l, 1);
    EXPECT_TRUE(l.empty());
    std::filesystem::remove_all(dir);
}

TEST(SectGroups, PagesAndCheckMarks) {
    TAZimSecitonList list;
    TAZimSectionGroup& g = list.GetItems(list.Add("横断面位置"));
    for (int i = 0; i < 7; ++i)
        g.GetItems(g.Add()).Sta = 100.0 * (7 - i);
    list.PageAlign(2, 2); // sorts first
    TAZimSectPageList& pl = g.PageList();
    ASSERT_EQ(pl.Count(), 2);
    EXPECT_EQ(pl.GetPage(1).GetArea(1, 1), nullptr);
    ASSERT_NE(pl.GetPage(1).GetArea(0, 1), nullptr);
    EXPECT_EQ(pl.GetPage(1).GetArea(0, 1)->Sta, 700);
    EXPECT_EQ(pl.GetPage(0).GetArea(1, 0)->Sta, 200);
    EXPECT_THROW(pl.GetPage(0).GetArea(2, 0), ERangeError);
    pl.SetChecked(1, false);
    g.PageAlign(2, 2);
    EXPECT_FALSE(pl.GetChecked(1));
    g.PageAlign(3, 1);
    EXPECT_EQ(pl.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(pl.GetChecked(i));
    g.PageAlign(0, -3);
    EXPECT_EQ(pl.Count(), 7);
    EXPECT_EQ(pl.ColCount(), 1);
    TAZimSectionGroup empty;
    empty.PageAlign(2, 2);
    EXPECT_EQ(empty.PageList().Count(), 0);
}

TEST(SectGroups, PointsCopiesAndStreams) {
    TAZimSectionPoint p;
    p.StW = 5;
    p.EdW = -5;
    p.CheckData();
    EXPECT_EQ(p.StW, -5);
    EXPECT_EQ(p.EdW, 5);

    TAZimSecitonList list;
    TAZimSectionGroup& g = list.GetItems(list.Add("A"));
    g.SetCount(2);
    g.GetItems(0).Ident = "id0";
    g.GetItems(1).Sta = 100.0000004;
    g.GetItems(0).Sta = 100.0;
    g.GetItems(1).Name = "No.1";
    g.SetCount(4);
    EXPECT_EQ(g.GetItems(3).StW, -10);
    EXPECT_EQ(g.GetItems(3).EdW, 10);
    EXPECT_EQ(g.GetItems(3).Sta, 0);
    g.SetCount(2);
    const int c = list.AddAndCopy("B", 0);
    EXPECT_EQ(list.GetItems(c).Name, "B");
    EXPECT_EQ(list.GetItems(c).GetItems(1).Sta, 100.0000004);
    EXPECT_EQ(list.GetItems(c).GetItems(0).Ident, "");
    EXPECT_EQ(list.GetItems(0).GetItems(0).Ident, "id0");
    list.GetItems(0).Sort();
    EXPECT_NEAR(list.GetItems(0).GetItems(0).Sta, 100.0, 1e-6);

    const auto b = Bytes(list);
    // 4 + groups (4 + 1 + 4 + points + 512) + 512; a point is 4 + name + 32 + 4 + ident + 64.
    const size_t pts = 2 * (4 + 32 + 4 + 64) + 4 + 3; // "id0" and "No.1" in group A
    EXPECT_EQ(b.size(), 4 + (4 + 1 + 4 + pts + 512) + (4 + 1 + 4 + pts - 3 + 512) + 512);
    TAZimSecitonList r;
    Load(r, b);
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.GetItems(0).GetItems(1).Name, "No.1");
    EXPECT_EQ(Bytes(r), b);
    // Truncated or with an impossible count: refused, the list unchanged.
    for (size_t n = 0; n < b.size(); n += 7) {
        std::vector<uint8_t> cut(b.begin(), b.begin() + static_cast<long>(n));
        EXPECT_THROW(Load(r, cut), EReadError) << n;
        EXPECT_EQ(r.Count(), 2);
    }
    std::vector<uint8_t> big = b;
    big[3] = 0x40;
    EXPECT_THROW(Load(r, big), EReadError);
}

TEST(IoMemoryStream, TypedArraysAndSame) {
    TIoMemoryStream a, b;
    EXPECT_TRUE(a.Same(b));
    a.WriteDyn(std::vector<int16_t>{-2, 7});
    a.WriteString("名");
    EXPECT_EQ(a.Size(), 4 + 2 * 2 + 4 + int64_t(ToAnsi("名").size()));
    a.SetPosition(0);
    std::vector<int16_t> v;
    a.ReadDyn(v);
    EXPECT_EQ(v, (std::vector<int16_t>{-2, 7}));
    EXPECT_EQ(a.ReadString(), "名");
    TIoMemoryStream c, d;
    c.WriteBuffer("\x01\x02", 2);
    d.WriteBuffer("\x01\x03", 2);
    EXPECT_FALSE(c.Same(d));
    EXPECT_FALSE(c.Same(b));
}
