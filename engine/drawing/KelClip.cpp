// The polygon clipping facade: inputs kept or copied, the grid chosen, and
// each run handed to its stages in turn: the inputs onto the grid
// (ClipGrid.cpp), the own overlay where the rings allow it (OwnOverlay.cpp),
// else GEOS's or the clipping library's (ClipLibraries.cpp), the heights of
// the result's vertices (ZFiller.cpp) and the result back off the grid,
// self-crossing rings split (ClipGrid.cpp, asking SideSweep.cpp whether a
// ring is simple).
#include "engine/drawing/KelClip.h"
#include "engine/drawing/internal/ClipGrid.h"
#include "engine/drawing/internal/ClipLibraries.h"
#include "engine/drawing/internal/OwnOverlay.h"
#include "engine/drawing/internal/ZFiller.h"

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <exception>
#include <memory>
#include <utility>

namespace kel {

using namespace clipping;
namespace CL = ClipperLib;

TCKelClip::TCKelClip(bool ownsObjects) : FOwnsObjects(ownsObjects) {}

TCKelClip TCKelClip::CreatePoly(bool ownsObjects, bool) {
    TCKelClip c(ownsObjects);
    c.FIsPolygon = false;
    return c;
}

TCKelClip::TCKelClip(TCKelClip&& o) noexcept
    : Keta(o.Keta), ClipType(o.ClipType), FillType(o.FillType), CalcZFill(o.CalcZFill),
      KeepCollinear(o.KeepCollinear), FOwnsObjects(o.FOwnsObjects), FOwnOverlay(o.FOwnOverlay),
      FOwnContacts(o.FOwnContacts), FSnapRingPoints(o.FSnapRingPoints), FIsPolygon(o.FIsPolygon),
      FIsCrossSplit(o.FIsCrossSplit), FFact(o.FFact), FPolyList(std::move(o.FPolyList)),
      FClipList(std::move(o.FClipList)) {
    o.FPolyList.clear();
    o.FClipList.clear();
}

TCKelClip::~TCKelClip() {
    Clear();
}

void TCKelClip::ClearList(std::vector<const TMakePolyline*>& list) {
    if (FOwnsObjects)
        for (auto* p : list)
            delete p;
    list.clear();
}

void TCKelClip::Clear() {
    ClearPoly();
    ClearClip();
}
void TCKelClip::ClearPoly() {
    ClearList(FPolyList);
}
void TCKelClip::ClearClip() {
    ClearList(FClipList);
}

void TCKelClip::Add(std::vector<const TMakePolyline*>& list, const TMakePolyline& poly) {
    if (!FOwnsObjects) {
        list.push_back(&poly);
        return;
    }
    auto c = std::make_unique<TMakePolyline>();
    c->Assign(poly);
    list.push_back(c.get());
    c.release();
}

void TCKelClip::AddPoly(const TMakePolyline& poly) {
    Add(FPolyList, poly);
}
void TCKelClip::AddPoly(const TPolylineList& list) {
    for (int i = 0; i < list.Count(); ++i)
        Add(FPolyList, list[i]);
}
void TCKelClip::AddClip(const TMakePolyline& poly) {
    Add(FClipList, poly);
}
void TCKelClip::AddClip(const TPolylineList& list) {
    for (int i = 0; i < list.Count(); ++i)
        Add(FClipList, list[i]);
}

namespace {
// The working paths of Execute, kept a thread so that their blocks serve the
// next run; let go after a run of many points, so that a thread does not
// hold them on.
struct TExecutePaths {
    std::vector<const TMakePolyline*> Subjects;
    TPaths64 Subj, Clip;
    CL::Paths CSubj, CClip, Sol;
};
} // namespace

bool TCKelClip::Execute(TCMClipEncod* encode, TPolylineList& list) {
    if (FPolyList.empty())
        return true;
    thread_local TExecutePaths kept;
    size_t points = 0;
    struct TLetGo {
        size_t& Points;
        ~TLetGo() {
            if (Points > kKeptPathPoints)
                kept = TExecutePaths();
        }
    } letGo{points};
    std::vector<const TMakePolyline*>& subjects = kept.Subjects;
    subjects.clear();
    for (auto* p : FPolyList)
        if (p->Count() > 0) {
            subjects.push_back(p);
            points += static_cast<size_t>(p->Count());
        }
    for (auto* p : FClipList)
        points += static_cast<size_t>(p->Count());
    list.Clear();
    if (subjects.empty() || ClipType == ctNoClip)
        return true;
    const bool zSubj = CalcZFill == czPoly || CalcZFill == czDiv, zClip = CalcZFill == czDiv;
    TPaths64 &subj = kept.Subj, &clip = kept.Clip;
    TGrid grid;
    if (encode) {
        if (!encode->Poly2Path(subjects, subj, zSubj) || !encode->Poly2Path(FClipList, clip, zClip))
            return false;
    } else {
        FFact = FactorOf(Keta);
        if (!GridAt(subjects.front()->First(), FFact, grid))
            return false;
        if (CalcZFill != czNone &&
            (!Encode(subjects, grid, zSubj, subj) || !Encode(FClipList, grid, zClip, clip)))
            return false;
    }
    // Without heights the grid paths go to the library and back untouched.
    const bool flat = !encode && CalcZFill == czNone;
    CL::Paths &csubj = kept.CSubj, &cclip = kept.CClip, &sol = kept.Sol;
    sol.clear();
    if (flat) {
        if (!EncodeFlat(subjects, grid, csubj) || !EncodeFlat(FClipList, grid, cclip))
            return false;
    } else {
        ToClipperInto(subj, csubj);
        ToClipperInto(clip, cclip);
    }
    // Simple rings, each side's apart from one another, take the own
    // overlay, which keeps every corner of the inputs (heights are filled in
    // afterwards as for the library's result); where the two sides touch
    // only with collinear vertices kept. Without them, a subject ring and a
    // clip ring that touch go to GEOS's overlay; what neither takes goes to
    // the clipping library.
    const bool overlay = FOwnOverlay && FIsPolygon && !csubj.empty() && !cclip.empty() &&
                         (ClipType == ctIntersection || ClipType == ctUnion || ClipType == ctDifference) &&
                         (FillType == frNonZero || FillType == frEvenOdd);
    // The rings into list (their heights filled in first), split where not
    // simple when split.
    const bool split = encode ? encode->IsCrossSplit : IsCrossSplit();
    // Where the own overlay takes the inputs and its rings are split, it
    // tests its large rings itself: a large ring that rounding made touch or
    // cross itself (the library would take minutes to split it) is snap
    // rounded from the overlay's own crossings and walks, and where then every
    // ring is simple nothing is split; else those found simple are not tested
    // again and the smaller ones are split as before.
    bool done = false, simple = false;
    std::vector<uint8_t> largeSimple;
    TOwnOverlay own = TOwnOverlay::Cannot;
    if (overlay) {
        own = RunOwnOverlay(csubj, cclip, ClipType, FillType, sol, TSideSweep::TWay::Suited,
                            KeepCollinear && FOwnContacts, split ? &simple : nullptr, KeepCollinear,
                            FSnapRingPoints, split ? &largeSimple : nullptr);
        done = own == TOwnOverlay::Done ||
               (own == TOwnOverlay::Cannot && flat && !KeepCollinear && csubj.size() == 1 &&
                cclip.size() == 1 && RunOverlay(csubj[0], cclip[0], ClipType, sol));
    }
    if (own != TOwnOverlay::Done) {
        simple = false;
        largeSimple.clear();
    }
    if (!done && !RunLibrary(csubj, FIsPolygon, cclip, ClipType, FillType, sol))
        return false;
    const bool withZ = CalcZFill != czNone;
    const bool splitRings = split && !simple;
    const std::vector<uint8_t>* known = largeSimple.empty() ? nullptr : &largeSimple;
    if (flat) {
        Decode(sol, grid, splitRings, list, known);
        return true;
    }
    TPaths64 result;
    try {
        result = TZFiller(subj, FIsPolygon, clip, CalcZFill).Fill(sol);
    } catch (const std::exception&) {
        return false;
    }
    if (encode)
        Decode(result, {encode->MvX, encode->MvY, encode->MvZ, encode->Fact}, splitRings, withZ, list, known);
    else
        Decode(result, grid, splitRings, withZ, list, known);
    return true;
}

bool TCKelClip::OffsetMiter(TPolylineList& dst, const TMakePolyline& src, double aOffset, bool isClosed,
                            double miterLimit) {
    dst.Clear();
    if (src.Count() == 0)
        return true;
    FFact = FactorOf(Keta);
    TGrid grid;
    if (!GridAt(src.First(), FFact, grid))
        return false;
    TPaths64 paths;
    if (!Encode({&src}, grid, false, paths))
        return false;
    const double delta = aOffset * FFact;
    if (!std::isfinite(delta))
        return false;
    TPaths64 result;
    try {
        CL::ClipperOffset co(miterLimit, 0);
        co.AddPaths(ToClipper(paths), CL::jtMiter, isClosed ? CL::etClosedPolygon : CL::etOpenButt);
        CL::Paths sol;
        co.Execute(sol, delta);
        result = TZFiller(paths, isClosed, {}, czNone).Fill(sol);
    } catch (const std::exception&) {
        return false;
    }
    Decode(result, grid, IsCrossSplit(), false, dst);
    return true;
}

} // namespace kel
