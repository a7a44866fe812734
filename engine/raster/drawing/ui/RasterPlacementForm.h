#pragma once
// The raster placement window "ラスタ図形座標設定" on Qt Widgets over its view
// (RasterPlacementView.h): the shown part of the raster with its scroll
// bars, the zoom buttons, wheel, keys and clicks, the labels and status
// texts, and the adjust dialog as an owned window.
#include "engine/raster/drawing/RasterPlacementView.h"
#include "engine/raster/drawing/ui/RasterAdjustForms.h"

#include <QDialog>
#include <QImage>

#include <memory>

class QLabel;
class QScrollBar;
class QToolButton;

namespace kel {

class TKelDib00Form : public QDialog, private IRasterAdjustHost {
public:
    TKelDib00Form(QWidget* owner, IRegIntegerStore& reg);
    ~TKelDib00Form() override;
    TKelDib00View View;

    // Loads the first placed raster of a drawing file; false when it has none.
    bool LoadDovFile(const std::string& fileName);
    void PlotScreen();
    // Writes the placed raster as the window's drawing; not modified afterwards.
    void SaveDovFile(const std::string& fileName);
    // The data file's comment, the title of the saved drawing.
    std::string DataComment;
    const std::string& FileName() const noexcept { return FFileName; }
    // Closing a modified window asks whether to save it.
    void done(int r) override;
    TKelDib01Form* Adjust() const noexcept { return FAdjust.get(); }

    QWidget* Image;
    QScrollBar* HScroll;
    QScrollBar* VScroll;
    QToolButton* sbnSetGrid;
    QToolButton* sbnZoomWnd;
    QToolButton* sbnZoomUp;
    QToolButton* sbnZoomDown;
    QToolButton* sbnZoomAll;
    QToolButton* sbnZoomUndo;
    QToolButton* orgBtn;
    QLabel* lblScale;
    QLabel* lblAngle;
    QLabel* lblZoom;
    QLabel* stPosition;
    QLabel* stInfo;

    // What the image widget shows (for tests and painting).
    const QImage& Shown() const noexcept { return FShown; }

    // The image widget's events.
    void ImageWheel(int delta, QPoint at);
    void ImageMousePress(Qt::MouseButton b, QPoint at);
    void ImageMouseMove(QPoint at);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // IRasterAdjustHost
    TKelDibz& Raster() override { return View.MDibz; }
    bool IsModal() const override { return isModal(); }
    std::int32_t AxisMode() const override { return View.FAxisMode; }
    bool SetZahyou() override;
    void Redraw() override { PlotScreen(); }
    void SetPickMode(bool on) override { View.Fxyflg = on; }
    void Registered() override;

    void SetScaleAngle();
    void ShowLabels();
    void SyncScrollBars();
    std::unique_ptr<TKelDib01Form> FAdjust;
    QImage FShown;
    bool FSyncing = false;
    std::string FFileName;
};

} // namespace kel
