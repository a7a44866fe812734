#include "engine/controls/ui/QtMessageDialogs.h"

#include "engine/controls/WndGeometry.h"
#include "engine/controls/ui/MessagePump.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace kel {

namespace {
TWndRect ToRect(const QRect& r) {
    return TWndRect::FromSize(r.x(), r.y(), r.width(), r.height());
}

QString DefaultCaption(TMsgDlgType t) {
    switch (t) {
    case mtWarning:
        return QStringLiteral("警告");
    case mtError:
        return QStringLiteral("エラー");
    case mtInformation:
        return QStringLiteral("情報");
    case mtConfirmation:
        return QStringLiteral("確認");
    case mtCustom:
        break;
    }
    return QApplication::applicationDisplayName();
}

const char* ButtonCaption(TMsgDlgBtn b) {
    switch (b) {
    case mbYes:
        return "はい(&Y)";
    case mbNo:
        return "いいえ(&N)";
    case mbOK:
        return "OK";
    case mbCancel:
        return "キャンセル";
    case mbAbort:
        return "中止(&A)";
    case mbRetry:
        return "再試行(&R)";
    case mbIgnore:
        return "無視(&I)";
    case mbAll:
        return "すべて(&A)";
    case mbNoToAll:
        return "すべていいえ(&O)";
    case mbYesToAll:
        return "すべてはい(&A)";
    case mbHelp:
        return "ヘルプ(&H)";
    case mbClose:
        return "閉じる(&C)";
    }
    return "";
}

QScreen* ScreenOf(QWidget* w) {
    QScreen* s = w ? w->screen() : nullptr;
    return s ? s : QGuiApplication::primaryScreen();
}
} // namespace

TMessageForm::TMessageForm(const TMessageRequest& r, QWidget* Owner) : QDialog(Owner) {
    setModal(true);
    setWindowTitle(r.Caption.empty() ? DefaultCaption(r.DlgType) : QString::fromStdString(r.Caption));
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    switch (r.DlgType) {
    case mtWarning:
        icon = QStyle::SP_MessageBoxWarning;
        break;
    case mtError:
        icon = QStyle::SP_MessageBoxCritical;
        break;
    case mtInformation:
        icon = QStyle::SP_MessageBoxInformation;
        break;
    case mtConfirmation:
        icon = QStyle::SP_MessageBoxQuestion;
        break;
    case mtCustom:
        break;
    }
    if (icon != QStyle::SP_CustomBase) {
        auto* img = new QLabel(this);
        img->setObjectName("Image");
        img->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
        row->addWidget(img, 0, Qt::AlignTop);
    }
    FText = new QLabel(
        QString::fromStdString(r.Msg).replace("\r\n", "\n").replace(QLatin1Char('\r'), QLatin1Char('\n')),
        this);
    FText->setObjectName("Message");
    row->addWidget(FText, 1);
    top->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    TMsgDlgButtons set = r.Buttons.Empty() ? TMsgDlgButtons{mbOK} : r.Buttons;
    for (int i = mbYes; i <= mbClose; ++i) {
        auto b = static_cast<TMsgDlgBtn>(i);
        if (!set.Contains(b))
            continue;
        auto* btn = new QPushButton(QString::fromUtf8(ButtonCaption(b)), this);
        btn->setAutoDefault(false);
        int result = ModalResultOf(b);
        if (b == mbHelp) {
            std::string file = r.HelpFile;
            int ctx = r.HelpCtx;
            connect(btn, &QPushButton::clicked, this,
                    [file, ctx] { HelpFileCommand(file, HELP_CONTEXT, ctx); });
        } else {
            connect(btn, &QPushButton::clicked, this, [this, result] { done(result); });
        }
        buttons->addWidget(btn);
        FButtons[b] = btn;
    }
    top->addLayout(buttons);
    if (r.DefaultButton >= 0 && FButtons.count(static_cast<TMsgDlgBtn>(r.DefaultButton))) {
        FButtons[static_cast<TMsgDlgBtn>(r.DefaultButton)]->setDefault(true);
    } else {
        FButtons.begin()->second->setDefault(true);
    }
    if (!r.NoCancelButton) {
        for (TMsgDlgBtn b : {mbCancel, mbNo, mbOK})
            if (FButtons.count(b)) {
                FCancel = FButtons[b];
                break;
            }
    }
}

QPushButton* TMessageForm::Button(TMsgDlgBtn b) const {
    auto it = FButtons.find(b);
    return it == FButtons.end() ? nullptr : it->second;
}

QString TMessageForm::Message() const {
    return FText->text();
}

void TMessageForm::reject() {
    if (FCancel)
        FCancel->click();
}

QWidget* OwnerWidget(TMessageOwner Owner) {
    if (!Owner)
        return nullptr;
    // Only a living widget counts: the pointer is looked up, never followed.
    for (QWidget* w : QApplication::allWidgets())
        if (static_cast<const void*>(w) == Owner)
            return w;
    return nullptr;
}

void dwaCenterWindow(QWidget* Ref, QWidget* Window, bool OverMonitor) {
    if (!Ref || !Window)
        return;
    QRect monitor = ScreenOf(Ref)->geometry();
    QRect ref = OverMonitor ? monitor : Ref->frameGeometry();
    QSize size = Window->frameGeometry().size();
    TWndPoint p = CenterOver(ToRect(ref), size.width(), size.height(), ToRect(monitor));
    Window->move(p.X, p.Y);
}

void dwaCenterOnOwner(QWidget* Form, bool OverMonitor) {
    if (Form && Form->parentWidget())
        dwaCenterWindow(Form->parentWidget()->window(), Form, OverMonitor);
}

void dwaMoveToMonitorOf(QWidget* Ref, QWidget* Window, bool OverMonitor) {
    if (!Ref || !Window)
        return;
    if (ScreenOf(Ref) != ScreenOf(Window))
        dwaCenterWindow(Ref, Window, OverMonitor);
}

void dwaMoveToOwnerMonitor(QWidget* Form, bool OverMonitor) {
    if (Form && Form->parentWidget())
        dwaMoveToMonitorOf(Form->parentWidget()->window(), Form, OverMonitor);
}

TMessageOwner TQtMessageDialogs::MessageOwner() {
    if (QWidget* w = QApplication::activeWindow())
        return w;
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return w;
    return nullptr;
}

TMessageForm* TQtMessageDialogs::CreateForm(const TMessageRequest& r) {
    QWidget* owner = OwnerWidget(r.Owner);
    if (owner)
        owner = owner->window();
    TMessageRequest req = r;
    if (req.UseWindowCaption && owner && !owner->windowTitle().isEmpty())
        req.Caption = owner->windowTitle().left(255).toStdString();
    auto* form = new TMessageForm(req, owner);
    form->adjustSize();
    if (!owner)
        return form; // the dialog's own default position
    if (r.Placement == TMessagePlacement::OwnerMonitor) {
        dwaCenterWindow(owner, form, true);
    } else if (r.Placement == TMessagePlacement::OwnerWorkArea) {
        TWndRect visible =
            IntersectRect(ToRect(owner->frameGeometry()), ToRect(ScreenOf(owner)->availableGeometry()));
        if (!visible.IsEmpty()) {
            TWndPoint p = CenterOnCentre(visible, form->width(), form->height());
            form->move(p.X, p.Y);
        }
    }
    return form;
}

int TQtMessageDialogs::ShowMessage(const TMessageRequest& Request) {
    TMessageForm* form = CreateForm(Request);
    QWidget* owner = form->parentWidget();
    int result = form->exec();
    delete form;
    if (owner)
        owner->repaint();
    return result;
}

void TQtMessageDialogs::ProcessPaint() {
    dwaProcessPaintMessages();
}

bool TDesktopHelpOpener::OpenUrl(const std::string& Url) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(Url), QUrl::StrictMode));
}

void InstallQtMessageDialogs() {
    static TQtMessageDialogs dialogs;
    static TDesktopHelpOpener opener;
    SetMessageDialogs(&dialogs);
    SetHelpOpener(&opener);
}

} // namespace kel
