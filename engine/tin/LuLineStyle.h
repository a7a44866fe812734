#pragma once
// The 19 height line styles of the height tools and their 3D views: each a
// value (a height or an interval) with a line style and a colour number.
// Entries 3 to 10 are the height bands of the model viewer, the others the
// line styles of further categories. The list's persistent home is one
// binary value of the user's settings ("LuLStyleX" of section "TeskLu"
// under the program's key); the mesh file stores a copy in one chunk.
#include <array>
#include <cstdint>

#include "core/base/Stream.h"
#include "engine/drawing/EditRecords.h"

namespace kel {

class TLuLineStyleList {
public:
    static constexpr int kCount = 19;
    // Size of the settings value and of the stream record.
    static constexpr int kRegBytes = kCount * 16;
    static constexpr int kStreamBytes = 4 + kRegBytes;

    // InitData.
    TLuLineStyleList();
    // FCount 19, then the settings read.
    void InitData();
    void Clear() { InitData(); }
    // EListError outside 0..18.
    TLuLineStyle GetItems(int Idx) const;
    void SetItems(int Idx, const TLuLineStyle& S);
    int Count() const noexcept { return FCount; }

    // The defaults, then the stored value over them (the older "LuLStyle"
    // when "LuLStyleX" is empty or missing); FCount unchanged.
    void GetRegLuLStyle();
    // The 304 bytes into "LuLStyleX" (a store that cannot be written is
    // passed over).
    void SetRegLuLStyle() const;

    // Count 19 (FCount becomes 19) and the 19 entries: 308 bytes.
    void SaveToStream(TStream& AStm);
    // Int32 count (above 18 read as 19, below 0 as 0), that many entries
    // (the others keep their values); FCount := the count; then the entries
    // go to the user's settings (unless AStoreSettings is false). A short
    // stream raises EReadError and leaves the list as it was.
    void LoadFromStream(TStream& AStm, bool AStoreSettings = true);
    // Through the stream form, so Dest writes the user's settings too.
    void AssignTo(TLuLineStyleList& Dest) const;

    // The built-in entries.
    static const std::array<TLuLineStyle, kCount>& Defaults();

private:
    void FillDefaults() { FDATA = Defaults(); }
    int32_t FCount = kCount;
    std::array<TLuLineStyle, kCount> FDATA{};
};

} // namespace kel
