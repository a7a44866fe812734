#pragma once
// Widget tests need one QApplication in the process (the shared test main
// selects the off-screen platform).
#include <QApplication>

#include <gtest/gtest.h>

namespace kel::testing {

inline void EnsureWidgetApp() {
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "kel_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

struct WidgetTest : ::testing::Test {
    void SetUp() override { EnsureWidgetApp(); }
};

} // namespace kel::testing
