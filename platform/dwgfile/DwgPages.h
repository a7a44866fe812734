#pragma once
// The paged container of DWG releases AC1018 (R2004) and later (AC1024,
// AC1027, AC1032 keep it): a 0x100-byte file header whose second half is
// XOR-encrypted, then pages, each a compressed part of one named section,
// a section map naming the sections and their pages, and a page map giving
// every page's size (its place follows from the sizes).
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kel::dwgfile {

// A section of the file: its name ("AcDb:Header", ...) and bytes. A small
// section of file information (AcDb:AppInfo) is stored uncompressed, in one
// page of its size rounded up to 0x80 bytes, as the format keeps it.
struct TPagedSection {
    std::string name;
    std::string bytes;
    bool compressed = true;
};

// The file: acadVer ("AC1018", ...), the code page number of the file
// header, the sections in the order they are written.
std::string WritePagedDwg(const std::string& acadVer, uint16_t codePage,
                          const std::vector<TPagedSection>& sections);

// A page of the objects section that failed its checks: where its bytes
// lie in the section (left zero there) and why it was refused.
struct TLostPage {
    uint64_t start = 0, size = 0;
    std::string reason;
};

// The sections the drawing needs ("AcDb:Header", "AcDb:Classes",
// "AcDb:Handles", "AcDb:AcDbObjects") of such a file, by name: the page
// directory decrypted and its CRC checked, the page and section maps, every
// page's header and checksums checked and its bytes decompressed. A damaged
// file raises EDwgReadError (DwgRead.h); no section is given more memory
// than the file's bytes can describe. With `lost`, a damaged page of the
// objects section costs only its own bytes: it is listed there and its
// bytes left zero (every page of it damaged still refuses the file); any
// other damage refuses the file.
std::map<std::string, std::string> ReadPagedDwg(std::string_view bytes,
                                                std::vector<TLostPage>* lost = nullptr);

// The LZ77 stream of the pages: literal runs and back references of up to
// 0x4000 bytes, ended by 0x11.
std::string DwgCompress(const std::string& data);

namespace dwgpages {
// The literal-length encoding: 1-15 for runs of 4-18, else 0, the rest in
// bytes of 255 and a last byte not 0.
inline void PutLiteralLength(std::string& out, size_t n) {
    if (n <= 18) {
        out += char(n - 3);
        return;
    }
    out += '\0';
    size_t r = n - 18;
    while (r > 0xFF) {
        out += '\0';
        r -= 0xFF;
    }
    out += char(r);
}
} // namespace dwgpages

// The stream of data (at least 4 bytes) with the matches a finder picks
// (DwgCompress's own, or another that must pick alike): finder.Insert(i)
// is told of every place from which three bytes start, in order, once the
// search has passed it; finder.Search(pos, limit, off) gives the length of
// the match chosen at pos, at most limit (below 3: none), and its offset.
template <class TFinder> std::string DwgCompressWith(const std::string& data, TFinder& finder) {
    const size_t n = data.size();
    constexpr size_t kMaxLen = 0xFFFF;
    const size_t lastPlace = n - 3;
    std::string out;
    out.reserve(n / 2 + 16);
    // The stream starts with a literal run of at least 4 bytes.
    size_t litStart = 0, pos = 0;
    for (; pos < 4; ++pos)
        if (pos <= lastPlace)
            finder.Insert(pos);
    bool haveMatch = false;
    size_t mLen = 0, mOff = 0;
    // A match's opcode and offset, built in place and appended at once.
    auto putMatch = [&](size_t litCount) {
        const unsigned lc = litCount <= 3 ? unsigned(litCount) : 0;
        char b[4];
        size_t k = 0;
        if (mOff <= 0x400 && mLen <= 14) {
            b[k++] = char(((mLen + 1) << 4) | (((mOff - 1) & 3) << 2) | lc);
            b[k++] = char((mOff - 1) >> 2);
        } else {
            if (mLen <= 33) {
                b[k++] = char(0x1E + mLen);
            } else {
                out += char(0x20);
                size_t v = mLen - 0x21;
                if (v > 0xFF) {
                    out.append((v - 1) / 0xFF, '\0');
                    v -= (v - 1) / 0xFF * 0xFF;
                }
                b[k++] = char(v);
            }
            const size_t o = ((mOff - 1) << 2) | lc;
            b[k++] = char(o & 0xFF);
            b[k++] = char(o >> 8);
        }
        out.append(b, k);
    };
    auto flushLiterals = [&](size_t end) {
        const size_t count = end - litStart;
        if (!haveMatch) {
            dwgpages::PutLiteralLength(out, count);
        } else {
            putMatch(count);
            if (count > 3)
                dwgpages::PutLiteralLength(out, count);
        }
        out.append(data, litStart, count);
    };
    while (pos < n) {
        size_t bestLen = 0, bestOff = 0;
        if (pos + 2 < n)
            bestLen = finder.Search(pos, std::min(n - pos, kMaxLen), bestOff);
        if (bestLen < 3) {
            if (pos <= lastPlace)
                finder.Insert(pos);
            ++pos;
            continue;
        }
        flushLiterals(pos);
        haveMatch = true;
        mLen = bestLen;
        mOff = bestOff;
        for (size_t i = pos, end = std::min(pos + bestLen, lastPlace + 1); i < end; ++i)
            finder.Insert(i);
        pos += bestLen;
        litStart = pos;
    }
    flushLiterals(n);
    out += char(0x11);
    out += '\0';
    out += '\0';
    return out;
}

// The page checksum of the format (two 16-bit sums modulo 0xFFF1) from seed.
uint32_t DwgPageChecksum(uint32_t seed, const uint8_t* data, size_t size);

// The inverse of DwgCompress: the bytes of the stream, at most outSize of
// them (more is damage); throws
// EKelError when the stream is damaged (a copy from before the start, a run
// past the end of either side, no end mark).
std::string DwgDecompress(const uint8_t* data, size_t size, size_t outSize);

// The first 0x80 bytes of a paged file (AC1018 and later, AC1021 too): the
// release, its maintenance release, the writer's release bytes and the code
// page; no preview, summary or VBA project.
std::string PagedFileStart(const std::string& acadVer, uint16_t codePage);

// A file of release AC1021 (R2007): the sections in data pages of at most
// 0xF800 bytes each, compressed and Reed–Solomon coded; the section map and
// the page map (each with its copy) coded as system pages; the file header
// at 0x80 and its copy at the end. Every check the format has is written:
// the 64-bit CRCs of the file header, of the maps and of each page, each
// page's checksum, the file header's check data (its random numbers drawn
// from a fixed seed, so that one drawing gives one file).
std::string WriteR2007Dwg(uint16_t codePage, const std::vector<TPagedSection>& sections);

// The sections the drawing needs of a file of release AC1021 (R2007), by
// name, as ReadPagedDwg gives them: the file header, page map, section map
// and pages read out of their Reed–Solomon blocks (the parity of each
// checked) and decompressed; a damaged page of the objects section listed
// in `lost` as ReadPagedDwg does. Throws EDwgReadError.
std::map<std::string, std::string> ReadR2007Dwg(std::string_view bytes,
                                                std::vector<TLostPage>* lost = nullptr);

// The compression of AC1021: literal runs stored in reversed pieces and
// back references; the bytes of the stream, at most outSize of them.
// Throws EKelError when the stream is damaged.
std::string DwgDecompress2007(const uint8_t* data, size_t size, size_t outSize);

// The inverse of DwgDecompress2007 for data of 8 bytes or more (a shorter
// run has no code; such data is stored as it is, its packed size equal to
// its size).
std::string DwgCompress2007(const std::string& data);

// The Reed–Solomon blocks of data as AC1021 stores them: of 239 data bytes
// and 16 parity bytes for the file header and system pages (system), of
// 251 and 4 for data pages; the blocks interleaved byte by byte, the last
// filled with zeros.
std::string DwgReedSolomonCode(const std::string& data, bool system);

// The fixed byte sequence of the format that encrypts the page directory.
uint8_t DwgSequenceByte(size_t i);

// The CRC-32 of the page directory.
uint32_t DwgCrc32(const uint8_t* data, size_t size);

} // namespace kel::dwgfile
