/*
 * Keeps a picture as a stack of horizontal strips, each an ordinary bitmap, and reads, writes,
 * draws on and paints it as if it were one. SetBitmaps and LoadFromBytes build a complete new set
 * of strips and hand it to TakeStrips last. The canvas works in two ways: pixel operations go
 * through TPixelPut and Scanline, while lines, shapes and text go through OnEveryStrip, which
 * repeats the drawing on a device for every strip with y moved by the strip's top. Those devices
 * come from a shared factory that must be set first. DrawOn paints the strips onto a foreign
 * device.
 */
#include "viewer/roadview/BigBitmap.h"

#include "platform/win/SafeFile.h"
#include "viewer/roadview/DibRoutines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

namespace kel {

namespace {

// Guards gFactory, which one thread may replace while another copies it.
std::mutex gFactoryLock;
TStripDeviceFactory gFactory;

// Written byte by byte, lowest first, so the file layout depends neither on the machine's byte
// order nor on the alignment of p.
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// The counterpart of Put32; p may lie at an odd address, as it can inside a clipboard block.
std::uint32_t Get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Strip layout of a picture: rows per strip and row bytes.
int StripRows(int rowBytes, int height) {
    // A row must have at least 1 byte and fit into kBigBitmapStripBytes. A longer row would give 0
    // rows, and the loop in MakeStrips would never advance; hence the row limit is tested before
    // strips are made.
    return std::min(static_cast<int>(kBigBitmapStripBytes / static_cast<std::size_t>(rowBytes)), height);
}

// All strips but the last have the same number of rows, which Scanline relies on when it divides
// by the strip height. With 1000 rows per strip, a height of 2500 gives 1000, 1000 and 500. A
// height of 0 gives no strips.
std::vector<std::unique_ptr<gdi::TBitmap>> MakeStrips(int w, int h, int bits) {
    std::vector<std::unique_ptr<gdi::TBitmap>> strips;
    const int rows = StripRows(gdi::TBitmap::StrideOf(w, bits), h);
    for (int y = 0; y < h; y += rows)
        strips.push_back(std::make_unique<gdi::TBitmap>(w, std::min(rows, h - y), bits));
    return strips;
}

// The colour of pixel x of a row of the given depth (palette pictures
// through their colour table; indexes past it are black).
gdi::TColorRef ReadColour(const std::uint8_t* row, int x, int bits, const std::vector<gdi::TRgbQuad>& pal) {
    unsigned idx = 0;
    switch (bits) {
    case 24:
    case 32: {
        const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * (bits / 8);
        // The bytes lie in the order blue, green, red, while a TColorRef has red in its lowest
        // byte. The fourth byte of a 32-bit pixel is ignored.
        return static_cast<gdi::TColorRef>(p[2] | (p[1] << 8) | (p[0] << 16));
    }
    case 8:
        idx = row[x];
        break;
    case 4:
        // Two pixels share a byte, with the even one in the upper half.
        idx = (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0xF;
        break;
    case 1:
        // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
        idx = (row[x / 8] >> (7 - (x & 7))) & 1;
        break;
    default:
        return 0;
    }
    if (idx >= pal.size())
        return 0;
    const gdi::TRgbQuad& q = pal[idx];
    return static_cast<gdi::TColorRef>(q.rgbRed | (q.rgbGreen << 8) | (q.rgbBlue << 16));
}

gdi::TColorRef ReadColour(const gdi::TBitmap& b, int x, int y) {
    return ReadColour(b.ScanLine(y), x, b.BitCount(), b.Palette());
}

// The nearest entry of a colour table, remembering the last answer.
class TPaletteMatch {
public:
    // Keeps a reference, so the colour table must outlive the matcher, and it must not change in
    // the meantime, or the remembered answer would be stale.
    explicit TPaletteMatch(const std::vector<gdi::TRgbQuad>& pal) : FPal(pal) {}
    unsigned Index(gdi::TColorRef c) {
        c &= 0xFFFFFF;
        if (c == FLast)
            return FLastIndex;
        const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        // The distance is the sum of squared differences, and -1 means that no entry was looked at
        // yet. On a tie the earlier entry wins. In a black and white table, grey 127 goes to black
        // (48387 against 49152) and grey 128 to white. An empty table yields index 0.
        long best = -1;
        unsigned bi = 0;
        for (unsigned i = 0; i < FPal.size(); ++i) {
            const long dr = FPal[i].rgbRed - r, dg = FPal[i].rgbGreen - g, db = FPal[i].rgbBlue - b;
            const long d = dr * dr + dg * dg + db * db;
            if (best < 0 || d < best) {
                best = d;
                bi = i;
                if (d == 0)
                    break;
            }
        }
        FLast = c;
        FLastIndex = bi;
        return bi;
    }

private:
    const std::vector<gdi::TRgbQuad>& FPal;
    // Index cuts colours to 24 bits, so this start value can never equal one and the first call
    // really searches.
    gdi::TColorRef FLast = 0xFFFFFFFF;
    unsigned FLastIndex = 0;
};

// Writes a colour into pixel x of a row: the bytes for 24 bits, the
// nearest palette index otherwise.
void WriteColour(std::uint8_t* row, int x, int bits, TPaletteMatch* match, gdi::TColorRef c) {
    // match may be null only for 24 bits; the palette depths use it without a test. Depths other
    // than these four leave the row as it is, so 32-bit rows can be read by ReadColour but not
    // written here.
    switch (bits) {
    case 24: {
        std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * 3;
        p[0] = static_cast<std::uint8_t>(c >> 16);
        p[1] = static_cast<std::uint8_t>(c >> 8);
        p[2] = static_cast<std::uint8_t>(c);
        return;
    }
    case 8:
        row[x] = static_cast<std::uint8_t>(match->Index(c));
        return;
    case 4: {
        const unsigned i = match->Index(c) & 0xF;
        std::uint8_t& byte = row[x / 2];
        // Only one half of the byte is replaced, because the other half belongs to the
        // neighbouring pixel.
        byte = (x & 1) ? static_cast<std::uint8_t>((byte & 0xF0) | i)
                       : static_cast<std::uint8_t>((byte & 0x0F) | (i << 4));
        return;
    }
    case 1: {
        // For x = 10 this is 0x80 >> 2 = 0x20 in byte 1; the other seven pixels of the byte keep
        // their bits.
        const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
        std::uint8_t& byte = row[x / 8];
        byte = (match->Index(c) & 1) ? static_cast<std::uint8_t>(byte | bit)
                                     : static_cast<std::uint8_t>(byte & ~bit);
        return;
    }
    default:
        return;
    }
}

// The colour table a new picture of 1, 4 or 8 bits starts with.
std::vector<gdi::TRgbQuad> DefaultPalette(int bits) {
    auto q = [](int r, int g, int b) {
        // The quad is stored as blue, green, red, reserved, so the arguments are turned round
        // here.
        return gdi::TRgbQuad{static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
                             static_cast<std::uint8_t>(r), 0};
    };
    if (bits == 1)
        return {q(0, 0, 0), q(255, 255, 255)};
    std::vector<gdi::TRgbQuad> pal = {q(0, 0, 0),       q(128, 0, 0),   q(0, 128, 0),   q(128, 128, 0),
                                      q(0, 0, 128),     q(128, 0, 128), q(0, 128, 128), q(192, 192, 192),
                                      q(128, 128, 128), q(255, 0, 0),   q(0, 255, 0),   q(255, 255, 0),
                                      q(0, 0, 255),     q(255, 0, 255), q(0, 255, 255), q(255, 255, 255)};
    if (bits == 8) {
        // A cube of six steps per colour, 0 to 5 * 51 = 255, follows the 16 basic colours, then 24
        // greys from 10 to 240. Together that is 16 + 216 + 24 = 256 entries, exactly what 8 bits
        // can address.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    pal.push_back(q(r * 51, g * 51, b * 51));
        for (int k = 1; k <= 24; ++k)
            pal.push_back(q(k * 10, k * 10, k * 10));
    }
    return pal;
}

// Fills every pixel of a strip with a colour.
void FillStrip(gdi::TBitmap& s, gdi::TColorRef c) {
    if (s.BitCount() == 24) {
        s.Fill(c);
        return;
    }
    // For palette depths one byte value describes a whole group of equal pixels, so rows can be
    // set with memset: index 5 becomes 0x55 at 4 bits. The whole stride is filled, including the
    // padding behind the last pixel.
    TPaletteMatch m(s.Palette());
    const unsigned i = m.Index(c);
    std::uint8_t byte = 0;
    switch (s.BitCount()) {
    case 8:
        byte = static_cast<std::uint8_t>(i);
        break;
    case 4:
        byte = static_cast<std::uint8_t>((i << 4) | i);
        break;
    case 1:
        byte = (i & 1) ? 0xFF : 0x00;
        break;
    default:
        break;
    }
    for (int y = 0; y < s.Height(); ++y)
        std::memset(s.ScanLine(y), byte, static_cast<std::size_t>(s.Stride()));
}

} // namespace

// An empty factory is allowed; MakeBitmapDevice then returns null and its callers report the
// missing device.
void SetStripDeviceFactory(TStripDeviceFactory factory) {
    std::lock_guard lock(gFactoryLock);
    gFactory = std::move(factory);
}

std::unique_ptr<gdi::TGdiDevice> MakeBitmapDevice(gdi::TBitmap& bmp) {
    TStripDeviceFactory factory;
    {
        std::lock_guard lock(gFactoryLock);
        // The factory is copied under the lock and called after it is released. Calling it inside
        // would block a factory that itself calls SetStripDeviceFactory, since this mutex cannot
        // be locked twice by one thread.
        factory = gFactory;
    }
    return factory ? factory(bmp) : nullptr;
}

int GetPixelBits(TBigBitmapPixelFormat f) {
    switch (f) {
    case TBigBitmapPixelFormat::bbpf1bit:
        return 1;
    case TBigBitmapPixelFormat::bbpf4bit:
        return 4;
    case TBigBitmapPixelFormat::bbpf8bit:
        return 8;
    case TBigBitmapPixelFormat::bbpf24bit:
        return 24;
    }
    // Reached only by a value cast into the enumeration from outside its four names.
    throw EBigBitmapError("TBigBitmap.GetPixelBits: Invalid Pixel Format");
}

TBigBitmapPixelFormat PixelBitsToBBPixelFormat(int bits) {
    switch (bits) {
    case 1:
        return TBigBitmapPixelFormat::bbpf1bit;
    case 4:
        return TBigBitmapPixelFormat::bbpf4bit;
    case 8:
        return TBigBitmapPixelFormat::bbpf8bit;
    case 24:
        return TBigBitmapPixelFormat::bbpf24bit;
    default:
        // 16 and 32 bits end here too, so LoadFromBytes has to convert them to 24 before it asks
        // for the format.
        throw EBigBitmapError("PixelFormatToBBPixelFormat: Invalid Pixel Format");
    }
}

// ---- the picture

TBigBitmap::TBigBitmap() : FCanvas(*this) {}
TBigBitmap::~TBigBitmap() = default;

// Gives the picture a new size and depth. The old pixels are not carried over: every strip starts
// in the canvas's brush colour. The members change only in TakeStrips, so an exception before that
// leaves the previous picture in place.
void TBigBitmap::SetBitmaps(int width, int height, TBigBitmapPixelFormat format) {
    if (width < 0)
        throw EBigBitmapError("TBigBitmap.SetBitmaps: Negative Width");
    if (height < 0)
        throw EBigBitmapError("TBigBitmap.SetBitmaps: Negative Height");
    const int bits = GetPixelBits(format);
    // Must come before MakeStrips, which needs a row to fit into a strip. A row of exactly the
    // limit is refused as well.
    if (gdi::TBitmap::StrideOf(width, bits) >= kBigBitmapMaxRowBytes)
        throw EBigBitmapError("TBigBitmap.SetBitmaps: Too Big Width or Too Many Pixel Bits");
    // A zero side gives a picture without strips that still remembers both sizes and the format.
    // The bounds tests of the canvas then reject every pixel.
    if (width == 0 || height == 0) {
        TakeStrips({}, width, height, format);
        return;
    }
    auto strips = MakeStrips(width, height, bits);
    // A new depth starts with the default colours; the same depth keeps the
    // colour table set on the picture.
    const std::vector<gdi::TRgbQuad> pal =
        bits > 8 ? std::vector<gdi::TRgbQuad>{}
                 : (format == FPixelFormat && !FBitmaps.empty() ? FBitmaps.front()->Palette()
                                                                : DefaultPalette(bits));
    for (auto& s : strips) {
        // The table has to be in place before FillStrip, which looks up the brush colour in it.
        s->Palette() = pal;
        FillStrip(*s, FCanvas.BrushColor());
    }
    TakeStrips(std::move(strips), width, height, format);
}

void TBigBitmap::TakeStrips(std::vector<std::unique_ptr<gdi::TBitmap>>&& strips, int w, int h,
                            TBigBitmapPixelFormat f) {
    // Strips, sizes and format are replaced together here and must agree, because row lookups and
    // bounds tests combine them. The pen returns to the origin, as its old position may lie
    // outside the new picture.
    FBitmaps = std::move(strips);
    FWidth = w;
    FHeight = h;
    FPixelFormat = f;
    FCanvas.MoveTo(0, 0);
}

// All strips carry the same table, so the first one speaks for the picture. Without strips, as for
// 24 bits, there are no entries to report.
std::vector<gdi::TRgbQuad> TBigBitmap::Palette() const {
    return FBitmaps.empty() ? std::vector<gdi::TRgbQuad>{} : FBitmaps.front()->Palette();
}

// Pixels keep their indexes, so existing content changes colour. Entries beyond 2 to the power of
// the depth are dropped: of 300 colours a 4-bit picture takes 16. Without strips nothing is
// remembered, and a later SetBitmaps starts from the default colours.
void TBigBitmap::SetPalette(const std::vector<gdi::TRgbQuad>& palette) {
    const int bits = GetPixelBits(FPixelFormat);
    if (bits > 8)
        return;
    std::vector<gdi::TRgbQuad> pal(palette.begin(),
                                   palette.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                                         palette.size(), std::size_t(1) << bits)));
    for (auto& s : FBitmaps)
        s->Palette() = pal;
}

std::uint8_t* TBigBitmap::Scanline(int index) {
    if (FBitmaps.empty())
        throw EBigBitmapError("TBigBitmap.GetScanline: No Bitomaps");
    if (index < 0 || index >= FHeight)
        throw EBigBitmapError("TBigBitmap.GetScanline: Index is out of Range");
    const int rows = StripHeight();
    // With 1000 rows per strip, index 2300 is row 300 of strip 2. The pointer is good for one row;
    // the next picture row may lie in another strip, and the memory goes away when the strips are
    // replaced.
    return FBitmaps[static_cast<std::size_t>(index / rows)]->ScanLine(index % rows);
}

std::uint64_t TBigBitmap::StreamSize() const {
    if (Empty())
        return 0;
    const std::uint64_t n = FBitmaps.front()->Palette().size();
    // 54 is the 14-byte file header plus the 40-byte info header, followed by 4 bytes per colour
    // and the rows. A 24-bit picture of 100 x 50 has 300-byte rows and needs 54 + 15000 = 15054
    // bytes. The product is formed in 64 bits. SaveToSink must produce exactly this many bytes.
    return 54 + 4 * n + static_cast<std::uint64_t>(RowBytes()) * static_cast<std::uint64_t>(FHeight);
}

// Hands the picture to the sink as a BMP file: one call with the headers and the colour table,
// then one call per row. An empty picture makes no call at all.
void TBigBitmap::SaveToSink(const std::function<void(const std::uint8_t*, std::size_t)>& sink) const {
    if (Empty())
        return;
    const auto& pal = FBitmaps.front()->Palette();
    const std::uint32_t n = static_cast<std::uint32_t>(pal.size());
    std::vector<std::uint8_t> head(54 + 4 * n, 0);
    // The letters BM that open a BMP file. Fields not set below stay zero from the vector, among
    // them the compression, where zero means plain rows.
    Put16(&head[0], 0x4D42);
    Put32(&head[2], static_cast<std::uint32_t>(StreamSize()));
    // Where the pixels start, directly behind the colour table.
    Put32(&head[10], 54 + 4 * n);
    Put32(&head[14], 40);
    Put32(&head[18], static_cast<std::uint32_t>(FWidth));
    // A positive height tells readers that the bottom row comes first, which the loop at the end
    // has to honour.
    Put32(&head[22], static_cast<std::uint32_t>(FHeight));
    Put16(&head[26], 1);
    Put16(&head[28], static_cast<std::uint16_t>(GetPixelBits(FPixelFormat)));
    // The number of colours is written out, so a table shorter than the depth allows is still read
    // with the right length.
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

// Returns an empty vector for an empty picture, which SaveToClipboardFormat relies on.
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
        // A block is handed on once it holds at least 1 MiB, so it can exceed that by part of a
        // row; whatever remains is written after the loop.
        if (block.size() >= (1u << 20)) {
            w.Write(block.data(), block.size());
            block.clear();
        }
    });
    if (!block.empty())
        w.Write(block.data(), block.size());
    // Comes last, so an exception during the rows leaves the writer without a commit.
    w.Commit();
}

// Reads a BMP image of several depths and compressions and cuts it into strips. Everything is
// decoded into local objects, and the picture is replaced in the last line, so bad data leaves it
// unchanged.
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
    // The order of the branches matters: 16 and 32 bits go to the converter whatever their
    // compression, so bit fields at those depths never reach the last branch. At other depths,
    // whatever is neither run-length coded nor plain is refused.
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
    // Looked at only now, since a conversion may have replaced dib, and the header must describe
    // the rows that are actually copied.
    const gdi::TBitmapInfoHeader& h = dib.W3Head;
    const int bits = h.biBitCount;
    const TBigBitmapPixelFormat format = PixelBitsToBBPixelFormat(bits);
    const int w = h.biWidth;
    // A negative height marks an image whose first stored row is the top one.
    const bool topDown = h.biHeight < 0;
    const int rows = topDown ? -h.biHeight : h.biHeight;
    const std::size_t s = static_cast<std::size_t>(gdi::TBitmap::StrideOf(w, bits));
    if (s >= static_cast<std::size_t>(kBigBitmapMaxRowBytes))
        throw EBigBitmapError("TBigBitmap.LoadFromStream: Too Big Width or Too Many Pixel Bits");
    // Dividing the data size avoids the product of row size and rows, which could overflow on a
    // forged header and let the copy below run past the data.
    if (dib.Bits.size() / s < static_cast<std::size_t>(rows))
        throw EBigBitmapError("TBigBitmap.LoadFromStream: Pixel data is too short");
    auto strips = MakeStrips(w, rows, bits);
    // The 1 merely keeps the expression valid for an image of no rows; the copy loop does not run
    // then.
    const int stripRows = strips.empty() ? 1 : strips.front()->Height();
    for (auto& st : strips)
        for (std::size_t i = 0; i < st->Palette().size() && i < dib.Colors.size(); ++i)
            st->Palette()[i] = dib.Colors[i];
    for (int r = 0; r < rows; ++r) {
        // Strips are stored top-down. For a bottom-up image of 100 rows, picture row 0 comes from
        // stored row 99.
        const int fileRow = topDown ? r : rows - 1 - r;
        std::memcpy(strips[static_cast<std::size_t>(r / stripRows)]->ScanLine(r % stripRows),
                    dib.Bits.data() + static_cast<std::size_t>(fileRow) * s, s);
    }
    TakeStrips(std::move(strips), w, rows, format);
}

// A clipboard image is a BMP file without its first 14 bytes. The size of everything before the
// pixels is worked out from the header, a file header is put in front, and LoadFromBytes does the
// rest.
void TBigBitmap::LoadFromClipboardFormat(const std::uint8_t* block, std::size_t size) {
    if (!block || size <= 11)
        throw EInvalidGraphic("Invalid Clipbboard data");
    const std::uint32_t hdr = Get32(block);
    std::uint64_t table = 0;
    // Headers below 40 bytes are read in the old short form, whose colour entries have 3 bytes: 2,
    // 16 and 256 colours give 6, 48 and 768. Planes and bits per pixel stand at offsets 8 and 10
    // and are multiplied to get the depth.
    if (hdr < 40) {
        if (size < 12)
            throw EInvalidGraphic("Invalid Clipbboard Data");
        const std::uint32_t bp =
            std::uint32_t(block[8] | block[9] << 8) * std::uint32_t(block[10] | block[11] << 8);
        switch (bp) {
        case 1:
            table = 6;
            break;
        case 4:
            table = 48;
            break;
        case 8:
            table = 768;
            break;
        case 24:
            table = 0;
            break;
        default:
            throw EInvalidGraphic("Invalid Clipbboard Data");
        }
    } else {
        if (size < 40)
            throw EInvalidGraphic("Invalid Clipbboard Data");
        const std::uint32_t bp =
            std::uint32_t(block[12] | block[13] << 8) * std::uint32_t(block[14] | block[15] << 8);
        const std::uint32_t comp = Get32(block + 16);
        const std::uint32_t used = Get32(block + 32);
        // With a 40-byte header the three 4-byte colour masks follow it and move the pixels back
        // by 12. Longer headers contain the masks themselves.
        if (hdr == 40 && comp == BI_BITFIELDS)
            table += 12;
        // A stated number of colours takes precedence over the depth. Otherwise the full table is
        // assumed, 4 bytes for each of 2, 16 or 256 entries. The sum is kept in 64 bits so that a
        // huge count cannot wrap round.
        if (used != 0) {
            table += 4ull * used;
        } else {
            switch (bp) {
            case 1:
                table += 8;
                break;
            case 4:
                table += 64;
                break;
            case 8:
                table += 1024;
                break;
            case 16:
            case 24:
            case 32:
                break;
            default:
                throw EInvalidGraphic("Invalid Clipbboard Data");
            }
        }
    }
    // For 8 bits with a 40-byte header and no stated count this is 14 + 40 + 1024 = 1078. An
    // offset at the very end of the data passes here; whether enough pixels follow is tested in
    // LoadFromBytes.
    const std::uint64_t offBits = 14 + static_cast<std::uint64_t>(hdr) + table;
    if (offBits > 14 + static_cast<std::uint64_t>(size))
        throw EInvalidGraphic("Invalid Clipbboard Data");
    std::vector<std::uint8_t> file(14 + size);
    Put16(&file[0], 0x4D42);
    // The size field has 32 bits, so a larger block is entered with the highest value.
    Put32(&file[2], static_cast<std::uint32_t>(std::min<std::uint64_t>(14 + size, 0xFFFFFFFFu)));
    Put32(&file[10], static_cast<std::uint32_t>(offBits));
    std::memcpy(&file[14], block, size);
    LoadFromBytes(file.data(), file.size());
}

std::vector<std::uint8_t> TBigBitmap::SaveToClipboardFormat() const {
    std::vector<std::uint8_t> bytes = SaveToBytes();
    if (bytes.size() <= 14)
        return {};
    // Drops the 14-byte file header; what remains starts with the info header, the form
    // LoadFromClipboardFormat expects. An empty picture gives an empty block.
    return std::vector<std::uint8_t>(bytes.begin() + 14, bytes.end());
}

void TBigBitmap::AssignTo(gdi::TBitmap& bmp) const {
    const int bits = GetPixelBits(FPixelFormat);
    // Joins the strips into one bitmap of the same depth, row by row, since the strips are
    // separate memory. It is moved into bmp only when finished, so a failed allocation leaves bmp
    // alone. An empty picture gives a bitmap of no size.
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

gdi::TColorRef RasterOp(std::uint32_t rop, gdi::TColorRef P, gdi::TColorRef S, gdi::TColorRef D) noexcept {
    // The third byte of a Windows raster code is its truth table; SRCCOPY, for instance, carries
    // 0xCC. The two cases below are shortcuts for what the loop would also compute.
    const unsigned op = (rop >> 16) & 0xFF;
    switch (op) {
    case 0xCC:
        return S & 0xFFFFFF;
    case 0xF0:
        return P & 0xFFFFFF;
    default:
        break;
    }
    // Bit k of the operation is the result where (P, S, D) spell k in binary.
    std::uint32_t r = 0;
    // Example: DSTINVERT carries 0x55, with bits 0, 2, 4 and 6 set. Those are the combinations
    // where D is 0, so their terms add up to ~D. All 24 colour bits are computed at once.
    for (unsigned k = 0; k < 8; ++k)
        if ((op >> k) & 1)
            r |= ((k & 4) ? P : ~P) & ((k & 2) ? S : ~S) & ((k & 1) ? D : ~D);
    return r & 0xFFFFFF;
}

// Says by how much a side of d device pixels is reduced before the image is sampled: 1, 2 or 4.
// For an image side of 1000, a length of 1999 gives 1, 2000 to 3999 give 2, and 4000 gives 4.
// Sides up to small are never reduced, and a preview takes 4 for everything above. Multiples are
// formed in 64 bits.
int BandingReduction(int d, int image, bool preview, int small) {
    if (d <= small)
        return 1;
    if (preview)
        return 4;
    const std::int64_t d64 = d, i64 = image;
    if (d64 <= i64 || d64 < 2 * i64)
        return 1;
    if (d64 < 4 * i64)
        return 2;
    return 4;
}

namespace {

// Writes pixels of the picture through the clip region and a raster
// operation (the brush colour as pattern).
class TPixelPut {
public:
    // FMatch refers to FPal of the same object, so FPal must be declared before it and the object
    // must not be copied. The table itself is a copy, taken once, which makes one TPixelPut per
    // drawing call the cheap way to write many pixels.
    TPixelPut(TBigBitmap& bb, const gdi::TGdiRegion* clip, std::uint32_t rop, gdi::TColorRef pattern)
        : FBits(GetPixelBits(bb.PixelFormat())),
          FPal(bb.Empty() ? std::vector<gdi::TRgbQuad>{} : bb.Palette()), FMatch(FPal), FClip(clip),
          FRop(rop), FPattern(pattern) {}
    // x, y inside the picture; row is picture row y.
    void Put(std::uint8_t* row, int x, int y, gdi::TColorRef src) {
        // The clip region is in picture coordinates, so no strip offset is needed here.
        if (FClip && !FClip->Contains(x, y))
            return;
        gdi::TColorRef out = src & 0xFFFFFF;
        // The old pixel is read only when the operation may depend on it.
        if (FRop != SRCCOPY)
            out = RasterOp(FRop, FPattern, src, ReadColour(row, x, FBits, FPal));
        WriteColour(row, x, FBits, &FMatch, out);
    }
    gdi::TColorRef Get(const std::uint8_t* row, int x) const { return ReadColour(row, x, FBits, FPal); }

private:
    int FBits;
    std::vector<gdi::TRgbQuad> FPal;
    TPaletteMatch FMatch;
    const gdi::TGdiRegion* FClip;
    std::uint32_t FRop;
    gdi::TColorRef FPattern;
};

// A copy of a region moved by (dx, dy).
gdi::TGdiRef<gdi::TGdiRegion> ShiftedRegion(const gdi::TGdiRegion& r, int dx, int dy) {
    using S = gdi::TGdiRegion::EShape;
    switch (r.Shape()) {
    case S::Rect: {
        const gdi::TGdiRect& b = r.Rect();
        return gdi::TGdiRegion::CreateRect(b.left + dx, b.top + dy, b.right + dx, b.bottom + dy);
    }
    case S::Polygon: {
        // The points are copied, so the canvas's own region stays where it is.
        std::vector<gdi::TGdiPoint> pts(r.Points());
        for (auto& p : pts) {
            p.x += dx;
            p.y += dy;
        }
        return gdi::TGdiRegion::CreatePolygon(pts.data(), static_cast<int>(pts.size()), r.FillMode());
    }
    case S::Combined: {
        // Both parts are moved and then combined in the same mode again. The second part may be
        // absent and is passed on as null.
        auto a = ShiftedRegion(*r.First(), dx, dy);
        auto b = r.Second() ? ShiftedRegion(*r.Second(), dx, dy) : gdi::TGdiRef<gdi::TGdiRegion>();
        return gdi::TGdiRegion::Combine(a.get(), b.get(), r.CombineMode());
    }
    case S::Empty:
        break;
    }
    // An empty region becomes a rectangle without area and not a null reference, because the
    // canvas treats a null region as no clipping at all.
    return gdi::TGdiRegion::CreateRect(0, 0, 0, 0);
}

// The source pixel of destination pixel d when the source's n pixels are
// laid from a to b (b < a mirrors): the pixel under d's centre, or -1.
int NearestSource(int d, double a, double b, int n) {
    if (a == b)
        return -1;
    // With n = 4 laid from 0 to 8, d = 3 gives 3.5 / 8 * 4 = 1.75, so pixel 1. Laid from 8 to 0 it
    // gives 2.25, so pixel 2.
    const double t = (d + 0.5 - a) / (b - a) * n;
    // Tested before the cast, which cuts towards zero and would turn -0.5 into a valid pixel 0.
    if (t < 0 || t >= n)
        return -1;
    return static_cast<int>(t);
}

// Calls f(x, y, sx, sy) for the destination pixels x0 <= x < x1,
// y0 <= y < y1 that a w x h source laid over L..R, T..B covers, each with
// its nearest source pixel.
template <class F>
void ForEachMapped(int x0, int x1, int y0, int y1, double L, double R, double T, double B, int w, int h,
                   F f) {
    if (x0 >= x1 || y0 >= y1)
        return;
    // The source column does not depend on y, so it is computed once for all rows.
    std::vector<int> sx(static_cast<std::size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x)
        sx[static_cast<std::size_t>(x - x0)] = NearestSource(x, L, R, w);
    for (int y = y0; y < y1; ++y) {
        const int sy = NearestSource(y, T, B, h);
        if (sy < 0)
            continue;
        for (int x = x0; x < x1; ++x)
            if (const int s = sx[static_cast<std::size_t>(x - x0)]; s >= 0)
                f(x, y, s, sy);
    }
}

// Points of a cubic curve flattened into short lines (the start excluded).
void FlattenBezier(gdi::TGdiPoint p0, gdi::TGdiPoint p1, gdi::TGdiPoint p2, gdi::TGdiPoint p3,
                   std::vector<gdi::TGdiPoint>& out) {
    auto len = [](gdi::TGdiPoint a, gdi::TGdiPoint b) {
        return std::hypot(double(b.x - a.x), double(b.y - a.y));
    };
    const double ctrl = len(p0, p1) + len(p1, p2) + len(p2, p3);
    // About one line for every two pixels of the control polygon's length: a length of 100 gives
    // 50 lines. The bounds keep at least one line and at most 1024.
    const int n = std::clamp(static_cast<int>(std::ceil(ctrl / 2)), 1, 1024);
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / n, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        // At i = n the weights are 0, 0, 0, 1, so the last point is exactly p3 and the next curve
        // can join on.
        out.push_back({static_cast<int>(std::lround(a * p0.x + b * p1.x + c * p2.x + d * p3.x)),
                       static_cast<int>(std::lround(a * p0.y + b * p1.y + c * p2.y + d * p3.y))});
    }
}

// The points of a chord: the ellipse's arc from the start radial to the end
// radial, counter-clockwise on the screen.
std::vector<gdi::TGdiPoint> ChordPoints(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    // The right and bottom edges are exclusive, hence the 1 taken off. A box at most one pixel
    // wide or high has no radius left and yields no points.
    const double l = std::min(X1, X2), r = std::max(X1, X2) - 1, t = std::min(Y1, Y2),
                 b = std::max(Y1, Y2) - 1;
    const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
    if (rx <= 0 || ry <= 0)
        return {};
    // Parameter angles of the radials (y grows downwards on the screen).
    const double a0 = std::atan2(-(Y3 - cy) / ry, (X3 - cx) / rx);
    double a1 = std::atan2(-(Y4 - cy) / ry, (X4 - cx) / rx);
    // The end angle is lifted above the start, so the sweep is positive. Two equal radials
    // therefore give the full ellipse.
    if (a1 <= a0)
        a1 += 2 * M_PI;
    // Steps of about two pixels on the larger radius: half an ellipse of radius 100 gives 158
    // pieces.
    const int n = std::clamp(static_cast<int>(std::ceil((a1 - a0) * std::max(rx, ry) / 2)), 2, 4096);
    std::vector<gdi::TGdiPoint> pts;
    pts.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + (a1 - a0) * i / n;
        pts.push_back({static_cast<int>(std::lround(cx + rx * std::cos(a))),
                       static_cast<int>(std::lround(cy - ry * std::sin(a)))});
    }
    return pts;
}

// Blue, green, red bytes of each of 256 palette indexes (black past the table).
std::vector<std::array<std::uint8_t, 3>> BgrTable(const std::vector<gdi::TRgbQuad>& pal) {
    // Sized to 256 whatever the table holds, so ExpandRow can use an 8-bit index without checking
    // it.
    std::vector<std::array<std::uint8_t, 3>> t(256, {0, 0, 0});
    for (std::size_t i = 0; i < pal.size() && i < t.size(); ++i)
        t[i] = {pal[i].rgbBlue, pal[i].rgbGreen, pal[i].rgbRed};
    return t;
}

// A row of 1, 4 or 8 bits as blue, green, red bytes.
void ExpandRow(const std::uint8_t* row, int w, int bits, const std::vector<std::array<std::uint8_t, 3>>& lut,
               std::uint8_t* out) {
    for (int x = 0; x < w; ++x, out += 3) {
        unsigned idx;
        if (bits == 8)
            idx = row[x];
        else if (bits == 4)
            idx = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
        else
            idx = (row[x >> 3] >> (7 - (x & 7))) & 1;
        std::memcpy(out, lut[idx].data(), 3);
    }
}

// Rows of 24-bit pixels drawn on at once for pictures of fewer bits.
constexpr std::size_t kPaletteBandBytes = 8u << 20;

} // namespace

TBigBitmapCanvas::TBigBitmapCanvas(TBigBitmap& owner) : FOwner(owner) {
    // OnEveryStrip selects the pen without testing it, so there has to be one from the start. The
    // font may stay unset, and the device then keeps its own.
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
    // The bitmap is cut to the picture. With X = -10 the first column written is 0 and is taken
    // from column x0 - X = 10 of the source.
    const int x0 = std::max(X, 0), x1 = std::min(X + bmp.Width(), FOwner.FWidth);
    const int y0 = std::max(Y, 0), y1 = std::min(Y + bmp.Height(), FOwner.FHeight);
    if (x0 >= x1 || y0 >= y1)
        return;
    // Whole rows can be copied only if both sides store the same three bytes per pixel and neither
    // a raster operation nor a clip region has a say.
    if (bmp.BitCount() == 24 && FOwner.FPixelFormat == TBigBitmapPixelFormat::bbpf24bit &&
        FCopyMode == SRCCOPY && !FClipRgn) {
        for (int y = y0; y < y1; ++y)
            std::memcpy(FOwner.Scanline(y) + 3 * x0, bmp.ScanLine(y - Y) + 3 * (x0 - X),
                        static_cast<std::size_t>(x1 - x0) * 3);
        return;
    }
    TPixelPut put(FOwner, FClipRgn.get(), FCopyMode, FBrushColor);
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* row = FOwner.Scanline(y);
        for (int x = x0; x < x1; ++x)
            put.Put(row, x, y, ReadColour(bmp, x - X, y - Y));
    }
}

// Right and bottom are excluded, and an empty or reversed rectangle paints nothing because the
// loops do not start. The copy mode is not applied.
void TBigBitmapCanvas::FillRect(const gdi::TGdiRect& rc) {
    if (FOwner.Empty())
        return;
    const int x0 = std::max(rc.left, 0), x1 = std::min(rc.right, FOwner.FWidth);
    const int y0 = std::max(rc.top, 0), y1 = std::min(rc.bottom, FOwner.FHeight);
    TPixelPut put(FOwner, FClipRgn.get(), SRCCOPY, FBrushColor);
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* row = FOwner.Scanline(y);
        for (int x = x0; x < x1; ++x)
            put.Put(row, x, y, FBrushColor);
    }
}

void TBigBitmapCanvas::DrawFocusRect(const gdi::TGdiRect& rc) {
    if (FOwner.Empty())
        return;
    const int l = std::min(rc.left, rc.right), r = std::max(rc.left, rc.right);
    const int t = std::min(rc.top, rc.bottom), b = std::max(rc.top, rc.bottom);
    if (l >= r || t >= b)
        return;
    TPixelPut put(FOwner, FClipRgn.get(), DSTINVERT, FBrushColor);
    // Every other pixel of the outline, by its place in the picture, so the
    // dots continue over strip borders; each pixel once, so twice undoes it.
    auto dot = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= FOwner.FWidth || y >= FOwner.FHeight || ((x + y) & 1))
            return;
        put.Put(FOwner.Scanline(y), x, y, 0);
    };
    for (int x = l; x < r; ++x) {
        dot(x, t);
        // In a rectangle one pixel high both sides are the same row; inverting it twice would make
        // it vanish.
        if (b - 1 > t)
            dot(x, b - 1);
    }
    // The corners were already handled with the rows, so the columns leave them out.
    for (int y = t + 1; y < b - 1; ++y) {
        dot(l, y);
        if (r - 1 > l)
            dot(r - 1, y);
    }
}

gdi::TColorRef TBigBitmapCanvas::GetPixel(int X, int Y) const {
    // Outside the picture the result has its high byte set, which no real colour has, so callers
    // can tell it from white.
    if (X < 0 || Y < 0 || X >= FOwner.FWidth || Y >= FOwner.FHeight)
        return 0xFFFFFFFF;
    const int rows = FOwner.StripHeight();
    return ReadColour(*FOwner.FBitmaps[static_cast<std::size_t>(Y / rows)], X, Y % rows);
}

void TBigBitmapCanvas::SetPixel(int X, int Y, gdi::TColorRef color) {
    if (X < 0 || Y < 0 || X >= FOwner.FWidth || Y >= FOwner.FHeight)
        return;
    // Honours the clip region, but copies the colour table for every single pixel. Loops should
    // share one TPixelPut, as FillRect does.
    TPixelPut put(FOwner, FClipRgn.get(), SRCCOPY, FBrushColor);
    put.Put(FOwner.Scanline(Y), X, Y, color);
}

// Runs f on a device for every strip, or for every band of a palette strip. f must subtract top
// from each y it passes and must not change the canvas, because it runs several times for one
// shape. With a strip starting at 1000, a line from y = 900 to 1100 is drawn there from -100 to
// 100. Without strips f is not called.
void TBigBitmapCanvas::OnEveryStrip(const std::function<void(gdi::TGdiDevice&, int)>& f) {
    const int rows = FOwner.StripHeight();
    auto brush = gdi::TGdiBrush::CreateSolid(FBrushColor);
    auto run = [&](gdi::TBitmap& target, int top) {
        std::unique_ptr<gdi::TGdiDevice> dc = MakeBitmapDevice(target);
        if (!dc)
            throw EBigBitmapError("TBigBitmapCanvas: No Drawing Device");
        // The device is new for each target, so pen, brush, font, colours and clip have to be set
        // every time.
        dc->SelectObject(FPen.get());
        dc->SelectObject(brush.get());
        if (FFont)
            dc->SelectObject(FFont.get());
        dc->SetTextColor(FTextColor);
        dc->SetBkColor(FBrushColor);
        dc->SetBkMode(FBkMode);
        if (FClipRgn) {
            // The region is kept in picture coordinates and moves up by the target's top, just as
            // the drawing does.
            auto clip = ShiftedRegion(*FClipRgn, 0, -top);
            dc->SelectClipRgn(clip.get());
        }
        // Every target starts from the same pen position, or a line crossing a border would begin
        // at the wrong point in the next strip.
        dc->MoveToEx(FPenPos.x, FPenPos.y - top, nullptr);
        f(*dc, top);
        // The finished pixels are compared right after this call, so drawing still held back by
        // the device has to be written out now.
        dc->Flush();
    };
    for (int i = 0; i < FOwner.StripCount(); ++i) {
        gdi::TBitmap& strip = FOwner.Strip(i);
        if (strip.BitCount() == 24) {
            run(strip, i * rows);
            continue;
        }
        // A palette strip is drawn on through a 24-bit copy of a band of its
        // rows; the pixels the drawing changed take the nearest entry.
        const int w = strip.Width();
        // At a width of 10000 the 8 MiB allow 279 rows at a time. A very wide row still gets a
        // band of one.
        const int band = std::max(1, static_cast<int>(kPaletteBandBytes / (static_cast<std::size_t>(w) * 3)));
        TPaletteMatch match(strip.Palette());
        const auto lut = BgrTable(strip.Palette());
        for (int y0 = 0; y0 < strip.Height(); y0 += band) {
            const int n = std::min(band, strip.Height() - y0);
            gdi::TBitmap work(w, n, 24);
            for (int y = 0; y < n; ++y)
                ExpandRow(strip.ScanLine(y0 + y), w, strip.BitCount(), lut, work.ScanLine(y));
            // Only pixels that differ from this copy are written back. The others keep their index
            // even if the table holds the same colour twice, and nothing has to be matched for
            // them.
            const gdi::TBitmap before = work;
            run(work, i * rows + y0);
            for (int y = 0; y < n; ++y) {
                const std::uint8_t* a = before.ScanLine(y);
                const std::uint8_t* b = work.ScanLine(y);
                if (std::memcmp(a, b, static_cast<std::size_t>(w) * 3) == 0)
                    continue;
                for (int x = 0; x < w; ++x)
                    if (std::memcmp(a + 3 * x, b + 3 * x, 3) != 0)
                        WriteColour(strip.ScanLine(y0 + y), x, strip.BitCount(), &match, work.Pixel(x, y));
            }
        }
    }
}

void TBigBitmapCanvas::MoveTo(int X, int Y) {
    FPenPos = {X, Y};
}

void TBigBitmapCanvas::LineTo(int X, int Y) {
    OnEveryStrip([&](gdi::TGdiDevice& dc, int top) { dc.LineTo(X, Y - top); });
    // Moved only after all strips are done, since each of them starts the line from FPenPos.
    FPenPos = {X, Y};
}

void TBigBitmapCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    OnEveryStrip([&](gdi::TGdiDevice& dc, int top) { dc.Rectangle(X1, Y1 - top, X2, Y2 - top); });
}

void TBigBitmapCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    OnEveryStrip([&](gdi::TGdiDevice& dc, int top) { dc.Ellipse(X1, Y1 - top, X2, Y2 - top); });
}

void TBigBitmapCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
    // X3 and Y3 are the size of the corner ellipse and not a point, so top is not subtracted from
    // them.
    OnEveryStrip([&](gdi::TGdiDevice& dc, int top) { dc.RoundRect(X1, Y1 - top, X2, Y2 - top, X3, Y3); });
}

void TBigBitmapCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    OnEveryStrip([&](gdi::TGdiDevice& dc, int top) {
        // The last two points give the directions of the radials and have to move along with the
        // box.
        dc.Arc(X1, Y1 - top, X2, Y2 - top, X3, Y3 - top, X4, Y4 - top);
    });
}

void TBigBitmapCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    OnEveryStrip([&](gdi::TGdiDevice& dc, int top) {
        dc.Pie(X1, Y1 - top, X2, Y2 - top, X3, Y3 - top, X4, Y4 - top);
    });
}

void TBigBitmapCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    // The arc is turned into points in picture coordinates, and Polygon closes it with the
    // straight side. A box without area gives no points and draws nothing.
    const std::vector<gdi::TGdiPoint> pts = ChordPoints(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    if (pts.size() >= 2)
        Polygon(pts);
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

void TBigBitmapCanvas::PolyBezier(const std::vector<gdi::TGdiPoint>& pts) {
    // A chain of curves shares its end points, so 4, 7, 10 and so on are valid counts; with others
    // nothing is drawn.
    if (pts.size() < 4 || (pts.size() - 1) % 3 != 0)
        return;
    std::vector<gdi::TGdiPoint> line{pts.front()};
    for (std::size_t i = 0; i + 3 < pts.size(); i += 3)
        FlattenBezier(pts[i], pts[i + 1], pts[i + 2], pts[i + 3], line);
    // The curve is flattened once for the whole picture, so all strips draw the same lines and the
    // pieces meet at the borders.
    Polyline(line);
}

void TBigBitmapCanvas::PolyBezierTo(const std::vector<gdi::TGdiPoint>& pts) {
    // Three points per curve, as the pen position supplies the start. With a wrong count the pen
    // stays where it is.
    if (pts.empty() || pts.size() % 3 != 0)
        return;
    std::vector<gdi::TGdiPoint> all{FPenPos};
    all.insert(all.end(), pts.begin(), pts.end());
    PolyBezier(all);
    FPenPos = pts.back();
}

void TBigBitmapCanvas::TextOut(int X, int Y, const std::u16string& text) {
    // Text lying across a border is drawn on both strips, each of which shows its part.
    OnEveryStrip([&](gdi::TGdiDevice& dc, int top) {
        dc.ExtTextOutW(X, Y - top, FTextFlags, nullptr, text.data(), static_cast<int>(text.size()), nullptr);
    });
}

gdi::TGdiSize TBigBitmapCanvas::TextExtent(const std::u16string& text) {
    if (FOwner.StripCount() == 0)
        throw EKelError("TBigBitmapCanvas.TExtExtent: No Bitmap");
    gdi::TBitmap probe(1, 1, 24); // measured on a device of the first strip's kind
    std::unique_ptr<gdi::TGdiDevice> dc = MakeBitmapDevice(probe);
    if (!dc)
        throw EBigBitmapError("TBigBitmapCanvas: No Drawing Device");
    // The same font as in OnEveryStrip has to be selected, or the measured size would not fit the
    // text drawn later.
    if (FFont)
        dc->SelectObject(FFont.get());
    gdi::TGdiSize size{0, 0};
    dc->GetTextExtentPoint32W(text.data(), static_cast<int>(text.size()), &size);
    return size;
}

void TBigBitmapCanvas::TextRect(const gdi::TGdiRect& rc, int X, int Y, const std::u16string& text) {
    OnEveryStrip([&](gdi::TGdiDevice& dc, int top) {
        // The clipping rectangle is shifted like the text, since the device takes both in its own
        // coordinates.
        const gdi::TGdiRect r{rc.left, rc.top - top, rc.right, rc.bottom - top};
        dc.ExtTextOutW(X, Y - top, FTextFlags | gdi::ETO_CLIPPED, &r, text.data(),
                       static_cast<int>(text.size()), nullptr);
    });
}

void TBigBitmapCanvas::StretchDraw(const gdi::TGdiRect& rc, const gdi::TBitmap& bmp) {
    if (FOwner.Empty() || bmp.Empty())
        return;
    // The sorted edges bound the loop, while the original order goes to ForEachMapped, so a
    // reversed rectangle draws the bitmap mirrored.
    const int x0 = std::max(std::min(rc.left, rc.right), 0);
    const int x1 = std::min(std::max(rc.left, rc.right), FOwner.FWidth);
    const int y0 = std::max(std::min(rc.top, rc.bottom), 0);
    const int y1 = std::min(std::max(rc.top, rc.bottom), FOwner.FHeight);
    TPixelPut put(FOwner, FClipRgn.get(), FCopyMode, FBrushColor);
    ForEachMapped(
        x0, x1, y0, y1, rc.left, rc.right, rc.top, rc.bottom, bmp.Width(), bmp.Height(),
        [&](int x, int y, int sx, int sy) { put.Put(FOwner.Scanline(y), x, y, ReadColour(bmp, sx, sy)); });
}

// Common to CopyRect and BrushCopy: lays the whole w x h source over the picture so that src falls
// on dest, and writes only within dest. Places where src reaches beyond the source find no pixel
// and stay unchanged.
void TBigBitmapCanvas::CopyMapped(const gdi::TGdiRect& dest, int w, int h, const gdi::TGdiRect& src,
                                  std::uint32_t rop, const std::function<gdi::TColorRef(int, int)>& source) {
    if (FOwner.Empty() || w <= 0 || h <= 0)
        return;
    gdi::TGdiRect s = src;
    // A side of no length is widened to one pixel, because map divides by it.
    if (s.right == s.left)
        ++s.right;
    if (s.bottom == s.top)
        ++s.bottom;
    // Where the whole source lands under the map that takes s onto dest.
    auto map = [](double v, double s0, double s1, double d0, double d1) {
        return d0 + (v - s0) * (d1 - d0) / (s1 - s0);
    };
    // Example: a source 100 wide, with 20 to 40 going to 0 to 40, lands on -40 to 160. Destination
    // pixel 0 then reads (0.5 + 40) / 200 * 100 = 20.25, column 20.
    const double L = map(0, s.left, s.right, dest.left, dest.right);
    const double R = map(w, s.left, s.right, dest.left, dest.right);
    const double T = map(0, s.top, s.bottom, dest.top, dest.bottom);
    const double B = map(h, s.top, s.bottom, dest.top, dest.bottom);
    // Only the destination rectangle is written (widened by one when reversed).
    const int dl = std::min(dest.left, dest.right), dt = std::min(dest.top, dest.bottom);
    const int dr = std::max(dest.left, dest.right) + (dest.right < dest.left ? 1 : 0);
    const int db = std::max(dest.top, dest.bottom) + (dest.bottom < dest.top ? 1 : 0);
    const int x0 = std::max(dl, 0), x1 = std::min(dr, FOwner.FWidth);
    const int y0 = std::max(dt, 0), y1 = std::min(db, FOwner.FHeight);
    TPixelPut put(FOwner, FClipRgn.get(), rop, FBrushColor);
    ForEachMapped(x0, x1, y0, y1, L, R, T, B, w, h,
                  [&](int x, int y, int sx, int sy) { put.Put(FOwner.Scanline(y), x, y, source(sx, sy)); });
}

void TBigBitmapCanvas::CopyRect(const gdi::TGdiRect& dest, const TBigBitmap& source,
                                const gdi::TGdiRect& src) {
    if (source.Empty())
        return;
    // A copy within the same picture reads the pixels as they were before.
    std::optional<gdi::TBitmap> before;
    // Without the copy, overlapping rectangles would read pixels this very call has already
    // written.
    if (&source == &FOwner) {
        before.emplace();
        source.AssignTo(*before);
    }
    // The const is cast away just to reach the canvas; GetPixel itself does not change the
    // picture.
    const TBigBitmapCanvas& from = const_cast<TBigBitmap&>(source).Canvas();
    CopyMapped(dest, source.Width(), source.Height(), src, FCopyMode,
               [&](int sx, int sy) { return before ? ReadColour(*before, sx, sy) : from.GetPixel(sx, sy); });
}

void TBigBitmapCanvas::CopyRect(const gdi::TGdiRect& dest, const gdi::TBitmap& source,
                                const gdi::TGdiRect& src) {
    CopyMapped(dest, source.Width(), source.Height(), src, FCopyMode,
               [&](int sx, int sy) { return ReadColour(source, sx, sy); });
}

void TBigBitmapCanvas::BrushCopy(const gdi::TGdiRect& dest, const gdi::TBitmap& bmp, const gdi::TGdiRect& src,
                                 gdi::TColorRef colour) {
    colour &= 0xFFFFFF;
    const gdi::TColorRef brush = FBrushColor & 0xFFFFFF;
    CopyMapped(dest, bmp.Width(), bmp.Height(), src, SRCCOPY, [&](int sx, int sy) {
        // Compares exact 24-bit colours, which is why colour and brush lost their high byte above.
        // Pixels of the given colour are painted with the brush; the copy mode plays no part.
        const gdi::TColorRef c = ReadColour(bmp, sx, sy);
        return c == colour ? brush : c;
    });
}

void TBigBitmapCanvas::FloodFill(int X, int Y, gdi::TColorRef color, int style) {
    if (X < 0 || Y < 0 || X >= FOwner.FWidth || Y >= FOwner.FHeight)
        return;
    TPixelPut put(FOwner, FClipRgn.get(), SRCCOPY, FBrushColor);
    auto at = [&](int x, int y) { return put.Get(FOwner.Scanline(y), x); };
    color &= 0xFFFFFF;
    const bool surface = style == 1; // FLOODFILLSURFACE
    // The style decides what color means: the colour of the area to be filled, or else the colour
    // of the border that stops the filling.
    auto inside = [&](int x, int y) { return surface ? at(x, y) == color : at(x, y) != color; };
    if (!inside(X, Y))
        return;
    // The visited pixels are marked apart, so that a region already of the
    // brush colour (or a palette entry near it) is not entered again.
    const std::size_t W = static_cast<std::size_t>(FOwner.FWidth);
    std::vector<bool> done(W * static_cast<std::size_t>(FOwner.FHeight), false);
    auto seen = [&](int x, int y) {
        return done[static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)];
    };
    std::vector<gdi::TGdiPoint> stack{{X, Y}};
    while (!stack.empty()) {
        const gdi::TGdiPoint p = stack.back();
        stack.pop_back();
        // A seed may have been covered by a neighbouring run since it was pushed, so it is tested
        // again.
        if (seen(p.x, p.y) || !inside(p.x, p.y))
            continue;
        // The seed grows into the longest run of its row, which is then painted in one go.
        int l = p.x, r = p.x;
        while (l > 0 && !seen(l - 1, p.y) && inside(l - 1, p.y))
            --l;
        while (r + 1 < FOwner.FWidth && !seen(r + 1, p.y) && inside(r + 1, p.y))
            ++r;
        std::uint8_t* row = FOwner.Scanline(p.y);
        for (int x = l; x <= r; ++x) {
            // Marked even where the clip region keeps the pixel from being painted, so the filling
            // passes through clipped parts and still ends.
            done[static_cast<std::size_t>(p.y) * W + static_cast<std::size_t>(x)] = true;
            put.Put(row, x, p.y, FBrushColor);
        }
        // One seed per run of fillable pixels above and below.
        for (int ny : {p.y - 1, p.y + 1}) {
            if (ny < 0 || ny >= FOwner.FHeight)
                continue;
            bool run = false;
            for (int x = l; x <= r; ++x) {
                const bool in = !seen(x, ny) && inside(x, ny);
                if (in && !run)
                    stack.push_back({x, ny});
                run = in;
            }
        }
    }
}

namespace {

// Without a clip box everything meets. Rectangles that merely share an edge do not, as right and
// bottom are exclusive.
bool Meets(const gdi::TGdiRect& a, const gdi::TGdiRect* clip) {
    return !clip ||
           (a.left < clip->right && clip->left < a.right && a.top < clip->bottom && clip->top < a.bottom);
}

} // namespace

// Paints the picture into rc in one of two ways chosen by FDrawMode. Both sample the nearest
// pixel, build 24-bit bitmaps and pass them to DrawBitmap, both skip what lies outside the clip
// box, and both mirror the picture when rc is reversed.
void TBigBitmap::DrawOn(gdi::TGdiDevice& dc, const gdi::TGdiRect& rc) const {
    if (Empty())
        return;
    // The clip box: the device's surface (when it tells its size) within
    // the bounds of its clip region.
    std::optional<gdi::TGdiRect> clipBox;
    const int devW = dc.GetDeviceCaps(gdi::HORZRES), devH = dc.GetDeviceCaps(gdi::VERTRES);
    if (devW > 0 && devH > 0)
        clipBox = gdi::TGdiRect{0, 0, devW, devH};
    if (const gdi::TGdiRegion* rgn = dc.ClipRegion()) {
        const gdi::TGdiRect b = rgn->Bounds();
        clipBox = clipBox
                      ? gdi::TGdiRect{std::max(b.left, clipBox->left), std::max(b.top, clipBox->top),
                                      std::min(b.right, clipBox->right), std::min(b.bottom, clipBox->bottom)}
                      : b;
    }
    const gdi::TGdiRect* clip = clipBox ? &*clipBox : nullptr;
    const int xl = std::min(rc.left, rc.right), xr = std::max(rc.left, rc.right);
    switch (FDrawMode) {
    case TBigBitmapDrawMode::dmUseOriginalDraw: {
        // Strip i, rows y0 .. y1 of the picture, is stretched into the band
        // from top + y0 x DH / height to top + y1 x DH / height.
        const std::int64_t DH = rc.bottom - rc.top;
        int y0 = 0;
        for (const auto& strip : FBitmaps) {
            const int y1 = y0 + strip->Height();
            const int a = rc.top + static_cast<int>(y0 * DH / FHeight),
                      b = rc.top + static_cast<int>(y1 * DH / FHeight);
            const int bt = std::min(a, b), bb = std::max(a, b);
            // Only the part of the band in the clip box is made, so a
            // rectangle far larger than the device costs no more.
            gdi::TGdiRect part{xl, bt, xr, bb};
            if (clip)
                part = {std::max(part.left, clip->left), std::max(part.top, clip->top),
                        std::min(part.right, clip->right), std::min(part.bottom, clip->bottom)};
            // Also skips bands that shrink to no rows, which happens when rc is lower than the
            // number of strips.
            if (part.left < part.right && part.top < part.bottom) {
                gdi::TBitmap work(part.right - part.left, part.bottom - part.top, 24);
                work.Fill(0xFFFFFF);
                // The mapping uses the full band and not the clipped part, so the visible pixels
                // are the same however much is cut away.
                ForEachMapped(part.left, part.right, part.top, part.bottom, rc.left, rc.right, a, b, FWidth,
                              strip->Height(), [&](int x, int y, int sx, int sy) {
                                  work.SetPixel(x - part.left, y - part.top, ReadColour(*strip, sx, sy));
                              });
                dc.DrawBitmap(part.left, part.top, work);
            }
            y0 = y1;
        }
        return;
    }
    case TBigBitmapDrawMode::dmUseBanding: {
        const int DW = std::abs(rc.right - rc.left), DH = std::abs(rc.bottom - rc.top);
        if (DW == 0 || DH == 0)
            return;
        const int fx = BandingReduction(DW, FWidth, FPreview, 255);
        const int fy = BandingReduction(DH, FHeight, FPreview, 256);
        // The factors are 1, 2 or 4 and divide 1024 evenly, so a block always covers 1024 x 1024
        // device pixels while the work bitmap shrinks with the factor.
        const int ww = 1024 / fx, wh = 1024 / fy; // the work bitmap
        const int bw = ww * fx, bh = wh * fy;     // one block in device pixels
        // The length of the reduced picture. It cannot be 0: factors above 1 occur only for sides
        // over 255, and with factor 1 the side was tested above.
        const std::int64_t dwr = DW / fx, dhr = DH / fy;
        const bool mirrorX = rc.right < rc.left, mirrorY = rc.bottom < rc.top;
        gdi::TBitmap work(ww, wh, 24);
        for (int ci = 0; ci * bw < DW; ++ci)
            for (int ri = 0; ri * bh < DH; ++ri) {
                // Block ci, ri covers u0 .. u1, v0 .. v1 along the rectangle
                // from its first corner; reversed sides run leftwards or upwards.
                const int u0 = ci * bw, u1 = std::min(u0 + bw, DW);
                const int v0 = ri * bh, v1 = std::min(v0 + bh, DH);
                // A mirrored block ends at rc.left and extends to the left: with rc.left = 2000
                // the first one covers 976 to 2000.
                const int left = mirrorX ? rc.left - u1 : rc.left + u0;
                const int top = mirrorY ? rc.top - v1 : rc.top + v0;
                const gdi::TGdiRect block{left, top, left + (u1 - u0), top + (v1 - v0)};
                if (!Meets(block, clip))
                    continue;
                // Rounded up, so an odd rest still gets a sample. The work bitmap is reused, and
                // beyond nk x nj it holds pixels of an earlier block.
                const int nk = (u1 - u0 + fx - 1) / fx, nj = (v1 - v0 + fy - 1) / fy;
                for (int j = 0; j < nj; ++j) {
                    const int sy = static_cast<int>(
                        std::min<std::int64_t>((std::int64_t(ri) * wh + j) * FHeight / dhr, FHeight - 1));
                    const std::uint8_t* row = Scanline(sy);
                    for (int k = 0; k < nk; ++k) {
                        // With FWidth = 1000 and DW = 3001 the factor is 2 and dwr is 1500. The
                        // rounded-up last sample is number 1500 and would give column 1000, so it
                        // is held at 999.
                        const int sx = static_cast<int>(
                            std::min<std::int64_t>((std::int64_t(ci) * ww + k) * FWidth / dwr, FWidth - 1));
                        work.SetPixel(
                            k, j,
                            ReadColour(row, sx, GetPixelBits(FPixelFormat), FBitmaps.front()->Palette()));
                    }
                }
                // The filled nk x nj of the work bitmap stretched onto the block.
                gdi::TBitmap out(u1 - u0, v1 - v0, 24);
                for (int c = 0; c < out.Height(); ++c) {
                    const int v = mirrorY ? (v1 - v0) - 1 - c : c;
                    const int j = static_cast<int>(std::int64_t(v) * nj / (v1 - v0));
                    for (int d = 0; d < out.Width(); ++d) {
                        // The block's place was mirrored above; its content has to be mirrored as
                        // well, so the left edge takes the last sample.
                        const int u = mirrorX ? (u1 - u0) - 1 - d : d;
                        const int k = static_cast<int>(std::int64_t(u) * nk / (u1 - u0));
                        std::memcpy(out.ScanLine(c) + 3 * d, work.ScanLine(j) + 3 * k, 3);
                    }
                }
                dc.DrawBitmap(block.left, block.top, out);
            }
        return;
    }
    }
    // Reached only when FDrawMode holds neither of the two modes; an empty picture has already
    // returned without looking at it.
    throw EBigBitmapError("TBigBitmap.Draw: Unknown Mode");
}

} // namespace kel
