#pragma once
// The fields of the objects of a DWG file, one description for reading
// and writing. Each kind has a record of its fields with
//   Data(S& d) and Refs(S& h): the fields in the order of the data part and
//     of the handle references, for S a TBitReader (the fields are read
//     into the record) or a TBitWriter (written from it), the releases'
//     differences taken from the stream's version;
//   Take(groups): the record of an entity's DXF groups (for writing, and
//     for reading a DXF's entities as typed records: DwgRecords.h);
//   Put(entity): the entity's DXF groups of the record (after reading);
//   Groups(io, r): both of those in one description, each group named
//     once, for io a group source or a group sink (TGroupSource,
//     TGroupSink); Take and Put are then its wrappers. A DIMENSION is
//     taken in two forms, the writer's (Take) and a DXF's (TakeAny), told
//     apart by an option of its one description.
// A record's defaults are what the writer writes of fields the drawing
// does not give. Counts the reader takes are checked against the bits
// left before anything is allocated for them.
#include "platform/dwgfile/DwgBits.h"
#include "platform/dwgfile/DwgFile.h"
#include "platform/dwgfile/DwgKinds.h"
#include "platform/dwgfile/DwgReadCommon.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace kel::dwgfile::fields {

using bits::kHardOwner;
using bits::kHardPtr;
using bits::kSoftOwner;
using bits::kSoftPtr;
using kinds::TKind;

constexpr double kPi = 3.14159265358979323846;
// Degrees by the one factor the DXF readers of the engine multiply with, so
// that a record made of a DXF's groups gives the angles they give, bit for bit.
inline double Rad(double deg) {
    return deg * (kPi / 180);
}
using readcommon::Deg;

// ---- DXF groups

// A group's number; a text that is none is refused.
inline double NumberOf(const std::string& s) {
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc())
        throw EKelError("DWG: 数値が不正です: " + s);
    return v;
}

// The groups of an entity to be written, looked up by code (the first).
class TGroups {
public:
    explicit TGroups(const TEntity& e) : e_(e) {}
    const TEntity& Entity() const { return e_; }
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
    // The extrusion (0, 0, 1 when none of its groups is given); each group
    // looked for once.
    void Normal(double* n) const {
        const TGroup *x = Find(210), *y = Find(220), *z = Find(230);
        n[0] = x ? x->Number() : 0;
        n[1] = y ? y->Number() : 0;
        n[2] = z ? z->Number() : 1;
    }

private:
    const TEntity& e_;
};

// Groups of an entity read.
// Numbers are handed over as numbers, not formatted and parsed back.
inline void Put(TEntity& e, int code, double v) {
    e.body.emplace_back(code, std::isfinite(v) ? v : 0.0);
}
inline void PutI(TEntity& e, int code, int64_t v) {
    e.body.emplace_back(code, double(v));
}
inline void PutS(TEntity& e, int code, std::string v) {
    e.body.push_back({code, std::move(v)});
}
inline void Put3(TEntity& e, int code, const double* p) {
    Put(e, code, p[0]);
    Put(e, code + 10, p[1]);
    Put(e, code + 20, p[2]);
}
inline void PutNormal(TEntity& e, const double* n) {
    if (!(n[0] == 0 && n[1] == 0 && n[2] == 1))
        Put3(e, 210, n);
}
inline void PutThickness(TEntity& e, double t) {
    if (t != 0)
        Put(e, 39, t);
}

// A record's DXF side, one description for both directions: a record's
// static Groups(io, r) names each group once, for io a TGroupSource (the
// record taken from an entity's groups) or a TGroupSink (the entity's
// groups put from the record, in the order of the calls). Take and Put
// are its wrappers. The calls:
//   Point(code, p, dx, dy, dz): the point of code, code + 10, code + 20,
//     each given its default;
//   Points(code, v): points each of a group code and those of code + 10
//     and code + 20 after it; Reals(code, v): every group of code;
//   PointOpt(code, p): a point put when not (0, 0, 0);
//   Real(code, x, def), Int(code, x, def): a number, def when not given;
//   RealOpt, IntOpt: the same, put only when not def;
//   Angle(code, rad, defDeg), AngleOpt: radians as degrees;
//   Normal(n): the extrusion (210, 220, 230), put when not (0, 0, 1);
//   Height(code, z): a point of code at (0, 0, z), its height taken;
//   Flags(code, x, kindBits, dropped): flags put with the bits of the
//     record's kind added and those of dropped left out, taken without the
//     kind's bits;
//   Bool(code, b, def): a number not 0, put as 1 or 0;
//   Text(code, s): a text; TextOpt: the same, put only when not empty;
//   LongText(code, more, s): a text put whole as code, taken as the groups
//     more and code in their order;
//   PointXY(code, xy, z): the point of code as its x and y and its height;
//   PointIf(code, p, given, dz), RealIf(code, x, given, def): a value
//     given or not (taken: whether the group is there), put when given;
//   Fixed(code, v): a group put and never taken (a value fixed, or one
//     the record derives from others).
// Groups that repeat in runs (a hatch's paths and edges) are named in the
// order of the file, from Start on taken one by one at the source's
// cursor: each call above takes the group at the cursor when it has the
// call's code (moving past it), else its default, and
//   Start(code, n): the cursor after the first group of code; put: code
//     with the count n;
//   XY(code, xy): a 2D point, code and code + 10;
//   Count(code, n): a count (taken: none when not positive, at most what
//     32 bits hold);
//   Each(code, v, n, fn, span): fn(item, k) for the items of v; taken:
//     items added while the group at the cursor has code and span groups
//     are left, at most n (a count read is no bound beyond the groups);
//   Item(v, k): item k of a vector beside the one Each runs over (taken:
//     added);
//   PassTo(codes): taken: the cursor moved to the next group of one of
//     the codes (groups not known passed over); put: nothing;
//   Ahead(j): taken: the code of the group j after the cursor (kNoGroup
//     past the end).
// kTaking tells the source from the sink where a record does more on one
// side (a value derived from others, a group only put).
constexpr int kNoGroup = -1000000;
class TGroupSource {
public:
    static constexpr bool kTaking = true;
    explicit TGroupSource(const TGroups& g) : g_(g), body_(g.Entity().body) {}
    const TGroups& Groups() const { return g_; }
    void Point(int code, double* p, double dx = 0, double dy = 0, double dz = 0) const {
        p[0] = g_.D(code, dx);
        p[1] = g_.D(code + 10, dy);
        p[2] = g_.D(code + 20, dz);
    }
    void Points(int code, std::vector<std::array<double, 3>>& v) const {
        for (const auto& gr : g_.Entity().body) {
            const int c = gr.code;
            if (c == code)
                v.push_back({gr.Number(), 0, 0});
            else if ((c == code + 10 || c == code + 20) && !v.empty())
                v.back()[size_t((c - code) / 10)] = gr.Number();
        }
    }
    void Reals(int code, std::vector<double>& v) const {
        for (const auto& gr : g_.Entity().body)
            if (gr.code == code)
                v.push_back(gr.Number());
    }
    void PointOpt(int code, double* p) const { g_.P(code, p); }
    // A flag: not 0 (by its code, its whole part; at the cursor, the number).
    void Bool(int code, bool& b, int def = 0) const {
        b = (sequential_ ? D(code, def) : double(g_.I(code, def))) != 0;
    }
    void Text(int code, std::string& s) const { s = g_.S(code); }
    void TextOpt(int code, std::string& s) const { s = g_.S(code); }
    void PointXY(int code, double* xy, double& z) const {
        double p[3];
        g_.P(code, p);
        xy[0] = p[0];
        xy[1] = p[1];
        z = p[2];
    }
    void LongText(int code, int more, std::string& s) const {
        for (const auto& gr : g_.Entity().body)
            if (gr.code == more || gr.code == code)
                s += gr.Text();
    }
    void PointIf(int code, double* p, bool& given, double dz = 0) const {
        given = g_.Find(code) != nullptr;
        if (given)
            g_.P(code, p, dz);
    }
    void RealIf(int code, double& x, bool& given, double def = 0) const {
        given = g_.Find(code) != nullptr;
        x = g_.D(code, def);
    }
    void Real(int code, double& x, double def = 0) const { x = D(code, def); }
    void RealOpt(int code, double& x, double def = 0) const { x = g_.D(code, def); }
    template <class T> void Int(int code, T& x, int def = 0) const { x = T(int(D(code, def))); }
    template <class T> void IntOpt(int code, T& x, int def = 0) const { x = T(g_.I(code, def)); }
    void Angle(int code, double& rad, double defDeg = 0) const { rad = Rad(D(code, defDeg)); }
    void AngleOpt(int code, double& rad) const { rad = Rad(g_.D(code)); }
    void Normal(double* n) const { g_.Normal(n); }
    void Height(int code, double& z) const { z = g_.D(code + 20); }
    template <class T> void Flags(int code, T& x, int kindBits, int) const { x = T(g_.I(code) & ~kindBits); }
    void Fixed(int, int64_t) const {}

    void Start(int code, uint32_t) const {
        at_ = 0;
        while (at_ < body_.size() && body_[at_].code != code)
            ++at_;
        at_ = std::min(at_ + 1, body_.size());
        sequential_ = true;
    }
    void XY(int code, double* xy) const {
        xy[0] = D(code, 0);
        xy[1] = D(code + 10, 0);
    }
    void XY(int code, std::pair<double, double>& xy) const {
        xy.first = D(code, 0);
        xy.second = D(code + 10, 0);
    }
    void Count(int code, uint32_t& n) const {
        const double v = D(code, 0);
        n = v >= 1 ? uint32_t(std::min(v, 4294967295.0)) : 0u;
    }
    template <class V, class F> void Each(int code, V& v, uint32_t n, F fn, size_t span = 1) const {
        for (uint32_t k = 0; k < n && at_ + span <= body_.size() && body_[at_].code == code; ++k) {
            v.emplace_back();
            fn(v.back(), k);
        }
    }
    template <class T> T& Item(std::vector<T>& v, uint32_t) const { return v.emplace_back(); }
    void PassTo(std::initializer_list<int> codes) const {
        while (at_ < body_.size() && std::find(codes.begin(), codes.end(), body_[at_].code) == codes.end())
            ++at_;
    }
    int Ahead(size_t j) const { return at_ + j < body_.size() ? body_[at_ + j].code : kNoGroup; }

private:
    // A number: by its code (the first group of it), or from Start on the
    // group at the cursor.
    double D(int code, double def) const {
        if (!sequential_)
            return g_.D(code, def);
        if (at_ < body_.size() && body_[at_].code == code)
            return body_[at_++].Number();
        return def;
    }
    const TGroups& g_;
    const std::vector<TGroup>& body_;
    mutable size_t at_ = 0;
    mutable bool sequential_ = false;
};

class TGroupSink {
public:
    static constexpr bool kTaking = false;
    explicit TGroupSink(TEntity& e) : e_(e) {}
    void Point(int code, const double* p, double = 0, double = 0, double = 0) const { Put3(e_, code, p); }
    void Points(int code, const std::vector<std::array<double, 3>>& v) const {
        for (const auto& q : v)
            Put3(e_, code, q.data());
    }
    void Reals(int code, const std::vector<double>& v) const {
        for (const double x : v)
            Put(e_, code, x);
    }
    void PointOpt(int code, const double* p) const {
        if (p[0] != 0 || p[1] != 0 || p[2] != 0)
            Put3(e_, code, p);
    }
    void Bool(int code, bool b, int = 0) const { PutI(e_, code, b ? 1 : 0); }
    void Text(int code, const std::string& s) const { PutS(e_, code, s); }
    void TextOpt(int code, const std::string& s) const {
        if (!s.empty())
            PutS(e_, code, s);
    }
    void LongText(int code, int, const std::string& s) const { PutS(e_, code, s); }
    void PointXY(int code, const double* xy, double z) const {
        const double p[3] = {xy[0], xy[1], z};
        Put3(e_, code, p);
    }
    void PointIf(int code, const double* p, bool given, double = 0) const {
        if (given)
            Put3(e_, code, p);
    }
    void RealIf(int code, double x, bool given, double = 0) const {
        if (given)
            Put(e_, code, x);
    }
    void Real(int code, double x, double = 0) const { Put(e_, code, x); }
    void RealOpt(int code, double x, double def = 0) const {
        if (x != def)
            Put(e_, code, x);
    }
    void Int(int code, int64_t x, int = 0) const { PutI(e_, code, x); }
    void IntOpt(int code, int64_t x, int def = 0) const {
        if (x != def)
            PutI(e_, code, x);
    }
    void Angle(int code, double rad, double = 0) const { Put(e_, code, Deg(rad)); }
    void AngleOpt(int code, double rad) const {
        if (rad != 0)
            Put(e_, code, Deg(rad));
    }
    void Normal(const double* n) const { PutNormal(e_, n); }
    void Height(int code, double z) const {
        const double p[3] = {0, 0, z};
        Put3(e_, code, p);
    }
    void Flags(int code, int64_t x, int kindBits, int dropped) const {
        PutI(e_, code, kindBits | (x & ~int64_t(dropped)));
    }
    void Fixed(int code, int64_t v) const { PutI(e_, code, v); }

    void Start(int code, uint32_t n) const { PutI(e_, code, n); }
    void XY(int code, const double* xy) const {
        Put(e_, code, xy[0]);
        Put(e_, code + 10, xy[1]);
    }
    void XY(int code, const std::pair<double, double>& xy) const {
        Put(e_, code, xy.first);
        Put(e_, code + 10, xy.second);
    }
    void Count(int code, uint32_t n) const { PutI(e_, code, n); }
    template <class V, class F> void Each(int, const V& v, uint32_t, F fn, size_t = 1) const {
        for (size_t k = 0; k < v.size(); ++k)
            fn(v[k], uint32_t(k));
    }
    template <class T> const T& Item(const std::vector<T>& v, uint32_t k) const { return v[k]; }
    void PassTo(std::initializer_list<int>) const {}

private:
    TEntity& e_;
};

// The wrappers: the record r of groups g, the groups of r added to e.
template <class R> void TakeGroups(R& r, const TGroups& g) {
    TGroupSource io(g);
    R::Groups(io, r);
}
template <class R> void PutGroups(const R& r, TEntity& e) {
    TGroupSink io(e);
    R::Groups(io, r);
}

// ---- the parts every object has

// The start of every object: its type (from AC1024 in two to ten bits),
// from AC1015 before AC1024 its size in bits (the data part's end), its own
// handle and its extended data (passed over when read; none written).
struct TObjectStart {
    int type = 0;
    size_t dataBits = 0;
    uint64_t handle = 0;

    template <class S> void Type(S& d) {
        if (d.v.R2010()) {
            d.BOT(type);
        } else {
            d.BS(type);
            if (d.v.R2000())
                d.SizeHere(dataBits);
        }
    }
    template <class S> void Handle(S& d) { d.OwnHandle(handle); }
    template <class S> void ExtendedData(S& d) {
        for (;;) {
            int size = 0;
            d.BS(size);
            if (size == 0)
                break;
            uint64_t app = 0;
            d.H(kHardPtr, app);
            d.Skip(uint16_t(size));
        }
    }
};

// After the type and the handle (and the extended data): the data of a
// non-entity, and its owner, reactors and extension dictionary. Before
// AC1015 the object's size in bits comes first; from AC1018 a bit says the
// extension dictionary is missing, and then its null handle is left out;
// from AC1027 another that there is no binary data.
// The reactors of an object (their count; in the handles the reactors),
// its extension dictionary and from AC1027 a bit of binary data.
struct TReactors {
    uint32_t reactors = 0;
    bool noXdic = true, binary = false;
    std::vector<uint64_t> reactorHandles;
    uint64_t xdic = 0;

    template <class S> void Data(S& d) {
        d.BLCount(reactors, 8);
        if (d.v.R2004())
            d.B(noXdic);
        else
            noXdic = false;
        if (d.v.R2013())
            d.B(binary);
    }
    template <class S> void Refs(S& h) {
        reactorHandles.resize(reactors);
        for (uint64_t& r : reactorHandles)
            h.H(kSoftPtr, r);
        if (!noXdic)
            h.H(kHardOwner, xdic);
    }
};

struct TObjectHead {
    size_t dataBits = 0;
    TReactors own;
    uint64_t owner = 0;

    template <class S> void Data(S& d) {
        if (!d.v.R2000())
            d.SizeHere(dataBits);
        own.Data(d);
    }
    template <class S> void Refs(S& h) {
        h.H(kSoftPtr, owner);
        own.Refs(h);
    }
};

// The common data of an entity: a preview image, where it is (0 owned by
// a block record or an entity, 1 paper space, 2 model space), reactors,
// colour, line type scale and flags, visibility, line weight; then in the
// handle references its owner, reactors, extension dictionary, layer and
// line type, and before AC1018 the entities before and after it when they
// are not the handles beside its own.
struct TEntityHead {
    bool preview = false;
    size_t dataBits = 0;
    int mode = 2;
    TReactors own;
    bool byLayerLt = false; // before AC1015
    bool noLinks = true;
    // Before AC1018 the colour index; from it the index with flags: a
    // colour value follows (0x8000), a transparency (0x2000), a colour
    // book's handle (0x4000).
    int colour = 256;
    uint32_t colourValue = 0, transparency = 0;
    double ltscale = 1;
    int ltFlags = 0, plotFlags = 0, materialFlags = 0; // 0 by layer, 1 by block, 2 continuous, 3 by handle
    uint8_t shadows = 0;
    bool styles[3] = {false, false, false};
    int invisible = 0;
    uint8_t weight = 29;
    uint64_t owner = 0, layer = 0, ltype = 0, prev = 0, next = 0;
    uint64_t book = 0, material = 0, plotStyle = 0, visualStyles[3] = {0, 0, 0};

    template <class S> void Data(S& d) {
        d.B(preview);
        if (preview) {
            uint64_t n = 0;
            if (d.v.R2010())
                d.BLL(n);
            else
                d.RL(n);
            d.Skip(n);
        }
        if (!d.v.R2000())
            d.SizeHere(dataBits);
        d.BB(mode);
        own.Data(d);
        if (!d.v.R2000())
            d.B(byLayerLt);
        if (!d.v.R2004()) {
            d.B(noLinks);
            d.BS(colour);
        } else {
            noLinks = true;
            d.BS(colour);
            if (colour & 0x8000)
                d.BL(colourValue);
            if (colour & 0x2000)
                d.BL(transparency);
        }
        d.BD(ltscale);
        if (d.v.R2000()) {
            d.BB(ltFlags);
            d.BB(plotFlags);
        } else if (S::kReading) {
            ltFlags = byLayerLt ? 0 : 3;
        }
        if (d.v.R2007()) {
            d.BB(materialFlags);
            d.RC(shadows);
        }
        if (d.v.R2010())
            for (bool& s : styles)
                d.B(s);
        d.BS(invisible);
        if (d.v.R2000())
            d.RC(weight);
    }
    // Before AC1015 the layer and line type come before the links.
    template <class S> void Refs(S& h) {
        if (mode == 0)
            h.H(kSoftPtr, owner);
        own.Refs(h);
        if (!h.v.R2000()) {
            h.H(kHardPtr, layer);
            if (ltFlags != 0)
                h.H(kHardPtr, ltype);
        }
        if (!noLinks) {
            h.H(kSoftPtr, prev);
            h.H(kSoftPtr, next);
        }
        if (h.v.R2004() && (colour & 0x4000))
            h.H(kHardPtr, book);
        if (h.v.R2000()) {
            h.H(kHardPtr, layer);
            if (ltFlags == 3)
                h.H(kHardPtr, ltype);
            if (materialFlags == 3)
                h.H(kHardPtr, material);
            if (plotFlags == 3)
                h.H(kHardPtr, plotStyle);
            for (int k = 0; k < 3; ++k)
                if (styles[k])
                    h.H(kHardPtr, visualStyles[k]);
        }
    }
    // The drawing's colour number of the colour read, and the colour to
    // write of one.
    uint32_t Colour(const bits::TVersion& v) const {
        if (!v.R2004())
            return uint32_t(colour);
        if (colour & 0x8000)
            return bits::DirectColour(colourValue);
        return uint32_t(colour & 0x1FF);
    }
    void SetColour(const bits::TVersion& v, uint32_t c) {
        if (!v.R2004()) {
            colour = bits::ColorIndex(c);
        } else if (c > 256) {
            colour = 0x8000 | bits::ColorIndex(c);
            colourValue = 0xC2000000u | bits::TrueRgb(c);
        } else {
            colour = int(c);
        }
    }
};

// The start of a table record: its name and its flags of external
// references (the index gone from AC1021).
struct TEntry {
    std::string name;
    bool flag64 = false;
    int xrefIndex = 0;
    bool xrefDependent = false;

    template <class S> void Data(S& d) {
        d.TV(name);
        d.B(flag64);
        if (!d.v.R2007())
            d.BS(xrefIndex);
        d.B(xrefDependent);
    }
};

// ---- the header variables

// The header variables up to LTSCALE, which is as far as the reader needs
// them: from AC1027 REQUIREDVERSIONS, four unknown numbers and texts, two
// longs, before AC1015 a short, before AC1018 the current viewport entity
// header; the switches DIMASO, DIMSHO, DIMSAV (R14), PLINEGEN, ORTHOMODE,
// REGENMODE, FILLMODE, QTEXTMODE, PSLTSCALE, LIMCHECK, BLIPMODE (R14), one
// from AC1018, USRTIMER, SKPOLY, ANGDIR, SPLFRAME, ATTREQ and ATTDIA (R14),
// MIRRTEXT, WORLDVIEW, WIREFRAME (R14), TILEMODE, PLIMCHECK, VISRETAIN,
// DELOBJ (R14), DISPSILH, PELLIPSE; the shorts PROXYGRAPHICS, DRAGMODE
// (R14), TREEDEPTH, LUNITS, LUPREC, AUNITS, AUPREC, OSMODE (R14), ATTMODE,
// COORDS (R14), PDMODE, PICKSTYLE (R14); from AC1018 three longs; USERI1-5,
// SPLINESEGS, SURFU, SURFV, SURFTYPE, SURFTAB1, SURFTAB2, SPLINETYPE,
// SHADEDGE, SHADEDIF, UNITMODE, MAXACTVP, ISOLINES, CMLJUST, TEXTQLTY; then
// LTSCALE. The values are those the writer writes.
struct THeaderStart {
    enum : uint8_t { kCommon, kR14, kFrom2004 };
    struct TVar {
        uint8_t when;
        int16_t value;
    };
    static constexpr TVar kSwitches[] = {
        {kCommon, 0}, {kCommon, 0}, {kR14, 0},    {kCommon, 0}, {kCommon, 0},   {kCommon, 1}, {kCommon, 1},
        {kCommon, 0}, {kCommon, 1}, {kCommon, 0}, {kR14, 0},    {kFrom2004, 0}, {kCommon, 1}, {kCommon, 0},
        {kCommon, 0}, {kCommon, 0}, {kR14, 1},    {kR14, 1},    {kCommon, 0},   {kCommon, 1}, {kR14, 0},
        {kCommon, 1}, {kCommon, 0}, {kCommon, 0}, {kR14, 1},    {kCommon, 0},   {kCommon, 0}};
    static constexpr TVar kShorts[] = {{kCommon, 1}, {kR14, 2},    {kCommon, 3020}, {kCommon, 2},
                                       {kCommon, 4}, {kCommon, 0}, {kCommon, 0},    {kR14, 0},
                                       {kCommon, 1}, {kR14, 1},    {kCommon, 0},    {kR14, 1}};
    static constexpr int16_t kMoreShorts[] = {0, 0, 0, 0, 0, 8, 6, 6, 6, 6, 6, 6, 3, 70, 0, 64, 4, 0, 50};
    static bool Present(const TVar& x, const bits::TVersion& v) {
        return x.when == kCommon || (x.when == kR14 && !v.R2000()) || (x.when == kFrom2004 && v.R2004());
    }

    uint64_t requiredVersions = 0;
    double unknown[4] = {412148564080.0, 1, 1, 1};
    std::string texts[4];
    int32_t unknownLongs[2] = {24, 0};
    int r14Short = 0;
    uint64_t viewport = 0;
    bool switches[std::size(kSwitches)];
    int shorts[std::size(kShorts)];
    int32_t longs[3] = {0, 0, 0};
    int moreShorts[std::size(kMoreShorts)];
    double ltscale = 1;

    THeaderStart() {
        for (size_t i = 0; i < std::size(kSwitches); ++i)
            switches[i] = kSwitches[i].value != 0;
        for (size_t i = 0; i < std::size(kShorts); ++i)
            shorts[i] = kShorts[i].value;
        for (size_t i = 0; i < std::size(kMoreShorts); ++i)
            moreShorts[i] = kMoreShorts[i];
    }
    template <class S> void Data(S& d) {
        if (d.v.R2013())
            d.BLL(requiredVersions);
        for (double& x : unknown)
            d.BD(x);
        for (std::string& t : texts)
            d.TV(t);
        d.BL(unknownLongs[0]);
        d.BL(unknownLongs[1]);
        if (!d.v.R2000())
            d.BS(r14Short);
        if (!d.v.R2004())
            d.HV(kHardPtr, viewport);
        for (size_t i = 0; i < std::size(kSwitches); ++i)
            if (Present(kSwitches[i], d.v))
                d.B(switches[i]);
        for (size_t i = 0; i < std::size(kShorts); ++i)
            if (Present(kShorts[i], d.v))
                d.BS(shorts[i]);
        if (d.v.R2004())
            for (int32_t& x : longs)
                d.BL(x);
        for (int& x : moreShorts)
            d.BS(x);
        d.BD(ltscale);
    }
};

// ---- table records (after TEntry; their handles after the object's own
// and the external reference block's)

struct TLayerFields {
    int flags = 16 | (31 << 5); // from AC1015: frozen 1, plotted 16, the line weight's index from bit 5
    bool frozen = false, off = false, frozenNew = false, locked = false; // before AC1015
    int colour = 7;                                                      // negative when the layer is off
    uint32_t colourValue = 0;
    uint8_t names = 0; // from AC1018: a colour name (1), a book name (2) follow
    std::string colourName, bookName;
    uint64_t plotStyle = 0, material = 0, ltype = 0, visualStyle = 0;

    template <class S> void Data(S& d) {
        if (d.v.R2000()) {
            d.BS(flags);
        } else {
            d.B(frozen);
            d.B(off);
            d.B(frozenNew);
            d.B(locked);
        }
        d.BS(colour);
        if (d.v.R2004()) {
            d.BL(colourValue);
            d.RC(names);
            if (names & 1)
                d.TV(colourName);
            if (names & 2)
                d.TV(bookName);
        }
    }
    template <class S> void Refs(S& h) {
        if (h.v.R2000())
            h.H(kHardPtr, plotStyle);
        if (h.v.R2007())
            h.H(kHardPtr, material);
        h.H(kHardPtr, ltype);
        if (h.v.R2013() && !S::kReading)
            h.H(kHardPtr, visualStyle); // not needed when reading
    }
};

struct TStyleFields {
    bool vertical = false, shapeFile = false;
    double height = 0, width = 1, oblique = 0;
    uint8_t generation = 0;
    double lastHeight = 2.5;
    std::string font, bigFont;

    template <class S> void Data(S& d) {
        d.B(vertical);
        d.B(shapeFile);
        d.BD(height);
        d.BD(width);
        d.BD(oblique);
        d.RC(generation);
        d.BD(lastHeight);
        d.TV(font);
        d.TV(bigFont);
    }
};

struct TLtypeFields {
    struct TDash {
        double length = 0;
        int complex = 0;
        double x = 0, y = 0, scale = 1, rotation = 0;
        int shape = 0;
    };
    std::string description;
    double total = 0;
    uint8_t align = 'A';
    uint32_t count = 0;
    std::vector<TDash> dashes;

    template <class S> void Data(S& d) {
        d.TV(description);
        d.BD(total);
        d.RC(align);
        // Each dash takes at least 2 + 2 + 64 + 64 + 2 + 2 + 2 bits.
        d.RCCount(count, 138);
        dashes.resize(count);
        for (TDash& k : dashes) {
            d.BD(k.length);
            d.BS(k.complex);
            d.RD(k.x);
            d.RD(k.y);
            d.BD(k.scale);
            d.BD(k.rotation);
            d.BS(k.shape);
        }
        // The text area of the dashes: from AC1021 only with texts; the
        // reader needs nothing after the dashes.
        if constexpr (!S::kReading)
            if (!d.v.R2007())
                for (int i = 0; i < 256; ++i)
                    d.RC(0);
    }
    // The shape files of the dashes.
    template <class S> void Refs(S& h) {
        for (uint32_t k = 0; k < count; ++k) {
            uint64_t shapes = 0;
            h.H(kHardPtr, shapes);
        }
    }
};

// A block record: anonymous, with attributes, an external reference,
// overlaid, loaded; from AC1018 the count of its entities; its base point;
// then what the reader does not need (Rest): the external reference's path,
// the inserts, the description, the preview, the units. In the handles
// its BLOCK entity, its entities (from AC1018 all, before the first and
// the last), its ENDBLK entity and its layout.
struct TBlockHeaderFields {
    bool anonymous = false, attributes = false, xref = false, overlaid = false, loaded = false;
    uint32_t owned = 0;
    double base[3] = {0, 0, 0};
    std::string xrefPath, description;
    uint32_t inserts = 0, preview = 0;
    int units = 0;
    bool explodable = true;
    uint8_t scaling = 0;
    uint64_t block = 0, first = 0, last = 0, endblk = 0, layout = 0;
    std::vector<uint64_t> entities; // written from AC1018

    template <class S> void Data(S& d) {
        d.B(anonymous);
        d.B(attributes);
        d.B(xref);
        d.B(overlaid);
        if (d.v.R2000())
            d.B(loaded);
        if (d.v.R2004())
            d.BLCount(owned, 0);
        d.BD3(base);
    }
    template <class S> void Rest(S& d) {
        d.TV(xrefPath);
        if (!d.v.R2000())
            return;
        // The inserts: a byte each, then 0.
        for (uint32_t k = 0;; ++k) {
            uint8_t more = k < inserts ? 1 : 0;
            d.RC(more);
            if (!more)
                break;
        }
        d.TV(description);
        d.BLCount(preview, 8);
        d.Skip(preview);
        if (d.v.R2007()) {
            d.BS(units);
            d.B(explodable);
            d.RC(scaling);
        }
    }
    template <class S> void Refs(S& h) {
        h.H(kHardOwner, block);
        if (h.v.R2004()) {
            for (uint32_t k = 0; k < owned; ++k) {
                uint64_t e = k < entities.size() ? entities[k] : 0;
                h.H(kHardOwner, e);
            }
        } else {
            h.H(kSoftPtr, first);
            h.H(kSoftPtr, last);
        }
        h.H(kHardOwner, endblk);
        if (h.v.R2000())
            h.H(kHardPtr, layout);
    }
};

// ---- entities (after TEntityHead)

struct TLineFields {
    double a[3] = {0, 0, 0}, b[3] = {0, 0, 0}, thickness = 0, n[3] = {0, 0, 1};

    // From AC1015 the end's coordinates against the start's, the heights
    // left out when both are 0.
    template <class S> void Data(S& d) {
        if (!d.v.R2000()) {
            d.BD3(a);
            d.BD3(b);
        } else {
            bool flat = a[2] == 0 && b[2] == 0;
            d.B(flat);
            d.RD(a[0]);
            d.DD(b[0], a[0]);
            d.RD(a[1]);
            d.DD(b[1], a[1]);
            if (!flat) {
                d.RD(a[2]);
                d.DD(b[2], a[2]);
            }
        }
        d.BT(thickness);
        d.BE(n);
    }
    template <class Io, class R> static void Groups(Io& io, R& r) {
        io.Point(10, r.a);
        io.Point(11, r.b);
        io.RealOpt(39, r.thickness);
        io.Normal(r.n);
    }
    void Take(const TGroups& g) { TakeGroups(*this, g); }
    void Put(TEntity& e) const { PutGroups(*this, e); }
};

struct TPointFields {
    double p[3] = {0, 0, 0}, thickness = 0, n[3] = {0, 0, 1}, xAngle = 0;

    template <class S> void Data(S& d) {
        d.BD3(p);
        d.BT(thickness);
        d.BE(n);
        d.BD(xAngle);
    }
    template <class Io, class R> static void Groups(Io& io, R& r) {
        io.Point(10, r.p);
        io.RealOpt(39, r.thickness);
        io.Normal(r.n);
    }
    void Take(const TGroups& g) { TakeGroups(*this, g); }
    void Put(TEntity& e) const { PutGroups(*this, e); }
};

// CIRCLE and ARC (its angles in radians).
struct TCircleFields {
    bool arc = false;
    double c[3] = {0, 0, 0}, radius = 0, thickness = 0, n[3] = {0, 0, 1}, start = 0, end = 0;

    template <class S> void Data(S& d) {
        d.BD3(c);
        d.BD(radius);
        d.BT(thickness);
        d.BE(n);
        if (arc) {
            d.BD(start);
            d.BD(end);
        }
    }
    template <class Io, class R> static void Groups(Io& io, R& r) {
        io.Point(10, r.c);
        io.Real(40, r.radius);
        // A circle's angles are taken as a DXF gives them, never put. An
        // arc without its end runs to a whole turn, as DXF readers take it.
        if (Io::kTaking || r.arc) {
            io.Angle(50, r.start);
            io.Angle(51, r.end, r.arc ? 360 : 0);
        }
        io.RealOpt(39, r.thickness);
        io.Normal(r.n);
    }
    void Take(const TGroups& g) { TakeGroups(*this, g); }
    void Put(TEntity& e) const { PutGroups(*this, e); }
};

struct TEllipseFields {
    double c[3] = {0, 0, 0}, major[3] = {0, 0, 0}, n[3] = {0, 0, 1}, ratio = 0, start = 0, end = 2 * kPi;

    template <class S> void Data(S& d) {
        d.BD3(c);
        d.BD3(major);
        d.BD3(n);
        d.BD(ratio);
        d.BD(start);
        d.BD(end);
    }
    template <class Io, class R> static void Groups(Io& io, R& r) {
        io.Point(10, r.c);
        io.Point(11, r.major);
        io.Normal(r.n);
        io.Real(40, r.ratio, 1);
        io.Real(41, r.start);
        io.Real(42, r.end, 2 * kPi);
    }
    void Take(const TGroups& g) { TakeGroups(*this, g); }
    void Put(TEntity& e) const { PutGroups(*this, e); }
};

// RAY and XLINE.
struct TRayFields {
    double p[3] = {0, 0, 0}, v[3] = {0, 0, 0};

    template <class S> void Data(S& d) {
        d.BD3(p);
        d.BD3(v);
    }
    template <class Io, class R> static void Groups(Io& io, R& r) {
        io.Point(10, r.p);
        io.Point(11, r.v);
    }
    void Take(const TGroups& g) { TakeGroups(*this, g); }
    void Put(TEntity& e) const { PutGroups(*this, e); }
};

struct TFace3dFields {
    double p[4][3] = {};
    int invisible = 0; // the edges not shown

    // From AC1015 the corners after the first against the one before, the
    // first's height left out when all are 0, the edges' flags left out
    // when none is hidden.
    template <class S> void Data(S& d) {
        if (!d.v.R2000()) {
            for (auto& q : p)
                d.BD3(q);
            d.BS(invisible);
            return;
        }
        bool noFlags = invisible == 0;
        bool flat = p[0][2] == 0 && p[1][2] == 0 && p[2][2] == 0 && p[3][2] == 0;
        d.B(noFlags);
        d.B(flat);
        d.RD(p[0][0]);
        d.RD(p[0][1]);
        if (!flat)
            d.RD(p[0][2]);
        for (int k = 1; k < 4; ++k)
            for (int c = 0; c < 3; ++c)
                d.DD(p[k][c], p[k - 1][c]);
        if (!noFlags)
            d.BS(invisible);
    }
    template <class Io, class R> static void Groups(Io& io, R& r) {
        for (int k = 0; k < 4; ++k)
            io.Point(10 + k, r.p[k]);
        io.IntOpt(70, r.invisible);
    }
    void Take(const TGroups& g) { TakeGroups(*this, g); }
    void Put(TEntity& e) const { PutGroups(*this, e); }
};

// SOLID and TRACE: four corners at one elevation.
struct TSolidFields {
    double thickness = 0, elevation = 0, p[4][3] = {}, n[3] = {0, 0, 1};

    template <class S> void Data(S& d) {
        d.BT(thickness);
        d.BD(elevation);
        for (auto& q : p) {
            d.RD2(q);
            q[2] = elevation;
        }
        d.BE(n);
    }
    template <class Io, class R> static void Groups(Io& io, R& r) {
        for (int k = 0; k < 4; ++k)
            io.Point(10 + k, r.p[k]);
        io.RealOpt(39, r.thickness);
        io.Normal(r.n);
    }
    void Take(const TGroups& g) {
        TakeGroups(*this, g);
        // Given by three corners, the third repeated; the elevation the
        // first's height.
        if (!g.Find(13))
            std::copy(p[2], p[2] + 3, p[3]);
        elevation = p[0][2];
    }
    void Put(TEntity& e) const { PutGroups(*this, e); }
};

// INSERT, MINSERT and the head of a table (ACAD_TABLE: placed as an insert
// of its block, its direction 11 before R2010).
struct TInsertFields {
    TKind kind = TKind::Insert;
    double p[3] = {0, 0, 0}, s[3] = {1, 1, 1}, rotation = 0, n[3] = {0, 0, 1};
    // From AC1015 how the scale is kept: 0 all, 1 x is 1, 2 all alike,
    // 3 all 1.
    unsigned scaleForm = 3;
    bool attributes = false;
    uint32_t owned = 0; // from AC1018: the attributes owned
    int columns = 0, rows = 0;
    double columnSpacing = 0, rowSpacing = 0;
    int tableValueFlag = 0;
    double direction[3] = {1, 0, 0};
    bool hasDirection = false;
    uint64_t block = 0;

    template <class S> void Data(S& d) {
        d.BD3(p);
        if (!d.v.R2000()) {
            d.BD3(s);
        } else {
            d.BB(scaleForm);
            switch (scaleForm) {
            case 0:
                d.RD(s[0]);
                d.DD(s[1], s[0]);
                d.DD(s[2], s[0]);
                break;
            case 1:
                d.DD(s[1], 1);
                d.DD(s[2], 1);
                break;
            case 2:
                d.RD(s[0]);
                s[1] = s[2] = s[0];
                break;
            default:
                break;
            }
        }
        d.BD(rotation);
        d.BD3(n);
        d.B(attributes);
        if (attributes && d.v.R2004())
            d.BLCount(owned, 0);
        if (kind == TKind::Minsert) {
            d.BS(columns);
            d.BS(rows);
            d.BD(columnSpacing);
            d.BD(rowSpacing);
        }
        if (kind == TKind::Table && !d.v.R2010()) {
            // Before R2010 the table's direction follows (from it other
            // fields come first; its block is placed unturned then).
            d.BS(tableValueFlag);
            d.BD3(direction);
            hasDirection = true;
        }
    }
    template <class S> void Refs(S& h) { h.H(kHardPtr, block); }
    template <class Io, class R> static void Groups(Io& io, R& r) {
        io.Point(10, r.p);
        for (int k = 0; k < 3; ++k)
            io.RealOpt(41 + k, r.s[k], 1);
        io.AngleOpt(50, r.rotation);
        io.Normal(r.n);
        // An array's columns and rows (a DXF gives them with INSERT too).
        if (Io::kTaking || r.kind == TKind::Minsert) {
            io.Int(70, r.columns, 1);
            io.Int(71, r.rows, 1);
            io.Real(44, r.columnSpacing);
            io.Real(45, r.rowSpacing);
        }
        // What only a record read gives: a table's direction, the
        // attributes following.
        if (!Io::kTaking) {
            if (r.hasDirection)
                io.Point(11, r.direction);
            if (r.attributes && r.kind != TKind::Table)
                io.Fixed(66, 1);
        }
    }
    void Take(const TGroups& g) {
        TakeGroups(*this, g);
        scaleForm = s[0] == 1 && s[1] == 1 && s[2] == 1 ? 3 : s[0] == 1 ? 1 : 0;
    }
    void Put(TEntity& e) const { PutGroups(*this, e); }
};

// TEXT, and the text part of ATTRIB and ATTDEF.
struct TTextFields {
    TKind kind = TKind::Text;
    // From AC1015 a byte says which fields are left out (at their
    // defaults): the height 1, the alignment point 2, the oblique angle 4,
    // the rotation 8, the width 0x10, the generation 0x20, the alignments
    // 0x40 and 0x80.
    uint8_t flags = 0;
    double p[3] = {0, 0, 0}, a[3] = {0, 0, 0}, n[3] = {0, 0, 1};
    bool aligned = false;
    double thickness = 0, oblique = 0, rotation = 0, height = 0, width = 1;
    std::string text{};
    int generation = 0, horizontal = 0, vertical = 0;
    // Attributes: their tag, field length, flags; a definition's prompt.
    uint8_t version = 0, attributeType = 1;
    bool multiline = false; // from R2018 an attribute of several lines
    std::string tag{}, prompt{};
    int fieldLength = 0;
    uint8_t attributeFlags = 0;
    bool locked = false;
    uint64_t style = 0;

    template <class S> void Data(S& d) {
        if (!d.v.R2000()) {
            d.BD(p[2]);
            d.RD2(p);
            d.RD2(a);
            d.BE(n);
            d.BT(thickness);
            d.BD(oblique);
            d.BD(rotation);
            d.BD(height);
            d.BD(width);
            d.TV(text);
            d.BS(generation);
            d.BS(horizontal);
            d.BS(vertical);
            a[2] = p[2];
            aligned = horizontal != 0 || vertical != 0;
        } else {
            d.RC(flags);
            if (!(flags & 1))
                d.RD(p[2]);
            d.RD2(p);
            aligned = !(flags & 2);
            if (aligned) {
                d.DD(a[0], p[0]);
                d.DD(a[1], p[1]);
                a[2] = p[2];
            }
            d.BE(n);
            d.BT(thickness);
            if (!(flags & 4))
                d.RD(oblique);
            if (!(flags & 8))
                d.RD(rotation);
            d.RD(height);
            if (!(flags & 0x10))
                d.RD(width);
            d.TV(text);
            if (!(flags & 0x20))
                d.BS(generation);
            if (!(flags & 0x40))
                d.BS(horizontal);
            if (!(flags & 0x80))
                d.BS(vertical);
        }
        if (kind == TKind::Text)
            return;
        if (d.v.R2010())
            d.RC(version);
        if (d.v.R2018()) {
            d.RC(attributeType);
            if (attributeType > 1) {
                // An attribute of several lines (an MTEXT of its own): its
                // text as read, no tag.
                multiline = true;
                return;
            }
        }
        d.TV(tag);
        d.BS(fieldLength);
        d.RC(attributeFlags);
        if (d.v.R2007())
            d.B(locked);
        if (kind == TKind::Attdef) {
            if (d.v.R2010())
                d.RC(version);
            d.TV(prompt);
        }
    }
    template <class S> void Refs(S& h) { h.H(kHardPtr, style); }
    // An attribute's vertical alignment is its 74, its 73 the field length
    // (a text's vertical alignment).
    template <class Io, class R> static void Groups(Io& io, R& r) {
        io.Point(10, r.p);
        io.Real(40, r.height);
        io.Text(1, r.text);
        io.AngleOpt(50, r.rotation);
        io.RealOpt(41, r.width, 1);
        io.AngleOpt(51, r.oblique);
        io.IntOpt(71, r.generation);
        io.IntOpt(72, r.horizontal);
        // The alignment point at the text's height when its own is not given.
        io.PointIf(11, r.a, r.aligned, r.p[2]);
        io.RealOpt(39, r.thickness);
        io.Normal(r.n);
        if (r.multiline)
            return;
        if (r.kind != TKind::Text) {
            io.Text(2, r.tag);
            io.Int(70, r.attributeFlags);
            if (r.kind == TKind::Attdef)
                io.Text(3, r.prompt);
            io.IntOpt(73, r.fieldLength);
        }
        io.IntOpt(r.kind == TKind::Text ? 73 : 74, r.vertical);
    }
    void Take(const TGroups& g, const bits::TVersion& v) {
        TakeGroups(*this, g);
        if (!v.R2000())
            return;
        flags = uint8_t((p[2] == 0 ? 1 : 0) | (aligned ? 0 : 2) | (oblique == 0 ? 4 : 0) |
                        (rotation == 0 ? 8 : 0) | (width == 1 ? 0x10 : 0) | (generation == 0 ? 0x20 : 0) |
                        (horizontal == 0 ? 0x40 : 0) | (vertical == 0 ? 0x80 : 0));
    }
    void Put(TEntity& e) const { PutGroups(*this, e); }
};

struct TLwpolylineFields {
    // Flags: a normal 1, thickness 2, a constant width 4, an elevation 8,
    // bulges 16, widths 32, plinegen 256, closed 512, vertex ids 1024.
    int flags = 0;
    double width = 0, elevation = 0, thickness = 0, n[3] = {0, 0, 1};
    uint32_t points = 0, bulgeCount = 0, idCount = 0, widthCount = 0;
    std::vector<std::pair<double, double>> pts;
    std::vector<double> bulges, startWidths, endWidths;
    std::vector<int32_t> ids;

    // From AC1015 the points after the first against the one before.
    template <class S> void Data(S& d) {
        d.BS(flags);
        if (flags & 4)
            d.BD(width);
        if (flags & 8)
            d.BD(elevation);
        if (flags & 2)
            d.BD(thickness);
        if (flags & 1)
            d.BD3(n);
        d.BLCount(points, d.v.R2000() ? 4 : 128);
        if (flags & 16)
            d.BLCount(bulgeCount, 2);
        if (d.v.R2010() && (flags & 1024))
            d.BLCount(idCount, 2);
        if (flags & 32)
            d.BLCount(widthCount, 4);
        pts.resize(points);
        for (uint32_t k = 0; k < points; ++k) {
            if (k == 0 || !d.v.R2000()) {
                d.RD(pts[k].first);
                d.RD(pts[k].second);
            } else {
                d.DD(pts[k].first, pts[k - 1].first);
                d.DD(pts[k].second, pts[k - 1].second);
            }
        }
        bulges.resize(bulgeCount);
        for (double& b : bulges)
            d.BD(b);
        ids.resize(idCount);
        for (int32_t& i : ids)
            d.BL(i);
        startWidths.resize(widthCount);
        endWidths.resize(widthCount);
        for (uint32_t k = 0; k < widthCount; ++k) {
            d.BD(startWidths[k]);
            d.BD(endWidths[k]);
        }
    }
    // The points with their widths (40 and 41 after a point) and bulges
    // (42 after it), each kept when one is not 0, a constant width, the
    // elevation, the thickness, the normal and whether it is closed.
    // Taken of a DXF's groups: the vertices (a vertex given 10 and 20),
    // closed (70: 1); the other flags by what is given.
    template <class Io, class R> static void Groups(Io& io, R& r) {
        io.Fixed(90, r.points);
        if constexpr (Io::kTaking)
            r.flags = io.Groups().I(70) & 1 ? 512 : 0;
        else
            io.Fixed(70, (r.flags & 512 ? 1 : 0) | (r.flags & 256 ? 128 : 0));
        if (Io::kTaking || r.flags & 4)
            io.Real(43, r.width);
        io.RealOpt(38, r.elevation);
        io.RealOpt(39, r.thickness);
        if constexpr (Io::kTaking) {
            const TGroup* x = nullptr;
            // The value of a vertex's group of v (the vertices before it
            // given 0).
            auto vertex = [&](std::vector<double>& v, const TGroup& gr) {
                if (r.pts.empty())
                    return;
                v.resize(r.pts.size());
                v.back() = gr.Number();
            };
            for (const auto& gr : io.Groups().Entity().body) {
                if (gr.code == 10)
                    x = &gr;
                else if (gr.code == 20 && x)
                    r.pts.push_back({x->Number(), gr.Number()});
                else if (gr.code == 40)
                    vertex(r.startWidths, gr);
                else if (gr.code == 41)
                    vertex(r.endWidths, gr);
                else if (gr.code == 42)
                    vertex(r.bulges, gr);
            }
        } else {
            for (uint32_t k = 0; k < r.points; ++k) {
                io.Real(10, r.pts[k].first);
                io.Real(20, r.pts[k].second);
                if (k < r.widthCount && (r.startWidths[k] != 0 || r.endWidths[k] != 0)) {
                    io.Real(40, r.startWidths[k]);
                    io.Real(41, r.endWidths[k]);
                }
                if (k < r.bulgeCount && r.bulges[k] != 0)
                    io.Real(42, r.bulges[k]);
            }
        }
        io.Normal(r.n);
    }
    void Take(const TGroups& g) {
        TakeGroups(*this, g);
        points = uint32_t(pts.size());
        auto zero = [](const std::vector<double>& v) {
            return std::all_of(v.begin(), v.end(), [](double b) { return b == 0; });
        };
        if (zero(bulges))
            bulges.clear();
        else
            bulges.resize(points);
        bulgeCount = uint32_t(bulges.size());
        if (zero(startWidths) && zero(endWidths)) {
            startWidths.clear();
            endWidths.clear();
        } else {
            startWidths.resize(points);
            endWidths.resize(points);
        }
        widthCount = uint32_t(startWidths.size());
        const bool normal = !(n[0] == 0 && n[1] == 0 && n[2] == 1);
        flags |= (width != 0 ? 4 : 0) | (elevation != 0 ? 8 : 0) | (thickness != 0 ? 2 : 0) |
                 (normal ? 1 : 0) | (bulgeCount ? 16 : 0) | (widthCount ? 32 : 0);
    }
    void Put(TEntity& e) const { PutGroups(*this, e); }
};

// A vertex of a 3D polyline, a mesh or a polyface mesh: its flags and
// place (the flags of the kind added when read).
struct TVertexFields {
    TKind kind = TKind::Vertex3d;
    uint8_t flags = 0;
    double p[3] = {0, 0, 0};

    template <class S> void Data(S& d) {
        d.RC(flags);
        d.BD3(p);
    }
    // The flags of the vertex's kind.
    int KindFlags() const { return kind == TKind::Vertex3d ? 32 : kind == TKind::VertexMesh ? 64 : 192; }
    // A DXF's vertex (its kind set): the flags without the kind's.
    template <class Io, class R> static void Groups(Io& io, R& r) {
        io.Point(10, r.p);
        io.Flags(70, r.flags, r.KindFlags(), 0);
    }
    void Take(const TGroups& g) { TakeGroups(*this, g); }
    // The flags as a DXF gives them (the kind's added).
    int DxfFlags() const { return flags | KindFlags(); }
    void Put(TEntity& e) const { PutGroups(*this, e); }
};

// A face of a polyface mesh: its vertices' numbers.
struct TFaceFields {
    int index[4] = {0, 0, 0, 0};

    template <class S> void Data(S& d) {
        for (int& k : index)
            d.BS(k);
    }
    template <class Io, class R> static void Groups(Io& io, R& r) {
        io.Fixed(70, 128);
        for (int k = 0; k < 4; ++k)
            io.Int(71 + k, r.index[k]);
    }
    void Take(const TGroups& g) { TakeGroups(*this, g); }
    void Put(TEntity& e) const { PutGroups(*this, e); }
};

// A vertex of a 2D polyline: its flags, place, widths (one negative width
// for both alike), bulge and tangent direction.
struct TVertex2dFields {
    uint8_t flags = 0;
    double p[3] = {0, 0, 0}, startWidth = 0, endWidth = 0, bulge = 0;

    template <class S> void Data(S& d) {
        d.RC(flags);
        d.BD3(p);
        double first = S::kReading || startWidth != endWidth || startWidth == 0 ? startWidth : -startWidth;
        d.BD(first);
        if (first < 0) {
            startWidth = endWidth = -first;
        } else {
            startWidth = first;
            d.BD(endWidth);
        }
        d.BD(bulge);
    }
    template <class Io, class R> static void Groups(Io& io, R& r) {
        io.Point(10, r.p);
        io.RealOpt(40, r.startWidth);
        io.RealOpt(41, r.endWidth);
        io.RealOpt(42, r.bulge);
        io.Int(70, r.flags);
    }
    void Take(const TGroups& g) { TakeGroups(*this, g); }
    void Put(TEntity& e) const { PutGroups(*this, e); }
};

// A 2D polyline: its flags, curve type, widths, thickness, elevation and
// normal (its vertices are found by their owner).
struct TPolyline2dFields {
    int flags = 0, curve = 0;
    double startWidth = 0, endWidth = 0, thickness = 0, elevation = 0, n[3] = {0, 0, 1};

    template <class S> void Data(S& d) {
        d.BS(flags);
        d.BS(curve);
        d.BD(startWidth);
        d.BD(endWidth);
        d.BT(thickness);
        d.BD(elevation);
        d.BE(n);
    }
    // A DXF's 2D polyline: its elevation the height of its point; the
    // flags of the other kinds of polylines not put.
    template <class Io, class R> static void Groups(Io& io, R& r) {
        io.Flags(70, r.flags, 0, 8 | 16 | 64);
        io.IntOpt(75, r.curve);
        io.Height(10, r.elevation);
        io.RealOpt(40, r.startWidth);
        io.RealOpt(41, r.endWidth);
        io.RealOpt(39, r.thickness);
        io.Normal(r.n);
    }
    void Take(const TGroups& g) { TakeGroups(*this, g); }
    void Put(TEntity& e) const { PutGroups(*this, e); }
};

// A polygon mesh: its flags, curve type and counts of vertices in M and N.
struct TMeshFields {
    int flags = 0, curve = 0, m = 0, nCount = 0;

    template <class S> void Data(S& d) {
        d.BS(flags);
        d.BS(curve);
        d.BS(m);
        d.BS(nCount);
    }
    // The curve type (75: 0 none, 5 quadratic, 6 cubic, 8 Bezier).
    template <class Io, class R> static void Groups(Io& io, R& r) {
        io.Flags(70, r.flags, 16, 8 | 64);
        io.IntOpt(75, r.curve);
        io.Int(71, r.m);
        io.Int(72, r.nCount);
    }
    void Take(const TGroups& g) { TakeGroups(*this, g); }
    void Put(TEntity& e) const { PutGroups(*this, e); }
};

// A 3D polyline (its spline and closed flags) or a polyface mesh (its
// counts of vertices and faces); from AC1018 the count of its vertices;
// the vertices (from AC1018 all, before the first and the last) and the
// SEQEND closing them.
struct TPolylineFields {
    bool pface = false;
    uint8_t spline = 0, closed = 0;
    int vertices = 0, faces = 0;
    uint32_t owned = 0;
    uint64_t first = 0, last = 0, seqend = 0;
    uint64_t firstOwned = 0; // written: the vertices' handles follow each other

    template <class S> void Data(S& d) {
        if (pface) {
            d.BS(vertices);
            d.BS(faces);
        } else {
            d.RC(spline);
            d.RC(closed);
        }
        if (d.v.R2004())
            d.BLCount(owned, 0);
    }
    // A DXF's 3D polyline or polyface mesh (pface set): a mesh's flags put
    // and never taken, a polyline's its kind (8), closed (1) and spline (4).
    template <class Io, class R> static void Groups(Io& io, R& r) {
        if (r.pface) {
            io.Fixed(70, 64);
            io.Int(71, r.vertices);
            io.Int(72, r.faces);
        } else if constexpr (Io::kTaking) {
            const int flags = io.Groups().I(70);
            r.closed = flags & 1 ? 1 : 0;
            r.spline = flags & 4 ? 1 : 0;
        } else {
            io.Fixed(70, 8 | (r.closed & 1) | (r.spline ? 4 : 0));
        }
    }
    void Take(const TGroups& g) { TakeGroups(*this, g); }
    void Put(TEntity& e) const { PutGroups(*this, e); }
    template <class S> void Refs(S& h) {
        if (h.v.R2004()) {
            for (uint32_t k = 0; k < owned; ++k) {
                uint64_t v = firstOwned + k;
                h.H(kHardOwner, v);
            }
        } else {
            h.H(kSoftPtr, first);
            h.H(kSoftPtr, last);
        }
        h.H(kHardOwner, seqend);
    }
};

// DIMENSION: the common part (text, its place and style), then the points
// of its kind; in the handles its style and its block of parts.
struct TDimensionFields {
    TKind kind = TKind::DimAligned;
    uint8_t version = 0;
    double n[3] = {0, 0, 1}, mid[2] = {0, 0}, elevation = 0;
    uint8_t flags = 0; // 0: the text at its own place
    std::string text{};
    double textRotation = 0, horizontal = 0, scale[3] = {1, 1, 1}, blockRotation = 0;
    int attachment = 5, spacingStyle = 1;
    double spacingFactor = 1, measurement = 0;
    bool unknown = false, flipArrow1 = false, flipArrow2 = false;
    double p12[2] = {0, 0}, p10[3] = {0, 0, 0}, p13[3] = {0, 0, 0}, p14[3] = {0, 0, 0}, p15[3] = {0, 0, 0};
    double p16[2] = {0, 0};
    double oblique = 0, angle = 0;
    uint64_t style = 0, block = 0;

    template <class S> void Data(S& d) {
        if (d.v.R2010())
            d.RC(version);
        d.BD3(n);
        d.RD2(mid);
        d.BD(elevation);
        d.RC(flags);
        d.TV(text);
        d.BD(textRotation);
        d.BD(horizontal);
        d.BD3(scale);
        d.BD(blockRotation);
        if (d.v.R2000()) {
            d.BS(attachment);
            d.BS(spacingStyle);
            d.BD(spacingFactor);
            d.BD(measurement);
        }
        if (d.v.R2007()) {
            d.B(unknown);
            d.B(flipArrow1);
            d.B(flipArrow2);
        }
        d.RD2(p12);
        switch (kind) {
        case TKind::ArcDimension:
        case TKind::LargeRadialDimension:
            // Drawn by its block: its own points are not needed.
            break;
        case TKind::DimLinear:
        case TKind::DimAligned:
            d.BD3(p13);
            d.BD3(p14);
            d.BD3(p10);
            d.BD(oblique);
            if (kind == TKind::DimLinear)
                d.BD(angle);
            break;
        default:
            for (const int code : Points())
                if (code == 16)
                    d.RD2(p16);
                else
                    d.BD3(Point(code));
            break;
        }
    }
    // The points of the other kinds in the order of the file, by their
    // group codes (16 a 2D point).
    std::vector<int> Points() const {
        switch (kind) {
        case TKind::DimOrdinate:
            return {10, 13, 14};
        case TKind::DimAng3Pt:
            return {10, 13, 14, 15};
        case TKind::DimAng2Ln:
            return {16, 13, 14, 15, 10};
        default: // radius and diameter
            return {10, 15};
        }
    }
    double* Point(int code) { return code == 10 ? p10 : code == 13 ? p13 : code == 14 ? p14 : p15; }
    const double* Point(int code) const { return const_cast<TDimensionFields*>(this)->Point(code); }
    template <class S> void Refs(S& h) {
        h.H(kHardPtr, style);
        h.H(kHardPtr, block);
    }
    // The kinds by a DXF's flags (70: 0 rotated, 1 aligned, 2 angular by
    // two lines, 3 diameter, 4 radius, 5 angular by three points, 6
    // ordinate); put, an arc and a large radial dimension as ordinate ones
    // (their type tells them).
    static constexpr TKind kByFlags[] = {TKind::DimLinear,   TKind::DimAligned, TKind::DimAng2Ln,
                                         TKind::DimDiameter, TKind::DimRadius,  TKind::DimAng3Pt,
                                         TKind::DimOrdinate, TKind::DimOrdinate};
    int DxfFlags() const {
        for (int k = 0; k < 6; ++k)
            if (kByFlags[k] == kind)
                return k;
        return 6;
    }
    // The points put, by their codes.
    std::vector<int> PointsPut() const {
        switch (kind) {
        case TKind::ArcDimension:
        case TKind::LargeRadialDimension:
            return {};
        case TKind::DimLinear:
        case TKind::DimAligned:
            return {10, 13, 14};
        default: {
            std::vector<int> v = Points();
            std::erase(v, 16);
            return v;
        }
        }
    }
    // A dimension's groups are taken in two forms. A DXF's (kDxf): its kind
    // by its type (set before) or its flags, every point, its text's
    // placement and spacing and its measurement as given. The writer's
    // (kWriter): it writes aligned and rotated dimensions alone, rotated
    // when an angle (50) is given, their measurement the distance of the
    // points they measure, the rest at its defaults: the block of parts it
    // writes beside shows the dimension as drawn. Put: the kind's flags and
    // points; the text's placement, spacing and measurement are not.
    enum class TForm { kDxf, kWriter };
    template <class Io, class R> static void Groups(Io& io, R& r, TForm form = TForm::kDxf) {
        io.PointXY(11, r.mid, r.elevation);
        io.TextOpt(1, r.text);
        io.AngleOpt(53, r.textRotation);
        io.Normal(r.n);
        if constexpr (Io::kTaking) {
            const TGroups& g = io.Groups();
            if (form == TForm::kWriter)
                r.kind = g.Find(50) ? TKind::DimLinear : TKind::DimAligned;
            else if (r.kind != TKind::ArcDimension && r.kind != TKind::LargeRadialDimension)
                r.kind = kByFlags[g.I(70) & 7];
            for (const int code : {10, 13, 14, 15})
                io.Point(code, r.Point(code));
        } else {
            io.Fixed(70, r.DxfFlags());
            for (const int code : r.PointsPut())
                io.Point(code, r.Point(code));
        }
        if (Io::kTaking || r.kind == TKind::DimLinear)
            io.Angle(50, r.angle);
        if constexpr (Io::kTaking) {
            if (form == TForm::kWriter) {
                r.measurement = std::hypot(r.p14[0] - r.p13[0], r.p14[1] - r.p13[1], r.p14[2] - r.p13[2]);
                return;
            }
            io.Real(12, r.p12[0]);
            io.Real(22, r.p12[1]);
            io.Real(16, r.p16[0]);
            io.Real(26, r.p16[1]);
            io.Angle(51, r.horizontal);
            io.Angle(52, r.oblique);
            io.Real(42, r.measurement);
            io.Int(71, r.attachment, 5);
            io.Int(72, r.spacingStyle, 1);
            io.Real(41, r.spacingFactor, 1);
        }
    }
    // The writer's.
    void Take(const TGroups& g) {
        TGroupSource io(g);
        Groups(io, *this, TForm::kWriter);
    }
    // A DXF's dimension of any kind (for reading), of its type.
    void TakeAny(const TGroups& g, std::string_view type) {
        kind = type == "ARC_DIMENSION"            ? TKind::ArcDimension
               : type == "LARGE_RADIAL_DIMENSION" ? TKind::LargeRadialDimension
                                                  : TKind::DimAligned;
        TakeGroups(*this, g);
    }
    void Put(TEntity& e) const { PutGroups(*this, e); }
};

// A paragraph text: its place, normal, direction, the frame's width (from
// AC1021 its height too), the text height, attachment and drawing
// direction, the extents, the text, from AC1015 the line spacing; in the
// handles its style.
struct TMtextFields {
    double p[3] = {0, 0, 0}, n[3] = {0, 0, 1}, x[3] = {1, 0, 0};
    double width = 0, frameHeight = 0, height = 0;
    int attachment = 1, direction = 1;
    double extentsHeight = 0, extentsWidth = 0;
    std::string text;
    bool spacing = false; // from AC1015 the line spacing
    int spacingStyle = 1;
    double spacingFactor = 1;
    uint64_t style = 0;
    // A DXF's rotation (50, radians), which turns it when it gives no
    // direction (its x is then 0).
    double rotation = 0;

    template <class S> void Data(S& d) {
        d.BD3(p);
        d.BD3(n);
        d.BD3(x);
        d.BD(width);
        if (d.v.R2007())
            d.BD(frameHeight);
        d.BD(height);
        d.BS(attachment);
        d.BS(direction);
        d.BD(extentsHeight);
        d.BD(extentsWidth);
        d.TV(text);
        spacing = d.v.R2000();
        if (spacing) {
            d.BS(spacingStyle);
            d.BD(spacingFactor);
        }
    }
    template <class S> void Refs(S& h) { h.H(kHardPtr, style); }
    // Taken of a DXF's groups (the writer writes none): the text of its
    // pieces (3, then 1, in their order), its direction (11) or else its
    // rotation.
    template <class Io, class R> static void Groups(Io& io, R& r) {
        io.Point(10, r.p);
        if constexpr (Io::kTaking) {
            // A direction of 0 or none gives way to the rotation.
            const TGroups& g = io.Groups();
            const TGroup *dx = g.Find(11), *dy = g.Find(21);
            if (dx && dy && (dx->Number() != 0 || dy->Number() != 0)) {
                io.Point(11, r.x);
            } else {
                r.x[0] = r.x[1] = r.x[2] = 0;
                io.Angle(50, r.rotation);
            }
        } else {
            io.Point(11, r.x);
        }
        io.Normal(r.n);
        io.Real(40, r.height);
        io.Real(41, r.width);
        io.Int(71, r.attachment, 1);
        io.Int(72, r.direction, 1);
        io.LongText(1, 3, r.text);
        io.RealIf(44, r.spacingFactor, r.spacing, 1);
    }
    void Put(TEntity& e) const { PutGroups(*this, e); }
    void Take(const TGroups& g) { TakeGroups(*this, g); }
};

// A leader: its path type and points, the end of its projection, its
// normal and horizontal direction, from R14 the offsets of its last point
// from the insertion point of a block and from the placement of its
// annotation, before R2000 the gap, the annotation's height and width,
// whether its hook line runs along the horizontal direction and whether it
// has an arrowhead (the rest, arrowhead and colour, is not read).
struct TLeaderFields {
    bool unknown = false;
    int annotationType = 0, pathType = 0;
    uint32_t count = 0;
    std::vector<std::array<double, 3>> points;
    double endProj[3] = {0, 0, 0}, normal[3] = {0, 0, 1}, xdir[3] = {1, 0, 0};
    double blockOffset[3] = {0, 0, 0}, annotOffset[3] = {0, 0, 0};
    double gap = 0, boxHeight = 0, boxWidth = 0;
    bool hookOnX = false, arrowhead = false;

    template <class S> void Data(S& d) {
        d.B(unknown);
        d.BS(annotationType);
        d.BS(pathType);
        d.BLCount(count, 6);
        points.resize(count);
        for (auto& q : points)
            d.BD3(q.data());
        d.BD3(endProj);
        d.BD3(normal);
        d.BD3(xdir);
        if (d.v.rel >= 1014) {
            d.BD3(blockOffset);
            d.BD3(annotOffset);
        }
        if (!d.v.R2000())
            d.BD(gap);
        d.BD(boxHeight);
        d.BD(boxWidth);
        d.B(hookOnX);
        d.B(arrowhead);
    }
    // A DXF's leader: its points (10, 20, 30 each) and what Put gives.
    // The extrusion and the direction put whole.
    template <class Io, class R> static void Groups(Io& io, R& r) {
        io.Bool(71, r.arrowhead, 1);
        io.Int(72, r.pathType);
        io.Int(73, r.annotationType, 3);
        io.Bool(74, r.hookOnX);
        io.Real(40, r.boxHeight);
        io.Real(41, r.boxWidth);
        io.Fixed(76, r.count);
        io.Points(10, r.points);
        io.Point(210, r.normal, 0, 0, 1);
        io.Point(211, r.xdir, 1);
        io.Point(212, r.blockOffset);
        io.Point(213, r.annotOffset);
    }
    void Take(const TGroups& g) {
        TakeGroups(*this, g);
        count = uint32_t(points.size());
    }
    void Put(TEntity& e) const { PutGroups(*this, e); }
};

// A spline is stored by its fit points (fit tolerance, end tangents,
// points), by its control points (flags, tolerances, knots, points with
// their weights), or from R2013 by both; fit data comes first. Before
// R2013 the scenario names the form (2 fit points, 1 control points);
// from it the spline's flags do (bit 0 fit data, knot parameter 15
// control points only).
struct TSplineFields {
    int32_t scenario = 1, splineFlags = 0, knotParameter = 0, degree = 3;
    double fitTolerance = 0, start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
    uint32_t fitCount = 0;
    std::vector<std::array<double, 3>> fit;
    bool rational = false, closed = false, periodic = false, weighted = false;
    double knotTolerance = 0, controlTolerance = 0;
    uint32_t knotCount = 0, controlCount = 0;
    std::vector<double> knots, weights;
    std::vector<std::array<double, 3>> control;

    bool Fit() const { return scenario == 2; }
    template <class S> void Data(S& d) {
        d.BL(scenario);
        if (d.v.R2013()) {
            d.BL(splineFlags);
            d.BL(knotParameter);
            scenario = (splineFlags & 1) ? 2 : 0;
            if (knotParameter == 15)
                scenario = 1;
        }
        if (scenario != 1 && scenario != 2)
            readcommon::Fail("スプラインの種類が不正です (" + std::to_string(scenario) + ")");
        d.BL(degree);
        if (Fit()) {
            d.BD(fitTolerance);
            d.BD3(start);
            d.BD3(end);
            d.BLCount(fitCount, 6);
            fit.resize(fitCount);
            for (auto& q : fit)
                d.BD3(q.data());
            return;
        }
        d.B(rational);
        d.B(closed);
        d.B(periodic);
        d.BD(knotTolerance);
        d.BD(controlTolerance);
        d.BLCount(knotCount, 2);
        d.BLCount(controlCount, 6);
        d.B(weighted);
        knots.resize(knotCount);
        for (double& k : knots)
            d.BD(k);
        control.resize(controlCount);
        weights.resize(weighted ? controlCount : 0);
        for (uint32_t k = 0; k < controlCount; ++k) {
            d.BD3(control[k].data());
            if (weighted)
                d.BD(weights[k]);
        }
    }
    // Put by its fit points or by its control points as it was read. Taken
    // of a DXF's groups (the writer writes none): both kinds of points, by
    // its control points when it has any, else by its fit points; the knot
    // spacing from its flags (64 square root, 128 uniform, else chord); the
    // counts put and derived when taken.
    template <class Io, class R> static void Groups(Io& io, R& r) {
        io.Int(71, r.degree);
        if constexpr (Io::kTaking) {
            const int flags = io.Groups().I(70);
            r.closed = (flags & 1) != 0;
            r.periodic = (flags & 2) != 0;
            r.rational = (flags & 4) != 0;
            r.knotParameter = flags & 64 ? 1 : flags & 128 ? 2 : 0;
        } else if (r.Fit()) {
            // The DXF flags of a fit-point spline: planar, by fit points
            // (1024), and its knot spacing (32 chord, 64 square root, 128
            // uniform).
            io.Fixed(70, 8 | 1024 | (r.knotParameter == 1 ? 64 : r.knotParameter == 2 ? 128 : 32));
        } else {
            io.Fixed(70, (r.closed ? 1 : 0) | (r.periodic ? 2 : 0) | (r.rational ? 4 : 0) | 8);
        }
        if (Io::kTaking || r.Fit()) {
            io.Fixed(74, r.fitCount);
            io.Real(44, r.fitTolerance);
            io.PointOpt(12, r.start);
            io.PointOpt(13, r.end);
            io.Points(11, r.fit);
        }
        if (Io::kTaking || !r.Fit()) {
            io.Fixed(72, r.knotCount);
            io.Fixed(73, r.controlCount);
            io.Reals(40, r.knots);
            io.Points(10, r.control);
            io.Reals(41, r.weights);
        }
    }
    void Put(TEntity& e) const { PutGroups(*this, e); }
    void Take(const TGroups& g) {
        TakeGroups(*this, g);
        weighted = !weights.empty();
        knotCount = uint32_t(knots.size());
        controlCount = uint32_t(control.size());
        fitCount = uint32_t(fit.size());
        scenario = control.empty() && !fit.empty() ? 2 : 1;
    }
};

// A hatch: from AC1018 its gradient, then its elevation, normal, pattern
// name, whether it is a solid fill and associative, its boundary paths (a
// polyline, or edges: lines 1, arcs 2, elliptic arcs 3, splines 4; then
// the count of the boundary's objects); what the reader does not need
// (Rest): the style, the pattern and the seed points. The writer writes
// solid fills.
struct THatchFields {
    struct TEdge {
        uint8_t type = 1;
        double a[2] = {0, 0}, b[2] = {0, 0};   // line ends; centre and major axis
        double radius = 0, start = 0, end = 0; // arcs: the radius or axis ratio, angles in radians
        bool ccw = true;
        int32_t degree = 3;
        bool rational = false, periodic = false;
        uint32_t knotCount = 0, pointCount = 0;
        std::vector<double> knots, weights;
        std::vector<std::pair<double, double>> points;
        // From AC1024 a spline's fit points and, with them, its end tangents.
        uint32_t fitCount = 0;
        std::vector<std::pair<double, double>> fit;
        double startTangent[2] = {0, 0}, endTangent[2] = {0, 0};
    };
    struct TPath {
        int32_t flags = 0; // 2 a polyline
        bool bulges = false, closed = true;
        uint32_t count = 0; // points or edges
        std::vector<std::pair<double, double>> pts;
        std::vector<double> bulge;
        std::vector<TEdge> edges;
        uint32_t objects = 0;
    };
    int32_t gradient = 0, reserved = 0, singleColour = 0;
    double gradientAngle = 0, gradientShift = 0, tint = 0;
    uint32_t gradientColours = 0;
    std::string gradientName;
    double elevation = 0, n[3] = {0, 0, 1};
    std::string name = "SOLID";
    bool solid = true, associative = false;
    uint32_t pathCount = 0;
    std::vector<TPath> paths;
    int style = 1, patternType = 1;
    uint32_t seeds = 0;

    template <class S> void Data(S& d) {
        if (d.v.R2004()) {
            d.BL(gradient);
            d.BL(reserved);
            d.BD(gradientAngle);
            d.BD(gradientShift);
            d.BL(singleColour);
            d.BD(tint);
            d.BLCount(gradientColours, 2 + 2 + 2 + 8);
            for (uint32_t k = 0; k < gradientColours; ++k) {
                double shift = 0;
                int index = 0;
                uint32_t value = 0;
                uint8_t names = 0;
                d.BD(shift);
                d.BS(index);
                d.BL(value);
                d.RC(names);
            }
            d.TV(gradientName);
        }
        d.BD(elevation);
        d.BD3(n);
        d.TV(name);
        d.B(solid);
        d.B(associative);
        d.BLCount(pathCount, 8);
        paths.resize(pathCount);
        for (TPath& p : paths) {
            d.BL(p.flags);
            if (p.flags & 2) {
                d.B(p.bulges);
                d.B(p.closed);
                d.BLCount(p.count, 128);
                p.pts.resize(p.count);
                p.bulge.resize(p.bulges ? p.count : 0);
                for (uint32_t k = 0; k < p.count; ++k) {
                    d.RD(p.pts[k].first);
                    d.RD(p.pts[k].second);
                    if (p.bulges)
                        d.BD(p.bulge[k]);
                }
            } else {
                d.BLCount(p.count, 8);
                p.edges.resize(p.count);
                for (TEdge& e : p.edges)
                    Edge(d, e);
            }
            d.BLCount(p.objects, 0);
        }
    }
    template <class S> static void Edge(S& d, TEdge& e) {
        d.RC(e.type);
        switch (e.type) {
        case 1:
            d.RD2(e.a);
            d.RD2(e.b);
            break;
        case 2:
        case 3:
            d.RD2(e.a);
            if (e.type == 3)
                d.RD2(e.b);
            d.BD(e.radius);
            d.BD(e.start);
            d.BD(e.end);
            d.B(e.ccw);
            break;
        case 4:
            d.BL(e.degree);
            d.B(e.rational);
            d.B(e.periodic);
            d.BLCount(e.knotCount, 2);
            d.BLCount(e.pointCount, 128);
            e.knots.resize(e.knotCount);
            for (double& k : e.knots)
                d.BD(k);
            e.points.resize(e.pointCount);
            e.weights.resize(e.rational ? e.pointCount : 0);
            for (uint32_t k = 0; k < e.pointCount; ++k) {
                d.RD(e.points[k].first);
                d.RD(e.points[k].second);
                if (e.rational)
                    d.BD(e.weights[k]);
            }
            if (d.v.R2010()) {
                d.BLCount(e.fitCount, 128);
                e.fit.resize(e.fitCount);
                for (auto& q : e.fit) {
                    d.RD(q.first);
                    d.RD(q.second);
                }
                if (e.fitCount) {
                    d.RD2(e.startTangent);
                    d.RD2(e.endTangent);
                }
            }
            break;
        default:
            readcommon::Fail("ハッチングの境界の種類が不正です (" + std::to_string(e.type) + ")");
        }
    }
    // The writer's solid fill has no pattern.
    template <class S> void Rest(S& d) {
        d.BS(style);
        d.BS(patternType);
        d.BLCount(seeds, 128);
    }

    // A DXF's hatch: its elevation and normal, then its paths in the order
    // of the file, each as many points and edges as its groups give; of
    // the groups of a path or an edge not known, and of those after the
    // paths (the style, the pattern and its lines, the seeds, the
    // gradient), none is taken. The pattern's name, the solid and
    // associative flags and a path's count of source objects are put, not
    // taken: the writer writes solid fills, and a hatch is read for its
    // boundaries.
    template <class Io, class R> static void Groups(Io& io, R& r) {
        io.Height(10, r.elevation);
        io.Normal(r.n);
        if constexpr (!Io::kTaking) {
            io.Text(2, r.name);
            io.Bool(70, r.solid);
            io.Bool(71, r.associative);
        }
        io.Start(91, r.pathCount);
        io.Each(92, r.paths, UINT32_MAX, [&](auto& p, uint32_t) {
            io.Int(92, p.flags);
            if (p.flags & 2) {
                io.Bool(72, p.bulges);
                io.Bool(73, p.closed, 1);
                io.Count(93, p.count);
                // A vertex given by its x with a group after it.
                io.Each(
                    10, p.pts, p.count,
                    [&](auto& q, uint32_t k) {
                        io.XY(10, q);
                        if (p.bulges)
                            io.Real(42, io.Item(p.bulge, k));
                    },
                    2);
                if constexpr (Io::kTaking)
                    p.count = uint32_t(p.pts.size());
            } else {
                io.Count(93, p.count);
                io.Each(72, p.edges, p.count, [&](auto& e, uint32_t k) {
                    EdgeGroups(io, e, k + 1 < p.count);
                    io.PassTo({72, 97, 92});
                });
                if constexpr (Io::kTaking)
                    p.count = uint32_t(p.edges.size());
            }
            io.Fixed(97, p.objects);
            io.PassTo({92, 75});
        });
        if constexpr (Io::kTaking)
            r.pathCount = uint32_t(r.paths.size());
    }
    // An edge: a line's ends, an arc's or elliptic arc's centre (and major
    // axis), radius (axis ratio), angles and direction, a spline's degree,
    // flags, knots, points with their weights, and from AC1024 its fit
    // points with their end tangents. Taken, more tells whether another
    // edge of the path follows.
    template <class Io, class E> static void EdgeGroups(Io& io, E& e, bool more) {
        io.Int(72, e.type);
        if (e.type != 4) {
            io.XY(10, e.a);
            if (e.type != 2)
                io.XY(11, e.b);
            if (e.type != 1) {
                io.Real(40, e.radius);
                io.Angle(50, e.start);
                io.Angle(51, e.end);
                io.Bool(73, e.ccw, 1);
            }
            return;
        }
        io.Int(94, e.degree, 3);
        io.Bool(73, e.rational);
        io.Bool(74, e.periodic);
        io.Count(95, e.knotCount);
        io.Count(96, e.pointCount);
        io.Each(40, e.knots, e.knotCount, [&](auto& k, uint32_t) { io.Real(40, k); });
        io.Each(10, e.points, e.pointCount, [&](auto& q, uint32_t k) {
            io.XY(10, q);
            if (e.rational)
                io.Real(42, io.Item(e.weights, k), 1);
        });
        bool fitted = false;
        if constexpr (Io::kTaking) {
            e.knotCount = uint32_t(e.knots.size());
            e.pointCount = uint32_t(e.points.size());
            // A fit-point count (97) is told from the path's count of
            // source objects (97 too) by what follows it: fit points,
            // tangents, the path's count, or the next edge.
            const int next = io.Ahead(1);
            fitted = io.Ahead(0) == 97 && (next == 11 || next == 12 || next == 97 || (more && next == 72));
        } else {
            fitted = e.fitCount != 0;
        }
        if (!fitted)
            return;
        io.Count(97, e.fitCount);
        io.Each(11, e.fit, e.fitCount, [&](auto& q, uint32_t) { io.XY(11, q); });
        if constexpr (Io::kTaking)
            e.fitCount = uint32_t(e.fit.size());
        if (e.fitCount) {
            io.XY(12, e.startTangent);
            io.XY(13, e.endTangent);
        }
    }
    void Take(const TGroups& g) { TakeGroups(*this, g); }
    void Put(TEntity& e) const { PutGroups(*this, e); }
};

// A raster image: its corner, pixel vectors and size in pixels; in the
// handles its definition and the definition's reactor.
struct TImageFields {
    int32_t version = 0;
    double p[3] = {0, 0, 0}, u[3] = {0, 0, 0}, v[3] = {0, 0, 0}, size[2] = {1, 1};
    // Shown 1, shown when not aligned 2, clipped 4; brightness, contrast,
    // fade; the clip boundary: a rectangle (1, two corners) or a polygon.
    int display = 7;
    bool clipping = false;
    uint8_t brightness = 50, contrast = 50, fade = 0;
    bool clipInside = false; // from AC1024
    int clipType = 1;
    uint32_t clipCount = 2;
    std::vector<std::array<double, 2>> clip = {{{-0.5, -0.5}}, {{0.5, 0.5}}};
    uint64_t definition = 0, reactor = 0;

    template <class S> void Data(S& d) {
        d.BL(version);
        d.BD3(p);
        d.BD3(u);
        d.BD3(v);
        d.RD2(size);
        d.BS(display);
        d.B(clipping);
        d.RC(brightness);
        d.RC(contrast);
        d.RC(fade);
        if (d.v.R2010())
            d.B(clipInside);
        d.BS(clipType);
        if (clipType == 1)
            clipCount = 2;
        else
            d.BLCount(clipCount, 128);
        clip.resize(clipCount);
        for (auto& q : clip)
            d.RD2(q.data());
    }
    template <class S> void Refs(S& h) {
        h.H(kHardPtr, definition);
        h.H(kHardOwner, reactor);
    }
    template <class Io, class R> static void Groups(Io& io, R& r) {
        io.Point(10, r.p);
        io.Point(11, r.u);
        io.Point(12, r.v);
        io.Real(13, r.size[0], 1);
        io.Real(23, r.size[1], 1);
    }
    void Take(const TGroups& g) {
        TakeGroups(*this, g);
        // The whole image.
        clip = {{{-0.5, -0.5}}, {{size[0] - 0.5, size[1] - 0.5}}};
    }
    void Put(TEntity& e) const { PutGroups(*this, e); }
};

// The definition of a raster image (a non-entity): its size in pixels, its
// file, whether it is loaded, the resolution unit and the size of a pixel.
struct TImageDefFields {
    int32_t version = 0;
    double size[2] = {1, 1};
    std::string file;
    bool loaded = true;
    uint8_t resolutionUnit = 0;
    double pixel[2] = {1, 1};

    template <class S> void Data(S& d) {
        d.BL(version);
        d.RD2(size);
        d.TV(file);
        d.B(loaded);
        d.RC(resolutionUnit);
        d.RD2(pixel);
    }
};

} // namespace kel::dwgfile::fields
