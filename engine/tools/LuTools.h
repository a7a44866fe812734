#pragma once
// The height-editing tools: their tool ids and the start of the unit, which
// registers the tool classes built so far with the edit window's registry
// and installs the height calculation and the reading of text numbers that
// the edit window's commands and the surfaces' interpolation call.
#include <cstdint>

namespace kel {

inline constexpr int32_t kToolHInput = 112;
inline constexpr int32_t kToolCHInput = 113;
inline constexpr int32_t kToolConnect = 114;
inline constexpr int32_t kToolHCalcMode = 115;
inline constexpr int32_t kToolProperty = 116;
inline constexpr int32_t kToolAutoConnect = 117;
inline constexpr int32_t kToolSelectHeader = 118;
inline constexpr int32_t kToolPolyArea = 119;
inline constexpr int32_t kToolTinHeight = 120;
inline constexpr int32_t kToolPolyOpt = 128;
inline constexpr int32_t kToolMakeLine2 = 144;
inline constexpr int32_t kToolCutLine = 145;
inline constexpr int32_t kToolHPrev = 146;
inline constexpr int32_t kToolOffset = 147;
inline constexpr int32_t kToolFactShapeHeight = 98;

// Registers the height tools and installs the services; once per process
// (later calls do nothing).
void RegisterHeightTools();

} // namespace kel
