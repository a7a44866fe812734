#pragma once
// The two converters of the slope heads of one side into slope edge lines
// and profiles (the new form, with tier crossings and boundary heads
// searched or at the midpoint, and the old form), with their shared
// segment crossing.
#include "core/records/TeskJsf.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"

#include <memory>

namespace kel {

struct TPlotCtl;
class TOrvPrec;
class TNorimen;
class TNoriHead;
class THeiData;
class TJsfData;
class TNoriBoundaryStaList;

// A point of the (station, offset) plane.
struct TNoriStaPnt {
    double s = 0, d = 0;
};

// The crossing of segment F with segment L: a shared end point (F's start
// tried first, then its end), else the crossing of the two lines when the
// segments cross or touch (1e-8); false when they do not meet.
bool CrossSegments(const TNoriStaPnt& F1, const TNoriStaPnt& F2, const TNoriStaPnt& L1, const TNoriStaPnt& L2,
                   TNoriStaPnt& X);

// The new form. The record has 7 x MaxTiers blocks (one when MaxTiers is
// 0); Jsf receives the profiles (nil with KiriMori bit 2). Everything
// grows as needed: HeadCount only sizes the first reservation.
std::unique_ptr<THeiData> Nori2Hei_CoreX(TTeskSYU* Syu, TTeskJSF_BLOCK* JsfBlock, TTeskOFK_BLOCK* OfkBlock,
                                         const TNorimen& Nori, double Sta1, double Sta2, int lr, int MaxTiers,
                                         int HeadCount, bool bRelHeight, bool bChangeSeg,
                                         std::unique_ptr<TJsfData>& Jsf, int KiriMori, TPlotCtl* PlotCtl,
                                         bool bSearch, const TOrvPrec* Prec, bool bMidExact);

// The old form.
std::unique_ptr<THeiData> Nori2Hei_Core(TTeskSYU* Syu, const TNorimen& Nori, double Sta1, double Sta2, int lr,
                                        int MaxTiers, int HeadCount, bool bSkipChange, bool bOldOpt1,
                                        bool bRelHeight, bool bOldOpt2, std::unique_ptr<TJsfData>& Jsf,
                                        int KiriMori);

// One or two boundary heads at the midpoint of two heads of different
// pattern (road edge averaged); false when none is made.
bool MakeMidBoundary(int lr, const TNoriHead& Prev, const TNoriHead& Next, std::unique_ptr<TNoriHead>& Head1,
                     std::unique_ptr<TNoriHead>& Head2, bool bOne);

} // namespace kel
