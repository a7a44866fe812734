/*
 * Keeps the 19 line styles in one array, filled from the built-in defaults with the user's stored
 * settings laid over them. The settings hold the array's raw bytes, while the stream form is
 * written field by field. Loading from a stream also stores the settings unless told not to. A
 * settings key that cannot be opened or written is passed over, whereas a short stream raises an
 * error before the array changes.
 */
#include "engine/tin/LuLineStyle.h"

#include <cstring>
#include <string>

#include "core/base/AppPaths.h"
#include "core/base/Registry.h"
#include "platform/sys/KelError.h"

namespace kel {

namespace {

// The built-in entries as texts of value, colour and style.
const char* const kDefaultTexts[TLuLineStyleList::kCount] = {
    "\"5.00000\", \"1\", \"0\"",    "\"0.00000\", \"73\", \"0\"",  "\"0.00000\", \"253\", \"0\"",
    "\"0.00000\", \"5\", \"0\"",    "\"0.00000\", \"150\", \"0\"", "\"10.00000\", \"130\", \"0\"",
    "\"20.00000\", \"110\", \"0\"", "\"30.00000\", \"90\", \"0\"", "\"40.00000\", \"70\", \"0\"",
    "\"50.00000\", \"40\", \"0\"",  "\"60.00000\", \"20\", \"0\"", "\"0.00000\", \"7\", \"0\"",
    "\"0.00000\", \"4\", \"0\"",    "\"0.00000\", \"33\", \"0\"",  "\"0.00000\", \"1\", \"0\"",
    "\"0.00000\", \"7\", \"0\"",    "\"0.00000\", \"171\", \"0\"", "\"0.00000\", \"152\", \"0\"",
    "\"0.00000\", \"30\", \"0\"",
};

constexpr const char* kSection = "TeskLu";
constexpr const char* kValue = "LuLStyleX";
constexpr const char* kOldValue = "LuLStyle";

std::string SectionKey() {
    return GetAppRegKeyPath() + "\\" + kSection;
}

} // namespace

// Parsed once, on the first call, and shared by all lists afterwards. The texts give colour before
// style, the reverse of the stream's order.
const std::array<TLuLineStyle, TLuLineStyleList::kCount>& TLuLineStyleList::Defaults() {
    static const std::array<TLuLineStyle, kCount> d = [] {
        std::array<TLuLineStyle, kCount> r{};
        for (int i = 0; i < kCount; ++i)
            ParseLineStyleText(kDefaultTexts[i], r[static_cast<size_t>(i)]);
        return r;
    }();
    return d;
}

TLuLineStyleList::TLuLineStyleList() {
    InitData();
}

void TLuLineStyleList::InitData() {
    FCount = kCount;
    GetRegLuLStyle();
}

TLuLineStyle TLuLineStyleList::GetItems(int Idx) const {
    if (Idx < 0 || Idx >= kCount)
        throw EListError("List index out of bounds (" + std::to_string(Idx) + ")");
    return FDATA[static_cast<size_t>(Idx)];
}

void TLuLineStyleList::SetItems(int Idx, const TLuLineStyle& S) {
    if (Idx < 0 || Idx >= kCount)
        throw EListError("List index out of bounds (" + std::to_string(Idx) + ")");
    FDATA[static_cast<size_t>(Idx)] = S;
}

void TLuLineStyleList::GetRegLuLStyle() {
    // Filling the defaults first means that each early return below still leaves a complete list.
    FillDefaults();
    TRegistry reg;
    try {
        if (!reg.OpenKeyReadOnly(SectionKey()))
            return;
    } catch (const EKelError&) {
        return; // settings that cannot be read leave the defaults
    }
    // The older value is consulted only when the newer one is missing or empty; the two are not
    // merged.
    const char* name = reg.GetDataSize(kValue) > 0 ? kValue : kOldValue;
    std::vector<uint8_t> bytes;
    try {
        if (reg.GetDataSize(name) > 0)
            bytes = reg.ReadBinaryData(name);
    } catch (const ERegistryException&) {
        bytes.clear(); // a value of another type reads as nothing
    }
    if (bytes.empty()) {
        FillDefaults();
        return;
    }
    // A longer value gives its first 19 entries; a shorter one replaces only
    // the entries it covers (whole entries: a torn last entry is ignored).
    const size_t n = std::min(bytes.size(), size_t(kRegBytes)) / 16;
    // A value of 40 bytes gives n = 40 / 16 = 2: entries 0 and 1 are replaced and the other 17
    // keep their defaults.
    std::memcpy(FDATA.data(), bytes.data(), n * 16);
}

void TLuLineStyleList::SetRegLuLStyle() const {
    std::vector<uint8_t> bytes(kRegBytes);
    // Copies the entries as they lie in memory, so a change to the layout of TLuLineStyle changes
    // the stored format.
    std::memcpy(bytes.data(), FDATA.data(), kRegBytes);
    // The user's copy is a convenience: a settings store that cannot be
    // written does not fail the list.
    try {
        TRegistry reg;
        if (!reg.OpenKey(SectionKey(), true))
            return;
        reg.WriteBinaryData(kValue, bytes);
        reg.CloseKey();
    } catch (const EKelError&) {
    }
}

void TLuLineStyleList::SaveToStream(TStream& AStm) {
    // All 19 entries are written even after a load that set FCount to 5, hence the reset and the
    // missing const.
    FCount = kCount;
    WriteValue(AStm, FCount);
    for (const TLuLineStyle& e : FDATA) {
        WriteValue(AStm, e.dValue);
        WriteValue(AStm, e.LStyle.nStyle);
        WriteValue(AStm, e.LStyle.nColor);
    }
}

void TLuLineStyleList::LoadFromStream(TStream& AStm, bool AStoreSettings) {
    int32_t n = 0;
    ReadValue(AStm, n);
    // A count of 18 is kept, while 19 or 25 both become 19; entries beyond the 19th stay unread in
    // the stream.
    if (n > kCount - 1)
        n = kCount;
    if (n < 0)
        n = 0;
    if (BytesLeft(AStm) < int64_t(n) * 16)
        throw EReadError("標高線種の件数が不正です");
    // Reading into a copy keeps FDATA intact if a read throws, and entries from n on retain their
    // present values.
    std::array<TLuLineStyle, kCount> d = FDATA;
    for (int i = 0; i < n; ++i) {
        TLuLineStyle& e = d[static_cast<size_t>(i)];
        ReadValue(AStm, e.dValue);
        ReadValue(AStm, e.LStyle.nStyle);
        ReadValue(AStm, e.LStyle.nColor);
    }
    FDATA = d;
    FCount = n;
    if (AStoreSettings)
        SetRegLuLStyle();
}

void TLuLineStyleList::AssignTo(TLuLineStyleList& Dest) const {
    TMemoryStream m;
    // SaveToStream changes FCount, so a copy is saved in place of this const list. Dest ends up
    // with a count of 19.
    TLuLineStyleList copy(*this);
    copy.SaveToStream(m);
    m.SetPosition(0);
    Dest.LoadFromStream(m);
}

} // namespace kel
