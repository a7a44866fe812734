#pragma once
// The SXF user line-type master "線種設定" and line-width master "線幅設定".
#include "viewer/dialogs/SxfLineMasters.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace kel {

class TKelGrid;

class TSXFLineStyleForm : public QDialog {
public:
    // Edits Styles (the session's copy); rows up to FixCount (when 0 or
    // more) are read-only.
    TSXFLineStyleForm(QWidget* Owner, TSXFLineStyles& Styles, int FixCount);
    // Stores the current row's name and pattern (the exit processing).
    void StoreCurrent();
    // The 16 standard types over the user types (a double click on the form).
    void CopyStandard();
    TKelGrid* KelGrid1 = nullptr; // user types: 番号, 名称, ピッチ
    TKelGrid* KelGrid2 = nullptr; // the current type's pattern: 番号, 線分, 空白
    QLabel* Image1 = nullptr;     // the preview strip
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    TSXFLineStyle& Entry(int Row) { return FSXFData[static_cast<std::size_t>(kSxfUserStyleFirst + Row - 1)]; }
    void ShowList();
    void ShowPattern(int Row);
    void ReadPattern(int Row);
    void ReadName(int Row);
    void DrawPreview(int Row);
    TSXFLineStyles& FSXFData;
    int FFixCount;
    int FRow = 1;
};

class TSXFLineWidthForm : public QDialog {
public:
    TSXFLineWidthForm(QWidget* Owner, const double (&UserMm)[kSxfUserWidthCount], int FixCount);
    // The widths as typed (an empty cell reads 0).
    void Read(double (&UserMm)[kSxfUserWidthCount]) const;
    TKelGrid* KelGrid1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
};

// Run the masters modally on the caller's table; true when it changed
// (restoring standard entries counts). Prepare (tests) acts on the form
// before it runs and decides the outcome when it closes the form itself.
bool EditSxfLineStyles(QWidget* Owner, TSXFLineStyles& Styles, int HelpContext, int FixCount,
                       const std::function<void(TSXFLineStyleForm&)>& Prepare = {});
bool EditSxfLineWidths(QWidget* Owner, TSXFLineWidths& Widths, int HelpContext, int FixCount,
                       const std::function<void(TSXFLineWidthForm&)>& Prepare = {});

} // namespace kel
