// The photo order and deletion dialogs driven with QTest (offscreen).
#include "engine/raster/drawing/ui/PhotoListForms.h"
#include "engine/dov/DovFile.h"
#include "engine/raster/KelDib.h"
#include "engine/raster/drawing/RasterDrawing.h"
#include "engine/raster/drawing/ui/tests/UiTestSupport.h"
#include "engine/render/RasterFigure.h"
#include "engine/render/RasterList.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace kel {
namespace {

using namespace kel::test;

namespace fs = std::filesystem;

struct TPhotos {
    std::vector<TPlotCtl*> Plots;
    std::vector<THeader*> Headers;
    explicit TPhotos(const std::vector<std::pair<int, int>>& zAndId) {
        const fs::path dir = fs::temp_directory_path() / ("kel_photolist_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        TKelDib img;
        CreateDIB(img, 4, 3, 24);
        const std::string dov = (dir / "p.dov").string();
        WriteImageDrawing(img, dov, "");
        for (auto [z, id] : zAndId) {
            TPlotCtl* p = NewPlotCtl();
            EXPECT_TRUE(LoadDrawingFileChecked(dov, p, nullptr, TBrelReadSkipRec()));
            std::vector<THeader*> hs;
            GetRasterHeaders(p, hs);
            auto d = FigureDibz(hs.at(0));
            d->SetZOrder(static_cast<std::uint8_t>(z));
            SetFigureDibz(hs[0], *d);
            hs[0]->HeaderID = static_cast<decltype(hs[0]->HeaderID)>(id);
            Plots.push_back(p);
            Headers.push_back(hs[0]);
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    ~TPhotos() {
        for (TPlotCtl* p : Plots)
            FreePlotCtl(p);
    }
};

void ClickRow(QListWidget* l, int row, bool onCheck = false) {
    const QRect r = l->visualItemRect(l->item(row));
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {},
                      onCheck ? QPoint(r.left() + 10, r.center().y()) : r.center());
}

TEST(TRearrangePhoto, MovedUpAndAppliedAsOneTwoThree) {
    EnsureApp();
    TPhotos p({{2, 5}, {1, 9}, {2, 3}});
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
    TPhotos p({{3, 1}, {1, 2}, {2, 3}});
    std::vector<int> result;
    QTimer::singleShot(0, [&] {
        auto* f = dynamic_cast<TLuSelPhotoForm*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("削除する航空写真の選択"));
        ASSERT_EQ(f->lstRaster->count(), 3);
        EXPECT_TRUE(f->btnOK->isEnabled());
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
    EXPECT_EQ(result, (std::vector<int>{0, 2}));
}

} // namespace
} // namespace kel
