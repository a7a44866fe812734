/*
 * Moves crossing and parallel-route records between memory, streams and fixed-size ANSI fields.
 * TKousaInfos holds four vectors that share one index, so its methods add and remove in step;
 * SetKousaData and GetKousaData carry names and selections to and from TKousa, which writes its
 * entries one after another. The loaders that read a count check it against the bytes left, read
 * into locals and then move the result in, so a short stream leaves the old content. Parallel
 * routes point back at their list for the common colour and drop their calculated flag when an
 * input changes.
 */
#include "engine/roaddata/Kousa.h"

#include "core/base/AppPaths.h"
#include "engine/drawing/BrelColor.h"
#include "engine/roaddata/internal/MasterFields.h"
#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/sys/Codec.h"

#include <cstring>
#include <utility>

namespace kel {

using roaddata::CheckCount;

// --- TKousa_DATA ---

TKousa_DATA::TKousa_DATA() = default;

std::string TKousa_DATA::GetFileName() const {
    return roaddata::FieldText(FileName, sizeof FileName);
}
void TKousa_DATA::SetFileName(const std::string& Name) {
    // At most 255 bytes are stored, so the last byte of the field stays zero.
    roaddata::StoreAnsiField(FileName, sizeof FileName, Name, sizeof FileName - 1);
}
std::string TKousa_DATA::GetComment() const {
    return roaddata::FieldText(comment, sizeof comment);
}
void TKousa_DATA::SetComment(const std::string& Text) {
    roaddata::StoreAnsiField(comment, sizeof comment, Text, sizeof comment - 1);
}

// A negative count becomes 0. The five vectors are resized together because the getters index them
// with the same i and no range check; rows that stay keep their values and added rows start at
// zero.
void TKousa_DATA::SetCount(int32_t n) {
    const size_t c = size_t(n > 0 ? n : 0);
    FZH.resize(c, 0);
    FBNO.resize(c, 0);
    FSta.resize(c, {0.0, 0.0});
    FHH.resize(c, {0.0, 0.0});
    FODFlg.resize(c, 0);
}

// Dest keeps its own comment, and its FBNO, FSta, FHH and FODFlg come out zeroed at the new size,
// since the stream form has none of them.
void TKousa_DATA::AssignTo(TKousa_DATA& Dest) const {
    TMemoryStream m;
    SaveToStream(m);
    // Writing left the position at the end, so it goes back to the start before the read.
    m.SetPosition(0);
    Dest.LoadFromStream(m);
}

// Layout: 256 name bytes, the two selections, the count, then the FZH values. Three values make
// 256 + 12 + 12 = 280 bytes.
void TKousa_DATA::SaveToStream(TStream& S) const {
    S.WriteBuffer(FileName, sizeof FileName);
    WriteValue(S, FJSFSelect);
    WriteValue(S, FOfkSelect);
    WriteValue(S, int32_t(FZH.size()));
    for (int32_t v : FZH)
        WriteValue(S, v);
}

void TKousa_DATA::LoadFromStream(TStream& S) {
    char name[256];
    S.ReadBuffer(name, sizeof name);
    int32_t jsf = 0, ofk = 0, n = 0;
    ReadValue(S, jsf);
    ReadValue(S, ofk);
    ReadValue(S, n);
    // A value takes 4 bytes, so a count the rest of the stream cannot hold is refused before the
    // vector is allocated.
    CheckCount(S, n, 4);
    std::vector<int32_t> zh(static_cast<size_t>(n));
    for (auto& v : zh)
        ReadValue(S, v);
    // The members change from here on, after the last read that can throw.
    std::memcpy(FileName, name, sizeof name);
    FJSFSelect = jsf;
    FOfkSelect = ofk;
    // Going to 0 first makes the second call refill the vectors with zeros, where SetCount(n)
    // alone would keep old rows. FZH is moved in afterwards because SetCount(0) would empty it.
    SetCount(0);
    SetCount(n);
    FZH = std::move(zh);
}

// --- TKousa ---

void TKousa::SetNn(int32_t n) {
    const size_t c = size_t(n > 0 ? n : 0);
    const size_t old = FData.size();
    FData.resize(c);
    // resize leaves the new slots null and SaveToStream dereferences them, so they get empty
    // records here. Growing from 2 to 5 fills slots 2, 3 and 4.
    for (size_t i = old; i < c; ++i)
        FData[i] = std::make_unique<TKousa_DATA>();
}

void TKousa::SaveToStream(TStream& S) const {
    WriteValue(S, nn());
    for (const auto& d : FData)
        d->SaveToStream(S);
}

void TKousa::LoadFromStream(TStream& S) {
    int32_t n = 0;
    ReadValue(S, n);
    // The smallest entry takes 268 bytes: the name, two selections and a count of 0.
    CheckCount(S, n, 256 + 12);
    std::vector<std::unique_ptr<TKousa_DATA>> items;
    items.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        items.push_back(std::make_unique<TKousa_DATA>());
        items.back()->LoadFromStream(S);
    }
    // The old entries are freed here, so pointers taken from GetData do not outlive a successful
    // load.
    FData = std::move(items);
}

// --- TKousaInfo ---

namespace {
// Byte 0 holds the length and the text follows, so the length ends the text and no terminator is
// needed.
std::string ShortText(const uint8_t* s) {
    return FromAnsi(std::string_view(reinterpret_cast<const char*>(s + 1), s[0]));
}
// Clearing 256 bytes first keeps the tail of a longer old text out of the record. The limit of 255
// is the most the length byte can express: "abc" is stored as 3, the three letters and 252 zeros.
void SetShortText(uint8_t* s, const std::string& v) {
    std::memset(s, 0, 256);
    const AnsiString a = ToAnsi(v);
    const size_t n = AnsiPrefixLength(a.view(), 255);
    s[0] = uint8_t(n);
    std::memcpy(s + 1, a.view().data(), n);
}
bool SameTextNoCase(const std::string& a, const std::string& b) {
    return CompareFileNames(a, b) == 0;
}
} // namespace

std::string TKousaInfo::GetFileName() const {
    return ShortText(FileName);
}
std::string TKousaInfo::GetFileComment() const {
    return ShortText(FileComment);
}
void TKousaInfo::SetFileName(const std::string& v) {
    SetShortText(FileName, v);
}
void TKousaInfo::SetFileComment(const std::string& v) {
    SetShortText(FileComment, v);
}

// --- TRoadCross ---

void TRoadCross::Add() {
    TCrossOfk r;
    std::memset(&r, 0, sizeof r);
    // The two inner points, 1 and 2, are the ones flagged; the outer points keep flag 0, and
    // offsets and heights start at zero.
    r.Count = 2;
    r.flg[1] = 1;
    r.flg[2] = 1;
    AddItem(r);
}

// Stores a copy of Rec and returns its index. Records are held by pointer, so one obtained from
// GetItem stays at its address when others are added.
int32_t TRoadCross::AddItem(const TCrossOfk& Rec) {
    FItems.push_back(std::make_unique<TCrossOfk>(Rec));
    return Count() - 1;
}

// Orders within each pair and does not compare outer with inner points. Offsets 5, 1, -1, -5
// become -5, 1, -1, 5 after the outer swap and -5, -1, 1, 5 after the inner one. An empty list or
// an index past the end changes nothing.
void TRoadCross::CalcSlope(int idx) {
    if (FItems.empty())
        return;
    if (idx < 0)
        idx = Count() - 1;
    if (idx >= Count())
        return;
    TCrossOfk& r = *FItems[size_t(idx)];
    // Packed fields are exchanged through copies.
    auto swapPoint = [&r](int a, int b) {
        // Offset, height and flag describe one point, so they move together.
        const double s = r.sta[a], h = r.High[a];
        const uint8_t f = r.flg[a];
        r.sta[a] = r.sta[b];
        r.High[a] = r.High[b];
        r.flg[a] = r.flg[b];
        r.sta[b] = s;
        r.High[b] = h;
        r.flg[b] = f;
    };
    if (r.sta[0] > r.sta[3])
        swapPoint(0, 3);
    if (r.sta[1] > r.sta[2])
        swapPoint(1, 2);
}

// --- TKousaInfos ---

void TKousaInfos::Clear() {
    FMStype.clear();
    FInfo.clear();
    FData.clear();
    FList.clear();
}

// Adds one element to each of the four vectors without looking for the name; that check belongs to
// Add. Item.Name keeps the full name, while the info and the data hold ANSI copies of at most 255
// bytes.
int32_t TKousaInfos::Append(const std::string& lpName, const std::string& lpCom, uint8_t nType) {
    auto info = std::make_unique<TKousaInfo>();
    std::memset(info.get(), 0, sizeof(TKousaInfo));
    info->SetFileName(lpName);
    info->SetFileComment(lpCom);
    auto data = std::make_unique<TKousa_DATA>();
    data->SetFileName(lpName);
    data->SetComment(lpName);
    FMStype.push_back(nType);
    FInfo.push_back({lpName, std::move(info)});
    FData.push_back(std::move(data));
    FList.push_back(std::make_unique<TRoadCross>());
    return Count() - 1;
}

// Searches from the front. When the name is found, lpCom and nType are ignored and the stored
// comment and type stay as they are.
int32_t TKousaInfos::Add(const std::string& lpName, const std::string& lpCom, uint8_t nType) {
    for (int32_t i = 0; i < Count(); ++i)
        if (SameTextNoCase(FInfo[size_t(i)].Name, lpName))
            return i;
    return Append(lpName, lpCom, nType);
}

// The same position leaves all four vectors; skipping one would pair later names with another
// crossing's data. An index out of range is ignored.
void TKousaInfos::Del(int nIndex) {
    if (nIndex < 0 || nIndex >= Count())
        return;
    FMStype.erase(FMStype.begin() + nIndex);
    FInfo.erase(FInfo.begin() + nIndex);
    FData.erase(FData.begin() + nIndex);
    FList.erase(FList.begin() + nIndex);
}

// The name is held in three places that have to agree: Add compares Item.Name, while SetKousaData
// reads the info record. idx is not checked, so it must be valid.
void TKousaInfos::SetFileName(int idx, const std::string& FName) {
    FInfo[size_t(idx)].Name = FName;
    FInfo[size_t(idx)].Info->SetFileName(FName);
    FData[size_t(idx)]->SetFileName(FName);
}

// Writes one type byte per crossing and no count.
void TKousaInfos::SaveToStream(TStream& S) const {
    if (!FMStype.empty())
        S.WriteBuffer(FMStype.data(), int64_t(FMStype.size()));
}

// The current number of crossings decides how many bytes are read, so the crossings must be in
// place before this call. If the read throws, the old types remain.
void TKousaInfos::LoadFromStream(TStream& S) {
    std::vector<uint8_t> t(FMStype.size());
    if (!t.empty())
        S.ReadBuffer(t.data(), int64_t(t.size()));
    FMStype = std::move(t);
}

void TKousaInfos::SetKousaData(TKousa& lpKousa) const {
    // Going to 0 first gives fresh records; reused ones would keep their old comments.
    lpKousa.SetNn(0);
    lpKousa.SetNn(Count());
    for (int32_t i = 0; i < Count(); ++i) {
        TKousa_DATA* d = lpKousa.GetData(i);
        // The selections are taken from the info record, not from the copies in FData.
        const TKousaInfo& info = *FInfo[size_t(i)].Info;
        d->SetFileName(info.GetFileName());
        d->SetJSFSelect(info.JsfIndex);
        d->SetOfkSelect(info.OfkIndex);
        d->SetCount(0);
    }
}

// Rebuilds the crossings from nothing, with type 0, an empty info comment and an empty TRoadCross.
void TKousaInfos::GetKousaData(const TKousa& lpKousa) {
    Clear();
    for (int32_t i = 0; i < lpKousa.nn(); ++i) {
        const TKousa_DATA* e = lpKousa.GetData(i);
        // Add would fold two entries for the same file into one and lose a selection, so Append is
        // used. After Clear, k equals i.
        const int32_t k = Append(e->GetFileName(), std::string(), 0);
        FInfo[size_t(k)].Info->JsfIndex = e->JSFSelect();
        FInfo[size_t(k)].Info->OfkIndex = e->OfkSelect();
        FData[size_t(k)]->SetJSFSelect(e->JSFSelect());
        FData[size_t(k)]->SetOfkSelect(e->OfkSelect());
    }
}

// --- TJsfExData ---

void TJsfExData::SetCount(int32_t n) {
    if (n < 0)
        n = 0;
    if (n == Count())
        return;
    // Both vectors must keep the same length, because Count looks at FFlg alone. Entries that
    // remain keep their flag and colour.
    FFlg.resize(size_t(n), 1);
    FColor.resize(size_t(n), 0x808080);
}

void TJsfExData::SaveToStream(TStream& S) const {
    WriteString(S, std::string("TJsfExData"));
    WriteValue(S, Count());
    if (Count() > 0) {
        S.WriteBuffer(FFlg.data(), Count());
        for (int32_t c : FColor)
            WriteValue(S, c);
    }
}

void TJsfExData::LoadFromStream(TStream& S) {
    AnsiString tag;
    // The tag is read to get past it; its text does not influence the load.
    ReadString(S, tag);
    int32_t n = 0;
    ReadValue(S, n);
    if (n < 0)
        n = 0;
    // An entry takes 5 bytes, 1 for the flag and 4 for the colour. With 12 bytes left a count of 2
    // passes and 3 throws.
    CheckCount(S, n, 5);
    std::vector<uint8_t> flg(static_cast<size_t>(n));
    std::vector<int32_t> col(static_cast<size_t>(n));
    if (n > 0)
        S.ReadBuffer(flg.data(), n);
    for (auto& c : col)
        ReadValue(S, c);
    FFlg = std::move(flg);
    FColor = std::move(col);
}

// --- parallel routes ---

void TAJTParallelInfoData::Clear() {
    FFileName.clear();
    FJsfIdx = FOfkIdx = FArea = FFk = -1;
    FPlotMode = ppmFH;
    // 256 marks a route without a colour of its own; ColorRgb then uses the list's common colour.
    FColor = 256;
    FisCalc = false;
}

// A name that CompareFileNames finds equal keeps the calculated flag, but the new spelling is
// still stored.
void TAJTParallelInfoData::SetFileName(const std::string& v) {
    if (CompareFileNames(v, FFileName) != 0)
        FisCalc = false;
    FFileName = v;
}
// Generates the four index setters. A changed value clears FisCalc, so a result worked out from
// the old value no longer counts as current; setting the same value again keeps the flag. SetColor
// leaves the flag alone.
#define KEL_PARALLEL_SETTER(Name, Field)                                                                     \
    void TAJTParallelInfoData::Set##Name(int32_t v) {                                                        \
        if (v != Field)                                                                                      \
            FisCalc = false;                                                                                 \
        Field = v;                                                                                           \
    }
KEL_PARALLEL_SETTER(JsfIdx, FJsfIdx)
KEL_PARALLEL_SETTER(OfkIdx, FOfkIdx)
KEL_PARALLEL_SETTER(Area, FArea)
KEL_PARALLEL_SETTER(Fk, FFk)
#undef KEL_PARALLEL_SETTER

void TAJTParallelInfoData::SetPlotMode(TAJTParallelPlotMode v) {
    if (v != FPlotMode)
        FisCalc = false;
    FPlotMode = v;
}

// These numbers go into the stream, so they must stay fixed even if the enum is reordered.
int32_t TAJTParallelInfoData::PlotModeidx() const {
    return FPlotMode == ppmGH ? 1 : FPlotMode == ppmFK ? 2 : 0;
}

// Numbers other than 1 and 2 give ppmFH, so a stored 7 loads as ppmFH.
void TAJTParallelInfoData::SetPlotModeidx(int32_t v) {
    SetPlotMode(v == 1 ? ppmGH : v == 2 ? ppmFK : ppmFH);
}

uint32_t TAJTParallelInfoData::ColorRgb() const {
    // Without an owner there is no common colour to ask for, and the number 256 itself is passed
    // on.
    const int32_t no = (FColor == 256 && FOwner) ? FOwner->ComColor() : FColor;
    return brelColorNoToRef(nullptr, nullptr, no);
}

// FisCalc is not written, so a loaded route counts as not calculated.
void TAJTParallelInfoData::SaveToStream(TStream& S) const {
    WriteString(S, FFileName);
    WriteValue(S, FJsfIdx);
    WriteValue(S, FOfkIdx);
    WriteValue(S, FArea);
    WriteValue(S, FFk);
    WriteValue(S, PlotModeidx());
    WriteValue(S, FColor);
}

void TAJTParallelInfoData::LoadFromStream(TStream& S) {
    // The route returns to its defaults before the first read, so a read that throws leaves the
    // defaults and not the old values.
    Clear();
    std::string name;
    ReadString(S, name);
    int32_t jsf, ofk, area, fk, mode, color;
    ReadValue(S, jsf);
    ReadValue(S, ofk);
    ReadValue(S, area);
    ReadValue(S, fk);
    ReadValue(S, mode);
    ReadValue(S, color);
    FFileName = name;
    FJsfIdx = jsf;
    FOfkIdx = ofk;
    FArea = area;
    FFk = fk;
    SetPlotModeidx(mode);
    FColor = color;
}

TAJTParallelInfoList::TAJTParallelInfoList(TAJTParallelInfoList&& o) noexcept
    : FItems(std::move(o.FItems)), FComColor(o.FComColor) {
    // The routes arrive with FOwner pointing at o. Left so, ColorRgb would take its common colour
    // from the wrong list, or from one that no longer exists.
    for (auto& p : FItems)
        p->FOwner = this;
}

TAJTParallelInfoList& TAJTParallelInfoList::operator=(TAJTParallelInfoList&& o) noexcept {
    FItems = std::move(o.FItems);
    FComColor = o.FComColor;
    for (auto& p : FItems)
        p->FOwner = this;
    return *this;
}

void TAJTParallelInfoList::InitData() {
    FItems.clear();
    FComColor = brelRGBToColorNo(0x008000);
}

uint32_t TAJTParallelInfoList::ComColorRgb() const {
    return brelColorNoToRef(nullptr, nullptr, FComColor);
}
void TAJTParallelInfoList::SetComColorRgb(uint32_t Rgb) {
    FComColor = brelRGBToColorNo(Rgb);
}

void TAJTParallelInfoList::ClearPoly() {
    for (auto& p : FItems)
        p->ClearPoly();
}

int32_t TAJTParallelInfoList::indexOfName(const std::string& AFileName) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (CompareFileNames(FItems[size_t(i)]->FileName(), AFileName) == 0)
            return i;
    return -1;
}

// Appends without a duplicate check; indexOfName tells beforehand whether the name is present. The
// route gets this list as its owner.
int32_t TAJTParallelInfoList::AddFileName(const std::string& AFileName) {
    FItems.push_back(std::make_unique<TAJTParallelInfoData>(this));
    FItems.back()->SetFileName(AFileName);
    return Count() - 1;
}

// Each route is wrapped in a block of its own, which LoadFromStream opens again with ReadBlock.
// The common colour is not written.
void TAJTParallelInfoList::SaveToStream(TStream& S) const {
    WriteValue(S, Count());
    for (const auto& p : FItems)
        WriteBlock(S, [&p](TStream& B) { p->SaveToStream(B); });
}

void TAJTParallelInfoList::LoadFromStream(TStream& S) {
    int32_t n = 0;
    ReadValue(S, n);
    CheckCount(S, n, 4);
    std::vector<std::unique_ptr<TAJTParallelInfoData>> items;
    items.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        items.push_back(std::make_unique<TAJTParallelInfoData>(this));
        TAJTParallelInfoData* p = items.back().get();
        ReadBlock(S, [p](TStream& B) { p->LoadFromStream(B); });
    }
    FItems = std::move(items);
    // The stream has no common colour, so it goes back to the value InitData sets.
    FComColor = brelRGBToColorNo(0x008000);
}

} // namespace kel
