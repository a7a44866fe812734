#pragma once
// The logic of the road master settings dialog: the entry operations of
// each master list (unique names, copies, deletion, moves) with the origin
// of every entry, the grids of the colour, lane-line, guardrail, noise
// barrier, zebra and sign pages and their cell checks, the lane-line and
// sign previews as shapes, the modified check and the saving of the master
// file. The Qt forms (ui/MasterSettingsForms.h) draw and wire them.
#include "engine/controls/GridModel.h"
#include "viewer/scene3d/RDMST.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kel {

// ---- texts of the frame and the base page
inline constexpr const char* kMstCaptionRoad = "走行シミュレータ Velmar マスタ設定";
inline constexpr const char* kMstCaptionRail = "確認動画 マスタ設定";
inline constexpr const char* kMstNewName = "新規";
inline constexpr const char* kMstCopyPrefix = "コピー ～ ";
inline constexpr const char* kMstDeleteLast = "これ以上削除する事はできません";
inline constexpr const char* kMstDiscardAsk = "変更を破棄して終了してよろしいですか？";
inline constexpr const char* kMstSaveFailed = "マスタファイルの保存に失敗しました。";
std::string MstDeleteQuestion(const std::string& Name);
// The help topic of a tab of the frame (0 → 8300 … 6 → 8900), 0 for none.
std::int32_t MasterTabHelpContext(int TabIndex) noexcept;

// The list tags of the seven page slots, in slot order.
inline constexpr std::int32_t kMstPageTags[7] = {kMstColor,  kMstWLine, kMstGuard, kMstBarrier,
                                                 kMstLayers, kMstSign,  kMstRamp};

// Where every entry of the edited lists came from: its index when the dialog
// started, or -1 for an entry added in the dialog.
class TMstEditOrigins {
public:
    void Init(const TRDMST& Mst);
    std::vector<std::int32_t>& Of(std::int32_t Tag) { return FByTag[Tag]; }
    const std::vector<std::int32_t>* Find(std::int32_t Tag) const;

private:
    std::map<std::int32_t, std::vector<std::int32_t>> FByTag;
};

// The entry operations of one master list, as a page uses them; origins are
// kept in step when given.
class TMstPageList {
public:
    TMstPageList(TRDMST& Mst, std::int32_t Tag, TMstEditOrigins* Origins = nullptr);
    std::int32_t Tag() const noexcept { return FTag; }
    std::vector<std::string>& Names();
    std::int32_t Count() const;
    // A new entry under a unique name made from Caption with the list's
    // defaults (a colour set's built-in slots, the built-in layer set).
    std::int32_t Add(const std::string& Caption);
    void Delete(std::int32_t i);
    void Exchange(std::int32_t a, std::int32_t b);
    // The record values (not the name) of Src onto Dst.
    void Copy(std::int32_t Dst, std::int32_t Src);

private:
    std::vector<std::int32_t>* Origins();
    TRDMST& FMst;
    std::int32_t FTag;
    TMstEditOrigins* FOrigins;
};

// Which entries of a scene's master correspond to entries of the user's
// master (same signature), noted before the dialog runs.
struct TMstEntryMatch {
    std::int32_t Tag = 0;
    std::int32_t SceneIndex = 0; // k in the scene's master
    std::int32_t UserIndex = 0;  // its equal in the user's master at the start
};
std::vector<TMstEntryMatch> NoteMasterMatches(const TRDMST& User, const TRDMST& Scene);
// After OK: every noted scene entry whose user entry still exists takes that
// entry's name and record, wherever it has moved; deleted entries reach
// nothing. True when any entry was copied.
bool CarryMasterEdits(const TRDMST& User, const TMstEditOrigins& Origins,
                      const std::vector<TMstEntryMatch>& Matches, TRDMST& Scene);

// The master's stream bytes (the reference of the modified check).
std::vector<std::uint8_t> MasterBytes(const TRDMST& Mst);
// Saves the master file (empty name: the default file) through a temporary
// beside it; false with the reason in Error when it cannot be written, the
// previous file then left as it was.
bool SaveRoadMasterFile(const TRDMST& Mst, const std::string& FileName, std::string& Error);

// ---- colour cells
// The colour a cell text names: "$" and hexadecimal digits or a decimal
// integer (an optional sign); false for any other text. Low24 keeps only the
// low 24 bits (the colour, lane and zebra pages).
bool ReadColorText(const std::string& Text, bool Low24, std::int32_t& Color) noexcept;
// The cell check of a colour cell: a text that is no colour is refused and
// the cell shows Fallback again. True when the text was kept.
bool CheckColorCell(TKelGridModel& Grid, std::int32_t ACol, std::int32_t ARow, std::int32_t Fallback);
// The colour of a cell, or Keep when it reads as none.
std::int32_t CellColor(const TKelGridModel& Grid, std::int32_t ACol, std::int32_t ARow, bool Low24,
                       std::int32_t Keep);

// ---- drawing colours
const std::vector<int>& ColorPageClasses(bool RoadMode);
inline constexpr const char* kColorPageCaptionFmt = "%s関連の描画色";
std::string ColorPageCaption(bool RoadMode);
void SetupColorGrid(TKelGridModel& Grid);
void DispColorSet(TKelGridModel& Grid, const TRDCrolor& Set, bool RoadMode);
void GetColorSet(const TKelGridModel& Grid, TRDCrolor& Set, bool RoadMode);

// ---- lane-marking lines: rows 外 (wpOut), ↓ (wpCent), 内 (wpIn)
inline constexpr int kWLineRowPos[3] = {1 /*wpOut*/, 2 /*wpCent*/, 0 /*wpIn*/};
void SetupWLineGrid(TKelGridModel& Grid);
void DispWLine(TKelGridModel& Grid, const TWLineInfo& Info);
void GetWLine(const TKelGridModel& Grid, TWLineInfo& Info);
// A filled rectangle of a preview, [Left, Right) × [Top, Bottom) in pixels.
struct TPreviewRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    std::int32_t Color = 0;
};
// The preview of a line kind on a picture of Width × Height pixels: the grey
// ground, then the outer, middle and inner bands (1 m drawn as M2Dot px).
std::vector<TPreviewRect> WLinePreview(const TWLineInfo& Info, double M2Dot, int Width, int Height);
inline constexpr double kInchPerCm = 0.3937007874015748;

// ---- guardrails, noise barriers
void SetupGuardGrid(TKelGridModel& Grid);
void DispGuard(TKelGridModel& Grid, const TMstGuard& G);
void GetGuard(const TKelGridModel& Grid, TMstGuard& G);
void SetupBarrierGrid(TKelGridModel& Grid);
void DispBarrier(TKelGridModel& Grid, const TRDBarrier& B);
void GetBarrier(const TKelGridModel& Grid, TRDBarrier& B);

// ---- zebra markings
void SetupRampGrid(TKelGridModel& Grid);
void DispRamp(TKelGridModel& Grid, const TRDRamp& R);
void GetRamp(const TKelGridModel& Grid, TRDRamp& R);
// A value below 1e-8 becomes its cell's default (L1..L3, W1..W4, α = 45°).
void CheckRampCell(TKelGridModel& Grid, std::int32_t ACol, std::int32_t ARow);

// ---- signs
inline constexpr const char* kSignTypeNames[4] = {"単柱", "Ｆ型(片持ち1)", "Ｆ型(片持ち2)", "門型"};
// Post grid columns.
enum : int { kSpType, kSpSr0, kSpSr1, kSpColor, kSpShift, kSpRef, kSpCols };
void SetupSignPostGrid(TKelGridModel& Grid);
// Board grids: 0 single post, 1 F-types, 2 gate.
void SetupSignBoardGrid(TKelGridModel& Grid, int Kind);
inline int SignBoardKind(std::int32_t stype) {
    return stype == 0 ? 0 : stype == 3 ? 2 : 1;
}
// Shows the post row (with its cell rules) and the ten boards; the row count
// follows nn.
void DispSignPost(TKelGridModel& Post, TRDSign& S);
void DispSignBoards(TKelGridModel& Board, const TRDSign& S);
// The board rows shown for a board count (the height cells of boards 1.. of
// the gate and of F-types with a common reference stay closed).
void SetSignBoardRows(TKelGridModel& Board, const TRDSign& S, std::int32_t Count);
// Stores post and boards (board rows beyond nn are not read).
// Board is the grid of BoardKind (the kind of the type shown).
void GetSign(const TKelGridModel& Post, const TKelGridModel& Board, int BoardKind, double SpinValue,
             TRDSign& S);
// Cell checks: a value below 1e-8 becomes its absolute value.
void CheckSignPostCell(TKelGridModel& Grid, std::int32_t ACol, std::int32_t ARow);
void CheckSignBoardCell(TKelGridModel& Grid, int Kind, std::int32_t ACol, std::int32_t ARow);

// The front view of a sign structure in metres (y up): quadrilaterals in
// drawing order and the board labels.
struct TSignQuad {
    double X = 0, Y = 0, W = 0, H = 0; // left, bottom, width, height
    std::int32_t Color = 0;
};
struct TSignLabel {
    double X = 0, Y = 0;
    std::string Text;
    std::int32_t Color = 0;
};
struct TSignPreview {
    std::vector<TSignQuad> Quads;
    std::vector<TSignLabel> Labels;
    double TextHeight = 0;
    bool Empty() const { return Quads.empty(); }
};
TSignPreview SignPreview(const TRDSign& S);

} // namespace kel
