#pragma once
// Unicode's simple lower-case mapping of one UTF-16 code unit, the same on
// every machine whatever the process locale: a character outside the basic
// plane's upper-case letters (and every surrogate) maps to itself.
#include <cstdint>

namespace kel {

char16_t SimpleLower(char16_t c) noexcept;

} // namespace kel
