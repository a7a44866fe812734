// The DWG encoder of releases AC1014 to AC1032. A file of AC1014 or AC1015
// is laid out as
//   file header (section locators, CRC, sentinel)
//   header variables (sentinel, size, bit data, CRC, sentinel)
//   classes (sentinel, size, the classes, CRC, sentinel)
//   objects, each: modular-short size, bit data, CRC
//   object map: pages of handle and location deltas, each with its CRC
// From AC1018 the same sections are pages of the paged container
// (DwgPages.h). Objects are bit streams: the data part, then the handle
// references from the position the object's bit size names (from AC1021
// the data part ends in its texts' string stream). Handles are given in
// order: control objects and dictionaries, table records, block records
// with their BLOCK and ENDBLK entities, then the entities of every block;
// the objects are written in handle order.
#include "platform/dwgfile/DwgFile.h"
#include "platform/dwgfile/DwgFormat.h"

#include "platform/dwgfile/DwgPages.h"

#include "platform/sys/Codec.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

namespace kel::dwgfile {
namespace {

constexpr double kPi = 3.14159265358979323846;

const std::array<uint16_t, 256>& CrcTable() {
    static const std::array<uint16_t, 256> t = [] {
        std::array<uint16_t, 256> r{};
        for (unsigned i = 0; i < 256; ++i) {
            unsigned c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
            r[i] = uint16_t(c);
        }
        return r;
    }();
    return t;
}

// ---- the bit stream

class TBits {
public:
    std::vector<uint8_t> buf;
    size_t bit = 0;
    // Before AC1015 thickness and extrusion are always written whole.
    bool whole = false;
    // Where the object's size in bits is kept (before AC1015 after the
    // common data's first fields, later right after the type).
    size_t sizeAt = 0;
    void SizeHere() {
        sizeAt = bit;
        RL(0);
    }

    void Bit(bool v) {
        if (bit % 8 == 0)
            buf.push_back(0);
        if (v)
            buf.back() |= uint8_t(0x80 >> (bit % 8));
        ++bit;
    }
    // The low n bits of v (n up to 64), the highest first: as many at a
    // time as the last byte has room for.
    void Bits(uint64_t v, int n) {
        while (n > 0) {
            const int used = int(bit % 8);
            if (used == 0)
                buf.push_back(0);
            const int take = std::min(8 - used, n);
            const unsigned part = unsigned(v >> (n - take)) & ((1u << take) - 1);
            buf.back() |= uint8_t(part << (8 - used - take));
            bit += size_t(take);
            n -= take;
        }
    }
    void B(bool v) { Bit(v); }
    void BB(unsigned v) { Bits(v & 3, 2); }
    void RC(uint8_t v) { Bits(v, 8); }
    void RS(uint16_t v) {
        RC(uint8_t(v));
        RC(uint8_t(v >> 8));
    }
    void RL(uint32_t v) {
        RS(uint16_t(v));
        RS(uint16_t(v >> 16));
    }
    void RD(double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i)
            RC(uint8_t(u >> (8 * i)));
    }
    void BS(int v) {
        const uint16_t u = uint16_t(v);
        if (u == 0) {
            BB(2);
        } else if (u == 256) {
            BB(3);
        } else if (u < 256) {
            BB(1);
            RC(uint8_t(u));
        } else {
            BB(0);
            RS(u);
        }
    }
    void BL(uint32_t v) {
        if (v == 0) {
            BB(2);
        } else if (v < 256) {
            BB(1);
            RC(uint8_t(v));
        } else {
            BB(0);
            RL(v);
        }
    }
    void BD(double v) {
        if (v == 0 && !std::signbit(v)) {
            BB(2);
        } else if (v == 1) {
            BB(1);
        } else {
            BB(0);
            RD(v);
        }
    }
    void DD(double v, double def) {
        if (std::memcmp(&v, &def, 8) == 0) {
            BB(0);
        } else {
            BB(3);
            RD(v);
        }
    }
    void BD3(const double* p) {
        BD(p[0]);
        BD(p[1]);
        BD(p[2]);
    }
    void RD2(double x, double y) {
        RD(x);
        RD(y);
    }
    // Extrusion: one bit for (0, 0, 1).
    void BE(const double* n) {
        if (whole) {
            BD3(n);
            return;
        }
        if (n[0] == 0 && n[1] == 0 && n[2] == 1) {
            B(1);
            return;
        }
        B(0);
        BD3(n);
    }
    void BT(double t) {
        if (whole) {
            BD(t);
            return;
        }
        if (t == 0) {
            B(1);
            return;
        }
        B(0);
        BD(t);
    }
    // Text: length and bytes of the code page; the length is 16 bits.
    void T(const std::string& bytes) {
        if (bytes.size() > 0xFFFF)
            throw EKelError("DWG: 文字列が長すぎます (" + std::to_string(bytes.size()) + " バイト)");
        BS(int(bytes.size()));
        for (const char c : bytes)
            RC(uint8_t(c));
    }
    // A text of the drawing (UTF-8): before AC1021 in code page 932 here;
    // from it in UTF-16 (length in units, then the units) in the string
    // stream when one is given.
    TBits* strings = nullptr;
    void TV(const std::string& utf8) {
        if (!strings) {
            T(Cp932Text(utf8));
            return;
        }
        const std::u16string u = Utf8ToUtf16(utf8);
        if (u.size() > 0xFFFF)
            throw EKelError("DWG: 文字列が長すぎます (" + std::to_string(u.size()) + " 文字)");
        strings->BS(int(u.size()));
        for (const char16_t c : u)
            strings->RS(uint16_t(c));
    }
    // A handle of a header variable: from AC1021 in the handle stream when
    // one is given.
    TBits* handles = nullptr;
    void HV(int code, uint64_t value) { (handles ? *handles : *this).H(code, value); }
    void Append(const TBits& o) {
        for (size_t i = 0; i < o.bit; ++i)
            Bit((o.buf[i / 8] >> (7 - i % 8)) & 1);
    }
    // The end of a data part with a string stream: the strings, their size
    // in bits (a high word first when it needs more than 15 bits) and a bit
    // saying whether there are any.
    void EndStrings(const TBits& s) {
        if (s.bit == 0) {
            B(0);
            return;
        }
        Append(s);
        if (s.bit < 0x8000) {
            RS(uint16_t(s.bit));
        } else {
            RS(uint16_t(s.bit >> 15));
            RS(uint16_t((s.bit & 0x7FFF) | 0x8000));
        }
        B(1);
    }
    // A handle reference: code, byte count, the value big-endian.
    void H(int code, uint64_t value) {
        int n = 0;
        for (uint64_t v = value; v; v >>= 8)
            ++n;
        Bits(uint64_t(code), 4);
        Bits(uint64_t(n), 4);
        for (int i = n - 1; i >= 0; --i)
            RC(uint8_t(value >> (8 * i)));
    }
    void PatchRL(size_t at, uint32_t v) {
        for (int i = 0; i < 32; ++i) {
            const size_t b = at + size_t(i);
            const int byteIndex = i / 8;
            const int bitInByte = 7 - i % 8;
            const bool on = (v >> (8 * byteIndex + bitInByte)) & 1;
            uint8_t& cell = buf[b / 8];
            const uint8_t mask = uint8_t(0x80 >> (b % 8));
            cell = on ? uint8_t(cell | mask) : uint8_t(cell & ~mask);
        }
    }
};

void PutRaw(std::string& out, const void* p, size_t n) {
    out.append(static_cast<const char*>(p), n);
}
void PutRS(std::string& out, uint16_t v) {
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    PutRaw(out, b, 2);
}
void PutRL(std::string& out, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    PutRaw(out, b, 4);
}
uint16_t Crc(const std::string& s, size_t from, size_t to, uint16_t seed) {
    return DwgCrc(reinterpret_cast<const uint8_t*>(s.data()) + from, to - from, seed);
}
// Modular char: 7 bits a byte, low first; signed with the sign in bit 6 of the last.
void PutMC(std::string& out, int64_t v, bool isSigned) {
    uint64_t u = uint64_t(isSigned && v < 0 ? -v : v);
    for (;;) {
        const bool more = isSigned ? u >= 0x40 : u >= 0x80;
        uint8_t b = uint8_t(u & 0x7F);
        u >>= 7;
        if (more) {
            out += char(b | 0x80);
            continue;
        }
        if (isSigned && v < 0)
            b |= 0x40;
        out += char(b);
        return;
    }
}

// Handle reference codes.
constexpr int kSoftOwner = 2, kHardOwner = 3, kSoftPtr = 4, kHardPtr = 5;

// Object type numbers.
enum : int {
    kText = 1,
    kBlock = 4,
    kEndblk = 5,
    kSeqend = 6,
    kInsert = 7,
    kVertex3d = 11,
    kVertexPface = 13,
    kVertexPfaceFace = 14,
    kPolyline3d = 16,
    kArc = 17,
    kCircle = 18,
    kLine = 19,
    kPoint = 27,
    kFace3d = 28,
    kPolylinePface = 29,
    kSolid = 31,
    kEllipse = 35,
    kRay = 40,
    kXline = 41,
    kDictionary = 42,
    kBlockControl = 48,
    kBlockHeader = 49,
    kLayerControl = 50,
    kLayer = 51,
    kStyleControl = 52,
    kStyle = 53,
    kLtypeControl = 56,
    kLtype = 57,
    kViewControl = 60,
    kUcsControl = 62,
    kVportControl = 64,
    kAppidControl = 66,
    kAppid = 67,
    kDimLinear = 21,
    kDimAligned = 22,
    kDimstyleControl = 68,
    kDimstyle = 69,
    kVpEntHdrControl = 70,
    kLwpolyline = 77,
    kHatch = 78,
    // The classes of the class section, by their numbers.
    kClassDictionaryVar = 500,
    kClassImage = 501,
    kClassImageDef = 502,
    kClassImageDefReactor = 503,
    // Before AC1015 light polylines and hatches are classes too.
    kClassLwpolyline = 504,
    kClassHatch = 505,
};

std::string Upper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

double Num(const std::string& s) {
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc())
        throw EKelError("DWG: 数値が不正です: " + s);
    return v;
}

} // namespace

std::string TGroup::Text() const {
    if (!numeric)
        return value;
    char b[32];
    return std::string(b, std::to_chars(b, b + sizeof b, number).ptr);
}

double TGroup::Number() const {
    return numeric ? number : Num(value);
}

std::string Cp932Text(const std::string& utf8) {
    bool lossy = false;
    AnsiString a = ToAnsi(utf8, &lossy);
    if (!lossy)
        return std::string(a.view());
    std::string r;
    for (size_t i = 0; i < utf8.size();) {
        const size_t s = i;
        const char32_t cp = NextUtf8CodePoint(utf8, i);
        bool l = false;
        AnsiString c = ToAnsi(utf8.substr(s, i - s), &l);
        if (!l) {
            r += c.view();
        } else {
            char b[16];
            std::snprintf(b, sizeof b, "\\U+%04X", unsigned(cp));
            r += b;
        }
    }
    return r;
}

namespace {

// The index a line weight is stored as: the standard weights 0-23, 29 by
// layer, 30 by block, 31 default.
uint8_t WeightIndex(int16_t w) {
    static const int16_t kWeights[24] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                         53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
    if (w == -1)
        return 29;
    if (w == -2)
        return 30;
    if (w < 0)
        return 31;
    int best = 0;
    for (int i = 0; i < 24; ++i)
        if (std::abs(kWeights[i] - w) < std::abs(kWeights[best] - w))
            best = i;
    return uint8_t(best);
}

// The colour index of a colour number (a direct colour by its nearest grey
// or primary: release AC1015 stores indices only).
int ColorIndex(uint32_t c) {
    if (c <= 256)
        return int(c);
    const int r = int(c & 0xFF), g = int((c >> 8) & 0xFF), b = int((c >> 16) & 0xFF);
    struct TBase {
        int index, r, g, b;
    };
    static const TBase kBase[] = {{1, 255, 0, 0},     {2, 255, 255, 0},   {3, 0, 255, 0},
                                  {4, 0, 255, 255},   {5, 0, 0, 255},     {6, 255, 0, 255},
                                  {7, 255, 255, 255}, {8, 128, 128, 128}, {9, 192, 192, 192},
                                  {250, 51, 51, 51},  {251, 91, 91, 91}};
    int best = 7;
    long bestD = -1;
    for (const auto& k : kBase) {
        const long d = long(k.r - r) * (k.r - r) + long(k.g - g) * (k.g - g) + long(k.b - b) * (k.b - b);
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = k.index;
        }
    }
    return best;
}

// The RGB value of a direct colour as the format keeps it (red high).
uint32_t TrueRgb(uint32_t c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// The groups of an entity read in order.
class TGroups {
public:
    explicit TGroups(const TEntity& e) : e_(e) {}
    const TGroup* Find(int code) const {
        for (const auto& g : e_.body)
            if (g.code == code)
                return &g;
        return nullptr;
    }
    double D(int code, double def = 0) const {
        const TGroup* g = Find(code);
        return g ? g->Number() : def;
    }
    int I(int code, int def = 0) const { return int(D(code, def)); }
    std::string S(int code) const {
        const TGroup* g = Find(code);
        return g ? g->Text() : std::string();
    }
    void P(int code, double* p, double dz = 0) const {
        p[0] = D(code);
        p[1] = D(code + 10);
        p[2] = D(code + 20, dz);
    }
    void Normal(double* n) const {
        n[0] = D(210);
        n[1] = D(220);
        n[2] = D(230, 1);
        if (!Find(210) && !Find(220) && !Find(230))
            n[2] = 1;
    }

private:
    const TEntity& e_;
};

double Rad(double deg) {
    return deg * kPi / 180;
}

struct TObj {
    uint64_t handle;
    std::string bytes; // size, data, CRC
};

class TWriter {
public:
    TWriter(const TDrawing& d, int release) : d_(d), rel_(release) {}

    std::string Write() {
        CompleteTables();
        TakeHandles();
        WriteObjects();
        return Assemble();
    }

private:
    struct TNamedHandle {
        std::string name;
        uint64_t handle;
    };
    struct TBlockOut {
        std::string name;
        const std::vector<TEntity>* entities = nullptr;
        const double* base = nullptr;
        uint64_t record = 0, block = 0, endblk = 0;
        std::vector<uint64_t> handles; // of the entities, in order
    };

    const TDrawing& d_;
    const int rel_; // the number of the release: 1015, 1018, 1024, 1027, 1032
    std::vector<TLayer> layers_;
    std::vector<TLType> ltypes_;
    std::vector<TStyle> styles_;
    std::vector<TDimStyle> dimStyles_;
    std::vector<TNamedHandle> layerH_, ltypeH_, styleH_, dimStyleH_;
    std::vector<TBlockOut> blocks_;
    std::map<std::string, size_t> blockIndex_; // upper-case name
    uint64_t next_ = 1;
    uint64_t hBlockCtl_ = 0, hLayerCtl_ = 0, hStyleCtl_ = 0, hLtypeCtl_ = 0, hViewCtl_ = 0, hUcsCtl_ = 0,
             hVportCtl_ = 0, hAppidCtl_ = 0, hDimstyleCtl_ = 0, hVpEntCtl_ = 0, hNod_ = 0, hGroupDict_ = 0,
             hMlineDict_ = 0, hLayoutDict_ = 0, hAppidAcad_ = 0, hByLayer_ = 0, hByBlock_ = 0,
             hContinuous_ = 0;
    std::vector<TObj> objects_;
    struct TImageObjects {
        uint64_t def = 0, reactor = 0;
    };
    std::map<const TEntity*, TImageObjects> images_;
    std::vector<uint64_t> imageDefs_; // in the order of the images
    uint64_t hImageDict_ = 0;
    double zero3_[3] = {0, 0, 0};

    // ---- tables: entries the entities use but nobody defined are added

    void NeedLayer(const std::string& n) { dwgfile::NeedLayer(layers_, n); }
    void NeedLType(const std::string& n) { dwgfile::NeedLType(ltypes_, n); }
    void NeedStyle(const std::string& n) { dwgfile::NeedStyle(styles_, n); }
    void NeedDimStyle(const std::string& n) {
        for (const auto& s : dimStyles_)
            if (Upper(s.name) == Upper(n))
                return;
        TDimStyle s;
        s.name = n;
        dimStyles_.push_back(s);
    }
    void NeedFor(const TEntity& e) {
        NeedLayer(e.layer);
        NeedLType(e.ltype);
        if (e.type == "TEXT")
            NeedStyle(e.textStyle);
        if (e.type == "DIMENSION")
            NeedDimStyle(TGroups(e).S(3).empty() ? "Standard" : TGroups(e).S(3));
        for (const auto& c : e.children)
            NeedFor(c);
    }
    void CompleteTables() {
        layers_ = d_.layers;
        ltypes_ = d_.ltypes;
        styles_ = d_.styles;
        dimStyles_ = d_.dimStyles;
        NeedLayer("0");
        NeedStyle("Standard");
        NeedDimStyle("Standard");
        for (const auto& e : d_.model)
            NeedFor(e);
        for (const auto& b : d_.blocks)
            for (const auto& e : b.entities)
                NeedFor(e);
        for (const auto& l : layers_)
            NeedLType(l.ltype);
        for (const auto& s : dimStyles_)
            NeedStyle(s.textStyle);
    }

    // ---- handles

    uint64_t New() { return next_++; }
    static uint64_t Find(const std::vector<TNamedHandle>& v, const std::string& name) {
        const std::string u = Upper(name);
        for (const auto& e : v)
            if (Upper(e.name) == u)
                return e.handle;
        return 0;
    }
    uint64_t LtypeHandle(const std::string& n) const {
        const std::string u = Upper(n);
        if (u == "BYLAYER")
            return hByLayer_;
        if (u == "BYBLOCK")
            return hByBlock_;
        if (u == "CONTINUOUS")
            return hContinuous_;
        return Find(ltypeH_, n);
    }
    void TakeHandles() {
        hBlockCtl_ = New();
        hLayerCtl_ = New();
        hStyleCtl_ = New();
        hLtypeCtl_ = New();
        hViewCtl_ = New();
        hUcsCtl_ = New();
        hVportCtl_ = New();
        hAppidCtl_ = New();
        hDimstyleCtl_ = New();
        hVpEntCtl_ = New();
        hNod_ = New();
        hGroupDict_ = New();
        hMlineDict_ = New();
        hLayoutDict_ = New();
        hAppidAcad_ = New();
        hByBlock_ = New();
        hByLayer_ = New();
        hContinuous_ = New();
        for (const auto& t : ltypes_)
            ltypeH_.push_back({t.name, New()});
        for (const auto& l : layers_)
            layerH_.push_back({l.name, New()});
        for (const auto& s : styles_)
            styleH_.push_back({s.name, New()});
        for (const auto& s : dimStyles_)
            dimStyleH_.push_back({s.name, New()});
        static const std::string kModel = "*Model_Space", kPaper = "*Paper_Space";
        blocks_.push_back({kModel, &d_.model, zero3_, 0, 0, 0, {}});
        blocks_.push_back({kPaper, nullptr, zero3_, 0, 0, 0, {}});
        for (const auto& b : d_.blocks)
            blocks_.push_back({b.name, &b.entities, b.base, 0, 0, 0, {}});
        for (size_t i = 0; i < blocks_.size(); ++i) {
            auto& b = blocks_[i];
            blockIndex_[Upper(b.name)] = i;
            b.record = New();
            b.block = New();
            b.endblk = New();
        }
        for (auto& b : blocks_) {
            if (!b.entities)
                continue;
            for (const auto& e : *b.entities) {
                b.handles.push_back(next_);
                next_ += 1 + e.children.size() + (e.children.empty() ? 0 : 1);
            }
        }
        // Each image has its definition and the definition's reactor.
        for (const auto& b : blocks_)
            if (b.entities)
                for (const auto& e : *b.entities)
                    if (e.type == "IMAGE") {
                        if (!hImageDict_)
                            hImageDict_ = New();
                        TImageObjects& o = images_[&e];
                        o.def = New();
                        o.reactor = New();
                        imageDefs_.push_back(o.def);
                    }
    }

    // ---- objects

    // One object: data writes the data part after the common header, refs
    // the handle references.
    // Before AC1015 the size in bits follows the first fields of the
    // common data (ObjStart, Entity); from AC1021 the texts are in a string
    // stream closing the data, which the size counts.
    void Object(uint64_t handle, int type, const std::function<void(TBits&)>& data,
                const std::function<void(TBits&)>& refs) {
        if (R2010()) {
            ObjectR2010(handle, type, data, refs);
            return;
        }
        if (!R2000())
            type = type == kLwpolyline ? kClassLwpolyline : type == kHatch ? kClassHatch : type;
        TBits b, strings;
        b.whole = !R2000();
        if (R2007())
            b.strings = &strings;
        b.BS(type);
        if (R2000())
            b.SizeHere();
        b.H(0, handle);
        b.BS(0); // no extended data
        data(b);
        if (R2007())
            b.EndStrings(strings);
        b.PatchRL(b.sizeAt, uint32_t(b.bit));
        refs(b);
        TObj o;
        o.handle = handle;
        std::string& s = o.bytes;
        const size_t n = b.buf.size();
        // Modular short: 15 bits a word.
        if (n < 0x8000) {
            PutRS(s, uint16_t(n));
        } else {
            PutRS(s, uint16_t((n & 0x7FFF) | 0x8000));
            PutRS(s, uint16_t(n >> 15));
        }
        PutRaw(s, b.buf.data(), n);
        PutRS(s, Crc(s, 0, s.size(), 0xC0C1));
        objects_.push_back(std::move(o));
    }
    // From AC1024: the object's size, the size of its handle stream, the
    // type in two to ten bits, the data part ending in the string stream,
    // then the handle stream.
    void ObjectR2010(uint64_t handle, int type, const std::function<void(TBits&)>& data,
                     const std::function<void(TBits&)>& refs) {
        TBits b, strings, handles;
        b.strings = &strings;
        if (type < 0x100) {
            b.BB(0);
            b.RC(uint8_t(type));
        } else if (type >= 0x1F0 && type < 0x2F0) {
            b.BB(1);
            b.RC(uint8_t(type - 0x1F0));
        } else {
            b.BB(2);
            b.RS(uint16_t(type));
        }
        b.H(0, handle);
        b.BS(0); // no extended data
        data(b);
        b.EndStrings(strings);
        const size_t dataBits = b.bit;
        refs(handles);
        b.Append(handles);
        const size_t n = b.buf.size();
        TObj o;
        o.handle = handle;
        std::string& s = o.bytes;
        if (n < 0x8000) {
            PutRS(s, uint16_t(n));
        } else {
            PutRS(s, uint16_t((n & 0x7FFF) | 0x8000));
            PutRS(s, uint16_t(n >> 15));
        }
        PutMC(s, int64_t(n * 8 - dataBits), false);
        PutRaw(s, b.buf.data(), n);
        PutRS(s, Crc(s, 0, s.size(), 0xC0C1));
        objects_.push_back(std::move(o));
    }
    // The object part common to non-entities: no reactors.
    // From AC1018 a bit says the extension dictionary is missing, and then
    // its null handle is left out; from AC1027 another that there is no
    // binary data.
    bool R2000() const { return rel_ >= 1015; }
    bool R2004() const { return rel_ >= 1018; }
    bool R2007() const { return rel_ >= 1021; }
    bool R2010() const { return rel_ >= 1024; }
    bool R2013() const { return rel_ >= 1027; }
    void Reactors(TBits& b, uint32_t count) const {
        b.BL(count);
        if (R2004())
            b.B(1); // no extension dictionary
        if (R2013())
            b.B(0);
    }
    void NoXdic(TBits& b) const {
        if (!R2004())
            b.H(kHardOwner, 0); // no extension dictionary
    }
    void ObjStart(TBits& b, uint32_t reactors = 0) const {
        if (!R2000())
            b.SizeHere();
        Reactors(b, reactors);
    }
    void ObjRefs(TBits& b, uint64_t owner) const {
        b.H(kSoftPtr, owner);
        NoXdic(b);
    }
    // A colour of a table record or a header variable: the index, and from
    // AC1018 the colour value (its kind in the high byte) and no names.
    void Cmc(TBits& b, uint32_t c) const {
        const int index = ColorIndex(c);
        b.BS(index);
        if (!R2004())
            return;
        if (c > 256)
            b.BL(0xC2000000u | TrueRgb(c));
        else
            b.BL(c == 256 ? 0xC0000000u : c == 0 ? 0xC1000000u : 0xC3000000u | c);
        b.RC(0);
    }
    void Control(uint64_t h, int type, const std::vector<uint64_t>& entries,
                 const std::vector<uint64_t>& extra = {}) {
        Object(
            h, type,
            [&](TBits& b) {
                ObjStart(b);
                b.BS(int(entries.size()));
                if (type == kDimstyleControl && R2000())
                    b.RC(0); // no further owned handles
            },
            [&](TBits& b) {
                ObjRefs(b, 0);
                for (uint64_t e : entries)
                    b.H(kSoftOwner, e);
                for (uint64_t e : extra)
                    b.H(kHardOwner, e);
            });
    }
    void Dictionary(uint64_t h, uint64_t owner, const std::vector<TNamedHandle>& items) {
        Object(
            h, kDictionary,
            [&](TBits& b) {
                ObjStart(b);
                b.BL(uint32_t(items.size()));
                if (R2000())
                    b.BS(1); // cloning: keep existing
                b.RC(0);
                for (const auto& i : items)
                    b.TV(i.name);
            },
            [&](TBits& b) {
                ObjRefs(b, owner);
                for (const auto& i : items)
                    b.H(kSoftOwner, i.handle);
            });
    }
    void EntryStart(TBits& b, const std::string& name, int flags = 0) const {
        ObjStart(b);
        b.TV(name);
        // From AC1021 every record is marked referenced, as the CAD program
        // marks them: readers take an unmarked one as having an xref index.
        b.B(R2007() ? 1 : flags & 64);
        if (rel_ < 1021)
            b.BS(0); // xref index (gone from AC1021)
        b.B(0);      // not xref-dependent
    }
    void EntryRefs(TBits& b, uint64_t control) const {
        ObjRefs(b, control);
        b.H(kHardPtr, 0); // no xref block
    }

    void WriteTables() {
        std::vector<uint64_t> h;
        for (const auto& t : ltypeH_)
            h.push_back(t.handle);
        std::vector<uint64_t> ltypeEntries = h;
        ltypeEntries.insert(ltypeEntries.begin(), hContinuous_);
        Control(hLtypeCtl_, kLtypeControl, ltypeEntries, {hByLayer_, hByBlock_});
        h.clear();
        for (const auto& l : layerH_)
            h.push_back(l.handle);
        Control(hLayerCtl_, kLayerControl, h);
        h.clear();
        for (const auto& s : styleH_)
            h.push_back(s.handle);
        Control(hStyleCtl_, kStyleControl, h);
        Control(hViewCtl_, kViewControl, {});
        Control(hUcsCtl_, kUcsControl, {});
        Control(hVportCtl_, kVportControl, {});
        Control(hAppidCtl_, kAppidControl, {hAppidAcad_});
        h.clear();
        for (const auto& s : dimStyleH_)
            h.push_back(s.handle);
        Control(hDimstyleCtl_, kDimstyleControl, h);
        if (!R2004())
            Control(hVpEntCtl_, kVpEntHdrControl, {}); // gone from AC1018
        h.clear();
        for (size_t i = 2; i < blocks_.size(); ++i)
            h.push_back(blocks_[i].record);
        Control(hBlockCtl_, kBlockControl, h, {blocks_[0].record, blocks_[1].record});
        std::vector<TNamedHandle> nod{
            {"ACAD_GROUP", hGroupDict_}, {"ACAD_MLINESTYLE", hMlineDict_}, {"ACAD_LAYOUT", hLayoutDict_}};
        if (hImageDict_) {
            nod.push_back({"ACAD_IMAGE_DICT", hImageDict_});
            std::vector<TNamedHandle> defs;
            for (const uint64_t def : imageDefs_)
                defs.push_back({"IMAGE" + std::to_string(defs.size() + 1), def});
            Dictionary(hImageDict_, hNod_, defs);
        }
        Dictionary(hNod_, 0, nod);
        Dictionary(hGroupDict_, hNod_, {});
        Dictionary(hMlineDict_, hNod_, {});
        Dictionary(hLayoutDict_, hNod_, {});
        Object(
            hAppidAcad_, kAppid,
            [&](TBits& b) {
                EntryStart(b, "ACAD");
                b.RC(0);
            },
            [&](TBits& b) { EntryRefs(b, hAppidCtl_); });
        Ltype(hByBlock_, {"ByBlock", "", {}});
        Ltype(hByLayer_, {"ByLayer", "", {}});
        Ltype(hContinuous_, {"Continuous", "Solid line", {}});
        for (size_t i = 0; i < ltypes_.size(); ++i)
            Ltype(ltypeH_[i].handle, ltypes_[i]);
        for (size_t i = 0; i < layers_.size(); ++i)
            Layer(layerH_[i].handle, layers_[i]);
        for (size_t i = 0; i < styles_.size(); ++i)
            Style(styleH_[i].handle, styles_[i]);
        for (size_t i = 0; i < dimStyles_.size(); ++i)
            DimStyleRecord(dimStyleH_[i].handle, dimStyles_[i]);
    }
    uint64_t BlockRecord(const std::string& name) const {
        const auto it = blockIndex_.find(Upper(name));
        return it == blockIndex_.end() ? 0 : blocks_[it->second].record;
    }
    // The dimension variables in the order of the header and of a style
    // record: DIMPOST to DIMATFIT.
    // Before AC1015 the switches and counts come first, as bits, bytes and
    // shorts (the header's text style after them: style), the arrows by
    // their block names.
    void DimVarsR14(TBits& b, const TDimStyle& s, const uint64_t* style) const {
        for (int k = 0; k < 11; ++k)
            b.B(k == 7 || (k == 8 && (!s.arrow1.empty() || !s.arrow2.empty()))); // DIMTOFL, DIMSAH
        b.RC(2);                                                                 // DIMALTD
        b.RC(8);                                                                 // DIMZIN
        b.B(0);                                                                  // DIMSD1
        b.B(0);                                                                  // DIMSD2
        b.RC(1);                                                                 // DIMTOLJ
        b.RC(0);                                                                 // DIMJUST
        b.RC(3);                                                                 // DIMFIT
        b.B(0);                                                                  // DIMUPT
        b.RC(0);                                                                 // DIMTZIN
        b.RC(0);                                                                 // DIMALTZ
        b.RC(0);                                                                 // DIMALTTZ
        b.RC(1);                                                                 // DIMTAD
        b.BS(2);                                                                 // DIMUNIT
        b.BS(0);                                                                 // DIMAUNIT
        b.BS(2);                                                                 // DIMDEC
        b.BS(2);                                                                 // DIMTDEC
        b.BS(2);                                                                 // DIMALTU
        b.BS(2);                                                                 // DIMALTTD
        if (style)
            b.H(kHardPtr, *style); // DIMTXSTY
        const double values[] = {s.scale > 0 ? s.scale : 1,
                                 s.arrowSize,
                                 s.offset,
                                 3.75,
                                 s.extension,
                                 0,
                                 0,
                                 0,
                                 0,
                                 s.textHeight,
                                 s.arrowSize,
                                 0,
                                 25.4,
                                 1,
                                 0,
                                 1,
                                 s.offset};
        for (const double v : values) // DIMSCALE to DIMTM, DIMTXT to DIMGAP
            b.BD(v);
        b.TV(""); // DIMPOST
        b.TV(""); // DIMAPOST
        b.TV(""); // DIMBLK
        b.TV(s.arrow1);
        b.TV(s.arrow2);
        for (int k = 0; k < 3; ++k)
            Cmc(b, 0); // DIMCLRD, DIMCLRE, DIMCLRT
    }
    void DimVars(TBits& b, const TDimStyle& s) const {
        b.TV("");                        // DIMPOST
        b.TV("");                        // DIMAPOST
        b.BD(s.scale > 0 ? s.scale : 1); // DIMSCALE
        b.BD(s.arrowSize);               // DIMASZ
        b.BD(s.offset);                  // DIMEXO
        b.BD(3.75);                      // DIMDLI
        b.BD(s.extension);               // DIMEXE
        b.BD(0);                         // DIMRND
        b.BD(0);                         // DIMDLE
        b.BD(0);                         // DIMTP
        b.BD(0);                         // DIMTM
        if (rel_ >= 1021) {
            b.BD(1);       // DIMFXL
            b.BD(kPi / 4); // DIMJOGANG
            b.BS(0);       // DIMTFILL
            Cmc(b, 0);     // DIMTFILLCLR
        }
        b.B(0);  // DIMTOL
        b.B(0);  // DIMLIM
        b.B(0);  // DIMTIH
        b.B(0);  // DIMTOH
        b.B(0);  // DIMSE1
        b.B(0);  // DIMSE2
        b.BS(1); // DIMTAD
        b.BS(8); // DIMZIN
        b.BS(0); // DIMAZIN
        if (rel_ >= 1021)
            b.BS(0);                                 // DIMARCSYM
        b.BD(s.textHeight);                          // DIMTXT
        b.BD(s.arrowSize);                           // DIMCEN
        b.BD(0);                                     // DIMTSZ
        b.BD(25.4);                                  // DIMALTF
        b.BD(1);                                     // DIMLFAC
        b.BD(0);                                     // DIMTVP
        b.BD(1);                                     // DIMTFAC
        b.BD(s.offset);                              // DIMGAP
        b.BD(0);                                     // DIMALTRND
        b.B(0);                                      // DIMALT
        b.BS(2);                                     // DIMALTD
        b.B(1);                                      // DIMTOFL
        b.B(!s.arrow1.empty() || !s.arrow2.empty()); // DIMSAH
        b.B(0);                                      // DIMTIX
        b.B(0);                                      // DIMSOXD
        Cmc(b, 0);                                   // DIMCLRD
        Cmc(b, 0);                                   // DIMCLRE
        Cmc(b, 0);                                   // DIMCLRT
        b.BS(0);                                     // DIMADEC
        b.BS(2);                                     // DIMDEC
        b.BS(2);                                     // DIMTDEC
        b.BS(2);                                     // DIMALTU
        b.BS(2);                                     // DIMALTTD
        b.BS(0);                                     // DIMAUNIT
        b.BS(0);                                     // DIMFRAC
        b.BS(2);                                     // DIMLUNIT
        b.BS('.');                                   // DIMDSEP
        b.BS(0);                                     // DIMTMOVE
        b.BS(0);                                     // DIMJUST
        b.B(0);                                      // DIMSD1
        b.B(0);                                      // DIMSD2
        b.BS(1);                                     // DIMTOLJ
        b.BS(0);                                     // DIMTZIN
        b.BS(0);                                     // DIMALTZ
        b.BS(0);                                     // DIMALTTZ
        b.B(0);                                      // DIMUPT
        b.BS(3);                                     // DIMATFIT
        if (rel_ >= 1021)
            b.B(0); // DIMFXLON
        if (R2010()) {
            b.B(0);    // DIMTXTDIRECTION
            b.BD(100); // DIMALTMZF
            b.TV("");  // DIMALTMZS
            b.BD(100); // DIMMZF
            b.TV("");  // DIMMZS
        }
    }
    void DimStyleRecord(uint64_t h, const TDimStyle& s) {
        Object(
            h, kDimstyle,
            [&](TBits& b) {
                EntryStart(b, s.name);
                if (!R2000()) {
                    DimVarsR14(b, s, nullptr);
                    b.B(0);
                    return;
                }
                DimVars(b, s);
                b.BS(-2); // DIMLWD by block
                b.BS(-2); // DIMLWE
            },
            [&](TBits& b) {
                EntryRefs(b, hDimstyleCtl_);
                b.H(kHardPtr, Find(styleH_, s.textStyle));
                if (!R2000())
                    return;
                b.H(kHardPtr, 0); // DIMLDRBLK
                b.H(kHardPtr, 0); // DIMBLK
                b.H(kHardPtr, BlockRecord(s.arrow1));
                b.H(kHardPtr, BlockRecord(s.arrow2));
                if (rel_ >= 1021)
                    for (int k = 0; k < 3; ++k)
                        b.H(kHardPtr, 0); // DIMLTYPE, DIMLTEX1, DIMLTEX2
            });
    }
    void Ltype(uint64_t h, const TLType& t) {
        double total = 0;
        for (double l : t.lengths)
            total += std::fabs(l);
        Object(
            h, kLtype,
            [&](TBits& b) {
                EntryStart(b, t.name);
                b.TV(t.description);
                b.BD(total);
                b.RC('A');
                b.RC(uint8_t(std::min<size_t>(t.lengths.size(), 255)));
                for (size_t i = 0; i < t.lengths.size() && i < 255; ++i) {
                    b.BD(t.lengths[i]);
                    b.BS(0);
                    b.RD(0);
                    b.RD(0);
                    b.BD(1);
                    b.BD(0);
                    b.BS(0);
                }
                // The text area of the dashes: from AC1021 only with texts.
                if (rel_ < 1021)
                    for (int i = 0; i < 256; ++i)
                        b.RC(0);
            },
            [&](TBits& b) {
                EntryRefs(b, hLtypeCtl_);
                for (size_t i = 0; i < t.lengths.size() && i < 255; ++i)
                    b.H(kHardPtr, 0);
            });
    }
    void Layer(uint64_t h, const TLayer& l) {
        const uint64_t lt = LtypeHandle(l.ltype);
        Object(
            h, kLayer,
            [&](TBits& b) {
                EntryStart(b, l.name);
                if (R2000())
                    b.BS(16 | (31 << 5)); // plotted, default line weight
                else
                    b.Bits(0, 4); // not frozen, not frozen in new viewports, not locked
                const int c = std::max(1, ColorIndex(l.color) % 256 == 0 ? 7 : ColorIndex(l.color));
                b.BS(l.off ? -c : c);
                if (R2004()) {
                    b.BL(l.color > 256 ? 0xC2000000u | TrueRgb(l.color) : 0xC3000000u | uint32_t(c));
                    b.RC(0);
                }
            },
            [&](TBits& b) {
                EntryRefs(b, hLayerCtl_);
                if (R2000())
                    b.H(kHardPtr, 0); // plot style
                if (rel_ >= 1021)
                    b.H(kHardPtr, 0); // material
                b.H(kHardPtr, lt ? lt : hContinuous_);
                if (R2013())
                    b.H(kHardPtr, 0);
            });
    }
    void Style(uint64_t h, const TStyle& s) {
        Object(
            h, kStyle,
            [&](TBits& b) {
                EntryStart(b, s.name);
                b.B(0); // not vertical
                b.B(0); // not a shape file
                b.BD(s.height);
                b.BD(s.width > 0 ? s.width : 1);
                b.BD(s.oblique);
                b.RC(0);
                b.BD(s.height > 0 ? s.height : 2.5);
                b.TV(s.font);
                b.TV(s.bigFont);
            },
            [&](TBits& b) { EntryRefs(b, hStyleCtl_); });
    }

    void WriteBlocks() {
        for (const auto& b : blocks_) {
            const uint64_t first = b.handles.empty() ? 0 : b.handles.front();
            const uint64_t last = b.handles.empty() ? 0 : b.handles.back();
            const bool anonymous =
                !b.name.empty() && b.name[0] == '*' && &b != &blocks_[0] && &b != &blocks_[1];
            Object(
                b.record, kBlockHeader,
                [&](TBits& o) {
                    EntryStart(o, b.name, 0);
                    o.B(anonymous);
                    o.B(0); // no attributes
                    o.B(0); // not an xref
                    o.B(0); // not overlaid
                    if (R2000())
                        o.B(0); // loaded
                    if (R2004())
                        o.BL(uint32_t(b.handles.size())); // owned entities
                    o.BD3(b.base);
                    o.TV("");
                    if (!R2000())
                        return;
                    o.RC(0); // no insert counts
                    o.TV("");
                    o.BL(0); // no preview
                    if (rel_ >= 1021) {
                        o.BS(0); // insertion units
                        o.B(1);  // explodable
                        o.RC(0); // scaled freely
                    }
                },
                [&](TBits& o) {
                    EntryRefs(o, hBlockCtl_);
                    o.H(kHardOwner, b.block);
                    if (R2004()) {
                        for (const uint64_t e : b.handles)
                            o.H(kHardOwner, e);
                    } else {
                        o.H(kSoftPtr, first);
                        o.H(kSoftPtr, last);
                    }
                    o.H(kHardOwner, b.endblk);
                    if (R2000())
                        o.H(kHardPtr, 0); // layout
                });
            TEntity blockEntity;
            Entity(blockEntity, b.block, kBlock, b.record, 0, 0, [&](TBits& o) { o.TV(b.name); });
            TEntity endEntity;
            Entity(endEntity, b.endblk, kEndblk, b.record, 0, 0, [](TBits&) {});
        }
    }

    // An entity: the common data, the data of its kind, the common handles
    // (owner when not in model space, previous and next, layer, line type)
    // and those of its kind.
    void Entity(const TEntity& e, uint64_t h, int type, uint64_t owner, uint64_t prev, uint64_t next,
                const std::function<void(TBits&)>& data, const std::function<void(TBits&)>& refs = {}) {
        const bool model = owner == blocks_[0].record && type != kBlock && type != kEndblk;
        const std::string lu = Upper(e.ltype);
        const int ltFlags = lu == "BYLAYER" ? 0 : lu == "BYBLOCK" ? 1 : lu == "CONTINUOUS" ? 2 : 3;
        const uint64_t layer = Find(layerH_, e.layer);
        const int links = prev + 1 == h && next == h + 1 ? 0 : 1;
        Object(
            h, type,
            [&](TBits& b) {
                b.B(0); // no preview
                if (!R2000())
                    b.SizeHere();
                b.BB(model ? 2 : 0);
                Reactors(b, 0);
                if (!R2000())
                    b.B(ltFlags == 0); // the line type by layer
                if (!R2004()) {
                    b.B(links == 0); // previous and next are the handles beside
                    b.BS(ColorIndex(e.color));
                } else if (e.color > 256) {
                    b.BS(0x8000 | ColorIndex(e.color)); // a direct colour follows
                    b.BL(0xC2000000u | TrueRgb(e.color));
                } else {
                    b.BS(int(e.color));
                }
                b.BD(e.ltscale);
                if (R2000()) {
                    b.BB(unsigned(ltFlags));
                    b.BB(0); // plot style by layer
                }
                if (R2007()) {
                    b.BB(0); // material by layer
                    b.RC(0); // shadows
                }
                if (R2010()) {
                    b.B(0); // no visual styles
                    b.B(0);
                    b.B(0);
                }
                b.BS(0); // visible
                if (R2000())
                    b.RC(WeightIndex(e.lweight));
                data(b);
            },
            [&](TBits& b) {
                if (!model)
                    b.H(kSoftPtr, owner);
                NoXdic(b);
                // Before AC1015 the layer and line type come first; from
                // AC1018 the block record lists its entities instead.
                if (!R2000()) {
                    b.H(kHardPtr, layer);
                    if (ltFlags != 0)
                        b.H(kHardPtr, LtypeHandle(e.ltype));
                }
                if (links && !R2004()) {
                    b.H(kSoftPtr, prev);
                    b.H(kSoftPtr, next);
                }
                if (R2000()) {
                    b.H(kHardPtr, layer);
                    if (ltFlags == 3)
                        b.H(kHardPtr, LtypeHandle(e.ltype));
                }
                if (refs)
                    refs(b);
            });
    }

    void WriteEntities() {
        for (const auto& b : blocks_) {
            if (!b.entities)
                continue;
            const auto& list = *b.entities;
            for (size_t i = 0; i < list.size(); ++i) {
                const uint64_t prev = i ? b.handles[i - 1] : 0;
                const uint64_t next = i + 1 < list.size() ? b.handles[i + 1] : 0;
                One(list[i], b.handles[i], b.record, prev, next);
            }
        }
    }

    void One(const TEntity& e, uint64_t h, uint64_t owner, uint64_t prev, uint64_t next) {
        const TGroups g(e);
        double n[3];
        g.Normal(n);
        const std::string& t = e.type;
        if (t == "LINE") {
            double a[3], c[3];
            g.P(10, a);
            g.P(11, c);
            Entity(e, h, kLine, owner, prev, next, [&](TBits& b) {
                if (!R2000()) {
                    b.BD3(a);
                    b.BD3(c);
                    b.BT(g.D(39));
                    b.BE(n);
                    return;
                }
                const bool z = a[2] == 0 && c[2] == 0;
                b.B(z);
                b.RD(a[0]);
                b.DD(c[0], a[0]);
                b.RD(a[1]);
                b.DD(c[1], a[1]);
                if (!z) {
                    b.RD(a[2]);
                    b.DD(c[2], a[2]);
                }
                b.BT(g.D(39));
                b.BE(n);
            });
        } else if (t == "POINT") {
            double p[3];
            g.P(10, p);
            Entity(e, h, kPoint, owner, prev, next, [&](TBits& b) {
                b.BD3(p);
                b.BT(g.D(39));
                b.BE(n);
                b.BD(0);
            });
        } else if (t == "CIRCLE" || t == "ARC") {
            double c[3];
            g.P(10, c);
            const bool arc = t == "ARC";
            Entity(e, h, arc ? kArc : kCircle, owner, prev, next, [&](TBits& b) {
                b.BD3(c);
                b.BD(g.D(40));
                b.BT(g.D(39));
                b.BE(n);
                if (arc) {
                    b.BD(Rad(g.D(50)));
                    b.BD(Rad(g.D(51)));
                }
            });
        } else if (t == "ELLIPSE") {
            double c[3], m[3];
            g.P(10, c);
            g.P(11, m);
            Entity(e, h, kEllipse, owner, prev, next, [&](TBits& b) {
                b.BD3(c);
                b.BD3(m);
                b.BD3(n);
                b.BD(g.D(40));
                b.BD(g.D(41));
                b.BD(g.D(42, 2 * kPi));
            });
        } else if (t == "TEXT") {
            TextEntity(e, g, n, h, owner, prev, next);
        } else if (t == "LWPOLYLINE") {
            Lwpolyline(e, g, n, h, owner, prev, next);
        } else if (t == "POLYLINE") {
            Polyline(e, g, h, owner, prev, next);
        } else if (t == "3DFACE" || t == "SOLID") {
            double p[4][3];
            for (int i = 0; i < 4; ++i)
                g.P(10 + i, p[i]);
            if (t == "3DFACE") {
                Entity(e, h, kFace3d, owner, prev, next, [&](TBits& b) {
                    if (!R2000()) {
                        for (int i = 0; i < 4; ++i)
                            b.BD3(p[i]);
                        b.BS(0); // no invisible edges
                        return;
                    }
                    const bool z = p[0][2] == 0 && p[1][2] == 0 && p[2][2] == 0 && p[3][2] == 0;
                    b.B(1); // no invisible edges
                    b.B(z);
                    b.RD(p[0][0]);
                    b.RD(p[0][1]);
                    if (!z)
                        b.RD(p[0][2]);
                    for (int i = 1; i < 4; ++i)
                        for (int k = 0; k < 3; ++k)
                            b.DD(p[i][k], p[i - 1][k]);
                });
            } else {
                Entity(e, h, kSolid, owner, prev, next, [&](TBits& b) {
                    b.BT(g.D(39));
                    b.BD(p[0][2]);
                    for (int i = 0; i < 4; ++i)
                        b.RD2(p[i][0], p[i][1]);
                    b.BE(n);
                });
            }
        } else if (t == "INSERT") {
            const auto it = blockIndex_.find(Upper(g.S(2)));
            if (it == blockIndex_.end() || it->second < 2)
                throw EKelError("DWG: ブロックがありません: " + g.S(2));
            const uint64_t rec = blocks_[it->second].record;
            double p[3];
            g.P(10, p);
            const double sx = g.D(41, 1), sy = g.D(42, 1), sz = g.D(43, 1);
            Entity(
                e, h, kInsert, owner, prev, next,
                [&](TBits& b) {
                    b.BD3(p);
                    if (!R2000()) {
                        const double scale[3] = {sx, sy, sz};
                        b.BD3(scale);
                    } else if (sx == 1 && sy == 1 && sz == 1) {
                        b.BB(3);
                    } else if (sx == 1) {
                        b.BB(1);
                        b.DD(sy, 1);
                        b.DD(sz, 1);
                    } else {
                        b.BB(0);
                        b.RD(sx);
                        b.DD(sy, sx);
                        b.DD(sz, sx);
                    }
                    b.BD(Rad(g.D(50)));
                    b.BD3(n);
                    b.B(0); // no attributes
                },
                [&](TBits& b) { b.H(kHardPtr, rec); });
        } else if (t == "HATCH") {
            Hatch(e, g, n, h, owner, prev, next);
        } else if (t == "DIMENSION") {
            Dimension(e, g, n, h, owner, prev, next);
        } else if (t == "IMAGE") {
            Image(e, g, h, owner, prev, next);
        } else if (t == "XLINE" || t == "RAY") {
            double p[3], v[3];
            g.P(10, p);
            g.P(11, v);
            Entity(e, h, t == "RAY" ? kRay : kXline, owner, prev, next, [&](TBits& b) {
                b.BD3(p);
                b.BD3(v);
            });
        } else {
            throw EKelError("DWG形式では出力できない図形です: " + t);
        }
    }

    void TextEntity(const TEntity& e, const TGroups& g, const double* n, uint64_t h, uint64_t owner,
                    uint64_t prev, uint64_t next) {
        double p[3], a[3];
        g.P(10, p);
        const bool aligned = g.Find(11) != nullptr;
        if (aligned)
            g.P(11, a);
        const double rot = Rad(g.D(50)), width = g.D(41, 1);
        const int hor = g.I(72), ver = g.I(73);
        const uint64_t style = Find(styleH_, e.textStyle);
        Entity(
            e, h, kText, owner, prev, next,
            [&](TBits& b) {
                if (!R2000()) {
                    b.BD(p[2]);
                    b.RD2(p[0], p[1]);
                    if (aligned)
                        b.RD2(a[0], a[1]);
                    else
                        b.RD2(0, 0);
                    b.BE(n);
                    b.BT(0);
                    b.BD(0); // oblique angle
                    b.BD(rot);
                    b.BD(g.D(40));
                    b.BD(width);
                    b.TV(g.S(1));
                    b.BS(0); // generation
                    b.BS(hor);
                    b.BS(ver);
                    return;
                }
                uint8_t flags = 0;
                if (p[2] == 0)
                    flags |= 1;
                if (!aligned)
                    flags |= 2;
                flags |= 4; // no oblique angle
                if (rot == 0)
                    flags |= 8;
                if (width == 1)
                    flags |= 0x10;
                flags |= 0x20; // generation 0
                if (hor == 0)
                    flags |= 0x40;
                if (ver == 0)
                    flags |= 0x80;
                b.RC(flags);
                if (!(flags & 1))
                    b.RD(p[2]);
                b.RD2(p[0], p[1]);
                if (aligned) {
                    b.DD(a[0], p[0]);
                    b.DD(a[1], p[1]);
                }
                b.BE(n);
                b.BT(0);
                if (!(flags & 8))
                    b.RD(rot);
                b.RD(g.D(40));
                if (!(flags & 0x10))
                    b.RD(width);
                b.TV(g.S(1));
                if (!(flags & 0x40))
                    b.BS(hor);
                if (!(flags & 0x80))
                    b.BS(ver);
            },
            [&](TBits& b) { b.H(kHardPtr, style); });
    }

    void Lwpolyline(const TEntity& e, const TGroups& g, const double* n, uint64_t h, uint64_t owner,
                    uint64_t prev, uint64_t next) {
        std::vector<std::pair<double, double>> pts;
        const TGroup* x = nullptr;
        for (const auto& gr : e.body) {
            if (gr.code == 10)
                x = &gr;
            else if (gr.code == 20 && x)
                pts.push_back({x->Number(), gr.Number()});
        }
        const double width = g.D(43), elev = g.D(38);
        const bool closed = g.I(70) & 1;
        const bool normal = !(n[0] == 0 && n[1] == 0 && n[2] == 1);
        Entity(e, h, kLwpolyline, owner, prev, next, [&](TBits& b) {
            int flags = 0;
            if (width != 0)
                flags |= 4;
            if (elev != 0)
                flags |= 8;
            if (normal)
                flags |= 1;
            if (closed)
                flags |= 512;
            b.BS(flags);
            if (flags & 4)
                b.BD(width);
            if (flags & 8)
                b.BD(elev);
            if (flags & 1)
                b.BD3(n);
            b.BL(uint32_t(pts.size()));
            for (size_t i = 0; i < pts.size(); ++i) {
                if (i == 0 || !R2000()) {
                    b.RD2(pts[i].first, pts[i].second);
                } else {
                    b.DD(pts[i].first, pts[i - 1].first);
                    b.DD(pts[i].second, pts[i - 1].second);
                }
            }
        });
    }

    // A 3D polyline or a polyface mesh: the polyline, its vertices (handles
    // following its own) and the SEQEND closing them.
    void Polyline(const TEntity& e, const TGroups& g, uint64_t h, uint64_t owner, uint64_t prev,
                  uint64_t next) {
        const int flags = g.I(70);
        const bool pface = flags & 64;
        const size_t nv = e.children.size();
        const uint64_t first = nv ? h + 1 : 0, last = nv ? h + nv : 0, seqend = h + nv + 1;
        Entity(
            e, h, pface ? kPolylinePface : kPolyline3d, owner, prev, next,
            [&](TBits& b) {
                if (pface) {
                    b.BS(g.I(71));
                    b.BS(g.I(72));
                } else {
                    b.RC(0);
                    b.RC(flags & 1 ? 1 : 0);
                }
                if (R2004())
                    b.BL(uint32_t(nv)); // owned vertices
            },
            [&](TBits& b) {
                if (R2004()) {
                    for (size_t i = 0; i < nv; ++i)
                        b.H(kHardOwner, h + 1 + i);
                } else {
                    b.H(kSoftPtr, first);
                    b.H(kSoftPtr, last);
                }
                b.H(kHardOwner, seqend);
            });
        for (size_t i = 0; i < nv; ++i) {
            const TEntity& v = e.children[i];
            const TGroups vg(v);
            const uint64_t vh = h + 1 + i;
            const int vf = vg.I(70);
            // The vertices are linked among themselves.
            const uint64_t vp = i ? vh - 1 : 0, vn = i + 1 < nv ? vh + 1 : 0;
            if (vf & 128 && !(vf & 64)) {
                Entity(v, vh, kVertexPfaceFace, h, vp, vn, [&](TBits& b) {
                    for (int k = 0; k < 4; ++k)
                        b.BS(vg.I(71 + k));
                });
                continue;
            }
            double p[3];
            vg.P(10, p);
            Entity(v, vh, pface ? kVertexPface : kVertex3d, h, vp, vn, [&](TBits& b) {
                b.RC(uint8_t(vf));
                b.BD3(p);
            });
        }
        TEntity end = e;
        end.body.clear();
        end.children.clear();
        // The SEQEND links to the entity after the polyline: readers walking
        // the entities of a block go on from it.
        Entity(end, seqend, kSeqend, h, last, next, [](TBits&) {});
    }

    // A solid hatch of one boundary: a polyline path, or edges (lines and arcs).
    void Hatch(const TEntity& e, const TGroups& g, const double* n, uint64_t h, uint64_t owner, uint64_t prev,
               uint64_t next) {
        struct TEdge {
            int type;
            double v[6];
            bool ccw;
        };
        struct TPath {
            int flags = 0;
            bool closed = true;
            std::vector<std::pair<double, double>> pts;
            std::vector<TEdge> edges;
        };
        std::vector<TPath> paths;
        const auto& body = e.body;
        size_t i = 0;
        while (i < body.size() && body[i].code != 91)
            ++i;
        auto num = [&](size_t k) { return body[k].Number(); };
        for (++i; i < body.size();) {
            if (body[i].code != 92)
                break;
            TPath p;
            p.flags = int(num(i++));
            if (p.flags & 2) {
                // 72 bulge, 73 closed, 93 count, then 10/20 pairs
                int count = 0;
                for (; i < body.size() && body[i].code != 10; ++i) {
                    if (body[i].code == 73)
                        p.closed = num(i) != 0;
                    if (body[i].code == 93)
                        count = int(num(i));
                }
                for (int k = 0; k < count && i + 1 < body.size(); ++k, i += 2)
                    p.pts.push_back({num(i), num(i + 1)});
            } else {
                int count = 0;
                if (i < body.size() && body[i].code == 93)
                    count = int(num(i++));
                for (int k = 0; k < count && i < body.size(); ++k) {
                    TEdge ed{};
                    ed.type = int(num(i++));
                    int m = 0;
                    while (i < body.size() && body[i].code != 72 && body[i].code != 97) {
                        if (body[i].code == 73)
                            ed.ccw = num(i) != 0;
                        else if (m < 6)
                            ed.v[m++] = num(i);
                        ++i;
                    }
                    p.edges.push_back(ed);
                }
            }
            while (i < body.size() && body[i].code != 92 && body[i].code != 75)
                ++i;
            paths.push_back(std::move(p));
        }
        const double elev = g.D(30);
        Entity(e, h, kHatch, owner, prev, next, [&](TBits& b) {
            if (R2004()) {
                b.BL(0); // not a gradient
                b.BL(0);
                b.BD(0); // gradient angle
                b.BD(0); // gradient shift
                b.BL(0); // not of one colour
                b.BD(0); // tint
                b.BL(0); // no gradient colours
                b.TV("");
            }
            b.BD(elev);
            b.BD3(n);
            b.TV("SOLID");
            b.B(1); // solid fill
            b.B(0); // not associative
            b.BL(uint32_t(paths.size()));
            for (const auto& p : paths) {
                b.BL(uint32_t(p.flags));
                if (p.flags & 2) {
                    b.B(0); // no bulges
                    b.B(p.closed);
                    b.BL(uint32_t(p.pts.size()));
                    for (const auto& q : p.pts)
                        b.RD2(q.first, q.second);
                } else {
                    b.BL(uint32_t(p.edges.size()));
                    for (const auto& ed : p.edges) {
                        b.RC(uint8_t(ed.type));
                        if (ed.type == 1) {
                            b.RD2(ed.v[0], ed.v[1]);
                            b.RD2(ed.v[2], ed.v[3]);
                        } else {
                            b.RD2(ed.v[0], ed.v[1]);
                            b.BD(ed.v[2]);
                            b.BD(Rad(ed.v[3]));
                            b.BD(Rad(ed.v[4]));
                            b.B(ed.ccw);
                        }
                    }
                }
                b.BL(0); // no boundary objects
            }
            b.BS(1); // style: outer
            b.BS(1); // pattern type: predefined
            b.BL(0); // no seed points
        });
    }

    // A raster image: the entity, its definition (the file) in the image
    // dictionary and the definition's reactor owned by the entity.
    void Image(const TEntity& e, const TGroups& g, uint64_t h, uint64_t owner, uint64_t prev, uint64_t next) {
        const TImageObjects o = images_.at(&e);
        double p[3], u[3], v[3];
        g.P(10, p);
        g.P(11, u);
        g.P(12, v);
        const double w = g.D(13, 1), hgt = g.D(23, 1);
        Entity(
            e, h, kClassImage, owner, prev, next,
            [&](TBits& b) {
                b.BL(0); // class version
                b.BD3(p);
                b.BD3(u);
                b.BD3(v);
                b.RD2(w, hgt);
                b.BS(7); // shown, shown when not aligned, clipped
                b.B(0);  // not clipped
                b.RC(50);
                b.RC(50);
                b.RC(0);
                if (R2010())
                    b.B(0); // clip mode: outside
                b.BS(1);    // rectangular clip boundary: the whole image
                b.RD2(-0.5, -0.5);
                b.RD2(w - 0.5, hgt - 0.5);
            },
            [&](TBits& b) {
                b.H(kHardPtr, o.def);
                b.H(kHardOwner, o.reactor);
            });
        Object(
            o.def, kClassImageDef,
            [&](TBits& b) {
                ObjStart(b, 1);
                b.BL(0); // class version
                b.RD2(w, hgt);
                b.TV(g.S(1));
                b.B(1);  // loaded
                b.RC(0); // no resolution unit
                b.RD2(1, 1);
            },
            [&](TBits& b) {
                b.H(kSoftPtr, hImageDict_);
                b.H(kSoftPtr, o.reactor);
                NoXdic(b);
            });
        Object(
            o.reactor, kClassImageDefReactor,
            [&](TBits& b) {
                ObjStart(b, 1); // the image
                b.BL(2);        // class version
            },
            [&](TBits& b) {
                b.H(kSoftPtr, h);
                b.H(kSoftPtr, h);
                NoXdic(b);
            });
    }

    // An aligned or rotated dimension drawn by its block of parts.
    void Dimension(const TEntity& e, const TGroups& g, const double* n, uint64_t h, uint64_t owner,
                   uint64_t prev, uint64_t next) {
        const uint64_t block = BlockRecord(g.S(2));
        if (!block)
            throw EKelError("DWG: 寸法のブロックがありません: " + g.S(2));
        const bool rotated = g.Find(50) != nullptr;
        const std::string styleName = g.S(3).empty() ? "Standard" : g.S(3);
        double p10[3], p11[3], p13[3], p14[3];
        g.P(10, p10);
        g.P(11, p11);
        g.P(13, p13);
        g.P(14, p14);
        const double one[3] = {1, 1, 1};
        Entity(
            e, h, rotated ? kDimLinear : kDimAligned, owner, prev, next,
            [&](TBits& b) {
                if (R2010())
                    b.RC(0); // class version
                b.BD3(n);
                b.RD2(p11[0], p11[1]); // text middle
                b.BD(p11[2]);          // elevation
                b.RC(0);               // text at its own place
                b.TV(g.S(1));
                b.BD(Rad(g.D(53)));
                b.BD(0); // horizontal direction
                b.BD3(one);
                b.BD(0);
                if (R2000()) {
                    b.BS(5); // attachment: middle centre
                    b.BS(1); // line spacing style
                    b.BD(1); // line spacing factor
                    b.BD(std::hypot(p14[0] - p13[0], p14[1] - p13[1], p14[2] - p13[2]));
                }
                if (rel_ >= 1021) {
                    b.B(0);
                    b.B(0); // arrows not flipped
                    b.B(0);
                }
                b.RD2(0, 0); // 12-point
                b.BD3(p13);
                b.BD3(p14);
                b.BD3(p10);
                b.BD(0); // extension line oblique angle
                if (rotated)
                    b.BD(Rad(g.D(50)));
            },
            [&](TBits& b) {
                b.H(kHardPtr, Find(dimStyleH_, styleName));
                b.H(kHardPtr, block);
            });
    }

    void WriteObjects() {
        WriteTables();
        WriteBlocks();
        WriteEntities();
        std::sort(objects_.begin(), objects_.end(),
                  [](const TObj& a, const TObj& b) { return a.handle < b.handle; });
    }

    // ---- sections

    std::string HeaderVariables() {
        TBits b, strings, handles;
        StartSection(b, strings, handles);
        if (R2013())
            b.Bits(0, 3); // REQUIREDVERSIONS: none
        b.BD(412148564080.0);
        b.BD(1);
        b.BD(1);
        b.BD(1);
        for (int i = 0; i < 4; ++i)
            b.TV("");
        b.BL(24);
        b.BL(0);
        const bool r14 = !R2000();
        if (r14)
            b.BS(0);
        if (!R2004())
            b.HV(kHardPtr, 0); // current viewport entity header
        // The switches DIMASO, DIMSHO, DIMSAV (R14), PLINEGEN, ORTHOMODE,
        // REGENMODE, FILLMODE, QTEXTMODE, PSLTSCALE, LIMCHECK, BLIPMODE (R14),
        // one from AC1018, USRTIMER, SKPOLY, ANGDIR, SPLFRAME, ATTREQ and
        // ATTDIA (R14), MIRRTEXT, WORLDVIEW, WIREFRAME (R14), TILEMODE,
        // PLIMCHECK, VISRETAIN, DELOBJ (R14), DISPSILH, PELLIPSE; the shorts
        // PROXYGRAPHICS, DRAGMODE (R14), TREEDEPTH, LUNITS, LUPREC, AUNITS,
        // AUPREC, OSMODE (R14), ATTMODE, COORDS (R14), PDMODE, PICKSTYLE (R14).
        enum : uint8_t { kCommon, kR14, kFrom2004 };
        struct TVar {
            uint8_t when;
            int16_t value;
        };
        static const TVar kSwitches[] = {
            {kCommon, 0}, {kCommon, 0}, {kR14, 0},    {kCommon, 0}, {kCommon, 0}, {kCommon, 1},
            {kCommon, 1}, {kCommon, 0}, {kCommon, 1}, {kCommon, 0}, {kR14, 0},    {kFrom2004, 0},
            {kCommon, 1}, {kCommon, 0}, {kCommon, 0}, {kCommon, 0}, {kR14, 1},    {kR14, 1},
            {kCommon, 0}, {kCommon, 1}, {kR14, 0},    {kCommon, 1}, {kCommon, 0}, {kCommon, 0},
            {kR14, 1},    {kCommon, 0}, {kCommon, 0}};
        static const TVar kShorts[] = {{kCommon, 1}, {kR14, 2},    {kCommon, 3020}, {kCommon, 2},
                                       {kCommon, 4}, {kCommon, 0}, {kCommon, 0},    {kR14, 0},
                                       {kCommon, 1}, {kR14, 1},    {kCommon, 0},    {kR14, 1}};
        auto wanted = [&](const TVar& v) {
            return v.when == kCommon || (v.when == kR14 && r14) || (v.when == kFrom2004 && R2004());
        };
        for (const TVar& v : kSwitches)
            if (wanted(v))
                b.B(v.value != 0);
        for (const TVar& v : kShorts)
            if (wanted(v))
                b.BS(v.value);
        if (R2004())
            for (int i = 0; i < 3; ++i)
                b.BL(0);
        for (int i = 0; i < 5; ++i)
            b.BS(0); // USERI1-5
        b.BS(8);     // SPLINESEGS
        b.BS(6);     // SURFU
        b.BS(6);     // SURFV
        b.BS(6);     // SURFTYPE
        b.BS(6);     // SURFTAB1
        b.BS(6);     // SURFTAB2
        b.BS(6);     // SPLINETYPE
        b.BS(3);     // SHADEDGE
        b.BS(70);    // SHADEDIF
        b.BS(0);     // UNITMODE
        b.BS(64);    // MAXACTVP
        b.BS(4);     // ISOLINES
        b.BS(0);     // CMLJUST
        b.BS(50);    // TEXTQLTY
        b.BD(1);     // LTSCALE
        b.BD(2.5);   // TEXTSIZE
        b.BD(1);     // TRACEWID
        b.BD(1);     // SKETCHINC
        b.BD(0);     // FILLETRAD
        b.BD(0);     // THICKNESS
        b.BD(0);     // ANGBASE
        b.BD(0);     // PDSIZE
        b.BD(0);     // PLINEWID
        for (int i = 0; i < 5; ++i)
            b.BD(0);   // USERR1-5
        b.BD(0);       // CHAMFERA
        b.BD(0);       // CHAMFERB
        b.BD(0);       // CHAMFERC
        b.BD(0);       // CHAMFERD
        b.BD(0.5);     // FACETRES
        b.BD(1);       // CMLSCALE
        b.BD(1);       // CELTSCALE
        b.TV("acad");  // MENUNAME
        b.BL(2451545); // TDCREATE day and milliseconds
        b.BL(0);
        b.BL(2451545); // TDUPDATE
        b.BL(0);
        if (R2004())
            for (int i = 0; i < 3; ++i)
                b.BL(0);
        b.BL(0); // TDINDWG
        b.BL(0);
        b.BL(0); // TDUSRTIMER
        b.BL(0);
        Cmc(b, 256);                               // CECOLOR by layer
        b.H(0, next_);                             // HANDSEED
        b.HV(kHardPtr, Find(layerH_, "0"));        // CLAYER
        b.HV(kHardPtr, Find(styleH_, "Standard")); // TEXTSTYLE
        b.HV(kHardPtr, hByLayer_);                 // CELTYPE
        if (rel_ >= 1021)
            b.HV(kHardPtr, 0);                        // CMATERIAL
        b.HV(kHardPtr, Find(dimStyleH_, "Standard")); // DIMSTYLE
        b.HV(kHardPtr, 0);                            // CMLSTYLE
        if (!r14)
            b.BD(0); // PSVPSCALE
        const double x1[3] = {1, 0, 0}, y1[3] = {0, 1, 0};
        const double* emin = d_.haveExtents ? d_.extMin : zero3_;
        const double* emax = d_.haveExtents ? d_.extMax : zero3_;
        for (int space = 0; space < 2; ++space) {
            // paper space, then model space
            b.BD3(zero3_); // INSBASE
            b.BD3(space ? emin : zero3_);
            b.BD3(space ? emax : zero3_);
            b.RD2(0, 0);       // LIMMIN
            b.RD2(420, 297);   // LIMMAX
            b.BD(0);           // ELEVATION
            b.BD3(zero3_);     // UCSORG
            b.BD3(x1);         // UCSXDIR
            b.BD3(y1);         // UCSYDIR
            b.HV(kHardPtr, 0); // UCSNAME
            if (r14)
                continue;
            b.HV(kHardPtr, 0); // UCSORTHOREF
            b.BS(0);           // UCSORTHOVIEW
            b.HV(kHardPtr, 0); // UCSBASE
            for (int k = 0; k < 6; ++k)
                b.BD3(zero3_); // UCSORG TOP, BOTTOM, LEFT, RIGHT, FRONT, BACK
        }
        TDimStyle standard;
        standard.scale = d_.dimScale;
        const uint64_t textStyle = Find(styleH_, "Standard");
        if (r14) {
            DimVarsR14(b, standard, &textStyle);
        } else {
            DimVars(b, standard);
            b.HV(kHardPtr, textStyle); // DIMTXSTY
            // DIMLDRBLK, DIMBLK, DIMBLK1, DIMBLK2; from AC1021 DIMLTYPE, DIMLTEX1, DIMLTEX2
            for (int k = 0; k < (rel_ >= 1021 ? 7 : 4); ++k)
                b.HV(kHardPtr, 0);
            b.BS(-2); // DIMLWD by block
            b.BS(-2); // DIMLWE
        }
        b.HV(kHardPtr, hBlockCtl_);
        b.HV(kHardPtr, hLayerCtl_);
        b.HV(kHardPtr, hStyleCtl_);
        b.HV(kHardPtr, hLtypeCtl_);
        b.HV(kHardPtr, hViewCtl_);
        b.HV(kHardPtr, hUcsCtl_);
        b.HV(kHardPtr, hVportCtl_);
        b.HV(kHardPtr, hAppidCtl_);
        b.HV(kHardPtr, hDimstyleCtl_);
        if (!R2004())
            b.HV(kHardPtr, hVpEntCtl_);
        b.HV(kHardPtr, hGroupDict_);
        b.HV(kHardPtr, hMlineDict_);
        b.HV(kHardPtr, hNod_);
        // From AC1015: texts stacked, links, layouts, weights, units.
        if (!r14) {
            b.BS(1);  // TSTACKALIGN
            b.BS(70); // TSTACKSIZE
            b.TV(""); // HYPERLINKBASE
            b.TV(""); // STYLESHEET
            b.HV(kHardPtr, hLayoutDict_);
            b.HV(kHardPtr, 0); // plot settings dictionary
            b.HV(kHardPtr, 0); // plot styles dictionary
            if (R2004()) {
                b.HV(kHardPtr, 0); // materials dictionary
                b.HV(kHardPtr, 0); // colours dictionary
            }
            if (rel_ >= 1021)
                b.HV(kHardPtr, 0); // visual styles dictionary
            if (R2013())
                b.HV(kHardPtr, 0);
            // CELWEIGHT by layer (-1 in the low five bits), line weights shown
            b.BL(0x1F | 0x200);
            b.BS(d_.insUnits);
            b.BS(0); // CEPSNTYPE by layer
            b.TV("{00000000-0000-0000-0000-000000000000}");
            b.TV("{00000000-0000-0000-0000-000000000000}");
            if (R2004()) {
                b.RC(127); // SORTENTS
                b.RC(0);   // INDEXCTL
                b.RC(1);   // HIDETEXT
                b.RC(1);   // XCLIPFRAME
                b.RC(2);   // DIMASSOC
                b.RC(0);   // HALOGAP
                b.BS(257); // OBSCUREDCOLOR
                b.BS(257); // INTERSECTIONCOLOR
                b.RC(0);   // OBSCUREDLTYPE
                b.RC(0);   // INTERSECTIONDISPLAY
                b.TV("");  // PROJECTNAME
            }
        }
        b.HV(kHardPtr, blocks_[1].record);
        b.HV(kHardPtr, blocks_[0].record);
        b.HV(kHardPtr, hByLayer_);
        b.HV(kHardPtr, hByBlock_);
        b.HV(kHardPtr, hContinuous_);
        if (rel_ >= 1021)
            CameraAndSunVariables(b);
        // Before AC1021 two shorts close the variables.
        if (!R2007()) {
            b.BS(0);
            b.BS(0);
        }
        return Sentinelled(kHeaderStart, kHeaderEnd, b, strings, handles);
    }

    // The variables of AC1021 on of cameras, solids, lofts and the sun.
    void CameraAndSunVariables(TBits& b) const {
        b.B(0); // CAMERADISPLAY
        b.BL(0);
        b.BL(10);
        b.BD(1);
        b.BD(2);               // STEPSPERSEC
        b.BD(6);               // STEPSIZE
        b.BD(2);               // 3DDWFPREC
        b.BD(50);              // LENSLENGTH
        b.BD(0);               // CAMERAHEIGHT
        b.RC(0);               // SOLIDHIST
        b.RC(1);               // SHOWHIST
        b.BD(0.25);            // PSOLWIDTH
        b.BD(4);               // PSOLHEIGHT
        b.BD(kPi / 2);         // LOFTANG1
        b.BD(kPi / 2);         // LOFTANG2
        b.BD(0);               // LOFTMAG1
        b.BD(0);               // LOFTMAG2
        b.BS(7);               // LOFTPARAM
        b.RC(1);               // LOFTNORMALS
        b.BD(0);               // LATITUDE
        b.BD(0);               // LONGITUDE
        b.BD(0);               // NORTHDIRECTION
        b.BL(uint32_t(-8000)); // TIMEZONE
        b.RC(1);               // LIGHTGLYPHDISPLAY
        b.RC(1);               // TILEMODELIGHTSYNCH
        b.RC(2);               // DWFFRAME
        b.RC(0);               // DGNFRAME
        b.B(1);
        Cmc(b, 1);         // INTERFERECOLOR
        b.HV(kHardPtr, 0); // INTERFEREOBJVS
        b.HV(kHardPtr, 0); // INTERFEREVPVS
        b.HV(kHardPtr, 0); // DRAGVS
        b.RC(0);           // CSHADOW
        b.BD(0);
    }

    // A section between its sentinels: its size, the bit data, the CRC from
    // the size on. From AC1021 the data starts with its size in bits before
    // the handle stream, its strings in a string stream at the end of the
    // data, then the handle stream; from AC1024 the size is of 64 bits.
    std::string Sentinelled(const uint8_t* start, const uint8_t* end, TBits& b, const TBits& strings,
                            const TBits& handles) const {
        if (R2007()) {
            b.EndStrings(strings);
            b.PatchRL(0, uint32_t(b.bit));
            b.Append(handles);
        }
        std::string s;
        PutRaw(s, start, 16);
        PutRL(s, uint32_t(b.buf.size()));
        if (R2010())
            PutRL(s, 0); // the high word, as the file's maintenance release says
        PutRaw(s, b.buf.data(), b.buf.size());
        PutRS(s, Crc(s, 16, s.size(), 0xC0C1));
        PutRaw(s, end, 16);
        return s;
    }
    // The bit data of a section: from AC1021 its size in bits first, texts
    // and handles to their streams.
    void StartSection(TBits& b, TBits& strings, TBits& handles) const {
        if (!R2007())
            return;
        b.RL(0);
        b.strings = &strings;
        b.handles = &handles;
    }

    // The classes: dictionary variables (readers refuse an empty section)
    // and the three of raster images.
    std::string Classes() const {
        TBits b, strings, handles;
        StartSection(b, strings, handles);
        if (R2004()) {
            b.BS(kClassImageDefReactor); // the highest class number
            b.RC(0);
            b.RC(0);
            b.B(1);
        }
        struct TClass {
            int number;
            const char *app, *cpp, *dxf;
            bool entity;
        };
        static const TClass kClasses[] = {
            {kClassDictionaryVar, "ObjectDBX Classes", "AcDbDictionaryVar", "DICTIONARYVAR", false},
            {kClassImage, "ISM", "AcDbRasterImage", "IMAGE", true},
            {kClassImageDef, "ISM", "AcDbRasterImageDef", "IMAGEDEF", false},
            {kClassImageDefReactor, "ISM", "AcDbRasterImageDefReactor", "IMAGEDEF_REACTOR", false},
            {kClassLwpolyline, "ObjectDBX Classes", "AcDbPolyline", "LWPOLYLINE", true},
            {kClassHatch, "ObjectDBX Classes", "AcDbHatch", "HATCH", true}};
        for (const TClass& c : kClasses) {
            // From AC1015 light polylines and hatches have types of their own.
            if (R2000() && c.number > kClassImageDefReactor)
                break;
            b.BS(c.number);
            b.BS(c.entity ? 127 : 0);
            b.TV(c.app);
            b.TV(c.cpp);
            b.TV(c.dxf);
            b.B(0);
            b.BS(c.entity ? 0x1F2 : 0x1F3);
            if (R2004()) {
                b.BL(0); // objects of the class
                b.BL(0); // release and maintenance release of the class
                b.BL(0);
                b.BL(0);
                b.BL(0);
            }
        }
        return Sentinelled(kClassesStart, kClassesEnd, b, strings, handles);
    }

    // Pages of at most 2032 bytes: big-endian size (counting itself), the
    // handle and location deltas from the page's start, big-endian CRC.
    static std::string ObjectMap(const std::vector<std::pair<uint64_t, uint64_t>>& at) {
        std::string out;
        size_t i = 0;
        auto page = [&](const std::string& body) {
            std::string p;
            const size_t n = body.size() + 2;
            p += char(n >> 8);
            p += char(n & 0xFF);
            p += body;
            const uint16_t c = Crc(p, 0, p.size(), 0xC0C1);
            p += char(c >> 8);
            p += char(c & 0xFF);
            out += p;
        };
        while (i < at.size()) {
            std::string body;
            uint64_t lastH = 0, lastL = 0;
            while (i < at.size() && body.size() < 2032 - 10) {
                PutMC(body, int64_t(at[i].first - lastH), false);
                PutMC(body, int64_t(at[i].second) - int64_t(lastL), true);
                lastH = at[i].first;
                lastL = at[i].second;
                ++i;
            }
            page(body);
        }
        page("");
        return out;
    }

    // The auxiliary header readers require from AC1018: the releases that
    // saved the file, one save, the dates and the handle seed.
    std::string AuxHeader() const {
        std::string a("\xFF\x77\x01", 3);
        PutRS(a, 0x1F); // release and maintenance release of the writer
        PutRS(a, 8);
        PutRL(a, 1); // saves
        PutRL(a, 0xFFFFFFFFu);
        PutRS(a, 1);
        PutRS(a, 0);
        PutRL(a, 0);
        for (int i = 0; i < 2; ++i) {
            PutRS(a, 22);
            PutRS(a, 46);
        }
        PutRS(a, 4);
        PutRS(a, 0x565);
        PutRS(a, 0x106);
        PutRS(a, 0x1DB1);
        PutRS(a, 0);
        PutRS(a, 1);
        a.append(14, '\0');
        a.append("\x01\x01\x01\x01\x00\x01\x00", 7);
        for (int i = 0; i < 2; ++i) {
            PutRL(a, 2451545); // TDCREATE, TDUPDATE
            PutRL(a, 0);
        }
        PutRL(a, uint32_t(std::min<uint64_t>(next_, 0x7FFFFFFF)));
        PutRL(a, 0); // plot stamp
        PutRS(a, 0);
        PutRS(a, 1);
        for (int i = 0; i < 3; ++i)
            PutRL(a, 0);
        PutRL(a, 1); // saves
        a.append(15, '\0');
        if (rel_ >= 1032)
            a.append(6, '\0'); // three more zero shorts
        return a;
    }

    // The writing program: the section's name, then version, comment and
    // product description, each a UTF-16 text after 16 bytes of checksum
    // (left zero).
    static std::string AppInfo() {
        auto text = [](std::string& out, const std::string& ascii) {
            PutRS(out, uint16_t(ascii.size() + 1));
            for (const char c : ascii + '\0')
                PutRS(out, uint8_t(c));
        };
        std::string a;
        PutRL(a, 2);
        text(a, "AppInfoDataList");
        PutRL(a, 3);
        a.append(16, '\0');
        text(a, "1.0");
        a.append(16, '\0');
        text(a, "");
        a.append(16, '\0');
        text(a, "<ProductInformation name =\"kel\" build_version=\"1.0\" registry_version=\"1.0\" "
                "install_id_string=\"kel\" registry_localeID=\"1041\"/>");
        return a;
    }

    // From AC1018: the sections in pages. The objects section starts with
    // a mark; the object map gives places from the section's start.
    std::string AssemblePaged() {
        std::string objects("\xCA\x0D\0\0", 4);
        std::vector<std::pair<uint64_t, uint64_t>> at;
        at.reserve(objects_.size());
        for (const auto& o : objects_) {
            at.push_back({o.handle, objects.size()});
            objects += o.bytes;
        }
        std::vector<TPagedSection> sections;
        sections.push_back({"AcDb:Header", HeaderVariables()});
        sections.push_back({"AcDb:Classes", Classes()});
        sections.push_back({"AcDb:Handles", ObjectMap(at)});
        sections.push_back({"AcDb:AcDbObjects", std::move(objects)});
        sections.push_back({"AcDb:AuxHeader", AuxHeader()});
        sections.push_back({"AcDb:AppInfo", AppInfo(), false});
        if (rel_ == 1021) {
            // Readers of AC1021 look for more sections: the template (an
            // empty description, one NUL character, and MEASUREMENT,
            // metric), the free space of the objects (none counted: the
            // objects, the update date, the four limits the format keeps),
            // no revisions and no history of the programs that saved it.
            sections.push_back({"AcDb:Template", std::string("\x01\0\0\0\x01\0", 6)});
            std::string free;
            PutRL(free, 0);
            PutRL(free, uint32_t(objects_.size()));
            PutRL(free, 2451545); // TDUPDATE
            PutRL(free, 0);
            PutRL(free, 0);
            free += char(4);
            for (const uint32_t limit : {0x32u, 0x64u, 0x200u, 0xFFFFFFFFu}) {
                PutRL(free, limit);
                PutRL(free, 0);
            }
            sections.push_back({"AcDb:ObjFreeSpace", free});
            sections.push_back({"AcDb:RevHistory", std::string(16, '\0')});
            sections.push_back({"AcDb:AppInfoHistory", std::string()});
            return WriteR2007Dwg(38, sections);
        }
        return WritePagedDwg("AC" + std::to_string(rel_), 38, sections);
    }

    std::string Assemble() {
        if (R2004())
            return AssemblePaged();
        const std::string header = HeaderVariables();
        const std::string classes = Classes();
        constexpr size_t kRecords = 3;
        const size_t fileHeader = 0x19 + 9 * kRecords + 2 + 16;
        std::string out(fileHeader, '\0');
        const size_t headerAt = out.size();
        out += header;
        const size_t classesAt = out.size();
        out += classes;
        std::vector<std::pair<uint64_t, uint64_t>> at;
        at.reserve(objects_.size());
        for (const auto& o : objects_) {
            at.push_back({o.handle, out.size()});
            out += o.bytes;
        }
        const size_t mapAt = out.size();
        out += ObjectMap(at);
        const size_t mapSize = out.size() - mapAt;
        // Locations are 32 bits.
        if (out.size() > 0xFFFFFFFFu)
            throw EKelError("DWG: ファイルが大きすぎます");

        std::string fh = "AC" + std::to_string(rel_);
        const uint8_t pad[7] = {0, 0, 0, 0, 0, uint8_t(R2000() ? 0x0F : 0x0A), 1};
        PutRaw(fh, pad, 7);
        PutRL(fh, 0);      // no preview image
        PutRS(fh, 0x081F); // the release's writer version bytes
        PutRS(fh, 38);     // ANSI_932
        PutRL(fh, uint32_t(kRecords));
        const std::pair<size_t, size_t> records[kRecords] = {
            {headerAt, header.size()}, {classesAt, classes.size()}, {mapAt, mapSize}};
        for (size_t r = 0; r < kRecords; ++r) {
            fh += char(r);
            PutRL(fh, uint32_t(records[r].first));
            PutRL(fh, uint32_t(records[r].second));
        }
        // The CRC is XORed with a constant of the record count (3).
        PutRS(fh, uint16_t(Crc(fh, 0, fh.size(), 0) ^ 0xA598));
        PutRaw(fh, kFileSentinel, 16);
        out.replace(0, fh.size(), fh);
        return out;
    }
};

} // namespace

uint16_t DwgCrc(const uint8_t* data, size_t size, uint16_t seed) {
    const auto& t = CrcTable();
    for (size_t i = 0; i < size; ++i)
        seed = uint16_t((seed >> 8) ^ t[(seed ^ data[i]) & 0xFF]);
    return seed;
}

namespace {
template <class T> bool Has(const std::vector<T>& v, const std::string& name) {
    const std::string u = Upper(name);
    return std::any_of(v.begin(), v.end(), [&](const T& e) { return Upper(e.name) == u; });
}
} // namespace

void NeedLayer(std::vector<TLayer>& layers, const std::string& name) {
    if (!Has(layers, name))
        layers.push_back({name, "Continuous", 7, false});
}
void NeedLType(std::vector<TLType>& ltypes, const std::string& name) {
    const std::string u = Upper(name);
    if (u != "BYLAYER" && u != "BYBLOCK" && u != "CONTINUOUS" && !Has(ltypes, name))
        ltypes.push_back({name, "", {}});
}
void NeedStyle(std::vector<TStyle>& styles, const std::string& name) {
    if (!Has(styles, name))
        styles.push_back({name, "txt", "", 0, 0, 1});
}

bool DwgReleaseWritten(const std::string& acadVer) {
    return acadVer == "AC1014" || acadVer == "AC1015" || acadVer == "AC1018" || acadVer == "AC1021" ||
           acadVer == "AC1024" || acadVer == "AC1027" || acadVer == "AC1032";
}

std::string DwgReleaseFor(const std::string& requested) {
    return DwgReleaseWritten(requested) ? requested : std::string();
}

std::string WriteDwg(const TDrawing& drawing, const std::string& acadVer) {
    if (!DwgReleaseWritten(acadVer))
        throw EKelError("DWG形式のこのバージョンは出力できません: " + acadVer);
    return TWriter(drawing, std::stoi(acadVer.substr(2))).Write();
}

} // namespace kel::dwgfile
