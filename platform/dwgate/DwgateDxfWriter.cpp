// The DXF backend of the DWG library's writing side: a drawing database
// (tables, block definitions, model-space entities with the attributes in
// force when they were added) saved as a DXF text file of releases R14 to
// 2018. Points given in a user coordinate system are stored in world
// coordinates; planar entities (circles, arcs, texts, planar polylines,
// block references, hatches) carry their object coordinate system by the
// arbitrary-axis rule. Handles are given when the file is written: every
// table, record, block, entity and object has one and names its owner.
// Texts are code page 932 before AC1021 (characters it lacks as \U+XXXX),
// UTF-8 from it. Text boxes widen the extents as the installed text
// measure gives them. The file goes through the safe saver in one buffer. Saved
// as DWG, the database goes to the DWG encoder in the release asked for.
#include "platform/dwgate/DwgateWriter.h"

#include "platform/dwgfile/DwgFile.h"

#include "platform/sys/Codec.h"
#include "platform/sys/Vec3.h"
#include "platform/win/SafeFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <unordered_map>

namespace kel {
namespace {

constexpr double kPi = 3.14159265358979323846;

using namespace vec3;

// A null pointer reads as the origin, so an optional point such as a block's base needs no test by
// its caller. Where a point is required, Need refuses null before World comes here.
V3 P(const TOdaPoint* p) {
    return p ? V3{p->X, p->Y, p->Z} : V3{};
}

// One group: code and value; text values are converted at save time. A
// number keeps its value beside its text: the DXF file takes the text, the
// DWG encoder the number (not parsed back from the text).
struct TGroup {
    // Groups are brace-initialised by position in many places: in {280, "0", false, true} the
    // third value is text and the fourth r2010. Reordering the members, or putting a new one
    // between them, would silently change what those lines mean.
    int code;
    std::string value;
    bool text = false;
    bool r2010 = false; // written from release 2010 (AC1024) on
    bool numeric = false;
    // NumGroup and IntGroup set this together with numeric. A group pushed through G keeps numeric
    // false even when its value is digits, as the flag "1", and ToDwgInto then hands on the string
    // instead of a number.
    double number = 0; // the value the text reads back as, when numeric
};

// New copies these into each entity it makes, so a later change of the current attributes leaves
// entities already added as they were. The defaults are also what WriteEntityAttrs leaves out of
// the file: linetype ByLayer, scale 1, weight -1 and colour 256.
struct TAttrs {
    std::string layer = "0";
    std::string ltype = "ByLayer";
    double ltscale = 1.0;
    int16_t lweight = -1;
    uint32_t color = 256;
    std::string textStyle = "Standard";
    std::string dimStyle = "Standard";
};

// Points are in world coordinates, already converted by AddDim: p1 and p2 are the measured points,
// q1 and q2 their feet on the dimension line. The angles are in radians. WriteDimensionBody,
// DimensionGroups and DimensionBlocks read from this one record, so the entity and its block of
// parts agree.
struct TDim {
    V3 p1, p2, q1, q2, textPos;
    double angle = 0, textHeight = 0, textRotation = 0;
    bool aligned = true;
    std::string text, arrow1, arrow2, measured;
    uint32_t partsColor = 0;
    V3 normal{0, 0, 1};
};

struct TImageRef {
    std::string file;
};

// AddDimLine, AddDimArrow and AddDimText initialise this by position, up to dwgAs. A member added
// in the middle has to be added in those three initialisers too.
struct TEntity {
    std::string type;
    TAttrs attrs;
    std::vector<TGroup> body;
    std::vector<TEntity> children; // VERTEX records; a SEQEND follows them
    // An index and not a pointer, since the vectors of dimensions and images move their elements
    // as they grow. The dimension index also gives the block name: index 0 is drawn by "*D1".
    int dim = -1;                  // index into the dimensions
    int image = -1;                // index into the images
    // What the DWG encoder gets in its place when dwgOwn is set (kinds it
    // does not take: paragraph texts and attributes as texts, hatches with
    // spline edges flattened, pattern hatches as their outlines).
    bool dwgOwn = false;
    std::vector<TEntity> dwgAs;
};

// The table records are those of the DWG file format.
using TLType = dwgfile::TLType;
using TLayer = dwgfile::TLayer;
using TStyle = dwgfile::TStyle;
// Kept apart from the DWG library's own record of the same kind; ToDwg copies it field by field,
// so a field added here must be added there to reach a DWG file.
struct TDimStyle {
    std::string name, arrow1, arrow2, textStyle = "Standard";
    double arrowSize = 2.5, extension = 1.25, offset = 0.625, scale = 1;
};
struct TBlockDef {
    std::string name;
    V3 base;
    std::vector<TEntity> entities;
};

// Folds ASCII letters and nothing else. The bytes of a multi-byte UTF-8 character are 0x80 or
// above and pass unchanged, so "Wall" and "WALL" compare equal while Japanese names must match
// byte for byte.
std::string Upper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

// The shape fonts every CAD program ships, named without their .shx.
bool IsShapeFontName(const std::string& font) {
    static const char* const kShapes[] = {
        "TXT",      "MONOTXT", "SIMPLEX",  "COMPLEX", "ITALIC",  "ROMANS", "ROMAND", "ROMANC",
        "ROMANT",   "ITALICC", "ITALICT",  "SCRIPTS", "SCRIPTC", "GREEKS", "GREEKC", "CYRILLIC",
        "CYRILTLC", "GOTHICE", "GOTHICG",  "GOTHICI", "SYASTRO", "SYMAP",  "SYMATH", "SYMETEO",
        "SYMUSIC",  "ISOCP",   "ISOCP2",   "ISOCP3",  "ISOCT",   "ISOCT2", "ISOCT3", "ISOCPEUR",
        "ISOCTEUR", "EXTFONT", "EXTFONT2", "BIGFONT"};
    const std::string u = Upper(font);
    for (const char* k : kShapes)
        if (u == k)
            return true;
    return false;
}

// The line types every file has without a table record of the drawing's.
bool IsBuiltinLType(const std::string& n) {
    // These three get their records from TakeRecordHandles, which puts them before the drawing's
    // own linetypes. A record of the same name in the drawing's list would appear twice in the
    // table, which is why odaAddLineType drops it.
    const std::string u = Upper(n);
    return u == "BYLAYER" || u == "BYBLOCK" || u == "CONTINUOUS";
}

struct TDrawing {
    // The drawing's current settings. odaAddLayer also reads its colour and linetype from here,
    // and odaAddDimStyle its text style, so the caller sets these before adding the record.
    TAttrs cur;
    TAttrs dimParts; // target 1: the lines, arrows and text of dimensions
    bool dimPartsSet = false;
    int16_t insUnits = 6;
    double dimScale = 1;
    bool ucs = false;
    // These axes are read without a look at ucs by texts, hatches, arcs and dimensions, so they
    // must hold the world axes whenever ucs is false. odaClearUCS keeps that rule by resetting
    // them.
    V3 ucsOrigin, ucsX{1, 0, 0}, ucsY{0, 1, 0}, ucsZ{0, 0, 1};
    // An index into blocks, which stays right when odaAddBlock makes the vector grow. Blocks are
    // appended and not removed, so an index once handed out keeps its block.
    int container = -1; // -1 model space, else block index
    std::vector<TLType> ltypes;
    std::vector<TLayer> layers;
    std::vector<TStyle> styles;
    // The typefaces of the TrueType styles named by face (upper-case style
    // name): their font file is the face's name with ".ttf".
    std::map<std::string, std::string> faces;
    std::vector<TDimStyle> dimStyles;
    std::vector<TBlockDef> blocks;
    // Must stay in step with blocks: odaAddBlock writes both. It serves to refuse duplicates, to
    // open a block, to check an insertion and to find arrow blocks for dimensions.
    std::map<std::string, int> blockIndex; // upper-case name
    std::vector<TEntity> model;
    std::vector<TDim> dims;
    std::vector<TImageRef> images;
    bool haveExt = false;
    V3 extMin, extMax;
    bool zoomed = false;

    void Extend(V3 p) {
        // A point with a non-finite coordinate is passed over, since one such value taken into the
        // minimum or maximum could spoil the extents for the header and the view.
        if (!Finite(p))
            return;
        // The first point sets both corners. Starting from 0, 0, 0 instead would pull the origin
        // into the extents of a drawing that lies far from it.
        if (!haveExt) {
            extMin = extMax = p;
            haveExt = true;
            return;
        }
        extMin = {std::min(extMin.x, p.x), std::min(extMin.y, p.y), std::min(extMin.z, p.z)};
        extMax = {std::max(extMax.x, p.x), std::max(extMax.y, p.y), std::max(extMax.z, p.z)};
    }
    // Converts and widens the extents in one step, so it is meant for points that belong to the
    // drawing. With the user origin at (10, 0, 0), X axis (0, 1, 0) and Y axis (-1, 0, 0), the
    // point (2, 0, 0) becomes (10, 2, 0).
    V3 World(const TOdaPoint* p) {
        const V3 v = P(p);
        const V3 w = ucs ? ucsOrigin + ucsX * v.x + ucsY * v.y + ucsZ * v.z : v;
        Extend(w);
        return w;
    }
    // For directions and sizes: the user origin is not added and the extents stay as they are. A
    // direction passed through World would be shifted by the origin and counted as a point of the
    // drawing.
    V3 WorldDir(const TOdaPoint* p) const {
        const V3 v = P(p);
        return ucs ? ucsX * v.x + ucsY * v.y + ucsZ * v.z : v;
    }
    // The returned reference points into a block's own list or the model list. It must not be held
    // across odaAddBlock, which may move the blocks.
    std::vector<TEntity>& Container() { return container < 0 ? model : blocks[size_t(container)].entities; }
};

// The arbitrary-axis rule: the object system's X and Y axes of normal n.
void ArbitraryAxes(V3 n, V3& ax, V3& ay) {
    // Close to the world Z axis the cross product with Z would be nearly zero, so Y is used there
    // instead. For n (0, 0, 1) this gives X (1, 0, 0) and Y (0, 1, 0); for n (0, 0, -1) it gives X
    // (-1, 0, 0) and Y (0, 1, 0). Readers rebuild the axes by the same rule and limit, so neither
    // can be changed on this side alone.
    if (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64)
        ax = Unit(Cross({0, 1, 0}, n));
    else
        ax = Unit(Cross({0, 0, 1}, n));
    ay = Unit(Cross(n, ax));
}

std::string Num(double v) {
    if (!std::isfinite(v))
        v = 0;
    if (v == 0)
        return "0.0";
    char b[32];
    auto r = std::to_chars(b, b + sizeof b, v);
    std::string s(b, r.ptr);
    if (s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}
std::string Int(int64_t v) {
    return std::to_string(v);
}
// The value Num's text reads back as: non-finite and -0 become 0.
double NumValue(double v) {
    // Must follow the same cases as Num, or the DXF file and the DWG encoder would get different
    // values for one group.
    return std::isfinite(v) && v != 0 ? v : 0.0;
}
TGroup NumGroup(int code, double v) {
    // The text and the number come from the same v here, which is what keeps the two output
    // formats equal.
    TGroup g{code, Num(v)};
    g.numeric = true;
    g.number = NumValue(v);
    return g;
}
TGroup IntGroup(int code, int64_t v) {
    TGroup g{code, Int(v)};
    g.numeric = true;
    // The number is a double, exact for integers up to 2 to the power 53; the counts, flags and
    // colours passed here are far below that.
    g.number = double(v);
    return g;
}
std::string Hex(uint64_t h) {
    char b[20];
    // Digits are filled in from the end of the buffer, lowest first, so no reversal is needed. The
    // do loop gives "0" for handle 0, which is written for "no owner", and 255 gives "FF". Sixteen
    // digits at most fit in the 20 bytes.
    char* e = b + sizeof b;
    char* q = e;
    do {
        *--q = "0123456789ABCDEF"[h & 15];
        h >>= 4;
    } while (h);
    return std::string(q, size_t(e - q));
}
double Deg(double rad) {
    // Radians to degrees, folded into one turn: -pi/2 becomes 270 and 5*pi/2 becomes 90. A whole
    // turn folds back to 0, so a full circle can't be given by passing its end angle here; the
    // hatch code writes 360 itself.
    double d = rad * 180 / kPi;
    d = std::fmod(d, 360.0);
    if (d < 0)
        d += 360;
    return d;
}

std::string U8(const char16_t* s) {
    return s ? Utf16ToUtf8(s) : std::string();
}

class TDxfDwgateWriter final : public IDwgateWriter {
public:
    void odaSetRaiseProc(TOdaRaiseProc proc) override { raise_ = proc; }
    TOdaHandle odaCreateDWG() override {
        // Handles count up from 1 and are not used again after odaDestroyDWG, so a stale handle
        // fails in D instead of reaching another drawing.
        const TOdaHandle h = next_++;
        drawings_[h] = std::make_unique<TDrawing>();
        return h;
    }
    void odaSetInsUnits(TOdaHandle h, int32_t units) override { D(h).insUnits = int16_t(units); }
    void odaSetDimScale(TOdaHandle h, double scale) override { D(h).dimScale = scale; }
    void odaAddLineType(TOdaHandle h, const char16_t* name, const char16_t* description, int32_t count,
                        const double* lengths) override {
        // The count and the array are checked even for a built-in name, which is then ignored
        // without an error. A count of 0 with a null array is accepted and gives a linetype
        // without dashes.
        auto& d = D(h);
        TLType t{Name(name, "odaAddLineType"), Text(description), {}};
        if (count < 0 || (count > 0 && !lengths))
            Fail("odaAddLineType: 線種の要素が不正です");
        t.lengths.assign(lengths, lengths + count);
        if (IsBuiltinLType(t.name))
            return;
        // A name already there, in whatever case, has its record replaced in place, so its
        // position in the table stays and no two records share a name. Layers, text styles and
        // dimension styles follow the same rule.
        for (auto& e : d.ltypes)
            if (Upper(e.name) == Upper(t.name)) {
                e = t;
                return;
            }
        d.ltypes.push_back(std::move(t));
    }
    void odaAddLayer(TOdaHandle h, const char16_t* name, int32_t off) override {
        auto& d = D(h);
        // The layer takes the colour and linetype current at this call, so a caller sets them with
        // target 0 before adding the layer. The negative colour number of a layer that is off is
        // made at save time.
        TLayer l{Name(name, "odaAddLayer"), d.cur.ltype, d.cur.color, off != 0};
        // A layer is what ByLayer refers to, so it can't itself be ByLayer or ByBlock: the
        // linetype falls back to Continuous and colours 0 and 256 to 7.
        if (Upper(l.ltype) == "BYLAYER" || Upper(l.ltype) == "BYBLOCK")
            l.ltype = "Continuous";
        if (l.color == 0 || l.color == 256)
            l.color = 7;
        for (auto& e : d.layers)
            if (Upper(e.name) == Upper(l.name)) {
                e = l;
                return;
            }
        d.layers.push_back(std::move(l));
    }
    void odaAddTextStyle(TOdaHandle h, const char16_t* name, const char16_t* font, const char16_t* bigFont,
                         double obliqueAngle, double height, double widthFactor, int32_t) override {
        auto& d = D(h);
        // The initialiser follows the member order of the DWG library's TStyle. A width factor of
        // 0 or less counts as 1, so a caller may pass 0 for "none".
        TStyle s{Name(name, "odaAddTextStyle"),    Text(font), Text(bigFont), obliqueAngle, height,
                 widthFactor > 0 ? widthFactor : 1};
        // A font named without a file (no extension) is a typeface: a reader
        // tells a TrueType style from a shape font by its file's extension.
        // The standard shape fonts keep their bare names (txt is txt.shx).
        if (!s.font.empty() && s.font.find('.') == std::string::npos && !IsShapeFontName(s.font)) {
            // The plain typeface name is kept apart from the file name: StyleFace needs it to
            // measure text and WriteStyleTable to write the extended data. A face "Mincho" is
            // stored here as given, and as "Mincho.ttf" in the style.
            d.faces[Upper(s.name)] = s.font;
            s.font += ".ttf";
        } else {
            // Redefining a style from a typeface to a font file must drop the old face, since
            // StyleFace looks in faces first and would go on measuring with it.
            d.faces.erase(Upper(s.name));
        }
        for (auto& e : d.styles)
            if (Upper(e.name) == Upper(s.name)) {
                e = s;
                return;
            }
        d.styles.push_back(std::move(s));
    }
    void odaAddDimStyle(TOdaHandle h, const char16_t* name, const char16_t* arrow1, const char16_t* arrow2,
                        double arrowSize, double extension, double offset, double scale) override {
        auto& d = D(h);
        // The text style is the one current at this call; the parameters carry none.
        // CompleteTables later makes sure that a record for it exists.
        TDimStyle s{Name(name, "odaAddDimStyle"),
                    Text(arrow1),
                    Text(arrow2),
                    d.cur.textStyle,
                    arrowSize,
                    extension,
                    offset,
                    scale};
        for (auto& e : d.dimStyles)
            if (Upper(e.name) == Upper(s.name)) {
                e = s;
                return;
            }
        d.dimStyles.push_back(std::move(s));
    }
    void odaAddBlock(TOdaHandle h, const char16_t* name, const TOdaPoint* base) override {
        auto& d = D(h);
        const std::string n = Name(name, "odaAddBlock");
        // Name has refused an empty string, so n[0] exists. Names beginning with '*' are kept for
        // the blocks made at save time: the two spaces and the dimension blocks. WriteBlock also
        // relies on this when it takes "*D" to mean a dimension block.
        if (n[0] == '*')
            Fail("odaAddBlock: ブロック名が不正です: " + n);
        if (d.blockIndex.count(Upper(n)))
            Fail("odaAddBlock: ブロックは既にあります: " + n);
        // The index is the size before the push below, so these two lines must keep their order.
        // The base point is stored as given, without the user coordinate system and without
        // widening the extents.
        d.blockIndex[Upper(n)] = int(d.blocks.size());
        d.blocks.push_back({n, P(base), {}});
    }
    void odaOpenBlock(TOdaHandle h, const char16_t* name) override {
        auto& d = D(h);
        const auto it = d.blockIndex.find(Upper(Name(name, "odaOpenBlock")));
        if (it == d.blockIndex.end())
            Fail("odaOpenBlock: ブロックがありません: " + U8(name));
        // From here on Add puts entities into this block until another one or the model space is
        // opened. Current attributes and the user coordinate system carry over unchanged.
        d.container = it->second;
    }
    void odaOpenModelSpace(TOdaHandle h) override { D(h).container = -1; }

    void odaSetColorNo(TOdaHandle h, int32_t target, uint32_t color) override {
        Attr(h, target, [&](TAttrs& a) { a.color = color; });
    }
    void odaSetBackColorNo(TOdaHandle h, int32_t, uint32_t) override { D(h); }
    void odaSetLineType(TOdaHandle h, int32_t target, const char16_t* name) override {
        std::string n = Text(name);
        if (n.empty())
            n = "ByLayer";
        Attr(h, target, [&](TAttrs& a) { a.ltype = n; });
    }
    void odaSetLineWeight(TOdaHandle h, int32_t target, int16_t weight) override {
        const auto& w = StandardLineWeights();
        // -1, -2 and -3 stand for ByLayer, ByBlock and the default weight; other values must be in
        // the list of standard weights. The check comes before Attr, so a refused weight leaves
        // the settings untouched.
        if (weight != -1 && weight != -2 && weight != -3 && std::find(w.begin(), w.end(), weight) == w.end())
            Fail("odaSetLineWeight: 線の太さが不正です: " + Int(weight));
        Attr(h, target, [&](TAttrs& a) { a.lweight = weight; });
    }
    void odaSetLinetypeScale(TOdaHandle h, double scale) override {
        if (!(scale > 0) || !std::isfinite(scale))
            Fail("odaSetLinetypeScale: 線種尺度が不正です");
        D(h).cur.ltscale = scale;
    }
    void odaSetLayer(TOdaHandle h, int32_t target, const char16_t* name) override {
        std::string n = Text(name);
        // Layers have no ByLayer or ByBlock, so these words and an empty name mean layer "0".
        if (n.empty() || Upper(n) == "BYBLOCK" || Upper(n) == "BYLAYER")
            n = "0";
        Attr(h, target, [&](TAttrs& a) { a.layer = n; });
    }
    void odaSetTextStyle(TOdaHandle h, int32_t target, const char16_t* name) override {
        std::string n = Text(name);
        Attr(h, target, [&](TAttrs& a) { a.textStyle = n.empty() ? "Standard" : n; });
    }
    void odaSetDimStyle(TOdaHandle h, int32_t target, const char16_t* name) override {
        std::string n = Text(name);
        Attr(h, target, [&](TAttrs& a) { a.dimStyle = n.empty() ? "Standard" : n; });
    }
    void odaSetUCS(TOdaHandle h, const TOdaPoint* origin, const TOdaPoint* xAxis,
                   const TOdaPoint* yAxis) override {
        auto& d = D(h);
        // Z comes from the two given axes and Y is then made anew from Z and X, so the three are
        // at right angles even if the given Y leans. X (2, 0, 0) with Y (1, 1, 0) gives X (1, 0,
        // 0), Y (0, 1, 0) and Z (0, 0, 1). Without this, Ocs and OcsTurn, which use dot products,
        // would give skewed results.
        const V3 x = Unit(P(xAxis)), y0 = P(yAxis);
        const V3 z = Unit(Cross(x, y0));
        if (!Finite(P(origin)) || Len(x) == 0 || Len(z) == 0)
            Fail("odaSetUCS: 座標系の軸が不正です");
        // Set after the checks, so a refused system leaves the previous one in force.
        d.ucs = true;
        d.ucsOrigin = P(origin);
        d.ucsX = x;
        d.ucsZ = z;
        d.ucsY = Cross(z, x);
    }
    void odaClearUCS(TOdaHandle h) override {
        // The axes are reset and not just the flag, because ucsX, ucsY and ucsZ are also used
        // directly by code that does not ask for ucs.
        auto& d = D(h);
        d.ucs = false;
        d.ucsOrigin = {};
        d.ucsX = {1, 0, 0};
        d.ucsY = {0, 1, 0};
        d.ucsZ = {0, 0, 1};
    }

    void odaAddPoint(TOdaHandle h, const TOdaPoint* p) override {
        auto& d = D(h);
        TEntity e = New(d, "POINT");
        Sub(e, "AcDbPoint");
        // Need may throw, and Add comes last: a refused call leaves the container without a
        // half-built entity. The other add methods keep this order too.
        Pt(e, 10, Need(d, p, "odaAddPoint"));
        Add(d, std::move(e));
    }
    void odaAddLine(TOdaHandle h, const TOdaPoint* p1, const TOdaPoint* p2) override {
        auto& d = D(h);
        TEntity e = New(d, "LINE");
        Sub(e, "AcDbLine");
        Pt(e, 10, Need(d, p1, "odaAddLine"));
        Pt(e, 11, Need(d, p2, "odaAddLine"));
        Add(d, std::move(e));
    }
    void odaAddCircle(TOdaHandle h, const TOdaPoint* centre, double radius, int32_t fill) override {
        auto& d = D(h);
        const V3 c = Need(d, centre, "odaAddCircle");
        Radius(radius, "odaAddCircle");
        ExtendDisc(d, c, radius);
        // A filled circle becomes a solid hatch with one arc edge of a full turn, in place of the
        // outline and not beside it.
        if (fill) {
            Add(d, Hatch(d, {{c, radius, 0, 2 * kPi}}, {}));
            return;
        }
        TEntity e = New(d, "CIRCLE");
        Sub(e, "AcDbCircle");
        // The centre goes in object coordinates, and Normal names the plane they belong to. The
        // two must come from the same user system, or a reader would put the circle elsewhere.
        Planar(e, d, c, 10);
        GN(e, 40, radius);
        Normal(e, d.ucsZ);
        Add(d, std::move(e));
    }
    void odaAddArc(TOdaHandle h, const TOdaPoint* centre, double radius, double startAngle, double endAngle,
                   int32_t fill) override {
        auto& d = D(h);
        const V3 c = Need(d, centre, "odaAddArc");
        Radius(radius, "odaAddArc");
        if (!std::isfinite(startAngle) || !std::isfinite(endAngle))
            Fail("odaAddArc: 角度が不正です");
        ExtendDisc(d, c, radius);
        // The caller's angles count from the user X axis, the file's from the object X axis. With
        // the user system turned 90 degrees about Z, an arc from 0 to 45 degrees is stored as 90
        // to 135.
        const double turn = OcsTurn(d);
        if (fill) {
            Add(d, Hatch(d, {{c, radius, startAngle, endAngle}}, {}));
            return;
        }
        TEntity e = New(d, "ARC");
        Sub(e, "AcDbCircle");
        Planar(e, d, c, 10);
        GN(e, 40, radius);
        Normal(e, d.ucsZ);
        Sub(e, "AcDbArc");
        GN(e, 50, Deg(startAngle + turn));
        GN(e, 51, Deg(endAngle + turn));
        Add(d, std::move(e));
    }
    void odaAddEllipse(TOdaHandle h, const TOdaPoint* centre, const TOdaPoint* majorAxis, double ratio,
                       double startParam, double endParam, int32_t fill) override {
        auto& d = D(h);
        const V3 c = Need(d, centre, "odaAddEllipse");
        // The major axis is a vector from the centre, hence WorldDir and not World. An ellipse is
        // stored in world coordinates, so neither Ocs nor OcsTurn is applied to it.
        V3 major = d.WorldDir(majorAxis);
        if (!(ratio > 0) || !std::isfinite(ratio) || !(Len(major) > 0) || !Finite(major) ||
            !std::isfinite(startParam) || !std::isfinite(endParam))
            Fail("odaAddEllipse: 楕円が不正です");
        if (ratio > 1) {
            // The minor axis is the longer one: it becomes the major axis and
            // the parameters turn by a quarter.
            major = Cross(d.ucsZ, major) * ratio;
            ratio = 1 / ratio;
            startParam -= kPi / 2;
            endParam -= kPi / 2;
        }
        // The small tolerance catches whole turns that rounding left a little short. They must be
        // recognised before the folding below, which would bring start and end to nearly the same
        // value and so to an empty arc.
        const bool full = std::fabs(endParam - startParam) >= 2 * kPi - 1e-12;
        if (full) {
            startParam = 0;
            endParam = 2 * kPi;
        } else {
            startParam = std::fmod(startParam, 2 * kPi);
            if (startParam < 0)
                startParam += 2 * kPi;
            endParam = std::fmod(endParam, 2 * kPi);
            if (endParam < 0)
                endParam += 2 * kPi;
        }
        ExtendDisc(d, c, Len(major));
        (void)fill;
        TEntity e = New(d, "ELLIPSE");
        Sub(e, "AcDbEllipse");
        Pt(e, 10, c);
        Pt(e, 11, major);
        Normal(e, d.ucsZ, true);
        GN(e, 40, ratio);
        GN(e, 41, startParam);
        GN(e, 42, endParam);
        Add(d, std::move(e));
    }
    void odaAddText(TOdaHandle h, const TOdaPoint* p, double rotation, double height, double widthFactor,
                    int32_t align, const char16_t* text) override {
        auto& d = D(h);
        const V3 w = Need(d, p, "odaAddText");
        if (!(height > 0) || !std::isfinite(height) || !std::isfinite(rotation))
            Fail("odaAddText: 文字の高さが不正です");
        Add(d, MakeText(d, w, rotation, height, widthFactor, align, text ? std::u16string(text) : u""));
    }
    void odaAddPolyline(TOdaHandle h, int32_t count, const TOdaPoint* points, int32_t closed,
                        int32_t fill) override {
        auto& d = D(h);
        // Points gives at least one world point or throws, so the code after it may use pts[0].
        const auto pts = Points(d, count, points, "odaAddPolyline");
        if (fill) {
            // The fill closes the outline by itself, so closed plays no part in this branch.
            Add(d, Hatch(d, {}, pts));
            return;
        }
        Add(d, Polyline3d(d, pts, closed != 0));
    }
    void odaAddPolyline2d(TOdaHandle h, int32_t count, const TOdaPoint* points, double width, int32_t closed,
                          int32_t) override {
        auto& d = D(h);
        const auto pts = Points(d, count, points, "odaAddPolyline2d");
        if (!std::isfinite(width) || width < 0)
            Fail("odaAddPolyline2d: 幅が不正です");
        TEntity e = New(d, "LWPOLYLINE");
        Sub(e, "AcDbPolyline");
        GI(e, 90, int64_t(pts.size()));
        G(e, 70, closed ? "1" : "0");
        GN(e, 43, width);
        // The points of this polyline are two-dimensional; their common height in the object
        // system is taken from the first point and written once. The others' heights are not
        // written, so the caller's points should lie in one plane parallel to the user XY plane.
        const V3 o = Ocs(d, pts[0]);
        if (o.z != 0)
            GN(e, 38, o.z);
        for (const auto& q : pts) {
            const V3 s = Ocs(d, q);
            GN(e, 10, s.x);
            GN(e, 20, s.y);
        }
        Normal(e, d.ucsZ);
        Add(d, std::move(e));
    }
    void odaAdd3dFace(TOdaHandle h, int32_t count, const TOdaPoint* points) override {
        auto& d = D(h);
        auto pts = Points(d, count, points, "odaAdd3dFace");
        if (pts.size() < 3 || pts.size() > 4)
            Fail("odaAdd3dFace: 頂点の数が不正です");
        // The entity has four corners in groups 10 to 13, so a triangle repeats its third point as
        // the fourth.
        if (pts.size() == 3)
            pts.push_back(pts[2]);
        TEntity e = New(d, "3DFACE");
        Sub(e, "AcDbFace");
        for (int i = 0; i < 4; ++i)
            Pt(e, 10 + i, pts[size_t(i)]);
        Add(d, std::move(e));
    }
    void odaAddPolyFaceMesh(TOdaHandle h, int32_t vertexCount, const TOdaPoint* vertices, int32_t faceCount,
                            const int32_t* faces) override {
        auto& d = D(h);
        // The limit of 32767 keeps counts and vertex numbers within the signed 16-bit range of
        // groups 70 to 79, and 4 * faceCount far from overflow.
        if (vertexCount < 1 || vertexCount > 32767 || faceCount < 1 || faceCount > 32767 || !vertices ||
            !faces)
            Fail("odaAddPolyFaceMesh: 頂点か面の数が不正です");
        // Faces are runs of four vertex numbers counted from 1. The sign is allowed, since in this
        // format a negative number marks an invisible edge, and 0 marks an unused place.
        for (int32_t i = 0; i < 4 * faceCount; ++i)
            if (std::abs(faces[i]) > vertexCount)
                Fail("odaAddPolyFaceMesh: 面の頂点番号が不正です");
        TEntity e = New(d, "POLYLINE");
        Sub(e, "AcDbPolyFaceMesh");
        G(e, 66, "1");
        Pt(e, 10, {});
        G(e, 70, "64");
        GI(e, 71, vertexCount);
        GI(e, 72, faceCount);
        e.children.reserve(size_t(vertexCount + faceCount));
        // The points come first and the face records after them, because a face refers to points
        // by their position among the VERTEX records.
        for (int32_t i = 0; i < vertexCount; ++i) {
            TEntity v = New(d, "VERTEX");
            Sub(v, "AcDbVertex");
            Sub(v, "AcDbPolyFaceMeshVertex");
            Pt(v, 10, d.World(vertices + i));
            G(v, 70, "192");
            e.children.push_back(std::move(v));
        }
        for (int32_t i = 0; i < faceCount; ++i) {
            TEntity v = New(d, "VERTEX");
            Sub(v, "AcDbFaceRecord");
            Pt(v, 10, {});
            G(v, 70, "128");
            // Unused places are left out: the numbers 1, 2, 3, 0 give groups 71, 72 and 73 and no
            // 74.
            for (int k = 0; k < 4; ++k)
                if (faces[4 * i + k] != 0)
                    GI(v, 71 + k, faces[4 * i + k]);
            e.children.push_back(std::move(v));
        }
        Add(d, std::move(e));
    }
    void odaInsertBlock(TOdaHandle h, const char16_t* name, const TOdaPoint* p, const TOdaPoint* scales,
                        double rotation) override {
        auto& d = D(h);
        const std::string n = Name(name, "odaInsertBlock");
        // The block must exist already, so a block used within another has to be defined before
        // the insertion. The extents take in the insertion point and not the block's contents.
        if (!d.blockIndex.count(Upper(n)))
            Fail("odaInsertBlock: ブロックがありません: " + n);
        const V3 w = Need(d, p, "odaInsertBlock");
        const V3 s = scales ? P(scales) : V3{1, 1, 1};
        // Null scales mean 1, 1, 1. Negative ones are allowed and mirror the block; zero would
        // flatten it and is refused.
        if (!Finite(s) || s.x == 0 || s.y == 0 || s.z == 0 || !std::isfinite(rotation))
            Fail("odaInsertBlock: 尺度が不正です");
        TEntity e = New(d, "INSERT");
        Sub(e, "AcDbBlockReference");
        T(e, 2, n);
        Planar(e, d, w, 10);
        // 1 is the format's default for these groups, so a scale of 1 is left out.
        if (s.x != 1)
            GN(e, 41, s.x);
        if (s.y != 1)
            GN(e, 42, s.y);
        if (s.z != 1)
            GN(e, 43, s.z);
        GN(e, 50, Deg(rotation + OcsTurn(d)));
        Normal(e, d.ucsZ);
        Add(d, std::move(e));
    }
    void odaAddRaster(TOdaHandle h, const char16_t* file, const TOdaPoint* origin, const TOdaPoint* u,
                      const TOdaPoint* v, int32_t, int64_t) override {
        auto& d = D(h);
        const std::string f = Name(file, "odaAddRaster");
        const V3 o = Need(d, origin, "odaAddRaster");
        // These are steps and not places: the user origin must not be added. Each must have some
        // length, or the picture would have no area.
        const V3 uu = d.WorldDir(u), vv = d.WorldDir(v);
        if (!(Len(uu) > 0) || !(Len(vv) > 0) || !Finite(uu) || !Finite(vv))
            Fail("odaAddRaster: 画素の大きさが不正です");
        TEntity e = New(d, "IMAGE");
        Sub(e, "AcDbRasterImage");
        G(e, 90, "0");
        Pt(e, 10, o);
        Pt(e, 11, uu);
        Pt(e, 12, vv);
        // The index is the image's place before the push below. Each image entity gets its own
        // entry even if two name the same file; WriteEntity and WriteImageObjects rely on that
        // pairing of one entity and one definition.
        e.image = int(d.images.size());
        d.images.push_back({f});
        Add(d, std::move(e));
    }
    void odaAddAlignedDimension(TOdaHandle h, const TOdaPoint* p1, const TOdaPoint* p2,
                                const TOdaPoint* linePoint, const char16_t* text, const char16_t* arrow1,
                                const char16_t* arrow2, double textHeight, int32_t, int32_t, double, int32_t,
                                double textRotation) override {
        AddDim(h, p1, p2, linePoint, nullptr, text, arrow1, arrow2, textHeight, textRotation);
    }
    void odaAddRotatedDimension(TOdaHandle h, const TOdaPoint* p1, const TOdaPoint* p2,
                                const TOdaPoint* linePoint, double angle, const char16_t* text,
                                const char16_t* arrow1, const char16_t* arrow2, double textHeight, int32_t,
                                int32_t, double, int32_t, double textRotation) override {
        AddDim(h, p1, p2, linePoint, &angle, text, arrow1, arrow2, textHeight, textRotation);
    }
    void odaAddXLine(TOdaHandle h, const TOdaPoint* base, const TOdaPoint* direction) override {
        AddInfinite(h, "XLINE", "AcDbXline", base, direction);
    }
    void odaAddRay(TOdaHandle h, const TOdaPoint* base, const TOdaPoint* direction) override {
        AddInfinite(h, "RAY", "AcDbRay", base, direction);
    }
    void odaAddHatch(TOdaHandle h, const char16_t* pattern, double angle, double scale, int32_t pathCount,
                     const TOdaHatchPath* paths, int32_t lineCount, const TOdaPatternLine* lines) override {
        auto& d = D(h);
        std::string name = Text(pattern);
        if (name.empty())
            name = "SOLID";
        const bool solid = Upper(name) == "SOLID";
        if (pathCount < 1 || pathCount > 100000 || !paths)
            Fail("odaAddHatch: 境界の数が不正です");
        if (!std::isfinite(angle) || !(scale > 0) || !std::isfinite(scale))
            Fail("odaAddHatch: 尺度か角度が不正です");
        if (lineCount < 0 || lineCount > 1000 || (lineCount > 0 && !lines))
            Fail("odaAddHatch: パターンの線が不正です");
        std::vector<TPathW> ps;
        // At least one boundary must be an outer one; a hatch made of holes alone is refused after
        // the paths have been read.
        bool outer = false;
        for (int32_t i = 0; i < pathCount; ++i) {
            ps.push_back(HatchPath(d, paths[i]));
            outer = outer || ps.back().outer;
        }
        if (!outer)
            Fail("odaAddHatch: 外側の境界がありません");
        std::vector<TOdaPatternLine> pat;
        if (!solid) {
            // Lines given by the caller win over the built-in pattern of that name. A name without
            // lines and without a built-in pattern can't be drawn and is refused.
            pat = lineCount > 0 ? std::vector<TOdaPatternLine>(lines, lines + lineCount)
                                : OdaPredefinedPattern(name);
            if (pat.empty())
                Fail("odaAddHatch: ハッチングのパターンがありません: " + name);
            for (const auto& l : pat) {
                // OffsetY is the distance between neighbouring lines of a family. Near zero the
                // lines would fall on each other and a reader would have to draw them without end.
                bool ok = std::isfinite(l.Angle) && std::isfinite(l.BaseX) && std::isfinite(l.BaseY) &&
                          std::isfinite(l.OffsetX) && std::isfinite(l.OffsetY) &&
                          std::fabs(l.OffsetY) > 1e-12;
                for (double v : l.Dashes)
                    ok = ok && std::isfinite(v);
                if (!ok)
                    Fail("odaAddHatch: パターンの線が不正です");
            }
        }
        // Marked as custom when the lines came with the call and the name is not a built-in one;
        // this decides group 76 in HatchEntity.
        const bool custom = !solid && lineCount > 0 && OdaPredefinedPattern(name).empty();
        TEntity e = HatchEntity(d, name, solid, custom, angle, scale, ps, pat, false);
        e.dwgOwn = true;
        if (solid) {
            // The copy for the DWG encoder has its edges flattened to point runs. Angle 0, scale 1
            // and the empty pattern are not used for a solid fill.
            e.dwgAs.push_back(HatchEntity(d, name, true, false, 0, 1, ps, {}, true));
        } else {
            // The DWG encoder fills every hatch: a pattern hatch goes as its outlines.
            for (const auto& q : ps)
                e.dwgAs.push_back(Polyline3d(d, FlatPath(d, q), true));
        }
        Add(d, std::move(e));
    }
    void odaAddMText(TOdaHandle h, const TOdaPoint* p, double rotation, double height, double width,
                     int32_t attach, const char16_t* text) override {
        auto& d = D(h);
        const V3 w = Need(d, p, "odaAddMText");
        if (!(height > 0) || !std::isfinite(height) || !std::isfinite(rotation) || !(width >= 0) ||
            !std::isfinite(width) || attach < 1 || attach > 9)
            Fail("odaAddMText: 文字の高さか配置が不正です");
        const std::u16string t = text ? std::u16string(text) : u"";
        // Line feeds split the text, carriage returns are dropped and other control characters
        // become spaces. "a", CR, LF, "b" gives two lines, written as "a\Pb". Joining after the
        // escaping keeps the \P of a line break from being escaped itself.
        std::vector<std::u16string> lines{u""};
        for (char16_t c : t) {
            if (c == u'\n')
                lines.emplace_back();
            else if (c != u'\r')
                lines.back() += c < 0x20 ? u' ' : c;
        }
        TEntity e = New(d, "MTEXT");
        Sub(e, "AcDbMText");
        Pt(e, 10, w);
        GN(e, 40, height);
        GN(e, 41, width);
        GI(e, 71, attach);
        G(e, 72, "1");
        std::string v;
        for (size_t i = 0; i < lines.size(); ++i)
            v += (i ? "\\P" : "") + MTextEscape(U8(lines[i].c_str()));
        // Values longer than 250 bytes go in pieces of 250 (groups 3), the rest last (group 1).
        size_t at = 0;
        // The count is in UTF-8 bytes, before the conversion to the file's encoding. A remainder
        // of exactly 250 bytes leaves the loop and goes out as group 1.
        while (v.size() - at > 250) {
            size_t cut = at + 250;
            // Bytes of the form 10xxxxxx continue a character, so the cut moves back to where a
            // character starts. Splitting one would leave two broken halves to be converted
            // separately.
            while (cut > at && (static_cast<unsigned char>(v[cut]) & 0xC0) == 0x80)
                --cut;
            size_t bs = 0;
            // An odd number of backslashes before the cut means the last one begins an escape such
            // as \P or \{, so the cut moves in front of it. With an even number they pair up and
            // the cut can stay.
            while (cut - bs > at && v[cut - bs - 1] == '\\')
                ++bs;
            if (bs % 2)
                --cut;
            T(e, 3, v.substr(at, cut - at));
            at = cut;
        }
        T(e, 1, v.substr(at));
        T(e, 7, d.cur.textStyle);
        Normal(e, d.ucsZ);
        // The direction of the lines in world coordinates, turned from the user X axis. It is
        // written as a vector in group 11, so no angle against the object system is needed here.
        const V3 dx = d.ucsX * std::cos(rotation) + d.ucsY * std::sin(rotation);
        const V3 dy = Cross(d.ucsZ, dx);
        Pt(e, 11, dx);
        // The lines one below the other, 5/3 of the height apart, in the box of the attachment.
        const std::string face = StyleFace(d, d.cur.textStyle);
        const double pitch = height * 5 / 3;
        std::vector<double> widths;
        double boxW = 0;
        for (const auto& l : lines) {
            double lw = 0, lh = 0;
            OdaMeasureText(face, l, height, lw, lh);
            widths.push_back(lw);
            boxW = std::max(boxW, lw);
        }
        // With height 3 the pitch is 5, and two lines make a box of 3 + 5 = 8.
        const double boxH = height + pitch * double(lines.size() - 1);
        // Attachments count 1 to 9 along the rows from the top left: 5 gives column 1 and row 1,
        // the middle. The column moves the box left by half its width each step, and the row sets
        // its top: 0, half the height or the full height above the point.
        const int col = (attach - 1) % 3, row = (attach - 1) / 3;
        const double x0 = -boxW * col / 2, top = row == 0 ? 0 : row == 1 ? boxH / 2 : boxH;
        // The four corners are taken in world space, so a turned text widens the extents by its
        // turned box.
        for (double fx : {x0, x0 + boxW})
            for (double fy : {top, top - boxH})
                d.Extend(w + dx * fx + dy * fy);
        e.dwgOwn = true;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].empty())
                continue;
            // The baseline of a line lies one height below its top. With height 3, two lines and
            // middle attachment the top is 4, so the baselines are at 1 and -4, the latter being
            // the bottom of the box.
            const V3 at1 = w + dy * (top - height - pitch * double(i));
            // 10 * (col + 1) is the align code that MakeText turns back into the column. Extending
            // is off, as the whole box was counted above. Empty lines make no text but still take
            // their pitch, since i counts them.
            e.dwgAs.push_back(MakeText(d, at1, rotation, height, 1.0, 10 * (col + 1), lines[i], false));
        }
        Add(d, std::move(e));
    }
    void odaAddAttributeDef(TOdaHandle h, const TOdaPoint* p, double rotation, double height, int32_t align,
                            const char16_t* tag, const char16_t* prompt, const char16_t* value,
                            int32_t flags) override {
        auto& d = D(h);
        if (d.container < 0)
            Fail("odaAddAttributeDef: 属性定義はブロックの中に置きます");
        TEntity e = Attribute(d, "ATTDEF", p, rotation, height, align, tag, prompt, value, flags);
        e.dwgAs.clear(); // definitions show in DWG only through their references
        Add(d, std::move(e));
    }
    void odaAddAttribute(TOdaHandle h, const TOdaPoint* p, double rotation, double height, int32_t align,
                         const char16_t* tag, const char16_t* value, int32_t flags) override {
        auto& d = D(h);
        auto& list = d.Container();
        // Attributes belong to the block reference added last in the open container. Any other
        // entity added in between, or opening another container, breaks the link and the call
        // fails or finds another reference.
        if (list.empty() || list.back().type != "INSERT")
            Fail("odaAddAttribute: 属性を付けるブロック参照がありません");
        TEntity a = Attribute(d, "ATTRIB", p, rotation, height, align, tag, nullptr, value, flags);
        // The reference stays good because Attribute builds its entity without adding anything to
        // the container.
        TEntity& ins = list.back();
        // Group 66 says that attributes follow and must be there once, so it goes in with the
        // first of them, right after the subclass marker at body[0]. ToDwgAll takes it out again
        // together with the children.
        if (ins.children.empty())
            ins.body.insert(ins.body.begin() + 1, TGroup{66, "1"});
        ins.children.push_back(std::move(a));
    }
    void odaZoomExtents(TOdaHandle h) override { D(h).zoomed = true; }
    void odaSaveFile(TOdaHandle h, const char16_t* file, uint16_t version, int8_t saveType) override;
    void odaDestroyDWG(TOdaHandle h) override {
        if (!drawings_.erase(h))
            Fail("odaDestroyDWG: 図面ハンドルが不正です");
    }

private:
    [[noreturn]] void Fail(const std::string& message) {
        const std::u16string m = Utf8ToUtf16(message);
        // The callback hears of the error first. If it returns, the exception still ends the call,
        // so code after Fail may rely on the check having held.
        if (raise_)
            raise_(m.c_str());
        throw EOdaException(message);
    }
    TDrawing& D(TOdaHandle h) {
        const auto it = drawings_.find(h);
        if (it == drawings_.end())
            Fail("図面ハンドルが不正です");
        return *it->second;
    }
    // A text value: UTF-8, control characters (which would break the group
    // structure) as spaces.
    static std::string Text(const char16_t* s) {
        std::string t = U8(s);
        for (auto& c : t)
            if (static_cast<unsigned char>(c) < 0x20)
                c = ' ';
        return t;
    }
    // For values that can't be empty. The result is cleaned by Text, so what is compared and
    // stored is the cleaned name. The op argument puts the public method's name into the message.
    std::string Name(const char16_t* s, const char* op) {
        std::string t = Text(s);
        if (t.empty())
            Fail(std::string(op) + ": 名前がありません");
        return t;
    }
    template <class F> void Attr(TOdaHandle h, int32_t target, F f) {
        auto& d = D(h);
        if (target == 0) {
            f(d.cur);
            return;
        }
        if (target != 1)
            Fail("設定の対象が不正です: " + Int(target));
        // The first setting for dimension parts switches their colour from the ByLayer default to
        // 0, ByBlock, before f runs, so setting something else than the colour leaves the parts
        // following the dimension entity.
        if (!d.dimPartsSet) {
            d.dimParts.color = 0;
            d.dimPartsSet = true;
        }
        f(d.dimParts);
    }
    TEntity New(TDrawing& d, const char* type) {
        TEntity e;
        // Children get attributes this way too, but WriteChildren uses them for ATTRIB records;
        // other children are written with the parent's layer.
        e.type = type;
        e.attrs = d.cur;
        return e;
    }
    static void G(TEntity& e, int code, std::string v) { e.body.push_back({code, std::move(v), false}); }
    static void GN(TEntity& e, int code, double v) { e.body.push_back(NumGroup(code, v)); }
    static void GI(TEntity& e, int code, int64_t v) { e.body.push_back(IntGroup(code, v)); }
    static void T(TEntity& e, int code, std::string v) { e.body.push_back({code, std::move(v), true}); }
    static void Sub(TEntity& e, const char* s) { G(e, 100, s); }
    // The format puts X, Y and Z ten codes apart: code 11 gives groups 11, 21 and 31.
    static void Pt(TEntity& e, int code, V3 p) {
        GN(e, code, p.x);
        GN(e, code + 10, p.y);
        GN(e, code + 20, p.z);
    }
    static void Normal(TEntity& e, V3 n, bool always = false) {
        // A normal along +Z is the default and is left out unless asked for. The sign of z
        // matters, as (0, 0, -1) has the same zero x and y but mirrors the object system.
        if (always || std::fabs(n.x) > 1e-12 || std::fabs(n.y) > 1e-12 || n.z < 0)
            Pt(e, 210, n);
    }
    // World point to the object system of the current plane.
    static V3 Ocs(const TDrawing& d, V3 w) {
        // Without a user system the normal is +Z, whose object axes are the world's, so the point
        // is unchanged. The user origin isn't subtracted below, because the object system shares
        // the world origin and w is already in world coordinates.
        if (!d.ucs)
            return w;
        V3 ax, ay;
        ArbitraryAxes(d.ucsZ, ax, ay);
        return {Dot(w, ax), Dot(w, ay), Dot(w, d.ucsZ)};
    }
    // The angle of the user system's X axis in the object system.
    static double OcsTurn(const TDrawing& d) {
        if (!d.ucs)
            return 0;
        V3 ax, ay;
        ArbitraryAxes(d.ucsZ, ax, ay);
        // For a user system turned 90 degrees about Z, ucsX is (0, 1, 0) and the object axes are
        // the world's, so this is atan2(1, 0), a quarter turn. Planar entities add it to their
        // angles.
        return std::atan2(Dot(d.ucsX, ay), Dot(d.ucsX, ax));
    }
    static void Planar(TEntity& e, const TDrawing& d, V3 w, int code) { Pt(e, code, Ocs(d, w)); }
    V3 Need(TDrawing& d, const TOdaPoint* p, const char* op) {
        // The check comes before World, so a refused point does not touch the extents.
        if (!p || !Finite(P(p)))
            Fail(std::string(op) + ": 点が不正です");
        return d.World(p);
    }
    void Radius(double r, const char* op) {
        // Written as not greater than 0, so that NaN is refused as well as zero and negative
        // values.
        if (!(r > 0) || !std::isfinite(r))
            Fail(std::string(op) + ": 半径が不正です");
    }
    static void ExtendDisc(TDrawing& d, V3 c, double r) {
        d.Extend(c - V3{r, r, 0});
        d.Extend(c + V3{r, r, 0});
    }
    std::vector<V3> Points(TDrawing& d, int32_t count, const TOdaPoint* points, const char* op) {
        if (count < 1 || !points)
            Fail(std::string(op) + ": 点の数が不正です");
        std::vector<V3> r;
        r.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i)
            r.push_back(Need(d, points + i, op));
        return r;
    }
    void Add(TDrawing& d, TEntity e) { d.Container().push_back(std::move(e)); }

    // The face of a text style (its font), empty for a style not defined.
    static std::string StyleFace(const TDrawing& d, const std::string& style) {
        if (auto f = d.faces.find(Upper(style)); f != d.faces.end())
            return f->second;
        for (const auto& s : d.styles)
            if (Upper(s.name) == Upper(style))
                return s.font;
        return {};
    }
    // A single-line text in the current style; its measured box widens the
    // extents when extend is set.
    TEntity MakeText(TDrawing& d, V3 w, double rotation, double height, double widthFactor, int32_t align,
                     const std::u16string& text, bool extend = true) {
        // The tens digit of align is the column and the units digit the row. 21 gives hor 1 and
        // ver 2, centred and middle; 32 gives hor 2 and ver 3, right and top; 10 and values below
        // it give left on the baseline.
        const int hor = std::clamp(align / 10 - 1, 0, 2);
        const int rest = align % 10;
        const int ver = rest == 1 ? 2 : rest == 2 ? 3 : 0;
        // A factor that is 1, not positive or not finite is left out of the file, and the box
        // below is then measured with 1, so file and extents agree.
        const bool wide = widthFactor > 0 && std::isfinite(widthFactor) && widthFactor != 1;
        TEntity e = New(d, "TEXT");
        Sub(e, "AcDbText");
        Planar(e, d, w, 10);
        GN(e, 40, height);
        T(e, 1, Text(text.c_str()));
        GN(e, 50, Deg(rotation + OcsTurn(d)));
        if (wide)
            GN(e, 41, widthFactor);
        T(e, 7, d.cur.textStyle);
        if (hor)
            GI(e, 72, hor);
        if (hor || ver)
            Planar(e, d, w, 11);
        Normal(e, d.ucsZ);
        // The second marker and the vertical code must stay the last groups of the body: Attribute
        // removes them from the end to put its own in their place.
        Sub(e, "AcDbText");
        if (ver)
            GI(e, 73, ver);
        if (extend)
            ExtendText(d, w, rotation, height, wide ? widthFactor : 1.0, hor, ver, text);
        return e;
    }
    // The corners of a text's box, measured in the face of the current style.
    static void ExtendText(TDrawing& d, V3 w, double rotation, double height, double widthFactor, int hor,
                           int ver, const std::u16string& text) {
        double tw = 0, th = 0;
        OdaMeasureText(StyleFace(d, d.cur.textStyle), text, height, tw, th);
        tw *= widthFactor;
        const V3 dx = d.ucsX * std::cos(rotation) + d.ucsY * std::sin(rotation);
        const V3 dy = Cross(d.ucsZ, dx);
        // The box starts left by half its width for each step of hor, and down by half the height
        // or the full height for middle and top. A text 10 wide and 4 high, centred and middle,
        // spans -5 to 5 and from -2 upwards.
        const double x0 = -tw * hor / 2, y0 = ver == 2 ? -height / 2 : ver == 3 ? -height : 0;
        for (double fx : {x0, x0 + tw})
            for (double fy : {y0, y0 + std::max(th, height)})
                d.Extend(w + dx * fx + dy * fy);
    }
    // An attribute definition or attribute in the current style.
    TEntity Attribute(TDrawing& d, const char* kind, const TOdaPoint* p, double rotation, double height,
                      int32_t align, const char16_t* tag, const char16_t* prompt, const char16_t* value,
                      int32_t flags) {
        const std::string op = std::string(kind) == "ATTDEF" ? "odaAddAttributeDef" : "odaAddAttribute";
        const V3 w = Need(d, p, op.c_str());
        if (!(height > 0) || !std::isfinite(height) || !std::isfinite(rotation))
            Fail(op + ": 文字の高さが不正です");
        const std::string t = Name(tag, op.c_str());
        // A blank would split the tag, which has to be one word.
        if (t.find(' ') != std::string::npos)
            Fail(op + ": 属性の名前に空白は使えません: " + t);
        if (flags < 0 || flags > 15)
            Fail(op + ": 属性のモードが不正です");
        const std::u16string v = value ? std::u16string(value) : u"";
        // The attribute starts as an ordinary text, so both place and align alike. Mode bit 1
        // means invisible: such a text does not widen the extents by its box and, further down,
        // leaves nothing for the DWG encoder.
        TEntity text = MakeText(d, w, rotation, height, 1.0, align, v, (flags & 1) == 0);
        TEntity e = text;
        e.type = kind;
        // The second text subclass and its vertical code give way to the attribute's.
        int ver = 0;
        // MakeText ended the body with the marker and, if the text isn't on the baseline, group
        // 73. Attributes carry the same vertical value in group 74, so it is read out here and
        // written again below.
        if (e.body.back().code == 73) {
            ver = std::atoi(e.body.back().value.c_str());
            e.body.pop_back();
        }
        e.body.pop_back();
        Sub(e, e.type == "ATTDEF" ? "AcDbAttributeDefinition" : "AcDbAttribute");
        // The fourth value marks this group as one for release 2010 on; WriteBody skips it for
        // older ones and ToDwgInto leaves it out.
        e.body.push_back({280, "0", false, true});
        if (e.type == "ATTDEF")
            T(e, 3, Text(prompt));
        T(e, 2, t);
        GI(e, 70, flags);
        if (ver)
            GI(e, 74, ver);
        if ((flags & 1) == 0)
            e.dwgAs.push_back(std::move(text));
        e.dwgOwn = true;
        return e;
    }
    // MTEXT's own characters written as themselves.
    static std::string MTextEscape(const std::string& s) {
        std::string r;
        for (char c : s) {
            if (c == '\\' || c == '{' || c == '}')
                r += '\\';
            r += c;
        }
        return r;
    }

    // One checked boundary edge in world coordinates. For a line, a and b are its ends; for an
    // arc, a is the centre with r and the angles a0 and a1 in radians from the user X axis; a
    // spline uses the members from degree on.
    struct TEdgeW {
        int type = 1;
        V3 a, b;
        double r = 0, a0 = 0, a1 = 0;
        int degree = 3;
        std::vector<V3> ctrl;
        std::vector<double> weights, knots;
    };
    struct TPathW {
        bool outer = true;
        std::vector<V3> points;
        std::vector<TEdgeW> edges;
    };
    TPathW HatchPath(TDrawing& d, const TOdaHatchPath& p) {
        TPathW q;
        q.outer = p.Outer != 0;
        // Points take precedence: if a path has them, its edges are not looked at. A closed
        // outline needs at least three.
        if (p.PointCount > 0) {
            q.points = Points(d, p.PointCount, p.Points, "odaAddHatch");
            if (q.points.size() < 3)
                Fail("odaAddHatch: 境界の点の数が不正です");
            return q;
        }
        if (p.EdgeCount < 1 || p.EdgeCount > 1000000 || !p.Edges)
            Fail("odaAddHatch: 境界の辺の数が不正です");
        for (int32_t k = 0; k < p.EdgeCount; ++k) {
            const TOdaHatchEdge& s = p.Edges[k];
            TEdgeW e;
            e.type = s.Type;
            if (s.Type == 1) {
                e.a = Need(d, &s.P1, "odaAddHatch");
                e.b = Need(d, &s.P2, "odaAddHatch");
            } else if (s.Type == 2) {
                e.a = Need(d, &s.P1, "odaAddHatch");
                Radius(s.Radius, "odaAddHatch");
                if (!std::isfinite(s.StartAngle) || !std::isfinite(s.EndAngle))
                    Fail("odaAddHatch: 角度が不正です");
                e.r = s.Radius;
                e.a0 = s.StartAngle;
                e.a1 = s.EndAngle;
                ExtendDisc(d, e.a, e.r);
            } else if (s.Type == 4) {
                const int32_t n = s.ControlCount;
                // A spline has as many knots as control points plus the degree plus one: a cubic
                // with 4 points needs 8. Checking this here keeps the copies below and the later
                // evaluation within the arrays.
                if (s.Degree < 1 || s.Degree > 10 || n < s.Degree + 1 || n > 100000 || !s.Controls ||
                    s.KnotCount != n + s.Degree + 1 || !s.Knots)
                    Fail("odaAddHatch: スプラインの次数か点の数が不正です");
                e.degree = s.Degree;
                e.ctrl = Points(d, n, s.Controls, "odaAddHatch");
                e.knots.assign(s.Knots, s.Knots + s.KnotCount);
                // Knots may repeat but not go back, and the last must lie beyond the first, so
                // that the curve has at least one span of some length.
                for (size_t i = 0; i < e.knots.size(); ++i)
                    if (!std::isfinite(e.knots[i]) || (i && e.knots[i] < e.knots[i - 1]))
                        Fail("odaAddHatch: スプラインのノットが不正です");
                if (!(e.knots.back() > e.knots.front()))
                    Fail("odaAddHatch: スプラインのノットが不正です");
                if (s.Weights) {
                    e.weights.assign(s.Weights, s.Weights + n);
                    for (double wt : e.weights)
                        if (!(wt > 0) || !std::isfinite(wt))
                            Fail("odaAddHatch: スプラインの重みが不正です");
                }
            } else {
                Fail("odaAddHatch: 辺の種類が不正です: " + Int(s.Type));
            }
            q.edges.push_back(std::move(e));
        }
        return q;
    }
    // A path as points in world coordinates: arcs every 5 degrees, splines
    // 16 steps a knot span.
    static std::vector<V3> FlatPath(const TDrawing& d, const TPathW& q) {
        if (!q.points.empty())
            return q.points;
        std::vector<V3> r;
        auto push = [&](V3 p) {
            // Neighbouring edges share an end, so a point within 1e-9 of the last one is dropped.
            // Without this each joint would appear twice in the outline.
            if (r.empty() || Len(r.back() - p) > 1e-9)
                r.push_back(p);
        };
        for (const auto& e : q.edges) {
            if (e.type == 1) {
                push(e.a);
                push(e.b);
            } else if (e.type == 2) {
                double a1 = e.a1;
                // Arcs run counterclockwise from a0, so an end not beyond the start gets whole
                // turns added: 315 to 45 degrees becomes 315 to 405, a span of 90.
                while (a1 <= e.a0)
                    a1 += 2 * kPi;
                // A span of 92 degrees gives 92 / 5 = 18.4, rounded up to 19 steps and so 20
                // points. Two steps are the least, so that a very short arc keeps a point between
                // its ends.
                const int n = std::max(2, int(std::ceil((a1 - e.a0) / (kPi / 36))));
                for (int i = 0; i <= n; ++i) {
                    const double a = e.a0 + (a1 - e.a0) * i / n;
                    push(e.a + d.ucsX * (e.r * std::cos(a)) + d.ucsY * (e.r * std::sin(a)));
                }
            } else {
                for (const V3& p : SplinePoints(e))
                    push(p);
            }
        }
        // The users of this list close it themselves, so an end point that meets the start is
        // removed.
        if (r.size() > 1 && Len(r.back() - r.front()) <= 1e-9)
            r.pop_back();
        return r;
    }
    // Points of a spline edge, 16 a knot span.
    static std::vector<V3> SplinePoints(const TEdgeW& e) {
        std::vector<TOdaPoint> c;
        for (const V3& v : e.ctrl)
            c.push_back({v.x, v.y, v.z});
        // The edge borrows the data of c and e for the call below, so both must live until
        // OdaSplineEdgePoints has returned. A null Weights stands for a spline without weights.
        TOdaHatchEdge s;
        s.Type = 4;
        s.Degree = e.degree;
        s.ControlCount = int32_t(c.size());
        s.Controls = c.data();
        s.Weights = e.weights.empty() ? nullptr : e.weights.data();
        s.KnotCount = int32_t(e.knots.size());
        s.Knots = e.knots.data();
        std::vector<V3> r;
        for (const TOdaPoint& q : OdaSplineEdgePoints(s, 16))
            r.push_back(P(&q));
        return r;
    }
    // A 3D polyline through points.
    TEntity Polyline3d(TDrawing& d, const std::vector<V3>& pts, bool closed) {
        TEntity e = New(d, "POLYLINE");
        Sub(e, "AcDb3dPolyline");
        G(e, 66, "1");
        // The polyline's own point is a dummy of zeros; the positions are in the VERTEX children,
        // in world coordinates, so no normal is written.
        Pt(e, 10, {});
        // 8 marks a 3D polyline and 1 a closed one: an open run gives 8, a closed one 9.
        GI(e, 70, 8 | (closed ? 1 : 0));
        for (const auto& q : pts) {
            TEntity v = New(d, "VERTEX");
            Sub(v, "AcDbVertex");
            Sub(v, "AcDb3dPolylineVertex");
            Pt(v, 10, q);
            G(v, 70, "32");
            e.children.push_back(std::move(v));
        }
        return e;
    }
    // A hatch over its paths: edges as lines, arcs and splines, or (flat) every
    // path as a closed point run for the DWG encoder.
    TEntity HatchEntity(TDrawing& d, const std::string& name, bool solid, bool custom, double angle,
                        double scale, const std::vector<TPathW>& ps, const std::vector<TOdaPatternLine>& pat,
                        bool flat) {
        TEntity e = New(d, "HATCH");
        Sub(e, "AcDbHatch");
        const TPathW& p0 = ps[0];
        const V3 first = Ocs(d, !p0.points.empty() ? p0.points[0] : p0.edges[0].a);
        const double turn = OcsTurn(d);
        // The boundary below has two coordinates a point; the height of the plane along the normal
        // is given once, here, from the first boundary.
        Pt(e, 10, {0, 0, first.z});
        Pt(e, 210, d.ucsZ);
        T(e, 2, name);
        G(e, 70, solid ? "1" : "0");
        G(e, 71, "0");
        GI(e, 91, int64_t(ps.size()));
        auto xy = [&](int code, V3 w) {
            const V3 o = Ocs(d, w);
            GN(e, code, o.x);
            GN(e, code + 10, o.y);
        };
        for (const auto& q : ps) {
            if (flat || !q.points.empty()) {
                const auto pts = flat ? FlatPath(d, q) : q.points;
                // 2 says that the boundary is a run of points and 1 that it is an outer one: an
                // outer run gives 3, a hole 2. The edge branch below has no 2 and writes 1 or 0.
                GI(e, 92, 2 | (q.outer ? 1 : 0));
                G(e, 72, "0");
                G(e, 73, "1");
                GI(e, 93, int64_t(pts.size()));
                for (const auto& v : pts)
                    xy(10, v);
            } else {
                G(e, 92, q.outer ? "1" : "0");
                GI(e, 93, int64_t(q.edges.size()));
                for (const auto& ed : q.edges) {
                    GI(e, 72, ed.type);
                    if (ed.type == 1) {
                        xy(10, ed.a);
                        xy(11, ed.b);
                    } else if (ed.type == 2) {
                        xy(10, ed.a);
                        GN(e, 40, ed.r);
                        // A whole turn is written as 0 to 360. Through Deg both angles would fold
                        // to the same value and the circle would read as an arc without length.
                        const bool full = std::fabs(ed.a1 - ed.a0) >= 2 * kPi - 1e-12;
                        GN(e, 50, full ? 0.0 : Deg(ed.a0 + turn));
                        GN(e, 51, full ? 360.0 : Deg(ed.a1 + turn));
                        G(e, 73, "1");
                    } else {
                        GI(e, 94, ed.degree);
                        G(e, 73, ed.weights.empty() ? "0" : "1");
                        G(e, 74, "0");
                        GI(e, 95, int64_t(ed.knots.size()));
                        GI(e, 96, int64_t(ed.ctrl.size()));
                        for (double k : ed.knots)
                            GN(e, 40, k);
                        for (size_t i = 0; i < ed.ctrl.size(); ++i) {
                            xy(10, ed.ctrl[i]);
                            if (!ed.weights.empty())
                                GN(e, 42, ed.weights[i]);
                        }
                        // An extra count from release 2010 on, ahead of the group 97 that ends the
                        // boundary. Older releases must not get it, hence the release mark.
                        e.body.push_back({97, "0", false, true});
                    }
                }
            }
            G(e, 97, "0");
        }
        G(e, 75, "1");
        G(e, 76, solid ? "1" : custom ? "2" : "1");
        if (!solid) {
            // The families as drawn: turned by the hatch's angle and scaled.
            const double a = angle + turn;
            GN(e, 52, Deg(angle));
            GN(e, 41, scale);
            G(e, 77, "0");
            GI(e, 78, int64_t(pat.size()));
            for (const auto& l : pat) {
                const double la = l.Angle + a;
                GN(e, 53, Deg(la));
                // The base point turns by the hatch angle alone, the offset by the line's own
                // angle too, since it is given along and across the line. With scale 2, hatch
                // angle 90 and a line at angle 0, base (1, 0) becomes (0, 2) and offset (0, 3)
                // becomes (-6, 0).
                GN(e, 43, scale * (l.BaseX * std::cos(a) - l.BaseY * std::sin(a)));
                GN(e, 44, scale * (l.BaseX * std::sin(a) + l.BaseY * std::cos(a)));
                GN(e, 45, scale * (l.OffsetX * std::cos(la) - l.OffsetY * std::sin(la)));
                GN(e, 46, scale * (l.OffsetX * std::sin(la) + l.OffsetY * std::cos(la)));
                GI(e, 79, int64_t(l.Dashes.size()));
                for (double v : l.Dashes)
                    GN(e, 49, v * scale);
            }
        }
        G(e, 98, "0");
        return e;
    }

    struct TArcPath {
        V3 c;
        double r, a0, a1;
    };
    // A solid hatch of one boundary: a closed outline, or a circle or arc
    // (an arc closed by its chord).
    TEntity Hatch(TDrawing& d, std::vector<TArcPath> arcs, const std::vector<V3>& outline) {
        TEntity e = New(d, "HATCH");
        Sub(e, "AcDbHatch");
        // The caller gives either an outline or one arc: an empty outline means that arcs[0] must
        // exist.
        const V3 first = Ocs(d, outline.empty() ? arcs[0].c : outline[0]);
        Pt(e, 10, {0, 0, first.z});
        Pt(e, 210, d.ucsZ);
        G(e, 2, "SOLID");
        G(e, 70, "1");
        G(e, 71, "0");
        G(e, 91, "1");
        if (!outline.empty()) {
            G(e, 92, "3");
            G(e, 72, "0");
            G(e, 73, "1");
            GI(e, 93, int64_t(outline.size()));
            for (const auto& q : outline) {
                const V3 s = Ocs(d, q);
                GN(e, 10, s.x);
                GN(e, 20, s.y);
            }
        } else {
            const auto& a = arcs[0];
            const V3 c = Ocs(d, a.c);
            const double turn = OcsTurn(d);
            const bool full = std::fabs(a.a1 - a.a0) >= 2 * kPi - 1e-12;
            G(e, 92, "1");
            // A full circle is one edge. An arc needs a second one, the chord, to close the area.
            G(e, 93, full ? "1" : "2");
            G(e, 72, "2");
            GN(e, 10, c.x);
            GN(e, 20, c.y);
            GN(e, 40, a.r);
            GN(e, 50, full ? 0.0 : Deg(a.a0 + turn));
            GN(e, 51, full ? 360.0 : Deg(a.a1 + turn));
            G(e, 73, "1");
            if (!full) {
                G(e, 72, "1");
                // The chord runs from the arc's end a1 back to its start a0, so the two edges form
                // one loop in the same sense. The points are computed in object coordinates, with
                // turn added to the angles.
                GN(e, 10, c.x + a.r * std::cos(a.a1 + turn));
                GN(e, 20, c.y + a.r * std::sin(a.a1 + turn));
                GN(e, 11, c.x + a.r * std::cos(a.a0 + turn));
                GN(e, 21, c.y + a.r * std::sin(a.a0 + turn));
            }
        }
        G(e, 97, "0");
        G(e, 75, "1");
        G(e, 76, "1");
        G(e, 98, "0");
        return e;
    }
    void AddInfinite(TOdaHandle h, const char* type, const char* sub, const TOdaPoint* base,
                     const TOdaPoint* direction) {
        auto& d = D(h);
        const V3 b = Need(d, base, type);
        // The direction is brought to length 1; a missing or zero one is refused below.
        const V3 dir = Unit(d.WorldDir(direction));
        if (!(Len(dir) > 0) || !Finite(dir))
            Fail(std::string(type) + ": 方向が不正です");
        TEntity e = New(d, type);
        Sub(e, sub);
        Pt(e, 10, b);
        Pt(e, 11, dir);
        Add(d, std::move(e));
    }
    void AddDim(TOdaHandle h, const TOdaPoint* p1, const TOdaPoint* p2, const TOdaPoint* linePoint,
                const double* angle, const char16_t* text, const char16_t* arrow1, const char16_t* arrow2,
                double textHeight, double textRotation) {
        auto& d = D(h);
        TDim m;
        m.p1 = Need(d, p1, "odaAddDimension");
        m.p2 = Need(d, p2, "odaAddDimension");
        const V3 lp = Need(d, linePoint, "odaAddDimension");
        m.normal = d.ucsZ;
        // A null angle is how the aligned method calls; the rotated one passes the address of its
        // parameter.
        m.aligned = angle == nullptr;
        m.partsColor = d.dimPartsSet ? d.dimParts.color : 0;
        V3 dir;
        if (angle) {
            if (!std::isfinite(*angle))
                Fail("odaAddDimension: 角度が不正です");
            dir = d.ucsX * std::cos(*angle) + d.ucsY * std::sin(*angle);
            m.angle = *angle + OcsTurn(d);
        } else {
            // An aligned dimension runs along its two points, so they must differ. A rotated one
            // has its direction from the angle and may measure 0.
            dir = Unit(m.p2 - m.p1);
            if (!(Len(dir) > 0))
                Fail("odaAddDimension: 寸法の2点が同じです");
        }
        // Both extension lines end on the dimension line through linePoint.
        m.q1 = lp + dir * Dot(m.p1 - lp, dir);
        m.q2 = lp + dir * Dot(m.p2 - lp, dir);
        const double len = Len(m.q2 - m.q1);
        char b[40];
        // Three decimals, then the trailing zeros and a bare point removed: 12.500 becomes "12.5"
        // and 3.000 becomes "3". The zeros of 100 are protected by the point, which is dropped
        // last.
        std::snprintf(b, sizeof b, "%.3f", len);
        std::string s = b;
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
        m.measured = s;
        m.text = Text(text);
        m.arrow1 = Text(arrow1);
        m.arrow2 = Text(arrow2);
        // An unusable height becomes 2.5 instead of an error, so textPos and the text in the block
        // have a size to work with.
        m.textHeight = textHeight > 0 && std::isfinite(textHeight) ? textHeight : 2.5;
        m.textRotation = std::isfinite(textRotation) ? textRotation : 0;
        const V3 side = Unit(Cross(m.normal, dir));
        // The text sits at the middle of the dimension line, half its height to the side that lies
        // left of dir as seen against the normal.
        m.textPos = (m.q1 + m.q2) * 0.5 + side * (m.textHeight * 0.5);
        if (m.aligned)
            m.angle = std::atan2(Dot(dir, d.ucsY), Dot(dir, d.ucsX)) + OcsTurn(d);
        TEntity e = New(d, "DIMENSION");
        e.dim = int(d.dims.size());
        // dir and d stay in use after m is built, but m itself is moved away here, so whatever
        // needs it has to come before this line.
        d.dims.push_back(std::move(m));
        Add(d, std::move(e));
    }

    TOdaRaiseProc raise_ = nullptr;
    TOdaHandle next_ = 1;
    std::unordered_map<TOdaHandle, std::unique_ptr<TDrawing>> drawings_;
};

// Dimension blocks "*D1", "*D2", ... one a dimension: extension lines, the
// dimension line, the arrow blocks and the text.
void AddDimLine(TBlockDef& b, const TAttrs& a, V3 p, V3 q) {
    // The groups of the parts are put together by hand in world coordinates, without a normal,
    // unlike the entities made through the writer's own methods.
    TEntity e{"LINE", a, {}, {}, -1, -1, false, {}};
    e.body = {{100, "AcDbLine"}};
    auto pt = [&](int c, V3 v) {
        e.body.push_back(NumGroup(c, v.x));
        e.body.push_back(NumGroup(c + 10, v.y));
        e.body.push_back(NumGroup(c + 20, v.z));
    };
    pt(10, p);
    pt(11, q);
    b.entities.push_back(std::move(e));
}
void AddDimArrow(TBlockDef& b, const TDrawing& d, const TAttrs& a, const std::string& name, V3 at,
                 double rot) {
    // An arrow name that isn't a block of the drawing draws nothing; the dimension keeps its lines
    // and text.
    if (name.empty() || !d.blockIndex.count(Upper(name)))
        return;
    TEntity e{"INSERT", a, {}, {}, -1, -1, false, {}};
    e.body = {{100, "AcDbBlockReference"}, {2, name, true},    NumGroup(10, at.x),
              NumGroup(20, at.y),          NumGroup(30, at.z), NumGroup(50, Deg(rot))};
    b.entities.push_back(std::move(e));
}
void AddDimText(TBlockDef& b, const TAttrs& a, const TDim& m, double ang) {
    // An empty text means the measured value. "<>" within a text is replaced wherever it stands:
    // "<> mm" at 12.5 becomes "12.5 mm". The loop ends because the measured value holds no "<>"
    // itself.
    std::string text = m.text.empty() ? "<>" : m.text;
    for (size_t k; (k = text.find("<>")) != std::string::npos;)
        text.replace(k, 2, m.measured);
    TEntity t{"TEXT", a, {}, {}, -1, -1, false, {}};
    // A rotation of 0 means "along the dimension line", so the line's own angle is used.
    const double rot = m.textRotation != 0 ? m.textRotation : ang;
    t.body = {{100, "AcDbText"},          NumGroup(10, m.textPos.x),
              NumGroup(20, m.textPos.y),  NumGroup(30, m.textPos.z),
              NumGroup(40, m.textHeight), {1, text, true},
              NumGroup(50, Deg(rot)),     {72, "1"},
              NumGroup(11, m.textPos.x),  NumGroup(21, m.textPos.y),
              NumGroup(31, m.textPos.z),  {100, "AcDbText"}};
    b.entities.push_back(std::move(t));
}
std::vector<TBlockDef> DimensionBlocks(const TDrawing& d) {
    std::vector<TBlockDef> r;
    for (size_t i = 0; i < d.dims.size(); ++i) {
        const TDim& m = d.dims[i];
        TBlockDef b;
        // Block names count from 1 in the order of the dimensions. DimensionGroups builds the same
        // name from the index by itself, so both must be changed together.
        b.name = "*D" + Int(int64_t(i + 1));
        TAttrs a;
        a.layer = "0";
        // Linetype ByBlock and weight -2 make the parts follow the dimension entity; the colour
        // does so too while partsColor is 0.
        a.color = m.partsColor;
        a.ltype = "ByBlock";
        a.lweight = -2;
        AddDimLine(b, a, m.p1, m.q1);
        AddDimLine(b, a, m.p2, m.q2);
        AddDimLine(b, a, m.q1, m.q2);
        const V3 dir = Unit(m.q2 - m.q1);
        // With both feet at one point there is no direction to take, and the stored angle is used
        // instead.
        const double ang = Len(dir) > 0 ? std::atan2(dir.y, dir.x) : m.angle;
        // The first arrow is turned by half a turn, so that the two point away from each other
        // along the line.
        AddDimArrow(b, d, a, m.arrow1, m.q1, ang + kPi);
        AddDimArrow(b, d, a, m.arrow2, m.q2, ang);
        AddDimText(b, a, m, ang);
        r.push_back(std::move(b));
    }
    return r;
}

// ---- the file

class TDxfOut {
public:
    // The version strings have one length and differ in their digits, so comparing them as text
    // orders the releases: "AC1015" comes before "AC1021".
    TDxfOut(const std::string& acadVer) : ver_(acadVer), utf8_(acadVer >= "AC1021") {}
    std::string out;
    // The next handle to be given. It starts at 1 because 0 stands for "none" in owner and
    // reference groups.
    uint64_t seed = 1;
    bool R2000() const { return ver_ >= "AC1015"; }
    bool R2004() const { return ver_ >= "AC1018"; }
    bool R2010() const { return ver_ >= "AC1024"; }
    uint64_t NewHandle() { return seed++; }
    // " code" right-aligned in three places, a line break, the value, a line break.
    void G(int code, std::string_view v) {
        // Written by hand because this runs for every group of the file. Code 5 gives "  5", code
        // 62 " 62" and code 330 "330"; longer codes such as 1071 go without padding.
        // PatchHandleSeed searches for text of just this shape.
        char b[16];
        size_t n;
        if (code >= 0 && code < 1000) {
            b[0] = code >= 100 ? char('0' + code / 100) : ' ';
            b[1] = code >= 10 ? char('0' + code / 10 % 10) : ' ';
            b[2] = char('0' + code % 10);
            n = 3;
        } else {
            n = size_t(std::to_chars(b, b + sizeof b, code).ptr - b);
        }
        b[n++] = '\n';
        out.append(b, n);
        out.append(v);
        out += '\n';
    }
    // For names and texts, which may hold characters outside ASCII. G writes its value unconverted
    // and so is for markers, numbers and fixed words.
    void T(int code, const std::string& utf8) { G(code, Encode(utf8)); }
    void H(int code, uint64_t h) { G(code, Hex(h)); }
    void I(int code, int64_t v) { G(code, Int(v)); }
    void N(int code, double v) { G(code, Num(v)); }
    void P(int code, V3 p) {
        N(code, p.x);
        N(code + 10, p.y);
        N(code + 20, p.z);
    }
    std::string Encode(const std::string& utf8) const { return utf8_ ? utf8 : dwgfile::Cp932Text(utf8); }

private:
    std::string ver_;
    bool utf8_;
};

struct TNamed {
    std::string name;
    uint64_t handle;
};
uint64_t Find(const std::vector<TNamed>& v, const std::string& name) {
    // Returns 0 when the name isn't there, which callers use both as the "none" handle and as a
    // test. An empty name finds nothing among blocks, since none has an empty name.
    const std::string u = Upper(name);
    for (const auto& e : v)
        if (Upper(e.name) == u)
            return e.handle;
    return 0;
}

// Width and height in pixels of a TIFF file (0, 0 when unreadable).
std::pair<uint32_t, uint32_t> TiffSize(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return {0, 0};
    // The first 64 KiB are read and no more. A file whose directory lies beyond them counts as
    // unreadable, and the callers then use a size of 1 by 1.
    std::string b(1 << 16, '\0');
    f.read(b.data(), std::streamsize(b.size()));
    b.resize(size_t(f.gcount()));
    if (b.size() < 8 || !((b[0] == 'I' && b[1] == 'I') || (b[0] == 'M' && b[1] == 'M')))
        return {0, 0};
    // The first letter tells the byte order: the bytes 2A 00 after "II" and 00 2A after "MM" both
    // read as 42, the mark of the format.
    const bool le = b[0] == 'I';
    auto u16 = [&](size_t o) -> uint32_t {
        const auto* q = reinterpret_cast<const unsigned char*>(b.data() + o);
        return le ? q[0] | (q[1] << 8) : (q[0] << 8) | q[1];
    };
    auto u32 = [&](size_t o) -> uint32_t {
        return le ? u16(o) | (u16(o + 2) << 16) : (u16(o) << 16) | u16(o + 2);
    };
    if (u16(2) != 42)
        return {0, 0};
    const size_t ifd = u32(4);
    if (ifd + 2 > b.size())
        return {0, 0};
    const uint32_t n = u16(ifd);
    uint32_t w = 0, h = 0;
    // Entries take 12 bytes after the 2-byte count. The bound stops the loop at the last one that
    // lies wholly in the buffer, so a false count can't lead to reads past its end.
    for (uint32_t i = 0; i < n && ifd + 2 + 12 * (i + 1) <= b.size(); ++i) {
        const size_t e = ifd + 2 + 12 * i;
        const uint32_t tag = u16(e), type = u16(e + 2);
        // A 16-bit value sits in the first two bytes of the 4-byte field. Reading it as 32 bits
        // would give a wrong number in big-endian files: 640 would come out as 640 * 65536.
        const uint32_t v = type == 3 ? u16(e + 8) : u32(e + 8);
        if (tag == 256)
            w = v;
        else if (tag == 257)
            h = v;
    }
    return {w, h};
}

std::string Folder(const std::string& path) {
    // The slash stays, so the result can be put straight before a file name: "out/plan.dxf" gives
    // "out/", and a name without a slash gives "".
    const size_t s = path.find_last_of('/');
    return s == std::string::npos ? std::string() : path.substr(0, s + 1);
}

// One DXF file of a drawing database, written section by section. Handles
// are taken in a fixed order (the fixed objects, the block records, the
// dimension blocks, the table records, the image definitions, then the
// entities and objects as they are written), so the same drawing always
// gives the same file.
class TDxfSave {
public:
    TDxfSave(const TDrawing& d, const std::string& acadVer, const std::string& target)
        : d_(d), o_(acadVer), acadVer_(acadVer), target_(target) {}

    // The whole file text.
    std::string Write() {
        o_.out.reserve(size_t(64) << 20);
        // The tables must be complete before handles are taken, since each record gets one by its
        // position. All handles that other parts refer to must exist before the header starts the
        // output. WriteHeader also sets the extents used by the view and the layouts.
        CompleteTables();
        TakeFixedHandles();
        TakeBlockHandles();
        AddDimensionBlocks();
        TakeRecordHandles();
        WriteHeader();
        WriteClasses();
        WriteTables();
        WriteBlocks();
        WriteModelSpace();
        WriteObjects();
        o_.G(0, "EOF");
        // Comes last because the seed is known once nothing more takes a handle.
        PatchHandleSeed();
        return std::move(o_.out);
    }

private:
    struct TBlockOut {
        // A block as it is written. Its entities are borrowed from the drawing for user blocks, or
        // held in own for dimension blocks; both are empty for the two spaces. The drawing must
        // outlive the save for the borrowed pointer to hold.
        std::string name;
        V3 base;
        const std::vector<TEntity>* entities;
        std::vector<TEntity> own; // dimension blocks
        uint64_t rec, begin, end, layout = 0;
        bool paper = false;
    };

    const TDrawing& d_;
    TDxfOut o_;
    const std::string acadVer_;
    const std::string target_;
    std::vector<TLayer> layers_;
    std::vector<TLType> ltypes_;
    std::vector<TStyle> styles_;
    std::vector<TDimStyle> dimStyles_;
    uint64_t hRoot_ = 0, hGroupDict_ = 0, hLayoutDict_ = 0, hImageDict_ = 0;
    uint64_t tVport_ = 0, tLtype_ = 0, tLayer_ = 0, tStyle_ = 0, tView_ = 0, tUcs_ = 0, tAppid_ = 0,
             tDimstyle_ = 0, tBlockRec_ = 0;
    std::vector<TBlockOut> blocks_;
    std::vector<TNamed> blockNames_;
    std::vector<std::string> dimBlock_;
    // These lists run parallel to the table vectors, position by position; ltNames_ has the three
    // built-in linetypes in front, so its entry i belongs to ltypes_[i - 3].
    std::vector<TNamed> ltNames_, layerNames_, styleNames_, dimNames_;
    uint64_t hVport_ = 0, hAppid_ = 0;
    std::vector<uint64_t> imageDefs_;
    std::vector<std::pair<uint64_t, uint64_t>> imageReactors_; // reactor, image
    V3 emin_, emax_;
    size_t seedAt_ = 0;

    // ---- the tables: entries used by the entities but never defined are added

    void NeedLayer(const std::string& n) { dwgfile::NeedLayer(layers_, n); }
    void NeedStyle(const std::string& n) { dwgfile::NeedStyle(styles_, n); }
    void NeedLType(const std::string& n) { dwgfile::NeedLType(ltypes_, n); }
    void NeedDimStyle(const std::string& n) {
        for (const auto& s : dimStyles_)
            if (Upper(s.name) == Upper(n))
                return;
        dimStyles_.push_back({n, "", "", "Standard"});
    }
    // A reader would stumble over a name without a record, so the names used by an entity are
    // looked up and added if missing. Texts within VERTEX children don't occur; the only children
    // with attributes of their own in the file are the ATTRIB records.
    void NeedEntityTables(const TEntity& e) {
        NeedLayer(e.attrs.layer);
        NeedLType(e.attrs.ltype);
        if (e.type == "TEXT" || e.type == "MTEXT" || e.type == "ATTDEF")
            NeedStyle(e.attrs.textStyle);
        if (e.type == "DIMENSION")
            NeedDimStyle(e.attrs.dimStyle);
        for (const auto& c : e.children)
            if (c.type == "ATTRIB") {
                NeedLayer(c.attrs.layer);
                NeedLType(c.attrs.ltype);
                NeedStyle(c.attrs.textStyle);
            }
    }
    void CompleteTables() {
        // Copies, so that filling in missing records leaves the drawing itself unchanged and it
        // can go on being edited and saved again.
        layers_ = d_.layers;
        ltypes_ = d_.ltypes;
        styles_ = d_.styles;
        dimStyles_ = d_.dimStyles;
        NeedLayer("0");
        if (!d_.dims.empty())
            NeedLayer("Defpoints");
        NeedStyle("Standard");
        NeedDimStyle("Standard");
        for (const auto& e : d_.model)
            NeedEntityTables(e);
        for (const auto& b : d_.blocks)
            for (const auto& e : b.entities)
                NeedEntityTables(e);
        // This pass comes after the entities, because they may have added layers and dimension
        // styles whose linetypes and text styles are needed in turn.
        for (const auto& l : layers_)
            NeedLType(l.ltype);
        for (auto& s : dimStyles_)
            NeedStyle(s.textStyle);
    }

    // ---- handles

    // Fixed handles first: they are referred to before they are written.
    void TakeFixedHandles() {
        hRoot_ = o_.NewHandle();
        hGroupDict_ = o_.NewHandle();
        hLayoutDict_ = o_.NewHandle();
        // 0 stands for "no images" and is tested in WriteObjects, so the dictionary and the image
        // objects are left out together.
        hImageDict_ = d_.images.empty() ? 0 : o_.NewHandle();
        tVport_ = o_.NewHandle();
        tLtype_ = o_.NewHandle();
        tLayer_ = o_.NewHandle();
        tStyle_ = o_.NewHandle();
        tView_ = o_.NewHandle();
        tUcs_ = o_.NewHandle();
        tAppid_ = o_.NewHandle();
        tDimstyle_ = o_.NewHandle();
        tBlockRec_ = o_.NewHandle();
    }
    TBlockOut NewBlock(const std::string& name, V3 base, const std::vector<TEntity>* entities) {
        // The declarators are evaluated from left to right, so the three handles follow each other
        // in this order.
        const uint64_t rec = o_.NewHandle(), begin = o_.NewHandle(), end = o_.NewHandle();
        return {name, base, entities, {}, rec, begin, end};
    }
    void TakeBlockHandles() {
        // The model space must be at 0 and the paper space at 1: WriteModelSpace, WriteLayout and
        // WriteObjects reach them by these positions.
        blocks_.push_back(NewBlock("*Model_Space", {}, nullptr));
        blocks_.push_back(NewBlock("*Paper_Space", {}, nullptr));
        blocks_[1].paper = true;
        blocks_[0].layout = o_.NewHandle();
        blocks_[1].layout = o_.NewHandle();
        for (const auto& b : d_.blocks)
            blocks_.push_back(NewBlock(b.name, b.base, &b.entities));
        for (const auto& b : blocks_)
            blockNames_.push_back({b.name, b.rec});
    }

    void AddDimensionBlocks() {
        auto defs = DimensionBlocks(d_);
        dimBlock_.resize(defs.size());
        for (size_t i = 0; i < defs.size(); ++i) {
            TBlockOut b = NewBlock(defs[i].name, {}, nullptr);
            // Moved and not pointed to, as the definitions are local to this method.
            b.own = std::move(defs[i].entities);
            dimBlock_[i] = b.name;
            blocks_.push_back(std::move(b));
        }
        // Continues where TakeBlockHandles stopped, so each block is named once.
        for (size_t i = blockNames_.size(); i < blocks_.size(); ++i)
            blockNames_.push_back({blocks_[i].name, blocks_[i].rec});
    }

    void TakeRecordHandles() {
        // The order ByBlock, ByLayer, Continuous is relied on by WriteLtypeTable, which gives
        // position 2 the description "Solid line" and counts the drawing's own from 3.
        ltNames_ = {{"ByBlock", o_.NewHandle()}, {"ByLayer", o_.NewHandle()}, {"Continuous", o_.NewHandle()}};
        for (const auto& t : ltypes_)
            ltNames_.push_back({t.name, o_.NewHandle()});
        for (const auto& l : layers_)
            layerNames_.push_back({l.name, o_.NewHandle()});
        for (const auto& s : styles_)
            styleNames_.push_back({s.name, o_.NewHandle()});
        for (const auto& s : dimStyles_)
            dimNames_.push_back({s.name, o_.NewHandle()});
        hVport_ = o_.NewHandle();
        hAppid_ = o_.NewHandle();
        // Sized in advance and filled by index in WriteEntity, since images can stand in blocks
        // and come up there in another order than they were added.
        imageReactors_.resize(d_.images.size());
        for (size_t i = 0; i < d_.images.size(); ++i)
            imageDefs_.push_back(o_.NewHandle());
    }

    // Gives the built-in names one spelling and leaves other names as they are, so the references
    // match the records written for them.
    static std::string LtName(const std::string& n) {
        const std::string u = Upper(n);
        if (u == "BYLAYER")
            return std::string("ByLayer");
        if (u == "BYBLOCK")
            return std::string("ByBlock");
        if (u == "CONTINUOUS")
            return std::string("Continuous");
        return n;
    }
    static int64_t TrueColor(uint32_t c) {
        // Swaps red and blue and drops the top byte: 0x332211, with red 0x11, becomes 0x112233,
        // the order group 420 takes.
        const uint32_t rgb = c & 0xFFFFFF; // Windows order: red in the low byte
        return int64_t(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    }

    // ---- HEADER and CLASSES

    void WriteHeader() {
        // Without a single point both corners are the origin. Set here because the header is the
        // first to need them; the view and the layouts use the same values later.
        emin_ = d_.haveExt ? d_.extMin : V3{};
        emax_ = d_.haveExt ? d_.extMax : V3{};
        o_.G(0, "SECTION");
        o_.G(2, "HEADER");
        o_.G(9, "$ACADVER");
        o_.G(1, acadVer_);
        if (o_.R2000()) {
            o_.G(9, "$ACADMAINTVER");
            o_.I(70, 6);
        }
        o_.G(9, "$DWGCODEPAGE");
        o_.G(3, "ANSI_932");
        o_.G(9, "$INSBASE");
        o_.P(10, {});
        o_.G(9, "$EXTMIN");
        o_.P(10, emin_);
        o_.G(9, "$EXTMAX");
        o_.P(10, emax_);
        o_.G(9, "$LTSCALE");
        o_.N(40, 1);
        o_.G(9, "$DIMSCALE");
        o_.N(40, d_.dimScale);
        o_.G(9, "$INSUNITS");
        o_.I(70, d_.insUnits);
        o_.G(9, "$MEASUREMENT");
        o_.I(70, 1);
        // Remembers where the seed's line starts, so that PatchHandleSeed neither searches the
        // whole text nor hits the same characters earlier on.
        seedAt_ = o_.out.size();
        o_.G(9, "$HANDSEED");
        o_.G(5, "FFFFFFFFFFFF"); // patched at the end
        o_.G(0, "ENDSEC");
    }

    void WriteClasses() {
        o_.G(0, "SECTION");
        o_.G(2, "CLASSES");
        // Image entities are not among the format's basic kinds and need their classes declared.
        // Without images the section is written empty.
        if (!d_.images.empty()) {
            const struct {
                const char *dxf, *cpp;
                int flags, entity;
            } cls[] = {{"IMAGE", "AcDbRasterImage", 127, 1},
                       {"IMAGEDEF", "AcDbRasterImageDef", 0, 0},
                       {"IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor", 1, 0}};
            for (const auto& c : cls) {
                o_.G(0, "CLASS");
                o_.G(1, c.dxf);
                o_.G(2, c.cpp);
                o_.G(3, "ISM");
                o_.I(90, c.flags);
                if (o_.R2004())
                    o_.I(91, 0);
                o_.I(280, 0);
                o_.I(281, c.entity);
            }
        }
        o_.G(0, "ENDSEC");
    }

    // ---- TABLES

    void Table(const char* name, uint64_t th, size_t count) {
        o_.G(0, "TABLE");
        o_.G(2, name);
        o_.H(5, th);
        o_.H(330, 0);
        o_.G(100, "AcDbSymbolTable");
        o_.I(70, int64_t(count));
        if (std::strcmp(name, "DIMSTYLE") == 0)
            o_.G(100, "AcDbDimStyleTable");
    }
    // DIMSTYLE records carry their handle in group 105 and not 5, hence the last parameter.
    void Record(const char* type, uint64_t hh, uint64_t th, const char* sub, const std::string& name,
                int code5 = 5) {
        o_.G(0, type);
        o_.H(code5, hh);
        o_.H(330, th);
        o_.G(100, "AcDbSymbolTableRecord");
        o_.G(100, sub);
        o_.T(2, name);
        o_.I(70, 0);
    }
    void WriteVportTable() {
        Table("VPORT", tVport_, 1);
        V3 c = (emin_ + emax_) * 0.5;
        // The view is 1.5 times as wide as high, so a wide drawing needs its width divided by
        // that. Extents of 300 by 100 give max(100, 200) * 1.05 = 210, with 5 percent of margin.
        double hgt = std::max(emax_.y - emin_.y, (emax_.x - emin_.x) / 1.5) * 1.05;
        // A drawing that was not zoomed, or whose extents have no size, gets a view 100 high;
        // without the zoom it is also centred on the origin.
        if (!(hgt > 0) || !d_.zoomed)
            hgt = d_.zoomed && hgt > 0 ? hgt : 100;
        if (!d_.zoomed)
            c = {0, 0, 0};
        Record("VPORT", hVport_, tVport_, "AcDbViewportTableRecord", "*Active");
        o_.N(10, 0);
        o_.N(20, 0);
        o_.N(11, 1);
        o_.N(21, 1);
        o_.N(12, c.x);
        o_.N(22, c.y);
        o_.N(13, 0);
        o_.N(23, 0);
        o_.N(14, 1);
        o_.N(24, 1);
        o_.N(15, 0);
        o_.N(25, 0);
        o_.N(16, 0);
        o_.N(26, 0);
        o_.N(36, 1);
        o_.N(17, 0);
        o_.N(27, 0);
        o_.N(37, 0);
        o_.N(40, hgt);
        o_.N(41, 1.5);
        o_.N(42, 50);
        o_.G(0, "ENDTAB");
    }
    void WriteLtypeTable() {
        Table("LTYPE", tLtype_, ltNames_.size());
        for (size_t i = 0; i < ltNames_.size(); ++i) {
            Record("LTYPE", ltNames_[i].handle, tLtype_, "AcDbLinetypeTableRecord", ltNames_[i].name);
            const std::vector<double>* len = i < 3 ? nullptr : &ltypes_[i - 3].lengths;
            o_.T(3, i < 3 ? (i == 2 ? "Solid line" : "") : ltypes_[i - 3].description);
            o_.I(72, 65);
            o_.I(73, len ? int64_t(len->size()) : 0);
            double total = 0;
            if (len)
                for (double v : *len)
                    total += std::fabs(v);
            o_.N(40, total);
            if (len)
                for (double v : *len) {
                    o_.N(49, v);
                    if (o_.R2000())
                        o_.I(74, 0);
                }
        }
        o_.G(0, "ENDTAB");
    }
    void WriteLayerTable() {
        Table("LAYER", tLayer_, layers_.size());
        for (size_t i = 0; i < layers_.size(); ++i) {
            const auto& l = layers_[i];
            Record("LAYER", layerNames_[i].handle, tLayer_, "AcDbLayerTableRecord", l.name);
            // Layers that are off have the colour number negated, so it must not be 0. A true
            // colour can't go in this group and leaves 7 as the stand-by, with the exact colour in
            // group 420 from release 2004 on.
            const int64_t aci = l.color >= 1 && l.color <= 255 ? l.color : 7;
            o_.I(62, l.off ? -aci : aci);
            if (o_.R2004() && l.color > 256)
                o_.I(420, TrueColor(l.color));
            o_.T(6, LtName(l.ltype));
            if (Upper(l.name) == "DEFPOINTS")
                o_.I(290, 0);
            if (o_.R2000())
                o_.I(370, -3);
        }
        o_.G(0, "ENDTAB");
    }
    void WriteStyleTable() {
        Table("STYLE", tStyle_, styles_.size());
        for (size_t i = 0; i < styles_.size(); ++i) {
            const auto& s = styles_[i];
            Record("STYLE", styleNames_[i].handle, tStyle_, "AcDbTextStyleTableRecord", s.name);
            o_.N(40, s.height);
            o_.N(41, s.width);
            o_.N(50, s.oblique);
            o_.I(71, 0);
            o_.N(42, s.height > 0 ? s.height : 2.5);
            o_.T(3, s.font.empty() ? "txt" : s.font);
            o_.T(4, s.bigFont);
            // A TrueType style names its face in the extended data.
            if (auto f = d_.faces.find(Upper(s.name)); f != d_.faces.end()) {
                o_.G(1001, "ACAD");
                o_.T(1000, f->second);
                o_.I(1071, 0);
            }
        }
        o_.G(0, "ENDTAB");
    }
    void WriteDimStyleTable() {
        Table("DIMSTYLE", tDimstyle_, dimStyles_.size());
        for (size_t i = 0; i < dimStyles_.size(); ++i) {
            const auto& s = dimStyles_[i];
            Record("DIMSTYLE", dimNames_[i].handle, tDimstyle_, "AcDbDimStyleTableRecord", s.name, 105);
            o_.N(40, s.scale);
            o_.N(41, s.arrowSize);
            o_.N(42, s.offset);
            o_.N(44, s.extension);
            o_.N(140, s.arrowSize);
            // Says that the two ends have arrows of their own, which makes the two block
            // references below count.
            if (!s.arrow1.empty() || !s.arrow2.empty())
                o_.I(173, 1);
            o_.H(340, Find(styleNames_, s.textStyle));
            if (o_.R2000()) {
                // An arrow that is empty or not a block gives 0 and is left out, so the reader's
                // default arrow applies.
                if (const uint64_t a = Find(blockNames_, s.arrow1))
                    o_.H(343, a);
                if (const uint64_t a = Find(blockNames_, s.arrow2))
                    o_.H(344, a);
            }
        }
        o_.G(0, "ENDTAB");
    }
    void WriteBlockRecordTable() {
        Table("BLOCK_RECORD", tBlockRec_, blocks_.size());
        for (const auto& b : blocks_) {
            Record("BLOCK_RECORD", b.rec, tBlockRec_, "AcDbBlockTableRecord", b.name);
            // The two spaces name their layouts; for other blocks the handle is 0.
            o_.H(340, b.layout);
            if (o_.R2000()) {
                o_.I(70, 0);
                o_.I(280, 1);
                o_.I(281, 0);
            }
        }
        o_.G(0, "ENDTAB");
    }
    void WriteTables() {
        o_.G(0, "SECTION");
        o_.G(2, "TABLES");
        WriteVportTable();
        WriteLtypeTable();
        WriteLayerTable();
        WriteStyleTable();
        Table("VIEW", tView_, 0);
        o_.G(0, "ENDTAB");
        Table("UCS", tUcs_, 0);
        o_.G(0, "ENDTAB");
        Table("APPID", tAppid_, 1);
        Record("APPID", hAppid_, tAppid_, "AcDbRegAppTableRecord", "ACAD");
        o_.G(0, "ENDTAB");
        WriteDimStyleTable();
        WriteBlockRecordTable();
        o_.G(0, "ENDSEC");
    }

    // ---- entities

    void WriteEntityAttrs(const TEntity& e, bool paper) {
        o_.G(100, "AcDbEntity");
        if (paper)
            o_.I(67, 1);
        o_.T(8, e.attrs.layer);
        if (Upper(e.attrs.ltype) != "BYLAYER")
            o_.T(6, LtName(e.attrs.ltype));
        if (e.attrs.color != 256) {
            // Index colours up to 255 go as they are. A true colour writes 7 here for readers that
            // know nothing else, and its RGB value in group 420 from release 2004 on.
            o_.I(62, e.attrs.color <= 255 ? int64_t(e.attrs.color) : 7);
            if (e.attrs.color > 256 && o_.R2004())
                o_.I(420, TrueColor(e.attrs.color));
        }
        if (o_.R2000() && e.attrs.lweight != -1)
            o_.I(370, e.attrs.lweight);
        if (e.attrs.ltscale != 1)
            o_.N(48, e.attrs.ltscale);
    }
    void WriteDimensionBody(const TEntity& e) {
        const TDim& m = d_.dims[size_t(e.dim)];
        o_.G(100, "AcDbDimension");
        o_.T(2, dimBlock_[size_t(e.dim)]);
        o_.P(10, m.q2);
        o_.P(11, m.textPos);
        // 32 says that the block belongs to this dimension alone; 1 is added for an aligned one,
        // giving 33, while a rotated one gives 32.
        o_.I(70, (m.aligned ? 1 : 0) | 32);
        if (!m.text.empty())
            o_.T(1, m.text);
        if (std::fabs(m.normal.x) > 1e-12 || std::fabs(m.normal.y) > 1e-12 || m.normal.z < 0)
            o_.P(210, m.normal);
        if (m.textRotation != 0)
            o_.N(53, Deg(m.textRotation));
        o_.T(3, e.attrs.dimStyle);
        o_.G(100, "AcDbAlignedDimension");
        o_.P(13, m.p1);
        o_.P(14, m.p2);
        // A rotated dimension is written as an aligned one with an angle and a further marker, so
        // this part must come after the groups 13 and 14.
        if (!m.aligned) {
            o_.N(50, Deg(m.angle));
            o_.G(100, "AcDbRotatedDimension");
        }
    }
    void WriteImageBody(const TEntity& e, uint64_t reactor) {
        const auto& img = d_.images[size_t(e.image)];
        auto [w, hgt] = TiffSize(Folder(target_) + img.file);
        // An image that can't be read is still written, with a size of 1 by 1 pixel.
        // WriteImageObjects makes the same choice, so entity and definition agree.
        if (w == 0 || hgt == 0)
            w = hgt = 1;
        o_.N(13, w);
        o_.N(23, hgt);
        o_.H(340, imageDefs_[size_t(e.image)]);
        o_.I(70, 7);
        o_.I(280, 0);
        o_.I(281, 50);
        o_.I(282, 50);
        o_.I(283, 0);
        o_.H(360, reactor);
        o_.I(71, 1);
        o_.I(91, 2);
        // The clipping rectangle by two opposite corners. Pixel centres lie at whole numbers, so
        // it starts half a pixel before the first: 640 by 480 gives -0.5, -0.5 to 639.5, 479.5.
        o_.N(14, -0.5);
        o_.N(24, -0.5);
        o_.N(14, w - 0.5);
        o_.N(24, hgt - 0.5);
    }
    // The vertices of a polyline entity and the SEQEND after them.
    void WriteChildren(const TEntity& e, uint64_t hh, bool paper) {
        for (const auto& c : e.children) {
            o_.G(0, c.type);
            o_.H(5, o_.NewHandle());
            o_.H(330, hh);
            // Attributes have layer, colour and the rest of their own; vertices take the layer of
            // the polyline they belong to. This method serves block references with attributes as
            // well.
            if (c.type == "ATTRIB") {
                WriteEntityAttrs(c, paper);
            } else {
                o_.G(100, "AcDbEntity");
                if (paper)
                    o_.I(67, 1);
                o_.T(8, e.attrs.layer);
            }
            WriteBody(c);
        }
        o_.G(0, "SEQEND");
        o_.H(5, o_.NewHandle());
        o_.H(330, hh);
        o_.G(100, "AcDbEntity");
        if (paper)
            o_.I(67, 1);
        o_.T(8, e.attrs.layer);
    }
    void WriteBody(const TEntity& e) {
        for (const auto& g : e.body) {
            // The one place where groups for release 2010 on are held back, so the entity methods
            // need not know the release, which is unknown until the save.
            if (g.r2010 && !o_.R2010())
                continue;
            if (g.text)
                o_.T(g.code, g.value);
            else
                o_.G(g.code, g.value);
        }
    }
    void WriteEntity(const TEntity& e, uint64_t owner, bool paper) {
        // Taken before the body, as the children name it as their owner. For an image the
        // reactor's handle follows at once, because the image body refers to the reactor and
        // WriteImageObjects later needs the pair.
        const uint64_t hh = o_.NewHandle();
        o_.G(0, e.type);
        o_.H(5, hh);
        uint64_t reactor = 0;
        if (e.image >= 0) {
            reactor = o_.NewHandle();
            imageReactors_[size_t(e.image)] = {reactor, hh};
        }
        o_.H(330, owner);
        WriteEntityAttrs(e, paper);
        // A dimension has an empty body of its own and is written from its TDim, so the rest of
        // this method does not apply to it.
        if (e.dim >= 0) {
            WriteDimensionBody(e);
            return;
        }
        WriteBody(e);
        if (e.image >= 0)
            WriteImageBody(e, reactor);
        if (!e.children.empty())
            WriteChildren(e, hh, paper);
    }

    // ---- BLOCKS and ENTITIES

    void WriteBlock(const TBlockOut& b) {
        o_.G(0, "BLOCK");
        o_.H(5, b.begin);
        o_.H(330, b.rec);
        o_.G(100, "AcDbEntity");
        if (b.paper)
            o_.I(67, 1);
        o_.G(8, "0");
        o_.G(100, "AcDbBlockBegin");
        o_.T(2, b.name);
        bool attdefs = false;
        if (b.entities)
            for (const auto& e : *b.entities)
                attdefs = attdefs || e.type == "ATTDEF";
        // Flag 1 marks the unnamed dimension blocks and 2 a block with attribute definitions.
        // Since users can't name a block with '*', the test on the first two characters is enough;
        // the two spaces get 0.
        o_.I(70, b.name[0] == '*' && b.name[1] == 'D' ? 1 : attdefs ? 2 : 0);
        o_.P(10, b.base);
        o_.T(3, b.name);
        o_.G(1, "");
        if (b.entities)
            for (const auto& e : *b.entities)
                WriteEntity(e, b.rec, false);
        // For the two spaces both lists are empty: the model's entities go into the ENTITIES
        // section, with the model's block record as owner.
        for (const auto& e : b.own)
            WriteEntity(e, b.rec, false);
        o_.G(0, "ENDBLK");
        o_.H(5, b.end);
        o_.H(330, b.rec);
        o_.G(100, "AcDbEntity");
        if (b.paper)
            o_.I(67, 1);
        o_.G(8, "0");
        o_.G(100, "AcDbBlockEnd");
    }
    void WriteBlocks() {
        o_.G(0, "SECTION");
        o_.G(2, "BLOCKS");
        for (const auto& b : blocks_)
            WriteBlock(b);
        o_.G(0, "ENDSEC");
    }
    void WriteModelSpace() {
        o_.G(0, "SECTION");
        o_.G(2, "ENTITIES");
        for (const auto& e : d_.model)
            WriteEntity(e, blocks_[0].rec, false);
        o_.G(0, "ENDSEC");
    }

    // ---- OBJECTS

    void Dict(uint64_t hh, uint64_t owner, const std::vector<TNamed>& entries) {
        o_.G(0, "DICTIONARY");
        o_.H(5, hh);
        o_.H(330, owner);
        o_.G(100, "AcDbDictionary");
        o_.I(281, 1);
        for (const auto& e : entries) {
            o_.T(3, e.name);
            o_.H(350, e.handle);
        }
    }
    // The model layout (i 0) and the paper layout (i 1).
    void WriteLayout(int i) {
        o_.G(0, "LAYOUT");
        o_.H(5, blocks_[size_t(i)].layout);
        o_.H(330, hLayoutDict_);
        o_.G(100, "AcDbPlotSettings");
        o_.G(1, "");
        o_.G(4, "");
        o_.G(6, "");
        o_.N(40, 0);
        o_.N(41, 0);
        o_.N(42, 0);
        o_.N(43, 0);
        o_.N(44, 0);
        o_.N(45, 0);
        o_.N(46, 0);
        o_.N(47, 0);
        o_.N(48, 0);
        o_.N(49, 0);
        o_.N(140, 0);
        o_.N(141, 0);
        o_.N(142, 1);
        o_.N(143, 1);
        o_.I(70, i == 0 ? 1712 : 688);
        o_.I(72, 1);
        o_.I(73, 0);
        o_.I(74, 5);
        o_.G(7, "");
        o_.I(75, 16);
        o_.N(147, 1);
        o_.N(148, 0);
        o_.N(149, 0);
        o_.G(100, "AcDbLayout");
        o_.G(1, i == 0 ? "Model" : "Layout1");
        o_.I(70, 1);
        o_.I(71, i);
        o_.N(10, 0);
        o_.N(20, 0);
        o_.N(11, 420);
        o_.N(21, 297);
        o_.P(12, {});
        // The layouts repeat the extents that WriteHeader has set, so they can't be written before
        // it.
        o_.P(14, emin_);
        o_.P(15, emax_);
        o_.N(146, 0);
        o_.P(13, {});
        o_.P(16, {1, 0, 0});
        o_.P(17, {0, 1, 0});
        o_.I(76, 0);
        o_.H(330, blocks_[size_t(i)].rec);
    }
    void WriteImageObjects() {
        std::vector<TNamed> entries;
        for (size_t i = 0; i < d_.images.size(); ++i) {
            std::string n = d_.images[i].file;
            const size_t dot = n.find_last_of('.');
            // The extension is cut, but a dot at the very start is no extension and stays. The
            // number behind makes the keys unique: two images of "site.tif" become "site_1" and
            // "site_2".
            if (dot != std::string::npos && dot > 0)
                n.resize(dot);
            entries.push_back({n + "_" + Int(int64_t(i + 1)), imageDefs_[i]});
        }
        Dict(hImageDict_, hRoot_, entries);
        for (size_t i = 0; i < d_.images.size(); ++i) {
            const auto [w, hgt] = TiffSize(Folder(target_) + d_.images[i].file);
            o_.G(0, "IMAGEDEF");
            o_.H(5, imageDefs_[i]);
            o_.G(102, "{ACAD_REACTORS");
            o_.H(330, hImageDict_);
            // Entity, reactor and definition refer to each other, so the handles must be those
            // taken in WriteEntity. That is why the objects are written after blocks and model
            // space.
            o_.H(330, imageReactors_[i].first);
            o_.G(102, "}");
            o_.H(330, hImageDict_);
            o_.G(100, "AcDbRasterImageDef");
            o_.I(90, 0);
            o_.T(1, d_.images[i].file);
            o_.N(10, w ? w : 1);
            o_.N(20, hgt ? hgt : 1);
            o_.N(11, 1);
            o_.N(21, 1);
            o_.I(280, 1);
            o_.I(281, 0);
            o_.G(0, "IMAGEDEF_REACTOR");
            o_.H(5, imageReactors_[i].first);
            o_.H(330, imageReactors_[i].second);
            o_.G(100, "AcDbRasterImageDefReactor");
            o_.I(90, 2);
            o_.H(330, imageReactors_[i].second);
        }
    }
    void WriteObjects() {
        o_.G(0, "SECTION");
        o_.G(2, "OBJECTS");
        std::vector<TNamed> rootEntries{{"ACAD_GROUP", hGroupDict_}, {"ACAD_LAYOUT", hLayoutDict_}};
        if (hImageDict_)
            rootEntries.push_back({"ACAD_IMAGE_DICT", hImageDict_});
        // The root dictionary has no owner and must be the first object, since readers find the
        // others through it.
        Dict(hRoot_, 0, rootEntries);
        Dict(hGroupDict_, hRoot_, {});
        Dict(hLayoutDict_, hRoot_, {{"Model", blocks_[0].layout}, {"Layout1", blocks_[1].layout}});
        for (int i = 0; i < 2; ++i)
            WriteLayout(i);
        if (hImageDict_)
            WriteImageObjects();
        o_.G(0, "ENDSEC");
    }

    // The seed is the next free handle, written in its reserved place.
    void PatchHandleSeed() {
        const std::string seed = Hex(o_.seed);
        // The placeholder is searched together with its code line, just as G wrote it. Replacing
        // it by a shorter text is harmless to the format, which has no offsets.
        const std::string mark = "  5\nFFFFFFFFFFFF\n";
        const size_t at = o_.out.find(mark, seedAt_);
        o_.out.replace(at, mark.size(), "  5\n" + seed + "\n");
    }
};

// The drawing as the DWG encoder takes it: the same tables, blocks and
// entity groups; a dimension as the groups of its DXF entity, drawn by its
// block of parts; an image with its file (1) and its size in pixels (13, 23)
// read from the file beside the target.
void DimensionGroups(const TDrawing& d, const TEntity& e, std::vector<dwgfile::TGroup>& g) {
    const TDim& m = d.dims[size_t(e.dim)];
    auto pt = [&](int c, V3 v) {
        g.emplace_back(c, NumValue(v.x));
        g.emplace_back(c + 10, NumValue(v.y));
        g.emplace_back(c + 20, NumValue(v.z));
    };
    // The same name as DimensionBlocks gives to the block at this index. ToDwg adds those blocks,
    // so the reference finds its parts.
    g.push_back({2, "*D" + Int(int64_t(e.dim + 1))});
    pt(10, m.q2);
    pt(11, m.textPos);
    if (!m.text.empty())
        g.push_back({1, m.text});
    // Written even for +Z, unlike in the DXF body, so the encoder gets a normal for each
    // dimension.
    pt(210, m.normal);
    if (m.textRotation != 0)
        g.emplace_back(53, NumValue(Deg(m.textRotation)));
    g.push_back({3, e.attrs.dimStyle});
    pt(13, m.p1);
    pt(14, m.p2);
    if (!m.aligned)
        g.emplace_back(50, NumValue(Deg(m.angle)));
}
void ToDwgInto(const TDrawing& d, const TEntity& e, const std::string& target, dwgfile::TEntity& r,
               bool groups = true);
// The entities the DWG encoder gets for one entity, from out[n] on (n
// counting them; entities already there are filled anew, keeping their
// room; without groups only a dimension's body is filled): most go as
// they are; a kind it does not take goes as the entities kept for it; a
// block reference with attributes goes without them, its visible
// attributes following it as texts.
void ToDwgAll(const TDrawing& d, const TEntity& e, const std::string& target,
              std::vector<dwgfile::TEntity>& out, size_t& n, bool groups = true) {
    // Kept entities replace this one altogether, and an empty list makes it vanish, as for
    // attribute definitions and invisible attributes. The recursion lets a replacement have
    // replacements of its own.
    if (e.dwgOwn) {
        for (const auto& x : e.dwgAs)
            ToDwgAll(d, x, target, out, n, groups);
        return;
    }
    auto next = [&]() -> dwgfile::TEntity& {
        // Entities left from an earlier call are used again before new ones are made. The
        // reference is good until out grows, so it is used up within one ToDwgInto call, which
        // adds nothing to out.
        if (n == out.size())
            out.emplace_back();
        return out[n++];
    };
    if (e.type == "INSERT" && !e.children.empty()) {
        // Works on a copy, since the drawing must keep its attributes for a later save. Group 66
        // goes with the children, as it would announce attributes that don't follow.
        TEntity ins = e;
        ins.children.clear();
        ins.body.erase(
            std::remove_if(ins.body.begin(), ins.body.end(), [](const TGroup& g) { return g.code == 66; }),
            ins.body.end());
        ToDwgInto(d, ins, target, next(), groups);
        for (const auto& a : e.children)
            ToDwgAll(d, a, target, out, n, groups);
        return;
    }
    ToDwgInto(d, e, target, next(), groups);
}
void ToDwgAll(const TDrawing& d, const TEntity& e, const std::string& target,
              std::vector<dwgfile::TEntity>& out) {
    size_t n = out.size();
    ToDwgAll(d, e, target, out, n);
}
void ToDwgInto(const TDrawing& d, const TEntity& e, const std::string& target, dwgfile::TEntity& r,
               bool groups) {
    r.type = e.type;
    r.layer = e.attrs.layer;
    r.ltype = e.attrs.ltype;
    r.textStyle = e.attrs.textStyle;
    r.ltscale = e.attrs.ltscale;
    r.lweight = e.attrs.lweight;
    r.color = e.attrs.color;
    // r may hold an entity from an earlier call, so whatever isn't assigned has to be cleared;
    // otherwise old groups would mix with the new ones.
    r.record.reset();
    r.body.clear();
    // resize keeps the children already there together with their memory, and each is then filled
    // anew.
    r.children.resize(e.children.size());
    for (size_t i = 0; i < e.children.size(); ++i)
        ToDwgInto(d, e.children[i], target, r.children[i], groups);
    if (!groups && e.dim < 0)
        return;
    r.body.reserve(e.body.size());
    for (const auto& g : e.body)
        if (g.code == 100 || g.r2010)
            continue;
        else if (g.numeric)
            r.body.emplace_back(g.code, g.number);
        else
            r.body.emplace_back(g.code, g.value);
    if (e.dim >= 0)
        DimensionGroups(d, e, r.body);
    if (e.image >= 0) {
        const std::string& file = d.images[size_t(e.image)].file;
        auto [w, hgt] = TiffSize(Folder(target) + file);
        if (w == 0 || hgt == 0)
            w = hgt = 1;
        r.body.emplace_back(1, file);
        r.body.emplace_back(13, NumValue(w));
        r.body.emplace_back(23, NumValue(hgt));
    }
}
dwgfile::TDrawing ToDwg(const TDrawing& d, const std::string& target) {
    dwgfile::TDrawing r;
    r.insUnits = d.insUnits;
    r.dimScale = d.dimScale;
    r.ltypes = d.ltypes;
    r.layers = d.layers;
    // The layer table the DXF file gets: the layer of dimensions' points too.
    if (!d.dims.empty())
        dwgfile::NeedLayer(r.layers, "Defpoints");
    r.styles = d.styles;
    // Copied field by field because the writer's record and the library's are different types.
    for (const auto& s : d.dimStyles) {
        dwgfile::TDimStyle o;
        o.name = s.name;
        o.textStyle = s.textStyle;
        o.arrow1 = s.arrow1;
        o.arrow2 = s.arrow2;
        o.arrowSize = s.arrowSize;
        o.extension = s.extension;
        o.offset = s.offset;
        o.scale = s.scale;
        r.dimStyles.push_back(o);
    }
    auto block = [&](const TBlockDef& b) {
        dwgfile::TBlock o;
        o.name = b.name;
        o.base[0] = b.base.x;
        o.base[1] = b.base.y;
        o.base[2] = b.base.z;
        for (const auto& e : b.entities)
            ToDwgAll(d, e, target, o.entities);
        r.blocks.push_back(std::move(o));
    };
    for (const auto& b : d.blocks)
        block(b);
    // The blocks of parts come after the user's, as in the DXF file, and are built anew at each
    // save.
    for (const auto& b : DimensionBlocks(d))
        block(b);
    // The model space converted as it is written, an entity at a time.
    r.modelItems = d.model.size();
    // The lambda holds references to d and target, so the result may be used while both live. In
    // odaSaveFile they do until WriteDwg has returned.
    r.modelSource = [&d, &target](size_t item, std::vector<dwgfile::TEntity>& out, bool groups) {
        size_t n = 0;
        ToDwgAll(d, d.model[item], target, out, n, groups);
        // Cuts off entities left over from a model entity that gave more of them; without this
        // they would be written again.
        out.resize(n);
    };
    r.haveExtents = d.haveExt;
    const V3 lo = d.extMin, hi = d.extMax;
    r.extMin[0] = lo.x;
    r.extMin[1] = lo.y;
    r.extMin[2] = lo.z;
    r.extMax[0] = hi.x;
    r.extMax[1] = hi.y;
    r.extMax[2] = hi.z;
    return r;
}

void TDxfDwgateWriter::odaSaveFile(TOdaHandle h, const char16_t* file, uint16_t version, int8_t saveType) {
    auto& d = D(h);
    // Also fixes the folder in which the images are looked for when their sizes are read.
    const std::string target = Name(file, "odaSaveFile");
    if (saveType == kOdaSaveDwg) {
        // The DWG encoder writes every release of the list as asked.
        const std::string requested = OdaAcadVer(version);
        if (requested.empty())
            Fail("odaSaveFile: DWGバージョンが不正です: " + Int(version));
        // The release is chosen and checked before the drawing is converted, so an unsupported one
        // costs no work and leaves the target file untouched.
        const std::string release = dwgfile::DwgReleaseFor(requested);
        if (!dwgfile::DwgReleaseWritten(release))
            Fail("DWG形式は出力できません");
        std::string bytes;
        try {
            // The whole file is built in memory before saving starts, so an error in the encoder
            // leaves an existing file as it was. Its message goes through Fail to reach the
            // callback too.
            bytes = dwgfile::WriteDwg(ToDwg(d, target), release);
        } catch (const EKelError& e) {
            Fail(e.what());
        }
        try {
            win::SaveFileSafely(target, bytes);
        } catch (const std::exception& e) {
            Fail(std::string("ファイルを保存できません: ") + e.what());
        }
        return;
    }
    if (saveType != kOdaSaveDxf)
        Fail("odaSaveFile: 保存形式が不正です: " + Int(saveType));
    const std::string acadVer = OdaAcadVer(version);
    if (acadVer.empty())
        Fail("odaSaveFile: DWGバージョンが不正です: " + Int(version));
    // Building the text reads the drawing without changing it, so the same drawing can be saved
    // again in another release.
    const std::string text = TDxfSave(d, acadVer, target).Write();
    try {
        win::SaveFileSafely(target, text);
    } catch (const std::exception& e) {
        Fail(std::string("ファイルを保存できません: ") + e.what());
    }
}

} // namespace

std::unique_ptr<IDwgateWriter> NewDxfDwgateWriter() {
    return std::make_unique<TDxfDwgateWriter>();
}

} // namespace kel
