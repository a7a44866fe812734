/*
 * Keeps one process-wide rasterizer, read and swapped under a mutex; the pointer handed out does
 * not keep it alive after a replacement.
 */
#include "platform/gdi/TextRaster.h"

#include <mutex>

namespace kel::gdi {

namespace {
std::mutex gMutex;
std::shared_ptr<TTextRasterizer> gRasterizer;
} // namespace

TTextRasterizer* TextRasterizer() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gRasterizer.get();
}

std::shared_ptr<TTextRasterizer> SetTextRasterizer(std::shared_ptr<TTextRasterizer> r) {
    std::lock_guard<std::mutex> lock(gMutex);
    std::swap(gRasterizer, r);
    return r;
}

} // namespace kel::gdi
