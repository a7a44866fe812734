#include "engine/dov/DovFile.h"
#include "engine/dov/tests/DovSampleDrawing.h"
#include "engine/dov/tests/DovTestSupport.h"

#include "engine/drawing/BrelSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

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
    EXPECT_THROW(brelFileToMem_NoUpdate(name.c_str(), q), EReadError);
    DeletePlotCtl(q);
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
