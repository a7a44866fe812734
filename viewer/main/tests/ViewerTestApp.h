#pragma once
// The application of the viewer program's window tests, made as the
// program makes it: its panels share their OpenGL objects.
#include <QApplication>

namespace kel::viewertest {

inline void EnsureApp() {
    if (QApplication::instance())
        return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    static int argc = 1;
    static char name[] = "vistrel";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

} // namespace kel::viewertest
