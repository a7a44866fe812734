// The SXF user line-type and line-width masters: what they show, what OK
// writes back and what cancel leaves.
#include "viewer/dialogs/ui/SxfLineMasterForms.h"

#include "UiTestSupport.h"

#include <QMenu>

#include "engine/controls/ui/KelGrid.h"
#include "platform/sys/Codec.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace kel {
namespace {

TSXFLineStyles StandardStyles() {
    TSXFLineStyles t{};
    SetDefaultSxfLineStyles(t);
    TSXFLineStyle& u = t[16];
    u.Name = ToAnsi("破線A");
    u.Seg = 2;
    u.Style = {3, 1, 0.5, 1, 0, 0, 0, 0, 0, 0};
    return t;
}

TEST(SxfLineMasterForms, StyleListShowsUserTypesAndOkTakesAnEditedPattern) {
    test::EnsureApp();
    TSXFLineStyles table = StandardStyles();
    const bool changed = EditSxfLineStyles(nullptr, table, 0, -1, [](TSXFLineStyleForm& f) {
        EXPECT_EQ(f.windowTitle().toStdString(), "線種設定");
        EXPECT_EQ(f.KelGrid1->GetCells(0, 1), "ユーザ定義①");
        EXPECT_EQ(f.KelGrid1->GetCells(0, 16), "ユーザ定義⑯");
        EXPECT_EQ(f.KelGrid1->GetCells(1, 1), "破線A");
        EXPECT_EQ(f.KelGrid1->GetCells(2, 1), "3,1,0.5,1");
        EXPECT_EQ(f.KelGrid2->GetCells(1, 2), "0.5");
        // The third pattern row becomes (2, 2): stored when OK is pressed.
        f.KelGrid2->SetCells(1, 3, "2");
        f.KelGrid2->SetCells(2, 3, "2");
        f.BitBtn1->click();
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(table[16].Seg, 3);
    EXPECT_EQ(table[16].Style[4], 2);
    EXPECT_EQ(table[16].Style[5], 2);
}

TEST(SxfLineMasterForms, CancelLeavesTheTableUnlessStandardTypesWereRestored) {
    test::EnsureApp();
    TSXFLineStyles table = StandardStyles();
    const TSXFLineStyles before = table;
    EXPECT_FALSE(EditSxfLineStyles(nullptr, table, 0, -1, [](TSXFLineStyleForm& f) {
        f.KelGrid1->SetCells(1, 1, "changed");
        f.BitBtn2->click();
    }));
    EXPECT_TRUE(SxfLineStyleEquals(table[16], before[16]));
    table[2].Style[0] += 0.5; // an altered standard type
    EXPECT_TRUE(EditSxfLineStyles(nullptr, table, 0, -1, [](TSXFLineStyleForm& f) { f.BitBtn2->click(); }));
    EXPECT_TRUE(SxfLineStyleEquals(table[2], before[2]));
}

TEST(SxfLineMasterForms, FixedRowsAreReadOnlyAndTheStandardTypesCanBeCopied) {
    test::EnsureApp();
    TSXFLineStyles table = StandardStyles();
    EXPECT_TRUE(EditSxfLineStyles(nullptr, table, 0, 2, [](TSXFLineStyleForm& f) {
        EXPECT_FALSE(f.KelGrid1->CanInput(1, 2));
        EXPECT_TRUE(f.KelGrid1->CanInput(1, 3));
        f.CopyStandard();
        f.BitBtn1->click();
    }));
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(
            SxfLineStyleEquals(table[static_cast<std::size_t>(16 + i)], table[static_cast<std::size_t>(i)]))
            << i;
}

TEST(SxfLineMasterForms, WidthMasterShowsMillimetresAndStoresHundredths) {
    test::EnsureApp();
    TSXFLineWidths widths{};
    SetDefaultSxfLineWidths(widths);
    widths[10] = 25;
    const bool changed = EditSxfLineWidths(nullptr, widths, 0, -1, [](TSXFLineWidthForm& f) {
        EXPECT_EQ(f.windowTitle().toStdString(), "線幅設定");
        EXPECT_EQ(f.KelGrid1->GetCells(0, 6), "ユーザ定義⑥");
        EXPECT_EQ(f.KelGrid1->GetCells(1, 1), "0.25");
        f.KelGrid1->SetCells(1, 2, "0.155");
        f.BitBtn1->click();
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(widths[10], 25);
    EXPECT_EQ(widths[11], 15);
    EXPECT_FALSE(EditSxfLineWidths(nullptr, widths, 0, -1, [](TSXFLineWidthForm& f) { f.BitBtn2->click(); }));
}

} // namespace
} // namespace kel
