/*
 * Sets starting values for, compares, copies and streams the earthwork definition of one road
 * side. TAOEarth hands these jobs down to its shoulder strip, tier list, end and wall record, and
 * the strip and the list hand them on to their own parts. The stream form is built of version
 * numbers and length-prefixed records, with the parts nested in blocks, so a save and its load
 * must keep the same order. The helpers at the top hold the record format, the 1e-4 comparison and
 * the berm conversion shared by tiers and ends.
 */
#include "viewer/earthwork/AOEarth.h"

#include "core/base/Stream.h"
#include "core/values/StaText.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace kel {

namespace {

// The tolerance is absolute, so 1.8 and 1.80005 count as equal whatever the unit of the field. A
// NaN is equal to nothing, itself included.
bool Eq4(double a, double b) {
    return std::fabs(a - b) <= 1e-4;
}

// Int32 length n, then n bytes; the first min(n, size) of them over the
// cleared record.
template <class R> void ReadRec(TStream& S, R& Rec) {
    // Going by the stored length lets shorter and longer records load. With n = 9 a
    // TAOWallEarth_Rec takes IsWall and Slope from the stream while Height and Depth stay 0; with
    // n = 30 its 25 bytes are filled and the last 5 are dropped.
    std::int32_t n = 0;
    ReadValue(S, n);
    // Tested before the buffer is made, so a damaged length ends in EReadError and not in a huge
    // or negative allocation size.
    if (n < 0 || n > BytesLeft(S))
        throw EReadError("record length " + std::to_string(n) + " beyond the data");
    Rec = R{};
    std::vector<std::uint8_t> b(static_cast<std::size_t>(n));
    // All n bytes are read even when R is smaller, which leaves the stream at the item after the
    // record.
    if (n > 0)
        S.ReadBuffer(b.data(), n);
    // The data pointer of an empty vector may be null, and memcpy must not be given null even for
    // zero bytes.
    if (!b.empty())
        std::memcpy(&Rec, b.data(), std::min(b.size(), sizeof(R)));
}

// The bytes in memory are the file format, so the packed layouts of the header and the order of
// their fields must not change under stored data.
template <class R> void WriteRec(TStream& S, const R& Rec) {
    WriteValue(S, static_cast<std::int32_t>(sizeof(R)));
    S.WriteBuffer(&Rec, sizeof(R));
}

// A record copied as its stream form copies it: every byte.
template <class R> void CopyRec(R& ADst, const R& ASrc) {
    // memcpy is defined only for trivially copyable types; a record that gained a std::string
    // member would be stopped here at compile time.
    static_assert(std::is_trivially_copyable_v<R>);
    std::memcpy(&ADst, &ASrc, sizeof(R));
}

// The number is returned unchecked. The tier and the end act on version 0; the other loaders read
// it only to move past it.
std::int32_t ReadVersion(TStream& S) {
    std::int32_t v = 0;
    ReadValue(S, v);
    return v;
}

std::string Num(double v, int n) {
    return FloatToStrDec(v, n, false, true);
}

// Berm values made consistent with the berm type (-1: the stored type).
struct TStep {
    // 0 derives the height from width and slope, 1 derives the slope from width and height; with
    // another type the three values stay as they are.
    std::int32_t kType;
    double width, slope, height;
};

// Works on a TStep passed by value, because the references below may not be bound to fields of a
// packed record. The callers copy the result back field by field.
TStep ConvStep(TStep st, std::int32_t kNewType) {
    std::int32_t& kType = st.kType;
    double &width = st.width, &slope = st.slope, &height = st.height;
    if (kNewType < 0)
        kNewType = kType;
    if (kNewType == 0) {
        // The slope is in percent: a width of 1.5 at slope 4 gives a height of 0.06.
        height = width * slope * 0.01;
    } else if (kNewType == 1) {
        if (std::fabs(width) > 1e-8) {
            // The inverse of type 0: a height of 0.06 over a width of 1.5 gives slope 4.
            slope = height / width * 100;
        } else {
            // Without a width there is nothing to divide by, so the height is dropped together
            // with the slope.
            slope = 0;
            height = 0;
        }
    }
    kType = kNewType;
    return st;
}

} // namespace

// --- records ---

void TAOWallEarth_Rec::InitData() {
    // The sizes are filled in although the wall is off, so that switching IsWall on later finds
    // them set.
    IsWall = false;
    Slope = 0.5;
    Height = 5.0;
    Depth = 0.3;
}

bool TAOWallEarth_Rec::SameData(const TAOWallEarth_Rec& S) const {
    if (IsWall != S.IsWall)
        return false;
    if (!IsWall)
        return true;
    // Compared exactly, without the 1e-4 tolerance of the other records: slopes of 0.5 and 0.50001
    // differ here.
    return Slope == S.Slope && Height == S.Height && Depth == S.Depth;
}

bool TAOHogoWidth_Rec::SameData(const TAOHogoWidth_Rec& S) const {
    if (IsHogo != S.IsHogo)
        return false;
    if (!IsHogo)
        return true;
    if (!Eq4(dWidth, S.dWidth) || !Eq4(dWidth1, S.dWidth1))
        return false;
    // A slope counts only while its type is 0. With nSlpType1 = 1 on both sides, a dSlope1 of 2
    // and one of 5 still compare as the same.
    if (nSlpType1 != S.nSlpType1 || (nSlpType1 == 0 && !Eq4(dSlope1, S.dSlope1)))
        return false;
    if (nSlpType2 != S.nSlpType2 || (nSlpType2 == 0 && !Eq4(dSlope2, S.dSlope2)))
        return false;
    return true;
}

// Carries the three size arrays only, and the result is switched off; type, flags and dShift are
// not part of it.
TAOASCstr_Rec TAOASC_Rec::GetbkStr() const {
    TAOASCstr_Rec r;
    r.IsEnabled = false;
    for (int i = 0; i < 10; ++i) {
        r.dHeight[i] = dHeight[i];
        r.dWidth[i] = dWidth[i];
        r.dR[i] = dR[i];
    }
    return r;
}

// Takes the sizes back whether or not S.IsEnabled is set; the curb's type, flags and dShift stay.
void TAOASC_Rec::SetbkStr(const TAOASCstr_Rec& S) {
    for (int i = 0; i < 10; ++i) {
        dHeight[i] = S.dHeight[i];
        dWidth[i] = S.dWidth[i];
        dR[i] = S.dR[i];
    }
}

// --- curb ---

void TAOASC::Clear() {
    FData = TAOASC_Rec{};
    FbkStr = TAOASCstr_Rec{};
}

void TAOASC::InitData(std::int32_t nASCType) {
    if (nASCType < 0)
        nASCType = FData.ASCType;
    // The range is tested after the stored type was put in, since that one may come from a stream
    // and be outside the tables too.
    if (nASCType < 0 || nASCType > 3)
        return;
    static constexpr double H[4][3] = {{0.15, 0, 0}, {0.08, 0.04, 0}, {0.08, 0.04, 0.04}, {0.08, 0.04, 0.04}};
    static constexpr double W[4][4] = {
        {0.05, 0.10, 0.05, 0}, {0.02, 0.08, 0.10, 0.03}, {0.02, 0.08, 0.10, 0.03}, {0.02, 0.08, 0.10, 0.03}};
    static constexpr double R[4][3] = {{0, 0, 0}, {0.06, 0.06, 0.03}, {0.06, 0.06, 0.03}, {0.06, 0.06, 0.03}};
    FData.ASCType = nASCType;
    for (int i = 0; i < 10; ++i) {
        // The tables give only the leading entries, and the rest of the ten are zeroed so that no
        // size of an earlier type remains. Type 0 ends up with heights 0.15, 0, 0 and widths 0.05,
        // 0.10, 0.05, 0.
        FData.dHeight[i] = i < 3 ? H[nASCType][i] : 0;
        FData.dWidth[i] = i < 4 ? W[nASCType][i] : 0;
        FData.dR[i] = i < 3 ? R[nASCType][i] : 0;
    }
    // Only type 3 sets the flag; the other types leave it at the value it had.
    if (nASCType == 3)
        FData.IsMtUp = true;
}

void TAOASC::Assign(const TAOASC& S) {
    FData = S.FData;
    FbkStr = S.FbkStr;
}

bool TAOASC::SameData(const TAOASC& S) const {
    if (FData.IsASC != S.FData.IsASC)
        return false;
    // Two definitions without a curb are the same, whatever sizes they still store.
    if (!FData.IsASC)
        return true;
    if (FData.ASCType != S.FData.ASCType || FData.IsMtUp != S.FData.IsMtUp || FData.IsSit != S.FData.IsSit)
        return false;
    if (!Eq4(FData.dShift, S.FData.dShift))
        return false;
    for (int i = 0; i < 10; ++i)
        if (!Eq4(FData.dHeight[i], S.FData.dHeight[i]) || !Eq4(FData.dWidth[i], S.FData.dWidth[i]) ||
            !Eq4(FData.dR[i], S.FData.dR[i]))
            return false;
    return true;
}

void TAOASC::SaveToStream(TStream& S) const {
    WriteValue(S, std::int32_t{0});
    WriteRec(S, FData);
    // One spacer byte between the records. LoadFromStream skips it by count, so the two must
    // change together.
    WriteValue(S, std::uint8_t{0});
    WriteRec(S, FbkStr);
}

void TAOASC::LoadFromStream(TStream& S) {
    Clear();
    ReadVersion(S);
    ReadRec(S, FData);
    // A stream may stop after the first record; FbkStr then keeps the cleared values from Clear.
    if (IsStreamEnd(S))
        return;
    ReadSkip(S, 1);
    ReadRec(S, FbkStr);
}

// --- rohai strip ---

void TAORohaiWdith::InitData() {
    FData.IsRohai = false;
    FData.dWidth = 2.0;
    FData.dWidth1 = 1.0;
    FData.dWidth2 = 1.0;
    FData.dSlope = 5.0;
    FData.dHeight = 0;
}

void TAORohaiWdith::SaveToStream(TStream& S) const {
    WriteValue(S, std::int32_t{0});
    WriteRec(S, FData);
}

void TAORohaiWdith::LoadFromStream(TStream& S) {
    Clear();
    ReadVersion(S);
    ReadRec(S, FData);
}

// --- shoulder protection ---

void TAOHogoWidth::Clear() {
    // Name is not touched here: InitData empties it and LoadFromStream reads over it.
    FData = TAOHogoWidth_Rec{};
    FASC.Clear();
    FRohai.Clear();
}

void TAOHogoWidth::InitData(std::int32_t nMkh) {
    Name.clear();
    FData.IsHogo = true;
    // 0.75 for mkMori, 1.0 for both other types.
    FData.dWidth = nMkh == mkMori ? 0.75 : 1.0;
    FData.dSlope1 = 0;
    FData.nSlpType1 = 0;
    FData.dSlope2 = 0;
    FData.nSlpType2 = 0;
    // Resets the curb's sizes to those of type 0 but leaves IsASC alone, so a curb that was on
    // stays on.
    FASC.InitData(0);
    FRohai.InitData();
}

// Reduces the strip to dWidth with dSlope1 and takes the curb away; the curb's sizes stay stored
// behind the cleared flag.
void TAOHogoWidth::Force2Dto3DMst() {
    FData.dWidth1 = 0;
    FData.dSlope2 = 0;
    FData.nSlpType1 = 0;
    FData.nSlpType2 = 0;
    FASC.Data()->IsASC = false;
}

void TAOHogoWidth::Assign(const TAOHogoWidth& S) {
    Name = S.Name;
    FData = S.FData;
    FASC.Assign(S.FASC);
    FRohai.Assign(S.FRohai);
}

bool TAOHogoWidth::SameData(const TAOHogoWidth& S) const {
    // Equal lengths are needed first, as the loop indexes both names with one i. Only A to Z are
    // folded, so "Type1" matches "TYPE1" while bytes outside ASCII must be identical.
    if (Name.size() != S.Name.size())
        return false;
    for (std::size_t i = 0; i < Name.size(); ++i) {
        char a = Name[i], b = S.Name[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    // The names were compared before this, so two strips that are both off still differ when their
    // names do.
    if (FData.IsHogo != S.FData.IsHogo)
        return false;
    if (!FData.IsHogo)
        return true;
    return FData.SameData(S.FData) && FASC.SameData(S.FASC) && FRohai.SameData(S.FRohai);
}

void TAOHogoWidth::SaveToStream(TStream& S) const {
    WriteValue(S, std::int32_t{0});
    WriteUString(S, Name);
    WriteRec(S, FData);
    // The curb needs a block of its own: its loader asks for the end of the stream to learn
    // whether the second record follows, and that answer is right only if the stream ends with the
    // curb.
    WriteBlock(S, [this](TStream& B) { FASC.SaveToStream(B); });
    WriteBlock(S, [this](TStream& B) { FRohai.SaveToStream(B); });
}

void TAOHogoWidth::LoadFromStream(TStream& S) {
    Clear();
    ReadVersion(S);
    ReadUString(S, Name);
    ReadRec(S, FData);
    ReadBlock(S, [this](TStream& B) { FASC.LoadFromStream(B); });
    ReadBlock(S, [this](TStream& B) { FRohai.LoadFromStream(B); });
}

// --- slope tier ---

void TAOERSlpData::InitData(std::int32_t nMkh) {
    // Starts from a zeroed record, so a flat tier has zeros in the n and k fields and a sloped one
    // has zeros in the h fields.
    FData = TAOERSlpData_Rec{};
    FData.TypeOfEarth = nMkh;
    FData.InterMode = 0;
    if (nMkh == mkFlat) {
        FData.nMode = 2;
        FData.hWidth = 5.0;
        FData.hSlp = 0;
        return;
    }
    FData.nMode = 0;
    FData.nHeight = 7.0;
    FData.nSlp = nMkh == mkMori ? 1.8 : 1.0;
    FData.kUmu = false;
    FData.kType = 0;
    FData.kWidth = 1.5;
    FData.kSlp = 0;
    FData.kHeight = 0;
    FData.kInterUmu = false;
}

// Leaves a tier with its type, InterMode 1 and zeros elsewhere, where InitData gives usable sizes
// and InterMode 0.
void TAOERSlpData::InitKmEdge(std::int32_t nMkh) {
    FData = TAOERSlpData_Rec{};
    FData.TypeOfEarth = nMkh;
    FData.InterMode = 1;
}

// With -1 the type stays and only the dependent value is worked out again: type 0, width 2 and
// slope 5 give kHeight 0.1.
void TAOERSlpData::SetkType(std::int32_t kNewType) {
    const TStep r = ConvStep({FData.kType, FData.kWidth, FData.kSlp, FData.kHeight}, kNewType);
    FData.kType = r.kType;
    FData.kWidth = r.width;
    FData.kSlp = r.slope;
    FData.kHeight = r.height;
}

void TAOERSlpData::SetMgData(double nwSlope, double nwHeight, double hkWidth, double hkSlope) {
    // A value replaces the field only when it is more than 5e-4 away, which keeps entered numbers
    // free of calculation noise: a stored 1.8 survives 1.8004 but gives way to 1.801. The field is
    // passed by value because the record is packed.
    auto take = [](double field, double v) { return std::fabs(field - v) > 5e-4 ? v : field; };
    // Mode 2 keeps its sizes in the h fields, so the nw values are ignored there.
    if (FData.nMode == 2) {
        FData.hWidth = take(FData.hWidth, hkWidth);
        FData.hSlp = take(FData.hSlp, hkSlope);
        return;
    }
    FData.nSlp = take(FData.nSlp, nwSlope);
    FData.nHeight = take(FData.nHeight, nwHeight);
    FData.kWidth = take(FData.kWidth, hkWidth);
    FData.kSlp = take(FData.kSlp, hkSlope);
}

std::string TAOERSlpData::Name() const {
    return "H=" + Num(FData.nHeight, 1) + ", 1:n=1:" + Num(FData.nSlp, 1);
}

bool TAOERSlpData::SameData(const TAOERSlpData& S) const {
    const TAOERSlpData_Rec &a = FData, &b = S.FData;
    if (a.TypeOfEarth != b.TypeOfEarth)
        return false;
    // A flat tier is described by hWidth and hSlp alone; leftovers in the other fields must not
    // make two of them differ.
    if (a.TypeOfEarth == mkFlat)
        return Eq4(a.hWidth, b.hWidth) && Eq4(a.hSlp, b.hSlp);
    return a.InterMode == b.InterMode && a.nMode == b.nMode && Eq4(a.nHeight, b.nHeight) &&
           Eq4(a.nSlp, b.nSlp) && Eq4(a.kWidth, b.kWidth) && Eq4(a.kSlp, b.kSlp) &&
           Eq4(a.kHeight, b.kHeight) && a.kInterUmu == b.kInterUmu;
}

void TAOERSlpData::SaveToStream(TStream& S) const {
    // Version 1 makes LoadFromStream take the berm values as they are stored.
    WriteValue(S, std::int32_t{1});
    WriteRec(S, FData);
}

void TAOERSlpData::LoadFromStream(TStream& S) {
    Clear();
    const std::int32_t v = ReadVersion(S);
    ReadRec(S, FData);
    // In version 0 records the berm's dependent value is not relied on; it is derived again by the
    // stored kType.
    if (v == 0)
        SetkType(-1);
}

// --- tier list ---

TAOERSlpData& TAOERSlpList::GetItems(int idx) const {
    if (idx < 0 || idx >= Count())
        throw EListError("TAOERSlpList: index " + std::to_string(idx) + " out of range");
    return *FList[static_cast<std::size_t>(idx)];
}

// Returning the index allows GetItems(Add()) to reach the new tier, whose fields are zero until
// the caller fills them.
int TAOERSlpList::Add() {
    FList.push_back(std::make_unique<TAOERSlpData>());
    return Count() - 1;
}

void TAOERSlpList::Insert(int nIdx) {
    // An index equal to Count() is accepted and appends.
    if (nIdx < 0 || nIdx > Count())
        throw EListError("TAOERSlpList: index " + std::to_string(nIdx) + " out of range");
    FList.insert(FList.begin() + nIdx, std::make_unique<TAOERSlpData>());
}

void TAOERSlpList::Delete(int nIdx) {
    // Called for its range check only; erase with a bad iterator would be undefined.
    GetItems(nIdx);
    FList.erase(FList.begin() + nIdx);
}

void TAOERSlpList::Exchange(int idx1, int idx2) {
    // Both indices are checked before anything moves, so a bad one leaves the list unchanged.
    GetItems(idx1);
    GetItems(idx2);
    std::swap(FList[static_cast<std::size_t>(idx1)], FList[static_cast<std::size_t>(idx2)]);
    // The repeat mark stays with its tier: with RepeatIndex 0, Exchange(0, 2) makes it 2.
    if (FData.RepeatIndex == idx1)
        FData.RepeatIndex = idx2;
    else if (FData.RepeatIndex == idx2)
        FData.RepeatIndex = idx1;
}

void TAOERSlpList::InitData(std::int32_t nMkh) {
    FList.clear();
    GetItems(Add()).InitData(nMkh);
    FData.RepeatIndex = 0;
    FData.AutoSlpMode = 0;
}

void TAOERSlpList::InitKmEdge(std::int32_t nMkh) {
    FList.clear();
    GetItems(Add()).InitKmEdge(nMkh);
}

void TAOERSlpList::Force2Dto3DMst(std::int32_t mkh) {
    FData.AutoSlpMode = 1;
    // A flat definition has a single tier. The test for more than one matters, because resize(1)
    // on an empty list would add a null pointer.
    if (mkh == mkFlat && Count() > 1)
        FList.resize(1);
    for (auto& t : FList)
        t->Force2Dto3DMst();
}

void TAOERSlpList::Assign(const TAOERSlpList& S) {
    // S has to be another list, since the tiers here are dropped before those of S are read.
    FData = S.FData;
    FList.clear();
    for (const auto& t : S.FList)
        GetItems(Add()).Assign(*t);
}

bool TAOERSlpList::SameData(const TAOERSlpList& S) const {
    if (Count() != S.Count() || FData.AutoSlpMode != S.FData.AutoSlpMode)
        return false;
    // The repeat index has a meaning only in mode 0; in the other modes a difference in it is
    // ignored.
    if (FData.AutoSlpMode == 0 && FData.RepeatIndex != S.FData.RepeatIndex)
        return false;
    for (int i = 0; i < Count(); ++i)
        if (!GetItems(i).SameData(S.GetItems(i)))
            return false;
    return true;
}

void TAOERSlpList::SaveToStream(TStream& S) const {
    WriteValue(S, std::int32_t{0});
    WriteRec(S, FData);
    WriteValue(S, static_cast<std::int32_t>(Count()));
    for (const auto& t : FList)
        WriteBlock(S, [&t](TStream& B) { t->SaveToStream(B); });
}

void TAOERSlpList::LoadFromStream(TStream& S) {
    FList.clear();
    ReadVersion(S);
    ReadRec(S, FData);
    std::int32_t n = 0;
    ReadValue(S, n);
    // Counts at least four bytes per tier, so 40 remaining bytes admit at most 10 tiers. A damaged
    // count is refused before any tier is made.
    if (n < 0 || n > BytesLeft(S) / 4)
        throw EReadError("TAOERSlpList: tier count " + std::to_string(n) + " beyond the data");
    for (std::int32_t i = 0; i < n; ++i) {
        TAOERSlpData& t = GetItems(Add());
        ReadBlock(S, [&t](TStream& B) { t.LoadFromStream(B); });
    }
}

// --- end of the earthwork ---

double TAOEndOfEarth::dHeight() const {
    // The record may hold signed values; the accessors give magnitudes, so the side or direction
    // has to come from elsewhere.
    return std::fabs(FData.dHeight);
}
double TAOEndOfEarth::dSlope() const {
    return std::fabs(FData.dSlope);
}
double TAOEndOfEarth::kWidth() const {
    return std::fabs(FData.kWidth);
}
// Needs the flag as well as a height, so an end can be switched on and still have no wall, only a
// step.
bool TAOEndOfEarth::IsEndOfWall() const {
    return FData.IsEndOfEarth && std::fabs(FData.dHeight) > 1e-8;
}
bool TAOEndOfEarth::IsEndOfStep() const {
    return FData.IsEndOfEarth && std::fabs(FData.kWidth) > 1e-8;
}

void TAOEndOfEarth::InitData(std::int32_t nMkh) {
    FData.Clear();
    FData.IsEndOfEarth = false;
    FData.TypeOfEarth = nMkh;
    // The wall sizes are set with the end still switched off; for mkFlat they remain 0.
    if (nMkh != mkFlat) {
        FData.dHeight = 1.2;
        FData.dSlope = 0.3;
    }
}

void TAOEndOfEarth::InitKmEdge(std::int32_t nMkh) {
    FData.Clear();
    FData.TypeOfEarth = nMkh;
}

void TAOEndOfEarth::SetkType(std::int32_t kNewType) {
    const TStep r = ConvStep({FData.kType, FData.kWidth, FData.kSlope, FData.kHeight}, kNewType);
    FData.kType = r.kType;
    FData.kWidth = r.width;
    FData.kSlope = r.slope;
    FData.kHeight = r.height;
}

bool TAOEndOfEarth::SameData(const TAOEndOfEarth& S) const {
    const TAOEndOfEarth_Rec &a = FData, &b = S.FData;
    if (a.IsEndOfEarth != b.IsEndOfEarth)
        return false;
    if (!a.IsEndOfEarth)
        return true;
    return Eq4(a.dHeight, b.dHeight) && Eq4(a.dSlope, b.dSlope) && Eq4(a.kWidth, b.kWidth) &&
           Eq4(a.kSlope, b.kSlope) && Eq4(a.kHeight, b.kHeight);
}

void TAOEndOfEarth::SaveToStream(TStream& S) const {
    WriteValue(S, std::int32_t{1});
    WriteRec(S, FData);
}

void TAOEndOfEarth::LoadFromStream(TStream& S) {
    Clear();
    const std::int32_t v = ReadVersion(S);
    ReadRec(S, FData);
    // As for a tier, version 0 gets the dependent berm value derived anew.
    if (v == 0)
        SetkType(-1);
}

// --- the definition ---

TAOEarth::TAOEarth() = default;

// The parts start from their defaults and Assign then fills them, so the calculated points of the
// copy are not those of S.
TAOEarth::TAOEarth(const TAOEarth& S) {
    Assign(S);
}

TAOEarth& TAOEarth::operator=(const TAOEarth& S) {
    // Skips the save and load that Assign would run for an object assigned to itself.
    if (this != &S)
        Assign(S);
    return *this;
}

void TAOEarth::Clear() {
    FData = TAOEarth_Rec{};
    FWallEarth = TAOWallEarth_Rec{};
    FHogo.Clear();
    FERSlpList.Clear();
    FEndOfEarth.Clear();
}

void TAOEarth::InitData(std::int32_t nMkh) {
    FData.TypeOfEarth = nMkh;
    FHogo.InitData(nMkh);
    FERSlpList.InitData(nMkh);
    FEndOfEarth.InitData(nMkh);
    FWallEarth.InitData();
}

// Uses the type already stored, so InitData or a load must have set it. Strip and wall record are
// left as they are.
void TAOEarth::InitKmEdge() {
    FEndOfEarth.InitKmEdge(FData.TypeOfEarth);
    FERSlpList.InitKmEdge(FData.TypeOfEarth);
}

void TAOEarth::Force2Dto3DMst() {
    FHogo.Force2Dto3DMst();
    FERSlpList.Force2Dto3DMst(FData.TypeOfEarth);
    FEndOfEarth.Force2Dto3DMst(FData.TypeOfEarth);
}

void TAOEarth::Assign(const TAOEarth& S) {
    // The copy below clears the tiers before reading them from S, which would lose them if both
    // were one object; a round trip through memory gives the same result.
    if (this == &S) {
        TMemoryStream m;
        S.SaveToStream(m);
        m.SetPosition(0);
        LoadFromStream(m);
        return;
    }
    // What the stream form carries, field by field as a save and load would:
    // the records byte for byte, the name through UTF-16, a new tier for
    // every tier; the calculated lines stay as they are.
    std::string name = Utf16ToUtf8(Utf8ToUtf16(S.FHogo.Name));
    // The name was converted into a local first, so an exception thrown there leaves this
    // definition unchanged.
    CopyRec(FData, S.FData);
    FHogo.Name = std::move(name);
    CopyRec(*FHogo.Data(), *S.FHogo.Data());
    CopyRec(*FHogo.ASC().Data(), *S.FHogo.ASC().Data());
    CopyRec(*FHogo.ASC().bkStr(), *S.FHogo.ASC().bkStr());
    CopyRec(*FHogo.Rohai().Data(), *S.FHogo.Rohai().Data());
    FERSlpList.Clear();
    CopyRec(*FERSlpList.Data(), *S.FERSlpList.Data());
    for (int i = 0; i < S.FERSlpList.Count(); ++i)
        CopyRec(*FERSlpList.GetItems(FERSlpList.Add()).Data(), *S.FERSlpList.GetItems(i).Data());
    CopyRec(*FEndOfEarth.Data(), *S.FEndOfEarth.Data());
    CopyRec(FWallEarth, S.FWallEarth);
}

bool TAOEarth::SameData(const TAOEarth& S) const {
    return FData.TypeOfEarth == S.FData.TypeOfEarth && FHogo.SameData(S.FHogo) &&
           FERSlpList.SameData(S.FERSlpList) && FEndOfEarth.SameData(S.FEndOfEarth) &&
           FWallEarth.SameData(S.FWallEarth);
}

std::string TAOEarth::Name() const {
    std::string t;
    for (int i = 0; i < FERSlpList.Count(); ++i) {
        const std::string s = "1:" + Num(FERSlpList[i].Data()->nSlp, 2);
        t = i == 0 ? s : t + "-" + s;
    }
    // An end wall is listed after the tiers with its slope as a magnitude: two tiers and a wall
    // read 1:a-1:b-1:c.
    if (FEndOfEarth.IsEndOfWall())
        t = t + "-1:" + Num(FEndOfEarth.dSlope(), 2);
    // mkFlat shares the second prefix with mkKiri.
    return (FData.TypeOfEarth == mkMori ? "盛" : "切") + t;
}

void TAOEarth::SaveToStream(TStream& S) const {
    WriteValue(S, std::int32_t{0});
    WriteRec(S, FData);
    WriteBlock(S, [this](TStream& B) { FHogo.SaveToStream(B); });
    WriteBlock(S, [this](TStream& B) { FERSlpList.SaveToStream(B); });
    WriteBlock(S, [this](TStream& B) { FEndOfEarth.SaveToStream(B); });
    WriteRec(S, FWallEarth);
}

void TAOEarth::LoadFromStream(TStream& S) {
    Clear();
    ReadVersion(S);
    ReadRec(S, FData);
    ReadBlock(S, [this](TStream& B) { FHogo.LoadFromStream(B); });
    ReadBlock(S, [this](TStream& B) { FERSlpList.LoadFromStream(B); });
    ReadBlock(S, [this](TStream& B) { FEndOfEarth.LoadFromStream(B); });
    // A stream that ends before the wall record gets the InitData sizes with the wall off, not the
    // zeros left by Clear.
    if (IsStreamEnd(S))
        FWallEarth.InitData();
    else
        ReadRec(S, FWallEarth);
}

} // namespace kel
