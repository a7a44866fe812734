/*
 * Reads and writes PNG through libpng's C interface, with small callbacks that carry the bytes
 * between libpng and a TStream. ReadInfo parses the signature and the first chunk by hand and lets
 * the stream go back to where it was. ReadImage goes over the stream three times from one start
 * position: for the header, for the amount of compressed data and for the pixels, so it must
 * rewind before the second and the third pass. An error inside libpng leaves by longjmp to the
 * helper that called it; the helper returns false and the reader or writer throws LibPngException.
 */
#include "engine/raster/LibPng.h"

#include "core/base/ScopedSetter.h"

#include <algorithm>
#include <cstring>

#include <png.h>
#include <zlib.h>

namespace kel {

namespace {

const char* const kOpenFail = "PNGファイルが開けませんでした";

// PNG numbers have their high byte first: 00 00 00 0D gives 13. The first three bytes are widened
// before the shift, so a first byte of 0x80 or more does not run into the sign of an int.
uint32_t Be32(const uint8_t* p) noexcept {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

struct TPngIo {
    TStream* S;
    bool Failed;
};

void ReadFn(png_structp png, png_bytep data, png_size_t n) {
    auto* io = static_cast<TPngIo*>(png_get_io_ptr(png));
    int64_t got = 0;
    try {
        got = io->S->Read(data, int64_t(n));
    } catch (...) {
        got = -1;
    }
    // A short read and a caught exception (got = -1) end alike. png_error jumps away, so it is
    // called after the catch block has ended; neither a C++ exception nor a jump out of a handler
    // may cross libpng's C frames.
    if (got != int64_t(n))
        png_error(png, "short PNG data");
}

void WriteFn(png_structp png, png_bytep data, png_size_t n) {
    auto* io = static_cast<TPngIo*>(png_get_io_ptr(png));
    bool ok = false;
    try {
        ok = io->S->Write(data, int64_t(n)) == int64_t(n);
    } catch (...) {
    }
    if (!ok) {
        io->Failed = true;
        png_error(png, "short PNG write");
    }
}
void FlushFn(png_structp) {}

// Drops libpng's text and jumps back to the setjmp of the helper that is running. The value 1
// makes the setjmp there look true, which leads into its clean-up branch.
void ErrorFn(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void WarnFn(png_structp, png_const_charp) {}

// The decoding, with plain data only between setjmp and longjmp. The
// image was made beforehand with the depth that Describe chose; rows are
// read into row pointers (tmp rows for 2-bit samples, widened after).
struct TPngPlan {
    uint32_t Width, Height;
    int BitDepth, ColorType, Interlace;
    int Depth; // of the image
};

// Fills the plan except Depth, which ReadImage chooses. png_read_info reads on to the first IDAT
// chunk, so the stream is left past the header and the caller has to set its position again.
bool ReadHeaderC(TStream* s, TPngPlan& plan) {
    TPngIo io{s, false};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorFn, WarnFn);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // A missing info struct and any later libpng error share this exit. Both pointers are set
    // before setjmp and not changed between it and a jump, so their values still hold here.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &io, ReadFn);
    // A width or height above 65536 makes png_read_info fail, which ends in the branch above and
    // returns false.
    png_set_user_limits(png, 65536, 65536);
    png_read_info(png, info);
    plan.Width = png_get_image_width(png, info);
    plan.Height = png_get_image_height(png, info);
    plan.BitDepth = png_get_bit_depth(png, info);
    plan.ColorType = png_get_color_type(png, info);
    plan.Interlace = png_get_interlace_type(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The caller provides one pointer per image row, each with room for a full row after the
// conversions below, and 256 entries in pal. On false the rows may be partly filled.
bool DecodeC(TStream* s, const TPngPlan& plan, png_bytep* rows, gdi::TRgbQuad* pal, int* palCount) {
    TPngIo io{s, false};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorFn, WarnFn);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &io, ReadFn);
    png_set_user_limits(png, 65536, 65536);
    png_read_info(png, info);
    const int ct = plan.ColorType;
    // The conversions have to be asked for before png_read_update_info, which fixes the row layout
    // that png_read_image then delivers. Stripping 16 bits keeps the high byte of a sample: 0xABCD
    // becomes 0xAB.
    if (plan.BitDepth == 16)
        png_set_strip_16(png);
    if (ct & PNG_COLOR_MASK_ALPHA)
        png_set_strip_alpha(png);
    // A 24-bit DIB row stores blue first, PNG stores red first.
    if (ct == PNG_COLOR_TYPE_RGB || ct == PNG_COLOR_TYPE_RGB_ALPHA)
        png_set_bgr(png);
    // An interlaced image comes in seven passes, and png_read_image goes over the same rows for
    // each of them until they are complete.
    if (plan.Interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *palCount = 0;
    if (ct == PNG_COLOR_TYPE_PALETTE) {
        png_colorp p = nullptr;
        int n = 0;
        if (png_get_PLTE(png, info, &p, &n) && p) {
            // pal has 256 entries, so the count is held to that.
            n = std::min(n, 256);
            for (int i = 0; i < n; ++i)
                pal[i] = gdi::TRgbQuad{p[i].blue, p[i].green, p[i].red, 0};
            *palCount = n;
        }
    }
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The bytes of all IDAT chunks of the PNG stream from its signature at the
// stream's position (to the end of what the stream holds).
uint64_t IdatBytes(TStream& s) {
    const int64_t size = s.Size();
    int64_t at = s.Position() + 8;
    uint64_t sum = 0;
    uint8_t h[8];
    while (at + 8 <= size) {
        s.SetPosition(at);
        if (s.Read(h, 8) != 8)
            break;
        const uint32_t len = Be32(h);
        if (std::memcmp(h + 4, "IDAT", 4) == 0)
            sum += len;
        if (std::memcmp(h + 4, "IEND", 4) == 0)
            break;
        // A chunk is 4 bytes of length, 4 of type, its data and 4 of CRC. IHDR at offset 8 with 13
        // bytes of data puts the next chunk at 8 + 12 + 13 = 33. The 64-bit sum cannot wrap for
        // any 32-bit length.
        at += 12 + int64_t(len);
    }
    return sum;
}

// The fewest bytes the image's rows inflate to (its samples, without the
// filter bytes).
uint64_t LeastImageBytes(const TPngPlan& plan) {
    const int channels = plan.ColorType == 2 ? 3 : plan.ColorType == 4 ? 2 : plan.ColorType == 6 ? 4 : 1;
    // Computed in double because the product of the header's numbers could overflow an integer.
    // 100 x 10 pixels of 1 bit give 1000 bits, so 125 bytes; row padding is left out, which keeps
    // this a lower bound. The cap keeps the conversion to uint64_t in range.
    const double bits = double(plan.Width) * double(plan.Height) * channels * plan.BitDepth;
    return uint64_t(std::min(bits / 8, 1e19));
}

bool EncodeC(TStream* s, const TKelDib* img, png_bytep* rows, const png_color* pal, int palCount,
             int bitDepth, int colorType) {
    TPngIo io{s, false};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorFn, WarnFn);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &io, WriteFn, FlushFn);
    // The header comes before the palette, and both before png_write_info, which writes them out.
    // For RGB images pal is not used.
    png_set_IHDR(png, info, png_uint_32(img->Width()), png_uint_32(img->Height()), bitDepth, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, pal, palCount);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

void TLibPngReader::ReadInfo() {
    TStream& s = Stream();
    const int64_t pos = s.Position();
    // Puts the stream back at the signature, where ReadImage expects to start. Exceptions are
    // swallowed because this may run while one of the throws below is unwinding.
    const TScopeRestore restore([&s, pos] {
        try {
            s.SetPosition(pos);
        } catch (...) {
        }
    });
    // Signature, chunk length and type, IHDR data, CRC. This places the width at b + 16, the
    // height at b + 20, bit depth and colour type at b[24] and b[25], and the CRC at b + 29.
    uint8_t b[8 + 8 + 13 + 4];
    if (s.Read(b, 8) != 8)
        throw LibPngException("無効なファイルです");
    static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::memcmp(b, kSig, 8) != 0)
        throw LibPngException("PNGファイルではありません");
    if (s.Read(b + 8, 8) != 8 || std::memcmp(b + 12, "IHDR", 4) != 0 || Be32(b + 8) != 13)
        throw LibPngException(kOpenFail);
    if (s.Read(b + 16, 17) != 17)
        throw LibPngException(kOpenFail);
    // A chunk's CRC covers its type and data but not its length: 4 + 13 = 17 bytes from b + 12.
    const uint32_t crc = uint32_t(crc32(crc32(0, nullptr, 0), b + 12, 17));
    if (crc != Be32(b + 29))
        throw LibPngException(kOpenFail);
    // A value above INT32_MAX would turn negative in an int, so it is clamped.
    FWidth = int(std::min<uint32_t>(Be32(b + 16), INT32_MAX));
    FHeight = int(std::min<uint32_t>(Be32(b + 20), INT32_MAX));
    const int depth = b[24], type = b[25];
    // Gray, palette and gray with alpha. The depth reported is that of the decoded image, so 2
    // bits count as 4 and 16 bits as 8.
    if (type == 0 || type == 3 || type == 4) {
        if (depth == 1)
            FBitCount = 1;
        else if (depth == 2 || depth == 4)
            FBitCount = 4;
        else if (depth == 8 || depth == 16)
            FBitCount = 8;
    } else if (type == 2 || type == 6) {
        FBitCount = 24;
    }
    FDPI = 96;
    FCompressionText = "PNG";
}

// Builds the image in a local TKelDib and moves it to dst at the very end, so a throw on the way
// leaves dst as it was. The header is read again by libpng here; the fields set by ReadInfo are
// not used.
void TLibPngReader::ReadImage(TKelDib& dst) {
    TStream& s = Stream();
    const int64_t start = s.Position();
    TPngPlan plan{};
    if (!ReadHeaderC(&s, plan))
        throw LibPngException(kOpenFail);
    const int ct = plan.ColorType;
    const bool indexed =
        ct == PNG_COLOR_TYPE_PALETTE || ct == PNG_COLOR_TYPE_GRAY || ct == PNG_COLOR_TYPE_GRAY_ALPHA;
    const int bd = plan.BitDepth;
    plan.Depth = !indexed ? 24 : bd == 1 ? 1 : bd <= 4 ? 4 : 8;
    if (ct == PNG_COLOR_TYPE_GRAY_ALPHA)
        plan.Depth = 8; // gray with alpha has 8 or 16 bits
    // Deflate gives at most 1032 bytes of one: an image the file's data
    // cannot hold is refused before its room is taken.
    s.SetPosition(start);
    // The extra 1024 bytes leave room for very small images. With 1000 bytes of IDAT data, an
    // image of up to 1000 * 1032 + 1024 = 1033024 bytes passes.
    if (LeastImageBytes(plan) > IdatBytes(s) * 1032 + 1024)
        throw LibPngException(std::string(kOpenFail) + "\r\n画像データが画像の大きさに足りません");
    TKelDib img;
    try {
        CreateDIB(img, int(std::min<uint32_t>(plan.Width, INT32_MAX)),
                  int(std::min<uint32_t>(plan.Height, INT32_MAX)), plan.Depth, true);
    } catch (const EKelError& e) {
        throw LibPngException(std::string(kOpenFail) + "\r\n" + e.what());
    }
    const int h = img.Height(), w = img.Width();
    // 2-bit samples come as 2-bit rows and are widened to nibbles.
    const bool widen = indexed && bd == 2;
    // Four 2-bit samples share a byte, so a width of 5 needs (5 + 3) / 4 = 2 bytes per row. The
    // buffer is not resized later, as the row pointers point into it.
    std::vector<uint8_t> tmp(widen ? size_t((w + 3) / 4) * size_t(h) : 0);
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        rows[size_t(y)] = widen ? tmp.data() + size_t(y) * size_t((w + 3) / 4) : img.ScanLine(y);
    gdi::TRgbQuad pal[256];
    int palCount = 0;
    // IdatBytes has moved the stream; DecodeC must start at the signature again.
    s.SetPosition(start);
    if (!DecodeC(&s, plan, rows.data(), pal, &palCount))
        throw LibPngException(kOpenFail);
    // The first sample of a byte sits in its top bits: x = 5 reads byte 1 with a shift of 6 - 2 *
    // 1 = 4.
    if (widen)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                SetPixels(img, x, y, uint32_t((rows[size_t(y)][x / 4] >> (6 - 2 * (x % 4))) & 3));
    if (ct == PNG_COLOR_TYPE_PALETTE) {
        img.Palette().assign(pal, pal + palCount);
    } else if (indexed) {
        // A gray ramp from black to white over the levels of the file. Two bits give 4 levels, 0,
        // 85, 170 and 255, in a table of 16 whose other 12 entries stay black and are not used by
        // a pixel; 16-bit samples were narrowed, so they count as 8 bits.
        const int levels = 1 << std::min(bd, 8);
        const int entries = plan.Depth == 1 ? 2 : plan.Depth == 4 ? 16 : 256;
        auto& p = img.Palette();
        p.assign(size_t(entries), gdi::TRgbQuad{});
        for (int i = 0; i < entries && i < levels; ++i) {
            const uint8_t g = uint8_t(i * 255 / (levels - 1));
            p[size_t(i)] = gdi::TRgbQuad{g, g, g, 0};
        }
    }
    // The move replaces all of dst, so its mask setting is carried over to the new image first.
    img.SetMaskEnabled(dst.MaskEnabled());
    dst = std::move(img);
}

void TLibPngWriter::Encode(const TKelDib& src) {
    if (src.Empty())
        throw LibPngException("ビットマップイメージがありません。");
    InitStreamPosition();
    const int bits = src.BitCount();
    const bool indexed = bits <= 8;
    std::vector<png_color> pal;
    std::vector<std::vector<uint8_t>> own;
    std::vector<png_bytep> rows(size_t(src.Height()));
    if (indexed) {
        for (const gdi::TRgbQuad& q : src.Palette())
            pal.push_back(png_color{q.rgbRed, q.rgbGreen, q.rgbBlue});
        // A palette PNG needs at least one colour and at most as many as the bit depth can
        // address, which is 16 for 4 bits; hence this black entry and the cut below.
        if (pal.empty())
            pal.push_back(png_color{0, 0, 0});
        pal.resize(std::min<size_t>(pal.size(), size_t(1) << bits));
        for (int y = 0; y < src.Height(); ++y)
            rows[size_t(y)] = const_cast<png_bytep>(src.ScanLine(y));
    } else {
        // RGB rows are built in buffers of their own, red first. own keeps them alive until
        // EncodeC returns, while indexed images are passed to libpng straight from their scan
        // lines.
        own.assign(size_t(src.Height()), std::vector<uint8_t>(size_t(src.Width()) * 3));
        for (int y = 0; y < src.Height(); ++y) {
            uint8_t* o = own[size_t(y)].data();
            for (int x = 0; x < src.Width(); ++x) {
                const uint32_t q = GetPixel_RGBQuad(src, x, y);
                o[3 * x] = uint8_t(q >> 16);
                o[3 * x + 1] = uint8_t(q >> 8);
                o[3 * x + 2] = uint8_t(q);
            }
            rows[size_t(y)] = o;
        }
    }
    if (!EncodeC(&Stream(), &src, rows.data(), pal.data(), int(pal.size()), indexed ? bits : 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB))
        throw LibPngException("PNGファイルの保存に失敗しました");
}

namespace {

class TLibPngInfo final : public TKelDibFileformat {
public:
    std::unique_ptr<TKelDibReader> MakeReader() const override { return std::make_unique<TLibPngReader>(); }
    std::unique_ptr<TKelDibWriter> MakeWriter() const override { return std::make_unique<TLibPngWriter>(); }
    std::vector<std::string> Exts() const override { return {".png"}; }
    std::vector<std::string> WExts() const override { return {".pgw", ".pngw", ".wld"}; }
};

} // namespace

const TKelDibFileformat& LibPngInfo() {
    // Made at the first call and kept until the program ends, so callers may hold the reference.
    static const TLibPngInfo f;
    return f;
}

} // namespace kel
