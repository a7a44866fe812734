/*
 * Builds closed solids from a run of cross-section rings. Each added ring becomes vertices and
 * ring edges in BuildEntity; the first ring is laid down as the start cap, and a later one is
 * stitched by side faces to the ring held in FLastSect, which it then replaces. AddFaceLoop turns
 * the resulting loops into faces of FShell, and EndSection adds the last ring reversed as the end
 * cap and wraps the shell in a body. A body counts as open exactly while FLastSect.V is non-empty.
 * The expected order is NewBody, SetLOCALPLACEMENT if wanted, the rings, then EndSection.
 */
#include "viewer/railmodel/AcisSection.h"

#include "core/base/Quaternion.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kel {

namespace {

TAcisEdgeRec Fwd(TAcisEdge* e) {
    return {e, true};
}
TAcisEdgeRec Rev(TAcisEdge* e) {
    return {e, false};
}
TAcisEdgeRec Rev(const TAcisEdgeRec& r) {
    return {r.E, !r.F};
}

// Compares bytes, not values: 0.0 and -0.0 count as different, so only a ring repeated bit for bit
// is taken as the same.
bool SamePoints(const TMakePolyline& a, const TMakePolyline& b) {
    return a.Count() == b.Count() &&
           (a.Count() == 0 ||
            std::memcmp(a.Points().data(), b.Points().data(), sizeof(TPointX) * a.Points().size()) == 0);
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -1.5 has floor -2, already even, so
// it stays -2. The value must fit an int, since the final cast is undefined otherwise.
int RoundHalfEven(double v) {
    const double f = std::floor(v);
    const double d = v - f;
    double r = f;
    if (d > 0.5 || (d == 0.5 && std::fmod(f, 2.0) != 0))
        r = f + 1;
    return static_cast<int>(r);
}

THousen Negated(const THousen& h) {
    return {-h.dx, -h.dy, -h.dz, -h.ux, -h.uy, -h.uz};
}

// Unit normal (c - b) x (a - b); zero for a degenerate corner.
[[gnu::always_inline]] inline TPointX CornerNormal(const TPointX& a, const TPointX& b, const TPointX& c) {
    const TPointX u = c - b, w = a - b;
    TPointX n{u.dY * w.dZ - u.dZ * w.dY, u.dZ * w.dX - u.dX * w.dZ, u.dX * w.dY - u.dY * w.dX};
    // A corner whose points coincide or lie on one line has length 0 and returns the zero vector
    // instead of dividing by it. IsFlatLoop then sees a mismatch against a unit normal.
    const double l = std::sqrt(n.dX * n.dX + n.dY * n.dY + n.dZ * n.dZ);
    return l > 0 ? n / l : n;
}

// Platform pairing tables, row = code - 1.
constexpr int kPFormTbl[2][3][8] = {
    {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 2, 3, 4, 5, 5}, {0, 1, 1, 2, 2, 3, 3, 0}},
    {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 1, 2, 3, 4, 4, 5}, {0, 0, 1, 1, 2, 2, 3, 3}},
};

} // namespace

TZimAcisSection::TZimAcisSection() {
    // The qualified name spells out what a constructor does anyway: virtual dispatch stops at this
    // class, so an override further down would not run here.
    TZimAcisSection::Clear();
}

TZimAcisSection::~TZimAcisSection() = default;

// Forgets the open ring and shell without finishing them, so a caller that wants the body must run
// EndSection first. FShellColor needs no reset, because FLCount_ going back to 0 makes the next
// loop set it afresh.
void TZimAcisSection::ResetBuilder() {
    FLCount_ = 0;
    FLastSect.Clear();
    FShell = nullptr;
    FClosedShell = nullptr;
    FShellColorMixed = false;
    SetAcisEdgeColor(1);
    SetAcisFaceColor(2);
    FCurBodyName.clear();
    FCurBodyAttr = 0;
}

// Unlike NewBody, this drops a body still under construction: no end cap is made and the stored
// sweep copies are discarded.
void TZimAcisSection::Clear() {
    TACISFile::Clear();
    FCurBodyID = TVuq_BodyID{};
    ResetBuilder();
    FLastConnectTbl.clear();
    FCurRoute.reset();
    FCurSection.reset();
}

void TZimAcisSection::NewBody(std::uint64_t aBodyID) {
    // Must come first: it completes the previous body from FLastSect, FShell and the placement,
    // all of which are overwritten below.
    EndSection();
    ResetBuilder();
    FPropertyList.clear();
    FCurBodyID = TVuq_BodyID(aBodyID);
    FXYZOrigin = {0, 0, 0};
    // NaN in each component stands until SetLOCALPLACEMENT supplies a real value; EndSection
    // passes on whatever is there.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    FHousen = {nan, nan, nan};
}

// Takes effect when EndSection reads it, so call it after NewBody, which resets both values, and
// before the body is ended.
void TZimAcisSection::SetLOCALPLACEMENT(const TPointX& XYZ, const TPointX& Housen) {
    FXYZOrigin = XYZ;
    FHousen = Housen;
}

void TZimAcisSection::BuildEntity(TSectionEntity& s) {
    const int n = s.Poly.Count();
    // V gets one entry more than there are points, and the last repeats V[0]. Edge n - 1 and the
    // joining code can therefore use index i + 1 without wrapping. It also means V is non-empty
    // even for a ring of no points, which is what marks a body as open.
    s.V.resize(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i < n; ++i)
        s.V[static_cast<std::size_t>(i)] = AddVertex(s.Poly.Points()[static_cast<std::size_t>(i)]);
    s.V[static_cast<std::size_t>(n)] = n > 0 ? s.V[0] : nullptr;
    s.E.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        s.E[static_cast<std::size_t>(i)] =
            Fwd(AddEdge(s.V[static_cast<std::size_t>(i)], s.V[static_cast<std::size_t>(i) + 1], true));
}

void TZimAcisSection::AddFaceLoop(const TAcisEdgeRec* uses, std::size_t n, bool automatic,
                                  const THousen& housen) {
    // With automatic set, the loop gets no explicit normal; the side faces use this. The caps pass
    // false together with the normal given for their section.
    TAcisLoop* loop = AddLoop(uses, static_cast<int>(n));
    loop->SetAutoHousen(automatic);
    if (!automatic)
        loop->SetHousen(housen);
    // The shell is made with the first loop after a reset or an ended body, so a builder that
    // receives no rings leaves no empty shell behind.
    if (!FShell) {
        FShell = AddEmptyShell();
        // Faces after an ended body without a new one: the shell takes the
        // earlier bodies' loops first, as the builder's loop list holds them.
        for (int f = 0; FClosedShell && f < FClosedShell->FaceCount(); ++f)
            FShell->AddFace({FClosedShell->Face(f).FirstLoop(), true});
    }
    const std::int32_t color = FShell->AddFace({loop, true}).FaceColor();
    // The first loop since the reset fixes the reference colour, and a later face of another
    // colour sets the mixed flag. EndSection uses both to decide whether the faces need
    // recolouring.
    if (FLCount_ == 0)
        FShellColor = color;
    else if (color != FShellColor)
        FShellColorMixed = true;
    ++FLCount_;
}

// Walks the loop corner by corner and compares each unit normal with the one before. A bend out of
// the plane, a reflex corner or a degenerate corner (zero normal) all make it return false. Three
// corners are always flat.
bool TZimAcisSection::IsFlatLoop(const TAcisEdgeRec* uses, std::size_t n) const {
    if (n < 4)
        return true;
    // Unset storage: every corner read is written first.
    alignas(TPointX) unsigned char small[10 * sizeof(TPointX)];
    std::vector<TPointX> large;
    auto* c = reinterpret_cast<TPointX*>(small);
    // Two extra slots hold the wrapped corners, so loops of up to 8 uses stay in the stack buffer
    // and longer ones go to the heap.
    if (n + 2 > 10) {
        large.resize(n + 2);
        c = large.data();
    }
    for (std::size_t i = 0; i < n; ++i) {
        const TAcisEdgeRec& u = uses[i];
        c[i] = (u.F ? u.E->St() : u.E->Ed())->XYZ();
    }
    // Repeating the first two corners lets the last two normals, at c[n - 1] and c[0], be computed
    // without index arithmetic.
    c[n] = c[0];
    c[n + 1] = c[1];
    TPointX prev = CornerNormal(c[0], c[1], c[2]);
    for (std::size_t i = 1; i < n; ++i) {
        const TPointX cur = CornerNormal(c[i], c[i + 1], c[i + 2]);
        // Written as a negated "less than" so that a NaN coordinate, which fails every comparison,
        // yields "not flat".
        if (!(std::fabs(cur.dX - prev.dX) < 1e-8 && std::fabs(cur.dY - prev.dY) < 1e-8 &&
              std::fabs(cur.dZ - prev.dZ) < 1e-8))
            return false;
        prev = cur;
    }
    return true;
}

// Takes a loop of three or four uses, each starting where the previous one ends. A triangle or
// flat quad becomes one face; any other quad is cut into two triangles, because its corners do not
// share a plane.
void TZimAcisSection::AddSquare(std::initializer_list<TAcisEdgeRec> list) {
    const TAcisEdgeRec* uses = list.begin();
    const std::size_t n = list.size();
    if (n == 3) {
        AddFaceLoop(uses, n, true, THousen{});
        return;
    }
    if (n != 4)
        throw EKelError("エッジ数が不正(AddSquare)");
    if (IsFlatLoop(uses, n)) {
        AddFaceLoop(uses, n, true, THousen{});
        return;
    }
    const TAcisEdgeRec& u0 = uses[0];
    const TAcisEdgeRec& u1 = uses[1];
    TAcisVertex* s0 = u0.F ? u0.E->St() : u0.E->Ed();
    TAcisVertex* e1 = u1.F ? u1.E->Ed() : u1.E->St();
    // The diagonal runs from the start of use 0 to the end of use 1. The first triangle returns
    // along it reversed and the second sets out along it forward, so both keep the quad's
    // direction. The false flag sets it apart from ring and long edges, which pass true.
    TAcisEdge* d = AddEdge(s0, e1, false);
    const TAcisEdgeRec a[3] = {uses[0], uses[1], Rev(d)};
    const TAcisEdgeRec b[3] = {Fwd(d), uses[2], uses[3]};
    AddFaceLoop(a, 3, true, THousen{});
    AddFaceLoop(b, 3, true, THousen{});
}

// Either index may equal its ring's Count(), because V repeats the first vertex there.
TAcisEdge* TZimAcisSection::Long(const TSectionEntity& A, int i, const TSectionEntity& B, int j) {
    return AddEdge(A.V[static_cast<std::size_t>(i)], B.V[static_cast<std::size_t>(j)], true);
}

void TZimAcisSection::ConnectSect_Normal(const TSectionEntity& A, const TSectionEntity& B) {
    if (A.Count() != B.Count())
        throw EKelError("ConnectSect_Normal: 断面点数が異なります");
    const int n = A.Count();
    TAcisEdge* first = Long(A, 0, B, 0);
    TAcisEdge* cur = first;
    for (int k = 1; k <= n; ++k) {
        TAcisEdge* prev = cur;
        // The last face closes on the first long edge instead of creating a second edge between
        // the same two vertices.
        cur = k == n ? first : Long(A, k, B, k);
        // The loop runs back along A's ring edge, across to B, forward along B's edge and back to
        // A. A's edge was used forward by the start cap or the previous side faces, so the two
        // faces sharing it run along it in opposite directions.
        AddSquare({Rev(A.E[static_cast<std::size_t>(k - 1)]), Fwd(prev), B.E[static_cast<std::size_t>(k - 1)],
                   Rev(cur)});
    }
}

// Reads the point codes of a ring: 1 is a track centre, 2 a widening point, and other codes are
// ignored. A ring has either no centres, and is normal, or exactly two; one or three throws, as
// does a 2 ahead of the first centre. For codes 1,2,0,1,0 plus the repeated 1, Center1 is 0,
// WidenAfter1 is 1 and Center2 is 3.
TSectionMarks TZimAcisSection::GetSectionMarks(const std::vector<int>& attr, int count) {
    TSectionMarks m;
    int centres = 0;
    for (int k = 0; k < count; ++k) {
        const int code = attr[static_cast<std::size_t>(k)];
        if (code == 1) {
            if (centres == 0)
                m.Center1 = k;
            else if (centres == 1)
                m.Center2 = k;
            else
                throw EKelError("ConnectSect: 軌道中心の数が不正");
            ++centres;
        } else if (code == 2 && centres == 0) {
            throw EKelError("ConnectSect: 拡大位置が不正");
        }
    }
    if (centres == 0)
        return m;
    if (centres == 1)
        throw EKelError("ConnectSect: 軌道中心の数が不正");
    m.IsNormal = false;
    // Neighbours of a centre may fall off either end of the ring; such an index yields -1, which
    // matches no code.
    auto code = [&](int k) { return k >= 0 && k < count ? attr[static_cast<std::size_t>(k)] : -1; };
    // attr carries the first code again at its end, so size - 2 is the last real point.
    const int last = static_cast<int>(attr.size()) - 2;
    if (code(last) == 2)
        m.WidenLast = last;
    if (code(m.Center2 + 1) == 2)
        m.WidenAfter2 = m.Center2 + 1;
    if (code(m.Center1 + 1) == 2)
        m.WidenAfter1 = m.Center1 + 1;
    if (code(m.Center2 - 1) == 2)
        m.WidenBefore2 = m.Center2 - 1;
    return m;
}

void TZimAcisSection::ConnectSect(const TSectionEntity& A, const TSectionEntity& B) {
    const TSectionMarks MA = GetSectionMarks(A.Attr, A.Count());
    const TSectionMarks MB = GetSectionMarks(B.Attr, B.Count());
    if (MA.IsNormal != MB.IsNormal)
        throw EKelError("ConnectSect: 通常断面と建築限界断面は接続できません");
    if (MA.IsNormal)
        ConnectSect_Normal(A, B);
    else
        ConnectSect_Clearance(A, B, MA, MB);
}

// Walks both rings together, i on A and j on B, and lets one ring advance alone where only it has
// a widening point. The stretches between the centres are matched separately, so Center2 of A
// meets Center2 of B. Each stretch has room for one lone step, so the rings may differ by at most
// one point there.
void TZimAcisSection::ConnectSect_Clearance(const TSectionEntity& A, const TSectionEntity& B,
                                            const TSectionMarks& MA, const TSectionMarks& MB) {
    const int na = A.Count(), nb = B.Count();
    int i = 0, j = 0;
    TAcisEdge* first = Long(A, 0, B, 0);
    TAcisEdge* cur = first;
    TAcisEdge* prev = nullptr;
    auto EA = [&](int k) { return A.E[static_cast<std::size_t>(k)]; };
    auto EB = [&](int k) { return B.E[static_cast<std::size_t>(k)]; };
    auto quad = [&]() {
        ++i, ++j;
        prev = cur;
        // Only when both rings are back at their start is the first long edge reused. If one still
        // has a point left, a new edge is made and the closing triangle after the last loop
        // finishes the ring.
        cur = (i == na && j == nb) ? first : Long(A, i, B, j);
        AddSquare({Rev(EA(i - 1)), Fwd(prev), EB(j - 1), Rev(cur)});
    };
    auto bStep = [&]() {
        ++j;
        prev = cur;
        cur = Long(A, i, B, j);
        AddSquare({Fwd(prev), EB(j - 1), Rev(cur)});
    };
    auto aStep = [&]() {
        ++i;
        prev = cur;
        cur = Long(A, i, B, j);
        AddSquare({Fwd(prev), Rev(cur), Rev(EA(i - 1))});
    };
    // A widening point after the first centre that both rings have needs no triangle; the quads
    // pair the two. The lone step is taken from index 0, so this fits rings that begin at their
    // first centre.
    if ((MA.WidenAfter1 >= 0) != (MB.WidenAfter1 >= 0)) {
        if (MA.WidenAfter1 < 0)
            bStep();
        else
            aStep();
    }
    do
        quad();
    while (i < MA.Center2 && j < MB.Center2);
    // The loop stops as soon as either ring reaches its second centre. With A at 4 of 4 and B at 4
    // of 5, bStep brings B to its centre as well.
    if (!(i == MA.Center2 && j == MB.Center2)) {
        if (MA.WidenBefore2 < 0)
            bStep();
        else
            aStep();
    }
    if ((MA.WidenAfter2 >= 0) != (MB.WidenAfter2 >= 0)) {
        if (MA.WidenAfter2 < 0) {
            ++j;
            prev = cur;
            cur = Long(A, i, B, j);
            // The same triangle as in bStep, with its loop beginning at another edge.
            AddSquare({Rev(cur), Fwd(prev), EB(j - 1)});
        } else {
            aStep();
        }
    }
    do
        quad();
    while (i < na && j < nb);
    // One ring has closed and the other has a single edge left, which forms a triangle with the
    // current and the first long edge.
    if (!(i >= na && j >= nb)) {
        if (MA.WidenLast < 0)
            AddSquare({Fwd(cur), EB(j), Rev(first)});
        else
            AddSquare({Fwd(cur), Rev(first), Rev(EA(i))});
    }
}

// Entry k of the tables pairs point TA[k] of A with TB[k] of B. From one entry to the next a side
// may stand still or move on by one point: both moving gives a quad, one moving a triangle, none
// nothing. For TA 0,1,1,2 and TB 0,1,2,3 the faces are a quad, a triangle on B's edge 1, a quad
// and the closing quad.
void TZimAcisSection::ConnectSectNorm(const TSectionEntity& A, const TSectionEntity& B,
                                      const std::vector<int>& TA, const std::vector<int>& TB) {
    if (TA.size() != TB.size())
        throw EKelError("ConnectSectNorm: 頂点数が異なります");
    const int len = static_cast<int>(TA.size());
    if (len == 0)
        return;
    int a = TA[0], b = TB[0];
    TAcisEdge* first = Long(A, a, B, b);
    TAcisEdge* cur = first;
    // An index that has wrapped to 0 asks for edge -1, meaning the edge from the last point back
    // to the first.
    auto EA = [&](int k) { return A.E[static_cast<std::size_t>(k < 0 ? A.Count() - 1 : k)]; };
    auto EB = [&](int k) { return B.E[static_cast<std::size_t>(k < 0 ? B.Count() - 1 : k)]; };
    for (int k = 1; k <= len; ++k) {
        const int pa = a, pb = b;
        TAcisEdge* prev = cur;
        if (k == len) {
            a = TA[0];
            b = TB[0];
            cur = first;
        } else {
            a = TA[static_cast<std::size_t>(k)];
            b = TB[static_cast<std::size_t>(k)];
            if (a != pa || b != pb)
                cur = Long(A, a, B, b);
        }
        const bool ma = a != pa, mb = b != pb;
        if (!ma && !mb)
            continue;
        if (!ma)
            AddSquare({Fwd(prev), EB(b - 1), Rev(cur)});
        else if (!mb)
            AddSquare({Rev(EA(a - 1)), Fwd(prev), Rev(cur)});
        else
            AddSquare({Rev(EA(a - 1)), Fwd(prev), EB(b - 1), Rev(cur)});
    }
}

void TZimAcisSection::KeepLast(TSectionEntity& B) {
    FLastSect = std::move(B);
}

// tb is read only under rule 2, so the other rules may pass null. The first ring has nothing to
// join and becomes the start cap, in its own direction and with its own normal.
void TZimAcisSection::StartOrJoin(TSectionEntity& B, int rule, const std::vector<int>* tb) {
    if (!FLastSect.V.empty()) {
        switch (rule) {
        case 0:
            ConnectSect(FLastSect, B);
            break;
        case 1:
            ConnectSect_Normal(FLastSect, B);
            break;
        default:
            ConnectSectNorm(FLastSect, B, FLastConnectTbl, *tb);
            break;
        }
    } else {
        AddFaceLoop(B.E, false, B.Housen);
    }
}

void TZimAcisSection::AddSection(const TMakePolyline& ASection, const TMakePolyline& OrgSection,
                                 const THousen& AHousen) {
    TSectionEntity B;
    B.Poly.Assign(ASection);
    B.Housen = AHousen;
    // The codes travel in the Z of the untransformed section, one for each point of ASection.
    // ASection itself is taken without a closing point, since BuildEntity closes the ring.
    for (int k = 0; k < OrgSection.Count(); ++k)
        B.Attr.push_back(RoundHalfEven(OrgSection.Points()[static_cast<std::size_t>(k)].dZ));
    B.Attr.push_back(B.Attr.empty() ? 0 : B.Attr[0]);
    BuildEntity(B);
    StartOrJoin(B, 0, nullptr);
    KeepLast(B);
}

void TZimAcisSection::AddSectionNormal(const TMakePolyline& ASection, const THousen& AHousen) {
    TSectionEntity B;
    B.Poly.Assign(ASection);
    // Here the ring arrives closed, and its repeated first point is removed so that it does not
    // give a zero-length edge.
    if (B.Poly.Count() > 0)
        B.Poly.DeleteLast();
    B.Housen = AHousen;
    B.Attr = {0};
    BuildEntity(B);
    // Joining a ring to an identical one would only give faces without area. V is tested first
    // because EndSection leaves the old Poly in place.
    if (!FLastSect.V.empty() && SamePoints(B.Poly, FLastSect.Poly))
        return;
    StartOrJoin(B, 1, nullptr);
    KeepLast(B);
}

// Only neighbours are compared, so a last point equal to the first is kept. Points P,P,Q,R give
// kept P,Q,R and T 0,0,1,2. The input must not lie in kept, which is cleared before it is read.
void TZimAcisSection::DedupInto(const TPointX* p, std::size_t n, TMakePolyline& kept, std::vector<int>& T) {
    T.resize(n);
    auto& k = kept.Points();
    k.clear();
    k.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && p[i] == k.back()) {
            T[i] = static_cast<int>(k.size()) - 1;
            continue;
        }
        k.push_back(p[i]);
        T[i] = static_cast<int>(k.size()) - 1;
    }
}

std::vector<int> TZimAcisSection::DedupTable(const TMakePolyline& ring, TMakePolyline& kept) {
    std::vector<int> T;
    kept.Clear();
    DedupInto(ring.Points().data(), ring.Points().size(), kept, T);
    return T;
}

// T has one entry per given point, repeated or not, so consecutive rings of a body need the same
// number of given points even when different ones collapse; ConnectSectNorm throws otherwise.
void TZimAcisSection::AddSectionNormal2(const TMakePolyline& ASection, const THousen& AHousen) {
    // The ring without its closing point.
    const std::size_t n = ASection.Points().size() - (ASection.Count() > 0 ? 1 : 0);
    TSectionEntity& B = FNextSect;
    DedupInto(ASection.Points().data(), n, B.Poly, FNextConnectTbl);
    B.Housen = AHousen;
    B.Attr.assign(1, 0);
    BuildEntity(B);
    if (!FLastSect.V.empty() && SamePoints(B.Poly, FLastSect.Poly))
        return;
    StartOrJoin(B, 2, &FNextConnectTbl);
    std::swap(FLastConnectTbl, FNextConnectTbl);
    std::swap(FLastSect, B);
}

void TZimAcisSection::AddPFormSection(const TMakePolyline& ASection, int PF_Posi, int PF_TYPE, int InterChk,
                                      const THousen& AHousen) {
    TSectionEntity B;
    B.Poly.Assign(ASection);
    B.Poly.ExchangeXY();
    if (B.Poly.Count() > 0)
        B.Poly.DeleteLast();
    int code = 0;
    if (PF_TYPE != 0) {
        code = 1;
        if (InterChk == 0) {
            // Higher indices go first so that the lower ones still name the intended points. An
            // outline of 8 points keeps 6 here, and 4 in the branch below.
            for (int idx : {6, 2})
                if (idx < B.Poly.Count())
                    B.Poly.DelPoint(idx);
            code = 2;
        } else if (InterChk < 0) {
            for (int idx : {7, 5, 3, 1})
                if (idx < B.Poly.Count())
                    B.Poly.DelPoint(idx);
            code = 3;
        }
    }
    B.Attr = {code};
    B.Housen = AHousen;
    BuildEntity(B);
    if (!FLastSect.V.empty()) {
        const TSectionEntity& A = FLastSect;
        std::vector<int> TA, TB;
        if (A.Count() == B.Count()) {
            for (int k = 0; k < A.Count(); ++k) {
                TA.push_back(k);
                TB.push_back(k);
            }
        } else {
            // Outlines of different size can only be paired through the tables, which know codes 1
            // to 3; code 0, given for PF_TYPE 0, joins equal counts only.
            const int ca = A.Attr.empty() ? 0 : A.Attr[0], cb = B.Attr[0];
            if (ca < 1 || ca > 3 || cb < 1 || cb > 3)
                throw EKelError("ConnectPFormSect: 断面点数が異なります");
            // The set decides where a dropped corner collapses. Against a 6-point outline, full
            // point 2 pairs with kept point 2 (formerly 3, the next one) in set 0, and with kept
            // point 1 (the one before) in set 1.
            const int set = PF_Posi == 1 ? 0 : 1;
            TA.assign(kPFormTbl[set][ca - 1], kPFormTbl[set][ca - 1] + 8);
            TB.assign(kPFormTbl[set][cb - 1], kPFormTbl[set][cb - 1] + 8);
        }
        ConnectSectNorm(A, B, TA, TB);
    } else {
        AddFaceLoop(B.E, false, B.Housen);
    }
    KeepLast(B);
}

TMakePolyline TZimAcisSection::RotateSection(const TMakePolyline& section, double alpha, double beta) {
    TMakePolyline r;
    r.Points().reserve(section.Points().size());
    TQuaternion q(true);
    for (const TPointX& p : section.Points()) {
        q.SetXYZ(p.dX, p.dY, p.dZ);
        // The order matters: the section is tilted by beta about its own Y axis first and then
        // turned by alpha about Z. Swapped, the tilt axis would no longer follow the route.
        q.Rotation(beta, TPoint3Dd(0, 1, 0));
        q.Rotation(-alpha, TPoint3Dd(0, 0, 1));
        TPointX o;
        q.GetXYZ(o.dX, o.dY, o.dZ);
        r.Points().push_back(o);
    }
    return r;
}

namespace {
TMakePolyline PlacedRing(const TMakePolyline& rotated, const TPointX& at) {
    TMakePolyline ring;
    ring.Points() = rotated.Points();
    auto& p = ring.Points();
    // Closing comes before the reversal, so the reversed ring still ends on its starting point,
    // which AddSectionNormal2 strips again.
    if (!p.empty() && !(p.back() == p.front()))
        p.push_back(p.front());
    for (TPointX& q : p)
        q = q + at;
    ring.Reverse();
    return ring;
}
} // namespace

// Places one ring at each route point, turned by that point's angle pair; surplus pairs are
// ignored. The body stays open afterwards, and the route and section copies wait here until
// EndSection hands them over.
void TZimAcisSection::AddSwept(const TMakePolyline& aRoute, const TMakePolyline& aSection,
                               const std::vector<std::array<double, 2>>& aAngleList, double /*aR*/) {
    if (aRoute.Count() == 0)
        return;
    if (aAngleList.size() < static_cast<std::size_t>(aRoute.Count()))
        throw ERangeError("AddSwept: 角度の数が経路の点数より少ない");
    FCurRoute = std::make_unique<TMakePolyline>();
    FCurRoute->Assign(aRoute);
    FCurSection = std::make_unique<TMakePolyline>();
    FCurSection->Assign(aSection);
    std::vector<TMakePolyline> rings;
    for (int i = 0; i < aRoute.Count(); ++i) {
        const auto& ab = aAngleList[static_cast<std::size_t>(i)];
        rings.push_back(
            PlacedRing(RotateSection(aSection, ab[0], ab[1]), aRoute.Points()[static_cast<std::size_t>(i)]));
    }
    for (const auto& r : rings)
        AddSectionNormal2(r);
}

// Derives the angles from the route and places two rings per segment, one at each end. Three route
// points give four rings; at the middle point two rings meet, joined by faces where the direction
// changes and skipped as identical where it does not.
void TZimAcisSection::AddSwept(const TMakePolyline& aRoute, const TMakePolyline& aSection, double /*aR*/) {
    if (aRoute.Count() == 0)
        return;
    FCurRoute = std::make_unique<TMakePolyline>();
    FCurRoute->Assign(aRoute);
    FCurSection = std::make_unique<TMakePolyline>();
    FCurSection->Assign(aSection);
    std::vector<TMakePolyline> rings;
    for (int i = 0; i + 1 < aRoute.Count(); ++i) {
        const TPointX& P = aRoute.Points()[static_cast<std::size_t>(i)];
        const TPointX& Q = aRoute.Points()[static_cast<std::size_t>(i) + 1];
        double alpha = 0, d = 0;
        nubDirectiond(0, P.dX, P.dY, Q.dX, Q.dY, &alpha, &d);
        // The rise angle: the direction in the vertical plane (along, height).
        double beta = 0, len = 0;
        // d, the plan length from the call above, serves as the horizontal axis. From (0,0,0) to
        // (3,4,5) it is 5 against a rise of 5, so the segment climbs at 45 degrees.
        nubDirectiond(0, 0.0, P.dZ, d, Q.dZ, &beta, &len);
        const TMakePolyline rot = RotateSection(aSection, alpha, beta);
        rings.push_back(PlacedRing(rot, P));
        rings.push_back(PlacedRing(rot, Q));
    }
    for (const auto& r : rings)
        AddSectionNormal2(r);
}

// Does nothing without an open body, so NewBody may call it unconditionally.
void TZimAcisSection::EndSection() {
    if (FLastSect.V.empty())
        return;
    // Order and direction are both reversed, and the normal negated, so the cap faces away from
    // the start cap and uses each ring edge opposite to the last side faces.
    std::vector<TAcisEdgeRec> cap;
    cap.reserve(FLastSect.E.size());
    for (auto it = FLastSect.E.rbegin(); it != FLastSect.E.rend(); ++it)
        cap.push_back(Rev(*it));
    AddFaceLoop(cap, false, Negated(FLastSect.Housen));
    TAcisShell* shell = FShell ? FShell : AddEmptyShell();
    FShell = nullptr;
    FClosedShell = shell;
    const std::int32_t color = AcisFaceColor();
    if (FShellColorMixed || color != FShellColor)
        for (int f = 0; f < shell->FaceCount(); ++f)
            shell->SetFaceColor(f, color);
    TAcisBody* body = AddBody(shell);
    body->SetXYZOrigin(FXYZOrigin);
    body->SetHousen(FHousen);
    if (FCurRoute || FCurSection)
        body->TakeSweep(std::move(FCurRoute), std::move(FCurSection));
    // Clearing V alone marks the body as closed; the next ring then starts with a cap.
    FLastSect.V.clear();
}

} // namespace kel
