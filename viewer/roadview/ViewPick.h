#pragma once
// Picking on the road viewer's panel and what the window does with a pick:
// the nearest hit of an OpenGL selection buffer and the kind of object its
// name stands for, the text and the eye of "move the viewpoint to the
// picked point", the grab of the bird-view drag and the status text of the
// current eye.
#include "viewer/scene3d/RDTypes.h"

#include <cstdint>
#include <string>

namespace kel {

struct TTeskSYU;

// The nearest record of a selection buffer: its first name and its minimum
// depth over 0xFFFFFFFF (0 near .. 1 far).
struct TPickHit {
    bool Hit = false;
    std::uint32_t Name = 0;
    double Depth = 1.0;
};

// The record with the smallest minimum depth among Hits records of Buf
// (BufSize words), the first on equal depths; no hit for Hits <= 0 (a
// negative count is an overflowed buffer), for a record without names and
// for records that run past the buffer.
TPickHit NearestPickHit(const std::uint32_t* Buf, int BufSize, int Hits);

// The kind of object a picked name stands for, by its top four bits: 1 an
// object of a route (top bits 0), 3 for 2, 2 for any other value.
int PickKind(std::uint32_t Name);
// The object's index (the route's position in the scene's route list).
inline int PickIndex(std::uint32_t Name) {
    return static_cast<int>(Name & 0x0FFFFFFFu);
}

// A point of the scene in survey axes: X north, Y east, Z height.
struct TPickPoint {
    double X = 0, Y = 0, Z = 0;
};

// The station of the foot of the perpendicular from (X, Y) to the
// alignment, with 6 decimals and trailing zeros trimmed; "垂線計算失敗"
// without an alignment or a foot.
std::string PickStationText(TTeskSYU* Syu, double X, double Y);

// The lines of the pick message, joined with CR LF: "線形 = " and
// "STA = " when the hit is on a route (RouteName not null), then the
// coordinates with 6 decimals and trailing zeros trimmed; without Ctrl the
// height reads "現在値を維持(クリック位置=...)", the eye keeping its height.
std::string PickPointText(const std::string* RouteName, const std::string& StaText, const TPickPoint& P,
                          bool Ctrl);
// The question that follows it.
inline constexpr const char* kPickMoveQuestion = "この座標に視点移動しますか？";

// The eye moved over the picked point: X and Y taken over; with Ctrl the
// eye 1.2 m above the point, without it raised to that only when lower.
void MoveToPickPoint(TViewPoint& VP, const TPickPoint& P, bool Ctrl);

// The bird-view grab: the eye of the drag's start moved by the plan
// displacement from the grabbed point From to the point To now under the
// pointer, in the other direction, so that the grabbed point stays under
// the pointer; height and angles stay.
TViewPoint BirdGrabViewPoint(const TViewPoint& Start, const TPickPoint& From, const TPickPoint& To);

// The status bar's eye text: "VP " and X, Y, Z with 3 decimals and
// thousands separators.
std::string ViewPointStatusText(const TViewPoint& VP);

} // namespace kel
