// Copies, stream forms and accessors of the SXF feature records.
#include "engine/sxf/SxfFeature.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace kel;

namespace {

// A record of the kind as a deep copy of a filled source; freed with the
// kind's name.
struct Rec {
    // Selects how p is freed, so it has to name the kind p was created as; a wrong name would
    // release the arrays of another layout.
    std::string name;
    void* p = nullptr;
    Rec(std::string n, void* r) : name(std::move(n)), p(r) {}
    // A copied Rec would free the same record twice.
    Rec(const Rec&) = delete;
    ~Rec() { FreeSxfFeature(name, p); }
    uint8_t* bytes() const { return static_cast<uint8_t*>(p); }
    int size() const { return SxfFeatureRecordSize(SxfFeatureNameToType(name)); }
};

// CopySxfFeature hands the new record back through d, and the returned Rec takes ownership of it.
std::unique_ptr<Rec> Copy(const std::string& name, const void* src) {
    void* d = nullptr;
    CopySxfFeature(name, d, src);
    return std::make_unique<Rec>(name, d);
}

std::vector<uint8_t> Stream(const std::string& name, const void* rec) {
    TMemoryStream m;
    WriteSxfFeature(m, name, rec);
    std::vector<uint8_t> out(size_t(m.Size()));
    // Writing leaves the position at the end, so it goes back to the start before the bytes are
    // read out.
    m.SetPosition(0);
    if (!out.empty())
        m.ReadBuffer(out.data(), int64_t(out.size()));
    return out;
}

// Reads the kind's name and then its record from the start of the stream. Ending exactly at the
// stream's size shows that the reader consumes as many bytes as the writer produced.
std::unique_ptr<Rec> Load(const std::vector<uint8_t>& bytes) {
    TMemoryStream m;
    m.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    m.SetPosition(0);
    AnsiString name;
    void* r = nullptr;
    ReadSxfFeature(m, name, r);
    EXPECT_EQ(m.Position(), m.Size());
    return std::make_unique<Rec>(std::string(name.view()), r);
}

// Bytes of a record, with its array pointers (8 bytes at the offsets) left
// out, since copies own arrays of their own.
std::vector<uint8_t> Fixed(const void* r, int size, std::vector<int> pointers) {
    std::vector<uint8_t> b(static_cast<const uint8_t*>(r), static_cast<const uint8_t*>(r) + size);
    for (int off : pointers)
        std::memset(b.data() + off, 0, 8);
    return b;
}

// These arrays are lent to the source records of several tests. The sources are plain locals and
// must not go to FreeSxfFeature, which is meant for records that own their arrays.
double xs[3] = {1.5, -2.25, 3};
double ys[3] = {4, 5.5, -6};
// The repeated 7 has to survive copying and streaming: the IDs are a list, not a set.
int32_t ids[3] = {7, 3, 7};

} // namespace

TEST(SxfRecord, FeatureNamesIgnoreCase) {
    EXPECT_EQ(SxfFeatureNameToType("line"), fnLINE);
    EXPECT_EQ(SxfFeatureNameToType("Line"), fnLINE);
    EXPECT_EQ(SxfFeatureNameToType("sfig_locate"), fnSFIG_LOCATE);
    EXPECT_EQ(SxfFeatureNameToType("NONE"), fnNone);
    EXPECT_EQ(SxfFeatureNameToType("CURVE"), fnNone);
    char buf[32] = "untouched";
    // A number without a name leaves the caller's buffer as it was, whereas SxfFeatureTypeToString
    // returns an empty string for one.
    SxfFeatureTypeToName(buf, 22);
    EXPECT_STREQ(buf, "untouched");
    SxfFeatureTypeToName(buf, fnFILL_AREA_STYLE_TILES);
    EXPECT_STREQ(buf, "FILL_AREA_STYLE_TILES");
    EXPECT_EQ(SxfFeatureTypeToString(-1), "");
    EXPECT_EQ(SxfFeatureTypeToString(fnARC), "ARC");
}

TEST(SxfRecord, SizesMatchTheLayouts) {
    // The size table is kept apart from the structs, so a field added to a struct without updating
    // the table shows up here.
    const std::pair<int32_t, size_t> sizes[] = {
        {fnLINE, sizeof(TLine_Struct)},
        {fnCIRCLE, sizeof(TCircle_Struct)},
        {fnARC, sizeof(TArc_Struct)},
        {fnELLIPSE, sizeof(TEllipse_Struct)},
        {fnELLIPSE_ARC, sizeof(TEllipse_Arc_Struct)},
        {fnPOLYLINE, sizeof(TPolyline_Struct)},
        {fnTEXT, sizeof(TText_Struct)},
        {fnPOINT_MARKER, sizeof(TPoint_Marker_Struct)},
        {fnSPLINE, sizeof(TSpline_Struct)},
        {fnEXTERNALLY_DEFINED_SYMBOL, sizeof(TExternally_Defined_Symbol_Struct)},
        {fnLINEAR_DIMENSION, sizeof(TLinearDim_Struct)},
        {fnANGULAR_DIMENSION, sizeof(TAngularDim_Struct)},
        {fnRADIUS_DIMENSION, sizeof(TRadiusDim_Struct)},
        {fnDIAMETER_DIMENSION, sizeof(TDiameterDim_Struct)},
        {fnLABEL, sizeof(TLabel_Struct)},
        {fnBALLOON, sizeof(TBalloon_Struct)},
        {fnFILL_AREA_STYLE_HATCHING, sizeof(TFillArea_Style_Hatching_Struct)},
        {fnEXTERNALLY_DEFINED_HATCH, sizeof(TExternally_Defined_Hatch_Struct)},
        {fnFILL_AREA_STYLE_COLOUR, sizeof(TFillArea_Style_Colour_Struct)},
        {fnFILL_AREA_STYLE_TILES, sizeof(TFillArea_Style_Tiles_Struct)},
        {fnSFIG_LOCATE, sizeof(TSfigloc_Struct)},
    };
    for (auto [kind, size] : sizes)
        EXPECT_EQ(size_t(SxfFeatureRecordSize(kind)), size) << kind;
}

// Fixed-size kinds are copied byte for byte except their gaps and the
// bytes after a text's NUL, which become zero.
TEST(SxfRecord, CopiesZeroGapsAndTextTails) {
    // The gaps follow from the layout. In TEXT the text starts at 12 and takes 257 bytes, so it
    // ends at 269 and three bytes of padding lead to the next field at 272.
    struct Case {
        const char* name;
        std::vector<int> gaps; // first byte and length pairs
        int text;              // offset of a 257-byte text, -1 none
    } cases[] = {
        {"ARC", {44, 4}, -1},
        {"ELLIPSE_ARC", {52, 4}, -1},
        {"POINT_MARKER", {28, 4}, -1},
        {"TEXT", {269, 3}, 12},
        {"SFIG_LOCATE", {261, 3}, 4},
        {"LINEAR_DIMENSION", {52, 4, 108, 4, 489, 7}, 232},
        {"ANGULAR_DIMENSION", {60, 4, 116, 4, 497, 7}, 240},
        {"RADIUS_DIMENSION", {345, 7}, 88},
        {"DIAMETER_DIMENSION", {377, 7}, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int size = SxfFeatureRecordSize(SxfFeatureNameToType(c.name));
        // A nonzero fill makes the copy's own zeros visible: a gap or text tail that was merely
        // copied would still read 0xAB.
        std::vector<uint8_t> src(size_t(size), 0xAB);
        if (c.text >= 0) {
            src[size_t(c.text)] = 'a';
            src[size_t(c.text) + 1] = 'b';
            src[size_t(c.text) + 2] = 0; // leftover 0xAB behind it
        }
        auto copy = Copy(c.name, src.data());
        ASSERT_NE(copy->p, nullptr);
        std::vector<uint8_t> want = src;
        for (size_t i = 0; i < c.gaps.size(); i += 2)
            std::memset(want.data() + c.gaps[i], 0, size_t(c.gaps[i + 1]));
        // The letters a and b and the NUL are three of the 257 text bytes, which leaves 254 to be
        // zeroed.
        if (c.text >= 0)
            std::memset(want.data() + c.text + 3, 0, 254);
        EXPECT_EQ(std::vector<uint8_t>(copy->bytes(), copy->bytes() + size), want);
        // The stream form carries the copy's bytes unchanged.
        auto back = Load(Stream(c.name, copy->p));
        EXPECT_EQ(std::memcmp(back->p, copy->p, size_t(size)), 0);
        // Written into caller storage: the same bytes, nothing past them.
        std::vector<uint8_t> into(size_t(size) + 8, 0xCD);
        // The target is eight bytes longer than the record, and those bytes must still read 0xCD
        // afterwards.
        EXPECT_TRUE(CopySxfFixedFeature(SxfFeatureNameToType(c.name), into.data(), src.data()));
        want.resize(into.size(), 0xCD);
        EXPECT_EQ(into, want);
    }
    // Kinds with arrays and names outside the table are left to the copy.
    for (const char* name : {"POLYLINE", "SPLINE", "LABEL", "BALLOON", "FILL_AREA_STYLE_COLOUR", "CURVE"}) {
        // Any array pointers in this source are just 0xAB bytes, so the call has to refuse these
        // kinds by their number, without following a pointer or writing to the target.
        std::vector<uint8_t> src(600, 0xAB), into(600, 0xCD);
        EXPECT_FALSE(CopySxfFixedFeature(SxfFeatureNameToType(name), into.data(), src.data())) << name;
        EXPECT_EQ(into, std::vector<uint8_t>(600, 0xCD)) << name;
    }
    // A name outside the table gives no record.
    void* d = reinterpret_cast<void*>(1);
    uint8_t any[8] = {};
    // d starts out non-null to prove that the call itself resets it; a caller can then test for
    // null instead of keeping a stale pointer.
    CopySxfFeature("CURVE", d, any);
    EXPECT_EQ(d, nullptr);
}

TEST(SxfRecord, VariableKindsRoundTripThroughTheirStreamForms) {
    TPolyline_Struct pl{3, 4, 5, 6, 3, 0, xs, ys};
    TSpline_Struct sp{1, 2, 3, 4, 1, 3, xs, ys};
    TLabel_Struct lb{};
    lb.layer = 2;
    lb.vertex_number = 3;
    lb.vertex_x = xs;
    lb.vertex_y = ys;
    lb.ter_type = 9;
    lb.ter_size = 1.25;
    lb.flg = 1;
    lb.font = 3;
    std::strcpy(lb.str, "label");
    lb.text = {1, 2, 3, 4, 5, 6, 7, 8, 2};
    TBalloon_Struct bl{};
    bl.vertex_number = 2;
    bl.vertex_x = xs;
    bl.vertex_y = ys;
    bl.center_x = 10;
    bl.center_y = 11;
    bl.radius = 2.5;
    bl.ter_type = 7;
    bl.ter_size = 0.5;
    bl.flg = 1;
    std::strcpy(bl.str, "B");
    bl.text.b_pnt = 5;
    TFillArea_Style_Hatching_Struct ht{};
    ht.layer = 1;
    ht.hatch_number = 2;
    ht.hatch_color[0] = 3;
    ht.hatch_spacing[1] = 2.5;
    ht.hatch_angle[1] = 45;
    ht.out_id = 12;
    ht.number = 3;
    ht.in_id = ids;
    TExternally_Defined_Hatch_Struct eh{};
    std::strcpy(eh.name, "sxf_hatch_style_3");
    eh.out_id = 4;
    eh.number = 1;
    eh.in_id = ids;
    TFillArea_Style_Colour_Struct fc{5, 6, 7, 2, ids};
    TFillArea_Style_Tiles_Struct tl{};
    std::strcpy(tl.name, "sxf_symbol_hatch1");
    tl.hatch_color = 4;
    tl.hatch_pattern_vector1 = 200;
    tl.hatch_pattern_scale_y = 1;
    tl.out_id = 9;
    // No inner IDs and a null in_id: this case takes the branch below where the copy's pointer has
    // to be null as well.
    tl.number = 0;
    // The stream sizes add up the written items. For POLYLINE they are 4 bytes of name length, 8
    // of name, 28 of fixed fields and 2 * 3 * 8 = 48 of coordinates, together 88.
    struct Case {
        const char* name;
        const void* rec;
        std::vector<int> pointers;
        size_t streamSize; // worked out from the stream form's items
    } cases[] = {
        {"POLYLINE", &pl, {24, 32}, 4 + 8 + 28 + 48},
        {"SPLINE", &sp, {24, 32}, 4 + 6 + 32 + 48},
        {"LABEL", &lb, {24, 32}, 4 + 5 + 28 + 4 + 8 + 4 + 4 + 257 + 7 + 64 + 48},
        {"BALLOON", &bl, {24, 32}, 4 + 7 + 32 + 24 + 8 + 8 + 8 + 257 + 7 + 64 + 32},
        {"FILL_AREA_STYLE_HATCHING", &ht, {192}, 4 + 24 + 8 + 48 + 128 + 12 + 12},
        {"EXTERNALLY_DEFINED_HATCH", &eh, {272}, 4 + 24 + 4 + 260 + 12 + 4},
        {"FILL_AREA_STYLE_COLOUR", &fc, {16}, 4 + 22 + 20 + 8},
        {"FILL_AREA_STYLE_TILES", &tl, {352}, 4 + 21 + 4 + 260 + 8 + 72 + 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int size = SxfFeatureRecordSize(SxfFeatureNameToType(c.name));
        auto copy = Copy(c.name, c.rec);
        EXPECT_EQ(Fixed(copy->p, size, c.pointers), Fixed(c.rec, size, c.pointers));
        for (int off : c.pointers) {
            void *a, *b;
            std::memcpy(&a, copy->bytes() + off, 8);
            std::memcpy(&b, static_cast<const uint8_t*>(c.rec) + off, 8);
            // A shared array would be freed by the copy although the source still uses it, so the
            // two addresses must differ.
            if (b)
                EXPECT_NE(a, b) << "the copy owns its arrays";
            else
                EXPECT_EQ(a, nullptr);
        }
        const std::vector<uint8_t> s1 = Stream(c.name, c.rec);
        EXPECT_EQ(s1.size(), c.streamSize);
        auto back = Load(s1);
        // Writing the loaded record again compares the array contents too, which Fixed leaves out.
        EXPECT_EQ(Stream(c.name, back->p), s1);
        EXPECT_EQ(Fixed(back->p, size, c.pointers), Fixed(c.rec, size, c.pointers));
    }
    // The comparisons of the copy above skip its arrays, so this one looks at the values behind a
    // pointer.
    auto pcopy = Copy("POLYLINE", &pl);
    auto* p = static_cast<TPolyline_Struct*>(pcopy->p);
    EXPECT_EQ(std::vector<double>(p->y, p->y + 3), (std::vector<double>{4, 5.5, -6}));
}

TEST(SxfRecord, EmptyPolylineHasNoArrays) {
    // A count of 0 goes with null arrays, and the copy keeps them null rather than allocating
    // empty ones.
    TPolyline_Struct pl{1, 2, 3, 4, 0, 0, nullptr, nullptr};
    auto c = Copy("POLYLINE", &pl);
    auto* p = static_cast<TPolyline_Struct*>(c->p);
    EXPECT_EQ(p->x, nullptr);
    EXPECT_EQ(p->y, nullptr);
    EXPECT_EQ(p->number, 0);
}

// Every stream form cut at every length, and its counts turned hostile:
// an EReadError each time, never a record.
TEST(SxfRecord, HostileStreamsRaise) {
    TPolyline_Struct pl{3, 4, 5, 6, 3, 0, xs, ys};
    TFillArea_Style_Hatching_Struct ht{};
    ht.hatch_number = 2;
    ht.number = 2;
    ht.in_id = ids;
    TText_Struct tx{};
    std::strcpy(tx.str, "t");
    TBalloon_Struct bl{};
    bl.vertex_number = 1;
    bl.vertex_x = xs;
    bl.vertex_y = ys;
    const std::pair<const char*, const void*> sources[] = {
        {"POLYLINE", &pl}, {"FILL_AREA_STYLE_HATCHING", &ht}, {"TEXT", &tx}, {"BALLOON", &bl}};
    for (auto [name, rec] : sources) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> full = Stream(name, rec);
        // The cuts run from an empty stream to one byte short of the full form, so they fall
        // inside the name, the fixed fields and, for kinds that have them, the arrays.
        for (size_t cut = 0; cut < full.size(); ++cut) {
            std::vector<uint8_t> part(full.begin(), full.begin() + long(cut));
            TMemoryStream m;
            m.WriteBuffer(part.data(), int64_t(part.size()));
            m.SetPosition(0);
            AnsiString n;
            void* r = nullptr;
            EXPECT_THROW(ReadSxfFeature(m, n, r), EReadError) << cut;
            // After an exception r must still be null, because the caller then has no record to
            // free.
            EXPECT_EQ(r, nullptr);
        }
    }
    // Counts: name (4 + 8 bytes), then the polyline's fifth Int32.
    auto mutate = [](std::vector<uint8_t> b, size_t at, int32_t v) {
        // The bytes are taken by value, so each bad stream starts from an intact original and has
        // one damaged count.
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    const std::vector<uint8_t> poly = Stream("POLYLINE", &pl);
    const std::vector<uint8_t> hatch = Stream("FILL_AREA_STYLE_HATCHING", &ht);
    // The family count is the second Int32 behind the name. The inner count follows at 188: 8
    // bytes of head, 48 of Int32 arrays, 128 of double arrays and 4 for the outer ID.
    const size_t hatchHead = 4 + 24; // name of 24 bytes
    // Each count has to be checked against the bytes left or the array size before it is used.
    // Four vertices need 64 bytes where 48 remain, and even the huge count must end in an
    // EReadError, not in a failed allocation.
    const std::vector<std::vector<uint8_t>> bad = {
        mutate(poly, 12 + 16, -1),          // negative vertex count
        mutate(poly, 12 + 16, 4),           // one vertex more than the bytes
        mutate(poly, 12 + 16, 0x7FFFFFFF),  // huge
        mutate(hatch, hatchHead + 4, 5),    // five families in arrays of four
        mutate(hatch, hatchHead + 4, -1),   // negative families
        mutate(hatch, hatchHead + 188, 3),  // one inner ID more than the bytes
        mutate(hatch, hatchHead + 188, -2), // negative inner count
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        TMemoryStream m;
        m.WriteBuffer(bad[i].data(), int64_t(bad[i].size()));
        m.SetPosition(0);
        AnsiString n;
        void* r = nullptr;
        EXPECT_THROW(ReadSxfFeature(m, n, r), EReadError) << i;
        EXPECT_EQ(r, nullptr);
    }
}

TEST(SxfRecord, UnterminatedTextsEndAtByte256) {
    // No NUL anywhere in the record: the copy may keep 256 characters and has to put the
    // terminator into the last of the 257 bytes.
    std::vector<uint8_t> text(336, 'x');
    auto c = Copy("TEXT", text.data());
    const auto* t = static_cast<const TText_Struct*>(c->p);
    EXPECT_EQ(t->str[256], 0);
    EXPECT_EQ(strnlen(t->str, 257), 256u);
    TExternally_Defined_Hatch_Struct eh{};
    std::memset(eh.name, 'y', 257);
    // Here the same rule is checked on the way through the stream form.
    auto back = Load(Stream("EXTERNALLY_DEFINED_HATCH", &eh));
    EXPECT_EQ(static_cast<const TExternally_Defined_Hatch_Struct*>(back->p)->name[256], 0);
}

TEST(SxfRecord, TextDirectionConversions) {
    TText_Struct t{};
    t.direct = 1;
    t.b_pnt = 3;
    t.angle = 300;
    t.height = 2;
    t.width = 5;
    // Turning a horizontal text vertical sets direct from 1 to 2, swaps height and width, remaps
    // the base point and adds 90 degrees modulo 360: 300 + 90 = 390 becomes 30.
    ConvVirtical(t);
    // The unary plus passes a temporary value, so the macro does not bind a reference to the
    // record's field.
    EXPECT_EQ(+t.direct, 2);
    EXPECT_EQ(+t.b_pnt, 1);
    EXPECT_DOUBLE_EQ(+t.angle, 30);
    EXPECT_EQ(+t.height, 5);
    EXPECT_EQ(+t.width, 2);
    const TText_Struct vertical = t;
    ConvVirtical(t); // already vertical: nothing
    EXPECT_EQ(std::memcmp(&t, &vertical, sizeof t), 0);
    // The way back subtracts the 90 degrees, and 30 - 90 = -60 wraps to 300.
    ConvHorizontal(t);
    EXPECT_EQ(+t.direct, 1);
    EXPECT_EQ(+t.b_pnt, 3);
    EXPECT_DOUBLE_EQ(+t.angle, 300);
    // Every base point maps back through the reverse conversion.
    for (int b = 0; b <= 10; ++b) {
        TText_Struct u{};
        u.direct = 1;
        u.b_pnt = b;
        ConvVirtical(u);
        // Base points 1 to 9 are remapped; 0 and 10 lie outside that range and pass through
        // unchanged.
        if (b == 0 || b == 10)
            EXPECT_EQ(+u.b_pnt, b);
        ConvHorizontal(u);
        EXPECT_EQ(+u.b_pnt, b);
    }
}

TEST(SxfRecord, LayerLineTypeAndText) {
    TLine_Struct line{3, 4, 5, 6, 0, 0, 0, 0};
    EXPECT_EQ(GetFeatureLayer(fnLINE, &line), 3);
    EXPECT_EQ(GetFeatureLayer(fnNone, &line), -1);
    SetFeatureLayer(fnLINE, &line, 8);
    EXPECT_EQ(line.layer, 8);
    EXPECT_EQ(GetFeatureLineType(fnLINE, &line), 5);
    SetFeatureLineType(fnLINE, &line, 2);
    EXPECT_EQ(line.type, 2);
    TText_Struct t;
    // The target starts as garbage, so the comparison below proves that it is cleared even when
    // the kind has no text and the call returns false.
    std::memset(&t, 0x55, sizeof t);
    EXPECT_FALSE(ExtractFeatureText(fnLINE, &line, t));
    TText_Struct zero{};
    EXPECT_EQ(std::memcmp(&t, &zero, sizeof t), 0);
    EXPECT_EQ(GetFeatureFont(fnLINE, &line), -1);

    TFillArea_Style_Hatching_Struct h{};
    // Only the first two families are in use. Reading takes the type of the first, and setting
    // writes entries 0 and 1, so the 9 in entry 2 has to stay.
    h.hatch_number = 2;
    h.hatch_type[0] = 4;
    h.hatch_type[2] = 9;
    EXPECT_EQ(GetFeatureLineType(fnFILL_AREA_STYLE_HATCHING, &h), 4);
    SetFeatureLineType(fnFILL_AREA_STYLE_HATCHING, &h, 6);
    EXPECT_EQ(h.hatch_type[1], 6);
    EXPECT_EQ(h.hatch_type[2], 9);

    TRadiusDim_Struct r{};
    r.layer = 2;
    r.color = 5;
    r.font = 4;
    r.flg = 1;
    std::strcpy(r.str, "R10");
    r.text.angle = 15;
    r.text.direct = 1;
    // The text record is put together from two places: layer, colour, font and string come from
    // the dimension itself, the angle from its nested text part.
    ASSERT_TRUE(ExtractFeatureText(fnRADIUS_DIMENSION, &r, t));
    EXPECT_EQ(+t.layer, 2);
    EXPECT_EQ(+t.color, 5);
    EXPECT_EQ(+t.font, 4);
    EXPECT_STREQ(t.str, "R10");
    EXPECT_EQ(+t.angle, 15);
    // Changing the font must not disturb the string next to it.
    SetFeatureFont(fnRADIUS_DIMENSION, &r, 11);
    EXPECT_EQ(r.font, 11);
    EXPECT_EQ(GetFeatureFont(fnRADIUS_DIMENSION, &r), 11);
    EXPECT_STREQ(r.str, "R10");
}

TEST(SxfRecord, AdjustClearsTextsWithoutFlag) {
    TLinearDim_Struct d{};
    d.font = 7;
    std::strcpy(d.str, "12.5");
    // A zero flag means the dimension shows no text, so the font falls back to 1 and all 257 bytes
    // are zeroed, not just the first.
    d.flg4 = 0;
    AdjustSxfFeature(fnLINEAR_DIMENSION, &d);
    EXPECT_EQ(d.font, 1);
    const char zeros[257] = {};
    EXPECT_EQ(std::memcmp(d.str, zeros, 257), 0);
    TLabel_Struct l{};
    // With the flag set the font and the string are left alone.
    l.flg = 1;
    l.font = 7;
    std::strcpy(l.str, "x");
    AdjustSxfFeature(fnLABEL, &l);
    EXPECT_EQ(l.font, 7);
    EXPECT_STREQ(l.str, "x");
}

TEST(SxfRecord, VertexBuilding) {
    TPolyline_Struct r{};
    AddFeatureVertex(r, 1, 2);
    // A vertex equal to the previous one after rounding to 6 decimals is dropped: 1.0000001 rounds
    // to 1.000000, while 1.00002 differs in the fifth decimal and is added.
    AddFeatureVertex(r, 1.0000001, 2); // the same at 6 decimals
    EXPECT_EQ(r.number, 1);
    EXPECT_EQ(FeatureVertexCapacity(r), 4096);
    AddFeatureVertex(r, 1.00002, 2);
    EXPECT_EQ(r.number, 2);
    // Freeing also resets the count and the pointers, so the same record can be filled again from
    // the start.
    FreeFeatureVertices(r);
    EXPECT_EQ(r.number, 0);
    EXPECT_EQ(r.x, nullptr);
    // One vertex more than the first block of 4096 holds, so the arrays must grow to 8192 and keep
    // what they have. Neighbouring points differ, so none is dropped as a repeat.
    for (int i = 0; i < 4097; ++i)
        AddFeatureVertex(r, i, -i);
    EXPECT_EQ(r.number, 4097);
    EXPECT_EQ(FeatureVertexCapacity(r), 8192);
    EXPECT_EQ(r.x[4096], 4096);
    EXPECT_EQ(r.y[4096], -4096);
    // The record is a local, but its arrays are allocated by AddFeatureVertex and need this call
    // to be released.
    FreeFeatureVertices(r);
}
