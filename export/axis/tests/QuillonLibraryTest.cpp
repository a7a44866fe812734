// libquillon.so and libdrafton.so loaded by a host: the engine's
// cap-height mode and font-size adjustment are Quillon's switches 8 and 3,
// and the division step, the join switch and the IA switch set through
// either library are the other's, also for Quillon's own divisions.
#include "alignment/tests/SorvanTestSupport.h"
#include "engine/roaddata/DovSyuLine.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>

namespace {

class QuillonLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        FDrafton = dlopen(KEL_DRAFTON_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(FDrafton, nullptr) << dlerror();
        FQuillon = dlopen(KEL_QUILLON_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(FQuillon, nullptr) << dlerror();
    }
    void TearDown() override {
        if (FQuillon)
            dlclose(FQuillon);
        if (FDrafton)
            dlclose(FDrafton);
    }
    template <class F> F Q(const char* name) {
        auto f = reinterpret_cast<F>(dlsym(FQuillon, name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    template <class F> F D(const char* name) {
        auto f = reinterpret_cast<F>(dlsym(FDrafton, name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    void* FDrafton = nullptr;
    void* FQuillon = nullptr;
};

TEST_F(QuillonLibraryTest, SharedSwitches) {
    auto getFlag = Q<int32_t (*)(int32_t)>("dovGetFlag");
    auto setFlag = Q<void (*)(int32_t, bool)>("dovSetFlag");
    auto setCap = D<void (*)(bool)>("brelSetCapHeightMode");
    auto getAdjust = D<bool (*)()>("brelGetAdjustFontSize");
    ASSERT_TRUE(getFlag && setFlag && setCap && getAdjust);
    EXPECT_EQ(getFlag(7), 1);
    EXPECT_EQ(getFlag(8), 0);
    setCap(true);
    EXPECT_EQ(getFlag(8), 1);
    setCap(false);
    EXPECT_EQ(getFlag(8), 0);
    setFlag(3, true);
    EXPECT_TRUE(getAdjust());
    setFlag(3, false);
    EXPECT_FALSE(getAdjust());
    // The engine's names stay the engine's.
    EXPECT_EQ(dlsym(FQuillon, "brelSetCapHeightMode"), dlsym(FDrafton, "brelSetCapHeightMode"));
}

// Every numbered switch and the DXF output mode live in the engine's store.
TEST_F(QuillonLibraryTest, NumberedSwitchesLiveInTheEngine) {
    auto getFlag = Q<int32_t (*)(int32_t)>("dovGetFlag");
    auto setFlag = Q<void (*)(int32_t, bool)>("dovSetFlag");
    auto setVTQ = Q<void (*)(bool)>("dovSetDxfOut_VTQ");
    auto dSet = D<void (*)(int32_t, uint8_t)>("brelSetOutputSwitch");
    auto dGet = D<int32_t (*)(int32_t)>("brelGetOutputSwitch");
    auto dGetVTQ = D<bool (*)()>("brelGetOutputVTQ");
    ASSERT_TRUE(getFlag && setFlag && setVTQ && dSet && dGet && dGetVTQ);
    for (int32_t no : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 256}) {
        SCOPED_TRACE(no);
        const int32_t start = no == 7 ? 1 : 0;
        EXPECT_EQ(dGet(no), start);
        setFlag(no, start == 0);
        EXPECT_EQ(dGet(no), start == 0 ? 1 : 0);
        dSet(no, uint8_t(start));
        EXPECT_EQ(getFlag(no), start);
    }
    setFlag(11, true);
    EXPECT_EQ(dGet(11), 0);
    setVTQ(true);
    EXPECT_TRUE(dGetVTQ());
    setVTQ(false);
    EXPECT_FALSE(dGetVTQ());
}

TEST_F(QuillonLibraryTest, DivisionStepAndMemory) {
    auto getKizami = Q<double (*)()>("dovGetKizami");
    auto getMem = Q<void* (*)(int32_t)>("dovGetMem");
    auto freeMem = Q<int32_t (*)(void*)>("dovFreeMem");
    ASSERT_TRUE(getKizami && getMem && freeMem);
    EXPECT_DOUBLE_EQ(getKizami(), 0.5);
    EXPECT_EQ(getMem(-1), nullptr);
    void* p = getMem(10);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(freeMem(p), 0);
}

TEST_F(QuillonLibraryTest, AlignmentSwitchesAreTheEngines) {
    auto qSetKizami = Q<void (*)(double)>("dovSetKizami");
    auto qGetKizami = Q<double (*)()>("dovGetKizami");
    auto dSetKizami = D<void (*)(double)>("brelSetKizami");
    auto dGetKizami = D<double (*)()>("brelGetKizami");
    ASSERT_TRUE(qSetKizami && qGetKizami && dSetKizami && dGetKizami);
    dSetKizami(2.0);
    EXPECT_EQ(qGetKizami(), 2.0);
    qSetKizami(0.25);
    EXPECT_EQ(dGetKizami(), 0.25);
    qSetKizami(-1); // refused: the step stays
    EXPECT_EQ(dGetKizami(), 0.25);
    qSetKizami(0.5);

    // Quillon's Boolean switches (32-bit, -1 True) against the engine's.
    struct TCase {
        const char* qSet;
        const char* qGet;
        const char* dSet;
        const char* dGet;
    };
    for (const TCase& c :
         {TCase{"dovSetCutSyuline", "dovGetCutSyuline", "brelSetCutSyuline", "brelGetCutSyuline"},
          TCase{"dovSetPieIAFlg", "dovGetPieIAFlg", "brelSetPieIAFlg", "brelGetPieIAFlg"}}) {
        SCOPED_TRACE(c.qSet);
        auto qSet = Q<void (*)(int32_t)>(c.qSet);
        auto qGet = Q<int32_t (*)()>(c.qGet);
        auto dSet = D<void (*)(bool)>(c.dSet);
        auto dGet = D<bool (*)()>(c.dGet);
        ASSERT_TRUE(qSet && qGet && dSet && dGet);
        EXPECT_EQ(qGet(), 0);
        qSet(-1);
        EXPECT_TRUE(dGet());
        dSet(false);
        EXPECT_EQ(qGet(), 0);
        dSet(true);
        EXPECT_EQ(qGet(), -1);
        qSet(0);
        EXPECT_FALSE(dGet());
    }
}

TEST_F(QuillonLibraryTest, DivisionFollowsTheEnginesSwitches) {
    using namespace kel::testing;
    auto enumLines =
        Q<void (*)(const kel::TTeskSYU*, const void*, double, double, double, int32_t*, kel::TOrvLine2R**)>(
            "dovEnumOrvline2r");
    auto divide = Q<void (*)(int32_t, int32_t, int32_t, const kel::TOrvLine2R*, int32_t*, kel::TPolyRec**)>(
        "dovDivSyuline");
    auto freeRecs = Q<int32_t (*)(int32_t, kel::TPolyRec**)>("dovFreePolyRec");
    auto freeMem = Q<int32_t (*)(void*)>("dovFreeMem");
    auto dSetCut = D<void (*)(bool)>("brelSetCutSyuline");
    auto dSetKizami = D<void (*)(double)>("brelSetKizami");
    ASSERT_TRUE(enumLines && divide && freeRecs && freeMem && dSetCut && dSetKizami);
    TestAlignment a;
    a.Build({0, 0, 0}, 0,
            {Straight(100), Clothoid(std::sqrt(300.0 * 60), 0, 300), Arc(300, 80),
             Clothoid(std::sqrt(300.0 * 60), 300, 0), Straight(100)});
    int32_t n = 0;
    kel::TOrvLine2R* lines = nullptr;
    enumLines(&a.syu, nullptr, 0, 0, 0, &n, &lines);
    ASSERT_EQ(n, 5);
    // Records and their total point count as Quillon divides.
    auto run = [&](int32_t& points) {
        int32_t c = 0;
        kel::TPolyRec* r = nullptr;
        divide(2, 0, n, lines, &c, &r);
        points = 0;
        for (int32_t i = 0; i < c; ++i)
            points += r[i].Poly ? r[i].Poly->nN : 0;
        freeRecs(c, &r);
        return c;
    };
    int32_t joinedPoints = 0, cutPoints = 0, coarsePoints = 0;
    EXPECT_EQ(run(joinedPoints), 1);
    dSetCut(true);
    EXPECT_EQ(run(cutPoints), 5);
    dSetCut(false);
    dSetKizami(10);
    EXPECT_EQ(run(coarsePoints), 1);
    dSetKizami(0.5);
    EXPECT_LT(coarsePoints * 10, joinedPoints);
    freeMem(lines);
}

} // namespace
