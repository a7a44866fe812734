#include "viewer/roadview/ui/BitmapDevice.h"

#include "platform/gdi/qt/QtPainterDevice.h"
#include "viewer/roadview/BigBitmap.h"

#include <QImage>

namespace kel {

namespace {

// A painter device on an image that shares the bitmap's rows (blue, green,
// red bytes, rows top-down with the bitmap's stride).
class TBitmapDevice final : public gdi::TQtPainterDevice {
public:
    explicit TBitmapDevice(gdi::TBitmap& bmp)
        : gdi::TQtPainterDevice(gdi::EGdiDeviceKind::Memory),
          FImage(bmp.ScanLine(0), bmp.Width(), bmp.Height(), bmp.Stride(), QImage::Format_BGR888) {
        Begin(&FImage);
    }
    ~TBitmapDevice() override { End(); }
    void Flush() override { FlushLines(); }

private:
    QImage FImage;
};

} // namespace

void InstallBitmapDeviceFactory() {
    SetStripDeviceFactory([](gdi::TBitmap& bmp) -> std::unique_ptr<gdi::TGdiDevice> {
        if (bmp.Empty() || bmp.BitCount() != 24)
            return nullptr;
        return std::make_unique<TBitmapDevice>(bmp);
    });
}

} // namespace kel
