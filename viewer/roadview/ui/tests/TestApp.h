#pragma once
// The application of the window tests, the programs' own, with shared
// OpenGL contexts (the partner panel keeps its display lists when it moves
// between windows).
#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/KelApplication.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QOpenGLContext>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <string>
#include <vector>

namespace kel::test {

inline void EnsureApp() {
    if (QApplication::instance())
        return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    static int argc = 1;
    static char name[] = "kel_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new TKelApplication(argc, argv);
    (void)app;
}

// The application, and whether the window system gives the panels an
// OpenGL context (under xvfb-run it does).
inline bool EnsureGLApp() {
    EnsureApp();
    QOpenGLContext probe;
    return probe.create();
}

// Whether the window system gave Window the keys: its own window becomes
// the focus window. QTest::qWaitForWindowActive does not tell it for a tool
// window, which counts as active while its owner has the keys.
inline bool WaitForKeys(QWidget* Window) {
    return QTest::qWaitFor([Window] {
        const QWindow* w = Window->windowHandle();
        return w && QGuiApplication::focusWindow() == w;
    });
}

// Lets the window handle what its showing and loading posted.
inline void Settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
}

// The widget file dialog's type list and name edit, the type at Row chosen
// by keys; without them (another dialog) it is rejected and both are null.
struct TFileDialogParts {
    QComboBox* Types = nullptr;
    QLineEdit* Name = nullptr;
};
inline TFileDialogParts ChooseFileType(QFileDialog* dlg, int Row) {
    auto* types = dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!types || !name) {
        dlg->reject();
        return {};
    }
    QTest::keyClick(types, Qt::Key_Home);
    for (int i = 0; i < Row; ++i)
        QTest::keyClick(types, Qt::Key_Down);
    return {types, name};
}

// Messages noted instead of shown (the texts, in order).
struct TNotedMessages : IMessageDialogs {
    std::vector<std::string> Shown;
    TMessageOwner MessageOwner() override { return nullptr; }
    int ShowMessage(const TMessageRequest& r) override {
        Shown.push_back(r.Msg);
        return 1;
    }
};

// What a command writes on standard output (an outside reader's answer).
inline std::string CommandOutput(const std::string& Command) {
    std::string out;
    if (FILE* p = ::popen(Command.c_str(), "r")) {
        char buf[256];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

} // namespace kel::test
