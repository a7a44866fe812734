#pragma once
// A plain 3D vector of doubles and its few operations, for geometry done in
// local coordinates (face and triangle tests, extrusion directions).

#include <cmath>

namespace kel::vec3 {

struct V3 {
    double x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline V3 operator*(V3 a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
inline double Dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline V3 Cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Len(V3 a) {
    return std::sqrt(Dot(a, a));
}
// A vector of length 0 normalises to the zero vector.
inline V3 Unit(V3 a) {
    const double l = Len(a);
    return l > 0 ? a * (1.0 / l) : V3{};
}
inline bool Finite(V3 a) {
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

} // namespace kel::vec3
