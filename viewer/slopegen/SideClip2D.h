#pragma once
// The plan clip of a side's generated faces by polygons in which no slope
// is wanted: the polygons handed in and each earth list's own plan
// polygons, taken once each (equal point sequences count as one), clip
// every face of every layer. Bracketed per side by the begin and end steps,
// which open and close the faces' working piece lists.
#include "engine/drawing/PolylineList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kel {

class TaoStdEarthList;
class TThreadPool;
class TOrvODNnorimenData;

// The lookup3 key of a polygon's points in order (each point's 24 bytes
// seeded by the hash so far, starting from 0).
std::uint32_t PolygonPointsHash(const TMakePolyline& APoly);

// The earth list's plan clip: ANonePolygon (may be null) and then the
// list's own plan polygons; nothing happens when no polygon is left.
void EarthListMakeClipList2D(TaoStdEarthList& AList, const TPolylineList* ANonePolygon);
void EarthListBeginMakeClipList2D(TaoStdEarthList& AList);
void EarthListEndMakeClipList2D(TaoStdEarthList& AList);

// The same on every earth list of the side that Amk selects (0 fill, 1
// cut, negative both).
void SideMakeClipList2D(TOrvODNnorimenData& ASide, const TPolylineList* ANonePolygon, int Amk);
void SideBeginMakeClipList2D(TOrvODNnorimenData& ASide, int Amk);
void SideEndMakeClipList2D(TOrvODNnorimenData& ASide, int Amk);

// The begin, clip and end steps of a side split into its faces, so that
// the faces of many sides share the threads of a pool: Gather lists the
// side's faces, Merge takes the polygons and merges their outlines once per
// earth list (the one-step form merges the same polygons once per layer),
// ClipFace(i) begins, clips and ends face i and makes its removal loops of
// the vertices its dictionary holds (faces in any order and on any thread,
// each once, after Merge; no face enters a point), Finish enters the
// points the dictionaries did not hold, in the order of the one-step form,
// and fills the loops' holes. The result equals SideBeginMakeClipList2D,
// SideMakeClipList2D and SideEndMakeClipList2D one after another; a job
// left before Finish leaves no loop with a hole.
class TSideClip2DJob {
public:
    TSideClip2DJob();
    TSideClip2DJob(const TSideClip2DJob&) = delete;
    TSideClip2DJob& operator=(const TSideClip2DJob&) = delete;
    TSideClip2DJob(TSideClip2DJob&&) noexcept;
    TSideClip2DJob& operator=(TSideClip2DJob&&) noexcept;
    ~TSideClip2DJob();

    // AFaces: the count CountFaces gave, when known (negative: counted).
    void Gather(TOrvODNnorimenData& ASide, int Amk, int AFaces = -1);
    // The faces Gather lists, counted without listing them.
    static int CountFaces(TOrvODNnorimenData& ASide, int Amk);
    // ANonePolygon (may be null) and its items are read until Finish.
    void Merge(const TPolylineList* ANonePolygon);
    // Gather and Merge.
    void Prepare(TOrvODNnorimenData& ASide, const TPolylineList* ANonePolygon, int Amk);
    int FaceCount() const;
    void ClipFace(int i);
    void Finish();

private:
    void FillHoles() noexcept;
    struct TList;
    struct TFace;
    std::vector<std::unique_ptr<TList>> FLists;
    std::vector<TFace> FFaces;
};

// Every job's Prepare (APrepare(i) gathers and merges job i, which has
// AFaces[i] faces), faces and Finish in one parallel loop on APool: the
// first items prepare job by job, the others clip the faces job by job. The
// first thread to come to a job prepares it (a face whose job another
// thread is preparing waits for that thread), and the thread that ends a
// job's last face finishes the job. One round of the pool instead of a loop
// per step; the results are those of the steps one after another.
void RunSideClip2DJobs(std::vector<TSideClip2DJob>& AJobs, const std::vector<int>& AFaces,
                       const std::function<void(std::size_t)>& APrepare, TThreadPool* APool);

} // namespace kel
