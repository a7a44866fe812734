// A host program of the viewer library: it links no viewer module, loads
// libvistrel.so with dlopen, finds the model viewer's exports by name and
// shows a drawing it made itself; a timer of the host closes the modal
// window, and the export returns.
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/PlotCtl.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <dlfcn.h>
#include <functional>
#include <string>

namespace {

using namespace kel;

struct TRectArg {
    std::int32_t Left, Top, Right, Bottom;
};
using TModelViewer3 = void (*)(std::uintptr_t, const TRectArg*, TPlotCtl*, const char*, std::int32_t,
                               const char16_t*);
using TModelViewer2 = void (*)(std::uintptr_t, const TRectArg*, TPlotCtl*, const char*, std::int32_t);
using TSetFrame = void (*)(bool);

QApplication& App() {
    static int argc = 1;
    static char name[] = "vistrel_host";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Two points with entered heights 10 and 20 m.
TPlotCtl* HostDrawing() {
    TPlotCtl* p = NewPlotCtl();
    InitDrawingDefaults(p);
    const TPointX pts[] = {{1, 2, 10}, {30, 40, 20}};
    for (const TPointX& q : pts) {
        auto* pt = static_cast<TPointX*>(BrelAllocMem(sizeof(TPointX)));
        *pt = q;
        THeader* h = AppendNewFigure(FindBlockByNo(p, 0));
        h->nType = BREL_POINTZ;
        h->nAllowZ = kAllowZEntered;
        h->nColor = 0x3000000;
        h->lpData = pt;
    }
    return p;
}

// What the host saw of the model viewer's window before its timer closed it.
struct TSeen {
    bool Shown = false;
    std::string Title, Heights;
    bool Modal = false, Minimize = true, FrameChecked = false;
    QSize Size;
};

// Polls for the viewer's window; once it is shown and has drawn its first
// frame (or after 5 s) notes it and closes it.
void CloseByTimer(TSeen& Seen) {
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&Seen, tries, poll] {
        QWidget* w = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == "KelVM00Form" && t->isVisible())
                w = t;
        std::string heights;
        if (w)
            for (QLabel* l : w->findChildren<QLabel*>())
                if (l->text().startsWith(QString::fromUtf8("標高 ")))
                    heights = l->text().toStdString();
        if (!w || (heights.empty() && ++*tries < 100)) {
            QTimer::singleShot(50, *poll);
            return;
        }
        Seen.Shown = true;
        Seen.Title = w->windowTitle().toStdString();
        Seen.Heights = heights;
        Seen.Modal = w->windowModality() == Qt::ApplicationModal;
        Seen.Minimize = w->windowFlags() & Qt::WindowMinimizeButtonHint;
        if (QAction* a = w->findChild<QAction*>("miTINTRANSLUCENTFrame"))
            Seen.FrameChecked = a->isChecked();
        Seen.Size = w->size();
        w->close();
    };
    QTimer::singleShot(50, *poll);
}

TEST(VistrelHost, TheModelViewerShowsTheHostsDrawingModallyAndClosesByTimer) {
    App();
    if (QGuiApplication::platformName() == "offscreen")
        GTEST_SKIP() << "a shown OpenGL panel needs a display (run under xvfb-run)";
    void* lib = dlopen(KEL_VISTREL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto viewer3 = reinterpret_cast<TModelViewer3>(dlsym(lib, "brel3DModelViewer3"));
    auto viewer2 = reinterpret_cast<TModelViewer2>(dlsym(lib, "brel3DModelViewer2"));
    auto setFrame = reinterpret_cast<TSetFrame>(dlsym(lib, "brel3DSetTINTRANSLUCENTFrame3"));
    ASSERT_NE(viewer3, nullptr);
    ASSERT_NE(viewer2, nullptr);
    ASSERT_NE(setFrame, nullptr);
    TPlotCtl* drawing = HostDrawing();

    // The frames of translucent faces off for the next window; the window
    // at the host's bounds, titled by the file name without its folder.
    setFrame(false);
    TSeen seen;
    CloseByTimer(seen);
    const TRectArg bounds{100, 80, 1000, 730};
    viewer3(0, &bounds, drawing, "", 0, u"/data/道路模型.orv3d");
    ASSERT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Title, "3DModelView[道路模型.orv3d]");
    EXPECT_TRUE(seen.Modal);
    EXPECT_FALSE(seen.Minimize) << "no minimise button";
    EXPECT_FALSE(seen.FrameChecked);
    EXPECT_EQ(seen.Size, QSize(900, 650));
    EXPECT_EQ(seen.Heights, "標高 10.000 ～ 20.000") << "the host's two points drawn";

    // Frames on again; the viewer without a file name or bounds.
    setFrame(true);
    TSeen second;
    CloseByTimer(second);
    viewer2(0, nullptr, drawing, "", 0);
    ASSERT_TRUE(second.Shown);
    EXPECT_EQ(second.Title, "3DModelView");
    EXPECT_TRUE(second.FrameChecked);
    DeletePlotCtl(drawing);
}

} // namespace
