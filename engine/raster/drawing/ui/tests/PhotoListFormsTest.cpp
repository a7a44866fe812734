// The photo order and deletion dialogs driven with QTest (offscreen).
#include "engine/raster/drawing/ui/PhotoListForms.h"
#include "engine/raster/drawing/tests/RasterTestSupport.h"
#include "engine/raster/drawing/ui/tests/UiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kel {
namespace {

using namespace kel::test;

// Checks the photo order and deletion dialogs through the functions that open them. Those calls
// block in a modal event loop, so a zero-delay timer set beforehand does the clicking from inside
// the loop and has to end with OK for the call to return. ClickRow hits a row's centre to select
// it or, with onCheck, a point 10 pixels from its left edge to hit the tick box.
void ClickRow(QListWidget* l, int row, bool onCheck = false) {
    const QRect r = l->visualItemRect(l->item(row));
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {},
                      onCheck ? QPoint(r.left() + 10, r.center().y()) : r.center());
}

TEST(TRearrangePhoto, MovedUpAndAppliedAsOneTwoThree) {
    EnsureApp();
    // Each pair is a Z order and a photo number. The two photos of Z order 2 are listed by number,
    // so the lines start as 9, 3, 5.
    TPhotos p({{2, 5}, {1, 9}, {2, 3}});
    // A failed ASSERT leaves only the lambda, so this flag proves that the script ran to its end.
    bool driven = false;
    QTimer::singleShot(0, [&] {
        auto* f = dynamic_cast<TRearrangePhoto*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("航空写真表示順設定"));
        ASSERT_EQ(f->LstPhoto->count(), 3);
        EXPECT_EQ(f->LstPhoto->currentRow(), 0);
        QTest::mouseClick(f->btnUp, Qt::LeftButton); // the first line stays
        EXPECT_EQ(f->LstPhoto->item(0)->text(), QStringLiteral("航空写真1"));
        ClickRow(f->LstPhoto, 2);
        QTest::mouseClick(f->btnDown, Qt::LeftButton); // the last line stays
        QTest::mouseClick(f->btnUp, Qt::LeftButton);
        EXPECT_EQ(f->LstPhoto->currentRow(), 1);
        // A line keeps the name it had at the start, so the former third line is recognised in
        // second place.
        EXPECT_EQ(f->LstPhoto->item(1)->text(), QStringLiteral("航空写真3"));
        QTest::mouseClick(f->btnOK, Qt::LeftButton);
        driven = true;
    });
    EXPECT_TRUE(ShowRearrangePhoto(nullptr, p.Headers));
    EXPECT_TRUE(driven);
    // Front to back: Z order 1 (no. 9), then no. 5 moved above no. 3.
    EXPECT_EQ(PhotoZOrder(p.Headers[1]), 1);
    EXPECT_EQ(PhotoZOrder(p.Headers[0]), 2);
    EXPECT_EQ(PhotoZOrder(p.Headers[2]), 3);
}

TEST(TLuSelPhotoForm, UntickedListDisablesDeleteAndResultIsAscending) {
    EnsureApp();
    // Sorted by Z order, the lines show input positions 1, 2, 0.
    TPhotos p({{3, 1}, {1, 2}, {2, 3}});
    std::vector<int> result;
    QTimer::singleShot(0, [&] {
        auto* f = dynamic_cast<TLuSelPhotoForm*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("削除する航空写真の選択"));
        ASSERT_EQ(f->lstRaster->count(), 3);
        EXPECT_TRUE(f->btnOK->isEnabled());
        // Triggers the list's action by object name, so no menu has to be opened.
        f->lstRaster->findChild<QAction*>("itmUnSelectAll")->trigger();
        EXPECT_FALSE(f->btnOK->isEnabled());
        EXPECT_EQ(f->lstRaster->item(0)->checkState(), Qt::Unchecked);
        ClickRow(f->lstRaster, 2, true); // line 3: the photo of Z order 3, input position 0
        EXPECT_EQ(f->lstRaster->item(2)->checkState(), Qt::Checked);
        EXPECT_TRUE(f->btnOK->isEnabled());
        ClickRow(f->lstRaster, 1, true); // line 2: input position 2
        QTest::mouseClick(f->btnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowLuPhotoSelForm(nullptr, p.Headers, result));
    // The ticked lines are positions 2 and 0 from top to bottom; the result is sorted by position
    // instead.
    EXPECT_EQ(result, (std::vector<int>{0, 2}));
}

} // namespace
} // namespace kel
