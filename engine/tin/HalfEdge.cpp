/*
 * Builds and maintains the links between vertices, half-edges and faces of a triangulated surface,
 * and supplies the point matching and plan geometry that go with them. A face takes its corners
 * from a vertex list, enters its half-edges at their start vertices and finds each mate by
 * searching the list at the edge's end vertex. Those per-vertex lists hold plain pointers into the
 * faces, so a face has to detach before its edges go, and the vertices must outlive it unless it
 * is marked FDying. Vertices come from per-thread blocks with a shared count, which lets one
 * thread free what another allocated. Matching depends on thread-local settings, so one call can
 * give different answers on two threads.
 */
#include "engine/tin/HalfEdge.h"

#include "engine/tin/StreamChunks.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "core/base/DebugOutput.h"

#include "engine/tin/Predicates.h"
#include "engine/tin/RadixSort.h"
#include "platform/sys/KelError.h"
#include "platform/sys/LargeBlock.h"
#include "platform/sys/Poison.h"

namespace kel {

namespace {
// Every thread starts at 0.001 and plan-only matching; the save stacks are
// the thread's own.
thread_local double tVertexTolerance = 0.001;
thread_local bool tVertex3DCompare = false;
thread_local std::vector<double> tToleranceStack;
thread_local std::vector<bool> tCompareStack;
} // namespace

double VertexTolerance() {
    return tVertexTolerance;
}
void SetVertexTolerance(double Value) {
    tVertexTolerance = Value;
}

// Digits 4 gives 0.0001, while 2 or 9 falls back to 0.001. The old value is saved in either case,
// so each push needs its own pop.
void PushVertexTolerance(int Digits) {
    tToleranceStack.push_back(tVertexTolerance);
    tVertexTolerance = (Digits >= 3 && Digits <= 8) ? std::pow(10.0, -Digits) : 1e-3;
}

void PopVertexTolerance() {
    if (tToleranceStack.empty())
        return;
    tVertexTolerance = tToleranceStack.back();
    tToleranceStack.pop_back();
    // The outermost pop gives the stack's memory back, so an idle thread keeps none.
    if (tToleranceStack.empty())
        tToleranceStack.shrink_to_fit();
}

bool Vertex3DCompare() {
    return tVertex3DCompare;
}

void PushVertex3DCompare(bool Value) {
    tCompareStack.push_back(tVertex3DCompare);
    tVertex3DCompare = Value;
}

void PopVertex3DCompare() {
    if (tCompareStack.empty())
        return;
    tVertex3DCompare = tCompareStack.back();
    tCompareStack.pop_back();
    if (tCompareStack.empty())
        tCompareStack.shrink_to_fit();
}

// Each axis is tested on its own and strictly: at 0.001, points 0.0009 apart in both X and Y match
// although they lie about 0.0013 apart. A tolerance of 0 matches nothing, not even equal points,
// and a NaN in X or Y never matches.
bool VertexMatch(const dVertex& a, const dVertex& b) {
    const double tol = tVertexTolerance;
    if (!(std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol))
        return false;
    return !tVertex3DCompare || std::fabs(a.z - b.z) < tol;
}

// ---------------------------------------------------------------------------

void THalfEdgeList::Grow(size_t n) {
    if (n > std::numeric_limits<uint32_t>::max())
        throw std::length_error("THalfEdgeList: too many half-edges");
    // The smallest heap block has 16 places, so a capacity above kInline is the sign that the
    // entries are on the heap; data() and Release() rely on it.
    n = std::max<size_t>(n, static_cast<size_t>(kInline) * 2);
    THalfEdge** block = new THalfEdge*[n];
    const THalfEdge* const* from = data();
    // FHeap shares its storage with FInline, so the entries have to be copied out before FHeap is
    // written below.
    for (uint32_t i = 0; i < FSize; ++i)
        block[i] = const_cast<THalfEdge*>(from[i]);
    if (FCap > kInline)
        delete[] FHeap;
    FHeap = block;
    FCap = static_cast<uint32_t>(n);
}

void THalfEdgeList::Assign(const_iterator first, const_iterator last) {
    const size_t n = static_cast<size_t>(last - first);
    // Emptied first so that growing does not copy entries about to be overwritten.
    FSize = 0;
    reserve(n);
    THalfEdge** d = data();
    for (size_t i = 0; i < n; ++i)
        d[i] = first[i];
    FSize = static_cast<uint32_t>(n);
}

int TVertexItem::IndexOfNext(int AAttr) const {
    for (size_t i = 0; i < FEdgeList.size(); ++i) {
        const THalfEdge* h = FEdgeList[i];
        if (h->FNext && h->FNext->FStart && h->FNext->FStart->Attr == AAttr)
            return static_cast<int>(i);
    }
    return -1;
}

THalfEdge* TVertexItem::EdgeTo(const TVertexItem* AEnd) const {
    for (THalfEdge* h : FEdgeList)
        if (h->FNext && h->FNext->FStart == AEnd)
            return h;
    return nullptr;
}

// Erasing moves the later entries down by one, so their order stays and any index kept from
// IndexOfNext may be out of date.
void TVertexItem::DelEdge(THalfEdge* AEdge) {
    auto it = std::find(FEdgeList.begin(), FEdgeList.end(), AEdge);
    if (it != FEdgeList.end())
        FEdgeList.erase(it);
}

bool IndexOfNext(const THalfEdgeList& AList, int vv1, std::vector<int>& AIdx) {
    AIdx.clear();
    for (size_t i = 0; i < AList.size(); ++i)
        if (AList[i]->FNext && AList[i]->FNext->FStart && AList[i]->FNext->FStart->Attr == vv1)
            AIdx.push_back(static_cast<int>(i));
    return !AIdx.empty();
}

bool IndexOfNext(const THalfEdgeList& AList, const TVertexItem* vv1, std::vector<int>& AIdx) {
    AIdx.clear();
    for (size_t i = 0; i < AList.size(); ++i)
        if (AList[i]->FNext && AList[i]->FNext->FStart == vv1)
            AIdx.push_back(static_cast<int>(i));
    return !AIdx.empty();
}

namespace {

// A freed vertex and the pieces not handed out yet are poisoned, so that a
// use after delete or a second delete is reported.
using poison::Poison;
using poison::Unpoison;

// A block of vertices: its count of pieces not given back (the vertices not
// yet freed and the pieces not handed out yet), plus one while a thread
// still takes vertices from it; the taker counts all pieces in when it
// makes the block and the ones it never handed out when it lets the block
// go, so that handing out a vertex costs no atomic step. Each piece is the
// block's address followed by the vertex; a vertex from the heap has a null
// address there.
// The blocks are huge pages kept for reuse once released (LargeBlock.h): the
// vertices of a new surface take the memory the old one gave back rather
// than fresh pages.
struct alignas(64) TVertexBlock {
    // Starts at the taker's own share; operator new then sets it to 1 plus the number of pieces.
    std::atomic<uint64_t> Live{1};
};
constexpr size_t kVertexBlockBytes = largeblock::kHuge;
constexpr size_t kVertexHead = sizeof(TVertexBlock*);
// Rounded up to a multiple of 8 so that the address at the head of the next piece is aligned as
// well.
constexpr size_t kVertexPiece = (kVertexHead + sizeof(TVertexItem) + 7) / 8 * 8;
static_assert(alignof(TVertexItem) <= kVertexHead);
std::atomic<size_t> gLiveVertexBlocks{0};

// Gives back n of the block's count.
void DropVertexBlock(TVertexBlock* b, uint64_t n = 1) noexcept {
    // fetch_sub returns the count before the step, so just one caller sees it equal n, and that
    // caller releases the block. The acquire-release order makes what other threads did to their
    // vertices complete before the memory goes.
    if (b->Live.fetch_sub(n, std::memory_order_acq_rel) == n) {
        gLiveVertexBlocks.fetch_sub(1, std::memory_order_relaxed);
        b->~TVertexBlock();
        // The next user of the kept block owns all of it.
        Unpoison(b, kVertexBlockBytes);
        largeblock::Unmap(b, kVertexBlockBytes);
    }
}

struct TVertexTaker {
    TVertexBlock* Block = nullptr;
    char* Next = nullptr;
    char* End = nullptr;
    // Lets the block go with the pieces not handed out.
    void Drop() noexcept {
        // With P pieces, 10 handed out and 4 of those freed, the count is 1 + P - 4. Taking off 1
        // + (P - 10) leaves 6, the vertices still alive, and the last of them to be freed releases
        // the block.
        if (Block)
            DropVertexBlock(Block, 1 + uint64_t(End - Next) / kVertexPiece);
        Block = nullptr;
        Next = End = nullptr;
    }
    // Runs when the thread ends; vertices it allocated stay valid and keep their block until they
    // are freed.
    ~TVertexTaker() { Drop(); }
};
thread_local TVertexTaker tVertexTaker;

} // namespace

void* TVertexItem::operator new(size_t n) {
    // A derived class of another size does not fit a piece. It goes to the heap with a null
    // address in front, which is how operator delete tells the two kinds apart.
    if (n != sizeof(TVertexItem)) {
        auto* head = static_cast<TVertexBlock**>(::operator new(n + kVertexHead));
        *head = nullptr;
        return reinterpret_cast<char*>(head) + kVertexHead;
    }
    TVertexTaker& t = tVertexTaker;
    if (t.Next == t.End) {
        void* m = largeblock::Map(kVertexBlockBytes, false);
        auto* b = new (m) TVertexBlock;
        gLiveVertexBlocks.fetch_add(1, std::memory_order_relaxed);
        char* first = reinterpret_cast<char*>(b) + sizeof(TVertexBlock);
        const size_t pieces = (kVertexBlockBytes - sizeof(TVertexBlock)) / kVertexPiece;
        // A relaxed store is enough because no other thread can know the block before a vertex
        // from it is handed out.
        b->Live.store(1 + pieces, std::memory_order_relaxed);
        Poison(first, pieces * kVertexPiece);
        // The old block is used up here, so this gives back only the taker's share of 1; its
        // vertices hold the rest of the count.
        t.Drop();
        t.Block = b;
        t.Next = first;
        // End is a whole number of pieces from the start, not the end of the block, so that Next
        // meets it exactly and the test above works.
        t.End = first + pieces * kVertexPiece;
    }
    char* piece = t.Next;
    t.Next += kVertexPiece;
    Unpoison(piece, kVertexPiece);
    *reinterpret_cast<TVertexBlock**>(piece) = t.Block;
    return piece + kVertexHead;
}

// May run on any thread. A freed piece is not handed out again by itself: the memory returns with
// the whole block, so one surviving vertex keeps its block alive.
void TVertexItem::operator delete(void* p) noexcept {
    if (!p)
        return;
    auto* head = reinterpret_cast<TVertexBlock**>(static_cast<char*>(p) - kVertexHead);
    TVertexBlock* b = *head;
    if (!b) {
        ::operator delete(head);
        return;
    }
    // Poisoned before the count is dropped, since after that step another thread may already have
    // released the block.
    Poison(head, kVertexPiece);
    DropVertexBlock(b);
}

size_t TVertexItem::LiveBlocks() noexcept {
    return gLiveVertexBlocks.load(std::memory_order_relaxed);
}

void TVertexList::FreeOwned() noexcept {
    // The vertices lie anywhere in memory: each is asked for some ahead.
    const size_t n = FList.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 16 < n)
            __builtin_prefetch(FList[i + 16], 1);
        delete FList[i];
    }
}

// Tests StIdx to EdIdx inclusive, with a negative start taken as 0 and an end past the list cut to
// its size. The result is the first vertex within the tolerance, not the nearest.
int TVertexList::IndexOfVertex(double x, double y, int StIdx, int EdIdx) const {
    const double tol = VertexTolerance();
    for (int i = std::max(StIdx, 0); i <= EdIdx && i < Count(); ++i) {
        const dVertex& v = FList[static_cast<size_t>(i)]->Vertex;
        if (std::fabs(x - v.x) < tol && std::fabs(y - v.y) < tol)
            return i;
    }
    return -1;
}

int TVertexList::IndexOfVertex(double x, double y, double z, int StIdx, int EdIdx,
                               bool bHighPrecision) const {
    const double tol = VertexTolerance();
    auto eq = [&](double a, double b) {
        // High precision ignores the thread's tolerance. Z is compared in both modes here,
        // whatever the 3D switch says.
        return bHighPrecision ? std::fabs(a - b) <= 1e-8 : std::fabs(a - b) < tol;
    };
    for (int i = std::max(StIdx, 0); i <= EdIdx && i < Count(); ++i) {
        const dVertex& v = FList[static_cast<size_t>(i)]->Vertex;
        if (eq(x, v.x) && eq(y, v.y) && eq(z, v.z))
            return i;
    }
    return -1;
}

// Copies pointers, not vertices, so both lists then refer to the same records and at most one of
// them may own them. An empty Src with -1, -1 gives the range 0 to -1 and appends nothing.
int TVertexList::AddItems(const TVertexList& Src, int ix1, int ix2, bool rev) {
    if (ix1 == -1 && ix2 == -1) {
        ix1 = 0;
        ix2 = Src.Count() - 1;
    }
    if (ix2 < ix1)
        return 0;
    int n = 0;
    if (rev)
        for (int i = ix2; i >= ix1; --i, ++n)
            AddItem(Src[i]);
    else
        for (int i = ix1; i <= ix2; ++i, ++n)
            AddItem(Src[i]);
    return n;
}

// ARect is left untouched when the list is empty.
bool TVertexList::GetRangeXY(TRectX& ARect) const {
    if (FList.empty())
        return false;
    ARect = TRectX();
    ARect.dX1 = ARect.dX2 = FList[0]->Vertex.x;
    ARect.dY1 = ARect.dY2 = FList[0]->Vertex.y;
    for (const TVertexItem* v : FList) {
        ARect.dX1 = std::min(ARect.dX1, v->Vertex.x);
        ARect.dX2 = std::max(ARect.dX2, v->Vertex.x);
        ARect.dY1 = std::min(ARect.dY1, v->Vertex.y);
        ARect.dY2 = std::max(ARect.dY2, v->Vertex.y);
    }
    return true;
}

bool TVertexList::GetRangeZ(double& AH, double& AL) const {
    if (FList.empty())
        return false;
    AH = AL = FList[0]->Vertex.z;
    for (const TVertexItem* v : FList) {
        AH = std::max(AH, v->Vertex.z);
        AL = std::min(AL, v->Vertex.z);
    }
    return true;
}

bool TVertexList::IsLoopLeft(int i0, int i1, int i2) const {
    return kel::IsLoopLeft(FList.at(static_cast<size_t>(i0)), FList.at(static_cast<size_t>(i1)),
                           FList.at(static_cast<size_t>(i2)));
}

namespace {
// Copies the corners into one plain array because the free PtInPolygon walks consecutive points;
// every test of a list therefore costs a full copy.
std::vector<TPointX> Corners(std::span<TVertexItem* const> l) {
    std::vector<TPointX> p;
    p.reserve(l.size());
    for (const TVertexItem* v : l)
        p.emplace_back(v->Vertex.x, v->Vertex.y, v->Vertex.z);
    return p;
}
} // namespace

bool TVertexList::PtInPolygon(const TPointX& Pt, double AEPS) const {
    const std::vector<TPointX> p = Corners(FList);
    return kel::PtInPolygon(Pt, p.data(), static_cast<int>(p.size()), AEPS);
}

bool TVertexList::Online_hani_Check(int idx1, int idx2, const TPointX& Pt) const {
    const dVertex& a = GetVertexRec(idx1)->Vertex;
    const dVertex& b = GetVertexRec(idx2)->Vertex;
    return OnSegment(Pt, TPointX(a.x, a.y, a.z), TPointX(b.x, b.y, b.z));
}

// The last vertex is joined to the first, so the closing edge is tested too.
bool TVertexList::OnlineCheck(const TPointX& Pt) const {
    const int n = Count();
    for (int i = 0; i < n; ++i)
        if (Online_hani_Check(i, i + 1 == n ? 0 : i + 1, Pt))
            return true;
    return false;
}

void TVertexList::Reverse() {
    if (FList.size() < 2)
        return;
    std::reverse(FList.begin(), FList.end());
    FSorted = false;
}

// Without ForceAdd every call searches the list from its start, so filling a list of n vertices
// that way takes time in the order of n squared. When an existing vertex is returned, its Z and
// Attr stay as they were and the given ones are ignored.
TVertexItem* TVertexList::Add(double x, double y, double z, bool ForceAdd, int AAttr) {
    if (!ForceAdd) {
        const int i = IndexOfVertex(x, y, z);
        if (i >= 0)
            return FList[static_cast<size_t>(i)];
    }
    auto* v = new TVertexItem(x, y, z, AAttr);
    FList.push_back(v);
    FSorted = false;
    return v;
}

void TVertexList::AddItem(TVertexItem* AItem) {
    FList.push_back(AItem);
    FSorted = false;
}

int TVertexList::IndexOfVertex(double x, double y, double z) const {
    const dVertex p{x, y, z};
    for (size_t i = 0; i < FList.size(); ++i)
        if (VertexMatch(FList[i]->Vertex, p))
            return static_cast<int>(i);
    return -1;
}

void TVertexList::ForceSetCount(int ACount, bool ASorted) {
    const size_t n = static_cast<size_t>(std::max(ACount, 0));
    if (n < FList.size() && FOwns)
        for (size_t i = n; i < FList.size(); ++i)
            delete FList[i];
    // A larger count adds null entries; they must be filled before a method that reads the
    // vertices runs.
    FList.resize(n, nullptr);
    FSorted = ASorted;
}

void TVertexList::Clear() {
    ForceSetCount(0);
}

// Removing one entry leaves the others in order, so FSorted keeps its value.
void TVertexList::Delete(int Idx) {
    TVertexItem* v = FList.at(static_cast<size_t>(Idx));
    FList.erase(FList.begin() + Idx);
    if (FOwns)
        delete v;
}

void TVertexList::Exchange(int i, int j) {
    std::swap(FList.at(static_cast<size_t>(i)), FList.at(static_cast<size_t>(j)));
    FSorted = false;
}

void TVertexList::Sort() {
    std::vector<double> x, y;
    Sort(x, y);
}

// Afterwards AX[i] and AY[i] belong to FList[i]. For (2,1), (1,5), (1,3) the sort by X gives the
// indices 1, 2, 0, the run of X = 1 is then ordered by Y into 2, 1, 0, and the result is AX = 1,
// 1, 2 and AY = 3, 5, 1.
void TVertexList::Sort(std::vector<double>& AX, std::vector<double>& AY) {
    const size_t n = FList.size();
    // Keys read in the list's own order (the vertices' memory order after
    // filling), radix-sorted by X; runs of one X are then ordered by Y.
    // Filled by appending: no zero fill of memory that is overwritten. X
    // and Y side by side, so that the gather in the new order reads one
    // line a vertex.
    struct TXY {
        double x, y;
    };
    std::vector<tinsort::TKeyIdx> k;
    std::vector<TXY> xy0;
    k.reserve(n);
    xy0.reserve(n);
    bool finite = true;
    for (size_t i = 0; i < n; ++i) {
        const dVertex& v = FList[i]->Vertex;
        // Only NaN sends the list to the comparison sort; infinities pass this test.
        finite = finite && !std::isnan(v.x) && !std::isnan(v.y);
        k.push_back({OrderedBits(v.x), static_cast<uint32_t>(i)});
        xy0.push_back({v.x, v.y});
    }
    TVertexRow sorted;
    AX.resize(n);
    AY.resize(n);
    if (!finite) {
        // NaN has no place in the key order: a comparison sort as before.
        std::vector<TVertexItem*> l = FList.ToVector();
        std::sort(l.begin(), l.end(), [](const TVertexItem* a, const TVertexItem* b) {
            return a->Vertex.x < b->Vertex.x || (a->Vertex.x == b->Vertex.x && a->Vertex.y < b->Vertex.y);
        });
        for (size_t i = 0; i < n; ++i) {
            FList[i] = l[i];
            AX[i] = l[i]->Vertex.x;
            AY[i] = l[i]->Vertex.y;
        }
        FSorted = true;
        return;
    }
    tinsort::SortByKey(k);
    tinsort::SortRunsOfEqualKeys(k, [&xy0](const tinsort::TKeyIdx& a, const tinsort::TKeyIdx& b) {
        return xy0[a.idx].y < xy0[b.idx].y;
    });
    sorted.reserve(n);
    constexpr size_t kAhead = 16; // places of the gather fetched ahead
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            __builtin_prefetch(&FList[k[i + kAhead].idx]);
            __builtin_prefetch(&xy0[k[i + kAhead].idx]);
        }
        TVertexItem* v = FList[k[i].idx];
        sorted.push_back(v);
        const TXY& c = xy0[k[i].idx];
        AX[i] = c.x;
        AY[i] = c.y;
    }
    FList.swap(sorted);
    FSorted = true;
}

void TVertexList::SortXYZ() {
    auto cmp = [](double a, double b) {
        // The margin is absolute up to a magnitude of 1 and relative above it: around 500000,
        // values within 5e-7 count as equal and the next coordinate decides.
        const double eps = std::max(1e-12, 1e-12 * std::min(std::fabs(a), std::fabs(b)));
        if (std::fabs(a - b) <= eps)
            return 0;
        return a < b ? -1 : 1;
    };
    std::stable_sort(FList.begin(), FList.end(), [&](const TVertexItem* a, const TVertexItem* b) {
        int c = cmp(a->Vertex.x, b->Vertex.x);
        if (c == 0)
            c = cmp(a->Vertex.y, b->Vertex.y);
        if (c == 0)
            c = cmp(a->Vertex.z, b->Vertex.z);
        return c < 0;
    });
    // The flag stands for the exact order by X, then Y, which an order with a margin need not be.
    FSorted = false;
}

// TFaceLoop::SaveToStream writes Attr as the corner's index and LoadFromStream looks it up by list
// position, so this numbering has to be current when faces are saved.
void TVertexList::SetAttr_ListIndex() {
    // The records lie anywhere in memory: each is asked for some ahead.
    const size_t n = FList.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 16 < n)
            __builtin_prefetch(&FList[i + 16]->Attr, 1);
        FList[i]->Attr = static_cast<int>(i);
    }
}

// Closes the gaps in place: k never runs ahead of the entry being read, and the kept vertices stay
// in order. Numbers set by SetAttr_ListIndex before this no longer fit the positions.
void TVertexList::Purge() {
    size_t k = 0;
    for (TVertexItem* v : FList) {
        if (v->FEdgeList.empty()) {
            if (FOwns)
                delete v;
        } else {
            FList[k++] = v;
        }
    }
    FList.resize(k);
}

// Writes the count, then the vertices: three of them take 4 + 3 * 28 = 88 bytes, or 4 + 3 * 24 =
// 76 in the compact form. Attr and the half-edges are not stored.
void TVertexList::SaveToStream(TStream& S, bool ACompact) const {
    // Each vertex is a block of 24 bytes: its length is known beforehand
    // (and left out of the compact form).
    TChunkWriter w(S);
    w.Put(static_cast<int32_t>(FList.size()));
    const size_t n = FList.size();
    const size_t head = ACompact ? 0 : 4;
    for (size_t i = 0; i < n; ++i) {
        if (i + 16 < n)
            __builtin_prefetch(&FList[i + 16]->Vertex);
        const TVertexItem* v = FList[i];
        uint8_t* p = w.Room(head + 24);
        if (!ACompact) {
            const uint32_t len = 24;
            std::memcpy(p, &len, 4);
        }
        std::memcpy(p + head, &v->Vertex.x, 8);
        std::memcpy(p + head + 8, &v->Vertex.y, 8);
        std::memcpy(p + head + 16, &v->Vertex.z, 8);
    }
    w.Flush();
}

void TVertexList::LoadFromStream(TStream& S, bool ACompact) {
    TChunkReader r(S);
    const int32_t n = r.Get<int32_t>();
    // Each vertex takes at least a 4-byte block length (24 bytes compact).
    if (n < 0 || static_cast<int64_t>(n) * (ACompact ? 24 : 4) > r.Left())
        throw EReadError("TVertexList: vertex count beyond the stream");
    TVertexRow fresh;
    fresh.reserve(static_cast<size_t>(n));
    try {
        for (int32_t i = 0; i < n; ++i) {
            // A block of at least the three coordinates (cut at the stream's
            // end); what follows them in the block is passed over.
            const int64_t avail = ACompact ? 24 : std::min<int64_t>(r.Get<uint32_t>(), r.Left());
            if (avail < 24)
                throw EReadError("TVertexList: vertex record too short");
            const uint8_t* p = r.Take(24);
            auto* v = new TVertexItem;
            std::memcpy(&v->Vertex.x, p, 8);
            std::memcpy(&v->Vertex.y, p + 8, 8);
            std::memcpy(&v->Vertex.z, p + 16, 8);
            fresh.push_back(v);
            r.Skip(uint64_t(avail - 24));
        }
    } catch (...) {
        for (TVertexItem* v : fresh)
            delete v;
        throw;
    }
    // From here the read has succeeded. The old vertices are freed only now if the list owns them,
    // so faces still linked to them have to be gone already.
    r.Finish();
    ForceSetCount(0);
    FList.swap(fresh);
    FSorted = false;
}

// ---------------------------------------------------------------------------

double THalfEdge::Calc2DLength() const {
    if (!FStart || !FNext || !FNext->FStart)
        return 0;
    return std::hypot(FNext->FStart->Vertex.x - FStart->Vertex.x, FNext->FStart->Vertex.y - FStart->Vertex.y);
}

// Searches the half-edges that start at this edge's end vertex for one that ends at its start: for
// a to b, a half-edge b to a. Both sides are linked, and a mate that g had before is replaced.
// With no match FMate stays null, as on the surface's border.
void THalfEdge::UpdateMate() {
    if (!FNext) {
        FMate = nullptr;
        return;
    }
    TVertexItem* a = FStart;
    TVertexItem* b = FNext->FStart;
    FMate = nullptr;
    if (!b)
        return;
    for (THalfEdge* g : b->FEdgeList) {
        if (g->FNext && g->FNext->FStart == a) {
            FMate = g;
            g->FMate = this;
            return;
        }
    }
}

// The extra comparisons widen the rectangle by 1e-8 on every side, so a point on the border passes
// despite rounding.
bool TFLRectX::PtInRect(double x, double y) const {
    const double e = 1e-8;
    const bool inX = (x >= dX1 && x <= dX2) || std::fabs(x - dX1) <= e || std::fabs(x - dX2) <= e;
    const bool inY = (y >= dY1 && y <= dY2) || std::fabs(y - dY1) <= e || std::fabs(y - dY2) <= e;
    return inX && inY;
}

// ---------------------------------------------------------------------------

namespace {
std::atomic<size_t> gLoopsWithMore{0};
} // namespace

size_t TFaceLoop::LoopsWithMore() noexcept {
    return gLoopsWithMore.load(std::memory_order_acquire);
}

void TFaceLoop::DropMore() noexcept {
    if (FMore) {
        // The array goes first and the count falls afterwards with release order, so a thread that
        // reads the lower count through LoopsWithMore also sees the array gone.
        FMore.reset();
        gLoopsWithMore.fetch_sub(1, std::memory_order_release);
    }
}

TFaceLoop::~TFaceLoop() {
    // A dying face may outlive its vertices and mates, so their records must not be read. DropMore
    // still has to run to keep the process-wide count right.
    if (!FDying)
        Detach();
    DropMore();
}

void TFaceLoop::Detach() {
    for (int i = 0; i < FCount; ++i) {
        THalfEdge* h = Edge(i);
        // A mate that has since been linked to another half-edge is left alone; this happens when
        // more than two faces meet at one edge.
        if (h->FMate && h->FMate->FMate == h)
            h->FMate->FMate = nullptr;
        if (h->FStart) {
            auto& l = h->FStart->FEdgeList;
            auto it = std::find(l.begin(), l.end(), h);
            if (it != l.end())
                l.erase(it);
        }
    }
}

void TFaceLoop::ClearEdgeList() {
    for (auto& h : FInline)
        h = THalfEdge();
    DropMore();
    FCount = 0;
}

bool TFaceLoop::InTriVertex(const TVertexItem* v, THalfEdge*& Edge0, THalfEdge*& Edge1,
                            THalfEdge*& Edge2) const {
    Edge0 = Edge1 = Edge2 = nullptr;
    for (int i = 0; i < FCount; ++i) {
        THalfEdge* h = Edge(i);
        if (h->FStart == v) {
            Edge0 = h;
            Edge1 = h->FNext;
            Edge2 = Edge1 ? Edge1->FNext : nullptr;
            return true;
        }
    }
    return false;
}

void TFaceLoop::FreeEdges() {
    // Detach reads FStart and FMate, so it has to run before the half-edges are wiped.
    Detach();
    for (auto& h : FInline)
        h = THalfEdge();
    DropMore();
    FCount = 0;
}

// The vertices in V must not be null. With n of 0 or less the face ends up without half-edges.
void TFaceLoop::SetLoop(TVertexItem* const* V, int n) {
    FreeEdges();
    if (n <= 0)
        return;
    if (n > 3) {
        FMore = std::make_unique<THalfEdge[]>(static_cast<size_t>(n));
        gLoopsWithMore.fetch_add(1, std::memory_order_release);
    }
    // Edge() picks between FInline and FMore by FCount, so the count is set after the array exists
    // and before the first call of Edge().
    FCount = n;
    for (int i = 0; i < n; ++i) {
        THalfEdge* h = Edge(i);
        h->FStart = V[i];
        h->FLoop = this;
        h->FNext = Edge((i + 1) % n);
    }
    // Mates are sought before this loop's own half-edges enter the vertex lists, so the search
    // finds only edges that were there before and cannot pair the loop with itself.
    for (int i = 0; i < n; ++i)
        Edge(i)->UpdateMate();
    for (int i = 0; i < n; ++i)
        V[i]->FEdgeList.push_back(Edge(i));
}

// FMate is null on all three half-edges afterwards. A later UpdateMate on either side of a shared
// edge links both, since the corner lists are filled here.
void TFaceLoop::SetTriangleUnlinked(TVertexItem* a, TVertexItem* b, TVertexItem* c) {
    SetTriangleBare(a, b, c);
    for (THalfEdge& h : FInline)
        h.FStart->FEdgeList.push_back(&h);
}

bool TFaceLoop::GetTri(TFLTrianglePoint& ATri) {
    if (FCount != 3)
        return false;
    for (int k = 0; k < 3; ++k) {
        THalfEdge* h = Edge(k);
        if (!h->FStart)
            return false;
        ATri[k].Pnt = h->FStart->Vertex;
        ATri[k].Edge = h;
    }
    return true;
}

// Corners without a vertex are passed over; with none left the result is the all-zero rectangle.
TFLRectX TFaceLoop::RectX() const {
    TFLRectX r;
    bool first = true;
    for (int i = 0; i < FCount; ++i) {
        const TVertexItem* v = Edge(i)->FStart;
        if (!v)
            continue;
        const double x = v->Vertex.x, y = v->Vertex.y;
        if (first) {
            r = {x, y, x, y};
            first = false;
            continue;
        }
        r.dX1 = std::min(r.dX1, x);
        r.dX2 = std::max(r.dX2, x);
        r.dY1 = std::min(r.dY1, y);
        r.dY2 = std::max(r.dY2, y);
    }
    return r;
}

std::string TFaceLoop::DebugTextString() const {
    std::string s = "3dpoly\n";
    char buf[96];
    for (int i = 0; i < FCount; ++i) {
        const TVertexItem* v = Edge(i)->FStart;
        if (!v)
            continue;
        std::snprintf(buf, sizeof buf, "%.5f,%.5f,%.5f\n", v->Vertex.x, v->Vertex.y, v->Vertex.z);
        s += buf;
    }
    return s + "C\n";
}

void TFaceLoop::DebugText() const {
    DebugOutput(DebugTextString());
}

// Writes FID, the corner count and each corner's Attr, which must hold its position in the vertex
// list. Every half-edge needs a start vertex here.
void TFaceLoop::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<int32_t>(FID));
    WriteValue(S, static_cast<int32_t>(FCount));
    for (int i = 0; i < FCount; ++i)
        WriteValue(S, static_cast<int32_t>(Edge(i)->FStart->Attr));
}

void TFaceLoop::LoadFromStream(TStream& S) {
    // The old loop goes before anything is read, so a failed read leaves the face empty with its
    // old FID. TVertexList::LoadFromStream, by contrast, keeps its old content.
    FreeEdges();
    int32_t id = 0, n = 0;
    ReadValue(S, id);
    ReadValue(S, n);
    const int64_t left = S.Size() - S.Position();
    if (n < 3 || static_cast<int64_t>(n) * 4 > left)
        throw EReadError("TFaceLoop: bad corner count");
    std::vector<TVertexItem*> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        int32_t idx = 0;
        ReadValue(S, idx);
        if (!FVertexList || idx < 0 || idx >= FVertexList->Count())
            throw EReadError("TFaceLoop: vertex index out of range");
        v[static_cast<size_t>(i)] = FVertexList->GetVertexRec(idx);
        // Compares with all earlier corners, which is cheap for the few corners of a face but
        // grows with the square of n.
        for (int32_t j = 0; j < i; ++j)
            if (v[static_cast<size_t>(j)] == v[static_cast<size_t>(i)])
                throw EReadError("TFaceLoop: repeated corner");
    }
    FID = id;
    SetLoop(v.data(), n);
}

// ---------------------------------------------------------------------------

bool IsLoopLeft(const dVertex& a, const dVertex& b, const dVertex& c) {
    // For a (0,0), b (0,1), c (1,0) the turn is clockwise in the XY plane and the result is true;
    // three points on one line give 0 and also count as true.
    return Orient2D(a.x, a.y, b.x, b.y, c.x, c.y) <= 0;
}

bool IsLoopLeft(const TVertexItem* a, const TVertexItem* b, const TVertexItem* c) {
    return IsLoopLeft(a->Vertex, b->Vertex, c->Vertex);
}

bool OnSegment(const TPointX& p, const TPointX& a, const TPointX& b) {
    // The cross value is the distance from the line times the segment's length, so the limit
    // tightens with length: on a segment 100 long, a point 1e-9 off gives 1e-7 and is rejected. Z
    // plays no part.
    double cr = (b.dX - a.dX) * (p.dY - a.dY) - (b.dY - a.dY) * (p.dX - a.dX);
    if (std::fabs(cr) < 1e-8)
        cr = 0;
    if (cr != 0)
        return false;
    return p.dX >= std::min(a.dX, b.dX) - 1e-8 && p.dX <= std::max(a.dX, b.dX) + 1e-8 &&
           p.dY >= std::min(a.dY, b.dY) - 1e-8 && p.dY <= std::max(a.dY, b.dY) + 1e-8;
}

// Looks at the edges that cross the vertical line through Pt and adds or subtracts 1 by direction
// and side. In the unit square, (0.5, 0.5) gets +1 from the bottom and +1 from the top, so 2 and
// inside; (0.5, 2) gets +1 and -1, so 0 and outside. The opposite orientation gives -2 inside.
bool PtInPolygon(const TPointX& Pt, const TPointX* P, int n, double AEPS) {
    int counter = 0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1 == n) ? 0 : i + 1;
        double a = Pt.dX - P[i].dX, b = Pt.dX - P[j].dX;
        // A corner within AEPS of the line counts as lying on it, and 0 belongs to the same side
        // as positive values. Both edges at that corner then agree on its side, so a crossing
        // there is counted once.
        if (std::fabs(a) < AEPS)
            a = 0;
        if (std::fabs(b) < AEPS)
            b = 0;
        if ((a < 0 && b >= 0) || (a >= 0 && b < 0)) {
            if ((Pt.dY - P[i].dY) * (P[j].dX - P[i].dX) > a * (P[j].dY - P[i].dY))
                ++counter;
            else
                --counter;
        }
    }
    return counter != 0;
}

} // namespace kel
