/*
 * Keeps working copies of a scene's routes, masters, images, drawings and platforms, lets commands
 * change them, and writes them back in one step. The constructor fills the copies, and the
 * commands work on these copies alone, apart from the link update a plan choice triggers through
 * its host. Apply validates first, then brings routes, plan settings, masters, images, drawings
 * and platforms into the document in that order, noting what changed. Those notes decide at the
 * end whether the window rebuilds all routes, some of them, or merely repaints.
 */
#include "viewer/dialogs/DisplayDataEdit.h"

#include "viewer/railmodel/PFormList.h"
#include "viewer/roadmodel/PlanLibrary.h"
#include "viewer/roadmodel/RDDOVList.h"
#include "viewer/roadmodel/RDPlanFile.h"
#include "viewer/scene/MasterCleanup.h"
#include "viewer/scene/PlanReload.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/scene3d/RDTypes.h"

#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "core/values/StaRange.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

namespace kel {

namespace {

std::string ShownName(const TDataFileCtl* Ctl) {
    return Ctl && Ctl->lpText ? Utf16ToUtf8(Ctl->lpText) : std::string();
}

// Pattern must hold exactly one %s. The first pass only measures; the second gets one byte more
// than the length because snprintf also writes the terminator, which lands on the string's own. A
// formatting error gives an empty string.
std::string Format1(const char* Pattern, const std::string& A) {
    const int n = std::snprintf(nullptr, 0, Pattern, A.c_str());
    std::string out(static_cast<size_t>(std::max(n, 0)), '\0');
    std::snprintf(out.data(), out.size() + 1, Pattern, A.c_str());
    return out;
}

// Whether the master's stream equals that of the master file (empty: the
// default file; a missing file reads as the built-in master).
bool SameAsMasterFile(const TRDMST& Mst, const std::string& File) {
    // Both masters go through the same writer, so equality means that saving would produce the
    // same bytes.
    TRDMST disk;
    disk.LoadFromFile(File);
    TMemoryStream a, b;
    Mst.SaveToStream(a);
    disk.SaveToStream(b);
    return a.Size() == b.Size() && std::memcmp(a.Memory(), b.Memory(), size_t(a.Size())) == 0;
}

} // namespace

// The Loader is handed to the entry list, which uses it for routes added later. The document is
// held by reference and must outlive this object.
TDisplayDataEdit::TDisplayDataEdit(TTeskAPE& Doc, IRDRouteInfoLoader* Loader, std::string UserMasterFile)
    : FDoc(Doc), FMasterFile(std::move(UserMasterFile)), FEntries(Loader) {
    FEntries.FACOperation = Doc.ACOperation();
    FEntries.FPlnFileName = Doc.PlnFileName();
    if (const TRDRouteList* routes = Doc.RouteList())
        for (int i = 0; i < routes->Count(); ++i) {
            const std::int32_t k = FEntries.Add();
            routes->Items(i)->SaveToRouteInfo(*FEntries.GetItems(k));
        }
    // The user master has to be loaded before the scene copy is adjusted to it below.
    FGBLMst.LoadFromFile(FMasterFile);
    if (const TRDMST* m = Doc.RDMST())
        m->AssignTo(FLCLMst);
    // Every user-master entry the scene lacks is appended, so that a user
    // choice always has its scene entry.
    FLCLMst.Adjust_MST(FGBLMst, false);
    if (const TRDIMGList* img = Doc.RDIMG())
        img->AssignTo(FRDIMG);
    TRDDOVList& dov = Doc.RDDovList();
    for (std::int32_t i = 0; i < dov.Count(); ++i)
        FDrawings.push_back(dov.GetItems(i).DataFile());
    const TRDPlanFile& plan = Doc.RDPlanFile();
    FPlanSlope = {plan.FPlotNori, plan.FColorIdx, plan.FLayerIdx};
    FPForms = std::make_unique<TRDPFormList>();
    FPForms->Resolver = Doc.PFormList().Resolver;
    Doc.PFormList().AssignTo(*FPForms);
}

// Defined here because the header only forward-declares TRDPFormList, and unique_ptr needs the
// complete type to delete it.
TDisplayDataEdit::~TDisplayDataEdit() = default;

int TDisplayDataEdit::AddPForm(TDataFileCtl* Ctl, std::string& Warning) {
    Warning.clear();
    if (!Ctl)
        return -1;
    // The duplicate check comes before loading, so a listed file is not read again and gets its
    // own warning.
    if (FPForms->IndexOf(Ctl) >= 0) {
        Warning = "登録済みのプラットホームデータです";
        return -1;
    }
    const int i = FPForms->AddDataFileCtl(Ctl);
    if (i < 0)
        Warning = "プラットホームデータの読み込みに失敗しました";
    return i;
}

// The answer is the row to select. With three entries, deleting position 2 leaves two and selects
// 1; deleting position 0 keeps 0, where the next entry has moved up. A position outside the list
// deletes nothing and selects the first row if there is one.
int TDisplayDataEdit::DeletePForm(int Pos) {
    if (Pos < 0 || Pos >= FPForms->Count())
        return FPForms->Count() > 0 ? 0 : -1;
    FPForms->Delete(Pos);
    return FPForms->Count() == 0 ? -1 : std::min(Pos, FPForms->Count() - 1);
}

bool TDisplayDataEdit::MovePFormUp(int Pos) {
    if (Pos <= 0 || Pos >= FPForms->Count())
        return false;
    FPForms->Exchange(Pos, Pos - 1);
    return true;
}

bool TDisplayDataEdit::MovePFormDown(int Pos) {
    if (Pos < 0 || Pos + 1 >= FPForms->Count())
        return false;
    FPForms->Exchange(Pos, Pos + 1);
    return true;
}

// ---------------------------------------------------------------------------
// The route list

int TDisplayDataEdit::EntryIndexOf(int Pos) const {
    if (Pos < 0)
        return -1;
    // Pos counts down over listed entries only. With entries A, intersection, B and Pos 1, A
    // lowers it to 0, the intersection is skipped, and B at index 2 is the answer.
    for (std::int32_t i = 0; i < FEntries.Count(); ++i) {
        if (FEntries.GetItems(i)->IsRvinData())
            continue;
        if (Pos-- == 0)
            return i;
    }
    return -1;
}

// Skips the same entries as EntryIndexOf, so valid positions run from 0 to this count less one.
int TDisplayDataEdit::ListCount() const {
    int n = 0;
    for (std::int32_t i = 0; i < FEntries.Count(); ++i)
        n += FEntries.GetItems(i)->IsRvinData() ? 0 : 1;
    return n;
}

TRDRouteInfo* TDisplayDataEdit::GetRoute(int Pos) const {
    const int i = EntryIndexOf(Pos);
    return i < 0 ? nullptr : FEntries.GetItems(i);
}

// The named route must load, otherwise nothing is added and -1 is returned. Routes reached through
// its noses are extras: one that fails to load simply ends its branch and does not undo the
// others.
int TDisplayDataEdit::AddRoute(TDataFileCtl* Ctl, std::vector<std::string>& Warnings) {
    if (!Ctl)
        return -1;
    if (FEntries.IndexOf(Ctl) >= 0) {
        Warnings.emplace_back("登録済みの線形データです");
        return -1;
    }
    const std::int32_t first = FEntries.Add2(Ctl, std::string());
    if (first < 0) {
        if (!FEntries.LastError().empty())
            Warnings.push_back(FEntries.LastError());
        return -1;
    }
    // The routes the noses refer to follow, each with the plan name of the
    // route that refers to it; a route is visited once.
    std::vector<std::int32_t> todo{first};
    // Holds every data file already met, starting with the chosen one, so routes whose noses refer
    // to each other cannot keep the loop running.
    std::set<const TDataFileCtl*> seen{Ctl};
    while (!todo.empty()) {
        TRDRouteInfo* e = FEntries.GetItems(todo.back());
        todo.pop_back();
        // A nose has two ends, and each may refer to a different main route.
        for (int end = 0; end < 2; ++end) {
            if (!e->Nose())
                continue;
            TDataFileCtl* ref = e->NoseMainCtl(end);
            if (!ref) {
                // An end without a data file deserves a warning only when it holds a valid nose;
                // otherwise there is simply no reference to follow.
                if (e->GetValidNose(end))
                    Warnings.push_back(
                        Format1("「%s」が参照している線形データが、業務管理に登録されていません。",
                                ShownName(e->DataFileCtl())));
                continue;
            }
            // The insert runs first and so records the file even when the list already has it.
            // Such a listed route is not added again, nor are its own noses followed.
            if (!seen.insert(ref).second || FEntries.IndexOf(ref) >= 0)
                continue;
            const std::int32_t k = FEntries.Add2(ref, e->plnName());
            if (k >= 0)
                todo.push_back(k);
        }
    }
    // Converts the entry index into a list position by counting the listed entries before it. With
    // A, an intersection and then the new route, first is 2 and the answer is 1.
    int pos = 0;
    for (std::int32_t i = 0; i < first; ++i)
        pos += FEntries.GetItems(i)->IsRvinData() ? 0 : 1;
    return pos;
}

// The list position must be translated before deleting, and the count read afterwards. Deleting
// the last of three rows gives min(2, 1), so row 1 is selected next.
int TDisplayDataEdit::DeleteRoute(int Pos) {
    const int i = EntryIndexOf(Pos);
    if (i < 0)
        return ListCount() > 0 ? std::min(Pos, ListCount() - 1) : -1;
    FEntries.Delete(i);
    const int n = ListCount();
    return n == 0 ? -1 : std::min(Pos, n - 1);
}

// Exchanges list neighbours, which need not be adjacent entries: with A, intersection, B, moving B
// up swaps indexes 0 and 2 and leaves the intersection at 1. At the top, Pos - 1 is -1 and yields
// no entry.
bool TDisplayDataEdit::MoveUp(int Pos) {
    const int a = EntryIndexOf(Pos - 1), b = EntryIndexOf(Pos);
    if (a < 0 || b < 0)
        return false;
    FEntries.Exchange(a, b);
    return true;
}

bool TDisplayDataEdit::MoveDown(int Pos) {
    // Moving a row down is moving the one below it up; for the last row there is none, so the
    // answer is false.
    return MoveUp(Pos + 1);
}

// ---------------------------------------------------------------------------
// Plan data

TDisplayDataEdit::TPlanChoice TDisplayDataEdit::ChoosePlan(const std::string& PlanFile,
                                                           pln::IPlanInterfaceBase* Inf,
                                                           const TPlanChoiceHost& Host,
                                                           std::string& Warning) {
    // An empty current name never counts as the same plan, and letter case is ignored.
    if (!FEntries.FPlnFileName.empty() && SameTextNoCase(FEntries.FPlnFileName, PlanFile)) {
        Warning = "選択中の線形検討データです";
        return TPlanChoice::Same;
    }
    // Stored before the interface is checked, so that NoInterface still leaves the new file name
    // for Apply to write.
    FEntries.FPlnFileName = PlanFile;
    if (!Inf)
        return TPlanChoice::NoInterface;
    TPlnRouteInfoList plan;
    // The plan's rows drive both passes: the first drops entries, the second adds and updates
    // them. Deleting from the end keeps the indexes still to be visited valid.
    plan.MakeRouteInfo(Inf);
    // Entries the plan does not show go, from the last to the first.
    for (std::int32_t i = FEntries.Count() - 1; i >= 0; --i)
        if (!PlanShowsFile(plan, RouteFileName(*FEntries.GetItems(i))))
            FEntries.Delete(i);
    // Shown rows in plan order: added when missing, block indexes clamped.
    const std::string planName = PlanBaseName(PlanFile);
    for (std::int32_t p = 0; p < plan.Count(); ++p) {
        const TPlnRouteInfo_Rec& rec = plan.Items(p);
        if (!PlanRouteShown(rec))
            continue;
        // Matching by file name lets an entry that is already there keep its place and its other
        // settings; only its block indexes follow the plan.
        std::int32_t k = FEntries.IndexOfFileName(rec.FileName);
        if (k < 0) {
            // Without a lookup function, without a record, or when loading fails, the row is
            // passed over and the remaining rows still count.
            TDataFileCtl* ctl = Host.DataFileCtl ? Host.DataFileCtl(rec.FileName) : nullptr;
            if (!ctl || (k = FEntries.Add2(ctl, planName)) < 0)
                continue;
        }
        TRDRouteInfo& e = *FEntries.GetItems(k);
        // The limits are the block counts of the route's own data, so this has to wait until the
        // entry exists.
        e.SetJsfIdx(ClampBlock(rec.JsfIndex, e.Jsf().BlockCount()));
        const std::int32_t ofk = ClampBlock(rec.OfkIndex, e.Ofk().BlockCount());
        if (ofk != e.OfkIdx())
            e.SetOfkIdx(ofk);
    }
    // The links are updated before their excluded ranges are read below. A railway host skips
    // both, and its entries keep the ranges they had.
    if (!Host.RailwayHost) {
        if (Host.UpdateLinks)
            Host.UpdateLinks();
        for (std::int32_t i = 0; i < FEntries.Count(); ++i) {
            TRDRouteInfo& e = *FEntries.GetItems(i);
            // Cleared even when there is no link source, so ranges of the previous plan do not
            // survive the change.
            e.ClearExcludeRange();
            if (!Host.Links)
                continue;
            // Each route has two kinds of excluded range, 0 and 1, asked for separately; empty
            // ones are not stored.
            for (int kind = 0; kind < 2; ++kind) {
                TStaRange range;
                Host.Links->ExcludeRange(RouteFileName(e), kind, range);
                if (range.Count() > 0)
                    e.AddExcludeRange(kind, &range);
            }
        }
    }
    // Comes last because it works on the final set of entries, and a single route has nothing to
    // intersect with.
    if (FEntries.Count() > 1)
        FEntries.AddWinC(Inf);
    return TPlanChoice::Chosen;
}

// ---------------------------------------------------------------------------
// Master references

std::int32_t TDisplayDataEdit::GblIndexOf(std::int32_t ID, std::int32_t Index) const {
    // Index belongs to the scene master here and to the user master in LclIndexOf, so each checks
    // its bounds against the master it reads from, while the answer is an index into the other
    // one.
    if (Index < 0 || Index >= FLCLMst.GetListCount(ID))
        return -1;
    return FGBLMst.Get_SelfIndex(FLCLMst, ID, Index);
}

std::int32_t TDisplayDataEdit::LclIndexOf(std::int32_t ID, std::int32_t Index) const {
    if (Index < 0 || Index >= FGBLMst.GetListCount(ID))
        return -1;
    return FLCLMst.Get_SelfIndex(FGBLMst, ID, Index);
}

// Index refers to the source, the scene master. This changes the working copy only; the file is
// written in Apply.
std::int32_t TDisplayDataEdit::AddMstItem(std::int32_t ID, std::int32_t Index) {
    if (Index < 0 || Index >= FLCLMst.GetListCount(ID))
        return -1;
    return FGBLMst.add_SrcIndex(FLCLMst, ID, Index, false);
}

TDisplayDataEdit::TMstChoice TDisplayDataEdit::MasterChoice(std::int32_t ID, std::int32_t Index) const {
    TMstChoice c;
    // GetListNames is not a const member, hence the cast; the names are only copied here and read
    // below.
    if (const std::vector<std::string>* names = const_cast<TRDMST&>(FGBLMst).GetListNames(ID))
        c.Items = *names;
    const std::int32_t g = GblIndexOf(ID, Index);
    if (g >= 0) {
        c.ItemIndex = g;
        return c;
    }
    const std::vector<std::string>* local = const_cast<TRDMST&>(FLCLMst).GetListNames(ID);
    if (!local || Index < 0 || Index >= static_cast<std::int32_t>(local->size()))
        return c;
    const std::string& name = (*local)[static_cast<size_t>(Index)];
    // The tag has to be found before the name is appended, or the search would always succeed.
    // With user names a and b and a differing scene entry b, the tag is 1, the items are a, b, b
    // and index 2 is selected; a scene entry c would give tag 2.
    c.Tag = std::find(c.Items.begin(), c.Items.end(), name) != c.Items.end() ? 1 : 2;
    c.Items.push_back(name);
    c.ItemIndex = static_cast<int>(c.Items.size()) - 1;
    return c;
}

// ---------------------------------------------------------------------------
// Apply

std::string TDisplayDataEdit::ApplyErrorMessage(const std::string& Reason) {
    return "表示データ作成中にエラーが発生したため、正常に表示できない可能性があります\r\n\r\n" + Reason;
}

// Finds the scene route for an entry at or after From, or -1. The data file and the route kind
// must both agree.
int TDisplayDataEdit::SceneIndexOf(const TRDRouteInfo& Entry, int From) const {
    const TRDRouteList* routes = FDoc.RouteList();
    for (int j = std::max(From, 0); routes && j < routes->Count(); ++j) {
        const TRDRoute* r = routes->Items(j);
        if (r->DataFileCtl() != Entry.DataFileCtl() || r->IsRvinData() != Entry.IsRvinData())
            continue;
        // Intersection routes can share a data file, so the name tells them apart; for other
        // routes the name plays no part.
        if (Entry.IsRvinData() && r->Name() != Entry.Name())
            continue;
        return j;
    }
    return -1;
}

void TDisplayDataEdit::Validate() const {
    // Apply dereferences all three without further checks, so this has to hold before it starts.
    if (!FDoc.RouteList() || !FDoc.RDMST() || !FDoc.RDIMG())
        throw EKelError("表示データの書き込み先がありません");
    std::set<std::pair<const TDataFileCtl*, std::string>> keys;
    for (std::int32_t i = 0; i < FEntries.Count(); ++i) {
        const TRDRouteInfo* e = FEntries.GetItems(i);
        if (!e->IsRvinData() && !e->Syu())
            throw EKelError(InvalidAlignmentMessage(ShownName(e->DataFileCtl())));
        // Ordinary routes enter the set with an empty name, so a data file may occur once among
        // them whatever the names. Intersection entries collide only when file and name both
        // match.
        const std::string name = e->IsRvinData() ? e->Name() : std::string();
        if (!keys.insert({e->DataFileCtl(), name}).second)
            throw EKelError("登録済みの線形データです");
    }
    for (TDataFileCtl* d : FDrawings)
        if (!d)
            throw EKelError("現況図のデータファイルがありません");
}

TDisplayDataEdit::TApplyResult TDisplayDataEdit::Apply(IDisplayDataWindow& Window) {
    Validate();
    TApplyResult res;
    TRDRouteList& routes = *FDoc.RouteList();
    // The scene's origin comes from its first route.
    const TRDRoute* first = routes.Count() > 0 ? routes.Items(0) : nullptr;
    // A set keeps the positions unique and in ascending order for the list handed to the window.
    std::set<int> changed;
    // Scene routes follow the entries in order: new ones are inserted,
    // existing ones moved into place and refilled when they differ.
    for (std::int32_t i = 0; i < FEntries.Count(); ++i) {
        TRDRouteInfo& e = *FEntries.GetItems(i);
        // Searching from i on keeps a place already filled for an earlier entry from being taken
        // again.
        const int j = SceneIndexOf(e, i);
        if (j < 0) {
            // The index is capped at the current count, so an insertion past the end becomes an
            // append.
            TRDRoute* r = routes.Insert(std::min(i, routes.Count()));
            const int at = routes.IndexOf(r);
            r->LoadFromRouteInfo(e);
            r->InitDriveInfo();
            e.InitRunIdx();
            changed.insert(at);
            res.NewRoute = at;
            res.RoutesChanged = true;
            continue;
        }
        if (e.IsRvinData())
            continue; // intersection routes stay where they are
        // For entries A, C and scene A, B, C, entry C is found at 2 and swapped with B at 1. That
        // leaves A, C, B, and B falls to the trimming loop below.
        if (j != i && i < routes.Count())
            routes.Exchange(j, i);
        const int at = j != i && i < routes.Count() ? i : j;
        TRDRoute* r = routes.Items(at);
        // Equal routes are left alone, so they do not enter the list of routes to rebuild.
        if (!r->EqualRouteInfo(e)) {
            r->LoadFromRouteInfo(e);
            changed.insert(at);
            res.RoutesChanged = true;
        }
    }
    while (routes.Count() > FEntries.Count()) {
        routes.Delete(routes.Count() - 1);
        res.RoutesChanged = true;
    }
    // Noses refer to other routes, so they are checked only once insertions, moves and deletions
    // are done.
    if (res.RoutesChanged && Window.HasInterchangeOption())
        routes.CheckNoseData();
    FDoc.SetPlnFileName(FEntries.FPlnFileName);

    TRDPlanFile& plan = FDoc.RDPlanFile();
    // The slope settings count only for the plan-3D operation with at least one entry; otherwise
    // edits to them stay in the working copy.
    if (FEntries.Count() > 0 && FEntries.FACOperation == TACOperation::acoPlan3D &&
        (plan.FPlotNori != FPlanSlope.PlotNori || plan.FColorIdx != FPlanSlope.ColorIdx ||
         plan.FLayerIdx != FPlanSlope.LayerIdx)) {
        plan.FPlotNori = FPlanSlope.PlotNori;
        plan.FColorIdx = FPlanSlope.ColorIdx;
        plan.FLayerIdx = FPlanSlope.LayerIdx;
        res.PlanChanged = true;
    }

    // The comparison is with the file as it stands now, not as it was when editing began. It does
    // not depend on whether the scene changed.
    if (!SameAsMasterFile(FGBLMst, FMasterFile)) {
        FGBLMst.SaveToFile(FMasterFile);
        res.MasterSaved = true;
    }
    // The working scene master was padded with every user entry in the constructor. It is
    // therefore copied first and then trimmed against the final routes in the document, while the
    // working copy keeps the full set.
    if (res.RoutesChanged || res.PlanChanged) {
        FLCLMst.AssignTo(*FDoc.RDMST());
        DelDisusedMstdata(routes, *FDoc.RDMST());
    }
    // Taken before the assignment below makes both lists equal, and kept because it decides later
    // whether all routes are rebuilt.
    const bool imagesDiffer = !FRDIMG.Equal_RDIMGList(*FDoc.RDIMG());
    if (res.RoutesChanged || imagesDiffer) {
        FRDIMG.AssignTo(*FDoc.RDIMG());
        DelDisusedRDIMGList(routes, *FDoc.RDIMG());
        res.TexturesChanged = true;
    }

    // Drawings: the dialog only appends and deletes, so the scene list
    // keeps the order of those that stay.
    TRDDOVList& dov = FDoc.RDDovList();
    // Runs backwards so that a deletion does not shift the drawings still to be checked.
    for (std::int32_t i = dov.Count() - 1; i >= 0; --i)
        if (std::find(FDrawings.begin(), FDrawings.end(), dov.GetItems(i).DataFile()) == FDrawings.end()) {
            dov.Delete(i);
            res.DrawingsChanged = true;
        }
    for (TDataFileCtl* d : FDrawings)
        if (dov.IndexOf(d) < 0) {
            dov.AddDataFileCtl(d);
            res.DrawingsChanged = true;
        }

    // Platforms: the scene takes the dialog's list when the count differs,
    // an entry moved or an entry is new.
    TRDPFormList& pf = FDoc.PFormList();
    // The count catches deletions and the loop catches the rest: with P, Q in the scene and Q, P
    // in the dialog the counts agree, but Q sits at 1 instead of 0. This must be known before the
    // scene's list is overwritten.
    bool pfDiffer = pf.Count() != FPForms->Count();
    for (int i = 0; i < FPForms->Count(); ++i) {
        const TDataFileCtl* c = FPForms->GetItems(i).DataFileCtl();
        const int at = pf.IndexOf(c);
        if (at < 0)
            res.NewPForm = true;
        if (at != i)
            pfDiffer = true;
    }
    if (pfDiffer || res.NewPForm) {
        FPForms->AssignTo(pf);
        res.PFormsChanged = true;
    }

    res.ChangedRoutes.assign(changed.begin(), changed.end());
    if (res.RoutesChanged || res.TexturesChanged || res.DrawingsChanged || res.PlanChanged || res.NewPForm ||
        res.PFormsChanged) {
        // Other images, plan data and drawings reach every route; a changed
        // route list alone only the routes refilled or new.
        const bool originMoved = routes.Count() > 0 && (routes.Items(0) != first || changed.count(0) > 0);
        // Tests imagesDiffer rather than TexturesChanged, because the latter is also set by any
        // route change and would turn every such change into a full rebuild.
        const bool all =
            res.PlanChanged || res.DrawingsChanged || imagesDiffer || originMoved || res.PFormsChanged;
        // The models and route lists are brought up to date before the viewpoint is placed, since
        // that step refers to a scene position.
        Window.RecreateRoutes(res.ChangedRoutes, all);
        Window.DoUpdateRouteList();
        TPointX org;
        if (res.NewRoute >= 0 && !res.ChangedRoutes.empty()) {
            // A new route takes precedence; the platform origin is asked for only without one, and
            // the view stays put if no origin can be given.
            Window.InitViewPoint(res.ChangedRoutes.back());
        } else if (res.NewPForm && pf.GetOrgPoint(org)) {
            // Starts from the current viewpoint so that only the eye's coordinates change.
            TViewPoint vp = Window.GetVP();
            vp.eyeX = org.dX;
            vp.eyeY = org.dY;
            vp.eyeZ = org.dZ;
            Window.SetVP(vp);
            res.EyeOnPForm = true;
        }
        res.Rebuilt = true;
    } else {
        // Saving the user master alone also ends here, since it alters nothing in the scene.
        Window.GLRepaint();
    }
    return res;
}

} // namespace kel
