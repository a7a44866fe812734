#pragma once
// An edit window on a small drawing, shown off-screen: a sheet of
// 200 x 100 mm at scale 1:1000 (1 m a millimetre), the world point
// (1000, 2000) at the sheet's centre; lines in colours 3 (ink), 1 (red) and
// 7 (black on white, white on black). Positions come from the window's own
// transform, turned into pixels of the paper panel.
#include <gtest/gtest.h>

#include "core/base/AppPaths.h"
#include "engine/controls/HelpFile.h"
#include "engine/controls/tests/ui/UserTyping.h"
#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/DxfOption.h"
#include "engine/editwin/DwaTool.h"
#include "engine/editwin/ui/EditForm.h"
#include "platform/gdi/qt/QtDIBSection.h"
#include "platform/win/SettingsStore.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kel::formtest {

// The output of a shell command and its errors (the PDF tools read printed
// files back).
inline std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* f = ::popen((command + " 2>&1").c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, f))
            out += buf;
        ::pclose(f);
    }
    return out;
}

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "editwin_ui_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    // The user's settings in a folder of this test run.
    static const std::string settings = [] {
        const std::string d = (std::filesystem::temp_directory_path() /
                               ("editwin_ui_settings_" + std::to_string(QCoreApplication::applicationPid())))
                                  .string();
        std::filesystem::create_directories(d);
        qputenv("KEL_CONFIG_HOME", d.c_str());
        return d;
    }();
    (void)settings;
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        return a;
    }();
    return *app;
}

// A test tool that toggles with its button and takes one point a run.
struct TOnePointTool : TBrelTool {
    using TBrelTool::TBrelTool;
    void InitTool() override {
        TBrelTool::InitTool();
        SetToolAttr(taToggle);
        TOneAction a{};
        a.Act = evPoint;
        SetActions({a});
    }
};

// A one-point tool with its own help file and context.
inline constexpr int32_t kToolContext = 4321;
struct THelpTool : TOnePointTool {
    using TOnePointTool::TOnePointTool;
    bool IsRedraw() override { return false; }
    int32_t ContextID() override { return kToolContext; }
    std::string HelpFile() override { return "toolhelp.chm"; }
};

// A help tool that asks for figures at every click (its one step stays),
// as the condition selection does; it counts the selection changes it
// hears of.
inline int gSelectionNews = 0;
struct TPickingTool : THelpTool {
    using THelpTool::THelpTool;
    bool IsShapeSelect() override { return true; }
    bool AcceptStep() override { return false; }
    void SelectionChanged() override { ++gSelectionNews; }
};
inline constexpr int32_t kSelectHeadTool = 118;

// The tools of the zoom-window button (16), of the GUI button (21) and of
// the condition selection (118), as this program's tests know them,
// registered once.
inline void RegisterCommandTools() {
    for (int32_t flag : {16, 21})
        if (!ToolClassManager().GetClasses(flag))
            RegisterToolClass(flag, &MakeToolOf<THelpTool>);
    if (!ToolClassManager().GetClasses(kSelectHeadTool))
        RegisterToolClass(kSelectHeadTool, &MakeToolOf<TPickingTool>);
}

// Records the addresses the help opener is asked to open, as given.
struct TRecordingOpener : IHelpOpener {
    std::vector<std::string> Urls;
    bool OpenUrl(const std::string& Url) override {
        Urls.push_back(Url);
        return true;
    }
};

// A style word of the listed items.
inline TBrelStyle StyleOf(std::initializer_list<int> items) {
    TBrelStyle s;
    for (int i : items)
        s.set(size_t(i));
    return s;
}

// Makes w the active window, as a user's click on its frame does.
inline bool ActivateWindow(QWidget* w) {
    return kel::testing::ActivateWindowOf(w);
}

// Moves the pointer over w at p and waits until w knows it is under it
// (under X the pointer moves on the server and the enter event follows).
inline bool PointTo(QWidget* w, const QPoint& p) {
    QTest::mouseMove(w, p);
    return QTest::qWaitFor([w] { return w->underMouse(); }, 2000);
}

inline bool IsInk(QRgb c) {
    return qRed(c) < 160 || qGreen(c) < 160 || qBlue(c) < 160;
}
inline bool IsRed(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
}
inline bool IsWhite(QRgb c) {
    return qRed(c) > 230 && qGreen(c) > 230 && qBlue(c) > 230;
}
// Whether a pixel within r of (x, y) satisfies the test.
template <class F> bool Near(const QImage& img, double x, double y, F test, int r = 1) {
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int px = int(std::lround(x)) + dx, py = int(std::lround(y)) + dy;
            if (img.valid(px, py) && test(img.pixel(px, py)))
                return true;
        }
    return false;
}

class FormFixture : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        App();
        // Every case starts without stored settings.
        win::SettingsStore::Default().DeleteKey("HKEY_CURRENT_USER\\" + GetAppRegKeyPath());
        win::SettingsStore::Default().Flush();
        gdi::InstallQtDIBSections();
        DrawingTestBase::SetUp();
        for (int32_t i = 0; i < 2; ++i)
            if (!p_->lpLayer[i] || p_->lpLayer[i] == kReservedSlot) {
                auto* l = dovtest::NewRecord<TSetLayer>();
                l->nNo = i;
                l->nColor = 7;
                l->bVisible = -1;
                p_->lpLayer[i] = l;
            }
        for (int i = 0; i < 5; ++i)
            p_->lpLine[i]->LineWeight = 0;
        TSetViewAngle* v = p_->lpViewAngle[0];
        v->PaperSize = {};
        v->PaperSize.nWidth = 200;
        v->PaperSize.nHeight = 100;
        v->nScale = 1000;
        v->dOrgX = 100;
        v->dOrgY = 50;
        v->dX = 1000;
        v->dY = 2000;
        Horz = Line(960, 2000, 1040, 2000, kBlackNo);
        Vert = Line(1000, 1980, 1000, 2020, kBlackNo);
        Red = Line(950, 1970, 1050, 1970, kRedNo);
        Seven = Line(950, 2030, 1050, 2030, 7);
        Form = std::make_unique<TKelAD00Form>(p_, false);
        Form->Model().View().SetAxisMode(0);
        Form->resize(1000, 760);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        // The window a user works in is the active one; under X without a
        // window manager nothing activates it on its own.
        ASSERT_TRUE(ActivateWindow(Form.get()));
    }
    void TearDown() override {
        Form.reset();
        DrawingTestBase::TearDown();
    }
    static constexpr int32_t kBlackNo = 0x3000000, kRedNo = 0x30000FF;
    THeader* Line(double x1, double y1, double x2, double y2, int32_t colour) {
        auto* l = dovtest::NewRecord<TLine>();
        l->dX1 = x1, l->dY1 = y1, l->dX2 = x2, l->dY2 = y2;
        THeader* h = AddFigure(0, BREL_LINE, l, 0);
        h->nColor = colour;
        h->HeaderID = p_->ID_Current++;
        return h;
    }
    // The paper panel's pixel of a world point.
    QPointF Pixel(double X, double Y) {
        double px = 0, py = 0;
        Form->Model().ConvAxis1(X, Y, px, py);
        int32_t sx = 0, sy = 0;
        Form->Model().View().ScrollOffset(sx, sy);
        return {px - sx, py - sy};
    }
    QPoint At(double X, double Y) {
        const QPointF p = Pixel(X, Y);
        return {
            int(std::lround(p.x())),
            int(std::lround(p.y())),
        };
    }

    std::unique_ptr<TKelAD00Form> Form;
    THeader* Horz = nullptr;
    THeader* Vert = nullptr;
    THeader* Red = nullptr;
    THeader* Seven = nullptr;
};

} // namespace kel::formtest
