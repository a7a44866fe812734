#include "engine/subeditors/ui/CpEditor.h"

#include "engine/drawing/DxfOption.h"
#include "engine/subeditors/CpTools.h"
#include "engine/subeditors/ui/SubEditorFrame.h"

#include "platform/sys/Codec.h"
#include "plot/Plotan.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace kel {

TDwaCP01Form::TDwaCP01Form(QWidget* parent) : TDwaCP01Form(false, parent) {}

TDwaCP01Form::TDwaCP01Form(bool selfHandled, QWidget* parent)
    : TKelAD00Form(NewPlotCtl(), true, parent), FSelfHandled(selfHandled) {
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowTitle(QStringLiteral("CP座標入力"));
    auto add = [this](QToolButton*& b, const char* name, const QString& hint, int32_t id) {
        b = new QToolButton(tbShortCutBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(hint);
        b->setToolTip(hint);
        b->setCheckable(true);
        b->setProperty("Tag", id); // the button of the tool shown down
        tbShortCutBar->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, id] { SelectCpTool(id); });
    };
    add(sbnAddCP, "sbnAddCP", QStringLiteral("CP追加"), kToolAddCp);
    add(sbnDelCP, "sbnDelCP", QStringLiteral("CP削除"), kToolDelCp);
    add(sbnMoveCP, "sbnMoveCP", QStringLiteral("CP移動"), kToolMoveCp);
    add(sbnInsCP, "sbnInsCP", QStringLiteral("CP挿入"), kToolIsnCp);
    add(sbnExchangeCp, "sbnExchangeCp", QStringLiteral("CP入替"), kToolExchangeCp);
    sbnInsCP->setVisible(false);
    sbnExchangeCp->setVisible(false);
    sbnMoveCP->setVisible(!selfHandled);
    PaintBox->installEventFilter(this);
    if (!selfHandled)
        BuildDebugPanel();
    // The fit of the whole drawing takes in every control point too.
    Model().SetExtraAutoScale([this](TMgrCtrl& ctx) {
        for (int32_t i = 0; i < wkCpData.cnn() && size_t(i) < wkCpData.DataAry.size(); ++i)
            mgrLimPoint(&ctx, wkCpData.DataAry[size_t(i)].xx, wkCpData.DataAry[size_t(i)].yy);
    });
}

namespace {

constexpr const char* kNoName = "(名称未設定)";

// The point tree: drops only between the root's children.
class TCpTree final : public QTreeWidget {
public:
    explicit TCpTree(QWidget* parent) : QTreeWidget(parent) {}
    std::function<void()> OnDropped;

protected:
    void dropEvent(QDropEvent* e) override {
        QTreeWidget::dropEvent(e);
        if (OnDropped)
            OnDropped();
    }
};

QString CpName(const TCP_Data& d) {
    return d.Name.empty() ? QString::fromUtf8(kNoName) : QString::fromStdString(FromAnsi(d.Name));
}

} // namespace

void TDwaCP01Form::BuildDebugPanel() {
    auto* dock = new QDockWidget(this);
    dock->setObjectName("pnlCP1");
    dock->setTitleBarWidget(new QWidget(dock));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    pnlCP1 = dock;
    auto* body = new QWidget(dock);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tree = new TCpTree(body);
    tvCpTree1 = tree;
    tvCpTree1->setObjectName("tvCpTree1");
    tvCpTree1->setHeaderHidden(true);
    tvCpTree1->setDragDropMode(QAbstractItemView::InternalMove);
    tvCpTree1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    tvCpTree1->setContextMenuPolicy(Qt::CustomContextMenu);
    tvCpTree1->invisibleRootItem()->setFlags(Qt::ItemIsEnabled);
    mgCPData1 = new QTableWidget(4, 2, body);
    mgCPData1->setObjectName("mgCPData1");
    mgCPData1->horizontalHeader()->hide();
    mgCPData1->verticalHeader()->hide();
    const char* titles[4] = {"名称", "X座標", "Y座標", "標高"};
    for (int r = 0; r < 4; ++r) {
        auto* t = new QTableWidgetItem(QString::fromUtf8(titles[r]));
        t->setFlags(Qt::ItemIsEnabled);
        mgCPData1->setItem(r, 0, t);
        auto* v = new QTableWidgetItem;
        v->setFlags(Qt::ItemIsEnabled);
        mgCPData1->setItem(r, 1, v);
    }
    mgCPData1->setEnabled(false);
    cbCPLine1 = new QCheckBox(QStringLiteral("CP結線"), body);
    cbCPLine1->setObjectName("cbCPLine1");
    layout->addWidget(tvCpTree1, 1);
    layout->addWidget(mgCPData1);
    layout->addWidget(cbCPLine1);
    dock->setWidget(body);
    dock->setFixedWidth(150);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    dock->setVisible(false);
    pmCP1 = new QMenu(this);
    miCPDel1 = pmCP1->addAction(QStringLiteral("削除(&D)"));
    miCPDel1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    miCPDel1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    tvCpTree1->addAction(miCPDel1);
    connect(miCPDel1, &QAction::triggered, this, [this] { miCPDel1Click(); });
    connect(tvCpTree1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The right button selects the node under the cursor first.
        if (QTreeWidgetItem* it = tvCpTree1->itemAt(at))
            tvCpTree1->setCurrentItem(it);
        pmCP1->popup(tvCpTree1->viewport()->mapToGlobal(at));
    });
    connect(tvCpTree1, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FFillingTree)
            tvCpTree1Change();
    });
    connect(tvCpTree1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* it, int) {
        if (!FFillingTree)
            tvCpTree1Edited(it);
    });
    // The tree never collapses.
    connect(tvCpTree1, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* it) { it->setExpanded(true); });
    tree->OnDropped = [this] { ReorderFromTree(); };
    connect(cbCPLine1, &QCheckBox::clicked, this, [this](bool on) {
        wkCpData.head.mode = on ? 1 : 0;
        CpModified = true;
        PaintBox->update();
    });
    RefreshCpTree(0);
}

void TDwaCP01Form::RefreshCpTree(int32_t index) {
    if (!tvCpTree1)
        return;
    FFillingTree = true;
    {
        const QSignalBlocker b(cbCPLine1);
        cbCPLine1->setChecked(wkCpData.head.mode == 1);
    }
    QTreeWidgetItem* root = tvCpTree1->topLevelItem(0);
    if (!root) {
        root = new QTreeWidgetItem(tvCpTree1, {QStringLiteral("[CPデータ]")});
        root->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled);
    }
    const int32_t n = wkCpData.cnn();
    while (root->childCount() > n)
        delete root->takeChild(root->childCount() - 1);
    while (root->childCount() < n) {
        auto* c = new QTreeWidgetItem(root, {QStringLiteral("New")});
        c->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
    }
    for (int32_t i = 0; i < n; ++i) {
        QTreeWidgetItem* c = root->child(i);
        c->setText(0, CpName(wkCpData.DataAry[size_t(i)]));
        c->setData(0, Qt::UserRole, i);
    }
    root->setExpanded(true);
    FFillingTree = false;
    if (n > 0)
        tvCpTree1->setCurrentItem(root->child(std::clamp(index, 0, n - 1)));
}

int32_t TDwaCP01Form::SelectedCp() const {
    if (!tvCpTree1 || !pnlCP1 || !pnlCP1->isVisible())
        return -1;
    const QTreeWidgetItem* it = tvCpTree1->currentItem();
    if (!it || !it->parent())
        return -1;
    const int32_t i = it->data(0, Qt::UserRole).toInt();
    return i >= 0 && i < wkCpData.cnn() ? i : -1;
}

void TDwaCP01Form::tvCpTree1Change() {
    const QTreeWidgetItem* it = tvCpTree1->currentItem();
    const int32_t i = it && it->parent() ? it->data(0, Qt::UserRole).toInt() : -1;
    if (i < 0 || i >= wkCpData.cnn()) {
        mgCPData1->setEnabled(false);
        PaintBox->update();
        return;
    }
    const TCP_Data& d = wkCpData.DataAry[size_t(i)];
    mgCPData1->item(0, 1)->setText(CpName(d));
    mgCPData1->item(1, 1)->setText(QString::number(d.xx, 'f', 3));
    mgCPData1->item(2, 1)->setText(QString::number(d.yy, 'f', 3));
    mgCPData1->item(3, 1)->setText(QString::number(d.ph, 'f', 3));
    mgCPData1->setEnabled(true);
    // The view centred on the point, the cross-hair on it.
    Model().MoveViewCenter(d.xx, d.yy);
    DovPlot();
    int32_t ox = 0, oy = 0;
    Model().GetPlotOrg(ox, oy);
    double x = 0, y = 0;
    Model().ConvAxis1(d.xx, d.yy, x, y);
    PaintBoxMouseMove(0, int32_t(std::lround(x)) - ox, int32_t(std::lround(y)) - oy);
    PaintBox->update();
}

void TDwaCP01Form::tvCpTree1Edited(QTreeWidgetItem* it) {
    if (!it || !it->parent())
        return;
    const int32_t i = it->data(0, Qt::UserRole).toInt();
    if (i < 0 || i >= wkCpData.cnn())
        return;
    QString text = it->text(0);
    if (text == QString::fromUtf8(kNoName))
        text.clear();
    wkCpData.DataAry[size_t(i)].Name = ToAnsi(text.toStdString()).bytes();
    const QString shown = CpName(wkCpData.DataAry[size_t(i)]);
    FFillingTree = true;
    it->setText(0, shown);
    FFillingTree = false;
    if (tvCpTree1->currentItem() == it)
        mgCPData1->item(0, 1)->setText(shown);
    CpModified = true;
    PaintBox->update();
}

void TDwaCP01Form::ReorderFromTree() {
    QTreeWidgetItem* root = tvCpTree1 ? tvCpTree1->topLevelItem(0) : nullptr;
    if (!root || root->childCount() != wkCpData.cnn())
        return;
    std::vector<TCP_Data> order;
    for (int32_t k = 0; k < root->childCount(); ++k) {
        const int32_t i = root->child(k)->data(0, Qt::UserRole).toInt();
        if (i < 0 || i >= wkCpData.cnn())
            return;
        order.push_back(wkCpData.DataAry[size_t(i)]);
    }
    const QTreeWidgetItem* current = tvCpTree1->currentItem();
    const int32_t at =
        current && current->parent() ? root->indexOfChild(const_cast<QTreeWidgetItem*>(current)) : 0;
    for (size_t k = 0; k < order.size(); ++k)
        wkCpData.CopyData(int32_t(k), order[k]);
    CpModified = true;
    RefreshCpTree(at);
    PaintBox->update();
}

void TDwaCP01Form::miCPDel1Click() {
    const QTreeWidgetItem* it = tvCpTree1 ? tvCpTree1->currentItem() : nullptr;
    if (!it || !it->parent())
        return;
    const int32_t i = it->data(0, Qt::UserRole).toInt();
    if (i < 0 || i >= wkCpData.cnn())
        return;
    wkCpData.Delete(i);
    CpModified = true;
    RefreshCpTree(i);
    tvCpTree1Change();
    PaintBox->update();
}

TDwaCP01Form::~TDwaCP01Form() {
    Model().SetExtraAutoScale(nullptr);
    Model().ToolMgr().AllCancel();
}

void TDwaCP01Form::AdjustStyle() {
    AdjustSubEditorStyle(*this);
    if (sbnMoveCP)
        sbnMoveCP->setVisible(!FSelfHandled);
    if (pnlCP1)
        pnlCP1->setVisible(Style().test(size_t(csDebug)));
}

void TDwaCP01Form::SetCpData(TCP* Cp) {
    lpOrgCpData = Cp;
    if (Cp)
        wkCpData.CopyCP(*Cp);
    RefreshCpTree(0);
}

void TDwaCP01Form::SelectCpTool(int32_t id) {
    SelectSubEditorTool(*this, id);
    if (auto* t = dynamic_cast<TToolBaseCp*>(Model().ToolMgr().CurTool()))
        t->lpCpData = &wkCpData;
    // Choosing a tool of the tool-driven window counts as a change.
    if (!FSelfHandled)
        CpModified = true;
    for (QToolButton* b : {sbnAddCP, sbnDelCP, sbnMoveCP, sbnInsCP, sbnExchangeCp})
        b->setChecked(b->property("Tag").toInt() == id);
}

void TDwaCP01Form::HandleClick(const QPoint& pos) {
    int32_t ox = 0, oy = 0;
    Model().GetPlotOrg(ox, oy);
    const double px = pos.x() + ox, py = pos.y() + oy;
    const int32_t flag = Model().ToolMgr().ToolFlg();
    if (flag == kToolAddCp) {
        double X = 0, Y = 0;
        Model().ConvAxis2(px, py, X, Y);
        const TSnapRec s = Model().GetSnapData();
        if (s.bSnap) {
            THitInfo info{};
            const bool found = (s.bTanten && Model().GetTanten(X, Y, nullptr, -1, info)) ||
                               (s.bKouten && Model().GetInterPoint(X, Y, info)) ||
                               (s.bEnshin && Model().GetEnshin(X, Y, info)) ||
                               (s.bPointZ && Model().GetPointZ(X, Y, info));
            if (found) {
                X = info.HitXYD.dX;
                Y = info.HitXYD.dY;
            } else if (s.bSnapOnly) {
                return;
            }
        }
        TCP_Data d;
        d.xx = X;
        d.yy = Y;
        wkCpData.Add(d);
        CpModified = true;
    } else if (flag == kToolDelCp) {
        for (int32_t i = 0; i < wkCpData.cnn(); ++i) {
            double qx = 0, qy = 0;
            Model().ConvAxis1(wkCpData.DataAry[size_t(i)].xx, wkCpData.DataAry[size_t(i)].yy, qx, qy);
            if (std::hypot(qx - px, qy - py) <= kCpPickPixels) {
                wkCpData.Delete(i);
                CpModified = true;
                break;
            }
        }
    }
}

bool TDwaCP01Form::eventFilter(QObject* o, QEvent* e) {
    if (o == PaintBox) {
        if (e->type() == QEvent::Paint && !FInPaint) {
            FInPaint = true;
            QApplication::sendEvent(PaintBox, e);
            FInPaint = false;
            PaintPoints();
            return true;
        }
        if (e->type() == QEvent::MouseMove && !FSelfHandled) {
            auto* m = static_cast<QMouseEvent*>(e);
            QPoint at;
            if (CpUnderCursor(m->position().toPoint(), at)) {
                // The cross-hair sits on the point the tool would take.
                uint32_t shift = 0;
                if (m->modifiers() & Qt::ShiftModifier)
                    shift |= kShiftShift;
                if (m->modifiers() & Qt::AltModifier)
                    shift |= kShiftAlt;
                if (m->modifiers() & Qt::ControlModifier)
                    shift |= kShiftCtrl;
                PaintBoxMouseMove(shift, at.x(), at.y());
                return true;
            }
        }
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            const int32_t flag = Model().ToolMgr().ToolFlg();
            if (FSelfHandled && m->button() == Qt::LeftButton && (flag == kToolAddCp || flag == kToolDelCp)) {
                HandleClick(m->position().toPoint());
                PaintBox->update();
                return true;
            }
            if (!FSelfHandled && tvCpTree1) {
                // The tools act first; the tree then follows the point taken.
                const QPoint pt = m->position().toPoint();
                uint32_t shift = 0;
                if (m->modifiers() & Qt::ShiftModifier)
                    shift |= kShiftShift;
                if (m->modifiers() & Qt::AltModifier)
                    shift |= kShiftAlt;
                if (m->modifiers() & Qt::ControlModifier)
                    shift |= kShiftCtrl;
                PaintBoxMouseDown(m->button(), shift, pt.x(), pt.y(), false);
                if (auto* t = dynamic_cast<TToolBaseCp*>(Model().ToolMgr().CurTool()); t && t->HitIdx1 >= 0)
                    RefreshCpTree(t->HitIdx1);
                PaintBox->update();
                return true;
            }
            PaintBox->update();
        }
    }
    return TKelAD00Form::eventFilter(o, e);
}

bool TDwaCP01Form::CpUnderCursor(const QPoint& mouse, QPoint& at) {
    auto* tool = dynamic_cast<TToolBaseCp*>(Model().ToolMgr().CurTool());
    if (!tool)
        return false;
    const bool deleting = sbnDelCP && sbnDelCP->isChecked() && tool->ToolFlg() == kToolDelCp;
    const bool moving =
        sbnMoveCP && sbnMoveCP->isChecked() && tool->ToolFlg() == kToolMoveCp && tool->ActionIndex() == 0;
    if (!deleting && !moving)
        return false;
    int32_t ox = 0, oy = 0;
    Model().GetPlotOrg(ox, oy);
    const int32_t k = tool->HitCpData(mouse.x() + ox, mouse.y() + oy);
    const TCP* cp = tool->lpCpData;
    if (!cp || k < 0 || k >= cp->cnn())
        return false;
    double x = 0, y = 0;
    Model().ConvAxis1(cp->DataAry[size_t(k)].xx, cp->DataAry[size_t(k)].yy, x, y);
    at = QPoint(int(std::lround(x)) - ox, int(std::lround(y)) - oy);
    return true;
}

void TDwaCP01Form::PaintPoints() {
    const int32_t n = wkCpData.cnn();
    if (n < 1)
        return;
    QPainter p(PaintBox);
    int32_t ox = 0, oy = 0;
    Model().GetPlotOrg(ox, oy);
    std::vector<QPoint> at;
    for (int32_t i = 0; i < n; ++i) {
        double x = 0, y = 0;
        Model().ConvAxis1(wkCpData.DataAry[size_t(i)].xx, wkCpData.DataAry[size_t(i)].yy, x, y);
        at.emplace_back(int(std::lround(x)) - ox, int(std::lround(y)) - oy);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::red, 1));
    const int32_t selected = SelectedCp();
    for (int32_t i = 0; i < n; ++i) {
        const QPoint q = at[size_t(i)];
        const TCP_Data& d = wkCpData.DataAry[size_t(i)];
        // The point selected in the debug tree: a thick pen, filled lime.
        p.setPen(QPen(Qt::red, i == selected ? 2 : 1));
        p.setBrush(i == selected ? QBrush(QColor(0, 255, 0)) : QBrush(Qt::NoBrush));
        p.drawEllipse(QRect(q.x() - 6, q.y() - 6, 13, 13));
        p.setBrush(Qt::NoBrush);
        p.drawLine(q + QPoint(-4, -4), q + QPoint(4, 4));
        p.drawLine(q + QPoint(-4, 4), q + QPoint(4, -4));
        // The simple window shows radius and name to extended hosts only.
        if (FSelfHandled && !IsCpExtendedHost(CpHostId().Kind, CpHostId().Version))
            continue;
        if (d.dd > 0) {
            const int r = int(d.dd * Model().GetGrCtl()->dvpFact[0]);
            p.drawEllipse(QRect(q.x() - r, q.y() - r, 2 * r + 1, 2 * r + 1));
        }
        if (!d.Name.empty())
            p.drawText(q + QPoint(6, 18), QString::fromStdString(FromAnsi(d.Name)));
    }
    const int32_t mode = int32_t(wkCpData.head.mode);
    if (mode != 0 && n > 1) {
        p.setPen(QPen(Qt::red, 2));
        for (int32_t i = 1; i < n; ++i)
            p.drawLine(at[size_t(i - 1)], at[size_t(i)]);
        if (mode > 1) {
            p.setPen(QPen(Qt::red, 1, Qt::DotLine));
            p.drawLine(at.back(), at.front());
        }
    }
}

void TDwaCP01Form::closeEvent(QCloseEvent* e) {
    if (CpModified) {
        const int32_t answer = QuestionHook()(this, QStringLiteral("CPデータを更新しますか？"));
        if (answer == 2) {
            e->ignore();
            return;
        }
        if (answer == 6) {
            if (wkCpData.cnn() < 1) {
                ShowSubEditorMessage(this, "CP座標を一点以上指示して下さい");
                e->ignore();
                return;
            }
            if (lpOrgCpData) {
                lpOrgCpData->SetCount(wkCpData.cnn());
                for (int32_t i = 0; i < wkCpData.cnn(); ++i)
                    lpOrgCpData->CopyData(i, wkCpData.DataAry[size_t(i)]);
            }
        }
        CpModified = false;
    }
    Model().SetModified(false);
    TKelAD00Form::closeEvent(e);
}

} // namespace kel
