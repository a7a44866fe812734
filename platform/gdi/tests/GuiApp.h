#pragma once
// Tests that draw or measure with real fonts need one GUI application in the
// process (the shared test main selects the off-screen platform).
#include <QGuiApplication>

namespace kel::testing {

inline void EnsureGuiApp() {
    if (QGuiApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "kel_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

} // namespace kel::testing
