#include "viewer/dialogs/SaveOptions.h"

#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

template <class T> void PutLE(std::uint8_t* p, T v) {
    std::uint8_t raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T)); // the record is little-endian, as the machine
    std::memcpy(p, raw, sizeof(T));
}
template <class T> T GetLE(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

double ClampSide(double v, double fallback) {
    if (!std::isfinite(v))
        return fallback;
    return std::clamp(v, 0.0, kMaxPictureSide);
}

} // namespace

std::array<std::uint8_t, 32> PictureInfoToBytes(const TSavePictureInfo& info) {
    std::array<std::uint8_t, 32> b{};
    PutLE<std::int32_t>(&b[0], info.SizeMode);
    PutLE<std::int32_t>(&b[4], info.UnitMode);
    PutLE<std::int32_t>(&b[8], info.LineWeight);
    PutLE<std::int32_t>(&b[12], info.DPI);
    PutLE<double>(&b[16], info.Width);
    PutLE<double>(&b[24], info.Height);
    return b;
}

TSavePictureInfo ClampPictureInfo(TSavePictureInfo info) {
    const TSavePictureInfo def;
    info.SizeMode = info.SizeMode == 0 ? 0 : 1;
    if (info.UnitMode < 0 || info.UnitMode > 2)
        info.UnitMode = 0;
    if (info.LineWeight < 0 || info.LineWeight > 6)
        info.LineWeight = 0;
    info.DPI = std::clamp(info.DPI, kMinPictureDPI, kMaxPictureDPI);
    info.Width = ClampSide(info.Width, def.Width);
    info.Height = ClampSide(info.Height, def.Height);
    return info;
}

TSavePictureInfo PictureInfoFromBytes(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() != 32)
        return TSavePictureInfo{};
    TSavePictureInfo info;
    info.SizeMode = GetLE<std::int32_t>(&bytes[0]);
    info.UnitMode = GetLE<std::int32_t>(&bytes[4]);
    info.LineWeight = GetLE<std::int32_t>(&bytes[8]);
    info.DPI = GetLE<std::int32_t>(&bytes[12]);
    info.Width = GetLE<double>(&bytes[16]);
    info.Height = GetLE<double>(&bytes[24]);
    return ClampPictureInfo(info);
}

TSavePictureInfo LoadReg_Picture(win::SettingsStore& store, const std::string& key) {
    const auto v = store.GetValue(key, kSavePictureInfoValue);
    if (!v || v->type != win::RegValueType::Binary)
        return TSavePictureInfo{};
    return PictureInfoFromBytes(v->binary);
}

void SaveReg_Picture(win::SettingsStore& store, const std::string& key, const TSavePictureInfo& info) {
    const auto b = PictureInfoToBytes(ClampPictureInfo(info));
    store.SetValue(key, kSavePictureInfoValue, win::RegValue::Binary({b.begin(), b.end()}));
}

// ---- codec list

TVfwCodecList::TVfwCodecList() {
    Add("無圧縮");
    Last().fccHandler = kFccDIB;
}

int TVfwCodecList::Add(const std::string& name) {
    for (std::size_t i = 0; i < FList.size(); ++i)
        if (FList[i].Name == name)
            return static_cast<int>(i);
    FList.push_back({name, TVfwCodec{}});
    return Count() - 1;
}

void TVfwCodecList::Insert(const std::string& name, int index) {
    if (index < 0 || index > Count())
        throw EListError("TVfwCodecList.Insert: List index out of bounds");
    FList.insert(FList.begin() + index, TEntry{name, TVfwCodec{}});
}

void TVfwCodecList::Delete(int index) {
    if (index < 0 || index >= Count())
        throw EListError("TVfwCodecList.Delete: List index out of bounds");
    FList.erase(FList.begin() + index); // no compressor is ever opened here
}

void TVfwCodecList::Clear() {
    FList.clear();
}

void TVfwCodecList::Exchange(int i, int j) {
    std::swap(FList.at(static_cast<std::size_t>(i)), FList.at(static_cast<std::size_t>(j)));
}

void TVfwCodecList::SetCount(int n) {
    while (Count() > std::max(n, 0))
        Delete(Count() - 1);
}

TVfwCodec& TVfwCodecList::GetItem(int index) {
    if (index < 0 || index >= Count())
        throw EListError("TVfwCodecList.GetItem: List index out of bounds");
    return FList[static_cast<std::size_t>(index)].Codec;
}

TVfwCodec& TVfwCodecList::Last() {
    return GetItem(Count() - 1);
}

std::vector<std::string> TVfwCodecList::Names() const {
    std::vector<std::string> n;
    for (const auto& e : FList)
        n.push_back(e.Name);
    return n;
}

void TVfwCodecList::AssignTo(TVfwCodecList& dest) const {
    dest.FList = FList;
}

std::vector<std::uint8_t> TVfwCodecList::SaveToBytes() const {
    std::vector<std::uint8_t> b(4);
    PutLE<std::uint32_t>(b.data(), static_cast<std::uint32_t>(FList.size()));
    for (const auto& e : FList) {
        // Names are stored in the system code page.
        const AnsiString name = ToAnsi(e.Name);
        const std::string_view bytes = name.view();
        const std::size_t at = b.size();
        b.resize(at + 4 + bytes.size() + sizeof(TVfwCodec));
        PutLE<std::int32_t>(&b[at], static_cast<std::int32_t>(bytes.size()));
        std::memcpy(&b[at + 4], bytes.data(), bytes.size());
        std::memcpy(&b[at + 4 + bytes.size()], &e.Codec, sizeof(TVfwCodec));
    }
    return b;
}

void TVfwCodecList::LoadFromBytes(const std::uint8_t* data, std::size_t size) {
    auto need = [&](std::size_t at, std::size_t n) {
        if (at > size || size - at < n)
            throw EReadError("TVfwCodecList.LoadFromStream: Stream read error");
    };
    need(0, 4);
    const std::uint32_t count = GetLE<std::uint32_t>(data);
    std::size_t at = 4;
    TVfwCodecList fresh;
    fresh.Clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        need(at, 4);
        const std::int32_t len = GetLE<std::int32_t>(data + at);
        if (len < 0)
            throw EReadError("TVfwCodecList.LoadFromStream: Stream read error");
        at += 4;
        need(at, static_cast<std::size_t>(len) + sizeof(TVfwCodec));
        const int idx = fresh.Add(FromAnsi(
            std::string_view(reinterpret_cast<const char*>(data + at), static_cast<std::size_t>(len))));
        at += static_cast<std::size_t>(len);
        std::memcpy(&fresh.FList[static_cast<std::size_t>(idx)].Codec, data + at, sizeof(TVfwCodec));
        // A handle from another session means nothing here.
        fresh.FList[static_cast<std::size_t>(idx)].Codec.IC = 0;
        at += sizeof(TVfwCodec);
    }
    FList = std::move(fresh.FList);
}

TAviCompressOptions GetAviOpt(const TVfwCodec& codec) {
    TAviCompressOptions o;
    o.fccType = kFccVids;
    o.fccHandler = codec.fccHandler;
    o.dwQuality = codec.EnableQuality ? static_cast<std::uint32_t>(codec.Quality) : 0xFFFFFFFFu;
    return o;
}

bool ModelOptionsEnabled(int filterIndex) {
    if (filterIndex < 1 || filterIndex > static_cast<int>(kModelFilterExtensions.size()))
        return true;
    return std::string(kModelFilterExtensions[static_cast<std::size_t>(filterIndex - 1)]) != ".orv3d";
}

TPicControlStates PicControlStates(int sizeRow, int unitRow) {
    TPicControlStates s;
    const bool on = sizeRow != 0;
    s.Group = s.Unit = s.DPI = s.XSize = s.YSize = on;
    if (s.Unit) {
        s.DPI = unitRow == 1 || unitRow == 2;
        s.Decimals = s.DPI ? 2 : 0;
    }
    return s;
}

} // namespace kel
