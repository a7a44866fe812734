/*
 * Builds the width polylines of one route along a section line. CalcRange collects the raw
 * crossings of the centre line, the width boundaries and the planned-height lines, DivLine splits
 * them by station into separate polylines, and CalcNose then mixes in the points of a ramp that
 * joins at a nose. The route's data comes through a TAOCalcFk_Rec, which must be filled by one of
 * its SetAraCache calls before any of these steps. Once every route is done, AdjustNoseSection
 * corrects the ramps' own polylines. The lists per side are built from the points on first request
 * and then kept, so they should be asked for only when the points are final.
 */
#include "viewer/earthwork/AOOdnFkPoly.h"

#include "alignment/Sorvan.h"
#include "core/records/TeskHei.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskOfkMst.h"
#include "core/values/StaList.h"
#include "core/values/ToleranceMath.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/OfkHeiList.h"
#include "engine/section/OfkMst.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Poison.h"
#include "viewer/earthwork/AOPtnKinds.h"
#include "viewer/earthwork/OrvODNNRData.h"
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/routecache/TeskNOSE.h"
#include "viewer/routecache/TeskRampCache.h"
#include "viewer/slope/TeskOW3H.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg3 = 0.05235987755982989;
constexpr double kDeg1 = 0.017453292519943295;

// The kinds left out of sections, edge tests and flags while IsHogoInclude is off. All of these
// places must use the same test, or the boundary counts stop agreeing.
bool IsHogoKind(int k) {
    return k == 18 || k == 64;
}

// The width-master block of width area nArea, nil when there is none.
TTeskOFK_MST_BLOCK* AreaMst(TTeskOFK_BLOCK* Ofk, int nArea) {
    if (!Ofk || !Ofk->AREA || nArea < 0 || nArea >= Ofk->nn)
        return nullptr;
    return Ofk->AREA[nArea].FK.MstBlk;
}

// Zero for a missing block or a side without a kind table, so loops over the result need no null
// test of their own.
int SideCount(const TTeskOFK_MST_BLOCK* M, int lr) {
    return M && M->DATA[lr].AWRTP ? std::max(M->DATA[lr].nl, 0) : 0;
}

// The outermost component of side lr that counts; -1 when none does.
int OutermostCounted(const TTeskOFK_MST_BLOCK* M, int lr, bool IsHogoInclude) {
    // Index 0 is the innermost component, so the search comes in from the outside. Kinds 5, 7, 18
    // give index 1 when kind 18 is not counted and 2 when it is.
    for (int k = SideCount(M, lr) - 1; k >= 0; --k)
        if (IsHogoInclude || !IsHogoKind(M->DATA[lr].AWRTP[k]))
            return k;
    return -1;
}

} // namespace

// Compares directions the short way round: 350 and 0 degrees differ by 10, not 350.
bool IsAngleApart(double a, double b, double tol) {
    double d = nubNormRadd(std::fabs(a - b));
    if (d > kPi)
        d = 2 * kPi - d;
    return d > tol;
}

void OdnLineStations(TTeskSYU* Syu, TTeskHEI_BLOCK* Block, const double (&Range)[2], const double (&Line)[3],
                     std::vector<double>& st) {
    st.clear();
    if (!Syu || Syu->nn <= 0 || !Syu->data)
        return;
    // The routine writes straight into the buffer, so the buffer gets its full estimated size
    // first and is cut to the real count afterwards. At least one element keeps the pointer valid.
    const std::uint64_t room = std::max<std::uint64_t>(sorvan::StationRoom(Syu, Block, 6), 1);
    st.resize(static_cast<std::size_t>(room));
    // Local copies, because the routine takes pointers it could write through.
    double rg[2] = {Range[0], Range[1]};
    double line[3] = {Line[0], Line[1], Line[2]};
    std::int32_t n = 0;
    if (orvSyuLine(Syu, Block, rg, line, &n, st.data()) != 0) {
        st.clear();
        return;
    }
    // The reported count is held within the buffer, so an odd count can neither enlarge the list
    // with made-up stations nor make the size negative.
    st.resize(static_cast<std::size_t>(std::clamp<std::int32_t>(n, 0, static_cast<std::int32_t>(room))));
}

std::vector<double> OdnLineStations(TTeskSYU* Syu, TTeskHEI_BLOCK* Block, const double (&Range)[2],
                                    const double (&Line)[3]) {
    std::vector<double> st;
    OdnLineStations(Syu, Block, Range, Line, st);
    return st;
}

// Like OdnLineStations, but each crossing brings its position along, which saves a second lookup.
// Callers must still check Code: only entries with 0 are used.
void OdnLineCrossings(TTeskSYU* Syu, TTeskHEI_BLOCK* Block, const double (&Range)[2], const double (&Line)[3],
                      std::vector<sorvan::LineCrossing>& Out) {
    Out.clear();
    if (!Syu || Syu->nn <= 0 || !Syu->data)
        return;
    sorvan::SyuLineXYD(Syu, Block, Range, Line, Out);
}

mathul::LocalFrame OdnLineFrame(const double (&Line)[3]) {
    // A section's steps ask for the frame of the same line again and again:
    // the thread keeps the last one (found by the line's bits).
    struct TLast {
        double Line[3];
        mathul::LocalFrame Frame;
    };
    thread_local TLast last{{0, 0, 0}, mathul::LocalFrame(2, 0, 0, 0)};
    // Compares raw bits, so 0.0 and -0.0 count as different lines; that costs one rebuild and
    // never gives a wrong frame. The starting entry already holds the frame of its all-zero line.
    if (std::memcmp(last.Line, Line, sizeof last.Line) != 0) {
        last.Frame = mathul::LocalFrame(2, Line[0], Line[1], Line[2]);
        std::memcpy(last.Line, Line, sizeof last.Line);
    }
    return last.Frame;
}

double OdnLocalOffset(const mathul::LocalFrame& Frame, double px, double py) {
    double u = 0;
    Frame.ToLocal(px, py, &u, nullptr);
    return u;
}

double OdnLocalOffset(const double (&Line)[3], double px, double py) {
    return OdnLocalOffset(OdnLineFrame(Line), px, py);
}

// ---- point --------------------------------------------------------------

namespace {

// The records a thread has freed, kept for its next ones. The list itself
// lives as long as the thread's storage (no destructor); the drain below
// gives them back to the heap when the thread ends, after which records go
// straight back.
constexpr int kKeptFkPnts = 256;
// It has no destructor on purpose: records may still be freed after the drain has run, and Closed
// must be readable then.
struct TFkPntKept {
    void* Slot[kKeptFkPnts];
    int Count;
    bool Closed;
};
thread_local TFkPntKept tKeptFkPnts{};

struct TFkPntDrain {
    bool Armed = true;
    ~TFkPntDrain() {
        TFkPntKept& k = tKeptFkPnts;
        // Closed is set before emptying, so a record freed later in the thread's end goes to the
        // heap instead of into a list nobody empties again.
        k.Closed = true;
        while (k.Count > 0) {
            void* p = k.Slot[--k.Count];
            // The heap may write into the block while releasing it, so the poison has to come off
            // first.
            poison::Unpoison(p, sizeof(TAOOdnFkPnt_Rec));
            ::operator delete(p);
        }
    }
};
thread_local TFkPntDrain tFkPntDrain;

} // namespace

void* TAOOdnFkPnt_Rec::operator new(std::size_t n) {
    TFkPntKept& k = tKeptFkPnts;
    // Only blocks of exactly this size are kept or reused; any other size goes to the heap both
    // here and in operator delete.
    if (n == sizeof(TAOOdnFkPnt_Rec) && k.Count > 0) {
        void* p = k.Slot[--k.Count];
        poison::Unpoison(p, n);
        return p;
    }
    return ::operator new(n);
}

void TAOOdnFkPnt_Rec::operator delete(void* p, std::size_t n) noexcept {
    TFkPntKept& k = tKeptFkPnts;
    // Reading Armed makes sure the drain exists in this thread, so its destructor will run and
    // release the kept records. Closed is tested first, so the drain is not touched after it is
    // gone.
    if (p && n == sizeof(TAOOdnFkPnt_Rec) && !k.Closed && k.Count < kKeptFkPnts && tFkPntDrain.Armed) {
        poison::Poison(p, n); // a kept record read or written is caught as after a free
        k.Slot[k.Count++] = p;
        return;
    }
    ::operator delete(p);
}

std::string TAOOdnFkPnt_Rec::testTypeName() const {
    // nAttr has to be tested before nType. A nose position has type -1 and a ramp break point has
    // type 0, so the tests below would call them a planned height and a width centre.
    if (nAttr == 2)
        return "横断折れ点";
    if (nAttr == 4)
        return "ノーズ位置";
    if (nType == 0)
        return "幅員中心";
    if (nType < 0)
        return lr == -1 ? "中心線" : "FH位置";
    return GetFkTypeName(nType);
}

// ---- polyline -----------------------------------------------------------

void TAOOdnFkPolyLine::Clear() {
    FList.clear();
    FPoly.Clear();
    for (int i = 0; i < 2; ++i) {
        FLRPoly[i].clear();
        FFKList[i].clear();
        FRmpAttr[i].clear();
        FLRLandPoly[i].clear();
        FFkHata[i].clear();
    }
    FIsFkHata = false;
}

// Copies each point. The side lists and the outline are not copied because they point to the
// records of Src; they are built again here when asked for.
void TAOOdnFkPolyLine::Assign(const TAOOdnFkPolyLine& Src) {
    if (&Src == this)
        return;
    Clear();
    FData = Src.FData;
    for (const auto& p : Src.FList)
        FList.push_back(std::make_unique<TAOOdnFkPnt_Rec>(*p));
    for (int i = 0; i < 2; ++i) {
        FRmpAttr[i] = Src.FRmpAttr[i];
        FFkHata[i].insert(FFkHata[i].end(), Src.FFkHata[i].begin(), Src.FFkHata[i].end());
    }
    FIsFkHata = Src.FIsFkHata;
}

void TAOOdnFkPolyLine::TakeFrom(TAOOdnFkPolyLine& Src) {
    if (&Src == this)
        return;
    Clear();
    FData = Src.FData;
    FList = std::move(Src.FList);
    for (int i = 0; i < 2; ++i) {
        FRmpAttr[i] = std::move(Src.FRmpAttr[i]);
        FFkHata[i] = std::move(Src.FFkHata[i]);
    }
    FIsFkHata = Src.FIsFkHata;
    // Src still holds side lists with pointers to the points it gave away, so it must be cleared.
    // Its header stays.
    Src.Clear();
}

int TAOOdnFkPolyLine::Add(const TAOOdnFkPnt_Rec& Rec) {
    FList.push_back(std::make_unique<TAOOdnFkPnt_Rec>(Rec));
    return Count() - 1;
}

void TAOOdnFkPolyLine::Delete(int idx) {
    (void)FList.at(static_cast<std::size_t>(idx));
    // The at() call before this throws for a bad index, so erase is reached only with a valid one.
    // Side lists already built would still hold the deleted point, so delete before asking for
    // them.
    FList.erase(FList.begin() + idx);
}

// Only points with nAttr 0, the route's own, count here and in the two searches below; a ramp's
// centre line added by the nose step is passed over. -1 when there is none.
int TAOOdnFkPolyLine::IndexOfCL() const {
    for (int i = 0; i < Count(); ++i)
        if (FList[i]->nAttr == 0 && FList[i]->GetIsCLPnt())
            return i;
    return -1;
}

int TAOOdnFkPolyLine::IndexOfFH(int lr) const {
    for (int i = 0; i < Count(); ++i)
        if (FList[i]->nAttr == 0 && FList[i]->lr == lr && FList[i]->GetIsFHPnt())
            return i;
    return -1;
}

int TAOOdnFkPolyLine::IndexOfFC() const {
    for (int i = 0; i < Count(); ++i)
        if (FList[i]->nAttr == 0 && FList[i]->GetIsFCPnt())
            return i;
    return -1;
}

namespace {
TPointX PntOf(const TAOOdnFkPolyLine& P, int i) {
    // A missing point gives (0, 0), which looks like a real point at the origin. Where the
    // difference matters, ask for the index instead.
    return i < 0 ? TPointX(0, 0) : TPointX(P.GetItems(i)->dx[0], P.GetItems(i)->dy[0]);
}
} // namespace

TPointX TAOOdnFkPolyLine::GetCLPnt() const {
    return PntOf(*this, IndexOfCL());
}
TPointX TAOOdnFkPolyLine::GetFCPnt() const {
    return PntOf(*this, IndexOfFC());
}
TPointX TAOOdnFkPolyLine::GetFHPnt(int lr) const {
    return PntOf(*this, IndexOfFH(lr));
}

// The outline of the surface from left to right, without centre-line and planned-height points. A
// boundary with a step gives two corners, one for each height.
const TMakePolyline& TAOOdnFkPolyLine::GetPoly() {
    if (FPoly.Count() > 0)
        return FPoly;
    auto& pts = FPoly.Points();
    for (const auto& up : FList) {
        const TAOOdnFkPnt_Rec& p = *up;
        if (p.GetIsCLPnt() || (p.nAttr == 0 && p.GetIsFHPnt()))
            continue;
        const bool step = std::fabs(p.dy[0] - p.dy[1]) > 1e-8;
        if (p.lr == -1) {
            pts.push_back(p.GetPnt(0));
            if (step)
                pts.push_back(p.GetPnt(1));
        } else {
            // dy[0] is the inner and dy[1] the outer height. Going left to right, the left side
            // meets the outer one first and the right side the inner one: heights 10.0 and 9.8
            // give 9.8, 10.0 on the left and 10.0, 9.8 on the right.
            const int s = p.lr ? 1 : 0;
            pts.push_back(p.GetPnt(1 - s));
            if (step)
                pts.push_back(p.GetPnt(s));
        }
    }
    FPoly.AdjustCapacity();
    return FPoly;
}

// Points of one side from the outer edge inwards, with the width centre last if it is there. Slope
// matching relies on the first entry being the edge. The pointers belong to FList and end with it.
const TAOOdnFkPntList& TAOOdnFkPolyLine::GetLRPoly(int lr) {
    const int s = lr ? 1 : 0;
    TAOOdnFkPntList& v = FLRPoly[s];
    if (!v.empty())
        return v;
    const int n = Count();
    v.reserve(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        TAOOdnFkPnt_Rec* p = FList[s == 0 ? j : n - 1 - j].get();
        if (p->nAttr == 0 && p->GetIsCLPnt())
            continue;
        if (p->nAttr == 0 && p->GetIsFHPnt()) {
            // A planned-height point is kept only if it asks to be inserted, something further out
            // is already in the list, and it lies at least 0.001 from that point. Otherwise it
            // would become the edge or a segment of no width.
            if (FData.IsFHExecute || !p->bInsFh || v.empty() || std::fabs(p->dx[0] - v.back()->dx[0]) < 0.001)
                continue;
        }
        if (p->lr == 1 - s) {
            // The first own point of the other side ends the walk. Ramp points of the other side
            // are merely skipped, because they can lie between points of this side.
            if (p->nAttr == 0)
                break;
            continue;
        }
        if (p->nAttr == 1 && (p->GetIsFCPnt() || p->GetIsCLPnt()))
            continue;
        v.push_back(p);
    }
    return v;
}

// The side as the result record needs it: outer edge to width centre, stopping right after the
// centre. Unlike GetLRPoly it looks at neither IsFHExecute nor the side of a point, so with no
// width centre it runs over the whole line.
const TAOOdnFkPntList& TAOOdnFkPolyLine::GetLRLandPoly(int lr) {
    const int s = lr ? 1 : 0;
    TAOOdnFkPntList& v = FLRLandPoly[s];
    if (!v.empty())
        return v;
    const int n = Count();
    v.reserve(static_cast<std::size_t>(n));
    const int fc = IndexOfFC();
    auto at = [&](int j) { return s == 0 ? j : n - 1 - j; };
    for (int j = 0; j < n; ++j) {
        const int idx = at(j);
        TAOOdnFkPnt_Rec* p = FList[idx].get();
        if (p->GetIsCLPnt())
            continue;
        if (p->nAttr == 0 && p->GetIsFHPnt()) {
            if (!p->bInsFh || v.empty() || std::fabs(p->dx[0] - v.back()->dx[0]) < 0.001)
                continue;
        }
        if (p->nAttr == 1 && (p->GetIsFCPnt() || p->GetIsCLPnt()))
            continue;
        if (p->nAttr == 4) {
            // A nose position is dropped when a break point lies within 0.001 of it, so the same
            // corner does not get two rows. The points already kept are checked first, then those
            // ahead up to the width centre.
            bool near = false;
            for (const TAOOdnFkPnt_Rec* q : v)
                if (q->nAttr == 2 && std::fabs(q->dx[0] - p->dx[0]) <= 0.001)
                    near = true;
            for (int k = j; !near && k < n && at(k) != fc; ++k) {
                const TAOOdnFkPnt_Rec* q = FList[at(k)].get();
                if (q->nAttr == 2 && std::fabs(q->dx[0] - p->dx[0]) <= 0.001)
                    near = true;
            }
            if (near)
                continue;
        }
        v.push_back(p);
        if (idx == fc)
            break;
    }
    return v;
}

namespace {
// Collects width boundaries only, outermost first, without the width centre. It appends, so v has
// to be empty on entry. FkOnly also leaves out the break points.
void BuildFkList(std::vector<std::unique_ptr<TAOOdnFkPnt_Rec>>& L, int s, bool FkOnly, TAOOdnFkPntList& v) {
    const int n = static_cast<int>(L.size());
    v.reserve(L.size());
    for (int j = 0; j < n; ++j) {
        TAOOdnFkPnt_Rec* p = L[static_cast<std::size_t>(s == 0 ? j : n - 1 - j)].get();
        if (!p->GetIsFkPnt() || p->GetIsFCPnt())
            continue;
        if (p->lr == 1 - s) {
            if (p->nAttr == 0)
                break;
            continue;
        }
        if (FkOnly && p->GetIsOre())
            continue;
        v.push_back(p);
    }
}
} // namespace

const TAOOdnFkPntList& TAOOdnFkPolyLine::GetFkList(int lr) {
    const int s = lr ? 1 : 0;
    if (FFKList[s].empty())
        BuildFkList(FList, s, false, FFKList[s]);
    return FFKList[s];
}

const TAOOdnFkPntList& TAOOdnFkPolyLine::GetFkList_FkOnly(int lr) {
    const int s = lr ? 1 : 0;
    if (FFKList[s].empty())
        BuildFkList(FList, s, true, FFKList[s]);
    return FFKList[s];
}

// An empty line gives 1e10, so a minimum taken over several lines is not disturbed by it.
double TAOOdnFkPolyLine::GetMindY() const {
    double m = 1e10;
    for (const auto& p : FList)
        m = std::min({m, p->dy[0], p->dy[1]});
    return m;
}

double TAOOdnFkPolyLine::GetMinSta() const {
    // An empty line gives 0 here and in GetMaxSta, which cannot be told from a real station 0.
    if (FList.empty())
        return 0;
    double m = FList[0]->GetSta();
    for (const auto& p : FList)
        m = std::min(m, p->GetSta());
    return m;
}

double TAOOdnFkPolyLine::GetMaxSta() const {
    if (FList.empty())
        return 0;
    double m = FList[0]->GetSta();
    for (const auto& p : FList)
        m = std::max(m, p->GetSta());
    return m;
}

bool TAOOdnFkPolyLine::GetIsRev() const {
    const int c = IndexOfCL();
    if (c < 0)
        return false;
    // A section line is normally the route's direction plus 90 degrees, which gives 0 here. With
    // the line at 120 degrees, a route heading 30 gives 0 and one heading 210 gives half a turn,
    // so it counts as reversed.
    const double a = nubNormShiftRadd(FData.Line[2] - FList[c]->Xyd.ss - kPi / 2);
    return std::fabs(a) > kPi / 2;
}

bool TAOOdnFkPolyLine::GetisDmyExtOfk() const {
    for (const auto& p : FList)
        if (p->IsDmyExtOfk)
            return true;
    return false;
}

// Appends one block to the master; blocks already in it are untouched. Components are numbered
// from the inside out, while the boundary list runs from the outside in.
void TAOOdnFkPolyLine::MakeOfkMst(TOfkMstData& lpMst) {
    const int n = lpMst.BlockCount();
    lpMst.SetBlockCount(n + 1);
    lpMst.SetNames(n, "横断面");
    const TPointX fc = GetFCPnt(), cl = GetCLPnt();
    lpMst.SetFK_CL(n, fc.dX - cl.dX);
    for (int lr = 0; lr < 2; ++lr) {
        const TAOOdnFkPntList L = GetFkList(lr);
        const int cnt = static_cast<int>(L.size());
        lpMst.SetFK_Counts(n, lr, cnt);
        for (int k = 0; k < cnt; ++k) {
            const int j = cnt - 1 - k;
            // The width is the distance to the next boundary inwards, and to the width centre for
            // the first component. With the centre at 0.5 and boundaries at 5.5 and 4.0, component
            // 0 is 3.5 wide and component 1 is 1.5 wide.
            const double w = L[j]->dx[0] - (k == 0 ? fc.dX : L[j + 1]->dx[0]);
            lpMst.SetFK_DD(n, k, lr, std::fabs(w));
            int kind = L[j]->nType;
            if (L[j]->GetIsOre()) {
                // A break point takes the kind of the boundary beside it; a
                // lone one keeps its own.
                const int nb = k == 0 ? j - 1 : j + 1;
                if (nb >= 0 && nb < cnt)
                    kind = L[nb]->nType;
            }
            lpMst.SetFK_TP(n, k, lr, kind);
            lpMst.SetFK_MH(n, k, lr, L[j]->dy[0] - L[j]->dy[1]);
            lpMst.SetFK_Names(n, k, lr, L[j]->testTypeName());
        }
    }
}

// One slope record per side, taken from the boundaries of kind 16 or 17. It reads the side lists
// as they stand and cannot build them, so GetFkList has to be called for both sides beforehand.
void TAOOdnFkPolyLine::MakeSlopeList(TOfkSlopeList& lpSlp) const {
    lpSlp.Clear();
    const TPointX cl = GetCLPnt();
    for (int lr = 0; lr < 2; ++lr) {
        TOfkSlopeData* r = lpSlp.NewRec(lr);
        const TAOOdnFkPntList& L = FFKList[lr];
        const int cnt = static_cast<int>(L.size());
        for (int j = cnt - 1; j >= 1; --j) {
            if (L[j]->nType != 16 && L[j]->nType != 17)
                continue;
            const TPointX e = L[j - 1]->GetPnt(0);
            if (r->nType == 0) {
                // The drawn segment starts at the centre line when this boundary is the innermost,
                // but the grade is always measured from the boundary itself.
                const TPointX s = j == cnt - 1 ? cl : L[j]->GetPnt(1);
                r->x1 = s.dX;
                r->y1 = s.dY;
                r->x2 = e.dX;
                r->y2 = e.dY;
                const TPointX b = L[j]->GetPnt(1);
                // Percent between this boundary and the next one outwards: from (0.5, 10.00) to
                // (4.0, 9.93) it is -0.07 * 100 / 3.5 = -2. Equal offsets give 0 instead of a
                // division by zero.
                r->Slp = e.dX == b.dX ? 0 : (e.dY - b.dY) * 100 / (e.dX - b.dX);
                r->nType = L[j]->nType;
            } else {
                // Further boundaries of these kinds move only the end of the segment; grade and
                // kind stay those of the first.
                const TPointX p = L[j]->GetPnt(0);
                r->x2 = p.dX;
                r->y2 = p.dY;
            }
        }
    }
}

void TAOOdnFkPolyLine::InitCenterOnly() {
    const int c = IndexOfCL();
    if (c < 0)
        return;
    // Copied out first, because Clear destroys the point.
    const TAOOdnFkPnt_Rec p = *FList[c];
    Clear();
    Add(p);
}

// ---- noses ----------------------------------------------------------------

void TAOOdnFkPolyLine::InitRmpCL(const TAOOdnFkPnt_Rec& FCPnt, const TAOOdnFkPnt_Rec& CLPnt) {
    const TAOOdnFkPnt_Rec fc = FCPnt, cl = CLPnt; // the arguments may lie in this header
    Clear();
    TAOOdnFkPnt_Rec p = cl;
    p.nArea = 0;
    p.nAttr = 0;
    p.nFk = -1;
    p.nType = -1;
    for (int lr : {0, -1, 1}) {
        p.lr = lr;
        Add(p);
    }
    // If the nose step found no width centre, the centre-line position left in p serves as one.
    if (fc.nAttr != 0) {
        p = fc;
        p.nArea = 0;
        p.nAttr = 0;
    }
    p.nFk = 0;
    p.nType = 0;
    p.lr = -1;
    Add(p);
    // Tells MakeOkData to switch off drawing of the width for this line.
    FData.IsRmpCL = true;
}

int TAOOdnFkPolyLine::RmpCL(int lr, double& dx, double& dy) {
    if (FData.ID[lr ? 1 : 0] < 0)
        return -1;
    const TAOOdnFkPntList& v = GetLRPoly(lr);
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i]->nAttr == 1 && v[i]->GetIsCLPnt()) {
            dx = v[i]->dx[0];
            dy = v[i]->dy[0];
            return static_cast<int>(i);
        }
    return -1;
}

// Gives the outermost break point of the side, as the list runs from the outside in. False without
// a joined ramp on that side, and dx and dy are then unchanged.
bool TAOOdnFkPolyLine::NoseOre(int lr, double& dx, double& dy) {
    if (FData.ID[lr ? 1 : 0] < 0)
        return false;
    for (const TAOOdnFkPnt_Rec* p : GetLRPoly(lr))
        if (p->nAttr == 2) {
            dx = p->dx[0];
            dy = p->dy[0];
            return true;
        }
    return false;
}

void TAOOdnFkPolyLine::PurgeNoseDup() {
    // Goes from the back so that a deletion does not shift the pairs still to come. Only
    // neighbours are compared, so the line must be sorted first.
    for (int i = Count() - 2; i >= 0; --i) {
        TAOOdnFkPnt_Rec& a = *FList[static_cast<std::size_t>(i + 1)];
        TAOOdnFkPnt_Rec& b = *FList[static_cast<std::size_t>(i)];
        // The sum 4 together with the test on a leaves only the pairs 1 with 3 and 3 with 1; 2
        // with 2 and 0 with 4 are ruled out. The point with nAttr 1 survives, whichever of the two
        // came first.
        if (a.nAttr + b.nAttr == 4 && (a.nAttr == 1 || a.nAttr == 3) && a.GetPnt(0) == b.GetPnt(0)) {
            if (a.nAttr == 1)
                b = a;
            Delete(i + 1);
        }
    }
}

// ---- appends and sorts ----------------------------------------------------

bool TAOOdnFkPolyLine::DirOk(double dir) const {
    // Refuses crossings where the route runs within 3 degrees of the section line, in either
    // direction. So nearly parallel a crossing is poorly defined, and a small error would move it
    // far along the line. The adders then return -1 and add nothing.
    return IsAngleApart(dir, FData.Line[2], kDeg3) && IsAngleApart(dir, FData.Line[2] + kPi, kDeg3);
}

int TAOOdnFkPolyLine::AddPnt(const TTeskXYD& Xyd, int nType, int nArea, int nFk, int lr, bool bInsFh,
                             double x, double y0, double y1, int nAttr, double dCSta, double dCDist,
                             bool IsDmy) {
    // Every field given: the record is made in place, not zeroed first.
    FList.push_back(std::unique_ptr<TAOOdnFkPnt_Rec>(new TAOOdnFkPnt_Rec{
        nType, nArea, nFk, lr, bInsFh, {x, x}, {y0, y1}, Xyd, nAttr, dCSta, dCDist, IsDmy}));
    return Count() - 1;
}

int TAOOdnFkPolyLine::AddCLPnt(const TTeskXYD& Xyd, double x, double y) {
    if (!DirOk(Xyd.ss))
        return -1;
    // Type -1 with lr -1 is what marks the centre line. AddFHPnt uses type -1 too, but with the
    // side in lr.
    return AddPnt(Xyd, -1, 0, -1, -1, false, x, y, y, 0, 0, 0, false);
}

int TAOOdnFkPolyLine::AddFHPnt(const TTeskXYD& Xyd, int nArea, int lr, double x, double y, bool bInsFh) {
    if (!DirOk(Xyd.ss))
        return -1;
    return AddPnt(Xyd, -1, nArea, -1, lr, bInsFh, x, y, y, 0, 0, 0, false);
}

int TAOOdnFkPolyLine::AddFkPnt(const TTeskXYD& Xyd, int nArea, int nFk, int lr, int nType, double x,
                               double y0, double y1, bool IsDmy) {
    if (!DirOk(Xyd.sc))
        return -1;
    return AddPnt(Xyd, nType, nArea, nFk, lr, false, x, y0, y1, 0, 0, 0, IsDmy);
}

int TAOOdnFkPolyLine::AddNosePnt(const TTeskXYD& Xyd, int nAttr, int nFk, int lr, int nType, double x,
                                 double y0, double y1, double dCSta, double dCDist) {
    if (!DirOk(Xyd.ss))
        return -1;
    return AddPnt(Xyd, nType, 0, nFk, lr, false, x, y0, y1, nAttr, dCSta, dCDist, false);
}

// Order along the route, needed by DivLine to see where one section ends and the next begins. nFk
// puts boundaries at the same station in a fixed order.
void TAOOdnFkPolyLine::xSort() {
    std::sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) {
        if (a->GetSta() != b->GetSta())
            return a->GetSta() < b->GetSta();
        return a->nFk < b->nFk;
    });
}

// Order across the section from left to right, which the side lists, the edge test and the
// duplicate search all build on. Points at the same distance are ordered by component on one side,
// and by side otherwise.
void TAOOdnFkPolyLine::DivLineSort() {
    std::sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) {
        const double da = a->Getdd(), db = b->Getdd();
        if (da != db)
            return da < db;
        if (a->lr == b->lr)
            return a->GetxFk() < b->GetxFk();
        return a->Getxlr() < b->Getxlr();
    });
}

// ---- calculation steps ------------------------------------------------------

void TAOOdnFkPolyLine::CalcCL(TAOCalcFk_Rec& Rec, const double (&PSta)[2]) {
    TTeskSYU* syu = Rec.Syu();
    TTeskJSF_BLOCK* prof = Rec.Profile();
    thread_local std::vector<sorvan::LineCrossing> cr; // its room kept from call to call
    OdnLineCrossings(syu, nullptr, PSta, FData.Line, cr);
    const mathul::LocalFrame frame = OdnLineFrame(FData.Line);
    for (const sorvan::LineCrossing& c : cr) {
        if (c.Code != 0)
            continue;
        const double s = c.Sta;
        const TTeskXYD& xyd = c.Xyd;
        double hs = 0, hk = 0, kk = 0, h = 0;
        if (orvSyuXYD3(syu, prof, s, &hs, &hk, &kk) == 0) {
            h = hk;
        } else if (prof && prof->nn > 0 && prof->Data) {
            // Beyond the profile: its end grade carried on.
            const TTeskJSF_DATA* d = prof->Data;
            const int n = prof->nn;
            // Outside the profile the grade of its last or first two points carries on. With 10.0
            // at station 100 and 10.4 at 120 the grade is 2 percent, so station 130 gets 10.4 + 10
            // * 2 / 100 = 10.6. One point alone, or two at the same station, carries on level.
            if (s >= prof->ssta) {
                const double g = n >= 2 && d[n - 1].sta != d[n - 2].sta
                                     ? (d[n - 1].hyoko - d[n - 2].hyoko) * 100 / (d[n - 1].sta - d[n - 2].sta)
                                     : 0;
                h = d[n - 1].hyoko + (s - d[n - 1].sta) * g / 100;
            } else {
                const double g = n >= 2 && d[1].sta != d[0].sta
                                     ? (d[1].hyoko - d[0].hyoko) * 100 / (d[1].sta - d[0].sta)
                                     : 0;
                h = d[0].hyoko + (s - d[0].sta) * g / 100;
            }
        }
        AddCLPnt(xyd, OdnLocalOffset(frame, xyd.xx, xyd.yy), h);
    }
}

// Adds one point for each crossing of each width boundary in one width area. The block number j is
// stored as nFk, and the edge test and the nose step later recognise the boundary by it.
void TAOOdnFkPolyLine::CalcFk(TAOCalcFk_Rec& Rec, const double (&PSta)[2], int nArea) {
    if (!Rec.HeiList || nArea < 0 || nArea >= Rec.HeiList->Count())
        return;
    TTeskSYU* syu = Rec.Syu();
    TTeskOFK_BLOCK* ofk = Rec.AraCache ? Rec.AraCache->GetOfkBlock(Rec.Ofk) : nullptr;
    THeiData& h = Rec.HeiList->GetHeiData(nArea);
    const int nl = h.Ofk_nl;
    const TTeskOFK_MST_BLOCK* mst = AreaMst(ofk, nArea);
    thread_local std::vector<sorvan::LineCrossing> cr; // its room kept from call to call
    const mathul::LocalFrame frame = OdnLineFrame(FData.Line);
    for (int j = 0; j < h.BlockCount(); ++j) {
        int lr = -1, k = -1, kind = 0;
        // The blocks run from the outermost left over the centre at nl to the outermost right,
        // while the master counts outwards from the centre. With nl 2, blocks 0 and 1 are left
        // components 1 and 0, block 2 is the centre and block 3 is right component 0.
        if (j != nl) {
            lr = j < nl ? 0 : 1;
            k = lr == 0 ? nl - j - 1 : j - nl - 1;
            if (k < 0 || k >= SideCount(mst, lr))
                continue;
            kind = mst->DATA[lr].AWRTP[k];
            if (!Rec.IsHogoInclude && IsHogoKind(kind))
                continue;
        }
        TTeskHEI_BLOCK* blk = h.GetBlocks(j);
        OdnLineCrossings(syu, blk, PSta, FData.Line, cr);
        for (const sorvan::LineCrossing& c : cr) {
            if (c.Code != 0)
                continue;
            const double s = c.Sta;
            const TTeskXYD& xyd = c.Xyd;
            // The points of a section line mostly share one station: its
            // cross-section is evaluated once.
            const TOfkSingleData& sec = Rec.SectionAt(xyd.sta);
            if (sec.Err)
                continue;
            double hh[2] = {0, 0};
            sec.orvOfk_hh2(j, hh);
            // AraCache cannot be null here: without it there is no alignment, and so no crossings
            // either.
            const bool dmy = Rec.AraCache->IsDmyOfkArea(Rec.Ofk, lr, k, s);
            AddFkPnt(xyd, nArea, j, lr, kind, OdnLocalOffset(frame, xyd.xx, xyd.yy), hh[0], hh[1], dmy);
        }
    }
}

void TAOOdnFkPolyLine::CalcFH(TAOCalcFk_Rec& Rec, const double (&PSta)[2], int nArea) {
    if (!Rec.PhHei)
        return;
    TTeskSYU* syu = Rec.Syu();
    TTeskOFK_BLOCK* ofk = Rec.AraCache ? Rec.AraCache->GetOfkBlock(Rec.Ofk) : nullptr;
    if (!syu || !ofk || !ofk->AREA || nArea < 0 || nArea >= ofk->nn)
        return;
    // An area reaches from its start to just before the next one, and the first and last extend to
    // the ends of the route. With starts at 0, 100 and 250 the middle one covers 100 to
    // 249.999999, so a crossing exactly on a start is not found in both areas.
    double r[2] = {nArea == 0 ? syu->ssta : ofk->AREA[nArea].sta,
                   nArea == ofk->nn - 1 ? syu->esta : ofk->AREA[nArea + 1].sta - 1e-6};
    // The wanted stations may come in either order, so the smaller and larger are taken before
    // cutting.
    r[0] = std::max(r[0], std::min(PSta[0], PSta[1]));
    r[1] = std::min(r[1], std::max(PSta[0], PSta[1]));
    if (r[0] > r[1])
        return;
    thread_local std::vector<sorvan::LineCrossing> cr; // its room kept from call to call
    const mathul::LocalFrame frame = OdnLineFrame(FData.Line);
    for (int b = 0; b < 2 && b < Rec.PhHei->BlockCount(); ++b) {
        TTeskHEI_BLOCK* blk = Rec.PhHei->GetBlocks(b);
        OdnLineCrossings(syu, blk, r, FData.Line, cr);
        for (const sorvan::LineCrossing& c : cr) {
            if (c.Code != 0)
                continue;
            const double s = c.Sta;
            const TTeskXYD& xyd = c.Xyd;
            const TOfkSingleData& sec = Rec.SectionAt(s);
            // The height is the section's planned height at that station. The section also says
            // per side whether the point shall be inserted into the surface.
            AddFHPnt(xyd, nArea, b, OdnLocalOffset(frame, xyd.xx, xyd.yy), sec.clJH, sec.phdFlg[b]);
        }
    }
}

// Decides whether the polyline is a full section, meaning that on both sides its outermost point
// is the outermost counted component of the width area at its centre. It reads the ends of the
// list, so it must run after DivLineSort and before CalcNose adds ramp points.
void TAOOdnFkPolyLine::CheckOfkEdge(TAOCalcFk_Rec& Rec) {
    TTeskOFK_BLOCK* ofk = Rec.AraCache ? Rec.AraCache->GetOfkBlock(Rec.Ofk) : nullptr;
    if (!ofk)
        return;
    FData.IsOfkEdge = false;
    const int fc = IndexOfFC();
    if (fc < 0)
        return;
    const TAOOdnFkPnt_Rec& c = *FList[fc];
    const TTeskOFK_MST_BLOCK* mst = AreaMst(ofk, c.nArea);
    const int nl = SideCount(mst, 0);
    const int n = Count();
    for (int s = 0; s < 2; ++s) {
        int j = 0;
        const TAOOdnFkPnt_Rec* p = nullptr;
        for (; j < n; ++j) {
            const TAOOdnFkPnt_Rec* q = FList[s == 0 ? j : n - 1 - j].get();
            if (!q->GetIsFHPnt() && !q->GetIsCLPnt()) {
                p = q;
                break;
            }
        }
        if (!p)
            return;
        // A side whose master has no counted component passes with whatever point it ends on.
        const int k = OutermostCounted(mst, s, Rec.IsHogoInclude);
        if (k >= 0) {
            // Turns the component back into its block number: with nl 2, component 1 is block 0 on
            // the left and 4 on the right.
            const int e = s == 0 ? nl - k - 1 : nl + k + 1;
            if (p->nArea != c.nArea || p->nType != mst->DATA[s].AWRTP[k] || p->nFk != e)
                return;
        }
    }
    FData.IsOfkEdge = true;
}

// Collects kind and flag byte of each counted component from the inside out, the order in which
// SetOkHata compares them. It works only on a full section; otherwise FIsFkHata stays false and
// the flags are calculated later.
void TAOOdnFkPolyLine::MakeFkHata(TAOCalcFk_Rec& Rec) {
    TTeskOFK_BLOCK* ofk = Rec.AraCache ? Rec.AraCache->GetOfkBlock(Rec.Ofk) : nullptr;
    const int fc = IndexOfFC();
    if (!FData.IsOfkEdge || !ofk || fc < 0)
        return;
    const TTeskOFK_MST_BLOCK* mst = AreaMst(ofk, FList[fc]->nArea);
    for (int s = 0; s < 2; ++s) {
        // Is -1 when there is no master block or no counted component, so the loop is not entered
        // and mst is not read.
        const int kmax = OutermostCounted(mst, s, Rec.IsHogoInclude);
        FFkHata[s].reserve(FFkHata[s].size() + static_cast<std::size_t>(kmax + 1));
        for (int k = 0; k <= kmax; ++k) {
            const int kind = mst->DATA[s].AWRTP[k];
            if (!Rec.IsHogoInclude && IsHogoKind(kind))
                continue; // no boundary of it on the section
            TAOOdnFkHata_Rec r;
            r.nType = kind;
            // Each name fills 20 bytes and the flag is the last of them, the same layout the
            // result rows use.
            r.bHata = mst->DATA[s].Name ? static_cast<std::uint8_t>(mst->DATA[s].Name[k * 20 + 19]) : 0;
            FFkHata[s].push_back(r);
        }
    }
    FIsFkHata = true;
}

// ---- nose processing ----------------------------------------------------------

namespace {

// The station and flag tables of a nose have a fixed number of entries, so this must be asked
// before a line number is used as an index.
bool LineIn(int j) {
    return j >= 0 && j < kNoseMaxLines;
}

// The ramp's width-master block in the area at the nose end.
const TTeskOFK_MST_BLOCK* NoseEndMst(TCNoseData& N) {
    TTeskOFK_BLOCK* o = N.OfkR();
    if (!o || o->nn <= 0 || !o->AREA)
        return nullptr;
    // The ramp's stations may run towards the nose or away from it. Comparing the two end stations
    // tells whether the first or the last width area lies there.
    return AreaMst(o, N.BpStaR() < N.NpStaR() ? 0 : o->nn - 1);
}

// The component kind of nose line j, using the same block numbering as CalcFk: -1 for the centre
// line, 0 for the width centre, for a break line and for a line beyond the right side's count.
int GetNoseFkType(TCNoseData& N, int kind, int j) {
    if (kind == 2)
        return 0;
    if (kind != 1 && kind != 3)
        return 0;
    if (j < 0)
        return -1;
    const TTeskOFK_MST_BLOCK* m = NoseEndMst(N);
    const int nl = SideCount(m, 0);
    if (j == nl)
        return 0;
    if (j < nl)
        return m->DATA[0].AWRTP[nl - j - 1];
    const int k = j - nl - 1;
    return k < SideCount(m, 1) ? m->DATA[1].AWRTP[k] : 0;
}

// Tells whether a point lies where the nose replaces the line it belongs to. CalcNose deletes the
// route's own points for which this is true, and NoseLine leaves out such ramp points.
bool IsInNose(TCNoseData& N, int kind, int j, double sta) {
    const TNoseData& D = N.DAT;
    switch (kind) {
    case 0:
        if (sta < D.dNoseSta[0] - 1e-8 || sta > D.dNoseSta[1] + 1e-8)
            return false;
        // A line without the flag is replaced over the whole nose. With the flag and mode 3 it
        // survives strictly within its own station span and is replaced elsewhere; in the other
        // modes it survives throughout.
        if (!LineIn(j) || !D.HeiFlgC2[j])
            return true;
        if (N.HeiData.Mode != 3)
            return false;
        return sta <= D.HeiStaC[j][0] - 1e-8 || sta >= D.HeiStaC[j][1] + 1e-8;
    case 1:
        // A ramp line with its flag set is never hidden, and one without it is hidden between the
        // two nose stations.
        return !(LineIn(j) && D.HeiFlgR[j]) && D.dNoseStaR[0] <= sta && sta <= D.dNoseStaR[1];
    case 3:
        return !(LineIn(j) && D.HeiFlgT[j]) && D.dTpSta[0] <= sta && sta <= D.dTpSta[1];
    default:
        return false;
    }
}

// Handles its buffer as OdnLineStations does; an empty result stands for failure as well as for no
// hit.
std::vector<double> FootStations(TTeskSYU* Syu, const double (&range)[2], double x, double y) {
    if (!Syu || Syu->nn <= 0 || !Syu->data)
        return {};
    const std::uint64_t room = std::max<std::uint64_t>(sorvan::StationRoom(Syu, nullptr, 2), 1);
    std::vector<double> st(static_cast<std::size_t>(room));
    double rg[2] = {range[0], range[1]};
    double pt[2] = {x, y};
    std::int32_t n = 0;
    if (orvGeo1(0, Syu, nullptr, rg, pt, &n, st.data()) != 0)
        return {};
    st.resize(static_cast<std::size_t>(std::clamp<std::int32_t>(n, 0, static_cast<std::int32_t>(room))));
    return st;
}

// Station and signed distance of a plan point relative to the route, both rounded to 9 digits so
// that equal points compare equal. With several feet in the range the last usable one wins; with
// none the outputs are not touched.
bool GetCStaOfPnt(TTeskSYU* Syu, const TTeskXYD& Xyd, const double (&range2)[2], double& sta, double& dist) {
    bool ok = false;
    for (double f : FootStations(Syu, range2, Xyd.xx, Xyd.yy)) {
        TTeskXYD q{};
        if (orvSyuXYD1(Syu, nullptr, f, &q) != 0)
            continue;
        double u = 0, v = 0;
        nubXY2Lcld(2, q.xx, q.yy, q.ss + kPi / 2, Xyd.xx, Xyd.yy, &u, &v);
        sta = RoundDigits(q.sta, 9);
        dist = RoundDigits(u, 9);
        ok = true;
    }
    return ok;
}

bool GetNoseCSta(TTeskSYU* Syu, TCNoseData& N, int kind, const TTeskXYD& Xyd, const double (&range2)[2],
                 double& sta, double& dist, double& sC) {
    if (!GetCStaOfPnt(Syu, Xyd, range2, sta, dist))
        return false;
    // sC is the station at which the height is looked up. It equals the point's own station unless
    // the ramp's break line gives a better one below, and each step that fails there falls back to
    // it.
    sC = sta;
    const TNoseData& D = N.DAT;
    if (kind == 1 && D.OreFlg && D.OreStaR[0] <= Xyd.sta && Xyd.sta <= D.OreStaR[1] && N.SyuR) {
        TTeskXYD c{};
        if (orvSyuXYD1(N.SyuR, nullptr, Xyd.sta, &c) != 0)
            return true;
        // Beside the break line the ramp's cross-section runs square to the ramp, not to the
        // route. The ramp's normal is therefore cut with the break line, and the foot of that
        // crossing on the route becomes the height station.
        const double line[3] = {c.xc, c.yc, c.sc + kPi / 2};
        const double ore[2] = {D.OreSta[0], D.OreSta[1]};
        const std::vector<double> cr = OdnLineStations(const_cast<TTeskSYU*>(&D.SyuO), nullptr, ore, line);
        if (cr.empty())
            return true;
        TTeskXYD o{};
        if (orvSyuXYD1(const_cast<TTeskSYU*>(&D.SyuO), nullptr, cr.front(), &o) != 0)
            return true;
        const std::vector<double> ft = FootStations(Syu, range2, o.xc, o.yc);
        if (!ft.empty())
            sC = ft.front();
    }
    return true;
}

bool GetNoseHeight(TCNoseData& N, int kind, int j, int t, double sta, double sC, double (&h)[2]) {
    TPointX p;
    double ds = 0, dd = 0;
    if (kind == 1) {
        // Outside the nose the ramp keeps its ordinary section height. OfkHeightAtBreak returns 0
        // on success, hence the negation.
        if (sta < N.DAT.dNoseStaR[0] || sta > N.DAT.dNoseStaR[1])
            return !OfkHeightAtBreak(N.SyuR, N.JsfR, N.OfkR(), sta, j, h);
        if (t == -1) {
            double sR = 0, hh = 0;
            if (!N.CalcRampCL(sC, sR, hh))
                return false;
            h[0] = h[1] = hh;
            return true;
        }
        return N.CalcStaLine(sC, false, 1, j, p, ds, h[0], h[1], dd, true);
    }
    if (kind == 2 || kind == 3)
        return N.CalcStaLine(sC, false, kind, j, p, ds, h[0], h[1], dd, true);
    return false;
}

} // namespace

// Adds a point for each place where the section line crosses one nose line. A crossing is dropped
// when the route has no foot for it within range2, when it has no height or when its kind is not
// counted. The line kind is stored as nAttr: 1 for ramp lines, 2 for the break line, 3 for the
// lines from HeiT.
void TAOOdnFkPolyLine::NoseLine(TAOCalcFk_Rec& Rec, TCNoseData& N, int kind, int lr, int j, TTeskSYU* Syu,
                                TTeskHEI_BLOCK* Line, const double (&range)[2], const double (&range2)[2]) {
    if (!Syu)
        return;
    for (double s : OdnLineStations(Syu, Line, range, FData.Line)) {
        TTeskXYD xyd{};
        if (orvSyuXYD1(Syu, Line, s, &xyd) != 0)
            continue;
        const int t = GetNoseFkType(N, kind, j);
        // The ramp's centre line and width centre are kept even within the nose, because CalcNose
        // needs their points for AdjustNoseSection.
        if (!(kind == 1 && (t == 0 || t == -1)) && IsInNose(N, kind, j, xyd.sta))
            continue;
        const double x = OdnLocalOffset(FData.Line, xyd.xx, xyd.yy);
        double sta = 0, dC = 0, sC = 0;
        if (!GetNoseCSta(Rec.Syu(), N, kind, xyd, range2, sta, dC, sC))
            continue;
        double h[2] = {0, 0};
        if (!GetNoseHeight(N, kind, j, t, xyd.sta, sC, h))
            continue;
        if (!Rec.IsHogoInclude && IsHogoKind(t))
            continue;
        AddNosePnt(xyd, kind, j, lr, t, x, h[0], h[1], sC, dC);
    }
}

void TAOOdnFkPolyLine::NoseLines(TAOCalcFk_Rec& Rec, TCNoseData& N, int se, int kind, int lr, TTeskSYU* Syu,
                                 THeiData* Lines, const double (&range)[2], const double (&range2)[2]) {
    if (!Lines)
        return;
    const TNoseData& D = N.DAT;
    for (int j = 0; j < Lines->BlockCount(); ++j) {
        double r[2] = {range[0], range[1]};
        if (kind == 1 && LineIn(j)) {
            // Each ramp line has its own station span, stretched by 10 on the side that leads away
            // from the nose. A span of 50 to 80 becomes 50 to 90 for se 0 and 40 to 80 for se 1.
            r[0] = se == 0 ? D.HeiStaR[j][0] : D.HeiStaR[j][0] - 10;
            r[1] = se == 0 ? D.HeiStaR[j][1] + 10 : D.HeiStaR[j][1];
            // A line of type 0 is followed right up to the nose station instead of ending where
            // its own span does.
            if (GetNoseFkType(N, 1, j) == 0) {
                if (se == 0)
                    r[0] = D.dNoseStaR[0];
                else
                    r[1] = D.dNoseStaR[1];
            }
        } else if (kind == 3 && LineIn(j)) {
            r[0] = D.HeiStaT[j][0];
            r[1] = D.HeiStaT[j][1];
        }
        NoseLine(Rec, N, kind, lr, j, Syu, Lines->GetBlocks(j), r, range2);
    }
}

void TAOOdnFkPolyLine::AddNosePosition(TCNoseData& N, int lr, double s1, double s2) {
    const double np = N.NpStaC();
    // Only a section whose points on this side all share the nose station gets the nose position,
    // that is, one cut straight across the route there. A slanted line touches the nose at one
    // point at most.
    if (std::fabs(s1 - s2) >= 1e-8 || std::fabs(np - s1) >= 1e-8 || !N.SyuC)
        return;
    TPointX p;
    double ds = 0, h0 = 0, h1 = 0, dd = 0;
    if (!N.CalcStaLine(np, false, 2, 0, p, ds, h0, h1, dd, true))
        return;
    TTeskXYD xyd{};
    if (orvSyuXYD1(N.SyuC, nullptr, np, &xyd) != 0)
        return;
    xyd.xx = p.dX;
    xyd.yy = p.dY;
    xyd.ss = ds;
    xyd.dd = dd;
    AddNosePnt(xyd, 4, 0, lr, -1, dd, h0, h1, np, dd);
}

// Adds the ramp's side of a nose to each side of the polyline that lies in one. For each side it
// finds the nose, adds the ramp points, removes the route's own points that the ramp replaces and
// notes the ramp's component kinds. A side without a nose is left as it is.
void TAOOdnFkPolyLine::CalcNose(TAOCalcFk_Rec& Rec, const double (&PSta)[2]) {
    (void)PSta;
    int attr[2] = {-1, -1};
    // The stations of the side's points (and the centre's): their least and
    // greatest.
    bool any[2] = {false, false};
    double lo[2] = {0, 0}, hi[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        for (const auto& p : FList)
            if (p->lr == i || p->lr < 0) {
                const double s = p->Xyd.sta;
                if (!any[i]) {
                    lo[i] = hi[i] = s;
                    any[i] = true;
                }
                lo[i] = std::min(lo[i], s);
                // The first point found inside a nose stretch decides which entry is used for the
                // side.
                hi[i] = std::max(hi[i], s);
                if (attr[i] < 0)
                    attr[i] = Rec.FindNoseAttr(i, p->Xyd.sta);
            }
    for (int i = 0; i < 2; ++i) {
        if (attr[i] < 0 || !any[i])
            continue;
        // Has to come before the search, which goes through the same edge entry.
        Rec.UpdateCacheList(i, attr[i]);
        const double range2[2] = {lo[i] - 10, hi[i] + 10};
        TCNoseData* N = nullptr;
        int se = 0, id = -1;
        if (!Rec.FindCNoseData(i, attr[i], range2[0], range2[1], N, se, id) || !N)
            continue;
        FData.ID[i] = id;
        FData.se[i] = se;
        FData.cSta[i] = N->NpStaC();
        FData.rSta[i] = N->NpStaR();
        // nAttr 0 stands for "not found". AdjustNoseSection tests it to choose between reducing
        // the ramp's line and deleting it.
        FData.FCPnt[i].nAttr = 0;
        FData.CLPnt[i].nAttr = 0;
        const TNoseData& D = N->DAT;
        double range[2] = {D.dNoseStaR[0], D.dNoseStaR[1]};
        if (N->SyuR) {
            if (se == 0)
                range[1] = std::min(N->SyuR->esta, range[1] + 10);
            else
                range[0] = std::max(N->SyuR->ssta, range[0] - 10);
        }
        NoseLines(Rec, *N, se, 1, i, N->SyuR, N->HeiR.get(), range, range2);
        NoseLine(Rec, *N, 1, i, -1, N->SyuR, nullptr, range, range2);
        if (D.OreFlg) {
            const double ore[2] = {D.OreSta[0], D.OreSta[1]};
            NoseLine(Rec, *N, 2, i, 0, const_cast<TTeskSYU*>(&D.SyuO), nullptr, ore, range2);
        }
        if (N->HeiData.Mode == 2) {
            const double tp[2] = {D.dTpSta[0], D.dTpSta[1]};
            NoseLines(Rec, *N, se, 3, i, N->SyuC, N->HeiT.get(), tp, range2);
        }
        AddNosePosition(*N, i, lo[i], hi[i]);
        for (const auto& p : FList)
            if (p->lr == i && p->nAttr == 1) {
                if (p->nType == 0)
                    FData.FCPnt[i] = *p;
                else if (p->nType == -1)
                    FData.CLPnt[i] = *p;
            }
        // Runs backwards because of the deletions, and after the ramp points were added. Those
        // have another nAttr and are not considered here.
        for (int k = Count() - 1; k >= 0; --k) {
            TAOOdnFkPnt_Rec& p = *FList[static_cast<std::size_t>(k)];
            if (p.lr != i || p.nAttr != 0 || p.nType < 0)
                continue;
            if (IsInNose(*N, 0, p.nFk, p.GetSta()))
                Delete(k);
            else if (p.nType != 0 && p.nFk == D.IndexC)
                p.dy[1] = p.dy[0];
        }
        FRmpAttr[i].clear();
        if (const TTeskOFK_MST_BLOCK* m = NoseEndMst(*N)) {
            // Written from the outermost left over 0 for the centre to the outermost right: left
            // kinds 1 and 2 counted outwards and right kind 5 give 2, 1, 0, 5. The list is turned
            // round when lrFlgR is 1.
            for (int k = SideCount(m, 0) - 1; k >= 0; --k)
                FRmpAttr[i].push_back(m->DATA[0].AWRTP[k]);
            FRmpAttr[i].push_back(0);
            for (int k = 0; k < SideCount(m, 1); ++k)
                FRmpAttr[i].push_back(m->DATA[1].AWRTP[k]);
            if (D.lrFlgR == 1)
                std::reverse(FRmpAttr[i].begin(), FRmpAttr[i].end());
        }
    }
    if (FData.ID[0] >= 0 || FData.ID[1] >= 0) {
        // The ramp points were appended at the end, so the line must be sorted before duplicates
        // can be found as neighbours. Lines without a nose are still in order.
        DivLineSort();
        PurgeNoseDup();
    }
}

// ---- context ------------------------------------------------------------------

TAOCalcFk_Rec::TAOCalcFk_Rec() {
    Create();
}
TAOCalcFk_Rec::~TAOCalcFk_Rec() = default;

// Back to an empty 2D context. The edge pointers and the route remain as they were until the next
// SetAraCache.
void TAOCalcFk_Rec::Create() {
    Is3DNorimen = false;
    HeiList = std::make_unique<THeiList>();
    PhHei.reset();
    JsfBlock = nullptr;
}

// Keeps the section of the last station asked for. The reference is overwritten by the next call
// with another station, so it must not be held across calls.
TOfkSingleData& TAOCalcFk_Rec::SectionAt(double Sta) {
    if (!Sec)
        Sec = std::make_unique<TOfkSingleData>();
    // Only the exact same station counts as a hit. SecValid has to be set to false whenever the
    // route's data may have changed, as CalcRange does.
    if (!SecValid || SecSta != Sta) {
        MakeOfkSingleData(*Sec, Syu(), Profile(), AraCache ? AraCache->GetOfkBlock(Ofk) : nullptr, Sta);
        SecSta = Sta;
        SecValid = true;
    }
    return *Sec;
}

TTeskSYU* TAOCalcFk_Rec::Syu() const {
    return AraCache ? AraCache->GetSyuData() : nullptr;
}

TTeskJSF_BLOCK* TAOCalcFk_Rec::Profile() const {
    // A profile block set directly goes before the cache's own. SetAraCache sets it back to null,
    // so it must be set after that call.
    if (JsfBlock)
        return JsfBlock;
    return AraCache ? AraCache->GetJsfBlock(Jsf) : nullptr;
}

// Binds the context to a route and rebuilds its boundary and planned-height lines. AraCache and
// Ofk are assigned before the lines are made, because Syu() and the width lookup read them.
void TAOCalcFk_Rec::SetAraCache(TTeskRampCacheList* AList, TTeskRampCache* AAraCache, bool AIsHogoInclude,
                                TAOPtnFkEdgeList* AFkEdgeL, TAOPtnFkEdgeList* AFkEdgeR, std::int32_t AOfk,
                                std::int32_t AJsf) {
    AraList = AList;
    AraCache = AAraCache;
    IsHogoInclude = AIsHogoInclude;
    FkEdge[0] = AFkEdgeL;
    FkEdge[1] = AFkEdgeR;
    // A negative index means the one currently selected in the cache.
    Ofk = AOfk < 0 && AAraCache ? AAraCache->GetOfkIdx() : AOfk;
    Jsf = AJsf < 0 && AAraCache ? AAraCache->GetJsfIdx() : AJsf;
    JsfBlock = nullptr;
    if (!HeiList)
        HeiList = std::make_unique<THeiList>();
    TTeskOFK_BLOCK* ofk = AAraCache ? AAraCache->GetOfkBlock(Ofk) : nullptr;
    MakeOfkHeiList(Syu(), ofk, *HeiList);
    PhHei.reset();
    if (ofk)
        PhHei = MakePhHei(Syu(), ofk);
}

void TAOCalcFk_Rec::SetAraCache(TTeskRampCacheList* AList, TTeskRampCache* AAraCache,
                                TOrvODNNRData& AOdnNrData) {
    SetAraCache(AList, AAraCache, AOdnNrData.Config().IsHogoInclude(), &AOdnNrData.Items(0).FkEdge(),
                &AOdnNrData.Items(1).FkEdge(), -1, -1);
}

// Without edge lists the nose stretches come from the cache's ramp attributes, so these are
// brought up to date before the boundary lines are built.
void TAOCalcFk_Rec::SetAraCache3D(TTeskRampCacheList* AList, TTeskRampCache* AAraCache, bool AIsHogoInclude) {
    if (AList) {
        AList->updateRampAttr();
        AList->BeginMakeDmyOfk(AIsHogoInclude);
    }
    SetAraCache(AList, AAraCache, AIsHogoInclude, nullptr, nullptr, -1, -1);
    Is3DNorimen = true;
}

// Works through the edge pointers and therefore has to be called before FreeHei.
void TAOCalcFk_Rec::Clear() {
    for (TAOPtnFkEdgeList* e : FkEdge)
        if (e)
            e->ClearAra();
}

// The edge lists belong to others and are only let go, while the height lines are destroyed.
// CalcFk and CalcFH then add nothing until the context is set up again.
void TAOCalcFk_Rec::FreeHei() {
    FkEdge[0] = FkEdge[1] = nullptr;
    HeiList.reset();
    PhHei.reset();
}

// The index refers to the ramp attributes in 3D mode and to the edge list otherwise. It is valid
// only for UpdateCacheList and FindCNoseData of the same context and side; -1 means no nose.
int TAOCalcFk_Rec::FindNoseAttr(int lr, double ASta) const {
    const int s = lr ? 1 : 0;
    if (Is3DNorimen)
        return AraCache ? AraCache->GetAttrList(s).IndexOfSta(ASta) : -1;
    return FkEdge[s] ? FkEdge[s]->FindSta(ASta) : -1;
}

void TAOCalcFk_Rec::UpdateCacheList(int lr, int idx) {
    const int s = lr ? 1 : 0;
    if (!Is3DNorimen && FkEdge[s] && idx >= 0 && idx < FkEdge[s]->Count())
        FkEdge[s]->GetItems(idx).SetCacheList(AraList);
}

bool TAOCalcFk_Rec::FindCNoseData(int lr, int idx, double ASta1, double ASta2, TCNoseData*& ANose, int& ASe,
                                  int& AID) {
    const int s = lr ? 1 : 0;
    ANose = nullptr;
    if (Is3DNorimen) {
        if (!AraCache || !AraList || idx < 0 || idx >= AraCache->GetAttrList(s).Count())
            return false;
        const TTeskRampAttrData* a = AraCache->GetAttrList(s).Items(idx);
        ASe = a->FSE;
        AID = a->FID;
        // An unknown id or an entry that is not a ramp both end as null here. ASe and AID are
        // already written by then, so callers must rely on the return value.
        auto* r = dynamic_cast<TTeskRampCache*>(AraList->GetItemsId(AID));
        if (!r)
            return false;
        ANose = r->GetCNoseData(ASe);
        if (!ANose)
            return false;
        // The nose data works on the ramp's own cache, so that is refreshed before the data is
        // handed out.
        r->UpdateNoseAraCache();
        return true;
    }
    if (!FkEdge[s] || idx < 0 || idx >= FkEdge[s]->Count() || !AraCache)
        return false;
    return FkEdge[s]->GetItems(idx).FindCNoseData(AraCache->CacheID(), ASta1, ASta2, ANose, ASe, AID) &&
           ANose;
}

// ---- list -----------------------------------------------------------------------

int TAOOdnFkPolyLineList::Add() {
    FList.push_back(std::make_unique<TAOOdnFkPolyLine>());
    return Count() - 1;
}

void TAOOdnFkPolyLineList::Delete(int idx) {
    (void)FList.at(static_cast<std::size_t>(idx));
    FList.erase(FList.begin() + idx);
}

// Moves the lines over and leaves lpList empty; pointers to single lines stay valid, only their
// owner changes.
void TAOOdnFkPolyLineList::TakePolyList(TAOOdnFkPolyLineList& lpList) {
    if (FList.empty() && &lpList != this) {
        FList.swap(lpList.FList); // the other list's block, no new one
        lpList.FList.clear();
        return;
    }
    for (auto& p : lpList.FList)
        FList.push_back(std::move(p));
    lpList.FList.clear();
}

void TAOOdnFkPolyLineList::AddPolyList(const TAOOdnFkPolyLineList& lpList) {
    for (const auto& p : lpList.FList) {
        auto c = std::make_unique<TAOOdnFkPolyLine>();
        c->Assign(*p);
        FList.push_back(std::move(c));
    }
}

void TAOOdnFkPolyLineList::CalcOdnPoly(TAOCalcFk_Rec& lpRec, double Sta1, double Sta2,
                                       const double (&PLine)[3]) {
    Clear();
    TTeskSYU* syu = lpRec.Syu();
    if (!syu)
        return;
    double r[2] = {Sta1, Sta2};
    // Equal stations stand for the whole route, the same convention as in CalcPoly.
    if (Sta1 == Sta2) {
        r[0] = syu->ssta;
        r[1] = syu->esta;
    }
    CalcRange(lpRec, r, PLine);
}

void TAOOdnFkPolyLineList::CalcOdnPoly(TAOCalcFk_Rec& lpRec, double dSta) {
    Clear();
    TTeskSYU* syu = lpRec.Syu();
    TTeskXYD xyd{};
    if (!syu || orvSyuXYD1(syu, nullptr, dSta, &xyd) != 0)
        return;
    const double line[3] = {xyd.xc, xyd.yc, xyd.sc + kPi / 2};
    // A little room on both sides keeps the stations different, otherwise the call would run over
    // the whole route.
    CalcOdnPoly(lpRec, dSta - 1e-6, dSta + 1e-6, line);
}

// Works only around the places where the section line meets the centre line, which saves time on
// long routes. The stations used go to ClSta, so the caller can limit the slopes to the same
// places.
bool TAOOdnFkPolyLineList::CalcSimple(TAOCalcFk_Rec& lpRec, double Sta1, double Sta2,
                                      const double (&PLine)[3], double ASimpleDist, TStaList& ClSta) {
    Clear();
    TTeskSYU* syu = lpRec.Syu();
    if (!syu)
        return false;
    const double r[2] = {Sta1, Sta2};
    for (double s : OdnLineStations(syu, nullptr, r, PLine)) {
        TTeskXYD xyd{};
        if (orvSyuXYD1(syu, nullptr, s, &xyd) != 0)
            continue;
        // Crossings too far from the line's origin are passed over; a limit of 0 means no limit.
        if (ASimpleDist != 0 && std::fabs(OdnLocalOffset(PLine, xyd.xx, xyd.yy)) > ASimpleDist)
            continue;
        // 20 to each side, cut to the range: a crossing at 15 on a range of 0 to 400 gives 0 to
        // 35.
        const double w[2] = {std::max(s - 20, Sta1), std::min(s + 20, Sta2)};
        CalcRange(lpRec, w, PLine);
        ClSta.Add(s, 0);
    }
    return ClSta.Count() > 0;
}

void TAOOdnFkPolyLineList::CalcRange(TAOCalcFk_Rec& lpRec, const double (&PSta)[2],
                                     const double (&PLine)[3]) {
    // The raw points, in a line kept by the thread (DivLine leaves it
    // without points, its room kept).
    thread_local TAOOdnFkPolyLine tmp;
    tmp.Clear();
    TAOOdnFkPolyLine_Rec& h = *tmp.Data();
    h.Clear();
    h.CacheID = lpRec.AraCache ? lpRec.AraCache->CacheID() : -1;
    h.IsFHExecute = FIsFHExecute;
    h.Line[0] = PLine[0];
    h.Line[1] = PLine[1];
    h.Line[2] = PLine[2];
    lpRec.SecValid = false; // the route's data may have changed since the last range
    tmp.CalcCL(lpRec, PSta);
    const int areas = lpRec.HeiList ? lpRec.HeiList->Count() : 0;
    for (int i = 0; i < areas; ++i) {
        tmp.CalcFk(lpRec, PSta, i);
        tmp.CalcFH(lpRec, PSta, i);
    }
    // CalcSimple calls this once per window, so the list may already hold finished lines. Only
    // those added now get the nose step; a second pass would add the ramp points twice.
    const int first = Count();
    DivLine(tmp, lpRec);
    for (int i = first; i < Count(); ++i)
        GetItems(i)->CalcNose(lpRec, PSta);
}

// Splits the raw points, taken in station order, into one polyline per passage of the section line
// across the route. The points are moved out, so Line is empty afterwards.
void TAOOdnFkPolyLineList::DivLine(TAOOdnFkPolyLine& Line, TAOCalcFk_Rec& lpRec) {
    Line.xSort();
    auto fresh = [&]() {
        // Default-made (its header as Clear leaves it), not zeroed first.
        std::unique_ptr<TAOOdnFkPolyLine> p(new TAOOdnFkPolyLine);
        TAOOdnFkPolyLine_Rec& h = *p->Data();
        h.CacheID = Line.Data()->CacheID;
        for (int i = 0; i < 3; ++i)
            h.Line[i] = Line.Data()->Line[i];
        h.IsFHExecute = FIsFHExecute;
        p->FList.reserve(Line.FList.size());
        return p;
    };
    // The raw pointer stays good after the move because the list owns the line by pointer. Sorting
    // comes first, then the edge test, then the flags, each step using the result of the one
    // before.
    auto close = [&](std::unique_ptr<TAOOdnFkPolyLine>& cur) {
        TAOOdnFkPolyLine* p = cur.get();
        FList.push_back(std::move(cur));
        p->DivLineSort();
        p->CheckOfkEdge(lpRec);
        p->MakeFkHata(lpRec);
        cur.reset();
    };
    std::unique_ptr<TAOOdnFkPolyLine> cur;
    for (auto& up : Line.FList) {
        const TAOOdnFkPnt_Rec& p = *up;
        if (!cur)
            cur = fresh();
        if (cur->Count() > 0) {
            const TAOOdnFkPnt_Rec& q = *cur->Last();
            // A jump of more than 15 in station together with a change of direction of more than 1
            // degree is a new passage. On a straight stretch a large jump alone is not, as a
            // slanted line can meet the two edges of a wide road far apart.
            const bool apart =
                std::fabs(q.Xyd.sta - p.Xyd.sta) > 15 && IsAngleApart(q.Xyd.sc, p.Xyd.sc, kDeg1);
            // The same boundary twice in a row means the line has come back to the route, since
            // one passage meets each boundary once.
            const bool repeat = q.nType == p.nType && q.nArea == p.nArea && q.nFk == p.nFk && q.lr == p.lr;
            if (apart || repeat) {
                close(cur);
                cur = fresh();
            }
        }
        cur->FList.push_back(std::move(up)); // the raw line is dropped after this
    }
    Line.FList.clear();
    if (cur && cur->Count() > 0)
        close(cur);
}

// Corrects the ramps' own sections near a nose, which the route's polylines already cover. For
// each nose found, one matching ramp line is reduced to its centre points or, if no centre-line
// point was recorded, removed.
void TAOOdnFkPolyLineList::AdjustNoseSection() {
    struct TNoneAraRec {
        std::int32_t id, se;
        double Sta;
        TAOOdnFkPnt_Rec FCPnt, CLPnt;
    };
    // Gathered beforehand because the loop below deletes lines and clears points, which would
    // disturb a walk over the same list.
    std::vector<TNoneAraRec> recs;
    for (const auto& p : FList)
        for (int j = 0; j < 2; ++j) {
            const TAOOdnFkPolyLine_Rec& h = *p->Data();
            if (h.ID[j] >= 0)
                recs.push_back({h.ID[j], h.se[j], h.rSta[j], h.FCPnt[j], h.CLPnt[j]});
        }
    for (const TNoneAraRec& r : recs)
        for (int i = Count() - 1; i >= 0; --i) {
            TAOOdnFkPolyLine* p = GetItems(i);
            if (p->Data()->CacheID != r.id)
                continue;
            // The ramp line must reach the nose to within 10. For se 0 and a nose at 100, a line
            // starting at 105 is taken and one starting at 115 is passed over; se 1 tests the far
            // end the same way.
            if (r.se == 0 && p->GetMinSta() - 10 > r.Sta)
                continue;
            if (r.se == 1 && p->GetMaxSta() + 10 < r.Sta)
                continue;
            if (r.CLPnt.nAttr != 0)
                p->InitRmpCL(r.FCPnt, r.CLPnt);
            else
                Delete(i);
            // One line per nose is enough, and after Delete the index i no longer stands for the
            // same line.
            break;
        }
}

} // namespace kel
