#pragma once
// What the height tools need of their small owned windows, without
// widgets: each tool window is an interface that the tool drives, made
// through a factory table the Qt target fills when the library starts. A
// tool without a factory runs without a window (tests hand it their own).
#include "engine/drawing/BrelInterface.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TBrelToolManager;

// The common part: shown, hidden, enabled; its close box asks the tool to
// end (OnClose). Freeing the window stores its position.
class ILuToolForm {
public:
    virtual ~ILuToolForm() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetEnabled(bool on) = 0;
    virtual void* Widget() = 0;
    std::function<void()> OnClose;
};

// The height value adjustment window: targets, surface flag, operation,
// coefficient and the run button (OnApply).
class IHOpForm : public ILuToolForm {
public:
    // Target code of the chosen entry (0 selection, 1 all, 2 none), -1 none.
    virtual int32_t HOpSeleMode() = 0;
    virtual bool HOpTinFlg() = 0;
    virtual int32_t HOpIdx() = 0;
    virtual double HOpValue() = 0;
    std::function<void()> OnApply;
};

// The automatic connection window.
class IConnForm : public ILuToolForm {
public:
    virtual double Limit() = 0;
    virtual bool AllowLine() = 0;
    virtual bool AllowArc() = 0;
    virtual bool AllowPoly() = 0;
    virtual bool EnablePolygon() = 0;
    virtual void SetDebug(bool on) = 0;
    std::function<void()> OnApply;
};

// The suppression window: the two buttons, the condition and its limit.
class IY00Form : public ILuToolForm {
public:
    // The condition number of the chosen entry (0 none, 1 at or below, 2 at
    // or above, 3 not entered, 4 entered).
    virtual int32_t SelectIndex() = 0;
    virtual double Limit() = 0;
    virtual void SetSimpleMode(bool on) = 0;
    std::function<void()> OnCalcOnClick, OnCalcOffClick;
};

// The figure property window: the values it shows (-1 mixed, 256 as the
// layer; height flag 0, 1 or 2 mixed) and its events.
class ILin00Form : public ILuToolForm {
public:
    virtual int32_t LayerIndex() = 0;
    virtual void SetLayerIndex(int32_t v) = 0;
    virtual int32_t ColorNo() = 0;
    virtual void SetColorNo(int32_t v) = 0;
    virtual int32_t LineStyle() = 0;
    virtual void SetLineStyle(int32_t v) = 0;
    virtual int32_t HInFlg() = 0;
    virtual void SetHInFlg(int32_t v) = 0;
    virtual void SetIsSelect(bool v) = 0;
    virtual void SetLayerList(const TNamedNumbers& layers) = 0;
    std::function<void()> OnBeginApply, OnApplyLayer, OnApplyColor, OnApplyLStyle, OnApplyHInFlg, OnEndApply,
        OnApplyHClear;
};

// The surface-height window: its four options and the apply button.
class ITinHeightForm : public ILuToolForm {
public:
    virtual bool UnderZero() = 0;
    virtual bool ArcPolyMode() = 0;
    virtual bool IntegerMode() = 0;
    virtual bool CalcHeightMode() = 0;
    std::function<void()> OnApply;
};

// The selection-by-condition window: the chosen condition and the value of
// its parameter control (which one is by the condition's kind).
class IS00Form : public ILuToolForm {
public:
    virtual int32_t SelectIndex() = 0;
    virtual double Value() = 0;
    virtual int32_t LayerNo() = 0;
    virtual int32_t ShapeIndex() = 0;
    virtual std::string Text() = 0;
    virtual void InitLayerList() = 0;
    virtual void SetDebug(bool on) = 0;
    std::function<void()> OnSelectClick, OnUnSelectClick;
};

// The connecting-point window of the connect tool: it shows and edits the
// tool's points in place (Attach), the ends fixed; OnGridClick after every
// change, OnApply by its apply button, OnCancel by its cancel button.
class IConn00Form : public ILuToolForm {
public:
    virtual void Attach(std::vector<TPointX>* points) = 0;
    // Shows the points again after the tool changed them.
    virtual void Refresh() = 0;
    // The point of the current row, -1 when none.
    virtual int32_t SelectIndex() = 0;
    std::function<void()> OnApply, OnGridClick, OnCancel;
};

// The contour height input window: the reference height, the pitch, the
// reference number, the two automatic-apply boxes and the reference button.
class ICHInForm : public ILuToolForm {
public:
    virtual double HValue() = 0;
    virtual void SetHValue(double v) = 0;
    virtual double HPitch() = 0;
    virtual bool AutoApplyPlus() = 0;
    virtual bool AutoApplyMinus() = 0;
    // Shows the reference number.
    virtual void SetShapeIndex(int32_t v) = 0;
    virtual void SetRef(bool down) = 0;
    // The reference controls (number, previous, next, height, reference).
    virtual void SetRefControls(bool on) = 0;
    std::function<void(bool IsPlus)> OnApply;
    std::function<void(bool down)> OnRefClick;
    // A typed reference number; a step of -1 or +1 by the arrow buttons.
    std::function<void(int32_t)> OnIndexTyped, OnIndexStep;
    // An automatic-apply box changed (the other one is cleared).
    std::function<void()> OnAutoChanged;
};

struct TLuToolFormServices {
    // owner: the edit window's form (IBrelInterface::GetForm).
    std::function<std::unique_ptr<IHOpForm>(void* owner, TBrelToolManager* mgr)> MakeHOpForm;
    std::function<std::unique_ptr<IConnForm>(void* owner, TBrelToolManager* mgr)> MakeConnForm;
    std::function<std::unique_ptr<IY00Form>(void* owner, TBrelToolManager* mgr)> MakeY00Form;
    std::function<std::unique_ptr<ITinHeightForm>(void* owner, TBrelToolManager* mgr)> MakeTinHeightForm;
    std::function<std::unique_ptr<IS00Form>(void* owner, TBrelToolManager* mgr, bool debug)> MakeS00Form;
    std::function<std::unique_ptr<ILin00Form>(void* owner, TBrelToolManager* mgr)> MakeLin00Form;
    std::function<std::unique_ptr<IConn00Form>(void* owner, TBrelToolManager* mgr)> MakeConn00Form;
    std::function<std::unique_ptr<ICHInForm>(void* owner, TBrelToolManager* mgr)> MakeCHInForm;
};
TLuToolFormServices& LuToolFormServices() noexcept;

} // namespace kel
