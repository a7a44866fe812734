#include "engine/section/WRExtData.h"

#include "core/base/Stream.h"
#include "engine/section/OfkHeap.h"
#include "platform/sys/KelError.h"

#include <cstring>

namespace kel {

const char kAwrExtMagic[16] = {'<', '_', 'A', 'W', 'R', '_', 'E', 'X',
                               'T', 'D', 'A', 'T', 'A', '_', '>', '\0'};

namespace {
const char* const kNoExtData = "拡張情報を保持していません";

TWRDataRec* NewRec(std::uint32_t nID, const std::uint8_t* data, std::int32_t size) {
    TWRDataRec* r = OfkAlloc<TWRDataRec>(1);
    r->nID = nID;
    r->nSize = size;
    try {
        r->lpData = OfkDup(data, static_cast<size_t>(size));
    } catch (...) {
        std::free(r);
        throw;
    }
    return r;
}

void FreeRec(TWRDataRec* r) {
    if (!r)
        return;
    std::free(r->lpData);
    std::free(r);
}
} // namespace

void TWRExtData::Assign(TWRExtData& Source) {
    Clear();
    TMemoryStream ms;
    Source.SaveToStream(ms);
    ms.SetPosition(0);
    LoadFromStream(ms);
}

TWRExtDataItems::~TWRExtDataItems() {
    Clear();
}

int TWRExtDataItems::IndexOf(std::uint32_t nID) const {
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i]->nID == nID)
            return static_cast<int>(i);
    return -1;
}

void TWRExtDataItems::AddExtData(TWRExtData& Item) {
    TMemoryStream ms;
    Item.SaveToStream(ms);
    const std::uint32_t id = Item.DataID();
    const auto size = static_cast<std::int32_t>(ms.Size());
    std::uint8_t* payload = OfkDup(ms.Memory(), static_cast<size_t>(size));
    const int ix = IndexOf(id);
    if (ix >= 0) {
        TWRDataRec* r = FList[static_cast<size_t>(ix)];
        std::free(r->lpData);
        r->lpData = payload;
        r->nSize = size;
        return;
    }
    TWRDataRec* r = OfkAlloc<TWRDataRec>(1);
    r->nID = id;
    r->nSize = size;
    r->lpData = payload;
    FList.push_back(r);
}

bool TWRExtDataItems::WriteExtData(TWRExtData& Item) const {
    const int ix = IndexOf(Item.DataID());
    if (ix < 0)
        return false;
    const TWRDataRec* r = FList[static_cast<size_t>(ix)];
    TMemoryStream ms(r->lpData, static_cast<size_t>(r->nSize));
    Item.LoadFromStream(ms);
    return Item.Loaded();
}

bool TWRExtDataItems::DeleteItem(std::uint32_t nID) {
    const int ix = IndexOf(nID);
    if (ix < 0)
        return false;
    FreeRec(FList[static_cast<size_t>(ix)]);
    FList.erase(FList.begin() + ix);
    return true;
}

void TWRExtDataItems::Clear() {
    for (TWRDataRec* r : FList)
        FreeRec(r);
    FList.clear();
}

void TWRExtDataItems::AddRaw(std::uint32_t nID, const std::uint8_t* data, std::int32_t size) {
    FList.push_back(NewRec(nID, data, size));
}

void TWRExtDataItems::Assign(const TWRExtDataItems& Source) {
    if (&Source == this)
        return;
    std::vector<TWRDataRec*> copy;
    try {
        for (const TWRDataRec* r : Source.FList)
            copy.push_back(NewRec(r->nID, r->lpData, r->nSize));
    } catch (...) {
        for (TWRDataRec* r : copy)
            FreeRec(r);
        throw;
    }
    Clear();
    FList = std::move(copy);
}

void TWRExtDataList::SetCount(int Value) {
    if (Value < 0)
        Value = 0;
    const size_t n = static_cast<size_t>(Value);
    if (n < FList.size())
        FList.resize(n);
    while (FList.size() < n)
        FList.push_back(std::make_unique<TWRExtDataItems>());
}

void TWRExtDataList::DuplicateData(int SrcIndex, int DstIndex) {
    GetItems(DstIndex).Assign(GetItems(SrcIndex));
}

void TWRExtDataList::Assign(const TWRExtDataList& Source) {
    if (&Source == this)
        return;
    TMemoryStream ms;
    Source.SaveToStream(ms);
    Clear();
    if (Source.Count() == 0)
        return;
    ms.SetPosition(0);
    LoadFromStream(ms);
}

void TWRExtDataList::SaveToStream(TStream& S) const {
    if (FList.empty())
        return;
    S.WriteBuffer(kAwrExtMagic, sizeof kAwrExtMagic);
    WriteValue(S, static_cast<std::int32_t>(FList.size()));
    for (const auto& e : FList) {
        WriteValue(S, static_cast<std::int32_t>(e->Count()));
        for (int i = 0; i < e->Count(); ++i) {
            const TWRDataRec& r = e->GetItems(i);
            WriteValue(S, static_cast<std::int32_t>(r.nSize));
            WriteValue(S, static_cast<std::uint32_t>(r.nID));
            WriteValue(S, static_cast<std::int32_t>(0));
            if (r.nSize > 0)
                S.WriteBuffer(r.lpData, r.nSize);
        }
    }
}

void TWRExtDataList::LoadFromStream(TStream& S) {
    Clear();
    try {
        char magic[16];
        S.ReadBuffer(magic, sizeof magic);
        if (std::memcmp(magic, kAwrExtMagic, sizeof magic) != 0)
            throw EReadError(kNoExtData);
        std::int32_t entries = 0;
        ReadValue(S, entries);
        if (entries < 0 || entries > BytesLeft(S) / 4)
            throw EReadError(kNoExtData);
        SetCount(entries);
        for (int e = 0; e < entries; ++e) {
            std::int32_t items = 0;
            ReadValue(S, items);
            if (items < 0 || items > BytesLeft(S) / 12)
                throw EReadError(kNoExtData);
            for (int i = 0; i < items; ++i) {
                std::int32_t size = 0;
                std::uint32_t id = 0;
                ReadValue(S, size);
                ReadValue(S, id);
                ReadReserved(S, 4);
                if (size < 0 || size > BytesLeft(S))
                    throw EReadError(kNoExtData);
                std::vector<std::uint8_t> payload(static_cast<size_t>(size));
                if (size > 0)
                    S.ReadBuffer(payload.data(), size);
                GetItems(e).AddRaw(id, payload.data(), size);
            }
        }
    } catch (const EReadError& err) {
        if (std::string(err.what()) == kNoExtData)
            throw;
        throw EReadError(kNoExtData);
    }
}

void TWRExtDataList::Insert(int index) {
    FList.insert(FList.begin() + index, std::make_unique<TWRExtDataItems>());
}

void TWRExtDataList::Delete(int index) {
    FList.erase(FList.begin() + index);
}

void TWRExtDataList::Exchange(int a, int b) {
    std::swap(FList.at(static_cast<size_t>(a)), FList.at(static_cast<size_t>(b)));
}

} // namespace kel
