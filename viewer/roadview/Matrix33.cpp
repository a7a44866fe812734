#include "viewer/roadview/Matrix33.h"

#include <cmath>

namespace kel {

void TMatrix33::InitMatrix() {
    *this = TMatrix33{};
}

void TMatrix33::xrot(double theta) {
    const double s = std::sin(theta), c = std::cos(theta);
    *this = TMatrix33{1, 0, 0, 0, c, -s, 0, s, c};
}

void TMatrix33::yrot(double theta) {
    const double s = std::sin(theta), c = std::cos(theta);
    *this = TMatrix33{c, 0, s, 0, 1, 0, -s, 0, c};
}

void TMatrix33::zrot(double theta) {
    const double s = std::sin(theta), c = std::cos(theta);
    *this = TMatrix33{c, -s, 0, s, c, 0, 0, 0, 1};
}

void TMatrix33::axisrot(double theta, double ax, double ay, double az) {
    const double len = std::sqrt(ax * ax + ay * ay + az * az);
    // A zero axis has no direction: the identity.
    if (len <= 0.0) {
        InitMatrix();
        return;
    }
    ax /= len;
    ay /= len;
    az /= len;
    const double s = std::sin(theta), c = std::cos(theta), t = 1 - c;
    *this = TMatrix33{ax * ax * t + c,      ax * ay * t - az * s, ax * az * t + ay * s,
                      ax * ay * t + az * s, ay * ay * t + c,      ay * az * t - ax * s,
                      ax * az * t - ay * s, ay * az * t + ax * s, az * az * t + c};
}

void TMatrix33::mult(const TMatrix33& A, const TMatrix33& B) {
    const TMatrix33 a = A, b = B;
    xx = a.xx * b.xx + a.xy * b.yx + a.xz * b.zx;
    xy = a.xx * b.xy + a.xy * b.yy + a.xz * b.zy;
    xz = a.xx * b.xz + a.xy * b.yz + a.xz * b.zz;
    yx = a.yx * b.xx + a.yy * b.yx + a.yz * b.zx;
    yy = a.yx * b.xy + a.yy * b.yy + a.yz * b.zy;
    yz = a.yx * b.xz + a.yy * b.yz + a.yz * b.zz;
    zx = a.zx * b.xx + a.zy * b.yx + a.zz * b.zx;
    zy = a.zx * b.xy + a.zy * b.yy + a.zz * b.zy;
    zz = a.zx * b.xz + a.zy * b.yz + a.zz * b.zz;
}

void TMatrix33::multInv(const TMatrix33& A, const TMatrix33& B) {
    const TMatrix33 b = B;
    const TMatrix33 bt{b.xx, b.yx, b.zx, b.xy, b.yy, b.zy, b.xz, b.yz, b.zz};
    mult(A, bt);
}

} // namespace kel
