#pragma once
// The heights of a clipping result on the grid: an input vertex keeps its
// own height, a new one (a crossing) takes it from the input edges through
// it as the facade's Z fill says, interpolated by TCKelClip::InterpolateZ.
#include "engine/drawing/KelClip.h"

#include <polyclipping/clipper.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kel::clipping {

// Heights of the result vertices: an input vertex keeps its own (the
// subject's where both have one, the later where a path repeats a place); a
// new vertex takes it from the first subject edge through it (one unit of
// slack, as result vertices are rounded) and the first clip edge, or a second
// subject edge. The vertices are looked up in a hash table; the new ones (the
// crossings, few among many) are gathered and sorted by Y, and one pass over
// a side's edges in path order finds each one's first edge and the first
// after it with other ends, an edge trying only the new vertices within its
// Y range.
class TZFiller {
public:
    TZFiller(const TPaths64& subj, bool subjClosed, const TPaths64& clip, TCalcZFill mode);

    TPaths64 Fill(const ClipperLib::Paths& sol) const;

private:
    static constexpr uint32_t kNoRun = UINT32_MAX;
    // A place and its height, with the input vertex written last there.
    struct TSlot {
        int64_t x = 0, y = 0, z = 0;
        uint32_t run = kNoRun, at = 0;
    };
    // An input path and where its vertices start in the marks.
    struct TRun {
        const TPath64* path;
        size_t base;
    };
    // The slot of place (x, y): its own or the free one where it would go.
    size_t SlotOf(int64_t x, int64_t y) const;
    struct Edge {
        TPoint64 a, b;
    };
    // A new vertex: its place and where it stands in the result.
    struct TQuery {
        int64_t x, y;
        size_t path, at;
    };
    // A new vertex's first edge of one side and the first after it with
    // other ends.
    struct TFound {
        Edge first{}, second{};
        bool has1 = false, has2 = false;
    };

    static bool OnEdge(const TPoint64& a, const TPoint64& b, int64_t x, int64_t y);

    // One pass over the edges of paths in order for the new vertices q
    // (sorted by Y, their Ys in ys): found[k] for q[k].
    static void Scan(const TPaths64& paths, bool closed, const std::vector<TQuery>& q,
                     const std::vector<int64_t>& ys, std::vector<TFound>& found);

    void NewHeights(std::vector<TQuery>& q, TPaths64& out) const;

    int64_t HeightAt(int64_t x, int64_t y, const TFound& subj, const TFound& clip) const;

    const TPaths64 &FSubj, &FClip;
    bool FSubjClosed;
    TCalcZFill FMode;
    std::vector<TSlot> FSlots;  // the input vertices' heights by place
    std::vector<TRun> FRuns;    // the input paths, clip first
    std::vector<uint8_t> FLast; // by input vertex: the last one at its place
};

} // namespace kel::clipping
