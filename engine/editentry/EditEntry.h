#pragma once
// The library start of the edit windows and the exported interface that
// opens, finds and closes them. A window handle is the window's address,
// checked against the live windows before any use: anything else is not a
// window and gets the export's "not a window" result. Nothing raises into
// the host: failures are logged and answered with 0 or False.
#include "core/base/ProjectLib.h"
#include "engine/drawing/BrelInterface.h"
#include "engine/drawing/PageRecords.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TKelAD00Form;

// The edit windows' list of the engine's start (engine/editentry/start/
// DraftonStart.h): the settings start (EnsureLibraryStarted), the tools of
// the windows and sub-editors, the windows' services and dialogs, and the
// converters of the exchange table that this build has. Run by the
// program's start call, else by the first export that needs it (hosts call
// the exports without a start); once. Answers whether it ran now.
bool StartEditLibrary();

// A new edit window of a host program on drawing files (UTF-8 names; none:
// an empty window on a new drawing; several: one window with their pages)
// with the host's style word (the pages item added for several files) and
// the host's interface (the style's host-dependent items follow it), not yet
// shown; the library is started first. Null when a name cannot be held in
// a page list or the first page cannot be read (logged; *problem, when
// given, says why in the user's words). The window frees itself when
// closed.
TKelAD00Form* NewHostEditWindow(const std::vector<std::string>& files, std::uint64_t style,
                                std::shared_ptr<ILuInterface> host, std::string* problem = nullptr);

// The first live edit window on exactly these pages (file names compared
// case-insensitively, comments exactly), or null.
TKelAD00Form* FindOpenEditWindow(const std::vector<TDovFileList>& pages);

// Gives the window's help interface the help file (system code page) and
// then the help-request event; nothing when the handle is no window or the
// window has no help interface.
void brelSetHelpEvent(std::uint64_t Wnd, const char* HelpFile, TGetBrelHelpContextEvent Event);

} // namespace kel

extern "C" {
// A method of the host's (code and object): code(object, uId, info).
struct TModifiedProcRef {
    void (*Code)(void* Data, std::int32_t uId, kel::TMoveFigInfo* lpInfo);
    void* Data;
};

// Called once with the new window's handle before it is shown.
struct TWindowCreatedProcRef {
    void (*Code)(void* Data, std::uint64_t Handle);
    void* Data;
};

KEL_EXPORT void brelWindowInit(std::uint64_t AppWnd, std::uint64_t Icon);
// A new window on the pages with the host's style (no search for an open
// one); its handle, 0 when it could not be set up (logged, never raised).
// A modal style is refused with 0: no nested event loop runs here.
KEL_EXPORT std::int64_t brelOpenWindow(std::uint64_t ParentWnd, std::int32_t ListNN,
                                       const kel::TDovFileList* lpList, std::int32_t uID, std::int32_t ArcFlg,
                                       std::uint64_t Style, const TModifiedProcRef* ModifiedProc,
                                       const TWindowCreatedProcRef* CreatedProc);
KEL_EXPORT void brelOpenWindow_Interface(kel::IBrelInterface** Result, std::uint64_t ParentWnd,
                                         std::int32_t ListNN, const kel::TDovFileList* lpList,
                                         std::int32_t uID, std::int32_t ArcFlg, std::uint64_t Style,
                                         const TModifiedProcRef* ModifiedProc,
                                         const TWindowCreatedProcRef* CreatedProc);
KEL_EXPORT void brelOpenEditWindow(const char* FileName, std::int32_t uID, std::int32_t ArcFlg,
                                   const TModifiedProcRef* ModifiedProc, std::uint64_t* Wnd);
KEL_EXPORT void brelOpenEditWindow_Rvin(const char* FileName, std::int32_t uID,
                                        const TModifiedProcRef* ModifiedProc, std::uint64_t* Wnd);
KEL_EXPORT void brelOpenEditWindow_AJW(const char* FileName, std::int32_t uID,
                                       const TModifiedProcRef* ModifiedProc, std::uint64_t* Wnd);
KEL_EXPORT void brelOpenEditWindow_AOW(const char* FileName, std::int32_t uID,
                                       const TModifiedProcRef* ModifiedProc, std::uint64_t* Wnd);
KEL_EXPORT void brelOpenEditWindowList(std::int32_t ListNN, const kel::TDovFileList* lpList, std::int32_t uID,
                                       std::int32_t ArcFlg, const TModifiedProcRef* ModifiedProc,
                                       std::uint64_t* Wnd);
KEL_EXPORT void brelOpenEditWindowList_Rvin(std::int32_t ListNN, const kel::TDovFileList* lpList,
                                            std::int32_t uID, const TModifiedProcRef* ModifiedProc,
                                            std::uint64_t* Wnd);
KEL_EXPORT void brelOpenEditWindowList_AJW(std::int32_t ListNN, const kel::TDovFileList* lpList,
                                           std::int32_t uID, const TModifiedProcRef* ModifiedProc,
                                           std::uint64_t* Wnd);
KEL_EXPORT void brelOpenEditWindowList_AOW(std::int32_t ListNN, const kel::TDovFileList* lpList,
                                           std::int32_t uID, const TModifiedProcRef* ModifiedProc,
                                           std::uint64_t* Wnd);
KEL_EXPORT void brelOpenViewWindow(const char* FileName, std::uint64_t* Wnd);
// True when the window closed or there was nothing to close.
KEL_EXPORT bool brelCloseEditWindow(std::uint64_t Wnd);
// Frees the window without asking; always True.
KEL_EXPORT bool brelDestroyEditWindow(std::uint64_t Wnd);
// Asks every edit window to close; True only when all did.
KEL_EXPORT bool CloseDovForm();
// The window's interface, null when the handle is not a live window.
KEL_EXPORT void brelGetInterface(kel::IBrelInterface** Result, std::uint64_t Wnd);

// Window properties by handle (the window's private messages); 0 when the
// handle is not a live window, -1 for the page index and the identifier.
KEL_EXPORT std::intptr_t brelGetFileName(std::uint64_t Wnd);
KEL_EXPORT std::intptr_t brelSetFileName(std::uint64_t Wnd, const char* FileName);
KEL_EXPORT std::intptr_t brelGetTitleFormat(std::uint64_t Wnd);
KEL_EXPORT std::intptr_t brelSetTitleFormat(std::uint64_t Wnd, const char* Format);
KEL_EXPORT std::intptr_t brelGetPrintTitle(std::uint64_t Wnd);
KEL_EXPORT std::intptr_t brelSetPrintTitle(std::uint64_t Wnd, const char16_t* Title);
KEL_EXPORT std::intptr_t brelGetMovePitch(std::uint64_t Wnd);
KEL_EXPORT std::intptr_t brelSetMovePitch(std::uint64_t Wnd, std::int32_t Pitch);
KEL_EXPORT std::intptr_t brelSetZoom(std::uint64_t Wnd, std::int32_t Zoom);
KEL_EXPORT std::intptr_t brelSetViewPos(std::uint64_t Wnd, const std::int32_t* Pos);
KEL_EXPORT std::int32_t brelGetZuIdx(std::uint64_t Wnd);
KEL_EXPORT std::int32_t brelSetZuIdx(std::uint64_t Wnd, std::int32_t Index);
KEL_EXPORT std::int32_t brelGetID(std::uint64_t Wnd);
KEL_EXPORT std::intptr_t brelWriteLineWidth(std::uint64_t Wnd, std::uint8_t Value);
KEL_EXPORT std::intptr_t brelGetGuiBtnDown(std::uint64_t Wnd);
KEL_EXPORT std::intptr_t brelSetGuiBtnDown(std::uint64_t Wnd, std::uint8_t Value);
KEL_EXPORT std::intptr_t brelSetSaveState(std::uint64_t Wnd, std::uint8_t State);
KEL_EXPORT std::intptr_t brelSetPageChangeState(std::uint64_t Wnd, std::uint8_t State);
KEL_EXPORT std::intptr_t brelGetAutoScalePitch(std::uint64_t Wnd);
KEL_EXPORT std::intptr_t brelSetAutoScalePitch(std::uint64_t Wnd, std::uint32_t Pitch);
KEL_EXPORT std::intptr_t brelGetTextTransparent(std::uint64_t Wnd);
KEL_EXPORT std::intptr_t brelSetTextTransparent(std::uint64_t Wnd, std::uint8_t Value);
KEL_EXPORT bool brelGetTextTransparentIdx(std::uint64_t Wnd, std::int32_t Index);
KEL_EXPORT std::intptr_t brelSetTextTransparentIdx(std::uint64_t Wnd, std::int32_t Index, std::uint8_t Value);
KEL_EXPORT std::intptr_t brelReplaceDov(std::uint64_t Wnd, const void* Block);
KEL_EXPORT std::intptr_t brelRedraw(std::uint64_t Wnd);
KEL_EXPORT std::intptr_t brelAutoscale(std::uint64_t Wnd);
// Window operations through the window's interface; nothing without one.
KEL_EXPORT void brelDovReload(std::uint64_t Wnd);
KEL_EXPORT void brelSetPrintDlgMode(std::uint64_t Wnd, std::int32_t Mode);
KEL_EXPORT void brelSetOutFileName(std::uint64_t Wnd, std::int32_t Index, const char* FileName);
KEL_EXPORT std::int32_t brelGetMainBlockNo(std::uint64_t Wnd, std::int32_t ZuIdx);
KEL_EXPORT void brelSetMainBlockNo(std::uint64_t Wnd, std::int32_t ZuIdx, std::int32_t BlkNo);
// Callbacks as method pairs of the host's (code and object); the window
// keeps a copy.
struct TDrawProcRef {
    void (*Code)(void* Data, kel::TMgrCtrl* Ctx, const kel::gdi::TGdiRect* Rect);
    void* Data;
};
struct TNotifyGuiEditRef {
    void (*Code)(void* Data, void* Sender, std::int32_t GroupNo);
    void* Data;
};
struct TGetGuiCursorRef {
    std::int32_t (*Code)(void* Data, std::int32_t GroupNo);
    void* Data;
};
struct TNotifyEditRef {
    void (*Code)(void* Data, std::int32_t uId, kel::IBrelNotifyEdit* NotifyData);
    void* Data;
};
struct THelpContextEventRef {
    std::int32_t (*Code)(void* Data, std::uint8_t Request);
    void* Data;
};

// DWG files are allowed only when this build has a DWG converter or writer.
KEL_EXPORT void brelSetAllowDwgFile(bool Value);
KEL_EXPORT bool brelGetAllowDwgFile();
// True when the handle is no window or the window took the procedure.
KEL_EXPORT bool brelSetDrawProc(std::uint64_t Wnd, const TDrawProcRef* Proc);
KEL_EXPORT void brelDxfClipFlg(std::uint64_t Wnd, bool Value);
KEL_EXPORT void brelSetDCS(std::uint64_t Wnd, std::int32_t Value);
// Value is 1 unless the handle is an edit window in plot axis mode 1.
KEL_EXPORT void brelGetDCS(std::uint64_t Wnd, std::int32_t* Value);
KEL_EXPORT void brelSetScalePitch(std::uint64_t Wnd, std::int32_t Value);
KEL_EXPORT bool brelGetViewAngle(std::uint64_t Wnd, kel::TSetViewAngle* View);
KEL_EXPORT void brelSetViewAngle(std::uint64_t Wnd, const kel::TSetViewAngle* View);
KEL_EXPORT void brelSetRotatePitch(std::uint64_t Wnd, std::int32_t Value);
KEL_EXPORT std::int32_t brelGetRotatePitch(std::uint64_t Wnd);
KEL_EXPORT void brelSetAutoScalePass(std::uint64_t Wnd, bool Value);
KEL_EXPORT bool brelGetAutoScalePass(std::uint64_t Wnd);
KEL_EXPORT void* brelAddButton(std::uint64_t Wnd);
KEL_EXPORT void* brelSearchButton(std::uint64_t Wnd, std::int32_t Tag);
KEL_EXPORT void brelSetNotifyGuiEdit(std::uint64_t Wnd, const TNotifyGuiEditRef* Proc);
KEL_EXPORT void brelSetGetGuiCursor(std::uint64_t Wnd, const TGetGuiCursorRef* Proc);
KEL_EXPORT void brelSetNotifyEdit(std::uint64_t Wnd, const TNotifyEditRef* Proc);
KEL_EXPORT void brelSetHelpGuiEdit(std::uint64_t Wnd, const char* Help, std::int32_t Context,
                                   const char* Hint);
KEL_EXPORT void brelSetHelpEvent(std::uint64_t Wnd, const char* HelpFile, const THelpContextEventRef* Event);
// A new window with no pages on a project's data file (modal styles are
// refused with 0, as by brelOpenWindow).
KEL_EXPORT std::int64_t brelOpenWindowOnTirp(std::uint64_t ParentWnd, kel::TDataFileCtl* DataFile,
                                             std::int32_t uID, std::int32_t ArcFlg, std::uint64_t Style,
                                             const TModifiedProcRef* ModifiedProc);
// The project's data file in a window (an open one comes to the front);
// False without the project-file library or when nothing opened.
KEL_EXPORT bool OpenDovForm(kel::TDataFileCtl* DataFile);
// The file in a modal window; True when a window showed it.
KEL_EXPORT bool NoneTirp_OpenDovForm(const char* FileName, const TWindowCreatedProcRef* CreatedProc);
// The import dialog, modal: True when it produced an existing drawing
// file, whose path (system code page, at most 259 bytes, NUL-terminated)
// goes into FileName when given (a buffer of at least 260 bytes).
KEL_EXPORT bool NoneTirp_OpenDxfinForm(char* FileName);
// The import dialog, modal, outside project mode.
KEL_EXPORT void CreateDxfinForm();
}
