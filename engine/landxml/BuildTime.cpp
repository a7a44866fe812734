/*
 * Turns a moment, given, current or fixed at build time, into local calendar fields and formats
 * them as date, time or both.
 */
#include "engine/landxml/BuildTime.h"

#include <cstdio>

#ifndef KEL_BUILD_EPOCH
#define KEL_BUILD_EPOCH 0
#endif

namespace kel {

int64_t ModuleBuildEpoch() noexcept {
    return int64_t(KEL_BUILD_EPOCH);
}

namespace {
std::tm LocalTm(int64_t t) noexcept {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    // localtime_r fills the caller's own buffer instead of the static one localtime shares between
    // calls.
    localtime_r(&tt, &tm);
    return tm;
}
} // namespace

std::tm GetModuleBuildTime() noexcept {
    return LocalTm(ModuleBuildEpoch());
}

std::string LandXMLDateTimeText(int Kind, int64_t Moment) {
    const int64_t t = Kind == 99 ? ModuleBuildEpoch() : Moment == 0 ? int64_t(std::time(nullptr)) : Moment;
    const std::tm tm = LocalTm(t);
    char date[32], time[32];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    if (Kind == 1)
        return date;
    if (Kind == 2)
        return time;
    return std::string(date) + "T" + time;
}

} // namespace kel
