#pragma once
// The areas of the 19 plane rectangular zones of Japan, in the official
// wording and in the short form of dialog lists.
#include <cstdint>
#include <string>

namespace kel {

// Empty outside 1..19.
std::string GetZoneAreaText(std::int32_t zone);
std::string GetZoneAreaCaption(std::int32_t zone);

} // namespace kel
