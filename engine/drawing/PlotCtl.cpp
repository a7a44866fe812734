/*
 * Carries the stored form of the drawing's records, the block index, the pool of area list nodes,
 * and the life cycle of the drawing record itself. A drawing starts in InitPlotCtl, which tells
 * the registered observers, wipes the record and sets its defaults; FreePlotCtl releases what the
 * record holds and ends in InitPlotCtl again, so the record can be refilled. The teardown order
 * matters, because the area index and raster list refer to figures that the block chains own.
 * Chain changes here are counted through NoteChainEdit, and the total is read with ChainEditCount.
 */
#include "engine/drawing/PlotCtl.h"

#include "core/base/AnsiTextHelpers.h"
#include "platform/sys/Codec.h"
#include "platform/sys/ShardedCount.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace kel {

// ---------------------------------------------------------------------------
// Stored block, paper, view and style records

void TDiskSetBlock::AdjustName(char* name, size_t size) {
    const size_t len = strnlen(name, size);
    if (len == 0)
        return;
    // Walk from the start so that a trail byte is never taken for a lead byte.
    size_t i = 0;
    while (i < len) {
        const size_t step = IsAnsiLeadByte(static_cast<unsigned char>(name[i])) ? 2 : 1;
        // A lead byte whose trail byte is missing is cut off. With 'A' followed by a lone lead
        // byte, len is 2; at i = 1 the step is 2, 1 + 2 exceeds 2, and name[1] becomes the
        // terminator.
        if (i + step > len) {
            name[i] = 0;
            return;
        }
        i += step;
    }
}

void TDiskSetBlock::ReadStm(TStream& S) {
    ReadRaw(S, this, sizeof *this);
    // The forced terminator can split a double-byte character at the end of the field, so
    // AdjustName has to run after it.
    szName[sizeof szName - 1] = 0;
    AdjustName(szName, sizeof szName);
}

// The memory image is the stored form, so changing the order, size or packing of the fields
// changes the data format for ReadStm and ReadSkip too.
void TDiskSetBlock::WriteStm(TStream& S) const {
    S.WriteBuffer(this, sizeof *this);
}

void TDiskSetPaper::SwapWidthHeight() noexcept {
    const double h = nHeight;
    nHeight = nWidth;
    nWidth = h;
}

void TSetViewAngle::ReadStm(TStream& S) {
    ReadRaw(S, this, sizeof *this);
    // Terminates the name whatever the stream held, so that it can be used as a C string.
    AngleName[79] = 0;
}
void TSetViewAngle::WriteStm(TStream& S) const {
    S.WriteBuffer(this, sizeof *this);
}
void TSetViewAngle::ReadSkip(TStream& S) {
    SkipBytes(S, sizeof(TSetViewAngle));
}

// Gives a record raw read, write and skip by its size alone. It suits records that need no repair
// after reading; one with a text to terminate, such as TSetViewAngle, has its own ReadStm.
#define KEL_RAW_RECORD_STREAM(T)                                                                             \
    void T::ReadStm(TStream& S) {                                                                            \
        ReadRaw(S, this, sizeof *this);                                                                      \
    }                                                                                                        \
    void T::WriteStm(TStream& S) const {                                                                     \
        S.WriteBuffer(this, sizeof *this);                                                                   \
    }                                                                                                        \
    void T::ReadSkip(TStream& S) {                                                                           \
        SkipBytes(S, sizeof(T));                                                                             \
    }

KEL_RAW_RECORD_STREAM(TSetLine)
KEL_RAW_RECORD_STREAM(TSetText)
KEL_RAW_RECORD_STREAM(TSetPoint)
KEL_RAW_RECORD_STREAM(TSetArrow)
KEL_RAW_RECORD_STREAM(TSetDStyle)
KEL_RAW_RECORD_STREAM(TSetHata)
KEL_RAW_RECORD_STREAM(TSetDan)
KEL_RAW_RECORD_STREAM(TPaperLine)
#undef KEL_RAW_RECORD_STREAM

void TSetLayer::ReadStm(TStream& S) {
    // Reading goes into a zeroed local, so a record that ends after its first 276 bytes gets
    // bPointCloud and nClassID as 0, and *this changes only once the reading is done.
    TSetLayer r{};
    ReadRaw(S, &r, 276);
    // The short form is recognised only by the end of the stream. If anything follows the 276
    // bytes, the next 5 are taken as the flag (1 byte) and the class number (4 bytes).
    if (!IsStreamEnd(S)) {
        NeedBytes(S, 5);
        r.bPointCloud = ReadAs<uint8_t>(S);
        r.nClassID = ReadAs<int32_t>(S);
    }
    r.szName[sizeof r.szName - 1] = 0;
    *this = r;
}

void TSetLayer::WriteStm(TStream& S) const {
    S.WriteBuffer(this, sizeof *this);
}

void TSetLayer::ReadSkip(TStream& S) {
    SkipBytes(S, sizeof(TSetLayer));
}

// ---------------------------------------------------------------------------
// TBlock

bool TBlock::EmptyClipRect() const noexcept {
    // The clip rectangle counts as empty when either side is shorter than 1e-8, so corners (0,0)
    // and (50,0) are empty in spite of the width. The absolute value lets the corners come in
    // either order.
    return std::fabs(dClpRect[1].dX - dClpRect[0].dX) < 1e-8 ||
           std::fabs(dClpRect[1].dY - dClpRect[0].dY) < 1e-8;
}

// Takes over the stored fields only; the figure chain, the regions and the link to the next block
// stay as they are.
void TBlock::AssignDisk(const TDiskSetBlock& d) {
    std::memcpy(szName, d.szName, sizeof szName);
    szName[sizeof szName - 1] = 0;
    nBlock = d.nBlock;
    nPlotMode = d.nPlotMode;
    nClpMode = d.nClpMode;
    // The four stored numbers are two corners, x before y: elements 0 and 1 make the first, 2 and
    // 3 the second.
    dClpRect[0] = TPointD(d.dClpRect[0], d.dClpRect[1]);
    dClpRect[1] = TPointD(d.dClpRect[2], d.dClpRect[3]);
    SpInfo = d.SpInfo;
    nSpMode = d.nSpMode;
    nStateFlg = d.nStateFlg;
    SFigParam = d.SFigParam;
    bMoveBlock = d.bMoveBlock != 0;
    ParentBlock = d.ParentBlock;
    bSingleMove = d.bSingleMove != 0;
}

void TBlock::ReadSkip(TStream& S) {
    SkipBytes(S, sizeof(TDiskSetBlock));
}

bool TBlockBucketList::Find(int32_t no, TBlock*& block) const {
    const auto it = FMap.find(no);
    block = it == FMap.end() ? nullptr : it->second;
    return it != FMap.end();
}

// ---------------------------------------------------------------------------
// TPlotCtl

TBlockBucketList* TPlotCtl::CreateBlockList() {
    // Dropping the earlier index first leaves FBlockList null should the allocation throw.
    FreeBlockList();
    FBlockList = new TBlockBucketList();
    return FBlockList;
}

// Frees the index only. The blocks belong to the chain from lpTopBlock and are released by
// FreePlotCtl.
void TPlotCtl::FreeBlockList() noexcept {
    if (FBlockList)
        FBlockList->Clear();
    delete FBlockList;
    FBlockList = nullptr;
}

void TPlotCtl::AddBlockList(int32_t no, TBlock* block) {
    if (FBlockList)
        FBlockList->Add(no, block);
}

// noList tells a missing index from a number the index lacks; both return false with block null,
// but only the first leaves the question open for a search by other means.
bool TPlotCtl::FindBlockList(int32_t no, bool& noList, TBlock*& block) const {
    block = nullptr;
    noList = FBlockList == nullptr;
    if (noList)
        return false;
    return FBlockList->Find(no, block);
}

TSetRoute* TPlotCtl::FindRouteInfo(int32_t index) const noexcept {
    if (index < 0 || index >= kRouteCount)
        return nullptr;
    // A slot may hold a value that IsTableRecord rejects; it is reported as no route rather than
    // handed out as a pointer.
    return IsTableRecord(lpRoute[index]) ? lpRoute[index] : nullptr;
}

bool TPlotCtl::ShowBit(int bit) const noexcept {
    return bit >= 0 && bit < 8 && (ShowBitFlg >> bit) & 1;
}

void TPlotCtl::SetShowBit(int bit, bool on) noexcept {
    if (bit < 0 || bit >= 8)
        return;
    if (on)
        ShowBitFlg = static_cast<uint8_t>(ShowBitFlg | (1u << bit));
    else
        ShowBitFlg = static_cast<uint8_t>(ShowBitFlg & ~(1u << bit));
}

bool TPlotCtl::ReadState(int bit) const noexcept {
    return bit >= 0 && bit < 32 && (FReadState >> bit) & 1u;
}

void TPlotCtl::SetReadState(int bit, bool on) noexcept {
    if (bit < 0 || bit >= 32)
        return;
    if (on)
        FReadState |= 1u << bit;
    else
        FReadState &= ~(1u << bit);
}

// Not const, because a count outside 5 to 20 is repaired in the record as it is read: a stored 0
// becomes 20 and stays 20.
uint8_t TPlotCtl::SpDivCount() noexcept {
    if (nSpDivCount < 5 || nSpDivCount > 20)
        nSpDivCount = 20;
    return nSpDivCount;
}

void TPlotCtl::SetSpDivCount(int32_t count) noexcept {
    // The range is tested on the full integer before narrowing; 261 cast first would turn into 5
    // and pass, whereas here it gives 20.
    nSpDivCount = static_cast<uint8_t>(count >= 5 && count <= 20 ? count : 20);
}

namespace {

bool ValidSimplyCapa(double v) {
    // A NaN fails both comparisons, so it counts as invalid and is replaced by 0 like a negative
    // value.
    return v >= 0 && v <= 9999.999999;
}

} // namespace

double TPlotCtl::SpSimplyCapa() noexcept {
    if (!ValidSimplyCapa(FSpSimplyCapa))
        FSpSimplyCapa = 0;
    return FSpSimplyCapa;
}

void TPlotCtl::SetSpSimplyCapa(double tolerance) noexcept {
    FSpSimplyCapa = ValidSimplyCapa(tolerance) ? tolerance : 0;
}

void TPlotCtl::SetTitle(std::string_view title) {
    const AnsiString a = ToAnsi(title);
    // The zeroed buffer clears the rest of the field as well, so a shorter title leaves no bytes
    // of the longer one before it.
    char buf[sizeof lpTitle] = {};
    StrLCopyMbcsStr(buf, a, sizeof lpTitle - 1);
    std::memcpy(lpTitle, buf, sizeof lpTitle);
}

int32_t TPlotCtl::AreaRowCount() const noexcept {
    return AreaHed ? static_cast<int32_t>(AreaHed->size()) : 0;
}

// ---------------------------------------------------------------------------
// Lifecycle

namespace {
std::vector<TPlotCtlResetObserver>& ResetObservers() {
    // A static inside the function is built at first use, so observers can be registered from
    // static initialisers of other source files.
    static std::vector<TPlotCtlResetObserver> v;
    return v;
}
} // namespace

void AddPlotCtlResetObserver(TPlotCtlResetObserver observer) {
    if (!observer)
        return;
    // Registering the same observer twice has no effect, so each one is called once per reset.
    for (auto o : ResetObservers())
        if (o == observer)
            return;
    ResetObservers().push_back(observer);
}

void InitPlotCtl(TPlotCtl& p) {
    // Observers run before the wipe, while the address still stands for the drawing that is about
    // to go.
    for (auto o : ResetObservers())
        o(&p);
    // Pointers are overwritten without being freed. A record that owns anything must go through
    // FreePlotCtl, which releases it first and then calls this.
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    // Its chains are new, even where an old drawing's record stood.
    NoteChainEdit();
    p.dwVer = kPlotCtlVersion;
    p.NewPtn = true;
    p.Ptn.nCnt = -1;
    // Turns on show bits 0 to 5 and leaves 6 and 7 off.
    p.ShowBitFlg = 0x3F;
    p.bLWDisp = true;
    p.nBrightIdx = 10;
    p.nSpDivCount = 20;
    const TLineState frame{1, 0, 0, 7};
    p.PaperLine.OutPaperLine = frame;
    p.PaperLine.InPaperLine = frame;
}

TPlotCtl* NewPlotCtl() {
    auto* p = static_cast<TPlotCtl*>(BrelAllocMem(sizeof(TPlotCtl)));
    InitPlotCtl(*p);
    return p;
}

void DeletePlotCtl(TPlotCtl* p) noexcept {
    if (!p)
        return;
    FreePlotCtl(p);
    BrelFreeMem(p);
}

namespace {
TShardedCount<uint64_t> gChainEdits;
} // namespace

void NoteChainEdit() noexcept {
    gChainEdits.Add(1);
}

uint64_t ChainEditCount() noexcept {
    return gChainEdits.Total();
}

TBlock* NewBlock() {
    return static_cast<TBlock*>(BrelAllocMem(sizeof(TBlock)));
}

namespace {

void ReleaseRegion(gdi::TGdiRegion*& r) noexcept {
    if (r)
        r->Release();
    r = nullptr;
}

// The tables sit at 4-byte offsets of the packed drawing record: they are
// walked by index on the record itself, never through a reference.
#define KEL_FREE_TABLE(p, field, code)                                                                       \
    for (size_t i = 0; i < sizeof((p)->field) / sizeof((p)->field[0]); ++i) {                                \
        void* slot = (p)->field[i];                                                                          \
        if (IsTableRecord(slot))                                                                             \
            FreeFigureData(code, slot);                                                                      \
        (p)->field[i] = nullptr;                                                                             \
    }

} // namespace

void FreeBlock(TBlock* b) noexcept {
    if (!b)
        return;
    THeader* h = b->lpTop;
    while (h) {
        // The link is read before the figure is freed, since it lies in the memory being released.
        THeader* next = h->lpNext;
        FreeHeader(h);
        h = next;
    }
    b->lpTop = b->lpLast = b->lpCurrent = nullptr;
    NoteChainEdit();
    BrelFreeMem(b->OrgCtl);
    b->OrgCtl = nullptr;
    // Only cleared, not freed here, unlike OrgCtl above.
    b->BlkCtl = nullptr;
    gdi::TGdiRegion* r = b->hClpRgn;
    ReleaseRegion(r);
    b->hClpRgn = nullptr;
    r = b->hRectRgn;
    ReleaseRegion(r);
    b->hRectRgn = nullptr;
    BrelFreeMem(b);
}

namespace {

// Nodes of the first block; each further block doubles up to the last size.
constexpr size_t kFirstNodeBlock = 256;
constexpr size_t kLastNodeBlock = size_t(1) << 16;

} // namespace

void TAreaNodeStore::NextBlock() {
    // Three cases: step to a block kept from an earlier fill, restart at block 0 after Reset (FCap
    // is 0 but blocks remain), or allocate. New blocks double from the last one in the list, 256,
    // 512, 1024 and so on, up to 65536 nodes.
    if (FCap > 0 && FBlockIdx + 1 < FBlocks.size()) {
        ++FBlockIdx;
    } else if (FCap == 0 && !FBlocks.empty()) {
        FBlockIdx = 0;
    } else {
        const size_t n =
            FBlocks.empty() ? kFirstNodeBlock : std::min(FBlocks.back().nCount * 2, kLastNodeBlock);
        // Reserving first means push_back cannot throw after the nodes are allocated, which would
        // leak them.
        FBlocks.reserve(FBlocks.size() + 1);
        FBlocks.push_back({static_cast<THeaderCtl*>(::operator new(n * sizeof(THeaderCtl))), n});
        FBlockIdx = FBlocks.size() - 1;
    }
    FCur = FBlocks[FBlockIdx].lpNodes;
    FCap = FBlocks[FBlockIdx].nCount;
    FUsed = 0;
}

// Returns n adjacent nodes as raw storage: no constructor has run, and a reused block still holds
// old contents, so the caller must set every field.
THeaderCtl* TAreaNodeStore::TakeRun(size_t n) {
    if (n == 0)
        return nullptr;
    if (FCap - FUsed < n) {
        // The tail too short for this run is given back for single use. With 250 of 256 nodes used
        // and n = 10, the last 6 go to Give and the run starts in another block.
        for (size_t i = FUsed; i < FCap; ++i)
            Give(FCur + i);
        // Marks the tail as spent before anything can throw, so that a failed allocation below
        // cannot lead to those nodes being handed out twice.
        FUsed = FCap;
        // The first block not yet in use that holds n, moved to be the next
        // one (a refill finds the blocks of the last fill), else a block of
        // its own put next.
        const size_t next = FCap > 0 ? FBlockIdx + 1 : 0;
        size_t fit = next;
        while (fit < FBlocks.size() && FBlocks[fit].nCount < n)
            ++fit;
        if (fit < FBlocks.size()) {
            // Blocks up to FBlockIdx must be the ones in use, so the fitting block is moved right
            // behind the current one. With 512 and 1024 waiting and n = 600, the order becomes
            // 1024, 512, and the 512 block stays available.
            std::rotate(FBlocks.begin() + std::ptrdiff_t(next), FBlocks.begin() + std::ptrdiff_t(fit),
                        FBlocks.begin() + std::ptrdiff_t(fit) + 1);
            FBlockIdx = next;
        } else {
            const size_t size = std::max(n, kFirstNodeBlock);
            FBlocks.reserve(FBlocks.size() + 1);
            auto* nodes = static_cast<THeaderCtl*>(::operator new(size * sizeof(THeaderCtl)));
            FBlocks.insert(FBlocks.begin() + std::ptrdiff_t(next), TBlockRun{nodes, size});
            FBlockIdx = next;
        }
        FCur = FBlocks[FBlockIdx].lpNodes;
        FCap = FBlocks[FBlockIdx].nCount;
        FUsed = 0;
    }
    THeaderCtl* run = FCur + FUsed;
    FUsed += n;
    return run;
}

// Keeps the blocks for the next fill but forgets every node, so pointers taken before are no
// longer valid. FCap = 0 is the mark that no block is in use.
void TAreaNodeStore::Reset() noexcept {
    FBlockIdx = 0;
    FCur = nullptr;
    FUsed = FCap = 0;
    FFree = nullptr;
}

void TAreaNodeStore::Release() noexcept {
    for (const TBlockRun& b : FBlocks)
        ::operator delete(b.lpNodes);
    FBlocks.clear();
    FBlocks.shrink_to_fit();
    Reset();
}

size_t TAreaNodeStore::LiveCount() const noexcept {
    size_t n = 0;
    if (FCap > 0) {
        // Blocks before the current one count in full, then the free nodes come off. One full
        // block of 256, 10 used in the next and 6 on the free list make 260 live nodes.
        for (size_t i = 0; i < FBlockIdx; ++i)
            n += FBlocks[i].nCount;
        n += FUsed;
    }
    for (const THeaderCtl* c = FFree; c; c = c->lpNext)
        --n;
    return n;
}

TAreaNodeStore& AreaNodeStore(TPlotCtl& p) {
    if (!p.AreaHed)
        p.AreaHed = new TAreaHedArray;
    return p.AreaHed->Nodes;
}

void FreeHeaderArea(TPlotCtl& p, THeaderArea& a) noexcept {
    // The ends are copied and the area emptied first, so a second call on the same area finds
    // nothing to give back.
    THeaderCtl* first = a.lpHedCtl;
    THeaderCtl* last = a.lpLast ? a.lpLast : first;
    a.lpHedCtl = a.lpLast = nullptr;
    if (!first || !p.AreaHed)
        return;
    // lpLast is kept by the index; the walk from it only guards a stale one.
    while (last->lpNext)
        last = last->lpNext;
    p.AreaHed->Nodes.GiveChain(first, last);
}

void FreeAreaIndex(TPlotCtl& p) noexcept {
    // The nodes of every list belong to the index's store.
    delete p.AreaHed;
    p.AreaHed = nullptr;
    // These two lists held nodes of the deleted store, so their ends would dangle if kept.
    p.outHed.lpHedCtl = p.outHed.lpLast = nullptr;
    p.mmHed.lpHedCtl = p.mmHed.lpLast = nullptr;
    p.nRangeFlg = 0;
}

void FreePlotCtl(TPlotCtl* p) noexcept {
    if (!p)
        return;
    // The area index and the raster list refer to figures: they go first.
    FreeAreaIndex(*p);
    delete p->DibDataList;
    p->DibDataList = nullptr;
    p->FreeBlockList();
    TBlock* b = p->lpTopBlock;
    while (b) {
        TBlock* next = b->lpNext;
        FreeBlock(b);
        b = next;
    }
    p->lpTopBlock = p->lpLastBlock = p->lpCurBlock = nullptr;
    NoteChainEdit();
    // View slot 0 is the current view, an alias of a numbered slot.
    for (int i = 1; i < kViewCount; ++i)
        if (p->lpViewAngle[0] == p->lpViewAngle[i])
            p->lpViewAngle[0] = nullptr;
    // Slot 0 was nulled above if it matches a numbered slot; otherwise the loop would free the
    // same view twice.
    KEL_FREE_TABLE(p, lpViewAngle, BREL_SET_VIEW)
    KEL_FREE_TABLE(p, lpLayer, BREL_SET_LAYER)
    KEL_FREE_TABLE(p, lpPoint, BREL_SET_POINT)
    KEL_FREE_TABLE(p, lpLine, BREL_SET_LINE)
    KEL_FREE_TABLE(p, lpText, BREL_SET_TEXT)
    KEL_FREE_TABLE(p, lpArrow, BREL_SET_ARROW)
    KEL_FREE_TABLE(p, lpDStyle, BREL_SET_DSTYLE)
    KEL_FREE_TABLE(p, lpRoute, BREL_SET_ROUTE)
    KEL_FREE_TABLE(p, lpHataInfo, BREL_SET_HATA)
    KEL_FREE_TABLE(p, lpDanInfo, BREL_SET_DAN)
    gdi::TGdiRegion* r = p->hWakuRgn;
    // The region is released through a local copy because ReleaseRegion takes a reference, which a
    // field of the packed record cannot supply. The field itself is zeroed by InitPlotCtl below.
    ReleaseRegion(r);
    r = p->hCurRgn;
    ReleaseRegion(r);
    InitPlotCtl(*p);
}

bool PassesDrawFilter(const TPlotCtl& p, const THeader& h) noexcept {
    switch (h.nType) {
    case BREL_DIBDATA:
        return p.ShowBit(kShowRaster);
    case BREL_POINTZ:
    case BREL_POINTCLOUD:
    case BREL_POINTCLOUD_DIV:
        return p.ShowBit(kShow3DPoint);
    default:
        // Table codes are settings rather than figures, so they never pass; other types pass
        // without a show bit.
        return !IsTableCode(h.nType);
    }
}

bool LayerShownByShowBits(const TPlotCtl& p, int32_t layer) noexcept {
    switch (layer) {
    case LU_TIN:
    case LU_TIN_OUTER:
        return p.ShowBit(kShowSurface);
    case LU_HICN_HTXT:
    case LU_LWCN_HTXT:
    case LU_HICN:
    case LU_LWCN:
        return p.ShowBit(kShowContour);
    default:
        return true;
    }
}

TBlock* FindBlockByNo(const TPlotCtl* p, int32_t no) noexcept {
    if (!p)
        return nullptr;
    // The current and last blocks are tried before the walk as a short cut. If two blocks carry
    // the same number, the current one therefore wins over an earlier one in the chain.
    if (p->lpCurBlock && p->lpCurBlock->nBlock == no)
        return p->lpCurBlock;
    if (p->lpLastBlock && p->lpLastBlock->nBlock == no)
        return p->lpLastBlock;
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        if (b->nBlock == no)
            return b;
    return nullptr;
}

} // namespace kel
