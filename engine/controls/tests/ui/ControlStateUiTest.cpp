#include "engine/controls/ui/ControlState.h"
#include "engine/controls/ui/GroupBox.h"
#include "engine/controls/ui/KelEdit.h"

#include "core/base/AppPaths.h"

#include <gtest/gtest.h>

#include "WidgetApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <cstring>
#include <filesystem>

using namespace kel;

namespace {
class TDxfInForm2 : public QDialog {};
class TOtherForm : public QDialog {};

class StateGridWidget : public QWidget, public IStateGrid {
public:
    explicit StateGridWidget(QWidget* p) : QWidget(p) {}
    std::vector<std::string>* log = nullptr;
    std::string cell = "a";
    int StateColCount() const override { return 1; }
    int StateRowCount() const override { return 1; }
    uint16_t StateCellType(int, int) const override { return kCellInputBit; }
    int StateControlType(int, int) const override { return ctNone; }
    std::string StateCells(int, int) const override { return cell; }
    void SetStateCells(int, int, const std::string& t) override {
        cell = t;
        if (log)
            log->push_back("grid");
    }
    bool StateChecked(int, int) const override { return false; }
    void SetStateChecked(int, int, bool) override {}
};

struct StateTest : kel::testing::WidgetTest {
    std::unique_ptr<win::SettingsStore> store;
    std::string file;
    void SetUp() override {
        WidgetTest::SetUp();
        file = std::string(KEL_TEST_OUTPUT_DIR) + "/uistate-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        std::filesystem::create_directories(KEL_TEST_OUTPUT_DIR);
        std::filesystem::remove(file);
        store = std::make_unique<win::SettingsStore>(file);
    }
    std::string Key(const std::string& s) { return "HKEY_CURRENT_USER\\" + GetAppRegKeyPath() + "\\" + s; }
    template <class T> T* Named(QWidget* parent, const char* name) {
        auto* w = new T(parent);
        w->setObjectName(name);
        return w;
    }
};
} // namespace

TEST_F(StateTest, FormClassNamesAndValueNames) {
    TDxfInForm2 f;
    EXPECT_EQ(FormClassName(&f), "TDxfInForm2");
    f.setProperty("KelClassName", "TRenamed");
    EXPECT_EQ(FormClassName(&f), "TRenamed");
    f.setProperty("KelClassName", QVariant());
    auto* e = Named<TDblEdit>(&f, "edtSpSimplyCapa");
    e->SetValue(3);
    SaveControlState(&f, e, -1, store.get());
    SaveControlState(&f, e, 3, store.get());
    auto names = store->ValueNames(Key("TDxfInForm2"));
    EXPECT_EQ(names, (std::vector<std::string>{"03edtSpSimplyCapa.Value", "edtSpSimplyCapa.Value"}));
}

TEST_F(StateTest, WholeFormRoundTripThroughNestedContainers) {
    TDxfInForm2 f;
    auto* group = Named<QGroupBox>(&f, "grp");
    auto* panel = Named<QWidget>(group, "pnl");
    auto* chk = Named<QCheckBox>(panel, "chkA");
    auto* cmb = Named<QComboBox>(&f, "cmbKind");
    cmb->addItems({"a", "b", "c"});
    auto* rg = Named<TKelRadioGroup>(&f, "rgMode");
    rg->SetItems({"x", "y"});
    auto* name = Named<QLineEdit>(&f, "edtName");
    auto* deg = Named<TDegEdit>(&f, "edtDeg");
    auto* list = Named<QListWidget>(&f, "clbLayers");
    for (int i = 0; i < 5; ++i) {
        auto* item = new QListWidgetItem(QString::number(i), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(i % 2 ? Qt::Checked : Qt::Unchecked);
    }
    auto* btn = Named<QPushButton>(&f, "btnOK");
    (void)btn;
    chk->setChecked(true);
    cmb->setCurrentIndex(2);
    rg->SetItemIndex(1);
    name->setText("名前");
    deg->SetValue(0.5);
    SaveControlState(&f, &f, -1, store.get());
    EXPECT_FALSE(store->GetValue(Key("TDxfInForm2"), "btnOK.Checked").has_value());

    TDxfInForm2 g;
    auto* group2 = Named<QGroupBox>(&g, "grp");
    auto* chk2 = Named<QCheckBox>(Named<QWidget>(group2, "pnl"), "chkA");
    auto* cmb2 = Named<QComboBox>(&g, "cmbKind");
    cmb2->addItems({"a", "b", "c"});
    auto* rg2 = Named<TKelRadioGroup>(&g, "rgMode");
    rg2->SetItems({"x", "y"});
    auto* name2 = Named<QLineEdit>(&g, "edtName");
    auto* deg2 = Named<TDegEdit>(&g, "edtDeg");
    auto* list2 = Named<QListWidget>(&g, "clbLayers");
    for (int i = 0; i < 5; ++i) {
        auto* item = new QListWidgetItem(QString::number(i), list2);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Items 3 and 4 have no stored values and keep what they hold.
    store->DeleteValue(Key("TDxfInForm2"), "clbLayers.Checked[3]");
    store->DeleteValue(Key("TDxfInForm2"), "clbLayers.Checked[4]");
    list2->item(3)->setCheckState(Qt::Checked);
    LoadControlState(&g, &g, -1, store.get());
    EXPECT_TRUE(chk2->isChecked());
    EXPECT_EQ(cmb2->currentIndex(), 2);
    EXPECT_EQ(rg2->ItemIndex(), 1);
    EXPECT_EQ(name2->text(), "名前");
    EXPECT_DOUBLE_EQ(deg2->Value(), deg->Value());
    EXPECT_EQ(list2->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(list2->item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list2->item(3)->checkState(), Qt::Checked);
}

TEST_F(StateTest, SkippedKindsSectionsPerFormAndFirstRun) {
    TDxfInForm2 f;
    TOtherForm o;
    auto* label = Named<QLabel>(&f, "lbl");
    auto* button = Named<QPushButton>(&f, "btn");
    SaveControlState(&f, label, -1, store.get());
    SaveControlState(&f, button, -1, store.get());
    EXPECT_TRUE(store->ValueNames(Key("TDxfInForm2")).empty());
    auto* c1 = Named<QComboBox>(&f, "cmb");
    auto* c2 = Named<QComboBox>(&o, "cmb");
    c1->addItems({"a", "b"});
    c2->addItems({"a", "b"});
    c2->setCurrentIndex(1);
    LoadControlState(&f, c1, -1, store.get()); // first run: as designed
    EXPECT_EQ(c1->currentIndex(), 0);
    SaveControlState(&o, c2, -1, store.get());
    LoadControlState(&f, c1, -1, store.get()); // other form, other section
    EXPECT_EQ(c1->currentIndex(), 0);
}

TEST_F(StateTest, AValueOfTheWrongTypeDoesNotStopTheRest) {
    TDxfInForm2 f;
    auto* e = Named<TDblEdit>(&f, "edtA");
    auto* t = Named<QLineEdit>(&f, "edtB");
    auto* c = Named<QCheckBox>(&f, "chkC");
    e->SetValue(4);
    store->SetValue(Key("TDxfInForm2"), "edtA.Value", win::RegValue::String("not binary"));
    store->SetValue(Key("TDxfInForm2"), "edtB.Text", win::RegValue::String("restored"));
    store->SetValue(Key("TDxfInForm2"), "chkC.Checked", win::RegValue::String("1"));
    LoadControlState(&f, &f, -1, store.get());
    EXPECT_EQ(e->Value(), 4.0);
    EXPECT_EQ(t->text(), "restored");
    EXPECT_TRUE(c->isChecked());
}

TEST_F(StateTest, GridsAreRestoredAfterTheOtherControls) {
    TDxfInForm2 f;
    std::vector<std::string> log;
    auto* grid = Named<StateGridWidget>(&f, "grd"); // first in the control list
    grid->log = &log;
    auto* e = Named<TDblEdit>(&f, "edt");
    e->OnChanged = [&](TKelEdit*, double) { log.push_back("edit"); };
    store->SetValue(Key("TDxfInForm2"), "grd.Cells[0,0]", win::RegValue::String("b"));
    std::vector<uint8_t> two(8);
    double v = 2;
    std::memcpy(two.data(), &v, 8);
    store->SetValue(Key("TDxfInForm2"), "edt.Value", win::RegValue::Binary(two));
    LoadControlState(&f, &f, -1, store.get());
    EXPECT_EQ(log, (std::vector<std::string>{"edit", "grid"}));
    EXPECT_EQ(grid->cell, "b");
}

TEST_F(StateTest, FirstRunCentresOnTheWorkArea) {
    TDxfInForm2 f;
    f.resize(300, 200);
    LoadFormPosition(&f, nullptr, store.get());
    QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(f.x(), work.x() + work.width() / 2 - 150);
    EXPECT_EQ(f.y(), work.y() + work.height() / 2 - 100);
    EXPECT_EQ(f.size(), QSize(300, 200));
}

TEST_F(StateTest, StoredPlacementFitsTheWorkArea) {
    QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    {
        TDxfInForm2 f;
        f.setGeometry(work.x() + 10, work.y() + 10, work.width() + 300, 200);
        f.show();
        SaveFormPosition(&f, nullptr, store.get());
    }
    TDxfInForm2 g;
    LoadFormPosition(&g, nullptr, store.get());
    EXPECT_EQ(g.x(), work.x());
    EXPECT_EQ(g.width(), work.width() + 300);
}

TEST_F(StateTest, MinimisedReopensNormalMaximisedReopensMaximised) {
    std::string k = Key("TDxfInForm2");
    auto put = [&](const char* n, int v) { store->SetValue(k, n, win::RegValue::String(std::to_string(v))); };
    put("Top", 20);
    put("Left", 30);
    put("Width", 200);
    put("Height", 100);
    put("WindowState", 1);
    TDxfInForm2 f;
    LoadFormPosition(&f, nullptr, store.get());
    EXPECT_FALSE(f.windowState() & Qt::WindowMinimized);
    put("WindowState", 2);
    TDxfInForm2 g;
    LoadFormPosition(&g, nullptr, store.get());
    EXPECT_TRUE(g.windowState() & Qt::WindowMaximized);
    g.show();
    g.showNormal();
    EXPECT_EQ(g.size(), QSize(200, 100));
}

TEST_F(StateTest, FixedBorderBecomesSizeableDialogBorderStays) {
    std::string k = Key("TOtherForm");
    for (auto [n, v] : {std::pair{"Top", 20}, {"Left", 30}, {"Width", 200}, {"Height", 100}})
        store->SetValue(k, n, win::RegValue::String(std::to_string(v)));
    TOtherForm single;
    single.setWindowFlags(Qt::Window);
    single.setFixedSize(200, 100);
    LoadFormPosition(&single, nullptr, store.get());
    EXPECT_NE(single.minimumSize(), single.maximumSize());
    TOtherForm dialog; // a dialog border keeps its fixed size
    dialog.setFixedSize(200, 100);
    LoadFormPosition(&dialog, nullptr, store.get());
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
}

TEST_F(StateTest, CompanionStoredInTheFirstFormsSection) {
    TDxfInForm2 f;
    QWidget companion;
    f.setGeometry(50, 60, 300, 200);
    companion.setGeometry(70, 80, 150, 120);
    f.show();
    companion.show();
    SaveFormPosition(&f, &companion, store.get());
    EXPECT_EQ(store->GetValue(Key("TDxfInForm2"), "GRWidth")->text, "150");
    TDxfInForm2 g;
    QWidget c2;
    LoadFormPosition(&g, &c2, store.get());
    EXPECT_EQ(c2.size(), QSize(150, 120));
}
