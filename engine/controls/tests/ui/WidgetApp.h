#pragma once
// Widget tests need one application in the process, the programs' own (the
// shared test main selects the off-screen platform).
#include "engine/controls/ui/KelApplication.h"

#include <gtest/gtest.h>

namespace kel::testing {

inline void EnsureWidgetApp() {
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "kel_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new TKelApplication(argc, argv);
    (void)app;
}

struct WidgetTest : ::testing::Test {
    void SetUp() override { EnsureWidgetApp(); }
};

} // namespace kel::testing
