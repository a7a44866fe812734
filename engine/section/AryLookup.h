#pragma once
// The builder's design-standard lookup over a route's design-check data
// (.ARY): the table of a design speed, found by its speed, gives the two
// superelevation radius lists.
#include "engine/roaddata/KikaMst.h"
#include "engine/section/MACurve.h"

namespace kel {

// Ary must outlive the lookup. False when the data holds no tables.
TDesignStandardLookup DesignStandardLookup(TARYDATA& Ary);

} // namespace kel
