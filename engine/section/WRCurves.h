#pragma once
// What the widening and cross-fall analyses share: the entries of an
// alignment (one per straight, per arc and per pair of clothoids meeting at
// their apex), the combined patterns of neighbouring entries, and the marks
// of the slots between a route end and its nose point.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace kel {

class TARAData;
class TTeskWR60DATA;

struct TCurveSlots {
    std::array<std::int32_t, 3> SyuNo{-1, -1, -1}; // entry, central, exit element
    std::array<std::uint8_t, 3> KKFlg{};
    double RR = 0;
};

std::vector<TCurveSlots> AnalyseCurveSlots(TARAData& Ara);
// KKFlgB of every entry (cxAA, cxRLR, cxALA or 0).
std::vector<std::uint8_t> CombinedPatterns(const std::vector<std::array<std::uint8_t, 3>>& Kinds);

// For each route end with a nose, marks the slots from that end up to the
// nose point (1 inside, 2 the transition slot holding it); Found receives
// (entry, end, 0 start / 1 finish of the entry, distance from the element's
// start to the nose) for a transition slot that holds the nose.
using TNoseFound = std::function<void(int rec, int se, int k, double len)>;
void MarkNoseSlots(const TTeskWR60DATA& Main, TARAData& Ara,
                   const std::vector<std::array<std::int32_t, 3>>& SyuNo,
                   const std::vector<std::array<std::int32_t, 3>*>& Marks, const TNoseFound& Found);

} // namespace kel
