#include "engine/editwin/ui/MesForm.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kel {

TMesForm::TMesForm(QWidget* parent) : QDialog(parent) {
    setObjectName("MesForm");
    setWindowTitle(QStringLiteral("連続印刷の進行状況"));
    setWindowModality(Qt::ApplicationModal);
    auto* root = new QVBoxLayout(this);
    Panel1 = new QLabel(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setMinimumSize(260, 40);
    root->addWidget(Panel1);
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnCancel->setObjectName("btnCancel");
    root->addWidget(btnCancel, 0, Qt::AlignHCenter);
    connect(btnCancel, &QPushButton::clicked, this, [this] { FCancelled = true; });
}

QString TMesForm::Mes() const {
    return Panel1->text();
}

void TMesForm::SetMes(const QString& text) {
    Panel1->setText(text);
    if (isVisible())
        repaint();
}

void TMesForm::reject() {
    // Escape cancels the printing; the window stays until the loop ends.
    FCancelled = true;
}

void TMesForm::closeEvent(QCloseEvent* e) {
    FCancelled = true;
    e->ignore();
}

} // namespace kel
