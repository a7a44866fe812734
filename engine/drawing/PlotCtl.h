#pragma once
// One drawing in memory (TPlotCtl), its blocks (TBlock) and the records of
// its style and settings tables, with their defaults, the small operations
// that belong to them and the stored forms of blocks, headers, views, styles,
// layers and paper lines.
//
// TPlotCtl, TBlock and the table records are plain records allocated zeroed
// (BrelAllocMem). What the drawing keeps beyond plain data (the block index,
// the area index, the raster list) are heap C++ objects that the drawing
// points to, created on demand and freed with it (FreePlotCtl); the records
// themselves are never copied or cleared byte-wise while they own any.
#include "engine/drawing/BrelFigure.h"
#include "plot/Plotan.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kel {

struct TTeskSYU;
struct TTeskHEI;
struct TTeskOFK;
class TLuxFile;
class TSFigLocList;

#pragma pack(push, 1)

// Placement of a block (44 bytes).
struct TBlockSpInfo {
    int32_t SpScale;
    double dSpX, dSpY;
    double dSpX0, dSpY0;
    double dSpAngle;
};
static_assert(sizeof(TBlockSpInfo) == 44);

// SXF composite-figure placement (40 bytes).
struct TSFigParam {
    double x, y, angle, ratio_x, ratio_y;
};
static_assert(sizeof(TSFigParam) == 40);

// Stored block (408 bytes).
struct TDiskSetBlock {
    int32_t nBlock;
    char szName[256];
    int32_t nPlotMode;
    int32_t nClpMode;
    double dClpRect[4];
    int32_t nSpMode;
    TBlockSpInfo SpInfo;
    uint32_t nStateFlg;
    TSFigParam SFigParam;
    uint8_t bMoveBlock;
    int32_t ParentBlock;
    uint8_t bSingleMove;
    uint8_t Reserved[10];

    // The 408 bytes as they are; reading then applies AdjustName.
    void ReadStm(TStream& S);
    void WriteStm(TStream& S) const;
    // Removes a trailing lead byte of a double-byte character from the
    // zero-terminated name (at most size bytes are looked at).
    static void AdjustName(char* name, size_t size);
};
static_assert(sizeof(TDiskSetBlock) == 408);
static_assert(offsetof(TDiskSetBlock, dClpRect) == 268 && offsetof(TDiskSetBlock, SpInfo) == 304 &&
              offsetof(TDiskSetBlock, SFigParam) == 352 && offsetof(TDiskSetBlock, ParentBlock) == 393 &&
              offsetof(TDiskSetBlock, Reserved) == 398);

// Paper (52 bytes): sheet size and margins in millimetres, orientation.
struct TDiskSetPaper {
    double nHeight, nWidth;
    double nTop, nBottom, nLeft, nRight;
    int32_t nDirect;

    double nPlotHeight() const noexcept { return nDirect != 0 ? nWidth : nHeight; }
    double nPlotWidth() const noexcept { return nDirect != 0 ? nHeight : nWidth; }
    void SwapWidthHeight() noexcept;
};
static_assert(sizeof(TDiskSetPaper) == 52);

// View (drawing sheet), 180 bytes.
struct TSetViewAngle {
    int32_t nNo;
    char AngleName[80];
    TDiskSetPaper PaperSize;
    int32_t nScale;
    double dOrgX, dOrgY;
    double dX, dY;
    double dAngle;

    // 180 bytes as they are; reading forces the 80th byte of AngleName to 0.
    void ReadStm(TStream& S);
    void WriteStm(TStream& S) const;
    static void ReadSkip(TStream& S);
};
static_assert(sizeof(TSetViewAngle) == 180 && offsetof(TSetViewAngle, nScale) == 136);

// Line style, 128 bytes.
struct TSetLine {
    int32_t nNo;
    char szName[32];
    int32_t LWMode;
    int32_t PtnCnt;
    double PtnLen[10];
    int32_t LineWeight;

    void ReadStm(TStream& S);
    void WriteStm(TStream& S) const;
    static void ReadSkip(TStream& S);
};
static_assert(sizeof(TSetLine) == 128 && offsetof(TSetLine, LineWeight) == 124);

// Text style, 48 bytes.
struct TSetText {
    int32_t nNo;
    char szName[32];
    float fHeight, fWidth, fBlank;

    void ReadStm(TStream& S);
    void WriteStm(TStream& S) const;
    static void ReadSkip(TStream& S);
};
static_assert(sizeof(TSetText) == 48);

// Point style, 44 bytes.
struct TSetPoint {
    int32_t nNo;
    char szName[32];
    int32_t nPattern;
    int32_t nSize;

    void ReadStm(TStream& S);
    void WriteStm(TStream& S) const;
    static void ReadSkip(TStream& S);
};
static_assert(sizeof(TSetPoint) == 44);

// Arrow style, 32 bytes.
struct TSetArrow {
    int32_t nNo;
    TBrelArrowState Arrow;
    uint8_t Reserved[2];

    void ReadStm(TStream& S);
    void WriteStm(TStream& S) const;
    static void ReadSkip(TStream& S);
};
static_assert(sizeof(TSetArrow) == 32);

// Dimension style, 32 bytes.
struct TSetDStyle {
    int32_t nNo;
    int32_t nArrowNo1;
    int32_t nArrowNo2;
    double dBlank;
    double dExtLen;
    int32_t nTextNo;

    void ReadStm(TStream& S);
    void WriteStm(TStream& S) const;
    static void ReadSkip(TStream& S);
};
static_assert(sizeof(TSetDStyle) == 32 && offsetof(TSetDStyle, nTextNo) == 28);

// Flag style, 40 bytes.
struct TSetHata {
    int32_t nNo;
    int32_t nStaMode;
    int32_t nTextMode;
    int32_t nVirtualMode;
    double dBaseSta;
    double dLen1;
    double dLen2;

    void ReadStm(TStream& S);
    void WriteStm(TStream& S) const;
    static void ReadSkip(TStream& S);
};
static_assert(sizeof(TSetHata) == 40);

// Section style, 36 bytes.
struct TSetDan {
    int32_t nNo;
    double dBlank;
    double dLen1;
    double dLen2;
    int32_t nMarkType;
    int32_t nKeta;

    void ReadStm(TStream& S);
    void WriteStm(TStream& S) const;
    static void ReadSkip(TStream& S);
};
static_assert(sizeof(TSetDan) == 36);

// Layer, 281 bytes (276 in files of older writers, without the last two
// fields). A negative number marks a free entry in editing copies.
struct TSetLayer {
    int32_t nNo;
    char szName[259];
    uint8_t bNoAutoScale;
    int32_t nColor;
    int32_t nLineNo;
    int32_t bVisible; // 0 off, any other value on; writers store -1
    uint8_t bPointCloud;
    int32_t nClassID;

    // Number, name, auto-scale byte, colour, line style, visible; then,
    // unless the stream is at its end, the point-cloud byte and class id.
    void ReadStm(TStream& S);
    void WriteStm(TStream& S) const;
    static void ReadSkip(TStream& S);
};
static_assert(sizeof(TSetLayer) == 281 && offsetof(TSetLayer, nColor) == 264 &&
              offsetof(TSetLayer, bVisible) == 272 && offsetof(TSetLayer, nClassID) == 277);

struct TLineState {
    int32_t nFlg;
    int32_t nLayer;
    int32_t nPenNo;
    int32_t nColorNo;
};

// Outer and inner paper frame lines, 32 bytes.
struct TPaperLine {
    TLineState OutPaperLine;
    TLineState InPaperLine;

    void ReadStm(TStream& S);
    void WriteStm(TStream& S) const;
    static void ReadSkip(TStream& S);
};
static_assert(sizeof(TPaperLine) == 32);

#pragma pack(pop)

#pragma pack(push, 4)

// Route (60 bytes): the alignment data referenced by route figures, owned
// by the entry (freed by the disposer registered for BREL_SET_ROUTE).
struct TSetRoute {
    int32_t nNo;
    TTeskSYU* Syu;
    TTeskHEI* Hei;
    TTeskOFK* OFK;
    void* JSF;
    void* NIN;
    void* HAB;
    uint8_t dummy[8];
};
static_assert(sizeof(TSetRoute) == 60);

// Placed raster.
struct TDibData {
    int32_t nSizeX;
    void* Dibz;
};

// A block of figures. BlkCtl and OrgCtl: the plotting context the renderer
// draws the block with and the allocation holding it (never stored).
struct TBlock {
    TMgrCtrl* BlkCtl;
    void* OrgCtl;
    int32_t nBlock;
    char szName[256];
    int32_t
        nPlotMode; // 0 drawing coordinates, 1 paper millimetres (placed blocks: 0 civil, 1 mathematical axes)
    THeader* lpTop;
    THeader* lpLast;
    THeader* lpCurrent;
    TBlock* lpNext;
    int32_t nClpMode; // 0 none, 1 paper millimetres, 2 drawing coordinates
    TDRect dClpRect;
    gdi::TGdiRect iClpRect;
    gdi::TGdiRegion* hClpRgn;
    int32_t nSpMode;
    TBlockSpInfo SpInfo;
    uint32_t nStateFlg; // bit 0 hidden; bits 24, 25 clip state; bits 28..31 SXF state
    TSFigParam SFigParam;
    bool bMoveBlock;
    int32_t ParentBlock;
    bool bSingleMove;
    gdi::TGdiRegion* hRectRgn;

    bool IsMathBlock() const noexcept { return nPlotMode == 1; }
    // Width or height of the clip rectangle below 1e-8 in magnitude.
    bool EmptyClipRect() const noexcept;
    // Copies the stored fields; links, regions and contexts stay.
    void AssignDisk(const TDiskSetBlock& disk);
    static void ReadSkip(TStream& S);
};
static_assert(sizeof(TBlock) == 484);
static_assert(offsetof(TBlock, nBlock) == 16 && offsetof(TBlock, lpTop) == 280 &&
              offsetof(TBlock, dClpRect) == 316 && offsetof(TBlock, SpInfo) == 376 &&
              offsetof(TBlock, bMoveBlock) == 464 && offsetof(TBlock, ParentBlock) == 468 &&
              offsetof(TBlock, hRectRgn) == 476);

// Block numbers 100..4999 are SXF composite-figure (movable) blocks.
inline constexpr bool IsFigureBlockNo(int32_t n) noexcept {
    return n >= 100 && n <= 4999;
}

#pragma pack(pop)

// Area index: THeaderCtl chains per cell, their nodes taken from the
// drawing's TAreaNodeStore.
struct THeaderCtl {
    THeader* lpHead;
    THeaderCtl* lpNext;
};

// Byte-aligned: two cells sit inside the packed drawing record.
#pragma pack(push, 1)
struct THeaderArea {
    TDRect dRect;
    gdi::TGdiRect iRect;
    THeaderCtl* lpHedCtl;
    THeaderCtl* lpLast;
};
#pragma pack(pop)
static_assert(sizeof(THeaderArea) == 64);

// The list nodes of one drawing's area index: taken from blocks allocated
// together and freed together with the store, never one by one. Nodes given
// back wait in a free chain for the next Take; Reset makes every node free
// again (the blocks stay for a refill).
class TAreaNodeStore {
public:
    TAreaNodeStore() = default;
    TAreaNodeStore(const TAreaNodeStore&) = delete;
    TAreaNodeStore& operator=(const TAreaNodeStore&) = delete;
    ~TAreaNodeStore() { Release(); }

    // An uninitialised node.
    THeaderCtl* Take() {
        if (THeaderCtl* n = FFree) {
            FFree = n->lpNext;
            return n;
        }
        if (FUsed == FCap)
            NextBlock();
        return FCur + FUsed++;
    }
    // n uninitialised nodes side by side (for filling from several threads);
    // what is left of the current block goes to the free chain.
    THeaderCtl* TakeRun(size_t n);
    void Give(THeaderCtl* node) noexcept {
        node->lpNext = FFree;
        FFree = node;
    }
    // Gives back the chain first..last (last->lpNext is overwritten).
    void GiveChain(THeaderCtl* first, THeaderCtl* last) noexcept {
        last->lpNext = FFree;
        FFree = first;
    }
    void Reset() noexcept;
    void Release() noexcept;
    // Nodes handed out by Take and not given back (for tests).
    size_t LiveCount() const noexcept;

private:
    void NextBlock();
    struct TBlockRun {
        THeaderCtl* lpNodes;
        size_t nCount;
    };
    std::vector<TBlockRun> FBlocks;
    size_t FBlockIdx = 0; // block FCur is, when FCap > 0
    THeaderCtl* FCur = nullptr;
    size_t FUsed = 0, FCap = 0;
    THeaderCtl* FFree = nullptr;
};

// The cells of the area index (rows of columns) with the store that owns the
// nodes of every list of the index: the cells, outHed and mmHed.
struct TAreaHedArray : std::vector<std::vector<THeaderArea>> {
    using std::vector<std::vector<THeaderArea>>::vector;
    TAreaNodeStore Nodes;
};
using TDibDataList = std::vector<THeader*>;
// Block number to block.
class TBlockBucketList {
public:
    void Add(int32_t no, TBlock* block) { FMap[no] = block; }
    bool Find(int32_t no, TBlock*& block) const;
    void Remove(int32_t no) { FMap.erase(no); }
    void Clear() { FMap.clear(); }
    size_t Count() const noexcept { return FMap.size(); }

private:
    std::unordered_map<int32_t, TBlock*> FMap;
};

// The value a table slot holds when it is reserved but has no record.
inline void* const kReservedSlot = reinterpret_cast<void*>(uintptr_t(1));
inline bool IsTableRecord(const void* slot) noexcept {
    return slot != nullptr && slot != kReservedSlot;
}

// Show bits.
inline constexpr int kShowText = 0;
inline constexpr int kShowSurface = 1;
inline constexpr int kShowRaster = 2;
inline constexpr int kShowContour = 3;
inline constexpr int kShow3DPoint = 4;
inline constexpr int kShowHeightFirst = 5;

// Table sizes.
inline constexpr int32_t kViewCount = 256;
inline constexpr int32_t kStyleCount = 256;
inline constexpr int32_t kRouteCount = 1024;

#pragma pack(push, 1)

struct TPlotCtl {
    uint32_t dwVer;
    char lpTitle[80];
    TBlock* lpTopBlock;
    TBlock* lpLastBlock;
    TBlock* lpCurBlock;
    TSetViewAngle* lpViewAngle[kViewCount];
    TSetLayer* lpLayer[kLayerCount];
    TSetPoint* lpPoint[kStyleCount];
    TSetLine* lpLine[kStyleCount];
    TSetText* lpText[kStyleCount];
    TSetArrow* lpArrow[kStyleCount];
    TSetDStyle* lpDStyle[kStyleCount];
    TSetRoute* lpRoute[kRouteCount];
    TSetHata* lpHataInfo[kStyleCount];
    TSetDan* lpDanInfo[kStyleCount];
    uint8_t nGrayScale;
    uint8_t nBkColor;
    uint32_t MonoColor;
    uint8_t ShowBitFlg;
    bool flRst;
    TPaperLine PaperLine;
    bool NewPtn;
    TLINEPTN Ptn;
    uint32_t ID_Current;
    int32_t nRangeFlg;
    TAreaHedArray* AreaHed;
    THeaderArea outHed;
    THeaderArea mmHed;
    TSFigLocList* SfiglocList;
    TDibDataList* DibDataList;
    bool bLWDisp;
    int32_t nBrightIdx;
    uint32_t PlotID;
    uint8_t nSpDivCount;
    uint8_t Dummy;
    double FSpSimplyCapa;
    gdi::TGdiRegion* hWakuRgn;
    gdi::TGdiRegion* hCurRgn;
    uint32_t FReadState;
    TLuxFile* FLuxTemp;
    TBlockBucketList* FBlockList;

    // Block index.
    TBlockBucketList* CreateBlockList();
    void FreeBlockList() noexcept;
    void AddBlockList(int32_t no, TBlock* block);
    bool FindBlockList(int32_t no, bool& noList, TBlock*& block) const;

    // Route of index 0..1023, or null.
    TSetRoute* FindRouteInfo(int32_t index) const noexcept;

    bool ShowBit(int bit) const noexcept;
    void SetShowBit(int bit, bool on) noexcept;
    bool ShowText() const noexcept { return ShowBit(kShowText); }
    void SetShowText(bool on) noexcept { SetShowBit(kShowText, on); }
    bool ReadState(int bit) const noexcept;
    void SetReadState(int bit, bool on) noexcept;

    // 5..20; anything else is replaced by 20.
    uint8_t SpDivCount() noexcept;
    void SetSpDivCount(int32_t count) noexcept;
    // 0..9999.999999; anything else is replaced by 0.
    double SpSimplyCapa() noexcept;
    void SetSpSimplyCapa(double tolerance) noexcept;

    // UTF-8 title: converted to the system code page, at most 79 bytes kept
    // (never cutting a double-byte character).
    void SetTitle(std::string_view title);
    int32_t AreaRowCount() const noexcept;
    TLuxFile* LuxTemp() const noexcept { return FLuxTemp; }
    void SetLuxTemp(TLuxFile* lux) noexcept { FLuxTemp = lux; }
};

#pragma pack(pop)

static_assert(sizeof(TPlotCtl) == 57820);
static_assert(offsetof(TPlotCtl, lpViewAngle) == 108 && offsetof(TPlotCtl, lpLayer) == 2156 &&
              offsetof(TPlotCtl, lpRoute) == 45164 && offsetof(TPlotCtl, nGrayScale) == 57452 &&
              offsetof(TPlotCtl, PaperLine) == 57460 && offsetof(TPlotCtl, Ptn) == 57493 &&
              offsetof(TPlotCtl, AreaHed) == 57613 && offsetof(TPlotCtl, FSpSimplyCapa) == 57776 &&
              offsetof(TPlotCtl, FBlockList) == 57812);

using PPlotCtl = TPlotCtl*;
using PBlock = TBlock*;
using PHeader = THeader*;

inline constexpr uint32_t kPlotCtlVersion = 0x30001;

// Called with a drawing record whenever it is initialised (new, freed or
// reset), before its content goes: modules that keep state about a drawing
// outside it drop that state then.
using TPlotCtlResetObserver = void (*)(TPlotCtl* p);
void AddPlotCtlResetObserver(TPlotCtlResetObserver observer);

// Sets every byte to zero and then the defaults of an empty drawing. Only
// for a record that owns nothing (new, or after FreePlotCtl).
void InitPlotCtl(TPlotCtl& p);
// Frees everything the drawing owns (blocks with their contexts and regions,
// figures, table records, routes, the area index, the raster list, the block
// index) and initialises it again; nothing for null.
void FreePlotCtl(TPlotCtl* p) noexcept;
// A new initialised drawing (BrelAllocMem) and its release.
TPlotCtl* NewPlotCtl();
void DeletePlotCtl(TPlotCtl* p) noexcept;

// Edits of the figure chains, counted for every drawing of the process:
// code that links a figure into a block's chain, takes one out, reorders a
// chain, or links or unlinks a block calls NoteChainEdit. While the count
// stands (and no record was freed), a list of the chains taken at that count
// still stands for them, so that a redraw need not check every link.
void NoteChainEdit() noexcept;
uint64_t ChainEditCount() noexcept;

// A new zeroed block, not linked.
TBlock* NewBlock();
// Frees the block's figure chain, its context and regions, then the block.
void FreeBlock(TBlock* b) noexcept;
// The drawing's area-index node store, made (with an empty index) when the
// drawing has none yet.
TAreaNodeStore& AreaNodeStore(TPlotCtl& p);
// Gives the list's nodes back to the drawing's store and empties the list.
void FreeHeaderArea(TPlotCtl& p, THeaderArea& a) noexcept;
// Frees every cell of the area index with all its nodes (outHed and mmHed
// are emptied) and marks it invalid.
void FreeAreaIndex(TPlotCtl& p) noexcept;

// The renderer's kind filter: table records never; rasters only while
// rasters are shown; 3D points and point clouds only while 3D points are.
bool PassesDrawFilter(const TPlotCtl& p, const THeader& h) noexcept;
// False for the surface layers (4093, 4094) while surfaces are hidden and
// for the contour layers (4088, 4089, 4091, 4092) while contours are.
bool LayerShownByShowBits(const TPlotCtl& p, int32_t layer) noexcept;

// Tries lpCurBlock, then lpLastBlock, then the chain from lpTopBlock.
TBlock* FindBlockByNo(const TPlotCtl* p, int32_t no) noexcept;

// Calls fn(figure) for each figure of a chain from first on, in chain
// order, while fn returns true (an fn returning nothing sees them all).
// The chain is a walk of dependent loads; figures made one after another
// tend to lie at a steady distance from each other in memory, so the walk
// asks for the figures that distance further on, well ahead (a guess that
// costs nothing when wrong: a prefetch never faults).
template <class Fn> void ForEachChainFigure(THeader* first, Fn&& fn) {
    // In addresses as numbers: the guess may point anywhere.
    uintptr_t prev = reinterpret_cast<uintptr_t>(first);
    for (THeader* h = first; h; h = h->lpNext) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(h), step = at - prev;
        prev = at;
        __builtin_prefetch(reinterpret_cast<const void*>(at + 16 * step));
        __builtin_prefetch(reinterpret_cast<const void*>(at + 32 * step));
        if constexpr (std::is_same_v<decltype(fn(h)), bool>) {
            if (!fn(h))
                return;
        } else {
            fn(h);
        }
    }
}

// The same for each top-level figure of a block.
template <class Fn> void ForEachBlockFigure(TBlock* b, Fn&& fn) {
    ForEachChainFigure(b->lpTop, std::forward<Fn>(fn));
}

// Links h at the end of b's chain, b its parent and nothing after it. The
// one link every append makes; the caller notes the chain edit
// (NoteChainEdit), once for a run of appends.
inline void LinkAtChainEnd(TBlock* b, THeader* h) noexcept {
    h->lpNext = nullptr;
    h->lpParent = b;
    if (b->lpLast)
        b->lpLast->lpNext = h;
    else
        b->lpTop = h;
    b->lpLast = h;
}

} // namespace kel
