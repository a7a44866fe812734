// The frame registration window driven off screen over a private frame
// master: adding (with the duplicate warning), DXF conversion through the
// window's reader, reordering, the close question, saving and the preview.
#include <gtest/gtest.h>

#include "engine/canvas/DovCanvas.h"
#include "engine/editwin/EditExchange.h"
#include "engine/tools/ui/FrameMasterForm.h"
#include "platform/sys/Codec.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

using namespace kel;
namespace fs = std::filesystem;

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "tools_ui_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = QApplication::instance() ? static_cast<QApplication*>(QApplication::instance())
                                                        : new QApplication(argc, argv);
    return *app;
}

class FrameMasterForm : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        Root = fs::temp_directory_path() / ("kel-fmf-" + std::to_string(::getpid()));
        fs::remove_all(Root);
        fs::create_directories(Root / "src");
        setenv("XDG_DATA_HOME", Root.c_str(), 1);
        RegisterEditWindowFormats();
        SavedDxf = ReaderOf(*FindFormat("DXF"));
        SavedDwg = ReaderOf(*FindFormat("DWG"));
        SetFormatReader("DWG", nullptr);
        SetFormatReader("DXF", [this](const TFormatReadArgs& a) {
            Converted.push_back(a.Source);
            std::ofstream(a.Dest) << "drawing";
            return TFormatReadResult{};
        });
    }
    void TearDown() override {
        SetFormatReader("DXF", SavedDxf);
        SetFormatReader("DWG", SavedDwg);
        unsetenv("XDG_DATA_HOME");
        fs::remove_all(Root);
    }
    std::string Touch(const std::string& name) {
        const fs::path p = Root / "src" / name;
        std::ofstream(p) << "x";
        return p.string();
    }
    fs::path Root;
    std::vector<std::string> Converted;
    TFormatReader SavedDxf, SavedDwg;
};

} // namespace

TEST_F(FrameMasterForm, AddConvertReorderAskAndSave) {
    const std::string a = Touch("FRAME_A3.DXF"), b = Touch("b.dov"), c = Touch("c.dov");
    std::vector<std::pair<std::string, int>> picks = {{a, 1}, {b, 4}, {b, 1}, {c, 4}};
    QStringList warned;
    int asked = 0;
    TLuFrameForm f;
    EXPECT_FALSE(f.btnDelete->isEnabled()); // an empty master: only add, save and close
    EXPECT_TRUE(f.btnAdd->isEnabled());
    f.ChooseFile = [&] {
        auto p = picks.front();
        picks.erase(picks.begin());
        return p;
    };
    f.Warn = [&](const QString& m) { warned << m; };
    f.AskDiscard = [&](const QString&) {
        ++asked;
        return false; // Cancel: the form stays
    };
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(f.btnAdd, Qt::LeftButton);
    ASSERT_EQ(f.List().Count(), 3);
    EXPECT_TRUE(f.btnDelete->isEnabled());
    const std::string converted = TLuFrameList::GetFrameFolder() + "FRAME_A3.dov";
    EXPECT_EQ(Converted, std::vector<std::string>{a});
    EXPECT_EQ(f.List().GetFileName(0), ToAnsi(converted));
    EXPECT_EQ(f.List().GetComment(0), ToAnsi("FRAME_A3"));
    ASSERT_EQ(warned.size(), 1);
    EXPECT_EQ(warned[0], QStringLiteral("[%1]は既に登録されています").arg(QString::fromStdString(b)));
    // The second entry up, then a click on the third: all three intact.
    f.lstItemList->setCurrentRow(1);
    QTest::mouseClick(f.sbnExchangeU, Qt::LeftButton);
    f.lstItemList->setCurrentRow(2);
    EXPECT_EQ(f.List().GetComment(0), ToAnsi("b"));
    EXPECT_EQ(f.List().GetComment(1), ToAnsi("FRAME_A3"));
    EXPECT_EQ(f.List().GetComment(2), ToAnsi("c"));
    // A negative width becomes 0 when left; Close asks and Cancel keeps it.
    f.edtLineWidth->setValue(-0.5);
    emit f.edtLineWidth->editingFinished();
    EXPECT_EQ(f.edtLineWidth->value(), 0);
    f.show();
    QTest::mouseClick(f.btnCancel, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(f.isVisible());
    f.edtComment->setText(QStringLiteral("三番"));
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    TLuFrameList saved;
    saved.LoadFromFile();
    ASSERT_EQ(saved.Count(), 3);
    EXPECT_EQ(saved.GetComment(2), ToAnsi("三番"));
    EXPECT_EQ(saved.GetLineWidth(2), 0);
}

TEST_F(FrameMasterForm, UnchangedCloseAsksNothing) {
    TLuFrameForm f;
    int asked = 0;
    f.AskDiscard = [&](const QString&) {
        ++asked;
        return true;
    };
    f.show();
    QTest::mouseClick(f.btnCancel, Qt::LeftButton);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

namespace kel::testing {
void WriteSampleSectionDrawing(const std::string& file);
}

TEST_F(FrameMasterForm, PreviewOfTheSelectedFrame) {
    const std::string good = (Root / "src" / "good.dov").string();
    kel::testing::WriteSampleSectionDrawing(good);
    const std::string bad = Touch("bad.dov");
    std::vector<std::pair<std::string, int>> picks = {{good, 4}, {bad, 4}};
    TLuFrameForm f;
    f.ChooseFile = [&] {
        auto p = picks.front();
        picks.erase(picks.begin());
        return p;
    };
    f.Warn = [](const QString&) {};
    f.AskDiscard = [](const QString&) { return true; };
    f.resize(400, 600);
    f.show();
    QTest::mouseClick(f.btnAdd, Qt::LeftButton);
    QTest::mouseClick(f.btnAdd, Qt::LeftButton);
    ASSERT_EQ(f.List().Count(), 2);
    // Not a white image: something of the drawing is on it.
    auto drawn = [&] {
        const QPixmap pm = f.Image->pixmap();
        if (pm.isNull())
            return false;
        const QImage img = pm.toImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) != QColor(Qt::white))
                    return true;
        return false;
    };
    for (const auto& [row, want] : {std::pair{0, true}, std::pair{1, false}, std::pair{0, true}}) {
        f.lstItemList->setCurrentRow(row);
        EXPECT_EQ(f.HasPreviewDrawing(), want) << row;
        EXPECT_EQ(drawn(), want) << row;
    }
    // Resizing draws it again into the new room.
    f.resize(500, 700);
    QApplication::processEvents();
    EXPECT_TRUE(drawn());
    EXPECT_LE(f.Image->pixmap().width(), f.Image->contentsRect().width());
}

namespace {

// A frame drawing: one rectangle X x1..x2 (upwards), Y y1..y2 (rightwards),
// saved with an A4 paper whose view looks at the origin, far from the frame.
void WriteFrameDrawing(const std::string& file, int32_t scale, double x1, double y1, double x2, double y2) {
    TDovCanvas cv;
    cv._BeginWriteData(ToAnsi(file), AnsiString());
    cv.AddPaperFrame = false;
    TDiskSetPaper a4{};
    a4.nHeight = 210;
    a4.nWidth = 297;
    a4.nDirect = 0;
    cv.addViewAngle(1, scale, "A4", 148.5, 105, 0, 0, 0, &a4);
    cv.BlockNo = 0;
    cv.LineNo = 0;
    cv.Color = 1;
    cv.SetLayerNo(cv.addLayer("FRAME", 7, 0));
    cv.PlotLine(x1, y1, x2, y1);
    cv.PlotLine(x2, y1, x2, y2);
    cv.PlotLine(x2, y2, x1, y2);
    cv.PlotLine(x1, y2, x1, y1);
    cv.EndWriteData();
}

// The box of the pixels that are not white; empty when all are.
QRect InkBox(const QPixmap& pm) {
    const QImage img = pm.toImage();
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 200)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// The preview lays the paper over the frame's extent before drawing it: a
// frame far from its saved view fills the image, centred, with its shape
// (the side along Y across, the side along X upwards) at any view scale.
TEST_F(FrameMasterForm, PreviewPaperIsTheFramesExtent) {
    struct TCase {
        const char* name;
        int32_t scale;
        double x1, y1, x2, y2;
    };
    const TCase cases[] = {
        {"wide.dov", 1000, 1000, 5000, 1200, 5400}, // 400 across, 200 up
        {"tall.dov", 500, -3000, 700, -2400, 1000}, // 300 across, 600 up
        {"square.dov", 1000, 20000, 20000, 20100, 20100},
    };
    std::vector<std::pair<std::string, int>> picks;
    for (const TCase& c : cases) {
        const std::string file = (Root / "src" / c.name).string();
        WriteFrameDrawing(file, c.scale, c.x1, c.y1, c.x2, c.y2);
        picks.push_back({file, 4});
    }
    TLuFrameForm f;
    f.ChooseFile = [&] {
        auto p = picks.front();
        picks.erase(picks.begin());
        return p;
    };
    f.Warn = [](const QString&) {};
    f.AskDiscard = [](const QString&) { return true; };
    f.resize(500, 640);
    f.show();
    for (size_t i = 0; i < std::size(cases); ++i)
        QTest::mouseClick(f.btnAdd, Qt::LeftButton);
    ASSERT_EQ(f.List().Count(), int(std::size(cases)));
    for (int row = 0; row < int(std::size(cases)); ++row) {
        const TCase& c = cases[row];
        f.lstItemList->setCurrentRow(row);
        QApplication::processEvents();
        ASSERT_TRUE(f.HasPreviewDrawing()) << c.name;
        const QSize room = f.Image->contentsRect().size();
        const QRect ink = InkBox(f.Image->pixmap());
        ASSERT_FALSE(ink.isEmpty()) << c.name;
        // The outline whole (all four sides), with the frame's shape, as
        // large as the room allows but for a thin border.
        const double across = c.y2 - c.y1, up = c.x2 - c.x1;
        EXPECT_NEAR(double(ink.width()) / ink.height(), across / up, 0.03) << c.name;
        const double fill =
            std::max(double(ink.width()) / room.width(), double(ink.height()) / room.height());
        EXPECT_GT(fill, 0.95) << c.name;
        EXPECT_LE(fill, 1.0) << c.name;
        const QImage img = f.Image->pixmap().toImage();
        for (QPoint side : {QPoint(ink.center().x(), ink.top()), QPoint(ink.center().x(), ink.bottom()),
                            QPoint(ink.left(), ink.center().y()), QPoint(ink.right(), ink.center().y())})
            EXPECT_LT(qGray(img.pixel(side)), 200) << c.name << " " << side.x() << "," << side.y();
        EXPECT_NEAR(ink.center().x(), room.width() / 2.0, 3) << c.name;
        EXPECT_NEAR(ink.center().y(), room.height() / 2.0, 3) << c.name;
    }
}
