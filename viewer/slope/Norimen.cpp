/*
 * Holds the slope definition of a route: the heads by station, the section ranges without slopes
 * and a master table whose blocks the heads refer to by index. Files, Assign and the change test
 * of NeedSaveToFile all go through the byte form of LoadFromStream and SaveToStream. Loading
 * builds a separate object and swaps it in, while saving first drops unused master blocks and
 * renumbers the indices. Find relies on ascending stations, so a change of stations has to be
 * followed by SortSta. For the boundary search, BeginSearchKiriMori lends the pointers that
 * SearchKiriMori uses and EndSearchKiriMori drops them.
 */
#include "viewer/slope/Norimen.h"

#include "core/base/DebugOutput.h"
#include "core/base/Precision.h"
#include "core/base/Stream.h"
#include "core/deflate/ZLibStream.h"
#include "core/values/StaRange.h"
#include "engine/section/Genkyou.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"
#include "platform/win/SafeFile.h"
#include "viewer/slope/PlanBoundary.h"
#include "viewer/slope/RunDeflate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string_view>

namespace kel {

namespace {

// The largest unpacked .ANR taken.
constexpr std::int64_t kMaxAnrSize = std::int64_t{1} << 30;
// Divides the bytes left to bound the head count before heads are allocated, so a damaged count is
// refused instead of requesting memory for it.
constexpr std::int64_t kHeadRecordSize = 140;

bool StaEq(double a, double b) {
    return GetInternalPrec().PrecSta().Equal(a, b);
}

// The tolerance is relative to the smaller magnitude but at least 1e-12: for values near 2000 it
// is 2e-9, for values near 0 it stays 1e-12.
bool SameRel(double a, double b) {
    const double tol = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    return std::fabs(a - b) <= tol;
}

double StaTol() {
    return DefaultTolerance();
}

// Values beyond 16 bits stop at the limit instead of wrapping: 40000 becomes 32767.
std::int16_t Sat16(std::int32_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767));
}

// Folds only the letters A to Z; other bytes, such as those of Japanese names, must match exactly.
bool SameTextNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// --- section ranges ---

void TkukanData::Setnn(std::int32_t n) {
    // Names and stations are parallel arrays: index i means the same range in both, so they are
    // resized together, as Add and Delete also do. New entries run from 0 to 0.
    n = std::max(n, 0);
    Fname.resize(static_cast<std::size_t>(n));
    Fsta.resize(static_cast<std::size_t>(n), {0.0, 0.0});
}

void TkukanData::Assign(const TkukanData& Source) {
    Fname = Source.Fname;
    Fsta = Source.Fsta;
}

std::string TkukanData::Getname(int i) const {
    return FromAnsi(Fname[static_cast<std::size_t>(i)]);
}

void TkukanData::Setname(int i, const std::string& Utf8) {
    Fname[static_cast<std::size_t>(i)] = ToAnsi(Utf8);
}

int TkukanData::IndexOf(const std::string& Utf8) const {
    for (int i = 0; i < nn(); ++i)
        if (SameTextNoCase(Getname(i), Utf8))
            return i;
    return -1;
}

void TkukanData::Delete(int i) {
    if (i < 0 || i >= nn())
        return;
    Fname.erase(Fname.begin() + i);
    Fsta.erase(Fsta.begin() + i);
}

int TkukanData::Add(const std::string& Utf8, double Sta1, double Sta2) {
    Fname.push_back(ToAnsi(Utf8));
    Fsta.push_back({Sta1, Sta2});
    return nn() - 1;
}

// Selection sort by start station, descending with bRiv. A name is swapped along with its range,
// so the pair stays together.
void TkukanData::Sort(bool bRiv) {
    const int n = nn();
    for (int i = 0; i + 1 < n; ++i) {
        int best = i;
        for (int j = i + 1; j < n; ++j) {
            const double a = Fsta[static_cast<std::size_t>(j)][0],
                         b = Fsta[static_cast<std::size_t>(best)][0];
            if (bRiv ? a > b : a < b)
                best = j;
        }
        if (best != i) {
            std::swap(Fsta[static_cast<std::size_t>(i)], Fsta[static_cast<std::size_t>(best)]);
            std::swap(Fname[static_cast<std::size_t>(i)], Fname[static_cast<std::size_t>(best)]);
        }
    }
}

// Without IsInclude a range is widened by e/2 at both ends, so its ends are hits. With IsInclude
// it is narrowed by e/2, so its ends are not, except where two ranges touch.
bool TkukanData::IsHitSta(double a, bool IsInclude) const {
    const double e = StaTol();
    for (const auto& r : Fsta) {
        const double s = r[0], t = r[1];
        if (IsInclude ? (s + e / 2 < a && a < t - e / 2) : (s - e / 2 < a && a < t + e / 2))
            return true;
    }
    if (!IsInclude)
        return false;
    // A point that ends one range and starts another counts as inside: with 0-100 and 100-200,
    // station 100 is a hit, while 0 and 200 are not. Ranges shorter than e are left out, since
    // their one point would be both start and end.
    bool atStart = false, atEnd = false;
    for (const auto& r : Fsta) {
        if (std::fabs(r[1] - r[0]) < e)
            continue;
        atStart = atStart || std::fabs(a - r[0]) <= e / 2;
        atEnd = atEnd || std::fabs(a - r[1]) <= e / 2;
        if (atStart && atEnd)
            return true;
    }
    return false;
}

bool TkukanData::IsHitRange(double ASsta, double AEsta, bool IsInclude) const {
    if (!IsHitSta(ASsta, IsInclude) || !IsHitSta(AEsta, IsInclude))
        return false;
    if (IsInclude)
        return true;
    const double e = StaTol();
    auto onStart = [&](double a) {
        for (const auto& r : Fsta)
            if (std::fabs(r[1] - r[0]) >= e && std::fabs(a - r[0]) <= e / 2)
                return true;
        return false;
    };
    auto onEnd = [&](double a) {
        for (const auto& r : Fsta)
            if (std::fabs(r[1] - r[0]) >= e && std::fabs(a - r[1]) <= e / 2)
                return true;
        return false;
    };
    const bool sOn = onStart(ASsta) || onEnd(ASsta), eOn = onStart(AEsta) || onEnd(AEsta);
    if (!sOn || !eOn)
        return true;
    // Both stations lie on range edges, so the hits alone do not tell a range from the gap between
    // two. With 0-100 and 200-300, the span 0 to 100 passes, but 100 to 200 fails because 100 is
    // no start.
    return onStart(ASsta) && onEnd(AEsta);
}

// Mirrors x to ssta + esta - x, which also exchanges start and end: between 0 and 100, the range
// 20-30 becomes 70-80. The arrays are reversed as well, so ranges in ascending order stay
// ascending.
void TkukanData::ReverseSta(double ssta, double esta) {
    std::reverse(Fname.begin(), Fname.end());
    std::reverse(Fsta.begin(), Fsta.end());
    const double m2 = ssta + esta;
    for (auto& r : Fsta) {
        const double s = r[0];
        r[0] = m2 - r[1];
        r[1] = m2 - s;
    }
}

void TkukanData::ShiftSta(double OldSta, double NewSta) {
    for (auto& r : Fsta) {
        r[0] += NewSta - OldSta;
        r[1] += NewSta - OldSta;
    }
}

// An ended stream leaves the object as it was; a failed read empties it and passes the exception
// on. The values go into local vectors first, so names and stations are replaced together.
void TkukanData::LoadFromStream(TStream& S) {
    if (IsStreamEnd(S))
        return;
    try {
        std::int32_t n = 0;
        ReadValue(S, n);
        // A range takes at least its name's count and two stations.
        if (n < 0 || n > BytesLeft(S) / 20)
            throw EReadError("TkukanData: range count " + std::to_string(n) + " beyond the data");
        std::vector<AnsiString> names(static_cast<std::size_t>(n));
        std::vector<std::array<double, 2>> sta(static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < names.size(); ++i) {
            ReadString(S, names[i]);
            ReadValue(S, sta[i][0]);
            ReadValue(S, sta[i][1]);
            // A NaN compares false with everything, which would upset the sort and the hit tests,
            // so such data is refused here.
            if (!std::isfinite(sta[i][0]) || !std::isfinite(sta[i][1]))
                throw EReadError("TkukanData: station not finite");
        }
        Fname = std::move(names);
        Fsta = std::move(sta);
    } catch (...) {
        clear();
        throw;
    }
}

void TkukanData::SaveToStream(TStream& S) const {
    WriteValue(S, nn());
    for (std::size_t i = 0; i < Fsta.size(); ++i) {
        WriteString(S, Fname[i]);
        WriteValue(S, Fsta[i][0]);
        WriteValue(S, Fsta[i][1]);
    }
}

void TkukanDataLR::clear() {
    FData[0].clear();
    FData[1].clear();
    FSingle = false;
    FIsStaInclude = true;
}

void TkukanDataLR::Assign(const TkukanDataLR& Source) {
    FData[0].Assign(Source.FData[0]);
    FData[1].Assign(Source.FData[1]);
    FIsStaInclude = Source.FIsStaInclude;
}

// Running the route backwards exchanges its two sides, so the lists are swapped after each has
// been mirrored.
void TkukanDataLR::ReverseSta(double ssta, double esta) {
    FData[0].ReverseSta(ssta, esta);
    FData[1].ReverseSta(ssta, esta);
    std::swap(FData[0], FData[1]);
}

void TkukanDataLR::ShiftSta(double OldSta, double NewSta) {
    FData[0].ShiftSta(OldSta, NewSta);
    FData[1].ShiftSta(OldSta, NewSta);
}

// The two flags at the end are optional: clear() has set their defaults, which stay when the
// stream ends early. The value for FSingle has to be read to reach the flag behind it, but it is
// dropped afterwards.
void TkukanDataLR::LoadFromStream(TStream& S) {
    clear();
    ReadString(S);
    for (TkukanData& d : FData)
        ReadBlock(S, [&d](TStream& B) { d.LoadFromStream(B); });
    if (!IsStreamEnd(S))
        FSingle = ReadBoolean(S);
    if (!IsStreamEnd(S))
        FIsStaInclude = ReadBoolean(S);
    FSingle = false;
}

void TkukanDataLR::SaveToStream(TStream& S) const {
    WriteString(S, "TkukanDataLR");
    for (const TkukanData& d : FData)
        WriteBlock(S, [&d](TStream& B) { d.SaveToStream(B); });
    WriteBoolean(S, FSingle);
    WriteBoolean(S, FIsStaInclude);
}

// --- the slope definition ---

TNorimen::TNorimen()
    : FkukanData(std::make_unique<TkukanData>()), FkukanDataLR(std::make_unique<TkukanDataLR>()),
      FNoriMst(std::make_unique<TNoriMst>()) {
    FNoriMst->Clear();
}

TNorimen::~TNorimen() = default;

// The last file name, the list of failed files and the search pointers are not exchanged, so they
// stay with this object when LoadFromStream swaps in what it has read.
void TNorimen::Swap(TNorimen& o) noexcept {
    std::swap(FNoriVer, o.FNoriVer);
    std::swap(Fnorihead, o.Fnorihead);
    std::swap(FkukanData, o.FkukanData);
    std::swap(FkukanDataLR, o.FkukanDataLR);
    std::swap(FNoriMst, o.FNoriMst);
    std::swap(KiriNo, o.KiriNo);
    std::swap(MoriNo, o.MoriNo);
    std::swap(JsfIdx, o.JsfIdx);
    std::swap(ofkIdx, o.ofkIdx);
    std::swap(DefPataType, o.DefPataType);
    std::swap(YoyPataType, o.YoyPataType);
    std::swap(FFormBytes, o.FFormBytes);
}

// Copies through the byte form, so the copy holds what SaveToStream writes. Saving prunes and
// renumbers the master table of Source too, so master indices read from Source earlier must be
// read again.
void TNorimen::Assign(const TNorimen& Source) {
    if (this == &Source)
        return;
    TMemoryStream m;
    const_cast<TNorimen&>(Source).SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

// The common range list, the version and the index and type members are left alone; LoadFromFile
// resets those itself.
void TNorimen::clear() {
    Fnorihead.clear();
    FkukanDataLR->clear();
    FNoriMst->LoadFromFile();
}

// Existing heads keep their data; only the empty slots made by growing get a new head, so no entry
// is left null.
void TNorimen::SetCount(std::int32_t n) {
    n = std::max(n, 0);
    Fnorihead.resize(static_cast<std::size_t>(n));
    for (auto& h : Fnorihead)
        if (!h)
            h = std::make_unique<TNoriHead>();
}

TNoriHead& TNorimen::AddNoriHead() {
    auto h = std::make_unique<TNoriHead>();
    h->Recalculation();
    h->SetPata(0, DefPataType);
    h->SetPata(1, DefPataType);
    Fnorihead.push_back(std::move(h));
    return *Fnorihead.back();
}

// Appends a head and rotates it into place, so the others keep their order. Index is limited to
// the places that exist after the append: with three heads, an Index of 9 puts the new one last,
// at 3.
TNoriHead& TNorimen::Insert(int Index) {
    AddNoriHead();
    Index = std::clamp(Index, 0, Count() - 1);
    std::rotate(Fnorihead.begin() + Index, Fnorihead.end() - 1, Fnorihead.end());
    return *Fnorihead[static_cast<std::size_t>(Index)];
}

int TNorimen::InsertSta(double Sta) {
    int i = 0;
    if (!Find(Sta, i))
        Insert(i);
    return i;
}

void TNorimen::Delete(int Index) {
    if (Count() <= 0 || Index < 0 || Index >= Count())
        return;
    Fnorihead.erase(Fnorihead.begin() + Index);
}

void TNorimen::ExChange(int i, int j) {
    std::swap(Fnorihead[static_cast<std::size_t>(i)], Fnorihead[static_cast<std::size_t>(j)]);
}

// Needs ascending stations. On failure Index is the place that keeps the order, which is Count()
// when Sta lies after all heads. Equality within tolerance is tested before the larger-than test,
// so a head just above Sta still counts as found.
bool TNorimen::Find(double Sta, int& Index) const {
    for (int i = 0; i < Count(); ++i) {
        const double s = GetNoriHead(i).sta();
        if (StaEq(s, Sta)) {
            Index = i;
            return true;
        }
        if (s > Sta) {
            Index = i;
            return false;
        }
    }
    Index = Count();
    return false;
}

int TNorimen::Find(double Sta) const {
    int i = -1;
    return Find(Sta, i) ? i : -1;
}

int TNorimen::Search(const TNoriHead* Head) const {
    if (!Head)
        return -1;
    for (int i = 0; i < Count(); ++i)
        if (Fnorihead[static_cast<std::size_t>(i)].get() == Head)
            return i;
    return -1;
}

// Only the owning pointers are swapped, so the addresses of heads stay valid. bFlg selects
// ascending order, and the result tells whether something moved.
bool TNorimen::SortSta(bool bFlg) {
    const int n = Count();
    if (n < 2)
        return false;
    bool changed = false;
    for (int i = 0; i + 1 < n; ++i) {
        int best = i;
        for (int j = i + 1; j < n; ++j) {
            const double a = GetNoriHead(j).sta(), b = GetNoriHead(best).sta();
            if (bFlg ? a < b : a > b)
                best = j;
        }
        if (best != i) {
            ExChange(i, best);
            changed = true;
        }
    }
    return changed;
}

bool TNorimen::UniqSta() {
    const int before = Count();
    // Compares neighbours only, so equal stations must already be adjacent. The first of a group
    // stays, and i does not advance after a deletion because the next head has moved up to i + 1.
    for (int i = 0; i + 1 < Count();) {
        if (StaEq(GetNoriHead(i).sta(), GetNoriHead(i + 1).sta()))
            Delete(i + 1);
        else
            ++i;
    }
    if (Count() != before)
        DebugOutput("[" + FLastName + "]TNorimen:重複測点を整理をしました(" + std::to_string(before) + "->" +
                    std::to_string(Count()) + ")");
    return Count() != before;
}

bool TNorimen::PurgeData() {
    const int before = Count();
    for (int i = Count() - 1; i >= 0; --i)
        if (!GetNoriHead(i).ValidStaType())
            Delete(i);
    if (Count() != before)
        DebugOutput("[" + FLastName + "]TNorimen:未使用データを整理をしました(" + std::to_string(before) +
                    "->" + std::to_string(Count()) + ")");
    return Count() != before;
}

// Drops a head that lies 0.00001 after its predecessor, as with 100 and 100.00001, and keeps the
// predecessor. Going backwards leaves the indices of the pairs still to be tested unchanged.
void TNorimen::PurgeJLXMLDBL() {
    for (int i = Count() - 1; i >= 1; --i)
        if (SameRel(GetNoriHead(i - 1).sta() + 0.00001, GetNoriHead(i).sta()))
            Delete(i);
}

bool TNorimen::Optimization(bool bDelData) {
    bool changed = bDelData && PurgeData();
    // The sort stands left of the ||, so it runs even when the purge has already set changed.
    changed = SortSta(true) || changed;
    return changed;
}

// The first list value within eps wins. The search stops there, since the head now has a new
// station and could otherwise be drawn on to a further value.
void TNorimen::FixNearSta(const std::vector<double>& aFixList, double eps) {
    for (auto& h : Fnorihead)
        for (double v : aFixList)
            if (std::fabs(v - h->sta()) <= eps) {
                h->Setsta(v);
                break;
            }
}

// Only positive types are switched to -1. The tolerance of 1e-6 applies to the upper limit alone.
void TNorimen::aowGenCheck(const double (&chksta)[2]) {
    for (auto& h : Fnorihead)
        if ((h->sta() < chksta[0] || h->sta() > chksta[1] + 1e-6) && h->staType() > 0)
            h->SetstaType(-1);
}

// The head stays in the list, because its other side may still have a slope; only the side that is
// hit gets emptied. Pattern 2 is neither 0 nor 1, so GetDefYoyuu gives 0 for it.
void TNorimen::DelNoriAll() {
    for (auto& h : Fnorihead) {
        if (!h->ValidStaType())
            continue;
        for (int lr = 0; lr < 2; ++lr) {
            if (!FkukanDataLR->IsHitSta(lr, h->sta()))
                continue;
            h->SetPata(lr, 2);
            h->Setdansuu(lr, 0);
            h->Setkouten(lr, 0);
            h->Setdata2(lr, {});
        }
    }
}

void TNorimen::ReverseSta(double ssta, double esta) {
    std::reverse(Fnorihead.begin(), Fnorihead.end());
    for (auto& h : Fnorihead)
        h->ReverseSta(ssta, esta);
    FkukanData->ReverseSta(ssta, esta);
    FkukanDataLR->ReverseSta(ssta, esta);
}

void TNorimen::ShiftSta(double OldSta, double NewSta) {
    for (auto& h : Fnorihead)
        h->ShiftSta(OldSta, NewSta);
    FkukanData->ShiftSta(OldSta, NewSta);
    FkukanDataLR->ShiftSta(OldSta, NewSta);
}

// The margin comes from the master block of the side's pattern, 0 or 1; other patterns have none.
// An index beyond the table falls back to block 0.
double TNorimen::GetDefYoyuu(int Index, int lr) const {
    const TNoriHead& h = GetNoriHead(Index);
    const int k = h.GetPata(lr);
    if (k != 0 && k != 1)
        return 0;
    int i = h.GetMstIdx(lr, k);
    if (i >= FNoriMst->GetBlockNN(k))
        i = 0;
    const TNoriMstDataHead* b = FNoriMst->GetBlock(k, i);
    return b ? b->yoyuu : 0;
}

std::unique_ptr<TMakePolyline> TNorimen::MakeNoriLine(int Index, int lr) const {
    return GetNoriHead(Index).MakeNoriLine(lr);
}

std::unique_ptr<TNoriPolyline> TNorimen::MakeNoriLine_mode(int Index, int lr) const {
    return GetNoriHead(Index).MakeNoriLine_mode(lr);
}

// Splits the slope length of each side over the soil layers. For pattern 0, the parts of the line
// inside the area polygons of layers 20 to 1 are summed and layer 0 gets the rest: a length of 12
// with 3 and 4 in other layers leaves 5. Another pattern puts the whole length in the fill entry
// of layer 0.
void TNorimen::NORINAGA_KEI(int Index) {
    TNoriHead& h = GetNoriHead(Index);
    TDryouData& d = h.DryouData();
    for (int lr = 0; lr < 2; ++lr) {
        auto line = h.MakeNoriLine_mode(lr);
        line->NoriPoly_check1();
        if (h.GetPata(lr) != 0) {
            d.KMLen[1][0][lr] = line->CalcLen_Nori();
            continue;
        }
        double sum = 0;
        TMakePolyline poly;
        for (int l = kDryouLayers - 1; l >= 1; --l) {
            double len = 0;
            for (const std::span<const TPointX> p : d.KMLIST(0, l)) {
                poly.Points().assign(p.begin(), p.end());
                len += line->KiriLen_KEI(poly);
            }
            d.KMLen[0][l][lr] = len;
            sum += len;
        }
        d.KMLen[0][0][lr] = line->CalcLen_Nori() - sum;
    }
}

// Marks the blocks already present with inter 1 and adds, with inter 0, the blocks of a newly
// constructed table for which FindBlock has no match. The result tells whether one was added.
bool TNorimen::AddGlobalNoriMst() {
    for (int k = 0; k < 2; ++k)
        for (auto& b : FNoriMst->GetHead(k))
            b.inter = 1;
    TNoriMst global;
    bool added = false;
    for (int k = 0; k < 2; ++k)
        for (const auto& b : global.GetHead(k))
            if (FNoriMst->FindBlock(k, b) < 0) {
                const int i = FNoriMst->AddBlock(k, b);
                FNoriMst->GetHead(k)[static_cast<std::size_t>(i)].inter = 0;
                added = true;
            }
    return added;
}

std::string TNorimen::AnrName(const std::string& FileName) {
    return win::ChangeFileExt(FileName, ".ANR");
}

bool TNorimen::FileExists(const std::string& FileName) {
    return win::FileExists(AnrName(FileName));
}

// Reads into t and swaps at the end, so a stream that fails midway leaves this object unchanged.
// The later parts are optional: once the stream has ended, that test and the ones after it fill
// the remaining members with defaults.
void TNorimen::LoadFromStream(TStream& S) {
    TNorimen t;
    char ver[20];
    std::memset(ver, 0, sizeof ver);
    const std::int64_t start = S.Position();
    if (BytesLeft(S) >= 20)
        S.ReadBuffer(ver, sizeof ver);
    t.FNoriVer.assign(ver, strnlen(ver, sizeof ver));
    // Data without a known version starts directly with the head count, so the bytes read are
    // given back. The empty version compares lowest in LoadFromFile and leads to MergeGenkyou
    // there.
    if (!IsNoriVersion(t.FNoriVer)) {
        t.FNoriVer.clear();
        S.SetPosition(start);
    }
    std::int32_t n = 0;
    ReadValue(S, n);
    ReadSkip(S, 4);
    if (n < 0 || n > BytesLeft(S) / kHeadRecordSize)
        throw EReadError("TNorimen: head count " + std::to_string(n) + " beyond the data");
    t.SetCount(n);
    for (auto& h : t.Fnorihead)
        h->LoadFromStream(S, t.FNoriVer);
    t.FkukanData->LoadFromStream(S);
    for (auto& h : t.Fnorihead)
        h->DryouData().LoadFromStream(S);
    if (IsStreamEnd(S)) {
        t.KiriNo = t.MoriNo = -1;
    } else {
        ReadValue(S, t.KiriNo);
        ReadValue(S, t.MoriNo);
    }
    if (IsStreamEnd(S)) {
        t.FNoriMst->LoadFromFile();
        // The stream brought no table for the indices to refer to, so they are taken from mstPata,
        // limited to the 16 bits an index has.
        for (auto& h : t.Fnorihead)
            for (int lr = 0; lr < 2; ++lr)
                for (int k = 0; k < 2; ++k)
                    h->SetMstIdx(lr, k, Sat16(h->GetmstPata(lr, k)));
    } else {
        t.FNoriMst->LoadFromStream(S);
        t.AddGlobalNoriMst();
    }
    if (IsStreamEnd(S)) {
        // Data with only a common range list applies it to both sides. The common list is then
        // emptied, so the ranges are held in one place.
        t.FkukanDataLR->GetData(0).Assign(*t.FkukanData);
        t.FkukanDataLR->GetData(1).Assign(*t.FkukanData);
        t.FkukanData->clear();
    } else {
        ReadBlock(S, [&t](TStream& B) { t.FkukanDataLR->LoadFromStream(B); });
    }
    auto opt = [&S](std::int32_t& v, std::int32_t def) {
        if (IsStreamEnd(S))
            v = def;
        else
            ReadValue(S, v);
    };
    opt(t.JsfIdx, -1);
    opt(t.ofkIdx, -1);
    opt(t.DefPataType, 0);
    opt(t.YoyPataType, 0);
    t.FFormBytes = S.Position() - start;
    Swap(t);
}

// Drops master blocks used neither by a head with a valid type nor by KiriNo or MoriNo, and
// renumbers the rest. An entry of table starts at -1 and is set to its own index for a block in
// use; after the deletions it holds the new index. With blocks 0, 1 and 2 and block 1 unused,
// block 2 becomes 1.
void TNorimen::PurgeNoriMst() {
    std::vector<int> table[2];
    for (int k = 0; k < 2; ++k)
        table[k].assign(static_cast<std::size_t>(FNoriMst->GetBlockNN(k)), -1);
    auto inList = [&](int k, int i) { return i >= 0 && i < static_cast<int>(table[k].size()); };
    if (inList(0, KiriNo))
        table[0][static_cast<std::size_t>(KiriNo)] = KiriNo;
    if (inList(1, MoriNo))
        table[1][static_cast<std::size_t>(MoriNo)] = MoriNo;
    for (auto& h : Fnorihead) {
        if (!h->ValidStaType())
            continue;
        for (int lr = 0; lr < 2; ++lr)
            for (int k = 0; k < 2; ++k) {
                const int i = h->GetMstIdx(lr, k);
                // An index outside the table is cleared, so the renumbering at the end can look up
                // every index from 0 on without another range test.
                if (i < 0 || i >= static_cast<int>(table[k].size()))
                    h->SetMstIdx(lr, k, -1);
                else
                    table[k][static_cast<std::size_t>(i)] = i;
            }
    }
    // From the last block down, so the numbers of blocks still to be tested are not shifted. Each
    // deletion lowers the entries from b on by one; the loop has passed them already, so they are
    // not mistaken for unused ones.
    for (int k = 0; k < 2; ++k)
        for (int b = static_cast<int>(table[k].size()) - 1; b >= 0; --b) {
            if (table[k][static_cast<std::size_t>(b)] != -1)
                continue;
            FNoriMst->DeleteBlock(k, b);
            for (std::size_t j = static_cast<std::size_t>(b); j < table[k].size(); ++j)
                --table[k][j];
        }
    if (inList(0, KiriNo))
        KiriNo = table[0][static_cast<std::size_t>(KiriNo)];
    if (inList(1, MoriNo))
        MoriNo = table[1][static_cast<std::size_t>(MoriNo)];
    for (auto& h : Fnorihead) {
        if (!h->ValidStaType())
            continue;
        for (int lr = 0; lr < 2; ++lr)
            for (int k = 0; k < 2; ++k) {
                const int i = h->GetMstIdx(lr, k);
                if (i >= 0)
                    h->SetMstIdx(lr, k, static_cast<std::int16_t>(table[k][static_cast<std::size_t>(i)]));
            }
    }
}

// Stores for each index in use the position of the matching block in a newly constructed table, or
// -1 when there is none. LoadFromStream falls back on this value for streams without a table. The
// map keeps each lookup, since many heads can share a block.
void TNorimen::UpdateMstPata() {
    TNoriMst global;
    std::map<std::pair<int, int>, int> found;
    for (auto& h : Fnorihead) {
        if (!h->ValidStaType())
            continue;
        for (int lr = 0; lr < 2; ++lr)
            for (int k = 0; k < 2; ++k) {
                const int i = h->GetMstIdx(lr, k);
                if (i < 0)
                    continue;
                auto it = found.find({k, i});
                if (it == found.end()) {
                    const TNoriMstDataHead* b = FNoriMst->GetBlock(k, i);
                    it = found.emplace(std::make_pair(k, i), b ? global.FindBlock(k, *b) : -1).first;
                }
                h->SetmstPata(lr, k, it->second);
            }
    }
}

// Changes the object while writing: master indices are renumbered and the version becomes the
// current one. The order of the writes is the order in which LoadFromStream reads, so both must be
// changed together; a further value belongs at the end, where a test for the stream's end can
// supply a default.
void TNorimen::SaveToStream(TStream& S) {
    if (Count() != 0) {
        PurgeNoriMst();
        UpdateMstPata();
    } else {
        FNoriMst->Clear();
    }
    FNoriVer = kNoriVer1000;
    // Into memory: room for about the form the last read or write gave, so
    // that tens of megabytes are not moved again and again as they grow.
    const std::int64_t start = S.Position();
    // Reserves only when writing at the end of a memory stream. One sixteenth is added for growth,
    // so a last form of 16 MB reserves 17 MB.
    if (auto* m = dynamic_cast<TMemoryStream*>(&S); m && FFormBytes > 0 && start == m->Size())
        m->Reserve(start + FFormBytes + FFormBytes / 16);
    char ver[20] = {};
    // At most 19 bytes are copied, so the field keeps a closing zero.
    std::memcpy(ver, FNoriVer.data(), std::min(FNoriVer.size(), sizeof ver - 1));
    S.WriteBuffer(ver, sizeof ver);
    WriteValue(S, Count());
    WriteValue(S, std::int32_t{0});
    for (const auto& h : Fnorihead)
        h->SaveToStream(S);
    FkukanData->SaveToStream(S);
    for (const auto& h : Fnorihead)
        h->DryouData().SaveToStream(S);
    WriteValue(S, KiriNo);
    WriteValue(S, MoriNo);
    FNoriMst->SaveToStream(S);
    WriteBlock(S, [this](TStream& B) { FkukanDataLR->SaveToStream(B); });
    WriteValue(S, JsfIdx);
    WriteValue(S, ofkIdx);
    WriteValue(S, DefPataType);
    WriteValue(S, YoyPataType);
    FFormBytes = S.Position() - start;
}

// Takes station and type of each head from the section data by index, which needs equal counts.
// Section data that cannot be loaded counts as empty and so ends in the mismatch branch unless
// there are no heads. The master table is loaded from its file in either case.
void TNorimen::MergeGenkyou(const std::string& FileName, std::string* Message) {
    TGenkyou gen;
    if (!gen.LoadFromFile(FileName, false))
        gen.SetCount(0);
    if (gen.Count() != Count()) {
        DebugOutput(std::string(kNoriGenCountMismatch) + "\r法面データの個数を調整");
        if (Message)
            *Message = kNoriGenCountMismatch;
    } else {
        for (int i = 0; i < Count(); ++i) {
            GetNoriHead(i).Setsta(gen[i].sta());
            GetNoriHead(i).SetstaType(gen[i].statype());
        }
    }
    FNoriMst->LoadFromFile();
}

bool TNorimen::LoadFromFile(const std::string& FileName, std::string* Message) {
    if (Message)
        Message->clear();
    clear();
    FNoriVer.clear();
    KiriNo = MoriNo = JsfIdx = ofkIdx = -1;
    DefPataType = YoyPataType = 0;
    FkukanData->clear();
    const std::string anr = AnrName(FileName);
    // An absent file is not remembered as failed: the object is simply empty, and a later save may
    // create the file.
    if (!win::FileExists(anr))
        return false;
    FLastName = win::ChangeFileExt(win::ExtractFileName(FileName), "");
    try {
        TMemoryStream m;
        m.LoadFromFile(anr);
        UnpackZLib(m, kMaxAnrSize);
        LoadFromStream(m);
    } catch (const std::exception&) {
        clear();
        FNoriVer.clear();
        FkukanData->clear();
        // Remembered so that SaveToFile does not overwrite a file whose content could not be read.
        // A later successful load takes the name off the list.
        if (std::find(FFailedFiles.begin(), FFailedFiles.end(), anr) == FFailedFiles.end())
            FFailedFiles.push_back(anr);
        return false;
    }
    FFailedFiles.erase(std::remove(FFailedFiles.begin(), FFailedFiles.end(), anr), FFailedFiles.end());
    if (FNoriVer.compare(0, 16, std::string(kNoriVer1000), 0, 16) < 0)
        MergeGenkyou(FileName, Message);
    SortSta(true);
    return true;
}

// Refuses a file that failed to load for as long as it exists. The whole form is built in memory
// before the file is touched, so an error up to that point leaves the old file as it was.
bool TNorimen::SaveToFile(const std::string& FileName, bool BComp) {
    const std::string anr = AnrName(FileName);
    if (std::find(FFailedFiles.begin(), FFailedFiles.end(), anr) != FFailedFiles.end() &&
        win::FileExists(anr))
        return false;
    try {
        SortSta(true);
        TMemoryStream m;
        SaveToStream(m);
        if (BComp)
            PackStream(m);
        const auto& b = m.Bytes();
        win::SaveFileSafely(anr, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TNorimen::PackStream(TMemoryStream& S) {
    PackRuns(S);
}

// Compares the bytes a save would give now with those of the file's content after loading and
// saving it again, so packing does not count as a difference. A file that is absent or cannot be
// read is compared as an empty definition; if the comparison itself fails, the answer is to save.
bool TNorimen::NeedSaveToFile(const std::string& FileName) {
    try {
        TMemoryStream a, b;
        SaveToStream(a);
        TNorimen other;
        other.LoadFromFile(FileName);
        other.SaveToStream(b);
        return a.Bytes() != b.Bytes();
    } catch (const std::exception&) {
        return true;
    }
}

// Makes both lists hold the same stations. The first pass gives a section without a head a new
// head of type -1, the second gives a head without a section a new section, and the types are
// copied from heads to sections. The result reports changes of order or count, not copied types.
bool SyncGenkyouNori(TGenkyou& Gen, TNorimen& Nori) {
    bool changed = Gen.SortSta(true);
    changed = Nori.SortSta(true) || changed;
    changed = Nori.UniqSta() || changed;
    for (int g = 0; g < Gen.Count(); ++g) {
        TGenKyou_Data& sec = Gen[g];
        int i = 0;
        if (Nori.Find(sec.sta(), i)) {
            sec.Setstatype(Nori[i].staType());
            continue;
        }
        // Find has left in i the place that keeps the heads sorted, which the next Find needs.
        TNoriHead& h = Nori.Insert(i);
        h.Setsta(sec.sta());
        h.SetstaType(-1);
        for (int lr = 0; lr < 2; ++lr) {
            h.SetmstPata(lr, 0, Nori.KiriNo);
            h.SetmstPata(lr, 1, Nori.MoriNo);
        }
        changed = true;
    }
    for (int i = 0; i < Nori.Count(); ++i) {
        const TNoriHead& h = Nori[i];
        std::int32_t g = 0;
        if (Gen.Find(h.sta(), g)) {
            Gen[g].Setstatype(h.staType());
            continue;
        }
        TGenKyou_Data& sec = Gen.Insert(g);
        sec.Setsta(h.sta());
        sec.Setstatype(h.staType());
        changed = true;
    }
    changed = Gen.SortSta(true) || changed;
    changed = Nori.SortSta(true) || changed;
    return changed;
}

// The ranges are added on both sides to those Nori already has, and DelNoriAll then empties the
// sides of heads that they hit. This also runs without Ranges, for the ranges copied from Nori. A
// null Nori gives null.
std::unique_ptr<TNorimen> CopyNorimenWithRanges(const TNorimen* Nori, const TStaRange* Ranges) {
    if (!Nori)
        return nullptr;
    auto copy = std::make_unique<TNorimen>();
    copy->Assign(*Nori);
    if (Ranges && Ranges->Count() > 0)
        for (int lr = 0; lr < 2; ++lr) {
            TkukanData& d = copy->kukanDataLR().GetData(lr);
            for (int i = 0; i < Ranges->Count(); ++i)
                d.Add("", Ranges->Items(i).ssta(), Ranges->Items(i).esta());
            if (d.Count() > 0)
                d.Sort(false);
        }
    copy->DelNoriAll();
    return copy;
}

// --- cut/fill boundaries

void TNorimen::BeginSearchKiriMori(TPlotCtl* PlotCtl, TTeskSYU* Syu, TTeskJSF_BLOCK* JsfBlock,
                                   TTeskOFK_BLOCK* OfkBlock) {
    // The pointers are borrowed: they must stay valid until EndSearchKiriMori, since
    // SearchKiriMori hands them on at each call.
    FPlotCtl = PlotCtl;
    FSyu = Syu;
    FJsfBlock = JsfBlock;
    FOfkBlock = OfkBlock;
}

// Being noexcept, it can run from a destructor while an exception is passing, as the guard in
// NoriToHeiLR does.
void TNorimen::EndSearchKiriMori() noexcept {
    FPlotCtl = nullptr;
    FSyu = nullptr;
    FJsfBlock = nullptr;
    FOfkBlock = nullptr;
}

// Looks for boundaries between neighbouring heads whose patterns differ on side lr: patterns 0, 0,
// 1, 1 give one pair, the second and third head. List is cleared and given its limits before the
// pairs are known, so it is in order even when the result is false.
bool TNorimen::SearchKiriMori(int lr, double ssta, double esta, TNoriBoundaryStaList* List) {
    if (!List)
        return false;
    List->Clear();
    List->SetStSta(ssta);
    List->SetEdSta(esta);
    TPlanBoundary pb;
    pb.SetAra(FSyu, FJsfBlock, FOfkBlock, FPlotCtl);
    // Points into the heads owned by this object, so heads must not be added or deleted while the
    // search runs, not even from OnSearchProgress.
    std::vector<const TNoriHead*> heads;
    for (int i = 0; i < Count(); ++i) {
        const TNoriHead& h = GetNoriHead(i);
        if (!h.ValidStaType2())
            continue;
        // Equal limits switch the range test off, so all valid heads take part.
        if (ssta != esta && (h.sta() < ssta || h.sta() > esta))
            continue;
        heads.push_back(&h);
    }
    std::vector<std::pair<const TNoriHead*, const TNoriHead*>> pairs;
    for (std::size_t i = 0; i + 1 < heads.size(); ++i)
        if (heads[i]->GetPata(lr) != heads[i + 1]->GetPata(lr))
            pairs.emplace_back(heads[i], heads[i + 1]);
    if (pairs.empty())
        return false;
    if (OnSearchProgress)
        OnSearchProgress(static_cast<std::int64_t>(pairs.size()), 0);
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        TNoriBoundaryStaList tmp;
        if (pb.SearchNearRD(pairs[k].first, pairs[k].second, lr, &tmp, false)) {
            tmp.AdjustDoubleSections(false);
            List->AddStaList(tmp);
        }
        // A pair without a boundary counts as done too, so the progress reaches the total.
        if (OnSearchProgress)
            OnSearchProgress(static_cast<std::int64_t>(pairs.size()), static_cast<std::int64_t>(k + 1));
    }
    return List->Count() > 0;
}

} // namespace kel
