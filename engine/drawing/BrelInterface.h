/*
 * Lets tools and hosts drive an edit window through virtual operations whose bodies already answer
 * failure, and lets the window call back through function objects. A caller normally holds a
 * TBrelInterfaceRef, whose Call and Do lock the window for one operation and pass the result back.
 * Events go the other way: a host installs callbacks with the Set operations, and the window's
 * side hands them out through the matching Get operations. Snap searches fill a caller's THitInfo
 * and mark a miss through FailSnap. Operation order is part of the contract, so new operations
 * belong after the numbered ones.
 */
#pragma once
// The drawing edit window as tools, dialogs and host programs drive it:
// IBrelInterface with its 157 operations after the three basic ones, in the
// fixed order of its operation table, the help interface IBrelHelpContext,
// the height-editing host's ILuInterface, the edit notification
// IBrelNotifyEdit, the records that cross them (cursor positions, step
// results, action steps, snap settings), the callback types, and weak
// references that fail cleanly once the window has gone.
//
// Every operation has a body that reports failure (false, null, 0 or the
// operation's stated failure value) and changes nothing, so that a partial
// implementation (a test's fake, a window whose commands come later)
// overrides only what it answers. The edit window implements the whole.
// Types that live in modules above the drawing model are only named here.
#include "engine/drawing/EditRecords.h"
#include "engine/drawing/KelUnknown.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/sys/AnsiString.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kel {

// Incomplete types are enough because these appear below only behind pointers and references. An
// operation that passed one by value would need the full definition here, since the bodies are
// inline.
struct THitTestEx;
struct THitTestRec;
struct THeader;
struct TPlotCtl;
struct TSetViewAngle;
struct TMoveFigInfo;
struct TText;
struct TPolyline2;
class TUndoManager;
class TLuxFile;
class TLuLineList;
class THeaderList;
struct TMgrCtrl;
struct TDovFileList;
namespace gdi {
class TGdiDevice;
}

// ---------------------------------------------------------------------------
// Interface identifiers.
inline constexpr TKelGuid IID_IBrelInterface{
    0x2DA6C8D1, 0x10F1, 0x11D4, {0xB3, 0x4B, 0x00, 0xA0, 0x24, 0xD5, 0xEE, 0xB4}};
// An implementation that overrides QueryInterface has to compare the requested identifier itself;
// the body inherited from IKelUnknownNoCount ignores it and refuses every request.
inline constexpr TKelGuid IID_IBrelHelpContext{
    0xDA423E51, 0x65FD, 0x11D5, {0xB4, 0xA5, 0x00, 0xA0, 0x24, 0xD5, 0xEE, 0xB4}};
inline constexpr TKelGuid IID_ILuInterface{
    0x7900D261, 0x4AF7, 0x11D4, {0xB3, 0x82, 0x00, 0xA0, 0x24, 0xD5, 0xEE, 0xB4}};
inline constexpr TKelGuid IID_IBrelNotifyEdit{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// Positions 0 to 2 belong to the basic operations, so the table runs from 3 to 159: 159 - 3 + 1 =
// 157. RegisterFigures and the destructor are outside this count.
inline constexpr int32_t kBrelInterfaceOperations = 157;

// ---------------------------------------------------------------------------
// Enumerations.
enum TActionEvent : uint8_t {
    // The one-byte base type of this enumeration is part of the layout of TOneAction: Act fills
    // offset 0 and HitType starts at offset 1. A four-byte base would make that record 140 bytes
    // and stop the build at its size check.
    evNone,
    evStop,
    evEnd,
    evPoint,
    evTanten,
    evAngle,
    evHit,
    evHitRect,
    evHitGrp,
    evHitGrpLu
};
// The edit kinds of IBrelNotifyEdit and the print dialog's page choices
// are the drawing model's TDwaEditType and TBrelPrintDlgMode.
enum TToolAttr : uint8_t { taPrompt, taNormal, taHalfToggle, taToggle };
enum THelpMode : uint8_t { hmNorm, hmCAD, hmLU };
// The answer of a TBrelOpenQuery callback, which it gives by writing to its reference parameter.
// ocOk is 0, so a zero-initialised code already reads as ocOk if the callback leaves it alone.
enum TOpenQueryCode : uint8_t { ocOk, ocRefused, ocOpened, ocCancelRst };
// The second five members repeat the first five in the same order, five higher: wpRightBottom is 3
// and wpWndRightBottom is 8. Adding a member to one half alone breaks that correspondence and
// shifts the values after it.
enum TDwaWndPos : uint8_t {
    wpLeftTop,
    wpRightTop,
    wpLeftBottom,
    wpRightBottom,
    wpCenter,
    wpWndLeftTop,
    wpWndRightTop,
    wpWndLeftBottom,
    wpWndRightBottom,
    wpWndCenter
};
// The values are numbered implicitly from mhNone = 0 and travel through help callbacks to hosts. A
// member inserted after mhPrnDlg (6) would move mhPrnSetupDlg from 7 to 8, and a host built with
// the old numbers would then answer for the wrong request, so new members go at the end.
enum TDwaHelpGene : uint8_t {
    mhNone,
    mhContent,
    mhZoomRect,
    mhCentPnt,
    mhCentRect,
    mhViewPos,
    mhPrnDlg,
    mhPrnSetupDlg,
    mhLayDlg,
    mhSaveDlg,
    mhSaveAllDlg,
    mhGridSetVect,
    mhGridSetRst,
    mhFigMove,
    mhFigMovePitch,
    mhFontEdit,
    mhFontDel,
    mhFontMove,
    mhFontRev,
    mhFontSizeAll,
    mhDimEdit,
    mhDimRev,
    mhDimFEdit,
    mhDimDel,
    mhGuiSetup,
    mhFigDlg,
    mhLuOpn,
    mhLuOpnNew,
    mhLuSetupPaper,
    mhLuMergeDov,
    mhLuConnect,
    mhLuAutoConnect,
    mhLuHInput,
    mhLuHLInput,
    mhLuCalcMode,
    mhLuProperty,
    mhLuLsetup,
    mhLuMakePoly,
    mhLuCutPoly,
    mhLuHView,
    mhLuHVLSetup,
    mhLuHVDrawInfo,
    mhLuFrame,
    mhLuRaster,
    mhLuSeleRaster,
    mhLuSelectHead,
    mhLuCopyPoly,
    mhLuPolyArea,
    mhWheelDlg,
    mhLuPolyOffset,
    mhSnapWnd,
    mh3DModelView,
    mhMeasure
};
// Catches a member added or removed before the last one, but not two members that change places,
// because the final value stays 52 then.
static_assert(mhMeasure == 52);

// The style of a window: the set of TBrelStyleItem (bit n is member n),
// the drawing model's TBrelStyle; the host kind is its TBrelExeType.
using TBrelStyle = std::bitset<42>;
// The item must lie in 0 to 41. Outside that range, test throws std::out_of_range, and a negative
// item becomes a huge size_t and does the same; since the function is noexcept, the exception
// would end the program.
inline bool HasStyle(const TBrelStyle& s, int item) noexcept {
    return s.test(size_t(item));
}
// These are bit positions for HasStyle, not masks: kStyleLuFunctions is asked as HasStyle(s, 25).
// Combining them with a bitwise or would give a different position, for instance 8 | 25 = 25.
inline constexpr int kStyleDebug = 0, kStyleLuFunctions = 25, kStyleScalePitch = 28, kStylePages = 8,
                     kStyleMovePitch = 26;
// Unlike the style positions above, these are masks with one bit each, so they combine: Shift with
// Ctrl is 1 | 4 = 5. Test a key with a bitwise and, not with equality, or a second held key hides
// the first.
inline constexpr uint32_t kShiftShift = 1, kShiftAlt = 2, kShiftCtrl = 4;
// The snap settings with every flag off.
inline TSnapRec EmptySnapRec() noexcept {
    // A plain local may start with indeterminate bytes, so the loop below has to clear data before
    // the record is returned. It runs by reference; a loop over copies would leave the record as
    // it was.
    TSnapRec r;
    for (uint8_t& b : r.data)
        b = 0;
    return r;
}

// ---------------------------------------------------------------------------
// Records.

inline constexpr int32_t kSnapEndPoint = 1, kSnapCross = 2, kSnapCentre = 4, kSnapHeight = 8,
                         kSnapOnlyFlag = 0x8000;

using PHitXYD = THitXYD*;
using PHitInfo = THitInfo*;

#pragma pack(push, 1)
// One step of a tool's action script.
struct TOneAction {
    // A fresh step is already an evEnd step, with no hit types and both block numbers at -1. Code
    // that builds a script therefore has to set Act on each step that is to do something else.
    TActionEvent Act = evEnd;
    // Packing places this array at offset 1, so its 64-bit entries are unaligned. Access them
    // through the record; a plain int64_t pointer to an entry promises an alignment that it does
    // not have.
    int64_t HitType[16] = {};
    int32_t BlockNo[2] = {-1, -1};

    // For the end-point snap entry 0 names the figure whose end BlockNo[0]
    // must not be found.
    THeader* ExcludedFigure() const noexcept {
        // Valid only while entry 0 was stored by SetExcludedFigure or is still 0, which gives
        // null. If the entry holds an ordinary hit type, the result is a number dressed as a
        // pointer and must not be followed.
        return reinterpret_cast<THeader*>(static_cast<uintptr_t>(HitType[0]));
    }
    // Overwrites entry 0 and BlockNo[0] only; Act, the other fifteen entries and BlockNo[1] stay
    // as they were. The step does not own the figure, so the figure has to outlive any use of the
    // stored address.
    void SetExcludedFigure(THeader* h, int32_t endFlag) noexcept {
        // Going through uintptr_t keeps all bits of the address. Where pointers have 32 bits, the
        // unsigned value widens with zeros instead of a copied sign bit, and ExcludedFigure
        // narrows it back to the same address.
        HitType[0] = static_cast<int64_t>(reinterpret_cast<uintptr_t>(h));
        BlockNo[0] = endFlag;
    }
};
// The sum is 1 + 16 * 8 + 2 * 4 = 137. With natural alignment HitType would move to offset 8 and
// the record would grow to 144 bytes.
static_assert(sizeof(TOneAction) == 137);
using POneAction = TOneAction*;

// The last two fields are extents, not a right and bottom edge, so code that needs an edge has to
// add them to a position first.
struct TBrelWindowsSize {
    int32_t Left, Top, ClientWidth, ClientHeight;
};
// Four 32-bit fields make 16 bytes with or without packing, so this check guards against an added
// or widened field, not against a lost pack directive.
static_assert(sizeof(TBrelWindowsSize) == 16);

#pragma pack(pop)

// ---------------------------------------------------------------------------
// Callbacks (a cleared one is never called).
class IBrelNotifyEdit;
using TBrelGetGuiCursor = std::function<int32_t(int32_t groupNo)>;
using TBrelNotifyEdit = std::function<void(int32_t uId, IBrelNotifyEdit* notifyData)>;
using TBrelNotifyGuiEdit = std::function<void(void* sender, int32_t groupNo)>;
using TBrelChangedTextEvent = std::function<void(void* handle, int32_t groupNo, TText* text)>;
using TBrelChangedPoly2Event = std::function<void(void* handle, int32_t groupNo, TPolyline2* poly)>;
using TBrelPageChangingEvent = std::function<void(void* handle, int32_t newIdx, int32_t oldIdx)>;
using TBrelPageChangedEvent = std::function<void(void* handle, int32_t newIdx, int32_t oldIdx)>;
using TGetBrelHelpContextEvent = std::function<int32_t(TDwaHelpGene request)>;
using TModifiedProc = std::function<void(int32_t uId, TMoveFigInfo* info)>;
using TDrawProc = std::function<void(TMgrCtrl* ctx, const gdi::TGdiRect* rect)>;
using TBrelFileHistory = std::function<void(void* sender, std::vector<std::string>& files)>;
using TBrelOpenedFile = std::function<void(void* sender, const AnsiString& file)>;
using TBrelOpenQuery = std::function<void(void* sender, const AnsiString& file, TOpenQueryCode& code)>;
using TSelectHeadersProc = bool (*)(THeader* h, void* style, void* data, int32_t dataIdx);
// A name with its number (layer lists).
using TNamedNumbers = std::vector<std::pair<std::string, int32_t>>;

// ---------------------------------------------------------------------------
// References to the edit window and its companions do not count: AddRef
// and Release answer -1; a query answers no interface unless overridden.
class IKelUnknownNoCount : public IKelUnknown {
public:
    // The out pointer is cleared even though the request fails, so a caller that skips the result
    // finds null rather than a stale address. Passing a null obj is allowed.
    int32_t QueryInterface(const TKelGuid&, void** obj) override {
        if (obj)
            *obj = nullptr;
        return kNoInterface;
    }
    // Since nothing is counted, a balanced AddRef and Release pair neither extends nor ends the
    // object's life. Lifetime has to come from the real owner, for the window through shared_ptr
    // and TBrelInterfaceRef.
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }

protected:
    // Being protected, it stops code from deleting an object through this base type, which would
    // be wrong for a reference that owns nothing.
    ~IKelUnknownNoCount() = default;
};

// The notification reaches a TBrelNotifyEdit callback as a bare pointer without counting. A
// callback should read what it needs during the call, because AddRef cannot keep the object for
// later.
class IBrelNotifyEdit : public IKelUnknownNoCount {
public:
    virtual uint32_t GetGroupNo() { return 0; }   // 3
    virtual uint32_t GetShapeType() { return 0; } // 4
    virtual int32_t GetEditType() { return 0; }   // 5
    virtual uint32_t GetCord() { return 0; }      // 6
    virtual bool GetAngleRev() { return false; }  // 7
protected:
    // Receivers of a notification cannot delete it through this type; disposing of it stays with
    // whoever made the object.
    ~IBrelNotifyEdit() = default;
};

// An implementation that leaves GetGeneHelpContext alone answers -1, while QueryGeneHelp gives 0
// when there is no help interface at all. Code that tests for missing help by value therefore has
// to consider both.
class IBrelHelpContext : public IKelUnknownNoCount {
public:
    virtual TGetBrelHelpContextEvent Get_RequestHelpConText() { return {}; } // 3
    virtual void Set_RequestHelpConText(TGetBrelHelpContextEvent) {}         // 4
    virtual AnsiString Get_HelpFile() { return {}; }                         // 5
    virtual void Set_HelpFile(const AnsiString&) {}                          // 6
    virtual int32_t GetGeneHelpContext(TDwaHelpGene) { return -1; }          // 7
    virtual AnsiString GetGeneHelpFile() { return {}; }                      // 8
protected:
    ~IBrelHelpContext() = default;
};

// Unlike the two interfaces above, this one has a public virtual destructor, because
// SetLuInterface takes it in a shared_ptr and it may be deleted through this type. Its life
// follows that pointer, not AddRef and Release.
class ILuInterface : public IKelUnknownNoCount {
public:
    virtual TBrelFileHistory GetFileHistory() { return {}; }      // 3
    virtual TBrelOpenedFile GetFileOpen() { return {}; }          // 4
    virtual TBrelOpenQuery GetOpenQuery() { return {}; }          // 5
    virtual void LuAbout(void* senderWnd) { (void)senderWnd; }    // 6
    // Holds position 7 so that OpenFileCount stays at 8; removing it would shift each later
    // operation by one.
    virtual void Reserved7(void* senderWnd) { (void)senderWnd; }  // 7
    virtual int32_t OpenFileCount() { return 0; }                 // 8
    virtual void OpenDovFiles(const std::vector<std::string>&) {} // 9
    virtual bool GetLuMode() { return false; }                    // 10
    virtual uint32_t GetLuVersion() { return 0; }                 // 11
    virtual void* GetApplicationObj() { return nullptr; }         // 12
    virtual ~ILuInterface() = default;
};

// The edit window. Comments give each operation's table position.
class IBrelInterface : public IKelUnknownNoCount {
public:
    // An empty function object is the failure answer of these event getters. Calling one throws
    // std::bad_function_call, so test the result before using it. In this first run of pairs the
    // getter comes before its setter.
    virtual TBrelNotifyGuiEdit GetNotifyGuiEdit() { return {}; }                               // 3
    virtual void SetNotifyGuiEdit(TBrelNotifyGuiEdit) {}                                       // 4
    virtual TBrelGetGuiCursor GetGetGuiCursor() { return {}; }                                 // 5
    virtual void SetGetGuiCursor(TBrelGetGuiCursor) {}                                         // 6
    virtual TBrelNotifyEdit GetNotifyEdit() { return {}; }                                     // 7
    virtual void SetNotifyEdit(TBrelNotifyEdit) {}                                             // 8
    virtual TBrelChangedTextEvent GetChangedTextEvent() { return {}; }                         // 9
    virtual void SetChangedTextEvent(TBrelChangedTextEvent) {}                                 // 10
    virtual TBrelChangedPoly2Event GetChangedPoly2Event() { return {}; }                       // 11
    virtual void SetChangedPoly2Event(TBrelChangedPoly2Event) {}                               // 12
    virtual TBrelPageChangingEvent GetPageChangingEvent() { return {}; }                       // 13
    virtual void SetPageChangingEvent(TBrelPageChangingEvent) {}                               // 14
    virtual TBrelPageChangedEvent GetPageChangedEvent() { return {}; }                         // 15
    virtual void SetPageChangedEvent(TBrelPageChangedEvent) {}                                 // 16
    virtual THeaderList* GetHeaderList() { return nullptr; }                                   // 17
    virtual void SetDrawTerminated(bool) {}                                                    // 18
    virtual void SetModified(bool) {}                                                          // 19
    virtual int32_t GetExeType() { return 0; }                                                 // 20
    virtual int32_t GetScalePitch() { return 0; }                                              // 21
    virtual void SetScalePitch(int32_t) {}                                                     // 22
    virtual int32_t GetRotatePitch() { return 0; }                                             // 23
    virtual void SetRotatePitch(int32_t) {}                                                    // 24
    virtual bool GetAutoScalePass() { return false; }                                          // 25
    virtual void SetAutoScalePass(bool) {}                                                     // 26
    virtual bool GetMFigFormVisible() { return false; }                                        // 27
    virtual void SetMFigFormVisible(bool) {}                                                   // 28
    virtual AnsiString GetOutFileName(int32_t) { return {}; }                                  // 29
    virtual void SetOutFileName(int32_t, const AnsiString&) {}                                 // 30
    virtual TLuLineList* GetHViewLines() { return nullptr; }                                   // 31
    virtual void* GetHVMst() { return nullptr; }                                               // 32
    virtual void UpdateLuLines() {}                                                            // 33
    virtual TDovFileList* GetDovFileList() { return nullptr; }                                 // 34
    // From here through position 44 the setter comes before its getter, the reverse of the pairs
    // above. Keep each pair in the order shown, since swapping two declarations changes their
    // positions.
    virtual void SetDrawOrder(bool) {}                                                         // 35
    virtual bool GetDrawOrder() { return false; }                                              // 36
    virtual void SetBackColorFlg(bool) {}                                                      // 37
    virtual bool GetBackColorFlg() { return false; }                                           // 38
    virtual void SetDxfClip(bool) {}                                                           // 39
    virtual bool GetDxfClip() { return false; }                                                // 40
    virtual void SetPlotAxisMode(int32_t) {}                                                   // 41
    virtual int32_t GetPlotAxisMode() { return 0; }                                            // 42
    virtual void SetExtendPoly2Edit(bool) {}                                                   // 43
    virtual bool GetExtendPoly2Edit() { return false; }                                        // 44
    virtual void UpdateSelectShapeInfo() {}                                                    // 45
    virtual void SetPrintDlgMode(int32_t) {}                                                   // 46
    virtual IBrelHelpContext* GetHelpInterface() { return nullptr; }                           // 47
    // The pointer comes by value, so an implementation that wants to keep the host has to store
    // it. This body drops its share on return.
    virtual void SetLuInterface(std::shared_ptr<ILuInterface>) {}                              // 48
    virtual uint32_t GetLuVersion() { return 0; }                                              // 49
    virtual void* GetHWND() { return nullptr; }                                                // 50
    virtual void* GetForm() { return nullptr; }                                                // 51
    // Null is a regular answer here and for the other object getters, so test each result before
    // use, also after a successful Lock: a living window may still have nothing to give.
    virtual TPlotCtl* GetPlotCtl() { return nullptr; }                                         // 52
    virtual TLuxFile* GetLux() { return nullptr; }                                             // 53
    virtual TMgrCtrl* GetGrCtl() { return nullptr; }                                           // 54
    virtual TMoveFigInfo* GetFigInfo() { return nullptr; }                                     // 55
    virtual int32_t GetMovePitch() { return 0; }                                               // 56
    virtual gdi::TGdiRect GetHitRect(double, double) { return {}; }                            // 57
    // The default leaves the list exactly as passed, old entries included. A caller that wants
    // only this call's answer should pass an empty list.
    virtual void GetLayerList(TNamedNumbers&) {}                                               // 58
    virtual void GetLayerListSpc(TNamedNumbers&) {}                                            // 59
    virtual TUndoManager* GetUndoList() { return nullptr; }                                    // 60
    virtual TBrelStyle GetCadStyle() { return {}; }                                            // 61
    // There is no result to report failure, so the outputs are set to zero to keep them defined. A
    // caller cannot tell this (0, 0) from a point that really converts to the origin.
    virtual void ConvAxis1(double, double, double& px, double& py) { px = py = 0; }            // 62
    virtual void ConvAxis2(double, double, double& X, double& Y) { X = Y = 0; }                // 63
    virtual void ConvAxis1_Block(double, double, double& px, double& py) { px = py = 0; }      // 64
    virtual void ConvAxis2_Block(double, double, double& X, double& Y) { X = Y = 0; }          // 65
    virtual void ConvPix2mm(int32_t, int32_t, double& mx, double& my) { mx = my = 0; }         // 66
    virtual void Scroll_Small(int32_t, int32_t) {}                                             // 67
    virtual void Scroll_Large(int32_t, int32_t) {}                                             // 68
    virtual void MoveViewCenter(double, double) {}                                             // 69
    virtual void DelayDovReload() {}                                                           // 70
    virtual void DovReload() {}                                                                // 71
    virtual void DovReloadLu(bool) {}                                                          // 72
    virtual void AllRedraw() {}                                                                // 73
    virtual void HeaderDraw(const std::vector<THeader*>&) {}                                   // 74
    virtual void AreaPlot(const gdi::TGdiRect&) {}                                             // 75
    virtual void WorkRedraw() {}                                                               // 76
    virtual void TempDraw(gdi::TGdiDevice*, int32_t, int32_t, const std::vector<THeader*>&) {} // 77
    // The drawing is done by the passed function, which this body does not run. Do not rely on
    // side effects of that function for anything beyond the picture.
    virtual void TempDrawMgr(gdi::TGdiDevice*, int32_t, int32_t, const std::function<void(TMgrCtrl*)>&) {
    }                                                    // 78
    virtual void InitToolBar() {}                        // 79
    virtual void UpdateDRect() {}                        // 80
    virtual void RefreshMouseCursor() {}                 // 81
    virtual void AutoScale() {}                          // 82
    virtual void AutoZoom() {}                           // 83
    virtual void ZoomSet(int32_t) {}                     // 84
    // The failure value is 0, so code that divides by the zoom has to rule that out first.
    virtual uint32_t GetZoomValue() { return 0; }        // 85
    virtual void ZoomInc(int32_t) {}                     // 86
    virtual void UndoZoom() {}                           // 87
    virtual void ZoomRect(const gdi::TGdiRect&) {}       // 88
    virtual void MoveCenter(double, double) {}           // 89
    virtual void MoveCenterRect(const gdi::TGdiRect&) {} // 90
    virtual void SetViewAngle(const TSetViewAngle&) {}   // 91
    // The current view record; false when the window has none.
    virtual bool GetViewAngle(TSetViewAngle&) { return false; }                 // 92
    virtual void SelectInterLine(double, double, double, double) {}             // 93
    // A miss shows in two ways, the false result and the marks FailSnap puts into info. An
    // override should keep both, as callers may look at either.
    virtual bool GetTanten(double, double, THeader*, int32_t, THitInfo& info) { // 94
        return FailSnap(info);
    }
    virtual bool GetChoten(double, double, THitInfo& info) { return FailSnap(info); }                // 95
    virtual bool GetInterPoint(double, double, THitInfo& info) { return FailSnap(info); }            // 96
    virtual bool GetEnshin(double, double, THitInfo& info) { return FailSnap(info); }                // 97
    virtual bool GetPointZ(double, double, THitInfo& info) { return FailSnap(info); }                // 98
    virtual void AdjustWindowPos(void*, TDwaWndPos) {}                                               // 99
    // Two overloads share this name, so its bare address cannot be deduced by
    // TBrelInterfaceRef::Do. Cast it first, for example to void (IBrelInterface::*)() for this
    // one. An implementation that overrides only one overload hides the other for calls through
    // its own type.
    virtual void UpdateHitBoxSize() {}                                                               // 100
    virtual void UpdateHitBoxSize(int32_t, int32_t) {}                                               // 101
    virtual void* AddButton(int32_t, const std::string&) { return nullptr; }                         // 102
    virtual void* SearchButton(int32_t) { return nullptr; }                                          // 103
    virtual void* GetShortCutButton(int32_t) { return nullptr; }                                     // 104
    virtual void SetHelp_GuiBtn(const AnsiString&, int32_t, const AnsiString& /*hint*/) {}           // 105
    virtual void SetHelp_AddBtn(int32_t, const AnsiString&, int32_t) {}                              // 106
    // Failure is -1 rather than 0, so test for a negative result; treating the answer as a truth
    // value would take a miss for a hit.
    virtual int32_t HitTest_Select(double, double) { return -1; }                                    // 107
    // In this and the next three hit tests the false answer leaves the output records untouched,
    // unlike the snap searches, which mark theirs. Read the records only after true.
    virtual bool HitTestGrp(double, double, THitTestEx&) { return false; }                           // 108
    virtual bool HitTestGrpLu(double, double, THitTestEx&) { return false; }                         // 109
    virtual bool HitTest(double, double, THitTestEx&) { return false; }                              // 110
    virtual bool HitTestEx(double, double, THitTestEx&, std::vector<THitTestRec>&) { return false; } // 111
    virtual bool GetGeo1(THeader*, double, double, bool, int32_t& nNo, double& dL, double& ax, double& ay,
                         double& ass) { // 112
        // The segment number becomes -1 and the three values after it 0, but ass keeps what the
        // caller stored. Initialise it before the call if it is read whatever the result.
        nNo = -1, dL = ax = ay = 0;
        (void)ass;
        return false;
    }
    virtual bool EditText(THeader*, int32_t) { return false; }                                   // 113
    virtual bool EditText_Danmen(THeader*, int32_t) { return false; }                            // 114
    virtual bool EditText_ParaDim(THeader*, int32_t) { return false; }                           // 115
    virtual bool EditText_RouteDim(THeader*, int32_t) { return false; }                          // 116
    virtual bool EditText_LineDim(THeader*, int32_t) { return false; }                           // 117
    virtual bool EditText_Polyline2(THeader*, int32_t) { return false; }                         // 118
    virtual bool RevTextAngle(THeader*, int32_t) { return false; }                               // 119
    virtual bool FactTextAll() { return false; }                                                 // 120
    virtual bool EditRouteDimData(THeader*, int32_t, uint32_t, double, double) { return false; } // 121
    virtual bool EditRouteDim(THeader*, int32_t, uint32_t, double, double) { return false; }     // 122
    // A line with texts (hit segment, or -1 for the whole figure) dragged
    // from the grip point (hitX, hitY) to (dX, dY).
    virtual bool EditPolyline2Data(THeader*, int32_t, uint32_t, double, double, double, double) { // 123
        return false;
    }
    virtual bool EditPolyline2(THeader*, int32_t, uint32_t, double, double, double, double) { // 124
        return false;
    }
    virtual bool MoveHeader(THeader*, double, double) { return false; } // 125
    // Takes one integer fewer at the end than MakeText: eight arguments against nine. Moving a
    // call from one to the other means checking the trailing numbers, not just the name.
    virtual THeader* MakeText_core(double, double, double, double, uint32_t, const AnsiString&, int32_t,
                                   int32_t) {
        return nullptr;
    } // 126
    // A text figure placed in block ABlock; null on failure.
    virtual THeader* MakeText(double X, double Y, double AAngle, double AHeight, uint32_t AAngleModes,
                              const AnsiString& AText, int32_t ABasePoint, int32_t ABlock, int32_t ASurface) {
        (void)X, (void)Y, (void)AAngle, (void)AHeight, (void)AAngleModes, (void)AText, (void)ABasePoint,
            (void)ABlock, (void)ASurface;
        return nullptr;
    } // 127
    virtual THeader* MakeText_none(double, double, double, double, uint32_t, const AnsiString&, int32_t,
                                   int32_t) {
        return nullptr;
    }                                                                           // 128
    // On failure only dX and dY are reset; the last output keeps the caller's value and means
    // something only after true.
    virtual bool GetPolyArea(THeader*, bool, double& dX, double& dY, double&) { // 129
        dX = dY = 0;
        return false;
    }
    virtual void DeleteHeader(THeader*) {}                                                   // 130
    virtual void ShowGuideMes(unsigned /*shift*/) {}                                         // 131
    virtual void ShowHintMes() {}                                                            // 132
    virtual void MakeFigInfo() {}                                                            // 133
    virtual bool AddUndoBuffer_SelectShape(TUndoEvent) { return false; }                     // 134
    // The last parameter is a bool, where MakeLine, MakeCircle and MakeEllipse take an int32_t in
    // that place. A number passed here by habit converts silently, so 11 would arrive as true.
    virtual THeader* MakePolyline(const TPolyLine&, uint16_t, bool) { return nullptr; }      // 135
    virtual THeader* MakePolyline_none(const TPolyLine&, uint16_t, bool) { return nullptr; } // 136
    virtual THeader* MakeLine(const TLine&, uint16_t, int32_t) { return nullptr; }           // 137
    virtual THeader* MakeLine_none(const TLine&, uint16_t, int32_t) { return nullptr; }      // 138
    virtual void MakeHViewDov(bool) {}                                                       // 139
    virtual THeader* MakeCircle(const TCircle&, uint16_t, int32_t) { return nullptr; }       // 140
    virtual THeader* MakeEllipse(const TEllipse&, uint16_t, int32_t) { return nullptr; }     // 141
    // The callback is a plain function pointer, not a function object, so a lambda with captures
    // does not fit. State has to travel through the untyped pointers, and those must stay valid
    // while the walk runs.
    virtual void SelectWalk(TSelectHeadersProc, void*, void*) {}                             // 142
    virtual void UnselectWalk(TSelectHeadersProc, void*, void*) {}                           // 143
    virtual void BeginSelectUndo() {}                                                        // 144
    virtual void EndSelectUndo() {}                                                          // 145
    virtual AnsiString CurFileName() { return {}; }                                          // 146
    virtual void SetParentTo(void*) {}                                                       // 147
    virtual void SetMainBlockNo(int32_t, int32_t) {}                                         // 148
    virtual int32_t GetMainBlockNo(int32_t) { return 0; }                                    // 149
    virtual bool IsDebug() { return false; }                                                 // 150
    virtual bool IsKelMode() { return false; }                                               // 151
    virtual bool IsModal() { return false; }                                                 // 152
    virtual void CallGuiSetupEvent(int32_t) {}                                               // 153
    // This default picks a value by group instead of reporting failure: group 0 gives -18, and any
    // other number, such as 5 or -1, gives -21. A negative answer is therefore no sign of an
    // error.
    virtual int32_t CallGuiSetupCursor(int32_t groupNo) { return groupNo != 0 ? -21 : -18; } // 154
    // The record is returned by value, so editing it does not touch the window. To change one
    // flag, read the record, alter the copy and hand it back through SetSnapData.
    virtual TSnapRec GetSnapData() { return EmptySnapRec(); }                                // 155
    virtual void SetSnapData(const TSnapRec&) {}                                             // 156
    virtual void MoveParent(void*) {}                                                        // 157
    virtual void GetPlotOrg(int32_t& x0, int32_t& y0) { x0 = y0 = 0; }                       // 158
    virtual void InputText(double, double) {}                                                // 159

    // Beyond the table: figures appended to the drawing get their
    // rectangles and their entries in the window's figure index.
    virtual void RegisterFigures(const std::vector<THeader*>&) {}
    // Public, unlike the destructor of the base, because windows are held in shared_ptr and may be
    // destroyed through this type. It is declared after the table so that the numbered positions
    // do not move.
    virtual ~IBrelInterface() = default;

protected:
    // Marks a missed snap so that a record reused from an earlier search does not still show its
    // old figure. Only dS and HitShape are written; the other fields may hold values from that
    // earlier search. Implementations can use it for their own misses.
    static bool FailSnap(THitInfo& info) noexcept {
        info.HitXYD.dS = -1.0;
        info.HitShape = nullptr;
        return false;
    }
};

// A reference to an edit window that does not keep it alive: once the
// window is gone every call answers the failure value given, touching
// nothing.
class TBrelInterfaceRef {
public:
    // A default reference behaves like one whose window has gone: Alive is false, Lock gives null
    // and Call returns its failure value.
    TBrelInterfaceRef() = default;
    explicit TBrelInterfaceRef(std::weak_ptr<IBrelInterface> w) : FRef(std::move(w)) {}
    // The window stays alive for as long as the returned pointer is held. Keep it in a local for a
    // few related calls; storing it would defeat the purpose of this class.
    std::shared_ptr<IBrelInterface> Lock() const { return FRef.lock(); }
    // Only a snapshot: the last owner may let go right after the answer. Use Lock and test its
    // result where the following calls depend on the window.
    bool Alive() const { return !FRef.expired(); }
    // Call(failure, &IBrelInterface::Op, args...)
    template <class R, class F, class... A> R Call(R failure, F op, A&&... args) const {
        // The local pointer keeps the window alive until the operation has returned, even if that
        // operation releases the last other owner. The return type follows the failure value, so a
        // bare nullptr does not compile for GetPlotCtl; pass a typed null pointer instead.
        if (auto p = FRef.lock())
            return ((*p).*op)(std::forward<A>(args)...);
        // Output arguments are not touched on this path. With the window gone, a GetPointZ call
        // returns the given false but info lacks the marks of FailSnap, so rely on the result or
        // preset the record.
        return failure;
    }
    template <class F, class... A> void Do(F op, A&&... args) const {
        // Any result of the operation is discarded, and a vanished window is skipped silently. Use
        // Call when the caller has to know whether something happened.
        if (auto p = FRef.lock())
            ((*p).*op)(std::forward<A>(args)...);
    }

private:
    // Weak, so a tool or dialog that the window itself owns can hold this without forming a cycle
    // that would keep both alive.
    std::weak_ptr<IBrelInterface> FRef;
};

// The help context and file of a general request through the window's help
// interface; 0 and empty without one.
void QueryGeneHelp(IBrelInterface* intf, TDwaHelpGene request, int32_t& context, AnsiString& helpFile);

} // namespace kel
