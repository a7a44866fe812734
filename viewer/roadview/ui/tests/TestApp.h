#pragma once
// The application of the window tests, with shared OpenGL contexts (the
// partner panel keeps its display lists when it moves between windows).
#include <QApplication>

namespace kel::test {

inline void EnsureApp() {
    if (QApplication::instance())
        return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    static int argc = 1;
    static char name[] = "kel_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// Lets the window handle what its showing and loading posted.
inline void Settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
}

} // namespace kel::test
