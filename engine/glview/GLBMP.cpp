/*
 * Holds a picture in memory as 32-bit red, green, blue, alpha pixels with the bottom row first,
 * and moves it between image files, pixel operations and OpenGL textures. Loading decodes by file
 * extension into that one buffer and then pads it to power-of-two sides. Saving walks the rows
 * back in the order of the chosen format, encodes in memory and replaces the target in one step.
 * The pixel operations work on the buffer alone, so a texture shows their result after it is
 * generated again. Textures are remembered together with the context that made them, because a
 * name means nothing in another context.
 */
#include "engine/glview/GLBMP.h"

#include "engine/glview/GLOffscreen.h"
#include "engine/raster/BmpFile.h"
#include "engine/raster/LibJpeg.h"

#include "platform/gdi/Bitmap.h"

#include <GL/glext.h>
#include <GL/glu.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace kel {

namespace {

// At this side length a full picture takes 16384 * 16384 * 4 = 1073741824 bytes, which still fits
// the int that holds the image size. Raising the limit to 32768 would overflow it.
constexpr int kMaxSide = 16384;                                   // larger than any texture
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{1} << 30; // 1 GiB

// Lower-cases the extension, dot included, so "A.JPG" gives ".jpg". A name without an extension
// gives an empty string, which matches no format in LoadImage or SaveImage.
std::string LowerExt(const std::string& filename) {
    std::string ext = std::filesystem::path(filename).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool ReadFile(const std::string& filename, std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(filename, ec);
    // The size is checked before the buffer is allocated. A missing file ends here too, through
    // the error code instead of an exception.
    if (ec || size > kMaxFileBytes)
        return false;
    std::ifstream in(filename, std::ios::binary);
    if (!in)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // A file that became shorter after its size was taken counts as a failure, so callers don't
    // decode a zero-filled tail. An empty file succeeds with an empty buffer.
    return static_cast<std::uintmax_t>(in.gcount()) == size;
}

// Writes beside the target and renames over it, so a failed save keeps the old file.
bool WriteFileAtomic(const std::string& filename, const std::vector<std::uint8_t>& bytes) {
    // The temporary file shares the target's folder and normally its file system, which a plain
    // rename needs.
    const std::string tmp = filename + ".tmp~";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            out.close();
            std::remove(tmp.c_str());
            return false;
        }
    }
    // The inner block has closed the stream by now, so the rename acts on a file that is no longer
    // being written.
    std::error_code ec;
    std::filesystem::rename(tmp, filename, ec);
    if (ec)
        std::remove(tmp.c_str());
    return !ec;
}

// Puts the value together byte by byte, lowest first, so the result depends neither on the host's
// byte order nor on the alignment of p.
std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Smallest power of two not below n: 300 gives 512, 256 stays 256. Zero stays zero, which lets
// PadToPowerOfTwo leave an empty image alone. Callers keep n within kMaxSide, so the shift can't
// overflow.
int NextPow2(int n) {
    if (n <= 0)
        return 0;
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// A channel of n bits widened to 8 by repeating its bits.
std::uint8_t Widen(std::uint32_t a, int n) {
    // Copying the top bits into the freed low bits maps zero to 0 and the largest value to 255,
    // where a plain shift would stop short. For 5 bits, 31 gives 31 * 8 + 31 / 4 = 255 and 16
    // gives 128 + 4 = 132.
    switch (n) {
    case 1:
        return static_cast<std::uint8_t>(a ? 255 : 0);
    case 2:
        return static_cast<std::uint8_t>(a * 64 + a * 16 + a * 4 + a);
    case 3:
        return static_cast<std::uint8_t>(a * 32 + a * 4 + a / 2);
    case 4:
        return static_cast<std::uint8_t>(a * 17);
    case 5:
        return static_cast<std::uint8_t>(a * 8 + a / 4);
    case 6:
        return static_cast<std::uint8_t>(a * 4 + a / 16);
    case 7:
        return static_cast<std::uint8_t>(a * 2 + a / 64);
    default:
        return static_cast<std::uint8_t>(a);
    }
}

// Finds the run of set bits in the mask, shifts the channel down and widens it. With mask 0x03E0
// the shift is 5 and the width 5, so pixel 0x0200 gives 16 and then 132.
std::uint8_t MaskChannel(std::uint32_t pixel, std::uint32_t mask) {
    // An absent channel reads as 0. Without this exit the search for the lowest set bit would not
    // end.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1u))
        ++shift;
    int bits = 0;
    // The bound of 32 comes first, because a mask that reaches the top bit would otherwise be
    // shifted by its full width, which is undefined.
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1u))
        ++bits;
    return Widen((pixel & mask) >> shift, bits);
}

// Mgr has to stay the first member: libjpeg hands back a pointer to it, and JpegErrorExit casts
// that pointer to the whole struct to reach Jump.
struct TJpegError {
    jpeg_error_mgr Mgr;
    std::jmp_buf Jump;
};

// Replaces libjpeg's default handler, which ends the process. It must not return, so it jumps back
// to the setjmp in WriteJPG.
void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
    std::longjmp(err->Jump, 1);
}

// GLU's mipmap builder reads the context's version: nothing to do without one.
bool HaveContext() {
    return glGetString(GL_VERSION) != nullptr;
}

} // namespace

// For 16-bit bitmaps the first three palette entries hold the channel masks instead of colours,
// stored low byte first as SetMasks writes them.
std::uint32_t TPalette::redMask() const {
    return U32(Colors[0]);
}
std::uint32_t TPalette::greenMask() const {
    return U32(Colors[1]);
}
std::uint32_t TPalette::blueMask() const {
    return U32(Colors[2]);
}
void TPalette::SetMasks(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    const std::uint32_t m[3] = {r, g, b};
    // Lowest byte first, the order U32 reads: 0x7C00 is stored as 00, 7C, 00, 00.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k)
            Colors[i][k] = static_cast<std::uint8_t>(m[i] >> (8 * k));
}

TGLBMP::~TGLBMP() {
    // The texture name needs the context that made it; with none current
    // there is nothing left to delete.
    if ((FTextureID != 0 || FSpareID != 0) && HaveContext())
        DeleteTexture();
}

tagGLRGBQUAD* TGLBMP::GetScanline(int nLine) {
    if (nLine < 0 || nLine >= FHeight || rgbBits.empty())
        return nullptr;
    return rgbBits.data() + static_cast<std::size_t>(FHeight - 1 - nLine) * static_cast<std::size_t>(FWidth);
}

tagGLRGBQUAD TGLBMP::TransparentColor() const {
    if (rgbBits.empty())
        return {};
    // The first pixel of the last stored row is the picture's top-left corner, which serves as the
    // colour key in SetAutoAlpha and as the fill colour in PadToPowerOfTwo.
    return rgbBits[static_cast<std::size_t>(FHeight - 1) * static_cast<std::size_t>(FWidth)];
}

bool TGLBMP::TakePixels(std::vector<tagGLRGBQUAD>&& px, int w, int h) {
    rgbBits = std::move(px);
    FWidth = w;
    FHeight = h;
    // The buffer has four bytes a pixel whatever the file held, so this replaces the depth a
    // reader stored earlier. FImageSize is left to the readers.
    FColorDepth = 32;
    return true;
}

// Drops the mask together with the pixels, since it was derived from them. The texture names stay:
// a generated texture can outlive the pixels it was built from.
void TGLBMP::FreeImage() {
    rgbBits.clear();
    rgbBits.shrink_to_fit();
    FMask.reset();
    FWidth = FHeight = 0;
}

// The old image is gone even when the new size is refused. A new one starts with value-initialized
// pixels, so alpha is not preset to opaque.
void TGLBMP::InitEmpty(int w, int h) {
    FreeImage();
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return;
    FWidth = w;
    FHeight = h;
    FColorDepth = 32;
    rgbBits.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), tagGLRGBQUAD{});
    FImageSize = w * h * 4;
}

bool TGLBMP::LoadImage(const std::string& filename) {
    // Clearing first means that a failed load leaves an empty image, not the previous one.
    FreeImage();
    FRect = {0, 0, 1, 1};
    const std::string ext = LowerExt(filename);
    bool ok;
    if (ext == ".bmp")
        ok = ReadBMP(filename);
    else if (ext == ".jpg" || ext == ".jpeg")
        ok = ReadJPG(filename);
    else if (ext == ".tga")
        ok = ReadTGA(filename);
    else
        return false;
    // Runs after a failed read as well. The size is 0 by 0 then, and the padding returns at once.
    PadToPowerOfTwo();
    return ok;
}

// Keeps the picture at the start of the buffer, so the added space lies to its right and above it:
// 300 by 200 becomes 512 by 256. The fill repeats the top-left colour, so TransparentColor still
// returns the same red, green and blue afterwards, and SetAutoAlpha makes the added space
// transparent too.
void TGLBMP::PadToPowerOfTwo() {
    const int w = NextPow2(FWidth), h = NextPow2(FHeight);
    if (w == FWidth && h == FHeight)
        return;
    tagGLRGBQUAD fill = TransparentColor();
    fill.alpha = 255;
    std::vector<tagGLRGBQUAD> padded(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill);
    // Row by row, because the rows lie further apart in the wider buffer; one block copy would
    // shear the picture.
    for (int r = 0; r < FHeight; ++r)
        std::copy_n(rgbBits.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(FWidth), FWidth,
                    padded.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w));
    rgbBits = std::move(padded);
    FWidth = w;
    FHeight = h;
    FImageSize = w * h * 4;
}

bool TGLBMP::ReadBMP(const std::string& filename) {
    std::vector<std::uint8_t> f;
    if (!ReadFile(filename, f))
        return false;
    TBmpFileParts parts;
    try {
        // The parser reports a malformed file by an exception, which becomes a plain false here as
        // in the other failures.
        parts = ReadBmpFileParts(f.data(), f.size(), 0);
    } catch (const EKelError&) {
        return false;
    }
    const gdi::TBitmapInfoHeader& hd = parts.Head;
    const std::int32_t w = hd.biWidth;
    const int bits = hd.biBitCount;
    const std::uint32_t comp = hd.biCompression;
    if (parts.HeaderSize < 40)
        return false; // the old core header is refused
    // Accepts plain pixels and pixels described by channel masks; run-length coded files are
    // refused, since the loop below reads fixed-width rows.
    if (comp != 0 && comp != 3)
        return false;
    if (bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    // A negative height marks a file whose first row is the top one. Its magnitude is the real
    // height.
    const bool topDown = hd.biHeight < 0;
    const int h = topDown ? -hd.biHeight : hd.biHeight;
    if (w > kMaxSide || h > kMaxSide)
        return false;
    FColorDepth = bits;
    if (bits == 16) {
        if (comp == 3)
            FPalette.SetMasks(parts.Masks[0], parts.Masks[1], parts.Masks[2]);
        else
            FPalette.SetMasks(0x7C00, 0x03E0, 0x001F); // the 5-5-5 layout of uncompressed 16-bit images
    } else if (bits < 16) {
        if (parts.FileClrUsed > 256)
            return false;
        // Zeroing first makes a pixel index beyond the colours of the file read as black instead
        // of a colour left from an earlier load.
        std::memset(FPalette.Colors, 0, sizeof FPalette.Colors);
        for (std::size_t i = 0; i < parts.Colors.size(); ++i) {
            const gdi::TRgbQuad& q = parts.Colors[i];
            FPalette.Colors[i][0] = q.rgbBlue;
            FPalette.Colors[i][1] = q.rgbGreen;
            FPalette.Colors[i][2] = q.rgbRed;
            FPalette.Colors[i][3] = q.rgbReserved;
        }
    }
    const std::size_t rowBytes = static_cast<std::size_t>(gdi::TBitmap::StrideOf(w, bits));
    // Uncompressed files may leave the size field at zero, so it is computed from the padded row
    // length then.
    FImageSize = static_cast<int>(hd.biSizeImage ? hd.biSizeImage : rowBytes * static_cast<std::size_t>(h));
    std::vector<tagGLRGBQUAD> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int r = 0; r < h; ++r) {
        const std::uint8_t* src = &f[parts.PixelPos + static_cast<std::size_t>(r) * rowBytes];
        // Bottom-up files already have the order of the buffer. For a top-down file of 100 rows,
        // file row 0 goes to stored row 99.
        const int memRow = topDown ? h - 1 - r : r;
        tagGLRGBQUAD* dst = px.data() + static_cast<std::size_t>(memRow) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x) {
            tagGLRGBQUAD& q = dst[x];
            switch (bits) {
            case 4: {
                // Two pixels share a byte, the left one in the high half: x = 0 takes the upper
                // four bits of byte 0, x = 1 the lower four. The palette is stored blue first,
                // hence the indices 2, 1, 0 below.
                const int idx = (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
                q = {FPalette.Colors[idx][2], FPalette.Colors[idx][1], FPalette.Colors[idx][0], 255};
                break;
            }
            case 8: {
                const int idx = src[x];
                q = {FPalette.Colors[idx][2], FPalette.Colors[idx][1], FPalette.Colors[idx][0], 255};
                break;
            }
            case 16: {
                const std::uint32_t v = U16(src + 2 * x);
                q = {MaskChannel(v, FPalette.redMask()), MaskChannel(v, FPalette.greenMask()),
                     MaskChannel(v, FPalette.blueMask()), 255};
                break;
            }
            case 24:
                // Bytes lie in the file as blue, green, red. Alpha is set to 255 for each bit
                // depth here, so a loaded bitmap is fully opaque until one of the alpha operations
                // runs.
                q = {src[3 * x + 2], src[3 * x + 1], src[3 * x], 255};
                break;
            case 32:
                q = {src[4 * x + 2], src[4 * x + 1], src[4 * x], 255};
                break;
            default:
                return false;
            }
        }
    }
    return TakePixels(std::move(px), w, h);
}

bool TGLBMP::ReadJPG(const std::string& filename) {
    std::vector<std::uint8_t> f;
    if (!ReadFile(filename, f) || f.empty())
        return false;
    TKelDib img;
    try {
        TMemoryStream m(f);
        TLibJpegReader reader;
        reader.BeginReaderStream(m);
        // Checked between reading the header and decoding, so an oversized picture is refused
        // before its pixels are decoded.
        if (reader.Width() > kMaxSide || reader.Height() > kMaxSide)
            return false;
        reader.Decode(img);
    } catch (const EKelError&) {
        return false;
    }
    const int w = img.Width(), h = img.Height();
    if (w <= 0 || h <= 0)
        return false;
    std::vector<tagGLRGBQUAD> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = img.ScanLine(y); // blue, green, red
        // Scan lines arrive from the top, so they are stored in reverse to keep the bottom row
        // first.
        tagGLRGBQUAD* dst = px.data() + static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x)
            dst[x] = {src[3 * x + 2], src[3 * x + 1], src[3 * x], 255};
    }
    FImageSize = w * h * 4;
    return TakePixels(std::move(px), w, h);
}

bool TGLBMP::ReadTGA(const std::string& filename) {
    std::vector<std::uint8_t> f;
    if (!ReadFile(filename, f) || f.size() < 18)
        return false;
    const std::size_t idLength = f[0];
    // Takes uncompressed true-colour files without a colour map; other kinds, run-length coded
    // ones included, are refused.
    if (f[1] != 0 || f[2] != 2)
        return false;
    const int w = U16(&f[12]), h = U16(&f[14]), bpp = f[16];
    // This descriptor bit says that the first row is the top one; without it the rows already come
    // in the order of the buffer.
    const bool topDown = (f[17] & 0x20) != 0;
    if (bpp != 24 && bpp != 32)
        return false;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return false;
    const std::size_t bytesPer = static_cast<std::size_t>(bpp / 8);
    const std::size_t need = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * bytesPer;
    // The image ID field lies between the header and the pixels.
    const std::size_t start = 18 + idLength;
    // The first test keeps the unsigned subtraction in the second from wrapping. A 10 by 10
    // picture at 24 bits without an ID field needs 18 + 300 = 318 bytes; extra bytes after the
    // pixels are ignored.
    if (f.size() < start || f.size() - start < need)
        return false;
    FColorDepth = bpp;
    FImageSize = static_cast<int>(need);
    std::vector<tagGLRGBQUAD> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int r = 0; r < h; ++r) {
        const std::uint8_t* src =
            &f[start + static_cast<std::size_t>(r) * static_cast<std::size_t>(w) * bytesPer];
        tagGLRGBQUAD* dst =
            px.data() + static_cast<std::size_t>(topDown ? h - 1 - r : r) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = src + static_cast<std::size_t>(x) * bytesPer;
            dst[x] = {p[2], p[1], p[0], bpp == 32 ? p[3] : std::uint8_t{255}};
        }
    }
    return TakePixels(std::move(px), w, h);
}

// Picks the writer by extension. PNG can be written although LoadImage doesn't read it. Alpha
// survives in TGA alone, as the other three writers go through PackRow, which drops it.
bool TGLBMP::SaveImage(const std::string& filename) {
    if (rgbBits.empty())
        return false;
    const std::string ext = LowerExt(filename);
    if (ext == ".bmp")
        return WriteBMP(filename);
    if (ext == ".jpg" || ext == ".jpeg")
        return WriteJPG(filename);
    if (ext == ".tga")
        return WriteTGA(filename);
    if (ext == ".png")
        return WritePNG(filename);
    return false;
}

// Replaces the image with the contents of the current viewport and, given a name, saves it. The
// capture keeps the viewport's exact size without power-of-two padding. An empty name means
// capture only. The old image is lost even when the viewport is refused.
bool TGLBMP::SaveScreen(const std::string& filename) {
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    FreeImage();
    if (vp[2] <= 0 || vp[3] <= 0 || vp[2] > kMaxSide || vp[3] > kMaxSide)
        return false;
    InitEmpty(vp[2], vp[3]);
    glFinish();
    // Pack settings left by other drawing code could add gaps or offsets between rows and make
    // glReadPixels write outside the buffer, which has exactly width * height * 4 bytes. OpenGL
    // delivers the bottom row first, so no flip is needed.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    // From the viewport's own corner: a viewport that does not start at the
    // window's origin is captured, not the window's bottom-left part.
    glReadPixels(vp[0], vp[1], FWidth, FHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgbBits.data());
    if (filename.empty())
        return true;
    return SaveImage(filename);
}

// Writes one row, counted from the top, as three bytes a pixel without alpha. The caller provides
// at least FWidth * 3 bytes and asks for blue first where the format stores it so.
void TGLBMP::PackRow(int y, std::uint8_t* out, bool bgr) const {
    const tagGLRGBQUAD* src =
        rgbBits.data() + static_cast<std::size_t>(FHeight - 1 - y) * static_cast<std::size_t>(FWidth);
    for (int x = 0; x < FWidth; ++x, out += 3) {
        out[0] = bgr ? src[x].blue : src[x].red;
        out[1] = src[x].green;
        out[2] = bgr ? src[x].red : src[x].blue;
    }
}

bool TGLBMP::WriteBMP(const std::string& filename) const {
    gdi::TBitmap b(FWidth, FHeight, 24);
    for (int y = 0; y < FHeight; ++y)
        PackRow(y, b.ScanLine(y), true);
    return WriteFileAtomic(filename, b.SaveToBytes());
}

bool TGLBMP::WriteTGA(const std::string& filename) const {
    std::vector<std::uint8_t> b(18, 0);
    // Uncompressed true colour. The descriptor byte stays zero, which means that the bottom row
    // comes first, so the buffer can be written straight through.
    b[2] = 2;
    // Sizes are stored low byte first: a width of 300 becomes 44 and 1. kMaxSide keeps them within
    // 16 bits.
    b[12] = static_cast<std::uint8_t>(FWidth);
    b[13] = static_cast<std::uint8_t>(FWidth >> 8);
    b[14] = static_cast<std::uint8_t>(FHeight);
    b[15] = static_cast<std::uint8_t>(FHeight >> 8);
    b[16] = 32;
    b.reserve(18 + rgbBits.size() * 4);
    for (const tagGLRGBQUAD& q : rgbBits) {
        b.push_back(q.blue);
        b.push_back(q.green);
        b.push_back(q.red);
        b.push_back(q.alpha);
    }
    return WriteFileAtomic(filename, b);
}

bool TGLBMP::WriteJPG(const std::string& filename) const {
    jpeg_compress_struct cinfo{};
    TJpegError err{};
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // Allocated before setjmp, so a jump out of libjpeg doesn't skip the destructor of the vector.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(FWidth) * 3);
    cinfo.err = jpeg_std_error(&err.Mgr);
    err.Mgr.error_exit = JpegErrorExit;
    // Execution comes back here when libjpeg reports an error. The output buffer belongs to
    // libjpeg's memory destination, which allocates it with malloc, so it is released with free on
    // both paths.
    if (setjmp(err.Jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(out);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = static_cast<JDIMENSION>(FWidth);
    cinfo.image_height = static_cast<JDIMENSION>(FHeight);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, FJpgQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        PackRow(y, row.data(), false);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Copied after the compressor is destroyed, when no further libjpeg call could jump past this
    // vector's destructor.
    const std::vector<std::uint8_t> bytes(out, out + outSize);
    std::free(out);
    return WriteFileAtomic(filename, bytes);
}

namespace {
// Collects the encoded bytes in the vector passed to png_set_write_fn, so the target file is not
// touched until the encoding has succeeded.
void PngWrite(png_structp png, png_bytep data, png_size_t len) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + len);
}
// Has nothing to do, but must be passed: given a null flush function, libpng installs its default,
// which would treat the vector pointer as a FILE.
void PngFlush(png_structp) {}
} // namespace

bool TGLBMP::WritePNG(const std::string& filename) const {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(FWidth) * 3);
    // libpng's default error handling jumps back here. Both vectors are constructed above this
    // line, so they are still destroyed normally on return.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &bytes, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(FWidth), static_cast<png_uint_32>(FHeight), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(png, info);
    for (int y = 0; y < FHeight; ++y) {
        PackRow(y, row.data(), false);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return WriteFileAtomic(filename, bytes);
}

// ---- transparency and pixel operations

bool TGLBMP::SetAutoAlpha() {
    if (rgbBits.empty()) {
        SetAutoBounds();
        return false;
    }
    // Taken by value before the loop. An exact match with the top-left colour becomes transparent,
    // everything else opaque, so earlier alpha values are lost.
    const tagGLRGBQUAD key = TransparentColor();
    for (tagGLRGBQUAD& q : rgbBits)
        q.alpha = (q.red == key.red && q.green == key.green && q.blue == key.blue) ? 0 : 255;
    return SetAutoBounds();
}

bool TGLBMP::SetAutoBounds() {
    if (rgbBits.empty()) {
        FRect = {0, 1, 1, 0};
        return false;
    }
    // The limits start crossed over, so the first visible pixel sets all four. If no pixel is
    // visible they stay crossed, and the method still returns true.
    int left = FWidth - 1, right = 0, top = FHeight - 1, bottom = 0;
    for (int s = 0; s < FHeight; ++s) {
        const tagGLRGBQUAD* row = GetScanline(s);
        for (int x = 0; x < FWidth; ++x)
            if (row[x].alpha != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, s);
                bottom = std::max(bottom, s);
            }
    }
    // The rectangle is expressed as fractions of the picture. Adding 1 on the right takes in the
    // whole last column: with a width of 256, visible columns 64 to 127 give 0.25 to 0.5. Lines
    // were counted from the top while the stored rows begin at the bottom, so the vertical values
    // are subtracted from h.
    const double w = FWidth, h = FHeight;
    FRect.Left = left / w;
    FRect.Right = (right + 1) / w;
    FRect.Top = (h - top + 1) / h;
    FRect.Bottom = (h - bottom) / h;
    return true;
}

bool TGLBMP::ColorKey(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t tolerance) {
    if (rgbBits.empty())
        return false;
    const std::uint8_t r = static_cast<std::uint8_t>(red + tolerance),
                       g = static_cast<std::uint8_t>(green + tolerance),
                       b = static_cast<std::uint8_t>(blue + tolerance);
    for (tagGLRGBQUAD& q : rgbBits)
        q.alpha = (q.red == r && q.green == g && q.blue == b) ? 0 : 255;
    return true;
}

bool TGLBMP::AddAlpha(const std::string& filename) {
    if (rgbBits.empty())
        return false;
    TGLBMP other;
    // Sizes are compared after loading, thus after padding. A 200 by 100 file arrives as 256 by
    // 128 and fits a picture loaded from the same size, but not a 200 by 100 screen capture.
    if (!other.LoadImage(filename) || other.FWidth != FWidth || other.FHeight != FHeight)
        return false;
    // The result of nearbyint depends on the thread's rounding mode, so nearest is set for the
    // loop and the caller's mode is put back afterwards.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    for (std::size_t i = 0; i < rgbBits.size(); ++i) {
        const tagGLRGBQUAD& o = other.rgbBits[i];
        // Without a custom function alpha is the mean of the three channels: a sum of 301 gives
        // 100.33 and so 100, a sum of 302 gives 101. White becomes opaque and black transparent.
        rgbBits[i].alpha =
            FAlphaFunc
                ? FAlphaFunc(o.red, o.green, o.blue)
                : static_cast<std::uint8_t>(std::nearbyint((o.red + o.blue + o.green) / 765.0 * 255.0));
    }
    std::fesetround(saved);
    FHatAlpha = true;
    return true;
}

bool TGLBMP::Stencil(const std::string& filename, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    if (rgbBits.empty())
        return false;
    TGLBMP other;
    if (!other.LoadImage(filename) || other.FWidth != FWidth || other.FHeight != FHeight)
        return false;
    for (std::size_t i = 0; i < rgbBits.size(); ++i) {
        const tagGLRGBQUAD& o = other.rgbBits[i];
        // Pixels where the other picture has exactly the given colour become transparent, the rest
        // opaque. The size rule is the one of AddAlpha, and the colours of this picture stay as
        // they are.
        rgbBits[i].alpha = (o.red == red && o.green == green && o.blue == blue) ? 0 : 255;
    }
    return true;
}

void TGLBMP::MakeMaskBmp(std::uint32_t Color, bool Mirror) {
    // An existing mask is kept, even if another colour or mirroring is asked for now. FreeImage
    // removes it, so a newly loaded picture can get a new one.
    if (rgbBits.empty() || FMask)
        return;
    auto m = std::make_unique<TGLBMP>();
    m->FWidth = FWidth;
    m->FHeight = FHeight;
    m->FColorDepth = FColorDepth;
    m->FRect = FRect;
    m->FPalette = FPalette;
    m->FJpgQuality = FJpgQuality;
    m->FMinFilter = FMinFilter;
    m->FMagFilter = FMagFilter;
    m->FTexWrapS = FTexWrapS;
    m->FTexWrapT = FTexWrapT;
    m->FImageSize = FImageSize;
    m->FAlphaFunc = FAlphaFunc;
    // The colour is packed with red in the lowest byte: 0x0000FF is pure red.
    const tagGLRGBQUAD c{static_cast<std::uint8_t>(Color), static_cast<std::uint8_t>(Color >> 8),
                         static_cast<std::uint8_t>(Color >> 16), 255};
    // A silhouette in one colour: transparent pixels stay transparent, and partly transparent ones
    // become fully opaque.
    m->rgbBits.assign(rgbBits.size(), c);
    for (std::size_t i = 0; i < rgbBits.size(); ++i)
        if (rgbBits[i].alpha == 0)
            m->rgbBits[i].alpha = 0;
    if (Mirror)
        m->FlipHorz();
    FMask = std::move(m);
}

bool TGLBMP::Invert() {
    if (rgbBits.empty())
        return false;
    // Alpha is inverted too, so a fully opaque picture becomes fully transparent.
    for (tagGLRGBQUAD& q : rgbBits)
        q = {static_cast<std::uint8_t>(~q.red), static_cast<std::uint8_t>(~q.green),
             static_cast<std::uint8_t>(~q.blue), static_cast<std::uint8_t>(~q.alpha)};
    return true;
}

bool TGLBMP::FlipVert() {
    if (rgbBits.empty())
        return false;
    // Swaps rows pairwise from both ends; with an odd height the middle row stays in place.
    for (int i = 0; i < FHeight / 2; ++i)
        std::swap_ranges(rgbBits.begin() + static_cast<std::ptrdiff_t>(i) * FWidth,
                         rgbBits.begin() + static_cast<std::ptrdiff_t>(i + 1) * FWidth,
                         rgbBits.begin() + static_cast<std::ptrdiff_t>(FHeight - 1 - i) * FWidth);
    return true;
}

bool TGLBMP::FlipHorz() {
    if (rgbBits.empty())
        return false;
    for (int r = 0; r < FHeight; ++r)
        std::reverse(rgbBits.begin() + static_cast<std::ptrdiff_t>(r) * FWidth,
                     rgbBits.begin() + static_cast<std::ptrdiff_t>(r + 1) * FWidth);
    return true;
}

bool TGLBMP::Rotate180() {
    // Mirroring in both directions equals a half turn. On an empty image the first call fails and
    // the second is skipped.
    return FlipHorz() && FlipVert();
}

// Takes the red channel as height and replaces the colours by surface directions. A larger scale
// makes the slopes steeper. The heights are lost, so a second call would treat the result as a new
// height map.
bool TGLBMP::ToNormalMap(float scale) {
    if (rgbBits.empty())
        return false;
    // Neighbours beyond the last column or row repeat the edge pixel.
    std::vector<float> hgt(rgbBits.size());
    for (std::size_t i = 0; i < rgbBits.size(); ++i)
        hgt[i] = rgbBits[i].red / 255.0f;
    for (int r = 0; r < FHeight; ++r)
        for (int x = 0; x < FWidth; ++x) {
            const std::size_t i = static_cast<std::size_t>(r) * FWidth + x;
            const float h = hgt[i];
            const float hx = hgt[static_cast<std::size_t>(r) * FWidth + std::min(x + 1, FWidth - 1)];
            // The next stored row is the one above in the picture, since the buffer starts at the
            // bottom.
            const float hy = hgt[static_cast<std::size_t>(std::min(r + 1, FHeight - 1)) * FWidth + x];
            const float dx = scale * (hx - h), dy = scale * (hy - h);
            const float n = 1.0f / std::sqrt(dx * dx + dy * dy + 1.0f);
            // The unit vector's parts, from -1 to 1, are mapped to 1 to 255 and so can't leave the
            // byte. On flat ground both slopes are 0 and n is 1, which gives 128, 128, 255.
            rgbBits[i] = {static_cast<std::uint8_t>(std::trunc(dy * n * 127 + 128)),
                          static_cast<std::uint8_t>(std::trunc(-dx * n * 127 + 128)),
                          static_cast<std::uint8_t>(std::trunc(n * 127 + 128)), 255};
        }
    return true;
}

// ---- OpenGL textures

void TGLBMP::ForgetTextureOfCurrentContext() {
    const std::uint64_t key = CurrentContextKey();
    // The spare is handled first, to free its slot for the name that may move in below. Say a
    // texture was made in context A and then generated again in B: A's name became the spare, and
    // the next call in A deletes it here before B's name takes its place.
    if (FSpareID != 0 && FSpareKey == key) {
        glDeleteTextures(1, &FSpareID);
        FSpareID = 0;
    }
    if (FTextureID != 0 && FTextureKey == key) {
        glDeleteTextures(1, &FTextureID);
    } else if (FTextureID != 0) {
        // Another context's name: kept aside, never deleted here.
        FSpareID = FTextureID;
        FSpareKey = FTextureKey;
    }
    // Cleared on both paths, so Bind does nothing until a texture is generated again.
    FTextureID = 0;
}

void TGLBMP::DeleteTexture() {
    ForgetTextureOfCurrentContext();
}

void TGLBMP::Bind() const {
    // Without a texture the call leaves the previous binding in force instead of unbinding it.
    if (FTextureID != 0)
        glBindTexture(GL_TEXTURE_2D, FTextureID);
}

void TGLBMP::UnBind() {
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Values other than the two accepted ones leave that axis unchanged. The setting is merely stored,
// and it reaches OpenGL the next time a texture is generated.
void TGLBMP::SetTextureWrap(GLint s, GLint t) {
    if (s == GL_CLAMP || s == GL_REPEAT)
        FTexWrapS = s;
    if (t == GL_CLAMP || t == GL_REPEAT)
        FTexWrapT = t;
}

// Acts on whichever texture is bound, so the caller binds its own first.
void TGLBMP::ApplyTexParameters() const {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, FTexWrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, FTexWrapT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, FMagFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, FMinFilter);
}

namespace {
bool HasAnisotropy() {
    const GLubyte* ext = glGetString(GL_EXTENSIONS);
    // A null string, as with no usable extension list, counts as not supported.
    return ext && std::strstr(reinterpret_cast<const char*>(ext), "GL_EXT_texture_filter_anisotropic");
}
} // namespace

void TGLBMP::GenTexture(bool pS3TC, bool pAni) {
    if (rgbBits.empty() || !HaveContext())
        return;
    // The old name must go before glGenTextures overwrites FTextureID, or it could no longer be
    // deleted.
    ForgetTextureOfCurrentContext();
    glGenTextures(1, &FTextureID);
    // Recorded with the name, so later calls can tell whether the current context may delete it.
    FTextureKey = CurrentContextKey();
    Bind();
    if (HasAnisotropy()) {
        // 1.0 means no anisotropic filtering. It is raised to the driver's maximum on request.
        GLfloat maxAni = 1.0f;
        if (pAni)
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAni);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, maxAni);
    }
    // GLU builds the whole mipmap chain and rescales sides that aren't powers of two, so an
    // unpadded screen capture works here too.
    gluBuild2DMipmaps(GL_TEXTURE_2D, pS3TC ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT : GL_RGBA, FWidth, FHeight,
                      GL_RGBA, GL_UNSIGNED_BYTE, rgbBits.data());
    ApplyTexParameters();
}

void TGLBMP::GenTexture(TGLBMP& GLBMP1, TGLBMP& GLBMP2) {
    if (rgbBits.empty() || GLBMP1.rgbBits.empty() || GLBMP2.rgbBits.empty() || !HaveContext())
        return;
    ForgetTextureOfCurrentContext();
    glGenTextures(1, &FTextureID);
    FTextureKey = CurrentContextKey();
    Bind();
    if (HasAnisotropy())
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
    // This picture is the full-size level and the two others are the smaller ones. OpenGL expects
    // each level to halve the one before, such as 256, 128, 64; the sizes are not checked here.
    const TGLBMP* levels[3] = {this, &GLBMP1, &GLBMP2};
    for (int l = 0; l < 3; ++l)
        glTexImage2D(GL_TEXTURE_2D, l, GL_COMPRESSED_RGBA, levels[l]->FWidth, levels[l]->FHeight, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, levels[l]->GetData());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Ends the chain at the third level. Without it a mipmap filter would require levels down to 1
    // by 1, and the texture would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 2);
    // The filters are stored in the object, so they also apply when the other overload generates
    // the texture later.
    FMinFilter = GL_LINEAR_MIPMAP_LINEAR;
    FMagFilter = GL_LINEAR;
    ApplyTexParameters();
}

} // namespace kel
