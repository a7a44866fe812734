#pragma once
// Viewpoint movement of the road viewer: the eye axis of a viewpoint, one
// step of a move action, the actions of keys and wheel, the free-view
// steps of viewer mode and the viewpoint of a right-button drag.
#include "viewer/roadview/Matrix33.h"
#include "viewer/scene3d/RDTypes.h"

#include "engine/controls/FormUtils.h"
#include "engine/glview/ViewModelCtrl.h"

#include <cstdint>
#include <optional>

namespace kel {

enum TMoveAction : std::uint8_t {
    maLeft,
    maRight,
    maFront,
    maBack,
    maUp,
    maDown,
    maTurnLeft,
    maTurnRight,
    maTurnUp,
    maTurnDown,
    maTurnLeft45,
    maTurnRight45,
    maTurnBack
};

inline constexpr double kTurnStep = 0.03490658503988659; // 2 degrees

// The eye axis: brings AngleV into [0, 2 pi) and keeps it off the straight
// up and down turn (pi/2 .. pi reads pi/2, pi .. 3 pi/2 reads 3 pi/2; the
// first rule wins at pi), stores it back, and fills RotH, RotV and
// LookVect = RotV x RotH (row y the viewing direction, row z up; the
// components in survey order X north, Y east, Z).
void UpdateEyeAxis(TViewPoint& VP, TMatrix33& RotH, TMatrix33& RotV, TMatrix33& LookVect, double ShiftH = 0.0,
                   double ShiftV = 0.0);

// One step of the viewpoint outside viewer mode. The plan moves go along
// AngleH (direction 0 in bird view), across positive to the right.
void StepViewPoint(TViewPoint& VP, TMoveAction Action, double MovePitch, bool BirdView);

// One step in viewer mode, given to the free view (the 45-degree and back
// turns do nothing there); true when the view may have changed.
bool StepFreeView(TViewModelCtrl& Ctrl, TMoveAction Action);

// Virtual key codes of the movement keys.
enum : std::uint16_t {
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40
};
// The action of a key with its modifiers (Shift before Ctrl); none for
// other keys.
std::optional<TMoveAction> KeyMoveAction(std::uint16_t Key, TShiftState Shift);
// The action of a wheel event (delta 0 or more is "up").
TMoveAction WheelMoveAction(int Delta, TShiftState Shift);

// The viewpoint of a right-button drag outside bird view from its start:
// fx and fy are the pointer offsets over the panel's width and height.
// Ctrl moves across and up, Shift forward and across, neither turns (a
// drag over the whole width turns by 180 degrees). In bird view only Ctrl
// moves (up and down); the grab of a hit object is the window's.
TViewPoint DragViewPoint(const TViewPoint& Start, const TViewPoint& Current, double fx, double fy, bool Ctrl,
                         bool Shift, bool BirdView);

// The free view as a scene opens it, to be put back by the view reset.
struct TInitialFreeView {
    int ZoomFact = 200;
    TVMPoint VPoint;
    TVMPoint MRotate{315.0, 0.0, 45.0};
};
// Clears the free view and sets the initial zoom, point and rotation.
void RestoreFreeView(TViewModelCtrl& Ctrl, const TInitialFreeView& View);

} // namespace kel
