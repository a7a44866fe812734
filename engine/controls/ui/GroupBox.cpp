#include "engine/controls/ui/GroupBox.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace kel {

TKelGroupBox::TKelGroupBox(QWidget* Parent) : QWidget(Parent) {
    resize(185, 105);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

int TKelGroupBox::CaptionWidth() const {
    return FCaption.isEmpty() ? 0 : fontMetrics().horizontalAdvance(FCaption);
}

void TKelGroupBox::SetCaptionPos(TCaptionPos v) {
    FCaptionPos = v;
    update();
}

void TKelGroupBox::SetShowBevel(bool v) {
    FShowBevel = v;
    update();
}

void TKelGroupBox::SetCaption(const QString& s) {
    FCaption = s;
    update();
}

QRect TKelGroupBox::ClientRect() const {
    TWndRect r = GroupBoxClientRect(width(), height(), FCaptionPos, CaptionWidth(),
                                    fontMetrics().boundingRect(QLatin1Char('0')).height(), true);
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

void TKelGroupBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QFontMetrics fm = fontMetrics();
    int cw = CaptionWidth();
    int th = fm.height();
    QRect frame = FCaptionPos == cpLeft ? QRect(cw + 4, 0, width() - cw - 4, height())
                                        : QRect(0, th / 2 - 1, width(), height() - (th / 2 - 1));
    if (FShowBevel) {
        p.setPen(palette().color(QPalette::Light));
        p.drawRect(frame.adjusted(1, 1, -1, -1));
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(frame.adjusted(0, 0, -2, -2));
    }
    if (FCaption.isEmpty())
        return;
    QRect cap = FCaptionPos == cpLeft
                    ? QRect(2, (height() - th) / 2, cw, th)
                    : (layoutDirection() == Qt::RightToLeft ? QRect(width() - 8 - cw, 0, cw, th)
                                                            : QRect(8, 0, cw, th));
    p.fillRect(cap, palette().color(QPalette::Window));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(cap, Qt::AlignLeft | Qt::AlignVCenter, FCaption);
}

void TKelGroupBox::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    focusNextChild(); // the box never keeps the focus
}

TKelGroupButton::TKelGroupButton(TKelRadioGroup* Group) : QRadioButton(Group), FGroup(Group) {
    setAutoExclusive(false);
    hide();
}

void TKelGroupButton::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Backspace) && !FGroup->CanModifySelection()) {
        e->accept();
        return;
    }
    QRadioButton::keyPressEvent(e);
}

void TKelGroupButton::mousePressEvent(QMouseEvent* e) {
    if (!FGroup->CanModifySelection()) {
        e->accept();
        return;
    }
    QRadioButton::mousePressEvent(e);
}

void TKelGroupButton::mouseReleaseEvent(QMouseEvent* e) {
    if (!FGroup->CanModifySelection()) {
        e->accept();
        return;
    }
    QRadioButton::mouseReleaseEvent(e);
}

TKelRadioGroup::TKelRadioGroup(QWidget* Parent) : TKelGroupBox(Parent) {}

TKelRadioGroup::~TKelRadioGroup() = default;

void TKelRadioGroup::SetItems(const QStringList& Items) {
    FItems = Items;
    if (FItemIndex >= FItems.size())
        FItemIndex = static_cast<int>(FItems.size()) - 1;
    UpdateButtons();
}

void TKelRadioGroup::UpdateButtons() {
    while (static_cast<int>(FButtons.size()) < FItems.size()) {
        auto* b = new TKelGroupButton(this);
        b->setEnabled(isEnabled());
        connect(b, &QRadioButton::clicked, this, [this, b] { ButtonClicked(b); });
        FButtons.push_back(b);
    }
    while (static_cast<int>(FButtons.size()) > FItems.size()) {
        delete FButtons.back();
        FButtons.pop_back();
    }
    FUpdating = true;
    for (std::size_t i = 0; i < FButtons.size(); ++i) {
        FButtons[i]->setText(FItems[static_cast<int>(i)]);
        FButtons[i]->setChecked(static_cast<int>(i) == FItemIndex);
    }
    FUpdating = false;
    ArrangeButtons();
    update();
}

void TKelRadioGroup::SetItemIndex(int v) {
    v = ClampItemIndex(v, ButtonCount());
    if (v == FItemIndex)
        return;
    QWidget* focused = QApplication::focusWidget();
    bool buttonFocused = false;
    for (auto* b : FButtons)
        buttonFocused |= b == focused;
    FUpdating = true;
    if (FItemIndex >= 0)
        FButtons[FItemIndex]->setChecked(false);
    FItemIndex = v;
    if (v >= 0) {
        FButtons[v]->setChecked(true);
        if (buttonFocused)
            FButtons[v]->setFocus();
    }
    FUpdating = false;
}

void TKelRadioGroup::ButtonClicked(TKelGroupButton* b) {
    if (FUpdating)
        return;
    int index = -1;
    for (std::size_t i = 0; i < FButtons.size(); ++i)
        if (FButtons[i] == b)
            index = static_cast<int>(i);
    FItemIndex = -1; // the clicked button is checked already; re-check the others
    FUpdating = true;
    for (std::size_t i = 0; i < FButtons.size(); ++i)
        FButtons[i]->setChecked(static_cast<int>(i) == index);
    FUpdating = false;
    FItemIndex = index;
    if (OnClick)
        OnClick(this);
}

void TKelRadioGroup::AskRoomForItems() {
    int button = 0, rowHeight = 22;
    for (const TKelGroupButton* b : FButtons) {
        button = std::max(button, b->sizeHint().width());
        rowHeight = std::max(rowHeight, b->sizeHint().height());
    }
    const int caption = fontMetrics().horizontalAdvance(Caption()) + 24;
    const int rows = (ButtonCount() + FColumns - 1) / FColumns;
    setMinimumWidth(std::max(caption, 16 + FColumns * (button + 8)));
    setMinimumHeight(26 + rowHeight * rows);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

void TKelRadioGroup::SetColumns(int v) {
    v = ClampColumns(v);
    if (v == FColumns)
        return;
    FColumns = v;
    ArrangeButtons();
    update();
}

void TKelRadioGroup::SetAutoButtonWidth(bool v) {
    FAutoButtonWidth = v;
    ArrangeButtons();
}

void TKelRadioGroup::SetCaptionPos(TCaptionPos v) {
    TKelGroupBox::SetCaptionPos(v);
    ArrangeButtons();
}

void TKelRadioGroup::SetShowBevel(bool v) {
    TKelGroupBox::SetShowBevel(v);
    ArrangeButtons();
}

TKelGroupButton* TKelRadioGroup::GetButtons(int Index) const {
    return Index >= 0 && Index < ButtonCount() ? FButtons[Index] : nullptr;
}

bool TKelRadioGroup::GetButtonEnabled(int Index) const {
    auto* b = GetButtons(Index);
    return b && b->isEnabled();
}

void TKelRadioGroup::SetButtonEnabled(int Index, bool Enabled) {
    if (auto* b = GetButtons(Index))
        b->setEnabled(Enabled);
}

void TKelRadioGroup::ArrangeButtons() {
    if (FButtons.empty())
        return;
    TRadioLayoutParams p;
    p.Width = width();
    p.Height = height();
    p.Columns = FColumns;
    p.CaptionPos = CaptionPos();
    QFontMetrics fm = fontMetrics();
    if (!Caption().isEmpty()) {
        p.CaptionWidth = fm.horizontalAdvance(Caption());
        p.CaptionHeight = fm.height();
    }
    p.LetterHeight = fm.height();
    p.AutoButtonWidth = FAutoButtonWidth;
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    p.ScreenPpi = s ? static_cast<int>(s->logicalDotsPerInch()) : 96;
    for (auto* b : FButtons)
        p.TextWidths.push_back(b->fontMetrics().horizontalAdvance(b->text()));
    auto rects = ArrangeRadioButtons(p);
    for (std::size_t i = 0; i < FButtons.size(); ++i) {
        const TWndRect& r = rects[i];
        // The toolkit's indicator and spacing are wider than the layout's
        // allowance: a button takes the width its text needs where the
        // group has room for it (up to the next column).
        int room = width() - r.Left - 4;
        for (const TWndRect& o : rects)
            if (o.Top == r.Top && o.Left > r.Left)
                room = std::min(room, o.Left - r.Left - 2);
        const int wanted = std::min(FButtons[i]->sizeHint().width(), room);
        FButtons[i]->setGeometry(r.Left, r.Top, std::max(r.Width(), wanted), r.Height());
        FButtons[i]->setLayoutDirection(layoutDirection());
        FButtons[i]->show();
    }
}

void TKelRadioGroup::resizeEvent(QResizeEvent* e) {
    TKelGroupBox::resizeEvent(e);
    ArrangeButtons();
}

void TKelRadioGroup::changeEvent(QEvent* e) {
    TKelGroupBox::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        for (auto* b : FButtons)
            b->setEnabled(isEnabled());
    } else if (e->type() == QEvent::FontChange) {
        ArrangeButtons();
    }
}

} // namespace kel
