/*
 * Holds named blocks of entries, each with a position (sta) and a comment, and loads, saves, sorts
 * and edits them. FBlocks owns the data; FHeads and FData are plain views with raw pointers into
 * it for code that works on TTeskNN and TTeskNN2. Sync or SyncBlock must therefore follow a change
 * that resizes or replaces blocks, entries or names. The TeskNN_ functions work on such a view and
 * cannot resize the vector behind it, so TNinData trims the vector itself after deletions.
 */
#include "engine/roaddata/NinData.h"

#include "core/base/Vectord.h"
#include "core/values/RowAccess.h"
#include "engine/roaddata/internal/ImageFiles.h"
#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/win/FileSystem.h"

#include <algorithm>
#include <cstring>

namespace kel {

using namespace roaddata;

namespace {

// A field of blanks gives an empty string; blanks inside the text stay.
std::string TrimmedField(const char* field, size_t width) {
    std::string s = FieldText(field, width);
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

void SwapEntry(TTeskNN_DATA& a, TTeskNN_DATA& b) {
    TTeskNN_DATA t = a;
    a = b;
    b = t;
}

} // namespace

// --- record operations of one block

void TeskNN_ShiftSta(TTeskNN& B, double OldSta, double NewSta) {
    const double d = NewSta - OldSta;
    for (int i = 0; i < B.nn && B.data; ++i)
        B.data[i].sta += d;
}

// Mirrors the positions inside the range and reverses the order too, so ascending entries stay
// ascending. For 0 to 100, entries at 10 and 30 become 70 and 90.
void TeskNN_ReverseSta(TTeskNN& B, double ssta, double esta) {
    if (!B.data || B.nn <= 0)
        return;
    std::reverse(B.data, B.data + B.nn);
    for (int i = 0; i < B.nn; ++i)
        B.data[i].sta = ssta + esta - B.data[i].sta;
}

// Returns the trimmed comment of the first entry that IsEqualRound6 matches, or an empty text when
// there is none.
std::string TeskNN_GetStaName(const TTeskNN& B, double sta) {
    for (int i = 0; i < B.nn && B.data; ++i)
        if (IsEqualRound6(B.data[i].sta, sta))
            return TrimmedField(B.data[i].comment, sizeof(B.data[i].comment));
    return {};
}

void TeskNN_FixNearSta(TTeskNN& B, const std::vector<double>& List, double Tol) {
    for (int i = 0; i < B.nn && B.data; ++i) {
        for (double v : List) {
            // A tolerance of 0 hands the comparison to SameValueD in place of the distance test.
            const bool near = Tol == 0 ? SameValueD(v, B.data[i].sta) : std::fabs(v - B.data[i].sta) <= Tol;
            if (near) {
                // The first value in range wins, not the nearest, so the order of List matters:
                // with Tol 0.01, an entry at 10.004 and the list 10.01, 10.0 it becomes 10.01.
                // Without the break, later values would be compared with the changed position.
                B.data[i].sta = v;
                break;
            }
        }
    }
}

void TeskNN_DeleteItem(TTeskNN& B, int index) {
    if (!B.data || index < 0 || index >= B.nn)
        return;
    // Closes the gap by moving the entries behind it: for index 2 of 5, two entries move. The
    // storage keeps its size and just nn drops, so the owner must shrink its vector.
    std::memmove(static_cast<void*>(B.data + index), B.data + index + 1,
                 size_t(B.nn - index - 1) * sizeof(TTeskNN_DATA));
    --B.nn;
}

// Removes an entry that lies 0.00001 after the one before it, so 10 and 10.00001 leave 10. Going
// from the end, a deletion does not shift entries still to be checked.
void TeskNN_PurgeJLXMLDBL(TTeskNN& B) {
    for (int i = B.nn - 1; i >= 1; --i)
        if (SameValueD(B.data[i].sta, B.data[i - 1].sta + 0.00001))
            TeskNN_DeleteItem(B, i);
}

// --- the object

void TNinData::Sync() {
    // The heads get their final number first, because FData.Block points into this vector and a
    // later resize could move it.
    FHeads.resize(FBlocks.size());
    for (size_t i = 0; i < FBlocks.size(); ++i)
        SyncBlock(int(i));
    FData.bnn = int32_t(FBlocks.size());
    FData.Block = FHeads.empty() ? nullptr : FHeads.data();
}

// Copies the name, count and entry pointer of one block into its head. It suffices when the number
// of blocks is unchanged; an empty block gets a null pointer.
void TNinData::SyncBlock(int n1) {
    TTeskNN& h = FHeads[size_t(n1)];
    std::memcpy(h.Nincom, FBlocks[size_t(n1)].Nincom, sizeof(h.Nincom));
    auto& e = FBlocks[size_t(n1)].entries;
    h.nn = int32_t(e.size());
    h.data = e.empty() ? nullptr : e.data();
}

void TNinData::clear() {
    FBlocks.clear();
    FAllEntries.clear();
    FAll = TTeskNN{};
    FHasAll = false;
    Sync();
}

void TNinData::SetBlockCount(int Value) {
    // Negative values become 0 before the cast to an unsigned size.
    if (Value < 1)
        Value = 0;
    FBlocks.resize(size_t(Value));
    Sync();
}

// A single block without entries counts as empty even if it has a name. SaveToFile and Modified
// rely on this.
bool TNinData::IsEmptyData() const {
    return FBlocks.empty() || (FBlocks.size() == 1 && FBlocks[0].entries.empty());
}

// Accepts two forms: one block alone, or one block followed by a count, that many heads and then
// their entries. It reads into a local vector, so an exception leaves the object unchanged.
void TNinData::ReadInto(TStream& S) {
    std::vector<TBlock> blocks(1);
    auto readEntries = [&S](TBlock& b, int32_t n) {
        // The product is taken in 64 bits, so a large count cannot wrap and slip past the size
        // test.
        if (n < 0 || int64_t(n) * int64_t(sizeof(TTeskNN_DATA)) > BytesLeft(S))
            throw EReadError("ストリームの読み込みエラー");
        b.entries.assign(size_t(n), TTeskNN_DATA{});
        if (n > 0)
            S.ReadBuffer(b.entries.data(), int64_t(n) * int64_t(sizeof(TTeskNN_DATA)));
    };
    auto readHead = [&S](TBlock& b) {
        S.ReadBuffer(b.Nincom, sizeof(b.Nincom));
        int32_t n = 0;
        ReadValue(S, n);
        ReadSkip(S, 4);
        return n;
    };
    readEntries(blocks[0], readHead(blocks[0]));
    if (IsStreamEnd(S)) {
        // In the single-block form a block without a name gets a default one.
        if (blocks[0].Nincom[0] == 0)
            SetFieldText(blocks[0].Nincom, sizeof(blocks[0].Nincom), kNinNoName);
    } else {
        int32_t bnn = 0;
        ReadValue(S, bnn);
        ReadSkip(S, 4);
        if (bnn < 1)
            bnn = 0;
        // A head takes 40 bytes: 32 for the name, 4 for the count and 4 skipped.
        if (int64_t(bnn) * 40 > BytesLeft(S))
            throw EReadError("ストリームの読み込みエラー");
        // The leading block is not kept as an extra one; block 0 is overwritten by the list that
        // follows, and a count of 0 leaves no blocks.
        blocks.resize(size_t(bnn));
        std::vector<int32_t> counts(static_cast<size_t>(bnn));
        // The heads stand together before the entries, so the counts are remembered until the
        // second loop.
        for (int32_t i = 0; i < bnn; ++i) {
            counts[size_t(i)] = readHead(blocks[size_t(i)]);
            if (counts[size_t(i)] < 0)
                throw EReadError("ストリームの読み込みエラー");
        }
        for (int32_t i = 0; i < bnn; ++i)
            readEntries(blocks[size_t(i)], counts[size_t(i)]);
    }
    FBlocks = std::move(blocks);
    FHasAll = false;
    Sync();
}

bool TNinData::LoadFromStream(TStream& Stream) {
    ReadInto(Stream);
    return true;
}

// Writes block 0 twice, once in front as the single-block form and once in the full list, matching
// what ReadInto expects. Without blocks nothing is written and the result is false.
bool TNinData::SaveToStream(TStream& S) const {
    if (FBlocks.empty())
        return false;
    const uint8_t zero[4] = {0, 0, 0, 0};
    auto head = [&](const TBlock& b) {
        S.WriteBuffer(b.Nincom, sizeof(b.Nincom));
        WriteValue(S, int32_t(b.entries.size()));
        S.WriteBuffer(zero, 4);
    };
    auto entries = [&](const TBlock& b) {
        if (!b.entries.empty())
            S.WriteBuffer(b.entries.data(), int64_t(b.entries.size() * sizeof(TTeskNN_DATA)));
    };
    head(FBlocks[0]);
    entries(FBlocks[0]);
    WriteValue(S, int32_t(FBlocks.size()));
    S.WriteBuffer(zero, 4);
    for (const auto& b : FBlocks)
        head(b);
    for (const auto& b : FBlocks)
        entries(b);
    // Cuts off what an earlier, longer content may have left behind the new end.
    S.SetSize(S.Position());
    return true;
}

// The extension is replaced by .ANP whatever the caller passed. The old data are gone even when
// loading fails.
bool TNinData::LoadFromFile(const std::string& FileName) {
    clear();
    if (FileName.empty())
        return false;
    const std::string name = win::ChangeFileExt(FileName, ".ANP");
    if (ReadImageFile(name, [this](TStream& s) { LoadFromStream(s); }))
        return true;
    clear();
    return false;
}

bool TNinData::SaveToFile(const std::string& FileName) {
    if (FileName.empty())
        return false;
    const std::string name = win::ChangeFileExt(FileName, ".ANP");
    const bool ok = !FBlocks.empty() && WriteImageFile(name, [this](TStream& s) { SaveToStream(s); });
    // Empty data should leave no file, so one just written or left from before is deleted. The
    // result still tells how the write went.
    if (IsEmptyData())
        win::DeleteFile(name);
    return ok;
}

// An empty name counts as modified. With no file present, it is enough that there are data;
// otherwise the stream image is compared with the file.
bool TNinData::Modified(const std::string& FileName) const {
    if (FileName.empty())
        return true;
    const std::string name = win::ChangeFileExt(FileName, ".ANP");
    if (!win::FileExists(name))
        return !IsEmptyData();
    return ImageDiffersFromFile(name, [this](TStream& s) { SaveToStream(s); });
}

bool TNinData::BlockDelete(int n1) {
    if (!Valid(n1))
        return false;
    FBlocks.erase(FBlocks.begin() + n1);
    Sync();
    return true;
}

bool TNinData::BlockExchange(int n1, int n2) {
    if (!Valid(n1) || !Valid(n2))
        return false;
    std::swap(FBlocks[size_t(n1)], FBlocks[size_t(n2)]);
    Sync();
    return true;
}

// The new empty block takes index n1 and the blocks from there on move up. Since n1 must name an
// existing block, appending is left to AddBlock.
bool TNinData::BlockInsert(int n1) {
    if (!Valid(n1))
        return false;
    FBlocks.insert(FBlocks.begin() + n1, TBlock{});
    Sync();
    return true;
}

// Overwrites block n2, name included, with a deep copy of block n1.
bool TNinData::BlockCopy(int n1, int n2) {
    if (!Valid(n1) || !Valid(n2))
        return false;
    if (n1 != n2)
        FBlocks[size_t(n2)] = FBlocks[size_t(n1)];
    Sync();
    return true;
}

int TNinData::GetDataCounts(int n1) const {
    return Valid(n1) ? int(FBlocks[size_t(n1)].entries.size()) : 0;
}

// Added entries are zeroed and a negative count empties the block. The resize can move the
// storage, so the head is refreshed.
void TNinData::SetDataCounts(int n1, int Count) {
    if (!Valid(n1))
        return;
    FBlocks[size_t(n1)].entries.resize(size_t(std::max(Count, 0)), TTeskNN_DATA{});
    SyncBlock(n1);
}

std::string TNinData::GetBlockName(int n1) const {
    return Valid(n1) ? FieldText(FBlocks[size_t(n1)].Nincom, 32) : std::string();
}

void TNinData::SetBlockName(int n1, const std::string& Name) {
    if (!Valid(n1))
        return;
    SetFieldText(FBlocks[size_t(n1)].Nincom, 32, Name);
    SyncBlock(n1);
}

std::string TNinData::GetDataName(int n1, int n2) const {
    if (!Valid(n1) || n2 < 0 || n2 >= GetDataCounts(n1))
        return {};
    return FieldText(FBlocks[size_t(n1)].entries[size_t(n2)].comment, 20);
}

void TNinData::SetDataName(int n1, int n2, const std::string& Name) {
    if (!Valid(n1) || n2 < 0 || n2 >= GetDataCounts(n1))
        return;
    SetFieldText(FBlocks[size_t(n1)].entries[size_t(n2)].comment, 20, Name);
}

double TNinData::GetDataSta(int n1, int n2) const {
    if (!Valid(n1) || n2 < 0 || n2 >= GetDataCounts(n1))
        return 0;
    return FBlocks[size_t(n1)].entries[size_t(n2)].sta;
}

// Writes in place, so the head's pointer stays valid, but the block is not sorted again; call
// DataSort where the order matters.
void TNinData::SetDataSta(int n1, int n2, double Sta) {
    if (!Valid(n1) || n2 < 0 || n2 >= GetDataCounts(n1))
        return;
    FBlocks[size_t(n1)].entries[size_t(n2)].sta = Sta;
}

std::string TNinData::GetStaName(int n1, double sta) const {
    if (!Valid(n1))
        return {};
    return TeskNN_GetStaName(FHeads[size_t(n1)], sta);
}

void TNinData::AddData(int n1, const std::string& Name, double Sta) {
    if (!Valid(n1))
        return;
    TTeskNN_DATA e{};
    e.sta = Sta;
    SetFieldText(e.comment, sizeof(e.comment), Name);
    FBlocks[size_t(n1)].entries.push_back(e);
    SyncBlock(n1);
    // Sorting may place the new entry anywhere, so callers must not take it to be the last one.
    DataSort(n1);
}

// The entries are copied before the blocks change, so Data may be a head of this same object. A
// null Data gives a block with a name and no entries.
void TNinData::AddBlock(const std::string& Name, const TTeskNN* Data) {
    TBlock b;
    SetFieldText(b.Nincom, sizeof(b.Nincom), Name);
    if (Data && Data->data && Data->nn > 0)
        b.entries.assign(Data->data, Data->data + Data->nn);
    FBlocks.push_back(std::move(b));
    Sync();
}

// Sorts by ascending position and tells whether an entry moved. Positions 30, 10, 20 give the
// order 1, 2, 0 and true; entries at equal positions keep their sequence.
bool TNinData::DataSort(int n1) {
    if (!Valid(n1))
        return false;
    auto& e = FBlocks[size_t(n1)].entries;
    std::vector<size_t> order(e.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&e](size_t a, size_t b) { return e[a].sta < e[b].sta; });
    bool moved = false;
    std::vector<TTeskNN_DATA> sorted;
    sorted.reserve(e.size());
    for (size_t i = 0; i < order.size(); ++i) {
        moved |= order[i] != i;
        sorted.push_back(e[order[i]]);
    }
    e = std::move(sorted);
    SyncBlock(n1);
    return moved;
}

void TNinData::DataExchange(int n1, int n2, int n3) {
    if (!Valid(n1) || n2 < 0 || n3 < 0 || n2 >= GetDataCounts(n1) || n3 >= GetDataCounts(n1))
        return;
    // The vector keeps its storage, so no sync is needed.
    SwapEntry(FBlocks[size_t(n1)].entries[size_t(n2)], FBlocks[size_t(n1)].entries[size_t(n3)]);
}

// Sorts by the untrimmed names, ascending when flg is true and descending otherwise; equal names
// keep their sequence. The result compares the displayed lists, so true means the visible order
// changed.
bool TNinData::BlockSort(bool flg) {
    if (FBlocks.size() < 2)
        return false;
    std::vector<std::string> before;
    GetBlockList(before);
    std::vector<std::pair<std::string, size_t>> keys;
    for (size_t i = 0; i < FBlocks.size(); ++i)
        keys.emplace_back(GetBlockName(int(i)), i);
    std::stable_sort(keys.begin(), keys.end(), [flg](const auto& a, const auto& b) {
        return flg ? a.first < b.first : b.first < a.first;
    });
    std::vector<TBlock> sorted;
    sorted.reserve(FBlocks.size());
    // Moving the blocks leaves their old slots hollow, which is why the names were copied into
    // keys beforehand.
    for (const auto& k : keys)
        sorted.push_back(std::move(FBlocks[k.second]));
    FBlocks = std::move(sorted);
    Sync();
    std::vector<std::string> after;
    GetBlockList(after);
    return before != after;
}

// Returns the number of blocks, not of lines: without blocks the list has one placeholder line and
// the result is 0.
int TNinData::GetBlockList(std::vector<std::string>& List) const {
    List.clear();
    for (const auto& b : FBlocks) {
        std::string s = TrimmedField(b.Nincom, sizeof(b.Nincom));
        List.push_back(s.empty() ? kNinNoName : s);
    }
    if (FBlocks.empty())
        List.push_back(kNinNoData);
    return int(FBlocks.size());
}

int TNinData::GetBlockListEx(std::vector<std::string>& List) const {
    const int n = GetBlockList(List);
    // The extra line goes in front, so line i + 1 belongs to block i.
    if (n > 0)
        List.insert(List.begin(), kNinNotUsed);
    return n;
}

// The pointer leads into FHeads, so a change in the number of blocks can invalidate it.
TTeskNN* TNinData::GetData(int n1) {
    return Valid(n1) ? &FHeads[size_t(n1)] : nullptr;
}

// Joins the entries in block order into a separate copy. Changes made through the result do not
// reach the blocks, and the next call overwrites it.
TTeskNN* TNinData::AllData() {
    FAllEntries.clear();
    for (const auto& b : FBlocks)
        FAllEntries.insert(FAllEntries.end(), b.entries.begin(), b.entries.end());
    FAll = TTeskNN{};
    FAll.nn = int32_t(FAllEntries.size());
    FAll.data = FAllEntries.empty() ? nullptr : FAllEntries.data();
    FHasAll = true;
    return &FAll;
}

// Builds the new blocks before replacing the old ones, so data may be a view of this object.
void TNinData::Assign(const TTeskNN2& data) {
    std::vector<TBlock> blocks;
    for (int i = 0; i < data.bnn && data.Block; ++i) {
        TBlock b;
        std::memcpy(b.Nincom, data.Block[i].Nincom, sizeof(b.Nincom));
        if (data.Block[i].data && data.Block[i].nn > 0)
            b.entries.assign(data.Block[i].data, data.Block[i].data + data.Block[i].nn);
        blocks.push_back(std::move(b));
    }
    FBlocks = std::move(blocks);
    Sync();
}

void TNinData::ShiftSta(double OldSta, double NewSta) {
    // The heads point at the blocks' own entries, so this changes FBlocks directly and no sync is
    // needed.
    for (auto& h : FHeads)
        TeskNN_ShiftSta(h, OldSta, NewSta);
}

void TNinData::ReverseSta(double ssta, double esta) {
    for (auto& h : FHeads)
        TeskNN_ReverseSta(h, ssta, esta);
}

void TNinData::PurgeJLXMLDBL(int n1) {
    if (!Valid(n1))
        return;
    TeskNN_PurgeJLXMLDBL(FHeads[size_t(n1)]);
    // The deletion lowered nn in the head alone; the vector is cut to match, or SyncBlock would
    // bring the removed entries back into the count.
    FBlocks[size_t(n1)].entries.resize(size_t(FHeads[size_t(n1)].nn));
    SyncBlock(n1);
}

void TNinData::DeleteItem(int n1, int index) {
    if (!Valid(n1))
        return;
    // An index out of range leaves nn as it was, and the resize below then changes nothing.
    TeskNN_DeleteItem(FHeads[size_t(n1)], index);
    FBlocks[size_t(n1)].entries.resize(size_t(FHeads[size_t(n1)].nn));
    SyncBlock(n1);
}

} // namespace kel
