#pragma once
// A group box with its caption on top or at its left edge and an optional
// frame, and the radio group built on it, whose buttons are laid out in up
// to 16 columns.
#include "engine/controls/RadioLayout.h"

#include <QRadioButton>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

namespace kel {

class TKelGroupBox : public QWidget {
public:
    explicit TKelGroupBox(QWidget* Parent = nullptr);
    TCaptionPos CaptionPos() const { return FCaptionPos; }
    virtual void SetCaptionPos(TCaptionPos v);
    bool ShowBevel() const { return FShowBevel; }
    virtual void SetShowBevel(bool v);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& s);
    // The area inside the frame and beside or below the caption.
    QRect ClientRect() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    int CaptionWidth() const;

private:
    TCaptionPos FCaptionPos = cpTop;
    bool FShowBevel = true;
    QString FCaption;
};

class TKelRadioGroup;

class TKelGroupButton : public QRadioButton {
public:
    explicit TKelGroupButton(TKelRadioGroup* Group);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TKelRadioGroup* FGroup;
};

class TKelRadioGroup : public TKelGroupBox {
public:
    explicit TKelRadioGroup(QWidget* Parent = nullptr);
    ~TKelRadioGroup() override;
    const QStringList& Items() const { return FItems; }
    void SetItems(const QStringList& Items);
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int v);
    int Columns() const { return FColumns; }
    void SetColumns(int v);
    bool AutoButtonWidth() const { return FAutoButtonWidth; }
    void SetAutoButtonWidth(bool v);
    void SetCaptionPos(TCaptionPos v) override;
    void SetShowBevel(bool v) override;
    TKelGroupButton* GetButtons(int Index) const;
    int ButtonCount() const { return static_cast<int>(FButtons.size()); }
    bool GetButtonEnabled(int Index) const;
    void SetButtonEnabled(int Index, bool Enabled);
    // Asked before a click or key may change the selection.
    virtual bool CanModifySelection() { return true; }
    std::function<void(TKelRadioGroup*)> OnClick;

    void ButtonClicked(TKelGroupButton* b);
    void ArrangeButtons();
    // The group has no size of its own in a layout: it asks for room for
    // its caption and for each column of buttons at their full text.
    void AskRoomForItems();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void UpdateButtons();
    std::vector<TKelGroupButton*> FButtons;
    QStringList FItems;
    int FItemIndex = -1;
    int FColumns = 1;
    bool FUpdating = false;
    bool FAutoButtonWidth = true;
};

} // namespace kel
