/*
 * Builds a boundary model of solids in memory and writes it out as ACIS SAT text. Callers work
 * bottom up: vertices, then edges between them, loops of edge uses, shells of faces over the
 * loops, and a body around each shell. Making a face also works out its plane from the loop's
 * corners, and linking the parts sets owner pointers that lead from a part up to its body. Saving
 * uses those pointers to leave out parts that belong to no body, numbers the rest by their place
 * in one list, and only then writes the records, which refer to each other by number.
 */
#include "viewer/railmodel/AcisFile.h"

#include "engine/drawing/PolylineList.h"
#include "engine/tin/Tessellate.h"
#include "platform/sys/KelError.h"
#include "platform/win/SafeFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace kel {

namespace {

// Each thread has its own current colours, starting at 1 and 2. A face copies the face colour when
// it is initialised, so a later change leaves existing faces as they are.
thread_local std::int32_t tEdgeColor = 1;
thread_local std::int32_t tFaceColor = 2;

// The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out of
// room and its error code is not looked at.
void AppendInt(std::string& out, std::int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// A null reference is written as $-1. Numbers are only meaningful once SatText has numbered its
// list, so record writers must not run before that.
void AppendRef(std::string& out, const TAcisEntity* e) {
    out += '$';
    AppendInt(out, e ? e->No() : -1);
}

[[gnu::always_inline]] inline TPointX Normalized(TPointX v) {
    const double s = v.dX * v.dX + v.dY * v.dY + v.dZ * v.dZ;
    // Written as a negated test so that NaN is caught along with zero. Such a vector comes back
    // unchanged, not as a unit vector, and callers have to cope with that.
    if (!(s > 0))
        return v;
    const double l = std::sqrt(s);
    return {v.dX / l, v.dY / l, v.dZ / l};
}

// Unit normal (p2 - p1) x (p0 - p1); zero for a degenerate triangle.
// Inline: a face's frame waits on its roots; inlined, the normal's and the u
// direction's overlap.
[[gnu::always_inline]] inline TPointX TriangleNormal(const TPointX& p0, const TPointX& p1,
                                                     const TPointX& p2) {
    // The corners (0,0,0), (1,0,0), (1,1,0) give a = (0,1,0) and b = (-1,0,0), hence (0,0,1): a
    // loop running counterclockwise seen from +Z has its normal towards +Z.
    const TPointX a = p2 - p1, b = p0 - p1;
    return Normalized({a.dY * b.dZ - a.dZ * b.dY, a.dZ * b.dX - a.dX * b.dZ, a.dX * b.dY - a.dY * b.dX});
}

// Turns a sum of normals into the final one. After a successful normalisation at least one
// component is above 0.5, so the fallback to (0,0,-1) is reached only when the sum was zero or too
// small to square, as with a degenerate loop or normals that cancel.
[[gnu::always_inline]] inline TPointX FinishedNormal(TPointX n) {
    n = Normalized(n);
    if (std::fabs(n.dX) <= 1e-12 && std::fabs(n.dY) <= 1e-12 && std::fabs(n.dZ) <= 1e-12)
        n = {0, 0, -1};
    return n;
}

} // namespace

// The tessellator takes the corners relative to the first, projects them
// along the loop's dominant normal axis a, sweeps them by the next axis
// (a + 1) % 3, then by the last one signed by the loop's sense about a, and
// cuts the loop along the diagonal that leaves out the corner met first.
// Only where that projection is beyond doubt: every corner triangle's
// normal has the same dominant axis by a clear margin (the tessellator
// takes its normal from one of them) and the loop is strictly convex in
// it. False otherwise.
bool AcisConvexQuadTriangles(const TPointX* P, TPointX (&tri)[2][3]) {
    const TPointX o = P[0];
    TPointX c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = {P[i].dX - o.dX, P[i].dY - o.dY, P[i].dZ - o.dZ};
    int axis = -1;
    int sense = 0;
    for (int i = 0; i < 4; ++i) {
        const TPointX& a = c[(i + 3) % 4];
        const TPointX& b = c[i];
        const TPointX& d = c[(i + 1) % 4];
        const TPointX u = d - b, w = a - b;
        const double n[3] = {u.dY * w.dZ - u.dZ * w.dY, u.dZ * w.dX - u.dX * w.dZ, u.dX * w.dY - u.dY * w.dX};
        int m = 0;
        for (int k = 1; k < 3; ++k)
            if (std::fabs(n[k]) > std::fabs(n[m]))
                m = k;
        const double big = std::fabs(n[m]);
        // Rejects a corner without area, and one whose second largest component is within about
        // one percent of the largest. With a largest of 1, a second of 0.99 passes (0.9999) and
        // 0.995 does not (1.00495).
        if (!(big > 0) || std::fabs(n[(m + 1) % 3]) * 1.01 >= big || std::fabs(n[(m + 2) % 3]) * 1.01 >= big)
            return false;
        const int sg = n[m] > 0 ? 1 : -1;
        // The first corner fixes the axis and the turning sense, and the other three must agree.
        // Four corners turning the same way make a convex loop, while a crossed or dented one
        // turns both ways and fails here.
        if (axis < 0) {
            axis = m;
            sense = sg;
        } else if (m != axis || sg != sense) {
            return false;
        }
    }
    const auto coord = [](const TPointX& p, int k) { return k == 0 ? p.dX : k == 1 ? p.dY : p.dZ; };
    const int sAxis = (axis + 1) % 3, tAxis = (axis + 2) % 3;
    int first = 0;
    // Finds the corner the sweep meets first: lowest on sAxis, ties broken on tAxis with the
    // loop's sense. For the unit square (0,0), (1,0), (1,1), (0,1) in XY the axis is Z and the
    // sense is 1; corners 0 and 3 tie on X, and corner 0 wins on Y.
    for (int i = 1; i < 4; ++i) {
        const double s = coord(c[i], sAxis), s0 = coord(c[first], sAxis);
        if (s < s0 || (s == s0 && sense * coord(c[i], tAxis) < sense * coord(c[first], tAxis)))
            first = i;
    }
    // Adds the origin back instead of returning P[i], so the corners carry the rounding of the
    // subtraction and addition and may differ from the input in the last bits.
    const auto back = [&](int i) { return TPointX{c[i].dX + o.dX, c[i].dY + o.dY, c[i].dZ + o.dZ}; };
    // The diagonal joins the two neighbours of the first corner. In the unit square first is 0, so
    // the cut runs from 1 to 3, lead is 1, and the triangles are (1, 3, 0) and then (3, 1, 2).
    const int cut = first % 2 == 0 ? 1 : 0; // the diagonal cut..cut + 2
    const int a = cut, b = cut + 2;
    // The tessellator gives first the triangle with the first point of its
    // sweep.
    const int lead = first == a + 1 ? 0 : 1;
    // Both triangles keep the winding of the loop, so their normals point to the same side and can
    // be added.
    tri[lead][0] = back(b), tri[lead][1] = back(a), tri[lead][2] = back(a + 1);
    tri[1 - lead][0] = back(a), tri[1 - lead][1] = back(b), tri[1 - lead][2] = back((b + 1) % 4);
    return true;
}

// The sum of the unit normals of the polygon's triangles from the
// tessellator. A triangle is its own; a loop of four or more points may be
// twisted out of its plane (a sweep through a change of cant), where its
// area vector would weigh the triangles by size.
TPointX AcisLoopNormalTessellated(const TPointX* P, std::size_t k) {
    // Fewer than three points leave the sum at zero, which FinishedNormal turns into (0,0,-1).
    TPointX n{0, 0, 0};
    if (k == 3) {
        n = TriangleNormal(P[0], P[1], P[2]);
    } else if (k > 3) {
        TMakePolyline poly;
        for (std::size_t i = 0; i < k; ++i)
            poly.Points().push_back(P[i]);
        TPolylineList tris;
        TessellatePolygon(poly, tris);
        for (int t = 0; t < tris.Count(); ++t) {
            const TMakePolyline& tri = tris[t];
            if (tri.Count() > 2)
                n = n + TriangleNormal(tri[0], tri[1], tri[2]);
        }
    }
    return FinishedNormal(n);
}

// Takes the shortcut for a clearly convex quad and leaves other loops to the tessellator. The
// shortcut has to give the same triangles in the same order, or the sum could round differently
// between the two paths.
TPointX AcisLoopNormal(const TPointX* P, std::size_t k) {
    TPointX tri[2][3];
    if (k == 4 && AcisConvexQuadTriangles(P, tri)) {
        TPointX n{0, 0, 0};
        for (const auto& t : tri)
            n = n + TriangleNormal(t[0], t[1], t[2]);
        return FinishedNormal(n);
    }
    return AcisLoopNormalTessellated(P, k);
}

std::int32_t AcisEdgeColor() noexcept {
    return tEdgeColor;
}
std::int32_t AcisFaceColor() noexcept {
    return tFaceColor;
}
void SetAcisEdgeColor(std::int32_t c) noexcept {
    tEdgeColor = c;
}
void SetAcisFaceColor(std::int32_t c) noexcept {
    tFaceColor = c;
}

// Numbers ----------------------------------------------------------------

void AppendSatNumber(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NAN";
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-INF" : "INF";
        return;
    }
    // Negative zero also compares equal to 0, so it is written without a sign.
    if (v == 0) {
        out += '0';
        return;
    }
    // d.dddddddddddddde±X: 15 significant digits, correctly rounded.
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    const char* p = buf;
    const bool neg = *p == '-';
    if (neg)
        ++p;
    char digits[16];
    int nd = 0;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.')
            digits[nd++] = *p;
    int sciExp = 0;
    // from_chars accepts a minus but not a leading plus, so the plus is stepped over first.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, sciExp);
    // Drops trailing zeros but keeps at least one digit; 100 becomes the single digit 1 and gets
    // its zeros back below from the exponent.
    while (nd > 1 && digits[nd - 1] == '0')
        --nd;
    if (neg)
        out += '-';
    const int e = sciExp + 1; // value = 0.d1d2... x 10^e
    // Plain notation covers e from -3 to 15. 0.00012 has digits 12 and e = -3, giving 0. then 000
    // then 12; 1234.5 has e = 4 and is split after four digits. 0.00001 has e = -4 and falls
    // through to 1E-005.
    if (e >= -3 && e <= 15) {
        if (e <= 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-e), '0');
            out.append(digits, static_cast<std::size_t>(nd));
        } else if (nd <= e) {
            out.append(digits, static_cast<std::size_t>(nd));
            out.append(static_cast<std::size_t>(e - nd), '0');
        } else {
            out.append(digits, static_cast<std::size_t>(e));
            out += '.';
            out.append(digits + e, static_cast<std::size_t>(nd - e));
        }
        return;
    }
    out += digits[0];
    if (nd > 1) {
        out += '.';
        out.append(digits + 1, static_cast<std::size_t>(nd - 1));
    }
    out += 'E';
    // Back to the exponent for one digit before the point. A positive one gets no plus sign, so
    // 1e15 is written as 1E015.
    int x = e - 1;
    if (x < 0) {
        out += '-';
        x = -x;
    }
    char eb[12]; // room for any int, though an exponent has three digits
    std::snprintf(eb, sizeof eb, "%03d", x);
    out += eb;
}

std::string SatNumber(double v) {
    std::string s;
    AppendSatNumber(s, v);
    return s;
}

// Points and identifiers -------------------------------------------------

namespace {
// The tolerance is 1e-12 absolute up to magnitude 1 and relative above it: near 1000 it is 1e-9.
// The negated comparison makes NaN differ from everything, itself included. Equality within a
// tolerance does not carry over from pair to pair.
inline bool Differ(double a, double b) noexcept {
    const double tol = std::max(1e-12 * std::min(std::fabs(a), std::fabs(b)), 1e-12);
    return !(std::fabs(a - b) <= tol);
}

// T3DPoint's inequality on the loop's corners, inlined where faces are made.
inline bool DifferXYZ(const TAcisPoint& a, const TAcisPoint& b) noexcept {
    return Differ(a.X(), b.X()) || Differ(a.Y(), b.Y()) || Differ(a.Z(), b.Z());
}
} // namespace

bool operator!=(const T3DPoint& a, const T3DPoint& b) noexcept {
    return Differ(a.x, b.x) || Differ(a.y, b.y) || Differ(a.z, b.z);
}

// Packs five fields from the top down, 8, 8, 16, 16 and 8 bits wide, with the lowest byte left
// zero. A value too large for its field loses its high bits without notice: 256 as id1 becomes 0.
TVuq_BodyID TVuq_BodyID::Create(int id1, int id2, int id3, int id4, int id5) {
    TVuq_BodyID r;
    r.ID = (static_cast<std::uint64_t>(id1 & 0xFF) << 56) | (static_cast<std::uint64_t>(id2 & 0xFF) << 48) |
           (static_cast<std::uint64_t>(id3 & 0xFFFF) << 32) |
           (static_cast<std::uint64_t>(id4 & 0xFFFF) << 16) | (static_cast<std::uint64_t>(id5 & 0xFF) << 8);
    return r;
}

// Keeps the first aLevel fields and clears the rest, which gives the ID of an enclosing level.
// Level 3 of 01-02-0003-0004-05 is 01-02-0003-0000-00. The top field survives even at level 0, and
// from level 6 on nothing is cleared.
TVuq_BodyID TVuq_BodyID::GetID(int aLevel) const {
    TVuq_BodyID r = *this;
    if (aLevel < 2)
        r.ID &= ~(0xFFull << 48);
    if (aLevel < 3)
        r.ID &= ~(0xFFFFull << 32);
    if (aLevel < 4)
        r.ID &= ~(0xFFFFull << 16);
    if (aLevel < 5)
        r.ID &= ~(0xFFull << 8);
    if (aLevel < 6)
        r.ID &= ~0xFFull;
    return r;
}

// The closing 0000 is fixed text and not a field of the ID.
std::string TVuq_BodyID::ToString() const {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02X-%02X-%04X-%04X-%02X0000", ID1(), ID2(), ID3(), ID4(), ID5());
    return buf;
}

// Entities -------------------------------------------------------------

bool TAcisEntity::IsUsesing() const noexcept {
    // Climbs the owner chain, starting with the entity itself, so a body counts as used. The chain
    // must end at a body or at null; a ring of owners without a body would never finish.
    for (const TAcisEntity* e = this; e; e = e->FOwner)
        if (e->FKind == TAcisKind::Body)
            return true;
    return false;
}

void TAcisPoint::WriteSat(std::string& line) const {
    line += "point $-1 -1 $-1 ";
    AppendSatNumber(line, FX);
    line += ' ';
    AppendSatNumber(line, FY);
    line += ' ';
    AppendSatNumber(line, FZ);
    line += " #";
}

void TAcisVertex::WriteSat(std::string& line) const {
    line += "vertex $-1 -1 $-1 ";
    AppendRef(line, FOwner);
    line += ' ';
    AppendRef(line, &FPoint);
    line += " #";
}

// The point is a member of its vertex and stands in no list of its own, so it has to be added here
// to get a number and a record.
void TAcisVertex::AddSubObject(std::vector<TAcisEntity*>& list) {
    list.push_back(&FPoint);
}

void TAcisAcadColor::WriteSat(std::string& line) const {
    line += "color-adesk-attrib $-1 -1 $-1 $-1 ";
    AppendRef(line, FOwner);
    line += ' ';
    AppendInt(line, FAcadColor);
    line += " #";
}

// Stores the start point and a unit direction. When both ends coincide the direction stays zero.
void TAcisLineParam::Init(double x1, double y1, double z1, double x2, double y2, double z2) {
    Fx = x1, Fy = y1, Fz = z1;
    const TPointX d = Normalized({x2 - x1, y2 - y1, z2 - z1});
    Fdx = d.dX, Fdy = d.dY, Fdz = d.dZ;
}

void TAcisLineParam::WriteSat(std::string& line) const {
    line += "straight-curve $-1 -1 $-1 ";
    for (double v : {Fx, Fy, Fz, Fdx, Fdy, Fdz}) {
        AppendSatNumber(line, v);
        line += ' ';
    }
    line += "I I #";
}

// The vector is created on the first call, so an edge that never needs it carries only a null
// pointer.
void TAcisEdge::AddFurtherCoedge(TAcisCoedge* c) {
    if (!FCoedgeMore)
        FCoedgeMore = std::make_unique<std::vector<TAcisCoedge*>>();
    FCoedgeMore->push_back(c);
}

void TAcisEdge::WriteSat(std::string& line) const {
    line += "edge ";
    AppendRef(line, &FColor);
    line += " -1 $-1 ";
    AppendRef(line, FSt);
    line += " 0 ";
    AppendRef(line, FEd);
    line += ' ';
    AppendSatNumber(line, FLen);
    line += ' ';
    AppendRef(line, FOwner);
    line += ' ';
    AppendRef(line, &FParam);
    line += " forward @7 unknown #";
}

void TAcisEdge::AddSubObject(std::vector<TAcisEntity*>& list) {
    list.push_back(&FColor);
    list.push_back(&FParam);
}

void TAcisCoedge::GetStartPoint(double& dx, double& dy, double& dz) const {
    const TAcisPoint& p = GetStVertex()->Point();
    dx = p.X(), dy = p.Y(), dz = p.Z();
}

void TAcisCoedge::GetEndPoint(double& dx, double& dy, double& dz) const {
    const TAcisPoint& p = GetEdVertex()->Point();
    dx = p.X(), dy = p.Y(), dz = p.Z();
}

// The coedges of an edge form a ring in the order the edge holds them: with two, each names the
// other; with three, 0 leads to 1, 1 to 2 and 2 to 0. A coedge that is alone on its edge, or not
// found there, is its own partner.
const TAcisCoedge* TAcisCoedge::Partner() const noexcept {
    const int n = FEdge->CoedgeCount();
    for (int i = 0; i < n; ++i)
        if (FEdge->CoedgeAt(i) == this)
            return FEdge->CoedgeAt((i + 1) % n);
    return this;
}

void TAcisCoedge::WriteSat(std::string& line) const {
    line += "coedge $-1 -1 $-1 ";
    AppendRef(line, Next());
    line += ' ';
    AppendRef(line, Prev());
    line += ' ';
    AppendRef(line, Partner());
    line += ' ';
    AppendRef(line, FEdge);
    line += FIsForward ? " forward " : " reversed ";
    AppendRef(line, FOwner);
    line += " $-1 #";
}

const THousen TAcisLoop::kNoHousen{};

void TAcisLoop::Init(const TAcisEdgeRec* uses, int count) {
    // A negative count is treated as an empty loop.
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    if (FCount > 0) {
        // A second Init starts from fresh coedges, as the first did.
        for (TAcisCoedge& c : FInline) {
            std::destroy_at(&c);
            std::construct_at(&c);
        }
        FMore.reset();
    }
    // Larger loops move to one heap array. In both cases the coedges must lie next to each other,
    // because TAcisFace::Init steps through them from the address of the first.
    if (n > kInlineCoedges)
        FMore = std::make_unique<TAcisCoedge[]>(n);
    FCount = static_cast<int>(n);
    // Each coedge's neighbours follow from its place in the loop.
    TAcisCoedge* c = Coedges();
    for (std::size_t j = 0; j < n; ++j) {
        c[j].Init(uses[j]);
        c[j].SetOwner(this);
    }
}

void TAcisLoop::SetHousen(const THousen& h) {
    if (FHousen)
        *FHousen = h;
    else
        FHousen = std::make_unique<THousen>(h);
}

// Skips a vertex that repeats the one just added, comparing pointers and not coordinates. Coedges
// AB, BC, CA give A, B, C, A, so a closed loop ends on its first point again.
void TAcisLoop::GetPolyline(TMakePolyline& poly) const {
    const TAcisVertex* last = nullptr;
    auto add = [&](const TAcisVertex* v) {
        if (v == last)
            return;
        last = v;
        poly.AddPoint(v->XYZ());
    };
    for (const TAcisCoedge& c : Uses()) {
        add(c.GetStVertex());
        add(c.GetEdVertex());
    }
    poly.AdjustCapacity();
}

void TAcisLoop::WriteSat(std::string& line) const {
    line += "loop $-1 -1 $-1 $-1 ";
    AppendRef(line, FCount == 0 ? nullptr : Coedges());
    line += ' ';
    AppendRef(line, FOwner);
    line += " #";
}

void TAcisLoop::AddSubObject(std::vector<TAcisEntity*>& list) {
    for (TAcisCoedge& c : Uses())
        list.push_back(&c);
}

// The labels read origin, normal and u direction, and the numbers have the same format as in the
// saved file.
std::string TAcisPlaneSurface::DebugList() const {
    auto three = [](double a, double b, double c, const char* sep) {
        return SatNumber(a) + sep + SatNumber(b) + sep + SatNumber(c);
    };
    return "起点( " + three(Fx, Fy, Fz, ", ") + ")法線( " + three(Fdx, Fdy, Fdz, ", ") + ")u方向(" +
           three(Fux, Fuy, Fuz, ", ") + ")";
}

void TAcisPlaneSurface::WriteSat(std::string& line) const {
    line += "plane-surface $-1 -1 $-1 ";
    for (double v : {Fx, Fy, Fz, Fdx, Fdy, Fdz, Fux, Fuy, Fuz}) {
        AppendSatNumber(line, v);
        line += ' ';
    }
    line += FvFlg ? "forward_v I I I I #" : "reverse_v I I I I #";
}

void TAcisFace::Init(const TAcisLoopRec& rec) {
    FFirstLoop = rec.L;
    FIsForward = rec.F;
    FColor.Init(tFaceColor);
    TAcisLoop& loop = *FFirstLoop;
    const THousen& h = loop.Housen();
    // A zero normal means that no frame was supplied, so the frame is derived from the corners.
    if (h.dx == 0 && h.dy == 0 && h.dz == 0)
        loop.SetAutoHousen(true);
    if (loop.AutoHousen() && loop.CoedgeCount() == 3) {
        // Three corners kept (nearly every face of a sweep): the frame below
        // without gathering them.
        const TAcisCoedge* c = &loop.Coedge(0);
        const TAcisPoint &a = c[0].GetStVertex()->Point(), &b = c[1].GetStVertex()->Point(),
                         &d = c[2].GetStVertex()->Point();
        // Neighbouring corners are compared, but the last is not checked against the first. The
        // general path below does the same, so both give the same frame for the same triangle.
        if (DifferXYZ(b, a) && DifferXYZ(d, b)) {
            const TPointX p0{a.X(), a.Y(), a.Z()}, p1{b.X(), b.Y(), b.Z()}, p2{d.X(), d.Y(), d.Z()};
            FSurface.Set(p0, FinishedNormal(TriangleNormal(p0, p1, p2)), Normalized(p1 - p0), true);
            loop.SetOwner(this);
            return;
        }
    }
    // Kept points, then the first two again; small loops stay on the stack,
    // in storage left unset (every point read is written first).
    alignas(TPointX) unsigned char small[18 * sizeof(TPointX)];
    std::vector<TPointX> large;
    auto* P = reinterpret_cast<TPointX*>(small);
    // The stack storage holds 16 corners and the two repeated ones; a longer loop goes to the
    // vector.
    if (static_cast<std::size_t>(loop.CoedgeCount()) + 2 > 18) {
        large.resize(static_cast<std::size_t>(loop.CoedgeCount()) + 2);
        P = large.data();
    }
    std::size_t k = 0;
    const TAcisPoint* lastKept = nullptr;
    const TAcisCoedge* uses = &loop.Coedge(0);
    for (int i = 0, n = loop.CoedgeCount(); i < n; ++i) {
        const TAcisPoint& pt = uses[i].GetStVertex()->Point();
        // Compares with the last corner kept, not the last one seen, so a run of tiny steps cannot
        // vanish altogether. With x at 0, 0.8e-12 and 1.6e-12 the second is dropped and the third
        // stays.
        if (lastKept && !DifferXYZ(pt, *lastKept))
            continue;
        P[k++] = {pt.X(), pt.Y(), pt.Z()};
        lastKept = &pt;
    }
    // The repeats keep P[1] readable when only one corner was kept: 1 % 1 is 0, so P[1] equals
    // P[0] and the u direction becomes zero. With no corners, both are set to the origin.
    if (k > 0) {
        P[k] = P[0];
        P[k + 1] = P[1 % k];
    } else {
        P[0] = P[1] = TPointX{0, 0, 0};
    }
    TPointX normal, u;
    if (loop.AutoHousen()) {
        // A triangle's normal is its own (AcisLoopNormal without the calls).
        normal = k == 3 ? FinishedNormal(TriangleNormal(P[0], P[1], P[2])) : AcisLoopNormal(P, k);
        u = Normalized(P[1] - P[0]);
    } else {
        // A supplied frame is passed on as it is, without being normalised.
        normal = {h.dx, h.dy, h.dz};
        u = {h.ux, h.uy, h.uz};
    }
    FSurface.Set(P[0], normal, u, true);
    // Ties the loop into the owner chain. Without this link IsUsesing could not reach a body from
    // the loop or its coedges, and SatText would leave the loop out.
    loop.SetOwner(this);
}

// A face outside a body returns false and leaves poly untouched.
bool TAcisFace::GetFacePolyLine(TMakePolyline& poly) const {
    if (!IsUsesing())
        return false;
    FFirstLoop->GetPolyline(poly);
    return true;
}

void TAcisFace::WriteSat(std::string& line) const {
    line += "face ";
    AppendRef(line, &FColor);
    line += " -1 $-1 ";
    AppendRef(line, NextFace());
    line += ' ';
    AppendRef(line, FFirstLoop);
    line += ' ';
    AppendRef(line, FOwner);
    line += " $-1 ";
    AppendRef(line, &FSurface);
    line += FIsForward ? " forward single #" : " reversed single #";
}

// Colour and surface are members of the face and are listed with it. The loop is not, since
// SatText collects loops from the file's own list and would otherwise write it twice.
void TAcisFace::AddSubObject(std::vector<TAcisEntity*>& list) {
    list.push_back(&FColor);
    list.push_back(&FSurface);
}

void TAcisShell::Init(const TAcisLoopRec* loops, int count) {
    FFaces.Clear();
    for (int i = 0; i < count; ++i)
        AddFace(loops[i]);
}

// The previous face and the loop keep pointers to the new face, so FFaces must not move its
// elements as it grows.
TAcisFace& TAcisShell::AddFace(const TAcisLoopRec& loop) {
    TAcisFace& f = FFaces.Add();
    f.SetOwner(this);
    f.Init(loop);
    if (FFaces.size() > 1)
        FFaces[FFaces.size() - 2].SetNextFace(&f);
    return f;
}

void TAcisShell::WriteSat(std::string& line) const {
    line += "shell $-1 -1 $-1 $-1 $-1 ";
    AppendRef(line, FFaces.empty() ? nullptr : &FFaces[0]);
    line += " $-1 ";
    AppendRef(line, FOwner);
    line += " #";
}

void TAcisShell::AddSubObject(std::vector<TAcisEntity*>& list) {
    for (std::size_t i = 0; i < FFaces.size(); ++i) {
        list.push_back(&FFaces[i]);
        FFaces[i].AddSubObject(list);
    }
}

// The shell must not be null. It has one owner at a time, so giving it to a second lump redirects
// its owner chain to that one.
void TAcisLump::Init(TAcisShell* shell) {
    FShell = shell;
    shell->SetOwner(this);
}

void TAcisLump::WriteSat(std::string& line) const {
    line += "lump $-1 -1 $-1 $-1 ";
    AppendRef(line, FShell);
    line += ' ';
    AppendRef(line, FOwner);
    line += " #";
}

TAcisBody::TAcisBody() : TAcisEntity(TAcisKind::Body) {
    FLump.SetOwner(this);
}

TAcisBody::~TAcisBody() = default;

void TAcisBody::Init(TAcisShell* shell, const std::string& name, const std::vector<std::string>& properties) {
    FLump.Init(shell);
    FLump.SetOwner(this);
    FBodyName = name;
    FPropertyList = properties;
}

// Takes ownership of both polylines and destroys those held before.
void TAcisBody::TakeSweep(std::unique_ptr<TMakePolyline> root, std::unique_ptr<TMakePolyline> section) {
    FRoot = std::move(root);
    FSection = std::move(section);
}

void TAcisBody::WriteSat(std::string& line) const {
    line += "body $-1 -1 $-1 ";
    AppendRef(line, &FLump);
    line += " $-1 $-1 #";
}

void TAcisBody::AddSubObject(std::vector<TAcisEntity*>& list) {
    list.push_back(&FLump);
}

// The file ---------------------------------------------------------------

TACISFile::TACISFile() : FBodyTree(std::make_unique<TBodyTree>(nullptr)) {}

// Clears from the tree and the bodies down to the vertices, so a list is emptied only after those
// whose entities point down into it.
TACISFile::~TACISFile() {
    FBodyTree.reset();
    FBodyList.Clear();
    FShellList.Clear();
    FLoopList.Clear();
    FEdgeList.Clear();
    FVertexList.Clear();
}

// Keeps the tree object for further use and only empties it. Pointers returned earlier by
// AddVertex, AddEdge and the other Add methods must not be used afterwards.
void TACISFile::Clear() {
    FBodyTree->Clear();
    FBodyList.Clear();
    FShellList.Clear();
    FLoopList.Clear();
    FEdgeList.Clear();
    FVertexList.Clear();
    FPropertyList.clear();
    FCurBodyID.ID = 0;
}

TAcisVertex* TACISFile::AddVertex(const TPointX& p) {
    TAcisVertex* v = FVertexList.Add();
    v->SetXYZ(p);
    return v;
}

TAcisEdge* TACISFile::AddEdge(TAcisVertex* st, TAcisVertex* ed, bool visibled) {
    TAcisEdge* e = FEdgeList.Add();
    e->Init(st, ed);
    e->SetVisibled(visibled);
    return e;
}

TAcisLoop* TACISFile::AddLoop(const TAcisEdgeRec* uses, int count) {
    TAcisLoop* l = FLoopList.Add();
    l->Init(uses, count);
    return l;
}

TAcisShell* TACISFile::AddShell(const TAcisLoopRec* loops, int count) {
    TAcisShell* sh = FShellList.Add();
    sh->Init(loops, count);
    return sh;
}

// Stamps the body with the current name, properties, ID and attribute, so these must be set before
// the call. The list owns the body; the returned pointer is only borrowed.
TAcisBody* TACISFile::AddBody(TAcisShell* shell) {
    auto b = std::make_unique<TAcisBody>();
    b->Init(shell, FCurBodyName, FPropertyList);
    b->BodyID() = FCurBodyID;
    b->SetBodyAttr(FCurBodyAttr);
    TAcisBody* r = b.get();
    FBodyList.Add(std::move(b));
    return r;
}

TAcisLoop& TACISFile::Items_Loop(int idx) const {
    if (idx < 0 || idx >= Count_Loop())
        throw EListError("List index out of bounds (" + std::to_string(idx) + ")");
    return *FLoopList[static_cast<std::size_t>(idx)];
}

TAcisEdge& TACISFile::Items_Edge(int idx) const {
    if (idx < 0 || idx >= EdgeCount())
        throw EListError("List index out of bounds (" + std::to_string(idx) + ")");
    return *FEdgeList[static_cast<std::size_t>(idx)];
}

std::string TACISFile::SatText() {
    BeforeSave();
    std::vector<TAcisEntity*> list;
    // A vertex brings its point and an edge its colour and line, hence 2 and 3. The other factors
    // are estimates, and a low one only costs a reallocation.
    list.reserve(FVertexList.size() * 2 + FEdgeList.size() * 3 + FLoopList.size() * 6 +
                 FShellList.size() * 8);
    // Bodies come first and so take the lowest numbers. With one body it is 0, its lump 1, the
    // shell 2, the first face 3, and that face's colour and surface 4 and 5.
    for (int i = 0; i < FBodyList.Count(); ++i)
        list.push_back(&FBodyList[i]);
    for (int i = 0; i < FBodyList.Count(); ++i)
        FBodyList[i].AddSubObject(list);
    for (TAcisShell* s : FShellList)
        if (s->IsUsesing()) {
            list.push_back(s);
            s->AddSubObject(list);
        }
    for (TAcisLoop* l : FLoopList)
        if (l->IsUsesing()) {
            list.push_back(l);
            l->AddSubObject(list);
        }
    for (TAcisEdge* e : FEdgeList)
        if (e->IsUsesing()) {
            list.push_back(e);
            e->AddSubObject(list);
        }
    for (TAcisVertex* v : FVertexList)
        if (v->IsUsesing()) {
            list.push_back(v);
            v->AddSubObject(list);
        }
    // Numbering must be complete before the first record is written, because records refer
    // forward: a body names its lump, which comes later in the list.
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i]->SetNo(static_cast<std::int32_t>(i));

    std::string out;
    out.reserve(list.size() * 64 + 160);
    out += "700 0 ";
    AppendInt(out, FBodyList.Count());
    out += " 0\r\n";
    // Each count gives the length of the string after it (15, 16 and 24 characters), so changing a
    // string means changing its count. The line is constant and does not vary between saves.
    out += "15 Kel ACIS WRITER 16 ACIS 7.0 Unknown 24 Tue Jul 10 15:38:32 2007\r\n";
    out += "1 9.9999999999999995e-007 1e-010\r\n";
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The optional prefix is the record's index, the same number that references to it use.
        if (FOutputLineNo) {
            out += '-';
            AppendInt(out, static_cast<std::int64_t>(i));
            out += ' ';
        }
        list[i]->WriteSat(out);
        out += "\r\n";
    }
    out += "End-of-ACIS-data\r\n";
    return out;
}

void TACISFile::SaveToFile(const std::string& fileName) {
    // The whole text is built before the file is touched, so an exception while building it leaves
    // an existing file as it was.
    const std::string text = SatText();
    win::SaveFileSafely(fileName, text);
}

int TACISFile::BodyFaceCount(int body) const {
    const TAcisShell* s = FBodyList[body].Lump().Shell();
    return s ? s->FaceCount() : 0;
}

bool TACISFile::BodyFacePolyLine(int body, int face, TMakePolyline& poly) const {
    const TAcisShell* s = FBodyList[body].Lump().Shell();
    return s && s->GetFacePolyLine(face, poly);
}

// Without a shell the answer is 0, which a caller cannot tell from a face whose colour is 0.
std::int32_t TACISFile::BodyFaceColor(int body, int face) const {
    const TAcisShell* s = FBodyList[body].Lump().Shell();
    return s ? s->GetFaceColor(face) : 0;
}

// Recolours the faces of shells that belong to a body. Edge colours, shells without a body and the
// thread's current face colour for new faces stay unchanged.
void TACISFile::SetColorAll(std::int32_t color) {
    for (int i = 0; i < FBodyList.Count(); ++i)
        if (TAcisShell* s = FBodyList[i].Lump().Shell())
            for (int f = 0; f < s->FaceCount(); ++f)
                s->SetFaceColor(f, color);
}

} // namespace kel
