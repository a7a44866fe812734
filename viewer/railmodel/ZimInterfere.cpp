/*
 * Stores the grid settings as nested blocks and the interference ranges as flat records with zero
 * padding, and searches those ranges by facility and station. Grid records load on top of the base
 * record's Clear, so they start from defaults or an empty group. In the range list, adding or
 * loading drops the sorted state and Sort restores it. A search on a sorted list builds its end
 * index on first use and then tests just the entries Candidates leaves; on an unsorted list it
 * walks the entries from the start.
 */
#include "viewer/railmodel/ZimInterfere.h"

#include "core/base/Precision.h"
#include "core/values/ToleranceMath.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <limits>

namespace kel {

namespace {
constexpr int kReserve = 1024;

void WriteZeros(TStream& S, int n) {
    const std::vector<uint8_t> z(static_cast<size_t>(n), 0);
    S.WriteBuffer(z.data(), n);
}

// The length is tested before the seek, so a cut stream raises here. The skipped bytes are not
// looked at.
void SkipReserve(TStream& S) {
    if (BytesLeft(S) < kReserve)
        throw EReadError("干渉範囲の予備領域が途中で終わっています");
    S.Seek(kReserve, soCurrent);
}
} // namespace

// ---------------------------------------------------------------------------
// Grid settings

void TZimGridPoint::Init() {
    Sta = 0;
    IA = 1.5707963267948966;
    WL = WR = 6.0;
    D = 0;
    H = -0.5;
}

void TZimGridPoint::SaveToStream(TStream& AStream) const {
    TPlotInfoBase::SaveToStream(AStream);
    WriteBlock(AStream, [this](TStream& s) {
        for (double v : {Sta, IA, WL, WR, D, H})
            WriteValue(s, v);
    });
}

void TZimGridPoint::LoadFromStream(TStream& AStream) {
    TPlotInfoBase::LoadFromStream(AStream);
    // Read into locals first: when the block is cut short, the point keeps the defaults set by the
    // Clear in the base load, not a mix. The order of v is the order SaveToStream writes.
    double v[6] = {0, 0, 0, 0, 0, 0};
    ReadBlock(AStream, [&](TStream& s) {
        for (double& d : v)
            ReadValue(s, d);
    });
    Sta = v[0];
    IA = v[1];
    WL = v[2];
    WR = v[3];
    D = v[4];
    H = v[5];
}

void TZimGridLine::SaveToStream(TStream& AStream) const {
    TPlotInfoBase::SaveToStream(AStream);
    WriteBlock(AStream, [this](TStream& s) {
        StPnt.SaveToStream(s);
        EdPnt.SaveToStream(s);
    });
}

void TZimGridLine::LoadFromStream(TStream& AStream) {
    TPlotInfoBase::LoadFromStream(AStream);
    ReadBlock(AStream, [this](TStream& s) {
        StPnt.LoadFromStream(s);
        EdPnt.LoadFromStream(s);
    });
}

TZimGridLine& TZimGridGroup::GetItems(int Idx) const {
    if (Idx < 0 || Idx >= Count())
        throw ERangeError("リストのインデックスが範囲を超えています (" + std::to_string(Idx) + ")");
    return *FLines[static_cast<size_t>(Idx)];
}

void TZimGridGroup::SetCount(int n) {
    // A negative count empties the group. Growth appends default lines and shrinking drops the
    // last ones, so the lines kept stay in place.
    n = std::max(n, 0);
    while (Count() > n)
        FLines.pop_back();
    while (Count() < n)
        Add();
}

int TZimGridGroup::Add() {
    FLines.push_back(std::make_unique<TZimGridLine>());
    return Count() - 1;
}

void TZimGridGroup::Insert(int Idx) {
    if (Idx < 0 || Idx > Count())
        throw ERangeError("リストのインデックスが範囲を超えています (" + std::to_string(Idx) + ")");
    FLines.insert(FLines.begin() + Idx, std::make_unique<TZimGridLine>());
}

void TZimGridGroup::Delete(int Idx) {
    GetItems(Idx);
    FLines.erase(FLines.begin() + Idx);
}

void TZimGridGroup::SaveToStream(TStream& AStream) const {
    TPlotInfoBase::SaveToStream(AStream);
    WriteBlock(AStream, [this](TStream& s) {
        WriteValue(s, static_cast<int32_t>(Count()));
        for (const auto& l : FLines)
            l->SaveToStream(s);
    });
}

void TZimGridGroup::LoadFromStream(TStream& AStream) {
    TPlotInfoBase::LoadFromStream(AStream);
    ReadBlock(AStream, [this](TStream& s) {
        int32_t n = 0;
        ReadValue(s, n);
        // A line holds at least its name and block lengths.
        if (n < 0 || n > BytesLeft(s) / 8)
            throw EReadError("グリッド線の本数 " + std::to_string(n) + " が残りのバイト数に合いません");
        // The test above divides the bytes left instead of multiplying n, so it cannot overflow:
        // 20 bytes left allow 2 lines. The group is empty at this point, as the base load has
        // called Clear.
        for (int32_t i = 0; i < n; ++i)
            GetItems(Add()).LoadFromStream(s);
    });
}

void TZimGridData::SaveToStream(TStream& AStream) const {
    WriteBlock(AStream, [this](TStream& s) { TPlotInfoListBase::SaveToStream(s); });
}

void TZimGridData::LoadFromStream(TStream& AStream) {
    ReadBlock(AStream, [this](TStream& s) { TPlotInfoListBase::LoadFromStream(s); });
}

// ---------------------------------------------------------------------------
// Interference ranges

bool TInterfereInfo::InSide(double ASta) const {
    // Both ends are open and reach out by half the tolerance, so a range with equal ends still
    // matches its station. A range reversed by a full tolerance or more matches none.
    const double h = DefaultTolerance() / 2;
    return SSta - h < ASta && ASta < ESta + h;
}

bool TInterfereInfo::InRange(double ASta1, double ASta2) const {
    return RangesOverlap(SSta, ESta, ASta1, ASta2);
}

void TInterfereInfo::SaveToStream(TStream& AStream) const {
    WriteString(AStream, GenName);
    WriteValue(AStream, SSta);
    WriteValue(AStream, ESta);
    WriteZeros(AStream, kReserve);
}

void TInterfereInfo::LoadFromStream(TStream& AStream) {
    // A failed read leaves a blank entry, as the fields are set at the end. Clear does not touch
    // Stoped and Enabled, so they outlive a load into an entry in use.
    Clear();
    std::string name = ReadString(AStream);
    double s = 0, e = 0;
    ReadValue(AStream, s);
    ReadValue(AStream, e);
    SkipReserve(AStream);
    GenName = std::move(name);
    SSta = s;
    ESta = e;
}

TInterfereInfo& TInterfereInfoList::GetItems(int Idx) const {
    if (Idx < 0 || Idx >= Count())
        throw ERangeError("リストのインデックスが範囲を超えています (" + std::to_string(Idx) + ")");
    return *FList[static_cast<size_t>(Idx)];
}

int TInterfereInfoList::Add(const std::string& AGenName, double ASSta, double AESta) {
    auto e = std::make_unique<TInterfereInfo>();
    e->GenName = AGenName;
    e->SSta = ASSta;
    e->ESta = AESta;
    FList.push_back(std::move(e));
    // The new entry may start before its predecessors, so the searches give up skipping until the
    // next Sort. That Sort may also change the index returned here.
    FSorted = FIndexValid = false;
    return Count() - 1;
}

void TInterfereInfoList::ClearStoped() {
    for (auto& e : FList)
        e->Stoped = false;
}

void TInterfereInfoList::Sort() {
    std::stable_sort(FList.begin(), FList.end(),
                     [](const std::unique_ptr<TInterfereInfo>& a, const std::unique_ptr<TInterfereInfo>& b) {
                         return a->SSta < b->SSta;
                     });
    FSorted = true;
    // The running maxima belong to the former order. Entries are held by pointer, so references
    // from GetItems survive the sort while indices may not.
    FIndexValid = false;
}

// The ends of entries sorted by start need not ascend, and a binary search needs ascending values,
// hence the running maximum: the ranges 0-100, 10-20, 50-60 and 120-130 give 100, 100, 100, 130.
void TInterfereInfoList::Reindex() const {
    FMaxEnd.resize(FList.size());
    double m = -std::numeric_limits<double>::infinity();
    FOrdered = true;
    for (size_t i = 0; i < FList.size(); ++i) {
        FOrdered = FOrdered && FList[i]->SSta <= FList[i]->ESta;
        m = std::max({m, FList[i]->ESta, FList[i]->SSta});
        FMaxEnd[i] = m;
    }
    FIndexValid = true;
}

// The result is half-open. With the ranges 0-100, 10-20, 50-60 and 120-130, a search near 55 gets
// entries 0 to 2, and the exact test then drops 10-20; near 110 AFirst and ALast are both 3, so
// nothing is tested.
void TInterfereInfoList::Candidates(double ALo, double AHi, size_t& AFirst, size_t& ALast) const {
    AFirst = 0;
    ALast = FList.size();
    if (!FSorted)
        return;
    if (!FIndexValid)
        Reindex();
    if (!FOrdered)
        return; // a reversed range: its start does not bound it
    // Entries before AFirst end, with all their predecessors, before ALo;
    // entries from ALast on start after AHi.
    AFirst = static_cast<size_t>(std::upper_bound(FMaxEnd.begin(), FMaxEnd.end(), ALo) - FMaxEnd.begin());
    const auto it =
        std::lower_bound(FList.begin(), FList.end(), AHi,
                         [](const std::unique_ptr<TInterfereInfo>& e, double v) { return e->SSta <= v; });
    ALast = static_cast<size_t>(it - FList.begin());
}

int TInterfereInfoList::InSide(const std::string& AGenName, double ASta) const {
    // One tolerance of slack around the exact tests of the entries.
    const double t = DefaultTolerance();
    size_t first = 0, last = 0;
    Candidates(ASta - t, ASta + t, first, last);
    for (size_t i = first; i < last; ++i) {
        const TInterfereInfo& e = *FList[i];
        if (e.InSide(ASta) && e.GenName == AGenName)
            return static_cast<int>(i);
    }
    return -1;
}

bool TInterfereInfoList::InRange(const std::string& AGenName, double ASta1, double ASta2,
                                 std::vector<int>& Idx) const {
    Idx.clear();
    const double t = DefaultTolerance();
    size_t first = 0, last = 0;
    // The two stations may come in either order, but Candidates needs the lower one first.
    Candidates(std::min(ASta1, ASta2) - t, std::max(ASta1, ASta2) + t, first, last);
    for (size_t i = first; i < last; ++i) {
        const TInterfereInfo& e = *FList[i];
        if (e.InRange(ASta1, ASta2) && e.GenName == AGenName)
            Idx.push_back(static_cast<int>(i));
    }
    return !Idx.empty();
}

void TInterfereInfoList::SaveToStream(TStream& AStream) const {
    WriteValue(AStream, static_cast<int32_t>(Count()));
    for (const auto& e : FList)
        e->SaveToStream(AStream);
    WriteZeros(AStream, kReserve);
}

void TInterfereInfoList::LoadFromStream(TStream& AStream) {
    int32_t n = 0;
    ReadValue(AStream, n);
    // An entry takes at least 4 + 16 + 1024 bytes.
    if (n < 0 || n > BytesLeft(AStream) / (4 + 16 + kReserve))
        throw EReadError("干渉範囲の件数 " + std::to_string(n) + " が残りのバイト数に合いません");
    std::vector<std::unique_ptr<TInterfereInfo>> fresh;
    // The count has passed the test above, so the reservation stays in proportion to the stream:
    // 5000 bytes left allow 4 entries of at least 1044 bytes.
    fresh.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        auto e = std::make_unique<TInterfereInfo>();
        e->LoadFromStream(AStream);
        fresh.push_back(std::move(e));
    }
    SkipReserve(AStream);
    FList = std::move(fresh);
    FSorted = FIndexValid = false;
}

} // namespace kel
