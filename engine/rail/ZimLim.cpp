/*
 * Holds the clearance dimensions of seven rail types and works out widths and heights from them.
 * InitData lays the numbers out in slots whose meaning depends on the rail type, and the getters
 * find the right slot through Col, so a change to one layout must be matched in the other. Sets
 * are kept in lists, one list per rail type in the master. The master loads into a temporary
 * object and swaps the lists in once the read is complete.
 */
#include "engine/rail/ZimLim.h"

#include "engine/rail/RailCalc.h"

#include "core/base/FileCache.h"
#include "engine/rail/internal/RailIO.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace kel {

namespace {

// Indexed by rail type, as is the table below, so both must keep the same order.
const char* const kRailTypeNames[7] = {
    "普通鉄道(直流電化区間)",
    "普通鉄道(交流電化区間)",
    "新幹線",
    "地下鉄(G)",
    "地下鉄(M)",
    "地下鉄(H,Z,N)",
    "私鉄(T)",
};
const char* const kRailTypeListNames[7] = {
    "直流断面データ",      "交流断面データ",          "新幹線断面データ",  "地下鉄(G)断面データ",
    "地下鉄(M)断面データ", "地下鉄(H,Z,N)断面データ", "私鉄(T)断面データ",
};

// Writes just the values given and does not check the target's size: the list must fit the array,
// and later slots keep what they held.
void Fill(int32_t* dst, std::initializer_list<int32_t> v) {
    int i = 0;
    for (int32_t x : v)
        dst[i++] = x;
}

// Floor(v + 0.50001).
int32_t RoundDim(double v) {
    // Halves go up, and the extra 0.00001 also lifts values a hair under a half: 10.5 gives 11,
    // 10.4 gives 10 and -2.5 gives -2.
    return FloorToInt32(v + 0.50001);
}

// Marked as not returning, so a switch branch may end in this call without a return value and
// without running on into the next case.
[[noreturn]] void Bad(const char* msg) {
    throw EKelError(msg);
}

// The row of a rail type: 0 for types 0 and 1, then 1..4 for 2, 3, 4 and 5/6.
int Col(int32_t rt, const char* msg) {
    // Types that keep their base dimensions in the same slots share a row. Other numbers, such as
    // -1 or 7, throw the caller's message.
    switch (rt) {
    case 0:
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 3;
    case 5:
    case 6:
        return 4;
    default:
        Bad(msg);
    }
}

// The least room one stored set takes: the name's count, the rail type and the record. It is used
// to check the set count when a list is read.
constexpr int64_t kSetMinBytes = 4 + 4 + static_cast<int64_t>(sizeof(TZimLim_Rec));

} // namespace

std::string RailTypeName(int32_t RailType) {
    return RailType >= 0 && RailType <= 6 ? kRailTypeNames[RailType] : "";
}
std::string RailTypeListName(int32_t RailType) {
    return RailType >= 0 && RailType <= 6 ? kRailTypeListNames[RailType] : "";
}

void TZimLim_Rec::Clear() {
    std::memset(this, 0, sizeof(*this));
}

void TZimLim_Rec::InitTrolley(int32_t RailType) {
    // Zeroed first, so changing to a type other than 0 or 1 leaves no old trolley values behind.
    std::memset(Trolley_Dim, 0, sizeof(Trolley_Dim));
    if (RailType == 0 || RailType == 1) {
        Trolley_Dim[0] = 500;
        Trolley_Dim[1] = 4550;
    }
}

// Sets the name but does not call InitData; such a set is meant to be filled by Assign or a load.
TZimLimData::TZimLimData() : FName("新規") {}

TZimLimData::TZimLimData(const std::string& AName, int32_t ARailType) : FName(AName), FRailType(ARailType) {
    InitData();
}

// Starts from a zeroed record, so slots a type does not use read as 0. For an unknown rail type,
// it returns with the whole record zero.
void TZimLimData::InitData() {
    FData.Clear();
    int32_t* B = FData.Base_Dim;
    int32_t* T = FData.Top_Dim;
    // Zero-filled, so corrections not listed by a type are copied as 0.
    int32_t H[33] = {};
    switch (FRailType) {
    case 0:
        Fill(B, {2150, 3800, 3150, 2450, 4300, 920, 375, 25});
        Fill(T, {1800, 2700, 5700, 4000});
        Fill(H, {1475, 1170, 1110, 330});
        break;
    case 1:
        Fill(B, {2150, 3800, 3150, 2450, 4500, 920, 375, 25});
        Fill(T, {1800, 2900, 5900});
        Fill(H, {1475, 1170, 1110, 330});
        break;
    case 2:
        Fill(B, {4000, 4400, 3650, 3090, 4600, 4000, 1900, 600, 35});
        Fill(T, {2200, 7700, 5700});
        Fill(H, {1750, 1320, 720});
        break;
    // Types 3 to 6 give no top dimensions; their heights are taken from Base_Dim in GetKenH3 and
    // GetKenHT.
    case 3:
        Fill(B, {1830, 2340, 3000, 2700, 2940, 2000, 3640, 3530, 3177, 1000, 375, 25});
        break;
    case 4:
        Fill(B, {2000, 3200, 2900, 2940, 2000, 3800, 3350, 1000, 465, 375, 25});
        Fill(H, {95, 1160});
        break;
    case 5:
        Fill(B, {1800, 2400, 3200, 2950, 2050, 5500, 5200, 3900, 3500, 1050, 475, 25});
        Fill(H, {1450, 1025, 1050, 450});
        break;
    case 6:
        Fill(B, {1600, 2600, 3600, 3050, 2390, 5750, 5250, 3808, 3308, 920, 355, 25});
        Fill(H, {1450, 1195, 1110, 280});
        break;
    default:
        return;
    }
    // Both sides start with the same 33 corrections.
    for (int lr = 0; lr < 2; ++lr)
        std::memcpy(FData.Hosei_Dim[lr], H, sizeof(H));
    InitTrolley();
}

// Refills the top dimensions for the current Top_Type. They are wiped first, since the types use
// between two and six slots; an unknown type leaves them zero. The values of type 0 are those
// InitData gives to rail type 2.
void TZimLimData::InitTopData() {
    std::memset(FData.Top_Dim, 0, sizeof(FData.Top_Dim));
    int32_t* T = FData.Top_Dim;
    switch (FData.Top_Type) {
    case 0:
        Fill(T, {2200, 7700, 5700});
        break;
    case 1:
        Fill(T, {600, 2000, 3000, 6450, 5950, 5450});
        break;
    case 2:
        Fill(T, {1400, 2000, 3000, 6150, 5950, 5450});
        break;
    case 3:
        Fill(T, {2000, 3000, 5600, 5100});
        break;
    case 4:
        Fill(T, {3000, 4900});
        break;
    default:
        break;
    }
}

void TZimLimData::Assign(const TZimLimData& Src) {
    FName = Src.FName;
    FRailType = Src.FRailType;
    FData = Src.FData;
}

void TZimLimData::LoadFromStream(TStream& S) {
    // Clears first and reads into locals, so a read that throws leaves a cleared set instead of a
    // mixture of old and new values.
    Clear();
    std::string name = ReadString(S);
    int32_t rt = 0;
    ReadValue(S, rt);
    TZimLim_Rec rec;
    rail::ReadRec(S, rec);
    FName = std::move(name);
    FRailType = rt;
    FData = rec;
}

void TZimLimData::SaveToStream(TStream& S) {
    // Unused bytes are written as zeros, so leftovers from a loaded record do not reach the file.
    std::memset(FData.fill, 0, sizeof(FData.fill));
    WriteString(S, FName);
    WriteValue(S, FRailType);
    rail::WriteRec(S, FData);
}

int32_t TZimLimData::GetKenWide() const {
    // One slot number per Col row. Rail type 6 maps to row 4, then to slot 2, which InitData fills
    // with 3600; type 0 reads slot 1, 3800.
    static const int idx[5] = {1, 1, 2, 1, 2};
    return FData.Base_Dim[idx[Col(FRailType, "GetKenWide: RailTypeが不正")]];
}
int32_t TZimLimData::GetKenPWide() const {
    static const int idx[5] = {2, 2, 3, 2, 3};
    return FData.Base_Dim[idx[Col(FRailType, "GetKenPWide: RailTypeが不正")]];
}
int32_t TZimLimData::GetKenHF() const {
    static const int idx[5] = {5, 6, 9, 7, 9};
    return FData.Base_Dim[idx[Col(FRailType, "GetKenHF: RailTypeが不正")]];
}
double TZimLimData::GetKenHPH() const {
    // The same slots as in GetKenHF, returned as double; the two tables have to be changed
    // together.
    static const int idx[5] = {5, 6, 9, 7, 9};
    return FData.Base_Dim[idx[Col(FRailType, "GetKen_HPH: RailTypeが不正")]];
}
int32_t TZimLimData::GetFootH2() const {
    static const int idx[5] = {6, 7, 10, 8, 10};
    return FData.Base_Dim[idx[Col(FRailType, "GetFootH2: RailTypeが不正")]];
}
int32_t TZimLimData::GetFootH3() const {
    static const int idx[5] = {7, 8, 11, 9, 11};
    return FData.Base_Dim[idx[Col(FRailType, "GetFootH3: RailTypeが不正")]];
}
int32_t TZimLimData::GetFootW1() const {
    static const int idx[5] = {1, 1, 2, 1, 2};
    // Half the width, with an odd width rounded up: 3800 gives 1900 and 3801 gives 1901.
    return (FData.Base_Dim[idx[Col(FRailType, "GetFootW1: RailTypeが不正")]] + 1) / 2;
}
int32_t TZimLimData::GetFootW2() const {
    static const int idx[5] = {2, 2, 3, 2, 3};
    return (FData.Base_Dim[idx[Col(FRailType, "GetFootW2: RailTypeが不正")]] + 1) / 2;
}
int32_t TZimLimData::GetFootW3() const {
    static const int idx[5] = {3, 3, 5, 4, 4};
    return (FData.Base_Dim[idx[Col(FRailType, "GetFootW3: RailTypeが不正")]] + 1) / 2;
}

// For row 0, finds the height at which an arc of radius B[0], with its top at B[4], reaches half
// the width B[1]. The type 0 defaults give 4300 - 2150 + sqrt(2150² - 1900²) = 3156.2, so 3156,
// the Ken_HB that TRailInfo_Rec::InitData sets. The absolute value keeps the root real when half
// the width exceeds the radius. The other rows store the height directly.
int32_t TZimLimData::GetKenHB() const {
    const int32_t* B = FData.Base_Dim;
    switch (Col(FRailType, "GetKenHB: RailTypeが不正")) {
    case 0: {
        const double b0 = B[0], b1 = B[1];
        return RoundDim(B[4] - b0 + std::sqrt(std::fabs(b0 * b0 - (b1 / 2) * (b1 / 2))));
    }
    case 1:
        return RoundDim(B[4]);
    case 2:
        return RoundDim(B[8]);
    case 3:
        return RoundDim(B[6]);
    default:
        return RoundDim(B[8]);
    }
}

int32_t TZimLimData::GetKenH3() const {
    const int32_t* B = FData.Base_Dim;
    const int32_t* T = FData.Top_Dim;
    switch (Col(FRailType, "GetKenH3: RailTypeが不正")) {
    case 0:
        return RoundDim(T[2]);
    case 1:
        // The slot depends on Top_Type because InitTopData arranges the top dimensions differently
        // for each; the cases here must follow its lists.
        switch (FData.Top_Type) {
        case 0:
        case 4:
            return RoundDim(T[1]);
        case 1:
        case 2:
            return RoundDim(T[3]);
        case 3:
            return RoundDim(T[2]);
        default:
            Bad("GetKenH3: TopTypeが不正");
        }
    case 2:
        return RoundDim(B[6]);
    default:
        return RoundDim(B[5]);
    }
}

int32_t TZimLimData::GetKenHT() const {
    const int32_t* B = FData.Base_Dim;
    const int32_t* T = FData.Top_Dim;
    const double t0 = T[0], t1 = T[1];
    switch (Col(FRailType, "GetKenHT: RailTypeが不正")) {
    case 0:
        // Types 0 and 1 share a row but not a top layout. Type 0 stores the arc's centre height in
        // T[3]: 4000 + sqrt(1800² - 1350²) = 5190.6, so 5191. Type 1 has no such slot and derives
        // it as the top less the radius: 5900 - 1800 + 1066.5 gives 5167.
        if (FRailType == 0)
            return RoundDim(T[3] + std::sqrt(std::fabs(t0 * t0 - (t1 / 2) * (t1 / 2))));
        return RoundDim(T[2] - t0 + std::sqrt(std::fabs(t0 * t0 - (t1 / 2) * (t1 / 2))));
    case 1:
        switch (FData.Top_Type) {
        case 0:
            return RoundDim(T[2]);
        case 1:
        case 2:
            return RoundDim(T[5]);
        case 3:
            return RoundDim(T[3]);
        case 4:
            return RoundDim(T[1]);
        default:
            Bad("GetKenHT: TopTypeが不正");
        }
    // From this row on, the result equals that of GetKenH3, as both read the same slot.
    case 2:
        return RoundDim(B[6]);
    default:
        return RoundDim(B[5]);
    }
}

double TZimLimData::GetKenWA() const {
    // Called before the switch, so a bad rail type throws here and the default branch below sees
    // only types 3 to 6.
    const double w = GetKenWide();
    const int32_t* B = FData.Base_Dim;
    const int32_t* T = FData.Top_Dim;
    double a = 0;
    switch (FRailType) {
    case 0: {
        // The half width of the top arc at height T[2]. The defaults give d = 1700 and a =
        // sqrt(1800² - 1700²) = 591.6, so the result is 1900 - 591.6 = 1308.4. The max keeps the
        // root real when d exceeds the radius.
        const double t0 = T[0], d = double(T[2]) - T[3];
        a = std::sqrt(std::max(0.0, t0 * t0 - d * d));
        break;
    }
    case 1:
        a = 0;
        break;
    case 2:
        a = T[0] / 2.0;
        break;
    default:
        a = B[0] / 2.0;
        break;
    }
    return w / 2.0 - a;
}

double TZimLimData::GetKenWB(int32_t G) const {
    // Half of what the width leaves beyond G, kept as a fraction: (3800 - 1067) / 2 = 1366.5. It
    // turns negative when G is the larger.
    return (double(GetKenWide()) - G) / 2.0;
}
double TZimLimData::GetKenWPB(int32_t G) const {
    return (double(GetKenPWide()) - G) / 2.0;
}

// ---------------------------------------------------------------------------

void TZimLimList::InitData(const std::string& DefName) {
    // Leaves exactly one set, with default dimensions for the list's rail type.
    Clear();
    Add(DefName.empty() ? std::string("建築限界データ") : DefName);
}

int TZimLimList::Add(const std::string& S) {
    FList.push_back(std::make_unique<TZimLimData>(S, FRailType));
    return Count() - 1;
}
int TZimLimList::Add() {
    // Appends a set without the list's rail type or its dimensions; Assign uses it and overwrites
    // the set at once.
    FList.push_back(std::make_unique<TZimLimData>());
    return Count() - 1;
}
void TZimLimList::Insert(const std::string& S, int nIndex) {
    // An index equal to Count() is accepted and appends, unlike in Delete, where it is out of
    // range.
    if (nIndex < 0 || nIndex > Count())
        rail::IndexError(nIndex, Count());
    FList.insert(FList.begin() + nIndex, std::make_unique<TZimLimData>(S, FRailType));
}
void TZimLimList::Delete(int nIndex) {
    rail::CheckIndex(nIndex, Count());
    FList.erase(FList.begin() + nIndex);
}
void TZimLimList::Copy(int DstIdx, int SrcIdx) {
    // Copies the name and rail type along with the dimensions; the target keeps its place in the
    // list.
    GetItems(DstIdx).Assign(GetItems(SrcIdx));
}
void TZimLimList::Exchange(int nIndex1, int nIndex2) {
    rail::CheckIndex(nIndex1, Count());
    rail::CheckIndex(nIndex2, Count());
    // Only the pointers change places, so a reference to a set stays valid but is then found under
    // the other index.
    std::swap(FList[nIndex1], FList[nIndex2]);
}
TZimLimData& TZimLimList::Last() {
    return GetItems(Count() - 1);
}
TZimLimData& TZimLimList::GetItems(int nIndex) {
    rail::CheckIndex(nIndex, Count());
    return *FList[nIndex];
}
const TZimLimData& TZimLimList::GetItems(int nIndex) const {
    rail::CheckIndex(nIndex, Count());
    return *FList[nIndex];
}
std::vector<std::string> TZimLimList::Names() const {
    std::vector<std::string> r;
    for (auto& p : FList)
        r.push_back(p->Name());
    return r;
}
void TZimLimList::Assign(const TZimLimList& Src) {
    // Src has to be a different list, as its sets would be gone after this. The list's own rail
    // type is kept, while each copied set brings its own.
    Clear();
    for (auto& p : Src.FList) {
        Add();
        Last().Assign(*p);
    }
}

void TZimLimList::LoadFromStream(TStream& S) {
    std::vector<std::unique_ptr<TZimLimData>> fresh;
    const int32_t n = rail::ReadCount(S, kSetMinBytes);
    fresh.reserve(n);
    for (int32_t i = 0; i < n; ++i) {
        auto d = std::make_unique<TZimLimData>();
        d->LoadFromStream(S);
        fresh.push_back(std::move(d));
    }
    // Replaces the old sets only after every new one has been read; an exception before this
    // leaves the list as it was.
    FList = std::move(fresh);
}

void TZimLimList::SaveToStream(TStream& S) {
    WriteValue(S, static_cast<int32_t>(Count()));
    for (auto& p : FList)
        p->SaveToStream(S);
}

// ---------------------------------------------------------------------------

TZimLimKMst::TZimLimKMst() {
    // The lists must exist before MakeDefData, which reaches through their pointers.
    for (int i = 0; i < 7; ++i)
        FLists[i] = std::make_unique<TZimLimList>(i);
    MakeDefData(-1);
}

TZimLimList* TZimLimKMst::GetList(int32_t ARailType) {
    // Returns null for an unknown type instead of throwing, so callers have to test the result.
    if (ARailType < 0 || ARailType > 6)
        return nullptr;
    return FLists[ARailType].get();
}

void TZimLimKMst::Clear() {
    for (auto& l : FLists)
        l->Clear();
}

void TZimLimKMst::MakeDefData(int /*DefNameIdx*/) {
    Clear();
    FVER = 102;
    // Gives each list one default set, so a new master has something to offer for each type.
    for (int i = 0; i < 7; ++i)
        FLists[i]->Add(RailTypeListName(i));
}

std::string TZimLimKMst::MstFileName() {
    return GetMasterFolder() + "KelRWK.MST";
}
bool TZimLimKMst::IsMstFile() {
    return rail::FileExists(MstFileName());
}

void TZimLimKMst::LoadFromFile() {
    LoadFromFile(MstFileName());
}
void TZimLimKMst::LoadFromFile(const std::string& FileName) {
    // A missing file is not an error: the sets already held stay in use.
    if (!rail::FileExists(FileName))
        return;
    rail::LoadFile(FileName, [&](TStream& s) { LoadFromStream(s); });
}
void TZimLimKMst::SaveToFile() {
    SaveToFile(MstFileName());
}
void TZimLimKMst::SaveToFile(const std::string& FileName) {
    rail::SaveFile(FileName, [&](TStream& s) { SaveToStream(s); });
}

void TZimLimKMst::ReadInto(TStream& S) {
    // Needed although the object is new: its constructor has put default sets in the lists, and
    // the Add calls below would append a second one.
    Clear();
    uint32_t ver = 0;
    ReadValue(S, ver);
    if (ver / 100 > 1)
        throw EKelError(kZimMstVersionError);
    for (int i = 0; i < 3; ++i)
        FLists[i]->LoadFromStream(S);
    // Older files hold fewer lists: three below version 101, six at 101 and seven from 102. A list
    // the file lacks gets one default set, so a version 101 file supplies types 0 to 5 and type 6
    // is made here.
    if (ver < 101) {
        for (int i = 3; i <= 5; ++i)
            FLists[i]->Add(RailTypeListName(i));
    } else {
        for (int i = 3; i <= 5; ++i)
            FLists[i]->LoadFromStream(S);
    }
    if (ver < 102)
        FLists[6]->Add(RailTypeListName(6));
    else
        FLists[6]->LoadFromStream(S);
    FVER = 102;
}

void TZimLimKMst::LoadFromStream(TStream& S) {
    TZimLimKMst fresh;
    fresh.ReadInto(S);
    // Done only after a complete read. The old lists pass to the temporary and are destroyed with
    // it, so a pointer taken from GetList before loading must be fetched again.
    for (int i = 0; i < 7; ++i)
        std::swap(FLists[i], fresh.FLists[i]);
    FVER = fresh.FVER;
}

void TZimLimKMst::SaveToStream(TStream& S) {
    FVER = 102;
    WriteValue(S, FVER);
    // Writes the lists in rail type order without a marker between them; ReadInto depends on that
    // order and on seven lists at version 102.
    for (auto& l : FLists)
        l->SaveToStream(S);
}

} // namespace kel
