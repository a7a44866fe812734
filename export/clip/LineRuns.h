#pragma once
// Plain lines of a figure chain cut a run at a time: a writer walking a
// block's figures takes the lines that follow each other (those its own
// filters pass, of one item), cutting each as the walk meets it, then
// writes each line's pieces in chain order, so that the output is what cutting and
// writing line by line gives.
#include "engine/drawing/BrelFigure.h"
#include "export/clip/RegionClip.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kel {

class TLineRunClip {
public:
    // Lines of one run at most: their pieces stay in the second-level cache.
    static constexpr size_t kMaxRun = 256;

    // From h on, the headers Take accepts (each a plain line with data),
    // at most kMaxRun, each cut by item as the walk meets it; the first header not taken
    // (h itself when Take refuses it).
    template <class TTake> THeader* Clip(const TBlockFieldItem& item, THeader* h, TTake&& take) {
        return Clip(item, h, take, false);
    }
    // A writer's step over a figure chain: h written by One(h); or, when h
    // is a line figure that Take accepts (ItemOf(x) the item of header x,
    // null for none), the run of such lines of h's item from h on cut in
    // one call and each line's pieces written by Pieces(line, pieces). The
    // header after what was written.
    template <class TItemOf, class TTake, class TOne, class TPieces>
    THeader* Write(THeader* h, TItemOf&& itemOf, TTake&& take, TOne&& one, TPieces&& pieces) {
        const TBlockFieldItem* item = h->nType == BREL_LINE ? itemOf(h) : nullptr;
        auto inRun = [&](THeader* x) {
            return x->nType == BREL_LINE && x->lpData && take(x) && itemOf(x) == item;
        };
        if (!item || !inRun(h)) {
            one(h);
            return h->lpNext;
        }
        // h taken already: its filters not asked twice.
        THeader* next = Clip(*item, h, inRun, true);
        // The cell of the line that likely begins the next run (the next
        // figure or the one after it) fetched while this run is written.
        if (THeader* n = next && next->nType != BREL_LINE ? next->lpNext : next;
            n && n->nType == BREL_LINE && n->lpData) {
            const TLine& l = *static_cast<const TLine*>(n->lpData);
            item->Windows().Clear.Prefetch(l.dX1, l.dY1);
        }
        for (size_t i = 0; i < Count(); ++i)
            pieces(Head(i), Pieces(i));
        return next;
    }
    size_t Count() const noexcept { return FCount; }
    THeader* Head(size_t i) const noexcept { return FHeads[i]; }
    std::span<const TLine> Pieces(size_t i) const noexcept { return FCut.Pieces(i); }

private:
    template <class TTake> THeader* Clip(const TBlockFieldItem& item, THeader* h, TTake& take, bool taken) {
        FCount = 0;
        // Each line is cut as the walk meets it: the cut's work goes on
        // while the walk waits for the next figure.
        FCut.Start(item, kMaxRun);
        if (taken || (h && take(h))) {
            FHeads[FCount++] = h;
            FCut.AddFirst(*static_cast<const TLine*>(h->lpData));
            h = h->lpNext;
        }
        for (; h && FCount < kMaxRun && take(h); h = h->lpNext) {
            FHeads[FCount++] = h;
            FCut.Add(*static_cast<const TLine*>(h->lpData));
        }
        return h;
    }

    THeader* FHeads[kMaxRun];
    size_t FCount = 0;
    TLinePiecesCut FCut;
};

} // namespace kel
