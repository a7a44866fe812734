/*
 * Keeps a surface of half-edge faces over a vertex list: it builds and edits faces, finds the face
 * under a point, interpolates heights, inserts points and streams the result. Faces live in slab
 * slots and are listed in FFaces, where FStoreIndex is a face's place; the location grid keys its
 * copies of corners and mates by that same index. Queries and InsertPoint by position need the
 * grid, which stands between BeginCalcHeight or BeginHeightQueries and the matching EndCalcHeight.
 * While that count is above zero, new and deleted faces are passed on to the grid as well. Point
 * insertion deletes the face hit and adds smaller ones around the vertex, with delay lists telling
 * waiting vertices which faces replaced theirs.
 */
#include "engine/tin/HalfEdgeTIN.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#ifdef __linux__
#include <sys/mman.h>
#endif

#include "engine/tin/Predicates.h"
#include "engine/tin/StreamChunks.h"
#include "platform/sys/KelError.h"
#include "platform/sys/LargeBlock.h"
#include "platform/sys/ThreadPool.h"

namespace kel {

// The sign of the whole triangle's orientation multiplies each side test, so a negative s means
// outside whichever way the face runs. Points outside a side still pass if they are close enough
// to the segment itself.
bool PointInTriangle(double x, double y, const TFLTrianglePoint& T) {
    // Faces may run either way; a point counts as inside when it is on the
    // inner side of every side or within 1e-8 of it.
    const double o = Orient2D(T[0].Pnt.x, T[0].Pnt.y, T[1].Pnt.x, T[1].Pnt.y, T[2].Pnt.x, T[2].Pnt.y);
    const double sgn = o < 0 ? -1.0 : 1.0;
    for (int k = 0; k < 3; ++k) {
        const dVertex& a = T[k].Pnt;
        const dVertex& b = T[(k + 1) % 3].Pnt;
        const double s = Orient2D(a.x, a.y, b.x, b.y, x, y) * sgn;
        if (s >= 0)
            continue;
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        // Distance to the segment.
        double t = 0;
        // A side of zero length keeps t at 0, which avoids the division and measures the distance
        // to corner a.
        if (len > 0)
            t = ((x - a.x) * (b.x - a.x) + (y - a.y) * (b.y - a.y)) / (len * len);
        // Clamping makes this the distance to the segment, not to its endless line. For a = (0,0),
        // b = (10,0) and the point (12,-1), t is 1.2 and becomes 1, so the distance is about 2.24
        // to b instead of 1.
        t = std::clamp(t, 0.0, 1.0);
        const double d = std::hypot(a.x + (b.x - a.x) * t - x, a.y + (b.y - a.y) * t - y);
        if (d > 1e-8)
            return false;
    }
    return true;
}

// Height of the plane through three corners, from its slopes in x and y. With p1 = (0,0,0), p2 =
// (10,0,5) and p3 = (0,10,0), t is 100 and the slopes are 0.5 and 0, so (4,3) gives 2. Reversing
// the corners flips the numerators and t together and changes nothing.
double PlaneHeight(const dVertex& p1, const dVertex& p2, const dVertex& p3, double x, double y) {
    const double t = (p2.x - p1.x) * (p3.y - p1.y) - (p2.y - p1.y) * (p3.x - p1.x);
    // t is twice the signed plan area. A sliver or upright triangle would blow up the slopes
    // below, so the mean of the three heights is returned instead.
    if (std::fabs(t) <= 1e-12)
        return (p1.z + p2.z + p3.z) / 3;
    return p1.z + ((p2.z - p1.z) * (p3.y - p1.y) - (p2.y - p1.y) * (p3.z - p1.z)) / t * (x - p1.x) +
           ((p2.x - p1.x) * (p3.z - p1.z) - (p2.z - p1.z) * (p3.x - p1.x)) / t * (y - p1.y);
}

// ---------------------------------------------------------------------------

TFaceBox TFaceBox::Of(const double* x, const double* y, int n) {
    // The first point seeds the extent, so n must be at least 1.
    double x1 = x[0], y1 = y[0], x2 = x[0], y2 = y[0];
    for (int i = 1; i < n; ++i) {
        x1 = std::min(x1, x[i]);
        y1 = std::min(y1, y[i]);
        x2 = std::max(x2, x[i]);
        y2 = std::max(y2, y[i]);
    }
    const float inf = std::numeric_limits<float>::infinity();
    // A cast to float rounds to the nearest value and can land inside the true extent. The result
    // is moved one float outward when that happens: 0.1 becomes about 0.1000000015, so down steps
    // to the float below while up keeps it.
    auto down = [inf](double v) {
        float f = static_cast<float>(v);
        return f > v ? std::nextafter(f, -inf) : f;
    };
    auto up = [inf](double v) {
        float f = static_cast<float>(v);
        return f < v ? std::nextafter(f, inf) : f;
    };
    return {down(x1), down(y1), up(x2), up(y2)};
}

// FList and FBox run in parallel: the box at an index belongs to the face at that index, so both
// must be changed together. Faces without exactly three corners are passed over.
void TFaceLoopSquare::Add(TFaceLoop* F) {
    // The grid adds each face once; no search for a repeat.
    if (!F || F->EdgeCount() != 3)
        return;
    double x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        x[k] = F->Edge(k)->FStart->Vertex.x;
        y[k] = F->Edge(k)->FStart->Vertex.y;
    }
    FList.push_back(F);
    FBox.push_back(TFaceBox::Of(x, y, 3));
}

// The last entry fills the gap, so removal is cheap but the order changes: [A,B,C] without A
// becomes [C,B]. Walking from the back means the entry moved in has already been checked, and the
// loop runs on so that a repeated listing goes too.
void TFaceLoopSquare::Delete(TFaceLoop* F) {
    for (size_t i = FList.size(); i-- > 0;)
        if (FList[i] == F) {
            FList[i] = FList.back();
            FList.pop_back();
            FBox[i] = FBox.back();
            FBox.pop_back();
        }
}

// An empty FList is the sign for "no grid" that the other methods test, so after this they refuse
// or do nothing.
void TFaceLoopGrid::Clear() {
    FList.clear();
    FTri.clear();
    FHintIdx.clear();
    FRect = {};
    FXCount = FYCount = 0;
    FXPitch = FYPitch = 0;
}

// Lays n by n cells over the extent. The negated comparisons also turn away NaN bounds, not just
// reversed or equal ones.
void TFaceLoopGrid::Init(double minX, double minY, double maxX, double maxY, int n) {
    Clear();
    // An extent without width or height (all vertices on one integral X or
    // Y) would give a zero pitch: the grid then has no cells.
    if (n <= 0 || !(maxX > minX) || !(maxY > minY))
        return;
    FXCount = FYCount = n;
    FRect = {minX, minY, maxX, maxY};
    FXPitch = (maxX - minX) / n;
    FYPitch = (maxY - minY) / n;
    std::vector<double> bx(static_cast<size_t>(n) + 1), by(static_cast<size_t>(n) + 1);
    bx[0] = minX;
    by[0] = minY;
    // The bounds are summed up step by step, which gathers rounding error; the last one is
    // therefore set to the maximum itself below, so the outer cells end exactly at the extent.
    for (int i = 1; i < n; ++i) {
        bx[static_cast<size_t>(i)] = bx[static_cast<size_t>(i) - 1] + FXPitch;
        by[static_cast<size_t>(i)] = by[static_cast<size_t>(i) - 1] + FYPitch;
    }
    bx[static_cast<size_t>(n)] = maxX;
    by[static_cast<size_t>(n)] = maxY;
    // Cells are stored row by row, Y choosing the row: the cell in row r and column c is at r *
    // FXCount + c.
    FList.resize(static_cast<size_t>(n) * static_cast<size_t>(n));
    // Each cell is split into kHintDiv by kHintDiv sub-cells that remember a face's store index as
    // a walk start; -1 means no face yet.
    FHintIdx.assign(FList.size() * kHintDiv * kHintDiv, -1);
    for (int k = 0; k < n; ++k)
        for (int l = 0; l < n; ++l)
            FList[static_cast<size_t>(k * n + l)].FRect = {
                bx[static_cast<size_t>(l)], by[static_cast<size_t>(k)], bx[static_cast<size_t>(l) + 1],
                by[static_cast<size_t>(k) + 1]};
}

// Gives the inclusive range of cells that R overlaps. With the grid starting at 0 and a pitch of
// 10, a rectangle from 12 to 35 covers columns 1 to 3. When it returns false the four outputs are
// -1.
bool TFaceLoopGrid::GetSquareRange(const TFLRectX& R, int& X1, int& X2, int& Y1, int& Y2) const {
    X1 = X2 = Y1 = Y2 = -1;
    if (FList.empty() || !FRect.IntersectRect(R))
        return false;
    X1 = static_cast<int>(std::floor((std::max(R.dX1, FRect.dX1) - FRect.dX1) / FXPitch));
    X2 = static_cast<int>(std::floor((std::min(R.dX2, FRect.dX2) - FRect.dX1) / FXPitch));
    Y1 = static_cast<int>(std::floor((std::max(R.dY1, FRect.dY1) - FRect.dY1) / FYPitch));
    Y2 = static_cast<int>(std::floor((std::min(R.dY2, FRect.dY2) - FRect.dY1) / FYPitch));
    // A rectangle reaching the upper edge computes an index one too high: 1000 on a grid from 0 to
    // 1000 with pitch 10 gives 100, which is brought back to 99.
    X1 = std::clamp(X1, 0, FXCount - 1);
    Y1 = std::clamp(Y1, 0, FYCount - 1);
    X2 = std::clamp(X2, 0, FXCount - 1);
    Y2 = std::clamp(Y2, 0, FYCount - 1);
    return true;
}

static bool FaceRect(TFaceLoop* F, TFLRectX& R) {
    TFLTrianglePoint T;
    if (!F || !F->GetTri(T))
        return false;
    R.dX1 = std::min({T[0].Pnt.x, T[1].Pnt.x, T[2].Pnt.x});
    R.dX2 = std::max({T[0].Pnt.x, T[1].Pnt.x, T[2].Pnt.x});
    R.dY1 = std::min({T[0].Pnt.y, T[1].Pnt.y, T[2].Pnt.y});
    R.dY2 = std::max({T[0].Pnt.y, T[1].Pnt.y, T[2].Pnt.y});
    return true;
}

// Copies a face's corners, heights and mates into the entry at its store index. It has to run
// again whenever any of these change, or a mate gets another store index, because the walk in
// PointToTriangle reads the copies. Without a grid it does nothing, so callers need not ask.
void TFaceLoopGrid::Refresh(TFaceLoop* F) {
    if (FList.empty() || !F || F->FStoreIndex < 0)
        return;
    TFLTrianglePoint T;
    if (!F->GetTri(T))
        return;
    const size_t i = static_cast<size_t>(F->FStoreIndex);
    // Growing at least to double keeps repeated adds cheap: index 10 in a list of 10 makes it 20
    // long. The unused slots have a null face.
    if (i >= FTri.size())
        FTri.resize(std::max(i + 1, FTri.size() * 2), TTriEntry{{}, {}, {}, {-1, -1, -1}, nullptr});
    FillEntry(FTri[i], F, T);
}

void TFaceLoopGrid::FillEntry(TTriEntry& e, TFaceLoop* F, const TFLTrianglePoint& T) {
    for (int k = 0; k < 3; ++k) {
        e.x[k] = T[k].Pnt.x;
        e.y[k] = T[k].Pnt.y;
        e.z[k] = T[k].Pnt.z;
        // mate[k] is the store index of the face across side k, or -1 on an open side. It is a
        // number, not a pointer, so it goes stale when that neighbour moves in the store.
        const THalfEdge* m = T[k].Edge->FMate;
        e.mate[k] = m && m->FLoop ? m->FLoop->FStoreIndex : -1;
    }
    e.face = F;
}

// The entry is emptied only if it still names F, since the slot may already belong to another face
// with the same store index.
void TFaceLoopGrid::Forget(TFaceLoop* F) {
    if (F && F->FStoreIndex >= 0 && static_cast<size_t>(F->FStoreIndex) < FTri.size() &&
        FTri[static_cast<size_t>(F->FStoreIndex)].face == F)
        FTri[static_cast<size_t>(F->FStoreIndex)].face = nullptr;
}

// Lists the face in the cells its bounding rectangle overlaps, so one face can appear in several
// cells, even in some that its triangle does not touch.
void TFaceLoopGrid::Add(TFaceLoop* F) {
    TFLRectX R;
    int x1, x2, y1, y2;
    if (!FaceRect(F, R) || !GetSquareRange(R, x1, x2, y1, y2))
        return;
    // Must come before the hint below, which reads the corners back from the entry.
    Refresh(F);
    for (int r = y1; r <= y2; ++r)
        for (int c = x1; c <= x2; ++c)
            FList[static_cast<size_t>(r * FXCount + c)].Add(F);
    // The face becomes the walk start of the sub-cell holding its centre.
    const TTriEntry* e = Entry(F->FStoreIndex);
    if (e && e->face == F) {
        const int h = HintIndex((e->x[0] + e->x[1] + e->x[2]) / 3, (e->y[0] + e->y[1] + e->y[2]) / 3);
        if (h >= 0)
            FHintIdx[static_cast<size_t>(h)] = F->FStoreIndex;
    }
}

namespace {

// Faces are handed to the workers in runs of this many.
constexpr size_t kFaceChunk = 16384;

// Body(begin, end) over consecutive runs of [0, n): on APool when there is
// more than one run, else on the calling thread.
void ForFaceChunks(size_t n, TThreadPool* APool, const std::function<void(size_t, size_t)>& Body) {
    // Rounded up: 16384 items make one run and 16385 make two.
    const size_t chunks = (n + kFaceChunk - 1) / kFaceChunk;
    // Without a pool Body gets the whole range in one call, even where it spans several runs.
    // Bodies that keep results per run under b / kFaceChunk then fill just the first place, so the
    // others need neutral starting values.
    if (!APool || chunks < 2) {
        if (n > 0)
            Body(0, n);
        return;
    }
    ParallelFor(static_cast<int64_t>(chunks), 1, APool, [&](int64_t k) {
        const size_t b = static_cast<size_t>(k) * kFaceChunk;
        Body(b, std::min(n, b + kFaceChunk));
    });
}

} // namespace

// Fills an empty grid in two sweeps, counting first and writing second, so that workers write to
// separate slots and need no locks. The cells and hints come out as if Add had been called face by
// face in list order.
void TFaceLoopGrid::AddAll(const std::vector<TFaceLoop*>& AFaces, TThreadPool* APool) {
    const size_t n = AFaces.size(), cells = FList.size();
    const size_t chunks = (n + kFaceChunk - 1) / kFaceChunk;
    // Parallel placement needs every face at its own store index (its slot
    // of the entries) and cells still empty.
    bool parallel = APool && chunks >= 2 && cells > 0;
    for (size_t c = 0; parallel && c < cells; ++c)
        parallel = FList[c].FList.empty();
    if (parallel) {
        // One byte a run, not vector<bool>, whose packed bits would make workers write to the same
        // byte.
        std::vector<uint8_t> ok(chunks, 1);
        ForFaceChunks(n, APool, [&](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i)
                if (AFaces[i] && AFaces[i]->FStoreIndex != static_cast<int>(i))
                    ok[b / kFaceChunk] = 0;
        });
        parallel = std::find(ok.begin(), ok.end(), 0) == ok.end();
    }
    if (!parallel) {
        for (TFaceLoop* F : AFaces)
            Add(F);
        return;
    }
    // Slots added here are left unset: every face's slot is written below.
    if (FTri.size() < n)
        FTri.resize(n);
    // Marks a face left out of the grid; its null face is what makes the third step skip it.
    const TTriEntry none{{}, {}, {}, {-1, -1, -1}, nullptr};
    // 1. Each run fills the entries of its faces, counts its faces per cell
    //    and notes the hint sub-cell of each face.
    std::vector<uint32_t> slot(chunks * cells, 0);
    std::vector<int32_t> hint(n, -1);
    // The counting and the writing step must arrive at the same cells for a face, or the slots
    // would not match the counts. Both therefore take the range from the entry copy through this
    // one function.
    auto cellsOf = [&](const TTriEntry& e, int& x1, int& x2, int& y1, int& y2) {
        TFLRectX R;
        R.dX1 = std::min({e.x[0], e.x[1], e.x[2]});
        R.dX2 = std::max({e.x[0], e.x[1], e.x[2]});
        R.dY1 = std::min({e.y[0], e.y[1], e.y[2]});
        R.dY2 = std::max({e.y[0], e.y[1], e.y[2]});
        return GetSquareRange(R, x1, x2, y1, y2);
    };
    ForFaceChunks(n, APool, [&](size_t b, size_t e) {
        // A run's own row of counters, one per cell.
        uint32_t* count = &slot[b / kFaceChunk * cells];
        for (size_t i = b; i < e; ++i) {
            // The corners are read once, for the cells and for the entry.
            TFaceLoop* F = AFaces[i];
            TFLTrianglePoint T;
            TTriEntry& t = FTri[i];
            if (!F || !F->GetTri(T)) {
                t = none;
                continue;
            }
            FillEntry(t, F, T);
            int x1, x2, y1, y2;
            if (!cellsOf(t, x1, x2, y1, y2)) {
                t = none;
                continue;
            }
            if (F->EdgeCount() == 3)
                for (int r = y1; r <= y2; ++r)
                    for (int c = x1; c <= x2; ++c)
                        ++count[static_cast<size_t>(r * FXCount + c)];
            // Only noted here: faces of different runs may share a sub-cell, so the hints are set
            // later on one thread, in order.
            hint[i] = HintIndex((t.x[0] + t.x[1] + t.x[2]) / 3, (t.y[0] + t.y[1] + t.y[2]) / 3);
        }
    });
    // 2. Each cell gets its length and every run its first slot in it.
    ParallelFor(static_cast<int64_t>(cells), 64, APool, [&](int64_t ci) {
        const size_t c = static_cast<size_t>(ci);
        uint32_t at = 0;
        for (size_t k = 0; k < chunks; ++k) {
            // Turns the counts of a cell into starting slots. Counts of 3, 0 and 2 from three runs
            // become starts 0, 3 and 3, and the cell gets 5 places.
            const uint32_t m = slot[k * cells + c];
            slot[k * cells + c] = at;
            at += m;
        }
        FList[c].FList.resize(at);
        FList[c].FBox.resize(at);
    });
    // 3. Each run writes its faces into its own slots of the cells, so
    //    every cell lists its faces in store order.
    ForFaceChunks(n, APool, [&](size_t b, size_t e) {
        uint32_t* next = &slot[b / kFaceChunk * cells];
        for (size_t i = b; i < e; ++i) {
            TFaceLoop* F = AFaces[i];
            const TTriEntry& t = FTri[i];
            int x1, x2, y1, y2;
            if (!F || t.face != F || F->EdgeCount() != 3 || !cellsOf(t, x1, x2, y1, y2))
                continue;
            const TFaceBox box = TFaceBox::Of(t.x, t.y, 3);
            for (int r = y1; r <= y2; ++r)
                for (int c = x1; c <= x2; ++c) {
                    const size_t cell = static_cast<size_t>(r * FXCount + c);
                    // The box goes in first, because the next line moves the run's slot on.
                    FList[cell].FBox[next[cell]] = box;
                    FList[cell].FList[next[cell]++] = F;
                }
        }
    });
    // 4. The last face of a sub-cell is its walk start, as in the face by
    //    face build.
    for (size_t i = 0; i < n; ++i)
        if (hint[i] >= 0)
            FHintIdx[static_cast<size_t>(hint[i])] = static_cast<int32_t>(i);
}

// Maps a point to its sub-cell, row by row, or to -1 when there is no grid or the point lies
// outside it.
int TFaceLoopGrid::HintIndex(double x, double y) const {
    if (FHintIdx.empty())
        return -1;
    const int nx = FXCount * kHintDiv, ny = FYCount * kHintDiv;
    const double fx = (x - FRect.dX1) / FXPitch * kHintDiv, fy = (y - FRect.dY1) / FYPitch * kHintDiv;
    // Written as a negation so that NaN is refused too. The check has to precede the casts, which
    // are undefined for values that do not fit an int. Points exactly on the upper edges also give
    // -1.
    if (!(fx >= 0 && fy >= 0 && fx < nx && fy < ny))
        return -1;
    return static_cast<int>(fy) * nx + static_cast<int>(fx);
}

// Finds the cells from the face's present corners and the entry from its store index, so it must
// run before either of them changes.
void TFaceLoopGrid::Delete(TFaceLoop* F) {
    Forget(F);
    TFLRectX R;
    int x1, x2, y1, y2;
    if (!FaceRect(F, R) || !GetSquareRange(R, x1, x2, y1, y2))
        return;
    for (int r = y1; r <= y2; ++r)
        for (int c = x1; c <= x2; ++c)
            FList[static_cast<size_t>(r * FXCount + c)].Delete(F);
}

TFaceLoopSquare* TFaceLoopGrid::GetSquare(double x, double y) {
    if (FList.empty())
        return nullptr;
    auto index = [](double p, double lo, double hi, double pitch, int count) {
        double f = std::floor((p - lo) / pitch);
        // Checked before the cast, since a far-off or NaN coordinate has no int value.
        if (!(f >= -1 && f <= count))
            return -1;
        int c = static_cast<int>(f);
        // A point on the upper edge computes one cell too many and belongs to the last one; the
        // lower edge gets the same 1e-8 of slack. On a grid from 0 to 1000 with pitch 10, x = 1000
        // goes from 100 to 99 and x = -1e-9 from -1 to 0.
        if (c == count && std::fabs(p - hi) < 1e-8)
            c = count - 1;
        if (c < 0 && std::fabs(p - lo) < 1e-8)
            c = 0;
        return (c >= 0 && c < count) ? c : -1;
    };
    const int c = index(x, FRect.dX1, FRect.dX2, FXPitch, FXCount);
    const int r = index(y, FRect.dY1, FRect.dY2, FYPitch, FYCount);
    if (c < 0 || r < 0)
        return nullptr;
    return &FList[static_cast<size_t>(r * FXCount + c)];
}

// ---------------------------------------------------------------------------

THalfEdgeTIN::~THalfEdgeTIN() {
    // Clear reads and writes the vertices of the faces, so while faces are left the vertex list
    // must still be alive here.
    Clear();
}

// Works in three passes over the faces: mark, unlink, destroy. They cannot be merged, because
// unlinking reads FDying of other faces through mates and vertex lists, and those faces must still
// exist and be marked by then.
void THalfEdgeTIN::Clear() {
    FIDCount = 0;
    FGrid.Clear();
    // Bulk free of this TIN only: its faces are marked, their half-edges
    // taken off the vertices, and no mate outside the set is left dangling.
    for (TFaceLoop* F : FFaces)
        F->FDying = true;
    for (TFaceLoop* F : FFaces) {
        for (int i = 0; i < F->EdgeCount(); ++i) {
            THalfEdge* h = F->Edge(i);
            if (h->FMate && !h->FMate->FLoop->FDying)
                h->FMate->FMate = nullptr;
            if (h->FStart && !h->FStart->FEdgeList.empty()) {
                // All dying half-edges of the vertex go at the first visit, instead of one search
                // per half-edge. What stays belongs to faces outside this TIN.
                auto& l = h->FStart->FEdgeList;
                l.erase(std::remove_if(l.begin(), l.end(), [](THalfEdge* e) { return e->FLoop->FDying; }),
                        l.end());
            }
        }
    }
    // The faces were built by placement new in raw slabs, so their destructors are called by hand
    // and the memory goes with the slabs.
    for (TFaceLoop* F : FFaces)
        F->~TFaceLoop();
    FreeFaces();
}

// Unlike Clear, this leaves the vertices' half-edge lists and any mates outside this TIN as they
// are, pointing at freed faces. It is meant for when the vertices are dropped as well, or their
// lists are reset before anyone reads them.
void THalfEdgeTIN::ClearWithVertices() {
    FIDCount = 0;
    FGrid.Clear();
    // A dying face only frees its extra half-edges: where no face holds
    // any, the slabs go without a look at each face.
    if (TFaceLoop::LoopsWithMore() != 0)
        for (TFaceLoop* F : FFaces) {
            F->FDying = true;
            F->~TFaceLoop();
        }
    FreeFaces();
}

// The face list and the slabs of faces already destroyed.
void THalfEdgeTIN::FreeFaces() {
    FFaces.clear();
    FOtherFaces = 0;
    // These pointers lead into the slabs, so they must not outlive them.
    FFreeFaces.clear();
    FSlabs.clear();
    // Used equal to size reads as a full slab, so the next AllocFace makes a new one.
    FSlabUsed = FSlabSize = 0;
}

std::unique_ptr<THalfEdgeTIN::TFaceSlot[], THalfEdgeTIN::TSlabFree> THalfEdgeTIN::NewSlab(size_t n,
                                                                                          bool AKept) {
    // aligned_alloc wants a size that is a multiple of the alignment, so 100 bytes become 128.
    const size_t bytes = (n * sizeof(TFaceSlot) + 63) / 64 * 64;
    // A large slab is mapped on huge pages populated at once, which is far
    // cheaper than faulting in 4 KiB pages one by one while the faces are
    // built. Released, the block is kept for the next large block; from
    // four huge pages up, whole huge pages waste at most a fifth.
    if (bytes >= (size_t(32) << 20) || (AKept && bytes >= 4 * largeblock::kHuge))
        return std::unique_ptr<TFaceSlot[], TSlabFree>(static_cast<TFaceSlot*>(largeblock::Map(bytes)),
                                                       TSlabFree{bytes, true});
    // Reached by slabs under 32 MiB, unless AKept is set and they span at least four huge pages.
    // The flag in the deleter records which way the block was obtained.
    void* p = std::aligned_alloc(64, bytes);
    if (!p)
        throw std::bad_alloc();
    return std::unique_ptr<TFaceSlot[], TSlabFree>(static_cast<TFaceSlot*>(p), TSlabFree{bytes, false});
}

// Gives back raw memory the way it was taken and runs no face destructors; those must have run
// before.
void THalfEdgeTIN::TSlabFree::operator()(TFaceSlot* p) const {
    if (Mapped) {
        largeblock::Unmap(p, Bytes);
        return;
    }
    std::free(p);
}

// Afterwards n faces can be allocated without another slab, counting freed slots and the rest of
// the current slab. If these do not suffice, a new slab of exactly n slots is started.
void THalfEdgeTIN::ReserveFaces(size_t n) {
    if (FFreeFaces.size() + (FSlabSize - FSlabUsed) >= n)
        return;
    // The rest of the current slab is left unused.
    FSlabSize = n;
    FSlabs.emplace_back(NewSlab(FSlabSize, FKeptFaceStore));
    FSlabUsed = 0;
}

// Takes a freed slot first, then the current slab, then a new slab. The face is only constructed:
// the caller still has to put it into the store and give it corners.
TFaceLoop* THalfEdgeTIN::AllocFace(int AID) {
    void* slot = nullptr;
    if (!FFreeFaces.empty()) {
        slot = FFreeFaces.back();
        FFreeFaces.pop_back();
    } else {
        if (FSlabUsed == FSlabSize) {
            // Slabs grow from 64 faces to 64 Ki faces.
            FSlabSize = FSlabs.empty() ? 64 : std::min<size_t>(FSlabSize * 2, 65536);
            // Sizes run 64, 128, 256 and so on. After a large slab from ReserveFaces the cap
            // applies at once, so a slab of 200000 faces is followed by one of 65536.
            FSlabs.push_back(NewSlab(FSlabSize, FKeptFaceStore));
            FSlabUsed = 0;
        }
        slot = &FSlabs.back()[FSlabUsed++];
    }
    return new (slot) TFaceLoop(FVertexList, AID);
}

// The slot is kept for the next AllocFace and not returned to the system, so a new face can get
// the address of an old one. Pointers to F must be dropped by then.
void THalfEdgeTIN::FreeFace(TFaceLoop* F) {
    F->~TFaceLoop();
    FFreeFaces.push_back(F);
}

void THalfEdgeTIN::ZeroClearAttr(TThreadPool* APool) {
    ForFaceChunks(FFaces.size(), APool, [this](size_t b, size_t e) {
        for (size_t i = b; i < e; ++i) {
            TFaceLoop* F = FFaces[i];
            F->FAttr = 0;
            for (int k = 0; k < F->EdgeCount(); ++k)
                F->Edge(k)->FAttr = 0;
        }
    });
}

// Takes constant time: the face is looked up at its own store index and compared by address, so a
// face of another TIN with the same index is refused.
bool THalfEdgeTIN::Contains(const TFaceLoop* F) const {
    return F && F->FStoreIndex >= 0 && static_cast<size_t>(F->FStoreIndex) < FFaces.size() &&
           FFaces[static_cast<size_t>(F->FStoreIndex)] == F;
}

// Sets up the rule that FFaces[F->FStoreIndex] is F, on which Contains, DeleteTriangle and the
// grid entries rest.
void THalfEdgeTIN::StoreFace(TFaceLoop* F) {
    F->FStoreIndex = static_cast<int>(FFaces.size());
    FFaces.push_back(F);
}

// The neighbours are refreshed as well, because their entries must now name F as a mate. F
// therefore needs its store index, corners and mates before this call.
void THalfEdgeTIN::GridFaceAdded(TFaceLoop* F) {
    FGrid.Add(F);
    for (int k = 0; k < F->EdgeCount(); ++k)
        if (TFaceLoop* G = F->Edge(k)->MateLoop())
            FGrid.Refresh(G);
}

// Renews the grid's copies of the corners for the faces around V. A change of z needs nothing
// more, as the cells depend on x and y alone.
void THalfEdgeTIN::VertexMoved(TVertexItem* V) {
    if (FBeginCalcHeightCount <= 0 || !V)
        return;
    for (THalfEdge* h : V->FEdgeList)
        if (h->FLoop)
            FGrid.Refresh(h->FLoop);
}

// The order matters: the face is stored before the grid sees it, since the entry lies at its store
// index, and the corners come before the grid, which places the face by them.
TFaceLoop* THalfEdgeTIN::NewFace(TVertexItem* a, TVertexItem* b, TVertexItem* c, int AAttr) {
    TFaceLoop* F = AllocFace(FIDCount++);
    StoreFace(F);
    F->SetLoop(a, b, c);
    F->FAttr = AAttr;
    if (FBeginCalcHeightCount > 0)
        GridFaceAdded(F);
    return F;
}

// Returns null for a missing or repeated corner, or when the sides are partly taken. Without
// ForceAdd a face already there is returned as it is, and AAttr is not applied to it.
TFaceLoop* THalfEdgeTIN::AddTriangle(TVertexItem* vv0, TVertexItem* vv1, TVertexItem* vv2, bool ForceAdd,
                                     int AAttr, bool LoopChk) {
    if (!vv0 || !vv1 || !vv2 || vv0 == vv1 || vv1 == vv2 || vv0 == vv2)
        return nullptr;
    // Swapping the first and last corner reverses the direction: 1, 2, 3 becomes 3, 2, 1.
    if (LoopChk && !IsLoopLeft(vv0, vv1, vv2)) {
        std::swap(vv0, vv2);
        Log("右回りを補正");
    }
    if (!ForceAdd) {
        bool err = false;
        TFaceLoop* F = FindTriangle(vv0, vv1, vv2, err, LoopChk);
        if (err)
            return nullptr;
        if (F)
            return F;
    }
    return NewFace(vv0, vv1, vv2, AAttr);
}

// Takes list indices and leaves the search to the index form of FindTriangle, so the vertices'
// Attr must hold their indices.
TFaceLoop* THalfEdgeTIN::AddTriangle(int vv0, int vv1, int vv2, bool ForceAdd, int AAttr, bool LoopChk) {
    if (vv0 == vv1 || vv1 == vv2 || vv0 == vv2)
        return nullptr;
    TVertexItem* a = FVertexList->GetVertexRec(vv0);
    TVertexItem* b = FVertexList->GetVertexRec(vv1);
    TVertexItem* c = FVertexList->GetVertexRec(vv2);
    if (LoopChk && !IsLoopLeft(a, b, c)) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "右回りを補正:(%d,  %d,  %d)→(%d,  %d,  %d)", vv0, vv1, vv2, vv2, vv1,
                      vv0);
        Log(buf);
        std::swap(vv0, vv2);
        std::swap(a, c);
    }
    bool err = false;
    // Here ForceAdd still looks for the face and returns it if found; it only overrides the
    // refusal over partly taken sides. The overload for vertex pointers skips the search
    // altogether.
    if (ForceAdd) {
        TFaceLoop* F = FindTriangle(vv0, vv1, vv2, err, false);
        if (F)
            return F;
    } else {
        TFaceLoop* F = FindTriangle(vv0, vv1, vv2, err, LoopChk);
        if (err) {
            Log("THalfEdgeTIN.AddTriangle：複数経路ある(非多様体)");
            char buf[96];
            std::snprintf(buf, sizeof buf, "VV= %d, %d, %d", vv0, vv1, vv2);
            Log(buf);
            return nullptr;
        }
        if (F)
            return F;
    }
    return NewFace(a, b, c, AAttr);
}

// Looks for half-edges running along the three sides in the given direction. No side present means
// no face and no error; exactly one on every side gives the face; anything else sets Err. If only
// vv0 to vv1 is taken, the counts are 1, 0, 0 and Err is set.
TFaceLoop* THalfEdgeTIN::FindTriangle(TVertexItem* vv0, TVertexItem* vv1, TVertexItem* vv2, bool& Err,
                                      bool LoopChk) {
    Err = false;
    if (LoopChk && !IsLoopLeft(vv0, vv1, vv2))
        std::swap(vv0, vv2);
    auto list = [](TVertexItem* a, TVertexItem* b) {
        std::vector<THalfEdge*> r;
        for (THalfEdge* h : a->FEdgeList)
            if (h->FNext && h->FNext->FStart == b)
                r.push_back(h);
        return r;
    };
    const auto l0 = list(vv0, vv1), l1 = list(vv1, vv2), l2 = list(vv2, vv0);
    if (l0.empty() && l1.empty() && l2.empty())
        return nullptr;
    if (l0.size() == 1 && l1.size() == 1 && l2.size() == 1)
        return l0[0]->FLoop;
    Err = true;
    return nullptr;
}

// Recognises end vertices by their Attr, which must hold the list index. More than one half-edge
// on a side still counts as found here, unlike in the pointer form.
TFaceLoop* THalfEdgeTIN::FindTriangle(int vv0, int vv1, int vv2, bool& Err, bool LoopChk) {
    Err = false;
    TVertexItem* a = FVertexList->GetVertexRec(vv0);
    TVertexItem* b = FVertexList->GetVertexRec(vv1);
    TVertexItem* c = FVertexList->GetVertexRec(vv2);
    if (LoopChk && !IsLoopLeft(a, b, c)) {
        std::swap(a, c);
        std::swap(vv0, vv2);
    }
    auto count = [](TVertexItem* s, int endAttr, THalfEdge** first) {
        int n = 0;
        for (THalfEdge* h : s->FEdgeList)
            if (h->FNext && h->FNext->FStart && h->FNext->FStart->Attr == endAttr) {
                if (n == 0 && first)
                    *first = h;
                ++n;
            }
        return n;
    };
    THalfEdge* first = nullptr;
    const int n0 = count(a, vv1, &first), n1 = count(b, vv2, nullptr), n2 = count(c, vv0, nullptr);
    if (n0 == 0 && n1 == 0 && n2 == 0)
        return nullptr;
    if (n0 > 0 && n1 > 0 && n2 > 0)
        return first->FLoop;
    Err = true;
    return nullptr;
}

// Removes a face in constant time apart from the grid. A pointer that is not in this store raises
// an error before anything is changed.
void THalfEdgeTIN::DeleteTriangle(TFaceLoop* ALoop) {
    if (!ALoop)
        return;
    if (!Contains(ALoop)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "Not Find %p in the tree.", static_cast<void*>(ALoop));
        throw EKelError(buf);
    }
    const bool batch = FBeginCalcHeightCount > 0;
    TFaceLoop* around[3] = {nullptr, nullptr, nullptr};
    if (batch) {
        // Has to happen while the face still has its corners, mates and store index; the
        // neighbours are noted for the same reason.
        FGrid.Delete(ALoop);
        for (int k = 0; k < ALoop->EdgeCount() && k < 3; ++k)
            around[k] = ALoop->Edge(k)->MateLoop();
    }
    // FOtherFaces counts the faces without exactly three corners, so it must drop along with such
    // a face.
    if (ALoop->EdgeCount() != 3)
        --FOtherFaces;
    const size_t i = static_cast<size_t>(ALoop->FStoreIndex);
    // The last face fills the gap, so the store order is not kept across deletions. If the deleted
    // face is itself the last, the moves are harmless and its index is set to -1 afterwards.
    TFaceLoop* moved = FFaces.back();
    FFaces[i] = moved;
    moved->FStoreIndex = static_cast<int>(i);
    FFaces.pop_back();
    ALoop->FStoreIndex = -1;
    // From here on ALoop may be compared as an address but not read.
    FreeFace(ALoop);
    if (batch) {
        // The moved face and its neighbours see its new store index; the
        // deleted face's neighbours lose their mate.
        if (moved != ALoop)
            GridFaceAdded(moved);
        for (TFaceLoop* G : around)
            if (G)
                FGrid.Refresh(G);
    }
}

// Half-edge links whose length does not match the corners are ignored, and the mates are then
// found through the vertices instead.
void THalfEdgeTIN::AddSweepTriangles(const std::vector<int>& ATri, const std::vector<int>* AHalf) {
    AddSweepTriangles(ATri.data(), AHalf && AHalf->size() == ATri.size() ? AHalf->data() : nullptr,
                      ATri.size() / 3);
}

// Appends ANt triangles, three corner indices each, all within the vertex list because they are
// used unchecked. AHalf[3t + j] is the half-edge across side j of triangle t, or -1; half-edge h
// is side h % 3 of triangle h / 3. New faces are stored in ascending order of their smallest
// corner.
void THalfEdgeTIN::AddSweepTriangles(const int* ATri, const int* AHalf, size_t ANt) {
    const size_t nt = ANt;
    auto& items = FVertexList->Items();
    const size_t nv = items.size();
    if (nt == 0) {
        for (size_t i = 0; i < nv; ++i)
            if (items[i]->FEdgeList.empty())
                items[i]->Attr = static_cast<int>(i);
        return;
    }
    const bool linked = AHalf != nullptr;
    // The number of half-edges each vertex receives, and whether the
    // triangles already come in ascending order of their smallest corner
    // (the triangulation hands them over so).
    std::vector<int> deg(nv + 1, 0);
    bool inOrder = true;
    int prevMin = 0;
    for (size_t t = 0; t < nt; ++t) {
        const int a = ATri[3 * t], b = ATri[3 * t + 1], c = ATri[3 * t + 2];
        const int m = std::min({a, b, c});
        // Equal smallest corners still count as ordered, matching the stable sort used otherwise.
        inOrder = inOrder && m >= prevMin;
        prevMin = m;
        ++deg[static_cast<size_t>(a)];
        ++deg[static_cast<size_t>(b)];
        ++deg[static_cast<size_t>(c)];
    }
    const int* sorted = ATri;
    const int* mate = AHalf;
    // Otherwise a stable counting sort by the smallest corner, with the
    // opposite half-edges renumbered into the new order.
    std::unique_ptr<int[]> sortedOwn, mateOwn;
    if (!inOrder) {
        // After summing up, start[v] is the first place for triangles whose smallest corner is v.
        // Smallest corners 2, 0, 2 send the three triangles to places 1, 0 and 2.
        std::vector<int> start(nv + 1, 0);
        for (size_t t = 0; t < nt; ++t)
            ++start[static_cast<size_t>(std::min({ATri[3 * t], ATri[3 * t + 1], ATri[3 * t + 2]})) + 1];
        for (size_t i = 0; i < nv; ++i)
            start[i + 1] += start[i];
        // Every slot of these is written before it is read: left unfilled.
        sortedOwn.reset(new int[3 * nt]);
        std::unique_ptr<int[]> newPos(new int[linked ? nt : 0]);
        for (size_t t = 0; t < nt; ++t) {
            const int a = ATri[3 * t], b = ATri[3 * t + 1], c = ATri[3 * t + 2];
            const int k = start[static_cast<size_t>(std::min({a, b, c}))]++;
            if (linked)
                newPos[t] = k;
            const size_t o = 3 * static_cast<size_t>(k);
            sortedOwn[o] = a;
            sortedOwn[o + 1] = b;
            sortedOwn[o + 2] = c;
        }
        if (linked) {
            mateOwn.reset(new int[3 * nt]);
            for (size_t t = 0; t < nt; ++t)
                for (size_t j = 0; j < 3; ++j) {
                    // The triangle part of the link is renumbered and the side kept: half-edge 7
                    // is side 1 of triangle 2, and if that triangle goes to place 5 it becomes 16.
                    const int o = AHalf[3 * t + j];
                    mateOwn[3 * static_cast<size_t>(newPos[t]) + j] =
                        o < 0 ? -1 : 3 * newPos[static_cast<size_t>(o) / 3] + o % 3;
                }
            mate = mateOwn.get();
        }
        sorted = sortedOwn.get();
    }
    const size_t first = FFaces.size();
    FFaces.reserve(first + nt);
    ReserveFaces(nt);
    if (!linked) {
        // Faces that find their mates through the vertices' lists, one by
        // one.
        for (size_t t = 0; t < nt; ++t) {
            TVertexItem* v[3];
            for (size_t j = 0; j < 3; ++j) {
                const size_t i = static_cast<size_t>(sorted[3 * t + j]);
                v[j] = items[i];
                v[j]->Attr = static_cast<int>(i);
            }
            TFaceLoop* F = AllocFace(FIDCount++);
            StoreFace(F);
            // The last two corners are swapped because faces are stored the other way round than
            // the sweep gives them.
            F->SetLoop(v[0], v[2], v[1]);
            if (FBeginCalcHeightCount > 0)
                GridFaceAdded(F);
        }
        for (size_t i = 0; i < nv; ++i)
            if (deg[i] == 0 && items[i]->FEdgeList.empty())
                items[i]->Attr = static_cast<int>(i);
        return;
    }
    // The faces in one run of slots, so that a face is found from its
    // place without the store (a surface built on a fresh TIN always is).
    TFaceLoop* base = nullptr;
    // With freed slots around, AllocFace would hand those out first and the faces would not lie in
    // a row, so base stays null then.
    if (FFreeFaces.empty() && FSlabSize - FSlabUsed >= nt) {
        base = reinterpret_cast<TFaceLoop*>(&FSlabs.back()[FSlabUsed]);
        // The whole run is claimed at once, before any face is built in it. Stepping base by faces
        // only meets the slots while a TFaceSlot is as large as a TFaceLoop.
        FSlabUsed += nt;
    }
    auto faceAt = [&](size_t k) -> TFaceLoop* { return base ? base + k : FFaces[first + k]; };
    // Each vertex's half-edges in face order, the order in which they join
    // the vertex's list.
    std::unique_ptr<int[]> at(new int[nv + 1]);
    {
        int sum = 0;
        // Running sums give each vertex its stretch of the edges array: degrees 2, 0, 3 start at
        // 0, 2, 2 and end at 5.
        for (size_t i = 0; i < nv; ++i) {
            at[i] = sum;
            sum += deg[i];
        }
        at[nv] = sum;
    }
    largeblock::TBlockArray<THalfEdge*> edges(3 * nt);
    // The faces first, walking the triangles in order: their corners are
    // only pointers here, so that no vertex record is read while the face
    // records stream out. In one run of slots with no location grid to keep
    // up, a face's mates are all known by place: each face is written whole
    // and no earlier one is touched again.
    const bool ahead = base && FBeginCalcHeightCount <= 0;
    for (size_t t = 0; t < nt; ++t) {
        const size_t i0 = static_cast<size_t>(sorted[3 * t]), i1 = static_cast<size_t>(sorted[3 * t + 1]),
                     i2 = static_cast<size_t>(sorted[3 * t + 2]);
        // Counter-clockwise in the mathematical plane is stored reversed:
        // sweep side j (corner j to j + 1) is stored side 2 - j.
        TFaceLoop* F;
        if (base) {
            F = new (base + t) TFaceLoop(FVertexList, FIDCount++, items[i0], items[i2], items[i1]);
        } else {
            F = AllocFace(FIDCount++);
            F->SetTriangleBare(items[i0], items[i2], items[i1]);
        }
        F->FStoreIndex = static_cast<int>(FFaces.size());
        FFaces.push_back(F);
        // The stored corners are i0, i2, i1, so sides 0, 1 and 2 start at them in that order. Each
        // at value moves on and ends up just past its vertex's stretch.
        edges[static_cast<size_t>(at[i0]++)] = F->TriEdge(0);
        edges[static_cast<size_t>(at[i2]++)] = F->TriEdge(1);
        edges[static_cast<size_t>(at[i1]++)] = F->TriEdge(2);
        if (ahead) {
            // Mates in later faces too: only their half-edges' places are
            // taken here (no record read).
            for (size_t j = 0; j < 3; ++j) {
                const int m = mate[3 * t + j];
                // Link 7 is side 1 of triangle 2, which is stored side 1. For -1 the place
                // computed here is meaningless, but the conditional below then never uses it.
                const size_t q = static_cast<size_t>(static_cast<unsigned>(m) / 3);
                const int side =
                    2 - static_cast<int>(static_cast<unsigned>(m) - 3 * static_cast<unsigned>(q));
                F->TriEdge(static_cast<int>(2 - j))->FMate = m < 0 ? nullptr : base[q].TriEdge(side);
            }
            continue;
        }
        const unsigned below = 3 * static_cast<unsigned>(t);
        for (size_t j = 0; j < 3; ++j) {
            // Only mates in faces made before: -1 is far above them.
            const unsigned m = static_cast<unsigned>(mate[3 * t + j]);
            if (m >= below)
                continue;
            // The later face of a pair sets the link in both directions, so each pair is joined
            // once, when both faces exist.
            THalfEdge* h = F->TriEdge(static_cast<int>(2 - j));
            THalfEdge* g = faceAt(m / 3)->TriEdge(static_cast<int>(2 - m % 3));
            h->FMate = g;
            g->FMate = h;
        }
        // Comes after the mates are linked, so that the entries of this face and its earlier
        // neighbours show each other.
        if (FBeginCalcHeightCount > 0)
            GridFaceAdded(F);
    }
    // Then every vertex once, in order: its index as Attr and its new
    // half-edges in one go (corners, and vertices in no face at all).
    constexpr size_t kAhead = 8; // vertex records fetched ahead
    for (size_t i = 0; i < nv; ++i) {
        if (i + kAhead < nv) {
            // Both the first and the last byte are fetched, since a record may spread over more
            // than one cache line.
            const char* p = reinterpret_cast<const char*>(items[i + kAhead]);
            __builtin_prefetch(p, 1);
            __builtin_prefetch(p + sizeof(TVertexItem) - 1, 1);
        }
        TVertexItem* v = items[i];
        const int n = deg[i];
        // A vertex that gets nothing new but already has half-edges from other faces keeps its
        // Attr.
        if (n == 0) {
            if (v->FEdgeList.empty())
                v->Attr = static_cast<int>(i);
            continue;
        }
        v->Attr = static_cast<int>(i);
        // at[i] now stands at the end of the stretch, so the vertex's half-edges begin n places
        // before it.
        v->FEdgeList.append(&edges[static_cast<size_t>(at[i] - n)], static_cast<size_t>(n));
    }
}

TVertexItem* THalfEdgeTIN::NewVertex(double x, double y, double z) {
    const int n = FVertexList->Count();
    return FVertexList->Add(x, y, z, true, n);
}

// Stops at the first open side, so a face with two of them is still listed once.
std::vector<TFaceLoop*> THalfEdgeTIN::CollectBorderFaces() const {
    std::vector<TFaceLoop*> r;
    for (TFaceLoop* F : FFaces)
        for (int i = 0; i < F->EdgeCount(); ++i)
            if (!F->Edge(i)->FMate) {
                r.push_back(F);
                break;
            }
    return r;
}

// Lists open half-edges in store order, not along the border; a face with two open sides gives two
// entries.
std::vector<THalfEdge*> THalfEdgeTIN::CollectBorderEdges() const {
    std::vector<THalfEdge*> r;
    for (TFaceLoop* F : FFaces)
        for (int i = 0; i < F->EdgeCount(); ++i)
            if (!F->Edge(i)->FMate)
                r.push_back(F->Edge(i));
    return r;
}

// ---------------------------------------------------------------------------
// Heights

void THalfEdgeTIN::BeginCalcHeight(TThreadPool* APool) {
    // Only the outermost call builds the grid and clears the attributes; nested calls just raise
    // the count and need their own EndCalcHeight.
    if (FBeginCalcHeightCount == 0) {
        UpdateLoopGrid(APool);
        ZeroClearAttr(APool);
        FTempCounter = 0;
    }
    ++FBeginCalcHeightCount;
}

// Like BeginCalcHeight, but the attributes of faces and half-edges and FTempCounter are left
// alone, for callers that still need them.
void THalfEdgeTIN::BeginHeightQueries(TThreadPool* APool) {
    if (FBeginCalcHeightCount == 0)
        UpdateLoopGrid(APool);
    ++FBeginCalcHeightCount;
}

// Only the last matching call drops the grid. A surplus call is brought back to a count of zero.
void THalfEdgeTIN::EndCalcHeight() {
    --FBeginCalcHeightCount;
    if (FBeginCalcHeightCount <= 0) {
        FBeginCalcHeightCount = 0;
        FGrid.Clear();
    }
}

void THalfEdgeTIN::UpdateLoopGrid(TThreadPool* APool) {
    FGrid.Clear();
    if (FVertexList->Count() == 0)
        return;
    // The extent, per run of vertices and then over the runs (minimum and
    // maximum do not depend on the order; a NaN never replaces a value).
    const auto& vs = FVertexList->Items();
    const size_t runs = (vs.size() + kFaceChunk - 1) / kFaceChunk;
    // The infinities are neutral for minimum and maximum, so runs that no call fills, as happens
    // without a pool, do not disturb the result.
    std::vector<std::array<double, 4>> ext(runs, {INFINITY, INFINITY, -INFINITY, -INFINITY});
    ForFaceChunks(vs.size(), APool, [&](size_t b, size_t e) {
        std::array<double, 4>& r = ext[b / kFaceChunk];
        for (size_t i = b; i < e; ++i) {
            const dVertex& v = vs[i]->Vertex;
            r[0] = std::min(r[0], v.x);
            r[1] = std::min(r[1], v.y);
            r[2] = std::max(r[2], v.x);
            r[3] = std::max(r[3], v.y);
        }
    });
    double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
    for (const auto& r : ext) {
        x1 = std::min(x1, r[0]);
        y1 = std::min(y1, r[1]);
        x2 = std::max(x2, r[2]);
        y2 = std::max(y2, r[3]);
    }
    // Rounding outward to whole numbers keeps the outermost vertices inside the grid: x from 3.2
    // to 17.9 gives 3 to 18, split into 100 columns of 0.15.
    FGrid.Init(std::floor(x1), std::floor(y1), std::ceil(x2), std::ceil(y2), 100);
    if (!APool)
        FGrid.Reserve(FFaces.size());
    FGrid.AddAll(FFaces, APool);
}

// Finds the face under a point, first by a short walk from face to face, then by looking through
// the point's cell. It needs the location grid and returns null without one. ATri is filled only
// on a hit.
TFaceLoop* THalfEdgeTIN::PointToTriangle(double x, double y, TFLTrianglePoint* ATri) {
    TFaceLoopSquare* sq = FGrid.GetSquare(x, y);
    if (!sq || sq->FList.empty())
        return nullptr;
    TFLTrianglePoint T;
    // A walk over the grid's copies of the triangles, from a face near the
    // point, crossing the side the point lies beyond.
    int idx = FGrid.Hint(x, y);
    // No face has its centre in this sub-cell, so the walk starts from any face of the cell.
    if (idx < 0)
        idx = sq->FList.front()->FStoreIndex;
    // Rounding or irregular faces could send the walk in circles, so its length is bounded: a cell
    // of 10 faces allows 84 steps. The scan of the cell then decides.
    const size_t limit = sq->FList.size() * 2 + 64;
    for (size_t step = 0; step < limit; ++step) {
        // An entry that is missing or has been forgotten ends the walk without a verdict.
        const TFaceLoopGrid::TTriEntry* e = FGrid.Entry(idx);
        if (!e || !e->face)
            break;
        int out = -1;
        for (int k = 0; k < 3 && out < 0; ++k) {
            const int k1 = k == 2 ? 0 : k + 1;
            // Stored faces turn clockwise in the mathematical plane: a point
            // strictly left of a side lies beyond it.
            if (Orient2D(e->x[k], e->y[k], e->x[k1], e->y[k1], x, y) > 0)
                out = k;
        }
        if (out < 0) {
            for (int k = 0; k < 3; ++k) {
                T[k].Pnt = {e->x[k], e->y[k], e->z[k]};
                T[k].Edge = e->face->TriEdge(k);
            }
            // The face is confirmed by the same test the scan uses. If it fails, the walk gives up
            // and the scan takes over.
            if (PointInTriangle(x, y, T)) {
                if (ATri)
                    std::copy(std::begin(T), std::end(T), *ATri);
                return e->face;
            }
            break;
        }
        idx = e->mate[out];
    }
    // Reads the faces themselves and not the grid's copies. The rectangle test is the cheap one
    // and goes before the exact side tests.
    for (TFaceLoop* G : sq->FList) {
        if (!G->GetTri(T))
            continue;
        if (!G->RectX().PtInRect(x, y))
            continue;
        if (PointInTriangle(x, y, T)) {
            if (ATri)
                std::copy(std::begin(T), std::end(T), *ATri);
            return G;
        }
    }
    return nullptr;
}

// The outputs are reset first, so a miss leaves the height as NaN and the corners at their
// defaults, not at an earlier result.
bool THalfEdgeTIN::CalcHeight(const TPointX& APnt, TFLTrianglePoint& ATri, double& AHeight) {
    for (auto& c : ATri)
        c = TFLTrianglePointRec();
    AHeight = NAN;
    if (!PointToTriangle(APnt.dX, APnt.dY, &ATri))
        return false;
    AHeight = PlaneHeight(ATri[0].Pnt, ATri[1].Pnt, ATri[2].Pnt, APnt.dX, APnt.dY);
    return true;
}

bool THalfEdgeTIN::CalcHeight(const TPointX& APnt, double& AHeight) {
    TFLTrianglePoint T;
    return CalcHeight(APnt, T, AHeight);
}

// ---------------------------------------------------------------------------
// Point insertion

void THalfEdgeTIN::InsertPoint(TVertexItem* V, bool& ModifiedOuterEdge) {
    // Searches through the location grid, so it belongs between the Begin and End calls. If no
    // face lies under the vertex nothing happens, and ModifiedOuterEdge keeps the value the caller
    // gave it.
    if (!V)
        return;
    TFaceLoop* F = PointToTriangle(V->Vertex.x, V->Vertex.y);
    if (F)
        InsertPoint(F, V, ModifiedOuterEdge);
}

void THalfEdgeTIN::InsertPoint(TFaceLoop* ALoop, TVertexItem* V, bool& ModifiedOuterEdge) {
    // A vertex that already has half-edges is part of the mesh and must not be inserted again.
    if (!ALoop || !V || !V->FEdgeList.empty())
        return;
    TDelayVertexItemList list;
    list.AddDelayItem(ALoop, V);
    InsertPoint_Tri(list, ModifiedOuterEdge);
}

// While set, InsertPoint_Tri leaves a vertex near a side where it is instead of moving it onto the
// side; the side is split all the same.
bool MeshDebugSwitch = false;

// Hands out a copy, so the item's own list can change while the caller works through this one.
void TDelayVertexItem::GetLoopList(std::vector<TFaceLoop*>& AList) const {
    AList.clear();
    for (const TDelayLoopItem& l : FLoop)
        AList.push_back(l.Loop());
}

// Swaps one face for those that took its place; an ID not in the item changes nothing. It returns
// straight after, because both the removal and AddLoop alter the list being searched.
void TDelayVertexItem::ReplaceRefLoop(int ACurLoopID, const std::vector<TFaceLoop*>& ANewLoop) {
    for (size_t i = 0; i < FLoop.size(); ++i)
        if (FLoop[i].ID() == ACurLoopID) {
            FLoop.erase(FLoop.begin() + static_cast<std::ptrdiff_t>(i));
            for (TFaceLoop* F : ANewLoop)
                if (F)
                    AddLoop(F);
            return;
        }
}

// A face ID leads to exactly one item. emplace leaves an existing entry alone, so the clash is
// raised as an error instead of silently moving the face to another item.
void TDelayVertexItemList::Record(int AID, TDelayVertexItem* AItem) {
    if (!FUsedLoop.emplace(AID, AItem).second)
        throw EKelError("TDelayVertexItemList: face ID recorded twice");
}

void TDelayVertexItemList::AddDelayItem(TFaceLoop* ALoop, TVertexItem* AVertexItem) {
    if (!ALoop)
        return;
    auto it = FUsedLoop.find(ALoop->FID);
    TDelayVertexItem* item;
    if (it == FUsedLoop.end()) {
        // The items are held by pointer, so the raw pointers in FUsedLoop stay good when FList
        // grows.
        item = FList.emplace_back(std::make_unique<TDelayVertexItem>()).get();
        item->AddLoop(ALoop);
        Record(ALoop->FID, item);
    } else {
        item = it->second;
    }
    item->AddVertexIdx(AVertexItem);
}

// Puts several faces into one item and returns it for the caller to add vertices. The faces must
// not be null, and none may be recorded already.
TDelayVertexItem& TDelayVertexItemList::AddDelayGroup(const std::vector<TFaceLoop*>& ALoops) {
    TDelayVertexItem* item = FList.emplace_back(std::make_unique<TDelayVertexItem>()).get();
    for (TFaceLoop* F : ALoops) {
        item->AddLoop(F);
        Record(F->FID, item);
    }
    return *item;
}

// Tells an item still waiting that one of its faces was split. An item already started is disabled
// and skipped, as it works on its own candidate list by then.
void TDelayVertexItemList::ReplaceRefLoop(int ACurLoopID, const std::vector<TFaceLoop*>& ANewLoop) {
    if (ACurLoopID < 0)
        return;
    auto it = FUsedLoop.find(ACurLoopID);
    if (it == FUsedLoop.end() || !it->second->Enabled())
        return;
    TDelayVertexItem* item = it->second;
    for (TFaceLoop* F : ANewLoop)
        if (F)
            Record(F->FID, item);
    item->ReplaceRefLoop(ACurLoopID, ANewLoop);
}

void TDelayVertexItemList::AllEnabled() {
    for (auto& i : FList)
        i->SetEnabled(true);
}

void TDelayVertexItemList::Clear() {
    FList.clear();
    FUsedLoop.clear();
}

namespace {
// The side of T within 1e-4 of p (X and Y offsets separately), nearest
// first; -1 when none. Foot receives the foot of the perpendicular.
int SideOf(const TFLTrianglePoint& T, double x, double y, double& fx, double& fy) {
    int best = -1;
    double bestD = INFINITY;
    for (int k = 0; k < 3; ++k) {
        const dVertex& a = T[k].Pnt;
        const dVertex& b = T[(k + 1) % 3].Pnt;
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double l2 = dx * dx + dy * dy;
        // A side without length has no foot to compute and would divide by zero.
        if (l2 <= 0)
            continue;
        const double t = ((x - a.x) * dx + (y - a.y) * dy) / l2;
        if (t < 0 || t > 1)
            continue;
        const double px = a.x + dx * t, py = a.y + dy * t;
        const double ox = x - px, oy = y - py;
        // For the side from (0,0) to (10,0) and the point (4,0.00005), t is 0.4, the foot is (4,0)
        // and the offsets are 0 and 0.00005, so the side matches. The outputs fx and fy are
        // written only on a match.
        if (std::fabs(ox) < 1e-4 && std::fabs(oy) < 1e-4 && ox * ox + oy * oy < bestD) {
            bestD = ox * ox + oy * oy;
            best = k;
            fx = px;
            fy = py;
        }
    }
    return best;
}

// Tests that a and b lie on opposite sides of the line from v to c, so that cutting a-b at v gives
// two triangles with area. For a = (0,0), b = (10,0), c = (5,5), v = (4,0) passes, while v on a
// gives a zero and fails.
bool StrictlyApart(const dVertex& a, const dVertex& b, const dVertex& v, const dVertex& c) {
    const double s1 = Orient2D(v.x, v.y, c.x, c.y, a.x, a.y);
    const double s2 = Orient2D(v.x, v.y, c.x, c.y, b.x, b.y);
    return (s1 > 0 && s2 < 0) || (s1 < 0 && s2 > 0);
}
} // namespace

// Takes the items in turn and inserts their vertices one by one. cand holds the faces that now
// cover the item's area: each insertion removes the faces it splits and adds the new ones, so
// later vertices search the current mesh.
void THalfEdgeTIN::InsertPoint_Tri(TDelayVertexItemList& AList, bool& ModifiedOuterEdge) {
    ModifiedOuterEdge = false;
    AList.AllEnabled();
    std::vector<TFaceLoop*> cand;
    TFLTrianglePoint T;
    for (int it = 0; it < AList.Count(); ++it) {
        TDelayVertexItem& item = AList.GetItems(it);
        // From here cand is the current list for this item, and ReplaceRefLoop passes the item
        // over.
        item.SetEnabled(false);
        item.GetLoopList(cand);
        TVertexList& verts = item.InsVertexList();
        for (int vi = 0; vi < verts.Count(); ++vi) {
            TVertexItem* v = verts[vi];
            if (!v || !v->FEdgeList.empty())
                continue;
            const double x = v->Vertex.x, y = v->Vertex.y;
            TFaceLoop* F = nullptr;
            double fx = 0, fy = 0;
            int side = -1;
            // Leaves the loop at the first hit, so T still holds the corners and edges of F for
            // the steps below.
            for (TFaceLoop* G : cand)
                if (G && G->GetTri(T) && G->RectX().PtInRect(x, y) && PointInTriangle(x, y, T)) {
                    F = G;
                    side = SideOf(T, x, y, fx, fy);
                    break;
                }
            // Second chance for a vertex just outside every candidate, for instance through
            // rounding: within 1e-4 of a side it is still taken and put on that side.
            if (!F)
                for (TFaceLoop* G : cand)
                    if (G && G->GetTri(T) && (side = SideOf(T, x, y, fx, fy)) >= 0) {
                        F = G;
                        break;
                    }
            if (!F)
                continue;
            if (side >= 0) {
                // Moving the vertex to the foot of the perpendicular keeps the split side
                // straight. The old position is saved in case the split is given up below.
                const dVertex keep = v->Vertex;
                if (!MeshDebugSwitch) {
                    v->Vertex.x = fx;
                    v->Vertex.y = fy;
                }
                THalfEdge* e = T[side].Edge;
                const dVertex& A = e->FStart->Vertex;
                const dVertex& B = e->FNext->FStart->Vertex;
                const dVertex& C = e->FNext->FNext->FStart->Vertex;
                bool ok = StrictlyApart(A, B, v->Vertex, C);
                if (ok && e->FMate)
                    ok = StrictlyApart(A, B, v->Vertex, e->FMate->FNext->FNext->FStart->Vertex);
                // Splitting the side would give a flat or flipped triangle, so the vertex returns
                // to its own place and the face is split into three instead.
                if (!ok) {
                    side = -1;
                    v->Vertex = keep;
                }
            }
            // Places are set to null and swept out at the end. This must precede new faces, which
            // can reuse the slot of a deleted one and so have the same address.
            auto drop = [&cand](TFaceLoop* G) {
                for (auto& c : cand)
                    if (c == G)
                        c = nullptr;
            };
            std::vector<TFaceLoop*> made, mateMade;
            if (side >= 0) {
                THalfEdge* e = T[side].Edge;
                // The vertices are fetched now, since the half-edges that lead to them go with the
                // faces.
                TVertexItem* A = e->FStart;
                TVertexItem* B = e->FNext->FStart;
                TVertexItem* C = e->FNext->FNext->FStart;
                THalfEdge* m = e->FMate;
                TVertexItem* D = m ? m->FNext->FNext->FStart : nullptr;
                int mateID = -1;
                bool mateWasCand = false;
                if (m) {
                    // Both must be read before the mate is dropped and deleted: its ID for the
                    // waiting items, and whether this item was using it.
                    mateID = m->FLoop->FID;
                    mateWasCand = std::find(cand.begin(), cand.end(), m->FLoop) != cand.end();
                    drop(m->FLoop);
                    DeleteTriangle(m->FLoop);
                } else {
                    // No face across the side, so the vertex becomes a new point of the outer
                    // border.
                    ModifiedOuterEdge = true;
                }
                drop(F);
                // The old faces must be gone before AddTriangle runs. Otherwise FindTriangle would
                // meet their half-edges on the outer sides, report them as taken, and no new face
                // would be made.
                DeleteTriangle(F);
                made.push_back(AddTriangle(v, B, C, false, 0, true));
                made.push_back(AddTriangle(v, C, A, false, 0, true));
                if (m) {
                    mateMade.push_back(AddTriangle(v, A, D, false, 0, true));
                    mateMade.push_back(AddTriangle(v, D, B, false, 0, true));
                    mateMade.erase(std::remove(mateMade.begin(), mateMade.end(), nullptr), mateMade.end());
                    AList.ReplaceRefLoop(mateID, mateMade);
                    // The mate belonged to no face list of this item, so its two halves are not
                    // candidates here either; a waiting item that held it was told above.
                    if (!mateWasCand)
                        mateMade.clear();
                }
            } else {
                // A vertex inside the face gives three triangles, one on each side of the old
                // face.
                TVertexItem* c0 = T[0].Edge->FStart;
                TVertexItem* c1 = T[1].Edge->FStart;
                TVertexItem* c2 = T[2].Edge->FStart;
                drop(F);
                DeleteTriangle(F);
                made.push_back(AddTriangle(v, c0, c1, false, 0, true));
                made.push_back(AddTriangle(v, c1, c2, false, 0, true));
                made.push_back(AddTriangle(v, c2, c0, false, 0, true));
            }
            for (TFaceLoop* G : made)
                if (G)
                    cand.push_back(G);
            for (TFaceLoop* G : mateMade)
                cand.push_back(G);
            cand.erase(std::remove(cand.begin(), cand.end(), nullptr), cand.end());
        }
    }
}

// ---------------------------------------------------------------------------
// Stream

void THalfEdgeTIN::SaveToStream(TStream& S, bool ACompact) {
    // Writes list indices into the vertices' Attr, which the corner loops below read. Whatever
    // Attr held before is lost.
    FVertexList->SetAttr_ListIndex();
    TChunkWriter w(S);
    if (ACompact && TriangleCount() == FFaces.size()) {
        // Three corners a face; the IDs after them only where some face's
        // ID is not its place (as a sweep's faces all have).
        w.Put(static_cast<int32_t>(-1));
        // The -1 put before this count marks the compact form, as a face count cannot be negative.
        w.Put(static_cast<int32_t>(FFaces.size()));
        bool placed = true;
        int32_t at = 0;
        ForEachFaceAhead(FFaces, [&](const TFaceLoop* F) {
            // A face reshaped past the count would be cut short.
            if (F->EdgeCount() != 3)
                throw EKelError("THalfEdgeTIN: triangle count out of step");
            uint8_t* p = w.Room(12);
            for (int i = 0; i < 3; ++i) {
                const int32_t k = F->Edge(i)->FStart->Attr;
                std::memcpy(p + 4 * i, &k, 4);
            }
            // IDs 0, 1, 2 need no list, while 0, 2, 1 do. After the first mismatch at stops
            // counting, which no longer matters.
            placed = placed && F->FID == at++;
            return true;
        });
        w.Put(static_cast<int32_t>(placed ? 0 : 1));
        if (!placed)
            for (const TFaceLoop* F : FFaces)
                w.Put(static_cast<int32_t>(F->FID));
        // Saved so that faces added after loading go on with unused IDs.
        w.Put(static_cast<int32_t>(FIDCount));
        w.Flush();
        return;
    }
    // Each face is a block of ID, corner count and corners: its length is
    // known beforehand.
    w.Put(static_cast<int32_t>(FFaces.size()));
    ForEachFaceAhead(FFaces, [&](const TFaceLoop* F) {
        const int c = F->EdgeCount();
        uint8_t* p = w.Room(12 + 4 * size_t(c));
        // The length counts what follows it, so a triangle has 20 here and takes up 24 bytes.
        const uint32_t len = 8 + 4 * uint32_t(c);
        const int32_t id = F->FID, n = c;
        std::memcpy(p, &len, 4);
        std::memcpy(p + 4, &id, 4);
        std::memcpy(p + 8, &n, 4);
        for (int i = 0; i < c; ++i) {
            const int32_t k = F->Edge(i)->FStart->Attr;
            std::memcpy(p + 12 + 4 * i, &k, 4);
        }
        return true;
    });
    w.Put(static_cast<int32_t>(FIDCount));
    w.Flush();
}

// Reads and checks the whole record into plain arrays before the present faces are touched, so bad
// input raises an error and leaves the surface as it was. The vertex list must already be loaded,
// because corners are checked against its count.
void THalfEdgeTIN::LoadFromStream(TStream& S, bool ACompact) {
    TChunkReader r(S);
    int32_t n = r.Get<int32_t>();
    const bool compact = ACompact && n == -1;
    if (compact)
        n = r.Get<int32_t>();
    // Every face takes at least 12 bytes in the compact form and 4 in the other, so a damaged
    // count is caught before arrays are sized by it. The product is formed in 64 bits so that it
    // cannot overflow.
    if (n < 0 || static_cast<int64_t>(n) * (compact ? 12 : 4) > r.Left())
        throw EReadError("THalfEdgeTIN: face count beyond the stream");
    const int vc = FVertexList->Count();
    // The faces as IDs and runs of corner indices.
    std::vector<int32_t> ids(static_cast<size_t>(n)), corners;
    // The corners of face i run from first[i] up to first[i + 1]: a triangle followed by a quad
    // gives 0, 3, 7.
    std::vector<uint32_t> first(static_cast<size_t>(n) + 1, 0);
    corners.reserve(static_cast<size_t>(n) * 3);
    int32_t maxId = -1;
    for (int32_t i = 0; compact && i < n; ++i) {
        const uint8_t* p = r.Take(12);
        int32_t x[3];
        std::memcpy(x, p, 12);
        for (int k = 0; k < 3; ++k)
            if (x[k] < 0 || x[k] >= vc)
                throw EReadError("THalfEdgeTIN: vertex index out of range");
        if (x[0] == x[1] || x[1] == x[2] || x[0] == x[2])
            throw EReadError("THalfEdgeTIN: repeated corner");
        corners.insert(corners.end(), x, x + 3);
        first[size_t(i) + 1] = uint32_t(corners.size());
    }
    if (compact) {
        // 0 means that a face's ID is its place, 1 that the IDs follow.
        const int32_t listed = r.Get<int32_t>();
        if (listed != 0 && listed != 1)
            throw EReadError("THalfEdgeTIN: bad face record");
        for (int32_t i = 0; i < n; ++i) {
            ids[size_t(i)] = listed ? r.Get<int32_t>() : i;
            maxId = std::max(maxId, ids[size_t(i)]);
        }
    }
    for (int32_t i = 0; !compact && i < n; ++i) {
        // A block (cut at the stream's end); what follows the corners in it
        // is passed over.
        const uint32_t len = r.Get<uint32_t>();
        const int64_t avail = std::min<int64_t>(len, r.Left());
        if (avail < 8)
            throw EReadError("THalfEdgeTIN: face record too short");
        const uint8_t* h = r.Take(8);
        int32_t id, c;
        std::memcpy(&id, h, 4);
        std::memcpy(&c, h + 4, 4);
        // Multiplied in 64 bits, so a huge corner count cannot wrap round and pass.
        if (c < 3 || static_cast<int64_t>(c) * 4 > avail - 8)
            throw EReadError("THalfEdgeTIN: bad corner count");
        const uint8_t* p = r.Take(4 * size_t(c));
        const size_t at = corners.size();
        for (int32_t k = 0; k < c; ++k) {
            int32_t x;
            std::memcpy(&x, p + 4 * k, 4);
            if (x < 0 || x >= vc)
                throw EReadError("THalfEdgeTIN: vertex index out of range");
            for (size_t j = at; j < corners.size(); ++j)
                if (corners[j] == x)
                    throw EReadError("THalfEdgeTIN: repeated corner");
            corners.push_back(x);
        }
        r.Skip(uint64_t(avail - 8 - 4 * int64_t(c)));
        ids[size_t(i)] = id;
        first[size_t(i) + 1] = uint32_t(corners.size());
        maxId = std::max(maxId, id);
    }
    const int32_t idCount = r.Get<int32_t>();
    r.Finish();
    // A directed side met twice would make a non-manifold or reversed edge:
    // the sides from each vertex, by their end vertices.
    std::vector<uint32_t> out(static_cast<size_t>(vc) + 1, 0);
    // The counts are entered one place further on, so after the summing out[v] to out[v + 1] is
    // the range of sides that start at vertex v.
    for (int32_t i = 0; i < n; ++i)
        for (uint32_t k = first[size_t(i)]; k < first[size_t(i) + 1]; ++k)
            ++out[size_t(corners[k]) + 1];
    for (size_t v = 0; v < size_t(vc); ++v)
        out[v + 1] += out[v];
    {
        std::vector<int32_t> ends(corners.size());
        // A copy to move forward while filling; out itself is needed again as the range limits.
        std::vector<uint32_t> fill(out.begin(), out.end() - 1);
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t a = first[size_t(i)], b = first[size_t(i) + 1];
            // The last corner's side closes the ring back to the first. Face 0, 1, 2 enters 0 to
            // 1, 1 to 2 and 2 to 0, so a face 0, 1, 3 is refused for repeating 0 to 1, while the
            // neighbour 1, 0, 3 passes.
            for (uint32_t k = a; k < b; ++k)
                ends[fill[size_t(corners[k])]++] = corners[k + 1 < b ? k + 1 : a];
        }
        for (size_t v = 0; v < size_t(vc); ++v) {
            int32_t* e0 = ends.data() + out[v];
            int32_t* e1 = ends.data() + out[v + 1];
            // Sorting pays only for vertices with many sides; up to 8 are compared pair by pair,
            // at most 28 comparisons.
            if (e1 - e0 > 8) {
                std::sort(e0, e1);
                if (std::adjacent_find(e0, e1) != e1)
                    throw EReadError("THalfEdgeTIN: repeated side");
            } else {
                for (int32_t* x = e0; x < e1; ++x)
                    for (int32_t* y = x + 1; y < e1; ++y)
                        if (*x == *y)
                            throw EReadError("THalfEdgeTIN: repeated side");
            }
        }
    }
    // Everything is checked: the old faces go and the new ones are built.
    Clear();
    ReserveFaces(static_cast<size_t>(n));
    FFaces.reserve(static_cast<size_t>(n));
    // Room for the known number of new half-edges, so the vertices' lists need not grow step by
    // step while the faces are linked.
    for (size_t v = 0; v < size_t(vc); ++v) {
        TVertexItem* item = FVertexList->GetVertexRec(int(v));
        item->FEdgeList.reserve(item->FEdgeList.size() + (out[v + 1] - out[v]));
    }
    std::vector<TVertexItem*> v;
    for (int32_t i = 0; i < n; ++i) {
        TFaceLoop* F = AllocFace(ids[size_t(i)]);
        StoreFace(F);
        v.clear();
        for (uint32_t k = first[size_t(i)]; k < first[size_t(i) + 1]; ++k)
            v.push_back(FVertexList->GetVertexRec(corners[k]));
        F->SetLoop(v.data(), static_cast<int>(v.size()));
        // Clear has set the counter to zero, so it is built up again here.
        FOtherFaces += F->EdgeCount() != 3 ? 1 : 0;
    }
    // Guards against a stored counter that is too low: with IDs 0 and 5 and a counter of 3, the
    // next ID is 6 and not one in use.
    FIDCount = std::max(idCount, maxId + 1);
}

// One info record serves all faces, so what AProc changes in it is seen at the next face, and
// TempPoly uses the record's own point buffer. AProc must not add or delete faces, since the loop
// runs over the store itself.
void THalfEdgeTIN::PlotTin(ITinEditWindow* mIF, const TPlotTinProc& AProc, std::vector<THeader*>* AHeadList) {
    TPlotAptInfo info;
    info.mIF = mIF;
    info.TempPoly.nN = 0;
    info.TempPoly.lpPoint = info.TempPnt;
    info.MakedList = AHeadList;
    if (AProc)
        for (TFaceLoop* F : FFaces)
            AProc(F, info);
    if (mIF) {
        mIF->ShowGuideMes(0);
        mIF->UpdateDRect();
        mIF->AllRedraw();
    }
}

// Passes just the face, without a plot record. The window is redrawn even when there is no
// callback, and a null window skips the redraw.
void THalfEdgeTIN::PlotTin(ITinEditWindow* mIF, const std::function<void(TFaceLoop*)>& AProc) {
    for (TFaceLoop* F : FFaces)
        if (AProc)
            AProc(F);
    if (mIF) {
        mIF->ShowGuideMes(0);
        mIF->UpdateDRect();
        mIF->AllRedraw();
    }
}

} // namespace kel
