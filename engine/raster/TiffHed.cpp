/*
 * Parses the header and directory chain of a classic or BigTIFF file into entries whose values are
 * already plain numbers, and decodes the first page's strips when they are uncompressed bilevel,
 * uncompressed 24-bit RGB or CCITT G4. A load without tagOnly also copies the strip bytes into the
 * StripOffsets entry; Decode works from those copies, so it needs such a load first but no longer
 * needs the stream. Offsets in the file count from the position where the header began, not from
 * the start of the stream. Lookups on the whole file treat the entries of all directories as one
 * continuous list.
 */
#include "engine/raster/TiffHed.h"

#include "engine/raster/LibTiff.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>

namespace kel {

namespace {

const std::string kReadError = "TIFFファイル読み取りエラー";
// Each value is widened to 64 bits whatever its size in the file, so this limits the values of one
// load to 64 MiB of memory.
constexpr uint64_t kValueBudget = uint64_t(8) << 20; // values of all entries of a load
constexpr int kMaxDirectories = 4096;

uint64_t Swap(uint64_t v, int bytes) noexcept {
    // Reverses the lowest `bytes` bytes: the file bytes 00 2A are first put together as 0x2A00,
    // and swapping two bytes gives 0x2A, which is 42.
    uint64_t r = 0;
    for (int i = 0; i < bytes; ++i)
        r = r << 8 | ((v >> (8 * i)) & 0xFF);
    return r;
}

// A number of `bytes` bytes read from p in the file's byte order.
uint64_t Num(const uint8_t* p, int bytes, bool bigEndian) noexcept {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint64_t(p[i]) << (8 * i);
    return bigEndian ? Swap(v, bytes) : v;
}

uint64_t ReadNum(TStream& s, int bytes, bool bigEndian) {
    uint8_t b[8];
    s.ReadBuffer(b, bytes);
    return Num(b, bytes, bigEndian);
}

[[noreturn]] void Wrap(const std::exception& e) {
    throw EReadError(kReadError + "\r\n" + e.what());
}

int64_t StreamSize(TStream& s) {
    return s.Size();
}

} // namespace

// Bytes per value of a TIFF field type, with a rational counted as one value of 8 bytes; 0 marks a
// type that is not known here.
int TiffTypeSize(int t) noexcept {
    switch (t) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 1;
    case 3:
    case 8:
        return 2;
    case 4:
    case 9:
    case 11:
    case 13:
        return 4;
    case 5:
    case 10:
    case 12:
    case 16:
    case 17:
    case 18:
        return 8;
    default:
        return 0;
    }
}

std::string TiffTagName(int tag) {
    switch (tag) {
    case 254:
        return "NewSubfileType";
    case 255:
        return "SubfileType";
    case 256:
        return "ImageWidth";
    case 257:
        return "ImageLength";
    case 258:
        return "BitsPerSample";
    case 259:
        return "Compression";
    case 262:
        return "PhotometricInterpretation";
    case 266:
        return "FillOrder";
    case 271:
        return "Make";
    case 272:
        return "Model";
    case 273:
        return "StripOffsets";
    case 274:
        return "Orientation";
    case 277:
        return "SamplesPerPixel";
    case 278:
        return "RowsPerStrip";
    case 279:
        return "StripByteCounts";
    case 282:
        return "XResolution";
    case 283:
        return "YResolution";
    case 284:
        return "PlanarConfiguration";
    case 296:
        return "ResolutionUnit";
    case 306:
        return "DateTime";
    case 317:
        return "Predictor";
    case 320:
        return "ColorMap";
    case 322:
        return "TileWidth";
    case 323:
        return "TileLength";
    case 324:
        return "TileOffsets";
    case 325:
        return "TileByteCounts";
    case 338:
        return "ExtraSamples";
    case 339:
        return "SampleFormat";
    case 33550:
        return "GeoTIFF: ModelPixelScale";
    case 33922:
        return "GeoTIFF: ModelTiepoint";
    case 34264:
        return "GeoTIFF: ModelTransformation";
    case 34735:
        return "GeoTIFF: GeoKeyDirectory";
    case 34736:
        return "GeoTIFF: GeoDoubleParams";
    case 34737:
        return "GeoTIFF: GeoAsciiParams";
    default:
        return "Unknown";
    }
}

// ---- one directory

uint64_t TIFDClass::LoadFromStream(TStream& s, int64_t zeroPos, uint64_t ifdPos, uint64_t& budget) {
    // Reads one directory and returns the offset of the next one, 0 at the end of the chain. What
    // its values use up is taken from budget, which the caller passes on from directory to
    // directory.
    if (ifdPos == 0)
        return 0;
    try {
        const int64_t size = StreamSize(s);
        if (ifdPos > uint64_t(size - zeroPos))
            throw EReadError("directory offset beyond the file");
        s.SetPosition(zeroPos + int64_t(ifdPos));
        const int countBytes = FIsBigTiff ? 8 : 2, numBytes = FIsBigTiff ? 8 : 4;
        const uint64_t count = ReadNum(s, countBytes, FIsBigEndian);
        const uint64_t entryBytes = FIsBigTiff ? 20 : 12;
        // Has to come before the allocations below, because a BigTIFF count is 64 bits wide. With
        // 100 bytes left a classic directory can have at most 8 entries of 12 bytes.
        if (count > uint64_t(BytesLeft(s)) / entryBytes)
            throw EReadError("directory entries beyond the file");
        struct TRaw {
            uint8_t Field[8];
        };
        std::vector<TRaw> raws(count);
        FList.assign(count, TTIFF_IFD{});
        for (uint64_t i = 0; i < count; ++i) {
            TTIFF_IFD& e = FList[i];
            e.TagNumber = uint16_t(ReadNum(s, 2, FIsBigEndian));
            e.FieldType = uint16_t(ReadNum(s, 2, FIsBigEndian));
            e.NumberOfValues = ReadNum(s, numBytes, FIsBigEndian);
            // A classic field fills only 4 of the 8 bytes; clearing first keeps the rest of
            // ValueOrOffset zero.
            std::memset(raws[i].Field, 0, 8);
            s.ReadBuffer(raws[i].Field, numBytes);
            std::memcpy(&e.ValueOrOffset, raws[i].Field, 8); // raw bytes, file order
        }
        // Read before any values are fetched, since fetching them moves the stream away from the
        // end of the entry table.
        const uint64_t next = ReadNum(s, numBytes, FIsBigEndian);
        for (uint64_t i = 0; i < count; ++i) {
            TTIFF_IFD& e = FList[i];
            const int ts = TiffTypeSize(e.FieldType);
            // Type 13 has a size but is still treated as unknown. Such entries stay in the list,
            // with zeros for their values, so entry indexes and counts remain those of the file.
            const bool known =
                ts > 0 && e.FieldType != 13 && e.FieldType <= 18 && e.FieldType != 14 && e.FieldType != 15;
            // Comes before the multiplications below, so that a huge count cannot make their
            // products wrap.
            if (e.NumberOfValues > uint64_t(size))
                throw EReadError("value count beyond the file");
            const uint64_t bytes = e.NumberOfValues * uint64_t(std::max(ts, 0));
            const bool rational = e.FieldType == 5 || e.FieldType == 10;
            // A rational is stored as two 32-bit numbers, numerator then denominator: one value
            // 400/1 becomes Values {400, 1}.
            const uint64_t elements = e.NumberOfValues * (rational ? 2 : 1);
            if (elements > budget)
                throw EReadError("too many values");
            budget -= elements;
            if (!known || bytes == 0) {
                e.Values.assign(elements, 0);
                continue;
            }
            std::vector<uint8_t> data;
            // Values that fit are stored in the field itself, starting at its first byte in either
            // byte order. A big-endian 16-bit 1 is 00 01 00 00 and is read from the first two
            // bytes; reading all four as one number would give 65536.
            if (bytes <= uint64_t(numBytes)) {
                data.assign(raws[i].Field, raws[i].Field + bytes);
            } else {
                const uint64_t off = Num(raws[i].Field, numBytes, FIsBigEndian);
                // Only an entry with outside values gets its offset in converted form; for values
                // inside the field ValueOrOffset keeps the raw bytes.
                e.ValueOrOffset = off;
                // The offset is compared first, so the subtraction in the second test cannot go
                // below zero.
                if (off > uint64_t(size - zeroPos) || bytes > uint64_t(size - zeroPos) - off)
                    throw EReadError("values beyond the file (" + TiffTagName(e.TagNumber) + ")");
                data.resize(bytes);
                s.SetPosition(zeroPos + int64_t(off));
                s.ReadBuffer(data.data(), int64_t(bytes));
            }
            if (e.FieldType == 2) {
                // Up to the first zero byte, at most count - 1 characters.
                const size_t maxLen = size_t(e.NumberOfValues) - 1;
                size_t len = 0;
                while (len < maxLen && data[len] != 0)
                    ++len;
                e.Text.assign(reinterpret_cast<const char*>(data.data()), len);
            }
            e.Values.resize(elements);
            const int vs = rational ? 4 : ts;
            for (uint64_t k = 0; k < elements; ++k)
                e.Values[k] = Num(data.data() + k * uint64_t(vs), vs, FIsBigEndian);
        }
        return next;
    } catch (const std::exception& e) {
        // A directory that fails keeps no half-read entries.
        FList.clear();
        Wrap(e);
    }
}

void TIFDClass::LoadFromStream_Strip(TStream& s, int64_t zeroPos) {
    // A page without StripOffsets, such as a tiled one, loads without error here; Decode raises
    // later because the tag is missing.
    const int off = IndexOfTagNumber(273);
    if (off < 0)
        return;
    const int cnt = IndexOfTagNumber(279);
    if (cnt < 0)
        throw EReadError("StripByteCountがない");
    TTIFF_IFD& offsets = FList[size_t(off)];
    const std::vector<uint64_t>& counts = FList[size_t(cnt)].Values;
    const int64_t size = StreamSize(s);
    // Entries may point at the same bytes again and again, so the sum is limited too: in a 2 MB
    // file whose strips all claim the same 1 MB, only the first two are loaded.
    uint64_t left = uint64_t(std::max<int64_t>(0, size - zeroPos)); // strips of all together
    // One slot per offset, filled or not, because Decode derives a strip's rows from its place in
    // the list.
    offsets.Datas.assign(offsets.Values.size(), {});
    for (size_t i = 0; i < offsets.Values.size(); ++i) {
        if (i >= counts.size())
            break; // no byte count: the strip stays empty
        const uint64_t o = offsets.Values[i], n = counts[i];
        if (n == 0 || o > uint64_t(size - zeroPos) || n > uint64_t(size - zeroPos) - o || n > left)
            continue; // beyond the file: unreadable
        left -= n;
        offsets.Datas[i].resize(size_t(n));
        s.SetPosition(zeroPos + int64_t(o));
        s.ReadBuffer(offsets.Datas[i].data(), int64_t(n));
    }
}

int TIFDClass::IndexOfTagNumber(int tag) const {
    // With a repeated tag the first entry wins.
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i].TagNumber == tag)
            return int(i);
    return -1;
}

std::string TIFDClass::GetStringTag(int tag) const {
    const int i = IndexOfTagNumber(tag);
    if (i < 0 || FList[size_t(i)].FieldType != 2)
        return "";
    return FList[size_t(i)].Text;
}

// ---- the chain

bool TIFDList::ReadTiffHeader(TStream& s, int64_t& zeroPos, TTIFF_Header& hed) {
    zeroPos = s.Position();
    try {
        uint8_t b[4];
        s.ReadBuffer(b, 4);
        // Both bytes of the mark are equal ("II" or "MM"), so it can be read before the byte order
        // is known.
        hed.ByteOrder = uint16_t(b[0] | b[1] << 8);
        if (hed.ByteOrder != 0x4949 && hed.ByteOrder != 0x4D4D)
            return false;
        const bool big = hed.ByteOrder == 0x4D4D;
        hed.VersionNumber = uint16_t(Num(b + 2, 2, big));
        // 42 is classic TIFF with 4-byte offsets, 43 is BigTIFF, which states its offset size (8)
        // before the first directory offset.
        if (hed.VersionNumber == 42) {
            hed.OffsetIFD = ReadNum(s, 4, big);
            hed.offsetsize = 8;
            hed.unused = 0;
            return true;
        }
        if (hed.VersionNumber == 43) {
            hed.offsetsize = uint16_t(ReadNum(s, 2, big));
            hed.unused = uint16_t(ReadNum(s, 2, big));
            hed.OffsetIFD = ReadNum(s, 8, big);
            return hed.offsetsize == 8;
        }
        return false;
    } catch (const EKelError&) {
        zeroPos = 0;
        return false;
    }
}

void TIFDList::LoadFromStream(TStream& s, int64_t zeroPos, uint64_t ifdPos) {
    uint64_t budget = kValueBudget;
    std::set<uint64_t> seen;
    try {
        // Besides offset 0, a directory already visited ends the chain without an error: the
        // offsets 8, 200, 8 give two directories. What was read up to then is kept.
        while (ifdPos != 0 && seen.insert(ifdPos).second && int(FList.size()) < kMaxDirectories) {
            auto d = std::make_unique<TIFDClass>(FIsBigEndian, FIsBigTiff);
            const uint64_t next = d->LoadFromStream(s, zeroPos, ifdPos, budget);
            FList.push_back(std::move(d));
            ifdPos = next;
        }
    } catch (const std::exception& e) {
        Wrap(e);
    }
}

// ---- the file

TTiffFile::TTiffFile() {
    // Gives FBmpImage a valid picture even before the first Decode.
    CreateDIB(FBmpImage, 1, 1, 24);
}

void TTiffFile::Clear() {
    FList.Clear();
    Hed = TTIFF_Header{};
    FLog.clear();
}

void TTiffFile::LoadFromStream(TStream& s, bool tagOnly) {
    Clear();
    int64_t zero = 0;
    if (!TIFDList::ReadTiffHeader(s, zero, Hed)) {
        // ReadTiffHeader fills in fields before it rejects a file, so they are reset here.
        Hed = TTIFF_Header{};
        throw EReadError("TIFFファイルではありません");
    }
    try {
        // Has to precede the load, since each directory is created with these flags.
        FList.SetFlags(Hed.ByteOrder == 0x4D4D, Hed.VersionNumber == 43);
        FList.LoadFromStream(s, zero, Hed.OffsetIFD);
        if (!tagOnly && FList.Count() > 0) {
            FList.Items(0).LoadFromStream_Strip(s, zero);
            // FirstValue raises when a size tag is missing, so a full load fails as a whole
            // without ImageWidth or ImageLength, while a tagOnly load accepts such a file.
            const uint64_t w = FirstValue(256), h = FirstValue(257);
            FImageWidth = uint32_t(std::min<uint64_t>(w, UINT32_MAX));
            FImageHeight = uint32_t(std::min<uint64_t>(h, UINT32_MAX));
        }
    } catch (const std::exception& e) {
        FImageWidth = FImageHeight = 0;
        Clear();
        Wrap(e);
    }
}

void TTiffFile::LoadFromFile(const std::string& fileName, bool tagOnly) {
    TFileStream f(fileName, uint16_t(fmOpenRead | fmShareDenyWrite));
    LoadFromStream(f, tagOnly);
}

int TTiffFile::IFDCount() const {
    int n = 0;
    for (int d = 0; d < FList.Count(); ++d)
        n += FList.Items(d).Count();
    return n;
}

// Finds an entry by its number across all directories: with 12 entries in the first, index 15 is
// item 3 of the second. Returns null when out of range.
const TTIFF_IFD* TTiffFile::IFDS(int idx) const {
    if (idx < 0)
        return nullptr;
    for (int d = 0; d < FList.Count(); ++d) {
        if (idx < FList.Items(d).Count())
            return &FList.Items(d).Items(idx);
        idx -= FList.Items(d).Count();
    }
    return nullptr;
}

// Gives the number that IFDS takes. Directories are searched in order, so a tag the first one
// lacks is answered by a later one.
int TTiffFile::IndexOfTagNumber(int tag) const {
    int base = 0;
    for (int d = 0; d < FList.Count(); ++d) {
        const int i = FList.Items(d).IndexOfTagNumber(tag);
        if (i >= 0)
            return base + i;
        base += FList.Items(d).Count();
    }
    return -1;
}

// Raises instead of returning -1, which is why callers use the entry from IFDS without a null
// check.
int TTiffFile::GetTagNumberIdx(int tag) const {
    const int i = IndexOfTagNumber(tag);
    if (i < 0)
        throw EReadError(TiffTagName(tag) + "タグが含まれていません");
    return i;
}

std::string TTiffFile::GetStringTag(int tag) const {
    for (int d = 0; d < FList.Count(); ++d) {
        std::string s = FList.Items(d).GetStringTag(tag);
        if (!s.empty())
            return s;
    }
    return "";
}

// First value cut to 32 bits, or 0 for an entry without values. For a rational this is the
// numerator alone.
uint64_t TTiffFile::FirstValue(int tag) const {
    const TTIFF_IFD* e = IFDS(GetTagNumberIdx(tag));
    return e->Values.empty() ? 0 : (e->Values[0] & 0xFFFFFFFFu);
}

uint64_t TTiffFile::Compression() const {
    return FirstValue(259);
}
uint64_t TTiffFile::SamplesPerPixel() const {
    return FirstValue(277);
}
uint64_t TTiffFile::BitsPerSample() const {
    const TTIFF_IFD* e = IFDS(GetTagNumberIdx(258));
    if (e->Values.size() <= 1)
        return e->Values.empty() ? 0 : e->Values[0];
    uint64_t sum = 0;
    // Adds up at most three samples: 8, 8, 8 gives 24, and so does 8, 8, 8, 8. Decode therefore
    // checks SamplesPerPixel as well.
    for (size_t i = 0; i < 3 && i < e->Values.size(); ++i)
        sum += e->Values[i];
    return sum;
}
int64_t TTiffFile::RowsPerStrip() const {
    const int i = IndexOfTagNumber(278);
    if (i < 0)
        return -1;
    const TTIFF_IFD* e = IFDS(i);
    // The cast turns 0xFFFFFFFF, TIFF's default for "all in one strip", into -1, the same result
    // as for a missing tag.
    return e->Values.empty() ? -1 : int64_t(int32_t(uint32_t(e->Values[0])));
}
bool TTiffFile::PrintReverse() const {
    return FirstValue(262) == 1;
}
bool TTiffFile::IsClassB() const {
    // Tests only that the tags are present, not their values.
    for (int tag : {256, 257, 259, 262, 273, 278, 279, 282, 283, 296})
        if (IndexOfTagNumber(tag) < 0)
            return false;
    return true;
}
bool TTiffFile::IsClassF() const {
    // IsClassB goes first because it guarantees tag 259, without which Compression raises.
    return IsClassB() && Compression() != 1;
}
bool TTiffFile::IsClassF_G4() const {
    return IsClassB() && Compression() == 4;
}
bool TTiffFile::IsCompression() const {
    return IndexOfTagNumber(259) >= 0 && Compression() != 1;
}

void TTiffFile::Decode(TKelDib* dst) {
    const auto t0 = std::chrono::steady_clock::now();
    // Logs from its destructor, so the time is recorded even when decoding raises.
    struct TLogTime {
        TTiffFile& F;
        std::chrono::steady_clock::time_point T0;
        ~TLogTime() {
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - T0)
                    .count();
            F.FLog.push_back("  DecodeTime     = " + std::to_string(ms) + "[ms]");
        }
    } logTime{*this, t0};
    DecodeImpl(dst ? *dst : FBmpImage);
}

void TTiffFile::DecodeImpl(TKelDib& dst) {
    const TTIFF_IFD* offsets = IFDS(GetTagNumberIdx(273));
    const uint64_t bits = BitsPerSample();
    // Decoding fills this local picture, which replaces dst only at the end, so an error leaves
    // dst as it was.
    TKelDib img;
    CreateDIB(img, int(std::min<uint64_t>(FImageWidth, INT32_MAX)),
              int(std::min<uint64_t>(FImageHeight, INT32_MAX)), int(std::min<uint64_t>(bits, 64)), true);
    if (bits == 1)
        img.Clear(0xFF); // rows no strip reaches stay white
    const int fillOrder = IndexOfTagNumber(266) >= 0 ? int(FirstValue(266)) : 1;
    const uint64_t comp = IndexOfTagNumber(259) >= 0 ? Compression() : 1;
    const int w = img.Width(), h = img.Height();
    if (comp == 1) {
        const uint64_t spp = IndexOfTagNumber(277) >= 0 ? SamplesPerPixel() : 1;
        const bool bilevel = bits == 1 && spp == 1, rgb = bits == 24 && spp == 3;
        if (!bilevel && !rgb)
            throw EReadError("対応していない形式(対応形式は、白黒2値、フルカラー(24bit)のみ)");
        // A set bit is white in the picture: data with black as zero is copied, other bilevel data
        // inverted.
        const bool copy = bilevel ? BlackIsZero() : true;
        // Rows in a strip are packed to whole bytes only, 2 bytes for 10 bilevel pixels and 30 for
        // 10 RGB pixels, so each is placed through ScanLine.
        const size_t rowLen = bilevel ? size_t((w + 7) / 8) : size_t(w) * 3;
        const int64_t rps = RowsPerStrip();
        int y = 0;
        std::vector<uint8_t> rev;
        for (const std::vector<uint8_t>& strip : offsets->Datas) {
            if (y >= h)
                break;
            const uint8_t* data = strip.data();
            if (fillOrder == 2 && !strip.empty()) {
                rev.resize(strip.size());
                for (size_t k = 0; k < strip.size(); ++k) {
                    uint8_t v = strip[k];
                    // Mirrors the bits of a byte by swapping halves, then pairs, then neighbours:
                    // 0x16 becomes 0x61, 0x94 and finally 0x68.
                    v = uint8_t((v & 0xF0) >> 4 | (v & 0x0F) << 4);
                    v = uint8_t((v & 0xCC) >> 2 | (v & 0x33) << 2);
                    v = uint8_t((v & 0xAA) >> 1 | (v & 0x55) << 1);
                    rev[k] = v;
                }
                data = rev.data();
            }
            int64_t rows = int64_t(strip.size() / rowLen);
            // Without a positive RowsPerStrip a strip may supply as many rows as its bytes hold;
            // otherwise bytes past its share are ignored.
            const int64_t limit = rps > 0 ? rps : (strip.empty() ? 0 : INT64_MAX);
            // An empty (unreadable) strip still stands for its rows.
            const int64_t advance = strip.empty() ? (rps > 0 ? rps : 0) : std::min(rows, limit);
            rows = std::min(rows, limit);
            for (int64_t r = 0; r < rows && y + r < h; ++r) {
                uint8_t* out = img.ScanLine(int(y + r));
                const uint8_t* in = data + size_t(r) * rowLen;
                if (bilevel) {
                    for (size_t k = 0; k < rowLen; ++k)
                        out[k] = copy ? in[k] : uint8_t(~in[k]);
                } else {
                    for (int x = 0; x < w; ++x) {
                        // TIFF stores red first, the picture blue first.
                        out[3 * x] = in[3 * x + 2];
                        out[3 * x + 1] = in[3 * x + 1];
                        out[3 * x + 2] = in[3 * x];
                    }
                }
            }
            // With 64 rows per strip, an empty second strip moves y from 64 to 128, so the third
            // still lands in its proper place. The clamp to h ends the loop.
            y = int(std::min<int64_t>(h, y + advance));
        }
    } else if (comp == 4) {
        int64_t rps = RowsPerStrip();
        // A single strip needs no RowsPerStrip, as it must hold the whole page; with several the
        // row split would be unknown.
        if (IndexOfTagNumber(278) < 0) {
            if (offsets->Datas.size() > 1)
                throw EReadError("「RowsPerStrip」タグが含まれていません");
            rps = h;
        }
        if (img.BitCount() != 1)
            throw EReadError("対応していない形式(対応形式は、白黒2値、フルカラー(24bit)のみ)");
        TMMRStats stats;
        const auto progress = [&](int64_t pos, int64_t total) {
            // Rounds to the nearest percent (2 of 3 gives 67); the test on total also avoids
            // dividing by zero.
            if (OnTiffReadEvent && total > 0)
                OnTiffReadEvent(int((pos * 100 + total / 2) / total));
        };
        DecodeMMR(offsets->Datas, int(std::clamp<int64_t>(rps, -1, INT32_MAX)), fillOrder, img, stats,
                  progress);
        // Done once, after all strips are decoded. PrintReverse raises if tag 262 is missing,
        // which at this point still leaves dst unchanged.
        if (PrintReverse())
            FlipBit(img);
        const int* m = stats.Modes;
        FLog.push_back("  Pass           = " + std::to_string(m[0]));
        FLog.push_back("  Horz           = " + std::to_string(m[1]));
        FLog.push_back("  Vert           = " + std::to_string(m[2]));
        // The three right offsets share one count, as do the three left offsets in the next line.
        FLog.push_back("  VR             = " + std::to_string(m[3] + m[4] + m[5]));
        FLog.push_back("  VL             = " + std::to_string(m[6] + m[7] + m[8]));
        FLog.push_back("  ---");
    } else {
        const char* what = comp == 2       ? "(CCITT 1D)"
                           : comp == 3     ? "(G3)"
                           : comp == 5     ? "(LZW)"
                           : comp == 6     ? "(JPEG)"
                           : comp == 32773 ? "(PackBits)"
                                           : "(未知の圧縮形式)";
        throw EReadError(std::string("対応していない圧縮形式") + what);
    }
    // The move replaces the whole object, so the target's mask setting is carried over first.
    img.SetMaskEnabled(dst.MaskEnabled());
    dst = std::move(img);
}

// Writes FBmpImage, so a picture decoded into a caller's own dst is not what gets saved.
// Compression 4 (G4) codes only bilevel data, hence the conversion to mono first.
void TTiffFile::SaveToStream(TStream& s) {
    TKelDib mono;
    DibCopy_Bayer(mono, FBmpImage);
    TLibTiffWriter w;
    w.BeginWriterStream(s);
    w.SetCompression(4);
    w.Encode(mono);
    w.EndWriter();
}

void TTiffFile::SaveToFile(const std::string& fileName) {
    // Encoding into memory first means that an encoder error occurs before the target file is
    // touched.
    TMemoryStream m;
    SaveToStream(m);
    m.SaveToFile(fileName);
}

} // namespace kel
