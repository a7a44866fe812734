// The window's operations for tools on the real form: figures plotted onto
// the back image or onto a tool's device, the selection summary, the
// cursor during an area selection and the placement of tool windows.
#include "engine/editwin/tests/ui/FormFixture.h"

#include "platform/gdi/qt/QtPainterDevice.h"
#include "platform/sys/Codec.h"

#include <QAction>
#include <QLabel>
#include <QTest>

#include <cstring>

namespace kel::formtest {
namespace {

// The tests compare pixels of grabbed or off-screen images with positions computed from drawing
// coordinates.
class DrawFixture : public FormFixture {
protected:
    // A line the back image does not show yet: added after the last plot.
    THeader* NewUnplottedLine(double x1, double y1, double x2, double y2) {
        // Drawn in red so that RedAlong can find it. Registering makes the figure known to the
        // model but does not plot it, and HeaderDraw's test checks that first.
        THeader* h = Line(x1, y1, x2, y2, kRedNo);
        Form->Model().RegisterFigures({h});
        return h;
    }
    // Samples 19 inner points of the segment from a to b, at 1/20 to 19/20 of its length, and
    // counts those with red close by. From x = 100 to x = 200 these are 105, 110 and so on to 195.
    // The ends are left out, and dx, dy move the whole row for a shifted drawing. Callers ask for
    // 18 of 19, which allows a single miss.
    static int RedAlong(const QImage& img, QPointF a, QPointF b, int dx = 0, int dy = 0) {
        int n = 0;
        for (int i = 1; i < 20; ++i) {
            const double t = i / 20.0;
            n += Near(img, a.x() + t * (b.x() - a.x()) + dx, a.y() + t * (b.y() - a.y()) + dy, IsRed);
        }
        return n;
    }
};

TEST_F(DrawFixture, HeaderDrawPlotsTheFiguresOntoTheBackImageAlone) {
    THeader* h = NewUnplottedLine(960, 2010, 1040, 2010);
    const QPointF a = Pixel(960, 2010), b = Pixel(1040, 2010);
    EXPECT_EQ(RedAlong(Form->GrabPaper(), a, b), 0) << "not plotted yet";
    // An unchanged count after HeaderDraw shows that the line got into the back image by itself
    // and not through a repaint of some area.
    const int32_t plots = Form->PlotCount();
    IBrelInterface& w = Form->Model();
    w.HeaderDraw({h});
    EXPECT_EQ(Form->PlotCount(), plots) << "no rectangle was plotted again";
    EXPECT_GE(RedAlong(Form->GrabPaper(), a, b), 18);
    // The other figures are still there.
    EXPECT_TRUE(Near(Form->GrabPaper(), Pixel(1000, 1970).x(), Pixel(1000, 1970).y(), IsRed));

    // A figure hidden meanwhile leaves the selection when it is drawn.
    Form->Model().SelectList().Add2(h, -1);
    // The flag is cleared behind the model's back, so the figure is still selected until
    // HeaderDraw meets it.
    h->bPlot = false;
    w.HeaderDraw({h});
    EXPECT_LT(Form->Model().SelectList().IndexOf(h, -1), 0);
}

TEST_F(DrawFixture, TempDrawAndTempDrawMgrDrawShiftedOntoTheToolsDevice) {
    THeader* h = NewUnplottedLine(960, 2010, 1040, 2010);
    const QPointF a = Pixel(960, 2010), b = Pixel(1040, 2010);
    const QSize size = Form->PaintBox->size();
    IBrelInterface& w = Form->Model();
    for (const QPoint shift : {QPoint(0, 0), QPoint(25, -12)}) {
        // A new device for each shift, so red left from the previous pass cannot be counted.
        gdi::TQtImageDevice dev(size.width(), size.height());
        w.TempDraw(&dev, shift.x(), shift.y(), {h});
        const QImage img = dev.Image();
        EXPECT_GE(RedAlong(img, a, b, shift.x(), shift.y()), 18) << shift.x();
        // With no shift the original and the moved place are the same, so the check for an empty
        // original place makes sense only for the second case.
        if (shift.x() != 0) {
            EXPECT_EQ(RedAlong(img, a, b), 0) << "only at the moved place";
        }
    }
    // A terminated pass draws nothing.
    {
        gdi::TQtImageDevice dev(size.width(), size.height());
        // The flag stays set on the model until it is cleared, so it is switched off right after
        // the call; the TempDrawMgr check below uses the same model.
        w.SetDrawTerminated(true);
        w.TempDraw(&dev, 0, 0, {h});
        w.SetDrawTerminated(false);
        EXPECT_EQ(RedAlong(dev.Image(), a, b), 0);
    }
    // The callback gets a copy of the window's context on the device.
    gdi::TQtImageDevice dev(size.width(), size.height());
    TMgrCtrl* seen = nullptr;
    gdi::TGdiDevice* seenDev = nullptr;
    // The device is read inside the callback. Afterwards the context pointer is only compared and
    // never followed, since the copy need not outlive the call.
    w.TempDrawMgr(&dev, 3, 4, [&](TMgrCtrl* c) {
        seen = c;
        seenDev = c->vphDC;
    });
    EXPECT_NE(seen, nullptr);
    EXPECT_NE(seen, w.GetGrCtl());
    EXPECT_EQ(seenDev, &dev);
    EXPECT_NE(w.GetGrCtl()->vphDC, &dev) << "the window's own context keeps its device";
}

TEST_F(DrawFixture, SelectionSummaryOfTheVisibleSelectedFigures) {
    // The layer name is a plain char array, so the text is converted to the ANSI encoding first.
    // The expected summary shows it converted back.
    const AnsiString name = ToAnsi("道路");
    std::strcpy(p_->lpLayer[0]->szName, name.c_str());
    std::strcpy(p_->lpLayer[1]->szName, "other");
    auto* l1 = static_cast<TLine*>(Horz->lpData);
    auto* l2 = static_cast<TLine*>(Vert->lpData);
    // Both ends of both lines get one height, because a single differing end is enough to turn the
    // height into "---". The summary shows 12345.5 as 12,345.50 and the group 1234 as 1,234.
    l1->dZ1 = l1->dZ2 = l2->dZ1 = l2->dZ2 = 12345.5;
    Horz->nGroupNo = Vert->nGroupNo = 1234;
    THeaderList& sel = Form->Model().SelectList();
    IBrelInterface& w = Form->Model();
    w.UpdateSelectShapeInfo();
    EXPECT_TRUE(Form->StatusPanel[3]->text().isEmpty()) << "nothing selected";
    sel.Add2(Horz, -1);
    sel.Add2(Vert, -1);
    w.UpdateSelectShapeInfo();
    EXPECT_EQ(Form->StatusPanel[3]->text(),
              QStringLiteral("画層名：道路 / 標高：12,345.50 / 高さ計算抑制：OFF / グループ：1,234"));

    // The changes add up, so the order of the rows matters: each expected text includes the
    // effects of the rows before it. A layer, height or suppression that differs shows "---",
    // while a differing group drops its part altogether. Hiding Vert then removes all the
    // differences at once, as they were all on its side. Bit 0x8000 of nAllowZ is the suppression,
    // set with OR to keep the other bits.
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* text;
    } cases[] = {
        {"another layer", [&] { Vert->nLayer = 1; },
         "画層名：--- / 標高：12,345.50 / 高さ計算抑制：OFF / グループ：1,234"},
        {"another height", [&] { l2->dZ2 = 1; },
         "画層名：--- / 標高：--- / 高さ計算抑制：OFF / グループ：1,234"},
        {"suppression on one", [&] { Vert->nAllowZ |= 0x8000; },
         "画層名：--- / 標高：--- / 高さ計算抑制：--- / グループ：1,234"},
        {"another group", [&] { Vert->nGroupNo = 7; }, "画層名：--- / 標高：--- / 高さ計算抑制：--- "},
        // A hidden figure is not counted: the summary is Horz's alone.
        {"one hidden", [&] { Vert->bPlot = false; },
         "画層名：道路 / 標高：12,345.50 / 高さ計算抑制：OFF / グループ：1,234"},
        {"the other suppressed", [&] { Horz->nAllowZ |= 0x8000; },
         "画層名：道路 / 標高：12,345.50 / 高さ計算抑制：ON / グループ：1,234"},
    };
    for (const Case& c : cases) {
        c.change();
        w.UpdateSelectShapeInfo();
        EXPECT_EQ(Form->StatusPanel[3]->text().toStdString(), c.text) << c.what;
    }
}

TEST_F(DrawFixture, AreaSelectionShowsTheHandAndHidesTheCrossHair) {
    TBrelStyle style;
    style.set(size_t(csLuFunctions));
    Form->SetStyle(style);
    // The pointer has to be over the paper before the cross-hair can be checked. The Shift click
    // that follows starts the area selection at the same spot, so only the mode changes and not
    // the position.
    QTest::mouseMove(Form->PaintBox, At(1000, 2040));
    EXPECT_TRUE(Form->CrossVisible());
    EXPECT_EQ(Form->PaintBox->cursor().shape(), Qt::BlankCursor) << "the window draws its own cross-hair";
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, Qt::ShiftModifier, At(1000, 2040));
    ASSERT_NE(Form->SelectMode(), TAreaSelectShape::None);
    EXPECT_FALSE(Form->CrossVisible());
    EXPECT_EQ(Form->PaintBox->cursor().shape(), Qt::PointingHandCursor);
    Form->CancelSelectArea();
    EXPECT_TRUE(Form->CrossVisible());
    EXPECT_EQ(Form->PaintBox->cursor().shape(), Qt::BlankCursor);
}

// A polygon under way: the edges between clicked points solid, the two
// through the cursor dotted.
TEST_F(DrawFixture, PolygonOutlineSolidBetweenClicksDottedToTheCursor) {
    TBrelStyle style;
    style.set(size_t(csLuFunctions));
    Form->SetStyle(style);
    Form->SetAreaModeChoice(TAreaSelectShape::Polygon);
    // The four points are the corners of a rectangle, with the cursor on the last one. Every edge
    // is therefore horizontal or vertical and can be sampled pixel by pixel.
    const QPoint a = At(905, 2045), b = At(1095, 2045), c = At(1095, 1955), cursor = At(905, 1955);
    // Shift is held for the first click only, which starts the selection; the plain clicks add the
    // next corners.
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, Qt::ShiftModifier, a);
    ASSERT_EQ(Form->SelectMode(), TAreaSelectShape::Polygon);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, b);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, c);
    QTest::mouseMove(Form->PaintBox, cursor);
    const QImage img = Form->GrabPaper();
    // Gives the share of inked pixels among 45 samples, from 3/50 to 47/50 of the edge. The
    // stretches next to the corners are skipped, where another edge or the cursor could add ink. A
    // solid edge needs more than 0.95, that is at least 43 hits; a dotted one must lie between 0.2
    // and 0.8, that is 10 to 35 hits.
    auto inkAlong = [&](QPoint from, QPoint to) {
        int ink = 0, n = 0;
        for (int i = 3; i <= 47; ++i, ++n) {
            const QPoint q = from + (to - from) * i / 50;
            ink += IsInk(img.pixel(q));
        }
        return double(ink) / n;
    };
    EXPECT_GT(inkAlong(a, b), 0.95) << "solid between the first two clicks";
    EXPECT_GT(inkAlong(b, c), 0.95);
    const double dotted = inkAlong(c, cursor);
    EXPECT_GT(dotted, 0.2);
    EXPECT_LT(dotted, 0.8) << "dotted towards the cursor";
    Form->CancelSelectArea();
}

TEST_F(DrawFixture, ToolWindowsArePlacedByTheDrawingAreaOrTheWindow) {
    QWidget tool(nullptr, Qt::Tool);
    tool.resize(120, 80);
    tool.show();
    // The size with the frame is read below, and the frame is only known once the window system
    // has shown the window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
    // The panel's own coordinates are turned into screen coordinates, because a top-level window
    // is placed on the screen.
    const QRect area(Form->pnlWorld->mapToGlobal(QPoint(0, 0)), Form->pnlWorld->size());
    const QRect window = Form->frameGeometry();
    const QSize s = tool.frameGeometry().size();
    IBrelInterface& w = Form->Model();
    // Right and bottom positions are computed from left + width and top + height, since
    // QRect::right() is one less. With left 100, width 600 and a tool 120 wide, the tool starts at
    // 100 + 600 - 120 = 580. The centred cases use integer halves.
    struct Case {
        TDwaWndPos pos;
        QPoint at;
    } cases[] = {
        {wpLeftTop, area.topLeft()},
        {wpRightTop, {area.left() + area.width() - s.width(), area.top()}},
        {wpLeftBottom, {area.left(), area.top() + area.height() - s.height()}},
        {wpCenter,
         {area.left() + (area.width() - s.width()) / 2, area.top() + (area.height() - s.height()) / 2}},
        {wpWndRightBottom,
         {window.left() + window.width() - s.width(), window.top() + window.height() - s.height()}},
        {wpWndCenter,
         {window.left() + (window.width() - s.width()) / 2,
          window.top() + (window.height() - s.height()) / 2}},
    };
    for (const Case& c : cases) {
        w.AdjustWindowPos(&tool, c.pos);
        // For a top-level window pos() is the corner of the frame, which is why the expected
        // places use the frame's size and not the 120 by 80 of the contents.
        EXPECT_EQ(tool.pos(), c.at) << int(c.pos);
        EXPECT_EQ(tool.frameGeometry().size(), s) << "the size is kept";
    }
}

TEST_F(DrawFixture, ModalAndInHouseModeAsTheWindowShowsThem) {
    IBrelInterface& w = Form->Model();
    EXPECT_FALSE(w.IsModal());
    // Starts from the current style, so csModal is added and the other flags stay as they are.
    TBrelStyle s = Form->Style();
    s.set(size_t(csModal));
    Form->SetStyle(s);
    EXPECT_TRUE(w.IsModal());
    QAction* item = Form->Item("itmQmb_CalcHeight");
    ASSERT_NE(item, nullptr);
    // The visibility of this one menu item is what IsKelMode follows; no style is changed between
    // the two checks.
    item->setVisible(true);
    EXPECT_TRUE(w.IsKelMode());
    item->setVisible(false);
    EXPECT_FALSE(w.IsKelMode());
}

} // namespace
} // namespace kel::formtest
