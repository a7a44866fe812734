/*
 * Puts pictures on tool-bar actions through one event filter on the application. An action added
 * to a QToolBar is hooked once; from then on its toggled signal and a change of its ImageIndex
 * property both lead to ShowImage, which sets an icon only when the image differs from the last
 * one shown.
 */
#include "viewer/roadview/ui/RoadViewIcons.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QIcon>
#include <QPointer>
#include <QToolBar>
#include <QVariant>

// Stays outside the namespace because Q_INIT_RESOURCE declares a global function and fails to link
// from inside one.
static void InitRoadViewIconResources() {
    Q_INIT_RESOURCE(roadview_icons);
}

namespace kel {

namespace {

constexpr const char* kImageIndex = "ImageIndex";
constexpr const char* kShownImage = "kelShownImage";
constexpr const char* kHooked = "kelIconHooked";

void ShowImage(QAction& a) {
    const int index = RoadViewImageOf(a);
    const QString path = RoadViewImagePath(index);
    // An unset property reads as 0, which cannot hide a real image because 0 has no path.
    if (path.isEmpty() || a.property(kShownImage).toInt() == index)
        return;
    a.setProperty(kShownImage, index);
    a.setIcon(QIcon(path));
}

// Every action put on a tool bar is watched: a window may name it and
// give it its image only after adding it.
void Hook(QAction& a) {
    if (a.property(kHooked).toBool())
        return;
    a.setProperty(kHooked, true);
    QObject::connect(&a, &QAction::toggled, &a, [p = &a] { ShowImage(*p); });
    ShowImage(a);
}

class TRoadViewIconFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::ActionAdded && qobject_cast<QToolBar*>(Watched)) {
            if (QAction* a = static_cast<QActionEvent*>(Event)->action())
                Hook(*a);
        } else if (Event->type() == QEvent::DynamicPropertyChange) {
            auto* a = qobject_cast<QAction*>(Watched);
            // ShowImage and Hook set properties too; the name test keeps those events from calling
            // ShowImage again.
            if (a && a->property(kHooked).toBool() &&
                static_cast<QDynamicPropertyChangeEvent*>(Event)->propertyName() == kImageIndex)
                ShowImage(*a);
        }
        return false;
    }
};

} // namespace

QString RoadViewImagePath(int Index) {
    switch (Index) {
    case 5:
    case 6:
    case 7:
    case 8:
    case 12:
        return QStringLiteral(":/roadview/image%1.svg").arg(Index);
    default:
        return {};
    }
}

int RoadViewImageOf(const QAction& Action) {
    if (Action.objectName() == QLatin1String("itmWire"))
        return Action.isChecked() ? 6 : 5;
    const QVariant v = Action.property(kImageIndex);
    return v.isValid() ? v.toInt() : -1;
}

void InstallRoadViewIcons() {
    static QPointer<TRoadViewIconFilter> filter;
    // The QPointer empties when the application deletes the filter, so a later application gets a
    // new one.
    if (filter || !qApp)
        return;
    InitRoadViewIconResources();
    filter = new TRoadViewIconFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace kel
