#pragma once
// The conversion of a route's slope definition into per-side slope edge
// lines and profiles that follow the breaks of the road edge and leave out
// the section ranges without slopes; the converter form is chosen by the
// settings store.
#include "core/records/TeskJsf.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"

#include <memory>

namespace kel {

struct TPlotCtl;
class TOrvPrec;
class TNorimen;
class THeiData;
class TJsfData;

// "GblIsNewFormX" in section "SECT" of the program's settings key, read at
// each call; true when missing or unreadable.
bool IsNewFormX();

// KiriMori bit 0 cut, bit 1 fill, bit 2 no profiles. With bNoriBoundary (and
// a drawing) the boundary heads of Nori are made anew first; Nori is changed
// only when that step completes. HeiL and HeiR are always set (empty without
// heads in range); JsfL and JsfR are nil for a side without tiers or
// without profiles.
void NoriToHei(TTeskSYU* Syu, TTeskJSF_BLOCK* JsfBlock, TTeskOFK_BLOCK* OfkBlock, TNorimen* Nori,
               bool bSkipChange, int KiriMori, std::unique_ptr<THeiData>& HeiL,
               std::unique_ptr<THeiData>& HeiR, std::unique_ptr<TJsfData>& JsfL,
               std::unique_ptr<TJsfData>& JsfR, bool bOldOpt1, bool bRelHeight, bool bOldOpt2,
               const TOrvPrec* Prec, TPlotCtl* PlotCtl, bool bNoriBoundary, bool bMidExact);

// The margin line of kind Kind (0 cut, 1 fill) of side lr along the heads.
bool MakeYoyuuHei(int Kind, int lr, const TNorimen& Nori, THeiData& M);
// Splits the pure cut and fill items of Rec at a road-edge break Sta.
void AddRoadEdgeBreak(THeiData& Rec, int lr, const TNorimen& Nori, double Sta, double dEdge, TTeskSYU* Syu,
                      TTeskJSF_BLOCK* JsfBlock, TTeskOFK_BLOCK* OfkBlock);
// Removes the section ranges of side lr from every block of Rec.
void ExcludeKukan(int lr, THeiData& Rec, const TNorimen& Nori);

} // namespace kel
