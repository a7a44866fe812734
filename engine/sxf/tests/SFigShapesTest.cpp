// Composite figures: stream form, lists and tables, placements, heights and
// the cubic curve table.
#include "engine/sxf/SFigShapes.h"

#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/BrelRenum.h"
#include "engine/drawing/FigureCopy.h"
#include "engine/raster/KelDibz.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace kel;

namespace {

// The colour, line type and width are fixed at 7, 1 and 1, so lines made here differ in layer and
// end points alone.
TLine_Struct Line(int32_t layer, double x1, double y1, double x2, double y2) {
    return TLine_Struct{layer, 7, 1, 1, x1, y1, x2, y2};
}

// Tests compare these bytes to decide whether two figures hold the same content, which also covers
// fields they do not look at one by one.
std::vector<uint8_t> Save(const TSFigShapes& f) {
    TMemoryStream m;
    f.SaveToStream(m);
    return m.Bytes();
}

// Writing leaves the position at the end, so it is set back to 0 before the read. The last check
// demands that the reader takes in the whole stream: a field it forgot would leave bytes over even
// if the figure looked right.
void Load(TSFigShapes& f, const std::vector<uint8_t>& bytes) {
    TMemoryStream m;
    m.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    m.SetPosition(0);
    f.LoadFromStream(m);
    EXPECT_EQ(m.Position(), m.Size());
}

// The name as it stands at the start of the stream.
std::string StreamName(const std::vector<uint8_t>& b) {
    // The name is a 4-byte length followed by that many bytes, with no terminator. For "fig" bytes
    // 0 to 3 hold 3 and bytes 4 to 6 the letters, so the stream must hold at least 4 + n bytes.
    uint32_t n;
    std::memcpy(&n, b.data(), 4);
    return std::string(reinterpret_cast<const char*>(b.data()) + 4, n);
}

// A figure of every kind of content: two lines (the second with heights),
// a polyline and an SFIG_LOCATE.
std::unique_ptr<TSFigShapes> Sample(const char* name, int32_t flag) {
    // Tests rely on the order and layers built here: indexes 0 and 1 are lines on layers 1 and 2,
    // index 2 a polyline on layer 3, index 3 a placement with layer -1. They read the figure after
    // these local records and arrays are gone, so they depend on AddShape having taken copies.
    auto f = std::make_unique<TSFigShapes>(AnsiString(name), flag);
    TLine_Struct l1 = Line(1, 0, 0, 10, 0), l2 = Line(2, 1, 1, 2, 2);
    f->AddShape("LINE", &l1, nullptr);
    f->AddShape("line", &l2, nullptr);
    FillShapeHeights(f->GetItems(1), 2, 3.5);
    double xs[] = {0, 1, 2}, ys[] = {5, 6, 7};
    // The fifth value is the point count and must match the length of xs and ys, here 3.
    TPolyline_Struct pl{3, 4, 1, 1, 3, 0, xs, ys};
    f->AddShape("POLYLINE", &pl, nullptr);
    TSfigloc_Struct loc{};
    loc.layer = -1;
    SetSxfText(loc.name, "part");
    loc.ratio_x = loc.ratio_y = 1;
    f->AddShape("SFIG_LOCATE", &loc, nullptr);
    f->Setcolor(3);
    f->SetCurveID(12);
    return f;
}

} // namespace

// The target starts with another name and flag, so the values checked after loading can only have
// come from the stream. Saving it again and comparing bytes then covers what the accessors do not
// show.
TEST(SFigShapes, SaveLoadSaveIsByteIdentical) {
    auto f = Sample("fig", 2);
    const std::vector<uint8_t> a = Save(*f);
    TSFigShapes g(AnsiString("other"), 0);
    Load(g, a);
    EXPECT_EQ(g.Count(), 4);
    EXPECT_EQ(std::string(g.Name().view()), "fig");
    EXPECT_EQ(g.Flg(), 2);
    EXPECT_EQ(g.color(), 3);
    EXPECT_EQ(g.CurveID(), 12);
    EXPECT_EQ(Save(g), a);
    // Kinds, HState bit 0 of the curve kinds and the heights came back.
    EXPECT_EQ(g.GetItems(1)->FType, fnLINE);
    // The mask keeps the two lowest bits. The line must give 1 (bit 0 set, bit 1 clear) and the
    // placement 2 (bit 0 clear, bit 1 set).
    EXPECT_EQ(g.GetItems(1)->HState & 3u, 1u);
    EXPECT_EQ(g.GetItems(3)->HState & 3u, 2u);
    ASSERT_EQ(g.GetItems(1)->HCount, 2);
    EXPECT_EQ(g.GetItems(1)->dHeights[1], 3.5);
    TSFigShapes h(AnsiString(""), 0);
    // The call copies from f into h: the argument is the target, which starts empty and must then
    // save to the same bytes as the source.
    f->AssignTo(h);
    EXPECT_EQ(Save(h), a);
}

// For a figure with the sheet flag the marker "_)SHEET(" is taken out of the name on saving and
// put back on loading: "A_)SHEET(" is stored as "A" and reads back whole.
TEST(SFigShapes, SheetSuffixStaysOutOfTheStream) {
    TSFigShapes sheet(AnsiString("A_)SHEET("), kSFigFlagSheet);
    const std::vector<uint8_t> a = Save(sheet);
    EXPECT_EQ(StreamName(a), "A");
    TSFigShapes back(AnsiString(""), 0);
    Load(back, a);
    EXPECT_EQ(std::string(back.Name().view()), "A_)SHEET(");
    // The marker is found in lower case and in the middle of a name too. Cutting the eight
    // characters "_)sheet(" out of "B_)sheet(C" leaves "BC".
    TSFigShapes lower(AnsiString("B_)sheet(C"), kSFigFlagSheet);
    EXPECT_EQ(StreamName(Save(lower)), "BC");
    // The flag decides, not the name: the same text on a curve figure is stored unchanged.
    TSFigShapes curve(AnsiString("A_)SHEET("), kSFigFlagCurve);
    EXPECT_EQ(StreamName(Save(curve)), "A_)SHEET(");
}

TEST(SFigShapes, DeletedShapesAndForeignLayersAreNotWritten) {
    TPlotCtl* p = NewPlotCtl();
    auto* layer = static_cast<TSetLayer*>(BrelAllocMem(sizeof(TSetLayer)));
    layer->nNo = 1;
    // Slot 1 is the one layer this test defines, so the sample's layers 2 and 3 count as undefined
    // once the figure refers to this drawing.
    p->lpLayer[1] = layer;
    auto f = Sample("fig", 2); // layers 1, 2, 3 and the placement's -1
    f->GetItems(0)->DeleteFlg = true;
    TSFigShapes g(AnsiString(""), 0);
    // With no drawing set, the layers are not looked at and the delete flag alone counts: four
    // shapes less one leave three.
    Load(g, Save(*f));
    EXPECT_EQ(g.Count(), 3);
    f->SetRefPlotCtl(p);
    Load(g, Save(*f));
    // Line on layer 1 deleted, line on 2 and polyline on 3 undefined: only
    // the placement with layer -1 is left.
    ASSERT_EQ(g.Count(), 1);
    EXPECT_EQ(g.GetItems(0)->FType, fnSFIG_LOCATE);
    f->GetItems(0)->DeleteFlg = false;
    // The line on layer 1 is back, beside the placement. The target figure is loaded three times
    // and holds 3, 1 and then 2 shapes, so a load replaces the content and does not add to it.
    Load(g, Save(*f));
    EXPECT_EQ(g.Count(), 2);
    DeletePlotCtl(p);
}

// The stream is first loaded unspoiled as a control, so that a lost raster in the second load can
// only come from the bytes overwritten in between.
TEST(SFigShapes, ABrokenRasterBlockLeavesTheShapeWithoutRaster) {
    TSFigShapes f(AnsiString("r"), 2);
    double xs[] = {0, 1, 2}, ys[] = {0, 0, 1};
    TPolyline_Struct pl{0, 1, 1, 1, 3, 0, xs, ys};
    f.AddShape("POLYLINE", &pl, nullptr);
    TSFigShape* s = f.GetItems(0);
    s->IsRaster = true;
    s->Dibz = new TKelDibz();
    s->Dibz->OrgDib() = TKelDib(4, 2, 8);
    // A second shape after the raster shows whether the reader finds its place again behind a
    // broken block.
    TLine_Struct l = Line(0, 1, 2, 3, 4);
    f.AddShape("LINE", &l, nullptr);
    std::vector<uint8_t> a = Save(f);
    TSFigShapes good(AnsiString(""), 0);
    Load(good, a);
    ASSERT_TRUE(good.GetItems(0)->IsRaster);
    EXPECT_EQ(good.GetItems(0)->Dibz->OrgWidth(), 4);
    EXPECT_EQ(Save(good), a);
    // Spoil the raster's content inside its block (the block starts after
    // the polyline feature and the raster flag).
    TMemoryStream m;
    // Writing the same polyline feature to a stream of its own gives its length, which the offset
    // of the raster block depends on.
    WriteSxfFeature(m, "POLYLINE", &pl);
    const size_t head = 4 + 1 + 4 + 1 + 8 + 20 + 4; // name "r", flag, cont, height, 5 Int32, count
    // The head is 42 bytes: 4 + 1 for the name, 4, 1, 8, 20 and 4 for the rest. The feature's
    // length and one byte of raster flag bring the offset to the start of the block.
    const size_t block = head + size_t(m.Size()) + 1;
    // The first four bytes of the block stay as they were and the next 20 become 0xFF. The spoiled
    // part is the content, and the reader must still be able to step over the block.
    for (size_t i = block + 4; i < block + 24 && i < a.size(); ++i)
        a[i] = 0xFF;
    TSFigShapes bad(AnsiString(""), 0);
    Load(bad, a);
    ASSERT_EQ(bad.Count(), 2);
    EXPECT_FALSE(bad.GetItems(0)->IsRaster);
    EXPECT_EQ(bad.GetItems(0)->Dibz, nullptr);
    EXPECT_EQ(bad.GetItems(1)->FType, fnLINE);
    // The last field of the line is right, so reading went on at the correct byte after the raster
    // was dropped. Load has also checked that nothing was left over.
    EXPECT_EQ(static_cast<TLine_Struct*>(bad.GetItems(1)->lpStruct)->end_y, 4);
}

// Cut at every length and with hostile counts, a stream gives an error and
// an empty figure, never part of the shapes.
TEST(SFigShapes, HostileStreamsLeaveTheFigureEmpty) {
    auto f = Sample("fig", 2);
    const std::vector<uint8_t> a = Save(*f);
    // The loop tries lengths 0 to size - 1; the full length is left out because that stream is
    // valid.
    for (size_t cut = 0; cut < a.size(); ++cut) {
        TSFigShapes g(AnsiString("x"), 0);
        // The figure holds a line before the failed load, so a count of 0 shows that old content
        // is dropped as well as the shapes read before the cut.
        TLine_Struct l = Line(0, 0, 0, 1, 1);
        g.AddShape("LINE", &l, nullptr);
        TMemoryStream m;
        m.WriteBuffer(a.data(), int64_t(cut));
        m.SetPosition(0);
        EXPECT_THROW(g.LoadFromStream(m), EReadError) << cut;
        EXPECT_EQ(g.Count(), 0) << cut;
    }
    // Offset of the shape count for the three-letter name "fig": 4 + 3 + 4 + 1 + 8 + 20 = 40.
    const size_t countAt = 4 + 3 + 4 + 1 + 8 + 20;
    // The stream holds four shapes. -1 is negative, 5 runs past the end on the fifth shape, and 1
    // << 30 must fail with a read error as well and not with a failed allocation.
    for (int32_t n : {-1, 5, 1 << 30}) {
        std::vector<uint8_t> b = a;
        std::memcpy(b.data() + countAt, &n, 4);
        TSFigShapes g(AnsiString(""), 0);
        TMemoryStream m;
        m.WriteBuffer(b.data(), int64_t(b.size()));
        m.SetPosition(0);
        EXPECT_THROW(g.LoadFromStream(m), EReadError) << n;
        EXPECT_EQ(g.Count(), 0);
    }
}

// A shape added by name keeps the name as written and the kind the name
// gives in any case; names of no kind, however long, add nothing.
TEST(SFigShapes, AddedShapesKeepTheirNameAndItsKind) {
    TLine_Struct l = Line(1, 0, 0, 10, 0);
    double xs[] = {0, 1}, ys[] = {5, 6};
    TPolyline_Struct pl{3, 4, 1, 1, 2, 0, xs, ys};
    TSfigloc_Struct loc{};
    loc.ratio_x = loc.ratio_y = 1;
    const struct {
        const char* Name;
        const void* Record;
        TFeatureType Kind;
    } cases[] = {{"LINE", &l, fnLINE},
                 {"line", &l, fnLINE},
                 {"Line", &l, fnLINE},
                 {"polyLINE", &pl, fnPOLYLINE},
                 {"SFIG_LOCATE", &loc, fnSFIG_LOCATE}};
    TSFigShapes f(AnsiString("f"), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // AddShape gives the index of the new shape, or -1 when the name has no kind.
        const int32_t k = f.AddShape(c.Name, c.Record, nullptr);
        ASSERT_GE(k, 0);
        EXPECT_EQ(f.GetItems(k)->FType, c.Kind);
        EXPECT_EQ(f.GetItems(k)->FType, SxfFeatureNameToType(c.Name));
        EXPECT_EQ(std::string(f.GetItems(k)->FeatureName), c.Name);
    }
    EXPECT_EQ(f.AddShape("CURVE", &l, nullptr), -1);
    EXPECT_EQ(f.AddShape(std::string(300, 'L'), &l, nullptr), -1);
    // The long run of spaces must not be trimmed or cut off, which would leave a valid "LINE".
    EXPECT_EQ(f.AddShape("LINE" + std::string(300, ' '), &l, nullptr), -1);
    // Five shapes went in from the table, so the three refused names left the list untouched.
    EXPECT_EQ(f.Count(), 5);
}

TEST(SFigShapes, ShapesOfUnknownKindsAreDropped) {
    TMemoryStream m;
    // The stream is built by hand because AddShape refuses names of unknown kinds. The order is
    // name, flag, contour byte, contour height, five Int32 and the shape count; each shape is a
    // feature, raster flag, HState, height count and heights.
    WriteString(m, AnsiString("f"));
    WriteValue(m, int32_t(2));
    WriteValue(m, uint8_t(0));
    WriteValue(m, 0.0);
    for (int i = 0; i < 5; ++i)
        WriteValue(m, int32_t(0));
    WriteValue(m, int32_t(2));
    WriteSxfFeature(m, "CURVE", nullptr); // the name only
    // The fields behind the unknown feature still have to be there and be read, or the circle that
    // follows would be read from the wrong byte.
    WriteValue(m, uint8_t(0));
    WriteValue(m, uint32_t(0));
    WriteValue(m, int32_t(0));
    TCircle_Struct c{0, 1, 1, 1, 5, 6, 2};
    WriteSxfFeature(m, "CIRCLE", &c);
    WriteValue(m, uint8_t(0));
    WriteValue(m, uint32_t(2)); // bit 0 is set on reading for a curve kind
    WriteValue(m, int32_t(1));
    WriteValue(m, 9.0);
    m.SetPosition(0);
    TSFigShapes f(AnsiString(""), 0);
    f.LoadFromStream(m);
    ASSERT_EQ(f.Count(), 1);
    EXPECT_EQ(f.GetItems(0)->FType, fnCIRCLE);
    // The stored state 2 with bit 0 added gives 3.
    EXPECT_EQ(f.GetItems(0)->HState, 3u);
    EXPECT_EQ(f.GetItems(0)->dHeights[0], 9.0);
}

// The prefix matches in any case and needs "$$" on both sides. What follows is read as the height,
// and "x" gives 0. In the ATRU form the field before the height decides: with "other" there the
// name is no contour and the height stays 0.
TEST(SFigShapes, ContourNames) {
    struct {
        const char* name;
        bool cont;
        double h;
    } cases[] = {
        {"$$CONTOUR$$12.5", true, 12.5},
        {"$$contour$$x", true, 0},
        {"$$ATRU$$a$$b$$\x93\x99\x8d\x82\x90\xfc$$3", true, 3},
        {"$$ATRU$$a$$b$$other$$3", false, 0},
        {"CONTOUR$$12.5", false, 0},
        {"$$CONTOUR", false, 0},
    };
    for (auto& c : cases) {
        TSFigShapes f(AnsiString(c.name), 2);
        EXPECT_EQ(f.IsCont(), c.cont) << c.name;
        EXPECT_EQ(f.dContH(), c.h) << c.name;
    }
}

// Shapes pass from a to b to c, and OrgShape in c must name the shape in a rather than the copy in
// between. The link is therefore one step long however often a shape is copied.
TEST(SFigShapes, CopiesPointAtTheFirstShapeOfTheirChain) {
    TSFigShapes a(AnsiString("a"), 2), b(AnsiString("b"), 2), c(AnsiString("c"), 2);
    TLine_Struct l = Line(0, 0, 0, 1, 1);
    a.AddShape("LINE", &l, nullptr);
    TSFigShape* stored = a.GetItems(0);
    stored->LocList = {4};
    FillShapeHeights(stored, 2, 1.5);
    b.AddShape(stored);
    TSFigShape* copy1 = b.GetItems(0);
    EXPECT_EQ(copy1->OrgShape, stored);
    // Record and heights must be separate memory, or changing or freeing one shape would reach
    // into the other.
    EXPECT_NE(copy1->lpStruct, stored->lpStruct);
    EXPECT_NE(copy1->dHeights, stored->dHeights);
    EXPECT_EQ(copy1->dHeights[1], 1.5);
    EXPECT_EQ(copy1->LocList, std::vector<int32_t>{4});
    c.AddShape(copy1);
    EXPECT_EQ(c.GetItems(0)->OrgShape, stored);
    // A source given with a named shape is followed back in the same way: copy1 is passed and
    // stored is kept.
    c.AddShape("LINE", &l, copy1);
    EXPECT_EQ(c.GetItems(1)->OrgShape, stored);
    c.Add(stored); // forced: keeps the given shape's own (null) source
    EXPECT_EQ(c.GetItems(2)->OrgShape, nullptr);
    EXPECT_EQ(c.AddShape("CURVE", &l, nullptr), -1);
}

// Figures are found by name and curves by number. Names match exactly in IndexOf, while
// RenameSfigLocate takes "PART" for a placement written as "Part".
TEST(SFigShapes, ListTablesAndRenames) {
    TSFigShapesList list;
    list.AddShapes(AnsiString("sheet"), kSFigFlagSheet);
    const int32_t curve = list.AddShapes(AnsiString("c"), kSFigFlagCurve);
    list.GetItems(curve)->SetCurveID(7);
    const int32_t fig = list.AddShapes(AnsiString("part"), 2);
    // Lookups answer from the tables built here, so the curve's number has to be set before this
    // call.
    list.MakeTable();
    EXPECT_EQ(list.IndexOf(AnsiString("part")), fig);
    EXPECT_EQ(list.IndexOf(AnsiString("PART")), -1);
    EXPECT_EQ(list.IndexOf(AnsiString("c")), -1); // curves only by number
    EXPECT_EQ(list.IndexOf_Curve(7), curve);
    EXPECT_EQ(list.IndexOf_Curve(8), -1);

    TSfigloc_Struct loc{};
    SetSxfText(loc.name, "Part");
    list.GetItems(0)->AddShape("SFIG_LOCATE", &loc, nullptr);
    list.RenameSfigLocate(AnsiString("PART"), AnsiString("renamed"));
    auto* placed = static_cast<TSfigloc_Struct*>(list.GetItems(0)->GetItems(0)->lpStruct);
    EXPECT_STREQ(placed->name, "renamed");
    // "renamed" has seven letters, so byte 7 is the terminator. Byte 8 is checked to show that the
    // buffer is zero beyond it too.
    EXPECT_EQ(placed->name[8], 0);

    int32_t inner[] = {7, 3, 7};
    TFillArea_Style_Colour_Struct fill{0, 4, 7, 3, inner};
    list.GetItems(fig)->AddShape("FILL_AREA_STYLE_COLOUR", &fill, nullptr);
    // The number 7 has to change in three places: the outer contour, both matching entries of the
    // inner list ({7, 3, 7} becomes {9, 3, 9}) and the curve itself. The 3 stays.
    list.RenumberCurveID(7, 9);
    auto* f = static_cast<TFillArea_Style_Colour_Struct*>(list.GetItems(fig)->GetItems(0)->lpStruct);
    EXPECT_EQ(f->out_id, 9);
    EXPECT_EQ(std::vector<int32_t>(f->in_id, f->in_id + 3), (std::vector<int32_t>{9, 3, 9}));
    EXPECT_EQ(list.GetItems(curve)->CurveID(), 9);
    EXPECT_EQ(list.IndexOf_Curve(7), curve); // the table is not changed
}

// An object given back is emptied and stays with the list, which is why its count can still be
// read. The next request returns the same pointer under the new name.
TEST(SFigShapes, PoolsKeepObjectsForReuse) {
    TSFigShapesList list;
    TSFigShapes* a = list.UseSFigShapes(AnsiString("SFIG"));
    EXPECT_EQ(a->Flg(), kSFigFlagPooled);
    TLine_Struct l = Line(0, 0, 0, 1, 1);
    a->AddShape("LINE", &l, nullptr);
    list.UnusedSFigShapes(a);
    EXPECT_EQ(a->Count(), 0);
    EXPECT_EQ(list.UseSFigShapes(AnsiString("HATCH")), a);
    EXPECT_EQ(std::string(a->Name().view()), "HATCH");
    list.UnusedSFigShapes(a);
    TMakePolyline* p = list.UseMakePolyline();
    p->AddPoint(1, 2, 0);
    list.UnusedMakePolyline(p);
    EXPECT_EQ(p->Count(), 0);
    EXPECT_EQ(list.UseMakePolyline(), p);
    list.UnusedMakePolyline(p);
}

TEST(SFigShapes, PlacementsAreDeduplicated) {
    TSFigLocList l;
    const TBrel_Sfigloc_Struct a{1, 2, 30, 1, 1}, b{1, 2, 30, 1, 2};
    EXPECT_EQ(l.GetLocParamNo(a), 0);
    EXPECT_EQ(l.GetLocParamNo(a), 0);
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l.GetLocParamNo(b), 1);
    EXPECT_EQ(l.GetLocParam(1)->ratio_y, 2);
    EXPECT_EQ(l.GetLocParam(2), nullptr);
    // Placements whose words XOR to the same hash stay apart.
    TBrel_Sfigloc_Struct c{}, d{};
    // The ten words cover the 40 bytes of a placement. 1 XOR 2 and 2 XOR 1 both give 3, so a
    // lookup that stopped at the hash would take the two for one.
    uint32_t w[10] = {1, 2}, v[10] = {2, 1};
    std::memcpy(&c, w, 40);
    std::memcpy(&d, v, 40);
    EXPECT_NE(l.GetLocParamNo(c), l.GetLocParamNo(d));

    TPlotCtl* p = NewPlotCtl();
    EXPECT_EQ(GetSfigLocParam(p, 0), nullptr);
    EXPECT_EQ(RegisterSfigLocParam(p, a), 0);
    EXPECT_EQ(RegisterSfigLocParam(p, b), 1);
    EXPECT_EQ(RegisterSfigLocParam(p, a), 0);
    EXPECT_EQ(GetSfigLocParam(p, 1)->ratio_y, 2);
    ClearSfigLocParams(p);
    EXPECT_EQ(GetSfigLocParam(p, 0), nullptr);
    RegisterSfigLocParam(p, a);
    DeletePlotCtl(p); // the table goes with the drawing
}

// The heights change in steps: {2, 2, 2} grows to {2, 2, 2, 0, 0}, scaling the first two gives
// {20, 20, 2, 0, 0}, and the forced copy gives {7, 8, 2, 0, 0}.
TEST(SFigShapes, Heights) {
    TSFigShapes f(AnsiString("h"), 2);
    double xs[] = {0, 1, 2, 3, 4}, ys[] = {0, 0, 0, 0, 0};
    TPolyline_Struct pl{0, 1, 1, 1, 5, 0, xs, ys};
    f.AddShape("POLYLINE", &pl, nullptr);
    TSFigShape* s = f.GetItems(0);
    FillShapeHeights(s, 3, 2.0);
    SetShapeHeightCount(s, 1); // never shrinks
    EXPECT_EQ(s->HCount, 3);
    SetShapeHeightCount(s, 5);
    EXPECT_EQ(std::vector<double>(s->dHeights, s->dHeights + 5), (std::vector<double>{2, 2, 2, 0, 0}));
    ApplyShapeHeights(s, 2, [](double z) { return z * 10; });
    EXPECT_EQ(s->dHeights[1], 20);
    EXPECT_EQ(s->dHeights[2], 2);
    const double v[] = {7, 8};
    // With false as the last argument the heights already present win; with true the given ones
    // replace them.
    SetShapeHeightsFrom(s, 2, v, false);
    EXPECT_EQ(s->dHeights[0], 20);
    SetShapeHeightsFrom(s, 2, v, true);
    EXPECT_EQ(s->dHeights[1], 8);
    int32_t n;
    std::vector<double> got;
    bool has;
    GetShapeHeights(s, n, got, has);
    EXPECT_EQ(n, 5);
    EXPECT_TRUE(has);
    EXPECT_EQ(got, (std::vector<double>{7, 8, 2, 0, 0}));

    // Points stored as (y, x) with their Z as heights; the polyline takes
    // the new count.
    const TPointX pts[] = {{1, 2, 3}, {4, 5, 6}};
    // The fourth argument stores Z as heights and the fifth swaps the coordinates: (1, 2, 3)
    // becomes x = 2, y = 1 with height 3.
    SetSFigShapePoints(s, 2, pts, true, true);
    auto* r = static_cast<TPolyline_Struct*>(s->lpStruct);
    EXPECT_EQ(r->number, 2);
    EXPECT_EQ(r->x[0], 2);
    EXPECT_EQ(r->y[0], 1);
    EXPECT_EQ(r->x[1], 5);
    EXPECT_EQ(s->dHeights[1], 6);
    TText_Struct t{};
    f.AddShape("TEXT", &t, nullptr);
    SetSFigShapePoints(f.GetItems(1), 1, pts, true, false);
    // Without the swap the text keeps x = 1 and still gets one height. The unary plus hands
    // EXPECT_EQ a value instead of a reference into the record.
    EXPECT_EQ(+static_cast<TText_Struct*>(f.GetItems(1)->lpStruct)->text_x, 1);
    EXPECT_EQ(f.GetItems(1)->HCount, 1);
}

TEST(SFigShapes, FigureHeights) {
    TLine line{1, 2, 3, 4, 5, 6};
    THeader h{};
    h.nType = BREL_LINE;
    h.lpData = &line;
    EXPECT_EQ(GetHeaderHeights(&h, 0), (std::vector<double>{3, 6}));
    SetHeaderHeights(&h, 0, {7, 8});
    EXPECT_EQ(line.dZ1, 7);
    EXPECT_EQ(line.dZ2, 8);
    const TPointX pts[] = {{10, 20, 0}, {30, 40, 0}};
    SetHeaderPoints(&h, 2, pts);
    // The points carry Z = 0, yet the heights 7 and 8 set before must survive: only X and Y are
    // taken.
    EXPECT_EQ(line.dX1, 10);
    EXPECT_EQ(line.dY2, 40);
    EXPECT_EQ(line.dZ2, 8);
    h.nType = BREL_SXFTEXT;
    EXPECT_EQ(GetHeaderHeights(&h, 0), std::vector<double>{0});
    h.nType = BREL_ORVLINE2R;
    EXPECT_TRUE(GetHeaderHeights(&h, 0).empty());
}

TEST(SFigShapes, CubicCurveTable) {
    // The division is shared state, not part of a curve, so the test puts back 20 at its end.
    // Neither 3 nor 30 takes hold here, while 5 does.
    SetSplineDivision(3);
    EXPECT_EQ(GetSplineDivision(), 20);
    SetSplineDivision(30);
    EXPECT_EQ(GetSplineDivision(), 20);
    SetSplineDivision(5);
    EXPECT_EQ(GetSplineDivision(), 5);
    // Row 1 of 5: t = 0.2, weights 0.512, 0.384, 0.096, 0.008.
    const double x[] = {0, 1, 2, 10}, y[] = {0, 5, 5, 0};
    double px, py;
    SplinePointAt(1, x, y, px, py);
    // The x weights give 0 * 0.512 + 1 * 0.384 + 2 * 0.096 + 10 * 0.008 = 0.656; y gives 5 * 0.48
    // = 2.4.
    EXPECT_NEAR(px, 0.384 + 0.192 + 0.08, 1e-12);
    EXPECT_NEAR(py, 5 * (0.384 + 0.096), 1e-12);
    SplinePoint(1.0, x, y, px, py);
    EXPECT_EQ(px, 10);
    EXPECT_EQ(py, 0);
    SetSplineDivision(20);
}

// Copies of composite-figure figures (merging, undo) are whole objects of
// their own.
TEST(SFigShapes, FigureDataCopiesAreDeep) {
    auto f = Sample("fig", 2);
    void* copy = CopyFigureData(BREL_SFIGSHAPES, f.get());
    ASSERT_NE(copy, nullptr);
    auto* c = static_cast<TSFigShapes*>(copy);
    EXPECT_EQ(Save(*c), Save(*f));
    EXPECT_NE(c->GetItems(0)->lpStruct, f->GetItems(0)->lpStruct);
    // The copy is held as a plain void pointer, so it has to be freed by figure kind for the right
    // destructor to run.
    FreeFigureData(BREL_SFIGSHAPES, copy);
}

// Merging renumbers the tables the shapes' records name: layers, line
// types of every hatch family, fonts of texts and dimensions.
TEST(SFigShapes, MergeRenumbersTheRecordsTables) {
    TSFigShapes* f = new TSFigShapes(AnsiString("part"), 2);
    const TLine_Struct line{3, 7, 2, 1, 0, 0, 1, 1};
    f->AddShape("LINE", &line, nullptr);
    TFillArea_Style_Hatching_Struct h{};
    h.layer = 3;
    h.hatch_number = 2;
    // Two families are in use. Type 2 is mapped to 20, type 5 has no entry and stays, and the 2 in
    // the third slot is there to catch a loop over all slots.
    h.hatch_type[0] = 2;
    h.hatch_type[1] = 5;
    h.hatch_type[2] = 2;
    f->AddShape("FILL_AREA_STYLE_HATCHING", &h, nullptr);
    TRadiusDim_Struct d{};
    d.layer = 4;
    d.type = 2;
    d.font = 6;
    d.flg = 1;
    f->AddShape("RADIUS_DIMENSION", &d, nullptr);
    TSfigloc_Struct loc{};
    loc.layer = -1;
    f->AddShape("SFIG_LOCATE", &loc, nullptr);
    THeader fig{};
    fig.nType = BREL_SFIGSHAPES;
    fig.lpData = f;
    auto renum = std::make_unique<TEnumRenum>();
    renum->Init();
    // Each entry gives a kind of table, the old number and the new one. Numbers without an entry,
    // such as layer 4 and the placement's -1, must stay as they are.
    renum->Add(TRefKind::Layer, 3, 30);
    renum->Add(TRefKind::Line, 2, 20);
    renum->Add(TRefKind::Text, 6, 60);
    renum->RenumberHeader(fig);
    EXPECT_EQ(static_cast<const TLine_Struct*>(f->GetItems(0)->lpStruct)->layer, 30);
    EXPECT_EQ(static_cast<const TLine_Struct*>(f->GetItems(0)->lpStruct)->type, 20);
    const auto* hh = static_cast<const TFillArea_Style_Hatching_Struct*>(f->GetItems(1)->lpStruct);
    EXPECT_EQ(hh->layer, 30);
    EXPECT_EQ(hh->hatch_type[0], 20);
    EXPECT_EQ(hh->hatch_type[1], 5);
    EXPECT_EQ(hh->hatch_type[2], 2) << "beyond the family count";
    const auto* dd = static_cast<const TRadiusDim_Struct*>(f->GetItems(2)->lpStruct);
    EXPECT_EQ(dd->layer, 4);
    EXPECT_EQ(dd->type, 20);
    EXPECT_EQ(dd->font, 60);
    EXPECT_EQ(static_cast<const TSfigloc_Struct*>(f->GetItems(3)->lpStruct)->layer, -1);
    FreeFigureData(BREL_SFIGSHAPES, f);
}
