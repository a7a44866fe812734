#include "engine/dov/DovFile.h"
#include "engine/dov/tests/DovSampleDrawing.h"
#include "engine/dov/tests/DovTestSupport.h"

#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFind.h"
#include "engine/drawing/BrelSettings.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>

using namespace kel;

namespace {

using namespace kel::dovtest;

template <class T> T* New() {
    return NewRecord<T>();
}

struct Fixture : ::testing::Test {
    TPlotCtl* p = NewPlotCtl();
    ~Fixture() override { DeletePlotCtl(p); }
    void Build(bool rich = false) { BuildSampleDrawing(*p, rich); }
};

} // namespace

TEST_F(Fixture, SaveInEveryVersionLoadsAndRoundTripsByteExact) {
    for (int32_t setting : {0, 1, 2}) {
        SCOPED_TRACE(setting);
        VersionScope vs(setting);
        FreePlotCtl(p);
        Build();
        const auto first = Save(p);
        const char* ver = setting == 0 ? "Ver 1.30" : setting == 1 ? "Ver 2.02" : "Ver 3.01";
        EXPECT_STREQ(reinterpret_cast<const char*>(first.data() + 32), ver);
        TPlotCtl* q = NewPlotCtl();
        Load(q, first);
        EXPECT_EQ(q->dwVer, kPlotCtlVersion);
        EXPECT_STREQ(q->lpTitle, "title");
        EXPECT_EQ(CountFigures(q, 0), 2);
        EXPECT_EQ(CountFigures(q, 3), 3);
        TSetViewAngle* v4 = q->lpViewAngle[4];
        TSetViewAngle* v0 = q->lpViewAngle[0];
        ASSERT_TRUE(v4);
        EXPECT_EQ(v0, v4);
        EXPECT_EQ(v4->nScale, 500);
        const THeader* t = FindBlockByNo(q, 3)->lpLast;
        ASSERT_EQ(t->nType, BREL_TEXT);
        EXPECT_STREQ(static_cast<TText*>(t->lpData)->lpStr, "abc");
        const auto second = Save(q);
        TPlotCtl* r = NewPlotCtl();
        Load(r, second);
        EXPECT_EQ(Save(r), second);
        DeletePlotCtl(q);
        DeletePlotCtl(r);
    }
}

// A block with an SXF state may share its name with another block (here
// the fixed block 2 "Lu"); one without is renamed at its first load. Both
// keep the name of their first load through every later save and load, in
// every file version.
TEST_F(Fixture, BlockNamesKeepFromTheFirstLoadInEveryVersion) {
    for (int32_t setting : {0, 1, 2}) {
        SCOPED_TRACE(setting);
        VersionScope vs(setting);
        FreePlotCtl(p);
        Build();
        AddBlock(*p, 7, "Lu")->nStateFlg = (6u << 28) | 0x10u;
        AddBlock(*p, 8, "B3");
        TPlotCtl* q = NewPlotCtl();
        Load(q, Save(p));
        ASSERT_TRUE(FindBlockByNo(q, 7));
        EXPECT_STREQ(FindBlockByNo(q, 7)->szName, "Lu");
        EXPECT_EQ(FindBlockByNo(q, 7)->nStateFlg >> 28, 6u);
        EXPECT_STREQ(FindBlockByNo(q, 8)->szName, "B3_2");
        const auto once = Save(q);
        TPlotCtl* r = NewPlotCtl();
        Load(r, once);
        EXPECT_STREQ(FindBlockByNo(r, 2)->szName, "Lu");
        EXPECT_STREQ(FindBlockByNo(r, 7)->szName, "Lu");
        EXPECT_EQ(FindBlockByNo(r, 7)->nStateFlg >> 28, 6u);
        EXPECT_STREQ(FindBlockByNo(r, 8)->szName, "B3_2");
        EXPECT_EQ(Save(r), once);
        DeletePlotCtl(q);
        DeletePlotCtl(r);
    }
}

// The header's shape flags tell what the file holds: figures the save
// passes over (on a layer the drawing lacks, or of a kind the version cannot
// hold) set no flag, and the file loads and saves to the same bytes.
TEST(DovWriter, ShapeFlagsCountOnlyTheFiguresWritten) {
    struct Case {
        int32_t setting;
        uint32_t type;
        uint16_t layer;
        uint8_t want;
    } cases[] = {
        {2, BREL_LINE, 3000, 0},       // a layer without a table
        {1, BREL_LINE, 3000, 0},       //
        {0, BREL_ELLIPSE, 0, 0},       // a kind the oldest version cannot hold
        {0, BREL_LINE, 0, 1},          // written: a figure
        {2, BREL_LINE, LU_TIN, 1 | 4}, // written on the TIN layer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        VersionScope vs(c.setting);
        TPlotCtl* p = NewPlotCtl();
        ASSERT_TRUE(InitDrawingDefaults(p));
        void* data = c.type == BREL_LINE ? static_cast<void*>(NewRecord<TLine>())
                                         : static_cast<void*>(NewRecord<TEllipse>());
        if (c.type == BREL_ELLIPSE)
            static_cast<TEllipse*>(data)->dR1 = static_cast<TEllipse*>(data)->dR2 = 1;
        AppendFigure(*p, 0, c.type, data, c.layer);
        const auto first = Save(p);
        EXPECT_EQ(first[16], c.want);
        TPlotCtl* q = NewPlotCtl();
        Load(q, first);
        EXPECT_EQ(Save(q), first);
        DeletePlotCtl(q);
        DeletePlotCtl(p);
    }
}

TEST_F(Fixture, HeaderLayoutFlagsAndFirstRecordFrame) {
    VersionScope vs(2);
    Build();
    const auto bytes = Save(p);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data()), "Kel_Dov_FILE");
    EXPECT_EQ(bytes[16], 1 | 4); // figures, one on the TIN layer
    EXPECT_EQ(bytes[31], 1);
    uint32_t ext, first;
    std::memcpy(&ext, bytes.data() + 128, 4);
    std::memcpy(&first, bytes.data() + 132, 4);
    EXPECT_EQ(ext, 0u);
    EXPECT_EQ(first, 32u);
}

TEST(DovVersion, ParsingAndGating) {
    EXPECT_EQ(ParseDovVersion("Ver 3.01"), 0x30001);
    EXPECT_EQ(ParseDovVersion("Ver 1.30"), 0x10030);
    EXPECT_EQ(ParseDovVersion("Ver3.01"), -1);
    EXPECT_THROW(ParseDovVersion("Ver x.01"), EConvertError);
    auto header = [](const char* ver) {
        std::vector<uint8_t> b(128, 0);
        std::memcpy(b.data(), "Kel_Dov_FILE", 12);
        std::memcpy(b.data() + 32, ver, std::strlen(ver));
        return b;
    };
    struct Case {
        const char* ver;
        int32_t setting;
        const char* error; // null: loads
    } cases[] = {
        {"Ver 3.01", 0, "未知のバージョン"},
        {"Ver 3.01", 2, nullptr},
        {"Ver 1.00", 2, "βバージョン"},
        {"Ver 1.30", 0, nullptr},
        {"Ver 1.30", 1, nullptr},
        {"Ver 2.02", 0, "未知のバージョン"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ver) + " " + std::to_string(c.setting));
        VersionScope vs(c.setting);
        auto b = header(c.ver);
        if (ParseDovVersion(c.ver) >= 0x30000)
            b.insert(b.end(), 4, 0);
        TPlotCtl* p = NewPlotCtl();
        if (c.error) {
            try {
                Load(p, b);
                ADD_FAILURE() << "loaded";
            } catch (const EInOutError& e) {
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            }
            EXPECT_TRUE(p->lpTopBlock == nullptr);
        } else {
            EXPECT_NO_THROW(Load(p, b));
            EXPECT_EQ(CountFigures(p, 0), 0);
            TSetLine* l1 = p->lpLine[1];
            ASSERT_TRUE(l1);
            EXPECT_EQ(l1->PtnCnt, 2);
        }
        DeletePlotCtl(p);
    }
    auto bad = header("Ver 3.01");
    bad[3] = 'x';
    TPlotCtl* p = NewPlotCtl();
    EXPECT_THROW(Load(p, bad), EInOutError);
    DeletePlotCtl(p);
}

// Every truncation of a file fails with a read error and leaves the drawing
// empty; seeded mutations either load (and then save and reload) or fail.
TEST_F(Fixture, TruncationAndMutation) {
    for (int32_t setting : {0, 1, 2}) {
        SCOPED_TRACE(setting);
        VersionScope vs(setting);
        FreePlotCtl(p);
        Build(true);
        const auto bytes = Save(p);
        for (size_t n = 0; n < bytes.size(); ++n) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
            TPlotCtl* q = NewPlotCtl();
            bool threw = false;
            try {
                Load(q, cut);
            } catch (const EKelError&) {
                threw = true;
                EXPECT_TRUE(q->lpTopBlock == nullptr);
            }
            // A cut between whole records is a valid shorter file.
            if (!threw) {
                EXPECT_GE(n, size_t(128));
            }
            DeletePlotCtl(q);
        }
        std::mt19937 rng(1234 + setting);
        for (int round = 0; round < 400; ++round) {
            auto m = bytes;
            for (int k = 0; k < 4; ++k)
                m[128 + rng() % (m.size() - 128)] = uint8_t(rng());
            TPlotCtl* q = NewPlotCtl();
            try {
                Load(q, m);
                const auto again = Save(q);
                TPlotCtl* r = NewPlotCtl();
                Load(r, again);
                DeletePlotCtl(r);
            } catch (const EKelError&) {
                EXPECT_TRUE(q->lpTopBlock == nullptr);
            }
            DeletePlotCtl(q);
        }
    }
}

TEST_F(Fixture, UndefinedBlockFailsAndUnknownTypeIsSkippedIn3x) {
    VersionScope vs(2);
    Build();
    TMemoryStream m;
    ASSERT_TRUE(brelWriteStmDovHeader(m, "t", nullptr));
    TDiskHeader h;
    h.nType = int32_t(BREL_POINT);
    h.nBlock = 0;
    TPointX pt(1, 1, 1);
    ASSERT_TRUE(brelPlotDataWriteStm(m, &h, &pt, nullptr));
    // An unknown record of a newer writer: a header and a framed body.
    WriteBlock(m, [](TStream& W) {
        TDiskHeader u;
        u.nType = 0x00300000;
        u.WriteStm(W);
    });
    WriteBlock(m, [](TStream& W) { W.WriteBuffer("zzzz", 4); });
    ASSERT_TRUE(brelPlotDataWriteStm(m, &h, &pt, nullptr));
    brelEndWriteStm(m);
    TPlotCtl* q = NewPlotCtl();
    Load(q, m.Bytes());
    EXPECT_EQ(CountFigures(q, 0), 2);
    DeletePlotCtl(q);
    // A figure of block 9, never defined.
    h.nBlock = 9;
    ASSERT_TRUE(brelPlotDataWriteStm(m, &h, &pt, nullptr));
    q = NewPlotCtl();
    try {
        Load(q, m.Bytes());
        ADD_FAILURE();
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("図形読み込み失敗"), std::string::npos);
    }
    EXPECT_TRUE(q->lpTopBlock == nullptr);
    DeletePlotCtl(q);
}

TEST(DovWriter, HeaderPatchedWhereItWasWrittenAndRefusals) {
    VersionScope vs(2);
    TMemoryStream m;
    m.WriteBuffer("prefix--", 8);
    ASSERT_TRUE(brelWriteStmDovHeader(m, "t", nullptr));
    EXPECT_EQ(m.Bytes()[8 + 16], 0);
    TDiskHeader h;
    h.nType = int32_t(BREL_POINT);
    TPointX pt;
    ASSERT_TRUE(brelPlotDataWriteStm(m, &h, &pt, nullptr));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.Bytes().data()), 8), "prefix--");
    EXPECT_EQ(m.Bytes()[8 + 16], 1);
    EXPECT_EQ(m.Position(), m.Size());
    // Unknown kinds are refused: a reader could not tell their body.
    h.nType = 0x00300000;
    const int64_t size = m.Size();
    EXPECT_FALSE(brelPlotDataWriteStm(m, &h, &pt, nullptr));
    EXPECT_EQ(m.Size(), size);
    brelEndWriteStm(m);
    VersionScope v0(0);
    TEllipse e{};
    h.nType = int32_t(BREL_ELLIPSE);
    EXPECT_FALSE(brelPlotDataWriteStm(m, &h, &e, nullptr));
    EXPECT_EQ(m.Size(), size);
}

TEST(DovLegacy, LineStyleAndArrowConversions) {
    VersionScope vs(0);
    TPlotCtl* p = NewPlotCtl();
    InitDrawingDefaults(p);
    auto* l = New<TSetLine>();
    l->nNo = 7;
    l->PtnCnt = 4;
    l->PtnLen[0] = 6;
    l->PtnLen[1] = 1.5;
    l->PtnLen[2] = 3.5;
    l->LWMode = 0x400;
    l->LineWeight = 35;
    p->lpLine[7] = l;
    auto* a = New<TSetArrow>();
    a->nNo = 5;
    a->Arrow.FdWidth = 2.345;
    p->lpArrow[5] = a;
    const auto bytes = Save(p);
    TPlotCtl* q = NewPlotCtl();
    Load(q, bytes);
    TSetLine* l7 = q->lpLine[7];
    ASSERT_TRUE(l7);
    EXPECT_EQ(l7->PtnCnt, 4);
    const double want[6] = {6, 1.5, 3.5, 1.5, 3.5, 1.5};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(l7->PtnLen[i], want[i]);
    EXPECT_EQ(l7->LWMode, 0x100);
    EXPECT_EQ(l7->LineWeight, 3);
    TSetArrow* a5 = q->lpArrow[5];
    ASSERT_TRUE(a5);
    EXPECT_DOUBLE_EQ(a5->Arrow.FdWidth, 2.35);
    DeletePlotCtl(p);
    DeletePlotCtl(q);
}

TEST(DovReader, AllowZNormalisedAndInfoReadKeepsPlaceholders) {
    VersionScope vs(2);
    TMemoryStream m;
    ASSERT_TRUE(brelWriteStmDovHeader(m, "t", nullptr));
    TPointX pt;
    for (int z = 0; z < 4; ++z) {
        TDiskHeader h;
        h.nType = int32_t(BREL_POINT);
        h.nAllowZ = z;
        ASSERT_TRUE(brelPlotDataWriteStm(m, &h, &pt, nullptr));
    }
    brelEndWriteStm(m);
    TPlotCtl* q = NewPlotCtl();
    Load(q, m.Bytes());
    const uint16_t want[4] = {1, 1, 2, 2};
    int i = 0;
    for (THeader* h = FindBlockByNo(q, 0)->lpTop; h; h = h->lpNext)
        EXPECT_EQ(h->nAllowZ, want[i++]);
    EXPECT_EQ(i, 4);
    TMemoryStream again(m.Bytes());
    TBrelReadSkipRec o;
    o.FSkipData = true;
    LoadDrawingStream(*q, nullptr, again, o);
    int n = 0;
    for (THeader* h = FindBlockByNo(q, 0)->lpTop; h; h = h->lpNext, ++n)
        EXPECT_EQ(h->nType, 0u);
    EXPECT_EQ(n, 4);
    DeletePlotCtl(q);
}

// Every kind of the sample drawing comes back; the bodies held for their
// owners are written back unchanged; one cycle makes a fixpoint.
TEST_F(Fixture, RichDrawingRoundTripsInEveryVersion) {
    for (int32_t setting : {0, 1, 2}) {
        SCOPED_TRACE(setting);
        VersionScope vs(setting);
        FreePlotCtl(p);
        Build(true);
        const auto first = Save(p);
        TPlotCtl* q = NewPlotCtl();
        Load(q, first);
        // Version 1.30 cannot hold ellipses, solid hatches and composite figures.
        EXPECT_EQ(CountFigures(q, 5), setting == 0 ? 13 : 18);
        TSetLayer* l77 = q->lpLayer[77];
        ASSERT_TRUE(l77);
        EXPECT_STREQ(l77->szName, "L77");
        EXPECT_EQ(l77->nColor, 5);
        TSetArrow* a1 = q->lpArrow[1];
        ASSERT_TRUE(a1);
        EXPECT_DOUBLE_EQ(a1->Arrow.FdWidth, 2.5);
        EXPECT_EQ(q->PaperLine.InPaperLine.nColorNo, 3);
        TBlock* b5 = FindBlockByNo(q, 5);
        EXPECT_STREQ(b5->szName, "B5");
        EXPECT_EQ(b5->nClpMode, 1);
        bool raster = false;
        for (THeader* h = b5->lpTop; h; h = h->lpNext) {
            if (h->nType == BREL_POLYGON) {
                auto* pl = static_cast<TPolyLine*>(h->lpData);
                ASSERT_EQ(pl->nN, 4);
                EXPECT_EQ(pl->lpPoint[4], pl->lpPoint[0]);
            }
            if (h->nType == BREL_ROUTEDIM) {
                auto* rd = static_cast<TRouteDim*>(h->lpData);
                EXPECT_STREQ(rd->szStr1, "No.1");
                EXPECT_STREQ(rd->szStr2, "+5.0");
                EXPECT_DOUBLE_EQ(rd->RRInfo.FdArWidth, 1.5);
            }
            if (const THeldBody* held = FigureHeldBody(*h); held && h->nType == BREL_DIBDATA) {
                raster = true;
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(held->Data()), held->Size),
                          "raster-bytes");
            }
        }
        EXPECT_TRUE(raster);
        EXPECT_TRUE(q->flRst);
        // The route entry's records come back in every version.
        const TSetRoute* route = q->lpRoute[9];
        ASSERT_TRUE(route);
        const TTeskSYU* syu = route->Syu; // the entry's pointers are 4-byte aligned
        ASSERT_TRUE(syu);
        EXPECT_STREQ(syu->comment, "R1");
        ASSERT_EQ(syu->nn, 2);
        EXPECT_DOUBLE_EQ(syu->data[1].sta, 100);
        ASSERT_EQ(syu->bnn, 1);
        EXPECT_DOUBLE_EQ(syu->break_[0].bsta2, 60);
        const TTeskHEI_BLOCK* hb = GetRouteHeiBlock(route, 0);
        ASSERT_TRUE(hb);
        EXPECT_STREQ(hb->Comment, "L1");
        ASSERT_EQ(hb->NN, 1);
        EXPECT_DOUBLE_EQ(hb->DATA[0].d2, 3);
        EXPECT_FALSE(GetRouteHeiBlock(route, 1));
        const TTeskOFK_BLOCK* ob = GetRouteOfkBlock(route, 0);
        ASSERT_TRUE(ob);
        ASSERT_EQ(ob->nn, 1);
        EXPECT_DOUBLE_EQ(ob->AREA[0].FK.FK_L[0], 3.5);
        EXPECT_DOUBLE_EQ(ob->AREA[0].FK.FK_R[0], 2.75);
        EXPECT_DOUBLE_EQ(ob->AREA[0].SLP.Slp_R[0], -2);
        // Inserted drawings: the embedded one comes back owned with its
        // figures, the named one holds nothing until asked.
        int inserts = 0;
        for (THeader* h = b5->lpTop; h; h = h->lpNext) {
            if (h->nType != BREL_INSERTFILE)
                continue;
            auto* ins = static_cast<TBrelInsertFile*>(h->lpData);
            if (inserts++ == 0) {
                ASSERT_TRUE(ins->HeldPlot());
                EXPECT_FALSE(ins->SharedDov());
                EXPECT_EQ(CountFigures(ins->HeldPlot(), 3), 3);
                EXPECT_DOUBLE_EQ(ins->FileOrg().dY, 2);
            } else {
                EXPECT_EQ(ins->FileName(), u"other.dov");
                EXPECT_FALSE(ins->HeldPlot());
            }
        }
        EXPECT_EQ(inserts, setting == 0 ? 0 : 2);
        const auto second = Save(q);
        TPlotCtl* r = NewPlotCtl();
        Load(r, second);
        EXPECT_EQ(Save(r), second);
        if (setting == 2) {
            EXPECT_EQ(second, first);
        }
        DeletePlotCtl(q);
        DeletePlotCtl(r);
    }
}

// A save writes through a fresh temporary: a file or link planted under a
// predictable temporary name is neither followed nor overwritten.
TEST(DovFiles, SaveIgnoresPlantedTemporaryNames) {
    VersionScope vs(2);
    const std::string dir = ::testing::TempDir();
    const std::string name = dir + "/dov_planted.dov";
    const std::string victim = dir + "/dov_planted_victim.txt";
    std::remove(name.c_str());
    {
        std::FILE* f = std::fopen(victim.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("keep", f);
        std::fclose(f);
    }
    const std::string planted = name + ".saving~";
    std::remove(planted.c_str());
    ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
    TPlotCtl* p = NewPlotCtl();
    BuildSampleDrawing(*p, true);
    ASSERT_TRUE(brelMemToFile(name.c_str(), p));
    char buf[9] = {};
    std::FILE* f = std::fopen(victim.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fread(buf, 1, 8, f), 4u);
    std::fclose(f);
    EXPECT_STREQ(buf, "keep");
    EXPECT_EQ(brelGetDovVersion(name.c_str()), 0x30001);
    // A save that cannot be made leaves the existing file as it was.
    TPlotCtl* q = NewPlotCtl();
    EXPECT_FALSE(brelMemToFile((dir + "/no_such_folder/x.dov").c_str(), q));
    std::remove(planted.c_str());
    std::remove(victim.c_str());
    DeletePlotCtl(p);
    DeletePlotCtl(q);
}

// The program's own calls take UTF-8 paths and keep every character; the C
// entries that take their names through the code page refuse a name it
// cannot spell (with a message) instead of reading or writing a file whose
// name has "?" in its place.
TEST(DovFiles, NamesTheCodePageCannotSpell) {
    VersionScope vs(2);
    const std::string dir = ::testing::TempDir() + "/dov_names_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    TPlotCtl* p = NewPlotCtl();
    BuildSampleDrawing(*p, true);
    ASSERT_TRUE(SaveDrawingToFile(dir + "/café.dov", p));
    TPlotCtl* q = NewPlotCtl();
    EXPECT_TRUE(LoadDrawingFromFile(dir + "/café.dov", q));
    EXPECT_EQ(CountFigures(q, 5), 18);
    // A drawing under the name the code page would make of "café.dov".
    ASSERT_TRUE(SaveDrawingToFile(dir + "/caf?.dov", q));
    const std::u16string wide = Utf8ToUtf16(dir + "/café.dov");
    const std::u16string wideNew = Utf8ToUtf16(dir + "/cafè new.dov");
    const std::string ansiNew = dir + "/caf\xE9 new.dov"; // not code page 932
    int32_t size = 80;
    char comment[80] = {};
    const struct {
        const char* entry;
        std::function<bool()> call;
    } cases[] = {
        {"dwaFileToMemW_NoUpdate", [&] { return dwaFileToMemW_NoUpdate(wide.c_str(), q); }},
        {"dwaGetDovCommentW", [&] { return dwaGetDovCommentW(wide.c_str(), &size, comment); }},
        {"dwaGetDovShapeFlagsW", [&] { return dwaGetDovShapeFlagsW(wide.c_str()) != 0; }},
        {"SaveDrawingFileW", [&] { return SaveDrawingFileW(wideNew.c_str(), p); }},
        {"brelMemToFile", [&] { return brelMemToFile(ansiNew.c_str(), p); }},
        {"brelFileToMem_NoUpdate", [&] { return brelFileToMem_NoUpdate(ansiNew.c_str(), q); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_FALSE(c.call());
        EXPECT_NE(LastErrorMessage().find("環境依存文字"), std::string::npos) << LastErrorMessage();
    }
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"caf?.dov", "café.dov"}));
    DeletePlotCtl(p);
    DeletePlotCtl(q);
    std::filesystem::remove_all(dir);
}

TEST(DovFiles, SaveReplacesByRenameAndQueriesAnswer) {
    VersionScope vs(2);
    const std::string dir = ::testing::TempDir();
    const std::string name = dir + "/dov_file_test.dov";
    TPlotCtl* p = NewPlotCtl();
    BuildSampleDrawing(*p, true);
    ASSERT_TRUE(brelMemToFile(name.c_str(), p));
    EXPECT_EQ(brelGetDovVersion(name.c_str()), 0x30001);
    int32_t size = 3;
    char buf[16] = {};
    EXPECT_FALSE(brelGetDovComment(name.c_str(), &size, buf));
    EXPECT_EQ(size, 6);
    EXPECT_TRUE(brelGetDovComment(name.c_str(), &size, buf));
    EXPECT_STREQ(buf, "title");
    EXPECT_TRUE(brelIncludeDib(name.c_str()));
    EXPECT_TRUE(brelIncludeTin(name.c_str()));
    EXPECT_TRUE(brelIncludeSxfShape(name.c_str()));
    TPlotCtl* q = NewPlotCtl();
    EXPECT_TRUE(brelFileToMem_NoUpdate(name.c_str(), q));
    EXPECT_EQ(CountFigures(q, 5), 18);
    EXPECT_FALSE(brelFileToMem_NoUpdate((dir + "/missing.dov").c_str(), q));
    EXPECT_EQ(CountFigures(q, 5), 18); // a missing file leaves the drawing alone
    // An info-only read keeps tables and placeholder figures only.
    EXPECT_TRUE(brelInfoRead(name.c_str(), q));
    EXPECT_EQ(CountFigures(q, 5), 18);
    EXPECT_EQ(FindBlockByNo(q, 5)->lpTop->lpData, nullptr);
    // An empty file made by brelDovCreate loads with the fixed tables only.
    const std::string empty = dir + "/dov_empty.dov";
    ASSERT_TRUE(brelDovCreate(empty.c_str(), "e", nullptr));
    EXPECT_TRUE(brelFileToMem_NoUpdate(empty.c_str(), q));
    EXPECT_EQ(CountFigures(q, 0), 0);
    EXPECT_FALSE(brelIncludeDib(empty.c_str()));
    DeletePlotCtl(p);
    DeletePlotCtl(q);
}

TEST(DovWriter, TextTooLongForItsLengthIsRefused) {
    VersionScope vs(2);
    TMemoryStream m;
    ASSERT_TRUE(brelWriteStmDovHeader(m, "t", nullptr));
    const int64_t size = m.Size();
    THeader h{};
    h.nType = BREL_TEXT;
    std::string big(32727, 'a');
    TText t{};
    t.lpStr = const_cast<char*>(big.c_str());
    h.lpData = &t;
    EXPECT_FALSE(brelMemDataWriteStm(m, 0, &h));
    EXPECT_EQ(m.Size(), size);
    big.resize(32726);
    t.lpStr = const_cast<char*>(big.c_str());
    EXPECT_TRUE(brelMemDataWriteStm(m, 0, &h));
    brelEndWriteStm(m);
    TPlotCtl* q = NewPlotCtl();
    Load(q, m.Bytes());
    auto* read = static_cast<TText*>(FindBlockByNo(q, 0)->lpTop->lpData);
    EXPECT_EQ(std::strlen(read->lpStr), 32726u);
    DeletePlotCtl(q);
}

TEST(DovReader, ViewReadLastIsCurrentAndOutOfRangeDropped) {
    VersionScope vs(2);
    TMemoryStream m;
    ASSERT_TRUE(brelWriteStmDovHeader(m, "t", nullptr));
    TDiskHeader h;
    h.nType = int32_t(BREL_SET_VIEW);
    TSetViewAngle v{};
    v.nNo = 5;
    ASSERT_TRUE(brelPlotDataWriteStm(m, &h, &v, nullptr));
    v.nNo = 3;
    ASSERT_TRUE(brelPlotDataWriteStm(m, &h, &v, nullptr));
    h.nType = int32_t(BREL_SET_POINT);
    TSetPoint pt{};
    pt.nNo = 256;
    ASSERT_TRUE(brelPlotDataWriteStm(m, &h, &pt, nullptr));
    pt.nNo = 9;
    ASSERT_TRUE(brelPlotDataWriteStm(m, &h, &pt, nullptr));
    h.nType = int32_t(BREL_SET_LINE);
    TSetLine l{};
    l.nNo = 1;
    l.PtnCnt = 2;
    l.PtnLen[0] = 4;
    l.PtnLen[1] = 1;
    std::strcpy(l.szName, "mine");
    ASSERT_TRUE(brelPlotDataWriteStm(m, &h, &l, nullptr));
    brelEndWriteStm(m);
    TPlotCtl* q = NewPlotCtl();
    Load(q, m.Bytes());
    TSetViewAngle* v0 = q->lpViewAngle[0];
    TSetViewAngle* v3 = q->lpViewAngle[3];
    EXPECT_EQ(v0, v3);
    TSetPoint* p9 = q->lpPoint[9];
    EXPECT_TRUE(p9 != nullptr);
    // Default line styles overwrite the file's.
    TSetLine* l1 = q->lpLine[1];
    EXPECT_STREQ(l1->szName, "DASH");
    EXPECT_DOUBLE_EQ(l1->PtnLen[0], 6.0);
    DeletePlotCtl(q);
}

// Files before 3.0 carry no body lengths: a record of an unknown kind there
// fails the load instead of being read as nothing.
TEST(DovReader, UnknownKindInUnframedFileFailsTheLoad) {
    VersionScope vs(1);
    TMemoryStream m;
    ASSERT_TRUE(brelWriteStmDovHeader(m, "t", nullptr));
    TDiskHeader u;
    u.nType = 0x00300000;
    u.WriteStmV200(m);
    m.WriteBuffer("\0\0\0\0", 4);
    brelEndWriteStm(m);
    TPlotCtl* q = NewPlotCtl();
    try {
        Load(q, m.Bytes());
        ADD_FAILURE() << "loaded";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("図形読み込み失敗"), std::string::npos);
    }
    DeletePlotCtl(q);
}

// Memory-only kinds are written as a header without body; every reader,
// also the info-only one, then goes on with the next record.
TEST(DovReader, BodilessKindsReadNoBody) {
    for (int32_t setting : {1, 2}) {
        SCOPED_TRACE(setting);
        VersionScope vs(setting);
        TMemoryStream m;
        ASSERT_TRUE(brelWriteStmDovHeader(m, "t", nullptr));
        TDiskHeader h;
        h.nType = int32_t(BREL_POLYLINE_DIV);
        ASSERT_TRUE(brelPlotDataWriteStm(m, &h, nullptr, nullptr));
        h.nType = int32_t(BREL_POINT);
        TPointX pt(4, 5, 6);
        ASSERT_TRUE(brelPlotDataWriteStm(m, &h, &pt, nullptr));
        brelEndWriteStm(m);
        for (bool skip : {false, true}) {
            TPlotCtl* q = NewPlotCtl();
            TMemoryStream in(m.Bytes());
            TBrelReadSkipRec o;
            o.FSkipData = skip;
            LoadDrawingStream(*q, nullptr, in, o);
            EXPECT_EQ(CountFigures(q, 0), 2);
            THeader* last = FindBlockByNo(q, 0)->lpLast;
            if (!skip) {
                ASSERT_EQ(last->nType, BREL_POINT);
                EXPECT_EQ(*static_cast<TPointX*>(last->lpData), pt);
            }
            DeletePlotCtl(q);
        }
    }
}

TEST(DovWriter, RecordLostToWriteErrorFailsTheSave) {
    VersionScope vs(2);
    TPlotCtl* p = NewPlotCtl();
    BuildSampleDrawing(*p, true);
    TMemoryStream whole;
    ASSERT_TRUE(brelSaveToStream(whole, p, nullptr));
    TRefusingStream full(whole.Size() - 10, false);
    EXPECT_FALSE(brelSaveToStream(full, p, nullptr));
    // The stream left the write registry: a later header starts afresh.
    TMemoryStream again;
    EXPECT_TRUE(brelSaveToStream(again, p, nullptr));
    EXPECT_EQ(again.Bytes(), whole.Bytes());
    DeletePlotCtl(p);
}

// Header values out of range and a title without its zero are mended on
// loading; a callback that answers false ends the load normally.
TEST(DovReader, HeaderValuesAndCallbackStop) {
    VersionScope vs(2);
    TMemoryStream m;
    ASSERT_TRUE(brelWriteStmDovHeader(m, "t", nullptr));
    TDiskHeader h;
    h.nType = int32_t(BREL_POINT);
    TPointX pt;
    ASSERT_TRUE(brelPlotDataWriteStm(m, &h, &pt, nullptr));
    brelEndWriteStm(m);
    std::vector<uint8_t> b = m.Bytes();
    const int32_t three = 3;
    const double minus1 = -1;
    std::memcpy(b.data() + 17, &three, 4);
    std::memcpy(b.data() + 23, &minus1, 8);
    std::memset(b.data() + 48, 'x', 80);
    TPlotCtl* q = NewPlotCtl();
    Load(q, b);
    const int divCount = q->nSpDivCount;
    const double capa = q->FSpSimplyCapa;
    EXPECT_EQ(divCount, 20);
    EXPECT_EQ(capa, 0.0);
    EXPECT_EQ(std::string(q->lpTitle), std::string(79, 'x'));
    EXPECT_EQ(CountFigures(q, 0), 1);
    TMemoryStream in(b);
    TBrelReadSkipRec o;
    int seen = 0;
    o.FProc = [&](const TDiskHeader&) { return ++seen > 1; };
    LoadDrawingStream(*q, nullptr, in, o);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(CountFigures(q, 0), 0);
    TSetLine* l4 = q->lpLine[4];
    ASSERT_TRUE(l4); // the default tables are there all the same
    EXPECT_STREQ(l4->szName, "DOT");
    DeletePlotCtl(q);
}

TEST(DovFiles, InfoReadReportsACorruptFileAsFalse) {
    const std::string name = ::testing::TempDir() + "/dov_corrupt.dov";
    std::FILE* f = std::fopen(name.c_str(), "wb");
    std::fputs("Kel_Dov_FILE but too short", f);
    std::fclose(f);
    TPlotCtl* q = NewPlotCtl();
    EXPECT_FALSE(brelInfoRead(name.c_str(), q));
    // The C++ loader raises; the export answers false and keeps the reason.
    EXPECT_THROW(LoadDrawingFileChecked(name, q, nullptr, TBrelReadSkipRec()), EReadError);
    EXPECT_FALSE(brelFileToMem_NoUpdate(name.c_str(), q));
    EXPECT_STRNE(kel::LastErrorMessage().c_str(), "");
    DeletePlotCtl(q);
}

// A file shorter than a drawing's header says which it is: another file,
// or a drawing cut short.
TEST(DovFiles, AShortFileSaysWhatItIs) {
    const std::string name = ::testing::TempDir() + "/dov_short.dov";
    const struct {
        const char* Bytes;
        const char* Why;
    } cases[] = {
        {"", "DOVファイルではありません"},
        {"KEL DOV but not really", "DOVファイルではありません"},
        {"Kel_Dov_FILE but too short", "DOVファイルが途中で切れています"},
    };
    for (const auto& c : cases) {
        std::FILE* f = std::fopen(name.c_str(), "wb");
        std::fputs(c.Bytes, f);
        std::fclose(f);
        TPlotCtl* q = NewPlotCtl();
        try {
            LoadDrawingFileChecked(name, q, nullptr, TBrelReadSkipRec());
            ADD_FAILURE() << c.Bytes;
        } catch (const EKelError& e) {
            EXPECT_STREQ(e.what(), c.Why) << c.Bytes;
        }
        DeletePlotCtl(q);
    }
    std::remove(name.c_str());
}

TEST(DovLegacy, ViewPaperIsTruncatedInTheOlderRecord) {
    VersionScope vs(1);
    TPlotCtl* p = NewPlotCtl();
    InitDrawingDefaults(p);
    auto* v = New<TSetViewAngle>();
    v->nNo = 2;
    v->PaperSize.nWidth = 297.9;
    v->dOrgX = 1.25;
    p->lpViewAngle[2] = v;
    TPlotCtl* q = NewPlotCtl();
    Load(q, Save(p));
    TSetViewAngle* r = q->lpViewAngle[2];
    ASSERT_TRUE(r);
    const double width = r->PaperSize.nWidth, orgX = r->dOrgX;
    EXPECT_EQ(width, 297.0);
    EXPECT_EQ(orgX, 1.25);
    DeletePlotCtl(p);
    DeletePlotCtl(q);
}

namespace {

// A little-endian byte image of one record body, set field by field at the
// offsets of its layout.
struct TImage {
    std::vector<uint8_t> b;
    explicit TImage(size_t n) : b(n, 0) {}
    template <class T> TImage& At(size_t offset, T v) {
        std::memcpy(b.data() + offset, &v, sizeof v);
        return *this;
    }
    TImage& Text(size_t offset, const std::string& s) {
        std::memcpy(b.data() + offset, s.data(), s.size());
        return *this;
    }
};

// A file of one version setting holding one record, and where the record's
// body begins (after the 28-byte record header of files before 3.0).
struct TOneRecord {
    int32_t setting = 2;
    std::vector<uint8_t> bytes;
    size_t body = 0;
    std::vector<uint8_t> Body() const { return {bytes.begin() + std::ptrdiff_t(body), bytes.end()}; }
    // The same file with another body in place of the written one.
    std::vector<uint8_t> With(const TImage& image) const {
        std::vector<uint8_t> out(bytes.begin(), bytes.begin() + std::ptrdiff_t(body));
        out.insert(out.end(), image.b.begin(), image.b.end());
        return out;
    }
};

TOneRecord WriteOneRecord(int32_t setting, uint32_t type, const void* record) {
    VersionScope vs(setting);
    TMemoryStream m;
    EXPECT_TRUE(brelWriteStmDovHeader(m, "t", nullptr));
    const int64_t start = m.Size();
    TDiskHeader h;
    h.nType = int32_t(type);
    h.nBlock = 0;
    EXPECT_TRUE(brelPlotDataWriteStm(m, &h, record, nullptr));
    brelEndWriteStm(m);
    return {setting, m.Bytes(), size_t(start) + 28};
}

// The file with the given body read back, with the version setting that
// wrote it (a file newer than the setting's version is refused).
TPlotCtl* LoadImage(const TOneRecord& file, const TImage& image) {
    VersionScope vs(file.setting);
    TPlotCtl* q = NewPlotCtl();
    Load(q, file.With(image));
    return q;
}

} // namespace

// Line styles of version 1.30 files: 68 bytes.
TEST(DovLegacy, LineStyleRecordOf68Bytes) {
    // Kind 2 with the weight flag 0x100, weight 3, dash 6, gap 1.5, second dash 3.5.
    TImage image(68);
    image.At<int32_t>(0, 7).Text(4, "DASHDOT").At<int32_t>(36, 0x102).At<float>(44, 3.0f);
    image.At<float>(48, 6.0f).At<float>(52, 1.5f).At<float>(56, 3.5f);
    TSetLine any{};
    any.nNo = 7;
    TPlotCtl* q = LoadImage(WriteOneRecord(0, BREL_SET_LINE, &any), image);
    const TSetLine* l = q->lpLine[7];
    ASSERT_TRUE(IsTableRecord(l));
    EXPECT_STREQ(l->szName, "DASHDOT");
    EXPECT_EQ(l->LWMode, 0x100);
    EXPECT_EQ(l->PtnCnt, 4);
    EXPECT_EQ(l->LineWeight, 3);
    const double want[10] = {6, 1.5, 3.5, 1.5, 3.5, 1.5, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) {
        const double len = l->PtnLen[i]; // packed: read by value
        EXPECT_EQ(len, want[i]) << i;
    }
    DeletePlotCtl(q);

    // Writing: weights in tenths (0x400) become whole units, 1.0 at least.
    struct Case {
        int32_t lwMode, weight, ptnCnt;
        int32_t style;
        float weightField;
    };
    const Case cases[] = {
        {0x400, 35, 4, 0x102, 3.0f}, // 35 tenths: 3
        {0x400, 5, 4, 0x102, 1.0f},  // 5 tenths: 0, written as 1.0
        {0x100, 7, 2, 0x101, 7.0f},  // whole units as they are
        {0x200, 7, 6, 0x203, 1.0f},  // no weight, the 0x200 flag kept
        {0, 0, 1, 0x000, 1.0f},      // solid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        TSetLine w{};
        w.nNo = 7;
        std::strcpy(w.szName, "DASHDOT");
        w.LWMode = c.lwMode;
        w.LineWeight = c.weight;
        w.PtnCnt = c.ptnCnt;
        w.PtnLen[0] = 6;
        w.PtnLen[1] = 1.5;
        w.PtnLen[2] = 3.5;
        TImage want(68);
        want.At<int32_t>(0, 7).Text(4, "DASHDOT").At<int32_t>(36, c.style).At<float>(44, c.weightField);
        want.At<float>(48, 6.0f).At<float>(52, 1.5f).At<float>(56, 3.5f);
        EXPECT_EQ(WriteOneRecord(0, BREL_SET_LINE, &w).Body(), want.b);
    }
}

// Arrow states of files before 3.0: 12 bytes, lengths and angle in words x 100.
TEST(DovLegacy, ArrowRecordOf12Bytes) {
    TSetArrow a{};
    a.nNo = 5;
    a.Arrow.nPtn = apClose;
    a.Arrow.lFlg = awTop;
    a.Arrow.FdWidth = 2.345; // 235
    a.Arrow.FdDist = 0.125;  // 13
    a.Arrow.FdAngle = 45;    // 4500
    const TOneRecord file = WriteOneRecord(1, BREL_SET_ARROW, &a);
    TImage want(12);
    want.At<int32_t>(0, 5).At<uint8_t>(4, 1).At<uint8_t>(5, 2);
    want.At<uint16_t>(6, 235).At<uint16_t>(8, 13).At<uint16_t>(10, 4500);
    EXPECT_EQ(file.Body(), want.b);

    TImage image(12);
    image.At<int32_t>(0, 5).At<uint8_t>(4, 1).At<uint8_t>(5, 3);
    image.At<uint16_t>(6, 150).At<uint16_t>(8, 75).At<uint16_t>(10, 3000);
    TPlotCtl* q = LoadImage(file, image);
    const TSetArrow* r = q->lpArrow[5];
    ASSERT_TRUE(IsTableRecord(r));
    const uint8_t ptn = r->Arrow.nPtn, wing = r->Arrow.lFlg;
    const double width = r->Arrow.FdWidth, dist = r->Arrow.FdDist, angle = r->Arrow.FdAngle;
    EXPECT_EQ(ptn, apClose);
    EXPECT_EQ(wing, awBottom);
    EXPECT_DOUBLE_EQ(width, 1.5);
    EXPECT_DOUBLE_EQ(dist, 0.75);
    EXPECT_DOUBLE_EQ(angle, 30);
    DeletePlotCtl(q);
}

// Views of files before 3.0: 156 bytes, the paper in whole millimetres.
TEST(DovLegacy, ViewRecordOf156Bytes) {
    TSetViewAngle v{};
    v.nNo = 2;
    std::strcpy(v.AngleName, "PLAN");
    v.PaperSize = {210.7, 297.9, 10.5, 5, 20.2, 15.9, 1};
    v.nScale = 500;
    v.dOrgX = 1.25;
    v.dOrgY = -2.5;
    v.dX = 100;
    v.dY = 200;
    v.dAngle = 0.5;
    const TOneRecord file = WriteOneRecord(0, BREL_SET_VIEW, &v);
    TImage want(156);
    want.At<int32_t>(0, 2).Text(4, "PLAN");
    want.At<int32_t>(84, 210).At<int32_t>(88, 297).At<int32_t>(92, 10).At<int32_t>(96, 5);
    want.At<int32_t>(100, 20).At<int32_t>(104, 15).At<int32_t>(108, 1).At<int32_t>(112, 500);
    want.At<double>(116, 1.25).At<double>(124, -2.5).At<double>(132, 100).At<double>(140, 200);
    want.At<double>(148, 0.5);
    EXPECT_EQ(file.Body(), want.b);

    // A name filling all 80 bytes keeps 79 of them.
    TImage image(156);
    image.At<int32_t>(0, 3).Text(4, std::string(80, 'A'));
    image.At<int32_t>(84, 297).At<int32_t>(88, 420).At<int32_t>(92, 1).At<int32_t>(96, 2);
    image.At<int32_t>(100, 3).At<int32_t>(104, 4).At<int32_t>(108, 0).At<int32_t>(112, 1000);
    image.At<double>(116, 7.5).At<double>(124, 8.5).At<double>(132, 9.5).At<double>(140, 10.5);
    image.At<double>(148, 1.5);
    TPlotCtl* q = LoadImage(file, image);
    const TSetViewAngle* r = q->lpViewAngle[3];
    ASSERT_TRUE(IsTableRecord(r));
    EXPECT_EQ(std::string(r->AngleName), std::string(79, 'A'));
    const TDiskSetPaper paper = r->PaperSize;
    const double sizes[6] = {paper.nHeight, paper.nWidth, paper.nTop,
                             paper.nBottom, paper.nLeft,  paper.nRight};
    EXPECT_EQ(std::vector<double>(sizes, sizes + 6), (std::vector<double>{297, 420, 1, 2, 3, 4}));
    EXPECT_EQ(paper.nDirect, 0);
    EXPECT_EQ(r->nScale, 1000);
    const double d[5] = {r->dOrgX, r->dOrgY, r->dX, r->dY, r->dAngle};
    EXPECT_EQ(std::vector<double>(d, d + 5), (std::vector<double>{7.5, 8.5, 9.5, 10.5, 1.5}));
    DeletePlotCtl(q);
}

namespace {

// The fields both older block layouts share, at their offsets after the
// name (o = 36 in version 1, 260 in version 2).
void PutBlockFields(TImage& image, size_t o, uint32_t stateFlags) {
    image.At<int32_t>(o, 1).At<int32_t>(o + 4, 2);
    image.At<float>(o + 8, 1.5f).At<float>(o + 12, 2.5f).At<float>(o + 16, 10.25f).At<float>(o + 20, 20.75f);
    image.At<int32_t>(o + 24, 3).At<int32_t>(o + 28, 500);
    image.At<float>(o + 32, 1.5f).At<float>(o + 36, 2.5f).At<float>(o + 40, 0.25f).At<float>(o + 44, 0.75f);
    image.At<float>(o + 48, 0.5f).At<uint32_t>(o + 52, stateFlags);
}

TDiskSetBlock BlockWithFields(const std::string& name) {
    TDiskSetBlock d{};
    d.nBlock = 11;
    std::memcpy(d.szName, name.data(), name.size());
    d.nPlotMode = 1;
    d.nClpMode = 2;
    const double clip[4] = {1.5, 2.5, 10.25, 20.75};
    std::memcpy(d.dClpRect, clip, sizeof clip);
    d.nSpMode = 3;
    d.SpInfo.SpScale = 500;
    d.SpInfo.dSpX = 1.5;
    d.SpInfo.dSpY = 2.5;
    d.SpInfo.dSpX0 = 0.25;
    d.SpInfo.dSpY0 = 0.75;
    d.SpInfo.dSpAngle = 0.5;
    d.nStateFlg = 7;
    d.SFigParam = {3, 4, 0.5, 2, 2};
    d.bMoveBlock = 1;
    d.ParentBlock = 12;
    d.bSingleMove = 1;
    return d;
}

void ExpectBlockFields(const TDiskSetBlock& d) {
    EXPECT_EQ(d.nPlotMode, 1);
    EXPECT_EQ(d.nClpMode, 2);
    const double clip[4] = {d.dClpRect[0], d.dClpRect[1], d.dClpRect[2], d.dClpRect[3]};
    EXPECT_EQ(std::vector<double>(clip, clip + 4), (std::vector<double>{1.5, 2.5, 10.25, 20.75}));
    EXPECT_EQ(d.nSpMode, 3);
    const TBlockSpInfo sp = d.SpInfo;
    EXPECT_EQ(sp.SpScale, 500);
    const double spd[5] = {sp.dSpX, sp.dSpY, sp.dSpX0, sp.dSpY0, sp.dSpAngle};
    EXPECT_EQ(std::vector<double>(spd, spd + 5), (std::vector<double>{1.5, 2.5, 0.25, 0.75, 0.5}));
}

std::vector<double> FigParams(TSFigParam f) {
    return {f.x, f.y, f.angle, f.ratio_x, f.ratio_y};
}

} // namespace

// Blocks of version 1 files: 100 bytes with a 32-byte name, no placement.
TEST(DovLegacy, BlockRecordOf100Bytes) {
    // 30 letters and a double-byte character: 32 bytes, cut to 30 so that
    // no character is split by the 31-byte limit.
    const AnsiString kanji = ToAnsi("道");
    ASSERT_EQ(kanji.size(), 2u);
    const std::string longName = std::string(30, 'B') + std::string(kanji.c_str(), 2);
    const TDiskSetBlock d = BlockWithFields(longName);
    const TOneRecord file = WriteOneRecord(0, BREL_SET_BLOCK, &d);
    TImage want(100);
    want.At<int32_t>(0, 11).Text(4, std::string(30, 'B'));
    PutBlockFields(want, 36, 3); // the state flags keep bits 0 and 1
    EXPECT_EQ(file.Body(), want.b);

    TImage image(100);
    image.At<int32_t>(0, 11).Text(4, "PLAN");
    PutBlockFields(image, 36, 7);
    TPlotCtl* q = LoadImage(file, image);
    const TBlock* b = FindBlockByNo(q, 11);
    ASSERT_TRUE(b);
    const TDiskSetBlock r = DiskBlockOf(*b);
    EXPECT_STREQ(r.szName, "PLAN");
    ExpectBlockFields(r);
    EXPECT_EQ(r.nStateFlg, 7u); // read whole
    EXPECT_EQ(FigParams(r.SFigParam), (std::vector<double>{0, 0, 0, 1, 1}));
    const int32_t parent = r.ParentBlock;
    EXPECT_EQ(r.bMoveBlock, 0);
    EXPECT_EQ(parent, 0);
    DeletePlotCtl(q);
}

// Blocks of version 2 files: 372 bytes with a 256-byte name and placement.
TEST(DovLegacy, BlockRecordOf372Bytes) {
    const TDiskSetBlock d = BlockWithFields("PLAN");
    const TOneRecord file = WriteOneRecord(1, BREL_SET_BLOCK, &d);
    TImage want(372);
    want.At<int32_t>(0, 11).Text(4, "PLAN");
    PutBlockFields(want, 260, 3);
    want.At<double>(316, 3).At<double>(324, 4).At<double>(332, 0.5).At<double>(340, 2).At<double>(348, 2);
    want.At<uint8_t>(356, 1).At<int32_t>(357, 12).At<uint8_t>(361, 1);
    EXPECT_EQ(file.Body(), want.b);

    TImage image(372);
    image.At<int32_t>(0, 11).Text(4, "SIDE");
    PutBlockFields(image, 260, 6);
    image.At<double>(316, -1).At<double>(324, -2).At<double>(332, 0.25).At<double>(340, 0.5).At<double>(348,
                                                                                                        4);
    image.At<uint8_t>(356, 1).At<int32_t>(357, 13).At<uint8_t>(361, 0);
    TPlotCtl* q = LoadImage(file, image);
    const TBlock* b = FindBlockByNo(q, 11);
    ASSERT_TRUE(b);
    const TDiskSetBlock r = DiskBlockOf(*b);
    EXPECT_STREQ(r.szName, "SIDE");
    ExpectBlockFields(r);
    EXPECT_EQ(r.nStateFlg, 6u);
    EXPECT_EQ(FigParams(r.SFigParam), (std::vector<double>{-1, -2, 0.25, 0.5, 4}));
    const int32_t parent = r.ParentBlock;
    EXPECT_EQ(r.bMoveBlock, 1);
    EXPECT_EQ(parent, 13);
    EXPECT_EQ(r.bSingleMove, 0);
    DeletePlotCtl(q);
}

// Route dimensions of files before 3.0: 76 fixed bytes, the first text with
// its NUL and railroad settings behind it, the second text with its NUL.
TEST(DovLegacy, RouteDimensionRailroadSettingsBehindTheFirstText) {
    auto fixedPart = [](TImage& image, int32_t l1, int32_t l2) {
        image.At<int32_t>(0, 3).At<double>(4, 120.5).At<int16_t>(12, 7).At<int16_t>(14, -2);
        image.At<double>(16, 10).At<double>(24, 20).At<double>(32, 5).At<double>(40, 1.5);
        image.At<double>(48, 0.25).At<double>(56, 500).At<int32_t>(64, 1);
        image.At<int32_t>(68, l1).At<int32_t>(72, l2);
    };
    // Railroad on, arrow type 2, arrow mode 1, width 1.5, angle 30,
    // interval 10, flag text mode 1: 11 meaningful bytes of 32.
    TImage settings(32);
    settings.At<uint8_t>(0, 1).At<uint8_t>(1, 2).At<uint8_t>(2, 1);
    settings.At<uint16_t>(4, 150).At<uint16_t>(6, 3000).At<uint16_t>(8, 1000).At<uint8_t>(10, 1);

    TRouteDim w{};
    w.nKno = 3;
    w.dSta = 120.5;
    w.nAttr2[0] = 7;
    w.nAttr2[1] = -2;
    w.dX = 10;
    w.dY = 20;
    w.dLen = 5;
    w.dD = 1.5;
    w.dAngle = 0.25;
    w.dSc = 500;
    w.ssFlg = 1;
    w.RRInfo.bRailroad = 1;
    w.RRInfo.nArrowType = 2;
    w.RRInfo.ArrMode = 1;
    w.RRInfo.FdArWidth = 1.5;
    w.RRInfo.FdArAngle = 30;
    w.RRInfo.FdArInterval = 10;
    w.RRInfo.HataTxtMode = 1;
    char text1[] = "No.1", text2[] = "KP";
    w.szStr1 = text1;
    w.szStr2 = text2;
    const TOneRecord file = WriteOneRecord(1, BREL_ROUTEDIM, &w);
    // The writer: L1 = 4 + 33, the settings and a NUL after the text's NUL.
    TImage want(76 + 4 + 1 + 32 + 1 + 3);
    fixedPart(want, 37, 2);
    want.Text(76, "No.1");
    std::memcpy(want.b.data() + 81, settings.b.data(), 32);
    want.Text(114, "KP");
    EXPECT_EQ(file.Body(), want.b);

    // Reading: the settings count when their 11 bytes follow the NUL.
    for (const int32_t after : {0, 10, 11, 31, 32, 33}) {
        SCOPED_TRACE(after);
        TImage image(76 + 4 + 1 + size_t(after) + 3);
        fixedPart(image, 4 + after, 2);
        image.Text(76, "No.1");
        std::memcpy(image.b.data() + 81, settings.b.data(), size_t(std::min(after, 32)));
        image.Text(81 + size_t(after), "KP");
        TPlotCtl* q = LoadImage(file, image);
        const TBlock* b = FindBlockByNo(q, 0);
        ASSERT_TRUE(b && b->lpLast && b->lpLast->nType == BREL_ROUTEDIM);
        const auto* r = static_cast<const TRouteDim*>(b->lpLast->lpData);
        const double sta = r->dSta, scale = r->dSc;
        EXPECT_EQ(r->nKno, 3);
        EXPECT_EQ(r->nAttr2[1], -2);
        EXPECT_EQ(sta, 120.5);
        EXPECT_EQ(scale, 500);
        EXPECT_STREQ(r->szStr1, "No.1");
        EXPECT_STREQ(r->szStr2, "KP");
        const TRouteDim_RailRoadInfo rr = r->RRInfo;
        const bool taken = after >= 11;
        const int flags[4] = {rr.bRailroad, rr.nArrowType, rr.ArrMode, rr.HataTxtMode};
        const double arrow[4] = {rr.FdArWidth, rr.FdArAngle, rr.FdArInterval, rr.FdArLeaderLen};
        const std::vector<int> wantFlags = taken ? std::vector<int>{1, 2, 1, 1} : std::vector<int>(4, 0);
        const std::vector<double> wantArrow =
            taken ? std::vector<double>{1.5, 30, 10, 4.5} : std::vector<double>(4, 0);
        EXPECT_EQ(std::vector<int>(flags, flags + 4), wantFlags);
        EXPECT_EQ(std::vector<double>(arrow, arrow + 4), wantArrow);
        DeletePlotCtl(q);
    }
}

// The drawing model's questions about drawing files read a saved file with
// the library's own reader; nothing here installs one.
TEST(DovFiles, FindsOnADrawingFileReadItsTables) {
    const std::string name = ::testing::TempDir() + "/dov_finds.dov";
    TPlotCtl* p = NewPlotCtl();
    InitDrawingDefaults(p);
    ASSERT_TRUE(brelAddLayer_mem(p, 37, "Road", 2, 0));
    ASSERT_TRUE(brelAddBlock_mem(p, 11, "Plan", 0));
    ASSERT_TRUE(brelAddLineStyle_mem(p, 10, "Dashed", 1, 1, 6, 1.5, 0));
    ASSERT_TRUE(brelMemToFile(name.c_str(), p));
    DeletePlotCtl(p);
    EXPECT_EQ(brelFindLayer_File(name.c_str(), "ROAD"), 37);
    EXPECT_EQ(brelFindBlock_File(name.c_str(), "plan", 0), 11);
    EXPECT_EQ(brelFindLine_File(name.c_str(), "dashed"), 10);
    EXPECT_EQ(brelGetBlankIdx_File(name.c_str(), BREL_SET_LINE), 11);
    EXPECT_EQ(brelGetBlockIdx_File(name.c_str()), 12);
    // A missing file answers like an empty drawing.
    EXPECT_EQ(brelFindLayer_File((name + ".missing").c_str(), "ROAD"), -1);
    std::remove(name.c_str());
}

namespace {

// A stream whose memory runs out after limit bytes.
class TOutOfMemoryStream : public TMemoryStream {
public:
    explicit TOutOfMemoryStream(int64_t limit) : FLimit(limit) {}
    int64_t Write(const void* b, int64_t n) override {
        if (Position() + n > FLimit)
            throw std::bad_alloc();
        return TMemoryStream::Write(b, n);
    }

private:
    int64_t FLimit;
};

} // namespace

// Memory running out while a drawing is written reaches the program's own
// callers as that (an import tells the user that the memory ran out, not
// that a file could not be written); the host's entry answers false.
TEST(DovWriter, MemoryRunningOutIsRaisedAsThat) {
    VersionScope vs(2);
    TPlotCtl* p = NewPlotCtl();
    BuildSampleDrawing(*p, true);
    TMemoryStream whole;
    SaveDrawingToStream(whole, *p, nullptr);
    for (const int64_t at : {int64_t(0), whole.Size() / 2, whole.Size() - 1}) {
        TOutOfMemoryStream out(at);
        EXPECT_THROW(SaveDrawingToStream(out, *p, nullptr), std::bad_alloc) << at;
        TOutOfMemoryStream host(at);
        EXPECT_FALSE(brelSaveToStream(host, p, nullptr)) << at;
    }
    DeletePlotCtl(p);
}
