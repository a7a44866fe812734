#pragma once
// The image check window: previews a texture bitmap at its natural size
// (within 3/4 of the screen) with its path, size and pixel format, or asks
// for a file when there is none. Closing hides it.
#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;

namespace kel {

namespace gdi {
class TBitmap;
}

class TTeskRDIMGForm : public QDialog {
public:
    explicit TTeskRDIMGForm(QWidget* Owner = nullptr);
    // A bitmap, or none: the prompt at the minimum size.
    void Draw(const std::string& Path, const gdi::TBitmap* Bmp);
    // The picture of a file (the prompt when it does not load).
    void DrawFile(const std::string& Path);
    // Called when the window hides itself.
    std::function<void()> SelfHideOb;

    QLabel* Panel = nullptr;
    QLabel* Image = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QSize FMin;
};

} // namespace kel
