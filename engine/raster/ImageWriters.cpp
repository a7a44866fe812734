/*
 * Writes an image to disk as BMP, PNG, TIFF or JPEG without exposing a half-written file under the
 * final name. A writer takes the target name in BeginWriter, encodes into a temporary file beside
 * it in Encode, and renames that file over the target in EndWriter, so the calls must come in this
 * order. The base class owns the naming, renaming and removal, while the per-format subclasses
 * only fill the path they are given. PNG and JPEG share the packed RGB buffer from ImageToRgb.
 * SaveRasterImage runs the whole sequence with fixed quality settings.
 */
#include "engine/raster/ImageWriters.h"

#include "engine/raster/LibTiff.h"

#include "platform/sys/Codec.h"

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <jpeglib.h>
#include <png.h>

namespace kel {

namespace {

// ImageToRgb takes both results apart with the same GetRValue family, so the two branches must
// deliver red, green and blue in the same byte positions.
uint32_t PixelOf(const TKelDib& image, int x, int y) {
    if (image.BitCount() >= 24)
        return image.Pixel(x, y);
    return GetPixel_TColor(image, x, y);
}

class TBmpWriter final : public TImageWriter {
    bool DoEncode(const TKelDib& image, const std::string& path) override {
        const std::vector<uint8_t> bytes = image.SaveToBytes();
        std::ofstream f(path, std::ios::binary);
        // A failed open needs no test of its own: the stream stays in its failed state, write does
        // nothing and the result is false.
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return bool(f);
    }
};

class TPngWriter final : public TImageWriter {
    bool DoEncode(const TKelDib& image, const std::string& path) override {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        // Built before setjmp, so a jump back from libpng never skips the vector's destructor.
        std::vector<uint8_t> rgb = ImageToRgb(image);
        bool ok = false;
        // A libpng error inside the block jumps back here with a nonzero value; the block is then
        // skipped and ok stays false, while the cleanup below still runs.
        if (png && info && !setjmp(png_jmpbuf(png))) {
            png_init_io(png, f);
            png_set_compression_level(png, FZipQuality);
            png_set_IHDR(png, info, png_uint_32(image.Width()), png_uint_32(image.Height()), 8,
                         PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            for (int y = 0; y < image.Height(); ++y)
                png_write_row(png, rgb.data() + size_t(y) * size_t(image.Width()) * 3);
            png_write_end(png, nullptr);
            ok = true;
        }
        png_destroy_write_struct(&png, &info);
        // fclose stands first so the file is closed even when encoding failed; a failed last flush
        // also counts as failure.
        return std::fclose(f) == 0 && ok;
    }
};

// TIFF goes through the format's own writer on a stream; the compression
// chosen by depth when none is set (Group 4 for one bit, Deflate else).
class TTiffWriter final : public TImageWriter {
    bool DoEncode(const TKelDib& image, const std::string& path) override {
        try {
            // The TIFF is completed in memory first, so an EKelError during encoding leaves
            // nothing written at path.
            TMemoryStream m;
            TLibTiffWriter w;
            w.BeginWriterStream(m);
            w.SetCompression(FCompression != 0 ? FCompression : image.BitCount() == 1 ? 4 : 32946);
            w.SetQuality(FQuality);
            w.SetZipQuality(FZipQuality);
            w.Encode(image.BitCount() == 32 ? Without32(image) : image);
            w.EndWriter();
            m.SaveToFile(path);
            return true;
        } catch (const EKelError&) {
            return false;
        }
    }
    // 32-bit images are written as 24-bit RGB.
    static TKelDib Without32(const TKelDib& image) {
        TKelDib d(image.Width(), image.Height(), 24);
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                d.SetPixel(x, y, image.Pixel(x, y));
        return d;
    }
};

struct TJpegError {
    // Must stay the first member: error_exit gets a pointer to mgr and casts it back to the whole
    // struct to reach jump.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

class TJpegWriter final : public TImageWriter {
    bool DoEncode(const TKelDib& image, const std::string& path) override {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return false;
        std::vector<uint8_t> rgb = ImageToRgb(image);
        // Zeroed so that jpeg_destroy_compress is harmless even if jpeg_create_compress itself
        // fails.
        jpeg_compress_struct cinfo{};
        TJpegError err{};
        cinfo.err = jpeg_std_error(&err.mgr);
        // The library's default handler ends the process, and a replacement may not return, hence
        // the jump.
        err.mgr.error_exit = [](j_common_ptr c) {
            std::longjmp(reinterpret_cast<TJpegError*>(c->err)->jump, 1);
        };
        // Survives the long jump back from the library's error exit.
        volatile bool ok = false;
        if (!setjmp(err.jump)) {
            jpeg_create_compress(&cinfo);
            jpeg_stdio_dest(&cinfo, f);
            cinfo.image_width = JDIMENSION(image.Width());
            cinfo.image_height = JDIMENSION(image.Height());
            cinfo.input_components = 3;
            cinfo.in_color_space = JCS_RGB;
            jpeg_set_defaults(&cinfo);
            jpeg_set_quality(&cinfo, FQuality, TRUE);
            jpeg_start_compress(&cinfo, TRUE);
            // The library advances next_scanline itself. Rows are packed without padding: at width
            // 100, row 2 starts at byte 600.
            while (cinfo.next_scanline < cinfo.image_height) {
                JSAMPROW row = rgb.data() + size_t(cinfo.next_scanline) * size_t(image.Width()) * 3;
                jpeg_write_scanlines(&cinfo, &row, 1);
            }
            jpeg_finish_compress(&cinfo);
            ok = true;
        }
        jpeg_destroy_compress(&cinfo);
        return std::fclose(f) == 0 && ok;
    }
};

} // namespace

std::vector<uint8_t> ImageToRgb(const TKelDib& image) {
    const int w = image.Width(), h = image.Height();
    // Widening to size_t before multiplying matters: 40000 x 40000 x 3 is 4.8 billion, beyond int.
    // A negative side counts as zero and gives an empty result.
    std::vector<uint8_t> out(size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0) * 3);
    size_t i = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = PixelOf(image, x, y);
            out[i++] = uint8_t(gdi::GetRValue(c));
            out[i++] = uint8_t(gdi::GetGValue(c));
            out[i++] = uint8_t(gdi::GetBValue(c));
        }
    return out;
}

TImageWriter::~TImageWriter() {
    // A name still held here means the rename never succeeded, so the leftover is deleted; the
    // error code keeps a missing file from throwing.
    if (!FTemp.empty()) {
        std::error_code ec;
        std::filesystem::remove(FTemp, ec);
    }
}

bool TImageWriter::BeginWriter(const std::u16string& fileName) {
    FTarget = Utf16ToUtf8(fileName);
    // Same directory as the target, so the rename need not cross file systems.
    FTemp = FTarget + ".tmp~";
    FEncoded = false;
    return !FTarget.empty();
}

bool TImageWriter::Encode(const TKelDib& image) {
    if (FTemp.empty() || image.Empty())
        return false;
    FEncoded = DoEncode(image, FTemp);
    return FEncoded;
}

bool TImageWriter::EndWriter() {
    if (!FEncoded)
        return false;
    std::error_code ec;
    // Replaces an existing target. On failure FTemp is kept, and the destructor removes the file.
    std::filesystem::rename(FTemp, FTarget, ec);
    if (ec)
        return false;
    FTemp.clear();
    return true;
}

std::unique_ptr<TImageWriter> MakeImageWriter(EImageFormat format) {
    switch (format) {
    case EImageFormat::Bmp:
        return std::make_unique<TBmpWriter>();
    case EImageFormat::Png:
        return std::make_unique<TPngWriter>();
    case EImageFormat::Tiff:
        return std::make_unique<TTiffWriter>();
    case EImageFormat::Jpeg:
        return std::make_unique<TJpegWriter>();
    }
    return nullptr;
}

bool SaveRasterImage(const std::u16string& fileName, int32_t format, const TKelDib& image) {
    // Keeps out numbers for which MakeImageWriter would return null, since w is dereferenced
    // directly below.
    if (format < 0 || format > 3)
        return false;
    std::unique_ptr<TImageWriter> w = MakeImageWriter(EImageFormat(format));
    if (!w->BeginWriter(fileName))
        return false;
    w->FQuality = 90;
    w->FZipQuality = 9;
    if (format == 2)
        w->FCompression = image.BitCount() == 1 ? 4 : 32946;
    // A failed Encode skips the rename, leaving any earlier target file as it was.
    return w->Encode(image) && w->EndWriter();
}

} // namespace kel
