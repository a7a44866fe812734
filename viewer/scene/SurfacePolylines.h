#pragma once
// Polyline tools of the road-surface step and its coordinate cache: edge
// polylines kept per key and attribute, the offset line through a given
// offset at a station, the cut of closed face outlines by a line with
// heights from the cross-section, the joining of polylines into chains, and
// the sides of outlines that the ground's cut leaves bare.
#include "core/records/TeskHei.h"
#include "core/records/TeskSyu.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kel {

// Int32 keys to polyline lists; each polyline's Tag is its attribute. Keys
// are visited in ascending order.
class TPolylinesDictionary {
public:
    TPolylinesDictionary() = default;
    TPolylinesDictionary(const TPolylinesDictionary&) = delete;
    TPolylinesDictionary& operator=(const TPolylinesDictionary&) = delete;
    virtual ~TPolylinesDictionary() = default;

    // The list of AKey, made empty on first use.
    TPolylineList& Items(int32_t AKey);
    bool ContainsKey(int32_t AKey) const { return FItems.count(AKey) != 0; }
    int Count() const { return static_cast<int>(FItems.size()); }

    // Starts a new edge piece with attribute AAttr in the list of every key.
    void Next(int32_t AAttr);
    // Appends to APoly copies of the non-empty polylines of attribute AAttr,
    // key by key in list order; nothing when APoly is null.
    void GetValues(int32_t AAttr, TPolylineList* APoly) const;

private:
    std::map<int32_t, std::unique_ptr<TPolylineList>> FItems;
};

// Road-surface edges: one key, 0.
class TRDEdgeDictionary : public TPolylinesDictionary {
public:
    TRDEdgeDictionary();
};

// Slope edges: keys 0, 1 and 2.
class TNREdgeDictionary : public TPolylinesDictionary {
public:
    TNREdgeDictionary();
};

namespace rdpoly {

// The first block of OfkHeiY (among Indices; all when empty) whose offset at
// Sta equals Offset within 1e-9; -1 when none or OfkHeiY is null.
int FindOfkHeiIdx(const TTeskHEI* OfkHeiY, const std::vector<int>& Indices, double Sta, double Offset);

// Where the road-surface heights of a cut point come from (the area's build
// information and the route's coordinate cache).
struct TCutHeightSource {
    // The coordinate cache: true when (X, Y) lies on one of its two cached
    // cross-section lines, with the offset-line index there (-1 none) and
    // the two heights. May be empty.
    std::function<bool(double X, double Y, int& Line, double (&Z)[2])> CachedSection;
    TTeskSYU* Syu = nullptr;           // the route's alignment
    const TTeskHEI* OfkHeiY = nullptr; // offset lines of the area
    int LeftCount = 0;                 // left width elements of the composition
    // The two heights at a width-element break, and at an offset, of the
    // margin cross-section at a station.
    std::function<void(int Break, double Sta, double (&Z)[2])> HeightsAtBreak;
    std::function<void(double Sta, double Offset, double (&Z)[2])> HeightsAtOffset;
};

// The road-surface height at a cut point. Indices name the two offset
// lines of the cut; Modes pick, where the point is on one of them, the lower
// (0), the upper (1) or the first (other) of its two heights. A point whose
// nearest station cannot be found has height 0.
double CutPointHeight(const TCutHeightSource& ASource, const std::array<int, 2>& Indices,
                      const std::array<int, 2>& Modes, double X, double Y);

// Cuts every outline of Source by CutLine at its first two crossings into
// two outlines; outlines crossed fewer than twice pass unchanged. Result is
// emptied first; AHeight gives the height of each cut point.
void CutFacesByLine(TPolylineList& Result, const TPolylineList& Source, const TMakePolyline& CutLine,
                    const std::function<double(double X, double Y)>& AHeight);

// Attaches Other to Target at their nearest ends when those are closer than
// Limit in plan (the joining points stay doubled); true when Target grew.
bool JoinAtNearestEnd(TMakePolyline& Target, const TMakePolyline* Other, double Limit);

// Joins the polylines of List into chains whose ends meet within 1e-5.
void JoinPolylineChains(TPolylineList& List);

// The sides of the closed outlines (a closing point equal to the first
// ignored) where the ground, cut by the polygons of Cut, reaches up to the
// outline: no polygon of Cut, nor of the lists of Covered (areas where the
// ground meets the road otherwise), holds the point 0.1 m outside the side. Sides
// are looked at in pieces of at most 2 m; the bare pieces, joined where
// they follow on, are appended to Out as open polylines with the outline's
// heights, each with its outline on its left. There the road and the cut
// ground meet at different heights.
void BareOutlineSides(const TPolylineList& Outlines, const TPolylineList& Cut,
                      const std::vector<const TPolylineList*>& Covered, TPolylineList& Out);

} // namespace rdpoly

} // namespace kel
