#pragma once
// The small windows of the figure drawing and reshaping tools, as their
// tools drive them: each an interface over the window's values and events,
// made through a factory table that the Qt target fills at library start.
// A tool without a factory runs on the values it holds itself (tests set
// them). The tools read the window's values when they run, so a value
// typed and not yet committed counts.
#include "engine/drawing/MakePolyline.h"
#include "engine/tools/LuToolForms.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TBrelToolManager;

// "折れ線の頂点整理": the tolerance "許容量(m)" and "実行(&A)" (OnApply).
class IPolyOptForm : public ILuToolForm {
public:
    virtual double OptEPS() = 0;
    virtual void SetValue(double v) = 0;
    std::function<void()> OnApply;
};

// "オフセット値入力": the distance "離れ" (as typed) and the height
// difference "標高差"; "右側に作成" raises OnApply(true), "左側に作成"
// OnApply(false).
class IOffsetForm : public ILuToolForm {
public:
    virtual double Dist() = 0;
    virtual double OffsetZ() = 0;
    virtual void SetValues(double dist, double dz) = 0;
    std::function<void(bool right)> OnApply;
};

// The figure-style windows (circle, arc, clip region): the layer, the line
// style and colour of the new figure; Esc released asks OnEscape, which
// answers true when the tool forgot its points; otherwise the window closes.
class IFigureStyleForm : public ILuToolForm {
public:
    virtual int32_t LayerNo() = 0;
    virtual TLineStyle LineStyle() = 0;
    std::function<bool()> OnEscape;
};

// "円作成" and "円弧作成": the elevation "標高"; the arc window also the
// making method (0 three points, 1 centre) with OnTypeChanged.
class IMakeCircleForm : public IFigureStyleForm {
public:
    virtual double Height() = 0;
    virtual int32_t ArcType() { return 0; }
    std::function<void()> OnTypeChanged;
};

// "現況図切り抜き": the choice of "切り抜き" (0 inside, 1 outside, 2 both)
// and its button (OnApply).
class IClipExistingForm : public ILuToolForm {
public:
    virtual int32_t ClipItemIndex() = 0;
    std::function<void()> OnApply;
};

// "切り抜き領域作成": the window holds the loaded design data and builds
// the region; OnUpdatePreview after every change of input, OnMakePoly by
// "作成". PageIndex: 0 the alignment page, 1 the control-point page.
class IMakeClipExistingForm : public IFigureStyleForm {
public:
    virtual bool MakeClipPoly(TMakePolyline& APoly) = 0;
    virtual int32_t PageIndex() = 0;
    std::function<void()> OnUpdatePreview, OnMakePoly;
};

// "閉ループ図形の面積計算": text layer, colour, size, decimals and the
// connect option; the site list of the drawing. OnUpdateClick after a
// setting changed, OnMakeClick by "確定".
class IPolyAreaForm : public ILuToolForm {
public:
    virtual int32_t LayerNo() = 0;
    virtual int32_t ColorNo() = 0;
    virtual bool PolyConnect() = 0;
    virtual double FontSize() = 0;
    virtual int32_t SKeta() = 0;
    // Refills the site list from the drawing's visible site texts.
    virtual void UpdateSiteList() = 0;
    virtual void InitLayerList() = 0;
    std::function<void()> OnMakeClick, OnUpdateClick;
};

struct TShapeToolFormServices {
    // owner: the edit window's form (IBrelInterface::GetForm).
    std::function<std::unique_ptr<IPolyOptForm>(void* owner, TBrelToolManager* mgr)> MakePolyOptForm;
    std::function<std::unique_ptr<IOffsetForm>(void* owner, TBrelToolManager* mgr)> MakeOffsetForm;
    std::function<std::unique_ptr<IMakeCircleForm>(void* owner, TBrelToolManager* mgr)> MakeCircleForm;
    std::function<std::unique_ptr<IMakeCircleForm>(void* owner, TBrelToolManager* mgr)> MakeArcForm;
    std::function<std::unique_ptr<IClipExistingForm>(void* owner, TBrelToolManager* mgr)>
        MakeClipExistingForm;
    std::function<std::unique_ptr<IMakeClipExistingForm>(void* owner, TBrelToolManager* mgr)>
        MakeClipRegionForm;
    std::function<std::unique_ptr<IPolyAreaForm>(void* owner, TBrelToolManager* mgr)> MakePolyAreaForm;
    // The shared progress window (owner: the edit window's form).
    std::function<void(void* owner, const std::string& title, int32_t max)> ProgressBegin;
    std::function<void(int32_t pos)> ProgressPos;
    std::function<void()> ProgressEnd;
};
TShapeToolFormServices& ShapeToolFormServices() noexcept;

// The close box of a tool window ends its tool.
void CancelOnClose(ILuToolForm& form, TBrelToolManager* mgr);

} // namespace kel
