#pragma once
// The splash of the viewer program: the version text, the program's name
// and the application title, shown while the main window is prepared.
#include "viewer/roadview/ui/AboutBox.h"

#include <QWidget>

class QLabel;

namespace kel {

class TBRWSplash00 : public QWidget {
public:
    TBRWSplash00();
    QLabel* StaticText2 = nullptr; // version text
    QLabel* Label1 = nullptr;      // "3D モデルビューアー"
    QLabel* Label2 = nullptr;      // the application title
};

// The splash stays at least this long after the start.
inline constexpr int kSplashMinimumMs = 1500;

} // namespace kel
