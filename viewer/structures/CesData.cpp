/*
 * Holds a route's structures in three lists (tunnels, bridges, boxes) plus a record of
 * automatic-placement values, and saves, loads, compares and queries them as one unit. Files and
 * streams share one path: the file calls rewrite the extension and hand a stream to the same
 * reader and writer, and the change check compares what that writer produces. Loading fills a
 * separate object and swaps it in at the end, so a refused load leaves the current data alone.
 * Station edits, hit tests and area or model calculations are passed on to the three lists.
 */
#include "viewer/structures/CesData.h"
#include "viewer/structures/StructFiles.h"

#include "core/base/Stream.h"
#include "core/values/StaList.h"
#include "platform/sys/KelError.h"
#include "viewer/slope/Norimen.h"

#include <cmath>
#include <cstring>
#include <filesystem>

namespace kel {

const char* const kCesFileHeader = "Orv-VeldⅣ Ver12.0 土木構造物データファイル";

// The lists are created in the initialiser list because Clear() dereferences them. They are never
// null afterwards, which is why no method tests them.
TCESData::TCESData()
    : FTnlList(std::make_unique<TCETnlList>()), FBrdList(std::make_unique<TCEBrdList>()),
      FBoxList(std::make_unique<TCEBoxList>()) {
    Clear();
}

void TCESData::Clear() {
    std::memset(&FDATA, 0, sizeof FDATA);
    std::memset(&FAutoData, 0, sizeof FAutoData);
    FTnlList->Clear();
    FBrdList->Clear();
    FBoxList->Clear();
    // The calculated mark belongs to the old contents, so it falls with them; only CalcCstArea()
    // raises it again.
    FIsCalcCstLrSta = false;
}

// The self check comes first because Clear() would otherwise empty the source before it is copied.
// The calculated mark is not copied: the target stays at false until CalcCstArea() runs on it.
void TCESData::Assign(const TCESData& Source) {
    if (&Source == this)
        return;
    Clear();
    FDATA = Source.FDATA;
    FTnlList->Assign(*Source.FTnlList);
    FBrdList->Assign(*Source.FBrdList);
    FBoxList->Assign(*Source.FBoxList);
    FAutoData = Source.FAutoData;
}

// Exchanges the list pointers, not the items, so a list pointer taken from GetCstList() earlier
// now belongs to the other object. After LoadFromStream() that other object is destroyed, so fetch
// such pointers again after a load.
void TCESData::Swap(TCESData& Other) noexcept {
    std::swap(FDATA, Other.FDATA);
    std::swap(FTnlList, Other.FTnlList);
    std::swap(FBrdList, Other.FBrdList);
    std::swap(FBoxList, Other.FBoxList);
    std::swap(FAutoData, Other.FAutoData);
    std::swap(FIsCalcCstLrSta, Other.FIsCalcCstLrSta);
}

// Replaces only the last extension, or adds one if there is none: "a.1.dat" becomes "a.1.AST" and
// "a" becomes "a.AST". Saving and loading both go through it, so the same name given to either
// reaches the same file.
std::string TCESData::ChangeExt(const std::string& FileName) {
    return std::filesystem::path(FileName).replace_extension(".AST").string();
}

// Reads in the exact order WriteTo() writes. It fills the object piece by piece and may throw
// halfway, so it is meant for a fresh object, as LoadFromStream() uses it.
bool TCESData::ReadFrom(TStream& S) {
    ReadString(S); // any header text is taken
    std::int32_t ver = 0;
    cst::ReadRaw(S, ver);
    // The version is tested before any record is read, since a newer layout could not be
    // interpreted.
    if (ver > kCesFileVersion)
        return false;
    cst::ReadRaw(S, FDATA);
    std::memset(FDATA.Reserved, 0, sizeof FDATA.Reserved);
    // Versions up to 100 have the tunnel and bridge lists read with the flag off, later ones with
    // it on; 100 itself still counts as old.
    const bool blocks = ver > 100;
    FTnlList->LoadFromStream(S, blocks);
    FBrdList->LoadFromStream(S, blocks);
    if (FDATA.IsSeveAutoData) {
        cst::ReadRaw(S, FAutoData);
        std::memset(FAutoData.Reserved, 0, sizeof FAutoData.Reserved);
    } else {
        // Data stored without the automatic values gets the defaults rather than zeros.
        InitAutoData();
    }
    // The box list is the last part and may be absent; a stream that ends here is still valid and
    // leaves the list empty.
    if (BytesLeft(S) > 0)
        ReadBlock(S, [this](TStream& B) { FBoxList->LoadFromStream(B); });
    return true;
}

// False means a too new version or an EKelError while reading; this object is then unchanged,
// though the stream has already been advanced.
bool TCESData::LoadFromStream(TStream& S) {
    TCESData fresh;
    try {
        if (!fresh.ReadFrom(S))
            return false;
    } catch (const EKelError&) {
        return false;
    }
    Swap(fresh);
    return true;
}

void TCESData::WriteTo(TStream& S) const {
    WriteString(S, std::string(kCesFileHeader));
    cst::WriteRaw(S, kCesFileVersion);
    TCEStructure_Rec r{};
    // Always set, because the automatic values are always written below and ReadFrom() looks at
    // this flag to decide whether to read them.
    r.IsSeveAutoData = 1;
    cst::WriteRaw(S, r);
    FTnlList->SaveToStream(S);
    FBrdList->SaveToStream(S);
    // Works on a copy so that the method stays const. Zeroed reserved bytes keep equal data
    // byte-identical, which IsModified() relies on.
    TCESAutoData_Rec a = FAutoData;
    std::memset(a.Reserved, 0, sizeof a.Reserved);
    cst::WriteRaw(S, a);
    WriteBlock(S, [this](TStream& B) { FBoxList->SaveToStream(B); });
}

bool TCESData::SaveToStream(TStream& S) {
    FDATA.IsSeveAutoData = 1;
    std::memset(FDATA.Reserved, 0, sizeof FDATA.Reserved);
    WriteTo(S);
    return true;
}

std::vector<std::uint8_t> TCESData::SavedBytes() const {
    TMemoryStream m;
    WriteTo(m);
    return m.Bytes();
}

bool TCESData::SaveToFile(const std::string& FileName) {
    FDATA.IsSeveAutoData = 1;
    return structfile::Save(ChangeExt(FileName), [&](TStream& m) { WriteTo(m); });
}

bool TCESData::LoadFromFile(const std::string& FileName) {
    return structfile::Load(ChangeExt(FileName), [&](TStream& m) { return LoadFromStream(m); });
}

// With a reference object, any difference in the saved bytes counts. Without one, only the
// presence of an item does, so changed automatic values alone give false.
bool TCESData::IsModified(const TCESData* ACstData) const {
    if (ACstData)
        return SavedBytes() != ACstData->SavedBytes();
    return FTnlList->Count() > 0 || FBrdList->Count() > 0 || FBoxList->Count() > 0;
}

void TCESData::ReverseSta(double ssta, double esta) {
    FTnlList->ReverseSta(ssta, esta);
    FBrdList->ReverseSta(ssta, esta);
    FBoxList->ReverseSta(ssta, esta);
}

void TCESData::ShiftSta(double OldSta, double NewSta) {
    FTnlList->ShiftSta(OldSta, NewSta);
    FBrdList->ShiftSta(OldSta, NewSta);
    FBoxList->ShiftSta(OldSta, NewSta);
}

// An empty type list means all three lists. Otherwise the numbers are those of GetCstList(), and
// unknown ones are skipped, so {7} alone gives false.
bool TCESData::IsHitSta(double ASta, const std::vector<int>& ATypes) const {
    if (ATypes.empty())
        return FTnlList->IsHitSta(ASta) || FBrdList->IsHitSta(ASta) || FBoxList->IsHitSta(ASta);
    for (int t : ATypes)
        if (const TCustomCEList* l = GetCstList(t); l && l->IsHitSta(ASta))
            return true;
    return false;
}

void TCESData::InitTnlList(const TTnlRoadSection& ARoad, bool AFlg) {
    FTnlList->InitData(ARoad, AFlg);
}

void TCESData::InitBrdList(bool AFlg, int ANorimenFlg) {
    FBrdList->InitData(AFlg, ANorimenFlg);
}

void TCESData::ResetData() {
    FTnlList->ResetRangeSta();
    FBrdList->ResetRangeSta();
    FBoxList->ResetRangeSta();
}

void TCESData::InitAutoData() {
    std::memset(&FAutoData, 0, sizeof FAutoData);
    // The host kind changes just two defaults: the tunnel height (5 or 10) and the first bridge
    // height (3 or 10).
    const bool rail = IsRailDesignHost();
    FAutoData.dTnlHeight = rail ? 5 : 10;
    FAutoData.dTnlLen = 50;
    FAutoData.dTnlPit = 10;
    FAutoData.dBrdHeight1 = rail ? 3 : 10;
    FAutoData.dBrdHeight2 = 10;
    FAutoData.dBrdLen = 10;
    FAutoData.dBrdPit = 5;
}

int TCESData::BridgeCount() const {
    int n = 0;
    for (int i = 0; i < FBrdList->Count(); ++i)
        n += FBrdList->GetItems(i).nBrdType() == 0;
    return n;
}

int TCESData::ViaductCount() const {
    int n = 0;
    for (int i = 0; i < FBrdList->Count(); ++i)
        n += FBrdList->GetItems(i).nBrdType() == 1;
    return n;
}

namespace {

TCEBrdData* NthOfType(const TCEBrdList& L, int type, int nIndex) {
    // The index drops only on items of the wanted type, because && stops before the decrement
    // otherwise. With types 0, 1, 0 and type 0, index 1 drops to 0 at the first item, skips the
    // second and returns the third. A negative or too large index ends in nullptr.
    for (int i = 0; i < L.Count(); ++i)
        if (L.GetItems(i).nBrdType() == type && nIndex-- == 0)
            return &L.GetItems(i);
    return nullptr;
}

} // namespace

TCEBrdData* TCESData::GetBridge(int nIndex) const {
    return NthOfType(*FBrdList, 0, nIndex);
}

TCEBrdData* TCESData::GetViaduct(int nIndex) const {
    return NthOfType(*FBrdList, 1, nIndex);
}

// The returned list stays owned by this object. Loops elsewhere run over 0 to 2 and dereference
// the result unchecked, so these numbers must stay without gaps.
TCustomCEList* TCESData::GetCstList(int idx) const {
    switch (idx) {
    case 0:
        return FTnlList.get();
    case 1:
        return FBrdList.get();
    case 2:
        return FBoxList.get();
    default:
        return nullptr;
    }
}

void TCESData::CalcCstArea(TCSTRouteData* ARoute) {
    FTnlList->CalcCstArea(ARoute);
    FBrdList->CalcCstArea(ARoute);
    FBoxList->CalcCstArea(ARoute);
    FIsCalcCstLrSta = true;
}

void TCESData::CalcStructModel(TCSTRouteData* ARoute) {
    FTnlList->CalcStructModel(ARoute);
    FBrdList->CalcStructModel(ARoute);
    FBoxList->CalcStructModel(ARoute);
}

namespace {

void SixStations(const TCustomCEData& d, double out[6]) {
    out[0] = d.GetCstLrSta(0, 0);
    out[1] = d.GetCstLrSta(0, 1);
    out[2] = d.GetCstLrSta(1, 0);
    out[3] = d.GetCstLrSta(1, 1);
    out[4] = d.dSta1();
    out[5] = d.dSta2();
}

} // namespace

bool TCESData::SaveNoriData(const std::string& AFileName, const TCESData* APreCESData,
                            std::vector<double>& ACalcStaList) const {
    // Emptied before anything can fail, so an unreadable or empty slope file leaves no stale
    // stations with the caller. If only the final save fails, the list is already filled.
    ACalcStaList.clear();
    TNorimen nori;
    if (!nori.LoadFromFile(AFileName) || nori.Count() == 0)
        return false;
    TStaList sta;
    // All three lists work on the same loaded slope data and add to one station list; the file is
    // written back only after the last of them.
    BrdList().Reset(nori, APreCESData ? &APreCESData->BrdList() : nullptr, &sta);
    TnlList().Reset(nori, APreCESData ? &APreCESData->TnlList() : nullptr, &sta);
    BoxList().Reset(nori, APreCESData ? &APreCESData->BoxList() : nullptr, &sta);
    for (int i = 0; i < sta.Count(); ++i)
        ACalcStaList.push_back(sta[i]);
    nori.DelNoriAll();
    return nori.SaveToFile(AFileName, false);
}

// New stations are six per current item, neither sorted nor freed of duplicates. Deleted ones are
// those of the previous data that match no station of any current item, whichever list it is in.
void TCESData::GetStaList(std::vector<double>& NewStaList, std::vector<double>& DelStaList,
                          const TCESData* APreCESData) const {
    NewStaList.clear();
    DelStaList.clear();
    for (int k = 0; k < 3; ++k) {
        const TCustomCEList& l = *GetCstList(k);
        for (int i = 0; i < l.Count(); ++i) {
            const TCustomCEData& d = l.GetCustomItems(i);
            // Items of practically no length contribute no stations.
            if (d.dLength() < 1e-8)
                continue;
            double s[6];
            SixStations(d, s);
            NewStaList.insert(NewStaList.end(), s, s + 6);
        }
    }
    if (!APreCESData)
        return;
    for (int k = 0; k < 3; ++k) {
        const TCustomCEList& l = *APreCESData->GetCstList(k);
        for (int i = 0; i < l.Count(); ++i) {
            const TCustomCEData& d = l.GetCustomItems(i);
            if (d.dLength() < 1e-8)
                continue;
            double s[6];
            SixStations(d, s);
            for (double v : s) {
                bool found = false;
                for (int kk = 0; kk < 3 && !found; ++kk) {
                    const TCustomCEList& m = *GetCstList(kk);
                    for (int j = 0; j < m.Count() && !found; ++j) {
                        double t[6];
                        SixStations(m.GetCustomItems(j), t);
                        // CstSameSta() decides the match instead of ==, so the comparison is left
                        // to the same rule for every pair.
                        for (double w : t)
                            found = found || CstSameSta(v, w);
                    }
                }
                if (!found)
                    DelStaList.push_back(v);
            }
        }
    }
}

// Takes the absolute value on both sides: setting -5 stores 5, and a negative value read raw from
// a file is still returned as positive.
#define KEL_CES_AUTO(name)                                                                                   \
    double TCESData::name() const {                                                                          \
        return std::fabs(FAutoData.name);                                                                    \
    }                                                                                                        \
    void TCESData::Set##name(double v) {                                                                     \
        FAutoData.name = std::fabs(v);                                                                       \
    }
KEL_CES_AUTO(dTnlHeight)
KEL_CES_AUTO(dTnlLen)
KEL_CES_AUTO(dTnlPit)
KEL_CES_AUTO(dBrdHeight1)
KEL_CES_AUTO(dBrdHeight2)
KEL_CES_AUTO(dBrdLen)
KEL_CES_AUTO(dBrdPit)
#undef KEL_CES_AUTO

} // namespace kel
