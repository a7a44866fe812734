#pragma once
// "ポリライン表示": the closed areas of one cut line, one tab per area and
// its points in a grid (No, X, Y, Z).
#include "engine/tin/LuLines.h"

#include <QDialog>

class QTabBar;
class QTableWidget;

namespace kel {

class TPolyViewForm : public QDialog {
public:
    explicit TPolyViewForm(QWidget* owner = nullptr);
    // Keeps the line (not owned), one tab "1", "2" ... per area, the first shown.
    void View(const TLuPoints* line);
    int TabIndex() const;
    void SetTabIndex(int i);
    void ShowTab(int n);

    QTabBar* TabControl1;
    QTableWidget* KelGrid1;

private:
    const TLuPoints* FLine = nullptr;
};

} // namespace kel
