#pragma once
// A 3x3 double matrix (row-major: the first letter of a field is its row)
// with rotations about the axes and about an arbitrary axis; the road
// viewer turns the viewpoint's angles into the eye's axis with it.
namespace kel {

class TMatrix33 {
public:
    double xx = 1, xy = 0, xz = 0;
    double yx = 0, yy = 1, yz = 0;
    double zx = 0, zy = 0, zz = 1;

    void InitMatrix();
    void xrot(double theta);
    void yrot(double theta);
    void zrot(double theta);
    // Rotation by theta about the axis (ax, ay, az), normalised first.
    void axisrot(double theta, double ax, double ay, double az);
    // self := A x B (A or B may be self).
    void mult(const TMatrix33& A, const TMatrix33& B);
    // self := self x B.
    void mult(const TMatrix33& B) { mult(*this, B); }
    // self := A x transpose(B).
    void multInv(const TMatrix33& A, const TMatrix33& B);
};

} // namespace kel
