#include "engine/controls/ui/ProgressForm.h"

#include "engine/controls/FormUtils.h"
#include "engine/controls/ui/MessagePump.h"
#include "engine/controls/ui/QtMessageDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace kel {

namespace {
TProgressForm* gProgressForm = nullptr;
TMsClock gClock = SteadyTickCount;

QFont Gothic(const char* face, int px, bool bold) {
    QFont f(QString::fromUtf8(face));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}
} // namespace

namespace {
bool OwnsWindow(const QWidget* owner, const QWidget* w) {
    for (const QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (p == owner)
            return true;
    return false;
}
} // namespace

void TWindowDisabler::Disable(QWidget* Except) {
    Enable();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The owner chain of the progress window is blocked by its modality
        // instead: disabling it would disable the progress window too.
        if (w == Except || !w->isVisible() || !w->isEnabled() || OwnsWindow(w, Except))
            continue;
        w->setEnabled(false);
        FWindows.emplace_back(w);
    }
}

void TWindowDisabler::Enable() {
    for (auto& w : FWindows)
        if (w)
            w->setEnabled(true);
    FWindows.clear();
}

TProgressForm::TProgressForm(QWidget* ParentWnd, TMsClock Clock)
    : QDialog(ParentWnd), FParentWnd(ParentWnd), FModel(std::move(Clock)) {
    setWindowTitle(QStringLiteral("変換処理の経過"));
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (!ParentWnd)
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(444, 87);
    Panel1 = new QFrame(this);
    Panel1->setGeometry(0, 0, 444, 87);
    Label3 = new QLabel(QStringLiteral("0%                             50%                            100%"),
                        this);
    Label3->setGeometry(24, 29, 401, 14);
    Label3->setFont(Gothic("ＭＳ ゴシック", 12, false));
    lblTitle = new QLabel(QStringLiteral("変換処理実行中..."), this);
    lblTitle->setGeometry(12, 8, 420, 18);
    lblTitle->setFont(Gothic("ＭＳ Ｐゴシック", 16, true));
    Bevel1 = new QFrame(this);
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setGeometry(12, 24, 417, 50);
    Bar1 = new QProgressBar(this);
    Bar1->setGeometry(28, 44, 385, 17);
    Bar1->setRange(0, 100);
    Bar1->setTextVisible(false);
    BtnCancel = new QPushButton(QStringLiteral("中断"), this);
    BtnCancel->setGeometry(184, 80, 75, 25);
    BtnCancel->hide();
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
}

void TProgressForm::BtnCancelClick() {
    FCancelTag = 1;
}

bool TProgressForm::IsCancel() {
    return !BtnCancel->isHidden() && FCancelTag == 1;
}

void TProgressForm::SetTitle(const QString& S) {
    FModel.SetCaption(S.toStdString());
    lblTitle->setText(S);
    repaint();
}

void TProgressForm::SetPosition(int64_t Value) {
    if (!FModel.SetPosition(Value))
        return;
    Bar1->setValue(FModel.Percent());
    QString title = QString::fromStdString(FModel.Title());
    if (lblTitle->text() != title)
        lblTitle->setText(title);
    repaint();
}

void TProgressForm::Start() {
    Bar1->setValue(0);
    FWindowList.Disable(this);
    show();
}

void TProgressForm::ShowCancel() {
    BtnCancel->show();
    FCancelTag = 0;
    int dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    setFixedSize(width(), BtnCancel->geometry().bottom() + 1 + ScaleForDpi(4, dpi, 96));
}

void TProgressForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    QWidget* owner = FParentWnd ? FParentWnd.data() : QApplication::activeWindow();
    if (owner && owner != this) {
        QRect o = owner->frameGeometry();
        move(o.left() + (o.width() - frameGeometry().width()) / 2,
             o.top() + (o.height() - frameGeometry().height()) / 2);
    }
}

void TProgressForm::closeEvent(QCloseEvent* e) {
    // The operation stops by itself once it sees the request.
    if (!BtnCancel->isHidden())
        FCancelTag = 1;
    e->ignore();
}

void TProgressForm::reject() {
    if (!BtnCancel->isHidden())
        FCancelTag = 1;
}

void SetProgressClock(TMsClock Clock) {
    gClock = Clock ? std::move(Clock) : TMsClock(SteadyTickCount);
}

TProgressForm* ProgressForm() {
    return gProgressForm;
}

void ProgressCreate(QWidget* AWindowHandle) {
    if (gProgressForm)
        return;
    gProgressForm = new TProgressForm(AWindowHandle, gClock);
}

void ProgressStart() {
    if (gProgressForm)
        gProgressForm->Start();
}

void ProgressSetMax(int64_t Value) {
    if (gProgressForm) {
        gProgressForm->Bar1->setRange(0, 100);
        gProgressForm->SetMax(Value);
    }
}

void ProgressSetTitle(const std::string& S) {
    if (gProgressForm)
        gProgressForm->SetTitle(QString::fromStdString(S));
}

void ProgressSetPos(int64_t Value) {
    if (gProgressForm)
        gProgressForm->SetPosition(Value);
}

void ProgressShowCancel() {
    if (gProgressForm)
        gProgressForm->ShowCancel();
}

bool ProgressIsCancel() {
    return gProgressForm && gProgressForm->IsCancel();
}

void ProgressFree() {
    if (!gProgressForm)
        return;
    TProgressForm* f = gProgressForm;
    gProgressForm = nullptr;
    f->Finish();
    delete f;
}

TProgress2Form::TProgress2Form(QWidget* Owner) : QDialog(Owner) {
    setWindowTitle(QStringLiteral("進行状況"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(444, 125);
    auto* bevel1 = new QFrame(this);
    bevel1->setFrameShape(QFrame::Panel);
    bevel1->setFrameShadow(QFrame::Raised);
    bevel1->setGeometry(0, 0, 444, 125);
    auto* bevel2 = new QFrame(this);
    bevel2->setFrameShape(QFrame::Box);
    bevel2->setGeometry(24, 64, 389, 49);
    lblBarAll = new QLabel(QStringLiteral("全体の進行状況..."), this);
    lblBarAll->setGeometry(12, 12, 420, 18);
    lblBarAll->setFont(Gothic("ＭＳ Ｐゴシック", 16, true));
    lblBar = new QLabel(QStringLiteral("現在の処理の進行状況..."), this);
    lblBar->setGeometry(32, 68, 370, 15);
    lblBar->setFont(Gothic("ＭＳ Ｐゴシック", 13, true));
    BarAll = new QProgressBar(this);
    BarAll->setGeometry(12, 32, 417, 17);
    Bar = new QProgressBar(this);
    Bar->setGeometry(36, 84, 361, 17);
    for (QProgressBar* b : {BarAll, Bar}) {
        b->setRange(0, 100);
        b->setTextVisible(false);
    }
}

void TProgress2Form::Apply(int changed) {
    if (changed & 1)
        Bar->setValue(FModel.StepPercent());
    if (changed & 2)
        BarAll->setValue(FModel.AllPercent());
}

void TProgress2Form::InitProgress(const std::vector<int64_t>& MaxAry) {
    FModel.InitProgress(MaxAry);
    Apply(3);
}

void TProgress2Form::InitProgress(const std::vector<int32_t>& MaxAry) {
    InitProgress(std::vector<int64_t>(MaxAry.begin(), MaxAry.end()));
}

int64_t TProgress2Form::Position() const {
    return Bar->value();
}

void TProgress2Form::SetPosition(int64_t Value) {
    Apply(FModel.SetPosition(Value));
    dwaProcessMessages_Progress();
}

void TProgress2Form::NextStep() {
    Apply(FModel.NextStep());
    dwaProcessMessages_Progress();
}

void TProgress2Form::ShowProgress() {
    if (isVisible())
        return;
    show();
    dwaMoveToOwnerMonitor(this, true);
    FBkPointer.Disable(this);
}

void TProgress2Form::HideProgress() {
    if (!isVisible())
        return;
    FBkPointer.Enable();
    hide();
}

void TProgress2Form::closeEvent(QCloseEvent* e) {
    e->ignore();
}

QString TProgress2Form::BarAllCaption() const {
    return lblBarAll->text();
}

void TProgress2Form::SetBarAllCaption(const QString& s) {
    lblBarAll->setText(s);
    repaint();
}

QString TProgress2Form::BarCaption() const {
    return lblBar->text();
}

void TProgress2Form::SetBarCaption(const QString& s) {
    lblBar->setText(s);
    repaint();
}

void TProgress2Form::SetWindowCaption(const QString& s) {
    setWindowTitle(s);
    repaint();
}

} // namespace kel
