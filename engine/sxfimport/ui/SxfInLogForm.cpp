#include "engine/sxfimport/ui/SxfInLogForm.h"

#include "core/base/AppPaths.h"
#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/QtMessageDialogs.h"
#include "engine/controls/ui/QtTextMetric.h"
#include "engine/dxfimport/ConvertKinds.h"
#include "engine/editwin/EditExchange.h"
#include "engine/sxfimport/SxfIn.h"
#include "engine/sxfimport/ui/SxfColorForm.h"
#include "platform/sys/CBoundary.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace kel {

namespace {

QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

TSXFINLOGForm::TSXFINLOGForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QString::fromUtf8("SXF→DOV 変換ログ"));
    setSizeGripEnabled(true);
    auto* v = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    v->addWidget(Label1);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    v->addWidget(Memo1, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    btnClose = new QPushButton(QString::fromUtf8("閉じる(&C)"), this);
    btnClose->setAutoDefault(false);
    row->addWidget(btnClose);
    v->addLayout(row);
    resize(480, 320);
    connect(btnClose, &QPushButton::clicked, this, [this] { FProgressTerminated = true; });

    // The size at creation is the smallest the user can drag it to.
    FMinWidth = width();
    FMinHeight = height();
    setMinimumSize(FMinWidth, FMinHeight);
    btnClose->setEnabled(false);
    Memo1->clear();
    SetReadSection(std::string());
}

TSXFINLOGForm::~TSXFINLOGForm() = default;

int64_t TSXFINLOGForm::Now() const {
    if (Clock)
        return Clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TSXFINLOGForm::ProgressStart(const std::string& title) {
    setWindowTitle(Q("SXF→DOV 変換ログ - " + title));
    FProgressTerminated = false;
    QWidget* ref = parentWidget() ? parentWidget()->window() : OwnerWidget(GetMessageOwnerWnd());
    if (ref)
        dwaCenterWindow(ref, this, false);
    // While modal, input to every other window of the program is blocked
    // until the window closes.
    setWindowModality(FModal ? Qt::ApplicationModal : Qt::NonModal);
}

void TSXFINLOGForm::SetReadSection(const std::string& text) {
    FSection = text;
    FCounter = Now();
    SetProgressPos(0);
}

void TSXFINLOGForm::SetProgressPos(int64_t) {
    if (FSection.empty())
        Label1->clear();
    else {
        const int64_t k = (std::llabs(Now() - FCounter) / 200) % 4;
        Label1->setText(Q(FSection + std::string(size_t(k), '.')));
    }
    Label1->repaint();
    QApplication::processEvents();
}

void TSXFINLOGForm::ProgressEnd(const std::string& message, const std::vector<std::string>* log) {
    SetReadSection(message);
    WaitClose(log);
}

void TSXFINLOGForm::ErrorEnd(const std::string&, std::vector<std::string>* log) {
    WaitClose(log);
}

void TSXFINLOGForm::Show() {
    QDialog::show();
}

void TSXFINLOGForm::Hide() {
    QDialog::hide();
}

void TSXFINLOGForm::WaitClose(const std::vector<std::string>* log) {
    if (log && !log->empty()) {
        QStringList l;
        for (const std::string& s : *log)
            l << Q(s);
        Memo1->setPlainText(l.join('\n'));
    }
    btnClose->setEnabled(true);
    if (!isVisible())
        QDialog::show();
    FWaiting = true;
    while (!FProgressTerminated) {
        if (OnWait)
            OnWait();
        if (FProgressTerminated)
            break;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
    }
    FWaiting = false;
    setWindowModality(Qt::NonModal);
    if (parentWidget()) {
        parentWidget()->window()->raise();
        parentWidget()->window()->activateWindow();
    }
    FClosing = true;
    close();
}

void TSXFINLOGForm::closeEvent(QCloseEvent* e) {
    // While the import runs the window stays: it is closed once the log is
    // shown.
    if (!FWaiting && !FClosing) {
        e->ignore();
        return;
    }
    FProgressTerminated = true;
    e->accept();
}

void TSXFINLOGForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (FWaiting)
            FProgressTerminated = true;
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------------------
// The tables.

void InstallSxfImportUi() {
    SetSxfFontSource([] { return InstalledFontFamilies(); });
    // The edit window reads SXF without the log window; the conversion
    // dialog asks for the import's log window, owned by the dialog.
    RegisterSxfImportFormat();
    TExchangeFormat offer;
    offer.Name = "SXF";
    offer.Options = foConversionDialog;
    RegisterExchangeFormat(std::move(offer));
    SetFormatReader("SXF", [](const TFormatReadArgs& a) {
        return ImportSxf(a, a.LogWindow ? brelCreateProgressSXF(a.Owner) : a.Progress);
    });
    TEditExchangeServices& ex = EditExchangeServices();
    if (!ex.SxfColorDialog)
        ex.SxfColorDialog = [](int32_t& colour, bool showByLayer, uintptr_t ownerWindow,
                               int32_t helpContext) {
            return ShowSxfColorDialogEx(nullptr, colour, showByLayer, quintptr(ownerWindow), helpContext);
        };
}

} // namespace kel

kel::IBrelProgress* brelCreateProgressSXF(void* owner) {
    return kel::CBoundary(static_cast<kel::IBrelProgress*>(nullptr), [&]() -> kel::IBrelProgress* {
        auto* f = new kel::TSXFINLOGForm(static_cast<QWidget*>(owner));
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->SetModal(true);
        return f;
    });
}
