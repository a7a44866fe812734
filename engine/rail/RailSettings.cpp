/*
 * Reads, writes and edits the settings of a railway route, and maps its track-type numbers to
 * texts and dialog places. A load parses the stream into a fresh TRWBData and swaps it in only at
 * the end, so an exception on the way leaves the held settings untouched. Saving writes the same
 * parts in the same order, so the load and save routines have to change together. Copying one
 * object to another also goes through this stream form. The section list works on its own entries
 * and needs them sorted by start station before gaps are worked out.
 */
#include "engine/rail/RailSettings.h"

#include "core/base/FileCache.h"
#include "core/base/TextHelpers.h"
#include "engine/rail/internal/RailIO.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace kel {

namespace {

constexpr char kTag[8] = {'R', 'W', 'B', 'D', 'A', 'T', 'A', '\0'};

const char* const kTrackTypeTexts[7] = {"本線",   "側線",     "その他",      "測量中心線",
                                        "副本線", "地方鉄道", "市電及び軌道"};
// Indexed by track type, giving its place in the list. Type 2 goes to the last place, 6, and types
// 3 to 6 move up by one. The values must stay a permutation of 0 to 6, since
// RailTrackTypeFromListIndex searches them for the way back.
const int kTrackTypePlaces[7] = {0, 1, 6, 2, 3, 4, 5};

// Changes only the bytes A to Z, independent of the locale; all other bytes stay as they are.
std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

std::string RailTrackTypeText(int32_t v) {
    return v >= 0 && v < 7 ? kTrackTypeTexts[v] : kTrackTypeTexts[6];
}

std::string RailUpDownTypeText(int32_t v) {
    switch (v) {
    case 0:
        return "下り線";
    case 1:
        return "上り線";
    default:
        return "その他";
    }
}

int RailTrackTypeToListIndex(int32_t v) {
    return v >= 0 && v < 7 ? kTrackTypePlaces[v] : -1;
}

int32_t RailTrackTypeFromListIndex(int idx) {
    for (int32_t v = 0; v < 7; ++v)
        if (kTrackTypePlaces[v] == idx)
            return v;
    // An index without a type, such as -1 for no selection, becomes type 2, the same default that
    // Clear sets.
    return 2;
}

// ---- Sections -------------------------------------------------------------------

void TAraSectionData::LoadFromStream(TStream& S) {
    Name = ReadString(S);
    ReadValue(S, Sta1);
    ReadValue(S, Sta2);
    ReadValue(S, Attr);
}

void TAraSectionData::SaveToStream(TStream& S) const {
    WriteString(S, Name);
    WriteValue(S, Sta1);
    WriteValue(S, Sta2);
    WriteValue(S, Attr);
}

void TAraSectionList::SetCount(int n) {
    // A negative count empties the list; entries added by growing have the default attribute 2.
    FList.resize(std::max(n, 0));
}

TAraSectionData& TAraSectionList::Items(int nIdx) {
    rail::CheckIndex(nIdx, Count());
    return FList[nIdx];
}

const TAraSectionData& TAraSectionList::Items(int nIdx) const {
    rail::CheckIndex(nIdx, Count());
    return FList[nIdx];
}

int TAraSectionList::Add() {
    FList.emplace_back();
    return Count() - 1;
}

void TAraSectionList::Insert(int nIdx) {
    // An index equal to Count is valid here and appends.
    if (nIdx < 0 || nIdx > Count())
        rail::IndexError(nIdx, Count());
    FList.insert(FList.begin() + nIdx, TAraSectionData{});
}

void TAraSectionList::Delete(int nIdx) {
    rail::CheckIndex(nIdx, Count());
    FList.erase(FList.begin() + nIdx);
}

void TAraSectionList::Sort() {
    for (TAraSectionData& d : FList)
        if (d.Sta1 > d.Sta2)
            std::swap(d.Sta1, d.Sta2);
    // The sort is stable, so entries with the same start station keep their relative order.
    std::stable_sort(FList.begin(), FList.end(),
                     [](const TAraSectionData& a, const TAraSectionData& b) { return a.Sta1 < b.Sta1; });
}

// Names are compared trimmed and without regard to ASCII case, stations within 1e-8. The first
// match wins; -1 means none.
int TAraSectionList::IndexOfData(const std::string& Name, double Sta1, double Sta2, int32_t Attr) const {
    const std::string key = LowerAscii(TrimCtl(Name));
    for (int i = 0; i < Count(); ++i) {
        const TAraSectionData& d = FList[i];
        if (LowerAscii(TrimCtl(d.Name)) == key && std::fabs(d.Sta1 - Sta1) < 1e-8 &&
            std::fabs(d.Sta2 - Sta2) < 1e-8 && d.Attr == Attr)
            return i;
    }
    return -1;
}

// Walks the entries with pos as the end of what is covered so far, so they must be in order of
// start station, as Sort leaves them. Where entries overlap, the earlier one keeps the shared
// stretch: A 10-20 and B 15-30 over 0-40 give a gap 0-10, A 10-20, B 20-30 and a gap 30-40. lpList
// must be a different list, because it is cleared before the entries are read.
void TAraSectionList::MakeList(double St, double Ed, TAraSectionList& lpList) const {
    lpList.Clear();
    if (St > Ed)
        std::swap(St, Ed);
    auto append = [&](const std::string& name, double s, double e, int32_t attr) {
        TAraSectionData& d = lpList.FList.emplace_back();
        d.Name = name, d.Sta1 = s, d.Sta2 = e, d.Attr = attr;
    };
    double pos = St;
    for (const TAraSectionData& d : FList) {
        // Ends before the range or lies wholly within what is already covered; the 1e-8 also keeps
        // out slivers left by rounding.
        if (d.Sta2 < pos + 1e-8)
            continue;
        if (d.Sta1 >= Ed - 1e-8)
            continue;
        if (d.Sta1 > pos + 1e-8)
            append("", pos, d.Sta1, -1);
        const double s = d.Sta1 < pos + 1e-8 ? pos : d.Sta1;
        const double e = d.Sta2 > Ed - 1e-8 ? Ed : d.Sta2;
        append(d.Name, s, e, d.Attr);
        pos = e;
    }
    if (std::fabs(pos - Ed) > 1e-8)
        append("", pos, Ed, -1);
}

// Mirrors each station about the middle of ssta and esta. Mirroring turns starts into ends, so the
// two are swapped first: over 0 to 100, the section 10-30 becomes 70-90. Reversing the list keeps
// sections that do not overlap in ascending order.
void TAraSectionList::ReverseSta(double ssta, double esta) {
    const double m = (ssta + esta) / 2;
    std::reverse(FList.begin(), FList.end());
    for (TAraSectionData& d : FList) {
        std::swap(d.Sta1, d.Sta2);
        d.Sta1 = m + (m - d.Sta1);
        d.Sta2 = m + (m - d.Sta2);
    }
}

void TAraSectionList::ShiftSta(double OldSta, double NewSta) {
    const double d = NewSta - OldSta;
    for (TAraSectionData& s : FList) {
        s.Sta1 += d;
        s.Sta2 += d;
    }
}

void TAraSectionList::LoadFromStream(TStream& S) {
    Clear();
    const int32_t n = rail::ReadCount(S, 4);
    for (int32_t i = 0; i < n; ++i) {
        TAraSectionData& d = FList.emplace_back();
        ReadBlock(S, [&](TStream& b) { d.LoadFromStream(b); });
    }
}

void TAraSectionList::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<int32_t>(Count()));
    for (const TAraSectionData& d : FList)
        WriteBlock(S, [&](TStream& b) { d.SaveToStream(b); });
}

// ---- TRWBData ---------------------------------------------------------------------

void TRWBData::Clear() {
    FFileVer = kRWBVersion;
    FTrackType = 2;
    FUpDownType = 2;
    FBaseFile.clear();
    FConstFile.clear();
    FTurnStaList->Clear();
    FTurnList->Clear();
    FSectionList.Clear();
}

// Exchanges everything but FFileName. The two turnout lists change owner by pointer, so after a
// load, references taken earlier from TurnStaList or TurnList no longer belong to this object and
// must be fetched again.
void TRWBData::Swap(TRWBData& Other) {
    std::swap(FFileVer, Other.FFileVer);
    std::swap(FTrackType, Other.FTrackType);
    std::swap(FUpDownType, Other.FUpDownType);
    std::swap(FBaseFile, Other.FBaseFile);
    std::swap(FConstFile, Other.FConstFile);
    std::swap(FTurnStaList, Other.FTurnStaList);
    std::swap(FTurnList, Other.FTurnList);
    std::swap(FSectionList, Other.FSectionList);
}

void TRWBData::LoadFormStream_TurnList(TStream& AStream) {
    FTurnStaList->Clear();
    // Station, attribute, three coordinates and the text's length.
    const int32_t n = rail::ReadCount(AStream, 8 + 4 + 8 * 3 + 4);
    for (int32_t i = 0; i < n; ++i) {
        TStaRec r;
        ReadValue(AStream, r.dSta);
        ReadValue(AStream, r.Attr);
        ReadValue(AStream, r.dX);
        ReadValue(AStream, r.dY);
        ReadValue(AStream, r.dS);
        r.Text = ReadString(AStream);
        const int k = FTurnStaList->Add(0, 0, TStaKinds{0}, 0);
        // The record was read in full before Add, so an entry that Add turns down is dropped
        // without putting the stream out of step.
        if (k < 0)
            continue;
        TStaRec& e = FTurnStaList->StaRec(k);
        e.dSta = r.dSta, e.Attr = r.Attr, e.dX = r.dX, e.dY = r.dY, e.dS = r.dS, e.Text = r.Text;
    }
}

void TRWBData::SaveToStream_TurnList(TStream& AStream) {
    WriteValue(AStream, static_cast<int32_t>(FTurnStaList->Count()));
    for (int i = 0; i < FTurnStaList->Count(); ++i) {
        const TStaRec& r = FTurnStaList->StaRec(i);
        WriteValue(AStream, r.dSta);
        WriteValue(AStream, r.Attr);
        WriteValue(AStream, r.dX);
        WriteValue(AStream, r.dY);
        WriteValue(AStream, r.dS);
        WriteString(AStream, r.Text);
    }
}

void TRWBData::LoadFromStream(TStream& AStream) {
    uint8_t head[12];
    if (AStream.Read(head, sizeof(head)) != static_cast<int64_t>(sizeof(head)) ||
        std::memcmp(head, kTag, sizeof(kTag)) != 0)
        throw EInOutError(kRWBNotFileError);
    uint32_t ver = 0;
    std::memcpy(&ver, head + 8, 4);
    // Only the upper 16 bits decide: 0x00010000 is refused, while any number up to 65535 is read
    // with the layout of version 2.
    if ((ver >> 16) != 0)
        throw EInOutError(kRWBVersionError);
    // The turnout list has no block around it: a damaged one leaves what
    // follows unreadable, so nothing is taken over unless all was read.
    TRWBData fresh;
    ReadBlock(AStream, [&](TStream& b) {
        ReadValue(b, fresh.FTrackType);
        ReadValue(b, fresh.FUpDownType);
        fresh.FBaseFile = ReadString(b);
        // An older block ends after the base file, which leaves the constant file empty.
        fresh.FConstFile = IsStreamEnd(b) ? std::string() : ReadUString(b);
    });
    ReadBlock(AStream, [&](TStream& b) { fresh.LoadFormStream_TurnList(b); });
    if (ver >= 2)
        fresh.FTurnList->LoadFromStream(AStream);
    if (BytesLeft(AStream) > 0)
        ReadBlock(AStream, [&](TStream& b) { fresh.FSectionList.LoadFromStream(b); });
    // The data now count as the current version whatever was read, matching what SaveToStream
    // writes.
    fresh.FFileVer = kRWBVersion;
    Swap(fresh);
}

void TRWBData::SaveToStream(TStream& AStream) {
    AStream.WriteBuffer(kTag, sizeof(kTag));
    WriteValue(AStream, kRWBVersion);
    WriteBlock(AStream, [&](TStream& b) {
        WriteValue(b, FTrackType);
        WriteValue(b, FUpDownType);
        WriteString(b, FBaseFile);
        WriteUString(b, FConstFile);
    });
    WriteBlock(AStream, [&](TStream& b) { SaveToStream_TurnList(b); });
    FTurnList->SaveToStream(AStream);
    WriteBlock(AStream, [&](TStream& b) { FSectionList.SaveToStream(b); });
}

bool TRWBData::LoadFromFile(const std::string& AFile) {
    // Set before the check for the file, so that a missing file can be created later by SaveToFile
    // with an empty name.
    FFileName = AFile;
    if (!rail::FileExists(AFile)) {
        Clear();
        return false;
    }
    TMemoryStream m;
    LoadFromCache(AFile, m);
    m.Seek(0, soBeginning);
    LoadFromStream(m);
    return true;
}

void TRWBData::SaveToFile(const std::string& AFile) {
    // Saving under another name does not change FFileName.
    rail::SaveFile(AFile.empty() ? FFileName : AFile, [&](TStream& s) { SaveToStream(s); });
}

void TRWBData::Assign(const TRWBData& Src) {
    if (&Src == this)
        return;
    // The lists are held by unique_ptr, so the copy is made by saving Src to memory and loading it
    // here. Only what the stream carries is copied; FFileName stays that of this object.
    TMemoryStream m;
    const_cast<TRWBData&>(Src).SaveToStream(m);
    m.Seek(0, soBeginning);
    LoadFromStream(m);
}

TDataFileCtl* TRWBData::GetBaseData() const {
    return FBaseFile.empty() ? nullptr : GetProjectFileDataCtl(FBaseFile);
}

TDataFileCtl* TRWBData::GetConstData() const {
    return FConstFile.empty() ? nullptr : GetProjectFileDataCtl(FConstFile);
}

} // namespace kel
