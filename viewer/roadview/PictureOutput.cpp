#include "viewer/roadview/PictureOutput.h"

#include "engine/glview/GLPanel.h"
#include "platform/gdi/GdiColors.h"
#include "platform/win/SafeFile.h"
#include "viewer/roadview/DibRoutines.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

namespace kel {

// ---- the panel's off-screen path

void TPanelOffscreenView::BeginOffscreen(int width, int height) {
    // A window context left current would keep the off-screen one from
    // becoming current on this thread.
    FPanel.ReleaseContext();
    FPanel.BeginOffscreenRendering(width, height);
}

const gdi::TDIBSectionRec* TPanelOffscreenView::RenderPart(int ScnW, int ScnH, int x, int b, int w, int h) {
    return FPanel.OffscreenRenderingEx_DIB(ScnW, ScnH, x, b, w, h);
}

void TPanelOffscreenView::EndOffscreen() {
    if (AfterPass)
        AfterPass(FPanel);
    FPanel.EndOffscreenRendering();
}

// ---- tiles

std::vector<TTile> TileList(const TBounds& bounds) {
    std::vector<TTile> tiles;
    const int W = bounds.Width, H = bounds.Height;
    if (W <= 0 || H <= 0)
        return tiles;
    for (int y = 0; y < H; y += kTileSize) {
        const int th = std::min(kTileSize, H - y);
        // The band's distance from the bottom of the virtual viewport.
        const int b = H - y - th;
        for (int x = 0; x < W; x += kTileSize) {
            const int tw = std::min(kTileSize, W - x);
            tiles.push_back(TTile{{bounds.Left + x, bounds.Top + y, tw, th}, x, b});
        }
    }
    return tiles;
}

void RenderTiled(IOffscreenView& view, const TBounds& bounds, const TTileProc& proc) {
    const auto tiles = TileList(bounds);
    if (tiles.empty())
        return;
    view.BeginOffscreen(kTileSize, kTileSize);
    struct End {
        IOffscreenView& v;
        ~End() { v.EndOffscreen(); }
    } end{view};
    for (const TTile& t : tiles) {
        const gdi::TDIBSectionRec* dib =
            view.RenderPart(bounds.Width, bounds.Height, t.x, t.b, t.Place.Width, t.Place.Height);
        if (dib)
            proc(t.Place, *dib);
    }
}

void DrawTile(TBigBitmap& target, const TBounds& tile, const gdi::TDIBSectionRec& dib) {
    const int dibH = dib.bmiHeader.biHeight > 0 ? dib.bmiHeader.biHeight : -dib.bmiHeader.biHeight;
    gdi::TBitmap part;
    DIBToBitmap(part, dib, 0, dibH - tile.Height, tile.Width, tile.Height);
    target.Canvas().Draw(tile.Left, tile.Top, part);
}

void DrawTile(gdi::TGdiDevice& target, const TBounds& tile, const gdi::TDIBSectionRec& dib) {
    DrawDIB(target, tile.Left, tile.Top, tile.Width, tile.Height, dib);
}

void RenderToBigBitmap(IOffscreenView& view, int W, int H, TBigBitmap& bb) {
    bb.SetBitmaps(W, H, TBigBitmapPixelFormat::bbpf24bit);
    RenderTiled(view, TBounds{0, 0, W, H},
                [&](const TBounds& tile, const gdi::TDIBSectionRec& dib) { DrawTile(bb, tile, dib); });
}

bool GetDivBounds(int mode, int W, int H, TBounds& B1, TBounds& B2) {
    switch (mode) {
    case 0:
        B1 = {0, H / 4, W / 2, H / 2};
        B2 = {W / 2, H / 4, W / 2, H / 2};
        return true;
    case 1:
        B1 = {W / 4, 0, W / 2, H / 2};
        B2 = {W / 4, H / 2, W / 2, H / 2};
        return true;
    case 2:
        B1 = {0, 0, W / 2, H};
        B2 = {W / 2, 0, W / 2, H};
        return true;
    case 3:
        B1 = {0, 0, W, H / 2};
        B2 = {0, H / 2, W, H / 2};
        return true;
    default:
        return false;
    }
}

TPictureSize GetPictureSize(const TSavePictureInfo& in, int clientWidth, int clientHeight) {
    TPictureSize r;
    if (in.SizeMode == 0) {
        r.Width = clientWidth;
        r.Height = clientHeight;
        return r;
    }
    const TSavePictureInfo info = ClampPictureInfo(in);
    const double c = info.DPI * 0.03937007874015748;
    r.FactorSet = true;
    r.LineFactor = std::max(1.0, info.LineWeight * 0.25 * 0.3527777777777778 * c);
    auto up = [](double v) { return static_cast<int>(std::min(std::ceil(v), 2147483647.0)); };
    switch (info.UnitMode) {
    case 1:
        r.Width = up(info.Width * c);
        r.Height = up(info.Height * c);
        break;
    case 2:
        r.Width = up(info.Width * 10 * c);
        r.Height = up(info.Height * 10 * c);
        break;
    default:
        r.Width = up(info.Width);
        r.Height = up(info.Height);
        break;
    }
    return r;
}

TPictureType PictureTypeOf(const std::string& fileName) {
    const auto slash = fileName.find_last_of('/');
    const auto dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return TPictureType::Bmp;
    std::string ext = fileName.substr(dot);
    for (char& ch : ext)
        ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    if (ext == ".JPG")
        return TPictureType::Jpeg;
    if (ext == ".PNG")
        return TPictureType::Png;
    return TPictureType::Bmp;
}

// ---- writers

void WritePictureBMP(const TBigBitmap& bb, const std::string& fileName) {
    bb.SaveToFile(fileName);
}

namespace {

// One picture row as red, green, blue bytes.
void RowToRGB(const TBigBitmap& bb, int y, std::vector<std::uint8_t>& out) {
    const std::uint8_t* s = bb.Scanline(y);
    out.resize(static_cast<std::size_t>(bb.Width()) * 3);
    for (int x = 0; x < bb.Width(); ++x, s += 3) {
        out[3 * x] = s[2];
        out[3 * x + 1] = s[1];
        out[3 * x + 2] = s[0];
    }
}

void RequirePicture(const TBigBitmap& bb, const char* who) {
    if (bb.Empty() || bb.PixelFormat() != TBigBitmapPixelFormat::bbpf24bit)
        throw EWriteError(std::string(who) + ": The picture is empty");
}

struct TJpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

} // namespace

void WritePictureJPEG(const TBigBitmap& bb, const std::string& fileName) {
    RequirePicture(bb, "WritePictureJPEG");
    jpeg_compress_struct cinfo{};
    TJpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    std::vector<std::uint8_t> row;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(mem);
        throw EWriteError(std::string("WritePictureJPEG: ") + err.message);
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = static_cast<JDIMENSION>(bb.Width());
    cinfo.image_height = static_cast<JDIMENSION>(bb.Height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        RowToRGB(bb, static_cast<int>(cinfo.next_scanline), row);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    struct Free {
        unsigned char* p;
        ~Free() { std::free(p); }
    } free{mem};
    win::SaveFileSafely(fileName, std::string_view(reinterpret_cast<const char*>(mem), memSize));
}

namespace {

struct TPngSink {
    win::TSafeFileWriter* Writer;
    std::string Error;
};

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<TPngSink*>(png_get_io_ptr(png));
    try {
        sink->Writer->Write(data, length);
    } catch (const std::exception& e) {
        sink->Error = e.what();
        png_error(png, "write failed");
    }
}
void PngFlush(png_structp) {}

} // namespace

void WritePicturePNG(const TBigBitmap& bb, const std::string& fileName) {
    RequirePicture(bb, "WritePicturePNG");
    win::TSafeFileWriter writer(fileName);
    TPngSink sink{&writer, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        throw EWriteError("WritePicturePNG: Cannot create the PNG writer");
    }
    std::vector<std::uint8_t> row;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw EWriteError("WritePicturePNG: " + (sink.Error.empty() ? std::string("PNG error") : sink.Error));
    }
    png_set_write_fn(png, &sink, PngWrite, PngFlush);
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bb.Width()), static_cast<png_uint_32>(bb.Height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // The strips hold blue, green, red: libpng swaps them back per row.
    png_set_bgr(png);
    for (int y = 0; y < bb.Height(); ++y)
        png_write_row(png, const_cast<png_bytep>(bb.Scanline(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    writer.Commit();
}

void SavePicture(const std::string& fileName, const TSavePictureInfo& info, const TPictureSource& src) {
    struct Restore {
        const TPictureSource& s;
        ~Restore() {
            if (s.SetLineWeight)
                s.SetLineWeight(1.0);
        }
    } restore{src};
    const TPictureSize size = GetPictureSize(info, src.ClientWidth, src.ClientHeight);
    const int W = size.Width, H = size.Height;
    if (static_cast<std::int64_t>(W) * H > kMaxPicturePixels)
        throw EBigBitmapError("SavePicture: The picture of " + std::to_string(W) + " x " + std::to_string(H) +
                              " pixels is larger than " + std::to_string(kMaxPicturePixels) + " pixels");
    // The width limit of the big bitmap is checked before anything is rendered.
    if (gdi::TBitmap::StrideOf(W, 24) >= kBigBitmapMaxRowBytes)
        throw EBigBitmapError("TBigBitmap.SetBitmaps: Too Big Width or Too Many Pixel Bits");
    if (size.FactorSet && src.SetLineWeight)
        src.SetLineWeight(size.LineFactor);
    TBigBitmap picture;
    TBounds B1, B2;
    if (src.Partner && GetDivBounds(src.ScreenDivIdx, W, H, B1, B2)) {
        TBigBitmap first, second;
        RenderToBigBitmap(*src.View, B1.Width, B1.Height, first);
        RenderToBigBitmap(*src.Partner, B2.Width, B2.Height, second);
        picture.Canvas().SetBrushColor(gdi::GetSysColor(gdi::COLOR_BTNFACE));
        picture.SetBitmaps(W, H, TBigBitmapPixelFormat::bbpf24bit);
        gdi::TBitmap part;
        first.AssignTo(part);
        picture.Canvas().Draw(B1.Left, B1.Top, part);
        second.AssignTo(part);
        picture.Canvas().Draw(B2.Left, B2.Top, part);
    } else {
        RenderToBigBitmap(*src.View, W, H, picture);
    }
    switch (PictureTypeOf(fileName)) {
    case TPictureType::Jpeg:
        WritePictureJPEG(picture, fileName);
        break;
    case TPictureType::Png:
        WritePicturePNG(picture, fileName);
        break;
    case TPictureType::Bmp:
        WritePictureBMP(picture, fileName);
        break;
    }
}

} // namespace kel
