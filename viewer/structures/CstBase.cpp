/*
 * Holds what tunnels, bridges and box culverts share: station comparison within a tolerance, the
 * stations where skewed ends meet the two width edges, and a list that follows the route and its
 * slope definition. CalcCstLrSta turns an item's two stations into edge stations, which
 * GetCstLrSta, CheckRangeLRSta and Reset then read, so CalcCstArea has to run after a station
 * change and before those three. The list owns its items through pointers. ReverseSta and ShiftSta
 * first move the stations, then pass the item to a hook of the list's kind. The cst helpers give
 * the readers padding and bounded counts.
 */
#include "viewer/structures/CstBase.h"

#include "core/base/AppPaths.h"
#include "core/base/Stream.h"
#include "core/values/StaList.h"
#include "core/values/StaRange.h"
#include "engine/render/Lookup3.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"
#include "viewer/slope/NoriHead.h"
#include "viewer/slope/Norimen.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstring>
#include <random>

namespace kel {

namespace {

constexpr double kHalfTol = 0.5e-6;
// Ends whose skew is no larger than this, in radians, are treated as square.
constexpr double kMinSkew = 2.777777777777778e-6;

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// Leading and trailing blanks and control characters removed.
std::string TrimBlanks(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

// The one stored copy of the name, set up on the first call. The getter and the setter both go
// through this reference, so a caller holding the getter's result sees later changes.
std::string& RailProgramSetting() {
    static std::string name = kRailwayProgramName;
    return name;
}

} // namespace

TCstGuid NewCstGuid() {
    // One generator per thread, seeded once on that thread's first call, so calls need no lock.
    static thread_local std::mt19937_64 gen{[] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }()};
    TCstGuid g;
    const std::uint64_t a = gen(), b = gen();
    std::memcpy(g.data(), &a, 8);
    std::memcpy(g.data() + 8, &b, 8);
    g[7] = static_cast<std::uint8_t>((g[7] & 0x0F) | 0x40); // version 4 (Data3's high byte)
    g[8] = static_cast<std::uint8_t>((g[8] & 0x3F) | 0x80); // variant
    return g;
}

// The test is strict and not transitive: 0, 0.4e-6 and 0.8e-6 match pairwise as neighbours, but
// the first and last do not. NaN matches nothing.
bool CstSameSta(double a, double b) {
    return std::fabs(a - b) < kHalfTol;
}

bool CstStaInRange(double a, double b, double x) {
    return a - kHalfTol < x && x < b + kHalfTol;
}

void ReadRangeRec(TStream& S, TCEStructureRange_Rec& R) {
    cst::ReadRaw(S, R);
    std::memset(R.Reserved, 0, sizeof R.Reserved);
}

void WriteRangeRec(TStream& S, const TCEStructureRange_Rec& R) {
    TCEStructureRange_Rec r = R;
    std::memset(r.Reserved, 0, sizeof r.Reserved);
    cst::WriteRaw(S, r);
}

const std::string& RailDesignProgramName() {
    return RailProgramSetting();
}

void SetRailDesignProgramName(const std::string& AName) {
    RailProgramSetting() = AName;
}

bool IsRailDesignHost() {
    const std::string host = win::ExtractFileName(dwaGetAppFileName(true, RailDesignProgramName()));
    return SameAsciiCase(host, RailDesignProgramName());
}

int ACOperationToNoriMode(int AOperation) {
    switch (AOperation) {
    case 0:
        return 3;
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return -1;
    }
}

// The same number means different things in the two scales: AMode 2 is true as a slope data mode,
// but as an operation it converts to 1 and gives false, where 3 gives true.
bool IsNoriModePlan3D(int AMode, bool AIsOperation) {
    const int m = AIsOperation ? ACOperationToNoriMode(AMode) : AMode;
    return m == 2;
}

namespace cst {

void ReadBytes(TStream& S, void* p, std::int64_t n) {
    S.ReadBuffer(p, n);
}

void WriteBytes(TStream& S, const void* p, std::int64_t n) {
    S.WriteBuffer(p, n);
}

void WriteZeros(TStream& S, int n) {
    static const std::uint8_t zeros[1024] = {};
    while (n > 0) {
        const int k = std::min(n, 1024);
        S.WriteBuffer(zeros, k);
        n -= k;
    }
}

// Reads the bytes into a scratch buffer instead of seeking, so a skip past the end of the data is
// met by the stream in the same way as an ordinary read.
void SkipBytes(TStream& S, std::int64_t n) {
    std::uint8_t buf[512];
    while (n > 0) {
        const std::int64_t k = std::min<std::int64_t>(n, sizeof buf);
        S.ReadBuffer(buf, k);
        n -= k;
    }
}

// Keeps a damaged count from driving a huge loop: a stored 50 with 1000 bytes left and 300 bytes
// an item becomes 3. MinItemBytes must not exceed the smallest real item, or valid items would be
// cut off.
std::int32_t ReadCount(TStream& S, std::int64_t MinItemBytes) {
    std::int32_t n = 0;
    ReadRaw(S, n);
    if (n <= 0)
        return 0;
    // No more items than the bytes left can hold in full.
    if (MinItemBytes > 0)
        n = static_cast<std::int32_t>(std::min<std::int64_t>(n, BytesLeft(S) / MinItemBytes));
    return n;
}

} // namespace cst

// Items ----------------------------------------------------------------------

TCustomCEData::TCustomCEData() : FID(NewCstGuid()) {}

double TCustomCEData::dLength() const {
    return std::fabs(GetdSta2() - GetdSta1());
}

// The first hash seeds the second, so the order of the two stations matters. The bits are hashed,
// so stations that CstSameSta calls equal can still give different values.
std::int32_t TCustomCEData::HashID() const {
    const double a = GetdSta1(), b = GetdSta2();
    const std::uint32_t h1 = hashlittle(&a, sizeof a, 0);
    return static_cast<std::int32_t>(hashlittle(&b, sizeof b, h1));
}

void TCustomCEData::SwapSta() {
    const double a = GetdSta1(), b = GetdSta2();
    SetdSta1(b);
    SetdSta2(a);
}

double TCustomCEData::GetCstLrSta(int lr, int se) const {
    if (lr < 0 || lr > 1)
        return 0.0;
    return se == 0 ? FwkCstLrSta1[lr] : FwkCstLrSta2[lr];
}

void TCustomCEData::CalcCstLrSta(TCSTRouteData* ARoute) {
    for (int se = 0; se < 2; ++se) {
        const double sta = se == 0 ? GetdSta1() : GetdSta2();
        double* w = se == 0 ? FwkCstLrSta1 : FwkCstLrSta2;
        // Both sides start from the square crossing. That value stays when there is no route, the
        // range has no length, the skew is negligible or CalcDirFkSta returns anything but 0.
        w[0] = w[1] = sta;
        if (dLength() < 1e-8 || !ARoute)
            continue;
        const double dir = GetCstDir(se);
        double s[2] = {sta, sta};
        if (std::fabs(nubNormShiftRadd(dir)) > kMinSkew && ARoute->CalcDirFkSta(sta, dir, s) == 0) {
            w[0] = s[0];
            w[1] = s[1];
        }
    }
    // A strong skew on a short structure can put one side's start past its end. Each side is
    // ordered by itself, so 12 and 10 on the left become 10 and 12 whatever the right side holds.
    for (int lr = 0; lr < 2; ++lr)
        if (FwkCstLrSta1[lr] > FwkCstLrSta2[lr])
            nubSwapd(&FwkCstLrSta1[lr], &FwkCstLrSta2[lr]);
    FIsCalcCstLrSta = true;
}

// With start edges at 10 and 12 and end edges at 20 and 23, station 11 gives area 0, 15 gives -1
// and 21 gives 1, all returning true. Station 25 returns false with -1, so the area means
// something only together with the result.
bool TCustomCEData::CheckRangeLRSta(double ASta, int& nDirArea) const {
    nDirArea = -1;
    const double lo = std::min(FwkCstLrSta1[0], FwkCstLrSta1[1]);
    const double hi = std::max(FwkCstLrSta2[0], FwkCstLrSta2[1]);
    if (!CstStaInRange(lo, hi, ASta))
        return false;
    if (ASta < FwkCstLrSta1[0] || ASta < FwkCstLrSta1[1])
        nDirArea = 0;
    // Tested last, so the end zone wins where both zones overlap: with starts 10 and 14 and ends
    // 12 and 16, station 13 gives 1.
    if (ASta > FwkCstLrSta2[0] || ASta > FwkCstLrSta2[1])
        nDirArea = 1;
    return true;
}

// Lists ------------------------------------------------------------------------

void TCustomCEList::CheckIndex(int nIndex) const {
    if (nIndex < 0 || nIndex >= Count())
        throw EListError("List index out of bounds (" + std::to_string(nIndex) + ")");
}

// The reference stays good while the list grows or is sorted, because only the pointers move. It
// ends when the item is deleted.
TCustomCEData& TCustomCEList::GetCustomItems(int nIndex) const {
    CheckIndex(nIndex);
    return *FList[static_cast<std::size_t>(nIndex)];
}

TCustomCEData& TCustomCEList::AddNew() {
    FList.push_back(NewItem());
    return *FList.back();
}

int TCustomCEList::Add(const std::string& AName) {
    AddNew().SetName(AName);
    return Count() - 1;
}

void TCustomCEList::Insert(int nIndex, const std::string& AName) {
    // CheckIndex would refuse nIndex equal to Count(), which is allowed here and appends.
    if (nIndex < 0 || nIndex > Count())
        throw EListError("List index out of bounds (" + std::to_string(nIndex) + ")");
    auto p = NewItem();
    p->SetName(AName);
    FList.insert(FList.begin() + nIndex, std::move(p));
}

void TCustomCEList::Delete(int nIndex) {
    CheckIndex(nIndex);
    FList.erase(FList.begin() + nIndex);
}

void TCustomCEList::Exchange(int nIndex1, int nIndex2) {
    CheckIndex(nIndex1);
    CheckIndex(nIndex2);
    std::swap(FList[static_cast<std::size_t>(nIndex1)], FList[static_cast<std::size_t>(nIndex2)]);
}

void TCustomCEList::Copy(int DstIdx, int SrcIdx) {
    TCustomCEData& dst = GetCustomItems(DstIdx);
    const TCustomCEData& src = GetCustomItems(SrcIdx);
    // Copying an item onto itself only puts the prefix before its name.
    if (&dst == &src) {
        dst.SetName("コピー" + dst.GetName());
        return;
    }
    // Assign overwrites the name as well, so the new name has to be set after it.
    dst.Assign(src);
    dst.SetName("コピー" + src.GetName());
}

void TCustomCEList::SetCount(int Value) {
    if (Value < 0)
        Value = 0;
    while (Count() < Value)
        Add(GetDefaultName());
    while (Count() > Value)
        FList.pop_back();
}

// Orders by start station alone. Items whose starts are identical bit for bit keep their list
// order, since the sort is stable.
void TCustomCEList::Sort() {
    std::stable_sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) {
        // A total order (NaN read from a file included); items equal within
        // the tolerance keep no defined order.
        return std::strong_order(a->dSta1(), b->dSta1()) < 0;
    });
}

// Intervals in the slope definition are matched to items by name, separately for each side. The
// range changed gathers stations whose slopes need recalculating, and is turned into entries of
// AStaList at the end.
void TCustomCEList::Reset(TNorimen& NoriData, const TCustomCEList* APreCESList, TStaList* AStaList) const {
    TkukanDataLR& kukan = NoriData.kukanDataLR();
    TStaRange changed;
    for (int i = 0; i < Count(); ++i) {
        const TCustomCEData& d = GetCustomItems(i);
        for (int lr = 0; lr < 2; ++lr) {
            TkukanData& k = kukan.GetData(lr);
            int ix = k.IndexOf(d.Name());
            if (ix < 0) {
                // An item without length gets no new interval, but one that already exists is
                // still updated below.
                if (d.dLength() < 1e-8)
                    continue;
                ix = k.Add(d.Name(), 0, 0);
            } else {
                // The former stations have to be taken before Setsta overwrites them.
                changed.Add(k.Getsta(ix, 0), k.Getsta(ix, 1));
            }
            k.Setname(ix, d.Name());
            k.Setsta(ix, 0, d.GetCstLrSta(lr, 0));
            k.Setsta(ix, 1, d.GetCstLrSta(lr, 1));
            // What both sides cover is a structure before and after: no
            // slope there either way.
            const double a = std::max(d.GetCstLrSta(0, 0), d.GetCstLrSta(1, 0));
            // The common stretch runs from the later start to the earlier end: left 12 to 22 and
            // right 13 to 23 give 13 to 22. It is taken out again for each side, because the right
            // side's Add can bring back what was removed after the left.
            const double b = std::min(d.GetCstLrSta(0, 1), d.GetCstLrSta(1, 1));
            if (a < b)
                changed.Exclude(a, b);
        }
    }
    // A renamed item passes through both steps: the loop above adds its new name, and this one
    // deletes the interval under the old name. A change of ASCII case alone counts as the same
    // name.
    if (APreCESList)
        for (int i = 0; i < APreCESList->Count(); ++i) {
            const std::string name = APreCESList->GetCustomItems(i).Name();
            if (IndexOf(name) >= 0)
                continue;
            for (int lr = 0; lr < 2; ++lr) {
                TkukanData& k = kukan.GetData(lr);
                const int ix = k.IndexOf(name);
                if (ix < 0)
                    continue;
                changed.Add(k.Getsta(ix, 0), k.Getsta(ix, 1));
                k.Delete(ix);
            }
        }
    if (AStaList)
        for (int i = 0; i < NoriData.Count(); ++i) {
            const TNoriHead& h = NoriData.GetNoriHead(i);
            if (h.ValidStaType() && changed.IndexOfRange(h.sta()) >= 0)
                AStaList->Add(h.sta(), 0, TStaKinds{1}, 0);
        }
}

int TCustomCEList::IndexOf(const std::string& AName) const {
    for (int i = 0; i < Count(); ++i)
        if (SameAsciiCase(FList[static_cast<std::size_t>(i)]->GetName(), AName))
            return i;
    return -1;
}

bool TCustomCEList::CompareRange(int ix, double ASta1, double ASta2) const {
    const TCustomCEData& d = GetCustomItems(ix);
    return CstSameSta(d.dSta1(), ASta1) && CstSameSta(d.dSta2(), ASta2);
}

void TCustomCEList::GetNameList(std::vector<std::string>& StrList, bool bNoFlg) const {
    StrList.clear();
    for (int i = 0; i < Count(); ++i) {
        const std::string n = FList[static_cast<std::size_t>(i)]->GetName();
        StrList.push_back(bNoFlg ? "[" + std::to_string(i + 1) + "]" + n : n);
    }
}

// True means the check passed, as in ChkSameName, and an empty list passes both. A name made only
// of blanks counts as filled in here.
bool TCustomCEList::ChkSpaceName() const {
    for (const auto& d : FList)
        if (d->GetName().empty())
            return false;
    return true;
}

// Names are compared trimmed and without ASCII case, so " A1" and "a1 " clash.
bool TCustomCEList::ChkSameName() const {
    std::vector<std::string> names;
    names.reserve(FList.size());
    for (const auto& d : FList)
        names.push_back(TrimBlanks(d->GetName()));
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            if (SameAsciiCase(names[i], names[j]))
                return false;
    return true;
}

// Expects ordered ranges: one whose start lies clearly after its end matches nothing.
// ResetRangeSta puts such ranges in order.
bool TCustomCEList::IsHitSta(double ASta) const {
    for (const auto& d : FList)
        if (CstStaInRange(d->dSta1(), d->dSta2(), ASta))
            return true;
    return false;
}

bool TCustomCEList::IsHitSta1(double ASta) const {
    for (const auto& d : FList)
        if (CstSameSta(d->dSta1(), ASta))
            return true;
    return false;
}

bool TCustomCEList::IsHitSta2(double ASta) const {
    for (const auto& d : FList)
        if (CstSameSta(d->dSta2(), ASta))
            return true;
    return false;
}

void TCustomCEList::ResetRangeSta() {
    for (const auto& d : FList)
        if (d->dSta1() > d->dSta2())
            d->SwapSta();
}

void TCustomCEList::CalcCstArea(TCSTRouteData* ARoute) {
    for (const auto& d : FList) {
        // The edge stations come first so that an item's CalcStructModel can rely on them.
        d->CalcCstLrSta(ARoute);
        d->CalcStructModel(ARoute);
    }
}

void TCustomCEList::CalcStructModel(TCSTRouteData* ARoute) {
    for (const auto& d : FList)
        d->CalcStructModel(ARoute);
}

void TCustomCEList::ReverseSta(double ssta, double esta) {
    const double mid = (ssta + esta) / 2;
    std::reverse(FList.begin(), FList.end());
    for (const auto& d : FList) {
        // Mirroring turns the start into the end, so the stations are swapped first to keep them
        // ascending. On a route from 0 to 100, the range 10 to 20 becomes 20 and 10, then 80 and
        // 90.
        d->SwapSta();
        d->SetdSta1(2 * mid - d->dSta1());
        d->SetdSta2(2 * mid - d->dSta2());
        ReverseItem(*d, ssta, esta);
    }
}

// Moves every item by the same difference, wherever it lies: OldSta 50 and NewSta 80 take 10 to 20
// to 40 to 50.
void TCustomCEList::ShiftSta(double OldSta, double NewSta) {
    const double dd = NewSta - OldSta;
    for (const auto& d : FList) {
        d->SetdSta1(d->dSta1() + dd);
        d->SetdSta2(d->dSta2() + dd);
        ShiftItem(*d, OldSta, NewSta);
    }
}

} // namespace kel
