#pragma once
// "図形の自動接続の進行状態": the automatic connection's progress window, a
// label over a bar on one panel; a dialog frame without border icons that
// stays on top, centred over its owner when shown.
#include "engine/tools/ConnProgress.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace kel {

class TLuConnProgressForm : public QWidget {
public:
    explicit TLuConnProgressForm(QWidget* owner);
    QWidget* pnlMsg = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    // Centred over the owner, then shown.
    void ShowCentred();
};

std::unique_ptr<IConnProgressForm> LinkConnProgressForm(TLuConnProgressForm* form);
// Fills the progress window's factory (once).
void RegisterConnProgressForm();

} // namespace kel
