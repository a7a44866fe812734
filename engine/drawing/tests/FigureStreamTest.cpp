// Stored forms of the figure data records. Each golden form is built here
// byte by byte from the documented layout, read, and written back.
#include "engine/drawing/BrelFigure.h"

#include "DrawingTestUtil.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

using namespace kel;
using namespace kel::test;

namespace {

// Reads one record of type R from bytes, checks that writing it gives the
// same bytes, and runs the truncation and mutation checks on its reader.
template <class R, class Free> void RoundTrip(const Bytes& golden, Free free, bool everyPrefixFails = true) {
    // The stream runs over exactly the golden bytes, so the position check below fails a reader
    // that stops early as well as one that leaves a tail unread.
    TMemoryStream m = StreamOf(golden);
    R r{};
    r.ReadStm(m);
    EXPECT_EQ(m.Position(), m.Size());
    EXPECT_EQ(WriteToBytes(r), golden);
    // Freed only after the write above, which still needs the memory the record points to.
    free(r);
    TruncationAndMutation(
        golden,
        [&](TStream& s) {
            // When ReadStm throws on a cut or changed form, control leaves before free(x), so only
            // records that were read to the end are released here.
            R x{};
            x.ReadStm(s);
            free(x);
        },
        everyPrefixFails);
    // The skip consumes exactly the stored form.
    TMemoryStream k = StreamOf(golden);
    // The skip is static and fills no record, so there is nothing to free after it.
    R::ReadSkip(k);
    EXPECT_EQ(k.Position(), k.Size());
}

// For records that hold no memory of their own after a read. It is generic, so one lambda serves
// every record type.
const auto kNoFree = [](auto&) {};

} // namespace

TEST(FigureForms, FixedRecords) {
    ByteWriter line;
    for (double d : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0})
        line.f64(d);
    RoundTrip<TLine>(line.bytes(), kNoFree);

    ByteWriter rect;
    for (double d : {-1.0, -2.0, 3.0, 4.0, 9.5})
        rect.f64(d);
    RoundTrip<TRectX>(rect.bytes(), kNoFree);

    ByteWriter line2;
    line2.f64(1).f64(2).f64(0).f64(0.5).i32(1);
    RoundTrip<TBrelLine2>(line2.bytes(), kNoFree);

    ByteWriter offs;
    // Two 16-bit values, then eight doubles: 2 * 2 + 8 * 8 = 68 bytes, with no padding between the
    // two groups.
    offs.i16(3).i16(3);
    for (double d : {1.0, 2.0, 0.0, 4.0, 5.0, 0.0, 2.5, -2.5})
        offs.f64(d);
    RoundTrip<TBrelLineOffset>(offs.bytes(), kNoFree);

    ByteWriter route;
    // The parts add up to the size asserted below: 28 bytes here, 8 * 4 = 32 of integers, 8 * 8 =
    // 64 of doubles and 50 in the closing mixed group, 174 in all.
    route.i32(7).i32(12).i32(2).f64(0).f64(1000);
    for (int i = 0; i < 8; ++i)
        route.i32(i + 1);
    for (int i = 0; i < 8; ++i)
        route.f64(i * 0.5);
    route.i32(0).f64(3.5).i8(1).f64(1).f64(30).f64(20).f64(3).i8(2).i32(-1);
    ASSERT_EQ(route.bytes().size(), 174u);
    RoundTrip<TBrelRoute>(route.bytes(), kNoFree);
    TMemoryStream m = StreamOf(route.bytes());
    TBrelRoute r;
    r.ReadStm(m);
    EXPECT_TRUE(r.HasSubFigures());
    double w, a, i, l;
    // The four results come from the run of doubles 1, 30, 20, 3 in the golden form. Checking the
    // second and the fourth shows that the order is kept.
    r.GetArrowData(w, a, i, l);
    EXPECT_EQ(a, 30);
    EXPECT_EQ(l, 3);
    // The unary plus hands the macro a copy of the value. The macros take their arguments by
    // reference, and a reference cannot be bound to a misaligned field of a packed record.
    EXPECT_EQ(+r.nBaseKNo, -1);

    ByteWriter orv;
    orv.i32(2);
    for (int k = 0; k < 12; ++k)
        orv.f64(k + 0.25);
    orv.i32(9);
    RoundTrip<TOrvLine2R>(orv.bytes(), kNoFree);
}

TEST(FigureForms, CircleAndEllipseKeepTheirCachedOutline) {
    ByteWriter g;
    for (double d : {1.0, 2.0, 3.0, 4.0, 0.5, 1.5})
        g.f64(d);
    // Six doubles, the integer and eight zero bytes where the outline would stand: 48 + 4 + 8 =
    // 60.
    g.i32(16).zeros(8);
    ASSERT_EQ(g.bytes().size(), static_cast<size_t>(TCircle::DiskSize()));
    RoundTrip<TCircle>(g.bytes(), kNoFree);

    TCircle c;
    c.dR = 4;
    AllocPolyLine(c.PlotPoly, 5);
    TPointX* outline = c.PlotPoly.lpPoint;
    const Bytes b = WriteToBytes(c);
    EXPECT_EQ(b.size(), 60u);
    // The outline holds five points in memory, yet its eight bytes are stored as zeros, so neither
    // a count nor an address reaches the stream.
    EXPECT_EQ(std::vector<uint8_t>(b.end() - 8, b.end()), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(+c.PlotPoly.nN, 5); // writing leaves the outline alone
    EXPECT_EQ(+c.PlotPoly.lpPoint, outline);
    TMemoryStream m = StreamOf(b);
    TCircle r;
    r.PlotPoly.nN = 3; // reading gives an empty outline
    r.ReadStm(m);
    EXPECT_EQ(+r.PlotPoly.nN, 0);
    EXPECT_EQ(+r.PlotPoly.lpPoint, nullptr);
    EXPECT_EQ(+r.dR, 4);
    FreePolyLine(c.PlotPoly);

    ByteWriter e;
    for (double d : {1.0, 2.0, 3.0, 4.0, 2.0, 0.25, 0.0, 6.0})
        e.f64(d);
    // Two doubles more than the circle: 64 + 4 + 8 = 76 bytes.
    e.i32(1).zeros(8);
    ASSERT_EQ(e.bytes().size(), static_cast<size_t>(TEllipse::DiskSize()));
    RoundTrip<TEllipse>(e.bytes(), kNoFree);
}

TEST(FigureForms, RoadSceneFormsLeaveTheRadius) {
    TCircle c;
    c.dX = 1;
    c.dR = 9;
    c.dS2 = 2;
    c.nMode = 3;
    TMemoryStream m;
    c.Road3DSaveToStream(m);
    // Shorter than the 60 bytes of the full circle form: 48, with five doubles in place of six.
    // The double left out is dR.
    EXPECT_EQ(m.Size(), 5 * 8 + 4 + 4);
    m.SetPosition(0);
    TCircle r;
    // Differs from the 9 of the saved circle, so a 7 after loading shows that the loader neither
    // reads nor resets the radius.
    r.dR = 7;
    r.Road3DLoadFromStream(m);
    EXPECT_EQ(+r.dR, 7);
    EXPECT_EQ(+r.dS2, 2);
    EXPECT_EQ(+r.nMode, 3);

    TEllipse e;
    e.dR2 = 5;
    TMemoryStream me;
    e.Road3DSaveToStream(me);
    // The ellipse keeps all eight of its doubles in this form, so dR2 does come back, unlike the
    // circle's radius.
    EXPECT_EQ(me.Size(), 8 * 8 + 4 + 4);
    me.SetPosition(0);
    TEllipse er;
    er.Road3DLoadFromStream(me);
    EXPECT_EQ(+er.dR2, 5);
}

TEST(FigureForms, PolylinesAndPolygons) {
    ByteWriter g;
    g.i32(2).f64(1).f64(2).f64(3).f64(4).f64(5).f64(6);
    RoundTrip<TPolyLine>(g.bytes(), [](TPolyLine& p) { FreePolyLine(p); });

    TMemoryStream m = StreamOf(g.bytes());
    TPolyLine poly;
    // The polygon reader needs room for nN + 1 points, since it repeats the first one at index nN.
    // Code that walks the points by nN does not meet the copy.
    poly.ReadPolygonStm(m);
    ASSERT_EQ(+poly.nN, 2);
    EXPECT_EQ(poly.lpPoint[2], TPointX(1, 2, 3)); // closing point, not counted
    EXPECT_EQ(WriteToBytes(poly), g.bytes());     // and not stored
    TByteDynArray head, data;
    poly.MakePolygonWriteData(head, data);
    // The head is the count alone as four little-endian bytes. The data is 2 * 24 = 48 bytes, so
    // the closing point is left out here too.
    EXPECT_EQ(head, (TByteDynArray{2, 0, 0, 0}));
    EXPECT_EQ(data.size(), 48u);
    FreePolyLine(poly);

    // A negative count or one beyond the bytes left is refused before allocating.
    for (int32_t count : {-1, 3, 0x7FFFFFFF}) {
        // The body holds two points, so 3 is the smallest count too large for it. With 0x7FFFFFFF,
        // count times 24 bytes would also overflow a 32-bit product.
        ByteWriter bad;
        bad.i32(count).f64(1).f64(2).f64(3).f64(4).f64(5).f64(6);
        TMemoryStream b = StreamOf(bad.bytes());
        TPolyLine p;
        EXPECT_THROW(p.ReadStm(b), EReadError) << count;
    }
}

TEST(FigureForms, PointCloudStoresPresentPoints) {
    TBrelPointCloud pc;
    pc.nN = 3;
    pc.lpPoint = static_cast<TPointXColor*>(BrelAllocArray(3, sizeof(TPointXColor)));
    for (int i = 0; i < 3; ++i) {
        pc.lpPoint[i].Pnt = TPointX(i, i, i);
        pc.lpPoint[i].nColor = 10 + i;
        pc.lpPoint[i].nAllowZ = 2;
        // Point 1 is the absent one. Points 0 and 2 are stored, and they become points 0 and 1
        // when read back.
        pc.lpPoint[i].bPlot = i != 1;
        pc.lpPoint[i].nAlign = 1;
    }
    const Bytes b = WriteToBytes(pc);
    // A four-byte count and 30 bytes for each stored point, 64 in all. The count written is that
    // of the present points, 2, not nN, which is 3.
    ASSERT_EQ(b.size(), 4u + 2 * 30);
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(b[4 + 30 + 24], 12); // the second stored point is point 2
    TByteDynArray head, data;
    pc.MakeWriteData(head, data);
    EXPECT_EQ(head[0], 2);
    EXPECT_EQ(data.size(), 2 * sizeof(TPointXColor));

    int seen = 0;
    // The index passed is the place in lpPoint, not a running number over the present points, so
    // the callback sees 0 and 2.
    pc.EnumPoints(true, [&](int32_t index, const TPointXColor&) {
        EXPECT_NE(index, 1);
        ++seen;
    });
    EXPECT_EQ(seen, 2);

    TMemoryStream m = StreamOf(b);
    TBrelPointCloud r;
    r.ReadStm(m);
    ASSERT_EQ(+r.nN, 2);
    // A stored point is a present one, so bPlot reads as true. The nAlign of 1 set above does not
    // survive the round trip and comes back as 0.
    EXPECT_TRUE(+r.lpPoint[1].bPlot);
    EXPECT_EQ(+r.lpPoint[1].nAlign, 0);
    EXPECT_EQ(+r.lpPoint[1].nColor, 12);
    r.SetAllAllowZ(1);
    EXPECT_EQ(+r.lpPoint[0].nAllowZ, 1);

    // One point of a list through the undo form.
    TMemoryStream one;
    pc.WritePointStm(one, 2);
    // Writing leaves the position behind the point, so it has to go back to the start before the
    // read.
    one.SetPosition(0);
    r.ReadPointStm(one, 0);
    EXPECT_EQ(+r.lpPoint[0].nColor, 12);
    // The list r has two points, so 2 is the first index out of range, although it was a valid one
    // in pc.
    EXPECT_THROW(r.ReadPointStm(one, 2), ERangeError);
    BrelFreeMem(r.lpPoint);
    BrelFreeMem(pc.lpPoint);

    TruncationAndMutation(b, [](TStream& s) {
        TBrelPointCloud x;
        x.ReadStm(s);
        BrelFreeMem(x.lpPoint);
    });
}

TEST(FigureForms, TextWithSiteInformation) {
    TText t;
    t.nBase = 21;
    t.dX = 1;
    t.dHeight = 2.5;
    t.nLen[1] = 7;
    t.lpStr = BrelStrAlloc("ABC");
    t.bSiteText = true;
    t.SiteSpace = 0.75;
    t.StrHeightMode = 2;
    const Bytes b = WriteToBytes(t);
    ByteWriter g;
    // The length stored is 44, not 3: the text's 3 bytes plus 41 of site information. One
    // terminator is not counted, so 45 bytes follow the 64 of the head.
    g.i32(21).f64(1).f64(0).f64(0).f64(0).f64(0).f64(0).i16(44).i16(7).f64(2.5);
    g.str("ABC", 3).i8(0);
    // The site information lies behind the text's terminator: 1 + 8 + 1 + 31 = 41 bytes. A reader
    // that stops at the terminator still sees plain "ABC".
    g.i8(1).f64(0.75).i8(2).zeros(31);
    EXPECT_EQ(b, g.bytes());
    EXPECT_EQ(b.size(), 64u + 45);
    BrelFreeMem(t.lpStr);

    RoundTrip<TText>(g.bytes(), [](TText& x) { BrelFreeMem(x.lpStr); });
    TMemoryStream m = StreamOf(b);
    TText r;
    r.ReadStm(m);
    // The length in memory is the text's own again, not the 44 of the stored form.
    EXPECT_EQ(+r.nLen[0], 3);
    EXPECT_EQ(+r.nLen[1], 7);
    EXPECT_TRUE(+r.bSiteText);
    EXPECT_EQ(+r.SiteSpace, 0.75);
    EXPECT_EQ(+r.StrHeightMode, 2);
    BrelFreeMem(r.lpStr);
}

TEST(FigureForms, TextOfTheOldestFormAndTooLongTexts) {
    // The text fills the stored length: no site information.
    ByteWriter g;
    // The stored length is 3 and the text is three bytes long, so nothing is left over that could
    // be site information.
    g.i32(0).zeros(48).i16(3).i16(0).f64(1).str("XYZ", 3).i8(0);
    TMemoryStream m = StreamOf(g.bytes());
    TText r;
    // Set beforehand so that the checks below prove the reader clears these fields rather than
    // leaving them as they were.
    r.bSiteText = true;
    r.SiteSpace = 3;
    r.StrHeightMode = 4;
    r.ReadStm(m);
    EXPECT_STREQ(+r.lpStr, "XYZ");
    EXPECT_FALSE(+r.bSiteText);
    EXPECT_EQ(+r.SiteSpace, 0);
    EXPECT_EQ(+r.StrHeightMode, 0);
    BrelFreeMem(r.lpStr);

    // The stored length is a signed 16-bit value, at most 32767. With 41 bytes of site
    // information, 32726 characters just fit, and one more would make 32768.
    EXPECT_NO_THROW(TText::MakeTextEmbedData(AnsiString(std::string(32767 - 41, 'a')), false, 0, 0));
    EXPECT_THROW(TText::MakeTextEmbedData(AnsiString(std::string(32767 - 40, 'a')), false, 0, 0),
                 EWriteError);
}

TEST(FigureForms, Polyline2) {
    TPolyline2 p;
    p.nLineLayer = 3;
    p.nTextLayer = 4;
    p.nn = 2;
    p.lpPnt = static_cast<TPolyPnt*>(BrelAllocArray(2, sizeof(TPolyPnt)));
    p.lpPnt[1].Mode = 5;
    p.lpPnt[1].Edit.EditFlg = 9;
    // Without texts the form ends after the vertices: 28 bytes of head and 138 for each vertex,
    // 304 in all.
    const Bytes noText = WriteToBytes(p);
    EXPECT_EQ(noText.size(), 28u + 2 * 138);
    EXPECT_EQ(noText.back(), 9); // EditFlg is the last byte of a vertex

    p.snn = 2;
    p.lpText = static_cast<TMText*>(BrelAllocArray(2, sizeof(TMText)));
    p.lpText[0].nn = 2;
    p.lpText[0].lpStr = BrelStrAlloc("ab");
    p.lpText[0].dS = 1.25;
    p.lpText[1].nn = 0;
    const Bytes b = WriteToBytes(p);
    // The text heads, 36 bytes each, come together after the vertices, and the characters follow
    // them without terminators. The empty second text adds only its head: 304 + 72 + 2 = 378.
    ASSERT_EQ(b.size(), 28u + 2 * 138 + 2 * 36 + 2);
    EXPECT_EQ(b[12], 2);            // snn
    EXPECT_EQ(b[28 + 276 + 28], 2); // nn of the first text head
    EXPECT_EQ(b[b.size() - 2], 'a');
    p.Free();

    RoundTrip<TPolyline2>(b, [](TPolyline2& x) { x.Free(); });
    TMemoryStream m = StreamOf(b);
    TPolyline2 r;
    r.PntBuf = reinterpret_cast<TPolyPnt*>(&r); // work buffers are cleared
    r.ReadStm(m);
    EXPECT_EQ(+r.PntBuf, nullptr);
    EXPECT_STREQ(+r.lpText[0].lpStr, "ab");
    EXPECT_EQ(+r.lpText[0].dS, 1.25);
    EXPECT_EQ(+r.lpText[1].lpStr, nullptr);
    r.Free();

    // Negative counts read as empty.
    ByteWriter neg;
    // The -4 stands in the place of nn and the -1 in that of snn. Unlike TPolyLine, which throws
    // on a negative count, this reader takes both as 0 and allocates no vertices.
    neg.i16(1).i16(2).i32(-4).i32(0).i32(-1).zeros(12);
    TMemoryStream n = StreamOf(neg.bytes());
    TPolyline2 e;
    e.ReadStm(n);
    EXPECT_EQ(+e.nn, 0);
    EXPECT_EQ(+e.lpPnt, nullptr);
    EXPECT_EQ(+e.snn, 0);
}

TEST(FigureForms, LinearDimensionAndAxisLine) {
    ByteWriter g;
    g.i32(1).i32(2).i32(3);
    for (double d : {0.0, 0.0, 0.0, 10.0, 0.0, 0.0})
        g.f64(d);
    g.i32(0).f64(5).f64(1).f64(2.5).i32(4).i32(5).i32(6).i32(7);
    g.i32(4).str("10.0", 4).i8(0);
    RoundTrip<TBrelLineDim>(g.bytes(), [](TBrelLineDim& x) { BrelFreeMem(x.lpStr); });
    TMemoryStream m = StreamOf(g.bytes());
    TBrelLineDim d;
    d.ReadStm(m);
    // The line's second end follows its first, so the 10 is the fourth of the six doubles.
    EXPECT_EQ(+d.Line.dX2, 10);
    EXPECT_EQ(+d.dDimDist, 5);
    EXPECT_EQ(+d.nStyles[3], 7);
    EXPECT_STREQ(+d.lpStr, "10.0");
    BrelFreeMem(d.lpStr);

    ByteWriter a;
    a.i32(1).i32(2).i32(3).i32(4).f64(100).f64(200).f64(10).i32(5).f64(2.5).i8(1).i8(2).i8(3).i8(4).zeros(4);
    RoundTrip<TBrelAxisLine>(a.bytes(), kNoFree);
    TMemoryStream am = StreamOf(a.bytes());
    TBrelAxisLine ax;
    // Any address other than null would do here. It shows that the reader itself clears the field.
    ax.lpWork = &ax;
    ax.ReadStm(am);
    EXPECT_EQ(+ax.lpWork, nullptr);
    EXPECT_EQ(+ax.Keta.StaKeta, 3);
}

namespace {

// Builds the stored form by age: 0 is the oldest, 1 adds a block of integers and two arrows, and 2
// adds three more integers. The added parts sit between the first text and the second.
Bytes ParaDimBytes(int form, const char* t1) {
    const int32_t len = static_cast<int32_t>(std::strlen(t1));
    ByteWriter g;
    g.i32(2).zeros(140);
    // The first length also counts what follows that text: 8 * 4 + 2 * 26 = 84 bytes for form 1,
    // and 12 more for form 2. "No.5" is thus stored with length 4, 88 or 100, which tells the
    // forms apart.
    g.i32(len + (form == 0 ? 0 : form == 1 ? 84 : 96)).i32(2).i32(0).i32(1);
    g.str(t1, len).i8(0);
    if (form >= 1) {
        for (int32_t v : {1, 2, 3, 4, 5, 6, 7, 8})
            g.i32(v);
        g.i8(1).i8(1).f64(2).f64(0.2).f64(30);
        g.i8(0).i8(3).f64(1).f64(0.3).f64(15);
    }
    if (form == 2)
        g.i32(11).i32(12).i32(13);
    // The lone zero byte between "B2" and "D" is the terminator of the third text, whose length is
    // 0.
    g.str("B2", 2).i8(0).i8(0).str("D", 1).i8(0);
    return g.bytes();
}

} // namespace

TEST(FigureForms, FlagDimensionAndItsOlderForms) {
    const auto freeIt = [](TBrelParaDim& x) { x.FreeStrings(); };
    RoundTrip<TBrelParaDim>(ParaDimBytes(2, "No.5"), freeIt);

    TMemoryStream m = StreamOf(ParaDimBytes(2, "No.5"));
    // One record serves all three reads. Its strings are freed before each new read, which puts
    // new pointers in their place.
    TBrelParaDim r;
    r.ReadStm(m);
    EXPECT_STREQ(+r.lpStr[0], "No.5");
    EXPECT_STREQ(+r.lpStr[1], "B2");
    EXPECT_STREQ(+r.lpStr[2], "");
    EXPECT_STREQ(+r.lpStr[3], "D");
    EXPECT_EQ(+r.nValue[2], 13);
    EXPECT_EQ(+r.nBlock8[7], 8);
    EXPECT_EQ(+r.Arrow[1].FdAngle, 15);
    r.FreeStrings();

    TMemoryStream mid = StreamOf(ParaDimBytes(1, "No.5"));
    r.ReadStm(mid);
    EXPECT_EQ(+r.nBlock8[0], 1);
    EXPECT_EQ(+r.Arrow[0].FdDist, 0.2);
    // The middle form has no bytes for these values, so the 11 from the read before must not show
    // through.
    EXPECT_EQ(+r.nValue[0], 0);
    EXPECT_EQ(mid.Position(), mid.Size());
    r.FreeStrings();

    TMemoryStream old = StreamOf(ParaDimBytes(0, "No.5"));
    r.ReadStm(old);
    // The oldest form stores neither this block nor the arrows, so the values checked here and in
    // the loop are the reader's defaults.
    EXPECT_EQ(+r.nBlock8[0], 5000);
    EXPECT_EQ(+r.nBlock8[1], -10);
    EXPECT_EQ(+r.nBlock8[3], 10);
    for (const auto& a : r.Arrow) {
        EXPECT_EQ(+a.FdDist, 0.4);
        EXPECT_EQ(+a.lFlg, awTop);
        EXPECT_EQ(+a.FdWidth, 1.0);
    }
    EXPECT_STREQ(+r.lpStr[3], "D");
    r.FreeStrings();
    // RoundTrip ran these checks on form 2 only. The oldest form takes another way through the
    // reader, so it gets its own run.
    TruncationAndMutation(ParaDimBytes(0, "No.5"), [](TStream& s) {
        TBrelParaDim x;
        x.ReadStm(s);
        x.FreeStrings();
    });
}

TEST(FigureForms, CrossSectionMarkUpgrades) {
    ByteWriter g;
    g.i32(1).i32(2).i32(3).i32(4).f64(120);
    g.i32(1).i32(2).i32(3).i32(4).f64(2.5).zeros(8).i32(1).f64(0.5);
    // The old form's name from offset 68, running on without a terminator.
    const AnsiString name = ToAnsi("断面名称テスト断面名称テスト断面名称テスト");
    ASSERT_GT(name.size(), 32u);
    // 36 bytes of the name are laid down, more than the 31 the upgraded record may keep, so the
    // reader has to cut it.
    const size_t oldLen = 104 - 68;
    Bytes raw = g.bytes();
    // The fields above already fill 68 bytes: 24 in the first row and 44 in the second. The resize
    // holds the name's offset even if they change.
    raw.resize(68, 0);
    raw.insert(raw.end(), name.begin(), name.begin() + oldLen);
    ByteWriter tail;
    tail.zeros(32).i8(0).zeros(52).i32(9);
    raw.insert(raw.end(), tail.bytes().begin(), tail.bytes().end());
    ASSERT_EQ(raw.size(), 193u);

    TMemoryStream m = StreamOf(raw);
    TBrelDanmen d;
    d.ReadStm(m);
    // At most 31 bytes, never half a double-byte character: 15 characters.
    EXPECT_EQ(std::strlen(d.szName), 30u);
    EXPECT_EQ(AnsiString(d.szName), name.substr(0, 30));
    EXPECT_EQ(+d.Reserved[0], 0);
    EXPECT_EQ(+d.bArrow, 1);
    EXPECT_EQ(+d.Arrow[0].lFlg, awBoth);
    EXPECT_EQ(+d.Arrow[0].FdAngle, 30.0);
    EXPECT_EQ(+d.Arrow[1].FdDist, 0.1);
    EXPECT_EQ(+d.nDanMode, 9);
    EXPECT_EQ(+d.dSta, 120);

    // The old bytes cannot serve as the golden form, because the name is cut on reading. The
    // upgraded record is written first, and that form must then come back unchanged.
    const Bytes current = WriteToBytes(d);
    RoundTrip<TBrelDanmen>(current, kNoFree);
}

TEST(FigureForms, BSplineAndHatch) {
    ByteWriter g;
    g.i32(3).f64(0.5).i32(3);
    for (double d : {0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 2.0, 0.0, 0.0})
        g.f64(d);
    const auto freeNurbs = [](TBrelNurbs& x) { x.Free(); };
    RoundTrip<TBrelNurbs>(g.bytes(), freeNurbs);
    TMemoryStream m = StreamOf(g.bytes());
    TBrelNurbs n{};
    n.ReadStm(m);
    EXPECT_EQ(+n.nCtrl, 3);
    // The stored form ends with the three control points, so nPoint and the points behind lpPoint
    // are worked out while reading.
    EXPECT_GT(+n.nPoint, 2);
    EXPECT_EQ(n.lpPoint[0], TPointX(0, 0, 0));
    n.Free();

    ByteWriter bad;
    // The layout and size match the accepted form above. Apart from the zeroed coordinates, only
    // the leading integer differs, 11 in place of 3.
    bad.i32(11).f64(0.5).i32(3).zeros(72);
    TMemoryStream bm = StreamOf(bad.bytes());
    EXPECT_THROW(n.ReadStm(bm), EReadError);

    ByteWriter h;
    // An outline of one point, then a count of two further ones: the first has a single point and
    // the second is empty, which covers a zero count inside the list.
    h.i32(1).f64(0).f64(0).f64(0);
    h.i32(2);
    h.i32(1).f64(1).f64(1).f64(0);
    h.i32(0);
    RoundTrip<THatchSolid>(h.bytes(), [](THatchSolid& x) { x.Free(); });
}

TEST(FigureForms, UntypedFileForms) {
    const std::string dir = std::string(KEL_TEST_OUTPUT_DIR);
    std::filesystem::create_directories(dir);
    const std::string name = dir + "/untyped-forms.bin";
    {
        // The inner scope closes the file before it is opened again for reading.
        TFileStream f(name, fmCreate);
        TLine{1, 2, 3, 4, 5, 6}.Write(f);
        TPolyLine p;
        AllocPolyLine(p, 2);
        p.lpPoint[0] = TPointX(1, 1, 0);
        p.lpPoint[1] = TPointX(2, 2, 0);
        p.Write(f);
        FreePolyLine(p);
    }
    TFileStream f(name, fmOpenRead);
    TLine l;
    l.Read(f);
    EXPECT_EQ(+l.dZ2, 6);
    TPolyLine poly;
    // As with ReadPolygonStm, the first point is repeated after the last and the count stays 2.
    poly.ReadPolygon(f);
    ASSERT_EQ(poly.nN, 2);
    EXPECT_EQ(poly.lpPoint[2], TPointX(1, 1, 0));
    FreePolyLine(poly);
    // Reading past the end is the untyped file's input/output error.
    TRectX r;
    // The line and the polygon have used up the file, so the first field already fails. The error
    // type differs from the EReadError that ReadStm raises.
    EXPECT_THROW(r.Read(f), EInOutError);
}
