#pragma once
// Station evaluation shared by the exports (results in the math frame).
#include "alignment/internal/SyuFrame.h"
#include "core/records/TeskJsf.h"

namespace kel::sorvan {

// Centre-line point, and the offset-line point when h is given.
std::int32_t StationToXyd(const SyuView& a, const HeiView* h, double sta, TTeskXYD& r);
// A result of StationToXyd into the caller's record, in surveying order.
void PutXyd(const TTeskXYD& r, TTeskXYD* out);
std::int32_t SkewPointAt(const SyuView& a, double sta, double offset, double angle, TTeskXYD& r);
// Grade-line height, profile height and gradient in percent.
std::int32_t ProfileAt(const SyuView& a, const TTeskJSF_BLOCK* jsf, double sta, double& kh, double& ph,
                       double& grad);

} // namespace kel::sorvan
