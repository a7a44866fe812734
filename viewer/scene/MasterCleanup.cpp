/*
 * Deletes the master entries and texture images that no route refers to. DelDisusedMstdata gathers
 * pointers to the index fields inside the routes' rows, and CleanList marks through them, deletes
 * from the master list and writes the new indices back in place, so the rows must not move in
 * between. DelDisusedRDIMGList compares lower-cased names instead, so nothing has to be renumbered
 * there.
 */
#include "viewer/scene/MasterCleanup.h"

#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/scene3d/FukuInfo.h"
#include "viewer/scene3d/RDIMGList.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/scene3d/SignInfo.h"

#include "platform/sys/Codec.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace kel {

namespace {

// The map of one list: -1 unused, then each used entry's new index.
class TIndexMap {
public:
    // A negative count gives an empty map, so every reference then counts as outside.
    explicit TIndexMap(std::int32_t n) : FMap(static_cast<std::size_t>(std::max(n, 0)), -1) {}
    void Mark(std::int32_t r) {
        if (Inside(r))
            FMap[static_cast<std::size_t>(r)] = r;
    }
    // Deletes unused entries from the end down, shifting the later ones.
    template <class Del> void Compact(Del&& Delete) {
        // With entries 0 and 2 of four used, the map starts as 0, -1, 2, -1. Deleting 3 and then 1
        // lowers the value of 2 to 1, its new index. Going down means a decrement only touches
        // positions already visited, so the test below still sees the marks as set.
        for (std::int32_t i = static_cast<std::int32_t>(FMap.size()) - 1; i >= 0; --i) {
            if (FMap[static_cast<std::size_t>(i)] >= 0)
                continue;
            Delete(i);
            for (std::size_t j = static_cast<std::size_t>(i); j < FMap.size(); ++j)
                --FMap[j];
        }
    }
    // A reference inside the list was marked before, so its new index is not negative. Each field
    // may be listed only once: a second pass would map an already new index again.
    void Renumber(std::int32_t& r) const {
        if (Inside(r))
            r = FMap[static_cast<std::size_t>(r)];
    }

private:
    bool Inside(std::int32_t r) const { return r >= 0 && r < static_cast<std::int32_t>(FMap.size()); }
    std::vector<std::int32_t> FMap;
};

// Marks every reference, deletes what is unused, rewrites the references.
template <class Del>
void CleanList(std::int32_t Count, const std::vector<std::int32_t*>& Refs, Del&& Delete) {
    TIndexMap map(Count);
    for (std::int32_t* r : Refs)
        map.Mark(*r);
    map.Compact(Delete);
    for (std::int32_t* r : Refs)
        map.Renumber(*r);
}

template <class Level, class F> void ForEachChild(Level& L, F&& f) {
    for (std::int32_t i = 0; i < L.Count(); ++i)
        f(L.GetItems(i));
}

template <class Rows, class F> void ForEachRow(Rows& R, F&& f) {
    for (std::int32_t i = 0; i < R.Count(); ++i)
        f(*R.GetItem(i));
}

// The cast to unsigned char is needed because tolower is undefined for negative values other than
// EOF, which bytes above 127 become where char is signed.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

void DelDisusedMstdata(TRDRouteList& Routes, TRDMST& MST) {
    TTeskAPE* doc = Routes.Owner();
    // The owner document may be null, so the plan data is only touched when this flag is true.
    const bool plan3D = Routes.Count() > 0 && doc && doc->ACOperation() == TACOperation::acoPlan3D;
    std::vector<TRDRoute*> routes;
    for (std::int32_t i = 0; i < Routes.Count(); ++i)
        routes.push_back(Routes.Items(i));

    // Colours and layers: each route's index, the plan data's in plan-3D.
    std::vector<std::int32_t*> colors, layers;
    for (TRDRoute* r : routes) {
        colors.push_back(&r->FColorIdx);
        layers.push_back(&r->FLayerIdx);
    }
    if (plan3D) {
        colors.push_back(&doc->RDPlanFile().FColorIdx);
        layers.push_back(&doc->RDPlanFile().FLayerIdx);
    }
    CleanList(MST.ColorList().Count(), colors, [&](std::int32_t i) { MST.ColorList().Delete(i); });
    CleanList(MST.LayerList().Count(), layers, [&](std::int32_t i) { MST.LayerList().Delete(i); });

    // White lines: width rows by LStyle - 1 (0 none, below 0 a built-in
    // line), ramp rows of valid noses by Hojo_Idx.
    std::vector<std::int32_t> lstyle; // width-row references as 0-based copies
    // LStyle counts from 1 while CleanList works with 0-based indices. The fields are therefore
    // remembered here and worked on through copies; values of 0 or below are not collected and
    // stay as they are.
    std::vector<std::int32_t*> lstyleRows;
    std::vector<std::int32_t*> wline;
    for (TRDRoute* r : routes) {
        ForEachChild(r->FukuData(), [&](TFukuBlock& b) {
            ForEachChild(b, [&](TFukuInfo& a) {
                for (std::int32_t k = 0; k < a.Count(); ++k)
                    if (a.GetItem(k)->LStyle > 0)
                        lstyleRows.push_back(&a.GetItem(k)->LStyle);
            });
        });
    }
    lstyle.reserve(lstyleRows.size());
    for (std::int32_t* p : lstyleRows)
        lstyle.push_back(*p - 1);
    // The addresses are taken only after the copies are complete, since a growing vector could
    // move them and leave the pointers dangling.
    for (std::int32_t& v : lstyle)
        wline.push_back(&v);
    std::vector<std::int32_t*> zebra;
    for (TRDRoute* r : routes)
        for (std::int32_t n = 0; n < r->RampData().Count(); ++n) {
            // Only rows of valid noses keep entries alive or are renumbered.
            if (!r->GetValidNose(n))
                continue;
            TRampInfoRec& row = *r->RampData().GetItem(n);
            if (row.Hojo_Idx >= 0)
                wline.push_back(&row.Hojo_Idx);
            zebra.push_back(&row.Zebra_Idx);
        }
    CleanList(MST.WLineList().Count(), wline, [&](std::int32_t i) { MST.WLineList().Delete(i); });
    // Back to counting from 1: with style entry 0 deleted, LStyle 3 became copy 2, was renumbered
    // to 1 and is written as 2. A copy outside the list was not changed, so its field gets its old
    // value back.
    for (std::size_t k = 0; k < lstyleRows.size(); ++k)
        *lstyleRows[k] = lstyle[k] + 1;

    // Guardrails, barriers (a reference beyond the list repaired to 0),
    // signs, then ramp patterns of valid noses.
    std::vector<std::int32_t*> guards, barriers, signs;
    // Read before anything is deleted from the barrier list, because both the repair below and the
    // map's size need the original length.
    const std::int32_t nBarrier = MST.BarrierList().Count();
    for (TRDRoute* r : routes) {
        ForEachChild(r->GuardData(), [&](TGuardBlock& b) {
            ForEachChild(b, [&](TGuardInfo& a) {
                ForEachRow(a, [&](TGuardInfoRec& g) { guards.push_back(&g.GStyle); });
            });
        });
        ForEachChild(r->BarrierData(), [&](TBarrierBlock& b) {
            ForEachChild(b, [&](TBarrierInfo& a) {
                ForEachRow(a, [&](TBarrierInfoRec& g) {
                    // With an empty list there is no entry 0 to fall back on, so the reference
                    // stays. Negative references are not repaired either.
                    if (g.BStyle >= nBarrier && nBarrier > 0)
                        g.BStyle = 0;
                    barriers.push_back(&g.BStyle);
                });
            });
        });
        ForEachChild(r->SignRows(), [&](TSignBlock& b) {
            ForEachChild(b, [&](TSignInfo& a) {
                ForEachRow(a, [&](TSignInfoRec& g) { signs.push_back(&g.Shicyu); });
            });
        });
    }
    CleanList(MST.GuardList().Count(), guards, [&](std::int32_t i) { MST.GuardList().Delete(i); });
    CleanList(nBarrier, barriers, [&](std::int32_t i) { MST.BarrierList().Delete(i); });
    CleanList(MST.SignList().Count(), signs, [&](std::int32_t i) { MST.SignList().Delete(i); });
    CleanList(MST.RampList().Count(), zebra, [&](std::int32_t i) { MST.RampList().Delete(i); });
}

void DelDisusedRDIMGList(const TRDRouteList& Routes, TRDIMGList& IMG) {
    std::vector<std::string> used;
    // Empty names are left out, so they keep no image alive.
    auto use = [&](const std::string& utf8) {
        if (!utf8.empty())
            used.push_back(Lower(utf8));
    };
    for (std::int32_t i = 0; i < Routes.Count(); ++i) {
        TRDRoute* r = Routes.Items(i);
        ForEachChild(r->SignRows(), [&](TSignBlock& b) {
            ForEachChild(b, [&](TSignInfo& a) {
                ForEachRow(a, [&](TSignInfoRec& g) {
                    // The cap at kSignBoardMax keeps a row with too large a board count from being
                    // read past its name table.
                    for (std::int32_t k = 0; k < std::min(g.nn, kSignBoardMax); ++k)
                        for (int side = 0; side < 2; ++side)
                            use(FromAnsi(g.TexFileName[k][side]));
                });
            });
        });
        ForEachChild(r->SecchiRows(), [&](TSecchiBlock& b) {
            ForEachChild(
                b, [&](TSecchiInfo& a) { ForEachRow(a, [&](TSecchiInfoRec& g) { use(g.TexFileName); }); });
        });
    }
    // Counting down keeps the indices still to be visited unchanged when an image is deleted.
    for (int i = IMG.Count() - 1; i >= 0; --i) {
        const std::string name = Lower(IMG.GetName(i));
        if (std::find(used.begin(), used.end(), name) == used.end())
            IMG.Delete(i);
    }
}

} // namespace kel
