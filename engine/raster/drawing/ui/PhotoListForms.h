#pragma once
// The dialogs on the drawing's aerial photos, on Qt Widgets over their
// logic (PhotoRearrange.h): "航空写真表示順設定" and "削除する航空写真の選択".
#include "engine/raster/drawing/PhotoRearrange.h"

#include <QDialog>

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace kel {

class TRearrangePhoto : public QDialog {
public:
    explicit TRearrangePhoto(QWidget* owner);
    TRearrangePhotoLogic Logic;
    void InitForm(const std::vector<THeader*>& headers);

    QListWidget* LstPhoto;
    QToolButton* btnUp;
    QToolButton* btnDown;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void Fill(int selected);
};

class TLuSelPhotoForm : public QDialog {
public:
    explicit TLuSelPhotoForm(QWidget* owner);
    TSelPhotoLogic Logic;
    void InitForm(const std::vector<THeader*>& headers);
    void UpdateOKState();

    QListWidget* lstRaster;
    QLabel* pnlBottom;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void Fill();
    bool FFilling = false;
};

// True when applied: Z orders 1, 2, ... from the front.
bool ShowRearrangePhoto(QWidget* owner, const std::vector<THeader*>& headers);
// True when OK was chosen with at least one photo ticked; result holds their
// positions in headers, ascending.
bool ShowLuPhotoSelForm(QWidget* owner, const std::vector<THeader*>& headers, std::vector<int>& result);

} // namespace kel
