// The exported longitudinal and cross-section calculations: each builds its
// work objects, runs the engine and frees them on every path; no exception
// leaves an export.
#include "engine/dovcalc/DovCalc.h"

#include "core/base/ScopedSetter.h"
#include "engine/drawing/PolyInterXyd.h"
#include "engine/roaddata/HeiData.h"
#include "platform/sys/CBoundary.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace kel {
namespace {

// Number of figures in all blocks (visibility not tested).
int64_t FigureCount(TPlotCtl* plot) {
    int64_t n = 0;
    // A null drawing counts as 0 figures, so callers need no check of their own.
    if (plot)
        for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                ++n;
    return n;
}

// An offset block of one constant item over the alignment's range.
struct TConstOffset {
    // Item, Block and Rec are linked by raw pointers into this same object and Data is given the
    // address of Rec, so the object must stay where it was built and outlive the run that reads
    // Data.
    TTeskHEI_DATA Item{};
    TTeskHEI_BLOCK Block{};
    TTeskHEI Rec{};
    THeiData Data;
    // The same offset at both ends keeps it constant: with ssta 100, esta 250 and offset 2.5 the
    // item runs from 2.5 at 100 to 2.5 at 250. With a single block, the block index to pass along
    // with Data is 0.
    TConstOffset(const TTeskSYU& ara, double offset) {
        Item.mode = 0;
        Item.lsta1 = ara.ssta;
        Item.d1 = offset;
        Item.lsta2 = ara.esta;
        Item.d2 = offset;
        Block.NN = 1;
        Block.DATA = &Item;
        Rec.hnn = 1;
        Rec.Block = &Block;
        Data.SetShareData(&Rec);
    }
    // Takes the pointer to Rec away first, so that Data is not destroyed while still holding a
    // record it was only lent.
    ~TConstOffset() { Data.SetShareData(nullptr); }
};

// How a run treats the progress window: leave it alone, open it, or open it with the cancel
// control.
enum class TProgressUse { None, Shown, WithCancel };

// One longitudinal run with the answer-group protocol on nn and pBuf.
int32_t AjwRun(TPlotCtl* plot, TTeskSYU* ara, THeiData* hei, int32_t hidx, double ssta, double esta,
               const std::vector<double>& nin, TJO_CalcModes modes, int32_t* nn, TInterXYD** pBuf,
               TProgressUse progress, bool freeWindow) {
    // Refused input returns before the guard below exists, so nn and pBuf keep their values and a
    // progress window that is already open stays open.
    if (!ara || !ara->data || ara->nn <= 0 || !nn || !pBuf)
        return 0;
    // Stands before the window is created so that a throw during the set-up frees it too; the
    // catch further down covers only the run. It depends on freeWindow, not on progress, so a call
    // that opens no window still frees at the end.
    const TScopeRestore freeAtEnd([on = freeWindow] {
        if (on)
            CalcProgressFree();
    });
    if (progress != TProgressUse::None) {
        CalcProgressCreate();
        CalcProgressSetMax(FigureCount(plot));
        CalcProgressSetTitle("縦断現況変換実行中...");
        if (progress == TProgressUse::WithCancel)
            CalcProgressShowCancel();
        CalcProgressStart();
    }
    // One group that takes every layer puts all answers into a single buffer, which is what one nn
    // and pBuf pair can describe.
    std::vector<TMcInterGroupRec> groups(1);
    TMcInterGroupRec& g = groups[0];
    g.SetLayerGroupAll(true);
    // The sign of *nn on entry chooses who owns the buffer. With -5 the group gets nn = -1 and no
    // buffer, and the incoming *pBuf is not read; with 200 it gets 200 and the caller's own
    // buffer.
    const bool alloc = *nn < 0;
    g.nn = alloc ? -1 : *nn;
    g.pBuf = alloc ? nullptr : *pBuf;
    g.CreateAVLTree();
    int32_t r = 0;
    try {
        // The run receives the current window when this call opened it or will free it, and null
        // otherwise.
        ISetPosition* pos = progress != TProgressUse::None || freeWindow ? CalcProgressWindow() : nullptr;
        r = RunCalcAJW(plot, ara, hei, hidx, ssta, esta, nin, modes, nullptr, 0, groups, pos);
    } catch (...) {
        // Engine memory obtained before the throw has not been handed over yet, so it is released
        // here; *nn and *pBuf still hold their entry values.
        if (alloc)
            BrelFreeMem(g.pBuf);
        return 0;
    }
    // Engine memory passes to the caller whatever r is, a cancelled run included. With the
    // caller's buffer, *nn is rewritten only when the run returns -1.
    if (alloc) {
        *nn = g.nIdx;
        *pBuf = g.pBuf;
    } else if (r == -1) {
        *nn = g.nn;
    }
    return r;
}

int32_t AjwOffsetRun(TPlotCtl* plot, TTeskSYU* ara, TJO_CalcModes modes, double offset, int32_t* nn,
                     TInterXYD** pBuf, const std::vector<double>& nin, TProgressUse progress,
                     bool freeWindow) {
    // AjwRun tests the same things, but ssta and esta are read from ara before that call.
    if (!ara || !ara->data || ara->nn <= 0)
        return 0;
    // An offset of practically zero, a NaN or an infinity runs on the alignment itself with no
    // offset block (index -1): 1e-13 takes this way, 0.001 does not.
    if (std::fabs(offset) <= 1e-12 || !std::isfinite(offset))
        return AjwRun(plot, ara, nullptr, -1, ara->ssta, ara->esta, nin, modes, nn, pBuf, progress,
                      freeWindow);
    // Lives until the run has returned, since the run reads the offset through a pointer to
    // block.Data.
    TConstOffset block(*ara, offset);
    return AjwRun(plot, ara, &block.Data, 0, ara->ssta, ara->esta, nin, modes, nn, pBuf, progress,
                  freeWindow);
}

int32_t Ajw4Nin(TPlotCtl* plot, TTeskSYU* ara, TJO_CalcModes modes, double offset, int32_t* nn,
                TInterXYD** pBuf, const double* nin, int32_t ninCount) {
    // Stays empty for a null nin or a count of 0 or less, which means no extra stations.
    std::vector<double> extra;
    if (nin && ninCount > 0)
        extra.assign(nin, nin + ninCount);
    // Hiding the progress only keeps this call from opening a window; the true passed below still
    // has it freed at the end.
    const TProgressUse p = modes.Has(JocmHideProgress) ? TProgressUse::None : TProgressUse::Shown;
    return AjwOffsetRun(plot, ara, modes, offset, nn, pBuf, extra, p, true);
}

// The cast is unchecked, so GetSelf must return the address of a TPolyInterXyd; a null object
// gives null.
TPolyInterXyd* Sections(IPolyInterXyd* obj) {
    return obj ? static_cast<TPolyInterXyd*>(obj->GetSelf()) : nullptr;
}

int32_t AowRun(TPlotCtl* plot, const TDwaSoilLayerList* soil, TTeskSYU* orv, double add1, double add2,
               TJO_CalcModes modes, int32_t showProgress, IPolyInterXyd* ansObj) {
    // Without a list to fill there is nowhere to put the sections, so the run is not started.
    TPolyInterXyd* list = Sections(ansObj);
    if (!list)
        return 0;
    try {
        return RunCalcAOW(plot, soil, orv, add1, add2, modes, showProgress, *list);
    } catch (...) {
        // A throw may leave the window open, so it is closed here whatever showProgress was; on
        // the normal path this function leaves the window to the run.
        CalcProgressFree();
        return 0;
    }
}

int32_t AowAtStation(TPlotCtl* plot, TTeskSYU* orv, double sta, double add1, double add2, TJO_CalcModes modes,
                     int32_t* count, TInterXYD* xyd) {
    // count is passed on by reference and therefore has to exist; xyd goes to the run as it is.
    if (!count)
        return 0;
    try {
        return RunCalcAOWAtStation(plot, orv, sta, add1, add2, modes, *count, xyd);
    } catch (...) {
        return 0;
    }
}

TJO_CalcModes VectModes(bool skipZero) {
    // The explicit conversion gives both branches the mode-set type when only one flag is wanted.
    return skipZero ? jocmShapeVect | jocmSkipZero : TJO_CalcModes(jocmShapeVect);
}

} // namespace
} // namespace kel

using namespace kel;

extern "C" {

KEL_EXPORT std::int32_t brelDovInter_AJW(TPlotCtl* plot, TTeskSYU* ara, std::int32_t* nn, TInterXYD** pBuf) {
    return kel::CBoundary(0, [&] { return Ajw4Nin(plot, ara, VectModes(false), 0, nn, pBuf, nullptr, 0); });
}

KEL_EXPORT std::int32_t brelDovInter_AJW2(TPlotCtl* plot, TTeskSYU* ara, bool skipZero, std::int32_t* nn,
                                          TInterXYD** pBuf) {
    return kel::CBoundary(0,
                          [&] { return Ajw4Nin(plot, ara, VectModes(skipZero), 0, nn, pBuf, nullptr, 0); });
}

KEL_EXPORT std::int32_t brelDovInter_AJW3(TPlotCtl* plot, TTeskSYU* ara, bool skipZero, double offset,
                                          std::int32_t* nn, TInterXYD** pBuf) {
    return kel::CBoundary(
        0, [&] { return Ajw4Nin(plot, ara, VectModes(skipZero), offset, nn, pBuf, nullptr, 0); });
}

// modes is taken over bit for bit, so here the caller decides about the progress window through
// JocmHideProgress.
KEL_EXPORT std::int32_t brelDovInter_AJW4(TPlotCtl* plot, TTeskSYU* ara, std::uint8_t modes, double offset,
                                          std::int32_t* nn, TInterXYD** pBuf) {
    return kel::CBoundary(
        0, [&] { return Ajw4Nin(plot, ara, TJO_CalcModes(modes), offset, nn, pBuf, nullptr, 0); });
}

KEL_EXPORT std::int32_t brelDovInter_AJW4_Nin(TPlotCtl* plot, TTeskSYU* ara, std::uint8_t modes,
                                              double offset, std::int32_t* nn, TInterXYD** pBuf,
                                              const double* nin, std::int32_t ninCount) {
    return kel::CBoundary(
        0, [&] { return Ajw4Nin(plot, ara, TJO_CalcModes(modes), offset, nn, pBuf, nin, ninCount); });
}

KEL_EXPORT std::int32_t brelDovInter_AJW5(TPlotCtl* plot, TTeskSYU* ara, std::uint8_t modes, double offset,
                                          std::int32_t* nn, TInterXYD** pBuf, bool* cancelled) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        // Cleared before anything can fail, so the flag is defined even when the input is refused
        // or the run throws.
        if (cancelled)
            *cancelled = false;
        // The window with its cancel control is opened here regardless of JocmHideProgress in
        // modes.
        const int32_t r = AjwOffsetRun(plot, ara, TJO_CalcModes(modes), offset, nn, pBuf, {},
                                       TProgressUse::WithCancel, true);
        // A cancel arrives as -2 and is turned into 0 plus the flag; other results, -1 among them,
        // pass through unchanged.
        if (r == -2) {
            if (cancelled)
                *cancelled = true;
            return 0;
        }
        return r;
    });
}

KEL_EXPORT std::int32_t brelDovInter_AJW_HEI(TPlotCtl* plot, TTeskSYU* ara, THeiData* hei, std::int32_t hidx,
                                             double ssta, double esta, const double* nin,
                                             std::int32_t ninCount, std::uint8_t modes, std::int32_t* nn,
                                             TInterXYD** pBuf) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        std::vector<double> extra;
        if (nin && ninCount > 0)
            extra.assign(nin, nin + ninCount);
        // An index outside the blocks is not an error but means a run without offsets: with 2
        // blocks, 0 and 1 are used, while -1 and 2 fall back to null and -1.
        const bool useHei = hei && hidx >= 0 && hidx < hei->BlockCount();
        // The station range is the caller's, not the alignment's. No window is opened, used or
        // freed, so one held by the caller survives the call.
        return AjwRun(plot, ara, useHei ? hei : nullptr, useHei ? hidx : -1, ssta, esta, extra,
                      TJO_CalcModes(modes), nn, pBuf, TProgressUse::None, false);
    });
}

KEL_EXPORT std::int32_t brelDovPolyInter_AOW(TPlotCtl* plot, TTeskSYU* orv, double add1, double add2,
                                             IPolyInterXyd* ansObj) {
    return kel::CBoundary(
        0, [&] { return AowRun(plot, nullptr, orv, add1, add2, VectModes(false), 1, ansObj); });
}

KEL_EXPORT std::int32_t brelDovPolyInter_AOW2(TPlotCtl* plot, TTeskSYU* orv, double add1, double add2,
                                              bool skipZero, IPolyInterXyd* ansObj) {
    return kel::CBoundary(
        0, [&] { return AowRun(plot, nullptr, orv, add1, add2, VectModes(skipZero), 1, ansObj); });
}

KEL_EXPORT std::int32_t brelDovPolyInter_AOW3(TPlotCtl* plot, TTeskSYU* orv, double add1, double add2,
                                              bool skipZero, bool showProgress, IPolyInterXyd* ansObj) {
    return kel::CBoundary(0, [&] {
        return AowRun(plot, nullptr, orv, add1, add2, VectModes(skipZero), showProgress ? 1 : 0, ansObj);
    });
}

KEL_EXPORT std::int32_t brelDovPolyInter_AOW4(TPlotCtl* plot, TTeskSYU* orv, double add1, double add2,
                                              std::uint8_t modes, bool showProgress, IPolyInterXyd* ansObj) {
    return kel::CBoundary(0, [&] {
        return AowRun(plot, nullptr, orv, add1, add2, TJO_CalcModes(modes), showProgress ? 1 : 0, ansObj);
    });
}

KEL_EXPORT std::int32_t brelDovPolyInter_AOW5(TPlotCtl* plot, TTeskSYU* orv, double add1, double add2,
                                              std::uint8_t modes, IPolyInterXyd* ansObj, bool* cancelled) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (cancelled)
            *cancelled = false;
        // The value 3 is passed only here; the other section exports pass 0 or 1.
        const int32_t r = AowRun(plot, nullptr, orv, add1, add2, TJO_CalcModes(modes), 3, ansObj);
        // Any negative result counts as cancelled and is also returned as it is, unlike the
        // longitudinal variant, which returns 0. A throw inside the run gives 0 and so leaves the
        // flag false.
        if (r < 0 && cancelled)
            *cancelled = true;
        return r;
    });
}

KEL_EXPORT std::int32_t brelDovPolyInter_AOW6(TPlotCtl* plot, const TDwaSoilLayerList* soilLayers,
                                              TTeskSYU* orv, double add1, double add2, std::uint8_t modes,
                                              bool showProgress, IPolyInterXyd* ansObj) {
    return kel::CBoundary(0, [&] {
        // The one section export that hands soil layers to the run; the others pass null.
        return AowRun(plot, soilLayers, orv, add1, add2, TJO_CalcModes(modes), showProgress ? 1 : 0, ansObj);
    });
}

KEL_EXPORT std::int32_t brelDovInter_AOW(TPlotCtl* plot, TTeskSYU* orv, double sta, double add1, double add2,
                                         std::int32_t* count, TInterXYD* xyd) {
    return kel::CBoundary(
        0, [&] { return AowAtStation(plot, orv, sta, add1, add2, VectModes(false), count, xyd); });
}

KEL_EXPORT std::int32_t brelDovInter_AOW2(TPlotCtl* plot, TTeskSYU* orv, double sta, double add1, double add2,
                                          bool skipZero, std::int32_t* count, TInterXYD* xyd) {
    return kel::CBoundary(
        0, [&] { return AowAtStation(plot, orv, sta, add1, add2, VectModes(skipZero), count, xyd); });
}

KEL_EXPORT std::int32_t brelDovInter_AOW4(TPlotCtl* plot, TTeskSYU* orv, double sta, double add1, double add2,
                                          std::uint8_t modes, std::int32_t* count, TInterXYD* xyd) {
    // Works on a single station and takes no progress argument, so there is no window to clean up
    // if it throws.
    return kel::CBoundary(
        0, [&] { return AowAtStation(plot, orv, sta, add1, add2, TJO_CalcModes(modes), count, xyd); });
}

} // extern "C"
