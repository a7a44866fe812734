#pragma once
// The services of the editing tool set that the edit window calls: the snap
// settings window, the command history behind "繰り返し(&R) " and
// "コマンド履歴(&H)", and the display paper dialog. One process-wide table,
// filled by the tool set when the library starts; an empty entry means the
// service is not there and the window does without it.
#include "engine/drawing/BrelInterface.h"
#include "engine/drawing/PlotCtl.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kel {

struct TEditWindowServices {
    // The snap window of a window (its form as owner), made once; shown or
    // brought to the front; its settings changed by the window.
    std::function<void*(void* ownerForm, IBrelInterface* window)> CreateSnapWindow;
    std::function<void(void* snapWindow)> ShowSnapWindow;
    std::function<void(void* snapWindow, const TSnapRec& snap)> SetSnapWindowData;
    // The help the snap window opens (file name in UTF-8, context).
    std::function<void(void* snapWindow, const std::string& file, int32_t context)> SetSnapWindowHelp;
    // A key the window did not use (toolkit key code and modifier bits);
    // true when the snap window took it.
    std::function<bool(void* snapWindow, int32_t key, int32_t modifiers)> SnapWindowShortCut;
    // The command history of a window: a command chosen (tool flag, 0
    // included) and the repeat of the last one.
    std::function<void(IBrelInterface* window, int32_t flag)> SetCmdHistory;
    std::function<void(IBrelInterface* window)> RepeatLastCommand;
    // The display paper dialog over the paper of the current view; true
    // when the user confirmed a new paper.
    std::function<bool(void* ownerForm, TDiskSetPaper& paper)> ShowPaperDialog;
};

TEditWindowServices& EditWindowServices() noexcept;

} // namespace kel
