// libquillon.so and libdrafton.so loaded by a host: the engine's
// cap-height mode and font-size adjustment are Quillon's switches 8 and 3.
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

} // namespace
