#include "viewer/roadview/BigBitmap.h"
#include "viewer/roadview/MovieOutput.h"
#include "engine/glview/GLOffscreen.h"
#include "engine/glview/GLPanel.h"
#include "viewer/roadview/PrintOutput.h"
#include "viewer/roadview/ui/BitmapDevice.h"
#include "viewer/roadview/ui/RoadOutput.h"
#include "engine/controls/MessageDlg.h"
#include "platform/gdi/GdiColors.h"
#include "viewer/roadmodel/tests/FakeDriveGeometry.h"
#include "viewer/roadview/ui/RoadViewDialogs.h"
#include "viewer/roadview/ui/TeskRD00Form.h"
#include "viewer/scene/TeskAPE.h"

#include <GL/gl.h>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include <QApplication>

#include <gtest/gtest.h>

#include "engine/controls/tests/ui/WidgetApp.h"

namespace kel {
namespace {

TEST(OutputUi, LineAcrossAStripBorderIsDrawnInBothStrips) {
    testing::EnsureWidgetApp();
    InstallBitmapDeviceFactory();
    TBigBitmap bb;
    bb.SetBitmaps(3000, 2000, TBigBitmapPixelFormat::bbpf24bit); // strips of 932 rows
    bb.Canvas().SetPen(0, 1, 0x000000);
    bb.Canvas().MoveTo(100, 900);
    bb.Canvas().LineTo(100, 1000);
    for (int y = 900; y < 1000; ++y)
        ASSERT_EQ(bb.Canvas().GetPixel(100, y), 0u) << y;
    EXPECT_EQ(bb.Canvas().GetPixel(101, 931), 0xFFFFFFu);
    EXPECT_EQ(bb.Canvas().GetPixel(100, 1000), 0xFFFFFFu); // the end pixel is left out
}

TEST(OutputUi, ShapesAcrossStripsJoinAsOnOneImage) {
    testing::EnsureWidgetApp();
    InstallBitmapDeviceFactory();
    // The same shapes on a picture of strips and on one strip of the same size.
    auto draw = [](TBigBitmap& bb) {
        bb.Canvas().SetBrushColor(0x00FF00);
        bb.Canvas().SetPen(0, 3, 0x0000FF);
        bb.Canvas().Ellipse(40, 880, 300, 990);
        bb.Canvas().Pie(400, 850, 600, 1050, 600, 950, 400, 950);
        bb.Canvas().RoundRect(700, 900, 900, 960, 20, 20);
    };
    TBigBitmap strips;
    strips.SetBitmaps(3000, 1100, TBigBitmapPixelFormat::bbpf24bit); // strips of 932 rows
    ASSERT_EQ(strips.StripCount(), 2);
    draw(strips);
    TBigBitmap one;
    one.SetBitmaps(1000, 1100, TBigBitmapPixelFormat::bbpf24bit); // one strip
    ASSERT_EQ(one.StripCount(), 1);
    draw(one);
    int differ = 0, drawn = 0;
    for (int y = 840; y < 1060; ++y)
        for (int x = 0; x < 1000; ++x) {
            differ += strips.Canvas().GetPixel(x, y) != one.Canvas().GetPixel(x, y);
            drawn += one.Canvas().GetPixel(x, y) != 0xFFFFFFu;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(drawn, 20000);
    EXPECT_EQ(strips.Canvas().GetPixel(170, 932), 0x00FF00u); // inside the ellipse, first row of strip 2
}

TEST(OutputUi, TextAcrossStripsAndTheClippedTextJoinAsOnOneImage) {
    testing::EnsureWidgetApp();
    InstallBitmapDeviceFactory();
    gdi::TLogFontA font{};
    font.lfHeight = -40;
    std::strcpy(font.lfFaceName, "DejaVu Sans");
    auto draw = [&](TBigBitmap& bb) {
        bb.Canvas().SetFont(font);
        bb.Canvas().SetBkMode(1);
        bb.Canvas().SetTextColor(0x0000FF);
        bb.Canvas().TextOut(20, 910, u"Seam 測点");
        // Cut to rows 915..945 and columns up to 400.
        bb.Canvas().TextRect({300, 915, 400, 945}, 300, 905, u"WWWWWW");
    };
    TBigBitmap strips, one;
    strips.SetBitmaps(3000, 1100, TBigBitmapPixelFormat::bbpf24bit);
    one.SetBitmaps(1000, 1100, TBigBitmapPixelFormat::bbpf24bit);
    ASSERT_EQ(strips.StripCount(), 2);
    draw(strips);
    draw(one);
    int differ = 0, drawn = 0, outside = 0;
    for (int y = 880; y < 980; ++y)
        for (int x = 0; x < 1000; ++x) {
            const auto p = one.Canvas().GetPixel(x, y);
            differ += strips.Canvas().GetPixel(x, y) != p;
            drawn += p != 0xFFFFFFu;
            if (x >= 300 && (y < 915 || y >= 945 || x >= 400) && p != 0xFFFFFFu)
                ++outside;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(drawn, 200);
    EXPECT_EQ(outside, 0) << "the clipped text stays in its rectangle";
}

TEST(OutputUi, BigPictureDrawnScaledOntoADeviceByNearestPixel) {
    testing::EnsureWidgetApp();
    InstallBitmapDeviceFactory();
    // Four quadrants of a 3000 x 2000 picture (two strips).
    TBigBitmap bb;
    bb.SetBitmaps(3000, 2000, TBigBitmapPixelFormat::bbpf24bit);
    const gdi::TColorRef q[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
    for (int i = 0; i < 4; ++i) {
        bb.Canvas().SetBrushColor(q[i]);
        bb.Canvas().FillRect({(i % 2) * 1500, (i / 2) * 1000, (i % 2) * 1500 + 1500, (i / 2) * 1000 + 1000});
    }
    gdi::TBitmap target(1200, 900, 24);
    auto dc = MakeBitmapDevice(target);
    ASSERT_NE(dc, nullptr);
    // 1100 x 800 device pixels at (50, 50): two blocks across, one down.
    bb.DrawOn(*dc, {50, 50, 1150, 850});
    dc->Flush();
    EXPECT_EQ(target.Pixel(51, 51) & 0xFFFFFF, q[0]);
    EXPECT_EQ(target.Pixel(1149, 51) & 0xFFFFFF, q[1]);
    EXPECT_EQ(target.Pixel(51, 849) & 0xFFFFFF, q[2]);
    EXPECT_EQ(target.Pixel(1149, 849) & 0xFFFFFF, q[3]);
    // The quadrant border at the picture's middle lands at the device's middle.
    EXPECT_EQ(target.Pixel(599, 300) & 0xFFFFFF, q[0]);
    EXPECT_EQ(target.Pixel(600, 300) & 0xFFFFFF, q[1]);
    EXPECT_EQ(target.Pixel(1100, 449) & 0xFFFFFF, q[1]);
    EXPECT_EQ(target.Pixel(1100, 450) & 0xFFFFFF, q[3]);
    // A reversed rectangle mirrors.
    bb.DrawOn(*dc, {1150, 50, 50, 850});
    dc->Flush();
    EXPECT_EQ(target.Pixel(51, 51) & 0xFFFFFF, q[1]);
}

TEST(OutputUi, CaptionTextIsDrawnInsideTheBand) {
    testing::EnsureWidgetApp();
    InstallBitmapDeviceFactory();
    gdi::TBitmap frame(200, 50, 24);
    frame.Fill(0x000000);
    DrawCaptionBand(frame, 0, 10, 120, 16, "線形:A");
    int dark = 0;
    for (int y = 10; y < 26; ++y)
        for (int x = 0; x < 120; ++x)
            dark += frame.Pixel(x, y) == 0;
    EXPECT_GT(dark, 0);  // text pixels in black over the lightened band
    EXPECT_EQ(frame.Pixel(150, 15), 0u);          // right of the band untouched
    EXPECT_EQ(frame.Pixel(110, 24), 0x7F7F7Fu);  // lightened band
}

void PaintRed(TGLPanelBase&, bool) {
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

TEST(OutputUi, PrintFillsThePageCentredInPrinterPixels) {
    testing::EnsureWidgetApp();
    if (!TEglOffscreen::Available())
        GTEST_SKIP() << "no off-screen OpenGL";
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("s45prn_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string pdf = (dir / "p.pdf").string();
    TOffscreenGLPanel panel(800, 600);
    panel.OnPaint = PaintRed;
    TPanelOffscreenView view(panel);
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        printer.setResolution(100);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        PrintViewOn(printer, view, nullptr, 0, 800, 600);
    }
    const std::string png = (dir / "p").string();
    ASSERT_EQ(std::system(("pdftoppm -r 100 -png -singlefile '" + pdf + "' '" + png + "'").c_str()), 0);
    QImage img(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(img.isNull());
    // A4 at 100 DPI is 827 x 1169 pixels: the 800 x 600 view fills the width
    // (827 x 620) centred vertically.
    const TBounds want = PrintPlacement(img.width(), img.height(), 800, 600);
    int top = -1, bottom = -1, left = img.width(), right = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60) {
                if (top < 0)
                    top = y;
                bottom = y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    EXPECT_NEAR(top, want.Top, 2);
    EXPECT_NEAR(bottom + 1, want.Top + want.Height, 2);
    EXPECT_NEAR(left, want.Left, 2);
    EXPECT_NEAR(right + 1, want.Left + want.Width, 2);
    fs::remove_all(dir);
}

// Messages are noted instead of shown.
struct TNotedMessages : IMessageDialogs {
    std::vector<std::string> Shown;
    TMessageOwner MessageOwner() override { return nullptr; }
    int ShowMessage(const TMessageRequest& r) override {
        Shown.push_back(r.Msg);
        return 1;
    }
};

// A recording: a folder for the movie, messages noted instead of shown.
class Recording : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TEglOffscreen::Available())
            GTEST_SKIP() << "no off-screen OpenGL";
        testing::EnsureWidgetApp();
        dir = std::filesystem::temp_directory_path() / ("kel_recording_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        previous = SetMessageDialogs(&messages);
    }
    void TearDown() override {
        if (!dir.empty()) {
            SetMessageDialogs(previous);
            std::filesystem::remove_all(dir);
        }
    }
    std::filesystem::path dir;
    TNotedMessages messages;
    IMessageDialogs* previous = nullptr;
};

TEST_F(Recording, TheWindowRecordsADriveFrameByFrameAndGetsItsViewpointBack) {
    namespace fs = std::filesystem;
    {
        TTeskRD00Form f;
        TRoadOutput* out = RoadOutputOf(f);
        ASSERT_NE(out, nullptr);
        // 100 m at 36 km/h: 10 s, 11 frames at 1 fps.
        testing_drive::TStraightGeometry geo;
        TRDRouteData route;
        testing_drive::MakeRoute(route, 0, 100);
        TDriveRouteList path(&geo);
        const TDriveInfo d = testing_drive::Drive(36, 0, 100);
        path.MakeDriveData(route, d, d);
        out->SetMovieRecord(MakeMovieRecord(1000, 64, 48, 40, 0, 0, TVfwCodec{}));
        const TViewPoint before{1, 2, 3, 0.1, 0.2, 0.3};
        f.SetVP(before);
        const fs::path movie = dir / "drive.avi";
        EXPECT_EQ(out->RecordDrive(movie.string(), path), 1);
        ASSERT_EQ(messages.Shown.size(), 1u);
        EXPECT_EQ(messages.Shown[0], "動画保存を完了しました。");
        EXPECT_GT(fs::file_size(movie), 11u * 64 * 48 * 3);
        const TViewPoint after = f.GetVP();
        EXPECT_EQ(after.eyeX, before.eyeX);
        EXPECT_EQ(after.AngleB, before.AngleB);
        EXPECT_FALSE(f.GLPanel->OffscreenActive());
    }
}

// The drive settings dialog as it ends with its movie button.
class TMovieSetup : public IDriveSetupDialog {
public:
    explicit TMovieSetup(std::string file) : FFile(std::move(file)) {}
    void Init(bool, bool) override {}
    void RouteListChanged() override {}
    void SetViewerMode(bool) override {}
    TResult Execute() override { return drMovie; }
    int GetSelectIndex() const override { return 0; }
    bool GetIsDrivePause() const override { return false; }
    int GetPauseIndex() const override { return -1; }
    bool GetDriveIC() const override { return false; }
    bool GetDrive2Screen() const override { return false; }
    TTeskRD00Form* GetSubForm() const override { return nullptr; }
    int GetScreenDivIdx() const override { return 0; }
    std::string GetMovieFileName() const override { return FFile; }
    bool GetDriveIcFlag() const override { return false; }

private:
    std::string FFile;
};

TEST_F(Recording, TheDriveCommandRecordsTheMovieTheSettingsDialogAskedFor) {
    namespace fs = std::filesystem;
    const fs::path movie = dir / "走行.avi";
    const TRoadViewDialogs saved = RoadViewDialogs();
    TRoadViewDialogs d = saved;
    d.DriveSetup = [&](TTeskRD00Form&) { return std::make_unique<TMovieSetup>(movie.string()); };
    SetRoadViewDialogs(d);
    {
        TTeskRD00Form f;
        f.DriveGeometry = std::make_unique<testing_drive::TStraightGeometry>();
        TRDRoute* r = f.APEDATA()->RouteList()->Insert(0);
        testing_drive::MakeRoute(*r, 0, 50);
        *r->DriveInfo() = testing_drive::Drive(36, 0, 50);
        RoadOutputOf(f)->SetMovieRecord(MakeMovieRecord(2000, 32, 24, 40, 0, 0, TVfwCodec{}));
        f.DriveStart();
        EXPECT_FALSE(f.IsDriveing()) << "recorded, not driven on screen";
        EXPECT_TRUE(fs::exists(movie));
        ASSERT_EQ(messages.Shown.size(), 1u);
        EXPECT_EQ(messages.Shown[0], "動画保存を完了しました。");
    }
    SetRoadViewDialogs(saved);
}

TEST_F(Recording, APictureOfATwoScreenDriveHoldsBothScreensByTheDivision) {
    namespace fs = std::filesystem;
    TTeskRD00Form a, b;
    a.pnlCanvas->resize(400, 300);
    a.ShowSubForm(&b, 0); // side by side, half height, centred
    ASSERT_EQ(a.SubForm(), &b);
    TSavePictureInfo info;
    info.SizeMode = 1;
    info.Width = 200;
    info.Height = 100;
    const fs::path bmp = dir / "two.bmp";
    RoadOutputOf(a)->SavePicture(bmp.string(), info);
    a.RestoreSubForm();
    const QImage img(QString::fromStdString(bmp.string()));
    ASSERT_EQ(img.width(), 200);
    ASSERT_EQ(img.height(), 100);
    const QRgb face = [] {
        const gdi::TColorRef c = gdi::GetSysColor(gdi::COLOR_BTNFACE);
        return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }();
    // Rows 0..24 and 75..99 lie outside both screens; each screen is
    // 100 x 50 at (0, 25) and (100, 25) and shows its window's background.
    EXPECT_EQ(img.pixel(50, 10), face);
    EXPECT_EQ(img.pixel(150, 90), face);
    const QRgb first = img.pixel(50, 50), second = img.pixel(150, 50);
    EXPECT_NE(first, face);
    EXPECT_NE(second, face);
    EXPECT_EQ(img.pixel(0, 25), first);
    EXPECT_EQ(img.pixel(199, 74), second);
    // Without the partner the window's one view fills the picture.
    RoadOutputOf(a)->SavePicture(bmp.string(), info);
    const QImage one(QString::fromStdString(bmp.string()));
    EXPECT_EQ(one.pixel(50, 10), first);
}

} // namespace
} // namespace kel

// Fontconfig keeps its caches until the process ends.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
