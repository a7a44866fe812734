// The platform document: its check and run, the .JFM file form and the
// measurement CSV, on the straight lines of PlatTestSupport.h.
#include "viewer/railmodel/JpmData.h"

#include "core/base/Stream.h"
#include "engine/rail/MeasureCsv.h"
#include "platform/sys/KelError.h"
#include "viewer/railmodel/AcisSection.h"

#include "viewer/railmodel/tests/PlatTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace kel {
namespace {

using plattest::LineFolder;
constexpr double kPi = 3.14159265358979323846;

std::vector<uint8_t> Image(TJpmData& d) {
    TMemoryStream m;
    d.SaveToStream(m);
    return std::vector<uint8_t>(m.Memory(), m.Memory() + m.Size());
}

class JpmDoc : public ::testing::Test {
protected:
    void SetUp() override {
        fa = folder.AddStraight("A", 0, 0, 0, 300);
        fb = folder.AddStraight("B", 0, 6, 0, 300);
    }
    // A one-edge (type 0) or two-edge (type 1) platform from 50 to 150.
    std::unique_ptr<TJpmData> Make(int type, double s1 = 50, double s2 = 150) {
        auto d = std::make_unique<TJpmData>();
        d->SetResolver(folder.Resolver());
        d->init();
        d->SetPF_TYPE(type);
        EXPECT_TRUE(d->ALine().LoadFromDataFileCtl(folder.Ctl(fa)));
        d->ALine().init();
        EXPECT_TRUE(d->ALine().LoadFromDataFileCtl(folder.Ctl(fa)));
        d->ALine().SetSSta(s1);
        d->ALine().SetESta(s2);
        d->ALine().SetdPit(10);
        if (type == 1) {
            EXPECT_TRUE(d->BLine().LoadFromDataFileCtl(folder.Ctl(fb)));
            d->BLine().SetdPit(10);
        }
        return d;
    }
    LineFolder folder;
    std::string fa, fb;
};

TEST_F(JpmDoc, CheckMessagesStayInTheDocument) {
    TJpmData empty;
    empty.init();
    EXPECT_FALSE(empty.ChkData());
    EXPECT_EQ(empty.ERRMes(), "主線形データが不足しています。");
    EXPECT_FALSE(empty.Calc());
    auto d = Make(0);
    d->SetPF_TYPE(1); // line B never loaded
    EXPECT_FALSE(d->ChkData());
    EXPECT_EQ(d->ERRMes(), "副線形データが不足しています。");
    EXPECT_FALSE(d->Chk());
    // Line B ends before line A's start: no crossing from A's start.
    const std::string shortB = folder.AddStraight("Bshort", 100, 6, 0, 100);
    ASSERT_TRUE(d->BLine().LoadFromDataFileCtl(folder.Ctl(shortB)));
    EXPECT_FALSE(d->ChkData());
    EXPECT_EQ(
        d->ERRMes(),
        "主線形始点側から副線形側への計算が出来ません。主線形設定のプラットホーム範囲を確認してください。");
    d->ALine().SetSSta(120);
    d->ALine().SetESta(250);
    EXPECT_FALSE(d->ChkData());
    EXPECT_EQ(
        d->ERRMes(),
        "主線形終点側から副線形側への計算が出来ません。主線形設定のプラットホーム範囲を確認してください。");
    d->ALine().SetESta(180);
    EXPECT_TRUE(d->ChkData());
    EXPECT_TRUE(d->ERRMes().empty());
    // B's range: crossings 120 .. 180 on A are 20 .. 80 on B, widened by 5.
    EXPECT_DOUBLE_EQ(d->BLine().SSta(), 15);
    EXPECT_DOUBLE_EQ(d->BLine().ESta(), 85);
}

TEST_F(JpmDoc, TwoEdgesBetweenConcentricCurvedTracks) {
    // A curving right with radius 400, B 6 m to its right on the inside
    // (radius 394): every section finds B 6 m across A's normal, at the
    // station scaled by the radii, and the platform's solids build.
    const testing::Pose p{0, 0, 0};
    const std::string ca = folder.AddArc("CA", p, 400, 300);
    const std::string cb = folder.AddArc("CB", testing::Offset(p, 6), 394, 300 * 394.0 / 400.0);
    TJpmData d;
    d.SetResolver(folder.Resolver());
    d.init();
    d.SetPF_TYPE(1);
    ASSERT_TRUE(d.ALine().LoadFromDataFileCtl(folder.Ctl(ca)));
    ASSERT_TRUE(d.BLine().LoadFromDataFileCtl(folder.Ctl(cb)));
    d.ALine().SetSSta(50);
    d.ALine().SetESta(250);
    d.ALine().SetdPit(10);
    d.BLine().SetdPit(10);
    ASSERT_TRUE(d.Calc()) << d.ERRMes();
    EXPECT_EQ(d.A_Posi(), 1);
    const TPlatDList& l = d.PlatDList();
    ASSERT_GE(l.Count(), 21);
    for (int i = 0; i < l.Count(); ++i) {
        const TPlatDData& q = l.GetItem(i);
        const double dx = q.BPlatD[0].Xyd.xc - q.APlatD.Xyd.xc, dy = q.BPlatD[0].Xyd.yc - q.APlatD.Xyd.yc;
        EXPECT_NEAR(std::hypot(dx, dy), 6, 1e-3) << q.A_STA();
        EXPECT_NEAR(q.B_STA(), q.A_STA() * 394.0 / 400.0, 1e-3) << q.A_STA();
        EXPECT_GE(q.Poly3D.Count(), 8);
    }
    TZimAcisSection slab, base;
    ASSERT_TRUE(MakePFormAcis(slab, base, &d));
    EXPECT_GT(slab.BodyCount(), 0);
}

TEST_F(JpmDoc, TwoEdgeSidesAndRangeOfLineB) {
    auto d = Make(1, 150, 2); // reversed range, exchanged by the check
    ASSERT_TRUE(d->ChkData()) << d->ERRMes();
    EXPECT_DOUBLE_EQ(d->ALine().SSta(), 2);
    EXPECT_DOUBLE_EQ(d->ALine().ESta(), 150);
    EXPECT_EQ(d->A_Posi(), 1); // B lies on A's right
    EXPECT_EQ(d->B_Posi(), 0);
    EXPECT_EQ(d->L_Direc(), 0);
    // Crossing 2 m after B's start: widened range clamped to B's start.
    EXPECT_DOUBLE_EQ(d->BLine().SSta(), 0);
    EXPECT_DOUBLE_EQ(d->BLine().ESta(), 155);
    // B running the other way sees A on its right too.
    const std::string rev = folder.AddStraight("Brev", 300, 6, kPi, 300);
    ASSERT_TRUE(d->BLine().LoadFromDataFileCtl(folder.Ctl(rev)));
    ASSERT_TRUE(d->ChkData());
    EXPECT_EQ(d->B_Posi(), 1);
    EXPECT_EQ(d->L_Direc(), 1);
    EXPECT_EQ(d->B_Sgn(), -1);
    ASSERT_TRUE(d->Calc());
    ASSERT_GT(d->PlatDList().Count(), 0);
    EXPECT_EQ(d->BStaList().Count(), d->StaList().Count());
    // A's station 2 lies at B's station 298.
    EXPECT_NEAR(d->BStaList().Items(0), 298, 1e-6);
}

TEST_F(JpmDoc, CalcKeepsReferenceValuesByStationKey) {
    auto d = Make(0);
    std::vector<std::string> progress;
    ASSERT_TRUE(d->Calc([&](const std::string& s) { progress.push_back(s); }));
    const int n = d->StaList().Count();
    ASSERT_EQ(n, 11); // 50, 60, ..., 150
    EXPECT_EQ(d->PlatDList().Count(), n);
    ASSERT_EQ(progress.size(), size_t(n));
    EXPECT_NE(progress[0].find("現在計算中（1/11"), std::string::npos) << progress[0];
    EXPECT_EQ(d->A_InOutList(), std::vector<int32_t>(size_t(n), 0)); // no cant on a straight
    EXPECT_EQ(d->StaNo().size(), size_t(n));
    // Values entered on a section survive a recalculation.
    d->PlatDList().GetItem(3).A_ERValue.D_Value = 1490;
    d->PlatDList().GetItem(3).Comment = "測定";
    ASSERT_TRUE(d->Calc());
    EXPECT_EQ(d->PlatDList().GetItem(3).A_ERValue.D_Value, 1490);
    EXPECT_EQ(d->PlatDList().GetItem(3).Comment, "測定");
    // Without sections the stored list is used, a later duplicate key winning.
    TPlatERValueList stored;
    d->BackupInputValueList(stored);
    auto dup = std::make_unique<TPlatERValueItem>();
    dup->Sta = stored[3]->Sta;
    dup->A_ERValue.H_Value = 1105;
    stored.Add(std::move(dup));
    d->InputValueList().Assign(stored);
    d->PlatDList().Clear();
    ASSERT_TRUE(d->Calc());
    EXPECT_EQ(d->PlatDList().GetItem(3).A_ERValue.H_Value, 1105);
    EXPECT_EQ(d->PlatDList().GetItem(3).A_ERValue.D_Value, 0);
}

TEST_F(JpmDoc, OutlineIndexTables) {
    struct Case {
        int type, posi;
        int32_t s[4], e[4];
    } cases[] = {
        {0, 0, {2, 1, 3, 4}, {0, 5, 2, 3}}, {0, 1, {5, 4, 2, 3}, {0, 1, 4, 3}},
        {1, 0, {2, 1, 5, 6}, {0, 7, 3, 4}}, {1, 1, {7, 6, 2, 3}, {0, 1, 5, 4}},
        {2, 1, {7, 6, 2, 3}, {0, 1, 5, 4}}, // any other type as type 1
    };
    TJpmData d;
    for (const Case& c : cases) {
        d.SetPF_TYPE(c.type);
        d.ALine().SetPF_Posi(c.posi);
        int32_t s[4], e[4];
        d.GetSlopeIdx(s[0], s[1], s[2], s[3]);
        d.GetEdgeIdx(e[0], e[1], e[2], e[3]);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(s[i], c.s[i]) << c.type << c.posi << i;
            EXPECT_EQ(e[i], c.e[i]) << c.type << c.posi << i;
        }
    }
}

// --- the file form -------------------------------------------------------

TEST_F(JpmDoc, FileLayoutOfAOneEdgeDocument) {
    auto d = Make(0);
    d->ALine().SetPF_Posi(1);
    d->ALine().SetPF_Wide(2500);
    const auto img = Image(*d);
    auto i32 = [&](size_t off) {
        int32_t v;
        std::memcpy(&v, img.data() + off, 4);
        return v;
    };
    EXPECT_EQ(i32(0), 100);
    EXPECT_EQ(i32(4), 0);
    for (size_t k = 12; k < 521; ++k)
        ASSERT_EQ(img[k], 0) << k;
    const uint32_t nameLen = static_cast<uint32_t>(i32(521));
    EXPECT_EQ(nameLen, fa.size()); // the name as given (ASCII path)
    const size_t rec = 521 + 4 + nameLen;
    EXPECT_EQ(img[rec], 1); // FbPit
    double pit;
    std::memcpy(&pit, img.data() + rec + 1, 8);
    EXPECT_EQ(pit, 10.0);
    EXPECT_EQ(i32(rec + 1061), 1);    // PF_Posi
    EXPECT_EQ(i32(rec + 1065), 1000); // PF_Block
    EXPECT_EQ(i32(rec + 1069), 2500); // PF_Wide
    EXPECT_EQ(i32(rec + 1081), 200);  // PF_Atu
    // The layer table follows line A directly (no line B for type 0).
    TMemoryStream layers;
    d->Layers().SaveToStream(layers);
    const size_t lay = rec + TRailRoad::kFixedSize;
    ASSERT_GE(img.size(), lay + size_t(layers.Size()));
    EXPECT_EQ(0, std::memcmp(img.data() + lay, layers.Memory(), size_t(layers.Size())));
    // Comments block, then the empty value list: block(base 0, block(count 0)).
    const std::vector<uint8_t> tail = {12, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_GE(img.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), img.end() - long(tail.size())));
}

TEST_F(JpmDoc, RoundTripAndOlderForms) {
    auto d = Make(1);
    ASSERT_TRUE(d->Calc());
    d->PlatDList().GetItem(0).B_ERValue.H_PreValue = 1234.5;
    d->SetA_ERComment("1番線");
    const auto img = Image(*d);
    TJpmData back;
    back.SetResolver(folder.Resolver());
    TMemoryStream m(img);
    back.LoadFromStream(m);
    EXPECT_EQ(back.PF_TYPE(), 1);
    EXPECT_TRUE(back.ALine().IsRoad());
    EXPECT_TRUE(back.BLine().IsRoad());
    EXPECT_EQ(back.A_ERComment(), "1番線");
    ASSERT_EQ(back.InputValueList().Count(), d->StaList().Count());
    EXPECT_EQ(back.InputValueList()[0]->B_ERValue.H_PreValue, 1234.5);
    EXPECT_EQ(Image(back), img); // byte for byte
    // Copy through the stream form.
    TJpmData copy;
    copy.SetResolver(folder.Resolver());
    back.AssignTo(copy);
    EXPECT_EQ(Image(copy), img);

    // A file ending after the layer table: default comments, no values; an
    // empty layer table gets the platform layer.
    auto one = Make(0);
    one->Layers().SetCount(0);
    auto shortImg = Image(*one);
    TMemoryStream lay;
    one->Layers().SaveToStream(lay);
    const size_t cut = 521 + 4 + fa.size() + TRailRoad::kFixedSize + size_t(lay.Size());
    shortImg.resize(cut);
    TJpmData old;
    old.SetResolver(folder.Resolver());
    old.SetP_ERCommentSt("x");
    TMemoryStream s(shortImg);
    old.LoadFromStream(s);
    EXPECT_EQ(old.P_ERCommentSt(), "○○方");
    EXPECT_EQ(old.B_ERComment(), "〇番線");
    EXPECT_EQ(old.InputValueList().Count(), 0);
    ASSERT_EQ(old.Layers().Count(), 1);
    EXPECT_EQ(FromAnsi(old.Layers().GetLname(0)), "モデル：ホーム");
    EXPECT_EQ(old.Layers().GetColor(0), 253);

    // A whole-metre pitch of older files.
    auto img2 = Image(*one);
    const size_t rec = 521 + 4 + fa.size();
    img2[rec] = 0;
    const int32_t n = 10;
    std::memcpy(img2.data() + rec + 1053, &n, 4);
    TJpmData pit;
    pit.SetResolver(folder.Resolver());
    TMemoryStream s2(img2);
    pit.LoadFromStream(s2);
    EXPECT_DOUBLE_EQ(pit.ALine().dPit(), 10.0);
    EXPECT_EQ(Image(pit)[rec], 1);
    // An unknown data file: settings only, the check reports it.
    TJpmData unknown;
    unknown.SetResolver([](const std::string&) { return nullptr; });
    TMemoryStream s3(img);
    unknown.LoadFromStream(s3);
    EXPECT_FALSE(unknown.ALine().IsRoad());
    EXPECT_EQ(unknown.ALine().PF_Block(), 1000);
    EXPECT_FALSE(unknown.ChkData());
}

TEST_F(JpmDoc, FilesAreReplacedWholeAndDamageLeavesTheDocument) {
    auto d = Make(0);
    const std::string name = (folder.dir / "home.txt").string();
    ASSERT_TRUE(d->SaveToFile(name));
    const std::string jfm = (folder.dir / "home.JFM").string();
    ASSERT_TRUE(std::filesystem::exists(jfm));
    EXPECT_FALSE(d->SaveToFile(""));
    EXPECT_FALSE(d->SaveToFile((folder.dir / "missing-dir" / "x").string()));
    TJpmData back;
    back.SetResolver(folder.Resolver());
    ASSERT_TRUE(back.LoadFromFile(jfm));
    EXPECT_EQ(Image(back), Image(*d));
    EXPECT_FALSE(back.LoadFromFile((folder.dir / "none.JFM").string()));
    EXPECT_FALSE(back.ALine().IsRoad()); // cleared
    // A damaged file raises and leaves the document as it was.
    ASSERT_TRUE(back.LoadFromFile(jfm));
    const auto before = Image(back);
    std::filesystem::resize_file(jfm, 600);
    EXPECT_THROW(back.LoadFromFile(jfm), EReadError);
    EXPECT_EQ(Image(back), before);
}

TEST_F(JpmDoc, TruncationAndMutationsEndCleanly) {
    auto d = Make(1);
    ASSERT_TRUE(d->Calc());
    const auto img = Image(*d);
    TJpmData target;
    target.SetResolver(folder.Resolver());
    // Every 7th prefix (the name resolution makes every load read the line's
    // files): a load either succeeds or raises with the document unchanged.
    int failed = 0;
    for (size_t n = 0; n < img.size(); n += 7) {
        std::vector<uint8_t> part(img.begin(), img.begin() + long(n));
        TMemoryStream m(part);
        const auto before = Image(target);
        try {
            target.LoadFromStream(m);
        } catch (const EKelError&) {
            ++failed;
            EXPECT_EQ(Image(target), before) << n;
        }
    }
    EXPECT_GT(failed, 0);
    std::mt19937 rng(75);
    for (int k = 0; k < 200; ++k) {
        auto bad = img;
        for (int j = 0; j < 4; ++j)
            bad[rng() % bad.size()] = static_cast<uint8_t>(rng());
        TMemoryStream m(bad);
        TJpmData t;
        t.SetResolver([](const std::string&) { return nullptr; });
        try {
            t.LoadFromStream(m);
        } catch (const EKelError&) {
        }
    }
}

// --- the CSV -------------------------------------------------------------

TEST_F(JpmDoc, CsvRefusesUncalculatedDocumentsAndKeepsTheOldFile) {
    auto d = Make(0);
    ASSERT_TRUE(d->Calc());
    const std::string csv = (folder.dir / "p.csv").string();
    d->SaveCSV(csv, true);
    std::ifstream in(csv, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string good = ss.str();
    // Stations without sections: refused before anything is written.
    d->PlatDList().SetCount(3);
    EXPECT_THROW(d->SaveCSV(csv, true), EKelError);
    std::ifstream again(csv, std::ios::binary);
    std::stringstream s2;
    s2 << again.rdbuf();
    EXPECT_EQ(s2.str(), good);
}

TEST_F(JpmDoc, CsvWrittenAndMeasuredValuesReadBack) {
    auto d = Make(1);
    ASSERT_TRUE(d->Calc());
    const std::string csv = (folder.dir / "p.csv").string();
    d->SaveCSV(csv, true);
    std::ifstream in(csv, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(text.find("乗降場-離れ・高さ\r\n"), std::string::npos);
    EXPECT_NE(text.find("**ホーム縁端"), std::string::npos);
    // Python's csv module reads the file: every measurement row of line A
    // has the side text in cell 9 and the two cant cells before it.
    const std::string py = (folder.dir / "check.py").string();
    {
        std::ofstream p(py);
        p << "import csv,sys\n"
             "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline='')))\n"
             "assert rows[0]==['乗降場-離れ・高さ'],rows[0]\n"
             "sec=None;meas=[]\n"
             "for r in rows[2:]:\n"
             "  if r and r[0].startswith('**'): sec=r[0]; continue\n"
             "  if sec=='**計測位置': meas.append(r)\n"
             "assert len(meas)==22,len(meas)\n"
             "assert all(len(r)==10 and r[7]=='0.0' and r[8]=='0.0' for r in meas),meas[0]\n"
             "assert [r[9] for r in meas]==['右']*11+['左']*11\n"
             "print(meas[0][1])\n";
    }
    const std::string out = (folder.dir / "out.txt").string();
    ASSERT_EQ(std::system(("python3 " + py + " " + csv + " > " + out).c_str()), 0);
    std::ifstream o(out);
    std::string firstSta;
    std::getline(o, firstSta);
    EXPECT_EQ(firstSta, d->StaKeyA(d->StaList().Items(0)));

    // Measured values typed into cells 10 and 11 of the written file: row 2
    // of line A, row 3 left with an empty and a non-numeric cell, row 4 of B;
    // read under a comma locale too.
    const std::string key = d->StaKeyA(d->StaList().Items(2));
    const std::string key3 = d->StaKeyA(d->StaList().Items(3));
    const std::string bkey = d->StaKeyB(d->BStaList().Items(4));
    std::string filled;
    {
        int track = -1;
        std::string sec;
        std::istringstream lines(text);
        std::string ln;
        while (std::getline(lines, ln)) {
            if (!ln.empty() && ln.back() == '\r')
                ln.pop_back();
            auto cells = SplitCsvLine(ln);
            if (!cells.empty() && cells[0].rfind("**", 0) == 0) {
                sec = cells[0];
                track += sec == "**軌道" ? 1 : 0;
            } else if (sec == "**計測位置" && cells.size() > 9) {
                cells.resize(12);
                if (track == 0 && cells[1] == key)
                    cells[1] = " " + key + " ", cells[10] = "1.234", cells[11] = "1.1005";
                if (track == 0 && cells[1] == key3)
                    cells[10] = "", cells[11] = "x";
                if (track == 1 && cells[1] == bkey)
                    cells[10] = "1.5", cells[11] = "1.2";
                ln = JoinCsvLine(cells);
            }
            filled += ln + "\r\n";
        }
    }
    for (const char* loc : {"C", "de_DE.UTF-8"}) {
        std::setlocale(LC_ALL, loc);
        d->PlatDList().GetItem(3).A_ERValue.D_PreValue = 7;
        d->LoadCSVText(filled);
        EXPECT_DOUBLE_EQ(d->PlatDList().GetItem(2).A_ERValue.D_PreValue, 1234.0) << loc;
        EXPECT_DOUBLE_EQ(d->PlatDList().GetItem(2).A_ERValue.H_PreValue, 1100.5) << loc;
        EXPECT_DOUBLE_EQ(d->PlatDList().GetItem(3).A_ERValue.D_PreValue, 0) << loc;
        EXPECT_DOUBLE_EQ(d->PlatDList().GetItem(4).B_ERValue.D_PreValue, 1500) << loc;
    }
    std::setlocale(LC_ALL, "C");
    // A one-edge document ignores the second track section.
    auto one = Make(0);
    ASSERT_TRUE(one->Calc());
    one->LoadCSVText(filled);
    for (int i = 0; i < one->PlatDList().Count(); ++i)
        EXPECT_EQ(one->PlatDList().GetItem(i).B_ERValue.D_PreValue, 0);
}

TEST_F(JpmDoc, PlatformSolidsFromTheDocument) {
    auto d = Make(0);
    TZimAcisSection slab, base;
    EXPECT_FALSE(MakePFormAcis(slab, base, nullptr));
    std::vector<std::string> msgs;
    ASSERT_TRUE(MakePFormAcis(slab, base, d.get(), [&](const std::string& s) { msgs.push_back(s); }));
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs.back(), "モデルデータ作成中");
    // The base under A1' A2' down to the formation level 10 - 0.5.
    TPlatDData s;
    ASSERT_TRUE(s.MakePlatD(0, &d->ALine(), nullptr, 100));
    TMakePolyline poly;
    MakePFormBaseSect(s, poly);
    ASSERT_EQ(poly.Count(), 5);
    EXPECT_NEAR(poly.GetPoint(0).dY, -2.485, 1e-9);
    EXPECT_NEAR(poly.GetPoint(0).dZ, 10.9, 1e-9);
    EXPECT_NEAR(poly.GetPoint(1).dY, -4.485, 1e-9);
    EXPECT_NEAR(poly.GetPoint(2).dZ, 9.5, 1e-9);
    EXPECT_EQ(poly.GetPoint(4), poly.GetPoint(0));
}

} // namespace
} // namespace kel
