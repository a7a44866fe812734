#pragma once
// How the wheel zooms a model view, for the windows that host one: one
// notch (120) by 1.35 in or 0.74074 out, parts of a notch adding up; an
// event without vertical movement leaves the zoom.
#include <QPoint>

#include <vector>

namespace kel::test {

struct TWheelZoomCase {
    const char* Name;
    int Start;
    std::vector<QPoint> Deltas;
    std::vector<int> Zooms; // after each event
};

inline std::vector<TWheelZoomCase> WheelZoomCases() {
    return {
        {"no movement", 250, {QPoint(0, 0)}, {250}},
        {"sideways", 250, {QPoint(120, 0), QPoint(-120, 0)}, {250, 250}},
        {"one notch in", 100, {QPoint(0, 120)}, {135}},
        {"one notch out", 100, {QPoint(0, -120)}, {74}},
        {"quarter notches",
         100,
         {QPoint(0, 30), QPoint(0, 30), QPoint(0, 30), QPoint(0, 30)},
         {100, 100, 100, 135}},
        {"two notches at once", 100, {QPoint(0, 240)}, {182}},
    };
}

} // namespace kel::test
