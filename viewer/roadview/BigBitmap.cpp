#include "viewer/roadview/BigBitmap.h"

#include "platform/win/SafeFile.h"
#include "viewer/roadview/DibRoutines.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace kel {

namespace {

std::mutex gFactoryLock;
TStripDeviceFactory gFactory;

void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t Get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Strip layout of a picture: rows per strip and row bytes.
int StripRows(int rowBytes, int height) {
    return std::min(static_cast<int>(kBigBitmapStripBytes / static_cast<std::size_t>(rowBytes)), height);
}

std::vector<std::unique_ptr<gdi::TBitmap>> MakeStrips(int w, int h, int bits) {
    std::vector<std::unique_ptr<gdi::TBitmap>> strips;
    const int rows = StripRows(gdi::TBitmap::StrideOf(w, bits), h);
    for (int y = 0; y < h; y += rows)
        strips.push_back(std::make_unique<gdi::TBitmap>(w, std::min(rows, h - y), bits));
    return strips;
}

} // namespace

void SetStripDeviceFactory(TStripDeviceFactory factory) {
    std::lock_guard lock(gFactoryLock);
    gFactory = std::move(factory);
}

std::unique_ptr<gdi::TGdiDevice> MakeBitmapDevice(gdi::TBitmap& bmp) {
    TStripDeviceFactory factory;
    {
        std::lock_guard lock(gFactoryLock);
        factory = gFactory;
    }
    return factory ? factory(bmp) : nullptr;
}

int GetPixelBits(TBigBitmapPixelFormat f) {
    switch (f) {
    case TBigBitmapPixelFormat::bbpf1bit: return 1;
    case TBigBitmapPixelFormat::bbpf4bit: return 4;
    case TBigBitmapPixelFormat::bbpf8bit: return 8;
    case TBigBitmapPixelFormat::bbpf24bit: return 24;
    }
    throw EBigBitmapError("TBigBitmap.GetPixelBits: Invalid Pixel Format");
}

TBigBitmapPixelFormat PixelBitsToBBPixelFormat(int bits) {
    switch (bits) {
    case 1: return TBigBitmapPixelFormat::bbpf1bit;
    case 4: return TBigBitmapPixelFormat::bbpf4bit;
    case 8: return TBigBitmapPixelFormat::bbpf8bit;
    case 24: return TBigBitmapPixelFormat::bbpf24bit;
    default: throw EBigBitmapError("PixelFormatToBBPixelFormat: Invalid Pixel Format");
    }
}

// ---- the picture

TBigBitmap::TBigBitmap() : FCanvas(*this) {}
TBigBitmap::~TBigBitmap() = default;

void TBigBitmap::SetBitmaps(int width, int height, TBigBitmapPixelFormat format) {
    if (width < 0)
        throw EBigBitmapError("TBigBitmap.SetBitmaps: Negative Width");
    if (height < 0)
        throw EBigBitmapError("TBigBitmap.SetBitmaps: Negative Height");
    const int bits = GetPixelBits(format);
    if (gdi::TBitmap::StrideOf(width, bits) >= kBigBitmapMaxRowBytes)
        throw EBigBitmapError("TBigBitmap.SetBitmaps: Too Big Width or Too Many Pixel Bits");
    if (width == 0 || height == 0) {
        TakeStrips({}, width, height, format);
        return;
    }
    auto strips = MakeStrips(width, height, bits);
    if (bits == 24)
        for (auto& s : strips)
            s->Fill(FCanvas.BrushColor());
    TakeStrips(std::move(strips), width, height, format);
}

void TBigBitmap::TakeStrips(std::vector<std::unique_ptr<gdi::TBitmap>>&& strips, int w, int h,
                            TBigBitmapPixelFormat f) {
    FBitmaps = std::move(strips);
    FWidth = w;
    FHeight = h;
    FPixelFormat = f;
    FCanvas.MoveTo(0, 0);
}

std::uint8_t* TBigBitmap::Scanline(int index) {
    if (FBitmaps.empty())
        throw EBigBitmapError("TBigBitmap.GetScanline: No Bitomaps");
    if (index < 0 || index >= FHeight)
        throw EBigBitmapError("TBigBitmap.GetScanline: Index is out of Range");
    const int rows = StripHeight();
    return FBitmaps[static_cast<std::size_t>(index / rows)]->ScanLine(index % rows);
}

std::uint64_t TBigBitmap::StreamSize() const {
    if (Empty())
        return 0;
    const std::uint64_t n = FBitmaps.front()->Palette().size();
    return 54 + 4 * n + static_cast<std::uint64_t>(RowBytes()) * static_cast<std::uint64_t>(FHeight);
}

void TBigBitmap::SaveToSink(const std::function<void(const std::uint8_t*, std::size_t)>& sink) const {
    if (Empty())
        return;
    const auto& pal = FBitmaps.front()->Palette();
    const std::uint32_t n = static_cast<std::uint32_t>(pal.size());
    std::vector<std::uint8_t> head(54 + 4 * n, 0);
    Put16(&head[0], 0x4D42);
    Put32(&head[2], static_cast<std::uint32_t>(StreamSize()));
    Put32(&head[10], 54 + 4 * n);
    Put32(&head[14], 40);
    Put32(&head[18], static_cast<std::uint32_t>(FWidth));
    Put32(&head[22], static_cast<std::uint32_t>(FHeight));
    Put16(&head[26], 1);
    Put16(&head[28], static_cast<std::uint16_t>(GetPixelBits(FPixelFormat)));
    Put32(&head[46], n);
    for (std::uint32_t i = 0; i < n; ++i)
        std::memcpy(&head[54 + 4 * i], &pal[i], 4);
    sink(head.data(), head.size());
    // Strips from the last to the first; a strip's rows are stored top-down,
    // so its bottom row comes first.
    const std::size_t s = static_cast<std::size_t>(RowBytes());
    for (auto it = FBitmaps.rbegin(); it != FBitmaps.rend(); ++it)
        for (int y = (*it)->Height() - 1; y >= 0; --y)
            sink((*it)->ScanLine(y), s);
}

std::vector<std::uint8_t> TBigBitmap::SaveToBytes() const {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(StreamSize()));
    SaveToSink([&](const std::uint8_t* p, std::size_t n) { out.insert(out.end(), p, p + n); });
    return out;
}

void TBigBitmap::SaveToFile(const std::string& fileName) const {
    win::TSafeFileWriter w(fileName);
    // Rows are gathered into blocks so that a large picture is written in few calls.
    std::vector<std::uint8_t> block;
    block.reserve(1 << 20);
    SaveToSink([&](const std::uint8_t* p, std::size_t n) {
        block.insert(block.end(), p, p + n);
        if (block.size() >= (1u << 20)) {
            w.Write(block.data(), block.size());
            block.clear();
        }
    });
    if (!block.empty())
        w.Write(block.data(), block.size());
    w.Commit();
}

void TBigBitmap::LoadFromBytes(const std::uint8_t* data, std::size_t size) {
    TSepDIB dib;
    std::size_t pos = 0;
    LoadDIBFromStream(dib, data, size, pos);
    const std::uint32_t comp = dib.W3Head.biCompression;
    const int inBits = dib.W3Head.biBitCount;
    // The row limit is checked on the depth the strips will have, before
    // any conversion allocates the image.
    if (gdi::TBitmap::StrideOf(dib.W3Head.biWidth, inBits == 16 || inBits == 32 ? 24 : inBits) >=
        kBigBitmapMaxRowBytes)
        throw EBigBitmapError("TBigBitmap.LoadFromStream: Too Big Width or Too Many Pixel Bits");
    if (inBits == 16 || inBits == 32) {
        TSepDIB conv;
        ConvertBitFieldsTo24Bit(dib, conv);
        dib = std::move(conv);
    } else if (comp == BI_RLE8 || comp == BI_RLE4) {
        TSepDIB conv;
        if (comp == BI_RLE8)
            Convert8BitRLETo8BitRGB(dib, conv);
        else
            Convert4BitRLETo4BitRGB(dib, conv);
        dib = std::move(conv);
    } else if (comp != BI_RGB) {
        throw EBigBitmapError("TBigBitmap.LoadFromStream: Invalid Compression");
    }
    const gdi::TBitmapInfoHeader& h = dib.W3Head;
    const int bits = h.biBitCount;
    const TBigBitmapPixelFormat format = PixelBitsToBBPixelFormat(bits);
    const int w = h.biWidth;
    const bool topDown = h.biHeight < 0;
    const int rows = topDown ? -h.biHeight : h.biHeight;
    const std::size_t s = static_cast<std::size_t>(gdi::TBitmap::StrideOf(w, bits));
    if (s >= static_cast<std::size_t>(kBigBitmapMaxRowBytes))
        throw EBigBitmapError("TBigBitmap.LoadFromStream: Too Big Width or Too Many Pixel Bits");
    if (dib.Bits.size() / s < static_cast<std::size_t>(rows))
        throw EBigBitmapError("TBigBitmap.LoadFromStream: Pixel data is too short");
    auto strips = MakeStrips(w, rows, bits);
    const int stripRows = strips.empty() ? 1 : strips.front()->Height();
    for (auto& st : strips)
        for (std::size_t i = 0; i < st->Palette().size() && i < dib.Colors.size(); ++i)
            st->Palette()[i] = dib.Colors[i];
    for (int r = 0; r < rows; ++r) {
        const int fileRow = topDown ? r : rows - 1 - r;
        std::memcpy(strips[static_cast<std::size_t>(r / stripRows)]->ScanLine(r % stripRows),
                    dib.Bits.data() + static_cast<std::size_t>(fileRow) * s, s);
    }
    TakeStrips(std::move(strips), w, rows, format);
}

void TBigBitmap::LoadFromClipboardFormat(const std::uint8_t* block, std::size_t size) {
    if (!block || size <= 11)
        throw EInvalidGraphic("Invalid Clipbboard data");
    const std::uint32_t hdr = Get32(block);
    std::uint64_t table = 0;
    if (hdr < 40) {
        if (size < 12)
            throw EInvalidGraphic("Invalid Clipbboard Data");
        const std::uint32_t bp = std::uint32_t(block[8] | block[9] << 8) * std::uint32_t(block[10] | block[11] << 8);
        switch (bp) {
        case 1: table = 6; break;
        case 4: table = 48; break;
        case 8: table = 768; break;
        case 24: table = 0; break;
        default: throw EInvalidGraphic("Invalid Clipbboard Data");
        }
    } else {
        if (size < 40)
            throw EInvalidGraphic("Invalid Clipbboard Data");
        const std::uint32_t bp = std::uint32_t(block[12] | block[13] << 8) * std::uint32_t(block[14] | block[15] << 8);
        const std::uint32_t comp = Get32(block + 16);
        const std::uint32_t used = Get32(block + 32);
        if (hdr == 40 && comp == BI_BITFIELDS)
            table += 12;
        if (used != 0) {
            table += 4ull * used;
        } else {
            switch (bp) {
            case 1: table += 8; break;
            case 4: table += 64; break;
            case 8: table += 1024; break;
            case 16: case 24: case 32: break;
            default: throw EInvalidGraphic("Invalid Clipbboard Data");
            }
        }
    }
    const std::uint64_t offBits = 14 + static_cast<std::uint64_t>(hdr) + table;
    if (offBits > 14 + static_cast<std::uint64_t>(size))
        throw EInvalidGraphic("Invalid Clipbboard Data");
    std::vector<std::uint8_t> file(14 + size);
    Put16(&file[0], 0x4D42);
    Put32(&file[2], static_cast<std::uint32_t>(std::min<std::uint64_t>(14 + size, 0xFFFFFFFFu)));
    Put32(&file[10], static_cast<std::uint32_t>(offBits));
    std::memcpy(&file[14], block, size);
    LoadFromBytes(file.data(), file.size());
}

std::vector<std::uint8_t> TBigBitmap::SaveToClipboardFormat() const {
    std::vector<std::uint8_t> bytes = SaveToBytes();
    if (bytes.size() <= 14)
        return {};
    return std::vector<std::uint8_t>(bytes.begin() + 14, bytes.end());
}

void TBigBitmap::AssignTo(gdi::TBitmap& bmp) const {
    const int bits = GetPixelBits(FPixelFormat);
    gdi::TBitmap out(Empty() ? 0 : FWidth, Empty() ? 0 : FHeight, bits);
    if (!Empty()) {
        out.Palette() = FBitmaps.front()->Palette();
        const std::size_t s = static_cast<std::size_t>(RowBytes());
        for (int y = 0; y < FHeight; ++y)
            std::memcpy(out.ScanLine(y), Scanline(y), s);
    }
    bmp = std::move(out);
}

// ---- the canvas

TBigBitmapCanvas::TBigBitmapCanvas(TBigBitmap& owner) : FOwner(owner) {
    FPen = gdi::TGdiPen::Create(0, 1, 0);
}

void TBigBitmapCanvas::SetPen(int style, int width, gdi::TColorRef color) {
    FPen = gdi::TGdiPen::Create(style, width, color);
}

void TBigBitmapCanvas::SetFont(const gdi::TLogFontA& font) {
    FFont = gdi::TGdiFont::Create(font);
}

void TBigBitmapCanvas::Draw(int X, int Y, const gdi::TBitmap& bmp) {
    if (FOwner.Empty() || bmp.Empty())
        return;
    if (bmp.BitCount() != GetPixelBits(FOwner.FPixelFormat) || bmp.BitCount() != 24)
        throw EBigBitmapError("TBigBitmapCanvas.Draw: Pixel formats differ");
    const int x0 = std::max(X, 0), x1 = std::min(X + bmp.Width(), FOwner.FWidth);
    const int y0 = std::max(Y, 0), y1 = std::min(Y + bmp.Height(), FOwner.FHeight);
    if (x0 >= x1)
        return;
    for (int y = y0; y < y1; ++y)
        std::memcpy(FOwner.Scanline(y) + 3 * x0, bmp.ScanLine(y - Y) + 3 * (x0 - X),
                    static_cast<std::size_t>(x1 - x0) * 3);
}

void TBigBitmapCanvas::FillRect(const gdi::TGdiRect& rc) {
    if (FOwner.Empty() || FOwner.FPixelFormat != TBigBitmapPixelFormat::bbpf24bit)
        return;
    const int x0 = std::max(rc.left, 0), x1 = std::min(rc.right, FOwner.FWidth);
    const int y0 = std::max(rc.top, 0), y1 = std::min(rc.bottom, FOwner.FHeight);
    const std::uint8_t bgr[3] = {static_cast<std::uint8_t>(FBrushColor >> 16),
                                 static_cast<std::uint8_t>(FBrushColor >> 8), static_cast<std::uint8_t>(FBrushColor)};
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* p = FOwner.Scanline(y) + 3 * std::max(x0, 0);
        for (int x = x0; x < x1; ++x, p += 3)
            std::memcpy(p, bgr, 3);
    }
}

gdi::TColorRef TBigBitmapCanvas::GetPixel(int X, int Y) const {
    if (X < 0 || Y < 0 || X >= FOwner.FWidth || Y >= FOwner.FHeight)
        return 0xFFFFFFFF;
    const int rows = FOwner.StripHeight();
    return FOwner.FBitmaps[static_cast<std::size_t>(Y / rows)]->Pixel(X, Y % rows);
}

void TBigBitmapCanvas::SetPixel(int X, int Y, gdi::TColorRef color) {
    if (X < 0 || Y < 0 || X >= FOwner.FWidth || Y >= FOwner.FHeight)
        return;
    const int rows = FOwner.StripHeight();
    FOwner.FBitmaps[static_cast<std::size_t>(Y / rows)]->SetPixel(X, Y % rows, color);
}

void TBigBitmapCanvas::OnEveryStrip(const std::function<void(gdi::TGdiDevice&, int)>& f) {
    const int rows = FOwner.StripHeight();
    auto brush = gdi::TGdiBrush::CreateSolid(FBrushColor);
    for (int i = 0; i < FOwner.StripCount(); ++i) {
        std::unique_ptr<gdi::TGdiDevice> dc = MakeBitmapDevice(FOwner.Strip(i));
        if (!dc)
            throw EBigBitmapError("TBigBitmapCanvas: No Drawing Device");
        dc->SelectObject(FPen.get());
        dc->SelectObject(brush.get());
        if (FFont)
            dc->SelectObject(FFont.get());
        dc->SetTextColor(FTextColor);
        dc->SetBkMode(FBkMode);
        const int top = i * rows;
        dc->MoveToEx(FPenPos.x, FPenPos.y - top, nullptr);
        f(*dc, top);
        dc->Flush();
    }
}

void TBigBitmapCanvas::MoveTo(int X, int Y) {
    FPenPos = {X, Y};
}

void TBigBitmapCanvas::LineTo(int X, int Y) {
    OnEveryStrip([&](gdi::TGdiDevice& dc, int top) { dc.LineTo(X, Y - top); });
    FPenPos = {X, Y};
}

void TBigBitmapCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    OnEveryStrip([&](gdi::TGdiDevice& dc, int top) { dc.Rectangle(X1, Y1 - top, X2, Y2 - top); });
}

void TBigBitmapCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    OnEveryStrip([&](gdi::TGdiDevice& dc, int top) { dc.Ellipse(X1, Y1 - top, X2, Y2 - top); });
}

void TBigBitmapCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
    OnEveryStrip([&](gdi::TGdiDevice& dc, int top) { dc.RoundRect(X1, Y1 - top, X2, Y2 - top, X3, Y3); });
}

void TBigBitmapCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    OnEveryStrip([&](gdi::TGdiDevice& dc, int top) {
        dc.Arc(X1, Y1 - top, X2, Y2 - top, X3, Y3 - top, X4, Y4 - top);
    });
}

void TBigBitmapCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    OnEveryStrip([&](gdi::TGdiDevice& dc, int top) {
        dc.Pie(X1, Y1 - top, X2, Y2 - top, X3, Y3 - top, X4, Y4 - top);
    });
}

void TBigBitmapCanvas::FrameRect(const gdi::TGdiRect& rc) {
    auto brush = gdi::TGdiBrush::CreateSolid(FBrushColor);
    OnEveryStrip([&](gdi::TGdiDevice& dc, int top) {
        dc.FrameRect(gdi::TGdiRect{rc.left, rc.top - top, rc.right, rc.bottom - top}, brush.get());
    });
}

namespace {
std::vector<gdi::TGdiPoint> Shifted(const std::vector<gdi::TGdiPoint>& pts, int top) {
    std::vector<gdi::TGdiPoint> out(pts);
    for (auto& p : out)
        p.y -= top;
    return out;
}
} // namespace

void TBigBitmapCanvas::Polyline(const std::vector<gdi::TGdiPoint>& pts) {
    OnEveryStrip([&](gdi::TGdiDevice& dc, int top) {
        const auto s = Shifted(pts, top);
        dc.Polyline(s.data(), static_cast<int>(s.size()));
    });
}

void TBigBitmapCanvas::Polygon(const std::vector<gdi::TGdiPoint>& pts) {
    OnEveryStrip([&](gdi::TGdiDevice& dc, int top) {
        const auto s = Shifted(pts, top);
        dc.Polygon(s.data(), static_cast<int>(s.size()));
    });
}

void TBigBitmapCanvas::TextOut(int X, int Y, const std::u16string& text) {
    OnEveryStrip([&](gdi::TGdiDevice& dc, int top) {
        dc.TextOutW(X, Y - top, text.data(), static_cast<int>(text.size()));
    });
}

gdi::TGdiSize TBigBitmapCanvas::TextExtent(const std::u16string& text) {
    if (FOwner.StripCount() == 0)
        throw EKelError("TBigBitmapCanvas.TExtExtent: No Bitmap");
    gdi::TGdiSize size{0, 0};
    bool done = false;
    OnEveryStrip([&](gdi::TGdiDevice& dc, int) {
        if (!done)
            dc.GetTextExtentPoint32W(text.data(), static_cast<int>(text.size()), &size);
        done = true;
    });
    return size;
}

void TBigBitmapCanvas::TextRect(const gdi::TGdiRect& rc, int X, int Y, const std::u16string& text) {
    OnEveryStrip([&](gdi::TGdiDevice& dc, int top) {
        const gdi::TGdiRect r{rc.left, rc.top - top, rc.right, rc.bottom - top};
        dc.ExtTextOutW(X, Y - top, gdi::ETO_CLIPPED, &r, text.data(), static_cast<int>(text.size()), nullptr);
    });
}

namespace {

// The source pixel of destination pixel d when the source's n pixels are
// laid from a to b (b < a mirrors): the pixel under d's centre, or -1.
int NearestSource(int d, double a, double b, int n) {
    if (a == b)
        return -1;
    const double t = (d + 0.5 - a) / (b - a) * n;
    if (t < 0 || t >= n)
        return -1;
    return static_cast<int>(t);
}

void RequireBgr(const TBigBitmap& bb, const char* what) {
    if (bb.PixelFormat() != TBigBitmapPixelFormat::bbpf24bit)
        throw EBigBitmapError(std::string(what) + ": Only 24-bit Pictures");
}

// Fills the destination pixels x0 <= x < x1, y0 <= y < y1 (24 bits) from a
// w x h source laid over L..R, T..B, each from the nearest source pixel;
// destination pixels outside the laid source keep their bytes.
template <class SrcRow, class DstRow>
void Resample(int x0, int x1, int y0, int y1, double L, double R, double T, double B, int w, int h, SrcRow srcRow,
              DstRow dstRow) {
    for (int y = y0; y < y1; ++y) {
        const int sy = NearestSource(y, T, B, h);
        if (sy < 0)
            continue;
        const std::uint8_t* from = srcRow(sy);
        std::uint8_t* to = dstRow(y);
        for (int x = x0; x < x1; ++x)
            if (const int sx = NearestSource(x, L, R, w); sx >= 0)
                std::memcpy(to + 3 * (x - x0), from + 3 * sx, 3);
    }
}

} // namespace

void TBigBitmapCanvas::StretchDraw(const gdi::TGdiRect& rc, const gdi::TBitmap& bmp) {
    if (FOwner.Empty() || bmp.Empty())
        return;
    RequireBgr(FOwner, "TBigBitmapCanvas.StretchDraw");
    if (bmp.BitCount() != 24)
        throw EBigBitmapError("TBigBitmapCanvas.StretchDraw: Pixel formats differ");
    const int x0 = std::max(std::min(rc.left, rc.right), 0);
    const int x1 = std::min(std::max(rc.left, rc.right), FOwner.FWidth);
    const int y0 = std::max(std::min(rc.top, rc.bottom), 0);
    const int y1 = std::min(std::max(rc.top, rc.bottom), FOwner.FHeight);
    Resample(
        x0, x1, y0, y1, rc.left, rc.right, rc.top, rc.bottom, bmp.Width(), bmp.Height(),
        [&](int sy) { return bmp.ScanLine(sy); }, [&](int y) { return FOwner.Scanline(y) + 3 * x0; });
}

void TBigBitmapCanvas::CopyRect(const gdi::TGdiRect& dest, const TBigBitmap& source, const gdi::TGdiRect& src) {
    if (FOwner.Empty() || source.Empty())
        return;
    RequireBgr(FOwner, "TBigBitmap.CopyRect");
    RequireBgr(source, "TBigBitmap.CopyRect");
    gdi::TGdiRect s = src;
    if (s.right == s.left)
        ++s.right;
    if (s.bottom == s.top)
        ++s.bottom;
    // Where the whole source lands under the map that takes s onto dest.
    auto map = [](double v, double s0, double s1, double d0, double d1) {
        return d0 + (v - s0) * (d1 - d0) / (s1 - s0);
    };
    const double L = map(0, s.left, s.right, dest.left, dest.right);
    const double R = map(source.Width(), s.left, s.right, dest.left, dest.right);
    const double T = map(0, s.top, s.bottom, dest.top, dest.bottom);
    const double B = map(source.Height(), s.top, s.bottom, dest.top, dest.bottom);
    // Only the destination rectangle is written (widened by one when reversed).
    const int dl = std::min(dest.left, dest.right), dt = std::min(dest.top, dest.bottom);
    const int dr = std::max(dest.left, dest.right) + (dest.right < dest.left ? 1 : 0);
    const int db = std::max(dest.top, dest.bottom) + (dest.bottom < dest.top ? 1 : 0);
    const int x0 = std::max(dl, 0), x1 = std::min(dr, FOwner.FWidth);
    const int y0 = std::max(dt, 0), y1 = std::min(db, FOwner.FHeight);
    if (x0 >= x1 || y0 >= y1)
        return;
    // A copy within the same picture reads the rows as they were before.
    std::vector<std::uint8_t> before;
    const std::size_t rowBytes = static_cast<std::size_t>(source.RowBytes());
    if (&source == &FOwner) {
        before.resize(rowBytes * static_cast<std::size_t>(source.Height()));
        for (int y = 0; y < source.Height(); ++y)
            std::memcpy(before.data() + rowBytes * static_cast<std::size_t>(y), source.Scanline(y), rowBytes);
    }
    Resample(
        x0, x1, y0, y1, L, R, T, B, source.Width(), source.Height(),
        [&](int sy) {
            return before.empty() ? source.Scanline(sy) : before.data() + rowBytes * static_cast<std::size_t>(sy);
        },
        [&](int y) { return FOwner.Scanline(y) + 3 * x0; });
}

void TBigBitmapCanvas::FloodFill(int X, int Y, gdi::TColorRef color, int style) {
    if (X < 0 || Y < 0 || X >= FOwner.FWidth || Y >= FOwner.FHeight)
        return;
    RequireBgr(FOwner, "TBigBitmapCanvas.FloodFill");
    auto at = [&](int x, int y) {
        const std::uint8_t* p = FOwner.Scanline(y) + 3 * x;
        return static_cast<gdi::TColorRef>(p[2] | (p[1] << 8) | (p[0] << 16));
    };
    const gdi::TColorRef fill = FBrushColor & 0xFFFFFF;
    color &= 0xFFFFFF;
    const bool surface = style == 1; // FLOODFILLSURFACE
    auto inside = [&](int x, int y) { return surface ? at(x, y) == color : at(x, y) != color; };
    if (!inside(X, Y) || (surface && color == fill))
        return;
    // With the border style a region already of the brush colour would be
    // entered again and again: the visited pixels are marked apart.
    std::vector<bool> done(static_cast<std::size_t>(FOwner.FWidth) * FOwner.FHeight, false);
    const std::uint8_t bgr[3] = {static_cast<std::uint8_t>(fill >> 16), static_cast<std::uint8_t>(fill >> 8),
                                 static_cast<std::uint8_t>(fill)};
    std::vector<gdi::TGdiPoint> stack{{X, Y}};
    while (!stack.empty()) {
        const gdi::TGdiPoint p = stack.back();
        stack.pop_back();
        auto seen = [&](int x) { return done[static_cast<std::size_t>(p.y) * FOwner.FWidth + x]; };
        if (seen(p.x) || !inside(p.x, p.y))
            continue;
        int l = p.x, r = p.x;
        while (l > 0 && !seen(l - 1) && inside(l - 1, p.y))
            --l;
        while (r + 1 < FOwner.FWidth && !seen(r + 1) && inside(r + 1, p.y))
            ++r;
        std::uint8_t* row = FOwner.Scanline(p.y);
        for (int x = l; x <= r; ++x) {
            done[static_cast<std::size_t>(p.y) * FOwner.FWidth + x] = true;
            std::memcpy(row + 3 * x, bgr, 3);
        }
        // One seed per run of fillable pixels above and below.
        for (int ny : {p.y - 1, p.y + 1}) {
            if (ny < 0 || ny >= FOwner.FHeight)
                continue;
            bool run = false;
            for (int x = l; x <= r; ++x) {
                const bool in = !done[static_cast<std::size_t>(ny) * FOwner.FWidth + x] && inside(x, ny);
                if (in && !run)
                    stack.push_back({x, ny});
                run = in;
            }
        }
    }
}

void TBigBitmap::DrawOn(gdi::TGdiDevice& dc, const gdi::TGdiRect& rc) const {
    if (Empty())
        return;
    RequireBgr(*this, "TBigBitmap.Draw");
    const int left = std::min(rc.left, rc.right), right = std::max(rc.left, rc.right);
    const int top = std::min(rc.top, rc.bottom), bottom = std::max(rc.top, rc.bottom);
    constexpr int kBlock = 1024;
    for (int bx = left; bx < right; bx += kBlock)
        for (int by = top; by < bottom; by += kBlock) {
            const int w = std::min(kBlock, right - bx), h = std::min(kBlock, bottom - by);
            gdi::TBitmap work(w, h, 24);
            Resample(
                bx, bx + w, by, by + h, rc.left, rc.right, rc.top, rc.bottom, FWidth, FHeight,
                [&](int sy) { return Scanline(sy); }, [&](int y) { return work.ScanLine(y - by); });
            dc.DrawBitmap(bx, by, work);
        }
}

} // namespace kel
