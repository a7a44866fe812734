#pragma once
// The figure drawing and reshaping tools of the height tools: their tool
// ids and their registration with the edit window's tool registry (done
// once, from the height tools' start).
#include <cstdint>

namespace kel {

inline constexpr int32_t kToolMakeCircle = 213;
inline constexpr int32_t kToolClipExisting = 214;
inline constexpr int32_t kToolMakeClipExisting = 215;
inline constexpr int32_t kToolMakeArc = 216;
inline constexpr int32_t kToolExtendShape = 217;
inline constexpr int32_t kToolTrimShape = 218;

void RegisterShapeTools();

} // namespace kel
