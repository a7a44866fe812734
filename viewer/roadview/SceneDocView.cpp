#include "viewer/roadview/SceneDocView.h"

#include "viewer/scene/RoadModels.h"
#include "viewer/scene/TeskAPE.h"

#include <GL/gl.h>

namespace kel {

namespace {

TRDModelKind KindOf(TLightClass c) {
    switch (c) {
    case TLightClass::WhiteLine:
        return TRDModelKind::WhiteLine;
    case TLightClass::Romen:
        return TRDModelKind::Romen;
    case TLightClass::Nori:
        return TRDModelKind::Nori;
    case TLightClass::Gen:
        return TRDModelKind::Gen;
    case TLightClass::Barrier:
        return TRDModelKind::Barrier;
    case TLightClass::Guard:
        return TRDModelKind::Guard;
    case TLightClass::Brd:
        return TRDModelKind::Brd;
    case TLightClass::Tnl:
        return TRDModelKind::Tnl;
    case TLightClass::Box:
        return TRDModelKind::Box;
    case TLightClass::OfkPitch:
        return TRDModelKind::OfkPitch;
    default:
        return TRDModelKind::Plain;
    }
}

} // namespace

void OpenSceneFile(TTeskAPE& Doc, const std::string& FileName, TSceneExtent& Extent) {
    // Platforms of a scene file are drawn as read, never rebuilt.
    Doc.PFormList().IsViewerMode = true;
    Doc.Road3DLoadFromFile(FileName);
    TRDRouteList* routes = Doc.RouteList();
    routes->SetIsViewerMode(true);
    routes->ResetDrawArea();
    Doc.SetDrawArea();
    const auto& nf = routes->TinNearfar();
    Extent.Enlarge(routes->ShapeRect(), nf[0], nf[1]);
}

void RecreateSceneObjects(TTeskAPE& Doc, const TPointX& Origin, bool Rebuild, TDrawType DrawType) {
    if (Rebuild)
        Doc.Road3DInitOrgPoint(Origin);
    Doc.RouteList()->RecreateObj(Rebuild, DrawType);
    Doc.Drawings().RecreateObj(Rebuild, DrawType);
    if (ISceneGenkyo* g = Doc.Genkyo())
        g->RecreateObj(Rebuild, DrawType);
    Doc.PFormList().RecreateObj(Rebuild, false, DrawType);
}

namespace {

// The list identifiers of a drawing item, in a fixed order.
std::array<std::int32_t*, 6> DovLists(TRDDOVData& D) {
    return {&D.FGLList_TRANS, &D.FGLList_LKDOV, &D.FGLList_SURFACE,
            &D.FGLList_SHAPE, &D.FGLList_POINT, &D.FGLList_CONTOUR};
}

// A drawing item's list of a property (0: none).
std::int32_t DovListByName(const TRDDOVData& D, const std::string& Prop, bool Link) {
    if (Link)
        return Prop == "GLList_LKAPT" ? D.FGLList_LKDOV : 0;
    if (Prop == "GLList_SURFACE")
        return D.FGLList_SURFACE;
    if (Prop == "GLList_POINT")
        return D.FGLList_POINT;
    if (Prop == "GLList_SHAPE")
        return D.FGLList_SHAPE;
    if (Prop == "GLList_CONTOUR")
        return D.FGLList_CONTOUR;
    if (Prop == "GLList_TRANS")
        return D.FGLList_TRANS;
    return 0;
}

} // namespace

void CallSceneLists(const TTeskAPE& Doc, const std::string& Prop) {
    const TRDRouteList* routes = Doc.RouteList();
    for (int i = 0; i < routes->Count(); ++i)
        if (const std::int32_t id = routes->Items(i)->GLListByName(Prop)) {
            // A pick names a route's objects by the route's position (the
            // name is ignored outside the selection mode).
            glLoadName(static_cast<GLuint>(i));
            glCallList(static_cast<GLuint>(id));
        }
    // The existing ground names itself (in its lists).
    if (ISceneGenkyo* g = Doc.Genkyo(); g && Prop == "GLList_GENKYO")
        for (const std::int32_t id : g->GLLists())
            if (id != 0)
                glCallList(static_cast<GLuint>(id));
    // Every platform carries the one platform name (in its lists).
    const TRDPFormList& pf = Doc.PFormList();
    if (Prop == "GLList_PFORM" || Prop == "GLList_PFORM_EDGE")
        for (int i = 0; i < pf.Count(); ++i) {
            const TPFromData& p = pf.GetItems(i);
            if (const std::int32_t id = Prop == "GLList_PFORM" ? p.GLList_PFORM() : p.GLList_PFORM_EDGE())
                glCallList(static_cast<GLuint>(id));
        }
    // Placed and plan-linked drawings are named apart from the routes (a
    // pick on them is no route's).
    TTeskAPE& doc = const_cast<TTeskAPE&>(Doc);
    for (TRDDOVList* l : {&doc.RDDovList(), &doc.PlnLinkList()})
        for (std::int32_t i = 0; i < l->Count(); ++i)
            if (const std::int32_t id = DovListByName(l->GetItems(i), Prop, l == &doc.PlnLinkList())) {
                glLoadName(0x10000000u | static_cast<GLuint>(i));
                glCallList(static_cast<GLuint>(id));
            }
}

bool SceneClassLighting(TLightClass Class) {
    // Signs are drawn unlit: their boards show the texture as it is.
    if (Class == TLightClass::Sign)
        return false;
    return GetLightingOf(KindOf(Class));
}

void SceneFrameSwitches(const TTeskAPE& Doc, TFrameSwitches& s, std::uint32_t& BackColor) {
    const TAPEOPTION& o = Doc.Option();
    s.DrawType = Doc.DrawType();
    s.PlotRomen = o.PlotRomen;
    s.PlotWLine = o.PlotWLine;
    s.PlotNori = o.PlotNori;
    s.PlotGen = o.PlotGen;
    s.PlotOfkPitch = o.PlotOfkPitch;
    s.PlotRamp = o.PlotRamp;
    s.PlotBarrier = o.PlotBarrier;
    s.PlotGuard = o.PlotGuard;
    s.PlotSecchi = o.PlotSecchi;
    s.PlotSign = o.PlotSign;
    s.PlotBrd = o.PlotBrd;
    s.PlotTnl = o.PlotTnl;
    s.PlotBox = o.PlotBox;
    s.PlotSurface = o.PlotSurface;
    s.PlotPoint = o.PlotPoint;
    s.PlotShape = o.PlotShape;
    s.PlotContour = o.PlotContour;
    s.HasDrawings = Doc.HasDov();
    s.HasPlanLinks = const_cast<TTeskAPE&>(Doc).PlnLinkList().Count() > 0;
    BackColor = static_cast<std::uint32_t>(o.BackColor) & 0xFFFFFF;
}

void TOffscreenSceneLists::Build(TTeskAPE& Doc, TDrawType DrawType, double LWFactor) {
    TRDRouteList* routes = Doc.RouteList();
    for (int i = 0; i < routes->Count(); ++i) {
        TRDRoute* r = routes->Items(i);
        if (r->IsRvinData() || !r->GLPanel())
            continue;
        // Set aside first, so that a failure below still finds them.
        FSaved.emplace_back(r, r->TakeGLLists());
        r->MakeGLObject(DrawType, LWFactor);
    }
    for (TRDDOVList* l : {&Doc.RDDovList(), &Doc.PlnLinkList()})
        for (std::int32_t i = 0; i < l->Count(); ++i) {
            TRDDOVData& d = l->GetItems(i);
            if (!d.FGLPanel)
                continue;
            std::array<std::int32_t, 6> ids{};
            const auto lists = DovLists(d);
            for (std::size_t k = 0; k < lists.size(); ++k) {
                ids[k] = *lists[k];
                *lists[k] = 0;
            }
            FSavedDov.emplace_back(&d, ids);
            d.MakeGLObject(DrawType);
        }
    if (ISceneGenkyo* g = Doc.Genkyo()) {
        FSavedGenkyo = g->TakeGLLists();
        FGenkyoTaken = true;
        g->RecreateObj(false, DrawType);
    }
    TRDPFormList& pf = Doc.PFormList();
    for (int i = 0; i < pf.Count(); ++i) {
        TPFromData& p = pf.GetItems(i);
        if (!p.GLPanel())
            continue;
        FSavedPForm.emplace_back(&p, p.TakeGLLists());
        p.MakeGLObject(DrawType);
    }
}

void TOffscreenSceneLists::Free(TTeskAPE& Doc) {
    const TRDRouteList* routes = Doc.RouteList();
    for (auto& [r, lists] : FSaved) {
        // Only routes still in the scene; a route dropped meanwhile took its lists along.
        bool present = false;
        for (int i = 0; i < routes->Count() && !present; ++i)
            present = routes->Items(i) == r;
        if (!present)
            continue;
        r->FreeGLLists(); // in the current (off-screen) context
        r->PutGLLists(lists);
    }
    FSaved.clear();
    for (auto& [d, ids] : FSavedDov) {
        bool present = false;
        for (const TRDDOVList* l : {&Doc.RDDovList(), &Doc.PlnLinkList()})
            for (std::int32_t i = 0; i < l->Count() && !present; ++i)
                present = &l->GetItems(i) == d;
        if (!present)
            continue;
        d->FreeGLLists();
        const auto lists = DovLists(*d);
        for (std::size_t k = 0; k < lists.size(); ++k)
            *lists[k] = ids[k];
    }
    FSavedDov.clear();
    if (ISceneGenkyo* g = Doc.Genkyo(); g && FGenkyoTaken)
        g->PutGLLists(FSavedGenkyo);
    FSavedGenkyo.clear();
    FGenkyoTaken = false;
    TRDPFormList& pf = Doc.PFormList();
    for (auto& [p, ids] : FSavedPForm) {
        bool present = false;
        for (int i = 0; i < pf.Count() && !present; ++i)
            present = &pf.GetItems(i) == p;
        if (!present)
            continue;
        p->FreeGLLists();
        p->PutGLLists(ids);
    }
    FSavedPForm.clear();
}

} // namespace kel
