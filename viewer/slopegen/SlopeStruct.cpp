/*
 * Builds, stores, moves and clips the slopes around structures: lists hold items, items hold
 * pieces, and pieces hold slope data. For a bridge or tunnel an item first cuts out the normal
 * stretch beside the structure, then derives the special slopes from the regular slope at that
 * station, and returns the station where the stretch ends. MakeMakikomiData joins the two road
 * sides, so both have to be built before it. An item remembers whether it is clipped, and changes
 * to its surfaces drop that mark. Loading checks counts and ranges and fills a fresh list that is
 * swapped in only when complete.
 */
#include "viewer/slopegen/SlopeStruct.h"

#include "core/base/CacheStream.h"
#include "core/base/Stream.h"
#include "engine/tin/DwaDelaunay.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"
#include "platform/sys/ThreadPool.h"
#include "platform/win/FileSystem.h"
#include "viewer/routecache/TeskAraCache.h"
#include "viewer/slopegen/SideClip2D.h"
#include "viewer/slopegen/SlopeStructServices.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kel {

namespace {

constexpr double kPi = std::numbers::pi;

// Works on its own copy of the name, turning a\b.ara into a/b.ara, so stored names use one kind of
// separator.
std::string Slashed(std::string AName) {
    std::replace(AName.begin(), AName.end(), '\\', '/');
    return AName;
}

// Stops a damaged count before the loop that would trust it: n entries of at least AMinBytes each
// must fit into what is left. With 40 bytes left and a minimum of 4, a count of 10 passes and 11
// raises. AMinBytes must not be zero.
void CheckCount(std::int32_t n, TStream& S, std::int64_t AMinBytes, const char* AWhat) {
    if (n < 0 || n > BytesLeft(S) / AMinBytes)
        throw EReadError(std::string(AWhat) + " count " + std::to_string(n) + " beyond the data");
}

std::int32_t ReadInt(TStream& S) {
    std::int32_t v = 0;
    ReadValue(S, v);
    return v;
}

double ReadDouble(TStream& S) {
    double v = 0;
    ReadValue(S, v);
    return v;
}

// Accepts 0 and 1 for the two ends or sides and -1 for none; anything else raises.
std::int32_t ReadSide(TStream& S, const char* AWhat) {
    const std::int32_t v = ReadInt(S);
    if (v < -1 || v > 1)
        throw EReadError(std::string(AWhat) + " " + std::to_string(v) + " out of range");
    return v;
}

// A plan point at u along and v across the direction c from (x, y).
TPointX PlanPoint(double x, double y, double c, double u, double v, int AMode, double z) {
    // Only x and y are computed; z passes through unchanged.
    double gx = 0, gy = 0;
    nubXY2Gbld(AMode, x, y, c, u, v, &gx, &gy);
    return TPointX(gx, gy, z);
}

// One point of a generation line before it becomes a TAOExPoint: position, station, direction in
// radians and slope ratio, in the order SetData takes them.
struct TRunPoint {
    TPointX P;
    double Sta = 0, SS = 0, Slp = 0;
};

// Replaces the generation lines of D by one run of the points.
void SetSingleRun(TOrvODNnorimenData& D, const std::vector<TRunPoint>& APoints) {
    TAOExPointsList& L = D.RefPoint();
    // Ends the life of the old points, so a pointer from EndPoint is invalid after this call.
    // Callers copy its station and direction out first.
    L.Clear();
    TAOExPoints* Q = L.NewPoints();
    for (const TRunPoint& r : APoints) {
        auto* p = new TAOExPoint(Q);
        p->SetData(r.P, r.Sta, r.SS, r.Slp);
        Q->Add(p);
    }
    // The run's station range comes from its first and last point; with no points there is nothing
    // to take it from.
    if (!APoints.empty())
        Q->SetData(APoints.front().Sta, APoints.back().Sta);
}

} // namespace

// --- piece ---

TAoStructNorimen::TAoStructNorimen(TAoStructData* AOwner) : FOwner(AOwner) {}
TAoStructNorimen::~TAoStructNorimen() = default;

// A piece without an owner gives neutral answers: no file name, not modified, and setting the mark
// has no effect.
std::string TAoStructNorimen::AraFileName() const {
    return FOwner ? FOwner->AraFileName() : std::string();
}
bool TAoStructNorimen::IsModified() const {
    return FOwner && FOwner->IsModified();
}
// Passes through the item, which drops its clipped mark as well, even when v is false.
void TAoStructNorimen::SetIsModified(bool v) {
    if (FOwner)
        FOwner->SetIsModified(v);
}

TOrvODNnorimenData& TAoStructNorimen::Items(int i) const {
    if (i < 0 || i >= Count())
        throw EListError("structure slope data index " + std::to_string(i) + " out of range");
    return *FList[static_cast<std::size_t>(i)];
}

// The datum sits behind its own pointer, so the returned reference stays valid when later calls
// grow the list.
TOrvODNnorimenData& TAoStructNorimen::Add() {
    FList.push_back(std::make_unique<TOrvODNnorimenData>());
    return *FList.back();
}

// Leaves the station range as it was; the builders set it afterwards through SetArea.
void TAoStructNorimen::InitData(int ASe, int ALr, TaoStructType AType) {
    FList.clear();
    FSE = ASe;
    FLR = ALr;
    FStructType = AType;
}

void TAoStructNorimen::SaveToStream(TStream& S) {
    WriteValue(S, static_cast<std::int32_t>(Count()));
    for (auto& d : FList)
        WriteBlock(S, [&](TStream& B) { d->SaveToStream(B); });
    WriteValue(S, static_cast<std::int32_t>(FStructType));
    WriteValue(S, FSE);
    WriteValue(S, FLR);
    // The stations come last, which lets LoadFromStream accept a stream that ends before them.
    WriteValue(S, FSta1);
    WriteValue(S, FSta2);
}

void TAoStructNorimen::LoadFromStream(TStream& S) {
    FList.clear();
    const std::int32_t n = ReadInt(S);
    CheckCount(n, S, 4, "structure slope data");
    for (std::int32_t i = 0; i < n; ++i) {
        TOrvODNnorimenData& d = Add();
        ReadBlockChecked(S, [&](TStream& B) { d.LoadFromStream(B); });
    }
    const std::int32_t kind = ReadInt(S);
    // Tested before the cast, so FStructType never takes a number outside the known kinds from a
    // file.
    if (kind < stNONE || kind > stBOX)
        throw EReadError("structure slope kind " + std::to_string(kind) + " out of range");
    FStructType = static_cast<TaoStructType>(kind);
    FSE = ReadSide(S, "structure end");
    FLR = ReadSide(S, "road side");
    if (!IsStreamEnd(S)) {
        // The declarators run left to right, so a is the first station in the stream. Both are
        // checked before either member changes.
        const double a = ReadDouble(S), b = ReadDouble(S);
        if (!std::isfinite(a) || !std::isfinite(b))
            throw EReadError("structure slope station that is not finite");
        FSta1 = a;
        FSta2 = b;
    }
}

// Callers give the structure's station and the far end of the normal stretch, which may lie on
// either side of it. SetArea(120, 80) stores 80 and 120.
void TAoStructNorimen::SetArea(double ASta1, double ASta2) {
    FSta1 = std::min(ASta1, ASta2);
    FSta2 = std::max(ASta1, ASta2);
}

// A piece without a road side, such as a connection, has no range; the outputs are then left
// untouched.
bool TAoStructNorimen::GetArea(double& ASta1, double& ASta2) const {
    if (FLR < 0)
        return false;
    ASta1 = FSta1;
    ASta2 = FSta2;
    return true;
}

void TAoStructNorimen::MakeEarth(const std::vector<TDwaDelaunay*>& AGrdMesh, int Amk) {
    for (auto& d : FList)
        d->MakeEarth(AGrdMesh, Amk);
}

void TAoStructNorimen::MakeEarthAuto(const std::vector<TDwaDelaunay*>& AGrdMesh, int Amk) {
    for (auto& d : FList)
        d->MakeEarthAuto(AGrdMesh, Amk);
}

void TAoStructNorimen::MakeClipList2D(const TPolylineList* ANonePolygon, int Amk) {
    // Pieces of no kind or of the normal kind are clipped without the structure's polygons; the
    // special slopes are cut by them.
    const TPolylineList* P = FStructType == stNONE || FStructType == stNORMAL ? nullptr : ANonePolygon;
    for (auto& d : FList)
        SideMakeClipList2D(*d, P, Amk);
}

// Comes before MakeClipList2D, with EndMakeClipList2D after it. The item runs this and the end
// step on its own thread and only the step between in parallel.
void TAoStructNorimen::BeginMakeClipList2D(int Amk) {
    for (auto& d : FList)
        SideBeginMakeClipList2D(*d, Amk);
}

void TAoStructNorimen::EndMakeClipList2D(int Amk) {
    for (auto& d : FList)
        SideEndMakeClipList2D(*d, Amk);
}

bool TAoStructNorimen::ClearBlendTin() {
    bool any = false;
    for (auto& d : FList)
        any = d->ClearBlendTin() || any;
    return any;
}

// Data without points are passed over, and the outputs are set only when the result is true.
bool TAoStructNorimen::FirstNorimen(TOrvODNnorimenData*& ANorimen, TAOExPoint*& APnt) const {
    for (auto& d : FList)
        if (TAOExPoint* p = d->RefPoint().FirstPoint()) {
            ANorimen = d.get();
            APnt = p;
            return true;
        }
    return false;
}

bool TAoStructNorimen::LastNorimen(TOrvODNnorimenData*& ANorimen, TAOExPoint*& APnt) const {
    for (auto it = FList.rbegin(); it != FList.rend(); ++it)
        if (TAOExPoint* p = (*it)->RefPoint().LastPoint()) {
            ANorimen = it->get();
            APnt = p;
            return true;
        }
    return false;
}

// Mirrors stations about the middle of ssta and esta. Swapping the two first keeps them in
// ascending order: on a route from 0 to 100 a piece from 10 to 30 becomes 70 to 90.
void TAoStructNorimen::ReverseSta(double ssta, double esta) {
    FSE = 1 - FSE;
    // A piece that spans the road has no side to exchange and keeps -1.
    if (FLR != -1)
        FLR = 1 - FLR;
    std::swap(FSta1, FSta2);
    const double m = (ssta + esta) / 2;
    FSta1 = m + (m - FSta1);
    FSta2 = m + (m - FSta2);
    for (auto& d : FList)
        d->ReverseSta(ssta, esta);
}

// Only the difference counts: 100 and 150 move everything forward by 50.
void TAoStructNorimen::ShiftSta(double OldSta, double NewSta) {
    FSta1 += NewSta - OldSta;
    FSta2 += NewSta - OldSta;
    for (auto& d : FList)
        d->ShiftSta(OldSta, NewSta);
}

// The end of the run at the structure: its first point when FSE is 1, otherwise its last. The
// result can be null and callers test for it. The cast only gives access to RefPoint; nothing is
// changed here.
TAOExPoint* TAoStructNorimen::EndPoint(const TOrvODNnorimenData& D) const {
    auto& L = const_cast<TOrvODNnorimenData&>(D).RefPoint();
    return FSE == 1 ? L.FirstPoint() : L.LastPoint();
}

std::unique_ptr<TOrvODNnorimenData> TAoStructNorimen::NewStructData(double ASta,
                                                                    const TOrvODNnorimenData& ASrc) const {
    // Start and end are the same station, so the new datum is taken from the source at ASta alone.
    // Its own none areas are dropped and it is marked as structure data.
    auto D = std::make_unique<TOrvODNnorimenData>();
    D->AssignNorimen(ASta, ASta, ASrc);
    D->NoneNorimen().Clear();
    D->FDataType = ndt_Struct;
    return D;
}

bool TAoStructNorimen::MakeNormalSection(double ASta, const TOrvODNnorimenData& ANorimen, double& dSta) {
    // Set before any return, so a caller can use dSta even when no section is made.
    dSta = ASta;
    auto& lines = const_cast<TOrvODNnorimenData&>(ANorimen).RefPoint();
    TAOExPoints* run = nullptr;
    int idx = 0;
    for (int i = 0; i < lines.Count() && !run; ++i) {
        TAOExPoints* r = lines.Items(i);
        int k = 0;
        // ASta already falls on a point of the line, so there is no gap to fill with a section.
        if (r->FindLen(ASta, k))
            return false;
        // Index 0 or Count would place ASta before or behind the run, so the next run is tried.
        // Otherwise ASta lies between points k - 1 and k.
        if (k > 0 && k < r->Count()) {
            run = r;
            idx = k;
        }
    }
    if (!run)
        return false;
    auto D = std::make_unique<TOrvODNnorimenData>();
    // The stretch runs from ASta to the neighbouring point on the side given by FSE. With points
    // at 0, 20 and 40 and ASta 27, FSE 0 gives 20 to 27 and returns 20, FSE 1 gives 27 to 40 and
    // returns 40.
    if (FSE == 0) {
        dSta = run->Items(idx - 1)->dSta;
        D->AssignNorimen(dSta, ASta, ANorimen);
    } else {
        dSta = run->Items(idx)->dSta;
        D->AssignNorimen(ASta, dSta, ANorimen);
    }
    D->NoneNorimen().Clear();
    D->FDataType = ndt_Struct;
    FList.push_back(std::move(D));
    return true;
}

// Builds the nkHogo part of the section at the run's end as a line in plan. False means that there
// is no end point or that the line has no length; in the second case R is set and L may hold
// points.
bool TAoStructNorimen::MakeHogoLine(double ASta, TOrvODNnorimenData& D, TAOExPoint*& R,
                                    TMakePolyline& L) const {
    L.Clear();
    TAOEarth E;
    TMakePolyline W;
    D.GetEarthList(0).GetEarthData(E, ASta, FSE == 1, -1);
    E.Hogo().ASC().Data()->IsMtUp = false;
    R = EndPoint(D);
    if (!R)
        return false;
    E.MakeLine(R->dSlp, FLR, 0, false, nkHogo, W);
    // W is a cross section, offset in dX and height in dY. Each point is laid out at a right angle
    // to the run's direction and raised by the height of R.
    for (TPointX& p : W.Points())
        p = PlanPoint(R->dx, R->dy, R->dSS + kPi / 2, p.dX, 0, 0, R->dz + p.dY);
    const bool ok = W.Count() > 0 && W.Points().front() != W.Points().back();
    // Copied backwards, so the front of L is the last point of W.
    for (int i = W.Count() - 1; i >= 0; --i)
        L.Points().push_back(W.Points()[static_cast<std::size_t>(i)]);
    return ok;
}

bool TAoStructNorimen::MakeTnlCornerLine(double a, double b, double z, TOrvODNnorimenData& D, TAOExPoint*& R,
                                         TMakePolyline& L) const {
    L.Clear();
    R = EndPoint(D);
    if (!R)
        return false;
    L.Points().push_back(PlanPoint(R->dx, R->dy, R->dSS, 0, b, 2, z));
    // Lies a ahead of the end point for FSE 0 and a behind it for FSE 1. Putting it last or first
    // accordingly makes the line follow the run's direction in both cases when a is positive.
    const TPointX p1 = PlanPoint(R->dx, R->dy, R->dSS, FSE == 0 ? a : -a, b, 2, z);
    if (FSE == 0)
        L.Points().push_back(p1);
    else
        L.Points().insert(L.Points().begin(), p1);
    // With a = 0 both corners coincide and the result is false.
    return L.Points().front() != L.Points().back();
}

bool TAoStructNorimen::GetMakikomiBasePoint(TOrvODNnorimenData& D, const TMakikomiMakeInfo& Info, TPointX& P,
                                            TAOExPoint*& R) const {
    TMakePolyline L;
    bool ok = false;
    switch (Info.StructType) {
    case stBRD:
        ok = MakeHogoLine(Info.dSta, D, R, L);
        if (L.Count() > 0)
            P = L.Points().front();
        break;
    case stTNL:
        ok = MakeTnlCornerLine(Info.dSurfLen, Info.dSurfW, Info.dSurfH, D, R, L);
        if (L.Count() > 0)
            P = FSE == 1 ? L.Points().front() : L.Points().back();
        break;
    case stBOX:
        // The base point comes from Info, but this call is still needed because it finds R.
        ok = MakeHogoLine(Info.dSta, D, R, L);
        P = Info.BasePoint;
        break;
    default:
        // R is not touched for other kinds; MakeSTRMakikomi starts it as null and gives up on
        // that.
        return false;
    }
    return ok;
}

// Turns the run's direction by a right angle: to plus when end and side are both 0 or both not 0,
// else to minus. For c = 0, FSE 0 and FLR 1 give -pi/2.
double TAoStructNorimen::GetMakikomiDir(double c, const TMakikomiMakeInfo& Info) const {
    const bool same = (FSE == 0) == (FLR == 0);
    if (Info.StructType == stBOX) {
        const double n = nubNormRadd(c);
        // For a box the turn also depends on which half circle the direction points into, and
        // BoxUflg reverses it. With c = 3*pi/2, end 0 and side 0, up is false and the result is c
        // - pi/2; with the flag set it is c + pi/2.
        const bool up = n >= 0 && n < kPi;
        bool k = up == same;
        if (Info.BoxUflg)
            k = !k;
        return k ? c + kPi / 2 : c - kPi / 2;
    }
    return same ? c + kPi / 2 : c - kPi / 2;
}

bool TAoStructNorimen::MakeSTRMakikomi(const TMakikomiMakeInfo& MakeInfo) {
    if (!MakeInfo.Norimen)
        return false;
    auto D = NewStructData(MakeInfo.dSta, *MakeInfo.Norimen);
    D->FIsCalcBezier = MakeInfo.StructType == stBRD || MakeInfo.StructType == stBOX;
    if (!D->RefPoint().FirstPoint())
        return false;
    TPointX P;
    TAOExPoint* R = nullptr;
    // What counts is R, not the result: a line without length gives false and can still supply a
    // base point.
    GetMakikomiBasePoint(*D, MakeInfo, P, R);
    if (!R)
        return false;
    const double a = GetMakikomiDir(R->dSS, MakeInfo);
    // Copied now because SetSingleRun destroys the point that R leads to.
    const double rSta = R->dSta, rSS = R->dSS;
    // Two points at the same place and station differ only in direction, so the slope turns around
    // P from the road's direction to the turned one. For FSE 1 the order is reversed.
    SetSingleRun(*D, {{P, rSta, FSE == 0 ? rSS : a, 0}, {P, rSta, FSE == 0 ? a : rSS, 0}});
    if (MakeInfo.StructType == stBRD) {
        // The base point is already the far end of the nkHogo line, so those items are removed
        // from both earth lists.
        D->GetEarthList(0).DeleteItemsOfType(nkHogo);
        D->GetEarthList(1).DeleteItemsOfType(nkHogo);
    } else if (MakeInfo.StructType == stTNL) {
        SetTnlUmemodoshiEarth(MakeInfo.dSta, MakeInfo.dSurfSlp, MakeInfo.dSurfHig, *D);
    }
    FList.push_back(std::move(D));
    return true;
}

bool TAoStructNorimen::MakeBRDUmemodoshi(double ASta, const TOrvODNnorimenData& ANorimen) {
    auto D = NewStructData(ASta, ANorimen);
    if (!D->RefPoint().FirstPoint())
        return false;
    TAOExPoint* R = nullptr;
    TMakePolyline L;
    if (!MakeHogoLine(ASta, *D, R, L))
        return false;
    const double d = (FSE == 0) == (FLR == 0) ? R->dSS + kPi / 2 : R->dSS - kPi / 2;
    // Read before SetSingleRun frees the point behind R.
    const double rSta = R->dSta;
    std::vector<TRunPoint> Q;
    const int n = L.Count();
    for (int i = 0; i < n; ++i) {
        // FSE 1 walks the line from its other end, so the run's order follows the end of the
        // structure.
        const int j = FSE == 0 ? i : n - 1 - i;
        const TPointX& p = L.Points()[static_cast<std::size_t>(j)];
        // Repeated neighbours are merged. MakeHogoLine has made sure that the two ends differ, so
        // at least two points remain.
        if (!Q.empty() && Q.back().P == p)
            continue;
        Q.push_back({p, rSta, d, 0});
    }
    SetSingleRun(*D, Q);
    D->GetEarthList(0).DeleteItemsOfType(nkHogo);
    D->GetEarthList(1).DeleteItemsOfType(nkHogo);
    FList.push_back(std::move(D));
    return true;
}

// Lines the backfill up along the entrance's wall, fill line and arc on this piece's side, all at
// height SurfH and at one station.
bool TAoStructNorimen::MakeTNLUmemodoshi(double ASta, double /*SurfLen*/, double SurfW, double SurfH,
                                         const IAoTnlEntrance& ATnlEntrance,
                                         const TOrvODNnorimenData& ANorimen) {
    auto D = NewStructData(ASta, ANorimen);
    if (!D->RefPoint().FirstPoint())
        return false;
    TAOExPoint* R = EndPoint(*D);
    TMakePolyline Wall[2], Fill[2];
    TAOExPoints Arc[2];
    ATnlEntrance.calcSurfArea2D(R->dx, R->dy, R->dSS, FSE, SurfW, SurfW, Wall, Fill, Arc);
    // Side 1 takes the second entry; side 0 and a piece without a side take the first.
    const int k = FLR == 1 ? 1 : 0;
    const double rSta = R->dSta, rSS = R->dSS;
    std::vector<TRunPoint> Q;
    auto at = [&](const TPointX& p, double ss) { Q.push_back({TPointX(p.dX, p.dY, SurfH), rSta, ss, 0}); };
    if (Wall[k].Count() > 0)
        at(Wall[k].Points().front(), rSS);
    if (Fill[k].Count() > 0)
        at(Fill[k].Points().front(), rSS);
    // Without an arc the far end of the fill line closes the run. With one, the arc's points
    // follow instead, each with its own direction.
    if (Arc[k].Count() == 0) {
        if (Fill[k].Count() > 0)
            at(Fill[k].Points().back(), rSS);
    } else {
        for (int i = 0; i < Arc[k].Count(); ++i)
            at(Arc[k].Items(i)->PntX(), Arc[k].Items(i)->dSS);
    }
    // The points were gathered starting from the wall; FSE 1 needs them the other way round.
    if (FSE == 1)
        std::reverse(Q.begin(), Q.end());
    SetSingleRun(*D, Q);
    SetTnlUmemodoshiEarth(ASta, ATnlEntrance.SurfSlp(), ATnlEntrance.SurfHig(), *D);
    FList.push_back(std::move(D));
    return true;
}

void TAoStructNorimen::SetTnlUmemodoshiEarth(double ASta, double Slp, double Hig, TOrvODNnorimenData& D) {
    for (int mk = 0; mk < 2; ++mk) {
        TaoStdEarthList& L = D.GetEarthList(mk);
        // Goes backwards so that Delete does not shift the items still to be visited.
        for (int i = L.Count() - 1; i >= 0; --i) {
            TaoStdEarthData& e = L.Items(i);
            // Only the slope item numbered 0 is kept; every other item of the earth list is
            // deleted.
            if (e.FNrKdnType == nkNori && e.FNrKdnNum == 0) {
                auto info = std::make_unique<TEarthInfoData>();
                info->FSta = ASta;
                TAOEarth& E = info->Earth();
                E.InitData(mk);
                bool bEnd = false;
                E.EarthUnUsedDump(nkNori, 0, bEnd);
                if (E.ERSlpList().Count() > 0) {
                    auto* r = E.ERSlpList().GetItems(0).Data();
                    r->nHeight = Hig;
                    // The height holds for fill and cut, the slope ratio only for cut (mk 1); fill
                    // gets 0.
                    r->nSlp = mk == 1 ? Slp : 0;
                }
                // Replaces the entries of all stations by the single one made for ASta.
                e.EarthInfoList().Clear();
                e.EarthInfoList().Add(std::move(info));
            } else {
                L.Delete(i);
            }
        }
    }
}

// Joins the slopes of both road sides by one datum across the road, with stations of its own from
// 0 to the plan distance of the two ends. Nothing is added when a side is null or has no points.
bool TAoStructNorimen::MakeConnection(const TAoStructNorimen* LStruct, const TAoStructNorimen* RStruct) {
    if (!LStruct || !RStruct)
        return false;
    TOrvODNnorimenData *NL = nullptr, *NR = nullptr;
    TAOExPoint *l = nullptr, *r = nullptr;
    // Takes the last datum with points of each side, so the order in which the item's builders
    // append their data decides where the connection starts.
    if (!LStruct->LastNorimen(NL, l) || !RStruct->LastNorimen(NR, r))
        return false;
    TAOExPoint* PL = EndPoint(*NL);
    TAOExPoint* PR = EndPoint(*NR);
    if (!PL || !PR)
        return false;
    auto D = std::make_unique<TOrvODNnorimenData>();
    D->AssignNorimen(0, 0, *NL);
    D->FDataType = ndt_Struct;
    // The connection lies across the road, so the structure's end takes the place of the road
    // side.
    D->SetLR(FSE);
    D->NoneNorimen().Clear();
    const double Len = std::hypot(PR->dx - PL->dx, PR->dy - PL->dy);
    // One of the two directions is turned by half a circle, the right one here and the left one
    // for FSE 1.
    TRunPoint A{PL->PntX(), 0, PL->dSS, 0}, B{PR->PntX(), Len, PR->dSS + kPi, 0};
    if (FSE == 1) {
        A = {PL->PntX(), 0, PL->dSS - kPi, PL->dSlp};
        B = {PR->PntX(), Len, PR->dSS, PL->dSlp};
    }
    // Division points every 2 along the line, linear in position, station
    // and slope ratio, with the direction of the far end.
    std::vector<TRunPoint> Q{A};
    // Stopping 1 short of the end avoids a sliver before the last point. Len 7 gives points at 0,
    // 2, 4 and 7, Len 7.5 at 0, 2, 4, 6 and 7.5, and Len 3 only the two ends.
    for (double x = 2; x + 1 < Len; x += 2) {
        const double t = x / Len;
        Q.push_back({TPointX(A.P.dX + t * (B.P.dX - A.P.dX), A.P.dY + t * (B.P.dY - A.P.dY),
                             A.P.dZ + t * (B.P.dZ - A.P.dZ)),
                     x, B.SS, A.Slp + t * (B.Slp - A.Slp)});
    }
    Q.push_back(B);
    SetSingleRun(*D, Q);
    for (int mk = 0; mk < 2; ++mk) {
        TaoStdEarthList& dst = D->GetEarthList(mk);
        TaoStdEarthList& a = NL->GetEarthList(mk);
        TaoStdEarthList& b = NR->GetEarthList(mk);
        while (dst.Count() > 0)
            dst.Delete(dst.Count() - 1);
        // Items are paired by position; those beyond the shorter list have no partner and are left
        // out, so 4 and 3 items give 3.
        const int n = std::min(a.Count(), b.Count());
        for (int i = 0; i < n; ++i) {
            TaoStdEarthData& la = a.Items(i);
            TaoStdEarthData& e = dst.Add();
            e.InitData(D->LR(), mk, la.FNrKdnNum, la.FNrKdnType);
            // Each joined item gets two entries, the left side's earth and the right side's, each
            // looked up at its own end station.
            for (int end = 0; end < 2; ++end) {
                TaoStdEarthData& src = end == 0 ? la : b.Items(i);
                const double sta = end == 0 ? PL->dSta : PR->dSta;
                auto info = std::make_unique<TEarthInfoData>();
                info->FSta = sta;
                // When the source has no entry for the station, the new one keeps its initial
                // earth.
                if (TAOEarth* def = src.EarthInfoList().FindStdEarthInfo(sta))
                    info->Earth().Assign(*def);
                e.EarthInfoList().Add(std::move(info));
            }
        }
    }
    FList.push_back(std::move(D));
    return true;
}

// --- item ---

TAoStructData::TAoStructData(TAoStructList* AOwner) : FOwner(AOwner) {}
TAoStructData::~TAoStructData() = default;

std::string TAoStructData::AraFileName() const {
    return FOwner ? FOwner->AraFileName() : std::string();
}
bool TAoStructData::IsModified() const {
    return FOwner && FOwner->IsModified();
}
void TAoStructData::SetIsModified(bool v) {
    if (FOwner)
        FOwner->SetIsModified(v);
    // Dropped whatever v is, so the next clip works on this item again.
    FIsClip2DPoly = false;
}

TAoStructNorimen& TAoStructData::Items(int i) const {
    if (i < 0 || i >= Count())
        throw EListError("structure slope piece index " + std::to_string(i) + " out of range");
    return *FList[static_cast<std::size_t>(i)];
}

TAoStructNorimen& TAoStructData::Add() {
    FList.push_back(std::make_unique<TAoStructNorimen>(this));
    return *FList.back();
}

void TAoStructData::InitData() {
    FList.clear();
    FPolyList2D.Clear();
    FPolyList2DSurf.Clear();
    FIsClip2DPoly = false;
}

void TAoStructData::WriteItemBody(TStream& S) {
    WriteValue(S, static_cast<std::int32_t>(Count()));
    for (auto& p : FList)
        WriteBlock(S, [&](TStream& B) { p->SaveToStream(B); });
    WriteBlock(S, [&](TStream& B) { FPolyList2D.SaveToStream(B); });
    WriteBlock(S, [&](TStream& B) { FPolyList2DSurf.SaveToStream(B); });
    WriteBoolean(S, FIsClip2DPoly);
}

void TAoStructData::ReadItemBody(TStream& S) {
    InitData();
    const std::int32_t n = ReadInt(S);
    CheckCount(n, S, 4, "structure slope piece");
    for (std::int32_t i = 0; i < n; ++i) {
        TAoStructNorimen& p = Add();
        ReadBlockChecked(S, [&](TStream& B) { p.LoadFromStream(B); });
    }
    ReadBlockChecked(S, [&](TStream& B) { FPolyList2D.LoadFromStream(B); });
    ReadBlockChecked(S, [&](TStream& B) { FPolyList2DSurf.LoadFromStream(B); });
    // The mark is optional at the end of the data; without it the item counts as not clipped and
    // is cut again.
    if (!IsStreamEnd(S))
        FIsClip2DPoly = ReadBoolean(S);
}

void TAoStructData::SaveToStream(TStream& S) {
    WriteItemBody(S);
}
void TAoStructData::LoadFromStream(TStream& S) {
    ReadItemBody(S);
}

void TAoStructData::MakeEarth(const std::vector<TDwaDelaunay*>& AGrdList, int AMk) {
    // New surfaces have not been cut yet, so an earlier clip no longer holds.
    FIsClip2DPoly = false;
    for (auto& p : FList)
        p->MakeEarth(AGrdList, AMk);
}

bool TAoStructData::Norimen3DClip2DPoly() {
    // False tells the list that nothing changed, so it does not mark itself modified.
    if (FIsClip2DPoly)
        return false;
    for (auto& p : FList)
        p->BeginMakeClipList2D(-1);
    // Each piece changes only the faces and dictionaries of its own side
    // data; the item's polygons are only read.
    ParallelFor(Count(), 1, &dwaGetThreadPool(), [&](std::int64_t i) {
        FList[static_cast<std::size_t>(i)]->MakeClipList2D(&FPolyList2D, -1);
    });
    for (auto& p : FList)
        p->EndMakeClipList2D(-1);
    // Set last, so an exception on the way leaves the item to be clipped again.
    FIsClip2DPoly = true;
    return true;
}

bool TAoStructData::ClearBlendTin() {
    bool any = false;
    for (auto& p : FList)
        if (p->ClearBlendTin()) {
            // Faces have changed, so the clip has to be done anew.
            FIsClip2DPoly = false;
            any = true;
        }
    return any;
}

void TAoStructData::ReverseSta(double ssta, double esta) {
    for (auto& p : FList)
        p->ReverseSta(ssta, esta);
}

void TAoStructData::ShiftSta(double OldSta, double NewSta) {
    for (auto& p : FList)
        p->ShiftSta(OldSta, NewSta);
}

bool TAoStructData::SetNormalSection(const TOrvODNnorimenData& ANorimen, int se, int lr, double ASta,
                                     double& dSta) {
    auto N = std::make_unique<TAoStructNorimen>(this);
    N->InitData(se, lr, stNORMAL);
    const bool ok = N->MakeNormalSection(ASta, ANorimen, dSta);
    // When no section is needed dSta equals ASta; the piece is then thrown away, but dSta still
    // goes back to the caller.
    N->SetArea(ASta, dSta);
    if (ok)
        FList.push_back(std::move(N));
    return ok;
}

int TAoStructData::SetBrdMakikomiData(const TOrvODNnorimenData& ANorimen, int se, int lr, double& ASta) {
    TMakikomiMakeInfo Info;
    Info.StructType = stBRD;
    Info.dSta = ASta;
    Info.Norimen = &ANorimen;
    double dSta = ASta;
    // The normal stretch may be missing, so the result is not looked at; dSta is valid either way.
    SetNormalSection(ANorimen, se, lr, ASta, dSta);
    TAoStructNorimen& N = Add();
    N.InitData(se, lr, stBRD);
    N.MakeSTRMakikomi(Info);
    // Comes after the turned slope, so where both are made this is the last datum of the piece and
    // the one MakeConnection joins.
    N.MakeBRDUmemodoshi(ASta, ANorimen);
    N.SetArea(ASta, dSta);
    // Moves the caller on to where the regular slope resumes. With points at 20 and 40, se 0 and
    // ASta 27, it comes back as 20.
    ASta = dSta;
    return Count() - 1;
}

int TAoStructData::SetTnlMakikomiData(const TOrvODNnorimenData& ANorimen, int se, int lr, double& ASta,
                                      double SurfLen, double SurfW, double SurfH,
                                      const IAoTnlEntrance& ATnlEntrance) {
    TMakikomiMakeInfo Info;
    Info.StructType = stTNL;
    Info.dSta = ASta;
    Info.Norimen = &ANorimen;
    Info.dSurfLen = SurfLen;
    Info.dSurfW = SurfW;
    Info.dSurfH = SurfH;
    Info.dSurfSlp = ATnlEntrance.SurfSlp();
    Info.dSurfHig = ATnlEntrance.SurfHig();
    double dSta = ASta;
    SetNormalSection(ANorimen, se, lr, ASta, dSta);
    TAoStructNorimen& N = Add();
    N.InitData(se, lr, stTNL);
    N.MakeTNLUmemodoshi(ASta, SurfLen, SurfW, SurfH, ATnlEntrance, ANorimen);
    // The turned slope is added only when the entrance has next to no length on this side. It then
    // becomes the last datum and the connection starts from it instead of from the backfill.
    if (ATnlEntrance.SideLen(lr) < 0.1)
        N.MakeSTRMakikomi(Info);
    N.SetArea(ASta, dSta);
    ASta = dSta;
    return Count() - 1;
}

int TAoStructData::MakeMakikomiData(int se) {
    const TAoStructNorimen* S[2] = {nullptr, nullptr};
    for (int lr = 0; lr < 2; ++lr) {
        // Fallback for a side with no piece at the end se: the first piece there that is not a
        // normal stretch.
        const TAoStructNorimen* any = nullptr;
        for (auto& p : FList) {
            if (p->LR() != lr || p->StructType() == stNORMAL)
                continue;
            if (!any)
                any = p.get();
            if (p->SE() == se) {
                S[lr] = p.get();
                break;
            }
        }
        if (!S[lr])
            S[lr] = any;
    }
    auto N = std::make_unique<TAoStructNorimen>(this);
    N->InitData(se, -1, stCnt);
    // A side without a piece passes null and nothing is joined. The piece is still added, empty,
    // so the returned index is valid in either case.
    N->MakeConnection(S[0], S[1]);
    FList.push_back(std::move(N));
    return Count() - 1;
}

// --- box item ---

TAoStructDataBoxLite::TAoStructDataBoxLite(TAoStructList* AOwner) : TAoStructData(AOwner) {}

void TAoStructDataBoxLite::InitData() {
    TAoStructData::InitData();
    FIndex = -1;
    FSe = -1;
    ClearBoxData();
}

// FIndex and FSe stay, so FindBox still finds the box when its data are to be made again.
void TAoStructDataBoxLite::ClearBoxData() {
    FLineID.clear();
    FPolyList2DBox.Clear();
    FVertEdge.Clear();
    FGrdFile.SetFileName("");
    ClearPieces();
}

void TAoStructDataBoxLite::SaveToStream(TStream& S) {
    // The common part gets a block of its own because ReadItemBody tests for the stream's end to
    // find its optional mark; without the block it would run on into the box fields.
    WriteBlock(S, [&](TStream& B) { WriteItemBody(B); });
    WriteValue(S, FIndex);
    WriteValue(S, FSe);
    WriteValue(S, static_cast<std::int32_t>(FLineID.size()));
    for (std::int32_t id : FLineID)
        WriteValue(S, id);
    WriteBlock(S, [&](TStream& B) { FPolyList2DBox.SaveToStream(B); });
}

void TAoStructDataBoxLite::LoadFromStream(TStream& S) {
    ReadBlockChecked(S, [&](TStream& B) {
        // Has to run before the index, side and line ids are read, since it resets them.
        InitData();
        ReadItemBody(B);
    });
    const std::int32_t index = ReadInt(S);
    if (index < -1)
        throw EReadError("box index " + std::to_string(index) + " out of range");
    FIndex = index;
    FSe = ReadSide(S, "box side");
    const std::int32_t n = ReadInt(S);
    CheckCount(n, S, 4, "box slope line");
    FLineID.clear();
    for (std::int32_t i = 0; i < n; ++i)
        FLineID.push_back(ReadInt(S));
    ReadBlockChecked(S, [&](TStream& B) { FPolyList2DBox.LoadFromStream(B); });
}

// --- list ---

TAoStructList::TAoStructList()
    : FStructSection(std::make_unique<TAOPtnStdNoriListLR>()),
      FBoxClipArea(std::make_unique<TPolylineList>(true)) {}
TAoStructList::~TAoStructList() = default;

int TAoStructList::BoxCount() const {
    return static_cast<int>(std::count_if(FList.begin(), FList.end(), [](auto& d) { return d->IsBox(); }));
}

TAoStructData& TAoStructList::Items(int i) const {
    if (i < 0 || i >= Count())
        throw EListError("structure slope item index " + std::to_string(i) + " out of range");
    return *FList[static_cast<std::size_t>(i)];
}

// The route file name, the modified mark and the last error are kept, which LoadFromFile relies on
// when it empties the list after a failed read.
void TAoStructList::InitData() {
    FList.clear();
    FIsReCalc = false;
    FStructSection->Clear();
    FGrdHash = 0;
}

int TAoStructList::AddData() {
    FList.push_back(std::make_unique<TAoStructData>(this));
    return Count() - 1;
}

int TAoStructList::AddDataBoxLite(std::int32_t AIndex, std::int32_t ASe) {
    auto b = std::make_unique<TAoStructDataBoxLite>(this);
    b->FIndex = AIndex;
    b->FSe = ASe;
    FList.push_back(std::move(b));
    return Count() - 1;
}

bool TAoStructList::FindBox(std::int32_t AIndex, std::int32_t ASe, TAoStructDataBoxLite*& AValue) const {
    for (auto& d : FList) {
        if (!d->IsBox())
            continue;
        // Set for each box tried, so AValue means something only when the result is true.
        AValue = static_cast<TAoStructDataBoxLite*>(d.get());
        if (AValue->FIndex == AIndex && AValue->FSe == ASe)
            return true;
    }
    return false;
}

void TAoStructList::SaveToStream(TStream& S) {
    FFileHead = kFileHead;
    WriteValue(S, FFileHead);
    // Plain items and boxes are written as two groups with a count each, so their mixed order is
    // not kept: plain, box, plain is read back as plain, plain, box.
    WriteValue(S, static_cast<std::int32_t>(Count() - BoxCount()));
    for (auto& d : FList)
        if (!d->IsBox())
            WriteBlock(S, [&](TStream& B) { d->SaveToStream(B); });
    WriteBoolean(S, FIsReCalc);
    WriteBlock(S, [&](TStream& B) { FStructSection->SaveToStream(B); });
    WriteValue(S, static_cast<std::int32_t>(BoxCount()));
    for (auto& d : FList)
        if (d->IsBox())
            WriteBlock(S, [&](TStream& B) { d->SaveToStream(B); });
    WriteValue(S, FGrdHash);
}

void TAoStructList::LoadFromStream(TStream& S) {
    InitData();
    FFileHead = ReadInt(S);
    const std::int32_t n = ReadInt(S);
    CheckCount(n, S, 4, "structure slope item");
    for (std::int32_t i = 0; i < n; ++i) {
        TAoStructData& d = Items(AddData());
        ReadBlockChecked(S, [&](TStream& B) { d.LoadFromStream(B); });
    }
    if (!IsStreamEnd(S))
        FIsReCalc = ReadBoolean(S);
    // The stream ends before the structure sections, so recalculation is asked for whatever mark
    // was read.
    if (IsStreamEnd(S)) {
        FIsReCalc = true;
        return;
    }
    ReadBlockChecked(S, [&](TStream& B) { FStructSection->LoadFromStream(B); });
    // A stream ending here has no boxes, and FGrdHash stays 0 from InitData.
    if (IsStreamEnd(S))
        return;
    const std::int32_t m = ReadInt(S);
    CheckCount(m, S, 4, "box item");
    for (std::int32_t i = 0; i < m; ++i) {
        // Both -1 are placeholders that the item's own LoadFromStream replaces.
        TAoStructData& d = Items(AddDataBoxLite(-1, -1));
        ReadBlockChecked(S, [&](TStream& B) { d.LoadFromStream(B); });
    }
    if (!IsStreamEnd(S))
        FGrdHash = ReadInt(S);
}

std::string TAoStructList::StructFileName(const std::string& FileName) {
    return win::ChangeFileExt(Slashed(FileName), ".N3DOBJ");
}

bool TAoStructList::SaveToFile(std::string FileName) {
    // An empty name means saving beside the list's own route file, and only when something
    // changed; a given name is written in any case.
    if (FileName.empty()) {
        if (!FIsModified)
            return false;
        FileName = FAraFileName;
    }
    FIsModified = false;
    SaveStreamToFile(StructFileName(FileName), [&](TCacheStream& S) { SaveToStream(S); });
    return true;
}

void TAoStructList::Swap(TAoStructList& AOther) noexcept {
    std::swap(FFileHead, AOther.FFileHead);
    std::swap(FList, AOther.FList);
    std::swap(FIsReCalc, AOther.FIsReCalc);
    std::swap(FStructSection, AOther.FStructSection);
    std::swap(FGrdHash, AOther.FGrdHash);
    // Items lead back to their list by a plain pointer. Without this step they would point to the
    // other list, which TryLoadFromStream destroys on return.
    for (auto& d : FList)
        d->SetOwner(this);
    for (auto& d : AOther.FList)
        d->SetOwner(&AOther);
}

bool TAoStructList::TryLoadFromStream(TStream& S) {
    TAoStructList fresh;
    try {
        fresh.LoadFromStream(S);
    } catch (const std::exception& e) {
        FLastError = e.what();
        return false;
    }
    Swap(fresh);
    FLastError.clear();
    return true;
}

bool TAoStructList::LoadFromFile(const std::string& FileName) {
    FAraFileName = win::ChangeFileExt(Slashed(FileName), ".ARA");
    const std::string name = StructFileName(FileName);
    FIsModified = false;
    bool result = false;
    FLastError.clear();
    if (win::FileExists(name)) {
        // An error on opening leaves as an exception, since TryLoadFromStream catches only those
        // of reading. TOrv3DNorimenFile::StructFile handles it.
        TDwaFileStream f(name, fmOpenRead | fmShareDenyWrite);
        result = TryLoadFromStream(f);
        if (!result)
            FLastError = name + ": " + FLastError;
    } else {
        FLastError = name + ": the file does not exist";
    }
    if (!result) {
        InitData();
        // With no usable slope file the list is empty, and recalculation is asked for only when
        // the route's structure data can be loaded and hold at least one entry.
        if (std::unique_ptr<IAoCesData> ces = MakeAoCesData(); ces && ces->LoadFromFile(FileName))
            for (int i = 0; i < ces->CstCount(); ++i)
                if (ces->CstListCount(i) > 0)
                    FIsReCalc = true;
    }
    return result;
}

void TAoStructList::MakeEarth(const std::vector<TDwaDelaunay*>& AGrdList, int AMk, std::int32_t AGrdHash) {
    for (auto& d : FList)
        d->MakeEarth(AGrdList, AMk);
    FGrdHash = AGrdHash;
}

bool TAoStructList::IsIncludeAraCache(TTeskAraCacheList* ACacheList) const {
    // Without a cache list the answer is no; TOrv3DNorimenFile tests for null first and then takes
    // every list.
    if (!ACacheList)
        return false;
    const int i = ACacheList->IndexOfName(FAraFileName, false);
    TTeskAraCache* c = i >= 0 ? ACacheList->GetItems(i) : nullptr;
    return c && c->GetIsVisible();
}

bool TAoStructList::MakeNorimenList(std::vector<TOrvODNnorimenData*>& AList) const {
    bool any = false;
    for (auto& d : FList)
        for (int i = 0; i < d->Count(); ++i)
            for (int k = 0; k < d->Items(i).Count(); ++k) {
                AList.push_back(&d->Items(i).Items(k));
                any = true;
            }
    return any;
}

bool TAoStructList::MakeClipInnerList(TPolylineList& AList) const {
    // AList may already hold polygons of other lists, so the result compares counts instead of
    // testing for empty.
    const int before = AList.Count();
    for (auto& d : FList) {
        AList.AddLines(&d->PolyList2D());
        AList.AddLines(&d->PolyList2DSurf());
    }
    return AList.Count() > before;
}

bool TAoStructList::Norimen3DClip2DPoly() {
    bool any = false;
    for (auto& d : FList)
        if (d->Norimen3DClip2DPoly()) {
            // The clipped faces and the mark are part of the saved data, so the file is now out of
            // date.
            FIsModified = true;
            any = true;
        }
    return any;
}

bool TAoStructList::ClearBlendTin() {
    bool any = false;
    for (auto& d : FList)
        if (d->ClearBlendTin()) {
            FIsModified = true;
            any = true;
        }
    return any;
}

void TAoStructList::ClearBoxData() {
    for (auto& d : FList)
        if (d->IsBox())
            static_cast<TAoStructDataBoxLite&>(*d).ClearBoxData();
}

void TAoStructList::ReverseSta(double ssta, double esta) {
    for (auto& d : FList)
        d->ReverseSta(ssta, esta);
    // The structure sections carry stations of their own and have to turn with the items, or the
    // two would no longer match.
    FStructSection->ReverseSta(ssta, esta);
}

void TAoStructList::ShiftSta(double OldSta, double NewSta) {
    for (auto& d : FList)
        d->ShiftSta(OldSta, NewSta);
    FStructSection->ShiftSta(OldSta, NewSta);
}

// --- lists of several routes ---

TAoStructList& TAoStructFiles::Items(int i) const {
    if (i < 0 || i >= Count())
        throw EListError("structure slope list index " + std::to_string(i) + " out of range");
    return *FList[static_cast<std::size_t>(i)];
}

// Takes the list over; the returned index is its position, counted from 0.
int TAoStructFiles::Add(std::unique_ptr<TAoStructList> AList) {
    FList.push_back(std::move(AList));
    return Count() - 1;
}

bool TAoStructFiles::ClearBlendTin() {
    bool any = false;
    for (auto& l : FList)
        any = l->ClearBlendTin() || any;
    return any;
}

bool TAoStructFiles::Norimen3DClip2DPoly() {
    bool any = false;
    for (auto& l : FList)
        any = l->Norimen3DClip2DPoly() || any;
    return any;
}

} // namespace kel
