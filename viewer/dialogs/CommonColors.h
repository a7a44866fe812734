#pragma once
// The scene-wide colours edited by the common colour dialog, and the
// choice of the slope-data format a new road scene is built from.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace kel {

class TTeskAPE;

// The seven colours (0x00BBGGRR) in row order: background, cross-section
// lines at main points and at pitch, their labels and label borders, the
// sight marker and the existing-condition drawings.
struct TCommonColors {
    std::array<std::int32_t, 7> Colors{};
    friend bool operator==(const TCommonColors&, const TCommonColors&) = default;
};

TCommonColors ReadCommonColors(const TTeskAPE& Doc);
// Sets all seven in the document when one differs; true then.
bool ApplyCommonColors(TTeskAPE& Doc, const TCommonColors& Edited);
// Row titles 1..7: "%s" read as "横断線" (road) or "キロ程" (railway).
std::array<std::string, 7> CommonColorRowTitles(bool RoadMode);

// ---- slope-data format
inline constexpr const char* kSlopeSpecTexts[3] = {"旧仕様(V12.5未満)", "新仕様(V12.5以上)",
                                                   "3D仕様(V13.5以上)"};
inline constexpr std::int32_t kSlopeSpecKinds[3] = {1, 2, 3};
inline constexpr const char* kSlopeSpecSection = "TAODNROPEForm";
inline constexpr const char* kSlopeSpecValue = "ACOperation";

// Where the last choice is kept (the per-user settings by default).
struct TSlopeSpecStore {
    std::function<std::int32_t(std::int32_t Default)> Read;
    std::function<void(std::int32_t Kind)> Write;
    static TSlopeSpecStore Settings();
};

// The preset passed on: 1..3 as given, anything else 0.
std::int32_t SlopeSpecPreset(std::int32_t Kind) noexcept;
// The kind preselected for a preset: the preset, or with 0 the stored
// kind (default 2) when it is 2 or 3, else 1.
std::int32_t InitialSlopeSpecKind(std::int32_t Preset, const TSlopeSpecStore& Store);
// The item index (0..2) of a kind, -1 for none.
std::int32_t SlopeSpecItemOfKind(std::int32_t Kind) noexcept;

} // namespace kel
