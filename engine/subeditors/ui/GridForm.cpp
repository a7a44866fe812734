#include "engine/subeditors/ui/GridForm.h"

#include "engine/controls/ui/ControlState.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/HeaderList.h"
#include "engine/editwin/EditSettings.h"
#include "engine/editwin/EditWindow.h"
#include "engine/render/HitTest.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include <charconv>
#include <cmath>

namespace kel {

namespace {

constexpr const char* kSection = "ZUROZADUZ";

QString Six(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

bool Read(const QLineEdit* e, double& v) {
    const std::string s = e->text().trimmed().toStdString();
    v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

double Value(const QLineEdit* e) {
    double v = 0;
    Read(e, v);
    return v;
}

} // namespace

std::function<bool(const std::string&, bool)>& TKelAD02Form::MessageHook() {
    static std::function<bool(const std::string&, bool)> hook = [](const std::string& text, bool question) {
        if (!question) {
            QMessageBox::information(nullptr, QString(), QString::fromStdString(text));
            return true;
        }
        return QMessageBox::question(nullptr, QString(), QString::fromStdString(text),
                                     QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
    return hook;
}

TKelAD02Form::TKelAD02Form(IBrelInterface* edit, TBrelToolManager* mgr, QWidget* owner)
    : QWidget(owner, Qt::Tool), FEdit(edit), FToolMgr(mgr) {
    setObjectName(QStringLiteral("KelAD02Form"));
    setWindowTitle(QStringLiteral("図面調整(２点による図形の移動、回転、縮尺変更)"));
    auto* layout = new QGridLayout(this);
    auto* modeBox = new QGroupBox(QStringLiteral("調整方法"), this);
    auto* modeLayout = new QHBoxLayout(modeBox);
    const char* modes[3] = {"2座標指定", "2座標間の距離", "座標と倍率"};
    for (int i = 0; i < 3; ++i) {
        rgpMode[i] = new QRadioButton(QString::fromUtf8(modes[i]), modeBox);
        modeLayout->addWidget(rgpMode[i]);
        connect(rgpMode[i], &QRadioButton::clicked, this, [this] {
            WriteRegInteger(kSection, "ScaleOnly", Method());
            UpdateInputControls();
        });
    }
    auto* inputBox = new QGroupBox(QStringLiteral("グリッド指定法"), this);
    auto* inputLayout = new QHBoxLayout(inputBox);
    rgpInputMode[0] = new QRadioButton(QStringLiteral("２直線の交点"), inputBox);
    rgpInputMode[1] = new QRadioButton(QStringLiteral("座標指示"), inputBox);
    cbxPick = new QComboBox(inputBox);
    for (const char* s : {"補正なし", "端点", "交点", "円心", "直接入力"})
        cbxPick->addItem(QString::fromUtf8(s));
    inputLayout->addWidget(rgpInputMode[0]);
    inputLayout->addWidget(rgpInputMode[1]);
    inputLayout->addWidget(cbxPick);
    cbxVirtual = new QCheckBox(QStringLiteral("直線の仮想交点を計算する"), this);
    cbxVirtual->setObjectName(QStringLiteral("cbxVirtual"));
    cbxVirtual->setChecked(true);
    layout->addWidget(modeBox, 0, 0, 1, 2);
    layout->addWidget(inputBox, 1, 0, 1, 2);
    layout->addWidget(cbxVirtual, 2, 0, 1, 2);
    for (int g = 0; g < 2; ++g) {
        auto* box = new QGroupBox(g == 0 ? QStringLiteral("グリッド１") : QStringLiteral("グリッド２"), this);
        auto* gl = new QGridLayout(box);
        for (int k = 0; k < 2; ++k) {
            const int tag = g * 2 + k + 1;
            BitBtn[tag - 1] =
                new QPushButton(k == 0 ? QStringLiteral("直線1") : QStringLiteral("直線2"), box);
            BitBtn[tag - 1]->setCheckable(true);
            gl->addWidget(BitBtn[tag - 1], 0, k);
            connect(BitBtn[tag - 1], &QPushButton::clicked, this,
                    [this, tag](bool down) { BitBtn1Click(tag, down); });
        }
        edtInterX[g] = new QLineEdit(box);
        edtInterY[g] = new QLineEdit(box);
        edtNewX[g] = new QLineEdit(box);
        edtNewY[g] = new QLineEdit(box);
        gl->addWidget(new QLabel(QStringLiteral("交点座標(X，Y)"), box), 1, 0, 1, 2);
        gl->addWidget(edtInterX[g], 2, 0);
        gl->addWidget(edtInterY[g], 2, 1);
        gl->addWidget(new QLabel(QStringLiteral("現地座標(X，Y)"), box), 3, 0, 1, 2);
        gl->addWidget(edtNewX[g], 4, 0);
        gl->addWidget(edtNewY[g], 4, 1);
        layout->addWidget(box, 3, g);
    }
    edtGridLength = new QLineEdit(QStringLiteral("1.000000"), this);
    edtMag = new QLineEdit(QStringLiteral("1.000000"), this);
    layout->addWidget(new QLabel(QStringLiteral("距離(m)"), this), 4, 0);
    layout->addWidget(edtGridLength, 4, 1);
    layout->addWidget(new QLabel(QStringLiteral("倍率"), this), 5, 0);
    layout->addWidget(edtMag, 5, 1);
    btnExec = new QPushButton(QStringLiteral("調整実行"), this);
    stBer = new QLabel(this);
    layout->addWidget(btnExec, 6, 1);
    layout->addWidget(stBer, 7, 0, 1, 2);
    connect(btnExec, &QPushButton::clicked, this, [this] { btnExecClick(); });
    auto modeChanged = [this] {
        WriteRegInteger(kSection, "PickMode", GridPickModeStored(cbxPick->currentIndex()));
        SetInputMode(ModeFromControls());
        if (FEdit)
            FEdit->UpdateHitBoxSize();
    };
    connect(rgpInputMode[0], &QRadioButton::clicked, this, modeChanged);
    connect(rgpInputMode[1], &QRadioButton::clicked, this, modeChanged);
    connect(cbxPick, &QComboBox::currentIndexChanged, this, modeChanged);
    // The stored settings; modal windows start with picked points and the
    // distance method.
    const bool modal = edit && edit->IsModal();
    const int32_t method = ReadRegInteger(kSection, "ScaleOnly", modal ? 1 : 0);
    rgpMode[method >= 0 && method < 3 ? method : 0]->setChecked(true);
    const int32_t pick = GridPickModeStored(ReadRegInteger(kSection, "PickMode", 0));
    cbxPick->setCurrentIndex(pick >= 0 && pick < 5 ? pick : 0);
    const int32_t stored = ReadRegInteger(kSection, "GridMode", modal ? 1 : 0);
    const TInputMode m = stored >= -1 && stored <= 3 ? TInputMode(stored + 1) : imLine;
    rgpInputMode[m == imLine ? 0 : 1]->setChecked(true);
    for (int g = 0; g < 2; ++g)
        GridInit(g);
    SetInputMode(m == imCirCent ? imPoint : m);
    UpdateInputControls();
    // The user's last choice of virtual intersections and the window's
    // placement, per user under the form's class name.
    LoadControlState(this, cbxVirtual);
    LoadFormPosition(this);
}

TKelAD02Form::~TKelAD02Form() {
    SaveState();
    for (int i = 0; i < 4; ++i)
        Header[i] = nullptr;
}

void TKelAD02Form::SaveState() {
    SaveControlState(this, cbxVirtual);
    SaveFormPosition(this);
}

int32_t TKelAD02Form::Method() const {
    for (int i = 0; i < 3; ++i)
        if (rgpMode[i]->isChecked())
            return i;
    return 0;
}

TInputMode TKelAD02Form::ModeFromControls() const {
    if (rgpInputMode[0]->isChecked())
        return imLine;
    return cbxPick->currentIndex() == 4 ? imUserInput : imPoint;
}

void TKelAD02Form::SetInputMode(TInputMode m) {
    {
        TRegWriteBatch batch;
        WriteRegInteger(kSection, "PickMode", GridPickModeStored(cbxPick->currentIndex()));
        WriteRegInteger(kSection, "GridMode", int32_t(m) - 1);
        WriteRegInteger(kSection, "ScaleOnly", Method());
    }
    if (m == FInputMode)
        return;
    const bool keep =
        (m == imPoint && FInputMode == imUserInput) || (m == imUserInput && FInputMode == imPoint);
    FInputMode = m;
    if (FEdit)
        FEdit->WorkRedraw();
    if (!keep)
        for (int g = 0; g < 2; ++g)
            GridInit(g);
    UpdateInputControls();
}

void TKelAD02Form::UpdateInputControls() {
    const bool line = FInputMode == imLine, user = FInputMode == imUserInput;
    cbxPick->setVisible(!line);
    BitBtn[1]->setVisible(line);
    BitBtn[3]->setVisible(line);
    cbxVirtual->setVisible(line);
    BitBtn[0]->setVisible(!user);
    BitBtn[2]->setVisible(!user);
    BitBtn[0]->setText(line ? QStringLiteral("直線1") : QStringLiteral("座標指定"));
    BitBtn[2]->setText(line ? QStringLiteral("直線1") : QStringLiteral("座標指定"));
    for (int g = 0; g < 2; ++g) {
        edtInterX[g]->setReadOnly(!user);
        edtInterY[g]->setReadOnly(!user);
        if (user) {
            edtInterX[g]->setEnabled(true);
            edtInterY[g]->setEnabled(true);
            edtNewX[g]->setEnabled(true);
            edtNewY[g]->setEnabled(true);
        }
    }
    stBer->setText(line ? QStringLiteral("交点のある２直線を、グリッド毎に選択")
                        : QStringLiteral("グリッド毎に座標指定"));
    const int32_t method = Method();
    edtGridLength->setEnabled(method == 1);
    edtGridLength->setVisible(method == 1);
    edtMag->setEnabled(method == 2);
    edtMag->setVisible(method == 2);
    edtNewX[1]->setVisible(method == 0);
    edtNewY[1]->setVisible(method == 0);
}

void TKelAD02Form::BitBtn1Click(int32_t tag, bool down) {
    // A button of one grid releases those of the other.
    const int other = tag <= 2 ? 2 : 0;
    BitBtn[other]->setChecked(false);
    BitBtn[other + 1]->setChecked(false);
    FSeleBtn = down ? tag - 1 : -1;
    if (OnSelectButtonClick)
        OnSelectButtonClick();
}

void TKelAD02Form::FillSite(int32_t grid, TPointD p) {
    if (!edtNewX[grid]->isEnabled()) {
        edtNewX[grid]->setEnabled(true);
        edtNewY[grid]->setEnabled(true);
        edtNewX[grid]->setText(Six(p.dX));
        edtNewY[grid]->setText(Six(p.dY));
        if (!FSiteFilledOnce && edtNewX[0]->isEnabled() && edtNewX[1]->isEnabled()) {
            FSiteFilledOnce = true;
            edtGridLength->setText(Six(
                std::hypot(Value(edtNewX[1]) - Value(edtNewX[0]), Value(edtNewY[1]) - Value(edtNewY[0]))));
        }
    }
}

void TKelAD02Form::SetGridLine(THeader* h) {
    if (FSeleBtn < 0)
        return;
    const int32_t slot = FSeleBtn;
    BitBtn[slot]->setChecked(false);
    if (Header[slot] == h)
        return;
    THeaderList* sel = FEdit ? FEdit->GetHeaderList() : nullptr;
    if (THeader* old = Header[slot]) {
        bool elsewhere = false;
        for (int i = 0; i < 4; ++i)
            elsewhere |= i != slot && Header[i] == old;
        if (sel && !elsewhere)
            sel->Delete(old, -1);
    }
    Header[slot] = h;
    if (h && sel)
        sel->Add(h, -1);
    InterCalc(slot / 2);
    FSeleBtn = -1;
    if (FEdit)
        FEdit->AllRedraw();
}

void TKelAD02Form::SetGridPoint(double X, double Y) {
    if (FSeleBtn < 0)
        return;
    const int32_t grid = FSeleBtn / 2;
    BitBtn[FSeleBtn]->setChecked(false);
    if (FEdit && FEdit->GetPlotAxisMode() == 1)
        std::swap(X, Y);
    edtInterX[grid]->setText(Six(X));
    edtInterY[grid]->setText(Six(Y));
    edtInterX[grid]->setEnabled(true);
    edtInterY[grid]->setEnabled(true);
    FillSite(grid, {X, Y});
    FSeleBtn = -1;
}

void TKelAD02Form::InterCalc(int32_t grid) {
    TPointD p;
    const bool found = InterFigures(Header[grid * 2], Header[grid * 2 + 1], cbxVirtual->isChecked(), p);
    if (!found) {
        edtInterX[grid]->setText(Six(0));
        edtInterY[grid]->setText(Six(0));
        edtInterX[grid]->setEnabled(false);
        edtInterY[grid]->setEnabled(false);
        edtNewX[grid]->setEnabled(false);
        edtNewY[grid]->setEnabled(false);
        return;
    }
    if (FEdit && FEdit->GetPlotAxisMode() == 1)
        std::swap(p.dX, p.dY);
    edtInterX[grid]->setText(Six(p.dX));
    edtInterY[grid]->setText(Six(p.dY));
    edtInterX[grid]->setEnabled(true);
    edtInterY[grid]->setEnabled(true);
    FillSite(grid, p);
}

void TKelAD02Form::GridInit(int32_t grid) {
    THeaderList* sel = FEdit ? FEdit->GetHeaderList() : nullptr;
    for (int k = 0; k < 2; ++k) {
        THeader*& h = Header[grid * 2 + k];
        if (h && sel)
            sel->Delete(h, -1);
        h = nullptr;
        BitBtn[grid * 2 + k]->setChecked(false);
    }
    for (QLineEdit* e : {edtInterX[grid], edtInterY[grid], edtNewX[grid], edtNewY[grid]}) {
        e->setText(Six(0));
        e->setEnabled(false);
    }
}

bool TKelAD02Form::GetGridPoint(int32_t grid, TPointD& p) {
    p = {};
    switch (FInputMode) {
    case imLine:
        if (!Header[grid * 2] || !Header[grid * 2 + 1]) {
            MessageHook()("グリッド線の登録を行って下さい", false);
            return false;
        }
        if (!edtInterX[grid]->isEnabled() ||
            !InterFigures(Header[grid * 2], Header[grid * 2 + 1], cbxVirtual->isChecked(), p)) {
            MessageHook()("交点がみつかりません", false);
            return false;
        }
        return true;
    case imPoint:
        if (!edtInterX[grid]->isEnabled()) {
            MessageHook()(grid == 0 ? "グリッド1が指定されていません" : "グリッド2が指定されていません",
                          false);
            return false;
        }
        [[fallthrough]];
    case imUserInput:
        p = {Value(edtInterX[grid]), Value(edtInterY[grid])};
        if (FEdit && FEdit->GetPlotAxisMode() == 1)
            std::swap(p.dX, p.dY);
        return true;
    default:
        return false;
    }
}

bool TKelAD02Form::GridPointShown(int32_t grid, TPointD& p) const {
    if (!edtInterX[grid]->isEnabled())
        return false;
    p = {Value(edtInterX[grid]), Value(edtInterY[grid])};
    if (FEdit && FEdit->GetPlotAxisMode() == 1)
        std::swap(p.dX, p.dY);
    return true;
}

TPointD TKelAD02Form::GetNewPoint(int32_t grid) const {
    TPointD p{Value(edtNewX[grid]), Value(edtNewY[grid])};
    if (FEdit && FEdit->GetPlotAxisMode() == 1)
        std::swap(p.dX, p.dY);
    return p;
}

void TKelAD02Form::btnExecClick() {
    const int32_t method = Method();
    TPointD G1, G2;
    if (!GetGridPoint(0, G1))
        return;
    if (method != kGridScale && !GetGridPoint(1, G2))
        return;
    const TPointD N1 = GetNewPoint(0), N2 = GetNewPoint(1);
    TGridAdjust a;
    const std::string refusal =
        GridAdjustment(method, FInputMode, G1, G2, N1, N2, Value(edtGridLength), Value(edtMag), a);
    if (!refusal.empty()) {
        MessageHook()(refusal, false);
        return;
    }
    const TBrelStyle style = FEdit ? FEdit->GetCadStyle() : TBrelStyle();
    const bool notice = HasStyle(style, kStyleDebug) || HasStyle(style, kStyleLuFunctions);
    if (!MessageHook()(GridConfirmText(a, notice), true))
        return;
    if (FInputMode == imLine)
        for (int g = 0; g < 2; ++g)
            GridInit(g);
    if (auto* w = dynamic_cast<TEditWindow*>(FEdit))
        ApplyGridAdjust(*w, G1, a);
    if (FInputMode != imLine)
        for (int g = 0; g < 2; ++g) {
            edtInterX[g]->setText(edtNewX[g]->text());
            edtInterY[g]->setText(edtNewY[g]->text());
        }
    if (FEdit)
        FEdit->WorkRedraw();
}

void TKelAD02Form::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TKelAD02Form::closeEvent(QCloseEvent* e) {
    e->ignore();
    SaveState();
    FSeleBtn = -1;
    if (OnClose)
        OnClose();
}

namespace {

class TToolGrid final : public TBrelTool {
public:
    using TBrelTool::TBrelTool;
    ~TToolGrid() override {
        if (mIF() && mIF()->GetHeaderList()) {
            for (THeader* h : FForm->Header)
                if (h)
                    mIF()->GetHeaderList()->Delete(h, -1);
            mIF()->AllRedraw();
        }
    }
    void Created() override {
        FForm = std::make_unique<TKelAD02Form>(mIF(), ToolMgr(), nullptr);
        FForm->OnSelectButtonClick = [this] {
            FBtnNo = FForm->SeleBtn();
            if (mIF())
                mIF()->ShowGuideMes(0);
        };
        TBrelToolManager* mgr = ToolMgr();
        FForm->OnClose = [mgr] {
            if (mgr)
                mgr->Cancel();
        };
        FForm->show();
    }
    void InitTool() override {
        if (FBtnNo >= 0) {
            FForm->BitBtn[FBtnNo]->setChecked(false);
            FBtnNo = -1;
            return;
        }
        TBrelTool::InitTool();
        SetToolAttr(taToggle);
        TOneAction stop{};
        stop.Act = evStop;
        SetActions({stop});
        for (QPushButton* b : FForm->BitBtn)
            b->setChecked(false);
    }
    bool SetHitInfo(const THitInfo& info, bool& QuerySelect) override {
        QuerySelect = true;
        bool answer = false;
        if (FBtnNo >= 0 && mIF()) {
            if (FForm->InputMode() == imLine) {
                THitTestEx req;
                req.nn = 2;
                req.nType[0] = int32_t(BREL_LINE);
                req.nType[1] = int32_t(BREL_POLYLINE);
                if (mIF()->HitTest(info.HitXYD.dX, info.HitXYD.dY, req) && req.lpHeader) {
                    FForm->SetGridLine(req.lpHeader);
                    // Line 1 of a grid leads on to its line 2.
                    if (FBtnNo == 0 || FBtnNo == 2) {
                        const int next = FBtnNo + 1;
                        FForm->BitBtn[next]->setChecked(true);
                        FForm->BitBtn1Click(next + 1, true);
                    } else {
                        FBtnNo = -1;
                    }
                    answer = true;
                }
            } else if (FForm->InputMode() == imPoint) {
                FForm->SetGridPoint(info.HitXYD.dX, info.HitXYD.dY);
                FBtnNo = -1;
                answer = true;
            }
        }
        bool qs = false;
        TBrelTool::SetHitInfo(info, qs);
        return answer;
    }
    bool CanCancel() override { return FBtnNo < 0 && TBrelTool::CanCancel(); }
    std::string GetGuideMessage(uint32_t) override {
        if (FBtnNo < 0)
            return "グリッド登録";
        if (FForm->InputMode() == imLine)
            return "グリッド登録(任意直線を指示)";
        if (FForm->InputMode() == imPoint)
            return "グリッド登録(任意座標を指示)";
        return {};
    }
    std::string GetHintMessage() override {
        const TInputMode m = FForm->InputMode();
        if (FBtnNo < 0)
            return m == imLine    ? "直線ボタンでグリッドを指示"
                   : m == imPoint ? "座標ボタンでグリッドを指示"
                                  : "";
        return m == imLine ? "グリッドとする直線を選択" : m == imPoint ? "グリッドとする座標位置を指示" : "";
    }
    bool HitMode() override {
        const int p = FForm->cbxPick->currentIndex();
        return FForm->InputMode() == imPoint && p >= 1 && p <= 3;
    }
    bool SnapFree() override { return false; }
    bool CursorSnaps() override { return FBtnNo >= 0 && FForm->InputMode() == imPoint; }
    TSnapRec QuerySnapMode() override {
        TSnapRec s = EmptySnapRec();
        const int p = FForm->cbxPick->currentIndex();
        if (CursorSnaps() && p >= 1 && p <= 3) {
            s.bSnap = s.bSnapOnly = true;
            (p == 1 ? s.bTanten : p == 2 ? s.bKouten : s.bEnshin) = true;
        }
        return s;
    }
    int32_t ContextID() override {
        return ToolMgr() && ToolMgr()->IsLuMode() ? 15000 : ConvertHelpContext(7000);
    }
    void* SubForm() override { return FForm.get(); }
    void DrawShape(gdi::TGdiDevice* c, const THitXYD& xyd, bool backup) override {
        if (backup || !c || !mIF())
            return;
        const gdi::TColorRef colours[2] = {0x00FF00, 0x0000FF};
        for (int g = 0; g < 2; ++g) {
            auto pen = gdi::TGdiPen::Create(gdi::PS_SOLID, FForm->InputMode() == imLine ? 2 : 1, colours[g]);
            c->SelectObject(pen.get());
            if (FForm->InputMode() == imLine) {
                for (int k = 0; k < 2; ++k)
                    if (THeader* h = FForm->Header[g * 2 + k]; h && h->nType == BREL_LINE && h->lpData) {
                        const auto* l = static_cast<const TLine*>(h->lpData);
                        int32_t x1, y1, x2, y2;
                        ConvAxisPixel(l->dX1, l->dY1, x1, y1);
                        ConvAxisPixel(l->dX2, l->dY2, x2, y2);
                        const gdi::TGdiPoint pts[] = {{x1 - xyd.iOrgX, y1 - xyd.iOrgY},
                                                      {x2 - xyd.iOrgX, y2 - xyd.iOrgY}};
                        c->Polyline(pts, 2);
                    }
            } else if (TPointD p; FForm->GridPointShown(g, p)) {
                int32_t x, y;
                ConvAxisPixel(p.dX, p.dY, x, y);
                x -= xyd.iOrgX, y -= xyd.iOrgY;
                const gdi::TGdiPoint sq[] = {
                    {x - 5, y - 5}, {x + 5, y - 5}, {x + 5, y + 5}, {x - 5, y + 5}, {x - 5, y - 5}};
                const gdi::TGdiPoint h[] = {{x - 5, y}, {x + 5, y}}, v[] = {{x, y - 5}, {x, y + 5}};
                c->Polyline(sq, 5);
                c->Polyline(h, 2);
                c->Polyline(v, 2);
            }
        }
    }
    TKelAD02Form* Form() const noexcept { return FForm.get(); }

private:
    std::unique_ptr<TKelAD02Form> FForm;
    int32_t FBtnNo = -1;
};

} // namespace

void RegisterGridTool() {
    static const bool once = [] {
        RegisterToolClass(kToolGrid, &MakeToolOf<TToolGrid>);
        return true;
    }();
    (void)once;
}

} // namespace kel
