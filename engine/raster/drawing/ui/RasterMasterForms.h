#pragma once
// The raster master's dialogs on Qt Widgets over their logic
// (RasterMaster.h): "ラスタ図形登録" and "背景に表示するラスタ図形の選択".
#include "engine/raster/drawing/RasterMaster.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace kel {

class TLuRasterForm : public QDialog {
public:
    TLuRasterForm(QWidget* owner, ILuRasterList& list);
    TLuRasterLogic Logic;
    // Loads the master and shows it.
    void InitForm();

    QListWidget* lstItemList;
    QToolButton* btnAdd;
    QToolButton* btnInsert;
    QToolButton* btnDelete;
    QToolButton* sbnExchangeU;
    QToolButton* sbnExchangeD;
    QLineEdit* edtComment;
    QLineEdit* edtFileName;
    QToolButton* sbnChangeFile;
    QToolButton* SpeedButton1;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void done(int r) override;

private:
    void Show();
    void ReadFields();
    bool FShowing = false;
};

class TSelectRasterForm : public QDialog {
public:
    TSelectRasterForm(QWidget* owner);
    TSelectRasterLogic Logic;
    void InitForm(ILuRasterList& list, const std::vector<std::string>& files);

    QListWidget* lstRaster;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void Fill();
    bool FFilling = false;
};

bool ShowRasterMasterForm(QWidget* owner, ILuRasterList& list);
// files: in the shown rasters, out the ticked ones in master order.
bool ShowSelectRasterForm(QWidget* owner, ILuRasterList& list, std::vector<std::string>& files);

} // namespace kel
