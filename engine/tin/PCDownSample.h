#pragma once
// Thinning of point clouds larger than memory: points are sorted into grid
// cells (plan columns or cubes); when the points held in memory reach a
// limit the fullest cell is appended to a work file of its own; each cell
// is finally reduced to one representative point (highest, average, or one
// kept point).
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/Stream.h"
#include "platform/sys/LargeBlock.h"

namespace kel {

struct TRoundPos {
    int32_t ID = 0;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Z = 0;
    friend bool operator==(const TRoundPos& a, const TRoundPos& b) {
        return a.ID == b.ID && a.X == b.X && a.Y == b.Y && a.Z == b.Z;
    }
    // Path/ID/X/Y/ (decimal, "/" separators) and that folder + Z.
    std::string Directory(const std::string& APath) const;
    std::string FileName(const std::string& APath) const;
};

struct TRoundPosHash {
    size_t operator()(const TRoundPos& k) const noexcept;
};

// Class codes of a cloud, each stored once; points refer to them by number.
class TClassCodes {
public:
    TClassCodes() { Intern(std::string()); }
    uint32_t Intern(const std::string& ACode);
    const std::string& Code(uint32_t AIdx) const { return FCodes.at(AIdx); }
    size_t Count() const { return FCodes.size(); }

private:
    std::vector<std::string> FCodes;
    std::unordered_map<std::string, uint32_t> FIndex;
};

// One point as the callers see it (the representative of a cell).
class TCoordData {
public:
    double PosX = 0, PosY = 0, PosZ = 0;
    uint8_t Red = 0, Green = 0, Blue = 0;
    bool ExistColorData = false;
    std::string ClassID; // code-page bytes as stored

    // The cell index floor(Pos / Size + 0.5). A size that is not above 0 or
    // a cell index outside Int32 raises ERangeError.
    static int32_t RoundPos(double Pos, double Size);
    // The work-file record: X, Y, Z, R, G, B, colour flag, class code
    // (UInt32 byte count and bytes); the code is read only when the stream
    // has not ended after the colour flag.
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
};

// A point held in memory: 32 bytes, the class code by number.
struct TCoordRec {
    double X, Y, Z;
    uint8_t R, G, B, HasColor;
    uint32_t ClassIdx;
};
static_assert(sizeof(TCoordRec) <= 40, "points in memory stay compact");

class TPointPool;

// What a cell told its totalling mode keeps instead of its points, one cache
// line: for the average the sums of the coordinates, of the colours of the
// points that have one and their number, and the class codes met with their
// counts (the first inline, any further in the pool); for the highest the
// highest point so far (its colour flag in Colored).
struct alignas(64) TCellTally {
    static constexpr uint32_t kNoClass = 0xFFFFFFFFu;
    double X = 0, Y = 0, Z = 0;
    uint64_t R = 0, G = 0, B = 0;
    uint32_t Colored = 0;
    uint32_t Class = kNoClass;
    uint32_t ClassN = 0;
    uint32_t More = 0; // 1 + the pool's list of further classes; 0: none
};
static_assert(sizeof(TCellTally) == 64, "a cell's tally is one cache line");

// One cell: its points in memory and its representative point. A cell of a
// down-sampler keeps its points in the down-sampler's pool (chained blocks
// of records), so changing the points of cells of one down-sampler is for
// one thread at a time; reading them and totalling cells may run on many.
// A list made on its own keeps its points in a vector of its own.
class alignas(64) TCoordDataList {
public:
    explicit TCoordDataList(std::shared_ptr<TClassCodes> ACodes = nullptr, TPointPool* APool = nullptr);
    ~TCoordDataList();
    TCoordDataList(const TCoordDataList&) = delete;
    TCoordDataList& operator=(const TCoordDataList&) = delete;

    // The representative, all zero until set (made on first use: most
    // cells of a down-sampler are read only as points).
    TCoordData& CoordData() { return Rep(); }
    const TCoordData& CoordData() const { return Rep(); }
    // A copy of the points in the order they were added.
    std::vector<TCoordRec> List() const;
    int Count() const { return FCount; }
    TClassCodes& Codes() const;
    void Add(const TCoordData& APoint);
    void Add(const TCoordRec& ARec);
    TCoordData Item(int AIdx) const;
    void FreePoints();

    // A work file: Int32 count at offset 0, then the records. Loading
    // replaces the points only when the whole file was read; a count that
    // the bytes left cannot hold or a short record raises EReadError.
    void LoadFromStream(TStream& S);
    // Adds the own count to the count at offset 0 in place (writes it for an
    // empty stream) and appends the records at the end.
    void AppendToStream(TStream& S) const;
    void LoadFromFile(const TRoundPos& AKey, const std::string& APath);
    void AppendToFile(const TRoundPos& AKey, const std::string& APath) const;

    // Mode 0 the highest point, 1 the average, 2 one kept point; any other
    // mode, or a cell without points, leaves the representative unchanged.
    // A cell told its mode (TPCDownSample::SetTotalMode) is totalled from
    // its tally; another of the modes 0 to 2 then raises std::logic_error.
    void Totalize(int AMode);
    // Totalize, and the representative's ExistColorData as the point plot
    // reads it: for the average whether any point had a colour, for a
    // chosen point whether the first point equal to it (coordinates and
    // colour) had one.
    void TotalizeWithColourFlag(int AMode);
    // Whether the cell keeps a tally instead of its points: it then has no
    // List, Item or work file (these raise std::logic_error).
    bool Told() const { return FTold >= 0; }

private:
    friend class TPCDownSample;
    struct TClassTally;
    void TotalizeWith(int AMode, TClassTally& ATally);
    // A cell of a down-sampler's pool, keyed, told AMode (-1: keeps its
    // points), its tally ATally.
    TCoordDataList(TPointPool* APool, const TRoundPos& AKey, int8_t AMode, TCellTally* ATally);
    void TotalizeTold(int AMode);
    // TotalizeTold into ARep with the colour flag, for a cell holding points.
    void TotalizeToldInto(TCoordData& ARep);
    bool RepHasColour(int AMode) const;
    // Adds a point to the tally of a cell told its mode.
    void Tally(const TCoordRec& ARec, uint32_t AClass);
    void OtherClass(uint32_t AClass);
    // The tally of the cell's first point (taken from the pool when the
    // cell has none since its points were freed or the pool emptied).
    void StartTally();
    [[noreturn]] void NotKept() const;
    // Calls AVisit(first, count) for each run of consecutive records, in
    // order (compact records made whole in a buffer that the next run reuses).
    template <class F> void ForEachRun(F&& AVisit) const;
    // The same with the compact runs as they are: ACompact(first, count,
    // head) for them, AWhole(first, count) for runs of whole records.
    template <class W, class C> void ForEachRunOf(W&& AWhole, C&& ACompact) const;
    TCoordRec RecAt(int AIdx) const;
    void AddPooled(const TCoordRec& ARec);
    void NewBlock();
    // A cell of a down-sampler keeps its points as compact records (the
    // coordinates alone) while they all share their colour, colour flag
    // and class, which the head of its first block then holds once (with
    // the count of compact records once a point of other ones came); the
    // points from one that differs on go into whole records after them.
    struct TCompactRec {
        double X, Y, Z;
    };
    struct TCompactHead {
        uint8_t R, G, B, HasColor;
        uint32_t ClassIdx;
        uint32_t Compact; // the compact records, once whole ones follow
        uint32_t Unused;
    };
    static constexpr int8_t kCompact = -2, kCompactThenWhole = -3;
    TCompactHead& Head() const;
    static uint64_t Attributes(const TCoordRec& ARec);
    uint32_t CompactCount() const;
    // AddPooled of a point to a cell keeping compact records but for the
    // common case: false when the point ends them (it then goes into a
    // whole record).
    [[gnu::noinline]] bool AddCompact(const TCoordRec& ARec);
    void NewCompactBlock(const TCoordRec& ARec);
    // The point's coordinates into the room of the tail block.
    void PutCompact(const TCoordRec& ARec);
    // The compact records block j holds, and the blocks holding ACount.
    static uint32_t CompactRecords(uint32_t j);
    static uint32_t CompactBlocksFor(uint32_t ACount);
    // Forgets the pooled points without giving their blocks back (the
    // down-sampler empties its whole pool afterwards).
    void DropPoints();

    TCoordData& Rep() const;
    // The number of blocks holding ACount pooled records (blocks are taken
    // only when a record needs one).
    static uint32_t BlocksFor(uint32_t ACount);

    // One cache line a cell: the key, then what every point added touches:
    // the next free record of the last block, the count and the records
    // left in the block, the first and last block.
    TRoundPos FKey;
    // A cell told its mode: its tally instead of the next free record (from
    // the pool, none while the cell holds no points).
    union {
        TCoordRec* FTail = nullptr;
        TCellTally* FTally;
        TCompactRec* FCompactTail; // while every record is compact
    };
    // A cell of a down-sampler: its pool (which knows the class codes); a
    // list made on its own: its codes and points.
    struct TOwn {
        std::shared_ptr<TClassCodes> Codes;
        std::vector<TCoordRec> List;
    };
    union {
        TPointPool* FPool;
        TOwn* FOwn;
    };
    mutable std::atomic<TCoordData*> FRep{nullptr};
    int32_t FCount = 0;
    uint8_t FRoom = 0;
    // The mode told; below 0 the points are kept: -1 in whole records,
    // kCompact, kCompactThenWhole (see TCompactRec).
    int8_t FTold = -1;
    bool FPooled = false;
    bool FRepShared = false; // FRep lies in the down-sampler's array
    uint32_t FHead = 0, FTailBlock = 0;
    // The owning down-sampler's bookkeeping: place in its buckets while it
    // keeps them, else (a cell keeping compact records) the colour, flag and
    // class of its head, for the points that come.
    struct TBucketPlace {
        int32_t N;
        uint32_t Slot;
    };
    union {
        TBucketPlace FBucket{0, 0};
        uint64_t FAttributes;
    };
};
static_assert(sizeof(TCoordDataList) == 64, "a cell of a down-sampler is one cache line");

class TPCDownSample {
public:
    // Points held in memory in file mode before the fullest cell spills.
    static constexpr int64_t DefaultMemoryLimit = 67108864;
    // The point memory of finished down-samplers (and of one after its
    // Totalize) is kept, up to 512 MiB, with the blocks of their cells and
    // representatives, for the points of the next then need no fresh pages
    // from the system; fresh memory is made ahead (a few MiB) on a thread of
    // the module once a down-sampler has needed some. After the last
    // down-sampler goes the memory stays kept for the next thinning, but the
    // system may take its pages back when memory runs short. The bytes kept
    // now, and a call that gives them back at once.
    static int64_t SpareMemoryBytes();
    static void ReleaseSpareMemory();

    // The work folder: <application temporary folder>/<base name of
    // AFileName without extension><counter>.folder; only the file's base
    // name is used. A name with a NUL or control character raises
    // EInOutError "パスに無効な文字が含まれています".
    explicit TPCDownSample(const std::string& AFileName);
    // Removes the work folder with its files (only inside the temporary
    // folder it was made in).
    ~TPCDownSample();
    TPCDownSample(const TPCDownSample&) = delete;
    TPCDownSample& operator=(const TPCDownSample&) = delete;

    int Mode(int id) const { return FMode[id & 1]; }
    // The totalling mode of the cells of setting id, told before the
    // setting's first point (-1, the default: not told). With 0 (the
    // highest) or 1 (the average) each cell keeps a tally as its points
    // come instead of the points (see TCellTally), so it holds no points to
    // spill: Process in file mode raises for the setting, and the cell's
    // List, Item and work file raise. Mode 2 needs every point: its cells
    // keep them. Told once cells of the setting exist: ERangeError.
    int TotalMode(int id) const { return FTotalMode[id & 1]; }
    void SetTotalMode(int id, int AMode);
    void SetMode(int id, int v) { FMode[id & 1] = v; }
    double Size(int id) const { return FSize[id & 1]; }
    void SetSize(int id, double v) { FSize[id & 1] = v; }
    const std::string& Path() const { return FPath; }
    const std::string& KelTempPath() const { return FKelTempPath; }
    int64_t Count() const { return FCount; }
    int64_t MemoryLimit() const { return FLimit; }
    void SetMemoryLimit(int64_t v) { FLimit = v < 1 ? 1 : v; }
    std::shared_ptr<TClassCodes> Codes() const { return FCodes; }

    // Cells in the order they were made.
    int CellCount() const { return static_cast<int>(FCells.size()); }
    const TRoundPos& CellKey(int i) const { return FCells.at(static_cast<size_t>(i)).FKey; }
    TCoordDataList& Cell(int i) const { return FCells.at(static_cast<size_t>(i)); }
    TCoordDataList* Find(const TRoundPos& AKey) const;

    TRoundPos Key(double X, double Y, double Z, int id) const;
    void Process(double PosX, double PosY, double PosZ, int64_t Red, int64_t Green, int64_t Blue,
                 const std::string& ClassID, bool IsAppendToFile, bool IsColorData,
                 std::vector<TCoordDataList*>* NewItemList, int id) {
        if (!IsAppendToFile && ProcessInline(PosX, PosY, PosZ, Red, Green, Blue, ClassID, IsColorData, id))
            return;
        ProcessPoint(PosX, PosY, PosZ, Red, Green, Blue, ClassID, IsAppendToFile, IsColorData, NewItemList,
                     id);
    }
    // Process of every point of APoints in order, not in file mode, with
    // its own colour flag, into the setting AGroup gives for its class (asked
    // once a class): the points of a tile of the point plot's first stage
    // going into the second.
    void ProcessList(const TCoordDataList& APoints, const std::function<int(const std::string&)>& AGroup,
                     std::vector<TCoordDataList*>* NewItemList);
    // With IsAppendToFile and the limit reached: the fullest cell goes to
    // its work file and leaves memory.
    void SaveMaxList(bool IsAppendToFile);
    // Every cell holding points goes to its work file.
    void Flush();
    // Totals every cell holding points on the current pool and frees its
    // points; cells without points in memory are skipped.
    void Totalize(int AMode);
    // Totals each of ACells holding points with the mode told for its
    // setting (TotalizeWithColourFlag), then frees its points: the new
    // cells of one tile of the point plot's second stage.
    void TotalizeCells(const std::vector<TCoordDataList*>& ACells);

    int64_t FilesWritten() const { return FFilesWritten; }
    // The second stage of a two-stage thinning, this down-sampler the first:
    // the points of each of its cells (tiles), in key order (setting, X, Y,
    // Z), go into ASecond through ProcessList (setting by AGroup), and each
    // new cell of ASecond is totalled (TotalizeCells) once no later tile can
    // reach it, so that a cell met by several tiles has all their points. A
    // first stage that wrote no work file hands its cells over from memory;
    // one that did is flushed and read back tile by tile from its files.
    // Either way the points come in the same order, and this down-sampler's
    // cells are left without points.
    void ThinCellsInto(TPCDownSample& ASecond, const std::function<int(const std::string&)>& AGroup);

private:
    // Process, out of line.
    void ProcessPoint(double PosX, double PosY, double PosZ, int64_t Red, int64_t Green, int64_t Blue,
                      const std::string& ClassID, bool IsAppendToFile, bool IsColorData,
                      std::vector<TCoordDataList*>* NewItemList, int id);
    // Process in memory of the common point, inline in the caller's loop:
    // one for a cell met lately with room for it in its last block (when it
    // keeps compact records, one like those before it), no buckets kept, a
    // cell size whose factor is exact, the last class code. Does what ProcessPoint does for it and
    // returns true; returns false, having done nothing, for any other.
    bool ProcessInline(double X, double Y, double Z, int64_t Red, int64_t Green, int64_t Blue,
                       const std::string& ClassID, bool IsColorData, int id) {
        if (static_cast<unsigned>(id) > 1 || FTold[id] || FBucketsLive)
            return false;
        const double scale = FScale[id];
        if (!(FSize[id] == FScaleOf[id]) || scale == 0)
            return false;
        // CellIndex of each: the floor by truncation, within Int32.
        auto index = [scale](double APos, int32_t& AIndex) {
            const double q = APos * scale + 0.5;
            if (!(q >= -2147483648.0 && q < 2147483648.0))
                return false;
            const int64_t t = static_cast<int64_t>(q);
            AIndex = static_cast<int32_t>(t - (static_cast<double>(t) > q ? 1 : 0));
            return true;
        };
        int32_t x, y, z = 0;
        if (!index(X, x) || !index(Y, y) || (FMode[id] != 0 && !index(Z, z)))
            return false;
        const size_t n = ClassID.size();
        if (n != FLastCode.size() || n > 16)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (ClassID[i] != FLastCode[i])
                return false;
        const TRecent& recent = FRecent[RecentSlot(id, x, y, z)];
        if (!(recent.Key == TRoundPos{id, x, y, z}))
            return false;
        TCoordDataList& cell = *recent.Cell;
        if (cell.FRoom == 0 || cell.FCount == 0 || cell.FTold >= 0)
            return false;
        // The record's colour, flag and class as Process makes them.
        uint32_t colour = 0;
        if (Red >= 0 && Red <= 255 && Green >= 0 && Green <= 255 && Blue >= 0 && Blue <= 255)
            colour = static_cast<uint32_t>(Red) | static_cast<uint32_t>(Green) << 8 |
                     static_cast<uint32_t>(Blue) << 16;
        colour |= IsColorData ? 1u << 24 : 0u;
        if (cell.FTold == TCoordDataList::kCompact) {
            if (cell.FAttributes != (colour | static_cast<uint64_t>(FLastCodeIdx) << 32))
                return false;
            __builtin_prefetch(reinterpret_cast<const char*>(cell.FCompactTail) + 64, 1);
            TCoordDataList::TCompactRec* t = cell.FCompactTail++;
            t->X = X;
            t->Y = Y;
            t->Z = Z;
        } else {
            // A cell of whole records.
            __builtin_prefetch(cell.FTail + 2, 1);
            TCoordRec* t = cell.FTail++;
            t->X = X;
            t->Y = Y;
            t->Z = Z;
            std::memcpy(&t->R, &colour, 4);
            t->ClassIdx = FLastCodeIdx;
        }
        --cell.FRoom;
        ++cell.FCount;
        ++FCount;
        return true;
    }
    void Spill(TCoordDataList& ACell);
    // Cells bucketed by their point count, for finding the fullest. Kept up
    // only once points go to work files (in memory nothing is spilled).
    void Bucket(TCoordDataList* ACell, int ANew);
    void RebuildBuckets();
    TCoordDataList* FindCell(const TRoundPos& AKey) const;
    TCoordDataList* FindOrMakeCell(const TRoundPos& AKey, bool& AMade);
    // The cell of a key, made when new (and then put in NewItemList): the
    // recent cells first.
    TCoordDataList* CellOf(TRoundPos AKey, std::vector<TCoordDataList*>* NewItemList);
    [[gnu::noinline]] TCoordDataList* MissedCell(TRoundPos AKey, std::vector<TCoordDataList*>* NewItemList);
    // ProcessList over one run of records.
    struct TListClass;
    struct TListState;
    [[gnu::noinline]] void ListClass(uint32_t AClass, TListState& AState);
    void ProcessRun(const TCoordRec* APoints, uint32_t ACount, TListState& AState);
    // ProcessRun over a run of compact records (their colours, flag and
    // class those of AHead).
    void ProcessCompactRun(const TCoordDataList::TCompactRec* APoints, uint32_t ACount,
                           const TCoordDataList::TCompactHead& AHead, TListState& AState);
    // APoint and the points of its class following it into plan columns of
    // the average, tallied; returns the last one taken. R is a whole record,
    // or a compact one of the run AHead heads.
    template <bool AMul, class R, class P>
    const R* AverageRuns(const R* APoint, const R* AEnd, uint32_t AMine, int AId, const P& APlan,
                         const TCoordDataList::TCompactHead* AHead,
                         std::vector<TCoordDataList*>* ANewItemList);
    // A point of a plan column of the average and the points following it
    // there, tallied; returns the last one taken.
    template <bool AMul, class R, class P>
    static const R* AverageRun(const R* ARun, const R* AEnd, uint64_t AXY, const P& APlan,
                               const TCoordDataList::TCompactHead* AHead, TCoordDataList& ACell);
    // Cells in the order they were made (stable addresses), found by key
    // through tiles of 4 x 4 plan cells: an open-addressing table from the
    // tile's key (X and Y divided by 4) to its place in FTileCells, which
    // holds the 16 cell numbers of each tile (-1: no cell). Neighbouring
    // cells share a tile, so a new cell seldom reaches for far memory.
    // Cells in chunks that never move (a cell is not copyable): chunk k
    // holds 1024 * 2^k cells, so that few allocations reach the system.
    class TCellStore {
    public:
        TCellStore() = default;
        TCellStore(const TCellStore&) = delete;
        TCellStore& operator=(const TCellStore&) = delete;
        ~TCellStore() { clear(); }
        size_t size() const { return FCount; }
        TCoordDataList& operator[](size_t i) const {
            const unsigned k = ChunkOf(i);
            return FChunks[k][i - ChunkStart(k)];
        }
        TCoordDataList& at(size_t i) const {
            if (i >= FCount)
                throw std::out_of_range("TPCDownSample: cell " + std::to_string(i));
            return (*this)[i];
        }
        template <class... A> TCoordDataList& emplace_back(A&&... AArgs) {
            const unsigned k = ChunkOf(FCount);
            if (k == FChunks.size()) [[unlikely]]
                AddChunk(k);
            TCoordDataList* c =
                new (FChunks[k] + (FCount - ChunkStart(k))) TCoordDataList(std::forward<A>(AArgs)...);
            ++FCount;
            return *c;
        }
        void clear() {
            for (size_t i = FCount; i-- > 0;)
                (*this)[i].~TCoordDataList();
            FCount = 0;
            for (size_t k = 0; k < FChunks.size(); ++k) {
                if (FChunkBytes[k])
                    GiveBlock(FChunks[k], FChunkBytes[k]);
                else
                    ::operator delete(FChunks[k], std::align_val_t(alignof(TCoordDataList)));
            }
            FChunks.clear();
            FChunkBytes.clear();
        }

    private:
        // Chunk k, taken when its first cell comes.
        void AddChunk(unsigned k);
        static constexpr unsigned kShift = 10;
        static unsigned ChunkOf(size_t i) {
            return static_cast<unsigned>(std::bit_width((i >> kShift) + 1) - 1);
        }
        static size_t ChunkStart(unsigned k) { return ((size_t(1) << k) - 1) << kShift; }
        // Chunks of a megabyte and more lie in large blocks (TakeBlock): a
        // thinning of millions of cells would otherwise fault in fresh
        // pages for them each time.
        static size_t ChunkBytes(unsigned k) { return (size_t(1) << (k + kShift)) * sizeof(TCoordDataList); }
        std::vector<TCoordDataList*> FChunks;
        std::vector<size_t> FChunkBytes; // a large block's length, 0: on the heap
        size_t FCount = 0;
    };
    TCellStore FCells;
    struct TSlot {
        TRoundPos Key;
        int32_t Tile = -1;
    };
    static constexpr int kTileShift = 2;
    static constexpr size_t kTileCells = size_t(1) << (2 * kTileShift);
    std::vector<TSlot> FTable;
    std::vector<int32_t> FTileCells;
    TRoundPos FLastTileKey; // the tile last found or made (-1: none)
    int32_t FLastTile = -1;
    const int32_t* FindTile(const TRoundPos& ATileKey) const;
    int32_t* MakeTile(const TRoundPos& AKey);
    std::unique_ptr<TPointPool> FPool;
    // Large blocks for the cell store and the representatives: the spare
    // blocks of finished down-samplers, kept as their point memory is
    // (their pages made already), or fresh populated ones.
    static void* TakeBlock(size_t& ABytes);
    static void GiveBlock(void* ABlock, size_t ABytes) noexcept;
    // Representatives of the cells totalled, one array a run of cells;
    // arrays of a megabyte and more in large blocks (as the cells), the
    // rest on the heap.
    class TRepArray {
    public:
        TRepArray() = default;
        explicit TRepArray(size_t n);
        TRepArray(TRepArray&& o) noexcept : FP(o.FP), FN(o.FN), FBytes(o.FBytes) {
            o.FP = nullptr, o.FN = 0, o.FBytes = 0;
        }
        TRepArray& operator=(TRepArray&& o) noexcept {
            std::swap(FP, o.FP);
            std::swap(FN, o.FN);
            std::swap(FBytes, o.FBytes);
            return *this;
        }
        TRepArray(const TRepArray&) = delete;
        TRepArray& operator=(const TRepArray&) = delete;
        ~TRepArray();
        TCoordData* get() const { return FP; }

    private:
        TCoordData* FP = nullptr;
        size_t FN = 0;
        size_t FBytes = 0; // the length of its large block, 0: on the heap
    };
    std::vector<TRepArray> FReps;
    // Cells met lately, direct-mapped by a linear mix of their key: points
    // come in scan lines that cross the same few cells over and over.
    static constexpr size_t kRecentCells = 512;
    static size_t RecentSlot(int32_t AId, int32_t AX, int32_t AY, int32_t AZ) {
        return (static_cast<uint32_t>(AX) * 64u + static_cast<uint32_t>(AY) +
                static_cast<uint32_t>(AZ) * 1009u + static_cast<uint32_t>(AId) * 512u) &
               (kRecentCells - 1);
    }
    static size_t RecentSlot(const TRoundPos& k) { return RecentSlot(k.ID, k.X, k.Y, k.Z); }
    struct TRecent {
        TRoundPos Key; // setting -1 while empty
        TCoordDataList* Cell = nullptr;
    };
    std::vector<TRecent> FRecent;
    // The last class code met: runs of points share it.
    std::string FLastCode;
    uint32_t FLastCodeIdx = 0;
    std::vector<std::vector<TCoordDataList*>> FBuckets;
    int FMaxBucket = 0;
    bool FBucketsLive = false;
    int FMode[2] = {0, 0};
    int FTotalMode[2] = {-1, -1};
    bool FTold[2] = {false, false}; // cells of the setting keep tallies
    int64_t FCellsOf[2] = {0, 0};
    double FSize[2] = {1.0, 1.0};
    // The size last checked per setting and its exact scale (see Process).
    double FScaleOf[2] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    double FScale[2] = {0, 0};
    std::string FPath, FKelTempPath, FTempRoot;
    int64_t FCount = 0;
    int64_t FLimit = DefaultMemoryLimit;
    int64_t FFilesWritten = 0;
    std::shared_ptr<TClassCodes> FCodes;
};

} // namespace kel
