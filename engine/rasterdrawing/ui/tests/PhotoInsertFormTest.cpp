// The aerial-photo insert form driven with QTest (offscreen): first use,
// the file page's refusals, the tile page's coordinate-system refusal; a
// world-filed photo converted and previewed at once, a plain one placed by
// hand in the placement window, and the tile page's download from a local
// fake tile service.
#include "engine/rasterdrawing/ui/PhotoInsertForm.h"
#include "engine/controls/HelpFile.h"
#include "engine/controls/MessageDlg.h"
#include "engine/controls/tests/ui/CaptionFit.h"
#include "engine/gis/tests/FakeTileFetcher.h"
#include "engine/raster/ImageWriters.h"
#include "engine/rasterdrawing/RasterPreview.h"
#include "engine/rasterdrawing/TileImages.h"
#include "engine/rasterdrawing/tests/RasterTestSupport.h"
#include "engine/rasterdrawing/ui/RasterPlacementForm.h"
#include "engine/rasterdrawing/ui/RasterPreviewWidget.h"
#include "engine/rasterdrawing/ui/tests/UiTestSupport.h"
#include "engine/render/RasterList.h"
#include "platform/sys/Codec.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kel {
namespace {

using namespace kel::test;

void ClickTab(TLuPhotoForm& f, int i) {
    QTabBar* bar = f.PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
}

TEST(TLuPhotoForm, FirstUseAndTheTilePagesRefusal) {
    EnsureApp();
    TDialogs dialogs;
    TMemoryValueCache cache;
    TLuPhotoForm f(nullptr, nullptr);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("航空写真を挿入"));
    f.Logic.FCSInfo = CS(csWebMercator, 0);
    f.Logic.LoadValueCache(cache);
    f.DispData();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(f.PageControl1->currentIndex(), 0);
    EXPECT_FALSE(f.btnOK->isEnabled());
    EXPECT_EQ(f.edtStateText->text(), QStringLiteral("座標系変換なし / 画像縮小率 100.000% / 256色に減色"));
    // Every caption and the settings' text shown whole, on both pages.
    EXPECT_EQ(uitest::CutCaptionText(&f), "");
    ClickTab(f, 1);
    EXPECT_EQ(f.PageControl1->currentIndex(), 1);
    QTest::qWait(50); // the page laid out as the user sees it
    EXPECT_EQ(uitest::CutCaptionText(&f), "");
    EXPECT_TRUE(f.btnOK->isEnabled());
    EXPECT_EQ(f.cbxTileImg->count(), 1);
    EXPECT_FALSE(f.cbxTileImg->isEnabled());
    EXPECT_EQ(f.EditZoomLv->value(), 15);
    EXPECT_EQ(f.LabelResolution->text(), QStringLiteral("解像度 約    4.78m / px"));
    EXPECT_TRUE(f.chkClearPhoto->isChecked());
    EXPECT_TRUE(f.chkQuantColor->isChecked());
    EXPECT_EQ(f.edtStateText2->text(), QStringLiteral("Webメルカトル"));
    int downloads = 0;
    f.MakeTileImgDov = [&] {
        ++downloads;
        return true;
    };
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0], "現設定では地理院タイル参照を実行できません\r\n"
                                "図面の座標系を「JGD2011/JGD2000/日本測地系」に設定してください");
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(downloads, 0);
    f.CoordSystemDialog = [](QWidget*, TLuCSInfo& cs) {
        cs = CS(csJGD2011, 9);
        return true;
    };
    QTest::mouseClick(f.btnCSInfo, Qt::LeftButton);
    EXPECT_EQ(f.edtStateText2->text(), QStringLiteral("JGD2011 9系"));
    f.EditZoomLv->setFocus();
    QTest::keyClick(f.EditZoomLv, Qt::Key_Up);
    EXPECT_EQ(f.LabelResolution->text(), QStringLiteral("解像度 約    2.39m / px"));
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.Logic.FTileImgConfig.ZoomLv, 16);
}

TEST(TLuPhotoForm, FilePageRefusals) {
    EnsureApp();
    TDialogs dialogs;
    TLuPhotoForm f(nullptr, nullptr);
    f.Logic.FCSInfo = CS(csNone, 0);
    f.Logic.FPhotoConfig.IsTranslateCS = true;
    int asked = 0;
    f.ReferRasterFile = [&](std::string& file, bool& placed) {
        ++asked;
        file = "/photos/scan.png";
        placed = false;
        return true;
    };
    f.DispData();
    f.show();
    QTest::mouseClick(f.btnChange, Qt::LeftButton);
    EXPECT_EQ(asked, 0); // refused before any file dialog
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].rfind("現設定では座標系変換を実行できません", 0), 0u);
    f.Logic.FCSInfo = CS(csJGD2011, 9);
    QTest::mouseClick(f.btnChange, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.edtFileName->text(), QStringLiteral("/photos/scan.png"));
    EXPECT_FALSE(f.btnPhotoConfig->isEnabled());
    EXPECT_TRUE(f.btnAdjust->isEnabled());
    EXPECT_TRUE(f.btnOK->isEnabled());
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    ASSERT_EQ(dialogs.Shown.size(), 2u);
    EXPECT_EQ(dialogs.Shown[1], "座標調整していない為、決定できません");
    EXPECT_TRUE(f.isVisible());
}

namespace fs = std::filesystem;

// A folder of photos made in the test and the temporary drawing.
struct TPhotoFiles {
    fs::path Dir = fs::temp_directory_path() / ("kel_insertform_" + std::to_string(::getpid()));
    std::string Dov;
    TPhotoFiles() {
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        Dov = (Dir / "target.dov").string();
    }
    ~TPhotoFiles() {
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }
    // A 64 x 48 PNG; with a world file of 0.5 m pixels when placed.
    std::string Png(const std::string& name, bool placed) {
        TKelDib img;
        CreateDIB(img, 64, 48, 24);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                img.SetPixel(x, y, x < 32 ? 0x0000FF : 0x00FF00);
        const fs::path f = Dir / name;
        EXPECT_TRUE(SaveRasterImage(Utf8ToUtf16(f.string()), 1, img));
        if (placed) {
            fs::path w = f;
            w.replace_extension(".pgw");
            std::ofstream(w) << "0.5\n0\n0\n-0.5\n-6400.25\n-35400.25\n";
        }
        return f.string();
    }
};

TEST(TLuPhotoForm, WorldFiledPhotoIsConvertedAndPreviewedAtOnce) {
    EnsureApp();
    TDialogs dialogs;
    TPhotoFiles files;
    const std::string png = files.Png("site.png", true);
    TLuPhotoForm f(nullptr, nullptr);
    f.FDovFileName = files.Dov;
    f.Logic.FCSInfo = CS(csJGD2011, 9);
    f.Logic.FPhotoConfig.IsTranslateCS = false;
    f.Logic.FPhotoConfig.IsDecreaseColor = false;
    f.OpenDialog = [&](QWidget*, std::string& file) {
        file = png;
        return true;
    };
    f.DispData();
    f.show();
    QTest::mouseClick(f.btnChange, Qt::LeftButton);
    EXPECT_TRUE(dialogs.Shown.empty()) << dialogs.Shown.front();
    EXPECT_EQ(f.edtFileName->text().toStdString(), png);
    EXPECT_TRUE(f.Logic.FPosFlg);
    EXPECT_TRUE(f.btnOK->isEnabled());
    EXPECT_FALSE(f.btnPhotoConfig->isEnabled());
    // The preview: the photo fits the image and is drawn as it is, centred.
    ASSERT_TRUE(f.Image->HasRaster());
    EXPECT_TRUE(f.Image->Raster()->PosFlg());
    ASSERT_FALSE(f.Image->Shown().isNull());
    EXPECT_EQ(f.Image->Shown().size(), QSize(64, 48));
    EXPECT_EQ(f.Image->ShownAt(), QPoint((f.Image->width() - 64) / 2, (f.Image->height() - 48) / 2));
    EXPECT_EQ(f.Image->Shown().pixel(2, 2) & 0xFFFFFF, 0xFF0000u); // red (a COLORREF of 0x0000FF)
    EXPECT_EQ(f.Image->Shown().pixel(40, 2) & 0xFFFFFF, 0x00FF00u);
    // A smaller image scales the photo down, keeping its proportions.
    f.Image->setMinimumSize(0, 0);
    f.Image->setFixedSize(32, 100);
    QApplication::processEvents();
    EXPECT_EQ(f.Image->Shown().width(), 32);
    EXPECT_EQ(f.Image->Shown().height(), 24);
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

// Drives the placement window the insert form shows modally.
void WhenPlacementWindowShows(const std::function<void(TKelDib00Form&)>& act) {
    QTimer::singleShot(50, [act] {
        auto* w = dynamic_cast<TKelDib00Form*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        act(*w);
    });
}

TEST(TLuPhotoForm, PlainPhotoIsPlacedByHandBeforeOk) {
    EnsureApp();
    TDialogs dialogs;
    TPhotoFiles files;
    const std::string png = files.Png("scan.png", false);
    TLuPhotoForm f(nullptr, nullptr);
    f.FDovFileName = files.Dov;
    f.Logic.FCSInfo = CS(csJGD2011, 9);
    f.OpenDialog = [&](QWidget*, std::string& file) {
        file = png;
        return true;
    };
    f.DispData();
    f.show();
    // The conversion opens the placement window; closed without a registration.
    bool shown = false;
    WhenPlacementWindowShows([&](TKelDib00Form& w) {
        shown = true;
        EXPECT_EQ(w.FileName(), files.Dov);
        w.reject();
    });
    QTest::mouseClick(f.btnChange, Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(f.Logic.FPosFlg);
    EXPECT_TRUE(f.Image->HasRaster());
    EXPECT_FALSE(f.Image->Raster()->PosFlg());
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0], "座標調整していない為、決定できません");
    EXPECT_TRUE(f.isVisible());
    // "座標調整": registered by two points and saved on closing.
    dialogs.Shown.clear();
    WhenPlacementWindowShows([&](TKelDib00Form& w) {
        QTest::mouseClick(w.sbnSetGrid, Qt::LeftButton);
        TKelDib01Form* a = w.Adjust();
        w.View.SetZoom(1);
        w.PlotScreen();
        QTest::mouseClick(a->BitBtn1, Qt::LeftButton);
        QTest::mouseClick(w.Image, Qt::LeftButton, {}, QPoint(1, 1));
        QTest::mouseClick(a->BitBtn2, Qt::LeftButton);
        QTest::mouseClick(w.Image, Qt::LeftButton, {}, QPoint(41, 1));
        a->edtNewX1->setText("-35400");
        a->edtNewY1->setText("-6400");
        a->edtNewX2->setText("-35400");
        a->edtNewY2->setText("-6380");
        dialogs.Answer = mrOk;
        QTest::mouseClick(a->btnExec, Qt::LeftButton);
        dialogs.Answer = mrYes; // save on closing
        w.reject();
    });
    QTest::mouseClick(f.btnAdjust, Qt::LeftButton);
    EXPECT_TRUE(f.Logic.FPosFlg);
    ASSERT_TRUE(f.Image->HasRaster());
    EXPECT_TRUE(f.Image->Raster()->PosFlg());
    const std::unique_ptr<TKelDibz> saved = LoadDrawingRaster(files.Dov);
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(saved->PosFlg());
    dialogs.Answer = mrOk;
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST(TLuPhotoForm, RegistrationNotSavedLeavesThePhotoUnplaced) {
    EnsureApp();
    TDialogs dialogs;
    TPhotoFiles files;
    const std::string png = files.Png("scan.png", false);
    TLuPhotoForm f(nullptr, nullptr);
    f.FDovFileName = files.Dov;
    f.Logic.FCSInfo = CS(csJGD2011, 9);
    f.OpenDialog = [&](QWidget*, std::string& file) {
        file = png;
        return true;
    };
    f.DispData();
    f.show();
    WhenPlacementWindowShows([&](TKelDib00Form& w) {
        // Registered in the window, then closed with "No" to saving.
        w.View.MDibz.SetPosFlg(true);
        w.View.Modified = true;
        dialogs.Answer = mrNo;
        w.reject();
    });
    QTest::mouseClick(f.btnChange, Qt::LeftButton);
    EXPECT_FALSE(f.Logic.FPosFlg);
    const std::unique_ptr<TKelDibz> saved = LoadDrawingRaster(files.Dov);
    ASSERT_NE(saved, nullptr);
    EXPECT_FALSE(saved->PosFlg());
}

TEST(TLuPhotoForm, OpenDialogAcceptsImagesAndDrawingsWithARaster) {
    EnsureApp();
    TPhotoFiles files;
    std::string warning;
    EXPECT_TRUE(RasterFileAcceptable(files.Png("a.png", false), warning));
    EXPECT_TRUE(warning.empty());
    TKelDib img;
    CreateDIB(img, 4, 4, 24);
    const std::string dov = (files.Dir / "r.dov").string();
    WriteImageDrawing(img, dov, "");
    EXPECT_TRUE(RasterFileAcceptable(dov, warning));
    const std::string text = (files.Dir / "notes.txt").string();
    std::ofstream(text) << "not a drawing";
    EXPECT_FALSE(RasterFileAcceptable(text, warning));
    EXPECT_EQ(warning, "ラスタ図形を含まないDovファイルは選択できません");
    EXPECT_FALSE(RasterFileAcceptable((files.Dir / "missing.dov").string(), warning));
    // All raster formats first, then each format's own.
    const std::string filter = RasterOpenFilter();
    EXPECT_EQ(filter.rfind("すべてのラスタ図形ファイル (", 0), 0u);
    EXPECT_NE(filter.find("|TIFF ("), std::string::npos);
}

using FakeTiles = test::TFakeTileFetcher;

struct TArea : ILuGetDMArea {
    TPlotCtl* Plot = nullptr;
    bool GetArea(TTilePoint& lower, TTilePoint& upper, void*& plot) override {
        lower = {-35550, -6650, 0};
        upper = {-35250, -6350, 0};
        plot = Plot;
        return true;
    }
};

TEST(TLuPhotoForm, TilePageDownloadsIntoTheDrawing) {
    EnsureApp();
    TDialogs dialogs;
    InstallTileImageConversion();
    TPhotoFiles files;
    // One tile of one colour, served by the fake service through a cache of the test.
    TKelDib tile;
    CreateDIB(tile, 256, 256, 24);
    const std::string tilePng = (files.Dir / "tile.png").string();
    ASSERT_TRUE(SaveRasterImage(Utf8ToUtf16(tilePng), 1, tile));
    FakeTiles fetcher;
    {
        std::ifstream in(tilePng, std::ios::binary);
        fetcher.Body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    TTileCache cache((files.Dir / "cache").string());
    TTileHosts hosts;
    hosts.Gsi = "tiles.example.invalid";
    TArea area;
    TLuPhotoForm f(nullptr, &area);
    f.FDovFileName = files.Dov;
    f.TileServices.Fetcher = &fetcher;
    f.TileServices.Cache = &cache;
    f.TileServices.Hosts = &hosts;
    TMemoryValueCache values;
    f.Logic.FCSInfo = CS(csJGD2011, 9);
    f.Logic.LoadValueCache(values);
    f.Logic.TilePage = true;
    f.DispData();
    f.show();
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    EXPECT_TRUE(dialogs.Shown.empty()) << dialogs.Shown.front();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_GT(fetcher.Calls, 0);
    const std::unique_ptr<TKelDibz> placed = LoadDrawingRaster(files.Dov);
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->PosFlg());
    // No area: nothing is downloaded and the dialog stays.
    TLuPhotoForm g(nullptr, nullptr);
    g.FDovFileName = (files.Dir / "none.dov").string();
    g.Logic.FCSInfo = CS(csJGD2011, 9);
    g.Logic.LoadValueCache(values);
    g.Logic.TilePage = true;
    g.DispData();
    g.show();
    QTest::mouseClick(g.btnOK, Qt::LeftButton);
    EXPECT_TRUE(g.isVisible());
}

struct TRecordingOpener : IHelpOpener {
    std::vector<std::string> Urls;
    IHelpOpener* Old = SetHelpOpener(this);
    ~TRecordingOpener() override { SetHelpOpener(Old); }
    bool OpenUrl(const std::string& url) override {
        Urls.push_back(url);
        return true;
    }
};

TEST(TLuPhotoForm, HelpOfThePageAndEscapeCancels) {
    EnsureApp();
    TPhotoFiles files;
    const fs::path help = files.Dir / "TeskLu";
    fs::create_directories(help);
    std::ofstream(help / "context.map") << "16102=file\n16104=tile\n";
    for (const char* page : {"file", "tile"})
        std::ofstream(help / (std::string(page) + ".htm")) << "<html></html>";
    TRecordingOpener opener;
    TLuPhotoForm f(nullptr, nullptr);
    f.HelpFile = (files.Dir / "TeskLu.HLP").string();
    f.DispData();
    f.show();
    QTest::keyClick(&f, Qt::Key_F1);
    ASSERT_EQ(opener.Urls.size(), 1u);
    EXPECT_EQ(fs::path(opener.Urls[0]).filename(), "file.htm");
    ClickTab(f, 1);
    QTest::keyClick(&f, Qt::Key_F1);
    ASSERT_EQ(opener.Urls.size(), 2u);
    EXPECT_EQ(fs::path(opener.Urls[1]).filename(), "tile.htm");
    // The tile page's notes name the tiles' terms.
    EXPECT_TRUE(f.RichEdit1->toPlainText().startsWith(QStringLiteral("【地理院タイル参照について】")));
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

} // namespace
} // namespace kel
