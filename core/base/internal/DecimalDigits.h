#pragma once
// The decimal digit records of core/base/DecimalDigits.h under the names
// this module's older code uses.
#include "core/base/DecimalDigits.h"

namespace kel::internal {

using kel::DecimalRound;
using kel::DecimalToDouble;
using kel::DecimalToText;
using kel::DoubleToDecimal;
using kel::TDecimalRec;

} // namespace kel::internal
