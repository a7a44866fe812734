/*
 * Keeps the faces of a surface as loops of pointers to shared vertices, and saves and loads them
 * as blocks in which a loop names its vertices by number. The dictionary gives each rounded
 * coordinate one vertex. For saving, its BeginSaveStream must run first, as it puts into Attr the
 * numbers the loops write. For loading, its cache turns the numbers back into vertices and must
 * stay filled until the loops are read. Loops read into an arena can stay pending, as counts and
 * vertex pointers, until a method asks for loop objects. A model holds four such lists, one for
 * each stage.
 */
#include "engine/tin/FaceLoops.h"

#include "core/base/ByteView.h"
#include "core/values/DecimalRound.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_set>

#include "core/values/StaText.h"
#include "engine/drawing/SurfaceClip.h"
#include "engine/tin/Tessellate.h"
#include "platform/sys/KelError.h"

namespace kel {

// Hashes the bit patterns of the coordinates, so it must stay in step with TPointXKeyEq, which
// compares the same bits: two keys equal there must give one hash here. The hash is mixed again
// after each coordinate, so the order of x, y and z counts.
size_t TPointXKeyHash::operator()(const TPointX& p) const noexcept {
    uint64_t w[3];
    std::memcpy(&w[0], &p.dX, 8);
    std::memcpy(&w[1], &p.dY, 8);
    std::memcpy(&w[2], &p.dZ, 8);
    uint64_t h = 1469598103934665603ull;
    for (uint64_t v : w) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
}

// Compares bits, not values: 0.0 and -0.0 are two keys, while a NaN equals a NaN of the same bits.
// An == test would let 0.0 match -0.0 although their hashes differ.
bool TPointXKeyEq::operator()(const TPointX& a, const TPointX& b) const noexcept {
    return std::memcmp(&a.dX, &b.dX, 8) == 0 && std::memcmp(&a.dY, &b.dY, 8) == 0 &&
           std::memcmp(&a.dZ, &b.dZ, 8) == 0;
}

namespace {

// The key hash with every bit reaching the low ones, which index the table.
uint64_t Spread(uint64_t z) {
    // A product's low bits depend on the low bits of its factors alone, and round coordinates such
    // as 1.0 or 2.0 have zeros there. The shifts fold the high bits down before each
    // multiplication, so both the slot index (low bits) and the tag (high 32 bits) vary from key
    // to key.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

TPointX PointOf(const TVertexItem* v) {
    return TPointX(v->Vertex.x, v->Vertex.y, v->Vertex.z);
}

// The hashes of n keys entered in order, each key's table slot fetched a few
// keys before it goes in: the table is larger than the caches.
template <class KeyAt> class THashesAhead {
public:
    // The mask is taken here once, and it needs a table whose size is a power of two. Reserve the
    // table before making this object: after a later growth the prefetches would aim at the wrong
    // slots, though the hashes would still hold.
    THashesAhead(const std::vector<uint64_t>& table, size_t n, KeyAt keyAt)
        : FTable(table), FMask(table.size() - 1), FCount(n), FKeyAt(keyAt) {
        for (size_t i = 0; i < std::min(n, kAhead); ++i)
            FRing[i] = HashOf(i);
    }
    // The hash of key i, taken in order from 0.
    uint64_t Take(size_t i) {
        // The ring holds the hashes of the next eight keys. With 10 keys the constructor computes
        // 0 to 7, Take(0) returns hash 0 and puts hash 8 in its place, Take(1) brings in hash 9,
        // and later calls compute nothing. A skipped index would leave a stale hash in the ring,
        // so call it for each key, even one that is then passed over.
        const uint64_t h = FRing[i % kAhead];
        if (i + kAhead < FCount)
            FRing[i % kAhead] = HashOf(i + kAhead);
        return h;
    }

private:
    static constexpr size_t kAhead = 8;
    uint64_t HashOf(size_t i) {
        const uint64_t h = Spread(TPointXKeyHash()(FKeyAt(i)));
        __builtin_prefetch(&FTable[static_cast<size_t>(h) & FMask]);
        return h;
    }
    const std::vector<uint64_t>& FTable;
    size_t FMask, FCount;
    KeyAt FKeyAt;
    uint64_t FRing[kAhead];
};

// A count of items of at least AMinBytes each must fit the bytes left.
void CheckCount(TStream& S, int32_t n, int64_t AMinBytes, const char* AWhat) {
    // Rejects a count before room is made for it. The product is taken in 64 bits, so a count near
    // the Int32 limit does not overflow: 100 items of at least 9 bytes need 900 bytes left in the
    // stream.
    if (n < 0 || static_cast<int64_t>(n) * AMinBytes > S.Size() - S.Position())
        throw EReadError(std::string("ReadError:") + AWhat + ": count " + std::to_string(n) +
                         " exceeds the data");
}

[[noreturn]] void ThrowCount(int32_t n, const char* AWhat) {
    throw EReadError(std::string("ReadError:") + AWhat + ": count " + std::to_string(n) +
                     " exceeds the data");
}

// Face loops are many and small: their blocks are composed in memory and
// written with one call, the same bytes as writing each value through a
// block stream ([byte count][body]).
class TLoopBytes {
public:
    explicit TLoopBytes(std::vector<uint8_t>& AB) : B(AB) {}
    std::vector<uint8_t>& B;
    template <class T> void Put(T v) {
        const size_t at = B.size();
        B.resize(at + sizeof(T));
        std::memcpy(B.data() + at, &v, sizeof(T));
    }
    // Room for n more bytes from the returned offset on.
    size_t Extend(size_t n) {
        // Gives an offset and not a pointer, because a later Extend or Put may move the buffer.
        // Growth at least doubles the capacity, so a run of small appends does not reallocate each
        // time.
        const size_t at = B.size();
        if (B.capacity() < at + n)
            B.reserve(std::max(at + n, B.capacity() * 2));
        B.resize(at + n);
        return at;
    }
    // Leaves four bytes for the length, which is known only when the body is complete. Hand the
    // returned offset to CloseBlock, which fills them in.
    size_t OpenBlock() {
        const size_t at = B.size();
        Put(uint32_t{0});
        return at;
    }
    void CloseBlock(size_t at) {
        // The length leaves out its own four bytes: a block opened at 0 in a buffer that now holds
        // 76 bytes has the length 72. It goes in by memcpy because the offset need not be aligned
        // for a 32-bit write.
        const size_t n = B.size() - at - 4;
        if (n > std::numeric_limits<uint32_t>::max())
            throw EWriteError("Stream write error: block longer than 4 GiB");
        const auto len = static_cast<uint32_t>(n);
        std::memcpy(&B[at], &len, 4);
    }
};

// Each loop [byte count][Int32 n][enabled byte][n Int32 numbers].
size_t LoopBytes(const TaoVertexList& l) {
    // A triangle has a body of 4 + 1 + 12 = 17 bytes and takes 21 with its length. The sum is made
    // in size_t, so the limit is tested before the value is narrowed to 32 bits.
    const size_t body = 4 + 1 + 4 * static_cast<size_t>(l.Count());
    if (body > std::numeric_limits<uint32_t>::max())
        throw EWriteError("Stream write error: block longer than 4 GiB");
    return 4 + body;
}

// Writes exactly LoopBytes(l) bytes at p and returns the position after them; the caller has made
// that room. The numbers come from each vertex's Attr, so the dictionary's BeginSaveStream must
// have set them, and nothing may change them in between.
uint8_t* PutLoop(uint8_t* p, const TaoVertexList& l) {
    const int n = l.Count();
    const auto body = static_cast<uint32_t>(LoopBytes(l) - 4);
    const auto count = static_cast<int32_t>(n);
    const uint8_t flag = l.IsEnabled ? 1 : 0;
    std::memcpy(p, &body, 4);
    std::memcpy(p + 4, &count, 4);
    p[8] = flag;
    p += 9;
    for (int i = 0; i < n; ++i, p += 4) {
        const auto no = static_cast<int32_t>(l.GetVertexRec(i)->Attr);
        std::memcpy(p, &no, 4);
    }
    return p;
}

void AppendLoop(TLoopBytes& b, const TaoVertexList& l) {
    const size_t at = b.Extend(LoopBytes(l)); // may move the bytes
    PutLoop(b.B.data() + at, l);
}

// A loop read and not made: the same bytes from its vertices and flag.
size_t ReadLoopBytes(uint32_t n) {
    return 4 + 4 + 1 + 4 * static_cast<size_t>(n); // read from a block: within 4 GiB
}

// Writes the layout of PutLoop from a pending loop's pointer run. Change the two together: a list
// must save to the same bytes whether or not its loops have been made into objects.
uint8_t* PutReadLoop(uint8_t* p, TVertexItem* const* v, uint32_t n, bool enabled) {
    const auto body = static_cast<uint32_t>(ReadLoopBytes(n) - 4);
    const auto count = static_cast<int32_t>(n);
    std::memcpy(p, &body, 4);
    std::memcpy(p + 4, &count, 4);
    p[8] = enabled ? 1 : 0;
    p += 9;
    for (uint32_t i = 0; i < n; ++i, p += 4) {
        const auto no = static_cast<int32_t>(v[i]->Attr);
        std::memcpy(p, &no, 4);
    }
    return p;
}

// The count and the loops.
size_t LoopsBytes(const TaoVertexListList& l) {
    // Must agree byte for byte with what PutLoops writes, since the room is made from this sum and
    // the writing is unchecked. Two triangles take 4 + 21 + 21 = 46 bytes. Pending loops are
    // measured as they lie, so that saving a list does not force its loops to be made.
    size_t total = 4;
    if (l.PendingCount() > 0) {
        l.ForEachPendingLoop([&](TVertexItem* const*, uint32_t n, bool) { total += ReadLoopBytes(n); });
        return total;
    }
    for (const TaoVertexList* loop : l.Loops())
        total += LoopBytes(*loop);
    return total;
}

uint8_t* PutLoops(uint8_t* p, const TaoVertexListList& l) {
    const auto count = static_cast<int32_t>(l.Count());
    std::memcpy(p, &count, 4);
    p += 4;
    if (l.PendingCount() > 0) {
        l.ForEachPendingLoop(
            [&](TVertexItem* const* v, uint32_t n, bool enabled) { p = PutReadLoop(p, v, n, enabled); });
        return p;
    }
    for (const TaoVertexList* loop : l.Loops())
        p = PutLoop(p, *loop);
    return p;
}

void AppendLoops(TLoopBytes& b, const TaoVertexListList& l) {
    const size_t at = b.Extend(LoopsBytes(l)); // may move the bytes
    PutLoops(b.B.data() + at, l);
}

// Composes into a per-thread buffer and writes the result (composing only
// appends loops, it never saves through a stream again).
template <class F> void WriteComposed(TStream& S, F&& compose) {
    // The buffer keeps its capacity from call to call on the thread. The stream is touched only
    // after compose has returned, so an exception raised while composing leaves nothing half
    // written.
    thread_local std::vector<uint8_t> bytes;
    bytes.clear();
    TLoopBytes b(bytes);
    compose(b);
    S.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// Reads loops from bytes in memory with the checks the block streams make:
// a block's window ends at its byte count or at the data's end, whichever
// comes first, and a read past the window fails.
class TLoopReader {
public:
    TLoopReader(const uint8_t* p, int64_t n) : FP(p), FEnd(n) {}
    int64_t Left() const { return FEnd - FPos; }
    template <class T> T Get() {
        if (Left() < static_cast<int64_t>(sizeof(T))) [[unlikely]]
            ShortRead();
        T v;
        std::memcpy(&v, FP + FPos, sizeof(T));
        FPos += static_cast<int64_t>(sizeof(T));
        return v;
    }
    // The value Get would give, left in place.
    template <class T> T Peek() const {
        if (Left() < static_cast<int64_t>(sizeof(T))) [[unlikely]]
            ShortRead();
        T v;
        std::memcpy(&v, FP + FPos, sizeof(T));
        return v;
    }
    // The next n bytes (n within Left()), passed over.
    const uint8_t* Take(int64_t n) {
        // Does no check of its own, unlike Get: the caller compares n with Left() first.
        const uint8_t* p = FP + FPos;
        FPos += n;
        return p;
    }
    // Opens the window of the block starting here; gives the outer end.
    int64_t OpenBlock() {
        // Get moves FPos past the length first, so the window starts at the body. If the length
        // says 50 and 20 bytes are left in the outer window, the inner one ends after 20, and a
        // read beyond that raises. Windows nest as long as each outer end is handed back to
        // CloseBlock.
        const uint32_t len = Get<uint32_t>();
        const int64_t outer = FEnd;
        FEnd = FPos + std::min<int64_t>(len, Left());
        return outer;
    }
    void CloseBlock(int64_t outer) {
        // Jumps to the end of the window, however much of it was read. Bytes a block carries after
        // the known values are passed over, and the next block is found at its right place.
        FPos = FEnd;
        FEnd = outer;
    }

private:
    // Out of line, so that Get stays small enough to be inlined.
    [[noreturn, gnu::cold, gnu::noinline]] static void ShortRead() { throw EReadError("Stream read error"); }
    const uint8_t* FP;
    int64_t FPos = 0, FEnd;
};

// A loop's body: its count, the enabled flag and the vertex numbers, each
// number's vertex put at AMore(n), the room for the loop's n vertices; gives
// the flag.
template <class More> bool ReadLoopVertices(TLoopReader& r, TDicVertexList& AVertex, More&& AMore) {
    // The count is tested against the window before AMore is called, so room is not asked for
    // numbers that the data cannot hold. A count of 0 passes and gives an empty loop with its
    // flag.
    const auto n = r.Get<int32_t>();
    const auto flag = r.Get<uint8_t>();
    if (n < 0 || static_cast<int64_t>(n) * 4 > r.Left())
        ThrowCount(n, "TaoVertexList");
    // The numbers lie within the block (checked above): read in place.
    const uint8_t* no = r.Take(static_cast<int64_t>(n) * 4);
    AVertex.FindCachePnts(no, static_cast<size_t>(n), AMore(static_cast<size_t>(n)));
    return flag != 0;
}

// The body into a fresh loop (its vertices appended in place, unsorted as
// AddItem leaves them).
void ReadLoopBody(TLoopReader& r, TDicVertexList& AVertex, TaoVertexList& l) {
    TVertexRow& row = l.Items();
    l.IsEnabled = ReadLoopVertices(r, AVertex, [&row](size_t n) {
        const size_t at = row.size();
        row.resize(at + n);
        return row.data() + at;
    });
}

void ReadLoop(TLoopReader& r, TDicVertexList& AVertex, TaoVertexList& l) {
    const int64_t outer = r.OpenBlock();
    ReadLoopBody(r, AVertex, l);
    r.CloseBlock(outer);
}

void ReadLoops(TLoopReader& r, TDicVertexList& AVertex, TaoVertexListList& l, TLoadArena* AArena = nullptr) {
    const auto n = r.Get<int32_t>();
    if (n < 0 || static_cast<int64_t>(n) * (4 + 4 + 1) > r.Left())
        ThrowCount(n, "TaoVertexListList");
    if (n == 0)
        return;
    // Without an arena, or when the list cannot take pending loops, the loops are made as objects
    // in one block of the list. Each is then filled in place, its own window opened and closed by
    // ReadLoop.
    if (!AArena || !l.TakesReadLoops()) {
        TaoVertexList* loops = l.AddBlock(n, AArena);
        for (int32_t i = 0; i < n; ++i)
            ReadLoop(r, AVertex, loops[i]);
        return;
    }
    // Into the arena as loops read, made as loop objects only when asked
    // for: a file holds millions of loops, most only drawn or saved again.
    // The room for the vertices from the loops' windows (a loop of n
    // vertices needs 9 + 4 n bytes of its window; a larger count fails
    // the read), beside the faces, which then lie closer together.
    size_t room = 0;
    {
        // Scans with a copy of the reader, so r stays at the first loop for the real reading
        // below. The scan raises nothing for an odd length: it stops when fewer than four bytes
        // are left.
        TLoopReader scan = r;
        for (int32_t i = 0; i < n && scan.Left() >= 4; ++i) {
            const int64_t outer = scan.OpenBlock();
            // A window of 17 bytes gives (17 - 5) / 4 = 3 vertices. One shorter than 5 bytes adds
            // no room, as the real read raises on it before storing a vertex. Since a loop's count
            // must fit its window, the sum is enough for the loops together.
            if (scan.Left() >= 5)
                room += static_cast<size_t>((scan.Left() - 5) / 4);
            scan.CloseBlock(outer);
        }
    }
    // The room of the loop objects kept after the vertices, so that making
    // them takes nothing from the arena (nor its lock).
    const auto N = static_cast<size_t>(n);
    TLoadArena& side = AArena->Side();
    const size_t read = TaoVertexListList::ReadRoom(N, room);
    // The loop objects lie in the same allocation, which is aligned for vertex pointers and no
    // more. If a loop came to need a wider alignment, the allocation would have to ask for it.
    static_assert(alignof(TaoVertexList) <= sizeof(TVertexItem*));
    auto* head = static_cast<TaoVertexListList::TReadHead*>(
        side.Allocate(read + N * sizeof(TaoVertexList), sizeof(TVertexItem*)));
    head->Room = reinterpret_cast<TaoVertexList*>(reinterpret_cast<uint8_t*>(head) + read);
    head->Arena = &side;
    uint32_t* counts = head->Counts();
    TVertexItem** v = TaoVertexListList::ReadVertices(head, N);
    // The vertices of the loops lie one after another, and v moves on by each loop's count. No
    // start offsets are stored: a loop begins where the counts before it add up to.
    for (size_t i = 0; i < N; ++i) {
        const int64_t outer = r.OpenBlock();
        uint32_t c = 0;
        const bool enabled = ReadLoopVertices(r, AVertex, [&](size_t k) {
            c = static_cast<uint32_t>(k);
            return v;
        });
        // Count and enabled flag share one 32-bit word. ClearEnabled and IsEnabled work on the
        // flag bit there without making the loops.
        counts[i] = c | (enabled ? TaoVertexListList::kReadEnabled : 0);
        v += c;
        r.CloseBlock(outer);
    }
    // Handed over last, when each loop has been read. If an exception comes earlier, the list is
    // still empty and does not point to a half-filled head.
    l.TakeReadLoops(head, n);
}

// The bytes of the block starting at the stream's position, cut at the
// stream's end as a block stream's window is; the stream is left after them.
// In place when the stream holds its bytes in memory, else read into buffer.
std::span<const uint8_t> ReadBlockBytes(TStream& S, std::vector<uint8_t>& buffer) {
    // The span may point into the stream's own memory or into buffer, so it is valid while both
    // stay unchanged. The length read is cut to the bytes left, and a block cut short shows up
    // later as a short read or a wrong size.
    uint32_t len = 0;
    ReadValue(S, len);
    const int64_t n = std::min<int64_t>(len, BytesLeft(S));
    return {TakeBytes(S, n, buffer), static_cast<size_t>(n)};
}

// A dictionary's vertex block (24 bytes a vertex) read at once, the window a
// block stream would give, into a buffer kept a thread unless large.
struct TVertexBlockBytes {
    std::vector<uint8_t>& Bytes;
    const uint8_t* Data; // the block's bytes: in place when the stream holds them
    int64_t Length;
    size_t Count;

    explicit TVertexBlockBytes(TStream& S) : Bytes(Buffer()) {
        const std::span<const uint8_t> block = ReadBlockBytes(S, Bytes);
        Data = block.data();
        Length = static_cast<int64_t>(block.size());
        // Each vertex is three doubles: 72 bytes are 3 vertices, while 70 bytes raise. Shrink is
        // called by hand before the throw because a destructor does not run for an object whose
        // constructor fails.
        if (Length % 24 != 0) {
            Shrink();
            throw EReadError("ReadError:TDicVertexList: vertex block of " + std::to_string(Length) +
                             " bytes");
        }
        Count = static_cast<size_t>(Length / 24);
    }
    ~TVertexBlockBytes() { Shrink(); }
    TVertexBlockBytes(const TVertexBlockBytes&) = delete;
    TVertexBlockBytes& operator=(const TVertexBlockBytes&) = delete;

private:
    void Shrink() {
        // Above 16 MiB, about 699,000 vertices, the thread gives the memory back; smaller buffers
        // are kept for the next load. Swapping with an empty vector releases the capacity, which
        // clear() would keep. Data may point into this buffer, so this must come after its last
        // use.
        if (Bytes.capacity() > (size_t{16} << 20))
            std::vector<uint8_t>().swap(Bytes);
    }
    static std::vector<uint8_t>& Buffer() {
        thread_local std::vector<uint8_t> bytes;
        return bytes;
    }
};

} // namespace

// ---------------------------------------------------------------------------

TDicVertexList::TDicVertexList(int AKeta, bool AOwnerObject) : FKeta(AKeta), FOwns(AOwnerObject) {}

// The load is ended first. That frees cached vertices that were not entered, and it resets
// FLoading, without which Clear would keep the blocks.
TDicVertexList::~TDicVertexList() {
    EndLoadStream();
    Clear();
}

// The single vertices must go before FBlocks is cleared, because InBlock looks at the blocks to
// tell the two kinds apart. A dictionary that does not own its vertices deletes none of them here,
// whoever holds them.
void TDicVertexList::Clear() {
    // Only the vertices made one by one are freed one by one (a file's
    // dictionary holds hundreds of thousands, all in its blocks).
    if (FOwns && FLoose > 0)
        for (TVertexItem* v : FItems)
            if (!InBlock(v))
                delete v;
    FLoose = 0;
    FItems.clear();
    FOrder.clear();
    FTable.clear();
    if (!FLoading) // the cache still hands out the block's vertices
        FBlocks.clear();
}

// std::less orders pointers into different arrays, which the built-in < does not promise. The end
// of each range is exclusive.
bool TDicVertexList::InBlock(const TVertexItem* v) const {
    const std::less<const TVertexItem*> below;
    for (const TVertexBlock& b : FBlocks)
        if (!below(v, b.Items.get()) && below(v, b.Items.get() + b.N))
            return true;
    return false;
}

// Gives the index into FOrder and FItems, which run in parallel, or -1. The key is compared as
// given; rounding is the caller's part.
int32_t TDicVertexList::Find(const TPointX& AKey) const {
    if (FTable.empty())
        return -1;
    const uint64_t h = Spread(TPointXKeyHash()(AKey));
    const uint32_t tag = static_cast<uint32_t>(h >> 32);
    const size_t mask = FTable.size() - 1;
    // Linear probing from the slot the low hash bits name, wrapping round at the end. The walk
    // ends because the table is kept at most half full, so an empty slot follows sooner or later.
    // Entries are not removed one by one, which is why an empty slot proves the key absent.
    for (size_t i = static_cast<size_t>(h) & mask;; i = (i + 1) & mask) {
        const uint64_t e = FTable[i];
        if (e == 0)
            return -1;
        if (static_cast<uint32_t>(e >> 32) == tag) {
            // An entry holds the high 32 hash bits as a tag and the index plus one in the low 32.
            // Index 0 is thus stored as 1, and a whole entry of 0 can mean an empty slot. The tag
            // saves most of the lookups in FOrder; equal tags still need the full comparison.
            const int32_t idx = static_cast<int32_t>(static_cast<uint32_t>(e)) - 1;
            if (TPointXKeyEq()(FOrder[static_cast<size_t>(idx)], AKey))
                return idx;
        }
    }
}

void TDicVertexList::Grow() {
    Rehash(FTable.empty() ? 1024 : FTable.size() * 2);
}

// n must be a power of two, for the mask, and larger than the number of keys, or the probing would
// not end. The hashes are computed anew because an entry keeps only their upper half. Keys in
// FOrder are distinct, so no comparison is needed here.
void TDicVertexList::Rehash(size_t n) {
    FTable.assign(n, 0);
    const size_t mask = n - 1;
    for (size_t k = 0; k < FOrder.size(); ++k) {
        const uint64_t h = Spread(TPointXKeyHash()(FOrder[k]));
        size_t i = static_cast<size_t>(h) & mask;
        while (FTable[i] != 0)
            i = (i + 1) & mask;
        FTable[i] = (h & 0xFFFFFFFF00000000ull) | static_cast<uint64_t>(k + 1);
    }
}

// ACount is the total number of keys, not the number to be added. For 600 keys the table grows
// from 1024 to 2048, as 601 * 2 = 1202 exceeds 1024; 511 keys still fit 1024. Up to ACount keys
// can then be entered through SlotOfHash, which does not grow the table.
void TDicVertexList::Reserve(size_t ACount) {
    FOrder.reserve(ACount);
    FItems.reserve(ACount);
    size_t n = FTable.empty() ? 1024 : FTable.size();
    while ((ACount + 1) * 2 > n)
        n *= 2;
    if (n > FTable.size())
        Rehash(n);
}

void TDicVertexList::SetDblKeta(double ADblKeta) {
    // The factor is 1 / ln 10, so L is the base-10 logarithm: a step of 0.00002 gives -4.699 and 4
    // decimals, and a step of 10 is raised to the minimum of 3. Zero or a negative step has no
    // finite logarithm and gives 12. The inner clamp keeps the value within int before the cast.
    const double L = std::log(ADblKeta) * 0.4342944819032518;
    int k = std::isfinite(L) ? -static_cast<int>(std::trunc(std::clamp(L, -1e6, 1e6))) : 12;
    FKeta = std::clamp(k, 3, 12);
}

TPointX TDicVertexList::XyzRound(const TPointX& APnt) const {
    // The value of the coordinate's locale-free text, without the text
    // where the arithmetic is exact.
    return TPointX(RoundDecText(APnt.dX, FKeta), RoundDecText(APnt.dY, FKeta), RoundDecText(APnt.dZ, FKeta));
}

// Gives the vertex slot of a key, entering the key if it is new. The reference points into FItems,
// so set it before the next key goes in. Growing comes first: it moves the entries, and SlotOfHash
// relies on finding a free slot.
TVertexItem*& TDicVertexList::Slot(const TPointX& AKey, bool& ANew) {
    if ((FOrder.size() + 1) * 2 > FTable.size())
        Grow();
    return SlotOfHash(AKey, Spread(TPointXKeyHash()(AKey)), ANew);
}

// h must be the Spread hash of AKey, and the table must have room, as ensured by Slot or Reserve.
// On a full table the probing would not end.
TVertexItem*& TDicVertexList::SlotOfHash(const TPointX& AKey, uint64_t h, bool& ANew) {
    const uint32_t tag = static_cast<uint32_t>(h >> 32);
    const size_t mask = FTable.size() - 1;
    size_t i = static_cast<size_t>(h) & mask;
    for (;; i = (i + 1) & mask) {
        const uint64_t e = FTable[i];
        if (e == 0)
            break;
        if (static_cast<uint32_t>(e >> 32) == tag) {
            const size_t idx = static_cast<size_t>(static_cast<uint32_t>(e)) - 1;
            if (TPointXKeyEq()(FOrder[idx], AKey)) {
                ANew = false;
                return FItems[idx];
            }
        }
    }
    // A new key starts with a null vertex, which the caller may fill. FOrder grows before the
    // entry is written, so its size is already the index plus one that the entry stores.
    ANew = true;
    FOrder.push_back(AKey);
    FItems.push_back(nullptr);
    FTable[i] = (h & 0xFFFFFFFF00000000ull) | static_cast<uint64_t>(FOrder.size());
    return FItems.back();
}

TVertexItem* TDicVertexList::AddPoint(double x, double y, double z) {
    return AddRoundedPoint(XyzRound(TPointX(x, y, z)));
}

// Takes the key as it stands, so the caller must have rounded it the way XyzRound does; otherwise
// near-equal points get vertices of their own.
TVertexItem* TDicVertexList::AddRoundedPoint(const TPointX& AKey) {
    bool fresh = false;
    TVertexItem*& v = Slot(AKey, fresh);
    // Tests the vertex and not the fresh flag: a coordinate entered by AddVertexList is known but
    // has no vertex yet, and gets it here. FLoose counts the vertices made this way, so that Clear
    // knows there are some to delete singly.
    if (!v) {
        v = new TVertexItem(AKey.dX, AKey.dY, AKey.dZ);
        ++FLoose;
    }
    return v;
}

namespace {

// Closes a loop built vertex by vertex: a last vertex equal to the first is
// dropped; the loop holds when it has more than two vertices, none twice.
bool CloseVertexLoop(TVertexList& AVertexPoly) {
    // The vertices A, B, C, A become A, B, C and hold. A, B, C, B fails because B appears twice.
    // Comparing pointers is enough, as the dictionary gives one coordinate one vertex.
    if (AVertexPoly.Count() > 1 && AVertexPoly.First() == AVertexPoly.Last())
        AVertexPoly.Delete(AVertexPoly.Count() - 1);
    const int n = AVertexPoly.Count();
    if (n <= 16) {
        // Short loops (the clip's triangles and small pieces) without a set.
        for (int i = 1; i < n; ++i)
            for (int j = 0; j < i; ++j)
                if (AVertexPoly[i] == AVertexPoly[j])
                    return false;
    } else {
        std::unordered_set<TVertexItem*> seen;
        seen.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            if (!seen.insert(AVertexPoly[i]).second)
                return false;
    }
    return n > 2;
}

} // namespace

// Neighbouring points that round to the same coordinate collapse into one vertex here. AVertexPoly
// is not cleared first, so pass an empty list for a loop of its own. On false the vertices made
// stay in the dictionary and the list keeps what was added.
bool TDicVertexList::PolyLineToVertexPolygon(const TMakePolyline& APolyLine, TVertexList& AVertexPoly) {
    for (const TPointX& p : APolyLine.Points()) {
        TVertexItem* v = AddPoint(p);
        if (AVertexPoly.Count() > 0 && AVertexPoly.Last() == v)
            continue;
        AVertexPoly.AddItem(v);
    }
    return CloseVertexLoop(AVertexPoly);
}

bool TDicVertexList::RoundedToVertexPolygon(const TPointX* AKeys, size_t ACount, TVertexList& AVertexPoly) {
    for (size_t i = 0; i < ACount; ++i) {
        TVertexItem* v = AddRoundedPoint(AKeys[i]);
        if (AVertexPoly.Count() > 0 && AVertexPoly.Last() == v)
            continue;
        AVertexPoly.AddItem(v);
    }
    return CloseVertexLoop(AVertexPoly);
}

// Looks up the exact coordinates, while TryGetXyz rounds them first. The result tells whether the
// coordinate is known: Value can be null with a result of true when the key was entered without a
// vertex.
bool TDicVertexList::TryGetVertex(const TVertexItem* AKey, TVertexItem*& Value) const {
    const int32_t i = Find(PointOf(AKey));
    Value = i < 0 ? nullptr : FItems[static_cast<size_t>(i)];
    return i >= 0;
}

bool TDicVertexList::TryGetXyz(const TVertexItem* AKey, TVertexItem*& Value) const {
    return TryGetXyz(PointOf(AKey), Value);
}

bool TDicVertexList::TryGetXyz(const TPointX& APnt, TVertexItem*& Value) const {
    const int32_t i = Find(XyzRound(APnt));
    Value = i < 0 ? nullptr : FItems[static_cast<size_t>(i)];
    return i >= 0;
}

// Enters the coordinates alone. The vertices of the list are not taken over: a new slot stays null
// until AddRoundedPoint fills it, and BeginSaveStream raises while one is left.
void TDicVertexList::AddVertexList(std::span<TVertexItem* const> AVertexList) {
    bool fresh;
    for (TVertexItem* v : AVertexList)
        Slot(PointOf(v), fresh);
}

void TDicVertexList::AddVertexList(const TVertexList& AVertexList) {
    bool fresh;
    for (int i = 0; i < AVertexList.Count(); ++i)
        Slot(PointOf(AVertexList[i]), fresh);
}

void TDicVertexList::AddXyzList(const TVertexList& AVertexList) {
    bool fresh;
    for (int i = 0; i < AVertexList.Count(); ++i)
        Slot(XyzRound(PointOf(AVertexList[i])), fresh);
}

// Looks for missing vertices before anything is numbered or written, so a failure changes neither
// the vertices nor the stream.
void TDicVertexList::BeginSaveStream(TStream& S) {
    for (TVertexItem* v : FItems)
        if (!v)
            throw EKelError("TDicVertexList: a coordinate without a vertex cannot be saved");
    // The block's length and the coordinates composed in memory and written
    // at once: the bytes a block of three values a vertex makes.
    WriteComposed(S, [this](TLoopBytes& b) {
        const size_t at = b.OpenBlock();
        const size_t from = b.Extend(FItems.size() * 24); // may move the bytes
        uint8_t* p = b.B.data() + from;
        int n = 0;
        for (TVertexItem* v : FItems) {
            // The number is the vertex's place in order of entry, which is also its place in the
            // block. Loops saved afterwards write this Attr, so save them before the dictionary or
            // the numbers change. Three vertices give a length of 72 and 76 bytes in all.
            v->Attr = n++;
            std::memcpy(p, &v->Vertex.x, 8);
            std::memcpy(p + 8, &v->Vertex.y, 8);
            std::memcpy(p + 16, &v->Vertex.z, 8);
            p += 24;
        }
        b.CloseBlock(at);
    });
}

// Fills the number-to-vertex cache and leaves the lookup table empty; the vertices enter it later,
// through EnterCache or one at a time through EnterCachePnt. A block of a wrong size raises before
// the old contents are cleared.
void TDicVertexList::BeginLoadStream(TStream& S) {
    EndLoadStream();
    TVertexBlockBytes vb(S);
    const uint8_t* const bytes = vb.Data;
    const int64_t len = vb.Length;
    const size_t n = vb.Count;
    // An owning dictionary's vertices in one block; a borrowing one's each
    // on its own, as they outlive the dictionary.
    std::unique_ptr<TVertexItem[]> block;
    std::vector<std::unique_ptr<TVertexItem>> cache;
    if (FOwns)
        block = std::make_unique_for_overwrite<TVertexItem[]>(n); // each vertex set below
    else
        cache.reserve(n);
    TLoopReader in(bytes, len);
    for (size_t i = 0; i < n; ++i) {
        const auto x = in.Get<double>();
        const auto y = in.Get<double>();
        const auto z = in.Get<double>();
        if (block)
            block[i].Vertex = {x, y, z};
        else
            cache.push_back(std::make_unique<TVertexItem>(x, y, z));
    }
    Clear();
    Reserve(n);
    // Reserved up front, so that the push_back calls below do not allocate: a vertex just released
    // from its unique_ptr would have no owner if one failed.
    FCachePnt.reserve(n);
    if (block) {
        for (size_t i = 0; i < n; ++i)
            FCachePnt.push_back(&block[i]);
        FBlocks.push_back({std::move(block), n});
    } else {
        for (auto& v : cache)
            FCachePnt.push_back(v.release());
    }
    FLoading = true;
}

// Gives the same result as BeginLoadStream followed by EnterCache, in one pass over the records. A
// borrowing dictionary takes the two steps, because its vertices are separate objects and a
// duplicate has to be deleted singly.
void TDicVertexList::BeginLoadStreamEntered(TStream& S) {
    if (!FOwns) {
        BeginLoadStream(S);
        EnterCache();
        return;
    }
    EndLoadStream();
    TVertexBlockBytes vb(S);
    const uint8_t* const bytes = vb.Data;
    const size_t n = vb.Count;
    auto block = std::make_unique_for_overwrite<TVertexItem[]>(n); // each vertex set below
    // Nothing fails from here on: the dictionary is emptied and each record
    // entered as it is read, in the stored order as EnterCache enters them.
    Clear();
    // The table must have its full size before the loop: SlotOfHash does not grow it, and
    // THashesAhead takes its mask once.
    Reserve(n);
    FCachePnt.resize(n);
    const uint8_t* p = bytes;
    const auto keyAt = [p](size_t i) {
        TPointX k;
        std::memcpy(&k.dX, p + 24 * i, 8);
        std::memcpy(&k.dY, p + 24 * i + 8, 8);
        std::memcpy(&k.dZ, p + 24 * i + 16, 8);
        return k;
    };
    // The table slots of the records a few ahead are fetched while the
    // current one goes in, as EnterCache does.
    THashesAhead ahead(FTable, n, keyAt);
    // For the records A, B, A the table gets two keys and the cache three entries, of which
    // numbers 0 and 2 give the same vertex. The third vertex of the block stays unused and goes
    // with the block.
    for (size_t i = 0; i < n; ++i) {
        const uint64_t h = ahead.Take(i);
        const TPointX k = keyAt(i);
        TVertexItem* v = &block[i];
        v->Vertex = {k.dX, k.dY, k.dZ};
        bool fresh = false;
        TVertexItem*& slot = SlotOfHash(k, h, fresh);
        if (slot) { // a second record of one coordinate: the vertex entered first
            FCachePnt[i] = slot;
            continue;
        }
        slot = v;
        // Attr 1 marks a cached vertex as entered, and 0 as still waiting. EnterCachePnt and
        // EnterCache test this mark, and BeginSaveStream later overwrites it with the vertex
        // number.
        v->Attr = 1;
        FCachePnt[i] = v;
    }
    FBlocks.push_back({std::move(block), n});
    FLoading = true;
    FAllEntered = n > 0; // as EnterCache leaves an empty cache
}

// Enters a vertex the first time its number is asked for, so numbers that no loop uses do not
// reach the table. A number outside the cache, or a call when no load is open, raises.
TVertexItem* TDicVertexList::EnterCachePnt(int nAttr) {
    if (!FLoading || nAttr < 0 || static_cast<size_t>(nAttr) >= FCachePnt.size())
        throw EReadError("ReadError:TDicVertexList: vertex number " + std::to_string(nAttr) +
                         " outside the cache");
    TVertexItem* v = FCachePnt[static_cast<size_t>(nAttr)];
    if (v->Attr == 0) {
        bool fresh = false;
        TVertexItem*& slot = Slot(PointOf(v), fresh);
        // Two records of one coordinate share the vertex entered first; the
        // other stays unreferenced and is freed with the cache.
        if (slot && slot != v)
            return slot;
        slot = v;
        v->Attr = 1;
    }
    return v;
}

void TDicVertexList::EnterCache() {
    const size_t n = FCachePnt.size();
    if (!FLoading || n == 0)
        return;
    // Room for the present keys and the whole cache, so that the table keeps its size while the
    // hashes taken ahead are in use.
    Reserve(FOrder.size() + n);
    // The table slots of the vertices a few ahead are fetched while the
    // current one goes in.
    THashesAhead ahead(FTable, n, [this](size_t i) { return PointOf(FCachePnt[i]); });
    for (size_t i = 0; i < n; ++i) {
        const uint64_t h = ahead.Take(i);
        TVertexItem* v = FCachePnt[i];
        // Passed over only after Take, which has to be called for each index to keep the ring
        // filled.
        if (v->Attr != 0)
            continue;
        bool fresh = false;
        TVertexItem*& slot = SlotOfHash(PointOf(v), h, fresh);
        if (slot && slot != v) {
            // A second record of one coordinate: the number gives the
            // vertex entered first; a vertex of its own was never handed
            // out and goes now.
            FCachePnt[i] = slot;
            if (!InBlock(v))
                delete v;
            continue;
        }
        slot = v;
        v->Attr = 1;
    }
    FAllEntered = true;
}

// Deletes the cached vertices that were not entered. Entered ones belong to the dictionary or,
// when it only borrows, to whoever took them, and vertices in a block go with the block. Loops
// must have their numbers resolved by now, as the cache is emptied.
void TDicVertexList::EndLoadStream() {
    if (!FAllEntered) // else every cached vertex went in, or went
        for (TVertexItem* v : FCachePnt)
            if (v->Attr == 0 && !InBlock(v))
                delete v;
    FCachePnt.clear();
    FLoading = false;
    FAllEntered = false;
}

// ---------------------------------------------------------------------------

TPointX TaoVertexList::GetPoints2D(int idx) const {
    const dVertex* v = GetVertex(idx);
    return TPointX(v->x, v->y, 0);
}

// For an empty loop GetRect writes nothing, so dRect keeps its x and y bounds and only dZ is set
// to 0.
void TaoVertexList::ToPolyLine(TMakePolyline& APolyLine, TRectX& dRect) const {
    ToPolyLine(APolyLine);
    dRect.dZ = 0;
    GetRect(dRect);
}

void TaoVertexList::ToPolyLine(TMakePolyline& APolyLine) const {
    APolyLine.Clear();
    // One block for the points instead of one per doubling.
    APolyLine.Points().reserve(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i)
        APolyLine.Points().push_back(GetPoints(i));
}

void TaoVertexList::To2DPolyLine(TMakePolyline& APolyLine, TRectX& dRect) const {
    APolyLine.Clear();
    for (int i = 0; i < Count(); ++i)
        APolyLine.Points().push_back(GetPoints2D(i));
    dRect.dZ = 0;
    GetRect(dRect);
}

// Appends to the loop without clearing it. The points pass through the dictionary, so they are
// rounded and shared with other faces.
void TaoVertexList::SetPolyLine(TDicVertexList& AVertex, const TMakePolyline& APolyLine) {
    for (const TPointX& p : APolyLine.Points())
        AddItem(AVertex.AddPoint(p));
}

bool TaoVertexList::GetRect(TRectX& dRect) const {
    double a, b;
    return GetRect(dRect, a, b);
}

// For an empty loop it returns false and leaves the three outputs as they were. The rectangle is
// in plan with dZ 0; the height range goes to dz1 and dz2.
bool TaoVertexList::GetRect(TRectX& dRect, double& dz1, double& dz2) const {
    if (Count() == 0)
        return false;
    const dVertex* v = GetVertex(0);
    TRectX r;
    r.dX1 = r.dX2 = v->x;
    r.dY1 = r.dY2 = v->y;
    dz1 = dz2 = v->z;
    for (int i = 1; i < Count(); ++i) {
        v = GetVertex(i);
        r.dX1 = std::min(r.dX1, v->x);
        r.dX2 = std::max(r.dX2, v->x);
        r.dY1 = std::min(r.dY1, v->y);
        r.dY2 = std::max(r.dY2, v->y);
        dz1 = std::min(dz1, v->z);
        dz2 = std::max(dz2, v->z);
    }
    r.dZ = 0;
    dRect = r;
    return true;
}

// A disabled loop adds nothing. emplace leaves a vertex that is already in the map, and the value
// stored for it, untouched.
void TaoVertexList::SetAddrVertexList(std::unordered_map<TVertexItem*, void*>& AVertexList) const {
    if (!IsEnabled)
        return;
    for (int i = 0; i < Count(); ++i)
        AVertexList.emplace(GetVertexRec(i), nullptr);
}

namespace {

// Drops points closer than sqrt(3e-16) to the last kept one (and a last
// point that close to the first); true when the polygon shrank and keeps at
// least 3 points.
bool CleanPolygon(TMakePolyline& P) {
    // The bound is on the squared distance, so it stands for about 1.7e-8: points 1e-8 apart count
    // as one, points 1e-7 apart do not.
    auto near = [](const TPointX& a, const TPointX& b) {
        const double dx = a.dX - b.dX, dy = a.dY - b.dY, dz = a.dZ - b.dZ;
        return dx * dx + dy * dy + dz * dz <= 3e-16;
    };
    std::vector<TPointX> kept;
    for (const TPointX& p : P.Points())
        if (kept.empty() || !near(p, kept.back()))
            kept.push_back(p);
    if (kept.size() > 1 && near(kept.back(), kept.front()))
        kept.pop_back();
    // Returns false too when nothing was dropped, because a second try on the same points would
    // fail like the first. P is changed only when the result is true.
    if (kept.size() < 3 || static_cast<int>(kept.size()) == P.Count())
        return false;
    P.Points() = kept;
    return true;
}

// Turns every triangle to the loop's sense: with the corners numbered by
// their place in the loop, a triangle whose cyclic sequence falls more than
// once is reversed.
void OrientLikeLoop(const TMakePolyline& ALoop, TPolylineList& ATris) {
    // With a point present twice a corner has no single number, so the triangles are left as they
    // are. The pairwise test grows with the square of the corner count.
    const auto& pts = ALoop.Points();
    for (size_t i = 0; i < pts.size(); ++i)
        for (size_t j = i + 1; j < pts.size(); ++j)
            if (pts[i] == pts[j])
                return;
    for (int t = 0; t < ATris.Count(); ++t) {
        TMakePolyline& tri = ATris[t];
        if (tri.Count() != 3)
            continue;
        int num[3];
        bool found = true;
        for (int k = 0; k < 3 && found; ++k) {
            num[k] = -1;
            for (size_t i = 0; i < pts.size(); ++i)
                if (pts[i] == tri.Points()[static_cast<size_t>(k)]) {
                    num[k] = static_cast<int>(i);
                    break;
                }
            found = num[k] >= 0;
        }
        if (!found)
            continue;
        // Counts the falls round the cycle. In a loop 0, 1, 2, 3 the triangle 1, 2, 3 falls once
        // (3 back to 1), and so does 2, 3, 0, so both stay. The triangle 3, 2, 1 falls twice and
        // is reversed.
        const int descents = (num[1] < num[0]) + (num[2] < num[1]) + (num[0] < num[2]);
        if (descents > 1)
            tri.Reverse();
    }
}

} // namespace

// A loop of three points passes through unchanged, and a shorter one gives an empty list. The rest
// go to TessellatePolygon first. If that gives nothing, ear cutting is tried, then once more on
// the polygon without its near-equal points. AChkTinRev applies to the result of TessellatePolygon
// alone.
void TaoVertexList::ToPolyLineTriangle(TPolylineList& APolyList, bool AChkTinRev) const {
    APolyList.Clear();
    TMakePolyline poly;
    ToPolyLine(poly);
    if (poly.Count() > 3) {
        TessellatePolygon(poly, APolyList);
        if (APolyList.Count() == 0) {
            if (!TriangulatePolygonEars(poly, APolyList, true)) {
                // A failed attempt may have left some triangles behind; they are dropped so that
                // the caller gets a whole result or none.
                APolyList.Clear();
                if (CleanPolygon(poly) && !TriangulatePolygonEars(poly, APolyList, true))
                    APolyList.Clear();
            }
        } else if (AChkTinRev) {
            OrientLikeLoop(poly, APolyList);
        }
    } else if (poly.Count() == 3) {
        APolyList[APolyList.Add()] = poly;
    }
}

// A triangle keeps its own vertices. A larger loop goes through coordinates, so its triangles get
// their vertices from AVertexList after rounding, and these match the loop's own only if they come
// from that dictionary.
bool TaoVertexList::ToTriangle(TDicVertexList& AVertexList, TaoVertexListList& APolyList) const {
    APolyList.Clear();
    if (Count() > 3) {
        TPolylineList tris(true);
        ToPolyLineTriangle(tris, true);
        for (int i = 0; i < tris.Count(); ++i)
            if (tris[i].Count() == 3)
                APolyList.AddPolyLine(AVertexList, tris[i]);
    } else if (Count() == 3) {
        APolyList.AddTin(GetVertexRec(0), GetVertexRec(1), GetVertexRec(2));
    }
    return APolyList.Count() > 0;
}

// Judges by the first three vertices in plan: the face counts as vertical when they coincide or
// lie on one line. Later vertices are not looked at, so the result speaks for a flat face whose
// first corners are not in line in space.
bool TaoVertexList::IsVerticalFace() const {
    if (Count() < 3)
        return false;
    const TPointX p0 = GetPoints2D(0), p1 = GetPoints2D(1), p2 = GetPoints2D(2);
    if (p0 == p1 || p1 == p2 || p0 == p2)
        return true;
    double ax = p0.dX - p1.dX, ay = p0.dY - p1.dY, bx = p2.dX - p1.dX, by = p2.dY - p1.dY;
    // Even different points can give a squared length of 0 through underflow; the division below
    // would then yield no usable direction.
    const double la = ax * ax + ay * ay, lb = bx * bx + by * by;
    if (la == 0 || lb == 0)
        return true;
    const double na = std::sqrt(la), nb = std::sqrt(lb);
    ax /= na;
    ay /= na;
    bx /= nb;
    by /= nb;
    // Compares the unit vectors from p1 to its neighbours, for the same and for opposite
    // directions. With p0 (0,0), p1 (1,0) and p2 (3,0) they are (-1,0) and (1,0), whose sum is 0:
    // vertical. With p2 (1,1) both measures are 2: not vertical.
    return std::fabs(ax - bx) + std::fabs(ay - by) < 1e-6 || std::fabs(ax + bx) + std::fabs(ay + by) < 1e-6;
}

void TaoVertexList::SaveToStream(TStream& S, TDicVertexList*) const {
    WriteComposed(S, [this](TLoopBytes& b) { AppendLoop(b, *this); });
}

void TaoVertexList::LoadFromStream(TStream& S, TDicVertexList& AVertex) {
    std::vector<uint8_t> buffer;
    const std::span<const uint8_t> bytes = ReadBlockBytes(S, buffer);
    TLoopReader r(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Read into a loop of its own first, so a read error leaves this loop as it was.
    TaoVertexList fresh(false);
    ReadLoopBody(r, AVertex, fresh);
    Clear();
    for (int i = 0; i < fresh.Count(); ++i)
        AddItem(fresh.GetVertexRec(i));
    IsEnabled = fresh.IsEnabled;
}

// ---------------------------------------------------------------------------

void TaoVertexListList::TLoopPtrs::OutOfRange(size_t i) {
    throw std::out_of_range("TaoVertexListList: loop " + std::to_string(i) + " out of range");
}

// The old pointers are copied before Free releases them, and a failed allocation leaves the array
// untouched. n must not be below the present count, as that many entries are copied.
void TaoVertexListList::TLoopPtrs::Grow(size_t n) {
    if (n > std::numeric_limits<uint32_t>::max())
        throw std::length_error("TaoVertexListList: too many loops");
    auto* p = new TaoVertexList*[n];
    std::copy(Data(), Data() + FN, p);
    Free();
    FHeap = p;
    FCap = static_cast<uint32_t>(n);
}

// Up to two pointers lie in the object itself, more in a heap array. The source is left empty with
// its inline capacity, so the heap array has one owner. Free runs first, so the source must be
// another object.
void TaoVertexListList::TLoopPtrs::TakeFrom(TLoopPtrs& AOther) {
    Free();
    if (AOther.OnHeap()) {
        FHeap = AOther.FHeap;
    } else {
        FInline[0] = AOther.FInline[0];
        FInline[1] = AOther.FInline[1];
    }
    FCap = AOther.FCap;
    FN = AOther.FN;
    AOther.FInline[0] = AOther.FInline[1] = nullptr;
    AOther.FN = 0;
    AOther.FCap = kInline;
}

void TaoVertexListList::TLoopPtrs::swap(TLoopPtrs& AOther) {
    TLoopPtrs t;
    t.TakeFrom(*this);
    TakeFrom(AOther);
    AOther.TakeFrom(t);
}

// True when at least one loop is enabled, false for an empty list. Pending loops are judged by the
// flag bits in their counts and stay pending.
bool TaoVertexListList::IsEnabled() const {
    if (Read())
        return std::any_of(FFirstBlock.Head->Counts(), FFirstBlock.Head->Counts() + FFirstBlock.N,
                           [](uint32_t c) { return (c & kReadEnabled) != 0; });
    return std::any_of(FList.begin(), FList.end(), [](const TaoVertexList* l) { return l->IsEnabled; });
}

void TaoVertexListList::Swap(TaoVertexListList& AOther) {
    FList.swap(AOther.FList);
    std::swap(FFirstBlock.Loops, AOther.FFirstBlock.Loops);
    std::swap(FFirstBlock.N, AOther.FFirstBlock.N);
    std::swap(FFirstBlock.InArena, AOther.FFirstBlock.InArena);
    std::swap(FFirstBlock.Owns, AOther.FFirstBlock.Owns);
    // The state goes with its block, so pending loops stay pending in the other list. It is an
    // atomic, which std::swap cannot exchange, and the load and store pairs are not one atomic
    // step: no other thread may use either list meanwhile.
    const uint8_t state = FFirstBlock.State.load(std::memory_order_relaxed);
    FFirstBlock.State.store(AOther.FFirstBlock.State.load(std::memory_order_relaxed),
                            std::memory_order_relaxed);
    AOther.FFirstBlock.State.store(state, std::memory_order_relaxed);
    FBlocks.swap(AOther.FBlocks);
}

void TaoVertexListList::TakeReadLoops(TReadHead* AHead, int n) {
    if (!TakesReadLoops())
        throw EKelError("TaoVertexListList: loops read are taken by an empty owning list only");
    if (n <= 0)
        return;
    // The state is stored last with release order, so a thread that sees kRead through an
    // acquiring load also sees the head and the count.
    FFirstBlock.Head = AHead;
    FFirstBlock.N = static_cast<uint32_t>(n);
    FFirstBlock.InArena = true;
    FFirstBlock.State.store(kRead, std::memory_order_release);
}

// Turns pending loops into objects on first need, behind a const interface, so several readers may
// arrive at once. The exchange from kRead to kMaking lets one of them through. The others wait
// until the state changes, and the acquiring load then shows them the finished FList.
void TaoVertexListList::MakeReadLoops() const {
    uint8_t state = kRead;
    if (!FFirstBlock.State.compare_exchange_strong(state, kMaking, std::memory_order_acquire)) {
        // Made by another reader, or being made: wait for it.
        while (FFirstBlock.State.load(std::memory_order_acquire) == kMaking)
            std::this_thread::yield();
        return;
    }
    // In the room kept for them, else in room from the arena.
    TaoVertexList* loops = FFirstBlock.Head->Room;
    if (!loops) {
        // Lists read into the same arena may be converted on different threads, so taking room
        // from it needs its lock.
        const std::lock_guard<std::mutex> lock(FFirstBlock.Head->Arena->Lock());
        loops = static_cast<TaoVertexList*>(
            FFirstBlock.Head->Arena->Allocate(sizeof(TaoVertexList) * FFirstBlock.N, alignof(TaoVertexList)));
        FFirstBlock.Head->Room = loops;
    }
    FList.reserve(FFirstBlock.N);
    uint32_t i = 0;
    ForEachPendingLoop([&](TVertexItem* const* v, uint32_t c, bool enabled) {
        // Built in place in raw memory, so these objects must not be deleted; ClearLoops runs
        // their destructors. The vertex pointers are copied into each loop's own row.
        TaoVertexList& l = *new (loops + i++) TaoVertexList(false);
        l.Items().assign(v, v + c);
        l.IsEnabled = enabled;
        FList.push_back(&l);
    });
    FFirstBlock.State.store(kMadeFromRead, std::memory_order_release);
}

// Loops added singly are deleted first, since InBlock needs the blocks to recognise the others.
// For loops still pending neither branch below applies: no objects were built, and their memory
// belongs to the arena. The list ends in state kMade without a block, ready to be filled again.
void TaoVertexListList::ClearLoops() {
    const uint8_t state = FFirstBlock.State.load(std::memory_order_relaxed);
    if (FFirstBlock.Owns)
        for (TaoVertexList* l : FList)
            if (!InBlock(l)) // a block's loops go with the block
                delete l;
    FList.clear();
    if (state == kMade)
        TBlock{FFirstBlock.Loops, FFirstBlock.N, FFirstBlock.InArena}.Free();
    else if (state == kMadeFromRead) // the loops made in the room read
        TBlock{FFirstBlock.Head->Room, FFirstBlock.N, true}.Free();
    FFirstBlock.Loops = nullptr;
    FFirstBlock.N = 0;
    FFirstBlock.State.store(kMade, std::memory_order_relaxed);
    if (FBlocks) {
        for (TBlock& b : *FBlocks)
            b.Free();
        FBlocks.reset();
    }
}

bool TaoVertexListList::InBlock(const TaoVertexList* ALoop) const {
    const std::less<const TaoVertexList*> below;
    const auto in = [&](const TaoVertexList* ALoops, uint32_t N) {
        return N > 0 && !below(ALoop, ALoops) && below(ALoop, ALoops + N);
    };
    // The state tells where the first block's loops lie: in Loops when made directly, in the
    // head's Room when made from a read.
    const uint8_t state = FFirstBlock.State.load(std::memory_order_relaxed);
    if (state == kMade && in(FFirstBlock.Loops, FFirstBlock.N))
        return true;
    if (state == kMadeFromRead && in(FFirstBlock.Head->Room, FFirstBlock.N))
        return true;
    if (FBlocks)
        for (const TBlock& b : *FBlocks)
            if (in(b.Loops, b.N))
                return true;
    return false;
}

void TaoVertexListList::TBlock::Free() noexcept {
    if (!Loops)
        return;
    if (!InArena) {
        delete[] Loops;
        return;
    }
    // The arena keeps the memory, so only the destructors run, which release what the loops hold
    // themselves.
    for (uint32_t i = 0; i < N; ++i)
        Loops[i].~TaoVertexList();
}

TaoVertexList* TaoVertexListList::AddBlock(int n, TLoadArena* AArena) {
    if (!FFirstBlock.Owns)
        throw EKelError("TaoVertexListList: loops made in a block need an owning list");
    if (n <= 0)
        return nullptr;
    // Pending loops are made into objects first, as new ones can only be appended to a list of
    // real pointers.
    Made();
    const auto N = static_cast<size_t>(n);
    // All the room in the pointer lists is reserved before the loops are built, so that the later
    // push_back calls do not fail and leave a block that no list knows.
    FList.reserve(FList.size() + N);
    if (FFirstBlock.Loops && !FBlocks)
        FBlocks = std::make_unique<std::vector<TBlock>>();
    if (FBlocks)
        FBlocks->reserve(FBlocks->size() + 1);
    TBlock b{nullptr, static_cast<uint32_t>(N), AArena != nullptr};
    if (AArena) {
        b.Loops =
            static_cast<TaoVertexList*>(AArena->Allocate(N * sizeof(TaoVertexList), alignof(TaoVertexList)));
        for (size_t i = 0; i < N; ++i)
            new (b.Loops + i) TaoVertexList();
    } else {
        b.Loops = new TaoVertexList[N];
    }
    for (size_t i = 0; i < N; ++i)
        FList.push_back(b.Loops + i);
    // The first block is kept in the object itself. Lists with a single block thus do without the
    // extra vector, which is made for the second block on.
    if (!FFirstBlock.Loops) {
        FFirstBlock.Loops = b.Loops;
        FFirstBlock.N = b.N;
        FFirstBlock.InArena = b.InArena;
    } else {
        FBlocks->push_back(b);
    }
    return b.Loops;
}

// An owning list takes the loop over and deletes it later; a list that only borrows needs the loop
// to outlive its use here.
int TaoVertexListList::Add(TaoVertexList* ALoop) {
    Made().push_back(ALoop);
    return Count() - 1;
}

// The old loop is deleted only if the list owns it and it was made singly. One inside a block
// cannot be freed alone and stays until Clear. Putting the same loop back does nothing.
void TaoVertexListList::Replace(int i, TaoVertexList* ALoop) {
    TaoVertexList*& slot = Made().at(static_cast<size_t>(i));
    if (FFirstBlock.Owns && slot != ALoop && !InBlock(slot))
        delete slot;
    slot = ALoop;
}

// A negative count empties the list, and a count at or above the present one changes nothing.
void TaoVertexListList::Truncate(int ACount) {
    const size_t n = static_cast<size_t>(std::max(ACount, 0));
    if (n >= Made().size())
        return;
    if (FFirstBlock.Owns)
        for (size_t i = n; i < FList.size(); ++i)
            if (!InBlock(FList[i])) // stays with its block until Clear
                delete FList[i];
    FList.resize(n);
}

int TaoVertexListList::AddTin(TVertexItem* v1, TVertexItem* v2, TVertexItem* v3) {
    auto* l = new TaoVertexList(false);
    l->AddItem(v1);
    l->AddItem(v2);
    l->AddItem(v3);
    return Add(l);
}

int TaoVertexListList::AddPolyLine(TDicVertexList& AVertex, const TMakePolyline& APoly) {
    auto* l = new TaoVertexList(false);
    l->SetPolyLine(AVertex, APoly);
    return Add(l);
}

int TaoVertexListList::AddPolyLine(TDicVertexList& AVertex, int nN, const TPointX* APoint) {
    auto* l = new TaoVertexList(false);
    for (int i = 0; i < nN; ++i)
        l->AddItem(AVertex.AddPoint(APoint[i]));
    return Add(l);
}

// Copies the vertex pointers, so the new loop shares its vertices with APoly and no rounding takes
// place.
int TaoVertexListList::AddPolyLine(const TaoVertexList& APoly) {
    auto* l = new TaoVertexList(false);
    for (int i = 0; i < APoly.Count(); ++i)
        l->AddItem(APoly.GetVertexRec(i));
    return Add(l);
}

// Copies pointers to the loops, not the loops. An owning target would delete them a second time,
// hence the check. The target is valid while this list keeps its loops.
void TaoVertexListList::CopyAddr(TaoVertexListList& AList, bool AForced) const {
    if (AList.FFirstBlock.Owns)
        throw EListError("TaoVertexListList.CopyAddr: the target must not own its loops");
    for (TaoVertexList* l : Made())
        if (AForced || l->IsEnabled)
            AList.Add(l);
}

void TaoVertexListList::ClearEnabled() {
    if (Read()) {
        // Clears the flag bit and keeps the count, so the loops come out disabled when they are
        // made later.
        for (uint32_t i = 0; i < FFirstBlock.N; ++i)
            FFirstBlock.Head->Counts()[i] &= ~kReadEnabled;
        return;
    }
    for (TaoVertexList* l : FList)
        l->IsEnabled = false;
}

void TaoVertexListList::SetAddrVertexList(std::unordered_map<TVertexItem*, void*>& AVertexList) const {
    for (TaoVertexList* l : Made())
        l->SetAddrVertexList(AVertexList);
}

namespace {
// An inverted rectangle: the first Widen replaces its bounds, as min(2147483647, 0) is 0 and
// max(-2147483647, 10) is 10. If no loop widens it, the caller gets it inverted.
TRectX EmptyRect() {
    TRectX r;
    r.dX1 = 2147483647;
    r.dX2 = -2147483647;
    r.dY1 = 2147483647;
    r.dY2 = -2147483647;
    r.dZ = 0;
    return r;
}
void Widen(TRectX& r, const TRectX& b) {
    r.dX1 = std::min(r.dX1, b.dX1);
    r.dX2 = std::max(r.dX2, b.dX2);
    r.dY1 = std::min(r.dY1, b.dY1);
    r.dY2 = std::max(r.dY2, b.dY2);
}
} // namespace

// Each loop gives one polyline, even an empty one, so the indices of the two lists agree. Empty
// loops do not widen the rectangle.
void TaoVertexListList::ToPolyLineList(TPolylineList& APolyLineList, TRectX& dRect) const {
    APolyLineList.Clear();
    dRect = EmptyRect();
    for (TaoVertexList* l : Made()) {
        TRectX r;
        l->ToPolyLine(APolyLineList[APolyLineList.Add()]);
        if (l->GetRect(r))
            Widen(dRect, r);
    }
}

void TaoVertexListList::ToPolyLineList(TPolylineList& APolyLineList) const {
    TRectX r;
    ToPolyLineList(APolyLineList, r);
}

void TaoVertexListList::To2DPolyLineList(TPolylineList& APolyLineList, TRectX& dRect) const {
    APolyLineList.Clear();
    dRect = EmptyRect();
    for (TaoVertexList* l : Made()) {
        TRectX r;
        l->To2DPolyLine(APolyLineList[APolyLineList.Add()], r);
        if (l->Count() > 0)
            Widen(dRect, r);
    }
}

void TaoVertexListList::To2DPolyLineList(TPolylineList& APolyLineList) const {
    TRectX r;
    To2DPolyLineList(APolyLineList, r);
}

void TaoVertexListList::ToPolyLineListTri(TPolylineList& APolyLineList, bool AEnabledOnly) const {
    APolyLineList.Clear();
    for (TaoVertexList* l : Made()) {
        if (AEnabledOnly && !l->IsEnabled)
            continue;
        TPolylineList tris(true);
        l->ToPolyLineTriangle(tris, true);
        for (int i = 0; i < tris.Count(); ++i)
            APolyLineList.Insert(APolyLineList.Count(), tris[i]);
    }
}

bool TaoVertexListList::GetRect(TRectX& dRect) const {
    double a, b;
    return GetRect(dRect, a, b);
}

// Starts from the first loop that has vertices, so no artificial bounds enter the result. Without
// one it returns false and leaves the outputs untouched.
bool TaoVertexListList::GetRect(TRectX& dRect, double& dz1, double& dz2) const {
    bool any = false;
    TRectX all;
    double lo = 0, hi = 0;
    for (TaoVertexList* l : Made()) {
        TRectX r;
        double z1, z2;
        if (!l->GetRect(r, z1, z2))
            continue;
        if (!any) {
            all = r;
            lo = z1;
            hi = z2;
            any = true;
        } else {
            Widen(all, r);
            lo = std::min(lo, z1);
            hi = std::max(hi, z2);
        }
    }
    if (!any)
        return false;
    dRect = all;
    dz1 = lo;
    dz2 = hi;
    return true;
}

void TaoVertexListList::SaveToStream(TStream& S, TDicVertexList*) const {
    WriteComposed(S, [this](TLoopBytes& b) { AppendLoops(b, *this); });
}

void TaoVertexListList::LoadFromStream(TStream& S, TDicVertexList& AVertex) {
    int32_t n = 0;
    ReadValue(S, n);
    CheckCount(S, n, 4 + 4 + 1, "TaoVertexListList");
    // The loops gather in an owning list of their own. If one fails to read, that list frees those
    // already read and this one keeps its contents.
    TaoVertexListList fresh(true);
    for (int32_t i = 0; i < n; ++i) {
        auto l = std::make_unique<TaoVertexList>(false);
        l->LoadFromStream(S, AVertex);
        fresh.Add(l.release());
    }
    Clear();
    // Exchanging the pointers is enough, because these loops were added singly and fresh has no
    // blocks to hand over.
    FList.swap(fresh.FList);
    FFirstBlock.Owns = true; // the loops read belong to this list
}

// ---------------------------------------------------------------------------

TaoFaceLoopList::~TaoFaceLoopList() {
    // Later loops first, so that each loop's mates are still alive.
    while (!FList.empty())
        FList.pop_back();
}

// The loop's number is its place in the list, taken before it is added. Fewer than three vertices
// make no face and give -1.
int TaoFaceLoopList::AddFaceLoop(const TaoVertexList& APoly) {
    if (APoly.Count() < 3)
        return -1;
    auto loop = std::make_unique<TFaceLoop>(&FVertexList, Count());
    std::vector<TVertexItem*> v;
    for (int i = 0; i < APoly.Count(); ++i)
        v.push_back(APoly.GetVertexRec(i));
    loop->SetLoop(v.data(), static_cast<int>(v.size()));
    FList.push_back(std::move(loop));
    return Count() - 1;
}

// Collects the boundary of the joined faces: an edge without a mate lies on it. From each such
// edge not yet visited a loop is walked. Loops that start inside another one are then marked with
// SetIsClipin.
bool TaoFaceLoopList::GetOuter(TaoVertexListList& AOuter) {
    AOuter.Clear();
    for (auto& loop : FList) {
        for (int e = 0; e < loop->EdgeCount(); ++e) {
            THalfEdge* h = loop->Edge(e);
            if (h->FAttr != 0 || h->FMate)
                continue;
            auto* out = new TaoVertexList(false);
            AOuter.Add(out);
            THalfEdge* cur = h;
            while (cur && cur->FAttr == 0) {
                // Marking each edge on arrival ends the walk when it comes back to a visited one.
                // At an edge with a mate the walk crosses to the neighbour and goes on there
                // without adding a point. For triangles A, B, C and A, C, D it adds A and B,
                // crosses at C-A, then adds C and D, and the shared edge leaves no trace.
                cur->FAttr = 1;
                if (cur->FMate) {
                    cur = cur->FMate->FNext;
                } else {
                    out->AddItem(cur->FStart);
                    cur = cur->FNext;
                }
            }
        }
    }
    for (int i = 0; i < AOuter.Count(); ++i) {
        TaoVertexList& a = AOuter[i];
        if (a.IsClipin() || a.Count() < 3)
            continue;
        std::vector<TPointX> poly;
        for (int k = 0; k < a.Count(); ++k)
            poly.push_back(a.GetPoints(k));
        for (int j = 0; j < AOuter.Count(); ++j) {
            TaoVertexList& b = AOuter[j];
            if (j == i || b.IsClipin() || b.Count() == 0)
                continue;
            // Tests the first vertex of b alone, with a tolerance of 1e-8, which relies on
            // boundary loops not crossing each other. Loops already marked are neither tested
            // again nor used as a container.
            if (PtInPolygon(b.GetPoints(0), poly.data(), static_cast<int>(poly.size()), 1e-8))
                b.SetIsClipin(true);
        }
    }
    return AOuter.Count() > 0;
}

bool TaoFaceLoopList::GetOuter(TPolylineList& AOuter) {
    TaoVertexListList loops(true);
    const bool ok = GetOuter(loops);
    loops.ToPolyLineList(AOuter);
    return ok;
}

// ---------------------------------------------------------------------------

int TaoVertexStaList::AddVertex(TVertexItem* APnt, double ASta) {
    FList.emplace_back(APnt, ASta);
    return Count() - 1;
}

// std::sort does not keep the order of entries with equal Sta.
void TaoVertexStaList::SortSta() {
    std::sort(FList.begin(), FList.end(),
              [](const TaoVertexStaData& a, const TaoVertexStaData& b) { return a.Sta < b.Sta; });
}

// ---------------------------------------------------------------------------

TaoModelList::TaoModelList() = default;

// One shared empty list, built at the first call, stands in for spare lists that have not been
// made.
const TaoVertexListList& TaoModelList::TSpareList::Empty() {
    static const TaoVertexListList empty(true);
    return empty;
}

// The latest stage in use wins: removal, then extra clip data, then clip data, then the origin.
// With FIsRemove 0 and FIsExData set, the extra clip data is current even if the clip list holds
// loops too.
TaoVertexListList& TaoModelList::ClipData() const {
    if (FIsRemove > 0)
        return FRemoveData.Get();
    if (FIsExData)
        return FExClipData.Get();
    if (IsClip())
        return FClipData;
    return FOrigin;
}

TaoVertexListList& TaoModelList::ByType(TaoModelType AType) const {
    switch (AType) {
    case amt_Origin:
        return FOrigin;
    case amt_ClipData:
        return FClipData;
    case amt_RemoveData:
        return FRemoveData.Get();
    case amt_ExClipData:
        return FExClipData.Get();
    default:
        return ClipData();
    }
}

void TaoModelList::Clear() {
    FOrigin.Clear();
    ClearClipData();
}

// Clearing a stage clears the stages that ClipData prefers to it as well, each method calling the
// next. Otherwise a later stage would stay current after its basis had gone.
void TaoModelList::ClearClipData() {
    FIsClip = false;
    FClipData.Clear();
    ClearExClipData();
}

void TaoModelList::ClearExClipData() {
    FIsExData = false;
    FExClipData.Clear();
    ClearRemove();
}

void TaoModelList::ClearRemove() {
    FIsRemove = 0;
    FRemoveData.Clear();
}

// Hands over the loop itself, whereas AddExClipPoly_Copy leaves the caller's loop alone and stores
// a new one over the same vertices. The flag is set with the first loop so that ClipData turns to
// this stage.
void TaoModelList::AddClipPoly(TaoVertexList* VertexPoly) {
    FIsClip = true;
    FClipData.Add(VertexPoly);
}

void TaoModelList::AddExClipPoly(TaoVertexList* VertexPoly) {
    FIsExData = true;
    FExClipData.Get().Add(VertexPoly);
}

void TaoModelList::AddExClipPoly_Copy(const TaoVertexList& VertexPoly) {
    FIsExData = true;
    FExClipData.Get().AddPolyLine(VertexPoly);
}

void TaoModelList::ClearTinEnabled() {
    FOrigin.ClearEnabled();
    FClipData.ClearEnabled();
    // Asked first because Get would make the list just to find nothing in it.
    if (FExClipData.Made())
        FExClipData.Get().ClearEnabled();
    if (FRemoveData.Made())
        FRemoveData.Get().ClearEnabled();
}

// Compares the current stage with the origin by loop count, by the vertex count of each pair, and
// last by whether the origin uses each vertex. The order of vertices within a loop is not
// compared. An empty current list counts as the same unless extra clip data is set.
bool TaoModelList::IsSameOrigin() const {
    if (!IsClip() && FIsRemove <= 0)
        return true;
    const TaoVertexListList& cur = ClipData();
    if (cur.Count() == 0)
        return !FIsExData;
    if (cur.Count() != FOrigin.Count())
        return false;
    std::unordered_set<const TVertexItem*> set;
    for (int i = 0; i < cur.Count(); ++i) {
        if (cur[i].Count() != FOrigin[i].Count())
            return false;
    }
    for (int i = 0; i < FOrigin.Count(); ++i)
        for (int k = 0; k < FOrigin[i].Count(); ++k)
            set.insert(FOrigin[i].GetVertexRec(k));
    for (int i = 0; i < cur.Count(); ++i)
        for (int k = 0; k < cur[i].Count(); ++k)
            if (!set.count(cur[i].GetVertexRec(k)))
                return false;
    return true;
}

// Joins the faces of the current stage afresh on each call. Loops with fewer than three vertices
// are left out by AddFaceLoop.
bool TaoModelList::GetOuter(TaoVertexListList& AOuter) const {
    TaoFaceLoopList faces;
    const TaoVertexListList& cur = ClipData();
    for (int i = 0; i < cur.Count(); ++i)
        faces.AddFaceLoop(cur[i]);
    return faces.GetOuter(AOuter);
}

bool TaoModelList::GetOuter(TPolylineList& AOuter) const {
    AOuter.Clear();
    TaoVertexListList loops(true);
    const bool ok = GetOuter(loops);
    loops.ToPolyLineList(AOuter);
    return ok;
}

void TaoModelList::AppendBytes(std::vector<uint8_t>& AB) const {
    // The block sized first and filled in one pass: a file holds hundreds
    // of thousands of faces.
    const TaoVertexListList* lists[] = {&FOrigin, &FClipData, &FRemoveData.View(), &FExClipData.View()};
    // Four empty lists give 6 + 4 * 4 = 22 bytes, 26 with the length. The order of the lists and
    // the closing values is the one LoadFromBytes reads, so the two must change together. View
    // shows a spare list that was not made as an empty one.
    size_t body = 4 + 1 + 1;
    for (const TaoVertexListList* l : lists)
        body += LoopsBytes(*l);
    if (body > std::numeric_limits<uint32_t>::max())
        throw EWriteError("Stream write error: block longer than 4 GiB");
    TLoopBytes b(AB);
    const size_t at = b.Extend(4 + body); // may move the bytes
    uint8_t* p = AB.data() + at;
    const auto len = static_cast<uint32_t>(body);
    std::memcpy(p, &len, 4);
    p += 4;
    for (const TaoVertexListList* l : lists)
        p = PutLoops(p, *l);
    const auto remove = static_cast<int32_t>(FIsRemove);
    std::memcpy(p, &remove, 4);
    p[4] = FIsClip ? 1 : 0;
    p[5] = FIsExData ? 1 : 0;
}

void TaoModelList::SaveToStream(TStream& S, TDicVertexList*) const {
    WriteComposed(S, [this](TLoopBytes& b) { AppendBytes(b.B); });
}

void TaoModelList::LoadFromStream(TStream& S, TDicVertexList& AVertex) {
    // Reading loops never loads a model list again: one buffer per thread.
    thread_local std::vector<uint8_t> buffer;
    const std::span<const uint8_t> bytes = ReadBlockBytes(S, buffer);
    LoadFromBytes(bytes.data(), static_cast<int64_t>(bytes.size()), AVertex);
}

// Has two ways to the same result. An untouched model is filled directly, from the arena if one is
// given. A model with contents is read into temporary lists first, so that a failure leaves it as
// it was.
void TaoModelList::LoadFromBytes(const uint8_t* AData, int64_t ACount, TDicVertexList& AVertex,
                                 TLoadArena* AArena) {
    const auto fresh = [](const TaoVertexListList& l) { return l.Count() == 0 && l.OwnsObjects(); };
    // (A spare list not made is a fresh one.)
    if (fresh(FOrigin) && fresh(FClipData) && (!FRemoveData.Made() || fresh(FRemoveData.Get())) &&
        (!FExClipData.Made() || fresh(FExClipData.Get()))) {
        // A fresh model (every face of a file being read): the loops go
        // straight into its lists, which are emptied again on failure; a
        // spare list is made only for loops.
        TLoopReader in(AData, ACount);
        // Looks at the count before reading it. A zero is consumed without making the list, which
        // saves two lists on a face that has neither stage.
        const auto readSpare = [&](TSpareList& L) {
            if (!L.Made() && in.Peek<int32_t>() == 0)
                in.Get<int32_t>();
            else
                ReadLoops(in, AVertex, L.Get(), AArena);
        };
        try {
            ReadLoops(in, AVertex, FOrigin, AArena);
            ReadLoops(in, AVertex, FClipData, AArena);
            readSpare(FRemoveData);
            readSpare(FExClipData);
            // The three closing values are read before the first is stored, so data that ends too
            // early does not leave the flags half changed.
            const auto remove = in.Get<int32_t>();
            const auto clip = in.Get<uint8_t>();
            const auto ex = in.Get<uint8_t>();
            FIsRemove = remove;
            FIsClip = clip != 0;
            FIsExData = ex != 0;
            MakeStageLists();
        } catch (...) {
            FOrigin.Clear();
            FClipData.Clear();
            FRemoveData.Clear();
            FExClipData.Clear();
            throw;
        }
        return;
    }
    // The arena is not used here, so these loops lie in ordinary blocks. Clear and the swaps
    // follow only when all the data has been read, and the swaps carry the ownership along with
    // the loops.
    TaoVertexListList o(true), c(true), r(true), e(true);
    TLoopReader in(AData, ACount);
    ReadLoops(in, AVertex, o);
    ReadLoops(in, AVertex, c);
    ReadLoops(in, AVertex, r);
    ReadLoops(in, AVertex, e);
    const auto remove = in.Get<int32_t>();
    const auto clip = in.Get<uint8_t>();
    const auto ex = in.Get<uint8_t>();
    Clear();
    FOrigin.Swap(o);
    FClipData.Swap(c);
    if (FRemoveData.Made() || r.Count() > 0)
        FRemoveData.Get().Swap(r);
    if (FExClipData.Made() || e.Count() > 0)
        FExClipData.Get().Swap(e);
    FIsRemove = remove;
    FIsClip = clip != 0;
    FIsExData = ex != 0;
    MakeStageLists();
}

} // namespace kel
