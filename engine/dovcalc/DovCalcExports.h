/*
 * Gives callers C-linkage entry points to two families of calculation on a drawing, one along an
 * alignment (AJW) and one across it (AOW). Variants of a family differ in the options they expose
 * and run through the same internal path. AJW answers come back through nn and pBuf, AOW answers
 * through a section list object or, for one station, through count and xyd. A result of 0 may also
 * mean refused input or an exception, so it does not prove that nothing was found.
 */
#pragma once
// The exported longitudinal and cross-section calculations of a drawing
// (apart from the engine, so that callers that hold their own calculation
// mode set can include them).
#include "core/records/TeskSyu.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/drawing/PolyInterXyd.h"
#include "platform/sys/KelExport.h"

#include <cstdint>

namespace kel {
// Declarations are enough because both classes appear here only as pointers; a caller that creates
// one needs its full header.
class TDwaSoilLayerList;
class THeiData;
} // namespace kel

extern "C" {

// Set *nn below 0 to have the engine allocate the answers: *pBuf is then overwritten and the
// memory is the caller's to free. With 0 or more, *pBuf must already be the caller's buffer.
KEL_EXPORT std::int32_t brelDovInter_AJW(kel::TPlotCtl* plot, kel::TTeskSYU* ara, std::int32_t* nn,
                                         kel::TInterXYD** pBuf);
KEL_EXPORT std::int32_t brelDovInter_AJW2(kel::TPlotCtl* plot, kel::TTeskSYU* ara, bool skipZero,
                                          std::int32_t* nn, kel::TInterXYD** pBuf);
KEL_EXPORT std::int32_t brelDovInter_AJW3(kel::TPlotCtl* plot, kel::TTeskSYU* ara, bool skipZero,
                                          double offset, std::int32_t* nn, kel::TInterXYD** pBuf);
KEL_EXPORT std::int32_t brelDovInter_AJW4(kel::TPlotCtl* plot, kel::TTeskSYU* ara, std::uint8_t modes,
                                          double offset, std::int32_t* nn, kel::TInterXYD** pBuf);
// nin: ninCount extra stations.
KEL_EXPORT std::int32_t brelDovInter_AJW4_Nin(kel::TPlotCtl* plot, kel::TTeskSYU* ara, std::uint8_t modes,
                                              double offset, std::int32_t* nn, kel::TInterXYD** pBuf,
                                              const double* nin, std::int32_t ninCount);
// cancelled may be null, but a cancelled run then looks like a plain 0. Engine memory can be
// handed over even after a cancel.
KEL_EXPORT std::int32_t brelDovInter_AJW5(kel::TPlotCtl* plot, kel::TTeskSYU* ara, std::uint8_t modes,
                                          double offset, std::int32_t* nn, kel::TInterXYD** pBuf,
                                          bool* cancelled);
// A null hei or a hidx outside its blocks runs without offsets instead of failing.
KEL_EXPORT std::int32_t brelDovInter_AJW_HEI(kel::TPlotCtl* plot, kel::TTeskSYU* ara, kel::THeiData* hei,
                                             std::int32_t hidx, double ssta, double esta, const double* nin,
                                             std::int32_t ninCount, std::uint8_t modes, std::int32_t* nn,
                                             kel::TInterXYD** pBuf);

// ansObj receives the sections; with null nothing is calculated and the result is 0.
KEL_EXPORT std::int32_t brelDovPolyInter_AOW(kel::TPlotCtl* plot, kel::TTeskSYU* orv, double add1,
                                             double add2, kel::IPolyInterXyd* ansObj);
KEL_EXPORT std::int32_t brelDovPolyInter_AOW2(kel::TPlotCtl* plot, kel::TTeskSYU* orv, double add1,
                                              double add2, bool skipZero, kel::IPolyInterXyd* ansObj);
KEL_EXPORT std::int32_t brelDovPolyInter_AOW3(kel::TPlotCtl* plot, kel::TTeskSYU* orv, double add1,
                                              double add2, bool skipZero, bool showProgress,
                                              kel::IPolyInterXyd* ansObj);
KEL_EXPORT std::int32_t brelDovPolyInter_AOW4(kel::TPlotCtl* plot, kel::TTeskSYU* orv, double add1,
                                              double add2, std::uint8_t modes, bool showProgress,
                                              kel::IPolyInterXyd* ansObj);
// On a cancel the result is negative and the flag, if given, is set.
KEL_EXPORT std::int32_t brelDovPolyInter_AOW5(kel::TPlotCtl* plot, kel::TTeskSYU* orv, double add1,
                                              double add2, std::uint8_t modes, kel::IPolyInterXyd* ansObj,
                                              bool* cancelled);
KEL_EXPORT std::int32_t brelDovPolyInter_AOW6(kel::TPlotCtl* plot, const kel::TDwaSoilLayerList* soilLayers,
                                              kel::TTeskSYU* orv, double add1, double add2,
                                              std::uint8_t modes, bool showProgress,
                                              kel::IPolyInterXyd* ansObj);

// count must not be null, or the call returns 0 at once.
KEL_EXPORT std::int32_t brelDovInter_AOW(kel::TPlotCtl* plot, kel::TTeskSYU* orv, double sta, double add1,
                                         double add2, std::int32_t* count, kel::TInterXYD* xyd);
KEL_EXPORT std::int32_t brelDovInter_AOW2(kel::TPlotCtl* plot, kel::TTeskSYU* orv, double sta, double add1,
                                          double add2, bool skipZero, std::int32_t* count,
                                          kel::TInterXYD* xyd);
KEL_EXPORT std::int32_t brelDovInter_AOW4(kel::TPlotCtl* plot, kel::TTeskSYU* orv, double sta, double add1,
                                          double add2, std::uint8_t modes, std::int32_t* count,
                                          kel::TInterXYD* xyd);

} // extern "C"
