/*
 * Cuts triangulated road and slope models with a section line given by xx, yy and ss, and keeps
 * the result as 2D pieces whose dX is the length along the line and dY the height. The CalcOdn
 * methods of the list collect faces, tag a piece through SetNrData or SetRomenData and hand the
 * faces to CalcTintoPoly, which cuts each face, drops duplicates and joins the chords. Most later
 * queries depend on the order of the pieces in the list, on the side lists of centre lines and on
 * IsUseData. Pieces taken through Add belong to the list, while those taken through AddShared are
 * borrowed. A piece reaches its neighbours through its owner, so SetOwner must run before fkType
 * can look at them.
 */
#include "viewer/slopegen/OrvODNCalc40.h"

#include "core/records/TeskSyu.h"
#include "engine/drawing/BrelUCS.h"
#include "engine/render/Lookup3.h"
#include "engine/tin/FaceLoops.h"
#include "platform/sys/KelError.h"
#include "viewer/earthwork/AOCross.h"
#include "viewer/scene3d/PLAN3DModel.h"
#include "viewer/slopegen/CalcDryou.h"
#include "viewer/slopegen/EarthLayers.h"
#include "viewer/slopegen/OrvODNNorimen20.h"
#include "viewer/tinclip/MergePoly.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace kel {

namespace {

// Used for merging crossing points in Calc and for finding the centre line at dX 0 in
// ModifyUseData. It is half of the 1e-5 step to which Round5 rounds.
constexpr double kEps = 5e-6;

// Gives points a common form so that they can be compared and hashed exactly. Values below 1e-5 in
// size become plain 0, which also turns -0.0 into 0.0; the two compare equal but differ in their
// bytes and would hash differently.
TPointX Round5(const TPointX& p) {
    TPointX r = p.RoundKeta2D(5);
    r.dZ = 0;
    if (std::fabs(r.dX) < 1e-5)
        r.dX = 0;
    if (std::fabs(r.dY) < 1e-5)
        r.dY = 0;
    return r;
}

} // namespace

// An earth type other than nkNori and nkKdn is filed as pt_Hogo, so a newly added type would land
// there too.
void TModelNori_Rec::SetData(const TaoStdEarthData& AData) {
    switch (AData.FNrKdnType) {
    case nkNori:
        PntType = pt_Nr;
        break;
    case nkKdn:
        PntType = pt_Kdn;
        break;
    default:
        PntType = pt_Hogo;
        break;
    }
    LR = AData.lr();
    NrIdx = AData.FNrKdnNum;
    bStruct = AData.IsStruct();
}

// --- one face ---

std::int32_t TAOOdnPntList::MakeHashKey() const {
    // The hash of each point seeds the next, so the order of the points counts. Repeated
    // neighbours are skipped, which gives a chord with a doubled vertex the same key as one
    // without it.
    std::uint32_t h = 0;
    bool have = false;
    TPointX last{};
    for (const TPointX& p : Points()) {
        const TPointX r = Round5(p);
        if (have && r.dX == last.dX && r.dY == last.dY)
            continue;
        // The raw bytes of the doubles are hashed, which is why the point has to pass through
        // Round5 first.
        const double b[3] = {r.dX, r.dY, r.dZ};
        h = hashlittle(b, sizeof b, h);
        last = r;
        have = true;
    }
    return static_cast<std::int32_t>(h);
}

// Appends to APoly without clearing it, so several pieces can be gathered in one polyline.
void TAOOdnPntList::MakePoly(TMakePolyline& APoly) const {
    for (const TPointX& p : Points())
        APoly.Points().push_back(p);
}

// Cuts one face. The crossing points are sorted along the section, near-equal ones are merged, and
// the gaps between them are marked as inside or outside the face. Returns false when the line
// misses the face.
bool TAOOdnLines::Calc(const TMakePolyline& ATinPoly, double xx, double yy, double ss) {
    int n = 0;
    std::vector<TAOxPoint_Rec> recs;
    GetCrossPoints(xx, yy, ss, ATinPoly, true, n, recs);
    // Only the first n records count as crossings; a negative n is treated as none.
    recs.resize(static_cast<std::size_t>(std::max(n, 0)));
    // Sorting by length gives chords from different faces the same direction, which lets
    // CalcTintoPoly recognise equal chords by their key.
    std::stable_sort(recs.begin(), recs.end(), [](const TAOxPoint_Rec& a, const TAOxPoint_Rec& b) {
        return a.dLen != b.dLen ? a.dLen < b.dLen : a.dHei < b.dHei;
    });
    // Runs from the back so that an erase does not shift entries still to be visited. Of two
    // near-equal points the later one stays: lengths 1.000000 and 1.000003 at the same height
    // leave 1.000003.
    for (int i = static_cast<int>(recs.size()) - 2; i >= 0; --i) {
        const auto& a = recs[static_cast<std::size_t>(i)];
        const auto& b = recs[static_cast<std::size_t>(i + 1)];
        if (std::fabs(a.dLen - b.dLen) < kEps && std::fabs(a.dHei - b.dHei) < kEps)
            recs.erase(recs.begin() + i);
    }
    if (recs.empty())
        return false;
    // Turns crossings from..to, both ends included, into one piece of the list, with length as dX
    // and height as dY.
    const auto piece = [&](int from, int to, bool valid) {
        auto p = std::make_unique<TAOOdnPntList>();
        for (int k = from; k <= to; ++k)
            p->Points().push_back(
                TPointX{recs[static_cast<std::size_t>(k)].dLen, recs[static_cast<std::size_t>(k)].dHei, 0});
        p->IsValid = valid;
        FList.push_back(std::move(p));
    };
    const int m = static_cast<int>(recs.size());
    // A face of fewer than four points cannot be concave, so no gap needs testing. A single
    // crossing becomes a one-point piece, which CalcTintoPoly later drops.
    if (m < 2 || ATinPoly.Count() < 4) {
        piece(0, m - 1, true);
        return true;
    }
    // The inside test works in two dimensions, so the face outline and the crossing points are
    // both moved into the coordinate system of the face itself.
    TBrelUCS ucs;
    MakePolyUCS(ATinPoly, ucs);
    TMakePolyline plane;
    for (const TPointX& p : ATinPoly.Points())
        plane.Points().push_back(ucs.WCStoUCS(p));
    std::vector<TPointX> cp;
    for (const auto& r : recs)
        cp.push_back(ucs.WCStoUCS(r.CrossPnt));
    int start = 0;
    bool state = false;
    for (int g = 0; g + 1 < m; ++g) {
        const TPointX& a = cp[static_cast<std::size_t>(g)];
        const TPointX& b = cp[static_cast<std::size_t>(g + 1)];
        // The midpoint decides for the whole gap, because the outline is not crossed between two
        // neighbouring crossings.
        const bool in = IsInXRange(plane, TPointX{(a.dX + b.dX) * 0.5, (a.dY + b.dY) * 0.5, 0});
        if (g == 0) {
            state = in;
        } else if (in != state) {
            // Closes the run when the state changes; both runs share crossing g. Four crossings
            // with gaps inside, outside, inside give 0-1 valid, 1-2 invalid and 2-3 valid, the
            // last one added after the loop.
            piece(start, g, state);
            start = g;
            state = in;
        }
    }
    piece(start, m - 1, state);
    return Count() > 0;
}

// --- the piece ---

TAOOdnPoly::TAOOdnPoly() {
    // A new piece counts as a slope piece until SetRomenData turns it into a road piece.
    FPolyRec = TAOOdnPoly_Rec{};
    FPolyRec.nPolyType = pot_Nr;
    FPolyRec.Road = TAOOdnPolyRoad{};
}

// Supplies the display name for a type code when SetRomenData gets none. Codes outside the list
// give an empty string.
std::string TAOOdnPoly::KindName(std::int32_t AKind) {
    switch (AKind) {
    case 0:
        return "幅員中心";
    case 1:
        return "中央帯";
    case 16:
        return "車線";
    case 17:
        return "路肩側帯";
    case 18:
        return "ｻｰﾌｪｲｽ";
    case 19:
        return "中央帯側帯";
    case 32:
        return "路肩部";
    case 48:
        return "環境施設";
    case 64:
        return "保護路肩";
    case 240:
        return "その他";
    default:
        return {};
    }
}

void TAOOdnPoly::SetNrData(const TModelNori_Rec& NrRec, std::int32_t nMkh, std::int32_t nNrArea,
                           std::int32_t NrID) {
    // The whole record is reset before it is filled, so a piece that is used again keeps nothing
    // from its former kind.
    FPolyRec = TAOOdnPoly_Rec{};
    FPolyRec.nPolyType = pot_Nr;
    FPolyRec.Road = TAOOdnPolyRoad{};
    TAOOdnPolyNr& r = FPolyRec.Nr;
    r.PntType = NrRec.PntType;
    r.LR = NrRec.LR;
    r.NrIdx = NrRec.NrIdx;
    r.bStruct = NrRec.bStruct;
    r.MKIdx = nMkh;
    r.NrArea = nNrArea;
    r.NrID = NrID;
}

// Fills the record from a model key. Ramp fields are kept for modes 2 and 3 and are -1 otherwise,
// so -1 can be read as "no ramp".
void TAOOdnPoly::SetRomenData(const TModelAttr_Rec& Data, const std::string& AName, std::int32_t nType,
                              bool bInsFH) {
    FPolyRec = TAOOdnPoly_Rec{};
    FPolyRec.nPolyType = pot_Road;
    FPolyRec.Road = TAOOdnPolyRoad{};
    TAOOdnPolyRoad& r = FPolyRec.Road;
    r.Mode = Data.Mode;
    r.ID = Data.ID;
    r.fkType = nType;
    r.AreaIdx = Data.Area;
    r.OfkIdx = Data.Ofk;
    r.bInsFH = bInsFH;
    const bool ramp = Data.Mode == 2 || Data.Mode == 3;
    r.RmpID = ramp ? Data.RmpID : -1;
    r.RmpSE = ramp ? Data.RmpSE : -1;
    // Type 0 keeps the empty name even though KindName has a text for it; other types fall back to
    // KindName when no name is passed.
    FName = AName.empty() && nType != 0 ? KindName(nType) : AName;
    r.bMountUp = Data.Mode == 6 ? false : Data.GetIsMountUp();
    r.bRoadMark = Data.GetIsRoadMark();
    r.Attr1 = Data.Attr;
    r.Attr2 = Data.Attr2;
    r.Kind = Data.Kind;
    // Outside mode 6 the value is 0. In mode 6 a ModelType of 0 is stored as 6, so fkType and
    // ModifyUseData treat it like an explicit 6.
    r.ModelInterType = Data.Mode == 6 ? (Data.ModelType == 0 ? 6 : Data.ModelType) : 0;
    // Mode 5 with Kind 6 is stored as mode 4, so SortPolyLine skips it and IsSearchStruct finds it
    // under kind 6.
    if (Data.Mode == 5 && Data.Kind == 6)
        r.Mode = 4;
}

bool TAOOdnPoly::CalcTintoPoly(const TaoVertexListList* AVertex, double xx, double yy, double ss) {
    if (!AVertex)
        return false;
    TPolylineList tins(true);
    AVertex->ToPolyLineList(tins);
    return CalcTintoPoly(tins, xx, yy, ss);
}

// Cuts each face and joins the chords into polylines. FPolyList receives both valid and invalid
// chords, so the section line runs on across gaps, while FValidPolyList holds the two states
// apart: index 0 for inside, index 1 for outside. Returns false when nothing was joined.
bool TAOOdnPoly::CalcTintoPoly(const TPolylineList& TinList, double xx, double yy, double ss) {
    std::vector<std::unique_ptr<TAOOdnLines>> kept;
    for (int i = 0; i < TinList.Count(); ++i) {
        auto l = std::make_unique<TAOOdnLines>();
        if (l->Calc(TinList.Items(i), xx, yy, ss))
            kept.push_back(std::move(l));
    }
    // One set of keys per state, so a chord that is inside one face and outside another is kept
    // once for each.
    std::array<std::map<std::int32_t, int>, 2> seen;
    TPolylineList all(true);
    std::array<TPolylineList, 2> byState{TPolylineList(true), TPolylineList(true)};
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        for (int k = 0; k < (*it)->Count(); ++k) {
            const TAOOdnPntList& p = (*it)->Items(k);
            if (p.Count() < 2)
                continue;
            const std::int32_t key = p.MakeHashKey();
            auto& dict = seen[p.IsValid ? 0 : 1];
            // Two faces can yield the same chord, for instance along a shared edge. A second copy
            // would disturb the joining, so the first one met is kept, which is that of the later
            // face because the walk runs backwards.
            if (!dict.emplace(key, 0).second)
                continue;
            TMakePolyline r;
            for (const TPointX& q : p.Points()) {
                const TPointX v = Round5(q);
                // Points that differ before rounding may be equal after it; such repeats are left
                // out.
                if (r.Count() > 0 && r.Last().dX == v.dX && r.Last().dY == v.dY)
                    continue;
                r.Points().push_back(v);
            }
            all.Items(all.Add()).Points() = r.Points();
            TPolylineList& s = byState[p.IsValid ? 0 : 1];
            s.Items(s.Add()).Points() = r.Points();
        }
    // Clearing first means that a repeated call replaces the former result instead of adding to
    // it.
    FPolyList.Clear();
    FValidPolyList[0].Clear();
    FValidPolyList[1].Clear();
    ConnectPolylines(all, FPolyList, 1, 2.5e-11, false, false);
    ConnectPolylines(byState[0], FValidPolyList[0], 1, 2.5e-11, false, false);
    ConnectPolylines(byState[1], FValidPolyList[1], 1, 2.5e-11, false, false);
    return FPolyList.Count() > 0;
}

// Splits a piece with several separate polylines into one piece per polyline, appended to AList.
// Each takes over the record, the name and the matching valid and invalid parts; station data,
// flags and owner are not passed on.
void TAOOdnPoly::MakePolyData(std::vector<std::unique_ptr<TAOOdnPoly>>& AList) const {
    for (int k = 0; k < FPolyList.Count(); ++k) {
        const TMakePolyline& pk = FPolyList.Items(k);
        if (pk.Count() == 0)
            continue;
        auto p = std::make_unique<TAOOdnPoly>();
        p->FPolyRec = FPolyRec;
        p->FName = FName;
        p->FPolyList.Items(p->FPolyList.Add()).Points() = pk.Points();
        const double a = std::min(pk.First().dX, pk.Last().dX), b = std::max(pk.First().dX, pk.Last().dX);
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < FValidPolyList[static_cast<std::size_t>(s)].Count(); ++i) {
                const TMakePolyline& v = FValidPolyList[static_cast<std::size_t>(s)].Items(i);
                if (v.Count() == 0)
                    continue;
                // The middle of the part's two ends decides where it belongs. For a polyline from
                // dX 2 to 5, a part from 2 to 3 has its middle at 2.5 and is taken, while one from
                // 6 to 8 has 7 and is not.
                const double mid = (v.First().dX + v.Last().dX) * 0.5;
                if (mid > a && mid < b)
                    p->FValidPolyList[static_cast<std::size_t>(s)]
                        .Items(p->FValidPolyList[static_cast<std::size_t>(s)].Add())
                        .Points() = v.Points();
            }
        AList.push_back(std::move(p));
    }
}

// Neither the owner nor the earthwork result with its flag is copied. A fresh copy therefore needs
// SetOwner before fkType can look at neighbours, and CalcDoryo before it has areas.
void TAOOdnPoly::Copy(const TAOOdnPoly& AData) {
    IsUseData = AData.IsUseData;
    FPolyRec = AData.FPolyRec;
    FName = AData.FName;
    FPolyList.Assign(AData.FPolyList);
    FValidPolyList[0].Assign(AData.FValidPolyList[0]);
    FValidPolyList[1].Assign(AData.FValidPolyList[1]);
    dSta = AData.dSta;
    xyd = AData.xyd;
    DmyExtOfk = AData.DmyExtOfk;
    DmyOfkIdx = AData.DmyOfkIdx;
    IsDummyFC = AData.IsDummyFC;
    IsRev = AData.IsRev;
}

// Both the order of the polylines and the points inside each are turned round, so GetPnt(0) and
// GetPnt(1) change places. FValidPolyList and IsRev stay as they are.
void TAOOdnPoly::Reverse() {
    TPolylineList r(true);
    for (int i = FPolyList.Count() - 1; i >= 0; --i) {
        auto& pts = r.Items(r.Add()).Points();
        pts = FPolyList.Items(i).Points();
        std::reverse(pts.begin(), pts.end());
    }
    FPolyList.Assign(r);
}

// Index 0 is the start of the first polyline and 1 the end of the last; both need at least one
// polyline in the piece. Another index gives a point whose dZ is NaN.
TPointX TAOOdnPoly::GetPnt(int Idx) const {
    if (Idx == 0)
        return FPolyList.Items(0).First();
    if (Idx == 1)
        return FPolyList.Last().Last();
    return TPointX{0, 0, std::numeric_limits<double>::quiet_NaN()};
}

// Measured between the two outer ends, not along the polylines, and without sign. The height below
// works the same way.
double TAOOdnPoly::dWidth() const {
    return FPolyList.Count() == 0 ? 0 : std::fabs(GetPnt(1).dX - GetPnt(0).dX);
}

double TAOOdnPoly::dHeigth() const {
    return FPolyList.Count() == 0 ? 0 : std::fabs(GetPnt(1).dY - GetPnt(0).dY);
}

// Width per unit of height: 3 wide and 2 high gives 1.5. A level piece gives 0 instead of dividing
// by zero.
double TAOOdnPoly::dNSlp() const {
    const double h = dHeigth();
    return h == 0 ? 0 : dWidth() / h;
}

// Slope in percent without sign: 10 wide and 0.2 high gives 2. A vertical piece gives 0.
double TAOOdnPoly::dPSlp() const {
    const double w = dWidth();
    return w == 0 ? 0 : dHeigth() / w * 100;
}

// Computes fill and cut areas between the ground line and the straight line joining the ends of
// the piece. The result is kept and reused until IsReCalc is set.
void TAOOdnPoly::CalcDoryo(const TMakePolyline& AGrdPoly, bool IsReCalc) {
    if (FCalcDoryoFlg && !IsReCalc)
        return;
    if (FPolyList.Count() == 0)
        return;
    TPointX a, b;
    if (IsNr()) {
        if (FPolyRec.Nr.bStruct)
            return;
        // With LR 0 the line runs from the last point to the first, otherwise from first to last.
        // In a piece sorted by dX, side 0 thus starts at its larger dX and the other side at its
        // smaller one.
        a = GetPnt(FPolyRec.Nr.LR != 0 ? 0 : 1);
        b = GetPnt(FPolyRec.Nr.LR != 0 ? 1 : 0);
    } else {
        const int m = FPolyRec.Road.Mode;
        // Road pieces take part only in modes 1, 2, 3 and 6, and not when mounted up.
        if (!(m == 1 || m == 2 || m == 3 || m == 6) || FPolyRec.Road.bMountUp)
            return;
        a = GetPnt(0);
        b = GetPnt(1);
    }
    TOrvODNCalcDryou c;
    c.GrdList().Items(c.GrdList().Add()).Points() = AGrdPoly.Points();
    c.OdnFkLine().Points() = {TPointX{a.dX, a.dY, 0}, TPointX{b.dX, b.dY, 0}};
    if (!c.CalcPoly())
        return;
    // The flag is set only after success, so a failed calculation is tried again on the next call.
    FCalcDoryoFlg = true;
    FFillArea.Assign(c.FillArea());
    FCutArea.Assign(c.GetCutArea(0));
}

// Returns the stored type unless this is a mode 6 piece whose owner has a main centre line. In
// that case ModelInterType decides, and for 1 the side of the centre on which the piece lies picks
// one of its two attributes.
std::int32_t TAOOdnPoly::fkType() const {
    const TAOOdnPolyRoad& r = FPolyRec.Road;
    if (IsNr() || r.Mode != 6 || !FOwner || !FOwner->MainCLLine())
        return r.fkType;
    switch (r.ModelInterType) {
    case 2:
        return 1;
    case 3:
        return 48;
    case 6:
        return 16;
    case 1:
        break;
    default:
        return r.fkType;
    }
    bool byPosition = false;
    // The centre is looked up by ID first. Failing that, IndexOfFC2 gives a position that serves
    // as a boundary between pieces.
    int F = FOwner->IndexOfFCID(r.ID);
    if (F < 0) {
        F = FOwner->IndexOfFC2();
        byPosition = F > 0;
    }
    const int P = FOwner->IndexOf(this);
    // A centre found by ID belongs to the first side itself; after a positional search the piece
    // at F belongs to the second. With F = 3, piece 3 is first in the former case and second in
    // the latter.
    bool first = P < F || (P == F && !byPosition);
    if (IsRev)
        first = !first;
    // -1 marks an unset attribute, in which case the attribute of the other side stands in.
    if (first)
        return r.Attr1 != -1 ? r.Attr1 : r.Attr2;
    return r.Attr2 != -1 ? r.Attr2 : r.Attr1;
}

bool TAOOdnPoly::IsRomenFC() const noexcept {
    return !IsNr() && FPolyRec.Road.Mode == 1 && FPolyRec.Road.fkType == 0;
}

bool TAOOdnPoly::IsRmpFC() const noexcept {
    return !IsNr() && (FPolyRec.Road.Mode == 2 || FPolyRec.Road.Mode == 3) && FPolyRec.Road.fkType == 0;
}

// A mode 6 piece acts as a centre piece only with a real ID and with both side attributes at 0.
bool TAOOdnPoly::IsRvinFC() const noexcept {
    return !IsNr() && FPolyRec.Road.Mode == 6 && FPolyRec.Road.ID != -1 && FPolyRec.Road.Attr1 == 0 &&
           FPolyRec.Road.Attr2 == 0;
}

// True for slope pieces and for road pieces, except those of mode 6 whose ModelInterType is not 1.
bool TAOOdnPoly::CanInsertFH() const noexcept {
    return !(!IsNr() && FPolyRec.Road.Mode == 6 && FPolyRec.Road.ModelInterType != 1);
}

// --- the section of a station ---

namespace {

bool IsRoad(const TAOOdnPoly& p) {
    return p.PolyType() == pot_Road;
}

// The record is packed: its fields are copied, never bound.
std::array<std::int64_t, 16> KeyTie(const TModelAttr_Rec& k) {
    // These values decide which models CalcOdnRomenPoly merges. A field added to the record has to
    // be added here as well, or models that differ only in it end up in one group.
    return {k.Mode, k.ID,   k.Area, k.Ofk,  k.RmpID, k.RmpSE,     k.MountUp,   k.RoadMark,
            k.Kind, k.Attr, k.Idx1, k.Idx2, k.Attr2, k.ModelType, k.EarthType, k.NrKdnType};
}

struct TKeyLess {
    bool operator()(const TModelAttr_Rec& a, const TModelAttr_Rec& b) const { return KeyTie(a) < KeyTie(b); }
};

} // namespace

// Builds one piece for each separated face list that the section crosses. MKIdx holds the clip
// list index j here, whereas CalcOdnAscPoly stores the earth list index mk in the same field.
void TAOOdnPolyList::CalcOdnNrPoly(const std::vector<TOrvODNnorimenData*>& lpNoriList, double xx, double yy,
                                   double ss) {
    for (std::size_t id = 0; id < lpNoriList.size(); ++id) {
        TOrvODNnorimenData* D = lpNoriList[id];
        if (!D)
            continue;
        for (int mk = 0; mk < 2; ++mk) {
            TaoStdEarthList& L = D->GetEarthList(mk);
            for (int e = 0; e < L.Count(); ++e) {
                TaoStdEarthData& E = L.Items(e);
                TModelNori_Rec rec;
                rec.SetData(E);
                for (int j = 0; j < 3; ++j) {
                    std::vector<std::unique_ptr<TaoVertexListList>> lists;
                    E.EarthFace().GetClipSeparateList(j, lists);
                    for (std::size_t k = 0; k < lists.size(); ++k) {
                        auto p = std::make_unique<TAOOdnPoly>();
                        // NrArea is the position among the separated lists and NrID the position
                        // in lpNoriList. Null entries are skipped but still counted, so NrID stays
                        // a usable index.
                        p->SetNrData(rec, j, static_cast<std::int32_t>(k), static_cast<std::int32_t>(id));
                        if (p->CalcTintoPoly(lists[k].get(), xx, yy, ss))
                            Add(std::move(p));
                    }
                }
            }
        }
    }
}

// Works like CalcOdnNrPoly but takes one set of separated lists per earth entry, so MKIdx tells
// which of the two earth lists the piece came from.
void TAOOdnPolyList::CalcOdnAscPoly(const std::vector<TOrvODNnorimenData*>& lpNoriList, double xx, double yy,
                                    double ss) {
    for (std::size_t id = 0; id < lpNoriList.size(); ++id) {
        TOrvODNnorimenData* D = lpNoriList[id];
        if (!D)
            continue;
        for (int mk = 0; mk < 2; ++mk) {
            TaoStdEarthList& L = D->GetEarthList(mk);
            for (int e = 0; e < L.Count(); ++e) {
                TaoStdEarthData& E = L.Items(e);
                TModelNori_Rec rec;
                rec.SetData(E);
                std::vector<std::unique_ptr<TaoVertexListList>> lists;
                E.EarthFace().GetClipSeparateListAsc(lists);
                for (std::size_t k = 0; k < lists.size(); ++k) {
                    auto p = std::make_unique<TAOOdnPoly>();
                    p->SetNrData(rec, mk, static_cast<std::int32_t>(k), static_cast<std::int32_t>(id));
                    if (p->CalcTintoPoly(lists[k].get(), xx, yy, ss))
                        Add(std::move(p));
                }
            }
        }
    }
}

// Merges the faces of models with equal keys before cutting, so that chords from neighbouring
// models can join into one piece. An empty AIDAry takes every ID; otherwise unlisted IDs are left
// out, except negative ones.
void TAOOdnPolyList::CalcOdnRomenPoly(const TPLN3DRomenModelList& lpRomenList, double xx, double yy,
                                      double ss, const std::vector<std::int32_t>& AIDAry) {
    std::map<TModelAttr_Rec, std::unique_ptr<TaoVertexListList>, TKeyLess> groups;
    // The map is sorted by key, so the order of first appearance is kept separately. Pieces are
    // added in that order, which need not run from left to right across the section.
    std::vector<TModelAttr_Rec> order;
    for (std::int32_t i = 0; i < lpRomenList.Count(); ++i) {
        TModelAttr_Rec key = lpRomenList.Key(i);
        const TPLN3DRomenModelData& m = lpRomenList.Model(i);
        // A MountUp value without meaning is cleared, since it would otherwise split models that
        // belong together.
        if (!key.GetIsMountUp())
            key.MountUp = 0;
        key.Attr = m.Attr();
        if (!AIDAry.empty() && key.ID >= 0 && std::find(AIDAry.begin(), AIDAry.end(), key.ID) == AIDAry.end())
            continue;
        auto& g = groups[key];
        if (!g) {
            g = std::make_unique<TaoVertexListList>(false);
            order.push_back(key);
        }
        m.List().ClipData().CopyAddr(*g, true);
    }
    for (const TModelAttr_Rec& key : order) {
        // Tested after grouping; a group not meant for the section yields no piece.
        if (!key.GetIsOdnCalc())
            continue;
        auto p = std::make_unique<TAOOdnPoly>();
        p->SetRomenData(key, "", key.Attr, false);
        if (p->CalcTintoPoly(groups[key].get(), xx, yy, ss))
            Add(std::move(p));
    }
}

// Puts the points and polylines inside each piece in order; the pieces keep their places in the
// list. Mode 4 pieces, slope structures and empty pieces are left alone.
void TAOOdnPolyList::SortPolyLine() {
    for (int i = 0; i < Count(); ++i) {
        TAOOdnPoly& p = Items(i);
        if ((IsRoad(p) && p.PolyRec().Road.Mode == 4) || (!IsRoad(p) && p.PolyRec().Nr.bStruct) ||
            p.PolyList().Count() == 0)
            continue;
        const TPointX a = p.GetPnt(0), b = p.GetPnt(1);
        // Exact comparison works here because CalcTintoPoly has rounded the coordinates. Only the
        // two outer ends are looked at.
        const bool vertical = a.dX == b.dX && a.dY != b.dY;
        TPolylineList& L = p.PolyList();
        std::vector<std::vector<TPointX>> polys;
        for (int k = 0; k < L.Count(); ++k)
            polys.push_back(L.Items(k).Points());
        if (!vertical) {
            for (auto& q : polys)
                std::stable_sort(q.begin(), q.end(),
                                 [](const TPointX& u, const TPointX& v) { return u.dX < v.dX; });
            std::stable_sort(polys.begin(), polys.end(), [](const auto& u, const auto& v) {
                return !u.empty() && !v.empty() && u.back().dX <= v.front().dX && u.front().dX < v.front().dX;
            });
        } else {
            // The direction of a vertical piece is judged by its neighbours, so a lone one is left
            // as it is.
            if (Count() < 2)
                continue;
            // A missing neighbour counts as a match. The previous piece has already been sorted at
            // this point, so its end is final.
            const bool firstOk = i == 0 || SamePoint2D(a, Items(i - 1).GetPnt(1));
            const bool lastOk = i + 1 == Count() || SamePoint2D(b, Items(i + 1).GetPnt(0));
            const bool connected = firstOk && lastOk;
            // A piece that fits both neighbours keeps its direction, any other is turned round.
            // Running from height 1 to 4 without a fit, up is false and the points are sorted from
            // 4 down to 1.
            const bool up = connected ? b.dY > a.dY : a.dY > b.dY;
            for (auto& q : polys) {
                std::stable_sort(q.begin(), q.end(),
                                 [](const TPointX& u, const TPointX& v) { return u.dY < v.dY; });
                if (!up)
                    std::reverse(q.begin(), q.end());
            }
            std::stable_sort(polys.begin(), polys.end(), [up](const auto& u, const auto& v) {
                if (u.empty() || v.empty())
                    return false;
                const double umax = std::max(u.front().dY, u.back().dY),
                             vmin = std::min(v.front().dY, v.back().dY);
                const double vmax = std::max(v.front().dY, v.back().dY),
                             umin = std::min(u.front().dY, u.back().dY);
                return up ? umax <= vmin && umin < vmin : vmax <= umin && vmin < umin;
            });
        }
        for (int k = 0; k < L.Count(); ++k)
            L.Items(k).Points() = polys[static_cast<std::size_t>(k)];
    }
}

// Rebuilds FOdnPoly from the two ends of each polyline, leaving out inner points. Where two
// polylines touch, the shared point appears twice.
void TAOOdnPolyList::MakeOdnPolyLine() {
    FOdnPoly.Clear();
    for (const auto& p : FList)
        for (int k = 0; k < p->PolyList().Count(); ++k) {
            const TMakePolyline& l = p->PolyList().Items(k);
            if (l.Count() == 0)
                continue;
            FOdnPoly.Points().push_back(l.First());
            FOdnPoly.Points().push_back(l.Last());
        }
}

// Stores one straight chord from start to end for each slope piece, whatever its PntType.
void TAOOdnPolyList::MakeOp3Data() {
    FCurNrKdn.Clear();
    for (const auto& p : FList)
        if (p->IsNr() && p->PolyList().Count() > 0)
            FCurNrKdn.Items(FCurNrKdn.Add()).Points() = {p->GetPnt(0), p->GetPnt(1)};
}

// Picks the mode 1 centre line that starts nearest to dX 0; on a tie the earlier one stays. If
// none qualifies, the first entry is returned, which may have another mode or no points, so
// callers have to check before using its coordinates.
TAOOdnPoly* TAOOdnPolyList::MainCLLine() const {
    if (FCLList.empty())
        return nullptr;
    TAOOdnPoly* best = nullptr;
    for (const auto& p : FCLList)
        if (IsRoad(*p) && p->PolyRec().Road.Mode == 1 && p->PolyList().Count() > 0 &&
            (!best || std::fabs(p->GetPnt(0).dX) < std::fabs(best->GetPnt(0).dX)))
            best = p.get();
    return best ? best : FCLList.front().get();
}

std::int32_t TAOOdnPolyList::MainID() const {
    const TAOOdnPoly* p = MainCLLine();
    return p ? p->PolyRec().Road.ID : -1;
}

// Highest end point of the pieces, with dh as the lower limit: dh 10 and ends at 9.5 and 12 give
// 12. Points between the ends are not considered.
double TAOOdnPolyList::GetElevation(double dh) const {
    for (const auto& p : FList)
        if (p->PolyList().Count() > 0)
            dh = std::max({dh, p->GetPnt(0).dY, p->GetPnt(1).dY});
    return dh;
}

bool TAOOdnPolyList::IsRomen() const {
    return std::any_of(FList.begin(), FList.end(), [](const auto& p) { return IsRoad(*p); });
}

bool TAOOdnPolyList::IsSearchRomen() const {
    return std::any_of(FList.begin(), FList.end(), [](const auto& p) {
        const int m = p->PolyRec().Road.Mode;
        return IsRoad(*p) && (m == 1 || m == 2 || m == 3 || m == 6);
    });
}

bool TAOOdnPolyList::IsRvinRmn() const {
    return std::any_of(FList.begin(), FList.end(),
                       [](const auto& p) { return IsRoad(*p) && p->PolyRec().Road.Mode == 6; });
}

// A single mode 6 piece makes this false, and with it the ramp search in RampIndexBeyond finds
// nothing.
bool TAOOdnPolyList::IsRmpData() const {
    if (IsRvinRmn())
        return false;
    return std::any_of(FList.begin(), FList.end(), [](const auto& p) {
        return IsRoad(*p) && (p->PolyRec().Road.Mode == 2 || p->PolyRec().Road.Mode == 3);
    });
}

// For lr 1 the lowest matching index, for the other side the highest. That is the end from which
// GetSlopeCount steps outward.
int TAOOdnPolyList::IndexOfEarth(int lr) const {
    int r = -1;
    for (int i = 0; i < Count(); ++i) {
        const TAOOdnPoly& p = Items(i);
        if (!p.IsNr() || p.PolyRec().Nr.LR != lr)
            continue;
        if (p.PolyRec().Nr.PntType != pt_Nr && p.PolyRec().Nr.PntType != pt_Kdn)
            continue;
        if (lr == 1)
            return i;
        r = i;
    }
    return r;
}

// Lowest index of a pt_Hogo piece on the side; IndexOfHogo2 gives the highest. With a single such
// piece both return the same index.
int TAOOdnPolyList::IndexOfHogo1(int lr) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i).IsNr() && Items(i).PolyRec().Nr.LR == lr && Items(i).PolyRec().Nr.PntType == pt_Hogo)
            return i;
    return -1;
}

int TAOOdnPolyList::IndexOfHogo2(int lr) const {
    for (int i = Count() - 1; i >= 0; --i)
        if (Items(i).IsNr() && Items(i).PolyRec().Nr.LR == lr && Items(i).PolyRec().Nr.PntType == pt_Hogo)
            return i;
    return -1;
}

// Taken from the largest NrIdx instead of counting pieces, so a tier split into several pieces
// counts once. A largest NrIdx of 2 gives 3.
int TAOOdnPolyList::GetSlopeCount(int lr) const {
    const int e = IndexOfEarth(lr);
    if (e < 0)
        return 0;
    int n = 0;
    const int step = lr == 1 ? 1 : -1;
    for (int i = e; i >= 0 && i < Count(); i += step) {
        const TAOOdnPoly& p = Items(i);
        if (p.IsNr() && p.PolyRec().Nr.PntType == pt_Nr)
            n = std::max(n, p.PolyRec().Nr.NrIdx + 1);
    }
    return n;
}

// Returns 0 when the search meets a piece with MKIdx 0, first among pt_Hogo and then among pt_Nr
// pieces. Otherwise the result is 1, or -1 if the side has no slope or pt_Kdn piece.
int TAOOdnPolyList::GetEarthType(int lr) const {
    const int h1 = IndexOfHogo1(lr), h2 = IndexOfHogo2(lr);
    if (h1 >= 0 && h2 >= 0) {
        // The pt_Hogo piece at the starting end is left out. With h1 = 1 and h2 = 4, side 0 visits
        // 3, 2, 1; with h1 = 8 and h2 = 10 the other side visits 9 and 10. A lone pt_Hogo piece is
        // thus not examined.
        const int from = lr == 0 ? h2 - 1 : h1 + 1, to = lr == 0 ? h1 : h2;
        const int step = lr == 0 ? -1 : 1;
        for (int i = from; lr == 0 ? i >= to : i <= to; i += step) {
            const TAOOdnPoly& p = Items(i);
            if (p.IsNr() && p.PolyRec().Nr.LR == lr && p.PolyRec().Nr.PntType == pt_Hogo &&
                p.PolyRec().Nr.MKIdx == 0)
                return 0;
        }
    }
    const int e = IndexOfEarth(lr);
    if (e < 0)
        return -1;
    const int a = lr == 1 ? 0 : e, b = lr == 1 ? e : 0;
    for (int i = std::min(a, b); i <= std::max(a, b); ++i) {
        const TAOOdnPoly& p = Items(i);
        if (p.IsNr() && p.PolyRec().Nr.LR == lr && p.PolyRec().Nr.PntType == pt_Nr &&
            p.PolyRec().Nr.MKIdx == 0)
            return 0;
    }
    return 1;
}

namespace {

bool HasPoints(const TAOOdnPoly& p) {
    return p.PolyList().Count() > 0;
}

std::unique_ptr<TAOOdnPoly> CopyOf(const TAOOdnPoly& p) {
    auto c = std::make_unique<TAOOdnPoly>();
    c->Copy(p);
    return c;
}

// Appends deep copies; whatever ADst already holds stays.
void CopyPieces(const TAOOdnPolyList::TPieces& ASrc, TAOOdnPolyList::TPieces& ADst) {
    for (const auto& p : ASrc)
        ADst.push_back(CopyOf(*p));
}

} // namespace

// The checked access to the list: an index of -1 from one of the searches raises EListError
// instead of reading outside the vector.
TAOOdnPoly& TAOOdnPolyList::Items(int i) const {
    if (i < 0 || i >= Count())
        throw EListError("List index out of bounds (" + std::to_string(i) + ")");
    return *FList[static_cast<std::size_t>(i)];
}

int TAOOdnPolyList::Add(std::unique_ptr<TAOOdnPoly> APoly) {
    // The plain pointer has to be taken before the move empties APoly. It stays valid when FOwned
    // grows, since the piece itself does not move.
    FList.push_back(APoly.get());
    FOwned.push_back(std::move(APoly));
    return Count() - 1;
}

// The piece is not owned here, so the list it comes from must outlive this one.
int TAOOdnPolyList::AddShared(TAOOdnPoly* APoly) {
    FList.push_back(APoly);
    return Count() - 1;
}

// Compares addresses, so a copy of a piece is not found.
int TAOOdnPolyList::IndexOf(const TAOOdnPoly* APoly) const {
    const auto it = std::find(FList.begin(), FList.end(), APoly);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

// Gathers road pieces by mode: AType 0 takes modes 1 to 3, 1 takes 4 and 5, 2 takes mode 0, and
// another value takes all road pieces. They are shared, not copied, so the source lists must stay
// alive and a change to a piece shows in both.
void TAOOdnPolyList::AddOdnPolyList(const std::vector<TAOOdnPolyList*>& APolyList, int AType) {
    for (const TAOOdnPolyList* L : APolyList) {
        if (!L)
            continue;
        for (TAOOdnPoly* p : L->FList) {
            if (!IsRoad(*p))
                continue;
            const int m = p->PolyRec().Road.Mode;
            bool take = true;
            if (AType == 0)
                take = m == 1 || m == 2 || m == 3;
            else if (AType == 1)
                take = m == 4 || m == 5;
            else if (AType == 2)
                take = m == 0;
            if (take)
                AddShared(p);
        }
    }
}

// Limits later searches to the stretch of the section around the lanes by setting IsUseData on
// pieces and side lists. Without a lane piece all flags stay as they were.
void TAOOdnPolyList::ModifyUseData() {
    // ID of the centre line that starts at dX 0, or -1 if there is none.
    std::int32_t c = -1;
    for (const auto& p : FCLList)
        if (HasPoints(*p) && std::fabs(p->GetPnt(0).dX) < kEps) {
            c = p->PolyRec().Road.ID;
            break;
        }
    const auto lane = [](const TAOOdnPoly& p) {
        return IsRoad(p) && p.PolyRec().Road.Mode == 6 &&
               (p.PolyRec().Road.ModelInterType == 3 || p.PolyRec().Road.ModelInterType == 6);
    };
    int s = -1, e = -1;
    for (int i = 0; i < Count(); ++i)
        if (lane(Items(i))) {
            if (s < 0)
                s = i;
            e = i;
        }
    if (s < 0)
        return;
    // The stretch grows past the last lane until a mode 6 piece with a real ID other than c
    // appears. With lanes up to index 5, a slope at 6 and such a piece at 7, e becomes 6.
    while (e + 1 < Count()) {
        const TAOOdnPoly& n = Items(e + 1);
        if (IsRoad(n) && n.PolyRec().Road.Mode == 6 && n.PolyRec().Road.ID != -1 && n.PolyRec().Road.ID != c)
            break;
        ++e;
    }
    for (int i = 0; i < Count(); ++i)
        Items(i).IsUseData = i >= s && i <= e;
    if (!HasPoints(Items(s)) || !HasPoints(Items(e)))
        return;
    const double x1 = Items(s).GetPnt(0).dX, x2 = Items(e).GetPnt(1).dX;
    for (TPieces* side : {&FCLList, &FFCList, &FFHList[0], &FFHList[1]})
        for (auto& p : *side) {
            // NaN fails both comparisons below, so an entry without points ends up unused.
            const double x = HasPoints(*p) ? p->GetPnt(0).dX : std::numeric_limits<double>::quiet_NaN();
            p->IsUseData = x1 <= x && x <= x2;
        }
}

// For a piece taken through AddShared this replaces the owner that its own list had set.
void TAOOdnPolyList::SetOwner() {
    for (TAOOdnPoly* p : FList)
        p->SetOwner(this);
}

// Appends deep copies, so pieces that were shared in AData are owned here. Owners are not set,
// unlike in MakeRomenList; call SetOwner if fkType is to look at neighbours.
void TAOOdnPolyList::Copy(const TAOOdnPolyList& AData) {
    for (const TAOOdnPoly* p : AData.FList)
        Add(CopyOf(*p));
    for (const TPointX& q : AData.FOdnPoly.Points())
        FOdnPoly.Points().push_back(TPointX{q.dX, q.dY, 0});
    CopyPieces(AData.FCLList, FCLList);
    CopyPieces(AData.FFCList, FFCList);
    CopyPieces(AData.FFHList[0], FFHList[0]);
    CopyPieces(AData.FFHList[1], FFHList[1]);
    IsCorrect = AData.IsCorrect;
}

void TAOOdnPolyList::MakeRomenList(TAOOdnPolyList& AList) const {
    for (const TAOOdnPoly* p : FList)
        if (IsRoad(*p))
            AList.Add(CopyOf(*p));
    CopyPieces(FCLList, AList.FCLList);
    CopyPieces(FFCList, AList.FFCList);
    CopyPieces(FFHList[0], AList.FFHList[0]);
    CopyPieces(FFHList[1], AList.FFHList[1]);
    // The copies start without their former owner, and fkType needs the new list to find the
    // centre.
    AList.SetOwner();
}

void TAOOdnPolyList::MakeNoriList(int LR, TAOOdnPolyList& AList) const {
    for (const TAOOdnPoly* p : FList)
        if (p->IsNr() && p->PolyRec().Nr.LR == LR)
            AList.Add(CopyOf(*p));
}

// Without a single slope piece nothing is computed, not even for the road pieces.
void TAOOdnPolyList::CalcDoryo(const TMakePolyline& AGrdPoly, bool IsReCalc) {
    if (std::none_of(FList.begin(), FList.end(), [](const TAOOdnPoly* p) { return p->IsNr(); }))
        return;
    for (TAOOdnPoly* p : FList)
        p->CalcDoryo(AGrdPoly, IsReCalc);
}

// Pieces without a finished calculation add nothing, so CalcDoryo has to run first. CutArea below
// follows the same rule.
double TAOOdnPolyList::FillArea() const {
    double a = 0;
    for (const TAOOdnPoly* p : FList)
        if (p->CalcDoryoFlg())
            for (int k = 0; k < p->FillArea().Count(); ++k)
                a += p->FillArea().Items(k).Menseki();
    return a;
}

double TAOOdnPolyList::CutArea() const {
    double a = 0;
    for (const TAOOdnPoly* p : FList)
        if (p->CalcDoryoFlg())
            for (int k = 0; k < p->CutArea().Count(); ++k)
                a += p->CutArea().Items(k).Menseki();
    return a;
}

TAOOdnPoly* TAOOdnPolyList::GetMainCLLineID(std::int32_t AID) const {
    for (const auto& p : FCLList)
        if (p->PolyRec().Road.ID == AID)
            return p.get();
    return nullptr;
}

// Looks for the mode 1 entry with the ID of the main centre line and falls back to the first
// entry. A mode 6 entry with the same ID as the one found takes precedence over it.
TAOOdnPoly* TAOOdnPolyList::MainFCLine() const {
    const TAOOdnPoly* cl = MainCLLine();
    if (FFCList.empty() || !cl)
        return nullptr;
    TAOOdnPoly* F = nullptr;
    for (const auto& p : FFCList)
        if (p->PolyRec().Road.Mode == 1 && p->PolyRec().Road.ID == cl->PolyRec().Road.ID) {
            F = p.get();
            break;
        }
    if (!F)
        F = FFCList.front().get();
    for (const auto& p : FFCList)
        if (p->PolyRec().Road.Mode == 6 && p->PolyRec().Road.ID == F->PolyRec().Road.ID)
            return p.get();
    return F;
}

// Searches from the back, so the last centre line with a matching ID wins. If MainFCLine gives a
// line but no ID matches, the result is null, not the first centre line.
TAOOdnPoly* TAOOdnPolyList::CLPoly() const {
    if (const TAOOdnPoly* fc = MainFCLine()) {
        for (auto it = FCLList.rbegin(); it != FCLList.rend(); ++it)
            if ((*it)->PolyRec().Road.ID == fc->PolyRec().Road.ID)
                return it->get();
        return nullptr;
    }
    return FCLList.empty() ? nullptr : FCLList.front().get();
}

TAOOdnPoly* TAOOdnPolyList::FCPoly() const {
    const int i = IndexOfFC();
    return i < 0 ? nullptr : FList[static_cast<std::size_t>(i)];
}

// Distance in dX from the centre line to the centre piece: 3.5 and 3.0 give 0.5. With just one of
// them its own dX is returned, and a piece without points counts as 0.
double TAOOdnPolyList::Shift() const {
    const TAOOdnPoly* fc = FCPoly();
    const TAOOdnPoly* cl = CLPoly();
    const auto x = [](const TAOOdnPoly* p) { return HasPoints(*p) ? p->GetPnt(0).dX : 0.0; };
    if (fc && cl)
        return x(fc) - x(cl);
    if (fc)
        return x(fc);
    if (cl)
        return x(cl);
    return 0;
}

TTeskXYD TAOOdnPolyList::MainCLXYD() const {
    const TAOOdnPoly* p = MainCLLine();
    return p ? p->xyd : TTeskXYD{};
}

TAOOdnPoly* TAOOdnPolyList::GetMainFHLine(int lr) const {
    const TPieces& l = GetFHList(lr);
    return l.empty() ? nullptr : l.front().get();
}

TAOOdnPoly* TAOOdnPolyList::GetRmpCLLine(int lr) const {
    const std::int32_t id = GetRmpID(lr);
    if (id == -1)
        return nullptr;
    for (auto it = FCLList.rbegin(); it != FCLList.rend(); ++it)
        if ((*it)->PolyRec().Road.ID == id)
            return it->get();
    return nullptr;
}

// Looks only at pieces marked IsUseData, so the result can change once ModifyUseData has run.
// IndexOfFCID below ignores that mark.
int TAOOdnPolyList::IndexOfFC() const {
    for (int i = 0; i < Count(); ++i) {
        const TAOOdnPoly& p = *FList[static_cast<std::size_t>(i)];
        if (p.IsUseData && (p.IsRomenFC() || p.IsRvinFC()))
            return i;
    }
    return -1;
}

int TAOOdnPolyList::IndexOfFCID(std::int32_t AID) const {
    for (int i = 0; i < Count(); ++i) {
        const TAOOdnPoly& p = *FList[static_cast<std::size_t>(i)];
        if (!p.IsNr() && p.PolyRec().Road.ID == AID && (p.IsRomenFC() || p.IsRvinFC()))
            return i;
    }
    return -1;
}

// Falls back to position when IndexOfFC gives 0 or -1. The result is then a boundary, the index of
// the piece that starts at the centre, and may equal Count() when the centre lies at the end of
// the last piece. Throws if there is no centre with points to measure from.
int TAOOdnPolyList::IndexOfFC2() const {
    const int fc = IndexOfFC();
    if (fc > 0)
        return fc;
    const TPieces& ref = !FFCList.empty() ? FFCList : FCLList;
    if (ref.empty() || !HasPoints(*ref.front()))
        throw EListError("No centre piece in the section");
    const double X = ref.front()->GetPnt(0).dX;
    const auto near = [X](double x) { return std::fabs(x - X) <= 0.02; };
    const auto starts = [&](int i) { return HasPoints(Items(i)) && near(Items(i).GetPnt(0).dX); };
    const auto ends = [&](int i) { return HasPoints(Items(i)) && near(Items(i).GetPnt(1).dX); };
    if (Count() > 0 && starts(0))
        return 0;
    // The centre lies between two pieces when one ends and the next starts within 0.02 of X. If
    // piece 2 ends and piece 3 starts there, the result is 3. This relies on pieces listed from
    // left to right.
    for (int b = 1; b < Count(); ++b)
        if (ends(b - 1) && starts(b))
            return b;
    if (Count() > 0 && ends(Count() - 1))
        return Count();
    return fc;
}

// Walks outward from the centre, upward for LR 1 and downward otherwise, to the first ramp piece
// whose ID differs from that of the centre piece. Gives -1 if there is none or the section has no
// ramp data.
int TAOOdnPolyList::RampIndexBeyond(int LR, bool AMode2Only) const {
    if (!IsRmpData())
        return -1;
    const int f = IndexOfFC2();
    const std::int32_t own = Items(f).PolyRec().Road.ID;
    const int step = LR == 1 ? 1 : -1;
    for (int i = f + step; i >= 0 && i < Count(); i += step) {
        const TAOOdnPoly& p = Items(i);
        const int m = p.PolyRec().Road.Mode;
        if (IsRoad(p) && (m == 2 || (!AMode2Only && m == 3)) && p.PolyRec().Road.ID != own)
            return i;
    }
    return -1;
}

std::int32_t TAOOdnPolyList::GetRmpID(int LR) const {
    const int i = RampIndexBeyond(LR, false);
    return i < 0 ? -1 : Items(i).PolyRec().Road.ID;
}

// Accepts mode 2 alone, while GetRmpID also accepts mode 3, so a side can have a ramp ID and still
// give false here.
bool TAOOdnPolyList::GetIsRmpCL(int LR) const {
    return RampIndexBeyond(LR, true) >= 0;
}

bool TAOOdnPolyList::IsSearchStruct(std::int32_t nKind) const {
    return std::any_of(FList.begin(), FList.end(), [nKind](const TAOOdnPoly* p) {
        return IsRoad(*p) && p->PolyRec().Road.Mode == 4 && p->PolyRec().Road.Kind == nKind;
    });
}

bool TAOOdnPolyList::IsSearchStruct() const {
    // Kind 5 is not among the kinds tested; ask for it through the overload with an argument.
    for (std::int32_t k : {1, 2, 3, 4, 6})
        if (IsSearchStruct(k))
            return true;
    return false;
}

bool TAOOdnPolyList::IsSearchID(std::int32_t AID) const {
    // A slope piece keeps its tier number in the same field.
    return std::any_of(FList.begin(), FList.end(),
                       [AID](const TAOOdnPoly* p) { return p->PolyRec().Road.ID == AID; });
}

bool TAOOdnPolyList::IsRev() const {
    if (const TAOOdnPoly* p = MainCLLine())
        return p->IsRev;
    if (const TAOOdnPoly* p = MainFCLine())
        return p->IsRev;
    return false;
}

bool TAOOdnPolyList::IsExtOfk() const {
    return std::any_of(FList.begin(), FList.end(),
                       [](const TAOOdnPoly* p) { return IsRoad(*p) && p->DmyExtOfk; });
}

// --- the cut-slope section line ---

bool NorimenNrKdnPoly(const TTeskXYD& AXyd, const std::vector<TOrvODNnorimenData*>& AList,
                      TMakePolyline& APoly, int mk) {
    // APoly may already hold points, so the return value is judged against this count.
    const int before = APoly.Count();
    TPolylineList chords(true);
    for (TOrvODNnorimenData* D : AList) {
        if (!D)
            continue;
        TaoStdEarthList& L = D->GetEarthList(mk);
        for (int i = 0; i < L.Count(); ++i) {
            TaoVertexListList loops(false);
            // Only faces within 20 of the station along the route are cut, which keeps out distant
            // parts that the same section line might also cross.
            L.Items(i).EarthFace().GetRangeClipList(AXyd.sta - 20, AXyd.sta + 20, true, loops);
            TAOOdnPoly sec;
            sec.CalcTintoPoly(&loops, AXyd.xx, AXyd.yy, AXyd.ss);
            for (int k = 0; k < sec.PolyList().Count(); ++k) {
                const TMakePolyline& p = sec.PolyList().Items(k);
                if (p.Count() == 0)
                    continue;
                // Each polyline is reduced to a straight chord between its ends before the chords
                // are joined into chains.
                chords.Items(chords.Add()).Points() = {p.First(), p.Last()};
            }
        }
    }
    TPolylineList chains(true);
    ConnectPolylines(chords, chains);
    // Holds pointers into chains, so chains must not change from here on.
    std::vector<const TMakePolyline*> sorted;
    for (int i = 0; i < chains.Count(); ++i)
        if (chains.Items(i).Count() > 0)
            sorted.push_back(&chains.Items(i));
    std::stable_sort(sorted.begin(), sorted.end(), [](const TMakePolyline* a, const TMakePolyline* b) {
        return a->First().dX < b->First().dX;
    });
    // Takes the nearest chain on each side of dX 0: on the left the last in order with an end
    // below 0, on the right the first with an end above 0. From chains -30 to -18, -12 to -5 and 6
    // to 14, the second and third are chosen.
    const TMakePolyline* left = nullptr;
    for (auto it = sorted.rbegin(); it != sorted.rend() && !left; ++it)
        if ((*it)->First().dX < 0 || (*it)->Last().dX < 0)
            left = *it;
    const TMakePolyline* right = nullptr;
    for (auto it = sorted.begin(); it != sorted.end() && !right; ++it)
        if ((*it)->First().dX > 0 || (*it)->Last().dX > 0)
            right = *it;
    // Turns a chain round where needed so that its dX rises. Together with appending left before
    // right, this makes APoly run from left to right.
    const auto append = [&](const TMakePolyline* c) {
        std::vector<TPointX> pts = c->Points();
        if (c->First().dX > c->Last().dX)
            std::reverse(pts.begin(), pts.end());
        for (const TPointX& q : pts)
            APoly.Points().push_back(q);
    };
    if (left)
        append(left);
    // A chain reaching both sides of the station point is taken once.
    if (right && right != left)
        append(right);
    return APoly.Count() > before;
}

} // namespace kel
