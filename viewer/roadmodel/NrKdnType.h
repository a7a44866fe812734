#pragma once
// The kinds of an earthwork layer, shared by the slope colours of the plan
// view and the earthwork definitions.
#include <cstdint>

namespace kel {

// nkHogo a protective shoulder, nkNori a slope tier, nkKdn a berm.
enum TNrKdnType : std::int32_t { nkNone = 0, nkHogo = 1, nkNori = 2, nkKdn = 3 };

} // namespace kel
