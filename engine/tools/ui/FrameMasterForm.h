#pragma once
// "図枠登録": the frame master edited in a window: entries added, inserted,
// deleted and reordered, named, given a frame line width and a drawing
// (a DXF or DWG file is converted into a drawing in the frame folder
// first). "保存(&S)" saves the master and closes; "閉じる(&C)" asks first
// when something changed.
#include "engine/tools/LuFrameList.h"

#include <QDialog>

#include <memory>

#include <functional>
#include <string>

class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class QLabel;
class QResizeEvent;

namespace kel {

struct TPlotCtl;

class TLuFrameForm : public QDialog {
public:
    explicit TLuFrameForm(QWidget* owner = nullptr);
    // The chosen file and the filter entry it was chosen with (1 all frame
    // files, 2 DWG or DXF, 3 DXF or drawings, 4 drawings); empty for Cancel.
    std::function<std::pair<std::string, int>()> ChooseFile;
    // Whether DWG files are allowed (the DWG reader is present).
    std::function<bool()> AllowDwg;
    // Questions and warnings (message boxes by default).
    std::function<bool(const QString&)> AskOverwrite;
    std::function<void(const QString&)> Warn;
    std::function<bool(const QString&)> AskDiscard;

    // The drawing file to register for a chosen file, converted when it is
    // a DXF or DWG file; empty when nothing is to be registered.
    std::string ReferFrameFile();
    void DispFrameList();
    void done(int r) override;
    const TLuFrameList& List() const { return FList; }

    QListWidget* lstItemList;
    QPushButton *btnAdd, *btnInsert, *btnDelete, *sbnExchangeU, *sbnExchangeD, *sbnChangeFile;
    QLineEdit *edtComment, *edtFileName;
    QDoubleSpinBox* edtLineWidth;
    QPushButton *btnOK, *btnCancel;
    QLabel* Image; // the selected frame's drawing
    // Reads the file named in edtFileName (an unreadable one leaves no
    // drawing) and draws the preview.
    void LoadPreview();
    void DispPreview();
    bool HasPreviewDrawing() const noexcept { return FPlotCtl != nullptr; }

private:
    void ItemClicked(int i);
    void WriteData(int i);
    void Exchange(int delta);
    TLuFrameList FList, OrgList;
    int bkIdx = -1;
    std::shared_ptr<TPlotCtl> FPlotCtl;
    bool FPaperFitted = false; // view 0 of FPlotCtl laid over its extent
    void resizeEvent(QResizeEvent* e) override;
    bool FModified = false;
};

// True exactly when the form was closed with "保存(&S)".
bool ShowLuFrameForm(QWidget* Owner, const std::function<void(TLuFrameForm&)>& beforeShow = {});

} // namespace kel
