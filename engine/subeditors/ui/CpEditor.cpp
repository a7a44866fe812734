#include "engine/subeditors/ui/CpEditor.h"

#include "engine/subeditors/CpTools.h"
#include "engine/subeditors/ui/SubEditorFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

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
}

TDwaCP01Form::~TDwaCP01Form() {
    Model().ToolMgr().AllCancel();
}

void TDwaCP01Form::AdjustStyle() {
    AdjustSubEditorStyle(*this);
    if (sbnMoveCP)
        sbnMoveCP->setVisible(!FSelfHandled);
}

void TDwaCP01Form::SetCpData(TCP* Cp) {
    lpOrgCpData = Cp;
    if (Cp)
        wkCpData.CopyCP(*Cp);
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
    for (int32_t i = 0; i < n; ++i) {
        const QPoint q = at[size_t(i)];
        const TCP_Data& d = wkCpData.DataAry[size_t(i)];
        p.drawEllipse(QRect(q.x() - 6, q.y() - 6, 13, 13));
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
            p.drawText(q + QPoint(6, 18), QString::fromStdString(d.Name));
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
