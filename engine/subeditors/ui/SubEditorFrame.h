#pragma once
// What every sub-editor window shares: the host's drawing file checked and
// put into a one-entry page list, the sub-editor style (font view,
// arrangement, redraw, layer setup, scale, angle and centre-move controls;
// no save, no debug panels), axis mode 1, the creation callback, the modal
// run, and the per-window placement lists of the tool panels (an entry per
// window handle, dropped with its window).
//
// Messages to the user go through MessageHook, questions through the edit
// window's QuestionHook, so that tests answer them; nothing is raised into
// a host.
#include "engine/editwin/ui/EditForm.h"
#include "platform/sys/AnsiString.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QToolButton;

namespace kel {

// Called once with the new window's handle before it is shown (code null:
// no call); the same shape as the edit windows' creation callback.
struct TWindowCreatedEvent {
    void (*Code)(void* Data, uint64_t Handle);
    void* Data;
};

// The sub-editor style word.
inline constexpr uint64_t kSubEditorStyle = 0x1F3C00;
// The longest drawing file name a host may pass.
inline constexpr size_t kHostFileNameMax = 259;

// Every information or warning box of the sub-editors (owner, text); the
// default shows a modal box (nothing without a screen).
std::function<void(QWidget*, const QString&)>& MessageHook();
void ShowSubEditorMessage(QWidget* owner, const std::string& text);

// The host's drawing file name as UTF-8, or empty after the message
// "%sは存在しないファイルです" when it is missing, empty or longer than
// the entry holds (a longer name is never cut to another one).
std::string CheckHostFile(const AnsiString& fileName);
// The page list of the window: one entry with the name, no comment.
std::vector<TDovFileList> OneEntryPages(const AnsiString& fileName);

// Steps shared by the sub-editor exports: axis mode 1, the page list given,
// the style applied and page 0 shown; the window keeps the fixed caption.
void SetUpSubEditor(TKelAD00Form& form, const AnsiString& fileName, const QString& caption);
// The creation callback (when it has code), then the window shown modally
// until it closes, its view fitted once it has its size (autoScale: the
// automatic scale of drawing and points, else the zoom fit); hosts' loops
// and tests' timers run meanwhile.
void RunSubEditor(TKelAD00Form& form, const TWindowCreatedEvent* onCreated, bool autoScale);

// A tool button of the short-cut bar that selects a sub-editor tool by its
// id: it leaves area selection, makes the tool current and shows the guide.
QToolButton* AddSubEditorToolButton(TKelAD00Form& form, const char* name, const QString& caption,
                                    int32_t toolId);
void SelectSubEditorTool(TKelAD00Form& form, int32_t toolId);
// The sub-editors' style adjustment: the snap button shown.
void AdjustSubEditorStyle(TKelAD00Form& form);

// Panel placements per sub-editor window.
template <class TInfo> class TSubFormPlaceList {
public:
    int32_t IndexOf(uint64_t handle) const {
        for (size_t i = 0; i < FList.size(); ++i)
            if (FList[i]->Handle == handle)
                return int32_t(i);
        return -1;
    }
    TInfo* Find(uint64_t handle) {
        const int32_t i = IndexOf(handle);
        return i < 0 ? nullptr : FList[size_t(i)].get();
    }
    // The entry of the handle, added when there is none.
    TInfo& Entry(uint64_t handle) {
        if (TInfo* f = Find(handle))
            return *f;
        FList.push_back(std::make_unique<TInfo>());
        FList.back()->Handle = handle;
        return *FList.back();
    }
    void Delete(int32_t i) {
        if (i >= 0 && i < Count())
            FList.erase(FList.begin() + i);
    }
    void Clear() { FList.clear(); }
    int32_t Count() const noexcept { return int32_t(FList.size()); }

private:
    std::vector<std::unique_ptr<TInfo>> FList;
};

struct TSubFormInfo {
    uint64_t Handle = 0;
    int32_t ListIndex = 0;
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

enum TBpEditMode : uint8_t { emBpNone = 0, emHitLine = 1, emHitPoint = 2 };

struct TBpSubFormInfo {
    uint64_t Handle = 0;
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    TBpEditMode EditMode = emBpNone;
};

// The library's two lists, made on first use.
TSubFormPlaceList<TSubFormInfo>& SubFormInfoList();
TSubFormPlaceList<TBpSubFormInfo>& BpSubFormInfoList();

// The sub-editor windows' part of the library's start: the settings start,
// then the view, height, control-point, boundary and viaduct-line tools and
// the cross-point form (once; later calls do nothing). The sub-editor
// exports run it, for programs that link the modules one by one; the edit
// windows' start (StartEditLibrary) runs it first of its tools.
void RegisterSubEditorTools();

} // namespace kel
