/*
 * Brings a scene's master settings, routes, intersection routes and plan-link drawings in line
 * with its design data, changing the TTeskAPE document in place. ReLoadPlanARAData copies the
 * plan's rows and intersection routes first, then edits the document's route list in passes:
 * delete what the plan lacks, add what the scene lacks, and clear the interchange lists if routes
 * came or went. Loading goes through the host's callbacks where set, otherwise through the route's
 * own loaders. UpdateLinkApt3D empties its targets before it asks the source, so an early return
 * leaves them empty rather than stale.
 */
#include "viewer/scene/PlanReload.h"

#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/TeskAPE.h"

#include "core/base/ProjectLib.h"
#include "core/base/ScopedSetter.h"
#include "core/values/StaRange.h"
#include "engine/drawing/BrelColor.h"
#include "engine/drawing/PolylineList.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "viewer/roadmodel/DriveIcList.h"
#include "viewer/roadmodel/PlanLibrary.h"
#include "viewer/roadmodel/RDDOVList.h"
#include "viewer/roadmodel/RvinRoute.h"
#include "viewer/scene3d/RDMST.h"

#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkData.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace kel {

bool MstFileUnchanged(const TSystemTime& File, const TSystemTime& Scene) {
    // Tested on the file's time alone; a scene time in 2000 is still compared field by field.
    if (File.wYear == 2000)
        return true;
    return File.wYear == Scene.wYear && File.wMonth == Scene.wMonth && File.wDay == Scene.wDay &&
           File.wHour == Scene.wHour && File.wMinute == Scene.wMinute && File.wSecond == Scene.wSecond;
}

bool UpdateAPEMST(TTeskAPE& Doc, const std::function<bool()>& AskUpdate, const std::string& MstFile) {
    const std::string file = MstFile.empty() ? TRDMST::DefaultFileName() : MstFile;
    // The file is loaded only when the times differ and the scene has a master, which is
    // dereferenced below.
    if (MstFileUnchanged(TRDMST::GetRoadMstTime(file), Doc.MSTtime()) || !Doc.RDMST())
        return false;
    TRDMST loaded;
    try {
        loaded.LoadFromFile(file);
    } catch (const EReadError&) {
        return false; // a master file that cannot be read leaves the scene's master as it is
    }
    // A different time alone raises no question; the contents must differ as well.
    if (!loaded.UpdateJudge(*Doc.RDMST()))
        return false;
    // A missing callback counts as No.
    if (!AskUpdate || !AskUpdate())
        return false;
    loaded.UpdateMst(*Doc.RDMST());
    return true;
}

std::string PlanBaseName(const std::string& PlnFileName) {
    // Both separators: plan names may come from a Windows host.
    const std::size_t slash = PlnFileName.find_last_of("/\\");
    std::string name = slash == std::string::npos ? PlnFileName : PlnFileName.substr(slash + 1);
    // The folder is cut off first, so a dot in a folder name is not taken for the extension. Only
    // the last dot counts and a leading one is kept: "a/road.v2.pln" gives "road.v2", and ".pln"
    // stays ".pln".
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

void ReSetRoutePlanName(TTeskAPE& Doc) {
    const std::string name = PlanBaseName(Doc.PlnFileName());
    TRDRouteList& L = *Doc.RouteList();
    for (int i = 0; i < L.Count(); ++i)
        L.Items(i)->SetPlnName(name);
}

std::string RouteFileName(const TRDRouteData& R) {
    const TDataFileCtl* d = R.DataFileCtl();
    // The empty name matches no plan row in PlanShowsFile, so a route without a file that is not
    // an intersection route is deleted at reload.
    return d && d->lpName ? Utf16ToUtf8(d->lpName) : std::string();
}

bool PlanRouteShown(const TPlnRouteInfo_Rec& r) {
    return r.Visible && r.OfkIndex >= 0;
}

bool PlanShowsFile(const TPlnRouteInfoList& Plan, const std::string& FileName) {
    // Without this test a plan row with an empty file name would match a route that has none.
    if (FileName.empty())
        return false;
    for (std::int32_t i = 0; i < Plan.Count(); ++i)
        if (PlanRouteShown(Plan.Items(i)) && SameTextNoCase(Plan.Items(i).FileName, FileName))
            return true;
    return false;
}

std::int32_t ClampBlock(std::int32_t Idx, std::int32_t Count) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires. With
    // Count 3, index 5 gives 2 and -1 gives 0; with Count 0 the result is 0 although there is no
    // block.
    return std::clamp(Idx, 0, std::max(Count - 1, 0));
}

namespace {

// A copy of one plan intersection, held for the length of a reload so that the matching, adding
// and reporting passes read the same data.
struct TPlanRvin {
    std::string Name;
    TPointX Center;
    std::vector<TDriveRoute> Routes;
};

// A found intersection route equal to R (nil when none).
const TDriveRoute* FindRvin(const std::vector<TPlanRvin>& Rvins, const TRDRoute& R, std::string* RvinName) {
    for (const TPlanRvin& v : Rvins)
        for (const TDriveRoute& d : v.Routes)
            if (R.IsEqualRvinData(d)) {
                if (RvinName)
                    *RvinName = v.Name;
                // Points into Rvins, so it holds only while that vector stays unchanged; the
                // reload fills it completely before the first search.
                return &d;
            }
    return nullptr;
}

} // namespace

// True means that the plan had a shown route, not that something changed: routes that fail to load
// are left out without affecting the result.
bool ReLoadPlanARAData(TTeskAPE& Doc, pln::IPlanInterfaceBase* PlnInf, const TPlanReloadHost& Host,
                       std::vector<TRvinInfo>* Rvins) {
    if (!PlnInf)
        return false;
    if (!Host.RailwayHost && Host.UpdateLinkApt3D)
        Host.UpdateLinkApt3D();
    const std::string plnName = PlanBaseName(Doc.PlnFileName());
    TPlnRouteInfoList plan;
    plan.MakeRouteInfo(PlnInf);
    std::string rvinFile;
    std::vector<TPlanRvin> rvins;
    // For the railway host rvins stays empty, so intersection routes already in the scene find no
    // match below and are deleted.
    if (!Host.RailwayHost) {
        std::u16string name;
        std::vector<pln::IDriveRouteRvin*> list;
        if (PlnInf->RvinRoutes(name, list)) {
            rvinFile = Utf16ToUtf8(name);
            for (pln::IDriveRouteRvin* v : list) {
                if (!v)
                    continue;
                TPlanRvin r;
                std::u16string n;
                v->Name(n);
                r.Name = Utf16ToUtf8(n);
                v->Centre(r.Center.dX, r.Center.dY, r.Center.dZ);
                const std::int32_t count = v->RouteCount();
                for (std::int32_t j = 0; j < count; ++j) {
                    pln::TPlnDriveRoute d;
                    v->Route(d, j);
                    r.Routes.push_back(DriveRouteFromPlan(d));
                }
                rvins.push_back(std::move(r));
            }
        }
    }
    bool any = false;
    for (std::int32_t i = 0; i < plan.Count(); ++i)
        any = any || PlanRouteShown(plan.Items(i));
    // Leaves before the route list is touched; otherwise a plan without shown rows would delete
    // every route that comes from a data file. Rvins is not filled in this case.
    if (!any)
        return false;

    TRDRouteList& L = *Doc.RouteList();
    // Gives null without a callback. A new plan route is then skipped, while the intersection
    // loaders are handed the null record.
    auto dataFileCtl = [&](const std::string& f) -> TDataFileCtl* {
        return Host.DataFileCtl ? Host.DataFileCtl(f) : nullptr;
    };
    bool changed = false;
    // Routes of the scene, last to first.
    for (int i = L.Count() - 1; i >= 0; --i) {
        TRDRoute& r = *L.Items(i);
        bool keep = false;
        if (r.IsRvinData()) {
            std::string rvinName;
            if (const TDriveRoute* d = FindRvin(rvins, r, &rvinName)) {
                keep = true;
                // A matching route is kept in either case, but its data is loaded again only when
                // the plan's ID is below 1. This refresh does not set changed, so it alone does
                // not clear the interchange lists.
                if (d->ID < 1) {
                    const TDriveRoute data = *d;
                    if (Host.LoadRvinRoute)
                        Host.LoadRvinRoute(r, dataFileCtl(rvinFile), data, rvinName);
                    else
                        r.LoadFromRvinData(dataFileCtl(rvinFile), data, rvinName);
                }
            }
        } else {
            keep = PlanShowsFile(plan, RouteFileName(r));
        }
        if (keep)
            continue;
        // The interchange lists that lead through the route go with it.
        for (int k = 0; k < L.Count(); ++k)
            if (k != i)
                if (TDriveIcList* c = L.Items(k)->DriveIcList(); c && c->IndexOfRoute(&r) >= 0)
                    c->Clear();
        // Deleting moves only the routes behind i, which this backward loop has already visited.
        // The lists above are searched by the route's address, so they come before the deletion.
        L.Delete(i);
        changed = true;
    }
    // Shown plan routes in plan order.
    for (std::int32_t p = 0; p < plan.Count(); ++p) {
        const TPlnRouteInfo_Rec& rec = plan.Items(p);
        if (!PlanRouteShown(rec))
            continue;
        // When two shown rows lead to the same route, the later row's block indexes win.
        int idx = L.IndexOfFileName(rec.FileName);
        if (idx < 0) {
            TDataFileCtl* ctl = dataFileCtl(rec.FileName);
            if (!ctl)
                continue;
            // A new route of the list (its chain and services), taken back
            // when its data does not load.
            idx = L.Count();
            TRDRoute* route = L.Insert(idx);
            route->SetPlnName(plnName);
            const bool loaded =
                Host.LoadRoute ? Host.LoadRoute(*route, ctl) : route->LoadFromDataFileCtl(ctl);
            if (!loaded) {
                L.Delete(idx);
                continue;
            }
            // Runs only after a successful load, and before the block indexes are clamped to the
            // counts of the loaded data.
            route->InitData();
            changed = true;
        }
        TRDRoute& r = *L.Items(idx);
        // Kept routes pass here too, so a block chosen anew in the plan reaches them. A negative
        // JsfIndex becomes 0; OfkIndex is already 0 or more for a shown row.
        r.SetJsfIdx(ClampBlock(rec.JsfIndex, r.Jsf().Count()));
        r.SetOfkIdx(ClampBlock(rec.OfkIndex, r.Ofk().Count()));
    }
    // Intersection routes the scene lacks.
    for (const TPlanRvin& v : rvins)
        for (const TDriveRoute& d : v.Routes) {
            // Searches the list as it stands now, including routes added earlier in this loop.
            bool have = false;
            for (int i = 0; i < L.Count() && !have; ++i)
                have = L.Items(i)->IsRvinData() && L.Items(i)->IsEqualRvinData(d);
            if (have)
                continue;
            const int at = L.Count();
            TRDRoute* route = L.Insert(at);
            route->SetPlnName(plnName);
            TDataFileCtl* ctl = dataFileCtl(rvinFile);
            const bool loaded = Host.LoadRvinRoute ? Host.LoadRvinRoute(*route, ctl, d, v.Name)
                                                   : route->LoadFromRvinData(ctl, d, v.Name);
            if (!loaded) {
                L.Delete(at);
                continue;
            }
            route->InitDriveInfo();
            changed = true;
        }
    // Reports the plan's intersections, whether or not their routes could be loaded.
    if (Rvins) {
        Rvins->clear();
        for (const TPlanRvin& v : rvins)
            Rvins->push_back(TRvinInfo{v.Name, v.Center});
    }
    // One added or deleted route clears the interchange lists of all routes, not just those that
    // led through a deleted one.
    if (changed)
        for (int i = 0; i < L.Count(); ++i)
            if (TDriveIcList* c = L.Items(i)->DriveIcList())
                c->Clear();
    // The first run could not reach routes added since; this one gives them their exclusion
    // ranges.
    if (!Host.RailwayHost && Host.UpdateLinkApt3D)
        Host.UpdateLinkApt3D();
    return true;
}

TPlan3DInfo MakePlan3DInfo(TTeskAPE& Doc) {
    TPlan3DInfo r;
    const std::string& pln = Doc.PlnFileName();
    // The dot must come after the last separator: "v1.2/road" stays whole, while "v1.2/road.pln"
    // gives "v1.2/road".
    const std::size_t slash = pln.find_last_of("/\\"), dot = pln.find_last_of('.');
    r.Path =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? pln.substr(0, dot) : pln;
    // Without a master or a colour entry, the colours and slope ratios keep their zero defaults.
    if (Doc.RDMST() && Doc.RDMST()->ColorList().Count() > 0) {
        const TRDCrolor& c = *Doc.RDMST()->ColorList().GetItem(0);
        const auto col = [&](int i) {
            return static_cast<std::uint32_t>(c.Color[static_cast<std::size_t>(i)]);
        };
        // The position in this array is the index into Color, from Bunri at 0 to Other at 7, so
        // the order must not change.
        std::uint32_t* first[] = {&r.Bunri,  &r.Romen, &r.RokaSoku, &r.Surface,
                                  &r.Rokata, &r.Hodou, &r.Hogo,     &r.Other};
        for (int i = 0; i < 8; ++i)
            *first[i] = col(i);
        // These take Color 11 to 18, Kiri1 first and KdnMori2 last; entries 8 to 10 are not read.
        std::uint32_t* cut[] = {&r.Kiri1, &r.KdnKiri1, &r.Kiri2, &r.KdnKiri2,
                                &r.Mori1, &r.KdnMori1, &r.Mori2, &r.KdnMori2};
        for (int i = 0; i < 8; ++i)
            *cut[i] = col(11 + i);
        r.SlpKiri = col(25);
        r.SlpMori = col(26);
        r.dSlpKiri = c.dSlpKiri;
        r.dSlpMori = c.dSlpMori;
    }
    r.MakePrdInfo = TPlan3DPrdInfo::Make3DROAD;
    const TACOperation op = Doc.ACOperation();
    r.Noriflg = op == TACOperation::acoPlan3D;
    r.MakeZuPlanMode = op == TACOperation::acoNormal   ? TMakeZuPlanMode::plnMakeZuMode2D
                       : op == TACOperation::acoPlan   ? TMakeZuPlanMode::plnMakeZuMode2DPlan
                       : op == TACOperation::acoPlan3D ? TMakeZuPlanMode::plnMakeZuMode3DPlan
                                                       : TMakeZuPlanMode::plnMakeZuModeNone;
    return r;
}

void UpdateLinkApt3D(TTeskAPE& Doc, IPlanLinkSource* Source, TRDDmyDataFileCtl& Records,
                     ILinkProgress* Progress) {
    Doc.PlnLinkList().Clear();
    Doc.PlnLinkOuter().Clear();
    TRDRouteList& L = *Doc.RouteList();
    for (int i = 0; i < L.Count(); ++i)
        L.Items(i)->ClearExcludeRange();
    if (!Source)
        return;
    Source->Prepare();
    if (Progress)
        Progress->Start();
    // Created after Start, so Finish belongs to a display that was opened; a failure in Prepare
    // leaves nothing to close.
    const TScopeRestore finish([Progress] {
        if (Progress)
            Progress->Finish();
    });
    // The linked drawings are built in direct colours; the mode comes back
    // whatever happens (before the progress display closes).
    std::int32_t mode = 0;
    std::uint32_t fixed = 0;
    brelGetColorMode(&mode, &fixed);
    // Changes only the mode; the fixed colour is handed back as it was read.
    brelSetColorMode(80, fixed);
    const TScopeRestore restore([mode, fixed] { brelSetColorMode(mode, fixed); });
    std::vector<std::string> files;
    TPolylineList outer;
    if (!Source->LinkedDrawings(files, outer, MakePlan3DInfo(Doc)))
        return;
    for (const std::string& f : files) {
        // With an error code, exists does not throw on a path that cannot be examined; such a file
        // is left out like a missing one.
        std::error_code ec;
        if (std::filesystem::exists(f, ec))
            Doc.PlnLinkList().AddDataFileCtl(Records.AddDmyDataFileCtl(f));
    }
    for (int i = 0; i < outer.Count(); ++i)
        Doc.PlnLinkOuter().Items(Doc.PlnLinkOuter().Add()).Assign(outer.Items(i));
    for (int i = 0; i < L.Count(); ++i) {
        TRDRoute& r = *L.Items(i);
        const std::string file = RouteFileName(r);
        for (int kind = 0; kind < 2; ++kind) {
            // A fresh range for each kind, or the stations of kind 0 would be carried into kind 1.
            TStaRange range;
            Source->ExcludeRange(file, kind, range);
            if (range.Count() > 0)
                r.AddExcludeRange(kind, &range);
        }
    }
}

} // namespace kel
