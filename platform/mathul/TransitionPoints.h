#pragma once
// Points of one transition curve in the frame of its zero-curvature point,
// the set-up made once for many positions: At gives for every position
// exactly what nubKanwad gives for it (nubKanwad runs through this class).
#include <cstdint>
#include <memory>

namespace kel::mathul {

struct Shape;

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
