#pragma once
// The application of the window tests, with shared OpenGL contexts (the
// partner panel keeps its display lists when it moves between windows).
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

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

} // namespace kel::test
