#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "engine/controls/ui/KelGrid.h"
#include "engine/glview/ui/KelVMF90Form.h"
#include "engine/glview/ui/KelVMF91Form.h"
#include "engine/glview/ui/LineSetUpDlg.h"

namespace kel {
namespace {

void EnsureApp() {
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kel_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// ---- guide styles -------------------------------------------------------

TEST(KelVMF90Form, ShowsTheListAndWritesChangesBack) {
    EnsureApp();
    TLu3DViewGuideStyleList l;
    l.Init();
    TKelVMF90Form f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("補助図形表示設定"));
    int paints = 0, modified = 0;
    f.OnPaint = [&] { ++paints; };
    f.OnModified = [&] { ++modified; };
    f.SetGuideStyle(&l);
    f.DispData();
    TKelGrid& g = *f.gridPlotInfo;
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.GetCells(2, 1), "$00B0B0B0");
    EXPECT_EQ(g.GetCells(1, 2), "非表示");
    EXPECT_EQ(g.GetCells(0, 0), "");
    EXPECT_EQ(g.GetCells(5, 0), "値");

    // The first take after Clear marks the window modified (FirstTime
    // changes); a second take without a change does not.
    f.GetData();
    EXPECT_EQ(modified, 1);
    EXPECT_FALSE(l.FirstTime);
    f.GetData();
    EXPECT_EQ(modified, 1);

    // A drop-down choice goes to every visibility cell of the selection.
    g.SetSelection({1, 1, 4, 2});
    f.ComboSelected(1, 1, 1);
    EXPECT_FALSE(l.BoundingBox()->LineVisible);
    EXPECT_FALSE(l.BoundingBox()->TextVisible);
    EXPECT_FALSE(l.GuideFace()->LineVisible);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(modified, 2);

    // Colour buttons: confirmed colours fill the selected colour cells;
    // a cancelled dialog changes nothing.
    bool confirm = false;
    f.ColorDialog = [&](std::uint32_t& c) {
        c = 0x0000FF;
        return confirm;
    };
    g.SetSelection({2, 2, 2, 2});
    f.GridButtonClick(2, 2);
    EXPECT_EQ(l.GuideFace()->LineColor, 0xFFFF00u);
    EXPECT_EQ(paints, 1);
    confirm = true;
    f.GridButtonClick(2, 2);
    EXPECT_EQ(l.GuideFace()->LineColor, 0x0000FFu);
    EXPECT_EQ(g.GetCells(2, 2), "$000000FF");
    EXPECT_EQ(l.BoundingBox()->LineColor, 0xB0B0B0u);
    EXPECT_EQ(paints, 2);

    // A typed elevation is read back when the cell is checked.
    g.SetValue(5, 2, 25.5);
    f.CheckCellEvent(5, 2);
    EXPECT_DOUBLE_EQ(l.GuideFace()->Value, 25.5);
}

// ---- line setup ---------------------------------------------------------

TEST(LineSetUpDlg, InitialStateByStyleColourAndFlag) {
    EnsureApp();
    {
        TLineSetUpDlg d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("線種設定ダイアログ"));
        d.InitDialog(1, 3, 256, 100, "title");
        EXPECT_EQ(d.pnlTitle->text(), QStringLiteral("title"));
        EXPECT_TRUE(d.cbxByLayer_Line->isChecked());
        EXPECT_FALSE(d.Line[0]->isEnabled());
        EXPECT_FALSE(d.grpStyle->isEnabled());
        EXPECT_EQ(d.SelectedColorItem(), 7);
        EXPECT_EQ(d.edtColorNo->value(), 100);
        EXPECT_TRUE(d.edtColorNo->isEnabled());
        const TLineStyle s = d.GetLineStyle();
        EXPECT_EQ(s.nStyle, 256);
        EXPECT_EQ(s.nColor, 100);
    }
    {
        TLineSetUpDlg d;
        d.InitDialog(1, 0, 2, 14, "");
        EXPECT_EQ(d.SelectedColorItem(), 9); // maroon
        EXPECT_FALSE(d.edtColorNo->isEnabled());
        EXPECT_TRUE(d.Line[3]->isChecked()); // 一点鎖線
        EXPECT_TRUE(d.cbxByLayer_Line->isHidden());
        EXPECT_EQ(d.GetLineStyle().nStyle, 2);
        EXPECT_EQ(d.GetLineStyle().nColor, 14);
    }
    {
        TLineSetUpDlg d;
        d.InitDialog(0, 1, 1, 3, "");
        EXPECT_TRUE(d.grpStyle->isHidden());
        EXPECT_FALSE(d.Notebook1->isHidden());
        EXPECT_EQ(d.lpGrp(), d.rgpColorItems); // the eight-colour page
        EXPECT_EQ(d.GetLineStyle().nStyle, 1);
        EXPECT_EQ(d.GetLineStyle().nColor, 3);
    }
}

TEST(LineSetUpDlg, OkReturnsTheChoiceAndCancelStillFillsIt) {
    EnsureApp();
    for (const bool ok : {true, false}) {
        QTimer::singleShot(0, [ok] {
            auto* d = dynamic_cast<TLineSetUpDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->Line[1]->setChecked(true);
            d->SelectColorItem(2);
            (ok ? d->BitBtn1 : d->BitBtn2)->click();
        });
        TLineStyle s{9, 9};
        const bool r = ShowLineSetUpDlg(0, 0, 7, AnsiString("x"), s, nullptr);
        EXPECT_EQ(r, ok);
        EXPECT_EQ(s.nStyle, 1);
        EXPECT_EQ(s.nColor, 2);
    }
}

TEST(LineSetUpDlg, SamplesDrawNothingByLayerAndLinesOtherwise) {
    EnsureApp();
    QImage img(40, 10, QImage::Format_RGB32);
    img.fill(Qt::green);
    DrawLineStyleOnImage(img, {0, 256});
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::green)) << "not even the frame";
    DrawLineStyleOnImage(img, {0, 1});
    EXPECT_EQ(img.pixelColor(20, 5).red(), 255);
    EXPECT_EQ(img.pixelColor(20, 5).green(), 0);
}

// ---- display elements ---------------------------------------------------

struct TModel {
    TDwaDelaunayList Meshes;
    TDwaSoilLayerList Soils;
    TModel() {
        Meshes.Emplace();
        Meshes.Emplace();
        Meshes.GetAttr(0).Name = ""; // not from LandXML: "(面データ)"
        Meshes.GetAttr(1).Name = "地表10";
        Meshes.GetAttr(1).Desc = "Carriageway";
        Meshes.GetAttr(1).IsLandXML = true;
        for (const char* n : {"土層2", "土層10"}) {
            TDwaDelaunayList& l = Soils.GetItems(Soils.Emplace());
            l.Emplace();
            l.GetAttr(0).Name = n;
            l.GetAttr(0).Color = 5;
        }
    }
};

TEST(KelVMF91Form, EmptyListsAndRowTexts) {
    EnsureApp();
    TKelVMF91Form f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("表示要素設定"));
    f.SetMeshList(nullptr, nullptr);
    EXPECT_EQ(f.gridSurfaces->RowCount(), 2);
    EXPECT_EQ(f.gridSurfaces->GetCells(1, 1), "<面データなし>");
    EXPECT_FALSE(f.gridSurfaces->isEnabled());

    TModel m;
    f.SetMeshList(&m.Meshes, &m.Soils);
    TKelGrid& g = *f.gridSurfaces;
    EXPECT_TRUE(g.isEnabled());
    ASSERT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.GetCells(1, 1), "(面データ)");
    EXPECT_EQ(g.GetCells(3, 2), "Carriageway(車道)");
    EXPECT_EQ(g.GetCells(1, 3), "土層2");
    EXPECT_EQ(g.GetCtrlType(2, 3), ctButton);
    EXPECT_EQ(g.GetCtrlType(2, 1), ctNone);
    EXPECT_TRUE(g.GetChecked(0, 0));
    f.SetIsDebug(true);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("表示要素設定[DEBUG]"));
    f.SetIsDebug(false);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("表示要素設定"));
}

TEST(KelVMF91Form, HeaderClicksSortByKeysInOrder) {
    EnsureApp();
    TModel m;
    TKelVMF91Form f;
    f.SetMeshList(&m.Meshes, &m.Soils);
    TKelGrid& g = *f.gridSurfaces;
    auto names = [&] {
        std::vector<std::string> v;
        for (int r = 1; r < g.RowCount(); ++r)
            v.push_back(g.GetCells(1, r));
        return v;
    };
    int paints = 0;
    f.OnPaint = [&] { ++paints; };
    // Names in logical order (digit runs as numbers; 土 U+571F before 地 U+5730).
    f.HeaderClicked(1);
    EXPECT_EQ(names(), (std::vector<std::string>{"(面データ)", "土層2", "土層10", "地表10"}));
    f.HeaderClicked(1);
    EXPECT_EQ(names(), (std::vector<std::string>{"地表10", "土層10", "土層2", "(面データ)"}));
    EXPECT_EQ(paints, 2);
    // The check-box column's key is second now; its first click moves it to
    // the front ascending: list order.
    f.HeaderClicked(0);
    EXPECT_EQ(names(), (std::vector<std::string>{"(面データ)", "地表10", "土層2", "土層10"}));
    f.HeaderClicked(0);
    EXPECT_EQ(names(), (std::vector<std::string>{"土層10", "土層2", "地表10", "(面データ)"}));
    // The check boxes follow their items.
    m.Meshes.GetAttr(0).Visible = false;
    f.DispCheckbox();
    EXPECT_FALSE(g.GetChecked(0, 4));
    EXPECT_TRUE(g.GetChecked(0, 1));
    EXPECT_FALSE(g.GetChecked(0, 0));
}

TEST(KelVMF91Form, FreshFormsFirstClickReversesTheListOrder) {
    EnsureApp();
    TModel m;
    TKelVMF91Form f;
    f.SetMeshList(&m.Meshes, &m.Soils);
    f.HeaderClicked(0);
    EXPECT_EQ(f.gridSurfaces->GetCells(1, 1), "土層10");
    EXPECT_EQ(f.gridSurfaces->GetCells(1, 4), "(面データ)");
}

TEST(KelVMF91Form, VisibilityAndColoursOfSelectedRows) {
    EnsureApp();
    TModel m;
    TKelVMF91Form f;
    f.SetMeshList(&m.Meshes, &m.Soils);
    TKelGrid& g = *f.gridSurfaces;
    int paints = 0, modified = 0;
    f.OnPaint = [&] { ++paints; };
    f.OnModified = [&] { ++modified; };
    // Hiding one row unchecks the header box.
    g.SetSelection({0, 3, 6, 3});
    g.SetChecked(0, 3, false);
    f.CheckBoxClicked(0, 3);
    EXPECT_FALSE(m.Soils.GetItems(0).Visible());
    EXPECT_FALSE(g.GetChecked(0, 0));
    g.SetChecked(0, 3, true);
    f.CheckBoxClicked(0, 3);
    EXPECT_TRUE(g.GetChecked(0, 0));
    // The header box switches every row.
    g.SetChecked(0, 0, false);
    f.CheckBoxClicked(0, 0);
    EXPECT_FALSE(m.Meshes.GetAttr(1).Visible);
    EXPECT_FALSE(m.Soils.GetItems(1).Visible());

    // A colour chosen on a soil row goes to every selected soil row only.
    f.ColorNoDialog = [](std::int32_t& no) {
        no = 42;
        return true;
    };
    g.SetSelection({0, 1, 6, 4});
    f.GridButtonClick(2, 3);
    EXPECT_EQ(m.Soils.GetItems(0).GetAttr(0).Color, 42);
    EXPECT_EQ(m.Soils.GetItems(1).GetAttr(0).Color, 42);
    EXPECT_EQ(m.Meshes.GetAttr(0).Color, 0);
    EXPECT_EQ(g.GetCells(2, 4), "42");
    EXPECT_EQ(modified, 1);
    // A surface row has no colour button.
    f.GridButtonClick(2, 1);
    EXPECT_EQ(m.Meshes.GetAttr(0).Color, 0);

    // Highlight only while shown and ticked, for the top selected soil row.
    g.SetSelection({0, 4, 6, 4});
    EXPECT_FALSE(f.IsSoilHighlight(1));
    f.show();
    f.chkSoilHighLight->setChecked(true);
    EXPECT_TRUE(f.IsSoilHighlight(1));
    EXPECT_FALSE(f.IsSoilHighlight(0));
    f.hide();
}

} // namespace
} // namespace kel
