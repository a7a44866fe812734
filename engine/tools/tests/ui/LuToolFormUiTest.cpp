// The tool window base driven by keys off screen: which keys reach the
// edit window, the close box, the smallest size.
#include <gtest/gtest.h>

#include "engine/tools/ui/LuToolForm.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

using namespace kel;

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "tools_ui_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The edit window's stand-in: it counts the keys it is handed.
class TKeyOwner : public QWidget {
public:
    std::vector<std::pair<int, Qt::KeyboardModifiers>> Keys;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        Keys.emplace_back(e->key(), e->modifiers());
        e->accept();
    }
};

class LuToolFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        Owner = std::make_unique<TKeyOwner>();
        Owner->show();
        Form = new TLuToolForm(Owner.get());
        auto* lay = new QVBoxLayout(Form);
        Edit = new QLineEdit(Form);
        Combo = new QComboBox(Form);
        Combo->addItems({"a", "b"});
        lay->addWidget(Edit);
        lay->addWidget(Combo);
        Form->FixMinimumSize();
        Form->show();
    }
    void TearDown() override {
        delete Form;
        Owner.reset();
    }
    // Whether the key typed into the control reached the owner.
    bool Reaches(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods) {
        Owner->Keys.clear();
        QTest::keyClick(w, key, mods);
        // The modifier keys pressed before it do not count.
        return std::count_if(Owner->Keys.begin(), Owner->Keys.end(),
                             [&](const auto& k) { return k.first == key && k.second == mods; }) == 1;
    }
    std::unique_ptr<TKeyOwner> Owner;
    TLuToolForm* Form = nullptr;
    QLineEdit* Edit = nullptr;
    QComboBox* Combo = nullptr;
};

} // namespace

TEST_F(LuToolFormTest, EditWindowKeysReachTheOwner) {
    struct TCase {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool editEnabled, want;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier,
                                ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const TCase cases[] = {
        {"Esc", Qt::Key_Escape, none, true, true},
        {"Ctrl+A even beside an edit box", Qt::Key_A, ctrl, true, true},
        {"Ctrl+L", Qt::Key_L, ctrl, true, true},
        {"Ctrl+P", Qt::Key_P, ctrl, true, true},
        {"Ctrl+S", Qt::Key_S, ctrl, true, true},
        {"Delete edits the text", Qt::Key_Delete, none, true, false},
        {"Ctrl+Z edits the text", Qt::Key_Z, ctrl, true, false},
        {"Ctrl+Shift+Z edits the text", Qt::Key_Z, ctrlShift, true, false},
        {"Delete without an enabled edit box", Qt::Key_Delete, none, false, true},
        {"Ctrl+Z without an enabled edit box", Qt::Key_Z, ctrl, false, true},
        {"Ctrl+Shift+Z without an enabled edit box", Qt::Key_Z, ctrlShift, false, true},
        {"a plain letter stays", Qt::Key_X, none, false, false},
        {"Ctrl+Q stays", Qt::Key_Q, ctrl, false, false},
    };
    for (const TCase& c : cases) {
        Edit->setEnabled(c.editEnabled);
        // Keys the edit box may take are typed into it.
        QWidget* target = c.editEnabled && !c.want ? static_cast<QWidget*>(Edit) : Combo;
        EXPECT_EQ(Reaches(target, c.key, c.mods), c.want) << c.what;
        if (c.want)
            EXPECT_TRUE(Reaches(Form, c.key, c.mods)) << c.what << " (the window itself)";
    }
    Edit->setEnabled(true);
    Edit->setText("abc");
    Edit->setCursorPosition(0);
    EXPECT_FALSE(Reaches(Edit, Qt::Key_Delete, none));
    EXPECT_EQ(Edit->text(), "bc") << "Delete edited the text";
    EXPECT_TRUE(Reaches(Edit, Qt::Key_A, ctrl)) << "Ctrl+A goes to the edit window, not the text";
}

TEST_F(LuToolFormTest, CloseBoxAsksTheToolAndKeepsTheWindow) {
    int closes = 0;
    Form->OnClose = [&] { ++closes; };
    EXPECT_FALSE(Form->close());
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(closes, 0) << "not from inside the close event";
    QCoreApplication::processEvents();
    EXPECT_EQ(closes, 1);
    EXPECT_GT(Form->minimumWidth(), 0);
    Form->resize(1, 1);
    EXPECT_GE(Form->width(), Form->minimumWidth()) << "not smaller than when built";
}
