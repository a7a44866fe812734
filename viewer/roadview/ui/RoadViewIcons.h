#pragma once
// Pictures of the road viewer's tool buttons that carry one: the drive
// button's start, resume and pause pictures (by the "ImageIndex" property
// the window gives it for the drive's state) and the wire-frame switch
// (image 5 while faces are drawn, 6 while the wire frame is). An event
// filter of the application gives the buttons their icons when a window
// puts them on a tool bar and whenever their state changes; their
// captions stay their tool tips.
#include <QString>

class QAction;

namespace kel {

// The resource path of tool-bar image Index; empty for an image this
// program does not draw.
QString RoadViewImagePath(int Index);
// The image a road viewer action shows now (-1: none).
int RoadViewImageOf(const QAction& Action);
// Installs the filter on the running application; later calls do nothing.
void InstallRoadViewIcons();

} // namespace kel
