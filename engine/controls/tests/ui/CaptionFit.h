#pragma once
// Whether the captions of a shown window fit their controls: the width of
// each text in the control's own font against the room the control gives
// it (labels, buttons, check and radio boxes, group titles, combo boxes,
// read-only edits and the cells of item views; the suite's data grid in
// KelGridFit.h).
// Each caption that does not fit is named with its control, its text, the
// pixels it needs and those it has, so that a failing test says what a
// user sees cut.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <vector>

namespace kel::uitest {

// A caption as it is shown: the mnemonic marks ("&&" is one "&") dropped.
inline QString ShownCaption(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// The width of the widest line of a text.
inline int TextWidth(const QFontMetrics& fm, const QString& text) {
    int w = 0;
    for (const QString& line : text.split('\n'))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

inline std::string CaptionName(const QWidget* w, const QString& text) {
    const QString name =
        w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return name.toStdString() + " \"" + text.toStdString() + "\"";
}

inline void CheckFits(std::vector<std::string>& cut, const QWidget* w, const QString& text, int needs,
                      int has) {
    if (!text.isEmpty() && needs > has)
        cut.push_back(CaptionName(w, text) + " needs " + std::to_string(needs) + " px, has " +
                      std::to_string(has));
}

// The cells of one column of an item view (the rows shown now) against
// the column's width.
inline void CheckColumnCells(std::vector<std::string>& cut, const QAbstractItemView* v, int column) {
    const QAbstractItemModel* m = v->model();
    if (!m)
        return;
    const QFontMetrics fm(v->font());
    const int margin = v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1;
    auto* header = v->findChild<QHeaderView*>();
    const QModelIndex root = v->rootIndex();
    for (int r = 0; r < m->rowCount(root); ++r) {
        const QModelIndex i = m->index(r, column, root);
        const QRect rect = v->visualRect(i);
        if (!rect.isValid() || !v->viewport()->rect().intersects(rect))
            continue;
        int needs = fm.horizontalAdvance(i.data(Qt::DisplayRole).toString()) + 2 * margin;
        if (!i.data(Qt::DecorationRole).isNull())
            needs += v->iconSize().width() + 2 * margin;
        // The last column stretched to the viewport's edge has that room.
        int has = rect.width();
        if (header && header->stretchLastSection() && column == m->columnCount(root) - 1)
            has = std::max(has, v->viewport()->width() - rect.left());
        CheckFits(cut, v, i.data(Qt::DisplayRole).toString(), needs, has);
    }
}

// The captions of root and of every control shown in it that do not fit.
inline std::vector<std::string> CutCaptions(const QWidget* root) {
    std::vector<std::string> cut;
    QList<const QWidget*> all{root};
    for (const QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisibleTo(root))
            all.push_back(w);
    for (const QWidget* w : all) {
        const QFontMetrics fm(w->font());
        QStyle* style = w->style();
        if (auto* l = qobject_cast<const QLabel*>(w)) {
            if (l->wordWrap() || l->text().isEmpty() || Qt::mightBeRichText(l->text()))
                continue;
            const QString text = l->buddy() ? ShownCaption(l->text()) : l->text();
            const int indent =
                l->indent() >= 0 ? l->indent() : (l->frameWidth() > 0 ? fm.horizontalAdvance('x') / 2 : 0);
            const QRect room =
                l->contentsRect().adjusted(l->margin() + indent, l->margin(), -l->margin(), -l->margin());
            CheckFits(cut, w, text, TextWidth(fm, text), room.width());
            const int lines = int(text.split('\n').size());
            CheckFits(cut, w, text, lines * fm.lineSpacing() - fm.leading(), room.height());
        } else if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
            const QString text = ShownCaption(b->text());
            QStyleOptionButton o;
            o.initFrom(b);
            o.text = b->text();
            o.icon = b->icon();
            o.iconSize = b->iconSize();
            QStyle::SubElement room = QStyle::SE_PushButtonContents;
            if (qobject_cast<const QCheckBox*>(b))
                room = QStyle::SE_CheckBoxContents;
            else if (qobject_cast<const QRadioButton*>(b))
                room = QStyle::SE_RadioButtonContents;
            else if (auto* t = qobject_cast<const QToolButton*>(b);
                     t && t->toolButtonStyle() == Qt::ToolButtonIconOnly)
                continue;
            int needs = TextWidth(fm, text);
            if (!b->icon().isNull() && room == QStyle::SE_PushButtonContents)
                needs += b->iconSize().width() + 4;
            const int has = style->subElementRect(room, &o, b).width();
            CheckFits(cut, w, text, needs, has);
        } else if (auto* g = qobject_cast<const QGroupBox*>(w)) {
            const QString text = ShownCaption(g->title());
            const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, g);
            CheckFits(cut, w, text, TextWidth(fm, text) + 2 * (frame + fm.horizontalAdvance(' ')),
                      g->width());
        } else if (auto* c = qobject_cast<const QComboBox*>(w)) {
            QStyleOptionComboBox o;
            o.initFrom(c);
            o.editable = c->isEditable();
            o.frame = c->hasFrame();
            const QRect field =
                style->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
            int needs = TextWidth(fm, c->currentText()) + 2;
            if (!c->itemIcon(c->currentIndex()).isNull())
                needs += c->iconSize().width() + 4;
            CheckFits(cut, w, c->currentText(), needs, field.width());
        } else if (auto* e = qobject_cast<const QLineEdit*>(w)) {
            // Only the edits that show a value: what the user types may scroll.
            if (!e->isReadOnly() || e->text().isEmpty())
                continue;
            const QMargins m = e->textMargins();
            const int frame =
                e->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
            CheckFits(cut, w, e->text(), fm.horizontalAdvance(e->text()) + 4,
                      e->contentsRect().width() - m.left() - m.right() - 2 * frame);
        }
    }
    return cut;
}

// The lines of CutCaptions as one text for a test's message.
inline std::string CutCaptionText(const QWidget* root) {
    std::string text;
    for (const std::string& c : CutCaptions(root))
        text += c + "\n";
    return text;
}

} // namespace kel::uitest
