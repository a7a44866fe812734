#include "viewer/scene/SceneDrawings.h"

#include "viewer/earthwork/OdnDataReaders.h"
#include "viewer/earthwork/OrvODNNRData.h"
#include "viewer/roadmodel/RoadModelServices.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/SurfacePolylines.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/scene3d/RDMST.h"

#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "engine/drawing/KelClip.h"
#include "engine/drawing/MakePolyline.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace kel {

namespace {

// Reads a list's block; an empty block leaves it empty.
template <class L> void LoadOrEmpty(L& List, TStream& S) {
    List.Clear();
    if (BytesLeft(S) > 0)
        List.Road3DLoadFromStream(S);
}

void AddPolygons(TPolylineList& To, const TPolylineList& From) {
    for (int i = 0; i < From.Count(); ++i)
        if (From.Items(i).Count() > 2)
            To.Insert(To.Count(), From.Items(i));
}

// The same points in plan, in either direction, within 1e-6.
bool SamePlanPoints(const TMakePolyline& a, const TMakePolyline& b) {
    const int n = a.Count();
    if (n != b.Count())
        return false;
    auto same = [&](bool rev) {
        for (int i = 0; i < n; ++i) {
            const TPointX& p = a[i];
            const TPointX& q = b[rev ? n - 1 - i : i];
            if (std::fabs(p.dX - q.dX) > 1e-6 || std::fabs(p.dY - q.dY) > 1e-6)
                return false;
        }
        return true;
    };
    return same(false) || same(true);
}

} // namespace

TSceneDrawings::TSceneDrawings(TTeskAPE& ADoc, TGLPanelBase* AGLPanel, const TPointX* lpOrgPoint)
    : FDoc(ADoc), FRDDovList(std::make_unique<TRDDOVList>(AGLPanel, lpOrgPoint, this, true, &FDovServices)),
      FPlnLinkList(std::make_unique<TRDDOVList>(AGLPanel, lpOrgPoint, this, false, &FDovServices)),
      FRDPlanFile(std::make_unique<TRDPlanFile>(AGLPanel, lpOrgPoint, this)) {
    FRDDovList->FLinkFlg = false;
    FRDDovList->FRasterTextures = &FRasterTextures;
    FPlnLinkList->FLinkFlg = true;
}

TSceneDrawings::~TSceneDrawings() = default;

void TSceneDrawings::OffsetModelAll(std::int8_t AValue) {
    FRDDovList->OffsetModelAll(AValue);
    FRDPlanFile->OffsetModelAll(AValue);
    FPlnLinkList->OffsetModelAll(AValue);
}

void TSceneDrawings::SetDrawArea() {
    FRDDovList->SetDrawArea();
    FPlnLinkList->SetDrawArea();
}

void TSceneDrawings::RecreateObj(bool bMakeModel, TDrawType DrawType) {
    const bool viewer = FDoc.RouteList() && FDoc.RouteList()->IsViewerMode();
    FDovServices.ClearFailures();
    for (TRDDOVList* l : {FRDDovList.get(), FPlnLinkList.get()}) {
        l->FIsViewerMode = viewer;
        // Placed drawings are cut around the road when they are built.
        l->FClipInnerFlg = l == FRDDovList.get() && bMakeModel;
        l->RecreateObj(bMakeModel, DrawType);
    }
}

void TSceneDrawings::DrawGLObject(TOutputMode OutputMode, TRosenOutputType DxfType, TDovCanvas* aapt,
                                  TDrawType DrawType, bool PlotNori) {
    if (PlotNori)
        FRDPlanFile->DrawGLObject(OutputMode, DxfType, aapt, DrawType, DrawItems(diNoriKiri, diNoriMori),
                                  1.0);
    FRDDovList->DrawGLObject(OutputMode, DxfType, aapt, DrawType, DrawItems(diRDDOV));
    for (std::int32_t i = 0; i < FRDDovList->Count(); ++i)
        FRDDovList->GetItems(i).DrawTransTins(OutputMode, DxfType, aapt, DrawType);
    FPlnLinkList->DrawGLObject(OutputMode, DxfType, aapt, DrawType, DrawItems(diLinkDOV));
}

void TSceneDrawings::Road3DLoadPlnLink(TStream& S) {
    LoadOrEmpty(*FPlnLinkList, S);
}
void TSceneDrawings::Road3DLoadDov(TStream& S) {
    LoadOrEmpty(*FRDDovList, S);
}
void TSceneDrawings::Road3DLoadPlan(TStream& S) {
    LoadOrEmpty(*FRDPlanFile, S);
}

bool TSceneDrawings::PointSize() const {
    return FDoc.Option().PointSize;
}
bool TSceneDrawings::PlotSurface() const {
    return FDoc.Option().PlotSurface;
}
bool TSceneDrawings::PlotPoint() const {
    return FDoc.Option().PlotPoint;
}
bool TSceneDrawings::PlotShape() const {
    return FDoc.Option().PlotShape;
}
bool TSceneDrawings::PlotContour() const {
    return FDoc.Option().PlotContour;
}
std::int32_t TSceneDrawings::DovColor() const {
    return FDoc.Option().DovColor;
}
TACOperation TSceneDrawings::ACOperation() const {
    return FDoc.ACOperation();
}

TDataFileCtl* TSceneDrawings::GetProjectFileDataCtl(const std::string& FileName) {
    // The host's project files, as the routes find theirs.
    if (const TRDRouteServices* s = FDoc.RouteServices(); s && s->ProjectFiles)
        return s->ProjectFiles->GetProjectFileDataCtl(FileName);
    return kel::GetProjectFileDataCtl(FileName);
}

void TSceneDrawings::MakeInnerListPolygon(TPolylineList& C, const TPolylineList* Outline) {
    if (RouteInnerPolygons) {
        TPolylineList routes;
        RouteInnerPolygons(routes);
        AddPolygons(C, routes);
    } else if (const TRDRouteList* list = FDoc.RouteList()) {
        for (int i = 0; i < list->Count(); ++i) {
            const TRDRoute& r = *list->Items(i);
            for (const TPolylineList* a : {&r.NoriAreas, &r.RomenAreas, &r.TnlAreaS, &r.NoseBlkAreas})
                AddPolygons(C, *a);
        }
    }
    AddPolygons(C, FRDPlanFile->FClipInnerList);
    AddPolygons(C, FPlnLinkOuter);
    if (Outline)
        AddPolygons(C, *Outline);
}

namespace {

std::string UpperName(const TRDRoute& R) {
    const TDataFileCtl* d = R.DataFileCtl();
    std::string n = d && d->lpName ? Utf16ToUtf8(d->lpName) : std::string();
    for (char& c : n)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return n;
}

std::string Upper(std::string n) {
    for (char& c : n)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return n;
}

TOrvODNNRData* RouteModel(const TRDRoute& R) {
    const TRDRouteServices* sv = R.Services();
    auto* readers = sv ? dynamic_cast<TOdnDataReaders*>(sv->Readers) : nullptr;
    return readers ? readers->Model(R) : nullptr;
}

bool PlanBounds(const TMakePolyline& P, double (&b)[4]) {
    if (P.Count() == 0)
        return false;
    b[0] = b[2] = P[0].dX;
    b[1] = b[3] = P[0].dY;
    for (const TPointX& p : P.Points()) {
        b[0] = std::min(b[0], p.dX);
        b[1] = std::min(b[1], p.dY);
        b[2] = std::max(b[2], p.dX);
        b[3] = std::max(b[3], p.dY);
    }
    return true;
}

// Every piece where a band of A overlaps a band of B.
void IntersectBands(const TPolylineList& A, const TPolylineList& B, TPolylineList& Out) {
    for (int i = 0; i < A.Count(); ++i) {
        double ra[4];
        if (A.Items(i).Count() < 3 || !PlanBounds(A.Items(i), ra))
            continue;
        for (int k = 0; k < B.Count(); ++k) {
            double rb[4];
            if (B.Items(k).Count() < 3 || !PlanBounds(B.Items(k), rb))
                continue;
            if (ra[2] < rb[0] || rb[2] < ra[0] || ra[3] < rb[1] || rb[3] < ra[1])
                continue;
            TCKelClip clip(true);
            clip.ClipType = ctIntersection;
            // Plan areas: their corners are all the pieces need.
            clip.KeepCollinear = false;
            clip.AddPoly(A.Items(i));
            clip.AddClip(B.Items(k));
            TPolylineList pieces;
            if (clip.Execute(pieces))
                Out.AddLines(&pieces);
        }
    }
}

} // namespace

// Where the slope bands of two routes that name each other in their
// earthwork models' slope intersection zones overlap; each pair of routes
// once.
void TSceneDrawings::MakeInterArea(TPolylineList& I) {
    const TRDRouteList* list = FDoc.RouteList();
    if (!list)
        return;
    std::set<std::string> keys;
    for (int i = 0; i < list->Count(); ++i) {
        const TRDRoute* ri = list->Items(i);
        TOrvODNNRData* m = ri ? RouteModel(*ri) : nullptr;
        if (!m)
            continue;
        const std::string ni = UpperName(*ri);
        for (int j = 0; j < 2; ++j) {
            TAOPtnNrInterList& inter = m->Items(j).NrInter();
            for (int e = 0; e < inter.Count(); ++e) {
                const std::string want = Upper(inter.GetItems(e).FileName());
                int k = -1;
                for (int q = 0; q < list->Count() && k < 0; ++q)
                    if (list->Items(q) && UpperName(*list->Items(q)) == want)
                        k = q;
                if (k < 0 || k == i)
                    continue;
                const std::string nk = UpperName(*list->Items(k));
                if (!keys.insert(ni + "\n" + nk).second)
                    continue;
                if (!keys.insert(nk + "\n" + ni).second)
                    continue;
                IntersectBands(list->Items(k)->NoriInterLine, ri->NoriInterLine, I);
            }
        }
    }
}
void TSceneDrawings::MakeNoriEdgeList(TPolylineList& E, const TPolylineList& W) {
    const TRDRouteList* list = FDoc.RouteList();
    if (!list)
        return;
    for (int r = 0; r < list->Count(); ++r) {
        const TRDRoute* route = list->Items(r);
        if (!route)
            continue;
        // The road surfaces and slopes of the other routes, with the work
        // areas, as one area.
        TCKelClip areas(true);
        areas.ClipType = ctUnion;
        for (int o = 0; o < list->Count(); ++o) {
            const TRDRoute* other = list->Items(o);
            if (o == r || !other)
                continue;
            for (const TPolylineList* l : {&other->RomenAreas, &other->NoriAreas})
                for (int i = 0; i < l->Count(); ++i)
                    if (l->Items(i).Count() > 2)
                        areas.AddPoly(l->Items(i));
        }
        for (int i = 0; i < W.Count(); ++i)
            if (W.Items(i).Count() > 2)
                areas.AddClip(W.Items(i));
        TPolylineList U;
        if (areas.PolyCount() > 0 || areas.ClipCount() > 0) {
            if (areas.PolyCount() == 0) {
                // Only work areas: they are the area.
                for (int i = 0; i < W.Count(); ++i)
                    if (W.Items(i).Count() > 2)
                        U.Insert(U.Count(), W.Items(i));
            } else {
                areas.Execute(U);
            }
        }
        const TPolylineList& edges = route->NoriEdge3;
        for (int e = 0; e < edges.Count(); ++e) {
            const TMakePolyline& edge = edges.Items(e);
            if (U.Count() == 0) {
                E.Insert(E.Count(), edge);
                continue;
            }
            TCKelClip cut = TCKelClip::CreatePoly(true);
            cut.ClipType = ctDifference;
            cut.CalcZFill = czPoly;
            cut.AddPoly(edge);
            cut.AddClip(U);
            TPolylineList pieces;
            if (!cut.Execute(pieces))
                continue;
            // An edge the areas leave whole is kept as it is; a piece with as
            // many points as the edge may still be shortened.
            if (pieces.Count() == 1 && SamePlanPoints(pieces.Items(0), edge)) {
                E.Insert(E.Count(), edge);
                continue;
            }
            E.AddLines(&pieces);
        }
    }
}
void TSceneDrawings::AddRouteNoriEdges3(TPolylineList& E) {
    if (const TRDRouteList* list = FDoc.RouteList())
        for (int i = 0; i < list->Count(); ++i)
            AddPolygons(E, list->Items(i)->NoriEdge3);
}

void TSceneDrawings::AddBareRoadEdges(TPolylineList& E, const TPolylineList& Cut) {
    const TRDRouteList* list = FDoc.RouteList();
    if (!list)
        return;
    // The road goes on into a tunnel at its portals: no face closes them.
    std::vector<const TPolylineList*> tunnels;
    for (int i = 0; i < list->Count(); ++i)
        tunnels.push_back(&list->Items(i)->TunnelRoadAreas);
    for (int i = 0; i < list->Count(); ++i)
        rdpoly::BareOutlineSides(list->Items(i)->PavedOutlines, Cut, tunnels, E);
}

const TRDMST* TSceneDrawings::RoadMaster() const {
    return FDoc.RDMST();
}
std::string TSceneDrawings::PlnFileName() const {
    return FDoc.PlnFileName();
}

void TSceneDrawings::Make3DNorimen(TRDPlanFile& Plan, const TPolylineList* ARvinPolygon) {
    if (!BuildPlanSlopes)
        throw EKelError("Make3DNorimen");
    BuildPlanSlopes(Plan, ARvinPolygon);
}

std::string TSceneDrawings::SxfLayerLineName(std::int32_t SetIdx, std::int32_t Kind) {
    const TRDMST* m = FDoc.RDMST();
    if (!m || SetIdx < 0 || SetIdx >= m->LayerList().Count())
        return std::string();
    const TCSXFSetLAYERS& set = m->LayerList().GetItems(SetIdx);
    return set.ValidIndex(Kind) ? FromAnsi(set.GetLineName(Kind)) : std::string();
}

std::int32_t TSceneDrawings::SxfLayerSetCount() const {
    const TRDMST* m = FDoc.RDMST();
    return m ? m->LayerList().Count() : 0;
}

} // namespace kel
