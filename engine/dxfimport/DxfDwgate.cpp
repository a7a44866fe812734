#include "engine/dxfimport/DxfDwgate.h"

#include "core/base/ScopedSetter.h"
#include "engine/controls/TextMetric.h"
#include "engine/dxfimport/DxfImport.h"
#include "engine/dxfimport/DxfImportInternal.h"
#include "engine/dxfimport/DxfRecords.h"
#include "engine/dxfimport/ImportCommon.h"
#include "platform/dwgate/DwgateWriter.h"
#include "platform/dwgfile/DwgRead.h"
#include "platform/dwgfile/DwgRecords.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kel {

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180;

// One record of an entity or table entry: numbers read by their group
// code's kind, texts converted to UTF-8.
struct TTag {
    int32_t Code = 0;
    double Num = 0;
    std::string Text;
};

enum class TValueKind { Text, Float, Int };

TValueKind KindOf(int32_t c) {
    if ((c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) || (c >= 460 && c <= 469) ||
        (c >= 1010 && c <= 1059))
        return TValueKind::Float;
    if ((c >= 60 && c <= 99) || (c >= 170 && c <= 179) || (c >= 270 && c <= 289) || (c >= 370 && c <= 389) ||
        (c >= 400 && c <= 409) || (c >= 420 && c <= 459) || (c >= 1060 && c <= 1071))
        return TValueKind::Int;
    return TValueKind::Text;
}

// A name of a table entry an entity refers to (layer, line type, text
// style), held once by the drawing: as UTF-8 and as UTF-16, and whether it
// is the line type by block.
struct TName {
    std::string Utf8;
    std::u16string Wide;
    bool ByBlock = false;
};
const TName kLayer0{"0", u"0"}, kByLayer{"ByLayer", u"ByLayer"}, kStandard{"Standard", u"Standard"};

// A typed record in a room of its own kind's size (the reader's record, a
// variant, takes the room of its largest kind in every entity): its fields
// and which of the record's kinds they are. Shared (with the reader's
// record, or another placement of a block's entity) until replaced.
class TRecord {
public:
    using TValue = dwgfile::TEntityRecord::TValue;

    TRecord() = default;
    template <class F> static TRecord Of(F f) {
        static_assert(!std::is_same_v<F, std::monostate>);
        TRecord r;
        r.Kind = uint8_t(IndexOf<F>());
        r.Fields = std::make_shared<const F>(std::move(f));
        return r;
    }
    // The fields of a value moved into a room of their own; none for an
    // empty value.
    static TRecord OfValue(TValue&& v) {
        TRecord r;
        std::visit(
            [&](auto& f) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(f)>, std::monostate>)
                    r = Of(std::move(f));
            },
            v);
        return r;
    }
    // The reader's record, its fields shared as they are (a record given
    // up by the reader's entity taken over without a count of its own).
    static TRecord Shared(std::shared_ptr<const dwgfile::TEntityRecord> rec) {
        TRecord r;
        if (!rec || std::holds_alternative<std::monostate>(rec->value))
            return r;
        r.Kind = uint8_t(rec->value.index());
        const void* fields = std::visit([](const auto& f) -> const void* { return &f; }, rec->value);
        r.Fields = std::shared_ptr<const void>(std::move(rec), fields);
        return r;
    }
    explicit operator bool() const { return Fields != nullptr; }
    template <class F> const F* As() const {
        return Fields && Kind == IndexOf<F>() ? static_cast<const F*>(Fields.get()) : nullptr;
    }
    // Calls v with the fields, if there are any.
    template <class V> void Visit(V&& v) const {
        if (Fields)
            VisitAt<1>(v);
    }

private:
    template <class F, size_t I = 0> static constexpr size_t IndexOf() {
        if constexpr (std::is_same_v<std::variant_alternative_t<I, TValue>, F>)
            return I;
        else
            return IndexOf<F, I + 1>();
    }
    template <size_t I, class V> void VisitAt(V& v) const {
        if constexpr (I < std::variant_size_v<TValue>) {
            if (Kind == I)
                v(*static_cast<const std::variant_alternative_t<I, TValue>*>(Fields.get()));
            else
                VisitAt<I + 1>(v);
        }
    }

    std::shared_ptr<const void> Fields;
    uint8_t Kind = 0;
};

// A table entry or an object: its records.
struct TEntry {
    std::vector<TTag> Tags;

    const TTag* Find(int32_t code) const {
        for (const TTag& t : Tags)
            if (t.Code == code)
                return &t;
        return nullptr;
    }
    double Num(int32_t code, double def = 0) const {
        const TTag* t = Find(code);
        return t ? t->Num : def;
    }
    std::string Text(int32_t code, const std::string& def = {}) const {
        const TTag* t = Find(code);
        return t ? t->Text : def;
    }
};

// An entity: its name, its attributes and its typed record (a DXF's
// entity's records are read apart and go once it is typed).
struct TItem {
    std::string Name;
    // Its layer, line type and text style (of the drawing's names), colour
    // number (0 by block, 256 by layer) and line weight; the block it
    // places (an insert, a dimension, a table); an image's definition.
    const TName* Layer = &kLayer0;
    const TName* Ltype = &kByLayer;
    const TName* Style = &kStandard;
    int32_t Color = 256, LWeight = -1;
    std::string Block, Image;
    // Its typed record: its geometry; none of a kind without one, which is
    // not converted.
    // Shared with the reader's entity (or the other placements of a block's
    // entity) until placed.
    TRecord Record;
    bool Typed() const { return bool(Record); }
    template <class F> const F* As() const { return Record.template As<F>(); }
    // POLYLINE: its vertices' typed records.
    std::vector<TRecord> VertexRecords;
    // An entity of a block that could not be placed: not converted.
    bool Unplaced = false;
    // An insert made of a dimension or a table: the kind it was (a literal).
    const char* ExplodedFrom = nullptr;
};

// A name as UTF-16: ASCII widened as it stands, anything else decoded.
std::u16string Wide(std::string_view s) {
    if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::u16string(s.begin(), s.end());
    return Utf8ToUtf16(s);
}

struct TBlockDef {
    TDwgPoint Base;
    std::vector<TItem> Items;
};

struct TDxfDrawing {
    // The names entities refer to, each held once (their places stay); the
    // last of each use (layer, line type, text style) looked up first.
    struct TNameHash {
        using is_transparent = void;
        size_t operator()(std::string_view n) const noexcept { return std::hash<std::string_view>{}(n); }
    };
    std::unordered_map<std::string, TName, TNameHash, std::equal_to<>> Names;
    const TName* Last[3] = {};
    const TName* Intern(std::string_view n, int use = 0) {
        const TName*& last = Last[use];
        if (last && last->Utf8 == n)
            return last;
        auto it = Names.find(n);
        if (it == Names.end()) {
            TName x;
            x.Utf8 = std::string(n);
            x.Wide = Wide(n);
            std::string up(n);
            for (char& c : up)
                if (c >= 'a' && c <= 'z')
                    c = char(c - 'a' + 'A');
            x.ByBlock = up == "BYBLOCK";
            it = Names.emplace(x.Utf8, std::move(x)).first;
        }
        return last = &it->second;
    }
    std::map<std::string, TBlockDef> Blocks;
    std::vector<TDwgLayerRecord> Layers;
    std::vector<TEntry> Linetypes, Styles;
    std::vector<TItem> Entities;
    std::map<std::string, std::string> ImageFiles; // IMAGEDEF handle to file name
    double LtScale = 1;
    int16_t LwDefault = -1;
    bool Utf8 = false;
    std::string CodePage; // the texts' encoding before AC1021, empty for the system's
    // Inserts (and dimensions, tables) of a block the drawing does not
    // define, by their kind and the block's name: told when the file opens.
    std::map<std::pair<std::string, std::string>, int64_t> MissingBlocks;
    // The faces of the text styles texts were measured in.
    mutable std::unordered_map<const TName*, std::string> Faces;
};

// A text of the file as UTF-8: from AC1021 it is UTF-8 already, before it
// in the drawing's code page ($DWGCODEPAGE, the system's when not given),
// the characters the code page lacks as \U+XXXX, as a DWG file keeps them.
std::string Text(const TDxfDrawing& d, std::string_view bytes) {
    const bool plain =
        d.Utf8 || std::all_of(bytes.begin(), bytes.end(), [](char c) { return (unsigned char)c < 0x80; });
    std::string s;
    if (plain) {
        s = std::string(bytes);
    } else if (!d.CodePage.empty()) {
        try {
            s = ConvertEncoding(std::string(bytes), d.CodePage, "UTF-8");
        } catch (const EKelError&) {
            s = FromAnsi(bytes);
        }
    } else {
        s = FromAnsi(bytes);
    }
    return s.find('\\') == std::string::npos ? s : dwgfile::DecodeDwgEscapes(std::move(s));
}

// The encoding (for iconv) of a $DWGCODEPAGE value such as "ANSI_1252";
// empty for the system's (ANSI_932) and names not known.
std::string DxfCodePage(std::string_view v) {
    std::string u(DxfTrim(v));
    for (char& c : u)
        c = char(std::toupper((unsigned char)c));
    if (u.rfind("ANSI_", 0) != 0 || u.size() < 6 || u == "ANSI_932" ||
        !std::all_of(u.begin() + 5, u.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    return "CP" + u.substr(5);
}

// ---- block inserts

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

constexpr int kMaxBlockDepth = 16;
// Entities made by expanding inserts at most (they are held in memory).
constexpr int64_t kMaxExpanded = 1'000'000;

// The placement of a block: base point, scales, rotation, insertion point.
struct TPlace {
    TDwgPoint Base, At;
    double Sx = 1, Sy = 1, Sz = 1, Cos = 1, Sin = 0, RotDeg = 0;
    void Position(double& x, double& y, double& z) const {
        const double u = (x - Base.X) * Sx, v = (y - Base.Y) * Sy;
        x = At.X + u * Cos - v * Sin;
        y = At.Y + u * Sin + v * Cos;
        z = At.Z + (z - Base.Z) * Sz;
    }
    void Vector(double& x, double& y, double& z) const {
        const double u = x * Sx, v = y * Sy;
        x = u * Cos - v * Sin;
        y = u * Sin + v * Cos;
        z *= Sz;
    }
};

// The placement as it acts in the object coordinate system of the
// extrusion (0, 0, -1), whose X and Z axes are the world's reversed: the
// same scales about the base and at the point of both with X and Z
// negated, turned the other way.
TPlace Reversed(const TPlace& p) {
    TPlace q = p;
    q.Base.X = -p.Base.X;
    q.Base.Z = -p.Base.Z;
    q.At.X = -p.At.X;
    q.At.Z = -p.At.Z;
    q.RotDeg = -p.RotDeg;
    q.Sin = -p.Sin;
    return q;
}

// A hatch of a block placed: the vertices of polyline paths, the ends
// of lines, the centres of arcs and ellipses and the control and fit points
// of splines placed as points, an ellipse's major axis and a spline's end
// tangents as vectors, an arc's radius scaled and its angles turned (and
// mirrored, running the other way round, by a mirroring placement); a
// mirror reverses an ellipse's direction and a polyline path's bulges.
void PlaceHatch(dwgfile::fields::THatchFields& f, const TPlace& p) {
    const bool mirror = p.Sx * p.Sy < 0;
    const double pi = 180 * kDegree;
    auto point = [&](double& x, double& y) {
        double z = 0;
        p.Position(x, y, z);
    };
    auto vector = [&](double& x, double& y) {
        double z = 0;
        p.Vector(x, y, z);
    };
    f.elevation = p.At.Z + (f.elevation - p.Base.Z) * p.Sz;
    for (auto& path : f.paths) {
        for (auto& [x, y] : path.pts)
            point(x, y);
        if (mirror)
            for (double& b : path.bulge)
                b = -b;
        for (auto& e : path.edges)
            switch (e.type) {
            case 1:
                point(e.a[0], e.a[1]);
                point(e.b[0], e.b[1]);
                break;
            case 2: {
                point(e.a[0], e.a[1]);
                e.radius *= std::fabs(p.Sx);
                const bool forward = e.ccw;
                double a = forward ? e.start : -e.start, b = forward ? e.end : -e.end;
                bool dir = forward;
                if (p.Sx < 0 && p.Sy < 0) {
                    a += pi;
                    b += pi;
                } else if (p.Sx < 0) {
                    a = pi - a;
                    b = pi - b;
                    dir = !dir;
                } else if (p.Sy < 0) {
                    a = -a;
                    b = -b;
                    dir = !dir;
                }
                a += p.RotDeg * kDegree;
                b += p.RotDeg * kDegree;
                e.start = dir ? a : -a;
                e.end = dir ? b : -b;
                e.ccw = dir;
                break;
            }
            case 3:
                point(e.a[0], e.a[1]);
                vector(e.b[0], e.b[1]);
                if (mirror)
                    e.ccw = !e.ccw;
                break;
            case 4:
                for (auto& [x, y] : e.points)
                    point(x, y);
                for (auto& [x, y] : e.fit)
                    point(x, y);
                vector(e.startTangent[0], e.startTangent[1]);
                vector(e.endTangent[0], e.endTangent[1]);
                break;
            default:
                break;
            }
    }
}

// A typed record of a block placed: its points as points, its directions
// (an ellipse's major axis, a ray's) as vectors, a circle's radius scaled
// and an arc's angles turned, the arc mirrored (running the other way
// round) when the placement mirrors, as a light polyline's bulges are. A
// circle, arc or light polyline of the reversed extrusion lies in its
// object coordinates.
template <class F> void PlaceFields(F& f, const TPlace& world) {
    using namespace dwgfile::fields;
    [[maybe_unused]] auto point = [](const TPlace& p, double* q) { p.Position(q[0], q[1], q[2]); };
    if constexpr (std::is_same_v<F, TLineFields>) {
        point(world, f.a);
        point(world, f.b);
    } else if constexpr (std::is_same_v<F, TPointFields>) {
        point(world, f.p);
    } else if constexpr (std::is_same_v<F, TCircleFields>) {
        const bool reversed = f.n[0] == 0 && f.n[1] == 0 && f.n[2] < 0;
        const TPlace p = reversed ? Reversed(world) : world;
        point(p, f.c);
        f.radius *= std::fabs(p.Sx);
        if (f.arc) {
            const double a = f.start, b = f.end, pi = 180 * kDegree;
            if (p.Sx < 0 && p.Sy < 0)
                f.start = a + pi, f.end = b + pi;
            else if (p.Sx < 0)
                f.start = pi - b, f.end = pi - a;
            else if (p.Sy < 0)
                f.start = -b, f.end = -a;
            f.start += p.RotDeg * kDegree;
            f.end += p.RotDeg * kDegree;
        }
    } else if constexpr (std::is_same_v<F, TEllipseFields>) {
        point(world, f.c);
        world.Vector(f.major[0], f.major[1], f.major[2]);
    } else if constexpr (std::is_same_v<F, TRayFields>) {
        point(world, f.p);
        world.Vector(f.v[0], f.v[1], f.v[2]);
    } else if constexpr (std::is_same_v<F, TFace3dFields> || std::is_same_v<F, TSolidFields>) {
        for (auto& q : f.p)
            point(world, q);
    } else if constexpr (std::is_same_v<F, TSplineFields>) {
        // Control and fit points; the end tangents as vectors.
        for (auto& q : f.control)
            point(world, q.data());
        for (auto& q : f.fit)
            point(world, q.data());
        world.Vector(f.start[0], f.start[1], f.start[2]);
        world.Vector(f.end[0], f.end[1], f.end[2]);
    } else if constexpr (std::is_same_v<F, TTextFields>) {
        // Its height takes the Y scale.
        point(world, f.p);
        point(world, f.a);
        f.rotation += world.RotDeg * kDegree;
        f.height *= std::fabs(world.Sy);
    } else if constexpr (std::is_same_v<F, TLwpolylineFields>) {
        // In its plane at its elevation; bulges reversed by a mirror.
        const bool reversed = f.n[0] == 0 && f.n[1] == 0 && f.n[2] < 0;
        const TPlace p = reversed ? Reversed(world) : world;
        for (auto& [x, y] : f.pts) {
            double z = f.elevation;
            p.Position(x, y, z);
        }
        f.elevation = p.At.Z + (f.elevation - p.Base.Z) * p.Sz;
        if (p.Sx * p.Sy < 0)
            for (double& b : f.bulges)
                b = -b;
    } else if constexpr (std::is_same_v<F, TImageFields>) {
        // Its corner; the pixel vectors without the translation.
        point(world, f.p);
        world.Vector(f.u[0], f.u[1], f.u[2]);
        world.Vector(f.v[0], f.v[1], f.v[2]);
    } else if constexpr (std::is_same_v<F, THatchFields>) {
        PlaceHatch(f, world);
    }
}

// A polyline of a block placed (the placement as it acts in the object
// coordinates of the reversed extrusion when the polyline lies in them):
// a 2D polyline's elevation rises with it; the vertices are placed as
// points, their bulges reversed by a mirror; face records stay.
void PlacePolyline(TItem& e, const TPlace& world) {
    using namespace dwgfile::fields;
    const auto* head = e.As<TPolyline2dFields>();
    const bool reversed = head && head->n[0] == 0 && head->n[1] == 0 && head->n[2] < 0;
    const TPlace p = reversed ? Reversed(world) : world;
    if (head) {
        TPolyline2dFields f = *head;
        double x = 0, y = 0;
        p.Position(x, y, f.elevation);
        e.Record = TRecord::Of(std::move(f));
    }
    const bool mirror = p.Sx * p.Sy < 0;
    for (TRecord& v : e.VertexRecords) {
        if (const auto* q = v.As<TVertex2dFields>()) {
            TVertex2dFields f = *q;
            p.Position(f.p[0], f.p[1], f.p[2]);
            if (mirror)
                f.bulge = -f.bulge;
            v = TRecord::Of(std::move(f));
        } else if (const auto* q3 = v.As<TVertexFields>()) {
            TVertexFields f = *q3;
            p.Position(f.p[0], f.p[1], f.p[2]);
            v = TRecord::Of(std::move(f));
        }
    }
}

// An entity of a block placed into its parent's coordinates; one of a
// kind without a record is not converted.
void Place(TItem& e, const TPlace& world) {
    if (!e.Typed()) {
        e.Unplaced = true;
        return;
    }
    if (e.Name == "POLYLINE") {
        PlacePolyline(e, world);
        return;
    }
    TRecord placed;
    e.Record.Visit([&](const auto& f) {
        auto g = f;
        PlaceFields(g, world);
        placed = TRecord::Of(std::move(g));
    });
    e.Record = std::move(placed);
}

// The entities of a block placed by an INSERT, its nested inserts
// expanded. An insert of a block that is being expanded (a block inserting
// itself, directly or through others) is not expanded, as the DXF import
// does not. Every entity made and every block placement counts against the
// budget, so that what an expansion costs is bounded by it.
void ExpandInto(TDxfDrawing& d, const TItem& ins, int depth, std::vector<TItem>& out, int64_t& budget,
                std::vector<const TBlockDef*>& open) {
    auto it = d.Blocks.find(ins.Block);
    if (it == d.Blocks.end()) {
        ++d.MissingBlocks[{ins.ExplodedFrom ? ins.ExplodedFrom : "INSERT", ins.Block}];
        return;
    }
    if (depth >= kMaxBlockDepth)
        return;
    const TBlockDef& b = it->second;
    if (std::find(open.begin(), open.end(), &b) != open.end())
        return;
    if (--budget < 0)
        throw EDwgateError("ブロック展開の図形数が制限を超えました");
    open.push_back(&b);
    const TScopeRestore close([&] { open.pop_back(); });
    TPlace p;
    p.Base = b.Base;
    const auto* r = ins.As<dwgfile::fields::TInsertFields>();
    if (!r)
        return;
    p.Sx = r->s[0];
    p.Sy = r->s[1];
    p.Sz = r->s[2];
    p.RotDeg = r->rotation / kDegree;
    p.Cos = std::cos(r->rotation);
    p.Sin = std::sin(r->rotation);
    const int64_t cols = std::max<int64_t>(1, r->columns), rows = std::max<int64_t>(1, r->rows);
    const double dc = r->columnSpacing, dr = r->rowSpacing;
    const TDwgPoint at{r->p[0], r->p[1], r->p[2]};
    if (double(rows) * double(cols) > double(kMaxExpanded)) // checked before anything is copied
        throw EDwgateError("ブロック展開の図形数が制限を超えました");
    // The block's entities, its nested inserts expanded (a block without
    // any taken as it is).
    const bool nested =
        std::any_of(b.Items.begin(), b.Items.end(), [](const TItem& e) { return e.Name == "INSERT"; });
    std::vector<TItem> expanded;
    for (const TItem& e : b.Items) {
        if (e.Name == "INSERT") {
            ExpandInto(d, e, depth + 1, expanded, budget, open);
        } else {
            if (--budget < 0)
                throw EDwgateError("ブロック展開の図形数が制限を超えました");
            if (nested)
                expanded.push_back(e);
        }
    }
    const std::vector<TItem>& local = nested ? expanded : b.Items;
    if (local.empty())
        return;
    if (double(local.size()) * double(rows) * double(cols) > double(budget) + double(local.size()))
        throw EDwgateError("ブロック展開の図形数が制限を超えました");
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t c = 0; c < cols; ++c) {
            const double u = double(c) * dc, v = double(r) * dr;
            p.At = at;
            p.At.X += u * p.Cos - v * p.Sin;
            p.At.Y += u * p.Sin + v * p.Cos;
            for (const TItem& e : local) {
                if ((r != 0 || c != 0) && --budget < 0)
                    throw EDwgateError("ブロック展開の図形数が制限を超えました");
                out.push_back(e);
                TItem& placed = out.back();
                // Entities on layer 0 take the insert's layer; colour and
                // line type by block the insert's.
                if (placed.Layer->Utf8 == "0")
                    placed.Layer = ins.Layer;
                if (placed.Color == 0)
                    placed.Color = ins.Color;
                if (placed.Ltype->ByBlock)
                    placed.Ltype = ins.Ltype;
                if (!placed.Unplaced)
                    Place(placed, p);
            }
        }
}

// A new item of the kind with the attributes (layer, line type, colour,
// weight, text style) of an item.
TItem Derived(const TItem& from, const std::string& name) {
    TItem x;
    x.Name = name;
    x.Layer = from.Layer;
    x.Ltype = from.Ltype;
    x.Style = from.Style;
    x.Color = from.Color;
    x.LWeight = from.LWeight;
    return x;
}

// The face of a text style: a TrueType style's face, else its font file.
std::string StyleFace(const TDxfDrawing& d, const std::string& style) {
    for (const TEntry& s : d.Styles)
        if (Upper(s.Text(2)) == Upper(style))
            return s.Text(1000).empty() ? s.Text(3) : s.Text(1000);
    return {};
}

// A paragraph text (MTEXT) as single-line texts, one a line of its text
// without format codes, the lines a line pitch apart (as the DXF import lays
// them out), each placed by its measured width where the attachment puts it
// and written from its left end on its base line.
void ParagraphToTexts(const TDxfDrawing& d, const TItem& m, std::vector<TItem>& out) {
    // Its text, height, direction (else rotation), attachment, line
    // spacing and point of its record.
    const auto* r = m.As<dwgfile::fields::TMtextFields>();
    if (!r)
        return;
    const std::string plain = FromAnsi(RemoveMTextCodes(ToAnsi(r->text).view()));
    std::vector<std::string> lines{std::string()};
    for (size_t i = 0; i < plain.size(); ++i)
        if (plain[i] == '\n')
            lines.emplace_back();
        else if (plain[i] != '\r')
            lines.back() += plain[i];
    const double h = r->height;
    if (!(h > 0) || !std::isfinite(h))
        return;
    const double a = r->x[0] != 0 || r->x[1] != 0 ? std::atan2(r->x[1], r->x[0]) : r->rotation;
    const int32_t attach = r->attachment;
    const int col = attach >= 1 && attach <= 9 ? (attach - 1) % 3 : 0;
    const int row = attach >= 1 && attach <= 9 ? (attach - 1) / 3 : 0;
    const double n = double(lines.size());
    const double pitch = MTextLinePitch(h, r->spacingFactor);
    // The first line's base line below the insertion point: the box runs
    // from the first line's top to the last line's base line.
    const double box = h + (n - 1) * pitch;
    const double first = row == 0 ? -h : row == 1 ? box / 2 - h : box - h;
    const std::string face = StyleFace(d, m.Style->Utf8);
    const TDwgPoint o{r->p[0], r->p[1], r->p[2]};
    const double ca = std::cos(a), sa = std::sin(a);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find_first_not_of(' ') == std::string::npos)
            continue;
        double w = 0, th = 0;
        TextExtentOfFont(face, 0, lines[i], h, w, th);
        const double x = -w * col / 2, y = first - pitch * double(i);
        TItem t = Derived(m, "TEXT");
        // Left on its base line.
        dwgfile::fields::TTextFields f;
        f.p[0] = o.X + x * ca - y * sa;
        f.p[1] = o.Y + x * sa + y * ca;
        f.p[2] = o.Z;
        f.height = h;
        f.rotation = a;
        f.text = lines[i];
        t.Record = TRecord::Of(std::move(f));
        out.push_back(std::move(t));
    }
}

// Every paragraph text of the entities and the blocks as its lines.
void ParagraphsToTexts(TDxfDrawing& d) {
    auto convert = [&](std::vector<TItem>& items) {
        if (std::none_of(items.begin(), items.end(), [](const TItem& e) { return e.Name == "MTEXT"; }))
            return;
        std::vector<TItem> out;
        out.reserve(items.size());
        for (TItem& e : items)
            if (e.Name == "MTEXT")
                ParagraphToTexts(d, e, out);
            else
                out.push_back(std::move(e));
        items = std::move(out);
    };
    convert(d.Entities);
    for (auto& [name, b] : d.Blocks)
        convert(b.Items);
}

void ExpandInserts(TDxfDrawing& d) {
    bool any = false;
    for (const TItem& e : d.Entities)
        any = any || e.Name == "INSERT";
    if (!any)
        return;
    int64_t budget = std::min<int64_t>(GetDxfInFigureLimit(), kMaxExpanded);
    // Room for the entities the inserts place too (of their blocks' own,
    // nested inserts not counted), so that the list is not moved into a
    // larger one as it grows: at most as many again as there are (the room
    // growing would take), not what an insert's counts claim.
    double placed = 0;
    for (const TItem& e : d.Entities)
        if (e.Name == "INSERT")
            if (const auto it = d.Blocks.find(e.Block); it != d.Blocks.end())
                if (const auto* r = e.As<dwgfile::fields::TInsertFields>())
                    placed += double(it->second.Items.size()) * double(std::max<int64_t>(1, r->rows)) *
                              double(std::max<int64_t>(1, r->columns));
    std::vector<TItem> out;
    out.reserve(d.Entities.size() + size_t(std::min(placed, double(d.Entities.size()))));
    std::vector<const TBlockDef*> open;
    for (TItem& e : d.Entities)
        if (e.Name == "INSERT")
            ExpandInto(d, e, 0, out, budget, open);
        else
            out.push_back(std::move(e));
    d.Entities = std::move(out);
}

void Explode(TDxfDrawing& d);

// The records an entity of a DXF is read into (a polyline's vertices
// beside its own), one entity's at a time.
struct TEntityTags {
    std::vector<TTag> Tags;
    std::vector<std::vector<TTag>> Vertices;
    dwgfile::TEntity Groups; // the groups its records are typed from
};

// The typed record of an entity of a DXF of a kind that has one, taken
// from its groups as a DWG entity's groups are, and its attributes (the
// first group of each). An entity is typed as soon as it has been read,
// so that the records of one entity are held at a time.
void TypeItem(TDxfDrawing& d, TItem& x, TEntityTags& read) {
    dwgfile::TEntity& groups = read.Groups;
    auto record = [&](const std::string& type, const std::vector<TTag>& tags) {
        groups.type = type;
        groups.body.clear();
        groups.body.reserve(tags.size());
        for (const TTag& t : tags)
            if (KindOf(t.Code) == TValueKind::Text)
                groups.body.emplace_back(t.Code, t.Text);
            else
                groups.body.emplace_back(t.Code, t.Num);
        return TRecord::OfValue(dwgfile::ValueOfGroups(groups));
    };
    bool seen[7] = {};
    for (const TTag& t : read.Tags) {
        const int k = t.Code == 8     ? 0
                      : t.Code == 6   ? 1
                      : t.Code == 7   ? 2
                      : t.Code == 62  ? 3
                      : t.Code == 370 ? 4
                      : t.Code == 2   ? 5
                      : t.Code == 340 ? 6
                                      : -1;
        if (k < 0 || seen[k])
            continue;
        seen[k] = true;
        switch (k) {
        case 0:
            x.Layer = d.Intern(t.Text);
            break;
        case 1:
            x.Ltype = d.Intern(t.Text, 1);
            break;
        case 2:
            x.Style = d.Intern(t.Text, 2);
            break;
        case 3:
            x.Color = int32_t(t.Num);
            break;
        case 4:
            x.LWeight = int32_t(t.Num);
            break;
        case 5:
            x.Block = t.Text;
            break;
        default:
            x.Image = t.Text;
            break;
        }
    }
    if (dwgfile::HasTypedRecord(x.Name)) {
        x.Record = record(x.Name, read.Tags);
        x.VertexRecords.reserve(read.Vertices.size());
        for (const std::vector<TTag>& v : read.Vertices)
            x.VertexRecords.push_back(record("VERTEX", v));
    }
    read.Tags.clear();
    read.Vertices.clear();
}

// A record of the HEADER section: a variable's name, or the value of one
// the conversion takes.
void ReadHeaderRecord(TDxfStream& s, const TDxfInRec& r, std::string& var, TDxfDrawing& d) {
    if (r.GrpCode == 9)
        var = std::string(r.lpData);
    else if (var == "$ACADVER" && r.GrpCode == 1)
        d.Utf8 = r.lpData >= std::string_view("AC1021");
    else if (var == "$DWGCODEPAGE" && r.GrpCode == 3)
        d.CodePage = DxfCodePage(r.lpData);
    else if (var == "$LTSCALE" && r.GrpCode == 40)
        d.LtScale = s.StrToFloat(r);
    else if (var == "$LWDEFAULT" && r.GrpCode == 370)
        d.LwDefault = int16_t(s.StrToInt(r));
}

// A record of a LAYER table entry: its name, line type, colour (negative:
// off), frozen flag and line weight.
void ReadLayerRecord(TDxfStream& s, const TDxfInRec& r, const TDxfDrawing& d, TDwgLayerRecord& layer) {
    switch (r.GrpCode) {
    case 2:
        layer.Name = Utf8ToUtf16(Text(d, r.lpData));
        break;
    case 6:
        layer.LineType = Utf8ToUtf16(Text(d, r.lpData));
        break;
    case 62: {
        const int32_t c = s.StrToInt(r);
        layer.ColNo = std::abs(c);
        if (c < 0)
            layer.State |= 1;
        break;
    }
    case 70:
        if (s.StrToInt(r) & 1)
            layer.State |= 2;
        break;
    case 370:
        layer.LW = s.StrToInt(r);
        break;
    default:
        break;
    }
}

// A record kept as a tag, its value read as its group code's kind.
TTag TagOf(TDxfStream& s, const TDxfInRec& r, const TDxfDrawing& d) {
    TTag t;
    t.Code = r.GrpCode;
    switch (KindOf(r.GrpCode)) {
    case TValueKind::Float:
        t.Num = s.StrToFloat(r);
        break;
    case TValueKind::Int:
        t.Num = s.StrToInt(r);
        break;
    case TValueKind::Text:
        t.Text = Text(d, r.lpData);
        break;
    }
    return t;
}

// The records of the file: the LAYER, LTYPE and STYLE tables, the entities
// of the ENTITIES section (a POLYLINE with its vertices), the IMAGEDEF
// objects, $LTSCALE and $LWDEFAULT.
std::unique_ptr<TDxfDrawing> Parse(const std::string& file) {
    TDxfStream s(file);
    auto d = std::make_unique<TDxfDrawing>();
    TDxfInRec r;
    std::string section, table, var;
    TDwgLayerRecord* layer = nullptr;
    std::vector<TTag>* tags = nullptr; // the records of the item being read
    TItem* polyline = nullptr;         // the POLYLINE taking VERTEX records
    TEntry imageDef;
    bool inImageDef = false;
    TEntry blockHead;                   // the BLOCK record being read
    std::vector<TItem>* sink = nullptr; // where the entities of a block go
    TDwgPoint* blockBase = nullptr;
    std::vector<TItem> discard; // a block defined a second time
    // The entity being read, typed once it ends (a polyline after its
    // vertices); one of a block defined a second time goes.
    TItem* pending = nullptr;
    TEntityTags read; // its records
    auto finish = [&] {
        if (!pending)
            return;
        TItem& x = *pending;
        pending = nullptr;
        if (sink == &discard && section == "BLOCKS") {
            x = TItem();
            read.Tags.clear();
            read.Vertices.clear();
        } else {
            TypeItem(*d, x, read);
        }
    };
    auto endImageDef = [&] {
        if (inImageDef)
            d->ImageFiles[imageDef.Text(5)] = imageDef.Text(1);
        inImageDef = false;
    };
    bool ended = false; // the EOF record was read: a file without it is cut short
    while (!s.Eof() && s.ReadOneRecord(r)) {
        if (r.GrpCode == 0) {
            const std::string_view v = r.lpData;
            if (!(polyline && v == "VERTEX"))
                finish();
            layer = nullptr;
            tags = nullptr;
            endImageDef();
            // The records end at EOF, whatever follows it (old writers put
            // a DOS end-of-file byte there).
            if (v == "EOF") {
                ended = true;
                break;
            }
            if (v == "SECTION" || v == "ENDSEC") {
                section.clear();
                polyline = nullptr;
                continue;
            }
            if (section == "TABLES") {
                if (v == "TABLE") {
                    table.clear();
                } else if (v == "LAYER" && table == "LAYER") {
                    d->Layers.emplace_back();
                    layer = &d->Layers.back();
                } else if (v == "LTYPE" && table == "LTYPE") {
                    d->Linetypes.emplace_back();
                    tags = &d->Linetypes.back().Tags;
                } else if (v == "STYLE" && table == "STYLE") {
                    d->Styles.emplace_back();
                    tags = &d->Styles.back().Tags;
                }
            } else if (section == "BLOCKS" && v == "BLOCK") {
                blockHead = TEntry();
                tags = &blockHead.Tags;
                sink = nullptr;
                polyline = nullptr;
            } else if (section == "BLOCKS" && v == "ENDBLK") {
                sink = nullptr;
                polyline = nullptr;
            } else if ((section == "ENTITIES" && v != "EOF") || (section == "BLOCKS" && sink)) {
                std::vector<TItem>& into = section == "ENTITIES" ? d->Entities : *sink;
                if (polyline && v == "VERTEX") {
                    read.Vertices.emplace_back();
                    tags = &read.Vertices.back();
                    continue;
                }
                if (polyline && v == "SEQEND") {
                    polyline = nullptr;
                    continue;
                }
                polyline = nullptr;
                into.emplace_back();
                TItem& e = into.back();
                e.Name = std::string(v);
                tags = &read.Tags;
                if (v == "POLYLINE")
                    polyline = &e;
                pending = &e;
            } else if (section == "OBJECTS" && v == "IMAGEDEF") {
                imageDef = TEntry();
                inImageDef = true;
                tags = &imageDef.Tags;
            }
            continue;
        }
        if (r.GrpCode == 2 && section.empty()) {
            section = std::string(r.lpData);
            continue;
        }
        if (section == "HEADER") {
            ReadHeaderRecord(s, r, var, *d);
            continue;
        }
        if (section == "TABLES" && !layer && !tags) {
            if (r.GrpCode == 2 && table.empty())
                table = std::string(r.lpData);
            continue;
        }
        if (layer) {
            ReadLayerRecord(s, r, *d, *layer);
            continue;
        }
        if (!tags)
            continue;
        if (tags == &blockHead.Tags && !sink && r.GrpCode == 2) {
            // The block's name opens its entity list; a name defined twice keeps the first.
            const std::string name = Text(*d, r.lpData);
            auto [it, fresh] = d->Blocks.try_emplace(name);
            discard.clear();
            sink = fresh ? &it->second.Items : &discard;
            blockBase = fresh ? &it->second.Base : nullptr;
            continue;
        }
        if (tags == &blockHead.Tags && blockBase && (r.GrpCode == 10 || r.GrpCode == 20 || r.GrpCode == 30)) {
            const double x = s.StrToFloat(r);
            (r.GrpCode == 10 ? blockBase->X : r.GrpCode == 20 ? blockBase->Y : blockBase->Z) = x;
            continue;
        }
        tags->push_back(TagOf(s, r, *d));
    }
    if (!ended)
        throw EKelError("DXF: 不正なファイル構造 (" +
                        (s.ReadError().empty() ? std::string("EOF がありません") : s.ReadError()) + ")");
    endImageDef();
    Explode(*d);
    ParagraphsToTexts(*d);
    ExpandInserts(*d);
    return d;
}

// ---- what the DWG library explodes before the conversion

// The entities an entity is drawn as once exploded, made of its record and
// taking records too: an attribute a text of its record (a definition
// showing its tag; a DWG's attribute of several lines on its base line), a
// dimension (arc and large radial ones too) an insert of its block of parts
// at its block's place, a table an insert of its block at its point turned
// along its direction, a trace a solid, a leader the lines between its
// points (paragraph texts are laid out as texts afterwards); hidden
// attributes go, and so do attribute definitions in a block (only their
// inserts' attributes are drawn). Both the DXF and the DWG drawings take
// these steps, so that the same content converts alike.
void ExplodeRecord(TItem& x, bool inBlock, std::vector<TItem>& out) {
    using namespace dwgfile::fields;
    const std::string_view n = x.Name;
    auto insertOf = [&](const char* kind, const TInsertFields& at) {
        TItem ins = Derived(x, "INSERT");
        ins.ExplodedFrom = kind;
        ins.Block = x.Block;
        ins.Record = TRecord::Of(at);
        out.push_back(std::move(ins));
    };
    if (const auto* t = x.As<TTextFields>(); t && t->kind != dwgfile::kinds::TKind::Text) {
        if ((t->kind == dwgfile::kinds::TKind::Attdef && inBlock) || (t->attributeFlags & 1))
            return;
        TTextFields f = *t;
        if (f.kind == dwgfile::kinds::TKind::Attdef)
            f.text = f.tag;
        if (f.multiline)
            f.vertical = 0;
        f.kind = dwgfile::kinds::TKind::Text;
        x.Record = TRecord::Of(std::move(f));
        x.Name = "TEXT";
        out.push_back(std::move(x));
    } else if (x.As<TDimensionFields>()) {
        // Without its block (none named, or one the drawing lacks) it is
        // told as missing when the file opens.
        insertOf(n == "DIMENSION"       ? "DIMENSION"
                 : n == "ARC_DIMENSION" ? "ARC_DIMENSION"
                                        : "LARGE_RADIAL_DIMENSION",
                 TInsertFields{});
    } else if (const auto* tb = x.As<TInsertFields>(); tb && n == "ACAD_TABLE") {
        TInsertFields at;
        std::copy(tb->p, tb->p + 3, at.p);
        const double dx = tb->direction[0], dy = tb->direction[1];
        if ((dy != 0 || dx < 0) && std::isfinite(dx) && std::isfinite(dy))
            at.rotation = std::atan2(dy, dx);
        insertOf("ACAD_TABLE", at);
    } else if (const auto* l = x.As<TLeaderFields>()) {
        for (size_t i = 0; i + 1 < l->points.size(); ++i) {
            TLineFields f;
            std::copy(l->points[i].begin(), l->points[i].end(), f.a);
            std::copy(l->points[i + 1].begin(), l->points[i + 1].end(), f.b);
            TItem line = Derived(x, "LINE");
            line.Record = TRecord::Of(f);
            out.push_back(std::move(line));
        }
    } else {
        if (n == "TRACE")
            x.Name = "SOLID";
        out.push_back(std::move(x));
    }
}

// Whether an entity explodes into others (or none), rather than staying
// itself.
bool Explodes(const TItem& x) {
    using namespace dwgfile::fields;
    if (!x.Typed())
        return x.Name == "SEQEND";
    const auto* t = x.As<TTextFields>();
    return (t && t->kind != dwgfile::kinds::TKind::Text) || x.As<TDimensionFields>() ||
           x.As<TLeaderFields>() || (x.Name == "ACAD_TABLE" && x.As<TInsertFields>());
}

// Every entity exploded; the closing SEQEND of attributes goes; entities of
// the kinds without a record stay (told as not converted). The entities
// before the first that explodes stay where they are.
void Explode(std::vector<TItem>& items, bool inBlock) {
    size_t i = 0;
    for (; i < items.size() && !Explodes(items[i]); ++i)
        if (items[i].Typed() && items[i].Name == "TRACE")
            items[i].Name = "SOLID";
    if (i == items.size())
        return;
    std::vector<TItem> out;
    out.reserve(items.size());
    std::move(items.begin(), items.begin() + std::ptrdiff_t(i), std::back_inserter(out));
    for (; i < items.size(); ++i) {
        TItem& x = items[i];
        if (x.Typed())
            ExplodeRecord(x, inBlock, out);
        else if (x.Name != "SEQEND")
            out.push_back(std::move(x));
    }
    items = std::move(out);
}

void Explode(TDxfDrawing& d) {
    Explode(d.Entities, false);
    for (auto& [name, b] : d.Blocks)
        Explode(b.Items, true);
}

// ---- a DWG drawing read by the DWG reader

// An entity of a kind with a typed record takes the record it was read
// into (one of a release before R13, which gives groups alone, the record
// of its groups) and its attributes; any other its attributes alone.
// The entity's record is taken over (the reader's drawing is not used
// after it).
TItem ItemOf(TDxfDrawing& d, dwgfile::TEntity& e, const std::string& name) {
    TItem x;
    x.Name = name;
    x.Layer = d.Intern(e.layer, 0);
    x.Ltype = d.Intern(e.ltype, 1);
    x.Color = int32_t(e.color <= 256 ? e.color : 256);
    x.LWeight = e.lweight;
    if (const std::string_view n = name; n == "TEXT" || n == "MTEXT" || n == "ATTRIB" || n == "ATTDEF")
        x.Style = d.Intern(e.textStyle, 2);
    if (!dwgfile::HasTypedRecord(name))
        return x; // not converted
    x.Record = e.record ? TRecord::Shared(std::move(e.record)) : TRecord::OfValue(dwgfile::ValueOfGroups(e));
    if (name == "INSERT" || name == "ACAD_TABLE" || name == "DIMENSION" || name == "ARC_DIMENSION" ||
        name == "LARGE_RADIAL_DIMENSION") // the block's name
        for (const dwgfile::TGroup& g : e.body)
            if (g.code == 2) {
                x.Block = g.Text();
                break;
            }
    return x;
}

// The items of an entity as a DXF file lists them: an insert followed by its
// attributes (an array insert is an INSERT with rows and columns), a
// polyline with its vertices, an image naming its definition.
void AddDwgEntity(TDxfDrawing& d, dwgfile::TEntity& e, std::vector<TItem>& out) {
    const std::string_view type = e.type;
    if (type == "INSERT" || type == "MINSERT") {
        out.push_back(ItemOf(d, e, "INSERT"));
        for (dwgfile::TEntity& a : e.children)
            out.push_back(ItemOf(d, a, a.type));
    } else if (type == "IMAGE") {
        // Its file under a key of its own.
        TItem x = ItemOf(d, e, "IMAGE");
        x.Image = "#" + std::to_string(d.ImageFiles.size());
        std::string& file = d.ImageFiles[x.Image];
        for (const dwgfile::TGroup& g : e.body)
            if (g.code == 1)
                file = g.Text();
        out.push_back(std::move(x));
    } else {
        TItem x = ItemOf(d, e, e.type);
        // A polyline's vertices as their records (of a release before R13,
        // of their groups).
        if (x.Typed()) {
            x.VertexRecords.reserve(e.children.size());
            for (dwgfile::TEntity& v : e.children)
                x.VertexRecords.push_back(v.record ? TRecord::Shared(std::move(v.record))
                                                   : TRecord::OfValue(dwgfile::ValueOfGroups(v)));
        }
        out.push_back(std::move(x));
    }
}

// The entities' records are taken out of r.
std::unique_ptr<TDxfDrawing> FromDwg(dwgfile::TReadDrawing& r) {
    auto d = std::make_unique<TDxfDrawing>();
    d->Utf8 = true;
    d->LtScale = r.ltscale;
    dwgfile::TDrawing& w = r.drawing;
    for (size_t i = 0; i < w.layers.size(); ++i) {
        const dwgfile::TLayer& l = w.layers[i];
        TDwgLayerRecord rec;
        rec.Name = Utf8ToUtf16(l.name);
        rec.LineType = Utf8ToUtf16(l.ltype);
        rec.ColNo = int32_t(l.color);
        rec.State = (l.off ? 1 : 0) | (i < r.layerStates.size() && r.layerStates[i].frozen ? 2 : 0);
        rec.LW = i < r.layerStates.size() ? r.layerStates[i].lweight : -3;
        d->Layers.push_back(std::move(rec));
    }
    for (const dwgfile::TLType& l : w.ltypes) {
        TEntry x;
        x.Tags.push_back(TTag{2, 0, l.name});
        x.Tags.push_back(TTag{3, 0, l.description});
        for (const double v : l.lengths)
            x.Tags.push_back(TTag{49, v, {}});
        d->Linetypes.push_back(std::move(x));
    }
    for (const dwgfile::TStyle& s : w.styles) {
        TEntry x;
        x.Tags.push_back(TTag{2, 0, s.name});
        x.Tags.push_back(TTag{3, 0, s.font});
        x.Tags.push_back(TTag{4, 0, s.bigFont});
        x.Tags.push_back(TTag{40, s.height, {}});
        x.Tags.push_back(TTag{41, s.width, {}});
        x.Tags.push_back(TTag{50, s.oblique, {}});
        d->Styles.push_back(std::move(x));
    }
    for (dwgfile::TBlock& b : w.blocks) {
        auto [it, fresh] = d->Blocks.try_emplace(b.name);
        if (!fresh)
            continue;
        it->second.Base = {b.base[0], b.base[1], b.base[2]};
        it->second.Items.reserve(b.entities.size());
        for (dwgfile::TEntity& e : b.entities)
            AddDwgEntity(*d, e, it->second.Items);
    }
    d->Entities.reserve(w.model.size());
    for (dwgfile::TEntity& e : w.model)
        AddDwgEntity(*d, e, d->Entities);
    Explode(*d);
    ParagraphsToTexts(*d);
    ExpandInserts(*d);
    return d;
}

// A file name's extension in upper case.
std::string UpperExt(const std::string& f) {
    const size_t dot = f.rfind('.');
    return dot == std::string::npos ? std::string() : Upper(f.substr(dot));
}

class TDxfDwgate final : public IDwgate {
public:
    TDxfDwgate() : FSystem(NewSystemDwgate()) {}

    void odaSetProgressProc(TDwgProgressText, TDwgProgressPos pos, TDwgProgressFinish finish) override {
        FPos = std::move(pos);
        FFinish = std::move(finish);
    }
    void odaSetWarnMessageProc(TDwgWarnProc proc) override { FWarn = std::move(proc); }
    // A file opening with a release code is a DWG drawing, any other DXF.
    TDwgHandle odaOpenDWG(const std::string& file) override {
        std::unique_ptr<TDxfDrawing> d;
        try {
            if (ReadDwgRelease(file).empty()) {
                d = Parse(file);
                TellMissingBlocks(*d);
            } else {
                // Taken as typed records, the entities need no groups.
                dwgfile::TReadDrawing r = dwgfile::ReadDwgFile(file, {.typedGroups = false});
                d = FromDwg(r);
                TellMissingBlocks(*d);
                if (FWarn) {
                    // As an entity not converted is told: under its DXF name.
                    for (const auto& [kind, n] : r.skipped) {
                        const std::u16string section = Utf8ToUtf16(kind);
                        FWarn(&section, u"未対応の図形");
                    }
                    const std::u16string open = u"OPEN";
                    if (r.undecoded > 0)
                        FWarn(&open, Utf8ToUtf16("読み取れないオブジェクト " + std::to_string(r.undecoded) +
                                                 " 個を読み飛ばしました (" + r.firstUndecoded + ")"));
                    for (const std::string& note : r.notes)
                        FWarn(&open, Utf8ToUtf16(note));
                    if (r.lostPages > 0)
                        FWarn(&open, Utf8ToUtf16("壊れたページ " + std::to_string(r.lostPages) +
                                                 " 個のオブジェクト " + std::to_string(r.lostObjects) +
                                                 " 個を読み飛ばしました (" + r.firstLostPage + ")"));
                }
            }
        } catch (const EKelError& e) {
            throw EDwgateError(e.what());
        }
        const TDwgHandle h = ++FNext;
        FDrawings[h] = std::move(d);
        return h;
    }
    void TellMissingBlocks(const TDxfDrawing& d) {
        if (FWarn)
            for (const auto& [key, n] : d.MissingBlocks) {
                const auto& [kind, name] = key;
                const std::u16string section = Wide(kind);
                FWarn(&section, Utf8ToUtf16((name.empty() ? std::string("ブロックがないため ")
                                                          : "ブロック " + name + " がないため ") +
                                            std::to_string(n) + " 個を読み飛ばしました"));
            }
    }
    void odaAudit(TDwgHandle h) override { (void)D(h); }
    void odaDestroyDWG(TDwgHandle h) override { FDrawings.erase(h); }
    void odaSetIoState(TDwgHandle h, int32_t, bool) override { (void)D(h); }
    void odaDisabledUndoRecording(TDwgHandle h, bool) override { (void)D(h); }
    void odaExplodeKel(TDwgHandle h, bool) override { (void)D(h); }
    void odaPurgeAll(TDwgHandle h, bool) override { (void)D(h); }
    double odaGetLTSCALE(TDwgHandle h) override { return D(h).LtScale; }
    int16_t odaGetLWDEFALUT(TDwgHandle h) override { return D(h).LwDefault; }
    void odaEnumLinetypeTbl(TDwgHandle h, const TDwgEnumProc& p) override { Enum(D(h).Linetypes.size(), p); }
    void odaEnumTextStyleTbl(TDwgHandle h, const TDwgEnumProc& p) override { Enum(D(h).Styles.size(), p); }
    void odaEnumLayerTbl2(TDwgHandle h, const TDwgEnumProc& p) override { Enum(D(h).Layers.size(), p); }
    void odaEnumModelSpaceEntity(TDwgHandle h, const TDwgEnumProc& p) override {
        Enum(D(h).Entities.size(), p);
    }
    TDwgLinetypeRecord odaGetLinetypeRecord(TDwgHandle h, TDwgHandle l) override {
        const TEntry& t = Nth(D(h).Linetypes, l, "line type");
        TDwgLinetypeRecord r;
        r.Name = Utf8ToUtf16(t.Text(2));
        for (const TTag& g : t.Tags)
            if (g.Code == 49) {
                r.Values.push_back(g.Num);
                r.ShapeFlags.push_back(0);
            } else if (g.Code == 74 && !r.ShapeFlags.empty()) {
                r.ShapeFlags.back() = int32_t(g.Num);
            }
        return r;
    }
    TDwgTextStyleRecord odaGetTextStyleRecord(TDwgHandle h, TDwgHandle l) override {
        const TEntry& t = Nth(D(h).Styles, l, "text style");
        TDwgTextStyleRecord r;
        r.Name = Utf8ToUtf16(t.Text(2));
        const std::string font = t.Text(3);
        const std::string ext = UpperExt(font);
        r.Shx = !(ext == ".TTF" || ext == ".TTC" || ext == ".OTF");
        // A TrueType style names its face in the extended data (1000); a
        // style without it (a DWG table record) by its file's name.
        std::string face = t.Text(1000);
        if (face.empty() && !r.Shx) {
            const size_t dir = font.find_last_of("/\\");
            face = font.substr(dir == std::string::npos ? 0 : dir + 1);
            face.resize(face.size() - ext.size());
        }
        r.FontName = Utf8ToUtf16(!r.Shx && !face.empty() ? face : font);
        const int32_t flags = int32_t(t.Num(70)), gen = int32_t(t.Num(71));
        r.HasShape = (flags & 1) != 0;
        r.Vertical = (flags & 4) != 0;
        r.Backwards = (gen & 2) != 0;
        r.UpsideDown = (gen & 4) != 0;
        return r;
    }
    std::u16string odaGetDxfName(TDwgHandle h, TDwgHandle e) override { return Wide(E(h, e).Name); }
    std::u16string odaGetClassName(TDwgHandle h, TDwgHandle e) override {
        const TItem& x = E(h, e);
        if (x.Unplaced)
            return u"";
        if (x.Name == "POLYLINE") {
            using namespace dwgfile::fields;
            if (const auto* r = As<TPolylineFields>(x))
                return r->pface ? u"AcDbPolyFaceMesh" : u"AcDb3dPolyline";
            if (As<TMeshFields>(x))
                return u"POLYLINE"; // polygon meshes are not converted
            return u"AcDb2dPolyline";
        }
        return IDwgate::odaGetClassName(h, e);
    }

    TDwgLayerRecord odaGetLayerRecord(TDwgHandle h, TDwgHandle l) override {
        const TDxfDrawing& d = D(h);
        if (l == 0 || l > d.Layers.size())
            throw EDwgateError("invalid layer");
        return d.Layers[l - 1];
    }
    std::u16string odaGetLayer(TDwgHandle h, TDwgHandle e) override { return E(h, e).Layer->Wide; }
    int32_t odaGetColorNo(TDwgHandle h, TDwgHandle e) override { return E(h, e).Color; }
    std::u16string odaGetLinetype(TDwgHandle h, TDwgHandle e) override { return E(h, e).Ltype->Wide; }
    int32_t odaGetLineWeight(TDwgHandle h, TDwgHandle e) override { return E(h, e).LWeight; }
    std::u16string odaGetTextStyle(TDwgHandle h, TDwgHandle e) override { return E(h, e).Style->Wide; }
    void odaGetLineEntity(TDwgHandle h, TDwgHandle e, TDwgPoint& a, TDwgPoint& b) override {
        const TItem& x = E(h, e);
        const auto* r = As<dwgfile::fields::TLineFields>(x);
        a = r ? P(r->a) : TDwgPoint{};
        b = r ? P(r->b) : TDwgPoint{};
    }
    void odaGetPointEntity(TDwgHandle h, TDwgHandle e, TDwgPoint& p) override {
        const TItem& x = E(h, e);
        const auto* r = As<dwgfile::fields::TPointFields>(x);
        p = r ? P(r->p) : TDwgPoint{};
    }
    void odaGetCircleEntity(TDwgHandle h, TDwgHandle e, TDwgPoint& c, double& r, int32_t& f) override {
        const TItem& x = E(h, e);
        f = 0;
        const auto* rec = As<dwgfile::fields::TCircleFields>(x);
        c = rec ? P(rec->c) : TDwgPoint{};
        r = rec ? rec->radius : 0;
    }
    void odaGetArcEntity(TDwgHandle h, TDwgHandle e, TDwgPoint& c, double& r, double& s, double& en,
                         int32_t& f) override {
        const TItem& x = E(h, e);
        f = 0;
        const auto* rec = As<dwgfile::fields::TCircleFields>(x);
        const dwgfile::fields::TCircleFields none;
        const auto& q = rec ? *rec : none;
        c = P(q.c);
        r = q.radius;
        s = q.start;
        en = q.end;
    }
    void odaGetEllipseEntity(TDwgHandle h, TDwgHandle e, TDwgPoint& c, TDwgPoint& axis, double& ratio,
                             double& s, double& en, int32_t& f) override {
        const TItem& x = E(h, e);
        f = 0;
        const auto* r = As<dwgfile::fields::TEllipseFields>(x);
        const dwgfile::fields::TEllipseFields none;
        const auto& q = r ? *r : none;
        c = P(q.c);
        axis = P(q.major);
        ratio = q.ratio;
        s = q.start;
        en = q.end;
    }
    void odaGetLwPolylineEntity(TDwgHandle h, TDwgHandle e, std::vector<TDwgPoint>& p,
                                bool& closed) override {
        const TItem& x = E(h, e);
        p.clear();
        closed = false;
        if (const auto* r = As<dwgfile::fields::TLwpolylineFields>(x)) {
            p.reserve(r->pts.size());
            for (const auto& [px, py] : r->pts)
                p.push_back({px, py, r->elevation});
            closed = (r->flags & 512) != 0;
        }
    }
    void odaGet2dPolylineEntity(TDwgHandle h, TDwgHandle e, std::vector<TDwgPoint>& p,
                                bool& closed) override {
        const TItem& x = E(h, e);
        Vertices(x, p, false);
        const auto* r = As<dwgfile::fields::TPolyline2dFields>(x);
        for (TDwgPoint& q : p)
            q.Z = r ? r->elevation : 0;
        closed = r && (r->flags & 1) != 0;
    }
    void odaGet3dPolylineEntity(TDwgHandle h, TDwgHandle e, std::vector<TDwgPoint>& p,
                                bool& closed) override {
        const TItem& x = E(h, e);
        Vertices(x, p, false);
        const auto* r = As<dwgfile::fields::TPolylineFields>(x);
        const auto* r2 = As<dwgfile::fields::TPolyline2dFields>(x);
        closed = r ? (r->closed & 1) != 0 : r2 && (r2->flags & 1) != 0;
    }
    TDwgPoint odaGetExtrusion(TDwgHandle h, TDwgHandle e) override {
        const TItem& x = E(h, e);
        TDwgPoint n{0, 0, 1};
        x.Record.Visit([&](const auto& f) {
            if constexpr (requires { f.n; })
                n = P(f.n);
        });
        return n;
    }
    void odaGetPolylineBulges(TDwgHandle h, TDwgHandle e, std::vector<double>& b) override {
        const TItem& x = E(h, e);
        b.clear();
        if (const auto* r = As<dwgfile::fields::TLwpolylineFields>(x)) {
            // One a point (those the file leaves out 0).
            b = r->bulges;
            b.resize(b.empty() ? 0 : r->pts.size());
        } else if (x.Name == "POLYLINE") {
            for (const TRecord& v : x.VertexRecords)
                if (IsVertex(VertexFlags(v), false)) {
                    const auto* q = v.As<dwgfile::fields::TVertex2dFields>();
                    b.push_back(q ? q->bulge : 0);
                }
        }
        if (std::all_of(b.begin(), b.end(), [](double v) { return v == 0; }))
            b.clear();
    }
    void odaGetPolyFaceMeshEntity(TDwgHandle h, TDwgHandle e, std::vector<TDwgPoint>& v,
                                  std::vector<TOdaFace>& f) override {
        const TItem& x = E(h, e);
        Vertices(x, v, true);
        f.clear();
        for (const TRecord& r : x.VertexRecords)
            if (const auto* q = r.As<dwgfile::fields::TFaceFields>()) {
                TOdaFace face;
                for (int i = 0; i < 4; ++i)
                    face.I[i] = q->index[i];
                f.push_back(face);
            }
    }
    int32_t odaGet3dFaceEntity(TDwgHandle h, TDwgHandle e, TDwgPoint (&p)[4], int32_t& invisible) override {
        const TItem& x = E(h, e);
        const auto* r = As<dwgfile::fields::TFace3dFields>(x);
        const dwgfile::fields::TFace3dFields none;
        for (int i = 0; i < 4; ++i)
            p[i] = P((r ? r : &none)->p[i]);
        invisible = (r ? r : &none)->invisible;
        return 4;
    }
    void odaGetSolidEntity(TDwgHandle h, TDwgHandle e, std::vector<TDwgPoint>& p) override {
        const TItem& x = E(h, e);
        p.clear();
        if (const auto* r = As<dwgfile::fields::TSolidFields>(x))
            for (const auto& q : r->p)
                p.push_back(P(q));
    }
    void odaGetXLineEntity(TDwgHandle h, TDwgHandle e, TDwgPoint& base, TDwgPoint& dir) override {
        const TItem& x = E(h, e);
        const auto* r = As<dwgfile::fields::TRayFields>(x);
        base = r ? P(r->p) : TDwgPoint{};
        dir = r ? P(r->v) : TDwgPoint{};
    }
    void odaGetRayEntity(TDwgHandle h, TDwgHandle e, TDwgPoint& base, TDwgPoint& dir) override {
        odaGetXLineEntity(h, e, base, dir);
    }
    void odaGetTextEntity(TDwgHandle h, TDwgHandle e, TDwgText& t) override {
        const auto* r = As<dwgfile::fields::TTextFields>(E(h, e));
        const dwgfile::fields::TTextFields none;
        const auto& q = r ? *r : none;
        t.Pos = P(q.p);
        t.Pos2 = q.aligned ? P(q.a) : t.Pos;
        t.Angle = q.rotation;
        t.Height = q.height;
        t.Width = q.width;
        // Left on the base line is horizontal 0 with vertical 3.
        t.HAlign = q.horizontal;
        t.VAlign = q.vertical == 0 ? 3 : q.vertical - 1;
        std::string text = q.text;
        DropLineBreaks(text);
        t.Text = Utf8ToUtf16(text);
    }
    // The extent along the writing direction: the text measured in its
    // style's face by the engine's text metric, stretched by the width factor.
    void odaGetTextEntityBounds(TDwgHandle h, TDwgHandle e, TDwgPoint& a, TDwgPoint& b) override {
        TDwgText t;
        odaGetTextEntity(h, e, t);
        double w = 0, th = 0;
        TextExtentOfFont(Face(D(h), E(h, e).Style), 0, Utf16ToUtf8(t.Text), t.Height, w, th);
        const double len = w * t.Width;
        a = t.Pos;
        b = {t.Pos.X + len * std::cos(t.Angle), t.Pos.Y + len * std::sin(t.Angle), t.Pos.Z};
    }
    void odaGetSplineEntity(TDwgHandle h, TDwgHandle e, TDwgSpline& sp) override {
        const TItem& x = E(h, e);
        sp = TDwgSpline();
        if (const auto* r = As<dwgfile::fields::TSplineFields>(x)) {
            sp.Degree = r->degree;
            sp.Closed = r->closed;
            if (!r->Fit()) {
                for (const auto& q : r->control)
                    sp.Ctrl.push_back({q[0], q[1], q[2]});
                sp.Knots = r->knots;
                sp.Weights = r->weights;
                return;
            }
            if (r->fit.empty())
                return;
            std::vector<TPointX> fit, ctrl;
            for (const auto& q : r->fit)
                fit.emplace_back(q[0], q[1], q[2]);
            std::vector<double> knots;
            const int32_t spacing = r->knotParameter == 1 ? 64 : r->knotParameter == 2 ? 128 : 32;
            if (!FitPointSpline(std::move(fit), TPointX(r->start[0], r->start[1], r->start[2]),
                                TPointX(r->end[0], r->end[1], r->end[2]), ctrl, knots,
                                KnotSpacingOfFlags(spacing), r->fitTolerance))
                return;
            sp.Degree = 3;
            for (const TPointX& q : ctrl)
                sp.Ctrl.push_back({q.dX, q.dY, q.dZ});
            sp.Knots = std::move(knots);
            return;
        }
    }
    int32_t odaGetHatchEntityType(TDwgHandle h, TDwgHandle e) override { return Boundary(E(h, e)).Type; }
    void odaGetHatchEntity(TDwgHandle h, TDwgHandle e, std::vector<TDwgPoint>& p,
                           std::vector<double>& b) override {
        const THatchBoundary hb = Boundary(E(h, e));
        p = hb.Points;
        b = hb.Bulges;
    }
    void odaGetHatchEntityArc(TDwgHandle h, TDwgHandle e, TDwgPoint& c, double& r, double& s,
                              double& en) override {
        const THatchBoundary hb = Boundary(E(h, e));
        c = hb.Centre;
        r = hb.Radius;
        s = hb.Start;
        en = hb.End;
    }
    void odaGetHatchEntityEllipse(TDwgHandle h, TDwgHandle e, TDwgPoint& c, TDwgPoint& axis, double& ratio,
                                  double& s, double& en) override {
        const THatchBoundary hb = Boundary(E(h, e));
        c = hb.Centre;
        axis = hb.Axis;
        ratio = hb.Ratio;
        s = hb.Start;
        en = hb.End;
    }
    void odaGetRasterEntity(TDwgHandle h, TDwgHandle e, std::u16string& file, TDwgPoint& o, TDwgPoint& u,
                            TDwgPoint& v) override {
        const TDxfDrawing& d = D(h);
        const TItem& x = E(h, e);
        auto it = d.ImageFiles.find(x.Image);
        file = it == d.ImageFiles.end() ? std::u16string() : Utf8ToUtf16(it->second);
        if (const auto* r = As<dwgfile::fields::TImageFields>(x)) {
            // The pixel vectors times the size in pixels.
            o = P(r->p);
            u = {r->u[0] * r->size[0], r->u[1] * r->size[0], r->u[2] * r->size[0]};
            v = {r->v[0] * r->size[1], r->v[1] * r->size[1], r->v[2] * r->size[1]};
            return;
        }
        o = u = v = TDwgPoint{};
    }

    int32_t pdfCreateDoc(TPdfDoc& doc, const std::string& file,
                         const std::optional<std::string>& pw) override {
        return FSystem->pdfCreateDoc(doc, file, pw);
    }
    void pdfFreeDoc(TPdfDoc doc) override { FSystem->pdfFreeDoc(doc); }
    int32_t pdfGetPageCount(TPdfDoc doc) override { return FSystem->pdfGetPageCount(doc); }
    int32_t pdfOpenPage(TPdfDoc doc, int32_t page) override { return FSystem->pdfOpenPage(doc, page); }
    int32_t pdfGetPageImageDpi(TPdfDoc doc) override { return FSystem->pdfGetPageImageDpi(doc); }
    int32_t pdfRenderBitmap_dpi(TPdfDoc doc, TPdfBitmap& b, int32_t dpi, int32_t f) override {
        return FSystem->pdfRenderBitmap_dpi(doc, b, dpi, f);
    }
    int32_t pdfRenderBitmap_size(TPdfDoc doc, TPdfBitmap& b, int32_t size, int32_t f) override {
        return FSystem->pdfRenderBitmap_size(doc, b, size, f);
    }
    const std::uint8_t* pdfBitmap_GetBuffer(TPdfBitmap b) override { return FSystem->pdfBitmap_GetBuffer(b); }
    int32_t pdfBitmap_GetWidth(TPdfBitmap b) override { return FSystem->pdfBitmap_GetWidth(b); }
    int32_t pdfBitmap_GetHeight(TPdfBitmap b) override { return FSystem->pdfBitmap_GetHeight(b); }
    int32_t pdfBitmap_GetStride(TPdfBitmap b) override { return FSystem->pdfBitmap_GetStride(b); }
    void pdfBitmap_Destroy(TPdfBitmap b) override { FSystem->pdfBitmap_Destroy(b); }
    bool DwgDecoderAvailable() const override { return true; }

private:
    // The first boundary path of a hatch as one of the converted kinds.
    struct THatchBoundary {
        int32_t Type = 0;
        std::vector<TDwgPoint> Points;
        std::vector<double> Bulges;
        TDwgPoint Centre, Axis;
        double Radius = 0, Ratio = 1, Start = 0, End = 0;
    };
    // The points of a boundary path of edges, a point not repeating the one
    // before, at the hatch's elevation.
    struct TChain {
        double Z = 0;
        std::vector<TDwgPoint> Points;
        void Push(double px, double py) {
            if (Points.empty() || std::hypot(Points.back().X - px, Points.back().Y - py) > 1e-9)
                Points.push_back({px, py, Z});
        }
        // An arc of a circle or ellipse (centre, major axis, ratio) every 5
        // degrees of its parameter, clockwise when its flag says so (its
        // parameters then counted clockwise).
        void Sweep(double cx, double cy, double ax, double ay, double ratio, double s, double e, bool ccw) {
            if (!ccw) {
                s = -s;
                e = -e;
            }
            double span = ccw ? e - s : s - e;
            while (span <= 0)
                span += 2 * 3.14159265358979323846;
            const int steps = std::max(2, int(std::ceil(span / (5 * kDegree))));
            const double bx = -ay * ratio, by = ax * ratio;
            for (int k = 0; k <= steps; ++k) {
                const double a = s + (ccw ? span : -span) * k / steps;
                Push(cx + ax * std::cos(a) + bx * std::sin(a), cy + ay * std::cos(a) + by * std::sin(a));
            }
        }
        // A spline edge by its control points (weights one each, or none),
        // knots and degree; false when it is no valid spline.
        bool Spline(int32_t degree, const std::vector<TOdaPoint>& ctrl, const std::vector<double>& weights,
                    const std::vector<double>& knots) {
            TOdaHatchEdge e;
            e.Type = 4;
            e.Degree = degree;
            e.ControlCount = int32_t(ctrl.size());
            e.Controls = ctrl.data();
            e.Weights = weights.size() == ctrl.size() && !weights.empty() ? weights.data() : nullptr;
            e.KnotCount = int32_t(knots.size());
            e.Knots = knots.data();
            const std::vector<TOdaPoint> pts = OdaSplineEdgePoints(e, 8);
            for (const TOdaPoint& q : pts)
                Push(q.X, q.Y);
            return !pts.empty();
        }
        // The path closed (its last point left out when it repeats the
        // first): a polyline of three points or more.
        void Close(THatchBoundary& b) {
            if (Points.size() > 1 &&
                std::hypot(Points.back().X - Points.front().X, Points.back().Y - Points.front().Y) <= 1e-9)
                Points.pop_back();
            if (Points.size() >= 3) {
                b.Points = std::move(Points);
                b.Type = kDwgHatchPolyline;
            }
        }
    };
    // The hatch's outer boundary: its first path marked external, else its
    // first path that converts.
    static THatchBoundary Boundary(const TItem& x) {
        const auto* r = As<dwgfile::fields::THatchFields>(x);
        return r ? Boundary(*r) : THatchBoundary();
    }
    static THatchBoundary Boundary(const dwgfile::fields::THatchFields& f) {
        if (f.pathCount < 1)
            return {};
        THatchBoundary first;
        for (const auto& path : f.paths) {
            THatchBoundary b = Path(path, f.elevation);
            if (b.Type == 0)
                continue;
            if (path.flags & 1)
                return b;
            if (first.Type == 0)
                first = std::move(b);
        }
        return first;
    }
    // One boundary path: a polyline, else a chain of its edges (a single
    // arc or elliptic arc as itself).
    static THatchBoundary Path(const dwgfile::fields::THatchFields::TPath& path, double z) {
        THatchBoundary b;
        if (path.flags & 2) {
            for (size_t k = 0; k < path.pts.size(); ++k) {
                b.Points.push_back({path.pts[k].first, path.pts[k].second, z});
                if (path.bulges)
                    b.Bulges.push_back(k < path.bulge.size() ? path.bulge[k] : 0);
            }
            b.Type = kDwgHatchPolyline;
            return b;
        }
        if (path.edges.empty())
            return b;
        TChain chain{z, {}};
        for (const auto& e : path.edges) {
            switch (e.type) {
            case 1:
                chain.Push(e.a[0], e.a[1]);
                break;
            case 2:
            case 3: {
                const bool ell = e.type == 3;
                if (path.edges.size() == 1) {
                    // A single arc or elliptic arc making the whole boundary.
                    b.Centre = {e.a[0], e.a[1], z};
                    b.Radius = e.radius;
                    b.Start = e.start;
                    b.End = e.end;
                    if (ell) {
                        b.Axis = {e.b[0], e.b[1], 0};
                        b.Ratio = e.radius;
                    }
                    b.Type = ell ? kDwgHatchEllipse : kDwgHatchCircle;
                    return b;
                }
                if (ell)
                    chain.Sweep(e.a[0], e.a[1], e.b[0], e.b[1], e.radius, e.start, e.end, e.ccw);
                else
                    chain.Sweep(e.a[0], e.a[1], e.radius, 0, 1, e.start, e.end, e.ccw);
                break;
            }
            case 4: {
                std::vector<TOdaPoint> ctrl;
                ctrl.reserve(e.points.size());
                for (const auto& [x, y] : e.points)
                    ctrl.push_back({x, y, z});
                if (!chain.Spline(e.degree, ctrl, e.rational ? e.weights : std::vector<double>(), e.knots))
                    return THatchBoundary();
                break;
            }
            default:
                return THatchBoundary();
            }
        }
        chain.Close(b);
        return b;
    }
    // Spline frame points and face records are no vertices; a mesh's
    // vertices are those of both flags 128 and 64.
    static bool IsVertex(int32_t flags, bool meshOnly) {
        return meshOnly ? (flags & 128) && (flags & 64)
                        : !((flags & 16) != 0 || ((flags & 128) && !(flags & 64)));
    }
    // A vertex record's flags as a DXF gives them (a face record's 128).
    static int32_t VertexFlags(const TRecord& r) {
        using namespace dwgfile::fields;
        if (const auto* v = r.As<TVertex2dFields>())
            return v->flags;
        if (const auto* v = r.As<TVertexFields>())
            return v->DxfFlags();
        return r.As<TFaceFields>() ? 128 : 0;
    }
    static void Vertices(const TItem& x, std::vector<TDwgPoint>& p, bool meshOnly) {
        p.clear();
        for (const TRecord& r : x.VertexRecords)
            if (IsVertex(VertexFlags(r), meshOnly)) {
                using namespace dwgfile::fields;
                if (const auto* v = r.As<TVertex2dFields>())
                    p.push_back(P(v->p));
                else if (const auto* v3 = r.As<TVertexFields>())
                    p.push_back(P(v3->p));
            }
    }
    template <class F> static const F* As(const TItem& x) { return x.template As<F>(); }
    static TDwgPoint P(const double* q) { return {q[0], q[1], q[2]}; }
    // Every item handed over after its place was told to the progress (a
    // position answered with 0 stops), the end told after the last.
    void Enum(size_t n, const TDwgEnumProc& p) {
        for (size_t i = 0; i < n; ++i) {
            if (FPos && FPos(int64_t(i), int64_t(n)) == 0)
                return;
            if (p(TDwgHandle(i + 1)) == 0)
                return;
        }
        if (FFinish)
            FFinish();
    }
    template <class T> static const T& Nth(const std::vector<T>& v, TDwgHandle i, const char* what) {
        if (i == 0 || i > v.size())
            throw EDwgateError(std::string("invalid ") + what);
        return v[i - 1];
    }
    const TDxfDrawing& D(TDwgHandle h) const {
        auto it = FDrawings.find(h);
        if (it == FDrawings.end())
            throw EDwgateError("invalid drawing handle");
        return *it->second;
    }
    const TItem& E(TDwgHandle h, TDwgHandle e) const { return Nth(D(h).Entities, e, "entity handle"); }
    // A text style's face, found once a style (the styles stay as opened).
    const std::string& Face(const TDxfDrawing& d, const TName* style) {
        auto [it, fresh] = d.Faces.try_emplace(style);
        if (fresh)
            it->second = StyleFace(d, style->Utf8);
        return it->second;
    }

    std::unique_ptr<IDwgate> FSystem;
    std::map<TDwgHandle, std::unique_ptr<TDxfDrawing>> FDrawings;
    TDwgHandle FNext = 0;
    TDwgProgressPos FPos;
    TDwgProgressFinish FFinish;
    TDwgWarnProc FWarn;
};

} // namespace

std::unique_ptr<IDwgate> NewDxfDwgate() {
    return std::make_unique<TDxfDwgate>();
}

} // namespace kel
