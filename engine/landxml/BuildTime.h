#pragma once
// The build time of the engine library and the date and time texts of
// LandXML headers.
#include <cstdint>
#include <ctime>
#include <string>

namespace kel {

// Seconds since 1970-01-01 UTC: SOURCE_DATE_EPOCH of the build when it was
// set, else the time the build was configured.
int64_t ModuleBuildEpoch() noexcept;
// The build time in local time.
std::tm GetModuleBuildTime() noexcept;

// Kind 1 the date "yyyy-MM-dd", 2 the time "hh:nn:ss" (24 hours), any other
// both joined by "T"; kind 99 the library's build time. Moment: seconds
// since 1970 UTC, 0 for now; shown in local time.
std::string LandXMLDateTimeText(int Kind, int64_t Moment = 0);

} // namespace kel
