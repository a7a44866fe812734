/*
 * Keeps an uncompressed image in one byte buffer laid out like BMP pixel data: lowest line first,
 * each row padded to four bytes. For drawing, a 24-bit section lends out a 32-bit device that
 * starts as a copy of the buffer. What is drawn there reaches the buffer only through TakeDrawing,
 * which the copying, checking, saving and closing methods call before they use the pixels. BMP
 * files are read at 24 bits and written at the section's own depth. Refusals with a text go to one
 * warning handler shared by all sections.
 */
#include "engine/raster/DibSection.h"

#include "core/base/Stream.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace kel {

namespace {

std::mutex gWarnLock;
TKelDIBSection::TWarning gWarn;

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

void TKelDIBSection::SetWarningHandler(TWarning handler) {
    std::lock_guard<std::mutex> g(gWarnLock);
    gWarn = std::move(handler);
}

// The handler is copied under the lock but called outside it, so it may itself call
// SetWarningHandler without deadlock. The constant false lets callers report and fail in one
// return statement.
bool TKelDIBSection::Warn(const std::string& text) {
    TWarning w;
    {
        std::lock_guard<std::mutex> g(gWarnLock);
        w = gWarn;
    }
    if (w)
        w(text);
    return false;
}

TKelDIBSection::~TKelDIBSection() {
    FreeDIB();
}

bool TKelDIBSection::CreateDIB(int width, int height) {
    return InitDIB(width, height, 24);
}

// The old image is given up before the arguments are checked, so a refused size or depth leaves
// the section empty.
bool TKelDIBSection::InitDIB(int width, int height, int bitCount) {
    FreeDIB();
    if (width < 1 || height < 1 || width > 32768 || height > 32768)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return false;
    // Rounds the bits up to bytes, then to a multiple of four: 5 pixels at 24 bits give 15 bytes,
    // stored as 16.
    const int64_t row = ((int64_t(width) * bitCount + 7) / 8 + 3) & ~int64_t(3);
    try {
        FBits.assign(size_t(row) * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        FBits.clear();
        return false;
    }
    FWidth = width;
    FHeight = height;
    FBitCount = bitCount;
    // The negative sign marks the bottom-up order; the other methods negate it again to get the
    // row size.
    FPitch = -int(row);
    return true;
}

void TKelDIBSection::FreeDIB() {
    // Must come first: closing the device writes its drawing into FBits using the sizes cleared
    // below.
    EndPaintDIB();
    FBits.clear();
    FBits.shrink_to_fit();
    FWidth = FHeight = FBitCount = FPitch = 0;
}

// The device stays owned by the section and is valid until EndPaintDIB or FreeDIB. A second call
// while it is open returns the same device with its drawing intact.
gdi::TGdiDevice* TKelDIBSection::BeginPaintDIB() {
    if (FDevice)
        return FDevice->Device();
    if (!ExistDIB() || FBitCount != 24)
        return nullptr;
    FDevice = gdi::CreateDIBSection(FWidth, FHeight);
    if (!FDevice)
        return nullptr;
    // The device starts from the section's pixels.
    gdi::TBitmap b(FWidth, FHeight, 24);
    const size_t row = size_t(-FPitch);
    for (int y = 0; y < FHeight; ++y)
        std::memcpy(b.ScanLine(y), FBits.data() + size_t(FHeight - 1 - y) * row, size_t(FWidth) * 3);
    FDevice->Device()->DrawBitmap(0, 0, b);
    return FDevice->Device();
}

// Copies the low three bytes of each device pixel and turns the row order over; row padding is not
// touched. The device stays open, so drawing can go on afterwards.
void TKelDIBSection::TakeDrawing() {
    if (!FDevice)
        return;
    FDevice->Flush();
    const size_t row = size_t(-FPitch);
    for (int y = 0; y < FHeight; ++y) {
        const uint32_t* src = FDevice->ScanLine32(y);
        uint8_t* dst = FBits.data() + size_t(FHeight - 1 - y) * row;
        for (int x = 0; x < FWidth; ++x) {
            dst[3 * x] = uint8_t(src[x]);
            dst[3 * x + 1] = uint8_t(src[x] >> 8);
            dst[3 * x + 2] = uint8_t(src[x] >> 16);
        }
    }
}

void TKelDIBSection::EndPaintDIB() {
    if (!FDevice)
        return;
    TakeDrawing();
    FDevice.reset();
}

void TKelDIBSection::Clear(uint8_t value) {
    std::fill(FBits.begin(), FBits.end(), value);
    // Without this the next TakeDrawing would bring the old drawing back over the cleared buffer.
    if (FDevice)
        FDevice->Clear(value);
}

// True as soon as one 32-bit word is not all ones. Row padding counts too, so a blank section is
// one filled by Clear(255); an empty section gives false.
bool TKelDIBSection::HitCheck() {
    TakeDrawing();
    const size_t words = FBits.size() / 4;
    for (size_t i = 0; i < words; ++i)
        if (Get32(FBits.data() + 4 * i) != 0xFFFFFFFFu)
            return true;
    return false;
}

// Copies without scaling: the extent comes from dest, and of source only Left and Top are read.
// Rows are counted in storage order, so row 0 is the lowest line of the image.
void TKelDIBSection::CopyRect(const TKelRect& dest, TKelDIBSection& src, const TKelRect& source) {
    TakeDrawing();
    if (&src != this)
        src.TakeDrawing();
    if (!ExistDIB() || !src.ExistDIB() || src.FBitCount != FBitCount || FBitCount < 8)
        return;
    const int bpp = FBitCount / 8;
    const size_t drow = size_t(-FPitch), srow = size_t(-src.FPitch);
    // Cut the rectangles to both sections.
    int left = dest.Left, right = dest.Right, top = dest.Top, bottom = dest.Bottom;
    int sl = source.Left, st = source.Top;
    // Cutting one side moves the other by the same amount: dest.Left -3 with source.Left 0 becomes
    // left 0, sl 3.
    if (left < 0) {
        sl -= left;
        left = 0;
    }
    if (sl < 0) {
        left -= sl;
        sl = 0;
    }
    if (top < 0) {
        st -= top;
        top = 0;
    }
    if (st < 0) {
        top -= st;
        st = 0;
    }
    right = std::min({right, FWidth, left + (src.FWidth - sl)});
    bottom = std::min({bottom, FHeight, top + (src.FHeight - st)});
    if (right <= left || bottom <= top)
        return;
    const size_t bytes = size_t(right - left) * size_t(bpp);
    // Source and destination may overlap within a row, hence memmove. Across rows the order
    // matters: moving row 0 to row 2 in one section must run from the last row, or row 2 would be
    // overwritten before it is read as a source.
    const auto copyRow = [&](int a) {
        uint8_t* d = FBits.data() + size_t(a) * drow + size_t(left) * size_t(bpp);
        const uint8_t* s = src.FBits.data() + size_t(a + st - top) * srow + size_t(sl) * size_t(bpp);
        std::memmove(d, s, bytes);
    };
    // Inside one section with the source rows after the destination's,
    // copy from the first row; otherwise from the last.
    if (&src == this && st < top)
        for (int a = bottom - 1; a >= top; --a)
            copyRow(a);
    else
        for (int a = top; a < bottom; ++a)
            copyRow(a);
}

bool TKelDIBSection::LoadFromFile(const std::string& fileName) {
    TMemoryStream m;
    m.LoadFromFile(fileName); // a missing file raises the stream's error
    const std::vector<uint8_t>& b = m.Bytes();
    if (b.size() < 14 || b[0] != 'B' || b[1] != 'M')
        return Warn("BMPファイルではありません");
    if (b.size() < 54)
        return false;
    const int bits = b[28] | b[29] << 8;
    if (bits != 24)
        return Warn("24bpp以外のBMPファイルは読み込めません");
    const int32_t w = int32_t(Get32(&b[18])), h = int32_t(Get32(&b[22]));
    // Everything is read into a separate section first, so a failure leaves the present image as
    // it was.
    TKelDIBSection fresh;
    if (!fresh.CreateDIB(w, h))
        return false; // no memory for the pixels: the section stays
    // The size check above keeps this subtraction from wrapping. Surplus bytes at the end of the
    // file are ignored.
    if (b.size() - 54 < fresh.FBits.size())
        return false;
    std::memcpy(fresh.FBits.data(), &b[54], fresh.FBits.size());
    FreeDIB();
    FBits = std::move(fresh.FBits);
    FWidth = fresh.FWidth;
    FHeight = fresh.FHeight;
    FBitCount = 24;
    FPitch = fresh.FPitch;
    return true;
}

bool TKelDIBSection::SaveToFile(const std::string& fileName) {
    if (!ExistDIB())
        return Warn("DIBを保持していません");
    TakeDrawing();
    const uint32_t colours = FBitCount <= 8 ? 1u << FBitCount : 0;
    // The pixels follow the 54 header bytes and the colour table: 1078 at 8 bits, 54 at 24.
    const uint32_t off = 54 + 4 * colours;
    std::vector<uint8_t> b;
    b.reserve(off + FBits.size());
    Put16(b, 0x4D42);
    Put32(b, off + uint32_t(FBits.size()));
    Put32(b, 0);
    Put32(b, off);
    Put32(b, 40);
    Put32(b, uint32_t(FWidth));
    Put32(b, uint32_t(FHeight));
    Put16(b, 1);
    Put16(b, uint32_t(FBitCount));
    for (int i = 0; i < 6; ++i)
        Put32(b, 0);
    for (uint32_t i = 0; i < colours; ++i) {
        // An even gray ramp from black to white; at 4 bits the step is 255 / 15 = 17.
        const uint8_t g = uint8_t(i * 255 / (colours - 1));
        b.insert(b.end(), {g, g, g, 0});
    }
    b.insert(b.end(), FBits.begin(), FBits.end());
    try {
        TMemoryStream m(std::move(b));
        m.SaveToFile(fileName);
    } catch (const EKelError&) {
        return false;
    }
    return true;
}

} // namespace kel
