/*
 * Turns the bridge, tunnel, box culvert and clearance data of a route into solids and a wireframe,
 * with one step per kind of structure. A step sets the model attributes, fills a route data
 * object, has a list of 3D items computed at the stations, writes their sections as bodies and
 * then draws lines from the same lists. Solids and lines share those lists, so AddSectionBody has
 * to hand them back unchanged. Items carry their own error flags and drop out one by one, while a
 * step whose route data can't be filled returns before it adds bodies or lines.
 */
#include "viewer/scene/StructureSteps.h"

#include "core/base/ScopedSetter.h"
#include "engine/drawing/PolylineList.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkData.h"
#include "engine/tin/SurfaceList.h"
#include "platform/sys/Codec.h"
#include "viewer/railmodel/AcisSection.h"
#include "viewer/roadmodel/RDDOVList.h"
#include "viewer/roadmodel/RoadModelServices.h"
#include "viewer/scene/RDCacheData.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/RoadModels.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/structures/CesData.h"
#include "viewer/structures/ClmDataReaders.h"
#include "viewer/structures/ClmEnvelope.h"
#include "viewer/structures/ClmRoute.h"
#include "viewer/structures/Cst3D.h"
#include "viewer/structures/CstBoxCalc.h"
#include "viewer/structures/CstBoxModel.h"
#include "viewer/structures/CstBrdModel.h"
#include "viewer/structures/CstRoute.h"
#include "viewer/structures/CstTnlModel.h"
#include "viewer/structures/CstTunnel.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace kel {

namespace {

constexpr std::int32_t kBlack = 0x000000;

// NBits, MBits and KBits pack item numbers into separate four-bit fields of a body attribute,
// leaving the low byte for the kind of part. Only the low four bits of the number survive: n = 3
// gives 0x30000, n = 16 gives 0.
std::int32_t NBits(int n) {
    return (n << 16) & 0xF0000;
}
// Bits 12 to 15, so m = 2 gives 0x2000.
std::int32_t MBits(int m) {
    return (m << 12) & 0xF000;
}
// Bits 8 to 11, so k = 3 gives 0x300.
std::int32_t KBits(int k) {
    return (k << 8) & 0xF00;
}

// The text is cut at 127 bytes, not characters, and the Japanese part names take several bytes per
// character. The arguments pass through a C variadic call, so they must be plain numbers or
// pointers that match the format.
template <class... A> std::string Fmt(const char* f, A... a) {
    char buf[128];
    std::snprintf(buf, sizeof buf, f, a...);
    return buf;
}

// Sets the model attributes of a step; they are cleared again when the
// answer goes (also on failure).
auto StepAttr(TKel3DModel& Model, TRDRoute& Route, int Mode, int Kind) {
    TModelAttr_Rec* a = Model.CurAttr();
    a->Mode = Mode;
    a->Kind = Kind;
    const TRDRouteList* L = Route.ParentList();
    // The ID is the route's position in its parent list; a route without a list gets 0, the same
    // as the first route of a list.
    a->ID = L ? L->IndexOf(&Route) : 0;
    // The guard refers to Model and clears the attributes when it is destroyed. A caller must keep
    // it in a named variable for the whole step; a discarded result would clear them at once.
    return TScopeRestore([&Model] { Model.AttrClear(); });
}

std::int32_t StepColor(const TRDRoute& Route, int Index) {
    return GetRouteColor(Route.RDMST(), Route.ColorIdx(), Index);
}

void AddModelPolyline(TKel3DModel& Model, const TMakePolyline& P, std::int32_t Color) {
    const TPolyHandle h = Model.AddPolyline(Color, 0, 1);
    for (int i = 0; i < P.Count(); ++i)
        Model.AddPolyPoint(h, M3DPoint(P[i].dX, P[i].dY, P[i].dZ));
}

// With All false just the two end sections are drawn; a list with a single section gets one
// outline, because that index is both first and last.
void AddSectionOutlines(TKel3DModel& Model, const TPolylineList& L, bool All, std::int32_t Color) {
    const int n = L.Count();
    if (n == 0)
        return;
    for (int i = 0; i < n; ++i)
        if (All || i == 0 || i == n - 1)
            AddModelPolyline(Model, L[i], Color);
}

// Joins the points of equal index across the sections, so the sections have to list their points
// in the same order for the lines to run along the structure.
void AddLongitudinalLines(TKel3DModel& Model, const TPolylineList& L, std::int32_t Color) {
    if (L.Count() == 0 || L[0].Count() == 0)
        return;
    // The first section sets the number of lines, one fewer than its points: five points give four
    // lines. In a ring closed by repeating its first point, the omitted line would coincide with
    // the first one. A section too short for index p is passed over and the line runs on to the
    // next one that has it.
    for (int p = 0; p + 1 < L[0].Count(); ++p) {
        const TPolyHandle h = Model.AddPolyline(Color, 0, 1);
        for (int i = 0; i < L.Count(); ++i)
            if (p < L[i].Count())
                Model.AddPolyPoint(h, M3DPoint(L[i][p].dX, L[i][p].dY, L[i][p].dZ));
    }
}

// Draws the edges between the two outlines of a pier part, pairing points by index and leaving out
// the last point of A, as the longitudinal lines do.
void AddPierLinks(TKel3DModel& Model, const TMakePolyline& A, const TMakePolyline& B, std::int32_t Color) {
    for (int p = 0; p + 1 < A.Count() && p < B.Count(); ++p) {
        const TPolyHandle h = Model.AddPolyline(Color, 0, 1);
        Model.AddPolyPoint(h, M3DPoint(A[p].dX, A[p].dY, A[p].dZ));
        Model.AddPolyPoint(h, M3DPoint(B[p].dX, B[p].dY, B[p].dZ));
    }
}

} // namespace

std::int32_t GetRouteColor(const TRDMST* Master, int SetIndex, int Index) {
    // The upper bound protects the read of the colour array below. The 0 returned on failure is
    // also the value of black, so callers can't tell a missing set from a black entry.
    if (!Master || Master->ColorList().Count() == 0 || Index < 0 || Index >= 100)
        return 0;
    if (SetIndex < 0 || SetIndex >= Master->ColorList().Count())
        SetIndex = 0;
    const TRDCrolor* c = Master->ColorList().GetItem(SetIndex);
    return c ? c->Color[static_cast<std::size_t>(Index)] : 0;
}

// The result holds plain pointers into the mesh lists of the items and owns nothing, so List and
// its meshes must outlive it.
std::vector<TDwaDelaunay*> DovGroundMeshes(TRDDOVList& List) {
    std::vector<TDwaDelaunay*> out;
    for (int i = 0; i < List.Count(); ++i) {
        const TDwaDelaunayList* meshes = List.GetItems(i).GetMeshList_LoadFromLux(List.FServices);
        if (!meshes)
            continue;
        for (int k = 0; k < meshes->Count(); ++k)
            out.push_back(&meshes->GetItems(k));
    }
    return out;
}

TCESData* RouteStructureData(const TRDRoute& Route) {
    const TRDRouteServices* sv = Route.Services();
    TClmDataReaders* clm = FindDesignDataReaders<TClmDataReaders>(sv ? sv->Readers : nullptr);
    return clm ? clm->CesData(Route) : nullptr;
}

// Uses the same reader object as RouteStructureData; only the data set asked of it differs.
TCLMData* RouteClearanceData(const TRDRoute& Route) {
    const TRDRouteServices* sv = Route.Services();
    TClmDataReaders* clm = FindDesignDataReaders<TClmDataReaders>(sv ? sv->Readers : nullptr);
    return clm ? clm->Data(Route) : nullptr;
}

bool InitCLMRouteData(TRDRoute& Route, TCLMRouteData& Data) {
    // Cleared before any test, so a failed call can't leave values of an earlier route behind.
    Data.Clear();
    const TDataFileCtl* file = Route.DataFileCtl();
    TCLMData* clm = RouteClearanceData(Route);
    if (!file || !file->lpName || !Route.Syu() || Route.Jsf().BlockCount() < 1 ||
        Route.Ofk().BlockCount() < 1 || Route.JsfIdx() < 0 || Route.OfkIdx() < 0 || !clm)
        return false;
    // The cache is optional here: without one the data is still filled, with a slope flag of 0.
    TTeskRDCacheData* cache = Route.GetCacheData();
    Data.Init(Utf16ToUtf8(file->lpName), Route.Syu(), &Route.Jsf(), &Route.Ofk(), clm, cache, Route.JsfIdx(),
              Route.OfkIdx(), cache ? cache->NorimenFlg() : 0);
    return true;
}

// Needs the same route blocks as the clearance variant but structure data instead of clearance
// data, and also hands over the rail, the JBD data, the cache and a section callback.
bool InitCSTRouteData(TRDRoute& Route, TCSTRouteData& Data) {
    Data.Clear();
    const TDataFileCtl* file = Route.DataFileCtl();
    TCESData* ces = RouteStructureData(Route);
    if (!file || !file->lpName || !Route.Syu() || Route.Jsf().BlockCount() < 1 ||
        Route.Ofk().BlockCount() < 1 || !ces || Route.JsfIdx() < 0 || Route.OfkIdx() < 0)
        return false;
    // The slope model kind follows the route's operation mode through its cache.
    TTeskRDCacheData* cache = Route.GetCacheData();
    Data.Init(Utf16ToUtf8(file->lpName), Route.Syu(), &Route.Jsf(), &Route.Ofk(), Route.Rail(), ces,
              Route.JsfIdx(), Route.OfkIdx(), Route.RailIdx(), true, cache ? cache->NorimenFlg() : 0);
    Data.SetJbdData(&Route.JBD());
    Data.SetCacheData(cache);
    TRDRoute* r = &Route;
    // The callback keeps a bare pointer to the route, so Data must not be used after the route is
    // gone.
    Data.SetCalcNrKdnPoly(
        [r](double ASta, TMakePolyline& APoly) { return r->CalcNrKdnPolyProc(ASta, APoly); });
    return true;
}

// Writes one solid from consecutive cross-sections, in the fixed order of opening the body, naming
// it, adding sections and ending it. Every structure solid of the bridge, tunnel and box steps
// passes through here.
void AddSectionBody(TZimAcisSection& Section, TPolylineList& List, const std::string& Name,
                    std::int32_t FaceColor, std::int32_t BodyAttr) {
    // Lists of optional parts may be empty; they end here without opening a body, so callers
    // needn't test them first.
    if (List.Count() < 2)
        return;
    // The swap is done in place on the caller's list, and a second swap undoes it. The wireframe
    // is drawn from the same list later, so each way out of the function has to swap back.
    List.ExchangeXY();
    try {
        Section.NewBody(0);
        // The face colour is static state of the section class and not of this body, hence it is
        // set anew for each one.
        TZimAcisSection::SetFaceColor(FaceColor);
        Section.SetBodyName(Name);
        Section.SetBodyAttr(BodyAttr);
        // Outlines with fewer than three points enclose no area and are left out of the body.
        for (int i = 0; i < List.Count(); ++i)
            if (List[i].Count() >= 3)
                Section.AddSectionNormal2(List[i]);
        Section.EndSection();
    } catch (...) {
        // Restores the coordinates before the exception goes on to the caller.
        List.ExchangeXY();
        throw;
    }
    List.ExchangeXY();
}

// ---- bridges

void MakeBrdSolids(TZimAcisSection& Section, TCst3DList<TCEBrd3D>& List, std::int32_t SuperColor,
                   std::int32_t SubColor) {
    // Superstructures first: deck 0x10, left railing 0x11 and right railing 0x12 in the low byte.
    // Bridge 2 gives a deck with attribute 0x20010.
    for (int n = 0; n < List.Count(); ++n) {
        TCEBrd3D& b = List.GetItems(n);
        if (!b.IsNOERROR)
            continue;
        AddSectionBody(Section, b.PolyListD(), Fmt("上部工(%.02d)", n), SuperColor, NBits(n) | 0x10);
        AddSectionBody(Section, b.GetPolyListDLR(0), Fmt("上部工左高欄(%.02d)", n), SuperColor,
                       NBits(n) | 0x11);
        AddSectionBody(Section, b.GetPolyListDLR(1), Fmt("上部工右高欄(%.02d)", n), SuperColor,
                       NBits(n) | 0x12);
    }
    // The piers follow in a loop of their own. A pier body and its railing have separate flags, so
    // either can be written without the other.
    for (int n = 0; n < List.Count(); ++n) {
        TCEBrd3D& b = List.GetItems(n);
        for (int m = 0; m < b.Pier3DList().Count(); ++m) {
            TCEPier3D& p = b.Pier3DList().GetItems(m);
            if (p.Data.IsNOERROR)
                for (int k = 0; k < p.Count(); ++k) {
                    // A pier part is described by two single outlines, while AddSectionBody takes
                    // a list, so the pair is gathered in a temporary one.
                    TPolylineList two;
                    two.Items(two.Add()).Assign(p.GetPolyLineD(0, k));
                    two.Items(two.Add()).Assign(p.GetPolyLineD(1, k));
                    // Bridge 1, pier 2, part 3 gives 0x10000 | 0x2000 | 0x300 | 0x20 = 0x12320 and
                    // the name ending in (01-002-03).
                    AddSectionBody(Section, two, Fmt("下部工(%.02d-%.03d-%.02d)", n, m, k), SubColor,
                                   NBits(n) | MBits(m) | KBits(k) | 0x20);
                }
            if (p.Data.IsNOERRORWall) {
                AddSectionBody(Section, p.GetPolyTopListD(0), Fmt("下部工-高欄左(%.02d-%.03d)", n, m),
                               SubColor, 0x31);
                AddSectionBody(Section, p.GetPolyTopListD(1), Fmt("下部工-高欄右(%.02d-%.03d)", n, m),
                               SubColor, 0x32);
            }
        }
    }
}

void MakeBrdCrossSolids(TZimAcisSection& Section, TCst3DList<TCEBrd3D>& List, std::int32_t Color) {
    // The cutting bodies start from an empty section, and all of them get attribute 0, so only
    // their names tell them apart.
    Section.Clear();
    for (int n = 0; n < List.Count(); ++n) {
        TCEBrd3D& b = List.GetItems(n);
        if (!b.IsNOERROR)
            continue;
        AddSectionBody(Section, b.GetPolyListXLR(0), Fmt("上部工交点_左高欄(%.02d)", n), Color, 0);
        AddSectionBody(Section, b.PolyListX(), Fmt("上部工交点(%.02d)", n), Color, 0);
        AddSectionBody(Section, b.GetPolyListXLR(1), Fmt("上部工交点_右高欄(%.02d)", n), Color, 0);
    }
}

// Draws in four passes: marked cross-sections, lines along the bridge, pier railings, then pier
// bodies. Bridges with fewer than two stations have no length to draw and are left out of the
// first two.
void MakeBrdLines(TKel3DModel& Model, TCst3DList<TCEBrd3D>& List) {
    const std::int32_t c = Model.AddTColor(kBlack);
    for (int n = 0; n < List.Count(); ++n) {
        TCEBrd3D& b = List.GetItems(n);
        if (!b.IsNOERROR || b.StaList().Count() <= 1)
            continue;
        const TPolylineList& d = b.PolyListD();
        for (int i = 0; i < d.Count(); ++i) {
            // Of the deck sections the first, the last and those whose station has attribute 1 are
            // outlined. With five sections and the attribute on index 2, sections 0, 2 and 4 are
            // drawn. The count test keeps Attr within the station list when there are more
            // sections than stations.
            const bool mark =
                i == 0 || i == d.Count() - 1 || (i < b.StaList().Count() && b.StaList().Attr(i) == 1);
            if (!mark)
                continue;
            AddModelPolyline(Model, d[i], c);
            // The railing lists are indexed by deck section but may be shorter, so each is checked
            // before it is read.
            for (int lr = 0; lr < 2; ++lr)
                if (i < b.GetPolyListDLR(lr).Count())
                    AddModelPolyline(Model, b.GetPolyListDLR(lr)[i], c);
        }
    }
    for (int n = 0; n < List.Count(); ++n) {
        TCEBrd3D& b = List.GetItems(n);
        if (!b.IsNOERROR || b.StaList().Count() <= 1)
            continue;
        // Every section contributes its points here, including those without an outline, so the
        // lines follow the full shape between the marked sections.
        AddLongitudinalLines(Model, b.PolyListD(), c);
        AddLongitudinalLines(Model, b.GetPolyListDLR(0), c);
        AddLongitudinalLines(Model, b.GetPolyListDLR(1), c);
    }
    for (int n = 0; n < List.Count(); ++n) {
        TCEBrd3D& b = List.GetItems(n);
        for (int m = 0; m < b.Pier3DList().Count(); ++m) {
            TCEPier3D& p = b.Pier3DList().GetItems(m);
            if (!p.Data.IsNOERRORWall)
                continue;
            for (int lr = 0; lr < 2; ++lr) {
                AddLongitudinalLines(Model, p.GetPolyTopListD(lr), c);
                AddSectionOutlines(Model, p.GetPolyTopListD(lr), false, c);
            }
        }
    }
    for (int n = 0; n < List.Count(); ++n) {
        TCEBrd3D& b = List.GetItems(n);
        if (!b.IsNOERROR)
            continue;
        for (int m = 0; m < b.Pier3DList().Count(); ++m) {
            TCEPier3D& p = b.Pier3DList().GetItems(m);
            if (!p.Data.IsNOERROR)
                continue;
            // Both outlines of each part come first, then the edges linking them, which together
            // give the part as a wire box.
            for (int k = 0; k < p.Count(); ++k) {
                AddModelPolyline(Model, p.GetPolyLineD(0, k), c);
                AddModelPolyline(Model, p.GetPolyLineD(1, k), c);
            }
            for (int k = 0; k < p.Count(); ++k)
                AddPierLinks(Model, p.GetPolyLineD(0, k), p.GetPolyLineD(1, k), c);
        }
    }
}

void MakeBrd(TKel3DModel_Brd& Model, TRDRoute& Route, const TStaList& StaList) {
    // Must stay alive to the end of the step, since the faces and lines added below are meant to
    // carry these attributes.
    const auto attr = StepAttr(Model, Route, 4, 1);
    const std::int32_t color = StepColor(Route, 22);
    TCSTRouteData data;
    if (!InitCSTRouteData(Route, data))
        return;
    TCEBrd3DList list;
    // Prepares the bridge entries of the structure data, from which MakeBrd3DList then computes
    // the 3D items; the order can't be changed.
    data.CESData()->InitBrdList(true, data.bNorimenFlg());
    MakeBrd3DList(StaList, data, list);
    // Superstructure and piers are given the same route colour, entry 22.
    MakeBrdSolids(Model.Acis(), list, color, color);
    MakeBrdCrossSolids(Model.AcisX(), list, color);
    Model.AddAcisModel(Model.Acis(), Model.AddTColor(static_cast<std::uint32_t>(color)), 0);
    // Has to stand between the faces and the wireframe: after MakeBrdLines it would take the new
    // lines away again.
    Model.ClearPolyline();
    MakeBrdLines(Model, list);
}

// ---- tunnels

void MakeTnlSolids(TZimAcisSection& Section, TCst3DList<TCETnl3D>& List, std::int32_t BodyColor,
                   std::int32_t WallColor, std::int32_t FillColor) {
    // Low-byte codes 0x11, 0x21 and 0x31 for the three layers j; the side i is added to them.
    // Tunnel 1 with i = 1 and j = 2 gives 0x10000 | 0x2000 | 0x32 = 0x12032.
    static constexpr std::int32_t kCode[3] = {17, 33, 49};
    for (int n = 0; n < List.Count(); ++n) {
        TCETnl3D& t = List.GetItems(n);
        if (!t.IsNOERROR)
            continue;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
                AddSectionBody(Section, t.GetPolyListD(i, j), Fmt("本体工(%.02d-%d-%d)", n, i, j), BodyColor,
                               NBits(n) | MBits(j) | (kCode[j] + i));
    }
    for (int n = 0; n < List.Count(); ++n) {
        TCETnl3D& t = List.GetItems(n);
        if (!t.IsNOERROR)
            continue;
        // End 0 is the start portal and end 1 the far one. Each has its own error flag, so a
        // tunnel with one usable portal still gets that one.
        for (int e = 0; e < 2; ++e) {
            TCEEnt3D& w = t.GetEnt(e);
            if (!w.IsNOERROR)
                continue;
            // The tunnel and end bits are common to the four bodies of a portal: end 1 of tunnel 1
            // gives 0x11000, which makes its wall 0x11040 and its backfill 0x11050.
            const std::int32_t E = NBits(n) | MBits(e);
            AddSectionBody(Section, w.PolyListD(), Fmt("面壁(%.02d-%d)", n, e), WallColor, E | 0x40);
            AddSectionBody(Section, w.GetPolyListB(0), Fmt("面壁施工基面(%.02d-%d-0)", n, e), WallColor,
                           E | 0x41);
            AddSectionBody(Section, w.GetPolyListB(1), Fmt("面壁施工基面(%.02d-%d-1)", n, e), WallColor,
                           E | 0x42);
            AddSectionBody(Section, w.PolyListSurf(), Fmt("面壁埋め戻し(%.02d-%d)", n, e), FillColor,
                           E | 0x50);
        }
    }
}

void MakeTnlCrossSolids(TZimAcisSection& Section, TCst3DList<TCETnl3D>& List, std::int32_t Color) {
    Section.Clear();
    for (int n = 0; n < List.Count(); ++n) {
        TCETnl3D& t = List.GetItems(n);
        if (!t.IsNOERROR)
            continue;
        // The bodies go in along the tunnel: start portal, tube, far portal. A portal without
        // cutting sections adds nothing, because AddSectionBody ignores lists with fewer than two.
        AddSectionBody(Section, t.GetEnt(0).PolyListX(), Fmt("面壁始点側交点(%.02d-0)", n), Color, 0);
        AddSectionBody(Section, t.PolyListX(), Fmt("本体工交点(%.02d)", n), Color, 0);
        AddSectionBody(Section, t.GetEnt(1).PolyListX(), Fmt("面壁終点側交点(%.02d-0)", n), Color, 0);
    }
}

std::vector<int> TnlOutlineStations(const TStaList& L, int SectionCount) {
    std::vector<int> out;
    // The smaller count bounds the indices, so each one returned is valid in the station list and
    // in the section list alike.
    const int n = std::min(L.Count(), SectionCount);
    if (n == 0)
        return out;
    // Every 10 m from the first station on, and the last one.
    double c = L[0];
    out.push_back(0);
    // The distance counts from the last chosen station, not from fixed multiples of 10. Stations
    // 0, 4, 8, 12, 20, 25 give indices 0, 3 and 5: 12 is chosen, 20 is only 8 beyond it, and 25
    // comes in as the last.
    for (int s = 1; s + 1 < n; ++s)
        if (L[s] - c >= 10) {
            out.push_back(s);
            c = L[s];
        }
    // A single station is already in the result as the first one and must not be added twice.
    if (n > 1)
        out.push_back(n - 1);
    return out;
}

void MakeTnlLines(TKel3DModel& Model, TCst3DList<TCETnl3D>& List) {
    const std::int32_t c = Model.AddTColor(kBlack);
    for (int n = 0; n < List.Count(); ++n) {
        TCETnl3D& t = List.GetItems(n);
        if (!t.IsNOERROR || t.StaList().Count() <= 1)
            continue;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j) {
                const TPolylineList& d = t.GetPolyListD(i, j);
                // The stations are chosen anew for each layer list, since the lists may differ in
                // length.
                for (int s : TnlOutlineStations(t.StaList(), d.Count()))
                    AddModelPolyline(Model, d[s], c);
            }
    }
    for (int n = 0; n < List.Count(); ++n) {
        TCETnl3D& t = List.GetItems(n);
        if (!t.IsNOERROR || t.StaList().Count() <= 1)
            continue;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
                AddLongitudinalLines(Model, t.GetPolyListD(i, j), c);
    }
    for (int n = 0; n < List.Count(); ++n) {
        TCETnl3D& t = List.GetItems(n);
        if (!t.IsNOERROR)
            continue;
        for (int e = 0; e < 2; ++e) {
            TCEEnt3D& w = t.GetEnt(e);
            if (!w.IsNOERROR)
                continue;
            // Portal parts are outlined at every section, unlike the tube, where outlines are
            // thinned out by distance.
            AddSectionOutlines(Model, w.PolyListD(), true, c);
            AddSectionOutlines(Model, w.GetPolyListB(0), true, c);
            AddSectionOutlines(Model, w.GetPolyListB(1), true, c);
        }
    }
    for (int n = 0; n < List.Count(); ++n) {
        TCETnl3D& t = List.GetItems(n);
        if (!t.IsNOERROR)
            continue;
        for (int e = 0; e < 2; ++e) {
            TCEEnt3D& w = t.GetEnt(e);
            if (!w.IsNOERROR)
                continue;
            AddLongitudinalLines(Model, w.PolyListD(), c);
            AddLongitudinalLines(Model, w.GetPolyListB(0), c);
            AddLongitudinalLines(Model, w.GetPolyListB(1), c);
        }
    }
}

void MakeTnl(TKel3DModel_Tnl& Model, TRDRoute& Route, const TStaList& StaList) {
    const auto attr = StepAttr(Model, Route, 4, 2);
    const std::int32_t color = StepColor(Route, 23);
    TCSTRouteData data;
    if (!InitCSTRouteData(Route, data))
        return;
    TCETnl3DList list;
    // The tunnel entries are prepared for the road section built from the route's alignment,
    // profile and width blocks, and this has to happen before MakeTnl3DList reads them.
    data.CESData()->InitTnlList(TTnlRoadSection(data.SyuData(), data.JsfBlock(), data.OfkBlock()), true);
    MakeTnl3DList(StaList, data, list);
    MakeTnlSolids(Model.Acis(), list, color, color, color);
    MakeTnlCrossSolids(Model.AcisX(), list, color);
    Model.AddAcisModel(Model.Acis(), Model.AddTColor(static_cast<std::uint32_t>(color)), 0);
    MakeTnlLines(Model, list);
}

// ---- box culverts

void MakeBoxSolids(TZimAcisSection& Section, TCst3DList<TCEBox3D>& List, std::int32_t Color) {
    for (int n = 0; n < List.Count(); ++n) {
        TCEBox3D& b = List.GetItems(n);
        if (!b.IsNOERROR)
            continue;
        // The box and its foundation share one attribute, 0x10060 for box 1; the body name is what
        // separates them.
        const std::int32_t B = NBits(n) | 0x60;
        AddSectionBody(Section, b.PolyListD(), Fmt("ボックス(%.02d)", n), Color, B);
        AddSectionBody(Section, b.PolyListKH(), Fmt("基礎材(%.02d)", n), Color, B);
    }
    for (int n = 0; n < List.Count(); ++n) {
        TCEBox3D& b = List.GetItems(n);
        if (!b.IsNOERROR)
            continue;
        for (int w = 0; w < 2; ++w) {
            TCEBoxWing3D& g = b.GetBoxWing3D(w);
            if (!g.IsNOERROR)
                continue;
            // The wing number goes into the M field, so wing 1 of box 1 gives 0x11070, shared by
            // its three bodies.
            const std::int32_t W = NBits(n) | MBits(w) | 0x70;
            AddSectionBody(Section, g.PolyListTH(), Fmt("土おさえ(%.02d-%d)", n, w), Color, W);
            AddSectionBody(Section, g.GetPoltListW(0), Fmt("ウイング左(%.02d-%d)", n, w), Color, W);
            AddSectionBody(Section, g.GetPoltListW(1), Fmt("ウイング右(%.02d-%d)", n, w), Color, W);
        }
    }
}

void MakeBoxLines(TKel3DModel& Model, TCst3DList<TCEBox3D>& List) {
    const std::int32_t c = Model.AddTColor(kBlack);
    // Pass 0 draws the section outlines of all boxes, pass 1 the longitudinal lines, so the two
    // sorts of line stay grouped in the model. The wings are handled the same way afterwards.
    for (int pass = 0; pass < 2; ++pass)
        for (int n = 0; n < List.Count(); ++n) {
            TCEBox3D& b = List.GetItems(n);
            if (!b.IsNOERROR || b.StaList().Count() <= 1)
                continue;
            if (pass == 0) {
                AddSectionOutlines(Model, b.PolyListD(), true, c);
                AddSectionOutlines(Model, b.PolyListKH(), true, c);
            } else {
                AddLongitudinalLines(Model, b.PolyListD(), c);
                AddLongitudinalLines(Model, b.PolyListKH(), c);
            }
        }
    for (int pass = 0; pass < 2; ++pass)
        for (int n = 0; n < List.Count(); ++n) {
            TCEBox3D& b = List.GetItems(n);
            if (!b.IsNOERROR || !b.GetBoxWing3D(0).IsNOERROR || !b.GetBoxWing3D(1).IsNOERROR)
                continue;
            for (int w = 0; w < 2; ++w) {
                TCEBoxWing3D& g = b.GetBoxWing3D(w);
                TPolylineList* lists[3] = {&g.PolyListTH(), &g.GetPoltListW(0), &g.GetPoltListW(1)};
                for (TPolylineList* l : lists)
                    if (pass == 0)
                        AddSectionOutlines(Model, *l, true, c);
                    else
                        AddLongitudinalLines(Model, *l, c);
            }
        }
}

void MakeBox(TKel3DModel_Box& Model, TRDRoute& Route, const TStaList& StaList, TPolylineList& TnlAreaS) {
    const auto attr = StepAttr(Model, Route, 5, 6);
    const std::int32_t color = StepColor(Route, 29);
    TCSTRouteData data;
    TCSTBoxCalc calc;
    if (!InitCSTRouteData(Route, data))
        return;
    TTeskRDCacheData* cache = Route.GetCacheData();
    // The box calculation works on the cross-section cache, so outside a build, where there is
    // none, the step adds nothing. It has to succeed before the 3D list is made.
    if (!cache || !calc.BoxCalc(*cache, data.CESData()))
        return;
    TCEBox3DList list;
    MakeBox3DList(&StaList, data, list);
    MakeBoxSolids(Model.Acis(), list, color);
    Model.AddAcisModel(Model.Acis(), Model.AddTColor(static_cast<std::uint32_t>(color)), 0);
    Model.ClearPolyline();
    MakeBoxLines(Model, list);
    // Reached only when the calculation succeeded, so TnlAreaS is left untouched by the early
    // returns above.
    calc.Make2dPlotStruct(TnlAreaS);
}

// ---- clearance envelopes

void MakeCLMLines(TKel3DModel& Model, TCLM3DList& List) {
    const std::int32_t c = Model.AddTColor(kBlack);
    for (int n = 0; n < List.Count(); ++n) {
        TCLM3D& e = List.GetItems(n);
        if (!e.IsNOERROR())
            continue;
        AddSectionOutlines(Model, e.PolyList(), false, c);
        AddSectionOutlines(Model, e.GetPolyListLR(0), false, c);
        AddSectionOutlines(Model, e.GetPolyListLR(1), false, c);
    }
    for (int n = 0; n < List.Count(); ++n) {
        TCLM3D& e = List.GetItems(n);
        if (!e.IsNOERROR())
            continue;
        // The flags govern the longitudinal lines only; the end outlines above are drawn whatever
        // the flags say.
        if (e.PolyListFlg())
            AddLongitudinalLines(Model, e.PolyList(), c);
        for (int lr = 0; lr < 2; ++lr)
            if (e.GetPolyListLRFlg(lr))
                AddLongitudinalLines(Model, e.GetPolyListLR(lr), c);
    }
}

void MakeCLM(TKel3DModel_CLM& Model, TRDRoute& Route, const TStaList& StaList) {
    const auto attr = StepAttr(Model, Route, 9, 5);
    const std::int32_t color = StepColor(Route, 28);
    TCLMRouteData data;
    // The order of the test matters: CLMData() is followed only after the data was filled, which
    // requires clearance data to exist.
    if (!InitCLMRouteData(Route, data) || !data.CLMData()->Enabled())
        return;
    // The dimension sets must match this route's widths before the envelopes are computed from
    // them.
    data.CLMData()->ResetData(Route.Syu(), Route.Ofk(), Route.OfkIdx());
    TCLM3DList list;
    MakeCLM3DList(StaList, data, list);
    PlotCLMAcis(Model.Acis(), list, color);
    ReplotCLMAcis(Model.AcisX(), list, color);
    Model.AddAcisModel(Model.Acis(), Model.AddTColor(static_cast<std::uint32_t>(color)), 0);
    MakeCLMLines(Model, list);
}

} // namespace kel
