#pragma once
// The simple plan view window: the plan view drawn on an image that fills
// the window, with the viewpoint moved by double click or by dragging its
// marker.
#include "viewer/dialogs/PlanView.h"

#include <QImage>
#include <QWidget>

namespace kel {

class TTeskRD13Form;

// The drawing surface of the plan view.
class TPlanImage : public QWidget {
public:
    explicit TPlanImage(TTeskRD13Form* Form);
    QImage Bitmap;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TTeskRD13Form* FForm;
};

class TTeskRD13Form : public QWidget {
public:
    explicit TTeskRD13Form(QWidget* Owner);
    ~TTeskRD13Form() override;

    TPlanView View;
    TPlanImage* Image = nullptr;
    std::int32_t FMinWidth = 160, FMinHeight = 120;

    // New routes (and named points): recomputes the extent, redraws when visible.
    void UpdateRouteList(std::vector<TPlanRoute> Routes, std::vector<TPlanNamedPoint> NamedPoints);
    // Recomputes the drive points of View's drive path; redraws when visible.
    void UpdateDriveData();
    // Sizes the bitmap to the client area, draws and repaints.
    void DrawRoute();
    // Draws the plan view on any device of AWidth x AHeight pixels (the movie inset).
    void DrawImageCanvas(gdi::TGdiDevice& Canvas, std::int32_t AWidth, std::int32_t AHeight);
    void MoveVP(std::int32_t x, std::int32_t y);
    // The help topic of F1: 5400 when the viewpoint can be moved, else 4015.
    int HelpTopic() const { return View.CanChangeVp ? 5400 : 4015; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace kel
