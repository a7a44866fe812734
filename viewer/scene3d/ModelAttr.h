#pragma once
// The attribute record that classifies what a face of a 3D model belongs to
// (route, area, cross-section element, structure part...), its packing into
// one 32-bit group number and its stream form.
#include <cstdint>
#include <cstring>
#include <string>

namespace kel {

class TStream;

#pragma pack(push, 1)
struct TModelAttr_Rec {
    std::int32_t Mode = 0; // 0: no attribute, faces are not grouped
    std::int32_t ID = 0;   // route index, -1 none
    std::int32_t Area = 0;
    std::int32_t Ofk = 0; // 63 marks a road marking in packed form
    std::int32_t RmpID = 0;
    std::int32_t RmpSE = 0;
    std::int32_t MountUp = 0;  // 0 none, 1 mounted up, 2.. division counter
    std::uint8_t RoadMark = 0; // Boolean byte: non-zero is true
    std::int32_t Kind = 0;
    std::int32_t Attr = 0;
    std::int32_t Idx1 = 0;
    std::int32_t Idx2 = 0;
    std::int32_t Attr2 = 0;
    std::int32_t ModelType = 0;
    std::int32_t EarthType = 0;
    std::int32_t NrKdnType = 0;

    void Clear() { *this = TModelAttr_Rec{}; }
    std::int32_t GetGroupNo() const;
    void SetGroupNo(std::int32_t Value);
    std::string DebugMemo() const;
    bool GetIsEnabled() const;
    bool GetIsMountUp() const { return MountUp == 1; }
    void SetIsMountUp(bool b) { MountUp = b ? 1 : 0; }
    void ClearDivideFH() { MountUp = 0; }
    void DivideFH() { MountUp = MountUp == 0 ? 2 : MountUp + 1; }
    bool GetIsRoadMark() const;
    bool GetIsStructRomen() const;
    bool GetIsLandXml() const;
    bool GetIsOdnCalc() const;
    // Int32 0, Int32 61, then the 61 bytes as they lie in memory.
    void SaveToStream(TStream& S) const;
    // Clears, reads the version and the byte count n (checked against the
    // bytes left), and takes the first min(n, 61) bytes.
    void LoadFromStream(TStream& S);

    bool operator==(const TModelAttr_Rec& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};
#pragma pack(pop)
static_assert(sizeof(TModelAttr_Rec) == 61);

// Group class of a record's route index and model type: 1 for a route's
// own parts (ID not -1); otherwise by model type: 5 for 0x2400000 and
// 0x2500000, 4 for any other of the 0x2000000 family, 2 for 0x1A00000,
// 3 for 0x1900000, 6 for every other value.
std::int32_t ModelGroupNo(std::int32_t ID, std::int32_t ModelType);

// Hash of the 61 bytes.
struct TModelAttrHash {
    std::size_t operator()(const TModelAttr_Rec& r) const noexcept;
};

} // namespace kel
