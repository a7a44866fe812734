/*
 * Keeps an ordered list of polylines as pointers, and copies, sorts, stores and exports them. An
 * owning list creates its first polylines on the heap and later ones in slots of larger blocks;
 * Make and Free handle both kinds, and FForeign counts the entries that lie outside the blocks. A
 * list without ownership has neither blocks nor a count, and whoever holds its polylines must
 * delete them. Entries enter through Add or Add_NoCopy, and reordering moves only pointers, so a
 * reference to a polyline outlives growth and sorting until that entry is removed.
 */
#include "engine/drawing/PolylineList.h"

#include "platform/sys/KelError.h"
#include "platform/sys/Poison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>

namespace kel {

namespace {
constexpr const char* kListIndexError = "リストのインデックスが範囲を超えています";

// A negative b selects the format with three coordinates only. snprintf returns the length it
// wanted, not what it wrote, so the length is capped at the 199 characters the buffer can hold.
std::string FormatCsv(const char* fmt, int a, int b, const TPointX& p) {
    char buf[200];
    int n = b < 0 ? std::snprintf(buf, sizeof buf, fmt, p.dX, p.dY, p.dZ)
                  : std::snprintf(buf, sizeof buf, fmt, a, b, p.dX, p.dY, p.dZ);
    return n < 0 ? std::string() : std::string(buf, std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1));
}
} // namespace

TPolylineList::~TPolylineList() {
    Clear();
}

namespace {
// A slot holds one polyline, or the link to the next free slot.
constexpr std::size_t kSlotSize =
    (sizeof(TMakePolyline) + alignof(TMakePolyline) - 1) / alignof(TMakePolyline) * alignof(TMakePolyline);
// A free slot keeps its link in its own bytes, so it must be as large and as aligned as a pointer.
// The blocks come from plain operator new, which promises only the default alignment.
static_assert(kSlotSize >= sizeof(void*) && alignof(TMakePolyline) >= alignof(void*));
static_assert(alignof(TMakePolyline) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
// Blocks grow from 8 slots to 1,024 (about 72 KiB: below the size from
// which the allocator maps pages of their own).
constexpr std::size_t kFirstBlockSlots = 8, kMaxBlockSlots = 1024;
// The first polylines of a list are heap objects, as before blocks: most
// lists are short and would not gain from one.
constexpr std::size_t kHeapPolylines = 8;

// The block (of a list's blocks, by address) holding p, or null.
template <class TBlocks> const auto* FindBlock(const TBlocks& blocks, const void* p) noexcept {
    const auto* a = static_cast<const unsigned char*>(p);
    // Needs the blocks sorted by address: only the last block starting at or before p can hold it.
    // With blocks [100,200) and [300,400), 250 leads to the first and fails its end test.
    auto it = std::upper_bound(blocks.begin(), blocks.end(), a,
                               [](const unsigned char* x, const auto& k) { return x < k.Begin; });
    return it != blocks.begin() && a < std::prev(it)->End ? &*std::prev(it) : nullptr;
}

// Unused slots are unreadable under the address sanitizer, so a use of a
// deleted polyline is still reported.
using poison::Poison;
using poison::Unpoison;
} // namespace

void TPolylineList::NewBlock() {
    // Sizes double with the number of blocks: 8, 16, 32 and so on, reaching 1,024 at the eighth.
    // The cap on the shift keeps it defined for any number of blocks.
    const std::size_t slots =
        std::min(kMaxBlockSlots, kFirstBlockSlots << std::min<std::size_t>(FBlocks.size(), 16));
    const std::size_t bytes = slots * kSlotSize;
    // Room is reserved before the block is allocated, so the insert below cannot throw and leak
    // it.
    FBlocks.reserve(FBlocks.size() + 1);
    auto* b = static_cast<unsigned char*>(::operator new(bytes));
    const TBlock block{b, b + bytes};
    FBlocks.insert(std::upper_bound(FBlocks.begin(), FBlocks.end(), b,
                                    [](const unsigned char* a, const TBlock& k) { return a < k.Begin; }),
                   block);
    Poison(b, bytes);
    FNextSlot = b;
    FBlockEnd = b + bytes;
}

// Returns raw memory only: the polylines in the blocks must already be destroyed. The null
// pointers compare equal, which makes the next slot request start a new block.
void TPolylineList::ReleaseBlocks() noexcept {
    for (const TBlock& b : FBlocks) {
        Unpoison(b.Begin, static_cast<std::size_t>(b.End - b.Begin));
        ::operator delete(b.Begin);
    }
    FBlocks.clear();
    FFreeSlots = nullptr;
    FNextSlot = FBlockEnd = nullptr;
}

bool TPolylineList::InBlocks(const TMakePolyline* p) const noexcept {
    return FindBlock(FBlocks, p) != nullptr;
}

TMakePolyline* TPolylineList::Make() {
    if (!FOwns)
        return new TMakePolyline;
    // Once a block exists this branch is closed until Clear, even if the list shrinks. With plain
    // Adds alone, the ninth polyline opens the first block.
    if (FBlocks.empty() && FList.size() < kHeapPolylines) {
        auto* p = new TMakePolyline;
        ++FForeign;
        return p;
    }
    void* slot;
    if (FFreeSlots) {
        slot = FFreeSlots;
        // The slot must be readable again before the link in it is fetched.
        Unpoison(slot, kSlotSize);
        FFreeSlots = *static_cast<void**>(slot);
    } else {
        if (FNextSlot == FBlockEnd)
            NewBlock();
        slot = FNextSlot;
        FNextSlot += kSlotSize;
        Unpoison(slot, kSlotSize);
    }
    return new (slot) TMakePolyline;
}

// Takes polylines of an owning list only. With no foreign entries left, the block search is
// skipped, so a count that is too low would send a heap object into the free slots.
void TPolylineList::Free(TMakePolyline* p) noexcept {
    if (FForeign > 0 && !InBlocks(p)) {
        --FForeign;
        delete p;
        return;
    }
    // The destructor runs before the link overwrites the object's bytes, and the slot is poisoned
    // only after the link is written.
    p->~TMakePolyline();
    void* slot = p;
    *static_cast<void**>(slot) = FFreeSlots;
    FFreeSlots = slot;
    Poison(slot, kSlotSize);
}

// FOwns is not exchanged, so a caller swapping lists of different ownership must correct FForeign
// itself.
void TPolylineList::SwapStorage(TPolylineList& other) noexcept {
    FList.swap(other.FList);
    FBlocks.swap(other.FBlocks);
    std::swap(FFreeSlots, other.FFreeSlots);
    std::swap(FNextSlot, other.FNextSlot);
    std::swap(FBlockEnd, other.FBlockEnd);
    std::swap(FForeign, other.FForeign);
}

TMakePolyline& TPolylineList::Items(int idx) const {
    if (idx < 0 || idx >= Count())
        throw EListError(kListIndexError);
    return *FList[static_cast<size_t>(idx)];
}

void TPolylineList::Clear() {
    if (FOwns) {
        // Entries mostly follow their blocks: the last block found is tried
        // first.
        const auto* hit = FBlocks.empty() ? nullptr : &FBlocks.front();
        // Slots are not put back on the free list, as their blocks are released whole below. A
        // heap entry sets hit to null, and the next entry then searches again.
        for (auto* p : FList) {
            const auto* a = reinterpret_cast<const unsigned char*>(p);
            if (FForeign == 0 || (hit && a >= hit->Begin && a < hit->End) || (hit = FindBlock(FBlocks, p)))
                p->~TMakePolyline();
            else
                delete p;
        }
    }
    FList.clear();
    FForeign = 0;
    ReleaseBlocks();
}

int TPolylineList::Add() {
    TMakePolyline* p = Make();
    try {
        FList.push_back(p);
    } catch (...) {
        // The new polyline is not in the list yet, so it is given back here by the same route it
        // came from.
        if (FOwns)
            Free(p);
        else
            delete p;
        throw;
    }
    return Count() - 1;
}

// An owning list takes the polyline over and will delete it, so it must come from new and be
// entered once. The count rises only after push_back, so on a throw the caller still owns it.
int TPolylineList::Add_NoCopy(TMakePolyline* poly) {
    FList.push_back(poly);
    if (FOwns)
        ++FForeign;
    return Count() - 1;
}

void TPolylineList::Insert(int idx, const TMakePolyline& poly) {
    if (idx < 0 || idx > Count())
        throw EListError(kListIndexError);
    // The copy is made first, so a failure leaves the list as it was.
    TMakePolyline copy;
    copy.Assign(poly);
    Items(Add()) = std::move(copy);
    // Add put the new entry last; the rotation brings it to idx and moves the rest up by one: A,
    // B, C, X with idx 1 becomes A, X, B, C.
    std::rotate(FList.begin() + idx, FList.end() - 1, FList.end());
}

void TPolylineList::Delete(int idx) {
    TMakePolyline* p = &Items(idx);
    FList.erase(FList.begin() + idx);
    if (FOwns)
        Free(p);
}

// Closes the gaps in one pass and keeps the order: flags 1, 0, 1 on A, B, C, D leave B, D. Entries
// beyond the end of flags are kept.
void TPolylineList::DeleteFlagged(const std::vector<char>& flags) {
    size_t kept = 0;
    for (size_t i = 0; i < FList.size(); ++i) {
        if (i < flags.size() && flags[i]) {
            if (FOwns)
                Free(FList[i]);
            continue;
        }
        FList[kept++] = FList[i];
    }
    FList.resize(kept);
}

void TPolylineList::AddLines(const TPolylineList* lines) {
    if (!lines)
        return;
    // The count is taken once, otherwise appending a list to itself would never end.
    const int n = lines->Count(); // lines may be this list
    FList.reserve(FList.size() + static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        TMakePolyline& src = lines->Items(i);
        TMakePolyline& dst = Items(Add());
        dst.Assign(src);
        dst.AdjustCapacity();
    }
    FList.shrink_to_fit();
}

void TPolylineList::AddLines(TMakePolyLineDynArray& lines, bool freeMem) {
    FList.reserve(FList.size() + lines.size());
    for (auto& src : lines) {
        TMakePolyline& dst = Items(Add());
        // A null entry still adds an empty polyline, so positions match the array. With freeMem
        // the array's polylines must be heap objects that no list owns.
        if (src)
            dst.Assign(*src);
        if (freeMem) {
            delete src;
            src = nullptr;
        }
    }
    FList.shrink_to_fit();
}

// Shared pointers stay the property of their present owner and end with the entry; copies are heap
// objects the caller deletes.
TMakePolyLineDynArray TPolylineList::MakeDynArray(bool bShare) const {
    TMakePolyLineDynArray out;
    out.reserve(FList.size());
    try {
        for (auto* p : FList) {
            if (bShare) {
                out.push_back(p);
            } else {
                auto c = std::make_unique<TMakePolyline>();
                c->Assign(*p);
                // The reserved room keeps push_back from throwing after release has given up the
                // copy.
                out.push_back(c.release());
            }
        }
    } catch (...) {
        if (!bShare)
            for (auto* p : out)
                delete p;
        throw;
    }
    return out;
}

void TPolylineList::Assign(const TPolylineList& source) {
    if (this == &source)
        return;
    Clear();
    FList.reserve(source.FList.size());
    for (auto* p : source.FList)
        Items(Add()).Assign(*p);
}

void TPolylineList::AdjustCapacity() {
    FList.shrink_to_fit();
    for (auto* p : FList)
        p->AdjustCapacity();
}

void TPolylineList::ExchangeXY() {
    for (auto* p : FList)
        p->ExchangeXY();
}

void TPolylineList::OffesetPoints(double mx, double my, double mz) {
    for (auto* p : FList)
        p->OffesetPoints(mx, my, mz);
}

void TPolylineList::SortList(const TCompare& compare) {
    std::stable_sort(FList.begin(), FList.end(),
                     [&](const TMakePolyline* a, const TMakePolyline* b) { return compare(*a, *b) < 0; });
}

void TPolylineList::SortMenseki(bool bRev) {
    std::vector<std::pair<double, TMakePolyline*>> keyed;
    keyed.reserve(FList.size());
    // The key is computed once per polyline instead of in every comparison; equal keys keep their
    // order in both directions.
    for (auto* p : FList)
        keyed.emplace_back(p->Menseki(), p);
    std::stable_sort(keyed.begin(), keyed.end(), [bRev](const auto& a, const auto& b) {
        return bRev ? a.first > b.first : a.first < b.first;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        FList[i] = keyed[i].second;
}

void TPolylineList::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<int32_t>(Count()));
    for (auto* p : FList)
        p->SaveToStream(S);
}

void TPolylineList::LoadFromStream(TStream& S) {
    int32_t m = 0;
    ReadValue(S, m);
    // Every polyline record takes at least its 4-byte count.
    if (m < 0)
        throw EReadError("ポリライン数が不正です");
    // Checked before the reserve below asks for memory. The product needs 64 bits: a count of
    // 1,000,000,000 gives 4,000,000,000, beyond int32_t.
    NeedBytes(S, static_cast<int64_t>(m) * 4);
    // Read into an owning list, so a fault frees what was read; for a list
    // without ownership its polylines are heap objects the caller frees.
    TPolylineList fresh(true);
    fresh.FList.reserve(static_cast<size_t>(m));
    for (int32_t i = 0; i < m; ++i) {
        if (FOwns) {
            fresh.Items(fresh.Add()).LoadFromStream(S);
        } else {
            auto p = std::make_unique<TMakePolyline>();
            // The list takes the pointer before release, and its reserved room means nothing can
            // throw in between; a fault while reading then leaves one owner.
            fresh.Add_NoCopy(p.get());
            p.release()->LoadFromStream(S);
        }
    }
    // The old content goes only after everything was read, so a fault leaves this list as it was.
    Clear();
    SwapStorage(fresh);
    // The swap brought in the count of the owning helper list, which has no meaning without
    // ownership.
    if (!FOwns)
        FForeign = 0;
}

void TPolylineList::SaveToCSV(const std::string& fileName, bool bTypeCP) const {
    std::string text;
    for (int i = 0; i < Count(); ++i) {
        const TMakePolyline& p = Items(i);
        for (int j = 0; j < p.Count(); ++j) {
            text += bTypeCP ? FormatCsv("%d-%d, %.6f, %.6f, 0, %.6f", i + 1, j + 1, p.Points()[j])
                            : FormatCsv("%.6f, %.6f, %.6f", 0, -1, p.Points()[j]);
            text += "\r\n";
        }
    }
    TMemoryStream(text.data(), text.size()).SaveToFile(fileName);
}

std::string TPolylineList::DebugList() const {
    std::string s;
    for (auto* p : FList)
        s += p->DebugList();
    return s;
}

std::string FormatScriptNumber(double v) {
    if (!std::isfinite(v))
        return std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf");
    double a = std::fabs(v);
    // Aims at 15 significant digits: 1234.5 has k = 4 and 11 decimals, later trimmed to "1234.5".
    // Values below 1 take k = 1, which also keeps zero away from the logarithm.
    int k = a < 1 ? 1 : static_cast<int>(std::floor(std::log10(a))) + 1;
    int dec = std::max(0, 15 - k);
    char buf[400];
    std::snprintf(buf, sizeof buf, "%16.*f", dec, v);
    std::string s(buf);
    s.erase(0, s.find_first_not_of(' '));
    size_t dot = s.find('.');
    if (dot == std::string::npos)
        return s + ".0";
    // At least one decimal stays, so 2 is written as "2.0".
    size_t last = s.find_last_not_of('0');
    if (last == dot)
        last = dot + 1;
    s.erase(last + 1);
    return s;
}

void SavePolylineListText(const std::string& fileName, const std::string& colorName,
                          const TPolylineList& list, bool closed, bool swapXY, bool labels) {
    std::string text;
    auto line = [&](const std::string& l) { text += l + "\r\n"; };
    line("-color");
    line(colorName);
    for (int i = 0; i < list.Count(); ++i) {
        const TMakePolyline& p = list.Items(i);
        if (p.Count() < 1)
            continue;
        line("3dpoly");
        double sx = 0, sy = 0;
        for (const TPointX& q : p.Points()) {
            const double a = swapXY ? q.dY : q.dX, b = swapXY ? q.dX : q.dY;
            line(FormatScriptNumber(a) + "," + FormatScriptNumber(b) + "," + FormatScriptNumber(q.dZ));
            // Summed after the axis swap, so the label lands at the mean of the vertices as
            // written.
            sx += a;
            sy += b;
        }
        line(closed ? "C" : "");
        if (labels) {
            line("-text");
            line("j");
            line("mc");
            line(FormatScriptNumber(sx / p.Count()) + "," + FormatScriptNumber(sy / p.Count()));
            line("0.5");
            line("0");
            // The label is the zero-based list index; skipped empty polylines leave gaps in the
            // numbering.
            line(std::to_string(i));
        }
    }
    TMemoryStream(text.data(), text.size()).SaveToFile(fileName);
}

} // namespace kel
