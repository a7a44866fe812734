/*
 * Keeps a list of stations with their heights, flags and texts, together with check settings and
 * two indexes per width area, and stores them as a binary image. AddSta and ReverseSta finish with
 * an ascending sort, while Exchange and SetCount leave the order to the caller. The entries sit
 * directly in one vector, so a pointer from GetList may go stale when the list changes size, and
 * after a sort it may point at another station. Loading goes through a copy that replaces the
 * object once the whole image has been read.
 */
#include "engine/roaddata/OfkVData.h"

#include "core/base/DebugOutput.h"
#include "engine/roaddata/RoadDataNotice.h"
#include "engine/roaddata/internal/MasterFields.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

static_assert(std::endian::native == std::endian::little, "entry images are packed in host order");

namespace kel {

// The exact bits matter because PackEntry stores raw bytes. A NaN is unequal even to itself, so an
// unset height has to be tested with isnan, not with ==.
double OfkVNoHeight() {
    return std::bit_cast<double>(uint64_t(0xFFF8000000000000ull));
}

TOfkVSubData::TOfkVSubData() {
    GH[0] = GH[1] = OfkVNoHeight();
}

void TOfkVData::clear() {
    FList.clear();
    // In the index used by GetChkHeight the lowest part is the level, so even slots are level 0
    // (0.5) and odd slots level 1 (1.0).
    for (int k = 0; k < 8; ++k)
        FChkHeight[size_t(k)] = (k % 2 == 0) ? 0.5 : 1.0;
    FChkColor = {0x00FFFF, 0x0000FF};
    FBChkOPT1 = FBChkOPT2 = true;
    FKMColor = {0x0080FF, 0x008000};
    SetSKETA(3);
    FFKIdx.clear();
}

void TOfkVData::SetCount(int32_t n) {
    if (n < 0)
        n = 0;
    if (n != Count())
        FList.resize(size_t(n));
}

bool TOfkVData::AddSta(double NewSta) {
    if (FindSta(NewSta) >= 0)
        return false;
    FList.emplace_back();
    FList.back().Sta = NewSta;
    SortSta(false);
    return true;
}

// An index out of range is pulled to the nearest end, not refused: with 5 entries, 9 deletes the
// last and -1 the first.
void TOfkVData::DeleteSta(int Idx) {
    if (FList.empty())
        return;
    if (Idx < 0)
        Idx = 0;
    if (Idx >= Count())
        Idx = Count() - 1;
    FList.erase(FList.begin() + Idx);
}

// Stations up to 1e-8 apart count as the same, which makes AddSta refuse near duplicates too.
int32_t TOfkVData::FindSta(double aSta) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (std::fabs(FList[size_t(i)].Sta - aSta) <= 1e-8)
            return i;
    return -1;
}

// Compares addresses, not contents, so a copy of an entry gives -1.
int32_t TOfkVData::IndexOf(const TOfkVSubData* AData) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (&FList[size_t(i)] == AData)
            return i;
    return -1;
}

void TOfkVData::Exchange(int ix, int jx) {
    std::swap(FList[size_t(ix)], FList[size_t(jx)]);
}

// Entries with equal stations may change their relative order, as an exchange can carry one past
// the other.
void TOfkVData::SortSta(bool BRev) {
    for (int i = 0; i + 1 < Count(); ++i)
        for (int j = i + 1; j < Count(); ++j) {
            const double a = FList[size_t(j)].Sta, b = FList[size_t(i)].Sta;
            if (BRev ? a > b : a < b)
                Exchange(i, j);
        }
}

void TOfkVData::ReverseSta(double ssta, double esta) {
    for (auto& e : FList)
        e.Sta = ssta + esta - e.Sta;
    // Mirroring turns the order round: over 0 to 500, stations 100 and 120 become 400 and 380.
    SortSta(false);
}

void TOfkVData::ShiftSta(double OldSta, double NewSta) {
    for (auto& e : FList)
        e.Sta += NewSta - OldSta;
}

void TOfkVData::SetAreaCount(int32_t n) {
    if (n < 0)
        n = 0;
    FFKIdx.resize(size_t(n), {-1, -1});
}

int32_t TOfkVData::GetFKIdx(int lr, int AreaIdx) const {
    if (AreaIdx < 0 || AreaIdx >= AreaCount() || lr < 0 || lr > 1) {
        DebugWrite("TOfkVData.GetFKIdx: index out of range");
        return -1;
    }
    return FFKIdx[size_t(AreaIdx)][size_t(lr)];
}

void TOfkVData::SetFKIdx(int lr, int AreaIdx, int32_t Value) {
    if (AreaIdx < 0 || lr < 0 || lr > 1) {
        DebugWrite("TOfkVData.SetFKIdx: index out of range");
        return;
    }
    // Areas passed over while growing hold -1 on both sides: setting area 3 in a table of one
    // makes it four long, with areas 1 and 2 unset.
    if (AreaIdx >= AreaCount())
        SetAreaCount(AreaIdx + 1);
    FFKIdx[size_t(AreaIdx)][size_t(lr)] = Value;
}

namespace {
// The fixed part of an entry image: Sta, JH, DD1, FH, GH, DH, HFLG, XY, XY1, kmFlg.
constexpr size_t kEntryFixed = 144;

// Copying field by field keeps struct padding and the strings out of the image. The sizes add up
// to kEntryFixed, and UnpackEntry must keep the same order and sizes.
void PackEntry(const TOfkVSubData& e, uint8_t* b) {
    size_t at = 0;
    auto put = [&](const void* p, size_t n) {
        std::memcpy(b + at, p, n);
        at += n;
    };
    put(&e.Sta, 8);
    put(&e.JH, 8);
    put(e.DD1, 16);
    put(e.FH, 16);
    put(e.GH, 16);
    put(e.DH, 16);
    put(e.HFLG, 8);
    put(e.XY, 16);
    put(e.XY1, 32);
    put(e.kmFlg, 8);
}

void UnpackEntry(const uint8_t* b, TOfkVSubData& e) {
    size_t at = 0;
    auto get = [&](void* p, size_t n) {
        std::memcpy(p, b + at, n);
        at += n;
    };
    get(&e.Sta, 8);
    get(&e.JH, 8);
    get(e.DD1, 16);
    get(e.FH, 16);
    get(e.GH, 16);
    get(e.DH, 16);
    get(e.HFLG, 8);
    get(e.XY, 16);
    get(e.XY1, 32);
    get(e.kmFlg, 8);
}

void ReadEntry(TStream& B, TOfkVSubData& e) {
    uint8_t fixed[kEntryFixed];
    B.ReadBuffer(fixed, kEntryFixed);
    UnpackEntry(fixed, e);
    // An entry that ends after its fixed part is accepted and keeps empty texts.
    for (int j = 0; j < 2; ++j)
        if (!IsStreamEnd(B))
            e.Text[j] = roaddata::ReadAnsiText(B);
}

void WriteEntry(TStream& B, const TOfkVSubData& e) {
    uint8_t fixed[kEntryFixed];
    PackEntry(e, fixed);
    B.WriteBuffer(fixed, kEntryFixed);
    for (int j = 0; j < 2; ++j)
        roaddata::WriteAnsiText(B, e.Text[j]);
}
} // namespace

void TOfkVData::ReadImage(TStream& S) {
    FVisibled = ReadBoolean(S);
    for (auto& h : FChkHeight)
        ReadValue(S, h);
    for (auto& c : FChkColor)
        ReadValue(S, c);
    int32_t n = 0;
    ReadValue(S, n);
    // The count comes from the stream, so it is checked before it sizes the vector.
    roaddata::CheckCount(S, n, 4);
    std::vector<TOfkVSubData> list(static_cast<size_t>(n));
    for (auto& e : list)
        if (!IsStreamEnd(S))
            ReadBlock(S, [&e](TStream& B) { ReadEntry(B, e); });
    FList = std::move(list);
    // From here on the image may end before any of the fields; those not reached keep the value
    // the copy started with.
    if (!IsStreamEnd(S))
        FBChkOPT1 = ReadBoolean(S);
    if (!IsStreamEnd(S))
        FBChkOPT2 = ReadBoolean(S);
    if (!IsStreamEnd(S))
        ReadValue(S, FDefPit);
    if (!IsStreamEnd(S))
        ReadValue(S, FSKETA);
    if (!IsStreamEnd(S)) {
        int32_t a = 0;
        ReadValue(S, a);
        roaddata::CheckCount(S, a, 8);
        std::vector<std::array<int32_t, 2>> fk(static_cast<size_t>(a));
        for (auto& p : fk) {
            ReadValue(S, p[0]);
            ReadValue(S, p[1]);
        }
        FFKIdx = std::move(fk);
    }
}

void TOfkVData::LoadFromStream(TStream& S) {
    clear();
    // An empty stream is no error: the object stays cleared and no notice is shown.
    if (IsStreamEnd(S))
        return;
    // Read into a copy so that a damaged image leaves only the cleared list.
    TOfkVData fresh = *this;
    try {
        fresh.ReadImage(S);
        *this = std::move(fresh);
    } catch (const EKelError&) {
        DataNotice(TDataNoticeKind::Warning,
                   "データ[TOfkVData]の読み込みでエラーが発生したのでデータを初期化しました");
        clear();
    }
}

void TOfkVData::SaveToStream(TStream& S) const {
    // The order must match ReadImage. FKMColor is not written, so after a load it has the colours
    // set by clear.
    WriteBoolean(S, FVisibled);
    for (double h : FChkHeight)
        WriteValue(S, h);
    for (int32_t c : FChkColor)
        WriteValue(S, c);
    WriteValue(S, Count());
    for (const auto& e : FList)
        WriteBlock(S, [&e](TStream& B) { WriteEntry(B, e); });
    WriteBoolean(S, FBChkOPT1);
    WriteBoolean(S, FBChkOPT2);
    WriteValue(S, FDefPit);
    WriteValue(S, FSKETA);
    WriteValue(S, AreaCount());
    for (const auto& p : FFKIdx) {
        WriteValue(S, p[0]);
        WriteValue(S, p[1]);
    }
}

} // namespace kel
