/*
 * Converts a drawing document to and from the text of a Part 21 exchange file, holding each
 * drawing feature as a small graph of numbered instances. The writer emits shared tables first,
 * then composite curves, subfigures and sheets with their features, and last the layers and the
 * invisibility list, which collect numbers gathered on the way. The reader parses the text,
 * resolves codes, hidden items, tables and layers in that order, and then walks each assembly's
 * list, turning a graph into attribute views from which a feature record is built. Both sides
 * depend on the same group names, parameter positions and labels, so a change to one graph has to
 * be made in both classes.
 */
#include "engine/sxf/P21File.h"

#include "engine/sxf/StepFile.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace kel {

namespace {

// Names of the predefined colours, codes 1 to 16.
constexpr const char* kPreColours[kSxfPreColours] = {
    "black",    "red",   "green",  "blue",       "yellow",    "magenta",  "cyan",      "white",
    "deeppink", "brown", "orange", "lightgreen", "lightblue", "lavender", "lightgray", "darkgray"};

// The shared instance kinds that carry codes.
enum Shared : int { shLayer, shColour, shPreFont, shUserFont, shWidth, shTextFont, shCount };
// Indexed by Shared, so the order has to follow the enum. The writer puts these texts into GROUP
// names and the reader matches them exactly, either alone for a whole table or followed by a space
// and a code, as in "width 3".
constexpr const char* kGroupNames[shCount] = {"layer", "user_colour", "pre_defined_font", "user_defined_font",
                                              "width", "text_font"};
// The first code of each table and the highest code.
constexpr int32_t kBase[shCount] = {0, kSxfPreColours, 0, kSxfMaxPreLinetypes, 0, 0};
// Valid codes of a kind run from kBase + 1 to kMax, which leaves room for kMax - kBase table
// entries. User colours start after the predefined ones, so the first entry of a user_colour table
// has code 16 + 1 = 17. The reader's style cache packs these codes into bit fields, so raising a
// limit means checking StyleCodes too.
constexpr int32_t kMax[shCount] = {kSxfMaxLayers,   kSxfMaxColour, kSxfMaxPreLinetypes,
                                   kSxfMaxLinetype, kSxfMaxWidths, kSxfMaxFonts};

// Entity names and keywords compare case-blind in ASCII.
bool SameName(std::string_view a, std::string_view b) noexcept {
    // Different lengths can't match, and the loop below indexes both texts by the length of a, so
    // this test also keeps it within b.
    if (a.size() != b.size())
        return false;
    // Names are mostly spelled identically, so a plain comparison settles the common case before
    // the letter-by-letter one.
    if (a == b)
        return true;
    // Folds a to z alone and without a locale; other bytes, such as those of multi-byte
    // characters, are compared unchanged.
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (up(a[i]) != up(b[i]))
            return false;
    return true;
}

// The entities the reader looks for, numbered once per instance.
#define KEL_P21_NAMES(X)                                                                                     \
    X(CompositeCurve, "COMPOSITE_CURVE")                                                                     \
    X(Subfig, "DRAUGHTING_SUBFIGURE_REPRESENTATION")                                                         \
    X(Sheet, "DRAWING_SHEET_REVISION")                                                                       \
    X(GroupAssign, "APPLIED_GROUP_ASSIGNMENT")                                                               \
    X(Group, "GROUP")                                                                                        \
    X(Invisibility, "INVISIBILITY")                                                                          \
    X(PreColour, "DRAUGHTING_PRE_DEFINED_COLOUR")                                                            \
    X(ColourRgb, "COLOUR_RGB")                                                                               \
    X(PreCurveFont, "DRAUGHTING_PRE_DEFINED_CURVE_FONT")                                                     \
    X(CurveStyleFont, "CURVE_STYLE_FONT")                                                                    \
    X(CurveStyleFontPattern, "CURVE_STYLE_FONT_PATTERN")                                                     \
    X(PreTextFont, "DRAUGHTING_PRE_DEFINED_TEXT_FONT")                                                       \
    X(LayerAssign, "PRESENTATION_LAYER_ASSIGNMENT")                                                          \
    X(LengthMeasure, "LENGTH_MEASURE_WITH_UNIT")                                                             \
    X(StyleAssign, "PRESENTATION_STYLE_ASSIGNMENT")                                                          \
    X(CurveStyle, "CURVE_STYLE")                                                                             \
    X(StyledItem, "STYLED_ITEM")                                                                             \
    X(CurveOcc, "ANNOTATION_CURVE_OCCURRENCE")                                                               \
    X(TextOcc, "ANNOTATION_TEXT_OCCURRENCE")                                                                 \
    X(SymbolOcc, "ANNOTATION_SYMBOL_OCCURRENCE")                                                             \
    X(FillOcc, "ANNOTATION_FILL_AREA_OCCURRENCE")                                                            \
    X(SubfigOcc, "ANNOTATION_SUBFIGURE_OCCURRENCE")                                                          \
    X(LinearDim, "LINEAR_DIMENSION")                                                                         \
    X(AngularDim, "ANGULAR_DIMENSION")                                                                       \
    X(RadiusDim, "RADIUS_DIMENSION")                                                                         \
    X(DiameterDim, "DIAMETER_DIMENSION")                                                                     \
    X(LeaderCallout, "LEADER_DIRECTED_CALLOUT")                                                              \
    X(DimCurve, "DIMENSION_CURVE")                                                                           \
    X(ProjCurve, "PROJECTION_CURVE")                                                                         \
    X(DimTerm, "DIMENSION_CURVE_TERMINATOR")                                                                 \
    X(LeaderCurve, "LEADER_CURVE")                                                                           \
    X(LeaderTerm, "LEADER_TERMINATOR")                                                                       \
    X(Trimmed, "TRIMMED_CURVE")                                                                              \
    X(Line, "LINE")                                                                                          \
    X(Vector, "VECTOR")                                                                                      \
    X(Direction, "DIRECTION")                                                                                \
    X(Point, "CARTESIAN_POINT")                                                                              \
    X(Placement, "AXIS2_PLACEMENT_2D")                                                                       \
    X(Circle, "CIRCLE")                                                                                      \
    X(Ellipse, "ELLIPSE")                                                                                    \
    X(Polyline, "POLYLINE")                                                                                  \
    X(BSpline, "B_SPLINE_CURVE")                                                                             \
    X(TextLiteral, "TEXT_LITERAL")                                                                           \
    X(TextBox, "TEXT_STYLE_WITH_BOX_CHARACTERISTICS")                                                        \
    X(TextSpacing, "TEXT_STYLE_WITH_SPACING")                                                                \
    X(TextFontStyle, "TEXT_STYLE_FOR_DEFINED_FONT")                                                          \
    X(SymbolStyle, "SYMBOL_STYLE")                                                                           \
    X(SymbolColour, "SYMBOL_COLOUR")                                                                         \
    X(DefinedSymbol, "DEFINED_SYMBOL")                                                                       \
    X(MarkerSymbol, "PRE_DEFINED_POINT_MARKER_SYMBOL")                                                       \
    X(TermSymbol, "PRE_DEFINED_TERMINATOR_SYMBOL")                                                           \
    X(ExtSymbol, "EXTERNALLY_DEFINED_SYMBOL")                                                                \
    X(SymbolTarget, "SYMBOL_TARGET")                                                                         \
    X(FillArea, "ANNOTATION_FILL_AREA")                                                                      \
    X(FillStyle, "FILL_AREA_STYLE")                                                                          \
    X(Hatching, "FILL_AREA_STYLE_HATCHING")                                                                  \
    X(ExtHatch, "EXTERNALLY_DEFINED_HATCH_STYLE")                                                            \
    X(FillColour, "FILL_AREA_STYLE_COLOUR")                                                                  \
    X(Tiles, "FILL_AREA_STYLE_TILES")                                                                        \
    X(OneDir, "ONE_DIRECTION_REPEAT_FACTOR")                                                                 \
    X(TwoDir, "TWO_DIRECTION_REPEAT_FACTOR")                                                                 \
    X(TileSymbol, "FILL_AREA_STYLE_TILE_SYMBOL_WITH_STYLE")                                                  \
    X(AnnSymbol, "ANNOTATION_SYMBOL")                                                                        \
    X(RepMap, "REPRESENTATION_MAP")

// The parser stores this number as the one-byte tag of an instance, hence the underlying type.
// nOther stands for an entity not in the list, and Follow also takes it to mean that any entity
// will do. A new entity needs just a line in KEL_P21_NAMES, since the enum and the texts are both
// generated from it.
enum Name : uint8_t {
    nOther = 0,
#define KEL_P21_ENUM(id, t) n##id,
    KEL_P21_NAMES(KEL_P21_ENUM)
#undef KEL_P21_ENUM
        nNames
};
// Generated from the same list as the enum, so a Name is the index of its own text. The leading
// entry fills the place of nOther.
constexpr const char* kNames[nNames] = {"",
#define KEL_P21_TEXT(id, t) t,
                                        KEL_P21_NAMES(KEL_P21_TEXT)
#undef KEL_P21_TEXT
};
// Gives the entity text for messages, such as the one Follow writes when a reference leads to the
// wrong entity.
const char* NameText(Name n) noexcept {
    return kNames[n];
}
// The names by length, then by their first and last letters: one or two
// comparisons for most instances.
Name NameOf(std::string_view entity) {
    // Serves both as the longest bucket and as the size of the upper-case buffer below. A listed
    // name longer than this would be left out of the table, so the limit has to stay above the
    // longest entry.
    constexpr size_t kLongest = 64;
    // Buckets the listed names by length, so a lookup compares an entity just with names of its
    // own length. The views point at string literals and stay valid for the life of the program.
    struct TByLength {
        std::vector<std::pair<std::string_view, Name>> names[kLongest + 1];
        TByLength() {
            // Starts at 1 because entry 0 belongs to nOther and isn't an entity name.
            for (int n = 1; n < nNames; ++n) {
                const std::string_view t = kNames[n];
                if (t.size() <= kLongest)
                    names[t.size()].push_back({t, Name(n)});
            }
        }
        // Tests the first and last letter before the whole text, which rejects most names of equal
        // length cheaply. The caller must pass a non-empty text of at most kLongest characters,
        // because the size is used as an index and front and back are read.
        Name Find(std::string_view e) const {
            for (const auto& [t, n] : names[e.size()])
                if (t.front() == e.front() && t.back() == e.back() && t == e)
                    return n;
            return nOther;
        }
    };
    // Built on the first call and shared by later ones; the language makes the initialisation of a
    // local static happen once, even with several threads.
    static const TByLength table;
    // Keeps the bucket index and the copy into up within their arrays, and spares Find an empty
    // text.
    if (entity.empty() || entity.size() > kLongest)
        return nOther;
    // Looks the entity up as written first, since files normally use upper case; the folded copy
    // is made just for names that fail this lookup.
    const Name n = table.Find(entity);
    if (n != nOther)
        return n;
    char up[kLongest];
    for (size_t i = 0; i < entity.size(); ++i)
        up[i] = entity[i] >= 'a' && entity[i] <= 'z' ? char(entity[i] - 'a' + 'A') : entity[i];
    // The view covers exactly the copied characters, because up has no terminating zero.
    return table.Find(std::string_view(up, entity.size()));
}

// Whether a name holds an integer (optional sign, digits) or a real (as
// written here); other names are labels of other writers.
bool IntText(std::string_view t) noexcept {
    // Accepts one optional sign: "-12" and "+7" pass, while "+" alone, "1.0" and "--3" don't. The
    // test covers the form of the text and not the size of the number.
    if (!t.empty() && (t[0] == '-' || t[0] == '+'))
        t.remove_prefix(1);
    // Catches both an empty text and a lone sign, which the digit loop would otherwise accept.
    if (t.empty())
        return false;
    for (char c : t)
        if (c < '0' || c > '9')
            return false;
    return true;
}
// True when the whole text is one real number. from_chars takes no leading plus sign, so "90.0"
// passes and "+90.0" doesn't; AngleOf then works from the direction's ratios instead.
bool RealText(std::string_view t) noexcept {
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
}
// The codes of a name "a,b,c" (three integers), or false.
bool ThreeCodes(std::string_view t, std::string_view out[3]) noexcept {
    // Cuts at the first comma twice and takes all that is left as the third part. For "7,1,3" the
    // parts are "7", "1" and "3"; for "7,1,3,4" the third is "3,4", which isn't an integer, so the
    // name is refused. The parts are views into t, and entries of out may be set even when the
    // result is false.
    for (int k = 0; k < 3; ++k) {
        const size_t comma = k < 2 ? t.find(',') : t.size();
        if (comma == std::string_view::npos)
            return false;
        out[k] = t.substr(0, comma);
        if (!IntText(out[k]))
            return false;
        t = k < 2 ? t.substr(comma + 1) : std::string_view();
    }
    return true;
}

// A real as Part 21 writes it: a decimal point always, an upper-case E.
void AppendReal(std::string& out, std::string_view t) {
    // Splits off the exponent so the decimal point goes into the mantissa. "90" becomes "90.0",
    // "1e-05" becomes "1.E-05" and "1.5e+20" becomes "1.5E+20".
    const size_t e = t.find_first_of("eE");
    const std::string_view mant = t.substr(0, e);
    out += mant;
    if (mant.find('.') == std::string_view::npos)
        out += e == std::string_view::npos ? ".0" : ".";
    if (e != std::string_view::npos) {
        out += 'E';
        out += t.substr(e + 1);
    }
}

// to_chars without a precision gives the shortest text that reads back as the same double, so
// coordinates survive a write and a read unchanged. That text needs far fewer than the 40
// characters of the buffer.
std::string Real(double v) {
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof(buf), v);
    std::string s;
    AppendReal(s, std::string_view(buf, size_t(r.ptr - buf)));
    return s;
}

// Forms a reference as it stands in a parameter list, such as "#12".
std::string Ref(int64_t id) {
    return "#" + std::to_string(id);
}

// Stops at the first zero byte or after kSxfTextSize - 1 bytes, so a name field filled to the end
// without a terminator isn't read past that length.
std::string TextOf(const char* t) {
    return std::string(t, strnlen(t, kSxfTextSize - 1));
}

// The families of feature kinds whose graphs share one shape.
enum class TGraphFamily { Curve, Text, Symbol, Dimension, Callout, FillArea, Subfigure, None };

// Both directions dispatch through this function: FeatureGraph when writing and FeatureViews when
// reading. A new feature kind needs its family here and then a case in the matching function of
// each class. A kind without a family is written as a bare occurrence.
TGraphFamily FamilyOf(TFeatureType kind) {
    if (IsSxfCurveKind(kind))
        return TGraphFamily::Curve;
    switch (kind) {
    case fnTEXT:
        return TGraphFamily::Text;
    case fnPOINT_MARKER:
    case fnEXTERNALLY_DEFINED_SYMBOL:
        return TGraphFamily::Symbol;
    case fnLINEAR_DIMENSION:
    case fnANGULAR_DIMENSION:
    case fnRADIUS_DIMENSION:
    case fnDIAMETER_DIMENSION:
        return TGraphFamily::Dimension;
    case fnLABEL:
    case fnBALLOON:
        return TGraphFamily::Callout;
    case fnFILL_AREA_STYLE_HATCHING:
    case fnEXTERNALLY_DEFINED_HATCH:
    case fnFILL_AREA_STYLE_COLOUR:
    case fnFILL_AREA_STYLE_TILES:
        return TGraphFamily::FillArea;
    case fnSFIG_LOCATE:
        return TGraphFamily::Subfigure;
    default:
        return TGraphFamily::None;
    }
}

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------

class TP21Writer {
public:
    // Keeps a reference, so the document must outlive the writer. One object serves one Run,
    // because its numbering and caches carry on from where they stand and the output is moved out
    // at the end.
    explicit TP21Writer(const TSfcDocument& doc) : FDoc(doc) {}

    // The order of the steps matters. Tables come first so that features find the instances of
    // their codes, curves come before the assemblies whose fill areas name them, and subfigures
    // are recorded as they are written so that later placements can refer to them. Layers and the
    // invisibility list come last because they list numbers collected while everything else was
    // written.
    std::string Run() {
        FW.Out().reserve(8192);
        FW.BeginFile();
        // Header entities go straight to the step writer with number 0; only Emit draws from the
        // instance counter.
        FW.Entity(0, "FILE_DESCRIPTION", {"('SCADEC level2 entity_mode')", "'2;1'"}, false);
        // The reader's Header takes these by position: 0 file name, 1 time stamp, 2 author, 3
        // organisation and 5 translator. Author and organisation are written as lists of one text,
        // which its str helper unwraps.
        FW.Entity(0, "FILE_NAME",
                  {TStepWriter::Str(FDoc.fileName), TStepWriter::Str(FDoc.timeStamp),
                   "(" + TStepWriter::Str(FDoc.author) + ")", "(" + TStepWriter::Str(FDoc.organisation) + ")",
                   "'SCADEC_API_Ver3.10$$2.0'", TStepWriter::Str(FDoc.translator), "''"},
                  false);
        // The reader accepts a file only when this schema is listed and no other is.
        FW.Entity(0, "FILE_SCHEMA", {"('ASSOCIATIVE_DRAUGHTING')"}, false);
        FW.BeginData();
        Tables();
        for (const TSfcAssembly& a : FDoc.curves) {
            // The members are written before the curve itself, since the curve lists their
            // numbers.
            const std::vector<int64_t> items = Members(a);
            const int64_t cc = Emit("COMPOSITE_CURVE", {"''", RefList(items), ".U."});
            // Appended after the members are written, so a fill area refers by number just to
            // curves completed before it. The curve with identifier n is at index n - 1.
            FCurveIds.push_back(cc);
            // The style is carried by a separate occurrence whose third parameter is the composite
            // curve. The reader finds it again through that reference.
            const int64_t st = Emit(
                "ANNOTATION_CURVE_OCCURRENCE",
                {"''", "(" + Ref(Style(a.curve.color, a.curve.type, a.curve.line_width)) + ")", Ref(cc)});
            // The occurrence is hidden and not the composite curve, and the reader looks for the
            // mark on the same instance.
            if (a.curve.flag == 0)
                FHidden.push_back(st);
        }
        for (const TSfcAssembly& a : FDoc.sfigs) {
            const std::vector<int64_t> items = Members(a);
            const std::string name = TextOf(a.sfig.name);
            const int64_t rep = Emit("DRAUGHTING_SUBFIGURE_REPRESENTATION",
                                     {TStepWriter::Str(name), RefList(items), std::to_string(a.sfig.flag)});
            // emplace keeps the first map when two subfigures have the same name, so later
            // placements by that name refer to the first one. The second map is still written,
            // because Emit runs before the insertion is tried.
            FMaps.emplace(name, Emit("REPRESENTATION_MAP", {Ref(Origin()), Ref(rep)}));
        }
        for (const TSfcAssembly& a : FDoc.sheets) {
            const std::vector<int64_t> items = Members(a);
            const TSheet_Struct& s = a.sheet;
            // Name, items, type, orientation and the two sizes; the reader's Sheet fetches them
            // from the same six positions.
            Emit("DRAWING_SHEET_REVISION",
                 {TStepWriter::Str(TextOf(s.name)), RefList(items), std::to_string(s.SheetType),
                  std::to_string(s.orient), std::to_string(s.x), std::to_string(s.y)});
        }
        // Must follow the assemblies, because Feature fills FLayerItems while they are written,
        // and precede the invisibility list, because hidden layers are added to FHidden here.
        Layers();
        if (!FHidden.empty())
            Emit("INVISIBILITY", {RefList(FHidden)});
        FW.EndFile();
        // Moves the text out and leaves the step writer without it, which is another reason why a
        // writer runs once.
        return std::move(FW.Out());
    }

private:
    // Gives out numbers from 1 in steps of one, which lets the reader use a number directly as a
    // position. Arguments are evaluated before the call, so an Emit nested in params has already
    // written its instance and taken a lower number.
    int64_t Emit(std::string_view name, const std::vector<std::string>& params) {
        FW.Entity(++FId, name, params, false);
        return FId;
    }
    // Two numbers 4 and 9 give "(#4,#9)"; an empty list gives "()".
    static std::string RefList(const std::vector<int64_t>& ids) {
        std::string s = "(";
        for (size_t i = 0; i < ids.size(); ++i) {
            if (i)
                s += ',';
            s += Ref(ids[i]);
        }
        return s + ")";
    }
    static std::string Int(int32_t v) { return std::to_string(v); }
    // A code as a label: the exact value where the graph has no attribute
    // of its own for it.
    static std::string Label(int32_t v) { return "'" + std::to_string(v) + "'"; }
    // Ties instances to their codes. With code 0 the group is a whole table and an item's place in
    // the list gives its code; with a positive code the name becomes for example "user_colour 20"
    // and the group holds one item. Groups in the reader understands both forms.
    void Group(int shared, const std::vector<int64_t>& items, int32_t code) {
        std::string name = kGroupNames[shared];
        if (code > 0)
            name += " " + std::to_string(code);
        const int64_t g = Emit("GROUP", {TStepWriter::Str(name), "''"});
        Emit("APPLIED_GROUP_ASSIGNMENT", {Ref(g), RefList(items)});
    }
    // Written on first use and shared afterwards. Numbers start at 1, so 0 can mean that the
    // instance isn't there yet; Origin, Source and the fill target use the same convention.
    int64_t Unit() {
        if (!FUnit)
            FUnit = Emit("SI_UNIT", {".MILLI.", ".METRE."});
        return FUnit;
    }
    // The unit is fetched first so that it gets its number ahead of the measure. The value is
    // written with its type, as in "POSITIVE_LENGTH_MEASURE(0.25)", which Width unwraps when
    // reading.
    int64_t WidthInstance(double w) {
        const int64_t u = Unit();
        return Emit("LENGTH_MEASURE_WITH_UNIT", {"POSITIVE_LENGTH_MEASURE(" + Real(w) + ")", Ref(u)});
    }
    // Pairs the pitches into patterns of a visible and an invisible length. Three pitches 6, 1.5
    // and 1 give (6.0,1.5) and (1.0,$), the "$" standing for the second length that isn't there.
    // The reader allows that "$" in the last pattern only.
    int64_t Pattern(const TUserdefined_Linetype_Struct& l) {
        std::vector<int64_t> pats;
        // Limits the count to the range 0 to 8 before it is used to index pitch.
        const int32_t n = std::clamp(l.segment, 0, 8);
        for (int32_t i = 0; i < n; i += 2)
            pats.push_back(Emit("CURVE_STYLE_FONT_PATTERN",
                                {Real(l.pitch[i]), i + 1 < n ? Real(l.pitch[i + 1]) : std::string("$")}));
        return Emit("CURVE_STYLE_FONT", {TStepWriter::Str(TextOf(l.name)), RefList(pats)});
    }

    // Writes the tables in document order, because the place of an entry gives its code. The layer
    // table isn't among them: it lists the items of its layers, so Layers writes it after the
    // features.
    void Tables() {
        std::vector<int64_t> ids;
        // Components become fractions of 255, so 128 is written as about 0.50196. The reader
        // multiplies by 255 again and insists on a result very close to a whole number.
        for (const TUserdefined_Colour_Struct& c : FDoc.userColours)
            ids.push_back(
                Emit("COLOUR_RGB", {"''", Real(c.red / 255.0), Real(c.green / 255.0), Real(c.blue / 255.0)}));
        Table(shColour, ids);
        ids.clear();
        for (const TPredefined_Linetype_Struct& l : FDoc.preLinetypes)
            ids.push_back(Emit("DRAUGHTING_PRE_DEFINED_CURVE_FONT", {TStepWriter::Str(TextOf(l.name))}));
        Table(shPreFont, ids);
        ids.clear();
        for (const TUserdefined_Linetype_Struct& l : FDoc.userLinetypes)
            ids.push_back(Pattern(l));
        Table(shUserFont, ids);
        ids.clear();
        for (double w : FDoc.widths)
            ids.push_back(WidthInstance(w));
        Table(shWidth, ids);
        ids.clear();
        for (const TText_Font_Struct& f : FDoc.fonts)
            ids.push_back(Emit("DRAUGHTING_PRE_DEFINED_TEXT_FONT", {TStepWriter::Str(TextOf(f.name))}));
        Table(shTextFont, ids);
    }
    // Records the code of each entry before any feature asks for it. With a base of 16 the entries
    // of the colour table get 17, 18 and so on. An empty table gets no group at all.
    void Table(int shared, const std::vector<int64_t>& ids) {
        for (size_t i = 0; i < ids.size(); ++i)
            FCodes[shared][kBase[shared] + int32_t(i) + 1] = ids[i];
        if (!ids.empty())
            Group(shared, ids, 0);
    }

    // The instance of a code, written with its own group when no table
    // declares it.
    int64_t Code(int shared, int32_t code) {
        // Looks in the codes known so far and writes an instance just for a code met for the first
        // time, remembering it so that later uses share the instance.
        auto& map = FCodes[shared];
        const auto it = map.find(code);
        if (it != map.end())
            return it->second;
        int64_t id = 0;
        switch (shared) {
        case shColour:
            // Predefined colours are identified by their name, so they return without a group. The
            // reader would refuse one, since codes up to kBase are out of range for user_colour.
            if (code >= 1 && code <= kSxfPreColours) {
                id = Emit("DRAUGHTING_PRE_DEFINED_COLOUR", {TStepWriter::Str(kPreColours[code - 1])});
                map[code] = id;
                return id;
            }
            // The components here only fill the entity; what counts is the code in the name of the
            // group written below. The reader fills the document's tables from groups without a
            // code, so this value doesn't turn up as a table entry.
            id = Emit("COLOUR_RGB", {"''", "0.0", "0.0", "0.0"});
            break;
        case shPreFont:
            id = Emit("DRAUGHTING_PRE_DEFINED_CURVE_FONT", {"''"});
            break;
        case shUserFont:
            id = Emit("CURVE_STYLE_FONT", {"''", "()"});
            break;
        case shWidth:
            // As with the colour above, the value is a carrier for the code and isn't read back
            // into the width table.
            id = WidthInstance(1.0);
            break;
        case shTextFont:
            id = Emit("DRAUGHTING_PRE_DEFINED_TEXT_FONT", {"''"});
            break;
        default:
            break;
        }
        map[code] = id;
        // One instance and its positive code, which gives a group of its own rather than a place
        // in a table.
        Group(shared, {id}, code);
        return id;
    }
    // Line types share one range of codes: those up to kSxfMaxPreLinetypes are predefined and the
    // higher ones are user defined, each kind having its own group name.
    int64_t LineType(int32_t code) {
        return Code(code <= kSxfMaxPreLinetypes ? shPreFont : shUserFont, code);
    }
    // Codes begin at 1, so 0 counts as out of range here.
    static bool InRange(int32_t v, int32_t hi) { return v >= 1 && v <= hi; }

    // The curve style of a colour, line type and width, written once.
    int64_t CurveStyle(int32_t colour, int32_t type, int32_t width) {
        // Packs the three codes into one key: colour from bit 32, type from bit 16, width below.
        // The codes 3, 1 and 2 give 3 * 2^32 + 65536 + 2. Keys differ for different codes as long
        // as type and width lie between 0 and 65535.
        const int64_t key = (int64_t(colour) << 32) | (int64_t(type) << 16) | width;
        const auto it = FCurveStyles.find(key);
        if (it != FCurveStyles.end())
            return it->second;
        // The three references are made in separate statements, so any instances they need are
        // written in a fixed order and before the curve style. A type or width of 0 becomes "$".
        const std::string c = Ref(Code(shColour, colour));
        const std::string t = type > 0 ? Ref(LineType(type)) : "$";
        const std::string w = width > 0 ? Ref(Code(shWidth, width)) : "$";
        // The order is font, width, colour, while the codes come as colour, type, width.
        // StyleCodes reads them back from parameters 1, 2 and 3 accordingly.
        const int64_t cs = Emit("CURVE_STYLE", {"''", t, w, c});
        FCurveStyles[key] = cs;
        return cs;
    }
    // The presentation style of a curve style, written once.
    int64_t Style(int32_t colour, int32_t type, int32_t width) {
        // The key is the same as in CurveStyle but the cache is another one, because hatching
        // refers to the bare curve style and the other users need the assignment around it.
        const int64_t key = (int64_t(colour) << 32) | (int64_t(type) << 16) | width;
        const auto it = FStyles.find(key);
        if (it != FStyles.end())
            return it->second;
        const int64_t cs = CurveStyle(colour, type, width);
        const int64_t psa = Emit("PRESENTATION_STYLE_ASSIGNMENT", {"(" + Ref(cs) + ")"});
        FStyles[key] = psa;
        return psa;
    }
    // The one-element list that an occurrence expects as its styles parameter.
    std::string Styles(int32_t colour, int32_t type, int32_t width) {
        return "(" + Ref(Style(colour, type, width)) + ")";
    }
    // The symbol style of a colour, written once.
    int64_t SymbolStyle(int32_t colour) {
        // Works through a reference into the map; the calls below don't touch this map, so the
        // reference stays good until the number is stored. A fresh entry is 0, meaning not yet
        // written.
        int64_t& id = FSymbolStyles[colour];
        if (!id) {
            const int64_t c = Emit("SYMBOL_COLOUR", {Ref(Code(shColour, colour))});
            const int64_t s = Emit("SYMBOL_STYLE", {"''", Ref(c)});
            id = Emit("PRESENTATION_STYLE_ASSIGNMENT", {"(" + Ref(s) + ")"});
        }
        return id;
    }
    // Shared by texts of the same colour; both the box style and the spacing style of a text point
    // to it.
    int64_t TextFontStyle(int32_t colour) {
        int64_t& id = FTextFontStyles[colour];
        if (!id)
            id = Emit("TEXT_STYLE_FOR_DEFINED_FONT", {Ref(Code(shColour, colour))});
        return id;
    }
    // Placement at (0,0) without a direction, written once and used by the representation maps of
    // the subfigures.
    int64_t Origin() {
        if (!FOrigin)
            FOrigin = Emit("AXIS2_PLACEMENT_2D", {"''", Ref(Pt(0, 0)), "$"});
        return FOrigin;
    }
    // A single source instance is referred to by the externally defined symbols and hatches alike.
    int64_t Source() {
        if (!FSource)
            FSource = Emit("EXTERNAL_SOURCE", {"'SXF'"});
        return FSource;
    }

    // ---- geometry
    int64_t Pt(double x, double y) {
        // Pt(10, 2.5) gives the coordinate list "(10.0,2.5)". Points aren't shared: a new instance
        // is written for each call.
        std::string xy = "(";
        xy += Real(x);
        xy += ',';
        xy += Real(y);
        xy += ')';
        return Emit("CARTESIAN_POINT", {"''", xy});
    }
    // A direction at an angle in degrees; its name holds the angle exactly.
    int64_t Dir(double deg) {
        // The cosine and sine are rounded, so an angle worked out from them could differ in the
        // last digits. AngleOf in the reader therefore prefers the name: for 90 degrees it reads
        // "90.0" and doesn't look at the ratios.
        const double a = deg * (3.14159265358979323846 / 180.0);
        return Emit("DIRECTION",
                    {"'" + Real(deg) + "'", "(" + Real(std::cos(a)) + "," + Real(std::sin(a)) + ")"});
    }
    // A null angle leaves the direction out as "$", which the reader takes for 0 degrees. The
    // point and the direction are written before the placement that refers to them.
    int64_t Place(double x, double y, const double* deg) {
        const int64_t p = Pt(x, y);
        const std::string d = deg ? Ref(Dir(*deg)) : "$";
        return Emit("AXIS2_PLACEMENT_2D", {"''", Ref(p), d});
    }
    std::string Points(int32_t n, const double* x, const double* y) {
        std::vector<int64_t> pts;
        // A negative count would turn into a huge size without the max; the loop then writes
        // nothing and the result is "()".
        pts.reserve(size_t(std::max(n, 0)));
        for (int32_t i = 0; i < n; ++i)
            pts.push_back(Pt(x[i], y[i]));
        return RefList(pts);
    }
    // Describes a segment as an endless line cut at two points. From (0,0) to (3,4) the direction
    // is (0.6,0.8) and the vector's magnitude 5.0. The reader takes the ends from the two trimming
    // points, so they come back exactly whatever the rounding of the direction.
    int64_t Segment(double x1, double y1, double x2, double y2) {
        const int64_t p1 = Pt(x1, y1), p2 = Pt(x2, y2);
        const double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
        // A segment of no length, or one whose length isn't finite, can't be divided by its
        // length. It gets the direction (1,0) and the magnitude 0, while its trimming points still
        // hold the real ends.
        const bool unit = std::isfinite(len) && len > 0;
        const int64_t d =
            Emit("DIRECTION", {"''", unit ? "(" + Real(dx / len) + "," + Real(dy / len) + ")" : "(1.0,0.0)"});
        const int64_t v = Emit("VECTOR", {"''", Ref(d), Real(unit ? len : 0.0)});
        const int64_t l = Emit("LINE", {"''", Ref(p1), Ref(v)});
        return Emit("TRIMMED_CURVE",
                    {"''", Ref(l), "(" + Ref(p1) + ")", "(" + Ref(p2) + ")", ".T.", ".CARTESIAN."});
    }
    // The placement has no direction, since turning a circle doesn't change it; the angles of an
    // arc are written by Trim.
    int64_t CircleOf(double cx, double cy, double r) {
        const int64_t pl = Place(cx, cy, nullptr);
        return Emit("CIRCLE", {"''", Ref(pl), Real(r)});
    }
    // Here the rotation matters, so it goes into the placement's direction and is read back
    // through AngleOf.
    int64_t EllipseOf(double cx, double cy, double rx, double ry, double rot) {
        const int64_t pl = Place(cx, cy, &rot);
        return Emit("ELLIPSE", {"''", Ref(pl), Real(rx), Real(ry)});
    }
    // The part of a conic between two angles; the name holds the direction.
    int64_t Trim(int64_t basis, double from, double to, int32_t direction) {
        // The sense is .F. for direction 0 and .T. for any other value; the name keeps the value
        // itself. On reading, the name decides and the sense is used when the name holds no
        // integer.
        return Emit("TRIMMED_CURVE",
                    {Label(direction), Ref(basis), "(PARAMETER_VALUE(" + Real(from) + "))",
                     "(PARAMETER_VALUE(" + Real(to) + "))", direction == 0 ? ".F." : ".T.", ".PARAMETER."});
    }

    // ---- texts and terminators
    int64_t TextOcc(int32_t flag, int32_t colour, int32_t font, const char* str, const TSxfTextPart& p) {
        // Builds the text from the inside out: placement, literal, colour, box, spacing,
        // assignment and then the occurrence. The reader's TextPart takes the same chain apart.
        const int64_t pl = Place(p.text_x, p.text_y, &p.angle);
        static constexpr const char* kPaths[3] = {".LEFT.", ".RIGHT.", ".DOWN."};
        // Directions 0, 1 and 2 are the indexes of kPaths, and any other value is written as .UP.
        // without indexing the array.
        const char* path = p.direct >= 0 && p.direct <= 2 ? kPaths[p.direct] : ".UP.";
        // The base point has no parameter of its own in this graph, so it travels as the literal's
        // name. A font code of 0 or less becomes "$".
        const int64_t lit =
            Emit("TEXT_LITERAL", {"''", TStepWriter::Str(TextOf(str)), Ref(pl), Label(p.b_pnt), path,
                                  font > 0 ? Ref(Code(shTextFont, font)) : "$"});
        const int64_t tf = TextFontStyle(colour);
        // Height, width and slant are typed values in this fixed order; the reader checks the
        // keyword at each place.
        const int64_t box = Emit("TEXT_STYLE_WITH_BOX_CHARACTERISTICS",
                                 {"''", Ref(tf),
                                  "(BOX_HEIGHT(" + Real(p.height) + "),BOX_WIDTH(" + Real(p.width) +
                                      "),BOX_SLANT_ANGLE(" + Real(p.slant) + "))"});
        const int64_t sp =
            Emit("TEXT_STYLE_WITH_SPACING", {"''", Ref(tf), "LENGTH_MEASURE(" + Real(p.spc) + ")"});
        const int64_t psa = Emit("PRESENTATION_STYLE_ASSIGNMENT", {"(" + Ref(box) + "," + Ref(sp) + ")"});
        // The flag of a dimension or callout text is kept in the occurrence's name; a plain text
        // passes kNoFlag and gets an empty name.
        return Emit("ANNOTATION_TEXT_OCCURRENCE",
                    {flag == kNoFlag ? "''" : Label(flag), "(" + Ref(psa) + ")", Ref(lit)});
    }
    // Marks a text that has no flag. It is the lowest 32-bit value so that ordinary flags, 0
    // included, remain usable.
    static constexpr int32_t kNoFlag = INT32_MIN;
    // Places a definition through a target that holds the position and both scales. The definition
    // must already be written, as its number is passed in.
    int64_t Symbol(int64_t definition, double x, double y, const double* angle, double sx, double sy) {
        const int64_t pl = Place(x, y, angle);
        const int64_t t = Emit("SYMBOL_TARGET", {"''", Ref(pl), Real(sx), Real(sy)});
        return Emit("DEFINED_SYMBOL", {"''", Ref(definition), Ref(t)});
    }
    // The shape code becomes the definition's name and the placement code the occurrence's name.
    // The size is written as both scales, and the reader looks at the first of them.
    int64_t Terminator(const char* entity, int32_t colour, int32_t shape, int32_t place, double x, double y,
                       double r, int64_t curve, const char* role) {
        const int64_t def = Emit("PRE_DEFINED_TERMINATOR_SYMBOL", {Label(shape)});
        const int64_t sym = Symbol(def, x, y, nullptr, r, r);
        std::vector<std::string> p = {Label(place), "(" + Ref(SymbolStyle(colour)) + ")", Ref(sym),
                                      Ref(curve)};
        // Dimension terminators have this fifth parameter, by which the reader tells the start
        // from the end. Leader terminators pass null and keep four parameters.
        if (role)
            p.push_back(role);
        return Emit(entity, p);
    }
    // The three points keep their order, since the reader assigns them to attributes by position.
    // The line's flag is the name of the occurrence.
    int64_t Projection(const TSxfProjLine& l, const std::string& styles) {
        const double xs[3] = {l.x0, l.x1, l.x2}, ys[3] = {l.y0, l.y1, l.y2};
        const int64_t pl = Emit("POLYLINE", {"''", Points(3, xs, ys)});
        return Emit("PROJECTION_CURVE", {Label(l.flg), styles, Ref(pl)});
    }

    // ---- fill areas
    // The boundaries of a fill area: the composite curves it names, or,
    // where one of them is not yet written, the numbers in its name.
    int64_t Area(int32_t out, int32_t n, const int32_t* in) {
        // Curve identifiers are 1-based, so 0, negative numbers and curves not yet written all
        // count as unknown.
        auto known = [&](int32_t id) { return id >= 1 && size_t(id) <= FCurveIds.size(); };
        bool all = known(out);
        // One unknown boundary is enough to switch the whole area to the form with numbers in the
        // name; the two forms aren't mixed.
        for (int32_t i = 0; all && i < n; ++i)
            all = known(in[i]);
        if (all) {
            // The outer boundary goes first and the inner ones after it. The reader relies on that
            // order to tell them apart.
            std::vector<int64_t> refs = {FCurveIds[size_t(out) - 1]};
            for (int32_t i = 0; i < n; ++i)
                refs.push_back(FCurveIds[size_t(in[i]) - 1]);
            return Emit("ANNOTATION_FILL_AREA", {"''", RefList(refs)});
        }
        // An outer curve 3 with inner curves 5 and 7 gives the name "3;5,7", and without inner
        // curves "3;". The semicolon is what the reader looks for to recognise this form.
        std::string name = std::to_string(out) + ";";
        for (int32_t i = 0; i < n; ++i)
            name += (i ? "," : "") + std::to_string(in[i]);
        return Emit("ANNOTATION_FILL_AREA", {"'" + name + "'", "()"});
    }
    // fillStyleName has to arrive already quoted, because it is used as the parameter as it is.
    // The area must be written before, since the occurrence refers to it.
    int64_t FillOcc(int64_t area, const std::string& fillStyleName, const std::vector<int64_t>& styles) {
        const int64_t fs = Emit("FILL_AREA_STYLE", {fillStyleName, RefList(styles)});
        const int64_t psa = Emit("PRESENTATION_STYLE_ASSIGNMENT", {"(" + Ref(fs) + ")"});
        if (!FTarget)
            FTarget = Pt(0, 0);
        return Emit("ANNOTATION_FILL_AREA_OCCURRENCE", {"''", "(" + Ref(psa) + ")", Ref(area), Ref(FTarget)});
    }
    // Compares the bits and not the value, so -0.0 counts as different from zero. Hatching uses
    // this to decide whether an unused-looking family holds anything that has to be kept.
    static bool Zero(double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        return bits == 0;
    }

    // Writes the features in document order and returns their numbers in that order, which is how
    // the assembly lists them.
    std::vector<int64_t> Members(const TSfcAssembly& a) {
        std::vector<int64_t> ids;
        ids.reserve(a.features.size());
        for (const TSfcFeature& f : a.features)
            ids.push_back(Feature(f.kind, f.record));
        return ids;
    }

    // Records the feature under its layer as it is written, which is what Layers lists later. A
    // layer code outside 1 to kSxfMaxLayers isn't recorded, and that test also guards the array
    // index.
    int64_t Feature(TFeatureType kind, const void* rec) {
        const int64_t item = FeatureGraph(kind, rec);
        const int32_t layer = GetFeatureLayer(kind, rec);
        if (layer >= 1 && layer <= kSxfMaxLayers)
            FLayerItems[size_t(layer)].push_back(item);
        return item;
    }
    int64_t Curve(const void* rec, int64_t geometry) {
        // Reads colour, type and width through the line record, whatever the curve is. A new curve
        // kind can use this only if its record begins with the same fields in the same order.
        const auto& h = *static_cast<const TLine_Struct*>(rec); // the four codes every curve begins with
        return Emit("ANNOTATION_CURVE_OCCURRENCE",
                    {"''", Styles(h.color, h.type, h.line_width), Ref(geometry)});
    }
    // An occurrence of a kind that has no graph of its own.
    int64_t BareOccurrence() { return Emit("ANNOTATION_OCCURRENCE", {"''", "()", "$"}); }
    // A plain curve: its geometry under its curve style.
    int64_t CurveGraph(TFeatureType kind, const void* rec) {
        switch (kind) {
        case fnLINE: {
            const auto& r = *static_cast<const TLine_Struct*>(rec);
            return Curve(rec, Segment(r.start_x, r.start_y, r.end_x, r.end_y));
        }
        case fnCIRCLE: {
            const auto& r = *static_cast<const TCircle_Struct*>(rec);
            return Curve(rec, CircleOf(r.center_x, r.center_y, r.radius));
        }
        case fnARC: {
            const auto& r = *static_cast<const TArc_Struct*>(rec);
            // The full circle is written first and then trimmed to the two angles, so the reader
            // knows an arc by a trimmed curve over a circle.
            return Curve(rec, Trim(CircleOf(r.center_x, r.center_y, r.radius), r.start_angle, r.end_angle,
                                   r.direction));
        }
        case fnELLIPSE: {
            const auto& r = *static_cast<const TEllipse_Struct*>(rec);
            return Curve(rec, EllipseOf(r.center_x, r.center_y, r.radius_x, r.radius_y, r.rotation_angle));
        }
        case fnELLIPSE_ARC: {
            const auto& r = *static_cast<const TEllipse_Arc_Struct*>(rec);
            // The same construction as for the arc, with an ellipse as the basis. Its rotation
            // stays with the ellipse's placement and the two angles with the trimming.
            const int64_t e = EllipseOf(r.center_x, r.center_y, r.radius_x, r.radius_y, r.rotation_angle);
            return Curve(rec, Trim(e, r.start_angle, r.end_angle, r.direction));
        }
        case fnPOLYLINE: {
            const auto& r = *static_cast<const TPolyline_Struct*>(rec);
            return Curve(rec, Emit("POLYLINE", {"''", Points(r.number, r.x, r.y)}));
        }
        case fnSPLINE: {
            const auto& r = *static_cast<const TSpline_Struct*>(rec);
            // The closed mark is .T. for the value 1 only; the name holds the exact value. Here
            // the points come third, after the name and the degree.
            return Curve(rec,
                         Emit("B_SPLINE_CURVE", {Label(r.open_close), "3", Points(r.number, r.x, r.y),
                                                 ".UNSPECIFIED.", r.open_close == 1 ? ".T." : ".F.", ".F."}));
        }
        default:
            return BareOccurrence();
        }
    }
    // A point marker or an externally defined symbol at its place.
    int64_t SymbolGraph(TFeatureType kind, const void* rec) {
        switch (kind) {
        case fnPOINT_MARKER: {
            const auto& r = *static_cast<const TPoint_Marker_Struct*>(rec);
            // The marker code is kept as the name of the definition, from where SymbolViews picks
            // it up.
            const int64_t def = Emit("PRE_DEFINED_POINT_MARKER_SYMBOL", {Label(r.marker_code)});
            const int64_t sym = Symbol(def, r.start_x, r.start_y, &r.rotate_angle, r.scale, r.scale);
            return Emit("ANNOTATION_SYMBOL_OCCURRENCE",
                        {"''", "(" + Ref(SymbolStyle(r.color)) + ")", Ref(sym)});
        }
        case fnEXTERNALLY_DEFINED_SYMBOL: {
            // The colour is a style when it is a colour code, else the
            // symbol's name holds it.
            const auto& r = *static_cast<const TExternally_Defined_Symbol_Struct*>(rec);
            const int64_t def =
                Emit("EXTERNALLY_DEFINED_SYMBOL", {TStepWriter::Str(TextOf(r.name)), Ref(Source())});
            const int64_t pl = Place(r.start_x, r.start_y, &r.rotate_angle);
            const int64_t t = Emit("SYMBOL_TARGET", {"''", Ref(pl), Real(r.scale), Real(r.scale)});
            // Just a valid code can become a colour style. Otherwise the style list is empty and
            // the raw value is the name of the defined symbol; the reader goes by the empty list
            // to know where to look.
            const bool coded = InRange(r.color, kSxfMaxColour);
            const int64_t sym = Emit("DEFINED_SYMBOL", {coded ? "''" : Label(r.color), Ref(def), Ref(t)});
            return Emit(
                "ANNOTATION_SYMBOL_OCCURRENCE",
                {Label(r.color_flag), coded ? "(" + Ref(SymbolStyle(r.color)) + ")" : "()", Ref(sym)});
        }
        default:
            return BareOccurrence();
        }
    }
    // A dimension: its curve, projection lines, terminators and value.
    int64_t DimensionGraph(TFeatureType kind, const void* rec) {
        switch (kind) {
        case fnLINEAR_DIMENSION: {
            const auto& r = *static_cast<const TLinearDim_Struct*>(rec);
            // Made once and used by the dimension curve and both projection lines, so all three
            // point to the same style assignment.
            const std::string st = Styles(r.color, r.type, r.line_width);
            const int64_t dc =
                Emit("DIMENSION_CURVE", {"''", st, Ref(Segment(r.sun_x1, r.sun_y1, r.sun_x2, r.sun_y2))});
            // The dimension curve comes first because the terminators refer to it. Of the two
            // projection lines ho1 must precede ho2, as the reader fills its two places in list
            // order.
            std::vector<int64_t> parts = {dc, Projection(r.ho1, st), Projection(r.ho2, st)};
            // .ORIGIN. marks the first arrow and .TARGET. the second; the reader sorts them by
            // this role and not by their place in the list.
            parts.push_back(Terminator("DIMENSION_CURVE_TERMINATOR", r.color, r.arr1.code1, r.arr1.code2,
                                       r.arr1.x, r.arr1.y, r.arr1.r, dc, ".ORIGIN."));
            parts.push_back(Terminator("DIMENSION_CURVE_TERMINATOR", r.color, r.arr2.code1, r.arr2.code2,
                                       r.arr2.x, r.arr2.y, r.arr2.r, dc, ".TARGET."));
            parts.push_back(TextOcc(r.flg4, r.color, r.font, r.str, r.text));
            return Emit("LINEAR_DIMENSION", {"''", RefList(parts)});
        }
        case fnANGULAR_DIMENSION: {
            const auto& r = *static_cast<const TAngularDim_Struct*>(rec);
            const std::string st = Styles(r.color, r.type, r.line_width);
            // The record has no direction for this arc, so a fixed 1 is written, and the reader
            // doesn't ask for it.
            const int64_t arc = Trim(CircleOf(r.cx, r.cy, r.radius), r.angle0, r.angle1, 1);
            const int64_t dc = Emit("DIMENSION_CURVE", {"''", st, Ref(arc)});
            std::vector<int64_t> parts = {dc, Projection(r.ho1, st), Projection(r.ho2, st)};
            parts.push_back(Terminator("DIMENSION_CURVE_TERMINATOR", r.color, r.arr1.code1, r.arr1.code2,
                                       r.arr1.x, r.arr1.y, r.arr1.r, dc, ".ORIGIN."));
            parts.push_back(Terminator("DIMENSION_CURVE_TERMINATOR", r.color, r.arr2.code1, r.arr2.code2,
                                       r.arr2.x, r.arr2.y, r.arr2.r, dc, ".TARGET."));
            parts.push_back(TextOcc(r.flg4, r.color, r.font, r.str, r.text));
            return Emit("ANGULAR_DIMENSION", {"''", RefList(parts)});
        }
        case fnRADIUS_DIMENSION: {
            const auto& r = *static_cast<const TRadiusDim_Struct*>(rec);
            const std::string st = Styles(r.color, r.type, r.line_width);
            const int64_t dc =
                Emit("DIMENSION_CURVE", {"''", st, Ref(Segment(r.sun_x1, r.sun_y1, r.sun_x2, r.sun_y2))});
            std::vector<int64_t> parts = {dc};
            // The single arrow of a radius dimension has the role .TARGET., which is the one the
            // reader requires for this kind.
            parts.push_back(Terminator("DIMENSION_CURVE_TERMINATOR", r.color, r.arr.code1, r.arr.code2,
                                       r.arr.x, r.arr.y, r.arr.r, dc, ".TARGET."));
            parts.push_back(TextOcc(r.flg, r.color, r.font, r.str, r.text));
            return Emit("RADIUS_DIMENSION", {"''", RefList(parts)});
        }
        case fnDIAMETER_DIMENSION: {
            const auto& r = *static_cast<const TDiameterDim_Struct*>(rec);
            const std::string st = Styles(r.color, r.type, r.line_width);
            const int64_t dc =
                Emit("DIMENSION_CURVE", {"''", st, Ref(Segment(r.sun_x1, r.sun_y1, r.sun_x2, r.sun_y2))});
            std::vector<int64_t> parts = {dc};
            parts.push_back(Terminator("DIMENSION_CURVE_TERMINATOR", r.color, r.arr1.code1, r.arr1.code2,
                                       r.arr1.x, r.arr1.y, r.arr1.r, dc, ".ORIGIN."));
            parts.push_back(Terminator("DIMENSION_CURVE_TERMINATOR", r.color, r.arr2.code1, r.arr2.code2,
                                       r.arr2.x, r.arr2.y, r.arr2.r, dc, ".TARGET."));
            parts.push_back(TextOcc(r.flg, r.color, r.font, r.str, r.text));
            return Emit("DIAMETER_DIMENSION", {"''", RefList(parts)});
        }
        default:
            return BareOccurrence();
        }
    }
    // A label or a balloon: its leader, terminator, circle and text.
    int64_t CalloutGraph(TFeatureType kind, const void* rec) {
        const bool balloon = kind == fnBALLOON;
        // Both views of the record are set up, but vertices, terminator, circle and text are read
        // through the one that matches the kind. Only colour, type and line width go through the
        // label view for a balloon as well, which needs both records to begin alike.
        const auto& l = *static_cast<const TLabel_Struct*>(rec);
        const auto& b = *static_cast<const TBalloon_Struct*>(rec);
        const int32_t n = balloon ? b.vertex_number : l.vertex_number;
        const double* xs = balloon ? b.vertex_x : l.vertex_x;
        const double* ys = balloon ? b.vertex_y : l.vertex_y;
        const std::string st = Styles(l.color, l.type, l.line_width);
        const int64_t lc = Emit("LEADER_CURVE", {"''", st, Ref(Emit("POLYLINE", {"''", Points(n, xs, ys)}))});
        std::vector<int64_t> parts = {lc};
        // The terminator sits on the first vertex, or at (0,0) when there are no vertices. The
        // reader doesn't fetch this point, since the vertex list already holds it.
        const double tx = n > 0 ? xs[0] : 0, ty = n > 0 ? ys[0] : 0;
        parts.push_back(Terminator("LEADER_TERMINATOR", l.color, balloon ? b.ter_type : l.ter_type, 0, tx, ty,
                                   balloon ? b.ter_size : l.ter_size, lc, nullptr));
        // This circle is what makes the callout a balloon when it is read: KindOf looks for a
        // curve occurrence among the parts and not at the name "balloon".
        if (balloon)
            parts.push_back(Emit("ANNOTATION_CURVE_OCCURRENCE",
                                 {"''", st, Ref(CircleOf(b.center_x, b.center_y, b.radius))}));
        parts.push_back(balloon ? TextOcc(b.flg, b.color, b.font, b.str, b.text)
                                : TextOcc(l.flg, l.color, l.font, l.str, l.text));
        return Emit("LEADER_DIRECTED_CALLOUT", {balloon ? "'balloon'" : "''", RefList(parts)});
    }
    // A fill area: its boundaries under its fill style.
    int64_t FillAreaGraph(TFeatureType kind, const void* rec) {
        switch (kind) {
        case fnFILL_AREA_STYLE_HATCHING: {
            const auto& r = *static_cast<const TFillArea_Style_Hatching_Struct*>(rec);
            // Starts from the stated number of families and raises it to the last slot that holds
            // any data. With hatch_number 1 and a spacing in the third slot, three families are
            // written, and the name of the fill style still says 1.
            int families = std::clamp(r.hatch_number, 0, 4);
            for (int i = 0; i < 4; ++i)
                if (r.hatch_color[i] || r.hatch_type[i] || r.hatch_line_width[i] ||
                    !Zero(r.hatch_start_x[i]) || !Zero(r.hatch_start_y[i]) || !Zero(r.hatch_spacing[i]) ||
                    !Zero(r.hatch_angle[i]))
                    families = std::max(families, i + 1);
            const int64_t area = Area(r.out_id, r.number, r.in_id);
            std::vector<int64_t> styles;
            for (int i = 0; i < families; ++i) {
                const int32_t c = r.hatch_color[i], t = r.hatch_type[i], w = r.hatch_line_width[i];
                // A curve style needs all three codes to be valid. If one isn't, the style is "$"
                // and the codes are found in the name of the hatching alone.
                const bool coded =
                    InRange(c, kSxfMaxColour) && InRange(t, kSxfMaxLinetype) && InRange(w, kSxfMaxWidths);
                const std::string cs = coded ? Ref(CurveStyle(c, t, w)) : "$";
                // The lines repeat across their own direction, so the vector is turned by 90
                // degrees: lines at 45 degrees repeat along 135. The reader takes the spacing from
                // this vector and the line angle from the last parameter of the hatching.
                const int64_t v =
                    Emit("VECTOR", {"''", Ref(Dir(r.hatch_angle[i] + 90)), Real(r.hatch_spacing[i])});
                const int64_t rep = Emit("ONE_DIRECTION_REPEAT_FACTOR", {"''", Ref(v)});
                const int64_t p = Pt(r.hatch_start_x[i], r.hatch_start_y[i]);
                // The name lists colour, type and width, for example '7,1,3', whether or not a
                // curve style could be written. The start point is given twice because the entity
                // has two point parameters.
                styles.push_back(
                    Emit("FILL_AREA_STYLE_HATCHING",
                         {"'" + std::to_string(c) + "," + std::to_string(t) + "," + std::to_string(w) + "'",
                          cs, Ref(rep), Ref(p), Ref(p), Real(r.hatch_angle[i])}));
            }
            return FillOcc(area, Label(r.hatch_number), styles);
        }
        case fnEXTERNALLY_DEFINED_HATCH: {
            const auto& r = *static_cast<const TExternally_Defined_Hatch_Struct*>(rec);
            const int64_t area = Area(r.out_id, r.number, r.in_id);
            const int64_t s =
                Emit("EXTERNALLY_DEFINED_HATCH_STYLE", {TStepWriter::Str(TextOf(r.name)), Ref(Source())});
            return FillOcc(area, "''", {s});
        }
        case fnFILL_AREA_STYLE_COLOUR: {
            const auto& r = *static_cast<const TFillArea_Style_Colour_Struct*>(rec);
            const int64_t area = Area(r.out_id, r.number, r.in_id);
            const int64_t s = Emit("FILL_AREA_STYLE_COLOUR", {"''", Ref(Code(shColour, r.color))});
            return FillOcc(area, "''", {s});
        }
        case fnFILL_AREA_STYLE_TILES: {
            const auto& r = *static_cast<const TFillArea_Style_Tiles_Struct*>(rec);
            const int64_t area = Area(r.out_id, r.number, r.in_id);
            // Each vector holds the angle in its direction and the length as its magnitude, and
            // the reader separates them again.
            const int64_t v1 = Emit(
                "VECTOR", {"''", Ref(Dir(r.hatch_pattern_vector1_angle)), Real(r.hatch_pattern_vector1)});
            const int64_t v2 = Emit(
                "VECTOR", {"''", Ref(Dir(r.hatch_pattern_vector2_angle)), Real(r.hatch_pattern_vector2)});
            const int64_t rep = Emit("TWO_DIRECTION_REPEAT_FACTOR", {"''", Ref(v1), Ref(v2)});
            const int64_t def =
                Emit("EXTERNALLY_DEFINED_SYMBOL", {TStepWriter::Str(TextOf(r.name)), Ref(Source())});
            // The tile's symbol is placed with two independent scales, unlike the point marker,
            // which repeats one.
            const int64_t sym = Symbol(def, r.hatch_pattern_x, r.hatch_pattern_y, &r.hatch_pattern_angle,
                                       r.hatch_pattern_scale_x, r.hatch_pattern_scale_y);
            const int64_t occ = Emit("ANNOTATION_SYMBOL_OCCURRENCE",
                                     {"''", "(" + Ref(SymbolStyle(r.hatch_color)) + ")", Ref(sym)});
            const int64_t tile = Emit("FILL_AREA_STYLE_TILE_SYMBOL_WITH_STYLE", {"''", Ref(occ)});
            // The tile is wrapped in a list of one, which is the number the reader insists on.
            const int64_t s = Emit("FILL_AREA_STYLE_TILES", {"''", Ref(rep), "(" + Ref(tile) + ")", "1.0"});
            return FillOcc(area, "''", {s});
        }
        default:
            return BareOccurrence();
        }
    }
    // A placed subfigure: its name, the map it stands for and its target.
    int64_t SubfigureGraph(const void* rec) {
        const auto& r = *static_cast<const TSfigloc_Struct*>(rec);
        const std::string name = TextOf(r.name);
        // The map is known only if the subfigure was finished before this placement. Otherwise its
        // parameter is "$" and the name alone identifies the subfigure, which is why the name is
        // written in both cases.
        const auto map = FMaps.find(name);
        const int64_t pl = Place(r.x, r.y, &r.angle);
        const int64_t t = Emit("SYMBOL_TARGET", {"''", Ref(pl), Real(r.ratio_x), Real(r.ratio_y)});
        const int64_t sym = Emit("ANNOTATION_SYMBOL", {TStepWriter::Str(name),
                                                       map != FMaps.end() ? Ref(map->second) : "$", Ref(t)});
        return Emit("ANNOTATION_SUBFIGURE_OCCURRENCE", {"''", "()", Ref(sym)});
    }
    int64_t FeatureGraph(TFeatureType kind, const void* rec) {
        switch (FamilyOf(kind)) {
        case TGraphFamily::Curve:
            return CurveGraph(kind, rec);
        case TGraphFamily::Text: {
            const auto& r = *static_cast<const TText_Struct*>(rec);
            TSxfTextPart p;
            // Copies the tail of the record from text_x on as one block. This holds only while the
            // fields of TText_Struct from there on have the same types, order and padding as
            // TSxfTextPart.
            std::memcpy(&p, &r.text_x, sizeof p);
            return TextOcc(kNoFlag, r.color, r.font, r.str, p);
        }
        case TGraphFamily::Symbol:
            return SymbolGraph(kind, rec);
        case TGraphFamily::Dimension:
            return DimensionGraph(kind, rec);
        case TGraphFamily::Callout:
            return CalloutGraph(kind, rec);
        case TGraphFamily::FillArea:
            return FillAreaGraph(kind, rec);
        case TGraphFamily::Subfigure:
            return SubfigureGraph(rec);
        default:
            return BareOccurrence();
        }
    }

    void Layers() {
        std::vector<int64_t> table;
        // Layers are written in table order even when they hold no items, because the position
        // gives the code: entry i lists the items of code i + 1.
        for (size_t i = 0; i < FDoc.layers.size(); ++i) {
            const TLayer_Struct& l = FDoc.layers[i];
            const int64_t id = Emit("PRESENTATION_LAYER_ASSIGNMENT",
                                    {TStepWriter::Str(TextOf(l.name)), "''", RefList(FLayerItems[i + 1])});
            table.push_back(id);
            // A layer with flag 0 joins the invisibility list, so it has to be added before Run
            // writes that list.
            if (l.lflag == 0)
                FHidden.push_back(id);
        }
        if (!table.empty())
            Group(shLayer, table, 0);
        // Features may use a layer code beyond the table. Each such code gets a nameless layer and
        // its own group, for example "layer 12", so the code isn't lost; codes without items are
        // skipped.
        for (size_t code = FDoc.layers.size() + 1; code <= size_t(kSxfMaxLayers); ++code) {
            if (FLayerItems[code].empty())
                continue;
            const int64_t id =
                Emit("PRESENTATION_LAYER_ASSIGNMENT", {"''", "''", RefList(FLayerItems[code])});
            Group(shLayer, {id}, int32_t(code));
        }
    }

    const TSfcDocument& FDoc;
    // Collects the text of the file; Run opens and closes its sections.
    TStepWriter FW;
    // The number given out last, 0 before the first instance.
    int64_t FId = 0;
    // Instances shared by the whole file; 0 means not yet written.
    int64_t FUnit = 0, FOrigin = 0, FSource = 0, FTarget = 0;
    // For each shared kind, from code to instance number. The reader's member of this name maps
    // the other way round.
    std::unordered_map<int32_t, int64_t> FCodes[shCount];
    // Keyed by the packed colour, type and width; both caches use the same key.
    std::unordered_map<int64_t, int64_t> FStyles, FCurveStyles;
    // Keyed by the colour code alone.
    std::unordered_map<int32_t, int64_t> FSymbolStyles, FTextFontStyles;
    std::unordered_map<std::string, int64_t> FMaps; // composite figure name -> its representation map
    std::vector<int64_t> FCurveIds;                 // composite curves written, in order
    // Indexed by the layer code itself, so element 0 stays empty.
    std::vector<int64_t> FLayerItems[kSxfMaxLayers + 1];
    // Numbers of hidden curve occurrences and hidden layers, written out at the very end.
    std::vector<int64_t> FHidden;
};

// ---------------------------------------------------------------------------

class TP21Reader {
public:
    // Fills the document and appends messages through these references, so both must outlive the
    // reader.
    TP21Reader(TSfcDocument& doc, std::vector<TSfcIssue>& issues) : FDoc(doc), FIssues(issues) {}

    // Only a failed Parse gives false; later problems are recorded as issues and the item
    // concerned is left out. Groups comes first because the tables and layers need its codes,
    // Hidden before Tables because a layer's flag depends on it, and LayerItems before the
    // assemblies because a feature without a layer is refused.
    bool Run(std::string_view bytes) {
        if (!Parse(bytes))
            return false;
        Groups();
        Hidden();
        Tables();
        LayerItems();
        for (size_t at : FPlaces[nCompositeCurve])
            Curve(FData[at]);
        for (size_t at : FPlaces[nSubfig])
            Sfig(FData[at]);
        for (size_t at : FPlaces[nSheet])
            Sheet(FData[at]);
        return true;
    }

private:
    // ---- messages
    void Issue(int32_t code, const TStepItem* inst, const std::string& why) {
        TSfcIssue i;
        i.code = code;
        i.line = inst ? inst->line : 0;
        std::string text =
            inst ? "#" + std::to_string(inst->id) + " " + std::string(inst->name()) + ": " + why : why;
        i.text = ToAnsi(text).bytes();
        FIssues.push_back(std::move(i));
    }
    // Returns false so that a check can report and give up in one expression, as in "return
    // Fail(...)" or "test || Fail(...)".
    bool Fail(const TStepItem& inst, const std::string& why) {
        Issue(sfcErrFeature, &inst, why);
        return false;
    }

    // ---- parsing
    bool Parse(std::string_view bytes) {
        // The callback turns each entity name into its number once, during parsing, so later tests
        // compare tags and not texts.
        if (!FFile.Parse(bytes, [](std::string_view name) { return uint8_t(NameOf(name)); })) {
            Issue(sfcErrSyntax, nullptr, FFile.Error());
            return false;
        }
        bool schema = false, foreign = false;
        for (const TStepItem& h : FFile.Header)
            Header(h, schema, foreign);
        // One pass: feature comments, the highest number, each instance's
        // entity and the places of the instances read first.
        int64_t maxId = 0;
        const TStepItem* sxf = nullptr;
        for (size_t i = 0; i < FData.size(); ++i) {
            const TStepItem& d = FData[i];
            // Remembers the first instance that stands in a feature comment, so the message can
            // give its line.
            if (d.inSxfComment && !sxf)
                sxf = &d;
            maxId = std::max(maxId, d.id);
            switch (d.tag) {
            // Keeps the positions of the entities that are visited by kind later, so that those
            // steps needn't scan all instances again. Positions are added in file order, and the
            // number of a composite curve is worked out from that order.
            case nGroupAssign:
            case nInvisibility:
            case nLayerAssign:
            case nCompositeCurve:
            case nSubfig:
            case nSheet:
                FPlaces[d.tag].push_back(i);
                break;
            default:
                break;
            }
        }
        // Checked before the schema, so a file in the other format gets the message that says so
        // and not one about its schema.
        if (sxf) {
            Issue(sfcErrSyntax, nullptr, "SFC形式のファイルです(" + std::to_string(sxf->line) + "行)");
            return false;
        }
        // The schema must have been named and nothing else may be listed beside it.
        if (!schema || foreign) {
            Issue(sfcErrSyntax, nullptr, "スキーマがASSOCIATIVE_DRAUGHTINGではありません");
            return false;
        }
        // Numbers rising by one from the first (as written here) are their
        // positions; numbers otherwise dense go through a flat table from
        // number to position, spread ones through a hash map.
        FFirst = FData.empty() ? 0 : FData[0].id;
        // With the numbers 5, 6, 7 the differences to the first are 0, 1, 2, which equal the
        // positions. The loop ends at the first number that breaks the row, and an empty file
        // counts as a run.
        FRun = true;
        for (size_t i = 0; FRun && i < FData.size(); ++i)
            FRun = FData[i].id - FFirst == int64_t(i);
        // With 1000 instances a highest number of up to 4 * 1000 + 1024 = 5024 still uses the flat
        // table. The limit keeps a single huge number from demanding a huge table.
        FDense = !FRun && maxId <= int64_t(FData.size()) * 4 + 1024;
        if (FDense)
            FFlat.assign(size_t(maxId) + 1, 0);
        else if (!FRun)
            FIndex.reserve(FData.size());
        // A run is skipped because its numbers differ by construction; in the other cases this
        // loop both fills the index and finds numbers used twice, which end the parse.
        for (size_t i = 0; !FRun && i < FData.size(); ++i) {
            const bool fresh =
                FDense ? FFlat[size_t(FData[i].id)] == 0 : FIndex.emplace(FData[i].id, uint32_t(i)).second;
            if (!fresh) {
                Issue(sfcErrSyntax, &FData[i], "インスタンス番号が重複しています");
                return false;
            }
            // Stores the position plus one, because 0 in the table means that no instance has this
            // number.
            if (FDense)
                FFlat[size_t(FData[i].id)] = uint32_t(i) + 1;
        }
        // These arrays run parallel to FData, one element for each instance, and start with
        // nothing marked.
        FLayerAt.assign(FData.size(), 0);
        FStyleAt.assign(FData.size(), 0);
        FHiddenAt.assign(FData.size(), 0);
        FUsedAt.assign(FData.size(), 0);
        FCurveAt = FPlaces[nCompositeCurve];
        return true;
    }
    void Header(const TStepItem& inst, bool& schema, bool& foreign) {
        // Gives a text parameter, or the first text of a list, as author and organisation are
        // written. A parameter that isn't there or has another form gives an empty text and no
        // message.
        auto str = [&](size_t i) -> std::string {
            if (i >= inst.params.size())
                return {};
            const TStepVal& v = inst.params[i];
            if (v.kind() == TStepValue::String)
                return std::string(v.text());
            if (v.kind() == TStepValue::List && !v.items().empty() &&
                v.items()[0].kind() == TStepValue::String)
                return std::string(v.items()[0].text());
            return {};
        };
        if (SameName(inst.name(), "FILE_NAME")) {
            // Position 4 is passed over; the writer fills it with a fixed text and not from the
            // document.
            FDoc.fileName = str(0);
            FDoc.timeStamp = str(1);
            FDoc.author = str(2);
            FDoc.organisation = str(3);
            FDoc.translator = str(5);
        } else if (SameName(inst.name(), "FILE_SCHEMA")) {
            // A malformed schema entry counts as foreign, which makes Parse refuse the file.
            if (inst.params.size() != 1 || inst.params[0].kind() != TStepValue::List) {
                foreign = true;
                return;
            }
            // Both flags can be set by one list; a further schema beside the expected one is
            // enough for a refusal.
            for (const TStepVal& v : inst.params[0].items()) {
                if (v.kind() == TStepValue::String && SameName(v.text(), "ASSOCIATIVE_DRAUGHTING"))
                    schema = true;
                else
                    foreign = true;
            }
        }
    }

    // ---- lookups
    const TStepItem* Get(int64_t id) const {
        // In a run the position is the distance from the first number. With a first number of 5,
        // number 7 is at position 2. Numbers before the first or past the end give null.
        if (FRun) {
            const uint64_t at = uint64_t(id - FFirst);
            return id >= FFirst && at < FData.size() ? &FData[at] : nullptr;
        }
        if (FDense) {
            // The bounds are tested before the lookup, so an unknown number gives null and not an
            // access outside the table.
            if (id < 0 || size_t(id) >= FFlat.size() || !FFlat[size_t(id)])
                return nullptr;
            return &FData[FFlat[size_t(id)] - 1];
        }
        const auto it = FIndex.find(id);
        return it == FIndex.end() ? nullptr : &FData[it->second];
    }
    // Works out the position from the address, so inst has to be an element of FData itself, not a
    // copy and not a header entity.
    size_t At(const TStepItem& inst) const { return size_t(&inst - FData.data()); }
    static bool Is(const TStepItem& inst, Name n) { return inst.tag == n; }
    static Name NameAt(const TStepItem& inst) { return Name(inst.tag); }
    // Only for a number already found with Get, since the result is dereferenced without a test.
    size_t At(int64_t id) const { return At(*Get(id)); }
    static int64_t RefId(const TStepVal& v) {
        if (v.kind() != TStepValue::Ref)
            return -1;
        // A count other than 0 holds the number plus one, so the text needn't be parsed again; the
        // text is the fallback. The result is -1 for anything that isn't a usable reference.
        if (v.count())
            return int64_t(v.count()) - 1;
        int64_t id = 0;
        const auto r = std::from_chars(v.text().data(), v.text().data() + v.text().size(), id);
        return r.ec == std::errc() ? id : -1;
    }
    // The instance a parameter refers to, of the entity named (any when
    // null); a message when it is not there.
    const TStepItem* Follow(const TStepItem& from, const TStepVal& v, Name entity) {
        const int64_t id = RefId(v);
        if (id < 0) {
            Fail(from, "参照ではありません");
            return nullptr;
        }
        const TStepItem* to = Get(id);
        if (!to) {
            Fail(from, "#" + std::to_string(id) + " がありません");
            return nullptr;
        }
        // nOther skips this test and accepts any entity; the caller then decides by the tag.
        if (entity != nOther && !Is(*to, entity)) {
            Fail(from, "#" + std::to_string(id) + " が" + NameText(entity) + "ではありません");
            return nullptr;
        }
        return to;
    }
    static bool IsText(const TStepVal& v) { return v.kind() == TStepValue::String; }
    // Demands the exact number of parameters. Callers use it before they index params, so it has
    // to come first in a chain of conditions.
    bool Shape(const TStepItem& inst, size_t n) {
        if (inst.params.size() != n)
            return Fail(inst, "パラメータの数が違います");
        return true;
    }
    // A number counts as an integer when it has neither a decimal point nor an exponent, so "3.0"
    // is refused where an integer is wanted.
    static bool IsInt(const TStepVal& v) {
        return v.kind() == TStepValue::Number && v.text().find_first_of(".eE") == std::string::npos;
    }
    bool Int(const TStepItem& inst, const TStepVal& v, int32_t lo, int32_t hi, int32_t& out) {
        int64_t x = 0;
        std::string_view t = v.text();
        // from_chars doesn't accept a leading plus sign, although a number in the file may have
        // one.
        if (!t.empty() && t[0] == '+')
            t.remove_prefix(1);
        const auto r = std::from_chars(t.data(), t.data() + t.size(), x);
        if (!IsInt(v) || r.ec != std::errc() || r.ptr != t.data() + t.size())
            return Fail(inst, "整数ではありません");
        // A value outside lo to hi is reported as a range issue and not as a malformed feature.
        // out is set only when the value is accepted.
        if (x < lo || x > hi) {
            Issue(sfcErrRange, &inst, "値が範囲外です(" + std::string(v.text()) + ")");
            return false;
        }
        out = int32_t(x);
        return true;
    }
    bool Double(const TStepItem& inst, const TStepVal& v, double& out) {
        if (v.kind() != TStepValue::Number)
            return Fail(inst, "実数ではありません");
        std::string_view t = v.text();
        if (!t.empty() && t[0] == '+')
            t.remove_prefix(1);
        const auto r = std::from_chars(t.data(), t.data() + t.size(), out, std::chars_format::general);
        // The whole text must have been used and the value must be finite. Callers should use out
        // only when the result is true.
        if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(out))
            return Fail(inst, "実数ではありません");
        return true;
    }
    bool Text(const TStepItem& inst, const TStepVal& v, char* dest) {
        if (!IsText(v))
            return Fail(inst, "文字列ではありません");
        // Leaves one byte of the field for the terminating zero, and refuses a longer text rather
        // than cutting it.
        if (v.text().size() > kSxfTextSize - 1) {
            Issue(sfcErrText, &inst, "文字列が256バイトを超えています");
            return false;
        }
        SetSxfText(dest, v.text());
        return true;
    }

    // ---- codes
    void Groups() {
        // Goes through the group assignments and builds two things: the code of each shared
        // instance, and the instances of each whole table in order. Groups with other names are
        // passed over without a message.
        for (size_t at : FPlaces[nGroupAssign]) {
            const TStepItem& a = FData[at];
            if (!Shape(a, 2) || a.params[1].kind() != TStepValue::List)
                continue;
            const TStepItem* g = Follow(a, a.params[0], nGroup);
            if (!g)
                continue;
            if (g->params.empty() || !IsText(g->params[0])) {
                Fail(*g, "グループ名がありません");
                continue;
            }
            const std::string_view name = g->params[0].text();
            int shared = -1;
            int32_t code = 0;
            for (int s = 0; s < shCount && shared < 0; ++s) {
                const std::string_view n = kGroupNames[s];
                // The bare name stands for a whole table, and code stays 0.
                if (name == n) {
                    shared = s;
                } else if (name.size() > n.size() + 1 && name.compare(0, n.size(), n) == 0 &&
                           name[n.size()] == ' ') {
                    // For "width 3" the digits start at index 6 and give the code 3. The text must
                    // end with the number. A code at or below the base is refused, so "user_colour
                    // 5" is out of range while "user_colour 17" is the first one allowed.
                    const char* b = name.data() + n.size() + 1;
                    const char* e = name.data() + name.size();
                    const auto r = std::from_chars(b, e, code);
                    if (r.ec != std::errc() || r.ptr != e || code <= kBase[s] || code > kMax[s]) {
                        Issue(sfcErrRange, g, "コードが範囲外です");
                        // A negative value other than -1, but treated the same below: the group is
                        // skipped after its message.
                        shared = -2;
                    } else {
                        shared = s;
                    }
                }
            }
            if (shared < 0)
                continue; // a group of another meaning
            const auto& items = a.params[1].items();
            // A named code belongs to one instance, so a longer or empty list can't be assigned.
            if (code > 0 && items.size() != 1) {
                Fail(a, "コードのグループに要素が1つではありません");
                continue;
            }
            if (code == 0) {
                // A kind can have one table; a second would give codes that are already taken.
                if (!FTables[shared].empty()) {
                    Fail(a, "表が重複しています");
                    continue;
                }
                // The entries get consecutive codes from the base, so a longer list would run past
                // the highest code.
                if (items.size() > size_t(kMax[shared] - kBase[shared])) {
                    Issue(sfcErrTableFull, &a, "表が一杯です");
                    continue;
                }
            }
            for (size_t i = 0; i < items.size(); ++i) {
                const int64_t id = RefId(items[i]);
                if (id < 0 || !Get(id)) {
                    Fail(a, "参照先がありません");
                    continue;
                }
                // The code comes from the place in the list, and i moves on past a bad reference.
                // With a base of 16 and an unusable second entry, the third still gets 19.
                const int32_t c = code > 0 ? code : kBase[shared] + int32_t(i) + 1;
                // An instance keeps the first code it was given; a second one is reported and
                // ignored.
                if (!FCodes[shared].emplace(id, c).second) {
                    Fail(a, "#" + std::to_string(id) + " に二つのコードがあります");
                    continue;
                }
                // Just whole tables feed the tables of the document. An instance with a code of
                // its own is known to FCodes only.
                if (code == 0)
                    FTables[shared].push_back(id);
            }
        }
    }
    // Marks whatever instances are listed, without asking what they are. The marks are looked at
    // later, for layers and for the styled items over composite curves.
    void Hidden() {
        for (size_t at : FPlaces[nInvisibility]) {
            const TStepItem& inst = FData[at];
            if (!Shape(inst, 1) || inst.params[0].kind() != TStepValue::List)
                continue;
            for (const TStepVal& v : inst.params[0].items()) {
                const int64_t id = RefId(v);
                if (id < 0 || !Get(id))
                    Fail(inst, "参照先がありません");
                else
                    FHiddenAt[At(id)] = 1;
            }
        }
    }
    // The code of a shared instance; 0 (and a message) when it has none.
    int32_t CodeOf(const TStepItem& from, const TStepVal& v, int shared) {
        const int64_t id = RefId(v);
        const TStepItem* to = id < 0 ? nullptr : Get(id);
        if (!to) {
            Fail(from, "参照先がありません");
            return 0;
        }
        // A predefined colour has no group, so its code is its place in the list of names plus
        // one: "red" is the second and gives 2. The comparison ignores case.
        if (shared == shColour && Is(*to, nPreColour)) {
            if (to->params.size() == 1 && IsText(to->params[0]))
                for (int32_t c = 0; c < kSxfPreColours; ++c)
                    if (SameName(to->params[0].text(), kPreColours[c]))
                        return c + 1;
            Fail(*to, "既定義色ではありません");
            return 0;
        }
        // For line types the caller passes shPreFont and the user-defined ones are searched as
        // well. One call thus serves both, as their codes don't overlap.
        const int kinds[2] = {shared, shared == shPreFont ? shUserFont : -1};
        for (int k : kinds) {
            if (k < 0)
                continue;
            const auto it = FCodes[k].find(id);
            if (it != FCodes[k].end())
                return it->second;
        }
        Fail(from, "#" + std::to_string(id) + " にコードがありません");
        return 0;
    }

    // ---- tables
    void Tables() {
        // Dereferencing Get is allowed in these loops because Groups put a number into FTables
        // only after finding its instance.
        for (int64_t id : FTables[shColour]) {
            const TStepItem& c = *Get(id);
            TUserdefined_Colour_Struct rgb{};
            int32_t* parts[3] = {&rgb.red, &rgb.green, &rgb.blue};
            bool ok = Is(c, nColourRgb) ? Shape(c, 4) : Fail(c, "COLOUR_RGBではありません");
            for (int i = 0; ok && i < 3; ++i) {
                double v = 0;
                ok = Double(c, c.params[size_t(i) + 1], v);
                // A component must land on a whole step of 255 within 0.000001. 0.5 gives 127.5,
                // which is half a step off and is refused; 0.50196078431372548 gives 128.
                const double scaled = std::round(v * 255);
                if (ok && (scaled < 0 || scaled > 255 || std::fabs(v * 255 - scaled) > 1e-6)) {
                    Issue(sfcErrRange, &c, "色の値が範囲外です");
                    ok = false;
                }
                if (ok)
                    *parts[i] = int32_t(scaled);
            }
            if (ok)
                FDoc.userColours.push_back(rgb);
        }
        for (int64_t id : FTables[shPreFont]) {
            const TStepItem& f = *Get(id);
            TPredefined_Linetype_Struct l{};
            if (!Is(f, nPreCurveFont))
                Fail(f, "既定義線種ではありません");
            else if (Shape(f, 1) && Text(f, f.params[0], l.name))
                FDoc.preLinetypes.push_back(l);
        }
        for (int64_t id : FTables[shUserFont]) {
            const TStepItem& f = *Get(id);
            TUserdefined_Linetype_Struct l{};
            if (!Is(f, nCurveStyleFont)) {
                Fail(f, "ユーザ定義線種ではありません");
                continue;
            }
            if (!Shape(f, 2) || !Text(f, f.params[0], l.name))
                continue;
            // Written with "||" so that the message is made only when the parameter isn't a list.
            bool ok = f.params[1].kind() == TStepValue::List || Fail(f, "パターンがリストではありません");
            const auto& pats = f.params[1].items();
            // One to four patterns hold at most eight pitches, which bounds the index into pitch
            // below.
            if (ok && (pats.empty() || pats.size() > 4)) {
                Issue(sfcErrRange, &f, "ピッチの個数が範囲外です");
                ok = false;
            }
            for (size_t i = 0; ok && i < pats.size(); ++i) {
                const TStepItem* p = Follow(f, pats[i], nCurveStyleFontPattern);
                // segment counts the pitches while they are stored, so it ends as the number read.
                // The parameter count is checked before the parameters are used.
                ok = p && Shape(*p, 2) && Double(*p, p->params[0], l.pitch[l.segment++]);
                // Just the last pattern may lack its second length. Patterns (6.0,1.5) and (1.0,$)
                // therefore give three pitches.
                if (ok && p->params[1].kind() == TStepValue::Null) {
                    if (i + 1 != pats.size())
                        ok = Fail(*p, "見えない長さがありません");
                } else if (ok) {
                    ok = Double(*p, p->params[1], l.pitch[l.segment++]);
                }
            }
            if (ok)
                FDoc.userLinetypes.push_back(l);
        }
        for (int64_t id : FTables[shWidth]) {
            const TStepItem& w = *Get(id);
            double v = 0;
            if (Width(w, v))
                FDoc.widths.push_back(v);
        }
        for (int64_t id : FTables[shTextFont]) {
            const TStepItem& f = *Get(id);
            TText_Font_Struct t{};
            if (!Is(f, nPreTextFont))
                Fail(f, "文字フォントではありません");
            else if (Shape(f, 1) && Text(f, f.params[0], t.name))
                FDoc.fonts.push_back(t);
        }
        for (int64_t id : FTables[shLayer]) {
            const TStepItem& l = *Get(id);
            TLayer_Struct layer{};
            if (!Is(l, nLayerAssign))
                Fail(l, "レイヤではありません");
            else if (Shape(l, 3) && Text(l, l.params[0], layer.name)) {
                // Visible unless an invisibility list names the layer itself, so Hidden must have
                // run.
                layer.lflag = FHiddenAt[At(id)] ? 0 : 1;
                FDoc.layers.push_back(layer);
            }
        }
    }
    // Checks a table entry of the line widths and returns its value through v, which is meaningful
    // only when the result is true.
    bool Width(const TStepItem& w, double& v) {
        if (!Is(w, nLengthMeasure))
            return Fail(w, "線幅ではありません");
        if (!Shape(w, 2))
            return false;
        const TStepVal& m = w.params[0];
        const TStepVal* value = &m;
        // A typed value such as POSITIVE_LENGTH_MEASURE(0.25) is parsed as a list whose text is
        // the type name and whose one item is the number. A plain number is used as it is.
        if (m.kind() == TStepValue::List && !m.text().empty() && m.items().size() == 1)
            value = &m.items()[0];
        if (!Double(w, *value, v))
            return false;
        if (!(v > 0)) {
            Issue(sfcErrRange, &w, "線幅が正ではありません");
            return false;
        }
        return true;
    }

    // Gives each listed instance its layer code. It runs after Groups, from which the codes come,
    // and before the assemblies, which look them up.
    void LayerItems() {
        for (size_t at : FPlaces[nLayerAssign]) {
            const TStepItem& l = FData[at];
            const auto it = FCodes[shLayer].find(l.id);
            // A layer assignment that belongs to no group has no code and is passed over silently.
            if (it == FCodes[shLayer].end())
                continue;
            if (!Shape(l, 3) || l.params[2].kind() != TStepValue::List)
                continue;
            for (const TStepVal& v : l.params[2].items()) {
                const int64_t id = RefId(v);
                if (id < 0 || !Get(id))
                    Fail(l, "参照先がありません");
                else if (FLayerAt[At(id)])
                    Fail(l, "#" + std::to_string(id) + " が二つのレイヤにあります");
                else
                    FLayerAt[At(id)] = uint16_t(it->second);
            }
        }
    }

    // ---- assemblies
    // The style codes of a styled item's one curve style (type and width 0
    // where the style has none).
    bool StyleCodes(const TStepItem& item, int32_t& colour, int32_t& type, int32_t& width) {
        // Follows the path from occurrence to style assignment to curve style and gives the three
        // codes. CurveCodes and Curve refuse a type or width of 0 afterwards.
        const TStepVal& styles = item.params[1];
        if (styles.kind() != TStepValue::List || styles.items().size() != 1)
            return Fail(item, "スタイルがありません");
        const TStepItem* psa = Follow(item, styles.items()[0], nStyleAssign);
        if (!psa)
            return false;
        // A style assignment shared by many items is resolved once; one that
        // does not resolve is looked at again, its messages with it.
        uint32_t& known = FStyleAt[At(*psa)];
        // The packed form uses bit 0 as the mark, 9 bits for the colour, 6 for the type and 5 for
        // the width. The codes 3, 1 and 2 give 1 + 6 + 1024 + 131072 = 132103, and shifting by 1,
        // 10 and 16 brings them back. Codes above 511, 63 or 31 wouldn't fit.
        if (known) {
            colour = int32_t(known >> 1 & 0x1FF);
            type = int32_t(known >> 10 & 0x3F);
            width = int32_t(known >> 16 & 0x1F);
            return true;
        }
        if (!Shape(*psa, 1))
            return false;
        if (psa->params[0].kind() != TStepValue::List || psa->params[0].items().size() != 1)
            return Fail(*psa, "スタイルがありません");
        const TStepItem* cs = Follow(*psa, psa->params[0].items()[0], nCurveStyle);
        if (!cs || !Shape(*cs, 4))
            return false;
        colour = CodeOf(*cs, cs->params[3], shColour);
        type = cs->params[1].kind() == TStepValue::Null ? 0 : CodeOf(*cs, cs->params[1], shPreFont);
        width = cs->params[2].kind() == TStepValue::Null ? 0 : CodeOf(*cs, cs->params[2], shWidth);
        // Both "$" and an unresolved reference give 0, so the kind of the parameter is checked
        // again to tell a style without a type or width from one in error.
        const bool ok = colour > 0 && (cs->params[1].kind() == TStepValue::Null || type > 0) &&
                        (cs->params[2].kind() == TStepValue::Null || width > 0);
        // Only a complete result is remembered, so a 0 in the array keeps meaning not resolved.
        if (ok)
            known = 1u | uint32_t(colour) << 1 | uint32_t(type) << 10 | uint32_t(width) << 16;
        return ok;
    }

    // The features listed by an assembly, into a.
    void Members(const TStepItem& owner, const TStepVal& list, TSfcAssembly& a) {
        if (list.kind() != TStepValue::List) {
            Fail(owner, "要素のリストがありません");
            return;
        }
        for (const TStepVal& v : list.items()) {
            const TStepItem* item = Follow(owner, v, nOther);
            if (!item)
                continue;
            // An instance can be a member once in the whole file. It is marked before it is read,
            // so one that fails isn't tried again from another list.
            uint8_t& used = FUsedAt[At(*item)];
            if (used) {
                Fail(*item, "二度使われています");
                continue;
            }
            used = 1;
            TFeatureType kind = fnNone;
            // A feature that can't be read gives null after its message, and the other members are
            // still read.
            if (void* rec = Feature(*item, kind)) {
                try {
                    a.features.push_back({kind, rec});
                } catch (...) {
                    // The assembly owns the record only once push_back has succeeded; if that
                    // throws, the record has to be freed here or nobody would.
                    FreeSxfFeatureKind(kind, rec);
                    throw;
                }
            }
        }
    }

    // ---- feature graphs
    static constexpr size_t kNone = size_t(-1);
    // Stores a copy for attribute i and points its view there, for values that don't stand in the
    // file as such. FOwned must not grow while views are in use, because its strings would move.
    void Own(size_t i, std::string_view s) {
        FOwned[i].assign(s.data(), s.size());
        FViews[i] = FOwned[i];
    }
    void OwnInt(size_t i, int64_t v) {
        // Large enough for any 64-bit integer, which takes at most 20 characters.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        FOwned[i].assign(buf, r.ptr);
        FViews[i] = FOwned[i];
    }
    // The instance a parameter refers to, of the entity and parameter count given.
    const TStepItem* Sub(const TStepItem& from, size_t p, Name entity, size_t count) {
        // The one-step walk used throughout the graph reading: check that the parameter exists,
        // follow it, check the entity and its parameter count. A non-null result can be indexed up
        // to count - 1.
        if (p >= from.params.size()) {
            Fail(from, "パラメータの数が違います");
            return nullptr;
        }
        const TStepItem* to = Follow(from, from.params[p], entity);
        return to && Shape(*to, count) ? to : nullptr;
    }
    bool Num(const TStepItem& from, const TStepVal& v, size_t i) {
        if (v.kind() != TStepValue::Number)
            return Fail(from, "実数ではありません");
        // Keeps the number as a view of the parsed text, without converting it, so its digits
        // reach the record builder as they were written.
        FViews[i] = v.text();
        return true;
    }
    // A typed number NAME(value), or the plain number.
    bool Typed(const TStepItem& from, const TStepVal& v, size_t i) {
        // The same unwrapping as in Width: a list with a type name and one item stands for the
        // number inside.
        if (v.kind() == TStepValue::List && !v.text().empty() && v.items().size() == 1)
            return Num(from, v.items()[0], i);
        return Num(from, v, i);
    }
    // A label holding a code; the fallback where it is empty.
    bool Label(const TStepItem& from, const TStepVal& v, size_t i, std::string_view fallback) {
        if (v.kind() != TStepValue::Null && v.kind() != TStepValue::String)
            return Fail(from, "ラベルが文字列ではありません");
        // A name '5' gives "5", while an empty name, "$" or a text of another program gives the
        // fallback. Anything but a text or "$" is an error.
        if (v.kind() == TStepValue::String && IntText(v.text()))
            FViews[i] = v.text();
        else
            Own(i, fallback);
        return true;
    }
    bool XY(const TStepItem& p, size_t ix, size_t iy) {
        // The caller must have checked that the point has two parameters. A list with a type name
        // is refused, and exactly two coordinates are expected.
        const TStepVal& c = p.params[1];
        if (c.kind() != TStepValue::List || !c.text().empty() || c.items().size() != 2)
            return Fail(p, "座標が2つではありません");
        return Num(p, c.items()[0], ix) && Num(p, c.items()[1], iy);
    }
    bool PointAt(const TStepItem& from, size_t p, size_t ix, size_t iy) {
        const TStepItem* pt = Sub(from, p, nPoint, 2);
        return pt && XY(*pt, ix, iy);
    }
    // The points of a list as a count and two lists of coordinates.
    bool PointList(const TStepItem& from, const TStepVal& list, size_t in, size_t ix, size_t iy) {
        if (list.kind() != TStepValue::List || !list.text().empty())
            return Fail(from, "点のリストがありません");
        // The lists gather in the attributes' own buffers, kept from
        // feature to feature.
        std::string& xs = FOwned[ix];
        std::string& ys = FOwned[iy];
        // Points (0,0) and (3,4) give the count "2" and the lists "(0.0,3.0)" and "(0.0,4.0)".
        xs.assign(1, '(');
        ys.assign(1, '(');
        for (size_t j = 0; j < list.items().size(); ++j) {
            const TStepItem* pt = Follow(from, list.items()[j], nPoint);
            // XY sets the views to the coordinates in the parsed text and doesn't write to FOwned,
            // so the lists growing in xs and ys aren't disturbed.
            if (!pt || !Shape(*pt, 2) || !XY(*pt, ix, iy))
                return false;
            if (j) {
                xs += ',';
                ys += ',';
            }
            xs += FViews[ix];
            ys += FViews[iy];
        }
        xs += ')';
        ys += ')';
        // The views are set again at the end, because the loop left them on the coordinates of the
        // last point and the strings may have moved their buffers while growing.
        FViews[ix] = xs;
        FViews[iy] = ys;
        OwnInt(in, int64_t(list.items().size()));
        return true;
    }
    // The angle of a direction in degrees: its name where it holds one,
    // else the angle of its ratios; 0 for none.
    bool AngleOf(const TStepItem& from, const TStepVal& v, size_t i) {
        if (v.kind() == TStepValue::Null) {
            Own(i, "0");
            return true;
        }
        const TStepItem* d = Follow(from, v, nDirection);
        if (!d || !Shape(*d, 2))
            return false;
        // The name is preferred since it holds the angle without rounding; files whose directions
        // have no number as a name go on to the ratios.
        if (d->params[0].kind() == TStepValue::String && RealText(d->params[0].text())) {
            FViews[i] = d->params[0].text();
            return true;
        }
        const TStepVal& r = d->params[1];
        double x = 0, y = 0;
        if (r.kind() != TStepValue::List || r.items().size() != 2 || !Double(*d, r.items()[0], x) ||
            !Double(*d, r.items()[1], y))
            return Fail(*d, "方向が不正です");
        // Ratios (0,1) give 90 degrees and (0,-1) give -90. The length of the direction has no
        // influence.
        Own(i, Real(std::atan2(y, x) * (180.0 / 3.14159265358979323846)));
        return true;
    }
    bool PlaceAt(const TStepItem& from, size_t p, size_t ix, size_t iy, size_t ia) {
        const TStepItem* pl = Sub(from, p, nPlacement, 3);
        if (!pl || !PointAt(*pl, 1, ix, iy))
            return false;
        // kNone as the angle's index means the caller has no attribute for it, as with a circle;
        // the direction isn't looked at then.
        return ia == kNone || AngleOf(*pl, pl->params[2], ia);
    }
    // Puts three codes into neighbouring attributes, beginning at i.
    void OwnCodes(size_t i, int32_t a, int32_t b, int32_t c) {
        OwnInt(i, a);
        OwnInt(i + 1, b);
        OwnInt(i + 2, c);
    }
    // The three codes of a curve style at attributes 1 to 3.
    bool CurveCodes(const TStepItem& occ) {
        int32_t colour = 0, type = 0, width = 0;
        if (!StyleCodes(occ, colour, type, width))
            return false;
        // StyleCodes lets a style without type or width through, but a curve feature needs both.
        if (type <= 0 || width <= 0)
            return Fail(occ, "線種か線幅がありません");
        OwnCodes(1, colour, type, width);
        return true;
    }
    // The colour of a symbol style list.
    bool SymbolColour(const TStepItem& occ, const TStepVal& styles, size_t i) {
        // Walks from the occurrence through the style assignment and symbol style to the symbol
        // colour, and stores the code at attribute i. It stops with a message at the first link
        // that isn't as expected.
        if (styles.kind() != TStepValue::List || styles.items().size() != 1)
            return Fail(occ, "スタイルがありません");
        const TStepItem* psa = Follow(occ, styles.items()[0], nStyleAssign);
        if (!psa || !Shape(*psa, 1))
            return false;
        if (psa->params[0].kind() != TStepValue::List || psa->params[0].items().size() != 1)
            return Fail(*psa, "スタイルがありません");
        const TStepItem* s = Follow(*psa, psa->params[0].items()[0], nSymbolStyle);
        if (!s || !Shape(*s, 2))
            return false;
        const TStepItem* c = Sub(*s, 1, nSymbolColour, 1);
        if (!c)
            return false;
        // CodeOf has already reported the reason when it gives 0, so no further message is added.
        const int32_t colour = CodeOf(*c, c->params[0], shColour);
        if (colour <= 0)
            return false;
        OwnInt(i, colour);
        return true;
    }
    // A defined symbol: its definition of the entity given, and the place
    // and scales of its target.
    const TStepItem* Symbol(const TStepItem& from, size_t p, Name definition, size_t ix, size_t iy, size_t ia,
                            size_t isx, size_t isy) {
        const TStepItem* ds = Sub(from, p, nDefinedSymbol, 3);
        if (!ds)
            return nullptr;
        // An external symbol has a name and a source, hence two parameters; the other definitions
        // asked for here have a name only.
        const TStepItem* def = Sub(*ds, 1, definition, definition == nExtSymbol ? 2 : 1);
        const TStepItem* t = def ? Sub(*ds, 2, nSymbolTarget, 4) : nullptr;
        // The callers pass kNone for what they don't need. If ix is kNone the placement isn't
        // followed at all, and iy and ia play no part.
        if (!t || (ix != kNone && !PlaceAt(*t, 1, ix, iy, ia)))
            return nullptr;
        if ((isx != kNone && !Num(*t, t->params[2], isx)) || (isy != kNone && !Num(*t, t->params[3], isy)))
            return nullptr;
        // Leaves the definition for the caller, which reads its name right after the call. It is
        // set only on success, so it must not be used after a null result.
        FSymbolDef = def;
        return ds;
    }
    // A text occurrence into the nine attributes of a text part at at.
    bool TextPart(const TStepItem& occ, size_t iFlag, size_t iColour, size_t iFont, size_t iStr, size_t at) {
        // The part fills nine attributes from at: x, y, height, width, spacing, angle, slant, base
        // point and direction. A plain text has no flag and passes kNone; a flag that the name
        // doesn't hold counts as 1.
        if (!Shape(occ, 3) || (iFlag != kNone && !Label(occ, occ.params[0], iFlag, "1")))
            return false;
        const TStepItem* lit = Sub(occ, 2, nTextLiteral, 6);
        if (!lit || !PlaceAt(*lit, 2, at, at + 1, at + 5) || !Label(*lit, lit->params[3], at + 7, "0"))
            return false;
        if (!IsText(lit->params[1]))
            return Fail(*lit, "文字列ではありません");
        FViews[iStr] = lit->params[1].text();
        const TStepVal& path = lit->params[4];
        static constexpr std::string_view kPaths[3] = {".LEFT.", ".RIGHT.", ".DOWN."};
        // 3 means that no path matched, since the valid directions are 0 to 2.
        size_t dir = 3;
        for (size_t k = 0; k < 3 && path.kind() == TStepValue::Enum; ++k)
            if (SameName(path.text(), kPaths[k]))
                dir = k;
        if (dir == 3)
            return Fail(*lit, "文字の向きが不正です");
        OwnInt(at + 8, int64_t(dir));
        if (lit->params[5].kind() == TStepValue::Null) {
            Own(iFont, "0");
        } else {
            const int32_t f = CodeOf(*lit, lit->params[5], shTextFont);
            if (f <= 0)
                return false;
            OwnInt(iFont, f);
        }
        // The styles: the box (height, width, slant, colour) and the spacing.
        const TStepVal& styles = occ.params[1];
        if (styles.kind() != TStepValue::List || styles.items().size() != 1)
            return Fail(occ, "文字のスタイルがありません");
        const TStepItem* psa = Follow(occ, styles.items()[0], nStyleAssign);
        if (!psa || !Shape(*psa, 1) || psa->params[0].kind() != TStepValue::List)
            return psa ? Fail(*psa, "文字のスタイルがありません") : false;
        // The box is required because height, width and slant come from it. The spacing is
        // optional, so a 0 is stored first and replaced if a spacing style turns up.
        bool box = false;
        Own(at + 4, "0");
        for (const TStepVal& v : psa->params[0].items()) {
            const TStepItem* s = Follow(*psa, v, nOther);
            if (!s)
                return false;
            if (Is(*s, nTextSpacing)) {
                if (!Shape(*s, 3) || !Typed(*s, s->params[2], at + 4))
                    return false;
            } else if (Is(*s, nTextBox)) {
                if (!Shape(*s, 3))
                    return false;
                const TStepItem* tf = Sub(*s, 1, nTextFontStyle, 1);
                if (!tf)
                    return false;
                // Dimensions and callouts pass kNone, because their colour has already been taken
                // from the curve style.
                if (iColour != kNone) {
                    const int32_t c = CodeOf(*tf, tf->params[0], shColour);
                    if (c <= 0)
                        return false;
                    OwnInt(iColour, c);
                }
                const TStepVal& chars = s->params[2];
                if (chars.kind() != TStepValue::List || chars.items().size() != 3)
                    return Fail(*s, "文字の大きさがありません");
                static constexpr std::string_view kBox[3] = {"BOX_HEIGHT", "BOX_WIDTH", "BOX_SLANT_ANGLE"};
                // Offsets from at for height, width and slant. They aren't consecutive because
                // spacing and angle lie between width and slant.
                static constexpr size_t kAt[3] = {2, 3, 6};
                for (size_t k = 0; k < 3; ++k) {
                    const TStepVal& c = chars.items()[k];
                    // Each value must have its own keyword at its own place, so three typed
                    // numbers in another order are refused.
                    if (!SameName(c.text(), kBox[k]) || !Typed(*s, c, at + kAt[k]))
                        return Fail(*s, "文字の大きさが不正です");
                }
                box = true;
            } else {
                return Fail(*s, "文字のスタイルではありません");
            }
        }
        return box || Fail(*psa, "文字のスタイルがありません");
    }
    // A terminator: the shape code, the placement code, the point and the size.
    bool Terminator(const TStepItem& t, size_t iShape, size_t iPlace, size_t ix, size_t iy, size_t ir) {
        // Four parameters at least, since a leader terminator has four and a dimension terminator
        // has the role as a fifth.
        if (t.params.size() < 4)
            return Fail(t, "パラメータの数が違います");
        if (iPlace != kNone && !Label(t, t.params[0], iPlace, "0"))
            return false;
        // The size is taken from the first scale and the second isn't read. The callout passes
        // kNone for the point, as its vertices already give it.
        if (!Symbol(t, 2, nTermSymbol, ix, iy, kNone, ir, kNone))
            return false;
        // The shape code is the name of the definition that Symbol has just left in FSymbolDef.
        return Label(*FSymbolDef, FSymbolDef->params[0], iShape, "0");
    }
    // Fills seven attributes from at: the flag and then three pairs of x and y. The linear and
    // angular dimensions rely on that size to place the second line seven further on.
    bool Projection(const TStepItem& p, size_t at) {
        if (!Shape(p, 3) || !Label(p, p.params[0], at, "1"))
            return false;
        const TStepItem* pl = Sub(p, 2, nPolyline, 2);
        if (!pl)
            return false;
        const TStepVal& pts = pl->params[1];
        if (pts.kind() != TStepValue::List || pts.items().size() != 3)
            return Fail(*pl, "補助線の点が3つではありません");
        for (size_t k = 0; k < 3; ++k) {
            const TStepItem* pt = Follow(*pl, pts.items()[k], nPoint);
            if (!pt || !Shape(*pt, 2) || !XY(*pt, at + 1 + 2 * k, at + 2 + 2 * k))
                return false;
        }
        return true;
    }
    // The two ends of a trimmed line.
    bool SegmentAt(const TStepItem& from, size_t p, size_t at) {
        // Requires a trimmed curve over a line but takes the ends from the two trimming points, so
        // the line's own point and vector aren't used. It fills four attributes: x and y of the
        // start, then of the end.
        const TStepItem* tc = Sub(from, p, nTrimmed, 6);
        if (!tc || !Sub(*tc, 1, nLine, 3))
            return false;
        for (size_t k = 0; k < 2; ++k) {
            const TStepVal& trim = tc->params[2 + k];
            if (trim.kind() != TStepValue::List || !trim.text().empty() || trim.items().size() != 1)
                return Fail(*tc, "端点がありません");
            const TStepItem* pt = Follow(*tc, trim.items()[0], nPoint);
            if (!pt || !Shape(*pt, 2) || !XY(*pt, at + 2 * k, at + 1 + 2 * k))
                return false;
        }
        return true;
    }
    // The parameters of a trimmed conic and its direction.
    bool Trims(const TStepItem& tc, size_t iDir, size_t iFrom, size_t iTo) {
        // The start angle is in parameter 2 and the end angle in parameter 3, each as a list
        // holding one PARAMETER_VALUE.
        for (size_t k = 0; k < 2; ++k) {
            const TStepVal& trim = tc.params[2 + k];
            if (trim.kind() != TStepValue::List || !trim.text().empty() || trim.items().size() != 1 ||
                !SameName(trim.items()[0].text(), "PARAMETER_VALUE") ||
                !Typed(tc, trim.items()[0], k ? iTo : iFrom))
                return Fail(tc, "角度がありません");
        }
        // An angular dimension has no attribute for the direction and skips it.
        if (iDir == kNone)
            return true;
        const TStepVal& sense = tc.params[4];
        if (sense.kind() != TStepValue::Enum)
            return Fail(tc, "向きがありません");
        // The code in the name wins; without one, .F. gives 0 and any other sense gives 1, the
        // reverse of what Trim writes.
        return Label(tc, tc.params[0], iDir, SameName(sense.text(), ".F.") ? "0" : "1");
    }
    // Centre x, centre y and radius at three attributes from at. The placement's direction is
    // ignored.
    bool CircleAt(const TStepItem& c, size_t at) {
        return PlaceAt(c, 1, at, at + 1, kNone) && Num(c, c.params[2], at + 2);
    }
    // Centre and both radii at four attributes from at; the rotation has its own index because it
    // isn't always the next attribute.
    bool EllipseAt(const TStepItem& e, size_t at, size_t iRot) {
        return PlaceAt(e, 1, at, at + 1, iRot) && Num(e, e.params[2], at + 2) && Num(e, e.params[3], at + 3);
    }
    // The boundaries of a fill area: the composite curves it lists, or the
    // numbers its name holds.
    bool Boundaries(const TStepItem& occ, size_t at) {
        const TStepItem* area = Sub(occ, 2, nFillArea, 2);
        if (!area)
            return false;
        const TStepVal& name = area->params[0];
        // A semicolon in the name marks the form with numbers. "3;5,7" gives the outer curve "3",
        // the count 2 and the list "(5,7)"; "3;" gives the count 0 and "()".
        const size_t semi =
            name.kind() == TStepValue::String ? name.text().find(';') : std::string_view::npos;
        if (semi != std::string_view::npos) {
            const std::string_view t = name.text();
            FViews[at] = t.substr(0, semi);
            const std::string_view ins = t.substr(semi + 1);
            // The count is the number of commas plus one, except for an empty part, which has
            // none.
            OwnInt(at + 1, ins.empty() ? 0 : int64_t(std::count(ins.begin(), ins.end(), ',')) + 1);
            Own(at + 2, "(" + std::string(ins) + ")");
            return true;
        }
        const TStepVal& list = area->params[1];
        if (list.kind() != TStepValue::List || list.items().empty())
            return Fail(*area, "境界がありません");
        std::string ins = "(";
        for (size_t k = 0; k < list.items().size(); ++k) {
            const TStepItem* cc = Follow(*area, list.items()[k], nCompositeCurve);
            if (!cc)
                return false;
            // FCurveAt is in rising order, so a binary search finds which composite curve of the
            // file this is. The second one is at index 1 and gets the number 2.
            const std::string n = std::to_string(std::lower_bound(FCurveAt.begin(), FCurveAt.end(), At(*cc)) -
                                                 FCurveAt.begin() + 1);
            // The first curve is the outer boundary and the others are inner ones, so the count
            // stored below is one less than the length of the list.
            if (k == 0)
                Own(at, n);
            else
                ins += (k > 1 ? "," : "") + n;
        }
        OwnInt(at + 1, int64_t(list.items().size()) - 1);
        Own(at + 2, ins + ")");
        return true;
    }
    // The fill area style of an occurrence: its name and its styles.
    const TStepItem* FillStyle(const TStepItem& occ) {
        // Walks from the occurrence through the style assignment to the fill style and checks its
        // shape, so the callers can use its list without testing it again.
        if (occ.params.size() < 3) {
            Fail(occ, "パラメータの数が違います");
            return nullptr;
        }
        const TStepVal& styles = occ.params[1];
        if (styles.kind() != TStepValue::List || styles.items().size() != 1) {
            Fail(occ, "スタイルがありません");
            return nullptr;
        }
        const TStepItem* psa = Follow(occ, styles.items()[0], nStyleAssign);
        if (!psa || !Shape(*psa, 1))
            return nullptr;
        if (psa->params[0].kind() != TStepValue::List || psa->params[0].items().size() != 1) {
            Fail(*psa, "スタイルがありません");
            return nullptr;
        }
        const TStepItem* fs = Follow(*psa, psa->params[0].items()[0], nFillStyle);
        if (!fs || !Shape(*fs, 2))
            return nullptr;
        // One to four styles are allowed, four being the number of hatch families a record holds.
        if (fs->params[1].kind() != TStepValue::List || fs->params[1].items().empty() ||
            fs->params[1].items().size() > 4) {
            Fail(*fs, "塗りのスタイルがありません");
            return nullptr;
        }
        return fs;
    }
    // The first item of a fill area style's list.
    const TStepItem* FirstFill(const TStepItem& fs) { return Follow(fs, fs.params[1].items()[0], nOther); }

    // The kind of a listed instance.
    TFeatureType KindOf(const TStepItem& item) {
        // Decides the kind by looking just far enough into the graph. It uses Get and not Follow,
        // so a broken link gives fnNone without a message, and Feature then reports the item once.
        const Name n = NameAt(item);
        auto target = [&](size_t p) -> const TStepItem* {
            if (item.params.size() <= p)
                return nullptr;
            const int64_t id = RefId(item.params[p]);
            return id < 0 ? nullptr : Get(id);
        };
        switch (n) {
        case nCurveOcc:
        case nTextOcc:
        case nSymbolOcc:
        case nStyledItem: {
            // These occurrences have their geometry as the third parameter, and its entity
            // decides.
            const TStepItem* g = target(2);
            if (!g)
                return fnNone;
            switch (NameAt(*g)) {
            case nTrimmed: {
                // A trimmed curve may be a segment, an arc or an elliptical arc; only the curve it
                // was cut from tells which.
                const int64_t b = g->params.size() == 6 ? RefId(g->params[1]) : -1;
                const TStepItem* basis = b < 0 ? nullptr : Get(b);
                const Name bn = basis ? NameAt(*basis) : nOther;
                return bn == nLine ? fnLINE : bn == nCircle ? fnARC : bn == nEllipse ? fnELLIPSE_ARC : fnNone;
            }
            case nCircle:
                return fnCIRCLE;
            case nEllipse:
                return fnELLIPSE;
            case nPolyline:
                return fnPOLYLINE;
            case nBSpline:
                return fnSPLINE;
            case nTextLiteral:
                return fnTEXT;
            case nDefinedSymbol: {
                // A point marker and an external symbol differ in their definition, one step
                // further on.
                const int64_t d = g->params.size() == 3 ? RefId(g->params[1]) : -1;
                const TStepItem* def = d < 0 ? nullptr : Get(d);
                const Name dn = def ? NameAt(*def) : nOther;
                return dn == nMarkerSymbol ? fnPOINT_MARKER
                       : dn == nExtSymbol  ? fnEXTERNALLY_DEFINED_SYMBOL
                                           : fnNone;
            }
            default:
                return fnNone;
            }
        }
        case nFillOcc: {
            // The kind of a fill area is that of the first style in its fill style, three links
            // away. Each link is tested in turn, and a break leaves first null.
            const TStepItem* psa = nullptr;
            if (item.params.size() >= 2 && item.params[1].kind() == TStepValue::List &&
                item.params[1].items().size() == 1) {
                const int64_t p = RefId(item.params[1].items()[0]);
                psa = p < 0 ? nullptr : Get(p);
            }
            const TStepItem* fs = nullptr;
            if (psa && psa->params.size() == 1 && psa->params[0].kind() == TStepValue::List &&
                psa->params[0].items().size() == 1) {
                const int64_t f = RefId(psa->params[0].items()[0]);
                fs = f < 0 ? nullptr : Get(f);
            }
            const TStepItem* first = nullptr;
            if (fs && fs->params.size() == 2 && fs->params[1].kind() == TStepValue::List &&
                !fs->params[1].items().empty()) {
                const int64_t f = RefId(fs->params[1].items()[0]);
                first = f < 0 ? nullptr : Get(f);
            }
            switch (first ? NameAt(*first) : nOther) {
            case nHatching:
                return fnFILL_AREA_STYLE_HATCHING;
            case nExtHatch:
                return fnEXTERNALLY_DEFINED_HATCH;
            case nFillColour:
                return fnFILL_AREA_STYLE_COLOUR;
            case nTiles:
                return fnFILL_AREA_STYLE_TILES;
            default:
                return fnNone;
            }
        }
        case nSubfigOcc:
            return fnSFIG_LOCATE;
        case nLinearDim:
            return fnLINEAR_DIMENSION;
        case nAngularDim:
            return fnANGULAR_DIMENSION;
        case nRadiusDim:
            return fnRADIUS_DIMENSION;
        case nDiameterDim:
            return fnDIAMETER_DIMENSION;
        case nLeaderCallout: {
            // A curve occurrence among the parts is the balloon's circle; without one the callout
            // is a label.
            if (item.params.size() == 2 && item.params[1].kind() == TStepValue::List)
                for (const TStepVal& v : item.params[1].items()) {
                    const int64_t id = RefId(v);
                    const TStepItem* c = id < 0 ? nullptr : Get(id);
                    if (c && Is(*c, nCurveOcc))
                        return fnBALLOON;
                }
            return fnLABEL;
        }
        default:
            return fnNone;
        }
    }

    // The parts of a callout by their kind, in order.
    struct TParts {
        // A null pointer means that the part hasn't been found; Need turns that into a message
        // where the kind requires it.
        const TStepItem* curve = nullptr; // dimension or leader curve
        const TStepItem* proj[2] = {};
        const TStepItem* origin = nullptr; // terminators
        const TStepItem* target = nullptr;
        const TStepItem* text = nullptr;
        const TStepItem* circle = nullptr; // a balloon's circle
    };
    // Sorts the members of a dimension or callout into their places, so that the order in the file
    // matters for the two projection lines only. The set should start out empty, since a filled
    // place counts as taken.
    bool Parts(const TStepItem& callout, TParts& parts) {
        if (!Shape(callout, 2) || callout.params[1].kind() != TStepValue::List)
            return Fail(callout, "要素のリストがありません");
        size_t projections = 0;
        for (const TStepVal& v : callout.params[1].items()) {
            const TStepItem* p = Follow(callout, v, nOther);
            if (!p)
                return false;
            const TStepItem** slot = nullptr;
            switch (NameAt(*p)) {
            case nDimCurve:
            case nLeaderCurve:
                slot = &parts.curve;
                break;
            case nProjCurve:
                // Filled from the first place on, so a second line being there means the first is
                // too. A third one finds no place.
                slot = projections < 2 ? &parts.proj[projections++] : nullptr;
                break;
            case nDimTerm:
                // .ORIGIN. marks the start and any other role the end. A terminator without a role
                // finds no place and is reported.
                if (p->params.size() == 5 && p->params[4].kind() == TStepValue::Enum)
                    slot = SameName(p->params[4].text(), ".ORIGIN.") ? &parts.origin : &parts.target;
                break;
            case nLeaderTerm:
                slot = &parts.target;
                break;
            case nTextOcc:
                slot = &parts.text;
                break;
            case nCurveOcc:
                slot = &parts.circle;
                break;
            default:
                break;
            }
            // Refuses both an entity that doesn't belong here and a part that occurs twice.
            if (!slot || *slot)
                return Fail(*p, "寸法の部分ではありません");
            *slot = p;
        }
        return true;
    }
    // Reports the part by the name given and returns whether it is there, so it can stand in a
    // chain of conditions ahead of the use of the pointer.
    bool Need(const TStepItem& callout, const TStepItem* part, const char* what) {
        return part || Fail(callout, std::string(what) + "がありません");
    }

    // A plain curve: its curve codes and its geometry.
    bool CurveViews(const TStepItem& o, TFeatureType kind) {
        // Attribute 0 is the layer, 1 to 3 are the curve codes and the geometry starts at 4. The
        // positions have to follow the attribute order that SfcFeatureAttrs gives for the kind.
        switch (kind) {
        case fnLINE:
            return Shape(o, 3) && CurveCodes(o) && SegmentAt(o, 2, 4);
        case fnCIRCLE: {
            const TStepItem* c = Shape(o, 3) && CurveCodes(o) ? Sub(o, 2, nCircle, 3) : nullptr;
            return c && CircleAt(*c, 4);
        }
        case fnARC: {
            const TStepItem* tc = Shape(o, 3) && CurveCodes(o) ? Sub(o, 2, nTrimmed, 6) : nullptr;
            const TStepItem* c = tc ? Sub(*tc, 1, nCircle, 3) : nullptr;
            // Centre and radius at 4 to 6, then the direction at 7 and the angles at 8 and 9.
            return c && CircleAt(*c, 4) && Trims(*tc, 7, 8, 9);
        }
        case fnELLIPSE: {
            const TStepItem* e = Shape(o, 3) && CurveCodes(o) ? Sub(o, 2, nEllipse, 4) : nullptr;
            return e && EllipseAt(*e, 4, 8);
        }
        case fnELLIPSE_ARC: {
            const TStepItem* tc = Shape(o, 3) && CurveCodes(o) ? Sub(o, 2, nTrimmed, 6) : nullptr;
            const TStepItem* e = tc ? Sub(*tc, 1, nEllipse, 4) : nullptr;
            // The direction at 8 comes before the rotation at 9, which is why the rotation's index
            // is passed separately; the angles follow at 10 and 11.
            return e && EllipseAt(*e, 4, 9) && Trims(*tc, 8, 10, 11);
        }
        case fnPOLYLINE: {
            const TStepItem* p = Shape(o, 3) && CurveCodes(o) ? Sub(o, 2, nPolyline, 2) : nullptr;
            // The number of points at 4, the x list at 5 and the y list at 6.
            return p && PointList(*p, p->params[1], 4, 5, 6);
        }
        case fnSPLINE: {
            const TStepItem* s = Shape(o, 3) && CurveCodes(o) ? Sub(o, 2, nBSpline, 6) : nullptr;
            if (!s)
                return false;
            const TStepVal& closed = s->params[4];
            if (closed.kind() != TStepValue::Enum)
                return Fail(*s, "閉じているかがありません");
            // The name's code decides whether the curve is closed, and the mark is the fallback.
            // The points follow at 5 to 7.
            return Label(*s, s->params[0], 4, SameName(closed.text(), ".T.") ? "1" : "0") &&
                   PointList(*s, s->params[2], 5, 6, 7);
        }
        default:
            return false;
        }
    }
    // A point marker or an externally defined symbol: its colour and its place.
    bool SymbolViews(const TStepItem& o, TFeatureType kind) {
        switch (kind) {
        case fnPOINT_MARKER:
            // Colour at 1, position at 2 and 3, marker code at 4, angle at 5 and scale at 6. The
            // code comes from FSymbolDef, so Symbol has to be called before it is read.
            return Shape(o, 3) && SymbolColour(o, o.params[1], 1) &&
                   Symbol(o, 2, nMarkerSymbol, 2, 3, 5, 6, kNone) &&
                   Label(*FSymbolDef, FSymbolDef->params[0], 4, "0");
        case fnEXTERNALLY_DEFINED_SYMBOL: {
            // Attribute 1 is the colour flag from the occurrence's name, with 1 as the fallback.
            if (!Shape(o, 3) || !Label(o, o.params[0], 1, "1"))
                return false;
            const TStepItem* ds = Symbol(o, 2, nExtSymbol, 4, 5, 6, 7, kNone);
            if (!ds || !IsText(FSymbolDef->params[0]))
                return ds ? Fail(*FSymbolDef, "記号名がありません") : false;
            FViews[3] = FSymbolDef->params[0].text();
            const TStepVal& styles = o.params[1];
            // An empty style list means the colour wasn't a valid code and is to be found as the
            // name of the defined symbol.
            if (styles.kind() == TStepValue::List && styles.items().empty())
                return Label(*ds, ds->params[0], 2, "0");
            return SymbolColour(o, styles, 2);
        }
        default:
            return false;
        }
    }
    // A dimension: its curve, projection lines, terminators and value.
    bool DimensionViews(const TStepItem& o, TFeatureType kind) {
        switch (kind) {
        case fnLINEAR_DIMENSION:
        case fnANGULAR_DIMENSION: {
            TParts p;
            // Testing the second projection line is enough, because Parts fills the first one
            // before it. All parts are confirmed before any of them is dereferenced.
            if (!Parts(o, p) || !Need(o, p.curve, "寸法線") || !Need(o, p.proj[1], "補助線") ||
                !Need(o, p.origin, "始点の端末記号") || !Need(o, p.target, "終点の端末記号") ||
                !Need(o, p.text, "寸法値") || !CurveCodes(*p.curve))
                return false;
            // The segment of a linear dimension takes attributes 4 to 7, while the arc of an
            // angular one takes 4 to 8 with its centre, radius and two angles. All that follows is
            // shifted by that one place.
            const size_t base = kind == fnLINEAR_DIMENSION ? 8 : 9;
            if (kind == fnLINEAR_DIMENSION) {
                if (!SegmentAt(*p.curve, 2, 4))
                    return false;
            } else {
                const TStepItem* tc = Sub(*p.curve, 2, nTrimmed, 6);
                const TStepItem* c = tc ? Sub(*tc, 1, nCircle, 3) : nullptr;
                if (!c || !CircleAt(*c, 4) || !Trims(*tc, kNone, 7, 8))
                    return false;
            }
            // From base the layout is two projection lines of seven attributes, two terminators of
            // five, then flag, font and string and the nine of the text. For a linear dimension
            // the terminators start at 22 and 27 and the text part at 35.
            return Projection(*p.proj[0], base) && Projection(*p.proj[1], base + 7) &&
                   Terminator(*p.origin, base + 14, base + 15, base + 16, base + 17, base + 18) &&
                   Terminator(*p.target, base + 19, base + 20, base + 21, base + 22, base + 23) &&
                   TextPart(*p.text, base + 24, kNone, base + 25, base + 26, base + 27);
        }
        case fnRADIUS_DIMENSION: {
            TParts p;
            // One terminator at 8 to 12, then flag, font and string at 13 to 15 and the text part
            // from 16.
            return Parts(o, p) && Need(o, p.curve, "寸法線") && Need(o, p.target, "端末記号") &&
                   Need(o, p.text, "寸法値") && CurveCodes(*p.curve) && SegmentAt(*p.curve, 2, 4) &&
                   Terminator(*p.target, 8, 9, 10, 11, 12) && TextPart(*p.text, 13, kNone, 14, 15, 16);
        }
        case fnDIAMETER_DIMENSION: {
            TParts p;
            // The second terminator at 13 to 17 moves the text five places on compared with the
            // radius dimension.
            return Parts(o, p) && Need(o, p.curve, "寸法線") && Need(o, p.origin, "始点の端末記号") &&
                   Need(o, p.target, "終点の端末記号") && Need(o, p.text, "寸法値") && CurveCodes(*p.curve) &&
                   SegmentAt(*p.curve, 2, 4) && Terminator(*p.origin, 8, 9, 10, 11, 12) &&
                   Terminator(*p.target, 13, 14, 15, 16, 17) && TextPart(*p.text, 18, kNone, 19, 20, 21);
        }
        default:
            return false;
        }
    }
    // A label or a balloon: its leader, circle, terminator and text.
    bool CalloutViews(const TStepItem& o, TFeatureType kind) {
        TParts p;
        if (!Parts(o, p) || !Need(o, p.curve, "引出線") || !Need(o, p.target, "端末記号") ||
            !Need(o, p.text, "文字") || !CurveCodes(*p.curve))
            return false;
        const TStepItem* pl = Sub(*p.curve, 2, nPolyline, 2);
        if (!pl || !PointList(*pl, pl->params[1], 4, 5, 6))
            return false;
        // Next free attribute after the vertex count and the two coordinate lists. A balloon puts
        // its circle at 7 to 9 first, so its terminator starts at 10.
        size_t at = 7;
        if (kind == fnBALLOON) {
            const TStepItem* c =
                Need(o, p.circle, "円") && Shape(*p.circle, 3) ? Sub(*p.circle, 2, nCircle, 3) : nullptr;
            if (!c || !CircleAt(*c, 7))
                return false;
            at = 10;
        }
        // Takes the terminator's shape and size only. The text follows with flag, font and string
        // at at + 2 to at + 4 and its nine values from at + 5.
        return Terminator(*p.target, at, kNone, kNone, kNone, at + 1) &&
               TextPart(*p.text, at + 2, kNone, at + 3, at + 4, at + 5);
    }
    // A hatched fill area: up to four families of lines, each its codes,
    // spacing, start point and angle.
    bool HatchingViews(const TStepItem& o) {
        const TStepItem* fs = FillStyle(o);
        // The boundaries come last in the record, after seven groups of four attributes that start
        // at 2.
        if (!fs || !Boundaries(o, 30))
            return false;
        const auto& families = fs->params[1].items();
        // The name holds the stated number of families, which can be less than the number of
        // styles listed; the length of the list is the fallback.
        if (!Label(*fs, fs->params[0], 1, std::to_string(families.size())))
            return false;
        for (size_t i = 0; i < 4; ++i) {
            // The record has four places for each value, so families that aren't there are filled
            // with 0. The steps of 4 are colour, type, width, start x, start y, spacing and angle.
            if (i >= families.size()) {
                for (size_t a : {2, 6, 10, 14, 18, 22, 26})
                    Own(a + i, "0");
                continue;
            }
            const TStepItem* h = Follow(*fs, families[i], nHatching);
            if (!h || !Shape(*h, 6))
                return false;
            const TStepVal& codes = h->params[0];
            std::string_view three[3];
            // The codes in the name are preferred, as they are there even when the curve style is
            // "$". For the second family, with i = 1, they go to attributes 3, 7 and 11.
            if (codes.kind() == TStepValue::String && ThreeCodes(codes.text(), three)) {
                FViews[2 + i] = three[0];
                FViews[6 + i] = three[1];
                FViews[10 + i] = three[2];
            } else {
                const TStepItem* cs = Sub(*h, 1, nCurveStyle, 4);
                if (!cs)
                    return false;
                const int32_t c = CodeOf(*cs, cs->params[3], shColour);
                // Each lookup runs only if the one before succeeded, so a faulty style gives one
                // message and w alone tells whether all three were found.
                const int32_t ty = c > 0 ? CodeOf(*cs, cs->params[1], shPreFont) : 0;
                const int32_t w = ty > 0 ? CodeOf(*cs, cs->params[2], shWidth) : 0;
                if (w <= 0)
                    return false;
                OwnInt(2 + i, c);
                OwnInt(6 + i, ty);
                OwnInt(10 + i, w);
            }
            const TStepItem* rep = Sub(*h, 2, nOneDir, 2);
            const TStepItem* v = rep ? Sub(*rep, 1, nVector, 3) : nullptr;
            // The spacing is the length of the repeat vector. Its direction isn't read, because
            // the angle of the lines is a parameter of the hatching itself.
            if (!v || !Num(*v, v->params[2], 22 + i) || !PointAt(*h, 3, 14 + i, 18 + i) ||
                !Num(*h, h->params[5], 26 + i))
                return false;
        }
        return true;
    }
    // A fill area: its fill style and its boundaries.
    bool FillAreaViews(const TStepItem& o, TFeatureType kind) {
        switch (kind) {
        case fnFILL_AREA_STYLE_HATCHING:
            return HatchingViews(o);
        case fnEXTERNALLY_DEFINED_HATCH: {
            const TStepItem* fs = FillStyle(o);
            const TStepItem* s = fs ? FirstFill(*fs) : nullptr;
            // The name goes to attribute 1 and the boundaries to 2 to 4.
            if (!s || !Shape(*s, 2) || !Boundaries(o, 2))
                return false;
            if (!IsText(s->params[0]))
                return Fail(*s, "ハッチング名がありません");
            FViews[1] = s->params[0].text();
            return true;
        }
        case fnFILL_AREA_STYLE_COLOUR: {
            const TStepItem* fs = FillStyle(o);
            const TStepItem* s = fs ? FirstFill(*fs) : nullptr;
            // Laid out like the external hatch, with the colour code in the place of the name.
            if (!s || !Shape(*s, 2) || !Boundaries(o, 2))
                return false;
            const int32_t c = CodeOf(*s, s->params[1], shColour);
            if (c <= 0)
                return false;
            OwnInt(1, c);
            return true;
        }
        case fnFILL_AREA_STYLE_TILES: {
            const TStepItem* fs = FillStyle(o);
            const TStepItem* s = fs ? FirstFill(*fs) : nullptr;
            // The tile values take attributes 1 to 11, so the boundaries start at 12.
            if (!s || !Shape(*s, 4) || !Boundaries(o, 12))
                return false;
            const TStepItem* rep = Sub(*s, 1, nTwoDir, 3);
            if (!rep)
                return false;
            for (size_t k = 0; k < 2; ++k) {
                const TStepItem* v = Sub(*rep, 1 + k, nVector, 3);
                // Length before angle: the first vector goes to 5 and 6, the second to 7 and 8.
                if (!v || !AngleOf(*v, v->params[1], 6 + 2 * k) || !Num(*v, v->params[2], 5 + 2 * k))
                    return false;
            }
            const TStepVal& tiles = s->params[2];
            if (tiles.kind() != TStepValue::List || tiles.items().size() != 1)
                return Fail(*s, "タイルがありません");
            const TStepItem* tile = Follow(*s, tiles.items()[0], nTileSymbol);
            const TStepItem* occ = tile && Shape(*tile, 2) ? Sub(*tile, 1, nSymbolOcc, 3) : nullptr;
            // Colour at 2, position at 3 and 4, the two scales at 9 and 10 and the angle at 11;
            // the symbol's name is then read from the definition into attribute 1.
            if (!occ || !SymbolColour(*occ, occ->params[1], 2) ||
                !Symbol(*occ, 2, nExtSymbol, 3, 4, 11, 9, 10))
                return false;
            if (!IsText(FSymbolDef->params[0]))
                return Fail(*FSymbolDef, "記号名がありません");
            FViews[1] = FSymbolDef->params[0].text();
            return true;
        }
        default:
            return false;
        }
    }
    // A placed subfigure: its name and its target.
    bool SubfigureViews(const TStepItem& o) {
        const TStepItem* sym = Shape(o, 3) ? Sub(o, 2, nAnnSymbol, 3) : nullptr;
        if (!sym)
            return false;
        const TStepVal& name = sym->params[0];
        if (!IsText(name))
            return Fail(*sym, "複合図形名がありません");
        // A name given here is used without following the map, which may be "$". The name of the
        // subfigure itself is the fallback for files that leave this one empty.
        if (!name.text().empty() || sym->params[1].kind() == TStepValue::Null) {
            FViews[1] = name.text();
        } else {
            const TStepItem* map = Sub(*sym, 1, nRepMap, 2);
            const TStepItem* rep = map ? Sub(*map, 1, nSubfig, 3) : nullptr;
            if (!rep || !IsText(rep->params[0]))
                return rep ? Fail(*rep, "複合図形名がありません") : false;
            FViews[1] = rep->params[0].text();
        }
        const TStepItem* t = Sub(*sym, 2, nSymbolTarget, 4);
        // Position at 2 and 3, angle at 4 and the two ratios at 5 and 6.
        return t && PlaceAt(*t, 1, 2, 3, 4) && Num(*t, t->params[2], 5) && Num(*t, t->params[3], 6);
    }
    // The attribute views of a feature's graph.
    bool FeatureViews(const TStepItem& item, TFeatureType kind) {
        const TStepItem& o = item;
        switch (FamilyOf(kind)) {
        case TGraphFamily::Curve:
            return CurveViews(o, kind);
        case TGraphFamily::Text:
            return TextPart(o, kNone, 1, 2, 3, 4);
        case TGraphFamily::Symbol:
            return SymbolViews(o, kind);
        case TGraphFamily::Dimension:
            return DimensionViews(o, kind);
        case TGraphFamily::Callout:
            return CalloutViews(o, kind);
        case TGraphFamily::FillArea:
            return FillAreaViews(o, kind);
        case TGraphFamily::Subfigure:
            return SubfigureViews(o);
        default:
            return false;
        }
    }

    // Turns one listed instance into a record, or gives null when that fails. A record that is
    // returned belongs to the caller, and Members hands it to the assembly or frees it.
    void* Feature(const TStepItem& item, TFeatureType& kind) {
        kind = KindOf(item);
        if (kind == fnNone) {
            Fail(item, "要素ではありません");
            return nullptr;
        }
        const int32_t layer = FLayerAt[At(item)];
        // A feature has to be listed by a layer that has a code. 0 means that none listed it.
        if (layer == 0) {
            Fail(item, "レイヤがありません");
            return nullptr;
        }
        const size_t n = SfcFeatureAttrs(kind).size();
        // Grown before any view is set, since growing later would move the strings the views point
        // to. It never shrinks, so the buffers are reused for the next feature.
        FOwned.resize(std::max(FOwned.size(), n));
        // Clears the views of the feature before, leaving one empty view for each attribute of
        // this kind.
        FViews.assign(n, std::string_view());
        // Attribute 0 is the layer for any kind; the family functions fill the attributes from 1
        // on.
        OwnInt(0, layer);
        if (!FeatureViews(item, kind))
            return nullptr;
        return SfcFeatureFromViews(kind, FViews, item.id, item.name(), item.line, FIssues);
    }

    void Curve(const TStepItem& cc) {
        if (!Shape(cc, 3))
            return;
        // The styled item over the curve carries its style and visibility.
        if (FCurveStyle.empty())
            for (const TStepItem& s : FData)
                if ((Is(s, nStyledItem) || Is(s, nCurveOcc)) && s.params.size() == 3) {
                    // The index over the styled items is built when the first composite curve
                    // needs it. emplace keeps the first occurrence found for a curve.
                    const int64_t target = RefId(s.params[2]);
                    const TStepItem* t = target >= 0 ? Get(target) : nullptr;
                    if (t && Is(*t, nCompositeCurve))
                        FCurveStyle.emplace(target, &s);
                }
        const auto it = FCurveStyle.find(cc.id);
        if (it == FCurveStyle.end()) {
            Fail(cc, "スタイルがありません");
            return;
        }
        TSfcAssembly a;
        a.kind = sxfAsmCurve;
        int32_t colour = 0, type = 0, width = 0;
        // A composite curve without a usable style isn't added, and its members aren't read
        // either.
        if (!StyleCodes(*it->second, colour, type, width))
            return;
        if (type <= 0 || width <= 0) {
            Fail(*it->second, "線種か線幅がありません");
            return;
        }
        // The visibility belongs to the occurrence over the curve, which is what the writer puts
        // on the invisibility list.
        a.curve = {colour, type, width, FHiddenAt[At(*it->second)] ? 0 : 1};
        Members(cc, cc.params[1], a);
        FDoc.curves.push_back(std::move(a));
    }
    void Sfig(const TStepItem& s) {
        TSfcAssembly a;
        a.kind = sxfAsmSfig;
        // Name and flag are checked before the members are read; the flag must lie between 1 and
        // 4.
        if (!Shape(s, 3) || !Text(s, s.params[0], a.sfig.name) || !Int(s, s.params[2], 1, 4, a.sfig.flag))
            return;
        Members(s, s.params[1], a);
        FDoc.sfigs.push_back(std::move(a));
    }
    void Sheet(const TStepItem& s) {
        TSfcAssembly a;
        a.kind = sxfAsmSheet;
        TSheet_Struct& h = a.sheet;
        constexpr int32_t kI32Max = 2147483647;
        // The checks stop at the first that fails, so a bad sheet is left out after one message.
        // Shape comes first, since the others index up to parameter 5.
        if (!Shape(s, 6) || !Text(s, s.params[0], h.name) || !Int(s, s.params[2], 0, 9, h.SheetType) ||
            !Int(s, s.params[3], 0, 1, h.orient) || !Int(s, s.params[4], 0, kI32Max, h.x) ||
            !Int(s, s.params[5], 0, kI32Max, h.y))
            return;
        Members(s, s.params[1], a);
        FDoc.sheets.push_back(std::move(a));
    }

    TSfcDocument& FDoc;
    std::vector<TSfcIssue>& FIssues;
    TStepFile FFile;
    // Refers to a member of FFile, so FFile must be declared first. The array has to stay
    // unchanged after parsing, because positions and pointers into it are kept.
    const TStepFile::TItems& FData = FFile.Data;
    // From number to position, used when the numbers are neither a run nor dense.
    std::unordered_map<int64_t, uint32_t> FIndex;
    // For each shared kind, from instance number to code.
    std::unordered_map<int64_t, int32_t> FCodes[shCount];
    // For each shared kind, the instances of its whole table in table order.
    std::vector<int64_t> FTables[shCount];
    // How Get finds an instance. At most one of the two is set; with neither, the hash map is
    // used.
    bool FDense = false, FRun = false;
    int64_t FFirst = 0;                      // the first number of a run
    std::vector<uint32_t> FFlat;             // number -> position + 1
    std::vector<uint16_t> FLayerAt;          // by position: layer code of a listed item
    std::vector<uint8_t> FHiddenAt, FUsedAt; // by position
    // By position: a resolved style assignment, 1 | colour << 1 | type << 10
    // | width << 16 (0 for none).
    std::vector<uint32_t> FStyleAt;
    // From the number of a composite curve to the occurrence that styles it, filled by the first
    // call of Curve.
    std::unordered_map<int64_t, const TStepItem*> FCurveStyle;
    std::vector<size_t> FPlaces[nNames];   // by entity: the places of the instances read first
    std::vector<size_t> FCurveAt;          // the composite curves' positions, in order
    const TStepItem* FSymbolDef = nullptr; // the definition of the symbol last read
    // Texts made by the reader for the current feature, by attribute.
    std::vector<std::string> FOwned;
    // One view for each attribute of the current feature, into either the parsed text or FOwned;
    // valid until the next feature is read.
    std::vector<std::string_view> FViews;
};

} // namespace

// True means that the file could be parsed, even if single features were left out; issues tells
// about those and is added to, not cleared. On false or an exception the document is empty, so the
// caller doesn't see a half-filled one.
bool ReadP21(std::string_view bytes, TSfcDocument& doc, std::vector<TSfcIssue>& issues) {
    doc.Clear();
    try {
        TP21Reader reader(doc, issues);
        if (reader.Run(bytes))
            return true;
    } catch (...) {
        doc.Clear();
        throw;
    }
    doc.Clear();
    return false;
}

// Uses a fresh writer for each call, since a writer's numbers, caches and output serve one file.
std::string WriteP21(const TSfcDocument& doc) {
    return TP21Writer(doc).Run();
}

} // namespace kel
