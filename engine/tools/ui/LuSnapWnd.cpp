#include "engine/tools/ui/LuSnapWnd.h"

#include "engine/controls/HelpFile.h"
#include "engine/editwin/DwaTool.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace kel {

namespace {

constexpr const char* kPlaceName = "TLuSnapWndForm";
constexpr int32_t kNoPlace = -99999;

QCheckBox* Box(QWidget* parent, const char* name, const char* text) {
    auto* c = new QCheckBox(QString::fromUtf8(text), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

} // namespace

TLuSnapWndForm::TLuSnapWndForm(QWidget* owner) : TOwnedForm(owner) {
    setObjectName(QStringLiteral("LuSnapWndForm"));
    setWindowTitle(QStringLiteral("座標取得モードの設定"));
    chkSnap = Box(this, "chkSnap", "座標取得を行う(Ctrl+0)");
    chkSnapOnly = Box(this, "chkSnapOnly", "取得不可の場合、クリック座標を破棄する(Ctrl+9)");
    GroupBox1 = new QGroupBox(QStringLiteral("取得を行う座標の選択"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    chkTanten = Box(GroupBox1, "chkTanten", "端点(Ctrl+1)");
    chkKouten = Box(GroupBox1, "chkKouten", "交点(Ctrl+2)");
    chkEnshin = Box(GroupBox1, "chkEnshin", "円心(Ctrl+5)");
    chkPointZ = Box(GroupBox1, "chkPointZ", "点(Ctrl+6)");
    auto* g = new QVBoxLayout(GroupBox1);
    for (QCheckBox* c : {chkTanten, chkKouten, chkEnshin, chkPointZ})
        g->addWidget(c);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(chkSnap);
    lay->addWidget(chkSnapOnly);
    lay->addWidget(GroupBox1);
    FChkBox = {chkSnap,   chkTanten, chkKouten, nullptr, nullptr,
               chkEnshin, chkPointZ, nullptr,   nullptr, chkSnapOnly};
    for (QCheckBox* c : FChkBox)
        if (c)
            connect(c, &QCheckBox::clicked, this, [this] { Changed(); });
    UpdateEnabled();
    adjustSize();
    // Never smaller than designed.
    setMinimumSize(size());
}

TSnapRec TLuSnapWndForm::SnapData() const {
    TSnapRec r;
    std::memset(&r, 0, sizeof r);
    auto on = [this](const QCheckBox* c) { return c->isVisibleTo(this) && c->isChecked(); };
    r.bSnap = on(chkSnap);
    r.bSnapOnly = on(chkSnapOnly);
    r.bTanten = on(chkTanten);
    r.bKouten = on(chkKouten);
    r.bEnshin = on(chkEnshin);
    r.bPointZ = on(chkPointZ);
    return r;
}

void TLuSnapWndForm::SetSnapData(const TSnapRec& value) {
    chkSnap->setChecked(value.bSnap);
    chkSnapOnly->setChecked(value.bSnapOnly);
    chkTanten->setChecked(value.bTanten);
    chkKouten->setChecked(value.bKouten);
    chkEnshin->setChecked(value.bEnshin);
    chkPointZ->setChecked(value.bPointZ);
    Changed();
}

void TLuSnapWndForm::UpdateEnabled() {
    const bool on = chkSnap->isChecked();
    chkSnapOnly->setEnabled(on);
    GroupBox1->setEnabled(on);
    for (QCheckBox* c : {chkTanten, chkKouten, chkEnshin, chkPointZ})
        c->setEnabled(on);
}

void TLuSnapWndForm::Changed() {
    UpdateEnabled();
    if (OnChanged)
        OnChanged(this);
}

bool TLuSnapWndForm::ShortCut(int key, Qt::KeyboardModifiers mods) {
    if (mods != Qt::ControlModifier || key < Qt::Key_0 || key > Qt::Key_9)
        return false;
    QCheckBox* c = FChkBox[size_t(key - Qt::Key_0)];
    if (!c || !c->isVisibleTo(this))
        return false;
    if (c->isEnabled()) {
        c->setChecked(!c->isChecked());
        Changed();
    }
    return true;
}

bool TLuSnapWndForm::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) {
            e->accept();
            return true;
        }
    }
    return TOwnedForm::event(e);
}

void TLuSnapWndForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier && HelpContext > 0) {
        HelpFileCommand(HelpFile, HELP_CONTEXT, HelpContext);
        e->accept();
        return;
    }
    if (ShortCut(e->key(), e->modifiers())) {
        e->accept();
        return;
    }
    // Escape closes the window (it is not passed on to the edit window).
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        close();
        return;
    }
    TOwnedForm::keyPressEvent(e);
}

void TLuSnapWndForm::ReadWindowPos() {
    TToolFormPlace place;
    place.ClassName = kPlaceName;
    place.Form = this;
    place.Left = kNoPlace;
    if (TBrelToolManager* mgr = ToolMgr())
        mgr->ReadWindowPos(place, wpLeftBottom);
    if (place.Left != kNoPlace) {
        move(place.Left, place.Top);
        return;
    }
    // None kept: the owner's left bottom corner, inside its screen.
    if (QWidget* o = OwnerForm()) {
        const QRect f = o->frameGeometry();
        QPoint p(f.left(), f.bottom() - frameGeometry().height());
        if (const QScreen* s = o->screen()) {
            const QRect a = s->availableGeometry();
            p.setX(std::max(a.left(), std::min(p.x(), a.right() - width())));
            p.setY(std::max(a.top(), std::min(p.y(), a.bottom() - height())));
        }
        move(p);
    }
}

void TLuSnapWndForm::WriteWindowPos() {
    TBrelToolManager* mgr = ToolMgr();
    if (!mgr)
        return;
    TToolFormPlace place;
    place.ClassName = kPlaceName;
    place.Form = this;
    place.Left = x();
    place.Top = y();
    mgr->WriteWindowPos(place);
}

void TLuSnapWndForm::hideEvent(QHideEvent* e) {
    // Closing hides too: the place is kept either way.
    if (!e->spontaneous())
        WriteWindowPos();
    TOwnedForm::hideEvent(e);
}

} // namespace kel
