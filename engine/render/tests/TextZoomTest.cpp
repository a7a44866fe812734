// Scaling every text size of a drawing, and undoing it exactly.
#include "engine/render/TextZoom.h"

#include "RenderFixture.h"
#include "core/base/Stream.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/drawing/BrelFigure.h"
#include "plot/PlotanDraw.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kel {
namespace {

using rtest::NewRecord;
using rtest::Val;

// Param is raw bytes and offsets such as 68 are not multiples of 8, so the double is copied out
// rather than read through a cast pointer.
double ParaHeight(const TBrelParaDim* p, size_t off) {
    double v;
    std::memcpy(&v, p->Param + off, sizeof v);
    return v;
}

// Adds figures with known text sizes to the current drawing p_. The tests zoom that drawing, then
// read the sizes back through the returned records or compare its saved bytes.
class TextZoomTest : public rtest::RenderFixture {
protected:
    // A flag record with its three heights and a polyline with texts.
    TBrelParaDim* AddParaDim(double hSta, double h1, double h2) {
        auto* p = NewRecord<TBrelParaDim>();
        // Byte offsets 68, 84 and 100 are the ones the tests read back with ParaHeight.
        std::memcpy(p->Param + 68, &hSta, 8);
        std::memcpy(p->Param + 84, &h1, 8);
        std::memcpy(p->Param + 100, &h2, 8);
        Add(BREL_PARADIM, p);
        return p;
    }
    // Heights are given in hundredths, as the 16-bit field holds them. With withBuf a parallel
    // array also gets them as doubles: 250 there becomes 2.5.
    TPolyline2* AddPolyline2(std::initializer_list<uint16_t> heights, bool withBuf) {
        auto* p = NewRecord<TPolyline2>();
        p->nn = 2;
        p->lpPnt = static_cast<TPolyPnt*>(BrelAllocArray(2, sizeof(TPolyPnt)));
        p->lpPnt[1].Pnt.dX = 10;
        p->snn = int32_t(heights.size());
        p->lpText = static_cast<TMText*>(BrelAllocArray(heights.size(), sizeof(TMText)));
        if (withBuf)
            p->TxtBuf = static_cast<TMText_buf*>(BrelAllocArray(heights.size(), sizeof(TMText_buf)));
        int i = 0;
        for (uint16_t h : heights) {
            p->lpText[i].dHeight = h;
            p->lpText[i].nn = 1;
            p->lpText[i].lpStr = BrelStrAlloc(AnsiString("A"));
            if (withBuf)
                p->TxtBuf[i].dHeight = h / 100.0;
            ++i;
        }
        Add(BREL_POLYLINE2, p);
        return p;
    }
    // The kind goes into nOne, which decides whether nameHeight is scaled along with the height.
    TBrelDanmen* AddDanmen(int32_t kind, double height, double nameHeight) {
        auto* dn = NewRecord<TBrelDanmen>();
        dn->nOne = kind;
        dn->dHeight = height;
        dn->dHeightDan = nameHeight;
        Add(BREL_DANMEN, dn);
        return dn;
    }
    // Saves the whole drawing, so comparing two results covers everything that is written, not
    // just the text sizes.
    std::vector<uint8_t> Saved() {
        TMemoryStream m;
        EXPECT_TRUE(brelSaveToStream(m, p_, nullptr));
        return m.Bytes();
    }
};

TEST_F(TextZoomTest, NeutralFactorsDoNothingAndTheSignIsIgnored) {
    THeader* t = AddText("A", 0, 0, 2.5);
    for (double f : {1.0, -1.0, 0.0, 1e-9}) {
        // Starts as a non-null dummy, so the check below proves that the call itself sets the
        // handle to nil when there is nothing to scale.
        void* handle = reinterpret_cast<void*>(1);
        brelZoomFontSizeEx(p_, f, &handle);
        EXPECT_EQ(handle, nullptr) << f;
        EXPECT_EQ(Val(static_cast<TText*>(t->lpData)->dHeight), 2.5) << f;
    }
    void* handle = nullptr;
    // Acts as a factor of 2, taking 2.5 to 5.0.
    brelZoomFontSizeEx(p_, -2, &handle);
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(Val(static_cast<TText*>(t->lpData)->dHeight), 5.0);
    brelFreeAndNil_BackupHandle(&handle);
    EXPECT_EQ(handle, nullptr);
    brelFreeAndNil_BackupHandle(&handle); // nothing for nil
}

TEST_F(TextZoomTest, PolylineTextHeightTable) {
    // The rows cover an exact product (375), a change too small to show (250.25 gives 250), a half
    // rounded up (1.5 gives 2) and a product of 250000 held at 65535.
    struct Case {
        double f;
        uint16_t in, out;
    };
    // trunc(in * f + 0.5), clamped to the 16-bit field.
    const Case cases[] = {{1.5, 250, 375}, {1.001, 250, 250}, {0.5, 3, 2}, {1000, 250, 65535}};
    for (const Case& c : cases) {
        TPlotCtl* saved = p_;
        // AddPolyline2 adds to p_, so each case swaps in a new drawing of its own and puts the
        // fixture's back at the end.
        p_ = NewPlotCtl();
        InitDrawingDefaults(p_);
        TPolyline2* p = AddPolyline2({c.in}, true);
        brelZoomFontSize(p_, c.f);
        EXPECT_EQ(Val(p->lpText[0].dHeight), c.out) << c.f << " " << c.in;
        // The double copy is neither rounded nor clamped: with 1.001 it becomes 2.5025 while the
        // 16-bit field stays at 250.
        EXPECT_DOUBLE_EQ(Val(p->TxtBuf[0].dHeight), c.in / 100.0 * c.f);
        DeletePlotCtl(p_);
        p_ = saved;
    }
}

TEST_F(TextZoomTest, EveryTextBearingKindScalesAndOthersStay) {
    THeader* text = AddText("A", 0, 0, 2.0);
    TBrelParaDim* pd = AddParaDim(1, 2, 3);
    auto* ax = NewRecord<TBrelAxisLine>();
    ax->dHeight = 4;
    Add(BREL_AXISLINE, ax);
    TBrelDanmen* dn = AddDanmen(1, 5, 6);
    TBrelDanmen* dn0 = AddDanmen(0, 5, 6);
    auto* st = NewRecord<TText_Struct>();
    st->height = 7;
    st->width = 8;
    st->spc = 9;
    Add(BREL_SXFTEXT, st);
    auto* ld = NewRecord<TBrelLineDim>();
    ld->dHeight = 10;
    Add(BREL_LINEDIM, ld);
    // Taken before the zoom, because the expected style sizes are worked out from the old ones.
    const float styleH = p_->lpText[0]->fHeight, styleW = p_->lpText[0]->fWidth;

    brelZoomFontSize(p_, 2);
    EXPECT_EQ(Val(static_cast<TText*>(text->lpData)->dHeight), 4);
    EXPECT_EQ(ParaHeight(pd, 68), 2);
    EXPECT_EQ(ParaHeight(pd, 84), 4);
    EXPECT_EQ(ParaHeight(pd, 100), 6);
    EXPECT_EQ(Val(ax->dHeight), 8);
    EXPECT_EQ(Val(dn->dHeight), 10);
    EXPECT_EQ(Val(dn->dHeightDan), 12);
    EXPECT_EQ(Val(dn0->dHeight), 10);
    EXPECT_EQ(Val(dn0->dHeightDan), 6) << "the name height scales only for kind 1";
    EXPECT_EQ(Val(st->height), 14);
    EXPECT_EQ(Val(st->width), 16);
    EXPECT_EQ(Val(st->spc), 18);
    EXPECT_EQ(Val(ld->dHeight), 10) << "line dimensions keep their size";
    // The product is formed in double and only then narrowed to float, so the comparison can be
    // exact.
    EXPECT_EQ(Val(p_->lpText[0]->fHeight), float(double(styleH) * 2));
    EXPECT_EQ(Val(p_->lpText[0]->fWidth), float(double(styleW) * 2));
}

TEST_F(TextZoomTest, HiddenFiguresKeepTheirSizes) {
    AddLayer(1, false);
    THeader* hidden = AddText("A", 0, 0, 2.0);
    // The layer number is what keeps this text at 2.0, while the one on a shown layer goes to 6.0.
    hidden->nLayer = 1;
    THeader* shown = AddText("B", 0, 0, 2.0);
    brelZoomFontSize(p_, 3);
    EXPECT_EQ(Val(static_cast<TText*>(hidden->lpData)->dHeight), 2.0);
    EXPECT_EQ(Val(static_cast<TText*>(shown->lpData)->dHeight), 6.0);
}

// A text held by another figure scales as its owner is shown: the owner's
// kind has no size of its own, its layer decides.
TEST_F(TextZoomTest, TextsInsideOtherFiguresFollowTheirOwners) {
    AddLayer(1, false);
    // Hangs a text below the owner and returns its record. The text's own layer is left unset, so
    // a difference between the two results comes from the owners.
    auto subText = [](THeader* owner, double height) {
        auto* t = NewRecord<TText>();
        t->lpStr = BrelStrAlloc(AnsiString("S"));
        t->nLen[0] = 1;
        t->dHeight = height;
        THeader* s = NewHeader();
        s->nType = BREL_TEXT;
        s->lpData = t;
        s->bPlot = true;
        s->bNotFree = true;
        s->lpParentHeader = owner;
        s->lpParent = owner->lpParent;
        // Pushes onto the front of the owner's list; the old head must be read before lpSubHeader
        // is overwritten.
        s->lpNext = owner->lpSubHeader;
        owner->lpSubHeader = s;
        return t;
    };
    THeader* shownOwner = AddLine(0, 0, 1, 0);
    shownOwner->bPlot = true;
    THeader* hiddenOwner = AddLine(0, 1, 1, 1);
    hiddenOwner->bPlot = true;
    hiddenOwner->nLayer = 1;
    TText* a = subText(shownOwner, 2.0);
    TText* b = subText(hiddenOwner, 2.0);
    brelZoomFontSize(p_, 1.5);
    EXPECT_EQ(Val(a->dHeight), 3.0);
    EXPECT_EQ(Val(b->dHeight), 2.0);
}

// Scaling by the inverse factor could not pass this: a height of 3 at 0.5 is stored as 2, and 2 /
// 0.5 gives 4. The old values themselves have to come back.
TEST_F(TextZoomTest, ZoomThenRestoreSavesTheSameBytes) {
    AddText("A", 0, 0, 2.3);
    AddText("B", 5, 0, 0.7);
    AddParaDim(1.1, 2.2, 3.3);
    AddPolyline2({250, 333}, true);
    AddDanmen(1, 0.35, 0.45);
    p_->lpText[1]->fHeight = 0.1f;
    p_->lpText[1]->fWidth = 0.3f;
    const std::vector<uint8_t> before = Saved();
    for (double f : {2.0, 1.37, 0.3}) {
        void* handle = nullptr;
        brelZoomFontSizeEx(p_, f, &handle);
        ASSERT_NE(handle, nullptr);
        // Shows that the zoom changed the saved bytes; without this the equality after the restore
        // would prove nothing.
        EXPECT_NE(Saved(), before);
        EXPECT_TRUE(brelRestoreZoomFontSize(handle));
        EXPECT_EQ(Saved(), before) << f;
        // The list stays: a second restore writes the same values again.
        EXPECT_TRUE(brelRestoreZoomFontSize(handle));
        brelFreeAndNil_BackupHandle(&handle);
    }
    // For the last factor, this is the check on what the second restore wrote.
    EXPECT_EQ(Saved(), before);
}

// Each part zooms, changes the drawing behind the handle's back and expects the restore to be
// refused. The handle is freed after each part, so the next zoom records the drawing as it then
// stands.
TEST_F(TextZoomTest, RestoreRefusedOnceRecordsWereReallocated) {
    THeader* t = AddText("A", 0, 0, 2.0);
    void* handle = nullptr;

    // A figure whose record was replaced.
    brelZoomFontSizeEx(p_, 2, &handle);
    // Allocated while the old record is still alive, so the two addresses are sure to differ.
    auto* fresh = NewRecord<TText>();
    *fresh = *static_cast<TText*>(t->lpData);
    // The struct copy shares the old string, which goes with the old record, so the new one needs
    // its own before that is freed.
    fresh->lpStr = BrelStrAlloc(AnsiString("A"));
    FreeFigureData(BREL_TEXT, t->lpData);
    t->lpData = fresh;
    EXPECT_FALSE(brelRestoreZoomFontSize(handle));
    // The copy was taken after the zoom from 2.0 to 4.0, so 4.0 shows that the old height was not
    // put back.
    EXPECT_EQ(Val(fresh->dHeight), 4.0) << "nothing is written";
    brelFreeAndNil_BackupHandle(&handle);

    // A text style that was replaced.
    brelZoomFontSizeEx(p_, 2, &handle);
    auto* style = NewRecord<TSetText>();
    *style = *p_->lpText[0];
    // The style table is changed here and the figure is left alone, so the refusal is due to the
    // style.
    BrelFreeMem(p_->lpText[0]);
    p_->lpText[0] = style;
    EXPECT_FALSE(brelRestoreZoomFontSize(handle));
    brelFreeAndNil_BackupHandle(&handle);

    // A figure that was removed.
    brelZoomFontSizeEx(p_, 2, &handle);
    TBlock* b = t->lpParent;
    // The unlinking below handles only the first figure of the block, so the test stops here if
    // the text is not at the top.
    ASSERT_EQ(b->lpTop, t);
    b->lpTop = t->lpNext;
    // When the text was the only figure, lpLast has to be cleared too, or it would point at the
    // freed header.
    if (b->lpLast == t)
        b->lpLast = nullptr;
    FreeHeader(t);
    EXPECT_FALSE(brelRestoreZoomFontSize(handle));
    brelFreeAndNil_BackupHandle(&handle);

    // The whole drawing freed.
    AddText("B", 0, 0, 1.0);
    brelZoomFontSizeEx(p_, 2, &handle);
    // Empties the drawing but leaves p_ itself in use, unlike DeletePlotCtl. The handle outlives
    // the contents and still has to be freed on its own.
    FreePlotCtl(p_);
    EXPECT_FALSE(brelRestoreZoomFontSize(handle));
    brelFreeAndNil_BackupHandle(&handle);
    // Fills the emptied drawing with defaults again before the fixture gets it back.
    InitDrawingDefaults(p_);
    EXPECT_FALSE(brelRestoreZoomFontSize(nullptr));
}

} // namespace
} // namespace kel
