/*
 * Turns the slope data of a plan file into coloured face models held by a TRDPlanFile.
 * MakePlanSlopes loads the plan, gives each data entry one model per side through
 * AddPlanSlopeLayer, and gathers the merge-ground entries into a single dummy-ground model. Both
 * paths get their triangles from FaceTriangles and send outlines through AddOutline, which also
 * fills the shared Plan.FClipInnerList. InstallPlanSlopes ties the work to the document as a
 * callback of its drawings.
 */
#include "viewer/scene/PlanSlopeStep.h"

#include "engine/drawing/PolylineList.h"
#include "engine/tin/FaceLoops.h"
#include "platform/sys/KelError.h"
#include "viewer/roadmodel/RDPlanFile.h"
#include "viewer/scene/RDCacheData.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/SceneDrawings.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/slopegen/EarthLayers.h"
#include "viewer/slopegen/SlopePlan.h"
#include "viewer/tinclip/KelClipMeshTin.h"

#include <memory>
#include <vector>

namespace kel {

namespace {

TM3DPoint P3(const TPointX& p) {
    return M3DPoint(p.dX, p.dY, p.dZ);
}

void AddTriangles(TKel3DModel& M, const TPolylineList& Tri, std::int32_t Colour) {
    for (int i = 0; i < Tri.Count(); ++i) {
        const TMakePolyline& t = Tri.Items(i);
        if (t.Count() < 3)
            continue;
        M.AddFace(std::vector<TM3DPoint>{P3(t[0]), P3(t[1]), P3(t[2])}, Colour, -1);
    }
}

// The triangles of the enabled active loops of every face of a face list.
void FaceTriangles(const TaoStdFaceList& Faces, TPolylineList& Tri) {
    // AddDummyGround calls this repeatedly with one list to gather several areas, so triangles
    // must be added to Tri, not replace its contents.
    for (int f = 0; f < Faces.Count(); ++f) {
        const TaoVertexListList& loops = Faces.Items(f).ClipData();
        for (int k = 0; k < loops.Count(); ++k)
            if (loops.Items(k).IsEnabled)
                loops.Items(k).ToPolyLineTriangle(Tri, false);
    }
}

// The colour of the rule for layer L of side mk (with an earth line's
// faces, or none), setting the model's attribute as it goes.
std::int32_t RuleColour(TRDPlanFile& Plan, TKel3DModel& M, int mk, const TaoStdEarthData& L,
                        const TaoStdEarthList& Owner, const TaoStdFaceList* Line) {
    TModelAttr_Rec* a = M.CurAttr();
    // Starts from the owner's FMk; an earth line replaces it below, except for nkHogo and nkKdn
    // layers.
    a->NrKdnType = static_cast<std::int32_t>(L.FNrKdnType);
    a->EarthType = Owner.FMk;
    TPlanFaceKind k;
    k.NrKdnType = L.FNrKdnType;
    k.NrKdnNum = L.FNrKdnNum;
    if (Line && L.FNrKdnType != nkHogo && L.FNrKdnType != nkKdn) {
        k.HasEarthLine = true;
        k.EarthType = static_cast<std::int32_t>(Line->KoubaiToEarthType());
        a->EarthType = k.EarthType;
        // Type 2 gets no wall test. The wall limit comes from the side of the face's own earth
        // type, 0 or 1, while the colour below is looked up by mk.
        if (k.EarthType != 2)
            k.IsWall = Line->IsKoubaiToType(Plan.FSides[k.EarthType ? 1 : 0].WallFact, 25) == 1;
    }
    return PlanFaceColor(Plan.FSides, mk, k);
}

void AddOutline(TRDPlanFile& Plan, TKel3DModel& M, TaoStdEarthData& L, std::int32_t Colour) {
    TPolylineList outer;
    L.EarthFace().GetOuter(outer, false);
    Plan.FClipInnerList.AddLines(&outer);
    for (int i = 0; i < outer.Count(); ++i) {
        const TMakePolyline& p = outer.Items(i);
        // The closing point below reads p[0], so an empty outline has to be skipped.
        if (p.Count() == 0)
            continue;
        const TPolyHandle h = M.AddPolyline(Colour, 0, 1);
        for (int k = 0; k < p.Count(); ++k)
            M.AddPolyPoint(h, P3(p[k]));
        // Repeating the first point closes the line: four corners give five points.
        M.AddPolyPoint(h, P3(p[0]));
    }
}

void AddDummyGround(TRDPlanFile& Plan, TKel3DModel& M, TaoStdEarthData& L, const TPolylineList& Inner) {
    // Comes before the triangle test, so a layer without triangles still contributes its outline.
    AddOutline(Plan, M, L, 13);
    TPolylineList tri;
    TaoStdEarthArea& area = L.EarthFace();
    for (int i = 0; i < area.Count(); ++i)
        FaceTriangles(area.Items(i).Face(), tri);
    if (tri.Count() == 0)
        return;
    TPolylineList polys;
    polys.Assign(Inner);
    // Works on a copy because Inner is shared by all layers. Polygons clearly below zero are
    // reversed so that the clipper gets one direction; values within 1e-8 of zero stay as they
    // are.
    for (int i = 0; i < polys.Count(); ++i)
        if (polys[i].MensekiRaw() < -1e-8)
            polys[i].Reverse();
    TCMClip2DPolyTin clip(true);
    clip.FIsClipOut = false;
    clip.FIsDivTri = true;
    clip.FChkInValid = true;
    clip.Calc(tri, polys, true);
    for (int i = 0; i < clip.FTinList.Count(); ++i) {
        const TMakePolyline& p = clip.FTinList.Items(i);
        std::vector<TM3DPoint> pts;
        for (int k = 0; k < p.Count(); ++k)
            pts.push_back(P3(p[k]));
        // A clipped piece may have more than three points and is added whole as one face.
        if (pts.size() >= 3)
            M.AddFace(pts, 13, -1);
    }
}

} // namespace

void AddPlanSlopeLayer(TRDPlanFile& Plan, TKel3DModel& M, int mk, TaoStdEarthData& L) {
    const TaoStdEarthList& owner = *L.Owner();
    TaoStdEarthArea& area = L.EarthFace();
    for (int i = 0; i < area.Count(); ++i) {
        const TaoStdFaceList& faces = area.Items(i).Face();
        TPolylineList tri;
        FaceTriangles(faces, tri);
        // RuleColour is evaluated as an argument, so the model's attribute is set before the first
        // face is added.
        if (tri.Count() > 0)
            AddTriangles(M, tri, RuleColour(Plan, M, mk, L, owner, &faces));
    }
    // Without an earth line the rule uses the layer's own kind and puts the attribute's EarthType
    // back to the owner's FMk, instead of leaving the last face list's type in place.
    AddOutline(Plan, M, L, RuleColour(Plan, M, mk, L, owner, nullptr));
    for (int i = 0; i < area.Count(); ++i) {
        TPolylineList tri;
        FaceTriangles(area.Items(i).AttachFace(), tri);
        AddTriangles(M, tri, 12);
    }
}

void MakePlanSlopes(TRDPlanFile& Plan, const TPolylineList* ARvinPolygon, const TPlanSlopeSource& Src) {
    Plan.FixColors();
    TOrv3DNorimenFile plan;
    std::vector<TOrvODNnorimenData*> list;
    TPolylineList inner;
    // A failed load throws before a model is added; by then only the colours have been fixed.
    if (!plan.LoadFromFile(Src.PlnFileName))
        throw EKelError(plan.LastError());
    plan.MakeClipInnerList(inner);
    Plan.FClipInnerList.AddLines(&inner);
    // The same list later receives the areas that cut the dummy ground, so the plan's clip areas
    // must not remain in it.
    inner.Clear();
    plan.MakeNorimenList(list, Src.Caches, kPlanLines | kPlanStructs);
    for (TOrvODNnorimenData* d : list)
        for (int mk = 0; mk < 2; ++mk) {
            std::unique_ptr<TKel3DModel> m = Plan.NewModel();
            // The reference stays valid after the move below, because only ownership of the model
            // passes to Plan. Three entries give three models in each list, even where a side has
            // no layers.
            TKel3DModel& model = *m;
            (mk == 0 ? Plan.FNoriModel_Mori : Plan.FNoriModel_Kiri).push_back(std::move(m));
            TaoStdEarthList& earth = d->GetEarthList(mk);
            for (int i = 0; i < earth.Count(); ++i)
                AddPlanSlopeLayer(Plan, model, mk, earth.Items(i));
            model.AttrClear();
        }
    plan.MakeNorimenList(list, Src.Caches, kPlanMergeGrd);
    // Without merge-ground entries, neither the inner areas are requested nor a ground model is
    // made.
    if (!list.empty()) {
        if (Src.InnerPolygons)
            Src.InnerPolygons(inner, ARvinPolygon);
        std::unique_ptr<TKel3DModel> m = Plan.NewModel();
        TKel3DModel& model = *m;
        Plan.FDmyGrdModel.push_back(std::move(m));
        for (TOrvODNnorimenData* d : list)
            for (int mk = 0; mk < 2; ++mk) {
                TaoStdEarthList& earth = d->GetEarthList(mk);
                for (int i = 0; i < earth.Count(); ++i)
                    AddDummyGround(Plan, model, earth.Items(i), inner);
            }
        model.AttrClear();
    }
    // Empties the whole list, the plan's clip areas included; the finished models stay.
    if (!Plan.FPlotNori)
        Plan.FClipInnerList.Clear();
}

void InstallPlanSlopes(TTeskAPE& Doc) {
    TTeskAPE* doc = &Doc;
    Doc.Drawings().BuildPlanSlopes = [doc](TRDPlanFile& Plan, const TPolylineList* ARvinPolygon) {
        // Filled at each call, so a plan file or cache list changed after installation is picked
        // up.
        TPlanSlopeSource src;
        src.PlnFileName = doc->PlnFileName();
        src.Caches = doc->RouteList() ? doc->RouteList()->CacheList() : nullptr;
        src.InnerPolygons = [doc](TPolylineList& C, const TPolylineList* Outline) {
            doc->Drawings().MakeInnerListPolygon(C, Outline);
        };
        MakePlanSlopes(Plan, ARvinPolygon, src);
    };
}

} // namespace kel
