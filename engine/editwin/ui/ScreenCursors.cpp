#include "engine/editwin/ui/ScreenCursors.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

#include <map>
#include <mutex>
#include <utility>

namespace kel {

namespace {

std::map<int32_t, QCursor>& Table() {
    static std::map<int32_t, QCursor> table;
    return table;
}

Qt::CursorShape StandardShape(int32_t number) {
    switch (number) {
    case -1:
        return Qt::BlankCursor;
    case -3:
        return Qt::CrossCursor;
    case -4:
        return Qt::IBeamCursor;
    case -5:
    case -22:
        return Qt::SizeAllCursor;
    case -6:
        return Qt::SizeBDiagCursor;
    case -7:
        return Qt::SizeVerCursor;
    case -8:
        return Qt::SizeFDiagCursor;
    case -9:
        return Qt::SizeHorCursor;
    case -10:
        return Qt::UpArrowCursor;
    case -11:
        return Qt::WaitCursor;
    case -12:
        return Qt::DragMoveCursor;
    case -13:
    case -18:
        return Qt::ForbiddenCursor;
    case -14:
        return Qt::SplitHCursor;
    case -15:
        return Qt::SplitVCursor;
    case -16:
        return Qt::DragCopyCursor;
    case -17:
    case -19:
        return Qt::BusyCursor;
    case -20:
        return Qt::WhatsThisCursor;
    case -21:
        return Qt::PointingHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// A 32 x 32 cursor: a ring at the centre, and an arrow head towards each
// direction bit (up and down, left and right combine into diagonals).
QCursor DirectionCursor(int32_t bits) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPoint c(16, 16);
    const int dx = (bits & kCursorRight) ? 1 : (bits & kCursorLeft) ? -1 : 0;
    const int dy = (bits & kCursorDown) ? 1 : (bits & kCursorUp) ? -1 : 0;
    QPolygon head;
    if (dx != 0 || dy != 0) {
        const QPoint tip = c + QPoint(dx * 14, dy * 14);
        const QPoint back = c + QPoint(dx * 6, dy * 6);
        // Perpendicular to the direction.
        const QPoint side(-dy * 6, dx * 6);
        head << tip << back + side << back - side;
    }
    for (const auto& [pen, brush] : {std::pair{QPen(Qt::white, 3), QBrush(Qt::white)},
                                     std::pair{QPen(Qt::black, 1), QBrush(Qt::black)}}) {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 4, 4);
        if (!head.isEmpty()) {
            p.setBrush(brush);
            p.drawPolygon(head);
        }
    }
    p.end();
    return QCursor(pm, 16, 16);
}

} // namespace

QCursor ScreenCursor(int32_t number) {
    const auto it = Table().find(number);
    return it != Table().end() ? it->second : QCursor(StandardShape(number));
}

void SetScreenCursor(int32_t number, const QCursor& cursor) {
    Table()[number] = cursor;
}

bool HasScreenCursor(int32_t number) {
    return Table().count(number) != 0;
}

void InstallDirectionCursors() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int32_t bits :
             {0, kCursorUp, kCursorDown, kCursorLeft, kCursorUp | kCursorLeft, kCursorDown | kCursorLeft,
              kCursorRight, kCursorUp | kCursorRight, kCursorDown | kCursorRight})
            SetScreenCursor(kDirectionCursorBase + bits, DirectionCursor(bits));
    });
}

} // namespace kel
