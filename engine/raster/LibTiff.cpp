/*
 * Reads and writes TIFF through libtiff, with callbacks that let it work on a TStream whose
 * current position counts as offset 0. Each open handle has a TTiffClient that carries the stream,
 * that base and the error texts; it has to outlive the handle, because libtiff calls back into it
 * even while closing. For reading, each page's tags are checked before a pixel is decoded, and
 * then strips or tiles go through TPixelRun into the DIB. The writer either opens and closes a
 * handle for one image, or keeps one in FTiffImage between StartMultiPage and EndMultiPage and
 * adds a directory per page.
 */
#include "engine/raster/LibTiff.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <tiffio.h>

namespace kel {

namespace {

// 512 MiB. It bounds a single allocation inside libtiff as well as the tile and line buffers made
// here.
constexpr tmsize_t kMaxAlloc = tmsize_t(512) << 20;

// The stream a handle works on, with the position that is offset 0 of
// the TIFF, and the messages libtiff gave for this handle.
struct TTiffClient {
    TStream* S = nullptr;
    int64_t Base = 0;
    std::vector<std::string> Errors;
    // Joins the messages with line breaks and is empty if there were none; the writer relies on
    // that to tell whether something went wrong.
    std::string Text() const {
        std::string t;
        for (const std::string& e : Errors) {
            if (!t.empty())
                t += "\r\n";
            t += e;
        }
        return t;
    }
};

TTiffClient& Client(thandle_t h) {
    return *static_cast<TTiffClient*>(h);
}

// An exception must not pass through libtiff's C frames. Zero bytes count as a short read, which
// libtiff treats as a failure of its own.
tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n) {
    try {
        return tmsize_t(Client(h).S->Read(buf, int64_t(n)));
    } catch (...) {
        return 0;
    }
}
tmsize_t WriteProc(thandle_t h, void* buf, tmsize_t n) {
    try {
        return tmsize_t(Client(h).S->Write(buf, int64_t(n)));
    } catch (...) {
        return 0;
    }
}
// Translates between TIFF offsets and stream positions. With Base = 100, seeking to offset 8 moves
// the stream to 108 and returns 8.
toff_t SeekProc(thandle_t h, toff_t off, int whence) {
    if (off == toff_t(-1))
        return toff_t(-1);
    TTiffClient& c = Client(h);
    try {
        int64_t pos;
        switch (whence) {
        case SEEK_CUR:
            pos = c.S->Seek(int64_t(off), soCurrent);
            break;
        case SEEK_END:
            pos = c.S->Seek(int64_t(off), soEnd);
            break;
        default:
            // Keeps the sum of base and offset below from overflowing a signed 64-bit number.
            if (off > toff_t(INT64_MAX - c.Base))
                return toff_t(-1);
            pos = c.S->Seek(c.Base + int64_t(off), soBeginning);
            break;
        }
        // A relative seek can end before the base; that is reported as offset 0, since a negative
        // number would become a huge unsigned one.
        return toff_t(std::max<int64_t>(0, pos - c.Base));
    } catch (...) {
        return 0;
    }
}
// Only what lies behind the base counts: a stream of 1000 bytes with a base of 100 is a TIFF of
// 900.
toff_t SizeProc(thandle_t h) {
    try {
        return toff_t(std::max<int64_t>(0, Client(h).S->Size() - Client(h).Base));
    } catch (...) {
        return 0;
    }
}
// Closing a TIFF leaves the stream open, as the handle does not own it.
int CloseProc(thandle_t) {
    return 0;
}
// Zero means that the data cannot be mapped into memory, so libtiff goes through ReadProc.
int MapProc(thandle_t, void**, toff_t*) {
    return 0;
}
void UnmapProc(thandle_t, void*, toff_t) {}

// Collects the text instead of throwing, because libtiff's C code is still on the stack. The
// callers add Text() to their exception once libtiff has returned. A message longer than the
// buffer is cut off, and module may be null.
int ErrorProc(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    char buf[1024];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    static_cast<TTiffClient*>(user)->Errors.push_back(std::string("[") + (module ? module : "") + "]\r\n" +
                                                      buf);
    return 1; // handled: libtiff's global handlers are not called
}
int WarningProc(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// Returns null on failure, with the reasons in c.Errors. libtiff keeps the address of c as client
// data and for the messages, so c must stay where it is until the handle is closed. The options
// are needed during the open only and are freed at once.
TIFF* OpenTiffStream(TTiffClient& c, const char* mode) {
    TIFFOpenOptions* o = TIFFOpenOptionsAlloc();
    if (!o)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(o, ErrorProc, &c);
    TIFFOpenOptionsSetWarningHandlerExtR(o, WarningProc, &c);
    TIFFOpenOptionsSetMaxSingleMemAlloc(o, kMaxAlloc);
    TIFF* t = TIFFClientOpenExt("Stream", mode, thandle_t(&c), ReadProc, WriteProc, SeekProc, CloseProc,
                                SizeProc, MapProc, UnmapProc, o);
    TIFFOpenOptionsFree(o);
    return t;
}

// Closes the handle on every way out, exceptions included. It has to be declared after the
// TTiffClient it uses: locals are destroyed in reverse order, so the client is still there during
// TIFFClose.
struct TTiffCloser {
    TIFF* T;
    ~TTiffCloser() {
        if (T)
            TIFFClose(T);
    }
};

const std::string kOpenFail = "TIFFファイルが開けませんでした\r\n\r\n";

} // namespace

// Names more codes than the reader can decode, since the text describes the file. An unknown code
// gives an empty string.
std::string TiffCompressionName(int c) {
    switch (c) {
    case 1:
        return "無圧縮";
    case 2:
        return "CCITT modified Huffman RLE";
    case 3:
        return "CCITT Group 3";
    case 4:
        return "CCITT Group 4";
    case 5:
        return "LZW";
    case 6:
        return "JPEG";
    case 7:
        return "JPEG DCT";
    case 8:
        return "Deflate(Adobe)";
    case 9:
        return "TIFF/FX T.85 JBIG";
    case 10:
        return "TIFF/FX T.43 colour(JBIG)";
    case 32766:
        return "NeXT 2-bit RLE";
    case 32771:
        return "w/word alignment";
    case 32773:
        return "Macintosh RLE";
    case 32809:
        return "ThunderScan RLE";
    case 32895:
        return "IT8 CT w/padding";
    case 32896:
        return "IT8 Linework RLE";
    case 32897:
        return "IT8 Monochrome picture";
    case 32898:
        return "IT8 Binary line art";
    case 32908:
        return "Pixar companded 10bit LZW";
    case 32909:
        return "Pixar companded 11bit ZIP";
    case 32946:
        return "Deflate";
    case 32947:
        return "Kodak DCS";
    case 34661:
        return "ISO JBIG";
    case 34676:
        return "SGI Log Luminance RLE";
    case 34677:
        return "SGI Log 24-bit packed";
    case 34712:
        return "Leadtools JPEG2000";
    case 34887:
        return "ESRI";
    case 34925:
        return "LZMA2";
    case 50000:
        return "ZSTD";
    case 50001:
        return "WEBP";
    case 50002:
        return "JPEGXL";
    default:
        return "";
    }
}

std::string TiffPhotometricName(int p) {
    switch (p) {
    case 0:
        return "MinIsWhite";
    case 1:
        return "MinIsBlack";
    case 2:
        return "RGB";
    case 3:
        return "IndexColor";
    case 4:
        return "HoldoutMask";
    case 5:
        return "CMYK";
    case 6:
        return "YcBcR";
    case 8:
        return "CIE L*a*b*";
    case 9:
        return "ICC L*a*b*";
    case 10:
        return "ITU L*a*b*";
    case 32844:
        return "CIE Log2(L)";
    case 32845:
        return "CIE Log2(L) (u',v')";
    default:
        return "不正形式";
    }
}

// ---- reader

void TLibTiffReader::ReadPageInfo(void* handle) {
    TIFF* tif = static_cast<TIFF*>(handle);
    // Stays true until every check below has passed, so a throw leaves the page marked as empty.
    FEmpty = true;
    if (!tif)
        throw LibTiffException("未対応のTIFFファイル");
    // The caller sets FPageIndex beforehand; all tags read below belong to that directory.
    if (!TIFFSetDirectory(tif, tdir_t(FPageIndex)))
        throw LibTiffException("未対応のTIFFファイル");
    uint32_t w = 0, h = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w))
        throw LibTiffException("TAG_IMAGEWIDTHが見つかりません");
    if (!TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h))
        throw LibTiffException("TAG_IMAGELENGTHが見つかりません");
    FWidth = int(std::min<uint32_t>(w, INT32_MAX));
    FHeight = int(std::min<uint32_t>(h, INT32_MAX));
    // TIFFGetField leaves a variable alone when its tag is missing, so these are the values that
    // then apply: one sample of one bit, interleaved, resolution per inch.
    uint16_t bps = 1, spp = 1, comp = 0, photo = 0, planar = 1, unit = 2;
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    if (TIFFGetField(tif, TIFFTAG_COMPRESSION, &comp)) {
        FCompression = comp;
        FCompressionText = TiffCompressionName(comp);
    } else {
        FCompression = 0;
        FCompressionText = "無圧縮";
    }
    if (comp == COMPRESSION_OJPEG)
        throw LibTiffException("未対応の圧縮形式です(Old style JPEG)");
    float xr = 0, yr = 0;
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xr);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yr);
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    double dpi = std::max(xr, yr);
    // Written as a negation so that a NaN also falls back to 72. Otherwise the larger of the two
    // resolutions counts: 100 per centimetre gives 254 DPI.
    if (!(dpi > 0))
        dpi = 72;
    else if (unit == RESUNIT_CENTIMETER)
        dpi *= 2.54; // resolutions per centimetre
    FDPI = dpi;
    // -1 stands for a missing tag. That is accepted here, and SetGrayOrPalette refuses it later
    // for images of up to 8 bits, which cannot be shown properly without it.
    FPhotometric = -1;
    if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photo)) {
        // YCbCr passes only as three-sample JPEG, because ReadImage can have the JPEG codec turn
        // just that into RGB.
        const bool jpegYCbCr = photo == PHOTOMETRIC_YCBCR && comp == COMPRESSION_JPEG && spp == 3;
        if (photo > 3 && !jpegYCbCr)
            throw LibTiffException("未対応の色情報です(" + TiffPhotometricName(photo) + ")");
        FPhotometric = photo;
    }
    // These are the layouts TPixelRun can place: one sample of 1, 4, 8 or 16 bits, or three or
    // four samples of 8 bits. A new one needs a case there too.
    const bool ok =
        (spp == 1 && (bps == 1 || bps == 4 || bps == 8 || bps == 16)) || ((spp == 3 || spp == 4) && bps == 8);
    if (!ok)
        throw LibTiffException("未対応のピクセル形式です(spp=" + std::to_string(spp) +
                               ", bps=" + std::to_string(bps) + ")");
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &planar);
    FSamples = spp;
    FBits = bps;
    FPlanar = planar;
    // Describes the file, not the decoded image: RGBA pages count as 32 bits but decode to 24,
    // 16-bit gray decodes to 8.
    FBitCount = spp * bps;
    FGrayScale = spp == 1 && bps > 8;
    FIsTiled = TIFFIsTiled(tif) != 0;
    uint32_t tw = 0, tl = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tl);
    FTileWidth = int(std::min<uint32_t>(tw, INT32_MAX));
    FTileLength = int(std::min<uint32_t>(tl, INT32_MAX));
    FTileSize = FIsTiled ? int64_t(TIFFTileSize64(tif)) : 0;
    // Rounds up so that a partial last tile counts: width 1000 with tiles of 256 gives (256 + 999)
    // / 256 = 4. The sum is made in 64 bits because both values may be close to INT32_MAX, and
    // pages without tiles get 0.
    FTileNumWidth = FTileWidth < 1 ? 0 : int((int64_t(FTileWidth) + FWidth - 1) / FTileWidth);
    FTileNumLength = FTileLength < 1 ? 0 : int((int64_t(FTileLength) + FHeight - 1) / FTileLength);
    FEmpty = false;
}

void TLibTiffReader::ReadInfo() {
    TTiffClient c{&Stream(), Stream().Position(), {}};
    TIFF* tif = OpenTiffStream(c, "r");
    if (!tif) {
        FPageIndex = 0;
        FPageCount = 0;
        FImageInfo.clear();
        throw LibTiffException(kOpenFail + c.Text());
    }
    TTiffCloser closer{tif};
    try {
        FPageCount = int(TIFFNumberOfDirectories(tif));
        FImageInfo.assign(size_t(std::max(FPageCount, 0)), TImageInfo{});
        // Goes from the last page to the first, so that afterwards the fields and FPageIndex
        // describe page 0. StoreImageInfo runs right after each page, before the next one
        // overwrites the fields.
        for (int n = FPageCount - 1; n >= 0; --n) {
            FPageIndex = n;
            ReadPageInfo(tif);
            StoreImageInfo(n);
        }
    } catch (const std::exception& e) {
        // One page that is refused fails the whole file: the page list is emptied, and libtiff's
        // own messages are added to the text.
        FPageIndex = 0;
        FPageCount = 0;
        FImageInfo.clear();
        std::string msg = e.what();
        if (!c.Errors.empty())
            msg += "\r\n" + c.Text();
        throw LibTiffException(kOpenFail + msg);
    }
}

namespace {

// The most bytes one stored byte gives under the compression; 0 where no
// bound is known (fax and JPEG codings).
uint64_t MaxExpansion(int compression) {
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        // A repeat takes two bytes and gives at most 128, so 64 for each.
        return 64;
    case COMPRESSION_LZW:
        // A code takes more than 8 bits and stands for a string that cannot be longer than the
        // table of 4096 codes.
        return 4096;
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
        return 1032;
    default:
        return 0;
    }
}

// True when the strips or tiles of the page can hold an image of the given
// bytes under its compression (always when no bound is known).
bool StrilesCanHold(TIFF* tif, int compression, uint64_t imageBytes) {
    const uint64_t ratio = MaxExpansion(compression);
    if (ratio == 0)
        return true;
    const uint32_t n = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    uint64_t stored = 0;
    // Stops as soon as enough data is found, so a page with many strips is rarely summed to the
    // end. For an uncompressed image of 1000000 bytes, 998976 stored bytes are enough because of
    // the 1024 added.
    for (uint32_t i = 0; i < n; ++i) {
        stored += TIFFGetStrileByteCount(tif, i);
        if (stored * ratio + 1024 >= imageBytes)
            return true;
    }
    return stored * ratio + 1024 >= imageBytes;
}

} // namespace

namespace {

// One run of n pixels of interleaved samples (as libtiff gives them)
// into image row y from column x.
class TPixelRun {
public:
    TPixelRun(TKelDib& img, int spp, int bps, bool gray16)
        : FImg(img), FSpp(spp), FBps(bps), FGray16(gray16) {}
    // Does not clip: y must be a row of the image and x + n must not exceed its width, which
    // ReadTiles and ReadStrips see to. Samples of up to 8 bits keep their packing, 16-bit gray
    // becomes 8 bits, and three or four samples become blue, green, red.
    void operator()(const uint8_t* src, int y, int x, int n) const {
        uint8_t* out = FImg.ScanLine(y);
        if (FSpp == 1 && FBps <= 8) {
            const int64_t bitPos = int64_t(x) * FBps;
            const size_t bytes = size_t((int64_t(n) * FBps + 7) / 8);
            if (bitPos % 8 == 0) {
                // A run that starts on a byte boundary is copied as it is. The length is rounded
                // up to whole bytes and held to what is left of the row, so the last byte may
                // carry padding bits along.
                std::memcpy(out + bitPos / 8, src, std::min(bytes, size_t(FImg.Stride() - bitPos / 8)));
            } else { // a tile edge inside a byte (4-bit tiles of odd width)
                // For 4 bits and x = 3 the run starts at bit 12, in the middle of a byte, so each
                // pixel is set by itself. The first sample of a source byte is in its high bits.
                for (int k = 0; k < n; ++k) {
                    const int v =
                        FBps == 4 ? (src[k / 2] >> (k % 2 ? 0 : 4)) & 15 : (src[k / 8] >> (7 - k % 8)) & 1;
                    SetPixels(FImg, x + k, y, uint32_t(v));
                }
            }
        } else if (FGray16) {
            // libtiff delivers the samples in the byte order of the machine. They are fetched with
            // memcpy because src need not be aligned for 16 bits. The scaling rounds to the
            // nearest value: 32768 gives 128 and 65535 gives 255, and the product stays within 32
            // bits.
            const uint16_t* s16 = reinterpret_cast<const uint16_t*>(src);
            for (int k = 0; k < n; ++k) {
                uint16_t v;
                std::memcpy(&v, s16 + k, 2);
                out[x + k] = uint8_t((uint32_t(v) * 255 + 32767) / 65535);
            }
        } else if (FSpp == 3) {
            uint8_t* o = out + size_t(x) * 3;
            for (int k = 0; k < n; ++k, o += 3, src += 3) {
                o[0] = src[2];
                o[1] = src[1];
                o[2] = src[0];
            }
        } else {
            // Four bytes are read and three written per pixel; the fourth sample goes into the top
            // byte of the value given to BlendOnWhite.
            uint8_t* o = out + size_t(x) * 3;
            for (int k = 0; k < n; ++k, o += 3, src += 4)
                BlendOnWhite(uint32_t(src[0]) | uint32_t(src[1]) << 8 | uint32_t(src[2]) << 16 |
                                 uint32_t(src[3]) << 24,
                             o);
        }
    }

private:
    TKelDib& FImg;
    int FSpp, FBps;
    bool FGray16;
};

// The tiles of a page: their size in bytes, their width and length, and
// how many there are across and down.
struct TTileGeometry {
    int64_t Size;
    int Width, Length, NumWidth, NumLength;
};

// The tiles of a page into the image, the planes of separate samples
// interleaved; a tile that does not read is left as created.
void ReadTiles(TIFF* tif, const TPixelRun& put, bool separate, int spp, int bps, const TTileGeometry& g,
               int w, int h) {
    // The sizes come from the file, so they are checked before buffers are made from them.
    if (g.Size <= 0 || g.Size > int64_t(kMaxAlloc) || g.Width < 1 || g.Length < 1)
        throw LibTiffException("未対応のTIFFファイル");
    std::vector<std::vector<uint8_t>> planes(separate ? size_t(spp) : 1,
                                             std::vector<uint8_t>(size_t(g.Size)));
    std::vector<uint8_t> mixed(separate ? size_t(g.Width) * size_t(spp) : 0);
    // Bytes from one row of a tile to the next. Interleaved 4-bit tiles of width 16 have (4 * 16 +
    // 7) / 8 = 8. Separate planes occur only with 8-bit samples, which makes it one byte per
    // pixel.
    const size_t stride = separate ? size_t(g.Width) : size_t((int64_t(bps) * spp * g.Width + 7) / 8);
    for (int ty = 0; ty < g.NumLength; ++ty) {
        const int y = ty * g.Length;
        for (int tx = 0; tx < g.NumWidth; ++tx) {
            const int x = tx * g.Width;
            bool got = true;
            // With separate planes, each sample has a tile of its own at the same corner. Once one
            // fails the others are no longer read, and the whole tile is skipped, so no tile
            // appears with some of its colours missing.
            for (size_t s = 0; s < planes.size(); ++s)
                got =
                    got && TIFFReadTile(tif, planes[s].data(), uint32_t(x), uint32_t(y), 0, uint16_t(s)) > 0;
            if (!got)
                continue;
            // Tiles at the right and bottom edges reach beyond the image: for width 1000 and tiles
            // of 256 the last column starts at 768 and has 232 pixels to use.
            const int n = std::min(g.Width, w - x);
            for (int r = y; r < std::min(y + g.Length, h); ++r) {
                const size_t at = size_t(r - y) * stride;
                if (!separate) {
                    put(planes[0].data() + at, r, x, n);
                    continue;
                }
                // Interleaves one row of the planes, because TPixelRun expects the samples of a
                // pixel side by side.
                for (int k = 0; k < n; ++k)
                    for (int s = 0; s < spp; ++s)
                        mixed[size_t(k) * size_t(spp) + size_t(s)] = planes[size_t(s)][at + size_t(k)];
                put(mixed.data(), r, x, n);
            }
        }
    }
}

// The strips of a page into the image, row by row; true where MinIsWhite
// rows were already inverted.
bool ReadStrips(TIFF* tif, TKelDib& img, const TPixelRun& put, bool separate, int spp, int bps,
                int photometric, int w, int h) {
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    if (lineSize <= 0 || lineSize > kMaxAlloc)
        throw LibTiffException("未対応のTIFFファイル");
    std::vector<uint8_t> line(static_cast<size_t>(lineSize));
    // The row may go straight into the image only if libtiff's line fits into the stride; a longer
    // one goes through the line buffer below.
    if (!separate && spp == 1 && bps <= 8 && lineSize <= img.Stride()) {
        // Rows of whole bytes are read straight into the image, and a
        // MinIsWhite row inverted while it is still in the cache (padding
        // included, as the inversion of the whole image below would).
        const bool invert = photometric == PHOTOMETRIC_MINISWHITE;
        const size_t stride = size_t(img.Stride());
        for (int y = 0; y < h; ++y) {
            uint8_t* row = img.ScanLine(y);
            if (TIFFReadScanline(tif, row, uint32_t(y), 0) != 1) {
                // The rest stays as created (a row read in part too).
                std::memset(row, 0, stride);
                // The result true tells the caller that the image needs no further inversion, so
                // the rows that were not reached have to be inverted here as well. Otherwise they
                // would come out different from those of a page inverted as a whole.
                if (invert)
                    for (int r = y; r < h; ++r)
                        InvertBytes(img.ScanLine(r), stride);
                break;
            }
            if (invert)
                InvertBytes(row, stride);
        }
        return invert;
    } else if (!separate) {
        for (int y = 0; y < h; ++y) {
            if (TIFFReadScanline(tif, line.data(), uint32_t(y), 0) != 1)
                break; // the rest stays as created
            put(line.data(), y, 0, w);
        }
    } else {
        // One plane after the other, each sample written into its
        // place of the interleaved row: the planes are gathered row by
        // row in a whole-image buffer of the samples.
        std::vector<uint8_t> all(size_t(w) * size_t(h) * size_t(spp), 0);
        // Planes are read whole, one after the other, as they are stored. A row that fails ends
        // its own plane only; the samples missing from it stay 0 and the next plane is still
        // tried.
        for (int s = 0; s < spp; ++s)
            for (int y = 0; y < h; ++y) {
                if (TIFFReadScanline(tif, line.data(), uint32_t(y), uint16_t(s)) != 1)
                    break;
                uint8_t* row = all.data() + size_t(y) * size_t(w) * size_t(spp);
                for (int x = 0; x < w; ++x)
                    row[size_t(x) * size_t(spp) + size_t(s)] = line[size_t(x)];
            }
        for (int y = 0; y < h; ++y)
            put(all.data() + size_t(y) * size_t(w) * size_t(spp), y, 0, w);
    }
    return false;
}

// A gray image's palette (a MinIsWhite image inverted unless its rows
// already were), or the page's colour map.
void SetGrayOrPalette(TIFF* tif, TKelDib& img, int photometric, int depth, int bps, bool flipped) {
    if (photometric < 0)
        throw LibTiffException("TAG_PHOTOMETRICが見つかりません");
    if (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK) {
        // Inverting the pixels turns MinIsWhite into MinIsBlack, so the same gray ramp serves
        // both. Tiled pages come here with flipped false and are inverted in one go.
        if (photometric == PHOTOMETRIC_MINISWHITE && !flipped)
            FlipBit(img);
        if (depth == 4)
            InitPalette_Grayscale16(img, false);
        else if (depth == 8)
            InitPalette_Grayscale256(img);
    } else if (photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) && r && g && b) {
            const size_t n = std::min<size_t>(size_t(1) << std::min<int>(bps, 8), 256);
            // TIFF colour maps hold 16-bit values, but some files store 8-bit ones. If no entry
            // exceeds 255 the values are taken as they are; otherwise dividing by 257 maps 65535
            // to 255 and 0x8080 to 128.
            bool wide = false;
            for (size_t i = 0; i < n; ++i)
                wide = wide || r[i] > 255 || g[i] > 255 || b[i] > 255;
            auto& pal = img.Palette();
            // The table may grow but not shrink, so entries beyond the colour map stay as they
            // were created.
            pal.resize(std::max(pal.size(), n));
            for (size_t i = 0; i < n; ++i)
                pal[i] = wide
                             ? gdi::TRgbQuad{uint8_t(b[i] / 257), uint8_t(g[i] / 257), uint8_t(r[i] / 257), 0}
                             : gdi::TRgbQuad{uint8_t(b[i]), uint8_t(g[i]), uint8_t(r[i]), 0};
        }
    }
}

} // namespace

// Opens the TIFF anew at the stream's position and decodes the page selected by FPageIndex.
// ReadPageInfo runs again, so the fields used below belong to exactly this page. As dst is
// assigned last, an exception leaves it unchanged.
void TLibTiffReader::ReadImage(TKelDib& dst) {
    TTiffClient c{&Stream(), Stream().Position(), {}};
    TIFF* tif = OpenTiffStream(c, "r");
    if (!tif)
        throw LibTiffException(kOpenFail + c.Text());
    TTiffCloser closer{tif};
    ReadPageInfo(tif);
    if (FEmpty)
        return;
    // Has the JPEG codec convert to RGB while decoding, so the rows fit the three-sample case of
    // TPixelRun. It has to be set before the first strip or tile is read.
    if (FPhotometric == PHOTOMETRIC_YCBCR)
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    const int w = FWidth, h = FHeight, spp = FSamples, bps = FBits;
    const bool gray16 = spp == 1 && bps == 16;
    // The depth of the DIB: RGBA gives 24, 16-bit gray gives 8, and the others keep their own,
    // such as 3 * 8 = 24 or 1 * 4 = 4.
    const int depth = spp == 4 ? 24 : gray16 ? 8 : spp * bps;
    // An image the stored strips cannot hold is refused before its room is taken.
    if (!StrilesCanHold(tif, FCompression, uint64_t(double(w) * h * spp * bps / 8)))
        throw LibTiffException(kOpenFail + "画像データが画像の大きさに足りません");
    TKelDib img;
    CreateDIB(img, w, h, depth, true);

    const TPixelRun put(img, spp, bps, gray16);
    const bool separate = FPlanar == PLANARCONFIG_SEPARATE && spp > 1;
    bool flipped = false; // MinIsWhite rows already inverted
    if (FIsTiled)
        ReadTiles(tif, put, separate, spp, bps,
                  {FTileSize, FTileWidth, FTileLength, FTileNumWidth, FTileNumLength}, w, h);
    else
        flipped = ReadStrips(tif, img, put, separate, spp, bps, FPhotometric, w, h);
    if (depth <= 8)
        SetGrayOrPalette(tif, img, FPhotometric, depth, bps, flipped);
    // The move replaces dst as a whole, so its mask setting is copied to the new image before.
    img.SetMaskEnabled(dst.MaskEnabled());
    dst = std::move(img);
}

// ---- writer

namespace {

// Lives on the heap because libtiff keeps the address of Client; that address stays the same when
// ownership passes to FTiffImage.
struct TWriterHandle {
    TTiffClient Client;
    TIFF* Tif = nullptr;
};

} // namespace

// Closes a multi-page file that EndMultiPage did not finish. The handle is closed before h is
// deleted, because closing may still write through Client.
TLibTiffWriter::~TLibTiffWriter() {
    auto* h = static_cast<TWriterHandle*>(FTiffImage);
    if (h) {
        if (h->Tif)
            TIFFClose(h->Tif);
        delete h;
    }
}

void TLibTiffWriter::StartMultiPage() {
    auto h = std::make_unique<TWriterHandle>();
    h->Client.S = &Stream();
    h->Client.Base = FBkPos;
    Stream().SetPosition(FBkPos);
    h->Tif = OpenTiffStream(h->Client, FAppendMode ? "a" : "w");
    if (!h->Tif)
        throw LibTiffException("「" + FFileName + "」が開けませんでした");
    // In append mode this is the number of pages already there. Encode compares FPageIndex, which
    // starts at 0, with it to choose between replacing a page and adding one.
    FPageCount = int(TIFFNumberOfDirectories(h->Tif));
    if (!FAppendMode)
        FPageCount = 0;
    FPageIndex = 0;
    // Ownership is given up only after the open has succeeded; on the throw above, the unique_ptr
    // still frees the handle.
    FTiffImage = h.release();
    TKelDibWriter::StartMultiPage();
}

void TLibTiffWriter::EndMultiPage() {
    TKelDibWriter::EndMultiPage();
    auto* h = static_cast<TWriterHandle*>(FTiffImage);
    // Cleared before the handle is closed, so the destructor cannot close or delete it a second
    // time.
    FTiffImage = nullptr;
    if (h) {
        if (h->Tif)
            TIFFClose(h->Tif);
        delete h;
    }
}

// Writes one page, either into the open multi-page handle or as a complete TIFF of its own. Images
// of other depths are left out without an error.
void TLibTiffWriter::Encode(const TKelDib& src) {
    const int bits = src.BitCount();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24)
        return; // no page for other depths
    std::unique_ptr<TWriterHandle> single;
    TWriterHandle* h = static_cast<TWriterHandle*>(FTiffImage);
    bool replace = false;
    if (FMultiPageWritting && h) {
        if (FAppendMode && FPageIndex < FPageCount) {
            // The page's directory is read and then written again in place:
            // libtiff keeps its offset, so TIFFRewriteDirectory replaces it.
            if (!TIFFSetDirectory(h->Tif, tdir_t(FPageIndex)))
                throw LibTiffException("「" + FFileName + "」が開けませんでした");
            replace = true;
        }
    } else {
        single = std::make_unique<TWriterHandle>();
        single->Client.S = &Stream();
        // The new TIFF counts its offsets from the stream's current position, so it need not start
        // at the beginning of the stream.
        single->Client.Base = Stream().Position();
        single->Tif = OpenTiffStream(single->Client, "w");
        if (!single->Tif)
            throw LibTiffException("「" + FFileName + "」が作成できませんでした");
        h = single.get();
    }
    TIFF* t = h->Tif;
    const int w = src.Width(), hgt = src.Height();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(hgt));
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // 16-bit images are written as 24-bit RGB: five-bit samples would be
    // refused by every reader, ours included.
    const bool rgb = bits >= 16;
    size_t rowLen = 0;
    // Declared as MinIsWhite, with the bits inverted in the row loop below; the two belong
    // together, and changing one alone would give a negative. A row of 10 pixels takes (10 + 7) /
    // 8 = 2 bytes.
    if (bits == 1) {
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        rowLen = size_t((w + 7) / 8);
    } else if (!rgb) {
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        // The tag needs a full table of 2^bits entries, 16 for 4 bits. Colours the palette lacks
        // stay black and surplus ones are left out. Multiplying by 257 takes 255 to 65535 and is
        // undone exactly by the division in the reader.
        const size_t n = size_t(1) << bits;
        std::vector<uint16_t> r(n, 0), g(n, 0), b(n, 0);
        const auto& pal = src.Palette();
        for (size_t i = 0; i < n && i < pal.size(); ++i) {
            r[i] = uint16_t(pal[i].rgbRed * 257);
            g[i] = uint16_t(pal[i].rgbGreen * 257);
            b[i] = uint16_t(pal[i].rgbBlue * 257);
        }
        TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
        rowLen = bits == 4 ? size_t((w + 1) / 2) : size_t(w);
    } else {
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        rowLen = size_t(w) * 3;
    }
    // libtiff works out the strip size from the length of a row, so the width, the samples and the
    // bits must be set before this.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    // The predictor and quality tags below belong to the codecs and are known to libtiff only
    // after the compression has been chosen.
    TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(FCompression));
    // Stores differences between neighbouring pixels, which suits the smooth changes of RGB
    // images; palette indices have no such order.
    if (FCompression == COMPRESSION_LZW && rgb)
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (FCompression == COMPRESSION_JPEG) {
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, FQuality);
        TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    if (FCompression == COMPRESSION_ADOBE_DEFLATE)
        TIFFSetField(t, TIFFTAG_ZIPQUALITY, FZipQuality);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, float(FDPI));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, float(FDPI));
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::vector<uint8_t> row(rowLen);
    bool ok = true;
    // Each row is put together in a buffer, as src must not be changed by the swap to red first or
    // by the inversion. The loop ends at the first row that fails.
    for (int y = 0; ok && y < hgt; ++y) {
        std::fill(row.begin(), row.end(), 0);
        const uint8_t* in = src.ScanLine(y);
        if (bits == 16) {
            for (int x = 0; x < w; ++x) {
                const uint32_t q = GetPixel_RGBQuad(src, x, y);
                row[3 * size_t(x)] = uint8_t(q >> 16);
                row[3 * size_t(x) + 1] = uint8_t(q >> 8);
                row[3 * size_t(x) + 2] = uint8_t(q);
            }
        } else if (bits == 24) {
            for (int x = 0; x < w; ++x) {
                row[3 * size_t(x)] = in[3 * x + 2];
                row[3 * size_t(x) + 1] = in[3 * x + 1];
                row[3 * size_t(x) + 2] = in[3 * x];
            }
        } else {
            // rowLen counts the bytes in use only, so the padding at the end of a DIB row is not
            // written.
            std::memcpy(row.data(), in, rowLen);
            if (bits == 1)
                for (uint8_t& v : row)
                    v = uint8_t(~v);
        }
        ok = TIFFWriteScanline(t, row.data(), uint32_t(y), 0) == 1;
    }
    std::string errors;
    if (single) {
        // Closing is what writes the directory here, so messages can still arrive during it. They
        // are collected afterwards.
        TIFFClose(single->Tif);
        single->Tif = nullptr;
        errors = single->Client.Text();
    } else {
        // The call stands before the && so that the directory is written even if a row has failed.
        ok = (replace ? TIFFRewriteDirectory(t) : TIFFWriteDirectory(t)) && ok;
        if (!replace) {
            ++FPageIndex;
            ++FPageCount;
        }
        errors = h->Client.Text();
    }
    // TIFFClose returns nothing, so a message in the client is the only sign of a failure there;
    // any message counts as an error even when each row was written.
    if (!ok || !errors.empty())
        throw LibTiffException("「" + FFileName + "」が作成できませんでした\r\n\r\n" + errors);
}

// ---- format entry

namespace {

class TLibTiffInfo final : public TKelDibFileformat {
public:
    std::unique_ptr<TKelDibReader> MakeReader() const override { return std::make_unique<TLibTiffReader>(); }
    std::unique_ptr<TKelDibWriter> MakeWriter() const override { return std::make_unique<TLibTiffWriter>(); }
    std::vector<std::string> Exts() const override { return {".tif", ".tiff"}; }
    std::vector<std::string> WExts() const override { return {".tfw", ".tifw", ".tiffw", ".wld"}; }
};

} // namespace

const TKelDibFileformat& LibTiffInfo() {
    // Created on first use and shared by all callers for as long as the program runs.
    static const TLibTiffInfo f;
    return f;
}

} // namespace kel
