#pragma once
// The one GUI application of the test process (fonts need it); it lives to
// the end of the process.
#include <QGuiApplication>

namespace kel::rtest {

inline QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "render_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}

} // namespace kel::rtest
