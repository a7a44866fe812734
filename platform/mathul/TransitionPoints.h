#pragma once
// Set-ups made once for many positions.
//
// Points of one transition curve in the frame of its zero-curvature point,
// the set-up made once for many positions: At gives for every position
// exactly what nubKanwad gives for it (nubKanwad runs through this class).
#include <cstdint>
#include <memory>

namespace kel::mathul {

struct Shape;

// A frame at (X0, Y0) turned to Dir in axis mode Mode, its sine and cosine
// taken once: ToGlobal gives for every (U, V) exactly what nubXY2Gbld gives
// and ToLocal for every (X, Y) what nubXY2Lcld gives (both run through this
// class). Any output may be null.
class LocalFrame {
public:
    LocalFrame(std::int32_t Mode, double X0, double Y0, double Dir);
    void ToGlobal(double U, double V, double* X, double* Y) const;
    void ToLocal(double X, double Y, double* U, double* V) const;

private:
    std::int32_t mode_;
    double ox_, oy_, tx_, ty_, nx_, ny_;
};

class TransitionPoints {
public:
    TransitionPoints();
    ~TransitionPoints();
    TransitionPoints(const TransitionPoints&) = delete;
    TransitionPoints& operator=(const TransitionPoints&) = delete;

    // The codes of nubKanwad for a kind, parameter or shape it refuses; 0
    // when At may be called.
    std::int32_t Init(std::int32_t Kind, double R1, double Para, double R2);
    // Local coordinates, direction angle, centre of curvature and radius at
    // position X (any output may be null).
    void At(double X, double* U, double* V, double* A, double* XM, double* YM, double* R) const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace kel::mathul
