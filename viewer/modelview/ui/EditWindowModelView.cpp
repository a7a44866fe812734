// The model viewer as the 3D view of edit windows: the edit window's
// services table gets the viewer's window (opened over the window's
// interface, brought forward, told of deleted surfaces and photos). The
// viewer library's start list fills the entries; entries already set (by a
// host or a test) stay.
#include "viewer/modelview/ui/KelVM00Form.h"

#include "engine/editwin/MapSheetCommands.h"
#include "engine/glview/ui/OpenGLPanel.h"
#include "platform/sys/KelError.h"

namespace kel {

void RegisterEditWindowModelView() {
    TWindowViewServices& sv = WindowViewServices();
    if (!sv.OpenModelView)
        sv.OpenModelView = [](void* owner, const gdi::TGdiRect& b, IBrelInterface* window, int32_t mode,
                              int32_t, const std::string& caption, std::function<void()> closed) -> void* {
            // The viewer draws through OpenGL: without it no window is shown.
            if (!WindowSystemHasOpenGL())
                throw EKelError(kNoOpenGLWindows);
            const QRect bounds = b.right > b.left && b.bottom > b.top
                                     ? QRect(b.left, b.top, b.right - b.left, b.bottom - b.top)
                                     : QRect();
            TKelVM00Form* f = CreateModelViewForEditWindow(static_cast<QWidget*>(owner), bounds, window,
                                                           mode == 1 ? 1 : 0, caption);
            if (f && closed)
                f->NotifyClose = [closed](TKelVM00Form*) { closed(); };
            return f;
        };
    if (!sv.RaiseModelView)
        sv.RaiseModelView = [](void* view) {
            auto* f = static_cast<TKelVM00Form*>(view);
            if (f->isMinimized())
                f->showNormal();
            f->raise();
            f->activateWindow();
            f->Regenerate();
        };
    if (!sv.ModelViewDeleted)
        sv.ModelViewDeleted = [](void* view, int32_t kind) {
            auto* f = static_cast<TKelVM00Form*>(view);
            if (kind == 1)
                f->DeletedTinEvent();
            else
                f->DeletedRstEvent();
        };
}

} // namespace kel
