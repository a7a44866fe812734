/*
 * Builds the models of one route by running a fixed table of rows, each with a gate, a model
 * maker, an optional call test and a step. MakeObjectModel clears the earlier results, then runs
 * the route rows once, the area rows for each area and the rail rows for each usable track item.
 * All rows share one context, whose area, station list and model pointers the driver sets before a
 * step reads them. A failing row is noted and the build goes on; the collected messages are thrown
 * at the end. The remaining routines cut ground meshes with solid triangles and turn outlines into
 * joined, cleaned polylines.
 */
#include "viewer/scene/RouteBuild.h"

#include "viewer/scene/InstalledObjects.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/RailSteps.h"
#include "viewer/scene/SignStep.h"
#include "viewer/tinclip/TriangleCross.h"

#include "core/values/StaList.h"
#include "engine/drawing/FigureClip.h"
#include "engine/drawing/KelClip.h"
#include "engine/drawing/PolylineList.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/HalfEdgeTIN.h"
#include "engine/tin/TinOutput.h"
#include "platform/sys/ThreadPool.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace kel {

namespace {

// The model is created at the first call and reused after that, so rail rows, which run once per
// track item, add to one model instead of replacing it.
template <class M> M* Slot(std::unique_ptr<M>& p, const TRDGetMstProc& mst) {
    if (!p)
        p = std::make_unique<M>(mst);
    return p.get();
}
TKel3DModel* PlainSlot(std::unique_ptr<TKel3DModel>& p) {
    if (!p)
        p = std::make_unique<TKel3DModel>();
    return p.get();
}
// For area rows: C.Area must not be negative, since the cast would turn it into a huge size.
template <class M> TKel3DModel* AreaSlot(TModelAry<M>& a, const TRouteBuildContext& C) {
    const auto j = static_cast<std::size_t>(C.Area);
    if (a.size() <= j)
        a.resize(j + 1);
    return Slot(a[j], C.Route.MstGetter());
}

// A route that belongs to no list counts as having none.
bool HasDovOf(const TRDRoute& R) {
    return R.ParentList() && R.ParentList()->HasDov();
}

// The step is left empty here. RunRow skips an empty step, but still reports the row's start and
// makes its model.
TRouteBuildRow MakeRow(TRouteBuildStepId id, const char* name, TRouteBuildPhase ph, const char* prefix,
                       TRouteBuildGate gate, TRouteBuildModelMaker maker = nullptr,
                       TRouteBuildCallTest call = nullptr) {
    return TRouteBuildRow{id, name, ph, prefix, gate, maker, call, {}};
}

// The area build information, freed on every way out.
struct TInfoGuard {
    TRDMakeModelInfo Info;
    ~TInfoGuard() { TRDRouteData::FreeMakeModelInfo(Info); }
};

// Shoelace sum, positive for counterclockwise outlines: the square (0,0), (1,0), (1,1), (0,1) adds
// up to 2 and gives 1. The modulo closes the outline, so its first point need not be repeated, and
// an empty polyline gives 0.
double SignedArea(const TMakePolyline& p) {
    const int n = p.Count();
    double a = 0;
    for (int i = 0; i < n; ++i) {
        const TPointX& u = p[i];
        const TPointX& v = p[(i + 1) % n];
        a += double(u.dX) * double(v.dY) - double(v.dX) * double(u.dY);
    }
    return a / 2;
}
void MakeCounterClockwise(TMakePolyline& p) {
    // The margin leaves outlines of practically no area as they are, where the sign would be
    // rounding noise.
    if (SignedArea(p) < -1e-8)
        p.Reverse();
}

// Rounds to decimals by printing and reading back: 1.234567 with 5 digits becomes the double
// nearest to 1.23457. Values with the same printed decimals come back identical to the last bit,
// which the exact comparison of ends in JoinCutLines depends on.
double RoundThroughText(double v, int digits) {
    if (!std::isfinite(v))
        return v;
    // The largest double has 309 digits before the point, so sign, point and the few decimals used
    // here fit. If they did not, the value would be returned unrounded.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
    if (r.ec != std::errc())
        return v;
    double out = v;
    std::from_chars(buf, r.ptr, out);
    return out;
}

// Joins polylines whose ends meet exactly in plan (after rounding) into
// chains, reversing as needed, keeping every point with its height; the
// chains come in the order of their first piece. Ends are found through a
// hash of their plan coordinates, so the join is linear in the pieces.
void JoinCutLines(TPolylineList& List) {
    struct Key {
        double x, y;
        bool operator==(const Key& o) const { return x == o.x && y == o.y; }
    };
    struct Hash {
        std::size_t operator()(const Key& k) const {
            return std::hash<double>()(k.x) * 1000003u ^ std::hash<double>()(k.y);
        }
    };
    const int n = List.Count();
    std::unordered_map<Key, std::vector<int>, Hash> ends; // piece * 2 + (0 first, 1 last)
    // Adding 0.0 turns -0.0 into +0.0, so that coordinates which compare equal also have the same
    // bits when hashed.
    auto keyOf = [](const TPointX& p) { return Key{p.dX + 0.0, p.dY + 0.0}; };
    for (int i = 0; i < n; ++i) {
        const TMakePolyline& p = List[i];
        if (p.Count() < 2)
            continue;
        // Index 7, for example, is the last end of piece 3: 7 / 2 gives the piece and 7 % 2 the
        // end.
        ends[keyOf(p.First())].push_back(2 * i);
        ends[keyOf(p.Last())].push_back(2 * i + 1);
    }
    std::vector<char> used(static_cast<std::size_t>(n), 0);
    // An unused piece with an end at p (its end index), else -1.
    auto take = [&](const TPointX& p) {
        auto it = ends.find(keyOf(p));
        if (it == ends.end())
            return -1;
        // Where several pieces meet at one point, the earliest unused one in the list is taken, so
        // the result does not depend on the hash order.
        for (int e : it->second)
            if (!used[static_cast<std::size_t>(e / 2)])
                return e;
        return -1;
    };
    TPolylineList out;
    for (int i = 0; i < n; ++i) {
        // Already part of an earlier chain.
        if (used[static_cast<std::size_t>(i)])
            continue;
        used[static_cast<std::size_t>(i)] = 1;
        std::vector<TPointX> chain = List[i].Points();
        if (chain.size() >= 2) {
            // More than two points are asked for, so a two-point piece with coinciding ends is not
            // taken for a finished loop.
            auto closed = [&] { return keyOf(chain.front()) == keyOf(chain.back()) && chain.size() > 2; };
            // Side 0 extends the chain at its back until nothing fits, then side 1 at its front. A
            // chain that has closed stops at once, so it does not run on into another piece
            // touching the same point.
            for (int side = 0; side < 2 && !closed(); ++side) {
                for (;;) {
                    const TPointX at = side == 0 ? chain.back() : chain.front();
                    const int e = take(at);
                    if (e < 0)
                        break;
                    used[static_cast<std::size_t>(e / 2)] = 1;
                    std::vector<TPointX> q = List[e / 2].Points();
                    // Oriented to continue from the shared point.
                    if ((side == 0) == (e % 2 == 1))
                        std::reverse(q.begin(), q.end());
                    // The shared point is kept once: chains of 3 and 4 points join into 6. The
                    // copy already in the chain stays, with its height.
                    if (side == 0)
                        chain.insert(chain.end(), q.begin() + 1, q.end());
                    else
                        chain.insert(chain.begin(), q.begin(), q.end() - 1);
                    if (closed())
                        break;
                }
            }
        }
        // Pieces of fewer than two points never entered the end table and come out here unchanged.
        out[out.Add()].Points() = std::move(chain);
    }
    List.Clear();
    for (TMakePolyline* p : out.List())
        List.Add_NoCopy(new TMakePolyline(std::move(*p)));
}

} // namespace

// ---- table

TRouteBuildTable::TRouteBuildTable() {
    using P = TRouteBuildPhase;
    using I = TRouteBuildStepId;
    // Within a phase the rows run in this order. The gate decides whether a row takes part at all,
    // while the call test holds back just the step: a row that passes its gate and fails its test
    // still gets its model, which then receives nothing from that step.
    FRows = {
        MakeRow(I::MakeGen, "MakeGen", P::Route, "",
                [](const TRDRoute& R, bool) { return R.PlotGen() && !HasDovOf(R); }),
        MakeRow(
            I::MakeRamp, "MakeRamp", P::Route,
            "MakeRamp : ", [](const TRDRoute& R, bool road) { return R.PlotRamp() && road; },
            [](TRouteBuildContext& C) { C.Model = PlainSlot(C.Route.RampModel); }),
        MakeRow(
            I::MakeNose, "MakeNose", P::Route,
            "MakeNose: ", [](const TRDRoute& R, bool road) { return R.PlotRamp() && road; },
            [](TRouteBuildContext& C) { C.Model = PlainSlot(C.Route.NoseModel); }),
        MakeRow(
            I::MakeZebra, "MakeZebra", P::Route,
            "MakeZebra : ", [](const TRDRoute& R, bool road) { return R.PlotRamp() && road; },
            [](TRouteBuildContext& C) { C.Model = PlainSlot(C.Route.ZebraModel); }),
        MakeRow(I::OfkPitch, "MakeOfkPitch", P::Route, "",
                [](const TRDRoute& R, bool) { return R.PlotOfkPitch(); }),
        MakeRow(
            I::MakeRomen, "MakeRomen", P::Area,
            "MakeRomen : ", [](const TRDRoute&, bool road) { return road; },
            [](TRouteBuildContext& C) { C.Model = AreaSlot(C.Route.RomenModel, C); }),
        MakeRow(
            I::MakeKimen, "MakeKimen", P::Area,
            "MakeKimen : ", [](const TRDRoute& R, bool road) { return !road && R.PlotKimen(); },
            [](TRouteBuildContext& C) { C.Model = AreaSlot(C.Route.KimenModel, C); }),
        MakeRow(
            I::MakeWhiteLine, "MakeWhiteLine", P::Area,
            "MakeWhiteLine : ", [](const TRDRoute&, bool road) { return road; },
            [](TRouteBuildContext& C) { C.Model = AreaSlot(C.Route.WLineModel, C); }),
        // The slope block always runs; its steps only when slopes are shown.
        MakeRow(
            I::MakeNori, "MakeNori", P::Area, "MakeNori : ", [](const TRDRoute&, bool) { return true; },
            nullptr, [](const TRouteBuildContext& C) { return C.Route.PlotNori(); }),
        MakeRow(I::MakeBarrier, "MakeBarrier", P::Area,
                "MakeBarrier : ", [](const TRDRoute& R, bool road) { return road && R.PlotBarrier(); }),
        MakeRow(I::MakeGuard, "MakeGuard", P::Area,
                "MakeGuard : ", [](const TRDRoute& R, bool road) { return road && R.PlotGuard(); }),
        MakeRow(
            I::MakeSecchi, "MakeSecchi", P::Area,
            "MakeSecchi : ", [](const TRDRoute& R, bool) { return R.PlotSecchi(); },
            [](TRouteBuildContext& C) { C.Model = &SecchiModelOf(C.Route); }),
        MakeRow(
            I::MakeSign, "MakeSign", P::Area,
            "MakeSign : ", [](const TRDRoute& R, bool) { return R.PlotSign(); },
            [](TRouteBuildContext& C) { C.Model = &SignModelOf(C.Route); }),
        MakeRow(
            I::MakeBrd, "MakeBrd", P::Area, "MakeBrd : ", [](const TRDRoute& R, bool) { return R.PlotBrd(); },
            [](TRouteBuildContext& C) { C.Model = AreaSlot(C.Route.BrdModel, C); }),
        MakeRow(
            I::MakeTnl, "MakeTnl", P::Area, "MakeTnl : ", [](const TRDRoute& R, bool) { return R.PlotTnl(); },
            [](TRouteBuildContext& C) { C.Model = AreaSlot(C.Route.TnlModel, C); }),
        MakeRow(
            I::MakeCLM, "MakeCLM", P::Area, "MakeCLM : ", [](const TRDRoute& R, bool) { return R.PlotCLM(); },
            [](TRouteBuildContext& C) { C.Model = AreaSlot(C.Route.CLMModel, C); }),
        // The box model exists whenever its switch is on; boxes are built
        // only in plan-3D operation.
        MakeRow(
            I::MakeBox, "MakeBox", P::Area, "MakeBox : ", [](const TRDRoute& R, bool) { return R.PlotBox(); },
            [](TRouteBuildContext& C) { C.Model = AreaSlot(C.Route.BoxModel, C); },
            [](const TRouteBuildContext& C) { return C.Route.NoriMode() == TAONoriMode::onmPlan3D; }),
        // Rails and sleepers come from the scene file in viewer mode: their
        // models exist but stay empty.
        MakeRow(
            I::MakeRail, "MakeRail", P::Rail,
            "MakeRail: ", [](const TRDRoute& R, bool) { return R.PlotRail(); },
            [](TRouteBuildContext& C) { C.Model = Slot(C.Route.RailModel, C.Route.MstGetter()); },
            [](const TRouteBuildContext& C) { return !C.Route.ViewerMode(); }),
        MakeRow(
            I::MakeMakuragi, "MakeMakuragi", P::Rail,
            "MakeMakuragi: ", [](const TRDRoute& R, bool) { return R.PlotMakuragi(); },
            [](TRouteBuildContext& C) {
                // This step has two outputs, so its row fills both model pointers of the context.
                C.Model = Slot(C.Route.MakuragiModel, C.Route.MstGetter());
                C.Model2 = Slot(C.Route.ConcreteModel, C.Route.MstGetter());
            },
            [](const TRouteBuildContext& C) { return !C.Route.ViewerMode(); }),
        MakeRow(
            I::MakeRailData, "MakeRailData", P::Rail,
            "MakeRailData : ", [](const TRDRoute& R, bool) { return R.PlotRailData() || R.PlotTrolley(); },
            [](TRouteBuildContext& C) { C.Model = Slot(C.Route.RailDataModel, C.Route.MstGetter()); }),
    };
}

// ---- driver

TRouteBuildDriver::TRouteBuildDriver(TRouteBuildTable ATable)
    : FTable(std::move(ATable)), FRailItems(RouteRailItems) {}

void TRouteBuildDriver::RunRow(TRouteBuildContext& C, const TRouteBuildRow& Row, int Index,
                               std::vector<std::string>& Errors) {
    // A row that is gated off reports no progress and makes no model.
    if (!Row.Gate(C.Route, C.RoadMode))
        return;
    // Thrown outside the try block, so that a cancel is not collected as an error of this row.
    if (FProgress && !FProgress->StepStart(C.Route, Row, Index))
        throw ERouteBuildCancelled();
    // The context is shared by all rows; without the reset, a row that has no maker would see the
    // model of the row before it.
    C.Model = nullptr;
    C.Model2 = nullptr;
    try {
        // Area rows fetch their station list here; for rail rows the driver has already set the
        // one made for the track item.
        if (Row.Phase == TRouteBuildPhase::Area)
            C.StaList = C.Route.GetStaList(C.Area);
        if (Row.MakeModel)
            Row.MakeModel(C);
        if (Row.Step && (!Row.CallTest || Row.CallTest(C)))
            Row.Step(C);
    } catch (const ERouteBuildCancelled&) {
        // A cancel raised inside a step has to end the whole build, so it is passed on before the
        // general handler can turn it into a message.
        throw;
    } catch (const std::exception& e) {
        // A failure ends this row alone. Its message gets the row's prefix, as in "MakeRomen : "
        // followed by the text, and the next rows still run.
        Errors.push_back(std::string(Row.Prefix) + e.what());
    }
}

// Runs the whole build on the calling thread. An ERouteBuildError at the end means that some rows
// failed, while the models of the others are in place; a cancel or another exception ends the
// build at once.
void TRouteBuildDriver::MakeObjectModel(TRDRoute& Route, bool ARoadMode) {
    Route.ClearModelData();
    // The outlines are the build's own: a second build starts from none.
    Route.TnlAreaS.Clear();
    Route.RomenAreas.Clear();
    Route.PavedOutlines.Clear();
    Route.TunnelRoadAreas.Clear();
    Route.NoriAreas.Clear();
    Route.NoseBlkAreas.Clear();
    Route.NoriEdge3.Clear();
    Route.NoriInterLine.Clear();
    std::vector<std::string> errors;
    const TTeskOFK_BLOCK* blk = Route.CurOfkBlock();
    // A null block or a negative count gives no areas; the route rows still run.
    const int areaCount = blk ? std::max<std::int32_t>(blk->nn, 0) : 0;
    const auto n = static_cast<std::size_t>(areaCount);
    // Sized before any row runs, so that each area has its entry, possibly null, even where the
    // row that fills it is gated off.
    Route.RomenModel.resize(n);
    Route.WLineModel.resize(n);
    Route.BrdModel.resize(n);
    Route.TnlModel.resize(n);
    Route.NoriModel_Kiri.resize(n);
    Route.NoriModel_Mori.resize(n);
    Route.KimenModel.resize(n);
    Route.CLMModel.resize(n);
    Route.BoxModel.resize(n);
    // Station lists are made by the route list's BeginMakeModel; a route
    // built on its own gets them here.
    if (Route.StaListCount() != areaCount)
        Route.AllocStaList();

    if (FProgress)
        FProgress->BuildStart(Route, static_cast<int>(FTable.Rows().size()));
    try {
        TRouteBuildContext C{Route, *this};
        C.RoadMode = ARoadMode;
        C.AreaCount = areaCount;
        const auto& rows = FTable.Rows();
        for (const TRouteBuildRow& r : rows)
            if (r.Phase == TRouteBuildPhase::Route)
                RunRow(C, r, -1, errors);
        for (int j = 0; j < areaCount; ++j) {
            // Lives for one turn of the loop, so the area's information is freed before the next
            // area begins, also when a cancel leaves the loop.
            TInfoGuard info{Route.GetMakeModelInfo(j)};
            C.Area = j;
            C.Info = &info.Info;
            for (const TRouteBuildRow& r : rows)
                if (r.Phase == TRouteBuildPhase::Area)
                    RunRow(C, r, j, errors);
            // The guard frees the information right after this, so the context must not go on
            // pointing to it.
            C.Info = nullptr;
            C.StaList = nullptr;
        }
        C.Area = -1;
        if (!Route.RoadMode() && FRailItems) {
            const std::vector<TRailTrackItem> items = FRailItems(Route);
            for (std::size_t i = 0; i < items.size(); ++i) {
                // Made anew for each track item and gone at the end of the turn, which is why
                // C.StaList is cleared below.
                TStaList L;
                // Items of another track type, or with fewer than two stations in range, are left
                // out without an error.
                if (!MakeRailStaList(Route, items[i], areaCount, C.Track1, C.Track2, L))
                    continue;
                C.RailItem = &items[i];
                for (const TRouteBuildRow& r : rows)
                    if (r.Phase == TRouteBuildPhase::Rail) {
                        C.StaList = &L;
                        RunRow(C, r, static_cast<int>(i), errors);
                    }
                C.RailItem = nullptr;
                C.StaList = nullptr;
            }
        }
        // Done after the areas, when their slope outlines have been gathered. It works on a copy,
        // because MakeNoriEdgeLines replaces the lines it is given and NoriAreas must stay whole.
        if (Route.NoriMode() == TAONoriMode::onmNori) {
            Route.NoriEdge3.Assign(Route.NoriAreas);
            MakeNoriEdgeLines(Route.NoriEdge3, Route.NoriEdge3x);
        }
    } catch (...) {
        // The progress receiver is told of the abandoned build before the exception goes on to the
        // caller.
        if (FProgress)
            FProgress->BuildEnd(Route, false);
        throw;
    }
    // Reported as finished even when single rows failed; their messages are thrown after it,
    // outside the try block, so BuildEnd is not called a second time.
    if (FProgress)
        FProgress->BuildEnd(Route, true);
    if (!errors.empty()) {
        std::string text;
        for (const std::string& e : errors)
            text += e + "\r\n";
        throw ERouteBuildError(text);
    }
}

// Runs the pitch step directly: the row's gate is not asked, no progress is reported and an
// exception goes straight to the caller. Items selects lines, labels or both.
void TRouteBuildDriver::RunPitch(TRDRoute& Route, int Items) {
    const TRouteBuildRow& r = FTable.Row(TRouteBuildStepId::OfkPitch);
    if (!r.Step)
        return;
    TRouteBuildContext C{Route, *this};
    C.RoadMode = Route.RoadMode();
    C.OfkPitchItems = Items;
    r.Step(C);
}

void TRouteBuildDriver::MakeObjectModel_OfkPitch(TRDRoute& Route) {
    Route.OfkPitchModel.reset();
    Route.OfkPitchTextModel.reset();
    RunPitch(Route, kOfkPitchLines | kOfkPitchLabels);
}

void TRouteBuildDriver::MakeObjectModel_OfkPitchText(TRDRoute& Route) {
    // The line model is kept; just the labels are made again.
    Route.OfkPitchTextModel.reset();
    RunPitch(Route, kOfkPitchLabels);
}

void TRouteBuildDriver::GetCrossList(TRDRoute& Route, const TPolylineList& SolidTriangles) {
    if (SolidTriangles.Count() == 0 || !FGroundMeshes)
        return;
    // Each ground mesh is cut and cleaned on its own, and its outlines are appended to TnlAreaS.
    // Areas from different meshes are not united here.
    for (TDwaDelaunay* mesh : FGroundMeshes()) {
        if (!mesh)
            continue;
        TPolylineList lines;
        CrossMeshLines(*mesh, SolidTriangles, lines, FPool);
        if (lines.Count() > 0)
            UnionCrossAreas(lines);
        Route.TnlAreaS.AddLines(&lines);
    }
}

// ---- routines

void CrossMeshLines(TDwaDelaunay& Mesh, const TPolylineList& Triangles, TPolylineList& Result,
                    TThreadPool* Pool) {
    Result.Clear();
    if (!Pool) {
        // Without a pool from the caller, the common one is used and sized first.
        Pool = &dwaGetThreadPool();
        dwaSizeThreadPool(false, Pool);
    }
    // Inside a height batch the grid is kept current; otherwise it is made.
    if (Mesh.Tin().BeginCalcHeightCount() == 0)
        Mesh.Tin().UpdateLoopGrid();
    const int n = Triangles.Count();
    // One slot per triangle: a task writes to its own slot and nowhere else, so no lock is needed
    // for the results, and their order does not depend on which task ends first.
    std::vector<std::unique_ptr<TPolylineList>> wk(static_cast<std::size_t>(n));
    ParallelFor(n, 1, Pool, [&](int64_t idx) {
        auto out = std::make_unique<TPolylineList>();
        const TMakePolyline& tri = Triangles[static_cast<int>(idx)];
        TPointLists ground;
        // The triangle's bounding rectangle narrows the mesh to candidates; the exact crossing is
        // worked out for each of them below.
        GetTinRectToList(Mesh, tri.Rect(), ground);
        TMakePolyline g;
        for (const auto& pts : ground) {
            if (pts.size() < 3)
                continue;
            g.Clear();
            // The first three points are the corners; any further ones in the list are left out.
            g.Points().assign(pts.begin(), pts.begin() + 3);
            CrossTriangles(g, tri, *out);
        }
        wk[static_cast<std::size_t>(idx)] = std::move(out);
    });
    // Taken over in triangle order, which also fixes the order of the chains JoinCutLines forms.
    // Each partial list is freed as soon as it has been added.
    for (auto& l : wk) {
        if (!l)
            continue;
        for (int i = 0; i < l->Count(); ++i)
            Result.Insert(Result.Count(), (*l)[i]);
        l.reset();
    }
    // Must come before the join, which compares ends exactly. Ends computed from neighbouring
    // triangles may differ in the last digits: 10.0000012 and 9.9999996 both become 10 at 5
    // decimals and then meet.
    RoundPolylines(Result, 5);
    JoinCutLines(Result);
}

// Treats each polygon by itself. One that does not cross itself is passed on as it is; one that
// does is split at its crossings, and the parts, all turned counterclockwise, are united into
// clean outlines. Different polygons are not united with each other, even where they overlap.
void UnionCrossAreas(TPolylineList& List) {
    TCKelClip clip;
    clip.Keta = 12;
    clip.ClipType = ctUnion;
    clip.FillType = frEvenOdd;
    clip.SetIsCrossSplit(true);
    clip.CalcZFill = czNone;
    TPolylineList out;
    for (int i = 0; i < List.Count(); ++i) {
        const TMakePolyline& p = List[i];
        if (!IsSelfCrossingPolygon(p)) {
            out.Insert(out.Count(), p);
            continue;
        }
        TCMClipEncod enc;
        enc.SetKeta(12);
        TPolylineList parts;
        SplitCrossPolygon(enc, p, parts);
        for (int k = 0; k < parts.Count(); ++k)
            MakeCounterClockwise(parts[k]);
        // The clipper serves all polygons in turn, so the parts of the one before have to go
        // first.
        clip.ClearPoly();
        clip.AddPoly(parts);
        TPolylineList res;
        clip.Execute(&enc, res);
        for (int k = 0; k < res.Count(); ++k) {
            MakeCounterClockwise(res[k]);
            out.Insert(out.Count(), res[k]);
        }
    }
    // Replaced after the loop, because p refers to the list's own polylines while it runs.
    List.Clear();
    List.AddLines(&out);
}

void RoundPolylines(TPolylineList& List, int Digits) {
    for (int i = 0; i < List.Count(); ++i)
        for (TPointX& p : List[i].Points()) {
            p.dX = RoundThroughText(p.dX, Digits);
            p.dY = RoundThroughText(p.dY, Digits);
            p.dZ = RoundThroughText(p.dZ, Digits);
        }
}

// Collects the stations of all areas that fall in the item's range, with their attributes and
// records. Type 0 uses TrackW1 for both track values and type 1 uses TrackW1 and TrackW2; any
// other type returns false with an empty list and both values 0.
bool MakeRailStaList(TRDRoute& Route, const TRailTrackItem& Item, int AreaCount, double& Track1,
                     double& Track2, TStaList& StaList) {
    StaList.Clear();
    Track1 = Track2 = 0;
    if (Item.TrackType == 0) {
        Track1 = Track2 = Item.TrackW1;
    } else if (Item.TrackType == 1) {
        Track1 = Item.TrackW1;
        Track2 = Item.TrackW2;
    } else {
        return false;
    }
    for (int a = 0; a < AreaCount; ++a) {
        TStaList* L = Route.GetStaList(a);
        if (!L || L->Count() == 0)
            continue;
        // Skips areas wholly before or after the range. Like the break below, this relies on the
        // list being in ascending order.
        if ((*L)[L->Count() - 1] < Item.SSta || (*L)[0] > Item.ESta)
            continue;
        for (int i = 0; i < L->Count(); ++i) {
            const double s = (*L)[i];
            // Both ends belong to the range: with 100 to 200, stations 80, 100, 150, 200, 220
            // leave 100, 150, 200.
            if (s < Item.SSta)
                continue;
            if (s > Item.ESta)
                break;
            const int k = StaList.Add(s, L->Attr(i));
            // The record is copied just when the station was really added, as a negative index
            // names no entry.
            if (k >= 0)
                StaList.StaRec(k) = L->StaRec(i);
        }
    }
    // Neighbouring areas can both hold the station where they meet, which would otherwise appear
    // twice.
    StaList.DeleteDup();
    // A track needs a start and an end, so a single station is not enough.
    return StaList.Count() >= 2;
}

// Breaks each outline into edges, drops those that are also edges of RoadSide and joins the rest
// again. A square with one edge on the road side keeps three edges. With fewer than two outlines,
// Lines is left as given.
void MakeNoriEdgeLines(TPolylineList& Lines, const TMakePolyline& RoadSide) {
    if (Lines.Count() < 2)
        return;
    auto same = [](const TPointX& a, const TPointX& b) { return TMakePolyline::Equal_PointX(a, b); };
    auto onRoad = [&](const TPointX& a, const TPointX& b) {
        for (int i = 0; i + 1 < RoadSide.Count(); ++i) {
            const TPointX &p = RoadSide[i], &q = RoadSide[i + 1];
            // An edge matches in either direction, but just as a whole: both ends have to be
            // neighbouring points of RoadSide, so an edge covering part of a longer one is kept.
            if ((same(a, p) && same(b, q)) || (same(a, q) && same(b, p)))
                return true;
        }
        return false;
    };
    TPolylineList old;
    // Lines is emptied and filled again below, so the outlines are read from this copy.
    old.AddLines(&Lines);
    Lines.Clear();
    for (int k = 0; k < old.Count(); ++k) {
        const TMakePolyline& p = old[k];
        const int n = p.Count();
        TPolylineList segs;
        auto addSeg = [&](const TPointX& a, const TPointX& b) {
            // Edges of no length are dropped along with those on the road side.
            if (same(a, b) || onRoad(a, b))
                return;
            TMakePolyline& s = segs[segs.Add()];
            s.Points() = {a, b};
        };
        for (int i = 0; i + 1 < n; ++i)
            addSeg(p[i], p[i + 1]);
        // Adds the closing edge where the outline does not repeat its first point. Two points are
        // excluded, as their closing edge would run back over the same line.
        if (n > 2 && !same(p[n - 1], p[0]))
            addSeg(p[n - 1], p[0]);
        // Joined per outline, so edges of two different outlines never end up in one chain.
        JoinPolylineChains(segs);
        Lines.AddLines(&segs);
    }
}

} // namespace kel
