/*
 * Holds one study and converts it to and from the .AJT image, a run of fixed fields followed by
 * lists and blocks. ReadFrom and SaveToStream have to keep the same order; reading accepts a
 * stream that ends between the later parts and fills in or keeps defaults for the rest.
 * LoadFromStream reads into a second object and exchanges contents through Swap, so a member added
 * to the class has to be added there too. Assign and CheckData work on the saved image, so they
 * cover just what SaveToStream writes.
 */
#include "engine/roaddata/AjtData.h"

#include "engine/roaddata/internal/MasterFields.h"
#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/win/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kel {

using roaddata::CheckCount;

TAjtData::TAjtData() {
    clear();
}

std::string TAjtData::FileName1() const {
    return roaddata::FieldText(FFileName1, sizeof FFileName1);
}
void TAjtData::SetFileName1(const std::string& v) {
    // The limit of one byte less than the field leaves room for a closing zero.
    roaddata::StoreAnsiField(FFileName1, sizeof FFileName1, v, sizeof FFileName1 - 1);
}
std::string TAjtData::FileName2() const {
    return roaddata::FieldText(FFileName2, sizeof FFileName2);
}
void TAjtData::SetFileName2(const std::string& v) {
    roaddata::StoreAnsiField(FFileName2, sizeof FFileName2, v, sizeof FFileName2 - 1);
}

// Does not reset every member: CalMode5, SKSta, SKflg1 and the ZKentou values, among others, stay.
// ReadFrom overwrites most of these from the fixed part, and LoadFromStream carries over what a
// short stream may not supply.
void TAjtData::clear() {
    std::memset(FFileName1, 0, sizeof FFileName1);
    std::memset(FFileName2, 0, sizeof FFileName2);
    CheckCP = 0;
    SekkeiFlg = 0;
    SeikaPit = 20.0;
    SKSpeed[0] = 80.0;
    SKSpeed[1] = 35.0;
    SKSpeed[2] = 80.0;
    JCP.clear();
    ZJSF.clear();
    KOUSA.SetNn(0);
    SekkeiIndex[0] = RMData.GetSelectData(1);
    SKIndex = AJTMST.GetSelectData(0);
    KousaInfos.Clear();
    JsfEx.SetCount(0);
    OfkVData.clear();
    ParallelInfo.InitData();
}

// Exchanges the whole content member by member. A member left out here would keep its old value
// after a load, since LoadFromStream hands over its result through this method.
void TAjtData::Swap(TAjtData& o) {
    std::swap(FFileName1, o.FFileName1);
    std::swap(CheckCP, o.CheckCP);
    std::swap(FFileName2, o.FFileName2);
    std::swap(SekkeiFlg, o.SekkeiFlg);
    std::swap(SekkeiIndex, o.SekkeiIndex);
    std::swap(zKentouRosensta, o.zKentouRosensta);
    std::swap(ZKentouSta, o.ZKentouSta);
    std::swap(ZKentouH, o.ZKentouH);
    std::swap(ZKentouVclFlg, o.ZKentouVclFlg);
    std::swap(ZKentoukouFlg, o.ZKentoukouFlg);
    std::swap(SeikaPit, o.SeikaPit);
    std::swap(SeikaFlg, o.SeikaFlg);
    std::swap(SKIndex, o.SKIndex);
    std::swap(SKSpeed, o.SKSpeed);
    std::swap(SKflg1, o.SKflg1);
    std::swap(SKSta, o.SKSta);
    std::swap(JCP, o.JCP);
    std::swap(ZJSF, o.ZJSF);
    std::swap(KOUSA, o.KOUSA);
    std::swap(RMData, o.RMData);
    std::swap(AJTMST, o.AJTMST);
    std::swap(KousaInfos, o.KousaInfos);
    std::swap(JsfEx, o.JsfEx);
    std::swap(OfkVData, o.OfkVData);
    std::swap(CalMode5, o.CalMode5);
    std::swap(ParallelInfo, o.ParallelInfo);
}

namespace {
template <size_t N> void ReadArray(TStream& S, int32_t (&a)[N]) {
    for (auto& v : a)
        ReadValue(S, v);
}
template <size_t N> void ReadArray(TStream& S, double (&a)[N]) {
    for (auto& v : a)
        ReadValue(S, v);
}
template <size_t N> void WriteArray(TStream& S, const int32_t (&a)[N]) {
    for (auto v : a)
        WriteValue(S, v);
}
template <size_t N> void WriteArray(TStream& S, const double (&a)[N]) {
    for (auto v : a)
        WriteValue(S, v);
}
} // namespace

// Fills this object in place and may throw halfway, so it is called on a fresh object and not on
// the study in use.
void TAjtData::ReadFrom(TStream& S) {
    clear();
    S.ReadBuffer(FFileName1, sizeof FFileName1);
    ReadValue(S, CheckCP);
    S.ReadBuffer(FFileName2, sizeof FFileName2);
    ReadValue(S, SekkeiFlg);
    ReadArray(S, SekkeiIndex);
    ReadArray(S, zKentouRosensta);
    ReadArray(S, ZKentouSta);
    ReadArray(S, ZKentouH);
    ReadValue(S, ZKentouVclFlg);
    ReadValue(S, ZKentoukouFlg);
    ReadValue(S, SeikaPit);
    ReadArray(S, SeikaFlg);
    ReadValue(S, SKIndex);
    ReadArray(S, SKSpeed);
    ReadValue(S, SKflg1);
    ReadArray(S, SKSta);
    int32_t n = 0, c = 0;
    ReadValue(S, n);
    ReadValue(S, c);
    // The count is checked against the stream before the list is sized, so a damaged one is
    // rejected before memory is taken for it.
    CheckCount(S, n, kAjtJcpFileSize);
    JCP.assign(static_cast<size_t>(n), TTeskAJT_JCP{});
    for (auto& p : JCP)
        S.ReadBuffer(&p, kAjtJcpFileSize);
    CheckCount(S, c, 38);
    ZJSF.assign(static_cast<size_t>(c), TTeskAJT_JSF{});
    // The heads of all sets come first and their data afterwards, so the counts are kept aside for
    // the second loop.
    std::vector<int32_t> counts(static_cast<size_t>(c));
    for (size_t k = 0; k < ZJSF.size(); ++k) {
        S.ReadBuffer(ZJSF[k].name, sizeof ZJSF[k].name);
        ReadValue(S, counts[k]);
        ReadReserved(S, 4);
    }
    for (size_t k = 0; k < ZJSF.size(); ++k) {
        CheckCount(S, counts[k], sizeof(TTeskAJT_JSF_Data));
        ZJSF[k].Data.resize(static_cast<size_t>(counts[k]));
        if (counts[k] > 0)
            S.ReadBuffer(ZJSF[k].Data.data(), int64_t(counts[k]) * int64_t(sizeof(TTeskAJT_JSF_Data)));
    }
    // The crossing list: damage here empties it and reading goes on.
    if (IsStreamEnd(S)) {
        KOUSA.SetNn(0);
    } else {
        try {
            KOUSA.LoadFromStream(S);
        } catch (const EKelError&) {
            // A failed load may have left some crossings behind; the list is emptied so that no
            // partial one is used.
            KOUSA.SetNn(0);
        }
    }
    if (IsStreamEnd(S)) {
        // The selected set of the master file, with the check set its
        // reading adds, so that the study saved and read again is this one.
        SekkeiIndex[0] = RMData.GetSelectData(SekkeiIndex[0]);
        RMData.AddMissingCheckSet();
    } else {
        ReadBlock(S, [this](TStream& B) {
            RMData.SetCount(0);
            RMData.LoadFromStream(B);
        });
    }
    if (IsStreamEnd(S))
        SKIndex = AJTMST.GetSelectData(SKIndex);
    else
        ReadBlock(S, [this](TStream& B) { AJTMST.LoadFromStream(B); });
    // Derives the infos from the crossing list first, so they are filled even if the stream ends
    // here; a block that follows is then loaded over them.
    KousaInfos.GetKousaData(KOUSA);
    if (IsStreamEnd(S))
        return;
    ReadBlock(S, [this](TStream& B) { KousaInfos.LoadFromStream(B); });
    if (IsStreamEnd(S))
        return;
    ReadBlock(S, [this](TStream& B) { JsfEx.LoadFromStream(B); });
    if (IsStreamEnd(S))
        return;
    ReadBlock(S, [this](TStream& B) { OfkVData.LoadFromStream(B); });
    if (IsStreamEnd(S))
        return;
    // If the stream ended earlier, CalMode5 keeps the value LoadFromStream copied from the study
    // being replaced.
    CalMode5 = ReadBoolean(S);
    if (IsStreamEnd(S))
        return;
    ReadBlock(S, [this](TStream& B) { ParallelInfo.LoadFromStream(B); });
}

// Gives all or nothing: if ReadFrom throws, fresh is dropped and this study is unchanged, because
// Swap comes last.
void TAjtData::LoadFromStream(TStream& S) {
    auto fresh = std::make_unique<TAjtData>();
    // What clear leaves alone comes from this study.
    fresh->CalMode5 = CalMode5;
    fresh->OfkVData.FVisibled = OfkVData.FVisibled;
    fresh->OfkVData.FDefPit = OfkVData.FDefPit;
    std::memcpy(fresh->SekkeiIndex, SekkeiIndex, sizeof SekkeiIndex);
    fresh->ReadFrom(S);
    Swap(*fresh);
}

// Not const, because saving changes the study: KOUSA is brought up to date from KousaInfos, and
// ZJSF is emptied.
void TAjtData::SaveToStream(TStream& S) {
    KousaInfos.SetKousaData(KOUSA);
    ZJSF.clear();
    S.WriteBuffer(FFileName1, sizeof FFileName1);
    WriteValue(S, CheckCP);
    S.WriteBuffer(FFileName2, sizeof FFileName2);
    WriteValue(S, SekkeiFlg);
    WriteArray(S, SekkeiIndex);
    WriteArray(S, zKentouRosensta);
    WriteArray(S, ZKentouSta);
    WriteArray(S, ZKentouH);
    WriteValue(S, ZKentouVclFlg);
    WriteValue(S, ZKentoukouFlg);
    WriteValue(S, SeikaPit);
    WriteArray(S, SeikaFlg);
    WriteValue(S, SKIndex);
    WriteArray(S, SKSpeed);
    WriteValue(S, SKflg1);
    WriteArray(S, SKSta);
    WriteValue(S, JCPCount());
    // The count of ZJSF sets, written as 0, so no heads or data of such sets follow the JCP
    // records. ReadFrom still expects the number here.
    WriteValue(S, int32_t(0));
    for (const auto& p : JCP)
        S.WriteBuffer(&p, kAjtJcpFileSize);
    KOUSA.SaveToStream(S);
    WriteBlock(S, [this](TStream& B) { RMData.SaveToStream(B); });
    WriteBlock(S, [this](TStream& B) { AJTMST.SaveToStream(B); });
    WriteBlock(S, [this](TStream& B) { KousaInfos.SaveToStream(B); });
    WriteBlock(S, [this](TStream& B) { JsfEx.SaveToStream(B); });
    WriteBlock(S, [this](TStream& B) { OfkVData.SaveToStream(B); });
    WriteBoolean(S, CalMode5);
    WriteBlock(S, [this](TStream& B) { ParallelInfo.SaveToStream(B); });
}

// An empty name or missing file leaves the study as it was. A damaged image clears it, although
// LoadFromStream alone would have kept the old content.
bool TAjtData::LoadFromFile(const std::string& FileName) {
    if (FileName.empty())
        return false;
    const std::string name = win::ChangeFileExt(FileName, ".AJT");
    if (!win::FileExists(name))
        return false;
    TMemoryStream m;
    roaddata::LoadWholeFile(name, m);
    try {
        LoadFromStream(m);
        return true;
    } catch (const EKelError&) {
        clear();
        return false;
    }
}

bool TAjtData::SaveToFile(const std::string& FileName) {
    if (FileName.empty())
        return false;
    return roaddata::SaveBuiltImage(win::ChangeFileExt(FileName, ".AJT"),
                                    [this](TStream& m) { SaveToStream(m); });
}

// Copies by way of the saved image, so Source goes through the changes SaveToStream makes and
// cannot be const.
void TAjtData::Assign(TAjtData& Source) {
    TMemoryStream m;
    Source.SaveToStream(m);
    // After writing, the position stands at the end; without going back, the load would find
    // nothing to read.
    m.SetPosition(0);
    LoadFromStream(m);
}

// True means the two studies differ. Both are saved for the comparison, with the effects saving
// has on them.
bool TAjtData::CheckData(TAjtData& Dest) {
    TMemoryStream a, b;
    SaveToStream(a);
    Dest.SaveToStream(b);
    return a.Bytes() != b.Bytes();
}

// Gives the first record with exactly this name, or -1.
int32_t TAjtData::IndexOfJcp(const std::string& Name) const {
    for (int32_t i = 0; i < JCPCount(); ++i)
        if (roaddata::FieldText(JCP[size_t(i)].name, 20) == Name)
            return i;
    return -1;
}

// Updates the record of that name if there is one, keeping its hmode and place in the list;
// otherwise appends one. The list is not sorted afterwards; that is left to SortJcp.
void TAjtData::AddJcp(const std::string& Name, double Sta, double Z) {
    int32_t i = IndexOfJcp(Name);
    if (i < 0) {
        TTeskAJT_JCP p;
        // Every byte is zeroed, padding included, because records are written raw and CheckData
        // compares bytes: stray values would make equal studies differ.
        std::memset(&p, 0, sizeof p);
        p.hmode = 1;
        JCP.push_back(p);
        i = JCPCount() - 1;
    }
    TTeskAJT_JCP& p = JCP[size_t(i)];
    roaddata::StoreAnsiField(p.name, sizeof p.name, Name, 18);
    p.sta = Sta;
    p.h = Z;
}

// Selection sort, ascending by sta. Equal stations may change their order: 5a, 5b, 3 becomes 3,
// 5b, 5a. The bound i + 1 < size() also holds for an empty list, where size() - 1 would wrap
// round.
void TAjtData::SortJcp() {
    for (size_t i = 0; i + 1 < JCP.size(); ++i) {
        size_t m = i;
        for (size_t j = i + 1; j < JCP.size(); ++j)
            if (JCP[j].sta < JCP[m].sta)
                m = j;
        if (m != i)
            std::swap(JCP[i], JCP[m]);
    }
}

// Mirrors stations within ssta to esta. Reversing the list as well keeps an ascending one
// ascending: with 0 and 100, stations 10 and 30 become 70 and 90.
void TAjtData::ReverseSta(double ssta, double esta) {
    std::reverse(JCP.begin(), JCP.end());
    for (auto& p : JCP)
        p.sta = ssta + esta - p.sta;
    // Exchanged before mirroring so that the smaller station stays first: 20 and 60 within 0 to
    // 100 become 40 and 80.
    std::swap(SKSta[0], SKSta[1]);
    SKSta[0] = ssta + esta - SKSta[0];
    SKSta[1] = ssta + esta - SKSta[1];
    // The values 0 and 1 change places with the direction; others stay as they are.
    if (SKflg1 == 0)
        SKflg1 = 1;
    else if (SKflg1 == 1)
        SKflg1 = 0;
    OfkVData.ReverseSta(ssta, esta);
}

// Moves all stations by the same difference: from 100 to 150 adds 50 to each. Order and spacing
// stay, so no new sort is needed.
void TAjtData::ShiftSta(double OldSta, double NewSta) {
    const double d = NewSta - OldSta;
    for (auto& p : JCP)
        p.sta += d;
    SKSta[0] += d;
    SKSta[1] += d;
    OfkVData.ShiftSta(OldSta, NewSta);
}

} // namespace kel
