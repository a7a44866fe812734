#pragma once
// Shared pieces of the dialog form tests: the application, a message layer
// that records what would be shown and answers as told, and running a
// step while a modal dialog is open.
#include "engine/controls/MessageDlg.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace kel::test {

inline void EnsureApp() {
    if (QApplication::instance())
        return;
    // Form placements go to a folder of the build, not the user's settings.
    setenv("KEL_CONFIG_HOME", KEL_TEST_OUTPUT_DIR "/dialogs-config", 1);
    static int argc = 1;
    static char name[] = "kel_dialogs_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

struct TRecordedMessages : IMessageDialogs {
    std::vector<TMessageRequest> Shown;
    int Answer = mrOk;
    IMessageDialogs* Previous = nullptr;
    TRecordedMessages() { Previous = SetMessageDialogs(this); }
    ~TRecordedMessages() override { SetMessageDialogs(Previous); }
    TMessageOwner MessageOwner() override { return nullptr; }
    int ShowMessage(const TMessageRequest& r) override {
        Shown.push_back(r);
        return Answer;
    }
};

// Runs Step once the event loop turns (inside a modal exec).
inline void WhenShown(std::function<void()> Step) {
    QTimer::singleShot(0, std::move(Step));
}

} // namespace kel::test
