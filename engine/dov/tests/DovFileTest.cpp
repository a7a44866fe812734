#include "engine/dov/DovFile.h"

#include "engine/drawing/BrelSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace kel;

namespace {

// Sets the file-version setting for one test and restores it.
struct VersionScope {
    int32_t old;
    explicit VersionScope(int32_t v) : old(brelGetDOVFileVer()) { brelSetDOVFileVer(v); }
    ~VersionScope() { brelSetDOVFileVer(old); }
};

THeader* Append(TPlotCtl& p, int32_t blockNo, uint32_t type, void* data, uint16_t layer = 0) {
    TBlock* b = FindBlockByNo(&p, blockNo);
    THeader* h = NewHeader();
    h->nType = type;
    h->lpData = data;
    h->bPlot = true;
    h->nLayer = layer;
    h->lpParent = b;
    if (b->lpLast)
        b->lpLast->lpNext = h;
    else
        b->lpTop = h;
    b->lpLast = h;
    return h;
}

template <class T> T* New() {
    T* r = static_cast<T*>(BrelAllocMem(sizeof(T)));
    new (r) T();
    return r;
}

// A drawing with a block 3, a view, a few styles and mixed figures.
struct Fixture : ::testing::Test {
    TPlotCtl* p = NewPlotCtl();
    ~Fixture() override { DeletePlotCtl(p); }

    void Build() {
        InitDrawingDefaults(p);
        std::strcpy(p->lpTitle, "title");
        TDiskSetBlock d{};
        d.nBlock = 3;
        std::strcpy(d.szName, "B3");
        TBlock* b = NewBlock();
        b->AssignDisk(d);
        b->nBlock = 3;
        std::strcpy(b->szName, "B3");
        p->lpLastBlock->lpNext = b;
        p->lpLastBlock = b;
        auto* v = New<TSetViewAngle>();
        v->nNo = 4;
        std::strcpy(v->AngleName, "view4");
        v->PaperSize.nWidth = 297;
        v->nScale = 500;
        p->lpViewAngle[4] = v;
        p->lpViewAngle[0] = v;
        auto* pt = New<TPointX>();
        *pt = TPointX(1, 2, 3);
        Append(*p, 0, BREL_POINT, pt);
        auto* ln = New<TLine>();
        ln->dX2 = 10;
        Append(*p, 3, BREL_LINE, ln, LU_TIN);
        auto* pl = New<TPolyLine>();
        AllocPolyLine(*pl, 3);
        for (int i = 0; i < 3; ++i)
            pl->lpPoint[i] = TPointX(i, i * 2, 0);
        Append(*p, 3, BREL_POLYLINE, pl);
        auto* t = New<TText>();
        t->lpStr = BrelStrAlloc(AnsiString("abc"));
        t->nLen[0] = 3;
        t->dHeight = 2.5;
        Append(*p, 3, BREL_TEXT, t);
        auto* c = New<TCircle>();
        c->dR = 5;
        Append(*p, 0, BREL_CIRCLE, c);
    }
};

std::vector<uint8_t> Save(TPlotCtl* p) {
    TMemoryStream m;
    EXPECT_TRUE(brelSaveToStream(m, p, nullptr));
    return m.Bytes();
}

void Load(TPlotCtl* p, const std::vector<uint8_t>& bytes) {
    TMemoryStream m(bytes);
    brelLoadFromStream(p, nullptr, m);
}

int CountFigures(const TPlotCtl* p, int32_t blockNo) {
    const TBlock* b = FindBlockByNo(p, blockNo);
    int n = 0;
    for (const THeader* h = b ? b->lpTop : nullptr; h; h = h->lpNext)
        ++n;
    return n;
}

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
        {"Ver 3.01", 0, "未知のバージョン"}, {"Ver 3.01", 2, nullptr}, {"Ver 1.00", 2, "βバージョン"},
        {"Ver 1.30", 0, nullptr},          {"Ver 1.30", 1, nullptr}, {"Ver 2.02", 0, "未知のバージョン"},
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
        Build();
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
