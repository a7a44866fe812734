// The mesh-making settings dialog driven off screen over a drawing's layers.
#include <gtest/gtest.h>

#include "engine/drawing/PlotCtl.h"
#include "engine/tools/ui/MeshSettingsForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cstring>

using namespace kel;

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "tools_ui_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = QApplication::instance() ? static_cast<QApplication*>(QApplication::instance())
                                                        : new QApplication(argc, argv);
    return *app;
}

template <class F> void WhenShown(F f) {
    QTimer::singleShot(0, [f] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            f(static_cast<TLuMeshForm*>(d));
    });
}

class MeshSettingsForm : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        p = NewPlotCtl();
        for (int i = 0; i < kLayerCount; ++i)
            if (IsTableRecord(p->lpLayer[i])) {
                BrelFreeMem(p->lpLayer[i]);
                p->lpLayer[i] = nullptr;
            }
    }
    void TearDown() override { DeletePlotCtl(p); }
    void Layer(int i, const char* name, bool visible) {
        auto* l = static_cast<TSetLayer*>(BrelAllocMem(sizeof(TSetLayer)));
        std::memset(l, 0, sizeof *l);
        l->nNo = i;
        std::strcpy(l->szName, name);
        l->nColor = 4;
        l->bVisible = visible ? -1 : 0;
        p->lpLayer[i] = l;
    }
    void SelectRows(TLuMeshForm* f, int first, int last) {
        f->gridLayerInfo->clearSelection();
        for (int r = first; r <= last; ++r)
            f->gridLayerInfo->selectionModel()->select(f->gridLayerInfo->model()->index(r, 0),
                                                       QItemSelectionModel::Select |
                                                           QItemSelectionModel::Rows);
    }
    TPlotCtl* p = nullptr;
};

// Drops a combo of the grid open and picks an entry with keys.
void Pick(QComboBox* c, int index) {
    c->showPopup();
    c->setCurrentIndex(index);
    emit c->activated(index);
    c->hidePopup();
}

} // namespace

TEST_F(MeshSettingsForm, ChoicesForSelectedAndAllRows) {
    Layer(0, "zero", true);
    Layer(1, "one", true);
    Layer(5, "Road", false); // not visible: no row, its values kept
    Layer(7, "Water", true);
    Layer(9, "bank", true);
    Layer(4093, "tin", true);
    TMakeMeshInfo info;
    info.UpdateLayerList(p);
    const int road = info.LayerInfo().IndexOf(AnsiString("Road"));
    info.LayerInfo().Items(road).FArcMode = 2;
    bool changed = false, asked = false;
    const bool ok = ShowLuMeshForm(nullptr, p, info, false, changed, [&](TLuMeshForm& f) {
        f.AskSave = [&] {
            asked = true;
            return TSaveAnswer::Yes;
        };
        EXPECT_TRUE(f.grpLimitDistance->isHidden());
        WhenShown([this](TLuMeshForm* f) {
            ASSERT_EQ(f->gridLayerInfo->rowCount(), 3); // bank, Water, zero
            EXPECT_EQ(f->gridLayerInfo->item(0, 0)->text(), QStringLiteral("bank"));
            // A choice inside the selection goes to the selected rows.
            SelectRows(f, 0, 1);
            Pick(qobject_cast<QComboBox*>(f->gridLayerInfo->cellWidget(1, 1)), 1);
            EXPECT_EQ(f->Choice(0, 1), 1);
            EXPECT_EQ(f->Choice(1, 1), 1);
            EXPECT_EQ(f->Choice(2, 1), 0);
            // Outside the selection only that row.
            Pick(qobject_cast<QComboBox*>(f->gridLayerInfo->cellWidget(2, 3)), 1);
            EXPECT_EQ(f->Choice(2, 3), 1);
            EXPECT_EQ(f->Choice(0, 3), 0);
            // "全画層" with "間引き無し".
            QTest::mouseClick(f->rbAll, Qt::LeftButton);
            QTest::mouseClick(f->findChild<QPushButton*>("btnCullNone"), Qt::LeftButton);
            for (int r = 0; r < 3; ++r)
                EXPECT_EQ(f->Choice(r, 4), 0);
            // "選択範囲" with "維持しない" on rows 1 and 2.
            QTest::mouseClick(f->rbSelected, Qt::LeftButton);
            SelectRows(f, 1, 2);
            QTest::mouseClick(f->findChild<QPushButton*>("btnCutEdge"), Qt::LeftButton);
            EXPECT_EQ(f->Choice(0, 2), 0);
            EXPECT_EQ(f->Choice(1, 2), 2);
            f->edtLimLen->setValue(-3);
            f->ChkLimitDistance->setChecked(true);
            QTest::mouseClick(f->btnClose, Qt::LeftButton);
        });
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(asked);
    ASSERT_TRUE(changed);
    auto item = [&](const char* n) {
        return info.LayerInfo().Items(info.LayerInfo().IndexOf(AnsiString(n)));
    };
    EXPECT_FALSE(item("bank").FValid);
    EXPECT_FALSE(item("Water").FValid);
    EXPECT_TRUE(item("zero").FValid);
    EXPECT_EQ(item("zero").FArcMode, 1);
    EXPECT_EQ(item("Water").FKeepEdge, 2);
    EXPECT_EQ(item("bank").FCullPolyMode, 0);
    EXPECT_EQ(item("Road").FArcMode, 2);
    EXPECT_EQ(info.CullPolyline().FLimLen, 3);
    EXPECT_FALSE(info.LimtDistance().FValid); // never outside the in-house mode
}

TEST_F(MeshSettingsForm, NoUsableLayersAndUnchangedClose) {
    Layer(1, "one", true);
    TMakeMeshInfo info;
    bool changed = true, asked = false;
    ShowLuMeshForm(nullptr, p, info, true, changed, [&](TLuMeshForm& f) {
        f.AskSave = [&] {
            asked = true;
            return TSaveAnswer::Yes;
        };
        EXPECT_FALSE(f.grpLimitDistance->isHidden());
        WhenShown([](TLuMeshForm* f) {
            ASSERT_EQ(f->gridLayerInfo->rowCount(), 1);
            EXPECT_EQ(f->gridLayerInfo->cellWidget(0, 1), nullptr);
            QTest::mouseClick(f->rbAll, Qt::LeftButton);
            QTest::mouseClick(f->findChild<QPushButton*>("btnLayerOmit"), Qt::LeftButton);
            QTest::keyClick(f, Qt::Key_Escape);
        });
    });
    EXPECT_FALSE(asked);
    EXPECT_FALSE(changed);
}
