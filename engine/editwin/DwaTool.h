#pragma once
// The tool framework of the edit window. A tool (TBrelTool) is made from
// its tool flag through the module's registry of tool classes, led through
// its input by an action script of at most 31 steps closed by evEnd, and
// driven by the window's tool manager: every click goes to the current
// step (a point, snapped by the window's snap settings in the order end
// point, intersection, circle centre, point with height; an end point of a
// figure; a figure of the step's types), the step's result is stored by
// step index, and reaching evEnd runs Execute. A new tool takes over from
// the running one by the attributes of both (taPrompt runs at once,
// taHalfToggle and taNormal suspend a taToggle tool as the background
// tool). The value cache keeps last-used values of tools and their windows
// for as long as the window exists.
//
// The window forwards its input to the manager and nowhere else: a click,
// a right click, a double click and the cursor's moves go to the current
// tool, and with none running to the window's default tool (a plain click
// picks figures, a right click opens the window's menu). Area selection is
// a tool of its own (AreaSelectTool.h), so Esc and a new tool end it by the
// rules above.
//
// Tools reach the window only through IBrelInterface. Freed tools are
// destroyed only when the manager's outermost call returns, so a tool may
// end itself (or be replaced) from inside its own Execute.
#include "engine/drawing/BrelInterface.h"
#include "engine/render/HitTest.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TBrelToolManager;

inline constexpr int32_t kToolSteps = 32;
inline constexpr int32_t kToolMaxScript = kToolSteps - 1;
// Bit of a selected flag that keeps a running tool of that flag.
inline constexpr int32_t kToolKeepBit = 0x10000;

class TBrelTool {
public:
    TBrelTool(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* ToolMgr);
    virtual ~TBrelTool() = default;
    TBrelTool(const TBrelTool&) = delete;
    TBrelTool& operator=(const TBrelTool&) = delete;

    // The overridable operations, in the order of the class's table.
    virtual void StepChanged() {}
    virtual bool AcceptStep() { return true; }
    virtual bool IsUpdateDRect() { return false; }
    virtual bool IsRedraw() { return true; }
    virtual bool IsShapeSelect() { return false; }
    virtual bool CanCancel() { return FIdx <= 0; }
    virtual bool IsChangeRedraw() { return false; }
    virtual void SetmIF(IBrelInterface* mIF) { FmIF = mIF; }
    virtual void SelectionChanged() {}
    virtual void LayerListChanged() {}
    virtual bool IsBlockCoord() { return false; }
    virtual bool SnapFree() { return false; }
    virtual bool HitMode() { return QuerySnapMode().bSnap; }
    virtual TSnapRec QuerySnapMode();
    virtual bool CursorSnaps() { return false; }
    virtual bool AlwaysDrawShape() { return false; }
    virtual int32_t ContextID() { return 0; }
    virtual std::string HelpFile() { return {}; }
    virtual void* SubForm() { return nullptr; }
    virtual bool ShowToolPopup(int32_t /*X*/, int32_t /*Y*/) { return false; }
    virtual void SetCurrent() {}
    virtual void Created() {}
    virtual void InitTool() { FIdx = 0; }
    virtual void Execute() {}
    virtual bool EndOfTool() { return FAction[size_t(FIdx)].Act == evEnd; }
    virtual bool EndCancel() { return false; }
    virtual void UpdateSubForm() {}
    virtual bool SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect);
    virtual void BeginHitItem(THitTestEx& /*HitItem*/) {}
    virtual void EndHitItem(THitTestEx& /*HitItem*/) {}
    virtual void DoDblClick(const THitXYD& /*HitXyd*/) {}
    virtual bool GetParam(int32_t /*nType*/, int32_t /*nParam*/) { return true; }
    virtual void DrawShape(gdi::TGdiDevice* /*ACanvas*/, const THitXYD& /*Xyd*/, bool /*bBackupDraw*/) {}
    virtual std::string GetGuideMessage(uint32_t /*Shift*/) { return {}; }
    virtual std::string GetHintMessage() { return {}; }
    virtual void GetMouseCursor(THitXYD& HitXyd, int32_t& ACursor, bool& ShowLine);
    virtual void* GetButton() { return nullptr; }
    // The cursor moved over the drawing (no button needed).
    virtual void CursorMoved(const THitXYD& /*HitXyd*/) {}
    // A tool that works for the one under it (area selection): the
    // window's rules and the help follow that one.
    virtual bool PassesOver() { return false; }

    // The same operations under the names that tools of other modules call
    // them by (overriding goes through the names above).
    void ActionChanged() { StepChanged(); }
    bool NextQuery() { return AcceptStep(); }
    bool GetIsUpdateDRect() { return IsUpdateDRect(); }
    bool GetIsRedraw() { return IsRedraw(); }
    bool GetIsShapeSelect() { return IsShapeSelect(); }
    bool GetCanCancel() { return CanCancel(); }
    bool GetIsChangeRedraw() { return IsChangeRedraw(); }
    void SelectChanged() { SelectionChanged(); }
    bool GetIsBlockCoord() { return IsBlockCoord(); }
    bool GetSnapFree() { return SnapFree(); }
    bool GetHitMode() { return HitMode(); }
    TSnapRec GetSnapMode() { return QuerySnapMode(); }
    bool GetSnapCursor() { return CursorSnaps(); }
    bool GetAlwaysDrawShape() { return AlwaysDrawShape(); }
    int32_t GetContextID() { return ContextID(); }
    std::string GetHelpFile() { return HelpFile(); }
    void* GetSubForm() { return SubForm(); }
    bool ShowPopup(int32_t X, int32_t Y) { return ShowToolPopup(X, Y); }

    // Runs Created and then InitTool; the registry calls it once after
    // construction.
    void Construct();

    TToolAttr ToolAttr() const noexcept { return FToolAttr; }
    void SetToolAttr(TToolAttr a) noexcept { FToolAttr = a; }
    int32_t ActionIndex() const noexcept { return FIdx; }
    IBrelInterface* mIF() const noexcept { return FmIF; }
    int32_t ToolFlg() const noexcept { return FToolFlg; }
    void SetToolFlg(int32_t f) noexcept { FToolFlg = f; }
    TBrelToolManager* ToolMgr() const noexcept { return FToolMgr; }
    bool Destroying() const noexcept { return FDestroying; }
    void MarkDestroying() noexcept { FDestroying = true; }

    // Step indices outside 0..31 raise EKelError.
    THitInfo* GetHitInfo(int32_t nIdx);
    THitXYD* GetHitXyd(int32_t nIdx);
    TOneAction* GetActions(int32_t nIdx);
    void InitHitItem(THitTestEx& HitItem);
    TUndoManager* UndoList();

protected:
    // Copies the steps to the front of the script and closes it with evEnd;
    // more than 31 steps raise EKelError.
    void SetActions(const std::vector<TOneAction>& Steps);
    void ConvAxisPixel(double X, double Y, int32_t& iX, int32_t& iY);
    void DrawHeader(THeader* figure);

private:
    friend class TBrelToolManager;
    void AdvanceStep();

    TToolAttr FToolAttr = taToggle;
    std::array<TOneAction, kToolSteps> FAction{};
    std::array<THitInfo, kToolSteps> FHitInfo{};
    int32_t FIdx = 0;
    IBrelInterface* FmIF = nullptr;
    int32_t FToolFlg = 0;
    TBrelToolManager* FToolMgr = nullptr;
    bool FDestroying = false;
};

// Makes a tool of a class for its flag.
using TBrelToolClass = std::unique_ptr<TBrelTool> (*)(int32_t nFlg, IBrelInterface* mIF,
                                                      TBrelToolManager* mgr);

template <class T>
std::unique_ptr<TBrelTool> MakeToolOf(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr) {
    return std::make_unique<T>(nFlg, mIF, mgr);
}

// The module's registry of tool classes by flag.
class TToolClassManager {
public:
    TToolClassManager() { FList.reserve(256); }
    // "RegisterToolClass Error" when the flag is registered already.
    void Add(int32_t nFlg, TBrelToolClass RefClass);
    int32_t IndexOf(int32_t nFlg) const noexcept;
    TBrelToolClass GetClasses(int32_t nFlg) const noexcept;
    int32_t Count() const noexcept { return static_cast<int32_t>(FList.size()); }

private:
    struct TEntry {
        int32_t Flag;
        TBrelToolClass Class;
    };
    std::vector<TEntry> FList;
};

TToolClassManager& ToolClassManager();
void RegisterToolClass(int32_t nFlg, TBrelToolClass RefClass);
// A new tool at step 0 with its script, null for an unregistered flag.
std::unique_ptr<TBrelTool> CreateTool(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
// Registers the tools of the library's own units; called once when the
// library starts (a second call does nothing).
void RegisterEditWindowTools();

// Last-used values by ID (case-insensitive), one value kind per ID.
class TBrelValueCache {
public:
    void Clear() { FList.clear(); }
    int32_t Count() const noexcept { return static_cast<int32_t>(FList.size()); }

    bool ReadBoolean(const std::string& id, bool def) const { return Read(id, def); }
    int32_t ReadInteger(const std::string& id, int32_t def) const { return Read(id, def); }
    double ReadDouble(const std::string& id, double def) const { return Read(id, def); }
    gdi::TGdiPoint ReadPoint(const std::string& id, gdi::TGdiPoint def) const { return Read(id, def); }
    TBrelWindowsSize ReadWindowSize(const std::string& id, TBrelWindowsSize def) const {
        return Read(id, def);
    }
    void WriteBoolean(const std::string& id, bool v) { Write(id, v); }
    void WriteInteger(const std::string& id, int32_t v) { Write(id, v); }
    void WriteDouble(const std::string& id, double v) { Write(id, v); }
    void WritePoint(const std::string& id, gdi::TGdiPoint v) { Write(id, v); }
    void WriteWindowSize(const std::string& id, TBrelWindowsSize v) { Write(id, v); }
    // The stored index under id + comboName, 0 when it is negative or not
    // below itemCount.
    int32_t ReadComboBoxIndex(const std::string& id, const std::string& comboName, int32_t itemCount,
                              int32_t def) const;
    void WriteComboBoxIndex(const std::string& id, const std::string& comboName, int32_t index) {
        WriteInteger(id + comboName, index);
    }

private:
    struct TCaseLess {
        bool operator()(const std::string& a, const std::string& b) const noexcept;
    };
    struct TValue {
        uint8_t Kind = 0;
        std::array<uint8_t, 16> Bytes{};
    };
    template <class T> static constexpr uint8_t KindOf();
    template <class T> T Read(const std::string& id, T def) const;
    template <class T> void Write(const std::string& id, T v);

    std::map<std::string, TValue, TCaseLess> FList;
};

// A floating tool window's place as the manager keeps it.
struct TToolFormPlace {
    std::string ClassName;
    void* Form = nullptr;
    int32_t Left = 0, Top = 0, ClientWidth = 0, ClientHeight = 0;
};

class TBrelToolManager {
public:
    explicit TBrelToolManager(IBrelInterface* AIF);
    ~TBrelToolManager();
    TBrelToolManager(const TBrelToolManager&) = delete;
    TBrelToolManager& operator=(const TBrelToolManager&) = delete;

    TBrelTool* CurTool() const noexcept { return FCurTool.get(); }
    TBrelTool* BkTool() const noexcept { return FBkTool.get(); }
    // The tool that takes clicks while no tool runs (it is never the
    // current one, so every rule above leaves it alone); the window sets
    // it and takes it back before it goes.
    TBrelTool* DefaultTool() const noexcept { return FDefaultTool.get(); }
    void SetDefaultTool(std::unique_ptr<TBrelTool> tool) { FDefaultTool = std::move(tool); }
    // The current tool, else the default one: where the window's input goes.
    TBrelTool* InputTool() const noexcept { return FCurTool ? FCurTool.get() : FDefaultTool.get(); }
    // The tool whose rules hold: the current one, or the one under it when
    // the current one passes over it.
    TBrelTool* WorkingTool() const {
        return FCurTool && FCurTool->PassesOver() ? FBkTool.get() : FCurTool.get();
    }
    IBrelInterface* mIF() const noexcept { return FmIF; }
    THelpMode HelpMode() const noexcept { return FHelpMode; }
    void SetHelpMode(THelpMode m) noexcept { FHelpMode = m; }
    int32_t CurrentLayerNo() const noexcept { return FCurrentLayerNo; }
    void SetCurrentLayerNo(int32_t n) noexcept { FCurrentLayerNo = n; }
    bool IsExecuting() const noexcept { return FExecuting; }
    TBrelValueCache& Values() noexcept { return FValues; }
    int32_t MeasureType() const noexcept { return FMeasureType; }
    void SetMeasureType(int32_t t) noexcept { FMeasureType = t; }
    int32_t WheelMode() const noexcept { return FWheelMode; }
    void SetWheelMode(int32_t m) noexcept { FWheelMode = m; }
    // The zoom step of the zoom-in and zoom-out tools, from the wheel
    // settings: mode 1 a fixed pitch in percent, 0 the ratio slider.
    int32_t ZoomMode() const noexcept { return FZoomMode; }
    int32_t ZoomPitch() const noexcept { return FZoomPitch; }
    int32_t ZoomRatio() const noexcept { return FZoomRatio; }
    // Shift held with the command that chose the tool (the zoom tools step
    // ten times as far).
    bool ShiftHeld() const noexcept { return FShiftHeld; }
    void SetShiftHeld(bool on) noexcept { FShiftHeld = on; }
    void SetWheelSettings(int32_t wheelMode, int32_t zoomMode, int32_t zoomPitch,
                          int32_t zoomRatio) noexcept {
        FWheelMode = wheelMode;
        FZoomMode = zoomMode;
        FZoomPitch = zoomPitch;
        FZoomRatio = zoomRatio;
    }

    int32_t ToolFlg() const noexcept { return FCurTool ? FCurTool->ToolFlg() : 0; }
    void SetToolFlg(int32_t Value);

    // A click: the current tool's step, else the default tool's click
    // (the point as it is, no snap).
    bool SetHitXyd(const THitXYD& HitXyd, bool& QuerySelect);
    bool SnapPoint(const THitXYD& HitXyd, THitInfo& AHitInfo);
    void SnapPointCore(const THitXYD& HitXyd, THitInfo& AHitInfo, int32_t ACalc);
    bool ChkSursorState(const THitXYD& HitXyd, THitXYD& APos);
    // The input tool's double click, cursor move and right click (true when
    // the tool took it; the window then leaves the tool alone).
    void DoDblClick(const THitXYD& HitXyd);
    void MoveCursor(const THitXYD& HitXyd);
    bool ShowPopup(int32_t X, int32_t Y);
    bool SendParam(int32_t nType, int32_t nParam);
    void InitTool();
    void Cancel();
    void OneCancel();
    void AllCancel();
    void SetCurTool(std::unique_ptr<TBrelTool> wkTool);
    void FreeCurTool();
    void UpdateSelectShape();
    void UpdateLayerList();
    void DrawShape(gdi::TGdiDevice* ACanvas, const THitXYD& Xyd);
    void GetMouseCursor(THitXYD& HitXyd, int32_t& ACursor, bool& ShowLine);
    TSnapRec GetSnapMode();
    std::string GetGuideMessage(uint32_t Shift);
    std::string GetHintMessage();

    bool IsLuMode();
    std::string HelpFile();
    int32_t ContextID();
    TDwaHelpGene GetDwaHelpGeneFlg() const;

    void ReadWindowPos(TToolFormPlace& AForm, TDwaWndPos DefPos);
    void WriteWindowPos(const TToolFormPlace& AForm);
    void ReadWindowSize(TToolFormPlace& AForm);
    void WriteWindowSize(const TToolFormPlace& AForm);

    // Runs Execute with IsExecuting set, cleared also when it raises.
    void ExecuteTool(TBrelTool& tool);

private:
    struct TBusy;
    void Retire(std::unique_ptr<TBrelTool> tool);
    void SetButtonDown(TBrelTool* tool, bool down);

    std::unique_ptr<TBrelTool> FCurTool;
    std::unique_ptr<TBrelTool> FBkTool;
    std::unique_ptr<TBrelTool> FDefaultTool;
    IBrelInterface* FmIF;
    THelpMode FHelpMode = hmNorm;
    int32_t FCurrentLayerNo = 0;
    int32_t FWheelMode = 0;
    int32_t FZoomMode = 1, FZoomPitch = 5, FZoomRatio = 5;
    bool FShiftHeld = false;
    bool FExecuting = false;
    TBrelValueCache FValues;
    int32_t FMeasureType = 0;
    int32_t FBusyDepth = 0;
    std::vector<std::unique_ptr<TBrelTool>> FRetired;
};

// The help file names and the context mapping the manager falls back on.
std::string GetHeightEditHelpFileName();
std::string GetEngineHelpFile();
int32_t ConvertHelpContext(int32_t context);

// The tool-button state the manager sets: the window's buttons carry a
// down flag behind GetShortCutButton's handle.
struct TToolButtonState {
    bool Down = false;
};

} // namespace kel
