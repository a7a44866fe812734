#include "engine/subeditors/CpTools.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <utility>

namespace kel {

namespace {

constexpr uint32_t kLime = 0x0000FF00;

TOneAction Step(TActionEvent ev) {
    TOneAction a{};
    a.Act = ev;
    return a;
}

// The plan position of step k's hit.
TPointX StepPos(TBrelTool& t, int32_t k) {
    const THitXYD& h = t.GetHitInfo(k)->HitXYD;
    return TPointX(h.dX, h.dY, 0);
}

class TToolAddCp : public TToolBaseCp {
public:
    using TToolBaseCp::TToolBaseCp;
    bool CursorSnaps() override { return true; }
    void InitTool() override {
        TBrelTool::InitTool();
        SetActions({Step(evTanten)});
        SetToolAttr(taToggle);
    }
    void Execute() override {
        const TPointX p = StepPos(*this, 0);
        AddPoint(p.dX, p.dY);
        HitIdx1 = Count() - 1;
    }
    void DrawShape(gdi::TGdiDevice* c, const THitXYD& xyd, bool backup) override {
        if (backup || ActionIndex() < 1 || HitIdx1 < 0 || HitIdx1 >= Count())
            return;
        DrawBand(c, xyd, {PointAt(HitIdx1), TPointX(xyd.dX, xyd.dY)});
    }
    std::string GetHintMessage() override { return "追加するＣＰ位置を指定"; }
};

class TToolDelCp : public TToolBaseCp {
public:
    using TToolBaseCp::TToolBaseCp;
    bool AcceptStep() override {
        HitIdx1 = PickAtStep(0);
        return HitIdx1 >= 0;
    }
    void InitTool() override {
        TBrelTool::InitTool();
        SetActions({Step(evPoint)});
        SetToolAttr(taToggle);
    }
    void Execute() override {
        if (HitIdx1 >= 0)
            DeletePoint(HitIdx1);
    }
    std::string GetHintMessage() override { return "削除するＣＰを指定"; }
};

// Move and insert: a point picked first, a position second.
class TToolPickThenPlace : public TToolBaseCp {
public:
    using TToolBaseCp::TToolBaseCp;
    bool AcceptStep() override {
        if (ActionIndex() == 0) {
            HitIdx1 = PickAtStep(0);
            return HitIdx1 >= 0;
        }
        return true;
    }
};

class TToolMoveCp : public TToolPickThenPlace {
public:
    using TToolPickThenPlace::TToolPickThenPlace;
    void InitTool() override {
        TBrelTool::InitTool();
        SetActions({Step(evPoint), Step(evPoint)});
        SetToolAttr(taToggle);
    }
    void Execute() override {
        if (!lpCpData || HitIdx1 < 0 || HitIdx1 >= Count())
            return;
        const TPointX p = StepPos(*this, 1);
        TCP_Data& d = lpCpData->DataAry[size_t(HitIdx1)];
        d.xx = p.dX;
        d.yy = p.dY;
    }
    void DrawShape(gdi::TGdiDevice* c, const THitXYD& xyd, bool backup) override {
        if (backup || ActionIndex() < 1 || HitIdx1 < 0 || HitIdx1 >= Count())
            return;
        const int32_t next = std::min(HitIdx1 + 1, Count() - 1), prev = std::max(HitIdx1 - 1, 0);
        DrawBand(c, xyd, {PointAt(next), TPointX(xyd.dX, xyd.dY), PointAt(prev)});
    }
    std::string GetHintMessage() override {
        return ActionIndex() < 1 ? "移動するＣＰを指定" : "移動先を指定";
    }
};

class TToolIsnCp : public TToolPickThenPlace {
public:
    using TToolPickThenPlace::TToolPickThenPlace;
    void InitTool() override {
        TBrelTool::InitTool();
        SetActions({Step(evHit), Step(evPoint)});
        SetToolAttr(taToggle);
    }
    void Execute() override {
        if (HitIdx1 < 0 || HitIdx1 >= Count())
            return;
        const TPointX p = StepPos(*this, 1);
        InsertPoint(HitIdx1, p.dX, p.dY);
    }
    void DrawShape(gdi::TGdiDevice* c, const THitXYD& xyd, bool backup) override {
        if (backup || ActionIndex() < 1 || HitIdx1 < 0 || HitIdx1 >= Count())
            return;
        DrawBand(c, xyd, {PointAt(HitIdx1), TPointX(xyd.dX, xyd.dY), PointAt(std::max(HitIdx1 - 1, 0))});
    }
    std::string GetHintMessage() override {
        return ActionIndex() < 1 ? "挿入位置のＣＰを指定" : "挿入先を指定";
    }
};

class TToolExchangeCp : public TToolBaseCp {
public:
    using TToolBaseCp::TToolBaseCp;
    bool AcceptStep() override {
        if (ActionIndex() == 0) {
            HitIdx1 = PickAtStep(0);
            return HitIdx1 >= 0;
        }
        HitIdx2 = PickAtStep(1);
        return HitIdx2 >= 0;
    }
    void InitTool() override {
        TBrelTool::InitTool();
        SetActions({Step(evPoint), Step(evPoint)});
        SetToolAttr(taToggle);
    }
    void Execute() override { ExchangePoints(HitIdx1, HitIdx2); }
    void DrawShape(gdi::TGdiDevice* c, const THitXYD& xyd, bool backup) override {
        if (backup || ActionIndex() < 1 || HitIdx1 < 0 || HitIdx1 >= Count())
            return;
        DrawBand(c, xyd, {PointAt(HitIdx1), TPointX(xyd.dX, xyd.dY)});
    }
    std::string GetHintMessage() override {
        return ActionIndex() < 1 ? "入れ替え元のＣＰを指定" : "入れ替え先のＣＰを指定";
    }
};

} // namespace

int32_t TToolBaseCp::Count() const noexcept {
    if (!lpCpData)
        return 0;
    return int32_t(std::min<size_t>(size_t(std::max(lpCpData->cnn(), 0)), lpCpData->DataAry.size()));
}

TPointX TToolBaseCp::PointAt(int32_t i) const {
    const TCP_Data& d = lpCpData->DataAry[size_t(i)];
    return TPointX(d.xx, d.yy, 0);
}

int32_t TToolBaseCp::HitCpData(double x, double y) {
    if (!mIF())
        return -1;
    for (int32_t i = 0, n = Count(); i < n; ++i) {
        const TCP_Data& d = lpCpData->DataAry[size_t(i)];
        double px = 0, py = 0, dir = 0, dist = 0;
        mIF()->ConvAxis1(d.xx, d.yy, px, py);
        nubDirectiond(2, px, py, x, y, &dir, &dist);
        if (dist <= kCpPickPixels)
            return i;
    }
    return -1;
}

int32_t TToolBaseCp::PickAtStep(int32_t k) {
    if (!mIF())
        return -1;
    const THitXYD& h = GetHitInfo(k)->HitXYD;
    double x = 0, y = 0;
    mIF()->ConvAxis1(h.dX, h.dY, x, y);
    return HitCpData(x, y);
}

void TToolBaseCp::AddPoint(double X, double Y) {
    if (!lpCpData)
        return;
    TCP_Data d;
    d.xx = X;
    d.yy = Y;
    lpCpData->Add(d);
}

void TToolBaseCp::InsertPoint(int32_t i, double X, double Y) {
    if (!lpCpData || i < 0 || i > Count())
        return;
    TCP_Data& d = lpCpData->Insert(i);
    d = TCP_Data{};
    d.xx = X;
    d.yy = Y;
}

void TToolBaseCp::DeletePoint(int32_t i) {
    if (lpCpData && i >= 0 && i < Count())
        lpCpData->Delete(i);
}

void TToolBaseCp::ExchangePoints(int32_t i, int32_t j) {
    const int32_t n = Count();
    if (i < 0 || j < 0 || i >= n || j >= n || i == j)
        return;
    std::swap(lpCpData->DataAry[size_t(i)], lpCpData->DataAry[size_t(j)]);
}

void TToolBaseCp::DrawBand(gdi::TGdiDevice* ACanvas, const THitXYD& Xyd, std::initializer_list<TPointX> pts) {
    if (!ACanvas || pts.size() < 2)
        return;
    auto pen = gdi::TGdiPen::Create(gdi::PS_SOLID, 2, kLime);
    ACanvas->SelectObject(pen.get());
    std::vector<gdi::TGdiPoint> q;
    for (const TPointX& p : pts) {
        int32_t x = 0, y = 0;
        ConvAxisPixel(p.dX, p.dY, x, y);
        q.push_back({x - Xyd.iOrgX, y - Xyd.iOrgY});
    }
    ACanvas->Polyline(q.data(), int32_t(q.size()));
}

bool IsCpExtendedHost(int32_t kind, uint32_t version) noexcept {
    return (kind == 114 && version > 0xA0002) || (kind == 150 && version > 0x80002) ||
           (kind == 152 && version > 0x50002);
}

TCpHostId& CpHostId() noexcept {
    static TCpHostId id;
    return id;
}

void RegisterCpTools() {
    static const bool once = [] {
        RegisterToolClass(kToolAddCp, &MakeToolOf<TToolAddCp>);
        RegisterToolClass(kToolDelCp, &MakeToolOf<TToolDelCp>);
        RegisterToolClass(kToolMoveCp, &MakeToolOf<TToolMoveCp>);
        RegisterToolClass(kToolIsnCp, &MakeToolOf<TToolIsnCp>);
        RegisterToolClass(kToolExchangeCp, &MakeToolOf<TToolExchangeCp>);
        return true;
    }();
    (void)once;
}

} // namespace kel
