// The figure tools driven through the edit window on Qt's off-screen
// platform: a polyline drawn by clicks snapped to line ends, a line
// extended by a click to a boundary, undone and redone by the window's
// keys; the drawing compared as a canonical list of its visible figures.
#include "engine/drawing/HeaderList.h"
#include "engine/editwin/tests/ui/FormFixture.h"
#include "engine/tools/LuTools.h"
#include "engine/tools/MakeLine.h"
#include "engine/tools/ShapeExtendTrim.h"
#include "engine/tools/ShapeTools.h"
#include "engine/tools/ui/MakeLineForm.h"

#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>

using namespace kel;
using namespace kel::formtest;

namespace {

// One line per visible figure: its kind and points to six decimals, sorted.
std::vector<std::string> Dump(TPlotCtl* p) {
    std::vector<std::string> out;
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            if (!h->bPlot || !h->lpData)
                continue;
            std::string s;
            std::vector<TPointX> pts;
            if (uint32_t(h->nType) == BREL_LINE) {
                const auto* l = static_cast<const TLine*>(h->lpData);
                s = "line";
                pts = {{l->dX1, l->dY1, l->dZ1}, {l->dX2, l->dY2, l->dZ2}};
            } else if (uint32_t(h->nType) == BREL_POLYLINE || uint32_t(h->nType) == BREL_POLYGON) {
                const auto* l = static_cast<const TPolyLine*>(h->lpData);
                s = uint32_t(h->nType) == BREL_POLYLINE ? "polyline" : "polygon";
                pts.assign(l->lpPoint, l->lpPoint + l->nN);
            } else {
                s = "other";
            }
            for (const TPointX& q : pts) {
                char buf[64];
                std::snprintf(buf, sizeof buf, " (%.6f %.6f)", q.dX, q.dY);
                s += buf;
            }
            out.push_back(s);
        }
    std::sort(out.begin(), out.end());
    return out;
}

class ShapeToolsUi : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        RegisterHeightTools();
        RegisterMakeLineForm();
        // The height tools' window offers undo and redo.
        TBrelStyle style;
        style.set(size_t(csLuFunctions));
        Form->SetStyle(style);
        TSnapRec snap = EmptySnapRec();
        snap.bSnap = true;
        snap.bTanten = true;
        Form->Model().SetSnapData(snap);
        Form->SnapWndChanged();
    }
    // A click about two pixels off the world point.
    void ClickNear(double X, double Y, Qt::MouseButton b = Qt::LeftButton) {
        const QPoint p = At(X, Y) + QPoint(2, -1);
        QTest::mouseMove(Form->PaintBox, p);
        QTest::mouseClick(Form->PaintBox, b, {}, p);
    }
};

} // namespace

TEST_F(ShapeToolsUi, DrawAPolylineExtendALineUndoRedo) {
    const std::vector<std::string> start = Dump(p_);

    // A polyline through three line ends, each click snapped to the end.
    Form->Model().ToolMgr().SetToolFlg(kToolMakeLine2Id);
    auto* make = dynamic_cast<TToolMakeLine2*>(Form->Model().ToolMgr().CurTool());
    ASSERT_NE(make, nullptr);
    ClickNear(1040, 2000);
    ClickNear(1050, 1970);
    ClickNear(950, 1970);
    ASSERT_EQ(make->Form().Count(), 3);
    // The editing window shows the three vertices; its own undo takes the
    // last one back and its redo brings it again; "折れ線確定" makes the
    // figure.
    ASSERT_NE(make->View(), nullptr);
    auto* form = static_cast<TLuMakeLineForm2*>(static_cast<QWidget*>(make->View()->Widget()));
    ASSERT_EQ(form->gridPoly->rowCount(), 3);
    EXPECT_EQ(form->gridPoly->item(1, 0)->text().toStdString(), "1050.000");
    QTest::mouseClick(form->btnUndo, Qt::LeftButton);
    EXPECT_EQ(form->gridPoly->rowCount(), 2);
    QTest::mouseClick(form->btnRedo, Qt::LeftButton);
    ASSERT_EQ(form->gridPoly->rowCount(), 3);
    EXPECT_FALSE(form->btnRedo->isEnabled());
    QTest::mouseClick(form->btnApply, Qt::LeftButton);
    EXPECT_EQ(make->Form().Count(), 0) << "empty again after the polyline was made";
    EXPECT_EQ(form->gridPoly->rowCount(), 1) << "one disabled row";
    EXPECT_FALSE(form->gridPoly->isEnabled());
    std::vector<std::string> drawn = start;
    drawn.push_back("polyline (1040.000000 2000.000000) (1050.000000 1970.000000) (950.000000 1970.000000)");
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(Dump(p_), drawn);

    // The vertical line extended down to the red one: both gathered by
    // clicks, a right click to go on, a click near the lower end.
    Form->Model().ToolMgr().SetToolFlg(kToolExtendShape);
    auto* ext = dynamic_cast<TToolExtendShape*>(Form->Model().ToolMgr().CurTool());
    ASSERT_NE(ext, nullptr);
    std::vector<std::string> warned;
    ext->Warn = [&](const std::string& m) { warned.push_back(m); };
    ClickNear(1000, 2010);
    ClickNear(1020, 1970);
    ASSERT_EQ(ext->ShapeList().size(), 2u);
    ClickNear(1020, 1970, Qt::RightButton);
    ASSERT_EQ(ext->ActionIndex(), 1);
    ClickNear(1000, 1981);
    EXPECT_TRUE(warned.empty());
    std::vector<std::string> extended = drawn;
    const std::string vert = "line (1000.000000 1980.000000) (1000.000000 2020.000000)";
    ASSERT_NE(std::find(extended.begin(), extended.end(), vert), extended.end());
    *std::find(extended.begin(), extended.end(), vert) =
        "line (1000.000000 1970.000000) (1000.000000 2020.000000)";
    std::sort(extended.begin(), extended.end());
    EXPECT_EQ(Dump(p_), extended);

    // The polyline window had the focus while it lived: the edit window is
    // active again for its keys.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Dump(p_), drawn) << "one undo takes the extension back";
    QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Dump(p_), extended) << "redo brings it again";
}
