/*
 * Holds cross-section width data in plain C-style records and edits it in place: blocks contain
 * areas, and an area has a component master plus three tables of rows by station (FK widths, SLP
 * slopes, SFD width and height pairs). TOfkData works on the record behind FData, its own or a
 * borrowed one, and keeps FExtList in step with the blocks, one entry per block. Loading reads
 * into a temporary record first, then repairs names, flags and empty areas. Left and right tables
 * are flat arrays whose row length is the master's component count, so the master has to be in
 * place before rows are sized. The flag setters, deletes and exchanges keep the flags of a table's
 * first and last row at 0.
 */
#include "engine/section/OfkData.h"
#include "engine/section/WR60Data.h"

#include "core/base/FileCache.h"
#include "core/base/Stream.h"
#include "core/base/TextHelpers.h"
#include "core/values/StaText.h"
#include "engine/section/OfkHeap.h"
#include "engine/section/OfkRecords.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>

namespace kel {

// Written into blocks whose name is empty on loading, both by LoadFromFile and by
// TeskOFK_ReadStream.
const char* const kOfkNoName = "(名称未設定)";

namespace {

// Turns a stored count into a size. A negative count from a file becomes 0; cast directly, -1
// would wrap to a huge size_t.
size_t Cnt(std::int32_t n) {
    return n > 0 ? static_cast<size_t>(n) : 0;
}

// Guards the factory map. ReverseSta and ShiftSta hold it just long enough to copy the map.
std::mutex gItemMutex;
// Hands out the map by reference without locking, so a caller must hold gItemMutex for as long as
// it uses the reference.
std::map<std::uint32_t, TOfkData::TItemFactory>& ItemFactories() {
    // The transition item holds stations of its own.
    static std::map<std::uint32_t, TOfkData::TItemFactory> m{
        {2, [] { return std::unique_ptr<TWRExtData>(std::make_unique<TTeskWR60DATA>()); }}};
    return m;
}

// strnlen stops at n, so a field filled to its last byte without a terminating zero is still read
// within its bounds.
std::string FieldText(const char* field, size_t n) {
    return FromAnsi(std::string_view(field, strnlen(field, n)));
}

// The end rows of a table carry flag 0, and the flag setters use this test to enforce it. In a
// table of one row, row 0 is both first and last.
bool IsFirstOrLast(int row, int count) {
    return row == 0 || row == count - 1;
}

// Reads bnn and the blocks into a fresh record (nothing allocated on failure).
void ReadRecord(TStream& S, TTeskOFK& out) {
    // Either fills out completely or throws and leaves it as it was: out is assigned on the last
    // line, after the last block has been read.
    std::int32_t bnn = 0;
    ReadValue(S, bnn);
    if (bnn < 0)
        bnn = 0;
    // Checked before allocating, so a damaged count cannot ask for a huge array. At 44 bytes a
    // block, a count of 3 needs at least 132 bytes left in the stream. The product is formed in 64
    // bits so that a large count does not overflow.
    if (static_cast<int64_t>(bnn) * 44 > BytesLeft(S))
        throw EReadError("横断幅員データ: ブロック数がデータの大きさを超えています");
    TTeskOFK fresh{};
    fresh.BLOCK = OfkAlloc<TTeskOFK_BLOCK>(Cnt(bnn));
    // Set before the blocks are read, so that the record handed to the cleanup below carries the
    // full count even if reading stops halfway.
    fresh.bnn = bnn;
    try {
        for (int i = 0; i < bnn; ++i)
            LoadFromStream(fresh.BLOCK[i], S);
    } catch (...) {
        // TeskOFK_Free takes a record on the heap, so the local one is moved into such a record by
        // a shallow copy. From here the copy owns the block array, and fresh must not be released
        // as well.
        TTeskOFK* p = OfkAlloc<TTeskOFK>(1);
        *p = fresh;
        TeskOFK_Free(p);
        throw;
    }
    out = fresh;
}

// Releases the blocks and their array but not the record itself, which may live on the stack as in
// LoadFromStream. The fields are reset, so a second call finds nothing to do.
void FreeRecordContent(TTeskOFK& r) {
    TTeskOFK_BLOCK* blocks = r.BLOCK;
    for (size_t i = 0; blocks && i < Cnt(r.bnn); ++i)
        Clear(blocks[i]);
    std::free(blocks);
    r.BLOCK = nullptr;
    r.bnn = 0;
}

// Writes a number with a decimal point whatever the locale, which matters because GetFK_Txt
// separates its values with commas. 12.5 gives "12.500000"; from 1e15 upwards, and for infinities
// and NaN, the scientific form is used, so 1e15 gives "1e+15".
std::string Fixed6(double v) {
    char buf[400];
    std::to_chars_result r;
    if (std::isfinite(v) && std::fabs(v) < 1e15)
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    else
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    // to_chars writes no terminating zero, so the length has to come from r.ptr.
    return std::string(buf, r.ptr);
}

// Names of components that are empty after trimming get their kind's name
// (at most 18 bytes); then the cells are mended.
void NormaliseNames(TTeskOFK_MST_BLOCK& m) {
    for (int lr = 0; lr < 2; ++lr) {
        TTeskOFK_MST_DATA& d = m.DATA[lr];
        char* names = d.Name;
        if (!names)
            continue;
        for (int k = 0; k < d.nl; ++k) {
            // The names of a side lie in one buffer, and component k starts k * kOfkNameCell bytes
            // into it.
            char* cell = names + k * kOfkNameCell;
            if (TrimCtl(FieldText(cell, kOfkNameBytes + 1)).empty()) {
                // The cell is wiped before the copy, so a shorter kind name leaves no bytes of the
                // old content behind it.
                std::memset(cell, 0, kOfkNameBytes + 1);
                StrPLCopyAnsi(cell, kOfkNameBytes + 1, GetFkTypeName(d.AWRTP[k]));
            }
        }
        TrimSjisNames20(d.nl, names);
    }
}

// The master flags of every area of a block set up through a temporary
// master, keeping flags already present.
void InitAreaFlags(TTeskOFK_BLOCK& b) {
    // A null area array counts as no areas, whatever nn says.
    const int n = b.AREA ? b.nn : 0;
    if (n <= 0)
        return;
    TOfkMstData tmp;
    tmp.SetBlockCount(n);
    // An area without a master still takes up its slot in tmp, so index i means the same area in
    // tmp and in the block.
    for (int i = 0; i < n; ++i)
        if (const TTeskOFK_MST_BLOCK* m = b.AREA[i].FK.MstBlk)
            CopyOfkMstBlock(tmp.GetData(i), *m);
    for (int i = 0; i < n; ++i) {
        if (TTeskOFK_MST_BLOCK* m = b.AREA[i].FK.MstBlk) {
            tmp.InitHata(i, false);
            CopyOfkMstBlock(*m, tmp.GetData(i));
        }
    }
}

// Zeroes the whole field first, so that a short name does not leave the tail of a longer one in
// the record, which is saved as it stands.
void SetBlockName(TTeskOFK_BLOCK& b, const std::string& name) {
    std::memset(b.Comment, 0, sizeof b.Comment);
    StrPLCopyAnsi(b.Comment, sizeof b.Comment, name, 39);
}

} // namespace

// A second registration under the same DataID replaces the first, the built-in entry 2 included.
// ReverseSta and ShiftSta work on a copy of the map, so a call already running does not see the
// change.
void TOfkData::RegisterStationItem(std::uint32_t DataID, TItemFactory factory) {
    std::lock_guard lock(gItemMutex);
    ItemFactories()[DataID] = std::move(factory);
}

TOfkData::TOfkData() : FData(&FInternalData) {}

// A borrowed record is let go before the cleanup. Without that step SetBlockCount(0) would release
// blocks that belong to whoever lent the record; with it, the object's own record is emptied.
TOfkData::~TOfkData() {
    if (FShared) {
        FShared = false;
        FData = &FInternalData;
    }
    SetBlockCount(0);
}

// Makes the object work directly on the caller's record, so edits change that record and the
// caller has to keep it alive and free it. Null switches back to the internal record, whose
// content has stayed untouched meanwhile. FExtList stays the object's own and is merely cut or
// extended to the new block count.
void TOfkData::SetShareData(TTeskOFK* AData) {
    if (AData) {
        FShared = true;
        FData = AData;
    } else {
        FShared = false;
        FData = &FInternalData;
    }
    FExtList.SetCount(BlockCount());
}

// Clears the content of the areas from index from to the end but leaves the array and nn alone.
// The loop relies on nn still being the old count, so the caller lowers it afterwards.
void TOfkData::ReleaseAreas(TTeskOFK_BLOCK& b, int from) {
    TTeskOFK_AREA* a = b.AREA;
    for (size_t i = static_cast<size_t>(from); a && i < Cnt(b.nn); ++i)
        kel::Clear(a[i]);
}

// Negative values count as 0. Blocks that fall away are cleared before the array shrinks, because
// afterwards the pointers they hold could no longer be reached.
void TOfkData::SetBlockCount(int Value) {
    if (Value < 0)
        Value = 0;
    const int old = BlockCount();
    if (Value < old) {
        for (int i = Value; i < old; ++i)
            kel::Clear(FData->BLOCK[i]);
    }
    if (Value != old) {
        TTeskOFK_BLOCK* blocks = FData->BLOCK;
        OfkResize(blocks, static_cast<size_t>(old), static_cast<size_t>(Value));
        FData->BLOCK = blocks;
        FData->bnn = Value;
    }
    // Runs even when the block count stays the same, which also brings a list of a different
    // length back in step.
    FExtList.SetCount(BlockCount());
}

std::string TOfkData::GetNames(int BlkNo) const {
    return ValidBlock(BlkNo) ? FieldText(FData->BLOCK[BlkNo].Comment, 40) : std::string();
}

void TOfkData::SetNames(int BlkNo, const std::string& Name) {
    if (ValidBlock(BlkNo))
        SetBlockName(FData->BLOCK[BlkNo], Name);
}

std::string TOfkData::GetAreaNames(int BlkNo, int AreaNo) const {
    const TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    return a ? FieldText(a->Comment, 40) : std::string();
}

void TOfkData::SetAreaNames(int BlkNo, int AreaNo, const std::string& Name) {
    if (TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo))
        SetComment(*a, Name);
}

void TOfkData::GetBlockNameStrings(std::vector<std::string>& List) const {
    List.clear();
    for (int i = 0; i < BlockCount(); ++i)
        List.push_back(GetNames(i));
}

void TOfkData::GetAreaNameStrings(int BlkNo, std::vector<std::string>& List) const {
    List.clear();
    for (int i = 0; i < GetAreaCounts(BlkNo); ++i)
        List.push_back(GetAreaNames(BlkNo, i));
}

// --- files ---

bool TOfkData::Exists(const std::string& FileName) {
    // The extension is replaced whatever the caller passed: "plan.dat" looks for "plan.AWR".
    return win::FileExists(win::ChangeFileExt(FileName, ".AWR"));
}

// Replaces the content with what the stream holds. A read error does not reach the caller; it
// leaves the object with no blocks, so LoadFromFile tests BlockCount() afterwards.
void TOfkData::LoadFromStream(TStream& S) {
    SetBlockCount(0);
    TTeskOFK fresh{};
    TWRExtDataList ext;
    try {
        ReadRecord(S, fresh);
        // The extension data is optional. A stream that ends right after the blocks is valid and
        // gives every block an empty entry.
        if (S.Position() < S.Size())
            ext.LoadFromStream(S);
    } catch (const std::exception&) {
        FreeRecordContent(fresh);
        SetBlockCount(0);
        return;
    }
    // The block array changes owner here by pointer, without a deep copy, so fresh must not be
    // released after this point. The former blocks went with SetBlockCount(0) at the top.
    FData->BLOCK = fresh.BLOCK;
    FData->bnn = fresh.bnn;
    // The list read may be shorter or longer than the number of blocks; bringing it to bnn makes
    // GetItems(i) valid for every block in the loop below.
    ext.SetCount(fresh.bnn);
    FExtList.Clear();
    FExtList.SetCount(fresh.bnn);
    for (int i = 0; i < fresh.bnn; ++i)
        FExtList.GetItems(i).Assign(ext.GetItems(i));
}

// Writes the count, the blocks and then the extension list, in the order in which ReadRecord and
// LoadFromStream read them.
void TOfkData::SaveToStream(TStream& S) const {
    const int n = BlockCount();
    WriteValue(S, static_cast<std::int32_t>(n));
    for (int i = 0; i < n; ++i)
        kel::SaveToStream(FData->BLOCK[i], S);
    if (FExtList.Count() == n) {
        FExtList.SaveToStream(S);
    } else {
        // The method is const and cannot resize FExtList, so a list of the right length is built
        // for writing. With 3 blocks and 2 entries, the third block is written with an empty
        // entry.
        TWRExtDataList ext;
        ext.SetCount(n);
        for (int i = 0; i < std::min(n, FExtList.Count()); ++i)
            ext.GetItems(i).Assign(FExtList.GetItems(i));
        ext.SaveToStream(S);
    }
}

bool TOfkData::SaveToFile(const std::string& FileName) const {
    try {
        // Everything is put together in memory first, so an error while building the data leaves
        // an existing file on disk untouched.
        TMemoryStream ms;
        SaveToStream(ms);
        ms.SaveToFile(win::ChangeFileExt(FileName, ".AWR"));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Loads the file and then repairs it so that every area has at least one width row and one slope
// row. False means that the file is missing, could not be read, held no blocks, or failed the
// CheckData test; in these cases the object ends up empty.
bool TOfkData::LoadFromFile(const std::string& FileName, bool CheckData) {
    SetBlockCount(0);
    const std::string name = win::ChangeFileExt(FileName, ".AWR");
    if (!win::FileExists(name))
        return false;
    try {
        TMemoryStream ms;
        LoadFromCache(name, ms);
        // LoadFromStream reads from the current position, so the stream is set to its start first.
        ms.SetPosition(0);
        LoadFromStream(ms);
    } catch (const std::exception&) {
        SetBlockCount(0);
        return false;
    }
    if (BlockCount() == 0)
        return false;
    for (int b = 0; b < BlockCount(); ++b)
        for (int a = 0; a < GetAreaCounts(b); ++a)
            slpChk(b, a);
    for (int b = 0; b < BlockCount(); ++b) {
        TTeskOFK_BLOCK& blk = FData->BLOCK[b];
        if (GetNames(b).empty())
            SetBlockName(blk, kOfkNoName);
        for (int a = 0; a < GetAreaCounts(b); ++a)
            if (TTeskOFK_MST_BLOCK* m = blk.AREA[a].FK.MstBlk)
                NormaliseNames(*m);
        InitAreaFlags(blk);
    }
    for (int b = 0; b < BlockCount(); ++b) {
        if (GetAreaCounts(b) > 0)
            continue;
        // A block without areas gets one, with a master built in lane from AWRTP_SY components, so
        // that later code finds an area to work on.
        SetAreaCounts(b, 1);
        TOfkMstData lane;
        lane.SetBlockCount(1);
        lane.SetFK_Counts(0, 0, 1);
        lane.SetFK_Counts(0, 1, 1);
        lane.SetFK_TP(0, 0, 0, AWRTP_SY);
        lane.SetFK_TP(0, 0, 1, AWRTP_SY);
        ChangeOfkMst(b, 0, lane.GetData(0), false);
    }
    bool result = true;
    // With CheckData, a file whose single block has no width rows in its first area counts as
    // empty: the block is removed and the result is false. This has to come before EnsureAreaRows,
    // which would give the area a row and hide the condition.
    if (CheckData && BlockCount() == 1 && GetAreaCounts(0) > 0 && GetFkCounts(0, 0) == 0) {
        BlockDelete(0);
        FExtList.SetCount(BlockCount());
        result = false;
    }
    EnsureAreaRows();
    return result;
}

// --- counts ---

TTeskOFK_AREA* TOfkData::AreaAt(int BlkNo, int AreaNo) const {
    // The common index check of the class: null for a bad block, a block without an area array or
    // an area out of range. The pointer leads into the block's array, so it must not be used after
    // areas or blocks have been inserted, deleted or resized.
    if (!ValidBlock(BlkNo))
        return nullptr;
    const TTeskOFK_BLOCK& b = FData->BLOCK[BlkNo];
    if (!b.AREA || AreaNo < 0 || AreaNo >= b.nn)
        return nullptr;
    return b.AREA + AreaNo;
}

bool TOfkData::ValidArea(int BlkNo, int AreaNo) const {
    return AreaAt(BlkNo, AreaNo) != nullptr;
}

// Gives 0 for a bad block, a null array or a negative nn, so loops can run up to this value
// without checks of their own.
int TOfkData::GetAreaCounts(int BlkNo) const {
    if (!ValidBlock(BlkNo))
        return 0;
    const TTeskOFK_BLOCK& b = FData->BLOCK[BlkNo];
    return b.AREA ? std::max(b.nn, 0) : 0;
}

void TOfkData::SetAreaCounts(int BlkNo, int count) {
    if (!ValidBlock(BlkNo))
        return;
    if (count < 0)
        count = 0;
    TTeskOFK_BLOCK& b = FData->BLOCK[BlkNo];
    const int old = GetAreaCounts(BlkNo);
    if (count == old)
        return;
    // Dropped areas are released while b.nn still holds the old count, because ReleaseAreas runs
    // up to it. nn is set last, after the array has its new size.
    if (count < old)
        ReleaseAreas(b, count);
    TTeskOFK_AREA* a = b.AREA;
    OfkResize(a, static_cast<size_t>(old), static_cast<size_t>(count));
    b.AREA = a;
    b.nn = count;
}

int TOfkData::GetFkCounts(int BlkNo, int AreaNo) const {
    const TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    return a ? std::max(a->FK.nn, 0) : 0;
}

int TOfkData::GetSlpCounts(int BlkNo, int AreaNo) const {
    const TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    return a ? std::max(a->SLP.nn, 0) : 0;
}

int TOfkData::GetSfdCounts(int BlkNo, int AreaNo) const {
    const TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    return a ? std::max(a->SFD.nn, 0) : 0;
}

// Changes the number of width rows. All seven arrays are resized together, since one row is spread
// over all of them; if one kept its old length, the shared index would run past its end.
void TOfkData::SetFkCounts(int BlkNo, int AreaNo, int count) {
    TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a)
        return;
    if (count < 0)
        count = 0;
    const size_t o = Cnt(a->FK.nn), n = static_cast<size_t>(count);
    if (o == n)
        return;
    // The row lengths are the component counts of each side, and the flat arrays are laid out with
    // them. They must still match the rows already stored, so a change of components goes through
    // fkBaseChange or a similar rebuild.
    const size_t l = Cnt(AreaNL(*a)), r = Cnt(AreaNR(*a));
    TTeskOFK_DATA_FK& f = a->FK;
    f.sta = RowsResize(static_cast<double*>(f.sta), o, n, 1);
    f.Flg_S = RowsResize(static_cast<std::int32_t*>(f.Flg_S), o, n, 1);
    f.Shift = RowsResize(static_cast<double*>(f.Shift), o, n, 1);
    f.Flg_L = RowsResize(static_cast<std::int32_t*>(f.Flg_L), o, n, l);
    f.FK_L = RowsResize(static_cast<double*>(f.FK_L), o, n, l);
    f.Flg_R = RowsResize(static_cast<std::int32_t*>(f.Flg_R), o, n, r);
    f.FK_R = RowsResize(static_cast<double*>(f.FK_R), o, n, r);
    f.nn = count;
}

// Works like SetFkCounts for the slope table, which has no shift and no flag per row.
void TOfkData::SetSlpCounts(int BlkNo, int AreaNo, int count) {
    TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a)
        return;
    if (count < 0)
        count = 0;
    const size_t o = Cnt(a->SLP.nn), n = static_cast<size_t>(count);
    if (o == n)
        return;
    const size_t l = Cnt(AreaNL(*a)), r = Cnt(AreaNR(*a));
    TTeskOFK_DATA_SLP& s = a->SLP;
    s.sta = RowsResize(static_cast<double*>(s.sta), o, n, 1);
    s.Flg_L = RowsResize(static_cast<std::int32_t*>(s.Flg_L), o, n, l);
    s.Slp_L = RowsResize(static_cast<double*>(s.Slp_L), o, n, l);
    s.Flg_R = RowsResize(static_cast<std::int32_t*>(s.Flg_R), o, n, r);
    s.Slp_R = RowsResize(static_cast<double*>(s.Slp_R), o, n, r);
    s.nn = count;
    // Shrinking or growing makes another row the last one, so the flags of both end rows are set
    // to 0 again. With 2 components and 3 rows these are elements 0 and 1 and elements 4 and 5.
    if (n > 0) {
        for (size_t k = 0; k < l && s.Flg_L; ++k) {
            s.Flg_L[k] = 0;
            s.Flg_L[(n - 1) * l + k] = 0;
        }
        for (size_t k = 0; k < r && s.Flg_R; ++k) {
            s.Flg_R[k] = 0;
            s.Flg_R[(n - 1) * r + k] = 0;
        }
    }
}

// The SFD arrays have two values a row, one for each side, so this table does not depend on the
// components of the master.
void TOfkData::SetSfdCounts(int BlkNo, int AreaNo, int count) {
    TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a)
        return;
    if (count < 0)
        count = 0;
    const size_t o = Cnt(a->SFD.nn), n = static_cast<size_t>(count);
    if (o == n)
        return;
    TTeskOFK_DATA_SFD& s = a->SFD;
    s.sta = RowsResize(static_cast<double*>(s.sta), o, n, 1);
    s.Flg_W = RowsResize(static_cast<std::int32_t*>(s.Flg_W), o, n, 2);
    s.Flg_H = RowsResize(static_cast<std::int32_t*>(s.Flg_H), o, n, 2);
    s.Width = RowsResize(static_cast<double*>(s.Width), o, n, 2);
    s.Height = RowsResize(static_cast<double*>(s.Height), o, n, 2);
    s.nn = count;
}

// Tells two cases apart: -1 for a bad area or side, 0 for an area without a master. Loops of the
// form k < MstFkNN(...) run zero times in both.
int TOfkData::MstFkNN(int BlkNo, int AreaNo, int lr) const {
    const TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a || lr < 0 || lr > 1)
        return -1;
    const TTeskOFK_MST_BLOCK* m = a->FK.MstBlk;
    return m ? std::max(m->DATA[lr].nl, 0) : 0;
}

// Like MstFkNN, but leaves out components of kind AWRTP_SF, so the result is a count and not a
// limit for component indices.
int TOfkData::MstFkNN2(int BlkNo, int AreaNo, int lr) const {
    const TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a || lr < 0 || lr > 1)
        return -1;
    const TTeskOFK_MST_BLOCK* m = a->FK.MstBlk;
    if (!m)
        return 0;
    int n = 0;
    for (int k = 0; k < m->DATA[lr].nl; ++k)
        if (m->DATA[lr].AWRTP[k] != AWRTP_SF)
            ++n;
    return n;
}

// Throws away the width and slope rows and starts each table with one fresh row laid out for the
// current components. The step through 0 is needed: with one row present, asking for 1 would
// return early and keep the old arrays.
void TOfkData::fkBaseChange(int BlkNo, int AreaNo) {
    SetFkCounts(BlkNo, AreaNo, 0);
    SetFkCounts(BlkNo, AreaNo, 1);
    SetSlpCounts(BlkNo, AreaNo, 0);
    SetSlpCounts(BlkNo, AreaNo, 1);
}

// --- blocks and areas ---

bool TOfkData::BlockDelete(int BlkNo) {
    if (!ValidBlock(BlkNo))
        return false;
    const int n = BlockCount();
    // The deleted block releases its content first; then the later blocks move down bytewise. With
    // 4 blocks and BlkNo 1, two blocks move, and slot 3 is left as a second copy of the block now
    // in slot 2. That copy is cut off without clearing, since its pointers belong to slot 2.
    kel::Clear(FData->BLOCK[BlkNo]);
    std::memmove(static_cast<void*>(FData->BLOCK + BlkNo), FData->BLOCK + BlkNo + 1,
                 static_cast<size_t>(n - BlkNo - 1) * sizeof(TTeskOFK_BLOCK));
    TTeskOFK_BLOCK* blocks = FData->BLOCK;
    OfkResize(blocks, static_cast<size_t>(n), static_cast<size_t>(n - 1));
    FData->BLOCK = blocks;
    FData->bnn = n - 1;
    // The entry of the deleted block goes too, so that the later entries stay with their blocks.
    // Cutting the list with SetCount alone would drop the last entry instead.
    if (BlkNo < FExtList.Count())
        FExtList.Delete(BlkNo);
    FExtList.SetCount(BlockCount());
    return true;
}

// Puts a new block in front of an existing one. BlkNo must be valid, so nothing can be appended or
// put into an empty record this way; SetBlockCount does that.
bool TOfkData::BlockInsert(int BlkNo) {
    if (!ValidBlock(BlkNo))
        return false;
    const int n = BlockCount();
    TTeskOFK_BLOCK* blocks = FData->BLOCK;
    blocks = RowsInsert(blocks, static_cast<size_t>(n), 1, static_cast<size_t>(BlkNo));
    FData->BLOCK = blocks;
    FData->bnn = n + 1;
    // Brings the list to the old block count first, so that the insertion below meets matching
    // indices and ends with n + 1 entries.
    FExtList.SetCount(n);
    FExtList.Insert(BlkNo);
    return true;
}

bool TOfkData::BlockExchange(int BlkNo1, int BlkNo2) {
    if (!ValidBlock(BlkNo1) || !ValidBlock(BlkNo2))
        return false;
    // The records trade places with their pointers, without copying areas. The extension entries
    // are exchanged as well, so each block keeps its own.
    std::swap(FData->BLOCK[BlkNo1], FData->BLOCK[BlkNo2]);
    FExtList.SetCount(BlockCount());
    FExtList.Exchange(BlkNo1, BlkNo2);
    return true;
}

bool TOfkData::AreaDelete(int BlkNo, int AreaNo) {
    TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a)
        return false;
    TTeskOFK_BLOCK& b = FData->BLOCK[BlkNo];
    // Has to come before RowsDelete, while the pointers of this area can still be reached.
    kel::Clear(*a);
    const int n = b.nn;
    TTeskOFK_AREA* areas = b.AREA;
    areas = RowsDelete(areas, static_cast<size_t>(n), 1, static_cast<size_t>(AreaNo));
    b.AREA = areas;
    b.nn = n - 1;
    return true;
}

// Inserts in front of an existing area, so one always follows the new one, and the station formula
// below can read AreaNo + 1.
bool TOfkData::AreaInsert(int BlkNo, int AreaNo) {
    if (!AreaAt(BlkNo, AreaNo))
        return false;
    TTeskOFK_BLOCK& b = FData->BLOCK[BlkNo];
    const int n = b.nn;
    TTeskOFK_AREA* areas = b.AREA;
    areas = RowsInsert(areas, static_cast<size_t>(n), 1, static_cast<size_t>(AreaNo));
    b.AREA = areas;
    b.nn = n + 1;
    TTeskOFK_AREA& na = areas[AreaNo];
    // The first area takes the station of the one it pushes back; any other lies midway between
    // its neighbours, so between 100 and 200 the new one starts at 150.
    na.sta = AreaNo == 0 ? areas[1].sta : (areas[AreaNo - 1].sta + areas[AreaNo + 1].sta) / 2;
    SetFkCounts(BlkNo, AreaNo, 1);
    SetSlpCounts(BlkNo, AreaNo, 1);
    SetSfdCounts(BlkNo, AreaNo, 1);
    return true;
}

bool TOfkData::AreaExchange(int BlkNo, int AreaNo1, int AreaNo2) {
    TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo1);
    TTeskOFK_AREA* c = AreaAt(BlkNo, AreaNo2);
    if (!a || !c)
        return false;
    // Swaps the whole records, start stations included, so the order of the areas by station
    // changes with them.
    std::swap(*a, *c);
    return true;
}

// --- rows ---

int TOfkData::FKSearch(int BlkNo, int AreaNo, double station) const {
    // Returns the row whose station lies within 1e-6, or else the insertion index i coded as -i -
    // 1. With stations 0, 10 and 20, searching 10 gives 1, 15 gives -3 (insert at 2) and 25 gives
    // -4 (append). An empty table gives -1. The rows must ascend, since the search stops at the
    // first larger station.
    const TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    const int n = a ? std::max(a->FK.nn, 0) : 0;
    for (int i = 0; i < n; ++i) {
        const double s = a->FK.sta[i];
        if (std::fabs(s - station) < 1e-6)
            return i;
        if (s > station)
            return -i - 1;
    }
    return -n - 1;
}

bool TOfkData::FkInsert(int BlkNo, int AreaNo, int StaNo, bool bAutoChk) {
    const TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a || StaNo < 0 || StaNo >= a->FK.nn)
        return false;
    // The new row goes in front of StaNo, midway to the row before it: with stations 0 and 20,
    // StaNo 1 gives 10. In front of row 0 there is nothing to halve, so the new row repeats that
    // station.
    const double s = StaNo == 0 ? a->FK.sta[0] : (a->FK.sta[StaNo - 1] + a->FK.sta[StaNo]) / 2;
    return FkInsert2(BlkNo, AreaNo, StaNo, s, bAutoChk);
}

// Inserts a width row at a given station. A negative AreaNo is looked up from the station, and a
// negative StaNo is found by FKSearch; if the row is already there, nothing is inserted and the
// result is still true. An explicit StaNo is taken as it is, without comparing the station with
// the neighbouring rows.
bool TOfkData::FkInsert2(int BlkNo, int AreaNo, int StaNo, double station, bool bAutoChk) {
    if (!ValidBlock(BlkNo))
        return false;
    if (AreaNo < 0)
        AreaNo = GetAreaNo(BlkNo, station);
    TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a)
        return false;
    if (StaNo < 0) {
        const int r = FKSearch(BlkNo, AreaNo, station);
        if (r >= 0)
            return true;
        // Undoes the coding of FKSearch: -3 becomes insertion index 2.
        StaNo = -r - 1;
    }
    TTeskOFK_DATA_FK& f = a->FK;
    const size_t n = Cnt(f.nn), l = Cnt(AreaNL(*a)), r = Cnt(AreaNR(*a));
    // An index beyond the end means append.
    const size_t at = std::min(static_cast<size_t>(StaNo), n);
    f.sta = RowsInsert(static_cast<double*>(f.sta), n, 1, at);
    f.Flg_S = RowsInsert(static_cast<std::int32_t*>(f.Flg_S), n, 1, at);
    f.Shift = RowsInsert(static_cast<double*>(f.Shift), n, 1, at);
    f.Flg_L = RowsInsert(static_cast<std::int32_t*>(f.Flg_L), n, l, at);
    f.FK_L = RowsInsert(static_cast<double*>(f.FK_L), n, l, at);
    f.Flg_R = RowsInsert(static_cast<std::int32_t*>(f.Flg_R), n, r, at);
    f.FK_R = RowsInsert(static_cast<double*>(f.FK_R), n, r, at);
    f.nn = static_cast<std::int32_t>(n + 1);
    // Fetched after the insertions, because the arrays may have moved.
    double* sta = f.sta;
    double* sh = f.Shift;
    std::int32_t* fs = f.Flg_S;
    sta[at] = station;
    // Fills the new row from row from, with its shift and the widths of both sides. The flags are
    // either copied too or all set to flag.
    auto rowCopy = [&](size_t from, bool keepFlags, std::int32_t flag) {
        sh[at] = sh[from];
        fs[at] = keepFlags ? fs[from] : flag;
        for (int side = 0; side < 2; ++side) {
            const size_t st = side == 0 ? l : r;
            double* w = side == 0 ? f.FK_L : f.FK_R;
            std::int32_t* fl = side == 0 ? f.Flg_L : f.Flg_R;
            for (size_t k = 0; k < st; ++k) {
                w[at * st + k] = w[from * st + k];
                fl[at * st + k] = keepFlags ? fl[from * st + k] : flag;
            }
        }
    };
    // All rows from at onwards have moved up by one, so the new row's neighbours are at - 1 and at
    // + 1. Between two rows, the shift and widths are worked out from both neighbours at the new
    // station, and bAutoChk decides whether they are flagged 1.
    if (at < n) {
        if (at > 0) {
            const std::int32_t flag = bAutoChk ? 1 : 0;
            const double s0 = sta[at - 1], s1 = sta[at + 1];
            sh[at] = nubHDaiked(s0, sh[at - 1], s1, sh[at + 1], station);
            fs[at] = flag;
            for (int side = 0; side < 2; ++side) {
                const size_t st = side == 0 ? l : r;
                double* w = side == 0 ? f.FK_L : f.FK_R;
                std::int32_t* fl = side == 0 ? f.Flg_L : f.Flg_R;
                for (size_t k = 0; k < st; ++k) {
                    w[at * st + k] = nubHDaiked(s0, w[(at - 1) * st + k], s1, w[(at + 1) * st + k], station);
                    fl[at * st + k] = flag;
                }
            }
        } else {
            // In front of the first row there is one neighbour, the former first row, now at index
            // 1. Its values are taken over and the flags are 0, as for any first row.
            rowCopy(1, false, 0);
        }
    } else if (n > 0) {
        // An appended row repeats the former last row, flags included. In a table that was empty,
        // just the station is set.
        rowCopy(at - 1, true, 0);
    }
    return true;
}

bool TOfkData::slpInsert(int BlkNo, int AreaNo, int StaNo, bool bAutoChek) {
    const TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a || StaNo < 0 || StaNo >= a->SLP.nn)
        return false;
    // Picks the station as FkInsert does: midway to the row before, or the same station in front
    // of row 0.
    const double s = StaNo == 0 ? a->SLP.sta[0] : (a->SLP.sta[StaNo - 1] + a->SLP.sta[StaNo]) / 2;
    return SlpInsert2(BlkNo, AreaNo, StaNo, s, bAutoChek);
}

// The slope counterpart of FkInsert2, with the same meaning of a negative AreaNo or StaNo and the
// same result of true for a station already present.
bool TOfkData::SlpInsert2(int BlkNo, int AreaNo, int StaNo, double station, bool bAutoChek) {
    if (!ValidBlock(BlkNo))
        return false;
    if (AreaNo < 0)
        AreaNo = GetAreaNo(BlkNo, station);
    TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a)
        return false;
    TTeskOFK_DATA_SLP& s = a->SLP;
    const size_t n = Cnt(s.nn), l = Cnt(AreaNL(*a)), r = Cnt(AreaNR(*a));
    if (StaNo < 0) {
        // Starts from appending; the loop replaces this with the first row whose station is
        // larger. Like FKSearch, it needs ascending stations.
        StaNo = static_cast<int>(n);
        for (size_t i = 0; i < n; ++i) {
            if (std::fabs(s.sta[i] - station) < 1e-6)
                return true;
            if (s.sta[i] > station) {
                StaNo = static_cast<int>(i);
                break;
            }
        }
    }
    const size_t at = std::min(static_cast<size_t>(StaNo), n);
    s.sta = RowsInsert(static_cast<double*>(s.sta), n, 1, at);
    s.Flg_L = RowsInsert(static_cast<std::int32_t*>(s.Flg_L), n, l, at);
    s.Slp_L = RowsInsert(static_cast<double*>(s.Slp_L), n, l, at);
    s.Flg_R = RowsInsert(static_cast<std::int32_t*>(s.Flg_R), n, r, at);
    s.Slp_R = RowsInsert(static_cast<double*>(s.Slp_R), n, r, at);
    s.nn = static_cast<std::int32_t>(n + 1);
    double* sta = s.sta;
    sta[at] = station;
    for (int side = 0; side < 2; ++side) {
        const size_t st = side == 0 ? l : r;
        double* v = side == 0 ? s.Slp_L : s.Slp_R;
        std::int32_t* fl = side == 0 ? s.Flg_L : s.Flg_R;
        for (size_t k = 0; k < st; ++k) {
            // The same three cases as in FkInsert2, decided per component: an appended row repeats
            // the last one, a row in between is worked out from both neighbours, and a new first
            // row repeats the old one with flag 0. With at equal to 0, element k is the new row
            // and st + k the old first row.
            if (at >= n) {
                if (n > 0) {
                    v[at * st + k] = v[(at - 1) * st + k];
                    fl[at * st + k] = fl[(at - 1) * st + k];
                }
            } else if (at > 0) {
                v[at * st + k] =
                    nubHDaiked(sta[at - 1], v[(at - 1) * st + k], sta[at + 1], v[(at + 1) * st + k], station);
                fl[at * st + k] = bAutoChek ? 1 : 0;
            } else {
                v[k] = v[st + k];
                fl[k] = 0;
            }
        }
    }
    return true;
}

// Unlike the FK and SLP tables, there is no variant with a free station. The new row lies midway
// between its neighbours, so plain means are enough: widths 1.0 and 2.0 give 1.5.
bool TOfkData::sfdInsert(int BlkNo, int AreaNo, int StaNo) {
    TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a || StaNo < 0 || StaNo >= a->SFD.nn)
        return false;
    TTeskOFK_DATA_SFD& s = a->SFD;
    const size_t n = Cnt(s.nn), at = static_cast<size_t>(StaNo);
    s.sta = RowsInsert(static_cast<double*>(s.sta), n, 1, at);
    s.Flg_W = RowsInsert(static_cast<std::int32_t*>(s.Flg_W), n, 2, at);
    s.Flg_H = RowsInsert(static_cast<std::int32_t*>(s.Flg_H), n, 2, at);
    s.Width = RowsInsert(static_cast<double*>(s.Width), n, 2, at);
    s.Height = RowsInsert(static_cast<double*>(s.Height), n, 2, at);
    s.nn = static_cast<std::int32_t>(n + 1);
    double* sta = s.sta;
    double* w = s.Width;
    double* h = s.Height;
    std::int32_t* fw = s.Flg_W;
    std::int32_t* fh = s.Flg_H;
    if (at == 0) {
        sta[0] = sta[1];
        for (int k = 0; k < 2; ++k) {
            w[k] = w[2 + k];
            h[k] = h[2 + k];
            fw[k] = 0;
            fh[k] = 0;
        }
    } else {
        sta[at] = (sta[at - 1] + sta[at + 1]) / 2;
        for (size_t k = 0; k < 2; ++k) {
            w[at * 2 + k] = (w[(at - 1) * 2 + k] + w[(at + 1) * 2 + k]) / 2;
            h[at * 2 + k] = (h[(at - 1) * 2 + k] + h[(at + 1) * 2 + k]) / 2;
            // Marks the averaged values with flag 1 in every case; the caller has no switch for it
            // here.
            fw[at * 2 + k] = 1;
            fh[at * 2 + k] = 1;
        }
    }
    return true;
}

namespace {
template <class T> void ZeroRowFlags(T* p, size_t rows, size_t stride) {
    // Clears the flags of the first and last row once the table has its new length. The check for
    // 0 rows keeps rows - 1 from wrapping around; with one row, both writes hit the same elements.
    if (!p || rows == 0)
        return;
    for (size_t k = 0; k < stride; ++k) {
        p[k] = 0;
        p[(rows - 1) * stride + k] = 0;
    }
}
template <class T> void ZeroOneRow(T* p, size_t row, size_t stride) {
    for (size_t k = 0; p && k < stride; ++k)
        p[row * stride + k] = 0;
}
} // namespace

bool TOfkData::FkDelete(int BlkNo, int AreaNo, int StaNo) {
    TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a || StaNo < 0 || StaNo >= a->FK.nn)
        return false;
    TTeskOFK_DATA_FK& f = a->FK;
    const size_t n = Cnt(f.nn), l = Cnt(AreaNL(*a)), r = Cnt(AreaNR(*a)), at = static_cast<size_t>(StaNo);
    f.sta = RowsDelete(static_cast<double*>(f.sta), n, 1, at);
    f.Flg_S = RowsDelete(static_cast<std::int32_t*>(f.Flg_S), n, 1, at);
    f.Shift = RowsDelete(static_cast<double*>(f.Shift), n, 1, at);
    f.Flg_L = RowsDelete(static_cast<std::int32_t*>(f.Flg_L), n, l, at);
    f.FK_L = RowsDelete(static_cast<double*>(f.FK_L), n, l, at);
    f.Flg_R = RowsDelete(static_cast<std::int32_t*>(f.Flg_R), n, r, at);
    f.FK_R = RowsDelete(static_cast<double*>(f.FK_R), n, r, at);
    f.nn = static_cast<std::int32_t>(n - 1);
    // Deleting an end row makes an inner row the new end, and its flags may be 1. With 4 rows,
    // deleting row 3 makes row 2 the last. The values stay; just the flags go to 0.
    ZeroRowFlags(static_cast<std::int32_t*>(f.Flg_S), n - 1, 1);
    ZeroRowFlags(static_cast<std::int32_t*>(f.Flg_L), n - 1, l);
    ZeroRowFlags(static_cast<std::int32_t*>(f.Flg_R), n - 1, r);
    return true;
}

bool TOfkData::slpDelete(int BlkNo, int AreaNo, int StaNo) {
    TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a || StaNo < 0 || StaNo >= a->SLP.nn)
        return false;
    TTeskOFK_DATA_SLP& s = a->SLP;
    const size_t n = Cnt(s.nn), l = Cnt(AreaNL(*a)), r = Cnt(AreaNR(*a)), at = static_cast<size_t>(StaNo);
    s.sta = RowsDelete(static_cast<double*>(s.sta), n, 1, at);
    s.Flg_L = RowsDelete(static_cast<std::int32_t*>(s.Flg_L), n, l, at);
    s.Slp_L = RowsDelete(static_cast<double*>(s.Slp_L), n, l, at);
    s.Flg_R = RowsDelete(static_cast<std::int32_t*>(s.Flg_R), n, r, at);
    s.Slp_R = RowsDelete(static_cast<double*>(s.Slp_R), n, r, at);
    s.nn = static_cast<std::int32_t>(n - 1);
    // The slope table has flags per component only, so two arrays are enough here.
    ZeroRowFlags(static_cast<std::int32_t*>(s.Flg_L), n - 1, l);
    ZeroRowFlags(static_cast<std::int32_t*>(s.Flg_R), n - 1, r);
    return true;
}

bool TOfkData::sfdDelete(int BlkNo, int AreaNo, int StaNo) {
    TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a || StaNo < 0 || StaNo >= a->SFD.nn)
        return false;
    TTeskOFK_DATA_SFD& s = a->SFD;
    const size_t n = Cnt(s.nn), at = static_cast<size_t>(StaNo);
    s.sta = RowsDelete(static_cast<double*>(s.sta), n, 1, at);
    s.Flg_W = RowsDelete(static_cast<std::int32_t*>(s.Flg_W), n, 2, at);
    s.Flg_H = RowsDelete(static_cast<std::int32_t*>(s.Flg_H), n, 2, at);
    s.Width = RowsDelete(static_cast<double*>(s.Width), n, 2, at);
    s.Height = RowsDelete(static_cast<double*>(s.Height), n, 2, at);
    // The count is lowered after all five arrays have lost the row, so they still agree with each
    // other.
    s.nn = static_cast<std::int32_t>(n - 1);
    ZeroRowFlags(static_cast<std::int32_t*>(s.Flg_W), n - 1, 2);
    ZeroRowFlags(static_cast<std::int32_t*>(s.Flg_H), n - 1, 2);
    return true;
}

bool TOfkData::FkExchange(int BlkNo, int AreaNo, int StaNo1, int StaNo2) {
    TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a || StaNo1 < 0 || StaNo1 >= a->FK.nn || StaNo2 < 0 || StaNo2 >= a->FK.nn)
        return false;
    TTeskOFK_DATA_FK& f = a->FK;
    const size_t n = Cnt(f.nn), l = Cnt(AreaNL(*a)), r = Cnt(AreaNR(*a));
    const size_t i = static_cast<size_t>(StaNo1), j = static_cast<size_t>(StaNo2);
    // The rows trade stations as well as values, so the order by station changes; nothing here
    // sorts the table again.
    RowsSwap(static_cast<double*>(f.sta), 1, i, j);
    RowsSwap(static_cast<std::int32_t*>(f.Flg_S), 1, i, j);
    RowsSwap(static_cast<double*>(f.Shift), 1, i, j);
    RowsSwap(static_cast<std::int32_t*>(f.Flg_L), l, i, j);
    RowsSwap(static_cast<double*>(f.FK_L), l, i, j);
    RowsSwap(static_cast<std::int32_t*>(f.Flg_R), r, i, j);
    RowsSwap(static_cast<double*>(f.FK_R), r, i, j);
    // Only the two exchanged rows can break the rule for end rows, so only they are checked. An
    // inner row that moves to an end loses its flags and does not get them back by a second
    // exchange.
    for (size_t row : {i, j}) {
        if (!IsFirstOrLast(static_cast<int>(row), static_cast<int>(n)))
            continue;
        ZeroOneRow(static_cast<std::int32_t*>(f.Flg_S), row, 1);
        ZeroOneRow(static_cast<std::int32_t*>(f.Flg_L), row, l);
        ZeroOneRow(static_cast<std::int32_t*>(f.Flg_R), row, r);
    }
    return true;
}

bool TOfkData::slpExchange(int BlkNo, int AreaNo, int StaNo1, int StaNo2) {
    TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a || StaNo1 < 0 || StaNo1 >= a->SLP.nn || StaNo2 < 0 || StaNo2 >= a->SLP.nn)
        return false;
    TTeskOFK_DATA_SLP& s = a->SLP;
    const size_t n = Cnt(s.nn), l = Cnt(AreaNL(*a)), r = Cnt(AreaNR(*a));
    const size_t i = static_cast<size_t>(StaNo1), j = static_cast<size_t>(StaNo2);
    RowsSwap(static_cast<double*>(s.sta), 1, i, j);
    RowsSwap(static_cast<std::int32_t*>(s.Flg_L), l, i, j);
    RowsSwap(static_cast<double*>(s.Slp_L), l, i, j);
    RowsSwap(static_cast<std::int32_t*>(s.Flg_R), r, i, j);
    RowsSwap(static_cast<double*>(s.Slp_R), r, i, j);
    // The same rule as in FkExchange, for the slope flags of both sides.
    for (size_t row : {i, j}) {
        if (!IsFirstOrLast(static_cast<int>(row), static_cast<int>(n)))
            continue;
        ZeroOneRow(static_cast<std::int32_t*>(s.Flg_L), row, l);
        ZeroOneRow(static_cast<std::int32_t*>(s.Flg_R), row, r);
    }
    return true;
}

bool TOfkData::sfdExchange(int BlkNo, int AreaNo, int StaNo1, int StaNo2) {
    TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a || StaNo1 < 0 || StaNo1 >= a->SFD.nn || StaNo2 < 0 || StaNo2 >= a->SFD.nn)
        return false;
    TTeskOFK_DATA_SFD& s = a->SFD;
    const size_t n = Cnt(s.nn);
    const size_t i = static_cast<size_t>(StaNo1), j = static_cast<size_t>(StaNo2);
    RowsSwap(static_cast<double*>(s.sta), 1, i, j);
    RowsSwap(static_cast<std::int32_t*>(s.Flg_W), 2, i, j);
    RowsSwap(static_cast<std::int32_t*>(s.Flg_H), 2, i, j);
    RowsSwap(static_cast<double*>(s.Width), 2, i, j);
    RowsSwap(static_cast<double*>(s.Height), 2, i, j);
    // The same rule as in FkExchange, with two flags a row for width and for height.
    for (size_t row : {i, j}) {
        if (!IsFirstOrLast(static_cast<int>(row), static_cast<int>(n)))
            continue;
        ZeroOneRow(static_cast<std::int32_t*>(s.Flg_W), row, 2);
        ZeroOneRow(static_cast<std::int32_t*>(s.Flg_H), row, 2);
    }
    return true;
}

void TOfkData::FkClearFlg(int BlkNo, int AreaNo) {
    // Sets every flag to 0. After that FkRound treats all values, and FkPurge finds no row to
    // delete.
    for (int i = 0; i < GetFkCounts(BlkNo, AreaNo); ++i) {
        SetFK_SFLG(BlkNo, AreaNo, i, 0);
        for (int lr = 0; lr < 2; ++lr)
            for (int k = 0; k < MstFkNN(BlkNo, AreaNo, lr); ++k)
                SetFK_FLG(BlkNo, AreaNo, i, lr, k, 0);
    }
}

void TOfkData::SlpClearFlg(int BlkNo, int AreaNo) {
    for (int i = 0; i < GetSlpCounts(BlkNo, AreaNo); ++i)
        for (int lr = 0; lr < 2; ++lr)
            for (int k = 0; k < MstFkNN(BlkNo, AreaNo, lr); ++k)
                SetSlp_Flg(BlkNo, AreaNo, i, lr, k, 0);
}

void TOfkData::FkPurge(int BlkNo, int AreaNo) {
    // Deletes inner rows in which the shift and every width carry a nonzero flag; a single 0 keeps
    // the row. It runs from the back, so a deletion does not move rows still to be visited. The
    // first and last row are left out.
    for (int i = GetFkCounts(BlkNo, AreaNo) - 2; i >= 1; --i) {
        bool allCalc = GetFK_SFlg(BlkNo, AreaNo, i) != 0;
        for (int lr = 0; lr < 2 && allCalc; ++lr)
            for (int k = 0; k < MstFkNN(BlkNo, AreaNo, lr) && allCalc; ++k)
                allCalc = GetFK_FLG(BlkNo, AreaNo, i, lr, k) != 0;
        if (allCalc)
            FkDelete(BlkNo, AreaNo, i);
    }
}

void TOfkData::SlpDelAllAutoCalc(int BlkNo, int AreaNo) {
    const TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a)
        return;
    const TTeskOFK_MST_BLOCK* m = a->FK.MstBlk;
    int row = 1;
    // Runs forwards, so row advances only when nothing was deleted; after a deletion the next row
    // has moved into the same index. The limit is read anew each time because the table shrinks.
    while (row < GetSlpCounts(BlkNo, AreaNo) - 1) {
        // Only the five kinds listed below can keep a row, by a flag other than 1. If the area has
        // none of these kinds, or no master at all, the value stays true and every inner row is
        // deleted.
        bool allCalc = true;
        for (int lr = 0; lr < 2 && allCalc && m; ++lr)
            for (int k = 0; k < m->DATA[lr].nl && allCalc; ++k) {
                const int kind = m->DATA[lr].AWRTP[k];
                if (kind == AWRTP_SY || kind == AWRTP_RO || kind == AWRTP_HG || kind == AWRTP_EV ||
                    kind == AWRTP_OH)
                    allCalc = GetSlp_Flg(BlkNo, AreaNo, row, lr, k) == 1;
            }
        if (allCalc)
            slpDelete(BlkNo, AreaNo, row);
        else
            ++row;
    }
}

void TOfkData::FkRound() {
    for (int b = 0; b < BlockCount(); ++b)
        for (int a = 0; a < GetAreaCounts(b); ++a)
            FkRound(b, a);
}

void TOfkData::FkRound(int BlkNo, int AreaNo) {
    for (int i = 0; i < GetFkCounts(BlkNo, AreaNo); ++i) {
        // Only values with flag 0 are rounded. Those with another flag keep their full precision.
        if (GetFK_SFlg(BlkNo, AreaNo, i) == 0) {
            double v = GetFK_SHIFT(BlkNo, AreaNo, i);
            RoundDecimal(v, 5, 1);
            SetFK_SHIFT(BlkNo, AreaNo, i, v);
        }
        for (int lr = 0; lr < 2; ++lr)
            for (int k = 0; k < MstFkNN(BlkNo, AreaNo, lr); ++k)
                if (GetFK_FLG(BlkNo, AreaNo, i, lr, k) == 0) {
                    double v = GetFK_DD(BlkNo, AreaNo, i, lr, k);
                    RoundDecimal(v, 5, 1);
                    SetFK_DD(BlkNo, AreaNo, i, lr, k, v);
                }
    }
}

void TOfkData::AdjustmentHata(int BlkNo, int AreaNo) {
    TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a || !a->FK.MstBlk)
        return;
    // InitHata works on a TOfkMstData, so the master is copied into a temporary one and back. The
    // argument is true here, whereas InitAreaFlags passes false to keep flags already present.
    TOfkMstData tmp;
    tmp.SetBlockCount(1);
    CopyOfkMstBlock(tmp.GetData(0), *a->FK.MstBlk);
    tmp.InitHata(0, true);
    CopyOfkMstBlock(*a->FK.MstBlk, tmp.GetData(0));
}

// --- station transforms ---

void TOfkData::ReverseSta(double ssta, double esta) {
    for (int b = 0; b < BlockCount(); ++b)
        kel::ReverseSta(FData->BLOCK[b], ssta, esta);
    // The factories are copied under the lock and called after it is released, so a slow item does
    // not hold up other threads, and a factory may itself register an item without a deadlock.
    std::map<std::uint32_t, TItemFactory> factories;
    {
        std::lock_guard lock(gItemMutex);
        factories = ItemFactories();
    }
    for (int b = 0; b < FExtList.Count(); ++b)
        for (auto& [id, make] : factories) {
            // Only items that the block really has are handled. Data under an id without a
            // registered factory is left with its old stations, which is why an item with stations
            // has to be registered.
            if (FExtList.GetItems(b).IndexOf(id) < 0)
                continue;
            std::unique_ptr<TWRExtData> item = make();
            // The stored data is unpacked into a typed item, transformed and put back. If
            // unpacking fails, the stored data stays as it was.
            if (FExtList.WriteExtData(b, *item)) {
                item->ReverseSta(ssta, esta);
                FExtList.AddExtData(b, *item);
            }
        }
}

void TOfkData::ShiftSta(double OldSta, double NewSta) {
    // Follows the same path as ReverseSta: first the blocks, then the registered extension items
    // with a copy of the factories.
    for (int b = 0; b < BlockCount(); ++b)
        kel::ShiftSta(FData->BLOCK[b], OldSta, NewSta);
    std::map<std::uint32_t, TItemFactory> factories;
    {
        std::lock_guard lock(gItemMutex);
        factories = ItemFactories();
    }
    for (int b = 0; b < FExtList.Count(); ++b)
        for (auto& [id, make] : factories) {
            if (FExtList.GetItems(b).IndexOf(id) < 0)
                continue;
            std::unique_ptr<TWRExtData> item = make();
            if (FExtList.WriteExtData(b, *item)) {
                item->ShiftSta(OldSta, NewSta);
                FExtList.AddExtData(b, *item);
            }
        }
}

// --- single values ---

namespace {
struct CompRef {
    const TTeskOFK_AREA* a;
    int n; // the side's component count
};
} // namespace

// Declares a for the accessors below and leaves the calling method with ret if the area does not
// exist; setters pass an empty argument. It needs parameters named exactly BlkNo and AreaNo. The
// area is const, but the arrays its pointers lead to are not, so setters can write through it.
#define OFK_AREA_OR(ret)                                                                                     \
    const TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);                                                          \
    if (!a)                                                                                                  \
        return ret;

// The getters from here on answer a bad index or a missing array with 0, and the setters ignore
// it. A caller therefore cannot tell a stored 0 from a wrong index.
double TOfkData::GetFK_Sta(int BlkNo, int AreaNo, int StaNo) const {
    OFK_AREA_OR(0.0)
    return (StaNo >= 0 && StaNo < a->FK.nn && a->FK.sta) ? a->FK.sta[StaNo] : 0.0;
}

void TOfkData::SetFK_sta(int BlkNo, int AreaNo, int StaNo, double Value) {
    OFK_AREA_OR()
    if (StaNo >= 0 && StaNo < a->FK.nn && a->FK.sta)
        a->FK.sta[StaNo] = Value;
}

double TOfkData::GetFK_SHIFT(int BlkNo, int AreaNo, int StaNo) const {
    OFK_AREA_OR(0.0)
    return (StaNo >= 0 && StaNo < a->FK.nn && a->FK.Shift) ? a->FK.Shift[StaNo] : 0.0;
}

void TOfkData::SetFK_SHIFT(int BlkNo, int AreaNo, int StaNo, double Value) {
    OFK_AREA_OR()
    if (StaNo >= 0 && StaNo < a->FK.nn && a->FK.Shift)
        a->FK.Shift[StaNo] = Value;
}

int TOfkData::GetFK_SFlg(int BlkNo, int AreaNo, int StaNo) const {
    OFK_AREA_OR(0)
    return (StaNo >= 0 && StaNo < a->FK.nn && a->FK.Flg_S) ? a->FK.Flg_S[StaNo] : 0;
}

void TOfkData::SetFK_SFLG(int BlkNo, int AreaNo, int StaNo, int Value) {
    OFK_AREA_OR()
    if (StaNo >= 0 && StaNo < a->FK.nn && a->FK.Flg_S)
        a->FK.Flg_S[StaNo] = IsFirstOrLast(StaNo, a->FK.nn) ? 0 : Value;
}

namespace {
// Element index of (row, component) of a side, or -1.
long Element(const TTeskOFK_AREA& a, int rows, int StaNo, int LR, int DataNo) {
    if (StaNo < 0 || StaNo >= rows || LR < 0 || LR > 1)
        return -1;
    const int n = LR == 0 ? AreaNL(a) : AreaNR(a);
    if (DataNo < 0 || DataNo >= n)
        return -1;
    // The elements of a row lie next to each other: with 3 components on the side, row 2 and
    // component 1 give 2 * 3 + 1 = 7.
    return static_cast<long>(StaNo) * n + DataNo;
}
} // namespace

double TOfkData::GetFK_DD(int BlkNo, int AreaNo, int StaNo, int LR, int DataNo) const {
    OFK_AREA_OR(0.0)
    const long e = Element(*a, a->FK.nn, StaNo, LR, DataNo);
    const double* w = LR == 0 ? a->FK.FK_L : a->FK.FK_R;
    return (e >= 0 && w) ? w[e] : 0.0;
}

void TOfkData::SetFK_DD(int BlkNo, int AreaNo, int StaNo, int LR, int DataNo, double Value) {
    OFK_AREA_OR()
    const long e = Element(*a, a->FK.nn, StaNo, LR, DataNo);
    double* w = LR == 0 ? a->FK.FK_L : a->FK.FK_R;
    if (e >= 0 && w)
        w[e] = Value;
}

double TOfkData::GetFK_DX(int BlkNo, int AreaNo, int StaNo, int LR, int DataNo) const {
    OFK_AREA_OR(0.0)
    const long e = Element(*a, a->FK.nn, StaNo, LR, DataNo);
    if (e < 0)
        return 0.0;
    // The difference between the row's width and the master's dd: 3.75 in the row and 3.5 in the
    // master give 0.25.
    return GetFK_DD(BlkNo, AreaNo, StaNo, LR, DataNo) - a->FK.MstBlk->DATA[LR].dd[DataNo];
}

void TOfkData::SetFK_DX(int BlkNo, int AreaNo, int StaNo, int LR, int DataNo, double Value) {
    OFK_AREA_OR()
    const long e = Element(*a, a->FK.nn, StaNo, LR, DataNo);
    if (e < 0)
        return;
    // The reverse of GetFK_DX: the width itself is stored, so setting 0.25 on a master value of
    // 3.5 writes 3.75. A later change of dd therefore changes what GetFK_DX returns.
    SetFK_DD(BlkNo, AreaNo, StaNo, LR, DataNo, Value + a->FK.MstBlk->DATA[LR].dd[DataNo]);
}

int TOfkData::GetFK_FLG(int BlkNo, int AreaNo, int StaNo, int LR, int DataNo) const {
    OFK_AREA_OR(0)
    const long e = Element(*a, a->FK.nn, StaNo, LR, DataNo);
    const std::int32_t* f = LR == 0 ? a->FK.Flg_L : a->FK.Flg_R;
    return (e >= 0 && f) ? f[e] : 0;
}

void TOfkData::SetFK_FLG(int BlkNo, int AreaNo, int StaNo, int LR, int DataNo, int Value) {
    OFK_AREA_OR()
    const long e = Element(*a, a->FK.nn, StaNo, LR, DataNo);
    std::int32_t* f = LR == 0 ? a->FK.Flg_L : a->FK.Flg_R;
    if (e >= 0 && f)
        f[e] = IsFirstOrLast(StaNo, a->FK.nn) ? 0 : Value;
}

std::string TOfkData::GetFK_Txt(int BlkNo, int AreaNo, int StaNo) const {
    OFK_AREA_OR(std::string())
    if (StaNo < 0 || StaNo >= a->FK.nn)
        return {};
    // One row as text: station, shift, the left widths and then the right widths, each side from
    // component 0 upwards. One left and two right components give 5 values. SetFK_Txt expects the
    // same order.
    std::string text =
        Fixed6(GetFK_Sta(BlkNo, AreaNo, StaNo)) + "," + Fixed6(GetFK_SHIFT(BlkNo, AreaNo, StaNo));
    for (int lr = 0; lr < 2; ++lr)
        for (int k = 0; k < MstFkNN(BlkNo, AreaNo, lr); ++k)
            text += "," + Fixed6(GetFK_DD(BlkNo, AreaNo, StaNo, lr, k));
    return text;
}

void TOfkData::SetFK_Txt(int BlkNo, int AreaNo, int StaNo, const std::string& Value) {
    OFK_AREA_OR()
    if (StaNo < 0 || StaNo >= a->FK.nn)
        return;
    std::vector<std::string> items;
    SplitToArray(items, Value, ",", '"');
    const int nL = AreaNL(*a), nR = AreaNR(*a);
    // Station and shift come on top of the widths. Too few values throw, while values beyond this
    // number are ignored.
    const size_t need = static_cast<size_t>(2 + nL + nR);
    if (items.size() < need)
        throw EConvertError("幅員の値が足りません: " + Value);
    // All values are parsed before the first one is stored, so a bad number throws and leaves the
    // row unchanged.
    std::vector<double> v(need);
    for (size_t i = 0; i < need; ++i) {
        const std::string t = TrimCtl(items[i]);
        const char* end = t.data() + t.size();
        auto r = std::from_chars(t.data(), end, v[i]);
        // r.ptr must have reached the end, or else "3.5m" would pass as 3.5.
        if (t.empty() || r.ec != std::errc() || r.ptr != end)
            throw EConvertError("'" + t + "' は数値ではありません");
    }
    // Only the numbers are stored; the flags of the row stay as they are.
    SetFK_sta(BlkNo, AreaNo, StaNo, v[0]);
    SetFK_SHIFT(BlkNo, AreaNo, StaNo, v[1]);
    size_t i = 2;
    for (int k = 0; k < nL; ++k)
        SetFK_DD(BlkNo, AreaNo, StaNo, 0, k, v[i++]);
    for (int k = 0; k < nR; ++k)
        SetFK_DD(BlkNo, AreaNo, StaNo, 1, k, v[i++]);
}

double TOfkData::GetSLP_Sta(int BlkNo, int AreaNo, int StaNo) const {
    OFK_AREA_OR(0.0)
    return (StaNo >= 0 && StaNo < a->SLP.nn && a->SLP.sta) ? a->SLP.sta[StaNo] : 0.0;
}

void TOfkData::SetSLP_sta(int BlkNo, int AreaNo, int StaNo, double Value) {
    OFK_AREA_OR()
    if (StaNo >= 0 && StaNo < a->SLP.nn && a->SLP.sta)
        a->SLP.sta[StaNo] = Value;
}

double TOfkData::GetSlp_DATA(int BlkNo, int AreaNo, int StaNo, int LR, int DataNo) const {
    OFK_AREA_OR(0.0)
    const long e = Element(*a, a->SLP.nn, StaNo, LR, DataNo);
    const double* v = LR == 0 ? a->SLP.Slp_L : a->SLP.Slp_R;
    return (e >= 0 && v) ? v[e] : 0.0;
}

void TOfkData::SetSlp_DATA(int BlkNo, int AreaNo, int StaNo, int LR, int DataNo, double Value) {
    OFK_AREA_OR()
    const long e = Element(*a, a->SLP.nn, StaNo, LR, DataNo);
    double* v = LR == 0 ? a->SLP.Slp_L : a->SLP.Slp_R;
    if (e >= 0 && v)
        v[e] = Value;
}

int TOfkData::GetSlp_Flg(int BlkNo, int AreaNo, int StaNo, int LR, int DataNo) const {
    OFK_AREA_OR(0)
    const long e = Element(*a, a->SLP.nn, StaNo, LR, DataNo);
    const std::int32_t* f = LR == 0 ? a->SLP.Flg_L : a->SLP.Flg_R;
    return (e >= 0 && f) ? f[e] : 0;
}

void TOfkData::SetSlp_Flg(int BlkNo, int AreaNo, int StaNo, int LR, int DataNo, int Value) {
    OFK_AREA_OR()
    const long e = Element(*a, a->SLP.nn, StaNo, LR, DataNo);
    std::int32_t* f = LR == 0 ? a->SLP.Flg_L : a->SLP.Flg_R;
    if (e >= 0 && f)
        f[e] = IsFirstOrLast(StaNo, a->SLP.nn) ? 0 : Value;
}

double TOfkData::GetSFD_Sta(int BlkNo, int AreaNo, int StaNo) const {
    OFK_AREA_OR(0.0)
    return (StaNo >= 0 && StaNo < a->SFD.nn && a->SFD.sta) ? a->SFD.sta[StaNo] : 0.0;
}

void TOfkData::SetSFD_sta(int BlkNo, int AreaNo, int StaNo, double Value) {
    OFK_AREA_OR()
    if (StaNo >= 0 && StaNo < a->SFD.nn && a->SFD.sta)
        a->SFD.sta[StaNo] = Value;
}

namespace {
long SfdElement(const TTeskOFK_AREA& a, int StaNo, int LR) {
    // Two values a row, with LR 0 first: row 3 with LR 1 gives 3 * 2 + 1 = 7. -1 stands for a bad
    // row or side.
    if (StaNo < 0 || StaNo >= a.SFD.nn || LR < 0 || LR > 1)
        return -1;
    return static_cast<long>(StaNo) * 2 + LR;
}
} // namespace

double TOfkData::GetSFD_WIDTH(int BlkNo, int AreaNo, int StaNo, int LR) const {
    OFK_AREA_OR(0.0)
    const long e = SfdElement(*a, StaNo, LR);
    return (e >= 0 && a->SFD.Width) ? a->SFD.Width[e] : 0.0;
}

void TOfkData::SetSFD_WIDTH(int BlkNo, int AreaNo, int StaNo, int LR, double Value) {
    OFK_AREA_OR()
    const long e = SfdElement(*a, StaNo, LR);
    if (e >= 0 && a->SFD.Width)
        a->SFD.Width[e] = Value;
}

double TOfkData::GetSFD_HEIGHT(int BlkNo, int AreaNo, int StaNo, int LR) const {
    OFK_AREA_OR(0.0)
    const long e = SfdElement(*a, StaNo, LR);
    return (e >= 0 && a->SFD.Height) ? a->SFD.Height[e] : 0.0;
}

void TOfkData::SetSFD_HEIGHT(int BlkNo, int AreaNo, int StaNo, int LR, double Value) {
    OFK_AREA_OR()
    const long e = SfdElement(*a, StaNo, LR);
    if (e >= 0 && a->SFD.Height)
        a->SFD.Height[e] = Value;
}

int TOfkData::GetSFD_FlgW(int BlkNo, int AreaNo, int StaNo, int LR) const {
    OFK_AREA_OR(0)
    const long e = SfdElement(*a, StaNo, LR);
    return (e >= 0 && a->SFD.Flg_W) ? a->SFD.Flg_W[e] : 0;
}

void TOfkData::SetSFD_FlgW(int BlkNo, int AreaNo, int StaNo, int LR, int Value) {
    OFK_AREA_OR()
    const long e = SfdElement(*a, StaNo, LR);
    if (e >= 0 && a->SFD.Flg_W)
        a->SFD.Flg_W[e] = IsFirstOrLast(StaNo, a->SFD.nn) ? 0 : Value;
}

int TOfkData::GetSFD_FlgH(int BlkNo, int AreaNo, int StaNo, int LR) const {
    OFK_AREA_OR(0)
    const long e = SfdElement(*a, StaNo, LR);
    return (e >= 0 && a->SFD.Flg_H) ? a->SFD.Flg_H[e] : 0;
}

void TOfkData::SetSFD_FlgH(int BlkNo, int AreaNo, int StaNo, int LR, int Value) {
    OFK_AREA_OR()
    const long e = SfdElement(*a, StaNo, LR);
    if (e >= 0 && a->SFD.Flg_H)
        a->SFD.Flg_H[e] = IsFirstOrLast(StaNo, a->SFD.nn) ? 0 : Value;
}

#undef OFK_AREA_OR

// Returned by value, but as a shallow copy: Name still points into the area's master. The caller
// must not free it or use it after the master has changed.
TTeskOFK_MST_DATA TOfkData::GetFK_MST(int BlkNo, int AreaNo, int LR) const {
    const TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a || !a->FK.MstBlk || LR < 0 || LR > 1)
        return TTeskOFK_MST_DATA{};
    return a->FK.MstBlk->DATA[LR];
}

TTeskOFK_AREA* TOfkData::GetArea(int BlkNo) const {
    return ValidBlock(BlkNo) ? FData->BLOCK[BlkNo].AREA : nullptr;
}

TTeskOFK_AREA* TOfkData::GetAreaPtr(int BlkNo, int AreaNo) const {
    return AreaAt(BlkNo, AreaNo);
}

int TOfkData::GetAreaNo(int BlkNo, double Sta) const {
    // A bad block gives 0, which is also a valid area number, so callers here check the area again
    // through AreaAt.
    if (!ValidBlock(BlkNo))
        return 0;
    return kel::GetAreaNo(FData->BLOCK[BlkNo], Sta);
}

double TOfkData::GetShift(int BlkNo, double Sta) const {
    const int AreaNo = GetAreaNo(BlkNo, Sta);
    const TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a || a->FK.nn <= 0)
        return 0.0;
    const int n = a->FK.nn;
    const double* s = a->FK.sta;
    const double* v = a->FK.Shift;
    // Outside the table the shift of the nearest end row applies, with no extrapolation.
    if (Sta <= s[0])
        return v[0];
    if (Sta >= s[n - 1])
        return v[n - 1];
    // Finds the first row beyond Sta, so s[i - 1] <= Sta < s[i]. With stations 0, 10 and 20 and
    // Sta 10, i becomes 2. Rows with equal stations are passed over, so the two stations handed on
    // always differ.
    int i = 1;
    while (i < n && !(s[i] > Sta))
        ++i;
    return nubHDaiked(s[i - 1], v[i - 1], s[i], v[i], Sta);
}

void TOfkData::GetAWRTPList(int BlkNo, int AreaNo, std::vector<int>& list) const {
    list.clear();
    const TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a || !a->FK.MstBlk)
        return;
    const TTeskOFK_MST_BLOCK& m = *a->FK.MstBlk;
    // The 0 comes first, then the left side from its last component to its first, then the right
    // side in order. Left kinds A, B and right kind C give 0, B, A, C.
    list.push_back(0);
    for (int k = m.DATA[0].nl - 1; k >= 0; --k)
        list.push_back(m.DATA[0].AWRTP[k]);
    for (int k = 0; k < m.DATA[1].nl; ++k)
        list.push_back(m.DATA[1].AWRTP[k]);
}

void TOfkData::GetAWRTPListEx(int BlkNo, int AreaNo, std::vector<int>& list) const {
    list.clear();
    const TTeskOFK_AREA* a = AreaAt(BlkNo, AreaNo);
    if (!a || !a->FK.MstBlk)
        return;
    const TTeskOFK_MST_BLOCK& m = *a->FK.MstBlk;
    for (int k = m.DATA[0].nl - 1; k >= 0; --k)
        list.push_back(m.DATA[0].AWRTP[k]);
    // Here the 0 stands between the two sides: the same components give B, A, 0, C.
    list.push_back(0);
    for (int k = 0; k < m.DATA[1].nl; ++k)
        list.push_back(m.DATA[1].AWRTP[k]);
}

std::pair<double, double> TOfkData::GetAreaStaRange(int BlkNo, int AreaNo, double ssta, double esta,
                                                    double Epsilon) const {
    if (!ValidArea(BlkNo, AreaNo))
        return {0.0, 0.0};
    return GetAreaSta(FData->BLOCK[BlkNo], AreaNo, ssta, esta, Epsilon);
}

// Copies everything into Dest, area by area through kel::Assign. If Dest works on a borrowed
// record, it is that record which gets overwritten.
void TOfkData::AssignTo(TOfkData& Dest) const {
    if (&Dest == this)
        return;
    Dest.SetBlockCount(BlockCount());
    for (int b = 0; b < BlockCount(); ++b) {
        Dest.SetNames(b, GetNames(b));
        Dest.SetAreaCounts(b, GetAreaCounts(b));
        for (int a = 0; a < GetAreaCounts(b); ++a)
            kel::Assign(Dest.FData->BLOCK[b].AREA[a], FData->BLOCK[b].AREA[a]);
    }
    Dest.FExtList.Assign(FExtList);
    // The copied list may have a length of its own, so it is fitted to the number of blocks.
    Dest.FExtList.SetCount(Dest.BlockCount());
}

void TOfkData::EnsureAreaRows() {
    // Gives every area at least one width row and one slope row. SFD tables are left alone and may
    // stay empty.
    for (int b = 0; b < BlockCount(); ++b)
        for (int a = 0; a < GetAreaCounts(b); ++a) {
            if (GetFkCounts(b, a) == 0)
                SetFkCounts(b, a, 1);
            if (GetSlpCounts(b, a) == 0)
                SetSlpCounts(b, a, 1);
        }
}

// --- plain-record reader ---

bool TeskOFK_ReadStream(TStream& S, TTeskOFK*& P, TMemoryStream* Tail) {
    // Reads a record without a TOfkData. Unlike TOfkData::LoadFromStream it lets read errors
    // through to the caller, and P is set only after everything has succeeded.
    TTeskOFK fresh{};
    ReadRecord(S, fresh);
    for (int b = 0; b < fresh.bnn; ++b) {
        TTeskOFK_BLOCK& blk = fresh.BLOCK[b];
        if (strnlen(blk.Comment, 40) == 0)
            StrPLCopyAnsi(blk.Comment, sizeof blk.Comment, kOfkNoName);
        for (int a = 0; blk.AREA && a < blk.nn; ++a) {
            TTeskOFK_AREA& area = blk.AREA[a];
            if (TTeskOFK_MST_BLOCK* m = area.FK.MstBlk)
                NormaliseNames(*m);
            const size_t rows = Cnt(area.FK.nn);
            for (int side = 0; side < 2; ++side) {
                double* w = side == 0 ? area.FK.FK_L : area.FK.FK_R;
                const size_t n = rows * Cnt(side == 0 ? AreaNL(area) : AreaNR(area));
                for (size_t i = 0; w && i < n; ++i)
                    if (!(w[i] >= 0 && w[i] < 1000))
                        w[i] = 0;
            }
        }
        InitAreaFlags(blk);
    }
    // Hands over whatever follows the blocks as raw bytes, rewound for reading. With nothing left,
    // Tail ends up empty rather than keeping its old content.
    if (Tail) {
        Tail->Clear();
        const int64_t left = BytesLeft(S);
        if (left > 0)
            Tail->CopyFrom(S, left);
        Tail->SetPosition(0);
    }
    // The caller owns this heap record and releases it with TeskOFK_Free.
    P = OfkAlloc<TTeskOFK>(1);
    *P = fresh;
    return true;
}

bool TeskOFK_LoadEx(const std::string& FileName, TTeskOFK*& P, TMemoryStream* Tail) {
    const std::string name = win::ChangeFileExt(FileName, ".AWR");
    // False means only that the file is missing, and P is then left as it was. A damaged file
    // throws instead, with P already set to null.
    if (!win::FileExists(name))
        return false;
    TMemoryStream ms;
    LoadFromCache(name, ms);
    ms.SetPosition(0);
    P = nullptr;
    return TeskOFK_ReadStream(ms, P, Tail);
}

bool TeskOFK_Load(const std::string& FileName, TTeskOFK*& P) {
    return TeskOFK_LoadEx(FileName, P, nullptr);
}

} // namespace kel
