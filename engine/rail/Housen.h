#pragma once
// The direction of a railway section placed in 3D: a direction vector and
// the horizontal normal to it.
namespace kel {

#pragma pack(push, 1)
struct THousen {
    double dx = 0, dy = 0, dz = 0;
    double ux = 0, uy = 0, uz = 0;

    // From a direction angle ss (radians): with a = 3π/2 − ss, d = (cos a,
    // sin a, 0) and u = (cos(a + π/2), sin(a + π/2), 0).
    void SetFromDirectionAngle(double ss);
};
#pragma pack(pop)
static_assert(sizeof(THousen) == 48);

} // namespace kel
