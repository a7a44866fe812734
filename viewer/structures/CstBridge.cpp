/*
 * Keeps a route's bridges, each a station range, a deck edge section and a list of supports, and
 * edits, lays out and streams them. A support's place is held twice, as a station and as a length
 * from the range start kept in its list; ResetSta and ResetLength derive one from the other, so
 * the start must be right before either runs. That range copy also tells InitData and UpdatePier
 * how far the bridge has moved since the last layout. CalcStructModel then works out wing points
 * per support from the route, and has to run again after a change of stations, angles or edge
 * section. Saving writes the block form, while loading also takes an older form without blocks or
 * bridge ID.
 */
#include "viewer/structures/CstBridge.h"

#include "core/base/Stream.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace kel {

namespace {

constexpr double kPi = std::numbers::pi;
// Bytes of the smallest support, support list and bridge of each form.
constexpr std::int64_t kPierMinOld = 4 + 436;
// The block form wraps each support in its own block, hence 4 bytes more: 444 against 440. The
// matching form must go to ReadCount.
constexpr std::int64_t kPierMinBlock = 4 + kPierMinOld;
constexpr std::int64_t kBrdMinOld = 4 + 144 + 593 + 272 + 4;
// The block form adds 4 bytes each for the bridge's and the support list's block and 16 for the ID
// at the end, so 1041 bytes against 1017.
constexpr std::int64_t kBrdMinBlock = 4 + 4 + 144 + 593 + 4 + 272 + 4 + 16;

// Only the first count entries are meaningful. The other names are null pointers, so an index has
// to be tested against count before a name is used.
struct TLenForm {
    int count;
    const char* names[6];
    double defaults[6];
};

// Edge types 1 and 2 share one set of lengths; they differ only in how GetGroundCover adds them
// up. An unknown type gives null, which callers must test.
const TLenForm* LenForm(int form) {
    static const TLenForm f0{2, {"JW1", "JH1"}, {0.6, 0.25}};
    static const TLenForm f12{
        6, {"JW1", "JW2", "JW3", "JH1", "JH2", "JH3"}, {0.125, 0.09, 0.25, 1.1, 0.03, 0.18}};
    static const TLenForm f3{3, {"JW1", "JW2", "JH1"}, {0.03, 0.25, 1.1}};
    switch (form) {
    case 0:
        return &f0;
    case 1:
    case 2:
        return &f12;
    case 3:
        return &f3;
    default:
        return nullptr;
    }
}

// Pitch, limit and kinds of the automatic layout.
struct TPierLayout {
    int pitch, limit, endKind, midKind;
};

// norimenFlg alters only the end kind, and only for bridge types other than 1. Pitch, limit and
// middle kind depend on the bridge type alone, which UpdatePier relies on when it passes 0.
TPierLayout Layout(int brdType, int norimenFlg) {
    if (brdType == 1)
        return {10, 15, 2, 2};
    return {20, 30, norimenFlg == 2 ? 3 : 0, 1};
}

// The format must hold exactly one int conversion; text beyond 63 bytes is cut off.
std::string Numbered(const char* fmt, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

} // namespace

// Deck section ---------------------------------------------------------------------

double TCEBrdSection_Rec::GetAllWidth(int lr) const {
    // Only the lowest bit of lr counts, so any int selects a valid side. Lengths are taken as
    // absolute values because SetdLen stores a negative one unchanged.
    const int s = lr & 1;
    const double d0 = std::fabs(dLen[s][0]), d1 = std::fabs(dLen[s][1]), d2 = std::fabs(dLen[s][2]);
    switch (nType[s]) {
    case 1:
    case 2:
        return d0 + d1 + d2;
    case 3:
        return d0 + d1;
    default:
        return d0;
    }
}

// Differs from GetAllWidth only for type 1, which leaves out the first length: with the defaults
// 0.09 + 0.25 = 0.34 instead of 0.465. CalcStruct uses it as the side distance of the wings.
double TCEBrdSection_Rec::GetGroundCover(int lr) const {
    const int s = lr & 1;
    const double d0 = std::fabs(dLen[s][0]), d1 = std::fabs(dLen[s][1]), d2 = std::fabs(dLen[s][2]);
    switch (nType[s]) {
    case 1:
        return d1 + d2;
    case 2:
        return d0 + d1 + d2;
    case 3:
        return d0 + d1;
    default:
        return d0;
    }
}

// Supports ------------------------------------------------------------------------------

TCEBrdPierData::TCEBrdPierData() {
    // Clear has to come first, since InitData reads the old plot angle and leaves the name and the
    // rest of the record alone. Kind -1 ends up as 1.
    Clear();
    InitData(-1, false);
}

void TCEBrdPierData::Clear() {
    FName.clear();
    std::memset(&FBrdPier, 0, sizeof FBrdPier);
}

// Copies the name and the record only. The wing points are results of CalcStruct, which has to run
// for the copy.
void TCEBrdPierData::Assign(const TCEBrdPierData& Source) {
    if (&Source == this)
        return;
    Clear();
    FName = Source.FName;
    FBrdPier = Source.FBrdPier;
}

// A change of kind discards all dimensions except the plot angle. An unknown value such as 5 is
// turned into 1 by InitData, and still resets the dimensions of a support that is already kind 1.
void TCEBrdPierData::SetnType(int Value) {
    if (Value != FBrdPier.nType)
        InitData(Value, true);
}

double TCEBrdPierData::CrossAngle() const {
    return PlotAngle() + kPi / 2;
}

// Stores the plot angle, a quarter turn less than the crossing angle, limited to 45 degrees of
// skew either way. Negative skew is kept as an angle just below a full turn: 60 degrees gives 330,
// 120 gives 30, while 30 would give 300 and is held at 315.
void TCEBrdPierData::SetCrossAngle(double a) {
    // A crossing line has no direction, so angles above half a turn are folded back: 240 degrees
    // counts as 60.
    double b = nubNormRadd(a);
    if (b > kPi)
        b -= kPi;
    double p;
    // A near right angle becomes exactly 0. Without this, rounding just below it would store
    // almost a full turn.
    if (std::fabs(b - kPi / 2) < 1e-8)
        p = 0;
    else if (b < kPi / 2)
        p = std::max(b + 3 * kPi / 2, 7 * kPi / 4);
    else
        p = std::min(b - kPi / 2, kPi / 4);
    FBrdPier.dLen[4] = p;
}

double TCEBrdPierData::GetdLen(int nIndex) const {
    if (nIndex < 0 || nIndex >= 20)
        throw ERangeError("dLen index out of range");
    return FBrdPier.dLen[nIndex];
}

void TCEBrdPierData::SetdLen(int nIndex, double Value) {
    if (nIndex < 0 || nIndex >= 20)
        throw ERangeError("dLen index out of range");
    FBrdPier.dLen[nIndex] = Value;
}

// Sets the default dimensions of a kind; anything but 0, 2 and 3 is taken as 1.
void TCEBrdPierData::InitData(int AType, bool bKeepANgle) {
    // Must be read before the lengths are cleared, because the plot angle lives in dLen[4].
    const double angle = PlotAngle();
    std::memset(FBrdPier.dLen, 0, sizeof FBrdPier.dLen);
    FBrdPier.nType = AType == 0 || AType == 2 || AType == 3 ? AType : 1;
    TCEBrdPierData_Rec& r = FBrdPier;
    if (r.nType == 1)
        r.dLen[0] = 1, r.dLen[1] = 2, r.dLen[3] = 1;
    r.dLen[2] = 2;
    r.dLen[4] = 0;
    for (int lr = 0; lr < 2; ++lr) {
        FBrdPier.SetWLength(lr, 10);
        FBrdPier.SetWWidth(lr, 0.5);
        FBrdPier.SetWShift(lr, 0);
    }
    if (bKeepANgle)
        r.dLen[4] = angle;
}

// Finds which bridge end the support stands on and, for a support with wings there, the wing end
// on both sides. IsCalcStruct becomes true only when both sides succeed, so an early return leaves
// points that must not be used.
void TCEBrdPierData::CalcStruct(TCSTRouteData* ARoute, const TCEBrdData& BrdData) {
    IsCalcStruct = false;
    IsFb = -1;
    if (CstSameSta(dSta(), BrdData.dSta1()))
        IsFb = 0;
    // Tested second, so the last end wins if both ends fall on the same station.
    if (CstSameSta(dSta(), BrdData.dSta2()))
        IsFb = 1;
    if (IsFb == -1 || !FBrdPier.GetIsWing() || !ARoute)
        return;
    TTeskXYD xyd{};
    if (!ARoute->SyuXyd(dSta(), xyd))
        return;
    // Negative at the first end and positive at the last, so that both the half width and the wing
    // length point away from the bridge. A width of 2 at the first end gives an offset of -1.
    const double sign = IsFb == 0 ? -1.0 : 1.0;
    for (int lr = 0; lr < 2; ++lr) {
        const double dist = BrdData.BrdSect().GetGroundCover(lr);
        if (!ARoute->CalcFkXyd(lr, xyd, PlotAngle(), dist, ParaXyd[lr]))
            return;
        double x = 0, y = 0;
        nubXY2Gbld(2, ParaXyd[lr].xx, ParaXyd[lr].yy, ParaXyd[lr].sc, sign * PlotWidth() / 2, 0, &x, &y);
        if (!ARoute->CalcCordXyd(lr, x, y, ParaXyd[lr].sta, dist, sign * FBrdPier.GetWLength(lr),
                                 WingXyd[lr]))
            return;
    }
    IsCalcStruct = true;
}

// Falls back to the support's own station when no wing has been calculated, so callers get a
// usable station either way.
double TCEBrdPierData::GetWingSta(int lr) const {
    return IsCalcStruct ? WingXyd[lr & 1].sta : dSta();
}

void TCEBrdPierData::LoadFromStream(TStream& S, bool ABlockStm) {
    auto body = [this](TStream& B) {
        // Both parts are read into locals first; if reading fails, the support keeps its former
        // name and record.
        std::string name = ReadString(B);
        TCEBrdPierData_Rec r;
        cst::ReadRaw(B, r);
        std::memset(r.Reserved, 0, sizeof r.Reserved);
        FName = std::move(name);
        FBrdPier = r;
    };
    if (ABlockStm)
        ReadBlock(S, body);
    else
        body(S);
}

void TCEBrdPierData::SaveToStream(TStream& S) const {
    WriteBlock(S, [this](TStream& B) {
        WriteString(B, FName);
        // Reserved bytes are zeroed in a copy, so the method stays const and equal supports give
        // equal bytes.
        TCEBrdPierData_Rec r = FBrdPier;
        std::memset(r.Reserved, 0, sizeof r.Reserved);
        cst::WriteRaw(B, r);
    });
}

// Support list ------------------------------------------------------------------------

void TCEBrdPierList::Clear() {
    std::memset(&FDATA, 0, sizeof FDATA);
    FList.clear();
}

void TCEBrdPierList::Assign(const TCEBrdPierList& Source) {
    if (&Source == this)
        return;
    Clear();
    FDATA = Source.FDATA;
    for (const auto& p : Source.FList)
        GetItems(Add()).Assign(*p);
}

TCEBrdPierData& TCEBrdPierList::GetItems(int nIndex) const {
    if (nIndex < 0 || nIndex >= Count())
        throw EListError("List index out of bounds (" + std::to_string(nIndex) + ")");
    return *FList[static_cast<std::size_t>(nIndex)];
}

// Supports are held by pointer, so a reference from GetItems stays valid while the list grows,
// until that support is deleted.
int TCEBrdPierList::Add() {
    FList.push_back(std::make_unique<TCEBrdPierData>());
    return Count() - 1;
}

void TCEBrdPierList::Insert(int nIndex) {
    if (nIndex < 0 || nIndex > Count())
        throw EListError("List index out of bounds (" + std::to_string(nIndex) + ")");
    FList.insert(FList.begin() + nIndex, std::make_unique<TCEBrdPierData>());
}

void TCEBrdPierList::Delete(int nIndex) {
    // Called for its index check alone; it throws before erase could be given a bad position.
    GetItems(nIndex);
    FList.erase(FList.begin() + nIndex);
}

void TCEBrdPierList::Copy(int DstIdx, int SrcIdx) {
    GetItems(DstIdx).Assign(GetItems(SrcIdx));
}

void TCEBrdPierList::Exchange(int nIndex1, int nIndex2) {
    GetItems(nIndex1);
    GetItems(nIndex2);
    std::swap(FList[static_cast<std::size_t>(nIndex1)], FList[static_cast<std::size_t>(nIndex2)]);
}

// New supports get the default dimensions; surplus ones are dropped from the end. A negative count
// empties the list.
void TCEBrdPierList::SetCount(int Value) {
    while (Count() < Value)
        Add();
    while (Count() > std::max(Value, 0))
        FList.pop_back();
}

void TCEBrdPierList::Sort() {
    std::stable_sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) {
        // strong_order ranks every double, NaN included, so the comparison stays consistent as
        // stable_sort requires. Supports at equal stations keep their order.
        return std::strong_order(a->dSta(), b->dSta()) < 0;
    });
}

void TCEBrdPierList::ResetSta() {
    for (const auto& p : FList)
        p->SetdSta(FDATA.dSta1 + p->dLength());
}

void TCEBrdPierList::ResetLength() {
    for (const auto& p : FList)
        p->SetdLength(p->dSta() - FDATA.dSta1);
}

// Kinds 0 and 3 are numbered as abutments and the others as piers, each with its own counter in
// station order. Kinds 0, 1, 1, 0 give A1, P1, P2, A2. Existing names are overwritten.
void TCEBrdPierList::ResetPierName() {
    Sort();
    int a = 0, pn = 0;
    for (const auto& p : FList) {
        if (p->nType() == 0 || p->nType() == 3)
            p->SetName(Numbered("A%d橋台", ++a));
        else
            p->SetName(Numbered("P%d橋脚", ++pn));
    }
}

bool TCEBrdPierList::IsSta(double dSta) const {
    int i;
    return FindSta(dSta, i);
}

// Returns the first support that CstSameSta accepts as equal, so the stations need not match bit
// for bit. The list need not be sorted; Idx is -1 when nothing matches.
bool TCEBrdPierList::FindSta(double dSta, int& Idx) const {
    for (int i = 0; i < Count(); ++i)
        if (CstSameSta(FList[static_cast<std::size_t>(i)]->dSta(), dSta)) {
            Idx = i;
            return true;
        }
    Idx = -1;
    return false;
}

// Mirrors the stations within the range: with 100 and 200, a support at 120 goes to 180. Reversing
// the list as well keeps a sorted list ascending.
void TCEBrdPierList::ReverseSta(double ssta, double esta) {
    std::reverse(FList.begin(), FList.end());
    for (const auto& p : FList) {
        p->SetdSta(ssta + esta - p->dSta());
        p->SwapBrdPier();
    }
}

// Moves the supports but not the list's range start, so the lengths stay true only if that start
// is moved by the same amount.
void TCEBrdPierList::ShiftSta(double OldSta, double NewSta) {
    for (const auto& p : FList)
        p->SetdSta(p->dSta() + NewSta - OldSta);
}

void TCEBrdPierList::LoadBody(TStream& S, bool ABlockStm) {
    Clear();
    try {
        // Read into a local first, so a failure here leaves the cleared range in place.
        TCEBrdPierList_Rec r;
        cst::ReadRaw(S, r);
        std::memset(r.Reserved, 0, sizeof r.Reserved);
        FDATA = r;
        const std::int32_t n = cst::ReadCount(S, ABlockStm ? kPierMinBlock : kPierMinOld);
        FList.reserve(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) {
            auto p = std::make_unique<TCEBrdPierData>();
            // Drops the constructor's default dimensions before the stored ones are read.
            p->Clear();
            p->LoadFromStream(S, ABlockStm);
            // Appended only after a complete read, so a failure part way never leaves a half-read
            // support in the list.
            FList.push_back(std::move(p));
        }
    } catch (const EKelError&) {
        // A damaged list ends with the supports read in full.
    }
}

void TCEBrdPierList::LoadFromStream(TStream& S, bool ABlockStm) {
    if (ABlockStm)
        ReadBlock(S, [this](TStream& B) { LoadBody(B, true); });
    else
        LoadBody(S, false);
}

void TCEBrdPierList::SaveToStream(TStream& S) const {
    WriteBlock(S, [this](TStream& B) {
        TCEBrdPierList_Rec r = FDATA;
        std::memset(r.Reserved, 0, sizeof r.Reserved);
        cst::WriteRaw(B, r);
        const std::int32_t n = Count();
        cst::WriteRaw(B, n);
        for (const auto& p : FList)
            p->SaveToStream(B);
    });
}

// Bridges ----------------------------------------------------------------------------------

TCEBrdData::TCEBrdData() {
    Clear();
}

void TCEBrdData::Clear() {
    FName.clear();
    std::memset(&FBrdRane, 0, sizeof FBrdRane);
    std::memset(&FBrdSect, 0, sizeof FBrdSect);
    FPierList.Clear();
    ClearCstLrSta();
}

void TCEBrdData::Assign(const TCustomCEData& Source) {
    // A source of another class raises std::bad_cast before anything is cleared. The source's ID
    // is not taken over.
    const auto& src = dynamic_cast<const TCEBrdData&>(Source);
    if (&src == this)
        return;
    Clear();
    FName = src.FName;
    FBrdRane = src.FBrdRane;
    FBrdSect = src.FBrdSect;
    FPierList.Assign(src.FPierList);
}

void TCEBrdData::CalcStructModel(TCSTRouteData* ARoute) {
    for (int i = 0; i < FPierList.Count(); ++i)
        FPierList.GetItems(i).CalcStruct(ARoute, *this);
}

// se 0 means the first end, any other value the last. An end without a support counts as square
// and gives 0.
double TCEBrdData::GetCstDir(int se) const {
    int i;
    if (FPierList.FindSta(se == 0 ? dSta1() : dSta2(), i))
        return FPierList.GetItems(i).PlotAngle();
    return 0.0;
}

double TCEBrdData::dHeight() const {
    return std::fabs(FBrdSect.dHeight);
}

// Not const: a value that is unset or negative is replaced by 0.5 in the record itself, so a later
// save stores 0.5.
double TCEBrdData::dRLToSL() {
    if (FBrdSect.dRLToSL <= 1e-8)
        FBrdSect.dRLToSL = 0.5;
    return std::fabs(FBrdSect.dRLToSL);
}

double TCEBrdData::GetdLen(int nIndex1, int nIndex2) const {
    if (nIndex2 < 0 || nIndex2 >= 20)
        throw ERangeError("dLen index out of range");
    return std::fabs(FBrdSect.dLen[nIndex1 & 1][nIndex2]);
}

void TCEBrdData::SetdLen(int nIndex1, int nIndex2, double Value) {
    if (nIndex2 < 0 || nIndex2 >= 20)
        throw ERangeError("dLen index out of range");
    FBrdSect.dLen[nIndex1 & 1][nIndex2] = Value;
}

std::string TCEBrdData::GetdLenName(int nIndex1, int nIndex2) const {
    const TLenForm* f = LenForm(GetnType(nIndex1));
    // The index check also keeps the null names behind count from reaching std::string, which
    // cannot be built from a null pointer.
    return f && nIndex2 >= 0 && nIndex2 < f->count ? f->names[nIndex2] : "";
}

int TCEBrdData::GetdLenCount(int nIndex) const {
    const TLenForm* f = LenForm(GetnType(nIndex));
    return f ? f->count : 0;
}

void TCEBrdData::SwapBrdSect() {
    const std::int32_t t = FBrdSect.nType[0];
    FBrdSect.nType[0] = FBrdSect.nType[1];
    FBrdSect.nType[1] = t;
    for (int k = 0; k < 20; ++k) {
        const double a = FBrdSect.dLen[0][k];
        FBrdSect.dLen[0][k] = FBrdSect.dLen[1][k];
        FBrdSect.dLen[1][k] = a;
    }
}

// All 20 lengths are cleared first, so a type with fewer lengths keeps nothing of the previous
// one. An unknown type is stored with all lengths 0.
void TCEBrdData::InitLen(int nIndex, int AType) {
    const int s = nIndex & 1;
    for (int k = 0; k < 20; ++k)
        FBrdSect.dLen[s][k] = 0;
    FBrdSect.nType[s] = AType;
    if (const TLenForm* f = LenForm(AType))
        for (int k = 0; k < f->count; ++k)
            FBrdSect.dLen[s][k] = f->defaults[k];
}

void TCEBrdData::InitData(bool AFlg, int ANorimenFlg) {
    // The list still holds the range of the last layout. If the length is unchanged the bridge has
    // only moved, and edited supports are kept: going from 100-150 to 300-350, a support at length
    // 20 moves to 320.
    if (bInitFlg() && CstSameSta(FPierList.dSta2() - FPierList.dSta1(), dSta2() - dSta1())) {
        FPierList.SetdSta1(dSta1());
        FPierList.SetdSta2(dSta2());
        FPierList.ResetSta();
        return;
    }
    // The section gets defaults only the first time; later calls with a new length rebuild the
    // supports but keep the edited section. The bridge type is carried across the clearing because
    // InitPier needs it.
    if (!bInitFlg()) {
        const std::int32_t type = FBrdSect.nBrdType;
        std::memset(&FBrdSect, 0, sizeof FBrdSect);
        FBrdSect.nBrdType = type;
        FBrdSect.dHeight = 1.5;
        InitLen(0, 1);
        InitLen(1, 1);
    }
    InitPier(FBrdSect.nBrdType, ANorimenFlg);
    SetbInitFlg(AFlg);
}

// Discards all supports and lays them out anew. A negative ABrdType means the bridge's own type.
void TCEBrdData::InitPier(int ABrdType, int ANorimenFlg) {
    FPierList.Clear();
    FPierList.SetdSta1(dSta1());
    FPierList.SetdSta2(dSta2());
    const double len = dSta2() - dSta1();
    const double nf = std::floor(len);
    if (!(nf >= 1))
        return; // shorter than 1 m (or not a number): no supports
    if (ABrdType < 0)
        ABrdType = FBrdSect.nBrdType;
    const TPierLayout L = Layout(ABrdType, ANorimenFlg);
    auto add = [&](int kind, double dLength) {
        TCEBrdPierData& p = FPierList.GetItems(FPierList.Add());
        p.InitData(kind, false);
        p.SetdLength(dLength);
    };
    // Compared in whole metres, so with a limit of 30 a length of 30.9 still gets only its two end
    // supports.
    if (nf > L.limit) {
        // A support every pitch metres; a bridge longer than the list can
        // hold is refused rather than allocated.
        const double mf = std::floor(nf / L.pitch);
        if (mf > 1e6)
            throw ERangeError("橋梁が長すぎます");
        const int m = static_cast<int>(mf);
        add(L.endKind, 0);
        // Stops one pitch short, so the last span takes the remainder: 75.5 m at pitch 20 gives m
        // = 3 and supports at 0, 20, 40 and 75.5.
        for (int i = 1; i < m; ++i)
            add(L.midKind, static_cast<double>(L.pitch) * i);
        add(L.endKind, len);
    } else {
        add(L.endKind, 0);
        add(L.endKind, len);
    }
    // Stations must be derived before naming, since ResetPierName sorts by station.
    FPierList.ResetSta();
    FPierList.ResetPierName();
}

// Fits the supports to a changed range while keeping as many as possible: end supports follow
// their ends, those outside are removed, and long gaps are filled. Expects the list in station
// order on entry.
void TCEBrdData::UpdatePier(int ANorimenFlg) {
    const double s1 = dSta1(), s2 = dSta2();
    // Taken before the list's range is overwritten below, as the old ends are needed to see what
    // moved.
    const double p1 = FPierList.dSta1(), p2 = FPierList.dSta2();
    // With no overlap between old and new range nothing can be kept, so the layout starts afresh.
    if (s1 > p2 || s2 < p1) {
        InitPier(-1, ANorimenFlg);
        return;
    }
    FPierList.SetdSta1(s1);
    FPierList.SetdSta2(s2);
    if (FPierList.Count() == 0)
        return;
    const TPierLayout L = Layout(nBrdType(), 0);
    const bool moved[2] = {!CstSameSta(s1, p1), !CstSameSta(s2, p2)};
    const double newEnd[2] = {s1, s2};
    const double oldEnd[2] = {p1, p2};
    for (int e = 0; e < 2; ++e) {
        TCEBrdPierData& p = e == 0 ? FPierList.First() : FPierList.Last();
        // Only a support that stood on the old end moves with it; one placed elsewhere by hand
        // stays where it is.
        if (moved[e] && CstSameSta(p.dSta(), oldEnd[e])) {
            p.SetdLength(e == 0 ? 0 : s2 - s1);
            p.SetdSta(newEnd[e]);
        }
    }
    if (!moved[0] && !moved[1])
        return;
    // Runs backwards so that a deletion does not shift the indices still to be visited.
    for (int i = FPierList.Count() - 1; i >= 0; --i)
        if (!CstStaInRange(s1, s2, FPierList.GetItems(i).dSta()))
            FPierList.Delete(i);
    // Removes the neighbour that a moved end support has come too close to. With pitch 20 and
    // limit 30 the threshold is 10: cutting the end to 185 beside supports at 160 and 180 drops
    // 180 and leaves a span of 25. Lists of two or fewer are left alone.
    for (int e = 0; e < 2; ++e) {
        if (!moved[e] || FPierList.Count() <= 2)
            continue;
        const int k = e == 0 ? 0 : FPierList.Count() - 1;
        const int nb = e == 0 ? 1 : k - 1;
        const TCEBrdPierData& p = FPierList.GetItems(k);
        if (CstSameSta(p.dSta(), newEnd[e]) &&
            std::floor(std::fabs(p.dSta() - FPierList.GetItems(nb).dSta())) <= L.limit - L.pitch)
            FPierList.Delete(nb);
    }
    for (int e = 0; e < 2; ++e) {
        if (!moved[e] || FPierList.Count() == 0)
            continue;
        int k = e == 0 ? 0 : FPierList.Count() - 1;
        // With a support on the new end, the gap is measured from the next one inwards; otherwise
        // from the outermost support. The test below ends the search when there is no such
        // neighbour.
        if (CstSameSta(FPierList.GetItems(k).dSta(), newEnd[e]))
            k += e == 0 ? 1 : -1;
        if (k < 0 || k >= FPierList.Count())
            continue;
        const double from = FPierList.GetItems(k).dSta();
        const double g = std::floor(std::fabs(newEnd[e] - from));
        if (!(g > L.limit))
            continue;
        // One less than the whole pitches, so the outermost span keeps at least a full pitch.
        // Growing from a support at 140 to an end at 230 gives g = 90 and n = 3: supports at 160,
        // 180 and 200, then a span of 30.
        const double nf = std::floor(g / L.pitch) - 1;
        if (nf > 1e6)
            throw ERangeError("橋梁が長すぎます");
        const int n = static_cast<int>(nf);
        for (int h = 1; h <= n; ++h) {
            // Inserting shifts the support at k, which is why its station was saved in from. The
            // new ones may be out of order until the Sort below, which must precede naming.
            FPierList.Insert(k);
            TCEBrdPierData& q = FPierList.GetItems(k);
            q.InitData(L.midKind, false);
            q.SetdSta(from + (e == 0 ? -1.0 : 1.0) * L.pitch * h);
        }
    }
    FPierList.Sort();
    FPierList.ResetLength();
    FPierList.ResetPierName();
}

void TCEBrdData::LoadCore(TStream& S, bool ABlockStm) {
    Clear();
    FName = ReadString(S);
    ReadRangeRec(S, FBrdRane);
    cst::ReadRaw(S, FBrdSect);
    std::memset(FBrdSect.Reserved, 0, sizeof FBrdSect.Reserved);
    FPierList.LoadFromStream(S, ABlockStm);
    // Only the block form carries an ID; a bridge read from the older form keeps the one it
    // already has.
    if (ABlockStm) {
        TCstGuid id;
        cst::ReadBytes(S, id.data(), 16);
        SetID(id);
    }
}

void TCEBrdData::LoadFromStream(TStream& S, bool ABlockStm) {
    if (ABlockStm)
        ReadBlock(S, [this](TStream& B) { LoadCore(B, true); });
    else
        LoadCore(S, false);
}

void TCEBrdData::SaveToStream(TStream& S) const {
    WriteBlock(S, [this](TStream& B) {
        WriteString(B, FName);
        WriteRangeRec(B, FBrdRane);
        TCEBrdSection_Rec r = FBrdSect;
        std::memset(r.Reserved, 0, sizeof r.Reserved);
        cst::WriteRaw(B, r);
        FPierList.SaveToStream(B);
        cst::WriteBytes(B, ID().data(), 16);
    });
}

// The list ------------------------------------------------------------------------------------

void TCEBrdList::Assign(const TCEBrdList& Source) {
    if (&Source == this)
        return;
    Clear();
    for (int i = 0; i < Source.Count(); ++i)
        AddNew().Assign(Source.GetItems(i));
}

void TCEBrdList::InitData(bool AFlg, int ANorimenFlg) {
    for (int i = 0; i < Count(); ++i)
        GetItems(i).InitData(AFlg, ANorimenFlg);
}

// Reversing the route turns left into right, so the edge sections are swapped along with mirroring
// the supports. The cast is unchecked: every item must be a TCEBrdData.
void TCEBrdList::ReverseItem(TCustomCEData& Item, double ssta, double esta) {
    auto& b = static_cast<TCEBrdData&>(Item);
    b.SwapBrdSect();
    b.PierListReverseSta(ssta, esta);
}

void TCEBrdList::ShiftItem(TCustomCEData& Item, double OldSta, double NewSta) {
    static_cast<TCEBrdData&>(Item).PierListShiftSta(OldSta, NewSta);
}

void TCEBrdList::LoadBody(TStream& S, bool ABlockStm) {
    Clear();
    try {
        const std::int32_t n = cst::ReadCount(S, ABlockStm ? kBrdMinBlock : kBrdMinOld);
        for (std::int32_t i = 0; i < n; ++i) {
            auto b = std::make_unique<TCEBrdData>();
            // Errors while reading the body of a support list are caught there, so such a bridge
            // can still be kept with fewer supports.
            b->LoadFromStream(S, ABlockStm);
            FList.push_back(std::move(b));
        }
    } catch (const EKelError&) {
        // A damaged list ends with the bridges read in full.
    }
}

void TCEBrdList::LoadFromStream(TStream& S, bool ABlockStm) {
    if (ABlockStm)
        ReadBlock(S, [this](TStream& B) { LoadBody(B, true); });
    else
        LoadBody(S, false);
}

void TCEBrdList::SaveToStream(TStream& S) const {
    WriteBlock(S, [this](TStream& B) {
        const std::int32_t n = Count();
        cst::WriteRaw(B, n);
        for (int i = 0; i < n; ++i)
            GetItems(i).SaveToStream(B);
    });
}

} // namespace kel
