// The hit bitmap over the QPainter image device.
#include "platform/gdi/qt/QtDIBSection.h"
#include "platform/gdi/tests/GuiApp.h"

#include <gtest/gtest.h>

namespace kel::gdi {
namespace {

TEST(QtDIBSection, DrawnPixelsAreSeenAndClearedByRectangle) {
    kel::testing::EnsureGuiApp();
    const TDIBSectionFactory before = SetDIBSectionFactory(nullptr);
    EXPECT_EQ(CreateDIBSection(8, 8), nullptr) << "no factory installed";
    InstallQtDIBSections();
    EXPECT_EQ(CreateDIBSection(0, 8), nullptr);
    auto bmp = CreateDIBSection(20, 10);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->Width(), 20);
    EXPECT_FALSE(bmp->HitCheck());
    // A near-white pixel counts: only RGB 0xFFFFFF is white.
    bmp->Device()->SetPixel(15, 7, 0xFEFFFF);
    EXPECT_TRUE(bmp->HitCheck());
    EXPECT_TRUE(bmp->HitCheckRect(15, 7, 16, 8));
    EXPECT_FALSE(bmp->HitCheckRect(0, 0, 15, 10)) << "right edge excluded";
    bmp->Flush();
    EXPECT_NE(bmp->ScanLine32(7)[15] & 0xFFFFFFu, 0xFFFFFFu);
    bmp->ClearRect(0, 0, 10, 10);
    EXPECT_TRUE(bmp->HitCheck()) << "the pixel lies outside the cleared part";
    bmp->ClearRect(10, 5, 100, 100);
    EXPECT_FALSE(bmp->HitCheck());
    // Drawing goes on into the same image after clearing.
    bmp->Device()->SetPixel(1, 1, 0);
    EXPECT_TRUE(bmp->HitCheck());
    bmp->Clear(255);
    EXPECT_FALSE(bmp->HitCheck());
    bmp->Clear(0);
    EXPECT_TRUE(bmp->HitCheckRect(19, 9, 20, 10));
    SetDIBSectionFactory(before);
}

} // namespace
} // namespace kel::gdi
