#include "engine/tools/ui/ConnProgressForm.h"

#include "engine/tools/ui/LuToolForm.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace kel {

TLuConnProgressForm::TLuConnProgressForm(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("LuConnProgressForm"));
    setWindowTitle(QStringLiteral("図形の自動接続の進行状態"));
    pnlMsg = new QWidget(this);
    pnlMsg->setObjectName(QStringLiteral("pnlMsg"));
    auto* pl = new QVBoxLayout(pnlMsg);
    Label1 = new QLabel(pnlMsg);
    Label1->setObjectName(QStringLiteral("Label1"));
    ProgressBar1 = new QProgressBar(pnlMsg);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    pl->addWidget(Label1);
    pl->addWidget(ProgressBar1);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(pnlMsg);
    Label1->setMinimumWidth(Label1->fontMetrics().horizontalAdvance(
        QStringLiteral("STEP 1/2 : 端点検索処理 1,000,000/1,000,000")));
    adjustSize();
    setMinimumSize(size());
}

void TLuConnProgressForm::ShowCentred() {
    if (QWidget* o = parentWidget())
        move(o->mapToGlobal(o->rect().center()) - rect().center());
    show();
}

namespace {

class TConnProgressLink : public IConnProgressForm {
public:
    explicit TConnProgressLink(TLuConnProgressForm* f) : F(f) {}
    ~TConnProgressLink() override { delete F.data(); }
    void Show() override {
        if (F)
            F->ShowCentred();
    }
    void Hide() override {
        if (F)
            F->hide();
    }
    void SetBar(int32_t position, int32_t maximum) override {
        if (!F)
            return;
        F->ProgressBar1->setMaximum(std::max(maximum, 0));
        F->ProgressBar1->setValue(std::clamp(position, 0, std::max(maximum, 0)));
    }
    void SetLabel(const std::string& text) override {
        if (F)
            F->Label1->setText(QString::fromStdString(text));
    }
    void Repaint(bool whole) override {
        if (!F)
            return;
        // The run holds the event loop: paint at once.
        if (whole)
            F->repaint();
        else
            F->Label1->repaint();
    }

private:
    QPointer<TLuConnProgressForm> F;
};

} // namespace

std::unique_ptr<IConnProgressForm> LinkConnProgressForm(TLuConnProgressForm* form) {
    return std::make_unique<TConnProgressLink>(form);
}

void RegisterConnProgressForm() {
    auto& make = ConnProgressFormFactory();
    if (!make)
        make = [](void* owner) -> std::unique_ptr<IConnProgressForm> {
            QWidget* w = ToolOwnerWidget(owner);
            if (!w)
                return nullptr;
            return LinkConnProgressForm(new TLuConnProgressForm(w));
        };
}

} // namespace kel
