#pragma once
// The edit window's own figure commands: creation, text edits and
// reversals, moves and deletions, the undo and redo commands, duplicate
// removal, the flag-direction command, the layer lists and the
// south-west projections. The dialogs they ask through are entries of one
// process-wide table that the forms' module fills when the library starts;
// an empty entry answers Cancel (or No), so nothing changes unasked.
#include "engine/drawing/BrelInterface.h"
#include "engine/drawing/PageRecords.h"
#include "platform/sys/AnsiString.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kel {

struct TPlotCtl;
struct THeader;

// The one-line text dialog ("文字列編集"): in and out.
struct TOneLineTextArgs {
    std::string Text; // UTF-8
    double Height = 0;
    int32_t ColorNo = 0;
    bool NullOk = false, ShowUnit = false;
    // The font line ("n: name"); shown only when ShowFont.
    std::string FontLine;
    bool ShowFont = false;
    bool AllowAngleEdit = false;
    double AngleDeg = 0;
};

// The two-string dialog ("文字列入力"): upper and lower text, CR LF inside.
struct TTwoStringArgs {
    std::string Upper, Lower;
};

// The text-creation dialog ("文字作成").
struct TInputTextArgs {
    TNamedNumbers Layers; // names with layer numbers; entry 0 chosen first
    std::string Text;
    int32_t ColorNo = 0;
    double Height = 0, AngleDeg = 0;
    int32_t LayerNo = -1;
};

// The parallel-dimension texts dialog ("文字列入力", two texts, height and
// pen colour).
struct TParaDimTextArgs {
    std::string Text1, Text2;
    double Height = 0;
    int32_t ColorNo = 0;
};

// Buttons of a question and its answers.
enum class TAskKind { YesNo, OkCancel };
enum class TAskIcon { Question, Warning, Information, Error };

struct TEditDialogServices {
    std::function<bool(void* owner, TOneLineTextArgs& args)> EditOneLineText;
    std::function<bool(void* owner, TTwoStringArgs& args)> EditTwoStrings;
    std::function<bool(void* owner, TParaDimTextArgs& args)> EditParaDimTexts;
    std::function<bool(void* owner, TInputTextArgs& args)> InputText;
    // The text-size factor with a preview callback; factor 0 on Cancel.
    std::function<bool(void* owner, double& factor, const std::function<void()>& preview, int32_t help)>
        InputFact;
    // True for Yes or OK.
    std::function<bool(void* owner, const std::string& text, TAskKind kind, TAskIcon icon)> Ask;
    std::function<void(void* owner, const std::string& text, TAskIcon icon)> Inform;
    // After an undo or redo step: an open layer dialog renews its list.
    std::function<void(IBrelInterface* window)> LayerDialogChanged;
    // After an undo or redo step: an open 3D view hears that the surface
    // was deleted (kind 1) or that its raster textures must be rebuilt
    // (kind 2).
    std::function<void(IBrelInterface* window, int32_t kind)> ModelViewChanged;
    // A new edit window on pages, owned by the window, run modally (the
    // layer check).
    std::function<void(IBrelInterface* owner, const std::vector<TDovFileList>& pages, uint64_t style)>
        OpenPagesWindow;
    // The window's command history (tool flag).
    std::function<void(IBrelInterface* window, int32_t flag)> RecordCommand;
    // The modal 3D model view of a drawing in plan mode, owned by the window
    // owner (a QWidget), the file name in its caption. Without one, callers
    // use the model viewer's export when a loaded module offers it.
    std::function<void(void* owner, TPlotCtl* drawing, const std::string& fileName)> ShowModelView;
};

TEditDialogServices& EditDialogServices() noexcept;
// A question through the dialog services; without them the answer is No.
bool AskUser(IBrelInterface& w, const std::string& text, TAskKind kind, TAskIcon icon = TAskIcon::Question);

// ---- pieces of the commands, kept apart so that they are checked alone

// TText_AngleModes (bit 0 amNoneXTurn, bit 1 amUpward, bit 2 amDownward) to
// the text's angle-mode word: 1 for no turning, 4 upward, 2 downward (which
// wins over upward).
uint16_t TextAngleModeWord(uint32_t modes) noexcept;
// The style of the layer check's window.
inline constexpr uint64_t kLayerCheckStyle = 0x138003FBFDCull;
// The layer check: one temporary drawing per existing layer with only that
// layer shown, a window on them (sorted by layer name), the files deleted
// and the layers' visibility restored on every path. The count of pages.
int32_t LayerCheck(IBrelInterface& window);
// The reference code of a text turned by a half turn: 10/32, 11/31, 12/30
// and 20/22 are exchanged, 21 and unknown codes stay.
int32_t MirrorTextBase(int32_t base) noexcept;
// Every "old-old" in text replaced by "new-new"; false when none was found.
bool ReplaceSectionPair(std::string& text, const std::string& oldName, const std::string& newName);
// The content flags the undo commands compare: bit 1 any figure, bit 2 a
// raster figure, bit 4 a figure on the surface layers 4090 or 4093.
int32_t DrawingContentFlags(const TPlotCtl* plot);
// The layers 0..4086 (0..4095 when wide) that exist, name and number,
// sorted by name; the special entries appended when asked.
TNamedNumbers MakeLayerList(const TPlotCtl* plot, bool wide, bool special);

} // namespace kel
