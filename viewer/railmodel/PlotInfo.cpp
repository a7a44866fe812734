/*
 * Stores named settings in lists and wraps data in chunks that carry their own size. The stream
 * format is also the way to copy and compare: Assign and Equal serialise the objects, so a field
 * that SaveToStream leaves out is neither copied nor compared. Loading a list builds each item
 * through Add and then overwrites it from the stream, so the reading order must match the writing
 * order.
 */
#include "viewer/railmodel/PlotInfo.h"

#include "platform/sys/KelError.h"
#include "platform/win/SafeFile.h"

#include <algorithm>
#include <cstring>

namespace kel {

void WriteMultiBlock(TStream& AStream, const TMultiBlockHead& AHead, TMemoryStream& AContent) {
    // The size field of the head is a 32-bit signed integer.
    if (AContent.Size() > INT32_MAX)
        throw EWriteError("チャンクが大きすぎます");
    // Works on a copy, so the caller's head keeps its Size; the value passed in is ignored in
    // favour of the real content size.
    TMultiBlockHead h = AHead;
    h.Size = static_cast<int32_t>(AContent.Size());
    AStream.WriteBuffer(&h, sizeof h);
    if (h.Size > 0)
        AStream.WriteBuffer(AContent.Memory(), h.Size);
}

void WriteMultiBlock(TStream& AStream, uint32_t AKind, uint16_t AMajor, uint16_t AMinor,
                     TMemoryStream& AContent) {
    TMultiBlockHead h;
    h.Init(AKind, AMajor, AMinor);
    WriteMultiBlock(AStream, h, AContent);
}

bool ReadMultiBlock(TStream& AStream, TMultiBlockHead& AHead, TMemoryStream& AContent) {
    TMultiBlockHead h;
    // Too few bytes for a head ends the reading with false, and both outputs stay as they were.
    if (AStream.Read(&h, sizeof h) < static_cast<int64_t>(sizeof h))
        return false;
    // Checked before SetSize, so a damaged size cannot cause a huge allocation, and AHead is not
    // yet changed when this throws.
    if (h.Size < 0 || h.Size > BytesLeft(AStream))
        throw EReadError("チャンクの大きさ " + std::to_string(h.Size) + " が残りのバイト数を超えています");
    AHead = h;
    AContent.SetSize(h.Size);
    if (h.Size > 0)
        AStream.ReadBuffer(AContent.Memory(), h.Size);
    AContent.SetPosition(0);
    return true;
}

void TPlotInfoBase::SaveToStream(TStream& AStream) const {
    WriteString(AStream, Name);
}

void TPlotInfoBase::LoadFromStream(TStream& AStream) {
    Clear();
    Name = ReadString(AStream);
}

void TPlotInfoBase::Assign(const TPlotInfoBase& Source) {
    // The source is fully written before LoadFromStream clears the target, so assigning an object
    // to itself keeps its data.
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

TPlotInfoBase& TPlotInfoListBase::GetItems(int Idx) const {
    if (Idx < 0 || Idx >= Count())
        throw ERangeError("リストのインデックスが範囲を超えています (" + std::to_string(Idx) + ")");
    return *FItems[static_cast<size_t>(Idx)];
}

std::unique_ptr<TPlotInfoBase> TPlotInfoListBase::NewItem() const {
    auto item = CreateItem();
    // The number follows the current count, not the names in use: a list of 2 gives 3. The name is
    // set before Init runs.
    item->Name = "新規" + std::to_string(Count() + 1);
    item->Init();
    return item;
}

int TPlotInfoListBase::Add() {
    FItems.push_back(NewItem());
    const int idx = Count() - 1;
    // A negative Select means no selection, so the first item added becomes the selected one.
    if (Select < 0)
        Select = idx;
    return idx;
}

int TPlotInfoListBase::AddAndCopy(int Idx) {
    // This reference survives the growth of the list in Add, because the list holds pointers to
    // the items. A bad index throws here, before anything is added.
    const TPlotInfoBase& src = GetItems(Idx);
    const int k = Add();
    TPlotInfoBase& dst = GetItems(k);
    dst.Assign(src);
    // Must follow Assign, which overwrites the name with the source's.
    dst.Name = "コピー～" + dst.Name;
    return k;
}

void TPlotInfoListBase::Delete(int Idx) {
    // Called only for its range check.
    GetItems(Idx);
    FItems.erase(FItems.begin() + Idx);
    // Deleting the last remaining item leaves Select at -1.
    if (Select >= Count())
        Select = Count() - 1;
}

void TPlotInfoListBase::Exchange(int Idx1, int Idx2) {
    GetItems(Idx1);
    GetItems(Idx2);
    std::swap(FItems[static_cast<size_t>(Idx1)], FItems[static_cast<size_t>(Idx2)]);
    // The selection follows its item: with Select 2, exchanging 2 and 0 gives 0.
    if (Select == Idx1)
        Select = Idx2;
    else if (Select == Idx2)
        Select = Idx1;
}

bool TPlotInfoListBase::Equal(const TPlotInfoListBase& AMst) const {
    TMemoryStream a, b;
    // Select is part of the stream, so lists with equal items but different selections are
    // unequal; FileName does not count.
    SaveToStream(a);
    AMst.SaveToStream(b);
    return a.Size() == b.Size() && std::memcmp(a.Memory(), b.Memory(), static_cast<size_t>(a.Size())) == 0;
}

namespace {
// Bytes outside A to Z pass unchanged, whatever the locale.
std::string LowerAsciiCopy(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}
} // namespace

// With duplicate names the first match wins.
int TPlotInfoListBase::IndexOf(const std::string& AName, bool IgnoreCase) const {
    const std::string key = IgnoreCase ? LowerAsciiCopy(AName) : AName;
    for (int i = 0; i < Count(); ++i) {
        const std::string& n = FItems[static_cast<size_t>(i)]->Name;
        if ((IgnoreCase ? LowerAsciiCopy(n) : n) == key)
            return i;
    }
    return -1;
}

std::vector<std::string> TPlotInfoListBase::GetNames() const {
    std::vector<std::string> out;
    for (const auto& it : FItems)
        out.push_back(it->Name);
    return out;
}

void TPlotInfoListBase::SaveToStream(TStream& AStream) const {
    WriteValue(AStream, Select);
    WriteValue(AStream, static_cast<int32_t>(Count()));
    for (const auto& it : FItems)
        it->SaveToStream(AStream);
}

void TPlotInfoListBase::LoadFromStream(TStream& AStream) {
    Clear();
    int32_t sel = 0, n = 0;
    ReadValue(AStream, sel);
    ReadValue(AStream, n);
    // Every item holds at least its name's 4-byte length.
    if (n < 0 || n > BytesLeft(AStream) / 4)
        throw EReadError("設定リストの件数 " + std::to_string(n) + " が残りのバイト数に合いません");
    // Set before the items are added, since Add changes only a negative Select: a stored -1
    // becomes 0 once an item is loaded.
    Select = sel;
    for (int32_t i = 0; i < n; ++i) {
        const int k = Add();
        GetItems(k).LoadFromStream(AStream);
    }
}

void TPlotInfoListBase::SaveToFile(const std::string& AFileName) const {
    const std::string name = AFileName.empty() ? FileName : AFileName;
    TMemoryStream m;
    // Serialised in memory first, so a failure here leaves the file untouched.
    SaveToStream(m);
    win::SaveFileSafely(name,
                        std::string_view(reinterpret_cast<const char*>(m.Bytes().data()), m.Bytes().size()));
}

void TPlotInfoListBase::LoadFromFile(const std::string& AFileName) {
    const std::string name = AFileName.empty() ? FileName : AFileName;
    TMemoryStream m;
    // The file is read whole before the list is cleared, so a read that throws leaves the list
    // unchanged.
    m.LoadFromFile(name);
    m.SetPosition(0);
    LoadFromStream(m);
}

void TPlotInfoListBase::Assign(const TPlotInfoListBase& Source) {
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
    // The stream does not carry the file name, so it is copied separately.
    FileName = Source.FileName;
}

} // namespace kel
