#include "engine/subeditors/MeasureTools.h"

#include "core/base/ScopedSetter.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/render/HitTest.h"
#include "platform/gdi/GdiDevice.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>

namespace kel {

TMeasureFormMaker& MeasureFormMaker() {
    static TMeasureFormMaker maker;
    return maker;
}

void MeasureParts(double x1, double y1, double x2, double y2, double viewAngle, double& d, double& h,
                  double& v) {
    double a = 0;
    d = 0;
    nubDirectiond(0, x1, y1, x2, y2, &a, &d);
    v = h = 0;
    nubXY2Lcld(0, 0, 0, a + viewAngle, d, 0, &v, &h);
}

double MeasureValue(int32_t mode, double d, double h, double v) noexcept {
    switch (mode) {
    case kMeasureHorizontal:
        return std::fabs(h);
    case kMeasureVertical:
        return std::fabs(v);
    default:
        return d;
    }
}

double MeasureTextAngle(double x1, double y1, double x2, double y2, double viewAngle) {
    constexpr double pi = std::numbers::pi;
    double a = 0, d = 0;
    nubDirectiond(0, x1, y1, x2, y2, &a, &d);
    double t = nubNormRadd(2.5 * pi - (a + viewAngle));
    if (t > pi / 2 + 1.0 / 360000 && t < 1.5 * pi)
        t = nubNormRadd(t + pi);
    return t;
}

std::string MeasureText(double value, int32_t decimals) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

namespace {

TOneAction Step(TActionEvent ev) {
    TOneAction a{};
    a.Act = ev;
    return a;
}

double ViewAngle(IBrelInterface* w) {
    TSetViewAngle v{};
    return w && w->GetViewAngle(v) ? double(v.dAngle) : 0.0;
}

} // namespace

class TToolMeasure final : public TBrelTool {
public:
    using TBrelTool::TBrelTool;
    void Created() override {
        FSKeta = 3;
        if (MeasureFormMaker())
            FForm = MeasureFormMaker()(mIF(), ToolMgr());
        if (FForm) {
            FForm->Decimals = [this] { return FSKeta; };
            TBrelToolManager* mgr = ToolMgr();
            FForm->OnClose = [mgr] {
                if (mgr)
                    mgr->Cancel();
            };
        }
    }
    void InitTool() override {
        TBrelTool::InitTool();
        SetActions({Step(evPoint)});
        SetToolAttr(taToggle);
        FIdx = 0;
        FIsDraw = false;
    }
    // Every pick comes here; the step never completes.
    bool AcceptStep() override {
        FIsDraw = true;
        const THitXYD pick = *GetHitXyd(0);
        if (FIdx == 1) {
            FIdx = 2;
            FXyd2 = pick;
            if (FForm)
                FForm->SetData(FXyd1, FXyd2, ViewAngle(mIF()));
        } else {
            FIdx = 1;
            FXyd1 = pick;
            if (FForm)
                FForm->DispClear();
        }
        if (mIF())
            mIF()->WorkRedraw();
        return false;
    }
    int32_t ContextID() override { return 24100; }
    std::string GetGuideMessage(uint32_t) override { return "距離計測"; }
    std::string GetHintMessage() override { return FIdx == 1 ? "座標指示(2/2点目)" : "座標指示(1/2点目)"; }
    void GetMouseCursor(THitXYD&, int32_t& cursor, bool& showLine) override {
        cursor = -21;
        showLine = false;
    }
    bool CursorSnaps() override { return true; }
    void* SubForm() override { return FForm.get(); }
    void DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) override;

    int32_t FSKeta = 3;
    int32_t Points() const noexcept { return FIdx; }

private:
    void Marker(gdi::TGdiDevice* c, int32_t x, int32_t y);
    void DimText(gdi::TGdiDevice* c, int32_t x, int32_t y, double angle, const std::string& text);

    std::unique_ptr<IMeasureForm> FForm;
    int32_t FIdx = 0;
    THitXYD FXyd1{}, FXyd2{};
    bool FIsDraw = false;
};

void TToolMeasure::Marker(gdi::TGdiDevice* c, int32_t x, int32_t y) {
    auto cross = gdi::TGdiPen::Create(gdi::PS_SOLID, 3, 0xFFFF00);
    c->SelectObject(cross.get());
    const gdi::TGdiPoint h[] = {{x - 4, y}, {x + 4, y}}, v[] = {{x, y - 4}, {x, y + 4}};
    c->Polyline(h, 2);
    c->Polyline(v, 2);
    auto thin = gdi::TGdiPen::Create(gdi::PS_SOLID, 1, 0xFFFF00);
    c->SelectObject(thin.get());
    for (int32_t r : {4, 5}) {
        const gdi::TGdiPoint sq[] = {
            {x - r, y - r}, {x + r, y - r}, {x + r, y + r}, {x - r, y + r}, {x - r, y - r}};
        c->Polyline(sq, 5);
    }
}

void TToolMeasure::DimText(gdi::TGdiDevice* c, int32_t x, int32_t y, double angle, const std::string& text) {
    // 12 points of the screen's resolution, turned by the text angle,
    // aligned bottom-centre.
    gdi::TLogFontA lf{};
    const double pxPerMm = c->GetDeviceCaps(gdi::LOGPIXELSY) / 25.4;
    lf.lfHeight = int32_t(std::trunc(12 * 0.3527777777777778 * pxPerMm + 0.5));
    lf.lfEscapement = int32_t(std::trunc(angle * 180 / std::numbers::pi + 0.5)) * 10;
    lf.lfOrientation = lf.lfEscapement;
    lf.lfWeight = 400;
    lf.lfCharSet = 128;
    const AnsiString face = ToAnsi("ＭＳ ゴシック");
    std::memcpy(lf.lfFaceName, face.data(), std::min(face.size(), sizeof lf.lfFaceName - 1));
    auto font = gdi::TGdiFont::Create(lf);
    gdi::TGdiRef<gdi::TGdiObject> before = c->SelectObject(font.get());
    const uint32_t align = c->SetTextAlign(gdi::TA_BOTTOM | gdi::TA_CENTER);
    const auto colour = c->SetTextColor(0);
    const int mode = c->SetBkMode(gdi::TRANSPARENT);
    const TScopeRestore restore([c, align, colour, mode, font = before.get()] {
        c->SetTextAlign(align);
        c->SetTextColor(colour);
        c->SetBkMode(mode);
        c->SelectObject(font);
    });
    const std::u16string t = Utf8ToUtf16(text);
    // Four black copies around the place, then the white one on it.
    for (const auto& o :
         {gdi::TGdiPoint{-1, 0}, gdi::TGdiPoint{0, -1}, gdi::TGdiPoint{1, 0}, gdi::TGdiPoint{0, 1}})
        c->TextOutW(x + o.x, y + o.y, t.c_str(), int(t.size()));
    c->SetTextColor(0xFFFFFF);
    c->TextOutW(x, y, t.c_str(), int(t.size()));
}

void TToolMeasure::DrawShape(gdi::TGdiDevice* c, const THitXYD& xyd, bool backup) {
    IBrelInterface* w = mIF();
    if (backup || !FIsDraw || !c || !w)
        return;
    const THitXYD p1 = FXyd1, p2 = FIdx == 2 ? FXyd2 : xyd;
    int32_t x1, y1, x2, y2;
    ConvAxisPixel(p1.dX, p1.dY, x1, y1);
    ConvAxisPixel(p2.dX, p2.dY, x2, y2);
    x1 -= xyd.iOrgX, y1 -= xyd.iOrgY, x2 -= xyd.iOrgX, y2 -= xyd.iOrgY;
    const double view = ViewAngle(w);
    double d, h, v;
    MeasureParts(p1.dX, p1.dY, p2.dX, p2.dY, view, d, h, v);
    Marker(c, x1, y1);
    Marker(c, x2, y2);
    auto pen = gdi::TGdiPen::Create(gdi::PS_SOLID, 1, w->GetBackColorFlg() ? 0xFFFFFF : 0);
    c->SelectObject(pen.get());
    const int32_t mode = ToolMgr() ? ToolMgr()->MeasureType() : 0;
    auto line = [c](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
        const gdi::TGdiPoint pts[] = {{ax, ay}, {bx, by}};
        c->Polyline(pts, 2);
    };
    if (mode == kMeasureHorizontal) {
        const int32_t top = std::min(y1, y2);
        line(x1, y1 - 10, x1, top - 30);
        line(x2, y2 - 10, x2, top - 30);
        line(x1, top - 25, x2, top - 25);
        DimText(c, (x1 + x2) / 2, top - 25, 0, MeasureText(std::fabs(h), FSKeta));
    } else if (mode == kMeasureVertical) {
        const int32_t left = std::min(x1, x2);
        line(x1 - 10, y1, left - 30, y1);
        line(x2 - 10, y2, left - 30, y2);
        line(left - 25, y1, left - 25, y2);
        DimText(c, left - 25, (y1 + y2) / 2, std::numbers::pi / 2, MeasureText(std::fabs(v), FSKeta));
    } else {
        const double t = MeasureTextAngle(p1.dX, p1.dY, p2.dX, p2.dY, view);
        double ox = 0, oy = 0;
        nubXY2Lcld(1, 0, 0, t, 0, 10, &ox, &oy);
        const int32_t o1x = int32_t(std::floor(ox)), o1y = int32_t(std::floor(oy));
        line(x1 + o1x, y1 + o1y, x1 + 3 * o1x, y1 + 3 * o1y);
        line(x2 + o1x, y2 + o1y, x2 + 3 * o1x, y2 + 3 * o1y);
        const int32_t ex = int32_t(std::floor(ox * 2.5)), ey = int32_t(std::floor(oy * 2.5));
        line(x1 + ex, y1 + ey, x2 + ex, y2 + ey);
        DimText(c, (x1 + x2) / 2 + ex, (y1 + y2) / 2 + ey, t, MeasureText(d, FSKeta));
    }
}

namespace {

class TToolGuiSetup final : public TBrelTool {
public:
    using TBrelTool::TBrelTool;
    void InitTool() override {
        TBrelTool::InitTool();
        SetActions({Step(evHitGrp)});
        SetToolAttr(taToggle);
    }
    void Execute() override {
        const THeader* h = GetHitInfo(0)->HitShape;
        if (mIF() && h)
            mIF()->CallGuiSetupEvent(h->nGroupNo);
    }
    std::string GetGuideMessage(uint32_t) override { return "GUI設定変更"; }
    int32_t ContextID() override { return 0; }
    void GetMouseCursor(THitXYD& xyd, int32_t& cursor, bool& showLine) override {
        THitTestEx req;
        if (mIF() && mIF()->HitTestGrp(xyd.dX, xyd.dY, req) && req.lpHeader) {
            cursor = mIF()->CallGuiSetupCursor(req.lpHeader->nGroupNo);
            showLine = false;
            return;
        }
        TBrelTool::GetMouseCursor(xyd, cursor, showLine);
    }
};

} // namespace

void SetMeasureDecimals(TBrelTool& tool, int32_t decimals) {
    if (auto* m = dynamic_cast<TToolMeasure*>(&tool))
        m->FSKeta = decimals;
}

void RegisterMeasureTools() {
    static const bool once = [] {
        RegisterToolClass(kToolGuiSetup, &MakeToolOf<TToolGuiSetup>);
        RegisterToolClass(kToolMeasure, &MakeToolOf<TToolMeasure>);
        return true;
    }();
    (void)once;
}

} // namespace kel
