/*
 * Checks the figure header on its own, without a drawing: code lookups, the copy to and from the
 * disk form, the fill and lighting bits, settings for a whole point cloud or one of its points,
 * and the release of everything a header owns. Plain cases use a zeroed header on the stack, which
 * is never freed. Cloud cases call Make first, since the accessors need the point array, and the
 * fixture frees the header afterwards. Data disposers are registered for a figure kind and not for
 * a header, so the test that sets one also removes it.
 */
#include "engine/drawing/BrelFigure.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kel;

namespace {

// A point cloud header with n points, owned by the fixture.
class CloudHeader : public ::testing::Test {
protected:
    // Call it once in a test, before any use of Cloud(), because it overwrites h_. All parts come
    // from the Brel allocators, as FreeHeader releases them in TearDown.
    void Make(int32_t n) {
        h_ = NewHeader();
        h_->nType = BREL_POINTCLOUD;
        auto* pc = static_cast<TBrelPointCloud*>(BrelAllocMem(sizeof(TBrelPointCloud)));
        pc->nN = n;
        pc->lpPoint = static_cast<TPointXColor*>(BrelAllocArray(n, sizeof(TPointXColor)));
        h_->lpData = pc;
    }
    void TearDown() override { FreeHeader(h_); }
    TBrelPointCloud& Cloud() { return *h_->PointCloud(); }
    THeader* h_ = nullptr;
};

} // namespace

TEST(KindCodes, NamesAndTableCodes) {
    EXPECT_STREQ(KindName(BREL_SET_ROUTE), "BREL_SET_ROUTE");
    EXPECT_STREQ(KindName(0x00200000), "BREL_INSERTFILE");
    // An unknown code gives a printable text, never null. FindKindInfo below is dereferenced
    // directly, so use it this way only with codes known to be in the table.
    EXPECT_STREQ(KindName(0x00070003), "Unknown");
    EXPECT_FALSE(FindKindInfo(BREL_POLYLINE_DIV)->InFile);
    EXPECT_TRUE(FindKindInfo(BREL_NURBS)->InFile);
    // Table codes compare unsigned: 0x80000000 and up are above 0x10000000.
    EXPECT_TRUE(IsTableCode(BREL_SET_LINE));
    EXPECT_TRUE(IsTableCode(BREL_LUXDATA));
    EXPECT_FALSE(IsTableCode(BREL_INSERTFILE));
    EXPECT_STREQ(RouteKindCaption(10), "(IP線)");
    // A route kind without a caption gives an empty string, so that callers can append it
    // unchecked.
    EXPECT_STREQ(RouteKindCaption(3), "");
}

TEST(KindCodes, SystemLayers) {
    // The range includes both its ends, 4087 and 4095; the numbers on either side show that
    // neither limit is off by one.
    EXPECT_FALSE(IsSystemLayer(4086));
    EXPECT_TRUE(IsSystemLayer(4087));
    EXPECT_TRUE(IsSystemLayer(4095));
    EXPECT_FALSE(IsSystemLayer(4096));
    EXPECT_EQ(kSystemLayers[3].Number, LU_TIN_TRANS);
    EXPECT_EQ(kSystemLayers[3].Color, 171);
    EXPECT_STREQ(kSystemLayers[7].Name, "LU_TIN_OUTER");
}

TEST(Header, DiskHeadSignAndZeroExtension) {
    TDiskHeader d;
    d.nType = static_cast<int32_t>(BREL_LINE);
    // The disk fields have 32 bits, the header's 16. The low half 0x8001 read as signed is -32767,
    // and writing it back extends the sign to 0xFFFF8001 again.
    d.nAttr = static_cast<int32_t>(0xFFFF8001u);
    d.nLayer = 0x10FFF; // only the low 16 bits count
    d.nAllowZ = 0x18002;
    d.nColor = 0x3123456;
    d.nGroupNo = -5;
    d.nSurface = 6;
    THeader h{};
    h.nAlign = 1;
    h.CopyDiskHead(d);
    // The unary plus passes the field's value, promoted to int, so the macro does not bind a
    // reference to the field itself.
    EXPECT_EQ(+h.nAttr, -32767);
    EXPECT_EQ(+h.nLayer, 0x0FFF);
    EXPECT_EQ(+h.nAllowZ, 0x8002);
    EXPECT_EQ(+h.nAlign, 1); // untouched

    TDiskHeader back;
    h.AssignToDisk(back, 12);
    EXPECT_EQ(static_cast<uint32_t>(back.nAttr), 0xFFFF8001u);
    EXPECT_EQ(+back.nLayer, 0x0FFF);
    EXPECT_EQ(+back.nAllowZ, 0x8002); // zero-extended
    // The block number comes from the argument, as the header does not supply it.
    EXPECT_EQ(+back.nBlock, 12);
    EXPECT_EQ(+back.nColor, 0x3123456);
    EXPECT_EQ(+back.nGroupNo, -5);
    EXPECT_EQ(+back.nSurface, 6);
}

TEST(Header, CopyHeadFlags) {
    THeader src{};
    src.nType = BREL_TEXT;
    src.nAttr = 3;
    src.nColor = 5;
    src.nLayer = 7;
    src.nGroupNo = 9;
    src.nSurface = 2;
    src.nAlign = 1;
    src.nAllowZ = 2;
    src.HeaderID = 77;
    THeader dst{};
    dst.nType = BREL_LINE;
    dst.HeaderID = 1;
    // With both flags off, the type, the ID, the selection mark and nAllowZ keep the target's
    // values; the attributes and the layer are copied.
    dst.CopyHead(src, false, false);
    EXPECT_EQ(+dst.nType, BREL_LINE);
    EXPECT_EQ(+dst.HeaderID, 1u);
    EXPECT_EQ(+dst.nAttr, 3);
    EXPECT_EQ(+dst.nLayer, 7);
    EXPECT_EQ(+dst.nAlign, 0);
    EXPECT_EQ(+dst.nAllowZ, 0);
    dst.CopyHead(src, true, true);
    EXPECT_EQ(+dst.nAlign, 1);
    EXPECT_EQ(+dst.nAllowZ, 2);
}

TEST(Header, FillAndLighting) {
    // Bit 1 says that a fill setting is present and bit 2 that it is off: 2 and 3 are on, 6 is
    // off. Bit 2 alone, as in 4, means nothing is set.
    struct Case {
        int32_t surface;
        TBrelFillAttr fill;
    } cases[] = {{0, mfNotFillAttr}, {4, mfNotFillAttr}, {2, mfOnFill}, {3, mfOnFill}, {6, mfOffFill}};
    for (const auto& c : cases)
        EXPECT_EQ(THeader::GetFillFlg(c.surface), +c.fill) << c.surface;
    int32_t s = 7;
    THeader::SetFillFlg(mfOnFill, s);
    EXPECT_EQ(s, 3); // bit 0 (lighting) kept
    THeader::SetFillFlg(mfNotFillAttr, s);
    EXPECT_EQ(s, 1);
    THeader::SetFillFlg(mfOffFill, s);
    EXPECT_EQ(s, 7);

    THeader h{};
    EXPECT_TRUE(h.GetLighting());
    h.SetLighting(false);
    // The lighting bit is inverted: 1 means lighting off, so a zeroed header is lit.
    EXPECT_EQ(+h.nSurface, 1);
    h.SetFillAttr(mfOffFill);
    EXPECT_EQ(h.GetFillAttr(), mfOffFill);
    h.SetLighting(true);
    // Fill off without lighting is 6 + 1 = 7; turning the lighting on clears bit 0 and leaves the
    // fill bits at 6.
    EXPECT_EQ(+h.nSurface, 6);
}

TEST_F(CloudHeader, AllowZRanges) {
    Make(3);
    h_->nAllowZ = 1;
    // Index -1 and the index equal to the count both set header and every point.
    for (int32_t index : {-1, 3}) {
        // The value depends on the index, 9 for -1 and 13 for 3, so the second pass cannot succeed
        // on what the first one left.
        h_->SetAllowZ(static_cast<uint16_t>(10 + index), index);
        EXPECT_EQ(+h_->nAllowZ, 10 + index);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Cloud().lpPoint[i].nAllowZ, 10 + index);
    }
    h_->SetAllowZ(2, 1);
    EXPECT_EQ(Cloud().lpPoint[1].nAllowZ, 2);
    EXPECT_EQ(Cloud().lpPoint[0].nAllowZ, 13);
    EXPECT_EQ(+h_->nAllowZ, 13);
    EXPECT_EQ(h_->GetAllowZ(1), 2);
    EXPECT_EQ(h_->GetAllowZ(-1), 13);
    // Reading past the last point falls back to the header's value, unlike the colour and mark
    // accessors, which throw.
    EXPECT_EQ(h_->GetAllowZ(5), 13);
}

TEST_F(CloudHeader, PointMarksAndColours) {
    Make(2);
    h_->SetColor(4, 1);
    h_->SetAlign(1, 0);
    h_->SetPlot(true, 1);
    // Index -1 sets the header alone here: point 1 keeps colour 4. SetAllowZ with -1 would have
    // overwritten the points as well.
    h_->SetColor(9, -1);
    EXPECT_EQ(h_->GetColor(1), 4);
    EXPECT_EQ(h_->GetColor(-1), 9);
    EXPECT_EQ(h_->GetAlign(0), 1);
    EXPECT_EQ(h_->GetAlign(-1), 0);
    EXPECT_TRUE(Cloud().lpPoint[1].bPlot);
    EXPECT_FALSE(+h_->bPlot);
    // A point index outside the cloud is refused, not read out of bounds.
    EXPECT_THROW(h_->SetColor(1, 2), ERangeError);
    // Only -1 stands for the header; any lower index is refused.
    EXPECT_THROW(h_->GetAlign(-2), ERangeError);
}

TEST(Header, AllowZOnOtherFigures) {
    THeader h{};
    h.nType = BREL_LINE;
    // A line has no points, so the index 4 is ignored and the header's own value is set and read.
    h.SetAllowZ(0x8002, 4);
    EXPECT_EQ(+h.nAllowZ, 0x8002);
    EXPECT_EQ(h.GetAllowZ(4), 0x8002);
}

TEST(Header, FreeOwnsDataSubFiguresAndPlacements) {
    THeader* h = NewHeader();
    h->nType = BREL_POLYLINE;
    auto* pl = static_cast<TPolyLine*>(BrelAllocMem(sizeof(TPolyLine)));
    AllocPolyLine(*pl, 4);
    h->lpData = pl;
    THeader* sub = NewHeader();
    sub->nType = BREL_TEXT;
    auto* t = static_cast<TText*>(BrelAllocMem(sizeof(TText)));
    t->lpStr = BrelStrAlloc("abc");
    sub->lpData = t;
    // A second sub-figure without type or data, so the release has to follow the chain and cope
    // with a null data pointer.
    sub->lpNext = NewHeader();
    h->lpSubHeader = sub;
    h->SFigLocCount = 2;
    h->SFigLocList = static_cast<int32_t*>(BrelAllocArray(2, 4));
    // Releases the content but not the header, and sets the pointers to null; without that,
    // FreeHeader at the end would release the same memory twice.
    FreeHeaderContent(*h);
    EXPECT_EQ(+h->lpData, nullptr);
    EXPECT_EQ(+h->lpSubHeader, nullptr);
    EXPECT_EQ(+h->SFigLocList, nullptr);
    FreeHeader(h);
}

namespace {
// A disposer is a plain function that gets only the data pointer, so its calls have to be counted
// in a global.
int gDisposed = 0;
// A disposer takes over the data, so it must also free it.
void CountingDisposer(void* p) {
    ++gDisposed;
    BrelFreeMem(p);
}
} // namespace

TEST(Header, DisposersOfOtherSubsystems) {
    SetFigureDataDisposer(BREL_SFIGSHAPES, CountingDisposer);
    FreeFigureData(BREL_SFIGSHAPES, BrelAllocMem(8));
    EXPECT_EQ(gDisposed, 1);
    SetFigureDataDisposer(BREL_SFIGSHAPES, nullptr);
}

TEST(KindCodes, FigureKindNames) {
    EXPECT_EQ(FigureKindName(nullptr), "(null pointer)");
    THeader h{};
    h.nType = BREL_SET_LINE; // a table code in an empty header
    EXPECT_EQ(FigureKindName(&h), "BREL_SET_LINE");
    h.nType = BREL_ROUTE;
    TBrelRoute r{};
    // The route's own kind adds its caption in brackets after the code's name. The record lives on
    // the stack, so this header must not go to FreeHeader.
    r.nKind = 11;
    h.lpData = &r;
    EXPECT_EQ(FigureKindName(&h), "BREL_ROUTE(中間点)");
    h.nType = 0x12345;
    // The route record is still attached, but the type alone decides, so no caption is added.
    EXPECT_EQ(FigureKindName(&h), "Unknown");
}
