#pragma once
// What the per-route settings pages of the display data dialog compute
// without a window: master references between the user's master and the
// scene's own master, the drop-down texts of a master list, the notes for
// entries that differ from the master, the lane-line kinds, the clamps of
// the row cells and the guardrails placed along embankment sections.
#include "viewer/roadmodel/RoadsideRows.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kel {

class TOrvODNNRData;

class TRDMST;
class TRDRouteData;

inline constexpr const char* sMstNoteBlue = "※青色で表示された設定項目は、マスタ設定の内容と異なります";
inline constexpr const char* sMstNoteRed =
    "※赤色で表示された設定項目は、マスタ設定に一致する項目がありません";
inline constexpr const char* sImgNoteBlue =
    "※青色で表示された画像ファイルは、登録データの画像と参照先の画像とが異なります";
inline constexpr const char* sImgNoteRed =
    "※赤色で表示された画像ファイルは、参照先に画像ファイルが見付かりません";
inline constexpr const char* sAddToMasterAsk = "現在の設定項目をマスタ設定に追加登録しますか？";
inline constexpr const char* sNoImageData = "画像データが存在しません";
inline constexpr const char* sFullWidthSpace = "\u3000";

// The five fixed line kinds leading the lane-marking drop-down, for the
// stored kinds -4 .. 0.
extern const char* const kFixedLineKinds[5];
inline constexpr int kFixedLineKindCount = 5;

// Entry of the other master with the same name and content: the global
// index of scene entry Local, or -(Local + 1) when the user's master has
// none; 0 for an index outside the source list.
std::int32_t GblIndexOf(const TRDMST& Gbl, const TRDMST& Lcl, std::int32_t nID, std::int32_t Local);
std::int32_t LclIndexOf(const TRDMST& Gbl, const TRDMST& Lcl, std::int32_t nID, std::int32_t Global);

// Drop-down texts of master list nID of the user's master (the fixed line
// kinds first for the lane-marking list); a name equal (ignoring case) to
// an earlier item gets full-width spaces until it is unique.
std::vector<std::string> MstComboItems(const TRDMST& Gbl, std::int32_t nID);
void MakeComboItemsDistinct(std::vector<std::string>& Items);

// The scene entry that a negative reference names, its name (empty when the
// reference names no entry).
std::string LocalEntryName(const TRDMST& Lcl, std::int32_t nID, std::int32_t Ref);
// Marking of a negative reference: 1 blue (the user's master has an entry
// of that name with other content), 2 red (no entry of that name), 0 for a
// reference of 0 or more.
int MstRefMark(const TRDMST& Gbl, const TRDMST& Lcl, std::int32_t nID, std::int32_t Ref);
// Both marks over all references, or-ed (1 blue, 2 red, 3 both).
int MstNoteMarks(const TRDMST& Gbl, const TRDMST& Lcl, std::int32_t nID,
                 const std::vector<std::int32_t>& Refs);
// Marks of image states: 1 for a state 2 (changed), 2 for 1 or -1 (missing).
int ImgNoteMarks(const std::vector<std::int32_t>& States);

// Lane lines: drop-down position of a stored kind (-4 .. 0 the fixed kinds
// at 0 .. 4; 1 or more a scene entry, shown at 5 + its global index, or its
// negative reference when the user's master lacks it).
std::int32_t LStyleToRef(const TRDMST& Gbl, const TRDMST& Lcl, std::int32_t LStyle);
// The stored kind of a drop-down position; a negative position (a scene
// entry still shown) keeps Old.
std::int32_t RefToLStyle(const TRDMST& Gbl, const TRDMST& Lcl, std::int32_t Pos, std::int32_t Old);

// Row cell clamps.
inline std::int32_t ClampWidthItem(std::int32_t FkIndex, std::int32_t ItemCount) {
    if (ItemCount <= 0)
        return 0;
    if (FkIndex < 0)
        return 0;
    return FkIndex >= ItemCount ? ItemCount - 1 : FkIndex;
}
inline std::int32_t ClampRepeatCount(std::int32_t n) {
    return n < 1 ? 1 : (n > 999 ? 999 : n);
}

// A station range list: sorted, overlapping ranges merged.
using TStaRanges = std::vector<std::pair<double, double>>;
inline constexpr double kStaRangeEps = 0.5e-6;
void AddStaRange(TStaRanges& Ranges, double s, double e);

// The settings of the embankment guardrail dialog (340 bytes).
#pragma pack(push, 1)
struct TAutoGuardInfo {
    std::uint8_t Overwrite = 0;
    std::uint8_t ValidFlg[2] = {0, 0};
    TGuardInfoRec GuardInfo[2];
    std::uint8_t Pad = 0; // ConnectLen at offset 324
    double ConnectLen = 0.0;
    double SkipLen = 0.0;
};
#pragma pack(pop)
static_assert(sizeof(TAutoGuardInfo) == 340);

// Gaps of at most ConnectLen between neighbouring ranges are joined (when
// ConnectLen is above 0); then ranges of at most SkipLen are dropped (when
// SkipLen is above 0).
void JoinRangeGaps(TStaRanges& Ranges, double ConnectLen);
void DropShortRanges(TStaRanges& Ranges, double SkipLen);
// The embankment sections of side lr (0 left, 1 right) of the route, clamped
// into [s, e]: from its cross-section earthwork model when its slopes come
// from one, otherwise from its slope files' embankment heights.
TStaRanges EmbankmentRanges(TRDRouteData& Route, int lr, double s, double e);
// The embankment sections of side lr in a cross-section earthwork model:
// between consecutive fixed slope lines of embankment (earth direction 0)
// of every embankment group that has slopes.
TStaRanges EmbankmentRangesOfModel(const TOrvODNNRData& Model, int lr, double s, double e);
// Places one guardrail row per range of each used side: the rows of the
// area are cleared first when Overwrite is set; Kind holds the scene master
// index of each side's guardrail. Ranges shorter than 0.5e-6 give no row.
void PlaceEmbankmentGuards(TGuardInfo& Rows, const TAutoGuardInfo& Info, TStaRanges Ranges[2],
                           const std::int32_t Kind[2]);

} // namespace kel
