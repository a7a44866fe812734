/*
 * Backs a hit-test bitmap with a Qt image: the caller draws through Device, and HitCheck then
 * looks for a pixel that is not white. Rectangles exclude their right and bottom edges and are cut
 * to the image before its rows are touched. Lines may still wait in the device's run, so the hit
 * test flushes them before reading. CreateQtDIBSection makes the object, and InstallQtDIBSections
 * registers that function as the factory.
 */
#include "platform/gdi/qt/QtDIBSection.h"
#include "platform/gdi/qt/QtPainterDevice.h"

#include <algorithm>
#include <cstring>

namespace kel::gdi {

namespace {

class TQtDIBSection final : public TDIBSection {
public:
    TQtDIBSection(int width, int height) : TDIBSection(width, height), FDevice(width, height) {}

    TGdiDevice* Device() noexcept override { return &FDevice; }

    // The painter draws at once into the image's buffer: whitening the
    // buffer needs no flush, reading it does.
    void Clear(std::uint8_t value) override {
        QImage& img = Image();
        for (int y = 0; y < img.height(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
            // The value is copied into the three colour bytes under an opaque alpha: 0x80 gives
            // 0xFF808080. Only 255 leaves an image that HitCheck takes as empty.
            const std::uint32_t v = 0xFF000000u | (std::uint32_t(value) * 0x010101u);
            std::fill(row, row + img.width(), v);
        }
    }

    bool HitCheck() override { return HitCheckRect(0, 0, Width(), Height()); }

    bool HitCheckRect(int left, int top, int right, int bottom) override {
        FDevice.Flush();
        Cut(left, top, right, bottom);
        const QImage& img = FDevice.Image();
        for (int y = top; y < bottom; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
            // The top byte is ignored, and the first pixel that is not white ends the scan.
            for (int x = left; x < right; ++x)
                if ((row[x] & 0xFFFFFFu) != 0xFFFFFFu)
                    return true;
        }
        return false;
    }

    void ClearRect(int left, int top, int right, int bottom) override {
        Cut(left, top, right, bottom);
        QImage& img = Image();
        for (int y = top; y < bottom; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
            // Cutting may leave right below left, as with left 50 and right 20; the max turns that
            // into an empty range.
            std::fill(row + left, row + std::max(left, right), 0xFFFFFFFFu);
        }
    }

    const std::uint32_t* ScanLine32(int y) override {
        // A row outside the image yields the nearest one: y = -1 reads row 0.
        return reinterpret_cast<const std::uint32_t*>(
            FDevice.Image().constScanLine(std::clamp(y, 0, Height() - 1)));
    }

    void Flush() override { FDevice.Flush(); }

private:
    // The painter draws straight into the image's buffer: writing the same
    // buffer between flushes is seen by the next drawing.
    QImage& Image() { return const_cast<QImage&>(FDevice.Image()); }
    void Cut(int& left, int& top, int& right, int& bottom) const {
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, Width());
        bottom = std::min(bottom, Height());
    }

    TQtImageDevice FDevice;
};

} // namespace

std::unique_ptr<TDIBSection> CreateQtDIBSection(int width, int height) {
    if (width < 1 || height < 1)
        return nullptr;
    return std::make_unique<TQtDIBSection>(width, height);
}

void InstallQtDIBSections() noexcept {
    SetDIBSectionFactory(CreateQtDIBSection);
}

} // namespace kel::gdi
