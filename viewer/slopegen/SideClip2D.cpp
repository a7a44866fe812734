#include "viewer/slopegen/SideClip2D.h"

#include "engine/render/Lookup3.h"
#include "platform/sys/ThreadPool.h"
#include "viewer/slopegen/EarthLayers.h"
#include "viewer/slopegen/OrvODNNorimen20.h"
#include "viewer/tinclip/KelClipMeshTin.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

namespace kel {

std::uint32_t PolygonPointsHash(const TMakePolyline& APoly) {
    std::uint32_t h = 0;
    for (const TPointX& p : APoly.Points()) {
        const double v[3] = {p.dX, p.dY, p.dZ};
        h = hashlittle(v, sizeof v, h);
    }
    return h;
}

namespace {
// The polygons of an earth list's plan clip, each point sequence once.
void ClipPolygons(TaoStdEarthList& AList, const TPolylineList* ANonePolygon, TPolylineList& APolys) {
    std::set<std::uint32_t> keys;
    auto collect = [&](const TPolylineList& L) {
        for (int i = 0; i < L.Count(); ++i)
            if (keys.insert(PolygonPointsHash(L.Items(i))).second)
                APolys.Add_NoCopy(&L.Items(i));
    };
    if (ANonePolygon)
        collect(*ANonePolygon);
    collect(AList.PolyList2D());
}
} // namespace

void EarthListMakeClipList2D(TaoStdEarthList& AList, const TPolylineList* ANonePolygon) {
    TPolylineList polys(false);
    ClipPolygons(AList, ANonePolygon, polys);
    if (polys.Count() == 0)
        return;
    for (int i = 0; i < AList.Count(); ++i)
        AList.Items(i).EarthFace().MakeClipList2D(polys);
}

void EarthListBeginMakeClipList2D(TaoStdEarthList& AList) {
    for (int i = 0; i < AList.Count(); ++i)
        AList.Items(i).EarthFace().BeginMakeClipList2D();
}

void EarthListEndMakeClipList2D(TaoStdEarthList& AList) {
    for (int i = 0; i < AList.Count(); ++i)
        AList.Items(i).EarthFace().EndMakeClipList2D();
}

namespace {
template <class F> void EachKind(TOrvODNnorimenData& ASide, int Amk, F f) {
    for (int mk = 0; mk < 2; ++mk)
        if (Amk < 0 || Amk == mk)
            f(ASide.GetEarthList(mk));
}
} // namespace

void SideMakeClipList2D(TOrvODNnorimenData& ASide, const TPolylineList* ANonePolygon, int Amk) {
    EachKind(ASide, Amk, [&](TaoStdEarthList& L) { EarthListMakeClipList2D(L, ANonePolygon); });
}

void SideBeginMakeClipList2D(TOrvODNnorimenData& ASide, int Amk) {
    EachKind(ASide, Amk, [](TaoStdEarthList& L) { EarthListBeginMakeClipList2D(L); });
}

void SideEndMakeClipList2D(TOrvODNnorimenData& ASide, int Amk) {
    EachKind(ASide, Amk, [](TaoStdEarthList& L) { EarthListEndMakeClipList2D(L); });
}

struct TSideClip2DJob::TList {
    TaoStdEarthList* List = nullptr;
    // False: no polygon, the faces only begin and end.
    bool Clips = false;
    TPolylineList Outer{true}, Holes{true};
    // Of Outer, for all the list's faces.
    std::unique_ptr<TClipOutlineIndex> Index;
};

struct TSideClip2DJob::TFace {
    TList* List = nullptr;
    TaoStdEarthLineFace* Face = nullptr;
    TDicVertexList* Vertex = nullptr; // the area's dictionary
    // The points of its pieces that its dictionary did not hold when the
    // face took them, entered by Finish.
    std::vector<TaoStdEarthLineFace::TPendingPoint2D> Pending;
};

TSideClip2DJob::TSideClip2DJob() = default;
TSideClip2DJob::TSideClip2DJob(TSideClip2DJob&&) noexcept = default;
TSideClip2DJob& TSideClip2DJob::operator=(TSideClip2DJob&& AOther) noexcept {
    if (this != &AOther) {
        FillHoles();
        FLists = std::move(AOther.FLists);
        FFaces = std::move(AOther.FFaces);
    }
    return *this;
}
TSideClip2DJob::~TSideClip2DJob() {
    FillHoles();
}

void TSideClip2DJob::FillHoles() noexcept {
    // A job left before Finish (a failed round) leaves no loop with a hole:
    // the points are entered as Finish would, or, when that fails too, the
    // holes leave their loops.
    for (TFace& f : FFaces) {
        if (f.Pending.empty())
            continue;
        try {
            TaoStdEarthLineFace::EnterClipPieces2D(*f.Vertex, f.Pending);
        } catch (...) {
            for (auto p = f.Pending.rbegin(); p != f.Pending.rend(); ++p)
                if (p->Loop && p->Index < p->Loop->Count() &&
                    !p->Loop->Items()[static_cast<std::size_t>(p->Index)])
                    p->Loop->Delete(p->Index);
        }
        f.Pending.clear();
    }
}

int TSideClip2DJob::CountFaces(TOrvODNnorimenData& ASide, int Amk) {
    int n = 0;
    EachKind(ASide, Amk, [&](TaoStdEarthList& L) {
        for (int i = 0; i < L.Count(); ++i) {
            TaoStdEarthArea& area = L.Items(i).EarthFace();
            for (int a = 0; a < area.Count(); ++a)
                n += area.Items(a).Face().Count();
        }
    });
    return n;
}

void TSideClip2DJob::Gather(TOrvODNnorimenData& ASide, int Amk, int AFaces) {
    FLists.clear();
    FFaces.clear();
    FFaces.reserve(static_cast<std::size_t>(AFaces >= 0 ? AFaces : CountFaces(ASide, Amk)));
    EachKind(ASide, Amk, [&](TaoStdEarthList& L) {
        auto list = std::make_unique<TList>();
        list->List = &L;
        for (int i = 0; i < L.Count(); ++i) {
            TaoStdEarthArea& area = L.Items(i).EarthFace();
            for (int a = 0; a < area.Count(); ++a) {
                TaoStdFaceList& faces = area.Items(a).Face();
                for (int j = 0; j < faces.Count(); ++j)
                    FFaces.push_back({list.get(), &faces.Items(j), &area.Vertex(), {}});
            }
        }
        FLists.push_back(std::move(list));
    });
}

void TSideClip2DJob::Merge(const TPolylineList* ANonePolygon) {
    // A list given the same polygons as the last one merged (both kinds of
    // a side without plan polygons of their own) copies its outlines.
    const TList* merged = nullptr;
    std::vector<TMakePolyline*> mergedPolys;
    for (const auto& list : FLists) {
        TPolylineList polys(false);
        ClipPolygons(*list->List, ANonePolygon, polys);
        list->Clips = polys.Count() > 0;
        if (!list->Clips)
            continue;
        // Every layer's area merges the same polygons: merged once here.
        if (merged && polys.List() == mergedPolys) {
            list->Outer.Clear();
            list->Holes.Clear();
            list->Outer.AddLines(&merged->Outer);
            list->Holes.AddLines(&merged->Holes);
        } else {
            aoMergeOuterCategory(polys, list->Outer, list->Holes, 12);
            merged = list.get();
            mergedPolys = polys.List();
        }
        list->Index = std::make_unique<TClipOutlineIndex>(list->Outer);
    }
}

void TSideClip2DJob::Prepare(TOrvODNnorimenData& ASide, const TPolylineList* ANonePolygon, int Amk) {
    Gather(ASide, Amk);
    Merge(ANonePolygon);
}

int TSideClip2DJob::FaceCount() const {
    return static_cast<int>(FFaces.size());
}

void TSideClip2DJob::ClipFace(int i) {
    TFace& f = FFaces[static_cast<std::size_t>(i)];
    // Without polygons the begin step's grouped pieces would only be
    // dropped by the end step: the face is left as it is.
    if (!f.List->Clips) {
        f.Face->EndMakeClipList2D();
        return;
    }
    // The pieces go into the face's loops at once, while the face is at
    // hand: only the points its dictionary does not hold yet wait for
    // Finish.
    thread_local TaoStdEarthLineFace::TClipPieces2D pieces;
    f.Face->ClipPieces2DInOne(*f.Vertex, f.List->Outer, *f.List->Index, f.List->Holes, false, pieces);
    f.Face->TakeKnownClipPieces2D(*f.Vertex, pieces, f.Pending);
}

void TSideClip2DJob::Finish() {
    std::size_t k = 0;
    for (const auto& list : FLists) {
        TaoStdEarthList& L = *list->List;
        for (int i = 0; i < L.Count(); ++i) {
            TaoStdEarthArea& area = L.Items(i).EarthFace();
            if (!list->Clips) {
                for (int a = 0; a < area.Count(); ++a)
                    k += static_cast<std::size_t>(area.Items(a).Face().Count());
                continue;
            }
            for (int a = 0; a < area.Count(); ++a)
                for (int j = 0; j < area.Items(a).Face().Count(); ++j, ++k) {
                    TFace& f = FFaces[k];
                    if (!f.Pending.empty()) {
                        TaoStdEarthLineFace::EnterClipPieces2D(*f.Vertex, f.Pending);
                        f.Pending.clear();
                    }
                }
            area.ClipList2DTaken();
        }
    }
    FFaces.clear();
    FLists.clear();
}

void RunSideClip2DJobs(std::vector<TSideClip2DJob>& AJobs, const std::vector<int>& AFaces,
                       const std::function<void(std::size_t)>& APrepare, TThreadPool* APool) {
    const std::size_t n = AJobs.size();
    // Per job: its preparation's state and its faces not yet ended.
    enum : int { kWaiting, kPreparing, kReady, kFailed };
    // A cache line each: every hand-out of a job's faces writes its
    // counter, which would take the line of its state from every thread
    // looking whether the job is ready, and the threads on neighbouring
    // jobs would take the lines from one another.
    struct TSlot {
        alignas(64) std::atomic<int> State{kWaiting};
        alignas(64) std::atomic<int> Left{0};
    };
    std::unique_ptr<TSlot[]> slots(new TSlot[n]);
    // Face item k belongs to the job j with first[j] <= k < first[j + 1].
    std::vector<std::int64_t> first(n + 1, 0);
    for (std::size_t j = 0; j < n; ++j) {
        slots[j].Left.store(AFaces[j], std::memory_order_relaxed);
        first[j + 1] = first[j] + AFaces[j];
    }
    // Takes job j's preparation when no thread has: true when this thread
    // prepared it.
    auto prepare = [&](std::size_t j) {
        int state = slots[j].State.load(std::memory_order_acquire);
        if (state != kWaiting ||
            !slots[j].State.compare_exchange_strong(state, kPreparing, std::memory_order_acquire))
            return false;
        try {
            APrepare(j);
        } catch (...) {
            slots[j].State.store(kFailed, std::memory_order_release);
            throw;
        }
        slots[j].State.store(kReady, std::memory_order_release);
        if (AFaces[j] == 0)
            AJobs[j].Finish();
        return true;
    };
    // The first job whose preparation may not have been taken yet: every
    // job before it has been, so the search for one only moves forward.
    std::atomic<std::size_t> unprepared{0};
    // The first thread to come to job j prepares it, whichever item it
    // runs; true once the job is ready.
    auto ready = [&](std::size_t j) {
        // A job once ready stays so: read first, as the exchange in prepare
        // takes the line for writing even when it fails.
        int state = slots[j].State.load(std::memory_order_acquire);
        if (state == kReady)
            return true;
        if (state == kWaiting && prepare(j))
            return true;
        // Being prepared on another thread: meanwhile this one prepares
        // jobs no thread has taken yet (their own items then find them
        // taken), and waits only when none is left.
        for (;;) {
            state = slots[j].State.load(std::memory_order_acquire);
            if (state != kPreparing)
                break;
            std::size_t m = unprepared.load(std::memory_order_relaxed);
            while (m < n && slots[m].State.load(std::memory_order_acquire) != kWaiting)
                ++m;
            if (m < n) {
                std::size_t seen = unprepared.load(std::memory_order_relaxed);
                while (seen < m && !unprepared.compare_exchange_weak(seen, m, std::memory_order_relaxed)) {
                }
                prepare(m);
            } else {
                std::this_thread::yield();
            }
        }
        return state == kReady; // a failed preparation's exception ends the loop
    };
    // Most faces lie far from every polygon and only begin and end: the
    // items go out several at a time, and a hand-out counts its faces done
    // per job once, so that the loop's and the jobs' shared counters cost
    // little beside its faces (every thread works inside the same few jobs,
    // and each write of a counter all of them write moves its line between
    // the cores). 16 a hand-out keeps a small clip spread over the threads;
    // from 65,536 items on, 64 (with 16, eight threads spent about 6 % more
    // processor time on a large clip), still over a thousand hand-outs.
    const std::int64_t items = static_cast<std::int64_t>(n) + first[n];
    const std::int64_t step = items >= (std::int64_t{1} << 16) ? 64 : 16;
    ParallelFor((items + step - 1) / step, 1, APool, [&](std::int64_t c) {
        const std::int64_t end = std::min(items, (c + 1) * step);
        std::size_t job = n;   // none yet
        bool jobReady = false; // a job once ready stays so
        int done = 0;
        // The faces of job done here count as ended; the last ends the job.
        auto flush = [&] {
            if (done > 0 && slots[job].Left.fetch_sub(done, std::memory_order_acq_rel) == done)
                AJobs[job].Finish();
            done = 0;
        };
        for (std::int64_t k = c * step; k < end; ++k) {
            // A preparation item does not wait for a thread that took its
            // job over: the job's faces wait when they need it.
            if (k < static_cast<std::int64_t>(n)) {
                prepare(static_cast<std::size_t>(k));
                continue;
            }
            const std::int64_t face = k - static_cast<std::int64_t>(n);
            if (job == n || face >= first[job + 1]) {
                flush();
                job = static_cast<std::size_t>(std::upper_bound(first.begin(), first.end(), face) -
                                               first.begin() - 1);
                jobReady = false;
            }
            if (!jobReady && !(jobReady = ready(job)))
                continue;
            AJobs[job].ClipFace(static_cast<int>(face - first[job]));
            ++done;
        }
        flush();
    });
}

} // namespace kel
