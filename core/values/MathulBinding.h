#pragma once
// The program's side of the math-library binding: the records crossing the
// boundary live with the library (platform/mathul/Mathul.h); here are the
// exchange helpers, the direction and distance between two points through
// the library, and the diagnostic texts of the records.
#include "platform/mathul/Mathul.h"

#include <cstdint>
#include <string>
#include <utility>

namespace kel {

inline void ExchangeValues(std::int32_t& A, std::int32_t& B) noexcept {
    std::swap(A, B);
}
inline void ExchangeValues(std::uint16_t& A, std::uint16_t& B) noexcept {
    std::swap(A, B);
}
inline void ExchangeValues(double& A, double& B) noexcept {
    std::swap(A, B);
}
inline void ExchangeValues(void*& A, void*& B) noexcept {
    std::swap(A, B);
}
inline void SwapByte(std::uint8_t& A, std::uint8_t& B) noexcept {
    std::swap(A, B);
}

// Direction and distance from point 1 to point 2 as the library gives them
// in the axis mode (0, 1 or 2).
double GetDirection(int AxisMode, double X1, double Y1, double X2, double Y2);
double GetDistance(int AxisMode, double X1, double Y1, double X2, double Y2);

// "THEIKOUd…L1=%.6f, D1=%.6f, L2=%.6f, D2=%.6f".
std::string THEIKOUdToString(const THEIKOUd& P);
// The element's diagnostic text (empty).
std::string TSENKEIdDebug(const TSENKEId& E);

// A number with a fixed count of decimals, independent of the process
// locale ("%.Nf").
std::string FixedText(double Value, int Decimals);

} // namespace kel
