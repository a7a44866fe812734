// The field lists of the DWG objects read back what they write, in every
// release: a record written, read into a fresh record and written again
// gives the same bits, the reader takes exactly the bits written, and the
// DXF groups of the record read are those of the record written. A field
// read under a condition the writer does not share, or in another order,
// fails here.
#include "platform/dwgfile/DwgFields.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace kel::dwgfile::fields {
namespace {

using bits::TBitReader;
using bits::TBitWriter;
using bits::TVersion;

// The numbers run without the AC of the release names. 1012 is among them although WriteDwg writes
// no AC1012, so a field list is held to that release too.
const int kReleases[] = {1012, 1014, 1015, 1018, 1021, 1024, 1027, 1032};

// The bits of a record's data part (from AC1021 with its string stream).
template <class F> TBitWriter Written(F f, TVersion v) {
    // f comes by value because Data on a writer may derive flags into the record; the caller's
    // record stays as it was.
    TBitWriter w, strings;
    // Data gets nothing but the writer, so what depends on the release has to come from v. Both
    // streams need it before Data runs.
    w.v = strings.v = v;
    // ReadBack and the scratch writer of ExpectRoundTrip set this by the same rule. Keep the three
    // alike, or writing and reading no longer follow the same form.
    w.whole = !v.R2000();
    if (v.R2007())
        w.strings = &strings;
    f.Data(w);
    // Joined after Data, when the last string has been put; ReadBack finds the strings again from
    // the end of the bits.
    if (v.R2007())
        w.EndStrings(strings);
    return w;
}

// The record read back from the bits of f; where the data part ends. All
// the bits are read unless the reader is meant to stop short.
template <class F> F ReadBack(const TBitWriter& w, TVersion v, F f, size_t* end, bool all = true) {
    // Both readers start on the same bytes. The size given here is in bytes, while w.bit and *end
    // count bits, so the padding of the last byte is no part of the data.
    TBitReader r(w.buf.data(), w.buf.size(), "test"), strings(w.buf.data(), w.buf.size(), "test");
    r.v = strings.v = v;
    r.whole = !v.R2000();
    *end = w.bit;
    // Up to AC1018 the data ends at the last bit written. From AC1021 the strings lie behind it,
    // and StringStream gives the end of the data before them.
    if (v.R2007())
        *end = bits::StringStream(r, strings, w.bit);
    f.Data(r);
    // Without all only this check of the position falls away; the record is still returned and its
    // bits are still compared by ExpectSameBits.
    if (all) {
        EXPECT_EQ(r.Pos(), *end) << "bits left unread or read beyond the data";
    }
    return f;
}

// The record is read into blank, not into a copy of f, so a value the reader misses is not there
// by chance. What the bits do not tell, such as the kind of a dimension or arc = true, has to be
// set in blank by the caller. A value lost already in the first writing can give equal bits twice;
// the groups compared in ExpectRoundTrip are there for that.
template <class F> void ExpectSameBits(const F& f, TVersion v, F blank = {}, bool all = true) {
    SCOPED_TRACE(typeid(F).name());
    const TBitWriter first = Written(f, v);
    size_t end = 0;
    const F back = ReadBack(first, v, blank, &end, all);
    const TBitWriter second = Written(back, v);
    // The count of bits is compared besides the bytes: 9 bits and 12 bits both fill two bytes, and
    // zero bits at the end would not show in the buffer.
    EXPECT_EQ(first.bit, second.bit);
    EXPECT_EQ(first.buf, second.buf);
}

// An entity's groups as a text, for comparing.
std::string Groups(const TEntity& e) {
    // The order of the groups counts, since equal groups in another order give another text. Only
    // the body is looked at, not the layer, the colour or the children.
    std::string s;
    for (const TGroup& g : e.body)
        s += std::to_string(g.code) + "=" + g.Text() + " ";
    return s;
}

// Written from its groups, read back: the same bits and the same groups.
template <class F> void ExpectRoundTrip(const F& f, TVersion v, F blank = {}) {
    ExpectSameBits(f, v, blank);
    size_t end = 0;
    // Read a second time because ExpectSameBits keeps the record it read to itself.
    const F back = ReadBack(Written(f, v), v, blank, &end);
    TEntity a, b;
    F written = f;
    // The groups of what was written are those of the record after its
    // own write (a writer derives flags from the values).
    TBitWriter scratch;
    // The bits of scratch are thrown away; what matters is the change Data makes in written.
    // Written() cannot serve here, as it changes only its own copy. The settings are those of
    // Written(), so that the same branches run.
    scratch.v = v;
    scratch.whole = !v.R2000();
    // Declared outside the condition because scratch points to it while Data runs. EndStrings is
    // not needed, as nobody reads these bits.
    TBitWriter strings;
    if (v.R2007())
        scratch.strings = &strings;
    written.Data(scratch);
    written.Put(a);
    back.Put(b);
    EXPECT_EQ(Groups(a), Groups(b));
}

TEntity Ent(std::vector<TGroup> body) {
    TEntity e;
    e.body = std::move(body);
    return e;
}

// f carries what must be set before the groups are taken, such as arc = true. This calls Take
// without a release; the text records below need one and are filled by hand.
template <class F> F From(std::vector<TGroup> body, F f = {}) {
    const TEntity e = Ent(std::move(body));
    f.Take(TGroups(e));
    return f;
}

TEST(DwgFields, EntitiesReadBackWhatTheyWrite) {
    for (const int rel : kReleases) {
        const TVersion v{rel};
        SCOPED_TRACE(rel);
        // The ends of the first line share y = 2 and differ in z. The second line leaves out both
        // z and has the normal 0,1,0. Equal, missing and unusual values are thus all met.
        ExpectRoundTrip(From<TLineFields>(
                            {{10, "1.5"}, {20, "2"}, {30, "3"}, {11, "4"}, {21, "2"}, {31, "0"}, {39, "2"}}),
                        v);
        ExpectRoundTrip(From<TLineFields>(
                            {{10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}, {210, "0"}, {220, "1"}, {230, "0"}}),
                        v);
        ExpectRoundTrip(From<TPointFields>({{10, "1"}, {20, "2"}, {30, "3"}, {39, "0.5"}}), v);
        ExpectRoundTrip(
            From({{10, "1"}, {20, "2"}, {40, "3"}, {50, "30"}, {51, "300"}}, TCircleFields{.arc = true}), v,
            TCircleFields{.arc = true});
        ExpectRoundTrip(
            From<TEllipseFields>({{10, "1"}, {20, "2"}, {11, "5"}, {21, "0"}, {40, "0.5"}, {41, "1"}}), v);
        ExpectRoundTrip(From<TRayFields>({{10, "1"}, {20, "2"}, {11, "0.6"}, {21, "0.8"}}), v);
        TFace3dFields face = From<TFace3dFields>(
            {{10, "0"}, {11, "1"}, {12, "1"}, {21, "1"}, {13, "0"}, {23, "1"}, {33, "2"}});
        ExpectRoundTrip(face, v);
        // 5 is 1 + 4, the first and the third edge invisible. The round before had no group 70, so
        // both a face without hidden edges and one with them are tried.
        face.invisible = 5;
        ExpectRoundTrip(face, v);
        ExpectRoundTrip(
            From<TSolidFields>(
                {{10, "0"}, {30, "1"}, {11, "1"}, {31, "1"}, {12, "0"}, {22, "1"}, {32, "1"}, {39, "2"}}),
            v);
        // An x scale of 1 can be stored in a shorter form than another one, so both are tried,
        // beside a y scale that differs from it.
        for (const char* sx : {"1", "2"})
            ExpectRoundTrip(From<TInsertFields>({{10, "1"}, {41, sx}, {42, "3"}, {43, "1"}, {50, "45"}}), v);
        TInsertFields minsert = From<TInsertFields>({{10, "1"}, {50, "45"}});
        minsert.kind = TKind::Minsert;
        minsert.columns = 3;
        minsert.rows = 2;
        minsert.columnSpacing = 10;
        minsert.rowSpacing = 5;
        ExpectRoundTrip(minsert, v, TInsertFields{.kind = TKind::Minsert});
        // The first text has only what it needs, the second also rotation, width factor and
        // alignment. Its characters are not ASCII: they go through the data part up to AC1018 and
        // through the string stream from AC1021.
        for (const std::vector<TGroup>& g :
             std::vector<std::vector<TGroup>>{{{10, "1"}, {20, "2"}, {30, "0"}, {40, "2.5"}, {1, "ABC"}},
                                              {{10, "1"},
                                               {20, "2"},
                                               {30, "3"},
                                               {40, "2.5"},
                                               {1, "文字"},
                                               {50, "30"},
                                               {41, "0.8"},
                                               {72, "1"},
                                               {73, "2"},
                                               {11, "5"},
                                               {21, "6"}}}) {
            TTextFields text;
            text.Take(TGroups(Ent(g)), v);
            ExpectRoundTrip(text, v);
        }
        TTextFields attdef;
        attdef.kind = TKind::Attdef;
        attdef.Take(TGroups(Ent({{10, "1"}, {40, "2"}, {1, "value"}})), v);
        attdef.tag = "TAG";
        attdef.prompt = "prompt";
        attdef.attributeFlags = 2;
        ExpectRoundTrip(attdef, v, TTextFields{.kind = TKind::Attdef});
        ExpectRoundTrip(From<TLwpolylineFields>({{90, "3"},
                                                 {70, "1"},
                                                 {43, "0.5"},
                                                 {38, "2"},
                                                 {10, "0"},
                                                 {20, "0"},
                                                 {10, "5"},
                                                 {20, "0.25"},
                                                 {10, "5"},
                                                 {20, "5"}}),
                        v);
        TLwpolylineFields lw = From<TLwpolylineFields>({{10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}});
        // The flags say which fields follow: 2 the thickness, 16 the bulges, 32 the widths. They
        // are added to those Take has set. A value set without its flag would not be written, and
        // the counts have to match the lists, here two for two points.
        lw.flags |= 16 | 32 | 2;
        lw.thickness = 3;
        lw.bulgeCount = lw.widthCount = 2;
        lw.bulges = {0.5, 0};
        lw.startWidths = {1, 0};
        lw.endWidths = {2, 0};
        ExpectRoundTrip(lw, v);
        TVertex2dFields v2;
        v2.p[0] = 1;
        // Equal widths can be stored as one number, different ones need two; the second round with
        // endWidth = 3 takes the other way.
        v2.startWidth = v2.endWidth = 2;
        v2.bulge = 0.5;
        ExpectRoundTrip(v2, v);
        v2.endWidth = 3;
        ExpectRoundTrip(v2, v);
        TPolyline2dFields p2;
        p2.flags = 1;
        p2.curve = 5;
        p2.startWidth = 1;
        p2.elevation = 2;
        p2.thickness = 3;
        ExpectRoundTrip(p2, v);
        ExpectRoundTrip(TMeshFields{.flags = 16, .curve = 0, .m = 3, .nCount = 4}, v);
        TMtextFields mtext;
        mtext.p[0] = 1;
        mtext.width = 20;
        mtext.height = 2.5;
        mtext.text = "A\\PB";
        mtext.spacingFactor = 1.5;
        ExpectRoundTrip(mtext, v);
        TLeaderFields leader;
        leader.pathType = 1;
        leader.count = 2;
        leader.points = {{{0, 0, 0}}, {{5, 5, 0}}};
        ExpectRoundTrip(leader, v);
        TSplineFields fit;
        fit.scenario = 2;
        fit.splineFlags = 1; // fit data from R2013
        fit.fitTolerance = 0.1;
        fit.start[0] = 1;
        fit.fitCount = 2;
        fit.fit = {{{0, 0, 0}}, {{5, 5, 0}}};
        ExpectRoundTrip(fit, v);
        TSplineFields control;
        control.scenario = 1;
        control.knotParameter = 15; // control points only from R2013
        control.rational = control.weighted = true;
        // The counts belong together: 2 control points + degree 1 + 1 = 4 knots, and one weight
        // for each control point.
        control.knotCount = 4;
        control.knots = {0, 0, 1, 1};
        control.controlCount = 2;
        control.degree = 1;
        control.control = {{{0, 0, 0}}, {{5, 5, 0}}};
        control.weights = {1, 0.5};
        ExpectRoundTrip(control, v);
        for (const TKind kind :
             {TKind::DimLinear, TKind::DimAligned, TKind::DimOrdinate, TKind::DimAng3Pt, TKind::DimAng2Ln,
              TKind::DimRadius, TKind::DimDiameter, TKind::ArcDimension}) {
            // One list of groups serves all kinds. It has no groups for p15 and p16, so these are
            // set by hand for the kinds that use them. The kind is set after Take and again in the
            // blank record.
            TDimensionFields dim = From<TDimensionFields>(
                {{10, "1"}, {11, "2"}, {21, "3"}, {13, "4"}, {14, "5"}, {1, "<>"}, {53, "10"}, {50, "30"}});
            dim.kind = kind;
            dim.p15[0] = 6;
            dim.p16[1] = 7;
            ExpectRoundTrip(dim, v, TDimensionFields{.kind = kind});
        }
        ExpectRoundTrip(From<TImageFields>({{10, "1"}, {11, "0.1"}, {22, "0.1"}, {13, "640"}, {23, "480"}}),
                        v);
        TVertexFields vertex{.kind = TKind::VertexPface, .flags = 192};
        vertex.p[2] = 4;
        ExpectRoundTrip(vertex, v, TVertexFields{.kind = TKind::VertexPface});
        // Vertex numbers count from 1. The minus of -3 hides the edge that starts there, and 0 in
        // the fourth place makes the face a triangle.
        ExpectRoundTrip(TFaceFields{.index = {1, 2, -3, 0}}, v);
        ExpectRoundTrip(TPolylineFields{.pface = true, .spline = 0, .closed = 0, .vertices = 4, .faces = 2},
                        v, TPolylineFields{.pface = true});
    }
}

TEST(DwgFields, HatchesReadBackWhatTheyWrite) {
    // Codes return with other meanings, so their order must stay: 72 tells of bulges in the
    // polyline path and names the kind of edge in the second path. That path has 93 = 3 edges: a
    // line, an elliptic arc and a spline of degree 3 with 4 control points, hence 4 + 3 + 1 = 8
    // knots. The last 97 belongs to the path, not to the spline.
    std::vector<TGroup> g = {
        {91, "2"},   {92, "3"},  {72, "1"},   {73, "1"}, {93, "2"},  {10, "0"},  {20, "0"},  {42, "0.5"},
        {10, "8"},   {20, "0"},  {42, "0"},   {97, "0"}, {92, "1"},  {93, "3"},  {72, "1"},  {10, "20"},
        {20, "0"},   {11, "30"}, {21, "0"},   {72, "3"}, {10, "25"}, {20, "10"}, {11, "-5"}, {21, "0"},
        {40, "0.5"}, {50, "0"},  {51, "180"}, {73, "1"}, {72, "4"},  {94, "3"},  {73, "1"},  {74, "0"},
        {95, "8"},   {96, "4"},  {40, "0"},   {40, "0"}, {40, "0"},  {40, "0"},  {40, "1"},  {40, "1"},
        {40, "1"},   {40, "1"},  {10, "0"},   {20, "0"}, {42, "1"},  {10, "1"},  {20, "1"},  {42, "0.5"},
        {10, "2"},   {20, "1"},  {42, "0.5"}, {10, "3"}, {20, "0"},  {42, "1"},  {97, "0"}};
    // From AC1024 with the spline edge's fit points.
    std::vector<TGroup> fit = g;
    // Put before the last group, so that this 97 counts the spline's two fit points and the old
    // one still closes the path. The start and end tangents follow the points.
    fit.insert(
        fit.end() - 1,
        {{97, "2"}, {11, "0"}, {21, "0"}, {11, "3"}, {21, "0"}, {12, "1"}, {22, "0"}, {13, "1"}, {23, "0"}});
    for (const int rel : kReleases) {
        SCOPED_TRACE(rel);
        ExpectRoundTrip(From<THatchFields>(g), TVersion{rel});
        // Earlier releases do not keep the fit points, so the groups read back would differ from
        // those written.
        if (rel >= 1024)
            ExpectRoundTrip(From<THatchFields>(fit), TVersion{rel});
    }
}

// A common part with its references after it, as one list.
template <class THead> struct TWithRefs {
    // Written and ReadBack call Data alone; through this wrapper the references are written and
    // read too, in the same order on both sides.
    THead head;
    template <class S> void Data(S& d) {
        head.Data(d);
        head.Refs(d);
    }
};

// An object's start as one list.
struct TStart {
    TObjectStart s;
    template <class S> void Data(S& d) {
        s.Type(d);
        s.Handle(d);
        s.ExtendedData(d);
    }
};

// Only bits are compared here: ExpectSameBits asks for no Put or Take, which the wrappers above do
// not have.
TEST(DwgFields, TablesAndCommonPartsReadBackWhatTheyWrite) {
    for (const int rel : kReleases) {
        const TVersion v{rel};
        SCOPED_TRACE(rel);
        TEntityHead head;
        // Flags and references have to agree: mode 0 goes with an owner, noLinks = false with prev
        // and next. ltFlags = 3 and byLayerLt = false both say, each for its own releases, that
        // the line type has a handle.
        head.mode = 0;
        head.colour = 5;
        head.ltscale = 2;
        head.ltFlags = 3;
        head.byLayerLt = false;
        head.noLinks = false;
        head.weight = 5;
        head.owner = 0x21;
        head.layer = 0x10;
        head.ltype = 0x12;
        head.prev = 3;
        head.next = 0x30;
        ExpectSameBits(TWithRefs<TEntityHead>{head}, v);
        // A direct colour with red in the lowest byte: 0x102030 is red 48, green 32, blue 16. The
        // release is passed because before AC1018 only the nearest index can be kept.
        head.SetColour(v, 0x3000000 | 0x102030);
        ExpectSameBits(TWithRefs<TEntityHead>{head}, v);
        TObjectHead object;
        object.owner = 0x40;
        object.own.reactors = 1;
        object.own.reactorHandles = {7};
        ExpectSameBits(TWithRefs<TObjectHead>{object}, v);
        ExpectSameBits(TEntry{.name = "Layer-1", .flag64 = true, .xrefIndex = 0, .xrefDependent = false}, v);
        TLayerFields layer;
        // The minus marks a layer that is off; the index is 3, as in the low byte of colourValue.
        layer.colour = -3;
        layer.colourValue = 0xC3000003u;
        ExpectSameBits(layer, v);
        ExpectSameBits(TStyleFields{.vertical = false,
                                    .shapeFile = false,
                                    .height = 2,
                                    .width = 0.8,
                                    .oblique = 0.1,
                                    .generation = 0,
                                    .lastHeight = 2,
                                    .font = "romans.shx",
                                    .bigFont = "extfont.shx"},
                       v);
        TBlockHeaderFields block;
        block.anonymous = true;
        block.owned = 2;
        block.base[0] = 5;
        ExpectSameBits(block, v);
        ExpectSameBits(THeaderStart{}, v);
        ExpectSameBits(TStart{TObjectStart{.type = 0x1F5, .dataBits = 0, .handle = 0x2A}}, v);
        TLtypeFields ltype;
        ltype.description = "- -";
        ltype.count = 2;
        ltype.dashes.resize(2);
        ltype.dashes[0].length = 1;
        ltype.dashes[1].length = -0.5;
        // Before AC1021 the reader leaves the text area unread.
        ExpectSameBits(ltype, v, {}, v.R2007());
        TImageDefFields def;
        def.file = "a.png";
        ExpectSameBits(def, v);
    }
}

// The modular numbers of sizes and of the object map read back what the
// writer writes, at the ends of their words.
TEST(DwgFields, ModularNumbersReadBackWhatTheyWrite) {
    // A byte of MC holds 7 bits, the last one of a signed number only 6: 0x40 takes one byte
    // unsigned and two signed. A word of MS holds 15 bits: 0x7FFF fits one, 0x8000 needs a second,
    // and 0x3FFFFFFF fills two.
    for (const int64_t v : {0ll, 1ll, 0x3Fll, 0x40ll, 0x7Fll, 0x80ll, 0x3FFFll, 0x4000ll, 0x7FFFll, 0x8000ll,
                            0x3FFFFFFFll, 0x12345678ll}) {
        SCOPED_TRACE(v);
        for (const bool isSigned : {false, true})
            for (const int64_t x : {v, -v}) {
                if (x < 0 && !isSigned)
                    continue;
                std::string out;
                bits::PutMC(out, x, isSigned);
                size_t i = 0;
                const auto* b = reinterpret_cast<const uint8_t*>(out.data());
                EXPECT_EQ(bits::ReadMC(b, i, out.size(), isSigned, "MC"), x);
                // The reader has to stop right behind the number, or whatever follows it would be
                // read from the wrong byte.
                EXPECT_EQ(i, out.size());
            }
        std::string out;
        bits::PutMS(out, size_t(v));
        size_t i = 0;
        uint64_t back = 0;
        ASSERT_TRUE(bits::ReadMS(reinterpret_cast<const uint8_t*>(out.data()), i, out.size(), back));
        EXPECT_EQ(back, uint64_t(v));
        EXPECT_EQ(i, out.size());
        // Cut short, it is refused.
        i = 0;
        // Even 0 takes a whole word of two bytes, so one byte less cuts every value here.
        EXPECT_FALSE(bits::ReadMS(reinterpret_cast<const uint8_t*>(out.data()), i, out.size() - 1, back));
    }
}

} // namespace
} // namespace kel::dwgfile::fields
