#include "engine/gis/IfcFile.h"

#include "engine/drawing/BrelColor.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "engine/gis/Geodesy.h"
#include "engine/gis/ZipFile.h"
#include "engine/tin/Tessellate.h"
#include "platform/sys/Codec.h"
#include "platform/win/SafeFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <limits>
#include <random>

namespace kel {

namespace {

const char kIfcAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";

std::string Fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* f, ...) {
    va_list ap;
    va_start(ap, f);
    va_list ap2;
    va_copy(ap2, ap);
    const int n = std::vsnprintf(nullptr, 0, f, ap);
    va_end(ap);
    std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::vsnprintf(s.data(), s.size() + 1, f, ap2);
    va_end(ap2);
    return s;
}

// Fixed decimals, "C" formatting whatever the locale, into a buffer wide
// enough for any double (309 integer digits); "-0.000" prints as "0.000".
constexpr std::size_t kFixedBuf = 400;
std::string_view FixedTo(char (&buf)[kFixedBuf], double v, int decimals) {
    auto r = std::to_chars(buf, buf + kFixedBuf, v, std::chars_format::fixed, decimals);
    std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    if (s.size() >= 3 && s[0] == '-' && s.find_first_not_of("0.", 1) == std::string_view::npos)
        s.remove_prefix(1);
    return s;
}

std::string Fixed(double v, int decimals) {
    char buf[kFixedBuf];
    return std::string(FixedTo(buf, v, decimals));
}

void AppendNumber(std::string& out, std::int64_t n) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
}

std::string Joined(const std::vector<std::int32_t>& nums) {
    std::string s;
    for (std::int32_t n : nums) {
        if (!s.empty())
            s += ", ";
        s += "#" + std::to_string(n);
    }
    return s;
}

std::string Gid() {
    return "'" + NewIfcGlobalId() + "'";
}

} // namespace

std::string NewIfcGlobalId() {
    static thread_local std::mt19937_64 rng([] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }());
    unsigned char b[16];
    const std::uint64_t hi = rng(), lo = rng();
    for (int i = 0; i < 8; ++i) {
        b[i] = static_cast<unsigned char>(hi >> (56 - 8 * i));
        b[8 + i] = static_cast<unsigned char>(lo >> (56 - 8 * i));
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80); // variant
    // The standard compression: the first character holds the top 2 bits,
    // the other 21 six bits each of the remaining 126.
    std::string out(22, '0');
    out[0] = kIfcAlphabet[b[0] >> 6];
    unsigned acc = b[0] & 0x3F;
    int bits = 6, pos = 1;
    for (int i = 1; i < 16; ++i) {
        acc = (acc << 8) | b[i];
        bits += 8;
        while (bits >= 6) {
            out[static_cast<std::size_t>(pos++)] = kIfcAlphabet[(acc >> (bits - 6)) & 0x3F];
            bits -= 6;
        }
    }
    return out;
}

std::string StepEncode(const std::string& utf8) {
    std::string out;
    bool inRun = false;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t cp = NextUtf8CodePoint(utf8, pos);
        if (cp > 127) {
            if (!inRun) {
                out += "\\X2\\";
                inRun = true;
            }
            std::string one;
            AppendUtf8CodePoint(one, cp);
            for (char16_t u : Utf8ToUtf16(one))
                out += Fmt("%04X", static_cast<unsigned>(u));
            continue;
        }
        if (inRun) {
            out += "\\X0\\";
            inRun = false;
        }
        if (cp == '\'')
            out += "''";
        else if (cp == '\\')
            out += "\\\\";
        else
            out.push_back(static_cast<char>(cp));
    }
    if (inRun)
        out += "\\X0\\";
    return out;
}

std::string StepCompoundAngle(double a) {
    const double v = a * 57.29577951308232 + 1.3888888888888888e-10;
    const double d = std::trunc(v);
    const double mm = (v - d) * 60;
    const double m = std::trunc(mm);
    const double ss = (mm - m) * 60;
    const double s = std::trunc(ss);
    const double f = std::trunc((ss - s) * 1000000);
    return Fmt("(%d, %d, %d, %d)", static_cast<int>(d), static_cast<int>(m), static_cast<int>(s),
               static_cast<int>(f));
}

struct TIaiIfcFile::Block {
    Block* parent = nullptr;
    std::string name;
    std::vector<std::string> props;
    struct Item {
        std::int32_t num = 0;
        std::unique_ptr<Block> child;
    };
    std::vector<Item> items;
};

// Vertices by their printed coordinates, matched within 5e-6 in each
// coordinate through cells of 1e-4 (a neighbour cell is looked at only for
// a value within reach of its side). The cells are an open-addressing table
// of chain heads; a cell's key is that of its head vertex.
struct TIaiIfcFile::VertexIndex {
    struct V {
        double x, y, z;
        std::int32_t num;
        std::int32_t next; // next vertex of the same cell, -1 at the end
    };
    struct Slot {
        std::uint64_t hash = 0;
        std::int32_t head = -1; // -1: empty
    };
    std::vector<V> verts;
    std::vector<Slot> slots; // a power of two, at most half full
    std::size_t used = 0;
    // Values too large for a cell number (and non-finite ones) share one cell.
    static constexpr std::int64_t kFar = std::numeric_limits<std::int64_t>::min();
    static std::int64_t Cell(double v) {
        return std::fabs(v) < 1e14 ? static_cast<std::int64_t>(std::floor(v * 1e4)) : kFar;
    }
    static std::uint64_t Hash(std::int64_t a, std::int64_t b, std::int64_t c) {
        std::uint64_t h = static_cast<std::uint64_t>(a) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint64_t>(b) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(c) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return h ^ (h >> 32);
    }
    bool InCellOf(const V& v, std::int64_t a, std::int64_t b, std::int64_t c) const {
        return Cell(v.x) == a && Cell(v.y) == b && Cell(v.z) == c;
    }
    // The slot of a cell: its own, or the empty one where it would go.
    std::size_t SlotOf(std::int64_t a, std::int64_t b, std::int64_t c, std::uint64_t h) const {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask) {
            const Slot& s = slots[i];
            if (s.head < 0 || (s.hash == h && InCellOf(verts[static_cast<std::size_t>(s.head)], a, b, c)))
                return i;
        }
    }
    void Grow(std::size_t n) {
        std::size_t cap = 64;
        while (cap < 2 * n)
            cap *= 2;
        if (cap <= slots.size())
            return;
        std::vector<Slot> old(cap);
        old.swap(slots);
        for (const Slot& t : old) {
            if (t.head < 0)
                continue;
            std::size_t i = static_cast<std::size_t>(t.hash) & (cap - 1);
            while (slots[i].head >= 0)
                i = (i + 1) & (cap - 1);
            slots[i] = t;
        }
    }
    void Reserve(std::size_t n) {
        verts.reserve(n);
        Grow(n);
    }
    // Cells to search along one axis: the own one, and a neighbour only when
    // the value lies within 5e-6 of that side.
    static int Span(double v, std::int64_t c, std::int64_t& lo) {
        lo = c;
        if (c == kFar)
            return 1;
        const double f = v * 1e4 - static_cast<double>(c);
        const bool low = f<0.0500001, high = f> 0.9499999;
        lo = low ? c - 1 : c;
        return (low ? 1 : 0) + 1 + (high ? 1 : 0);
    }
    std::int32_t InCell(std::int64_t a, std::int64_t b, std::int64_t c, double x, double y, double z) const {
        if (slots.empty())
            return 0;
        for (std::int32_t i = slots[SlotOf(a, b, c, Hash(a, b, c))].head; i >= 0;
             i = verts[static_cast<std::size_t>(i)].next) {
            const V& v = verts[static_cast<std::size_t>(i)];
            if (std::fabs(v.x - x) <= 5e-6 && std::fabs(v.y - y) <= 5e-6 && std::fabs(v.z - z) <= 5e-6)
                return v.num;
        }
        return 0;
    }
    // The own cell first (repeated points), then the neighbours within reach;
    // in a cell the latest vertex first.
    std::int32_t Find(double x, double y, double z) const {
        const std::int64_t cx = Cell(x), cy = Cell(y), cz = Cell(z);
        if (const std::int32_t n = InCell(cx, cy, cz, x, y, z))
            return n;
        std::int64_t lx, ly, lz;
        const int nx = Span(x, cx, lx), ny = Span(y, cy, ly), nz = Span(z, cz, lz);
        for (std::int64_t i = lx; i < lx + nx; ++i)
            for (std::int64_t j = ly; j < ly + ny; ++j)
                for (std::int64_t k = lz; k < lz + nz; ++k)
                    if (i != cx || j != cy || k != cz)
                        if (const std::int32_t n = InCell(i, j, k, x, y, z))
                            return n;
        return 0;
    }
    void Add(double x, double y, double z, std::int32_t num) {
        if (2 * (used + 1) > slots.size())
            Grow(used + 1);
        const std::int64_t a = Cell(x), b = Cell(y), c = Cell(z);
        const std::uint64_t h = Hash(a, b, c);
        Slot& s = slots[SlotOf(a, b, c, h)];
        const std::int32_t idx = static_cast<std::int32_t>(verts.size());
        verts.push_back({x, y, z, num, s.head});
        if (s.head < 0) {
            s.hash = h;
            ++used;
        }
        s.head = idx;
    }
};

TIaiIfcFile::TIaiIfcFile() : FPointList(std::make_unique<VertexIndex>()) {
    FBuildingStoreyName[0] = "トンネル";
    Clear();
}

TIaiIfcFile::~TIaiIfcFile() = default;

void TIaiIfcFile::Clear() {
    FOut.clear();
    FDict.clear();
    FDictUsed = 0;
    FFaces.clear();
    FFacesUsed = 0;
    FFaceKeys.clear();
    FCx = 1000;
    FShelLList.clear();
    FFACETEDBREP.clear();
    FPointList = std::make_unique<VertexIndex>();
    FElementTree = std::make_unique<Block>();
    FCurElement = FElementTree.get();
    FPropertyList.clear();
    FRelAggregates.clear();
    FTag = 0;
    FCurElementName.clear();
    FColor = 7;
    FSiteElement = 0;
    FLocation = TPointX(0, 0, 0);
    FHorizontalCoordinate = 0;
    FHasElement = false;
    FEpsg = 0;
}

void TIaiIfcFile::SetHorizontalCoordinate(std::int32_t zone) {
    if (zone == 0)
        return;
    FHorizontalCoordinate = zone;
    if (zone >= 1 && zone <= 19) {
        GetZoneOrigin(zone, FBL[0], FBL[1]);
        FEpsg = 6668 + zone;
    }
}

std::int32_t TIaiIfcFile::AddWithNumber(std::string_view s, std::size_t* at) {
    FOut += '#';
    AppendNumber(FOut, FCx);
    FOut += " = ";
    if (at)
        *at = FOut.size();
    FOut += s;
    FOut += "\r\n";
    return FCx++;
}

std::int32_t TIaiIfcFile::FindText(std::string_view s, std::uint64_t h, std::size_t& slot) const {
    const std::size_t mask = FDict.size() - 1;
    for (slot = static_cast<std::size_t>(h) & mask;; slot = (slot + 1) & mask) {
        const TextSlot& t = FDict[slot];
        if (t.Number == 0)
            return 0;
        if (t.Hash == h && t.Len == s.size() && FOut.compare(t.At, t.Len, s) == 0)
            return t.Number;
    }
}

void TIaiIfcFile::ReserveTexts(std::size_t n) {
    std::size_t cap = 64;
    while (cap < 2 * n)
        cap *= 2;
    if (cap <= FDict.size())
        return;
    std::vector<TextSlot> old(cap);
    old.swap(FDict);
    for (const TextSlot& t : old) {
        if (t.Number == 0)
            continue;
        std::size_t i = static_cast<std::size_t>(t.Hash) & (cap - 1);
        while (FDict[i].Number != 0)
            i = (i + 1) & (cap - 1);
        FDict[i] = t;
    }
}

std::int32_t TIaiIfcFile::AddFmt(std::string_view s) {
    if (2 * (FDictUsed + 1) > FDict.size())
        ReserveTexts(FDictUsed + 1);
    const std::uint64_t h = std::hash<std::string_view>()(s);
    std::size_t slot = 0;
    if (const std::int32_t found = FindText(s, h, slot)) {
        ++FCx;
        return found;
    }
    TextSlot t{h, 0, static_cast<std::size_t>(s.size()), FCx};
    AddWithNumber(s, &t.At);
    FDict[slot] = t;
    ++FDictUsed;
    return t.Number;
}

void TIaiIfcFile::WriteHeader() {
    FOut.clear();
    FDict.clear();
    FDictUsed = 0;
    FFaces.clear();
    FFacesUsed = 0;
    FFaceKeys.clear();
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const std::string stamp = Fmt("%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    // The owner history's dates are seconds since 1970 UTC.
    const std::string t = std::to_string(static_cast<long long>(now));
    for (const char* l : {"ISO-10303-21;", "", "HEADER;", "FILE_DESCRIPTION(",
                          " /* description */ ('ViewDefinition [CoordinationView]'),",
                          " /* implementation_level */ '2;1');", "FILE_NAME(", " /* name */ '',"})
        AddLine(l);
    AddLine(" /* time_stamp */ '" + stamp + "',");
    for (const char* l : {" /* author */ ('Kel'),", " /* organization */ ('Kel'),",
                          " /* preprocessor_version */  '',", " /* originating_system */ 'Orv',",
                          " /* authorisation */ '');", "FILE_SCHEMA(('IFC2X3'));", "ENDSEC;", "", "DATA;"})
        AddLine(l);
    AddLine("#1 = IFCPROJECT(" + Gid() + ", #2, 'Project', $, $, $, $, (#20), #7);");
    AddLine("#2 = IFCOWNERHISTORY(#3, #6, $, .ADDED., " + t + ", $, $, " + t + ");");
    for (const char* l :
         {"#3 = IFCPERSONANDORGANIZATION(#4, #5, $);", "#4 = IFCPERSON($, '', '', $, $, $, $, $);",
          "#5 = IFCORGANIZATION($, 'Kel', '', $, $);", "#6 = IFCAPPLICATION(#5, '2016', 'KelOrv', '2016');",
          "#7 = IFCUNITASSIGNMENT((#8, #9, #10, #11));", "#8 = IFCSIUNIT(*, .LENGTHUNIT., $, .METRE.);",
          "#9 = IFCSIUNIT(*, .AREAUNIT., $, .SQUARE_METRE.);",
          "#10 = IFCSIUNIT(*, .VOLUMEUNIT., $, .CUBIC_METRE.);",
          "#11 = IFCCONVERSIONBASEDUNIT(#12, .PLANEANGLEUNIT., 'degree', #13);",
          "#12 = IFCDIMENSIONALEXPONENTS(0, 0, 0, 0, 0, 0, 0);",
          "#13 = IFCMEASUREWITHUNIT(IFCPLANEANGLEMEASURE(1.745E-2), #14);",
          "#14 = IFCSIUNIT(*, .PLANEANGLEUNIT., $, .RADIAN.);",
          "#20 = IFCGEOMETRICREPRESENTATIONCONTEXT($, 'Model', 3, 1.E-5, #21, $);",
          "#21 = IFCAXIS2PLACEMENT3D(#22, $, $);", "#22 = IFCCARTESIANPOINT((0., 0., 0.));", ""})
        AddLine(l);
    FCx = 1000;
}

void TIaiIfcFile::Style(std::int32_t item, std::int32_t colorNo) {
    if (colorNo < 0)
        colorNo = FColor;
    const std::uint32_t c = ColorNoToRGB(colorNo);
    const std::int32_t rgb =
        AddFmt("IFCCOLOURRGB($, " + Fixed((c & 0xFF) / 255.0, 3) + ", " +
               Fixed(((c >> 8) & 0xFF) / 255.0, 3) + ", " + Fixed(((c >> 16) & 0xFF) / 255.0, 3) + ");");
    const std::int32_t shading = AddFmt(Fmt("IFCSURFACESTYLESHADING(#%d);", rgb));
    const std::int32_t style = AddFmt(Fmt("IFCSURFACESTYLE($, .POSITIVE., (#%d));", shading));
    const std::int32_t assign = AddFmt(Fmt("IFCPRESENTATIONSTYLEASSIGNMENT((#%d));", style));
    AddFmt(Fmt("IFCSTYLEDITEM(#%d, (#%d), $);", item, assign));
}

void TIaiIfcFile::Layer(std::int32_t item) {
    const std::uint32_t c = ColorNoToRGB(FColor);
    const std::int32_t rgb =
        AddFmt("IFCCOLOURRGB($, " + Fixed((c & 0xFF) / 255.0, 3) + ", " +
               Fixed(((c >> 8) & 0xFF) / 255.0, 3) + ", " + Fixed(((c >> 16) & 0xFF) / 255.0, 3) + ");");
    const std::int32_t curve = AddFmt(Fmt("IFCCURVESTYLE($, $, $, #%d);", rgb));
    AddFmt(Fmt("IFCPRESENTATIONLAYERWITHSTYLE('%d', $, (#%d), $, .T., .F., .F., (#%d));",
               static_cast<int>(FColor), item, curve));
}

std::int32_t TIaiIfcFile::Placement() {
    const std::int32_t p =
        AddFmt("IFCCARTESIANPOINT((" + Fixed(0, 5) + ", " + Fixed(0, 5) + ", " + Fixed(0, 5) + "));");
    const std::int32_t z = AddFmt("IFCDIRECTION((0., 0., 1.));");
    const std::int32_t x = AddFmt("IFCDIRECTION((1., 0., 0.));");
    const std::int32_t ax = AddFmt(Fmt("IFCAXIS2PLACEMENT3D(#%d, #%d, #%d);", p, z, x));
    return AddWithNumber(Fmt("IFCLOCALPLACEMENT(#%d, #%d);", 36, ax));
}

void TIaiIfcFile::PropertySet(std::int32_t proxy) {
    if (FPropertyList.empty())
        return;
    std::vector<std::int32_t> values;
    for (const std::string& line : FPropertyList) {
        const std::size_t eq = line.find('=');
        const std::string name = line.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        values.push_back(AddFmt("IFCPROPERTYSINGLEVALUE('" + StepEncode(name) + "', $, IFCLABEL('" +
                                StepEncode(value) + "'), $);"));
    }
    const std::int32_t set =
        AddFmt("IFCPROPERTYSET(" + Gid() + ", #2, 'Pset_TUNNEL', $, (" + Joined(values) + "));");
    AddFmt("IFCRELDEFINESBYPROPERTIES(" + Gid() + Fmt(", #2, $, $, (#%d), #%d);", proxy, set));
}

void TIaiIfcFile::CloseElement() {
    if (FShelLList.empty())
        return;
    const std::int32_t shell = AddFmt("IFCCLOSEDSHELL((" + Joined(FShelLList) + "));");
    FShelLList.clear();
    const std::int32_t brep = AddFmt(Fmt("IFCFACETEDBREP(#%d);", shell));
    Style(brep, FColor);
    Layer(brep);
    FFACETEDBREP.push_back(brep);
    const std::int32_t rep = AddFmt(Fmt("IFCSHAPEREPRESENTATION(#20, 'Body', 'Brep', (#%d));", brep));
    const std::int32_t shape = AddFmt(Fmt("IFCPRODUCTDEFINITIONSHAPE($, $, (#%d));", rep));
    const std::int32_t place = Placement();
    const std::int32_t proxy =
        AddFmt("IFCBUILDINGELEMENTPROXY(" + Gid() + ", #2, '" + StepEncode(FCurElementName) +
               Fmt("', '', $, #%d, #%d, $, $);", place, shape));
    PropertySet(proxy);
    FCurElement->items.push_back({proxy, nullptr});
}

void TIaiIfcFile::NewElement(const std::string& objName, const std::vector<std::string>* properties) {
    CloseElement();
    FCurElementName = objName;
    FPropertyList = properties ? *properties : std::vector<std::string>();
    if (FOut.empty())
        WriteHeader();
}

void TIaiIfcFile::NewBlockElemety(const std::string& nodeName, const std::vector<std::string>& properties) {
    CloseElement();
    auto b = std::make_unique<Block>();
    b->parent = FCurElement;
    b->name = nodeName;
    b->props = properties;
    Block* raw = b.get();
    FCurElement->items.push_back({0, std::move(b)});
    FCurElement = raw;
}

void TIaiIfcFile::CloseBlockElemet() {
    CloseElement();
    if (FCurElement->parent)
        FCurElement = FCurElement->parent;
}

std::int32_t TIaiIfcFile::Vertex(const TPointX& p) {
    // A vertex already written is found by its coordinates rounded as they
    // are printed; only a new one is formatted.
    auto printed = [](double v) { return std::nearbyint(v * 1e8) / 1e8; };
    const double dx = p.dX - FLocation.dX, dy = p.dY - FLocation.dY, dz = p.dZ - FLocation.dZ;
    if (std::fabs(dx) < 1e7 && std::fabs(dy) < 1e7 && std::fabs(dz) < 1e7)
        if (const std::int32_t found = FPointList->Find(printed(dx), printed(dy), printed(dz)))
            return found;
    char bx[kFixedBuf], by[kFixedBuf], bz[kFixedBuf];
    const std::string_view tx = FixedTo(bx, dx, 8), ty = FixedTo(by, dy, 8), tz = FixedTo(bz, dz, 8);
    double x = 0, y = 0, z = 0;
    std::from_chars(tx.data(), tx.data() + tx.size(), x);
    std::from_chars(ty.data(), ty.data() + ty.size(), y);
    std::from_chars(tz.data(), tz.data() + tz.size(), z);
    if (const std::int32_t found = FPointList->Find(x, y, z))
        return found;
    // Only vertices print points with eight decimals, and an equal text would
    // have been found above: the text goes out without the shared table.
    FOut += '#';
    AppendNumber(FOut, FCx);
    FOut += " = IFCCARTESIANPOINT((";
    FOut += tx;
    FOut += ", ";
    FOut += ty;
    FOut += ", ";
    FOut += tz;
    FOut += "));\r\n";
    const std::int32_t n = FCx++;
    FPointList->Add(x, y, z, n);
    return n;
}

void TIaiIfcFile::Face(const std::vector<TPointX>& pts) {
    std::vector<std::int32_t>& nums = FNums;
    nums.clear();
    for (const TPointX& p : pts) {
        const std::int32_t n = Vertex(p);
        if (nums.empty() || nums.back() != n)
            nums.push_back(n);
    }
    if (nums.size() > 2 && nums.front() == nums.back())
        nums.pop_back();
    if (nums.size() <= 2)
        return;
    // Loops, their bounds and faces are written only here, and a repeated
    // loop has its bound and face written after it: they are shared through
    // the loop's vertex numbers, the numbering keeping its three gaps.
    std::uint64_t h = 0x84222325CBF29CE4ull ^ nums.size();
    for (const std::int32_t n : nums) {
        h ^= static_cast<std::uint32_t>(n);
        h *= 0x9E3779B97F4A7C15ull;
        h ^= h >> 31;
    }
    if (2 * (FFacesUsed + 1) > FFaces.size())
        ReserveFaces(FFacesUsed + 1);
    const std::size_t mask = FFaces.size() - 1;
    std::size_t slot = static_cast<std::size_t>(h) & mask;
    for (;; slot = (slot + 1) & mask) {
        const FaceSlot& f = FFaces[slot];
        if (f.Face == 0)
            break;
        if (f.Hash == h && f.Len == nums.size() &&
            std::equal(nums.begin(), nums.end(), FFaceKeys.begin() + static_cast<std::ptrdiff_t>(f.At))) {
            FCx += 3;
            FShelLList.push_back(f.Face);
            return;
        }
    }
    const std::int32_t loop = FCx;
    FOut += '#';
    AppendNumber(FOut, loop);
    FOut += " = IFCPOLYLOOP((";
    for (std::size_t i = 0; i < nums.size(); ++i) {
        FOut += i ? ", #" : "#";
        AppendNumber(FOut, nums[i]);
    }
    FOut += "));\r\n#";
    AppendNumber(FOut, loop + 1);
    FOut += " = IFCFACEOUTERBOUND(#";
    AppendNumber(FOut, loop);
    FOut += ", .T.);\r\n#";
    AppendNumber(FOut, loop + 2);
    FOut += " = IFCFACE((#";
    AppendNumber(FOut, loop + 1);
    FOut += "));\r\n";
    FCx += 3;
    FFaces[slot] = FaceSlot{h, FFaceKeys.size(), static_cast<std::uint32_t>(nums.size()), loop + 2};
    ++FFacesUsed;
    FFaceKeys.insert(FFaceKeys.end(), nums.begin(), nums.end());
    FShelLList.push_back(loop + 2);
}

void TIaiIfcFile::ReserveFaces(std::size_t n) {
    std::size_t cap = 64;
    while (cap < 2 * n)
        cap *= 2;
    if (cap <= FFaces.size())
        return;
    std::vector<FaceSlot> old(cap);
    old.swap(FFaces);
    for (const FaceSlot& f : old) {
        if (f.Face == 0)
            continue;
        std::size_t i = static_cast<std::size_t>(f.Hash) & (cap - 1);
        while (FFaces[i].Face != 0)
            i = (i + 1) & (cap - 1);
        FFaces[i] = f;
    }
}

void TIaiIfcFile::AddFace(const TMakePolyline& poly) {
    if (poly.Count() < 3)
        return;
    if (FOut.empty())
        WriteHeader();
    if (poly.Count() <= 10) {
        Face(poly.Points());
        return;
    }
    TPolylineList parts;
    TessellatePolygon(poly, parts);
    for (int i = 0; i < parts.Count(); ++i)
        Face(parts[i].Points());
}

void TIaiIfcFile::AddSite(const TPolylineList& polys) {
    if (FOut.empty())
        WriteHeader();
    FSiteElement = 0;
    if (polys.Count() == 0)
        return;
    FShelLList.clear();
    // A surface of n faces has about n / 2 vertices and three texts a face.
    const std::size_t n = static_cast<std::size_t>(polys.Count());
    FPointList->Reserve(FPointList->verts.size() + n / 2 + 16);
    ReserveFaces(FFacesUsed + n + 16);
    FFaceKeys.reserve(FFaceKeys.size() + 3 * n);
    // About 70 bytes a vertex and 110 the three texts of a face.
    FOut.reserve(FOut.size() + n * 150 + 4096);
    for (int i = 0; i < polys.Count(); ++i)
        Face(polys[i].Points());
    const std::int32_t set = AddFmt("IFCCONNECTEDFACESET((" + Joined(FShelLList) + "));");
    FShelLList.clear();
    const std::int32_t model = AddFmt(Fmt("IFCFACEBASEDSURFACEMODEL((#%d));", set));
    Style(model, 5);
    const std::int32_t rep =
        AddFmt(Fmt("IFCSHAPEREPRESENTATION(#20, 'Body', 'SurfaceModel', (#%d));", model));
    AddLine(Fmt("#100 = IFCPRODUCTDEFINITIONSHAPE($, $, (#%d));", rep));
    FSiteElement = 100;
}

void TIaiIfcFile::AddSwept(const TMakePolyline& root, const TMakePolyline& section) {
    if (root.Count() < 2)
        return;
    std::vector<std::int32_t> nums;
    for (const TPointX& p : root.Points())
        nums.push_back(Vertex(p));
    const std::int32_t line = AddFmt("IFCPOLYLINE((" + Joined(nums) + "));");
    double r = 0;
    for (int i = 1; i < section.Count(); ++i) {
        const TPointX &a = section[0], &b = section[i];
        r = std::max(r, std::sqrt((a.dX - b.dX) * (a.dX - b.dX) + (a.dY - b.dY) * (a.dY - b.dY) +
                                  (a.dZ - b.dZ) * (a.dZ - b.dZ)));
    }
    r /= 2;
    // The polyline's parameter runs from 0 at its first point to n - 1 at its last.
    const std::int32_t solid =
        AddFmt(Fmt("IFCSWEPTDISKSOLID(#%d, ", line) + Fixed(r, 8) + ", $, " + Fixed(0, 8) + ", " +
               Fixed(static_cast<double>(root.Count() - 1), 8) + ");");
    Style(solid, FColor);
    Layer(solid);
    const std::int32_t rep =
        AddFmt(Fmt("IFCSHAPEREPRESENTATION(#20, 'Body', 'AdvancedSweptSolid', (#%d));", solid));
    const std::int32_t shape = AddFmt(Fmt("IFCPRODUCTDEFINITIONSHAPE($, $, (#%d));", rep));
    const std::int32_t place = Placement();
    const std::int32_t proxy =
        AddFmt("IFCBUILDINGELEMENTPROXY(" + Gid() + ", #2, '" + StepEncode(FCurElementName) +
               Fmt("', '', $, #%d, #%d, $, $);", place, shape));
    PropertySet(proxy);
    FCurElement->items.push_back({proxy, nullptr});
}

std::string TIaiIfcFile::Walk(Block& b, std::int32_t parentRef) {
    std::vector<std::string> members;
    for (Block::Item& it : b.items) {
        if (!it.child) {
            members.push_back("#" + std::to_string(it.num));
            continue;
        }
        const std::int32_t place = Placement();
        const std::int32_t proxy =
            AddFmt("IFCBUILDINGELEMENTPROXY(" + Gid() + ", #2, '" + StepEncode(it.child->name) +
                   Fmt("', '', $, #%d, $, $, $);", place));
        members.push_back("#" + std::to_string(proxy));
        FPropertyList = it.child->props;
        Walk(*it.child, proxy);
    }
    std::string list;
    for (const std::string& m : members)
        list += (list.empty() ? "" : ", ") + m;
    if (parentRef && !members.empty())
        FRelAggregates.push_back("IFCRELAGGREGATES(" + Gid() + Fmt(", #2, $, $, #%d, (", parentRef) + list +
                                 "));");
    return list;
}

void TIaiIfcFile::Finish() {
    if (FOut.empty())
        WriteHeader();
    CloseElement();
    if (!FElementTree->items.empty()) {
        const std::string list = Walk(*FElementTree, 0);
        FRelAggregates.push_back("IFCRELCONTAINEDINSPATIALSTRUCTURE(" + Gid() +
                                 ", #2, 'Story->Element', $, (" + list + "), #90);");
        FHasElement = true;
        FElementTree = std::make_unique<Block>();
        FCurElement = FElementTree.get();
    }
    const std::string zero =
        "IFCCARTESIANPOINT((" + Fixed(0, 5) + ", " + Fixed(0, 5) + ", " + Fixed(0, 5) + "));";
    AddLine("");
    AddLine("#25 = IFCLOCALPLACEMENT($, #26);");
    AddLine("#26 = IFCAXIS2PLACEMENT3D(#27, #28, #29);");
    AddLine("#27 = IFCCARTESIANPOINT((" + Fixed(FLocation.dX, 5) + ", " + Fixed(FLocation.dY, 5) + ", " +
            Fixed(FLocation.dZ, 5) + "));");
    AddLine("#28 = IFCDIRECTION((0., 0., 1.));");
    AddLine("#29 = IFCDIRECTION((1., 0., 0.));");
    if (FHorizontalCoordinate >= 1 && FHorizontalCoordinate <= 19)
        AddLine("#80 = IFCSITE(" + Gid() + ", #2, 'Site', 'EPSG:" + std::to_string(FEpsg) + "'" +
                (FSiteElement >= 1 ? ", $, #25, #100, $, .ELEMENT., " : ", $, #25, $, $, .ELEMENT., ") +
                StepCompoundAngle(FBL[0]) + ", " + StepCompoundAngle(FBL[1]) + ", $, $, $);");
    else
        AddLine("#80 = IFCSITE(" + Gid() +
                (FSiteElement >= 1 ? ", #2, 'Site', $, $, #25, #100, $, .ELEMENT., $, $, $, $, $);"
                                   : ", #2, 'Site', $, $, #25, $, $, .ELEMENT., $, $, $, $, $);"));
    if (FHasElement) {
        for (const std::string& l : {std::string("#31 = IFCLOCALPLACEMENT(#25, #32);"),
                                     std::string("#32 = IFCAXIS2PLACEMENT3D(#33, #34, #35);"),
                                     "#33 = " + zero, std::string("#34 = IFCDIRECTION((0., 0., 1.));"),
                                     std::string("#35 = IFCDIRECTION((1., 0., 0.));"),
                                     std::string("#36 = IFCLOCALPLACEMENT(#31, #37);"),
                                     std::string("#37 = IFCAXIS2PLACEMENT3D(#38, #39, #40);"),
                                     "#38 = " + zero, std::string("#39 = IFCDIRECTION((0., 0., 1.));"),
                                     std::string("#40 = IFCDIRECTION((1., 0., 0.));")})
            AddLine(l);
        AddLine("#85 = IFCBUILDING(" + Gid() + ", #2, '" + StepEncode(FBuildingName) +
                "', $, $, #31, $, $, .ELEMENT., 0., $, $);");
        AddLine("#90 = IFCBUILDINGSTOREY(" + Gid() + ", #2, '" + StepEncode(FBuildingStoreyName[0]) +
                "', $, $, #36, $, $, .ELEMENT., 0.);");
        FRelAggregates.push_back("IFCRELAGGREGATES(" + Gid() + ", #2, 'Building->Storey', $, #85, (#90));");
        FRelAggregates.push_back("IFCRELAGGREGATES(" + Gid() + ", #2, 'Site->Building',   $, #80, (#85));");
    }
    FRelAggregates.push_back("IFCRELAGGREGATES(" + Gid() + ", #2, 'Project->Site',    $, #1,  (#80));");
    AddLine("");
    for (const std::string& r : FRelAggregates)
        AddWithNumber(r);
    AddLine("ENDSEC;");
    AddLine("");
    AddLine("END-ISO-10303-21;");
}

std::string TIaiIfcFile::FinishToText() {
    std::string text;
    try {
        Finish();
        text = std::move(FOut);
    } catch (...) {
        Clear();
        throw;
    }
    Clear();
    return text;
}

void TIaiIfcFile::SaveToFile(const std::string& fileName) {
    const std::string text = FinishToText();
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t dot = fileName.find_last_of('.');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    std::string ext = hasExt ? fileName.substr(dot) : std::string();
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    if (ext != ".ifczip") {
        win::SaveFileSafely(fileName, text);
        return;
    }
    const std::string stem = fileName.substr(0, dot);
    const std::string base = stem.substr(slash == std::string::npos ? 0 : slash + 1);
    TZipFile zip;
    zip.Open(stem + ".IfcZip", zmWrite);
    zip.Add(text, base + ".ifc", 8);
    zip.Close();
}

} // namespace kel
