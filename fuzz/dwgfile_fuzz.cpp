// DWG files opened by file name (platform/dwgfile DwgRead.h) and, when they
// read, converted through the DWG import (engine/dxfimport DwgImport.h),
// each as given and with its CRCs made right (from release 2004 the pages'
// checksums, and the CRCs inside the sections with the sections paged anew;
// in release 2007 the Reed–Solomon parity of the header, maps and pages):
// a file is read or refused with the reader's error, never more is
// allocated than its bytes describe, the import gives one of its result
// codes, leaves no drawing file when it fails, and a drawing it writes loads.
// The releases before R13 (DwgOld.h), whose entities carry no CRC the reader
// checks, take the fuzzer's changes as they are.
#include "fuzz/DwgPathFuzzSupport.h"
#include "platform/dwgfile/DwgFile.h"
#include "platform/dwgfile/DwgPages.h"
#include "platform/dwgfile/DwgRead.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

uint64_t RL(const std::string& b, size_t at) {
    if (at > b.size() || b.size() - at < 4)
        return UINT64_MAX;
    return uint64_t(uint8_t(b[at])) | uint64_t(uint8_t(b[at + 1])) << 8 | uint64_t(uint8_t(b[at + 2])) << 16 |
           uint64_t(uint8_t(b[at + 3])) << 24;
}

uint16_t Crc(const std::string& b, size_t from, size_t n, uint16_t seed) {
    return kel::dwgfile::DwgCrc(reinterpret_cast<const uint8_t*>(b.data()) + from, n, seed);
}

void Put(std::string& b, size_t at, uint16_t v, bool bigEndian) {
    b[at] = char(bigEndian ? v >> 8 : v & 0xFF);
    b[at + 1] = char(bigEndian ? v & 0xFF : v >> 8);
}

// The CRCs of the object map's pages and of the objects it names (their
// places in objects, from AC1024 with the handle stream's size after the
// object's size) made right.
void MakeMapCrcsRight(std::string& b, size_t mapAt, size_t mapSize, std::string& objects, bool r2010) {
    for (size_t at = mapAt; at + 2 <= mapAt + mapSize;) {
        const size_t size = size_t(uint8_t(b[at])) << 8 | uint8_t(b[at + 1]);
        if (size < 2 || at + size + 2 > b.size())
            break;
        int64_t loc = 0;
        for (size_t i = at + 2; i < at + size;) {
            for (bool location : {false, true}) {
                uint64_t v = 0;
                int shift = 0;
                uint8_t c = 0x80;
                while (i < at + size && (c & 0x80) && shift < 63) {
                    c = uint8_t(b[i++]);
                    v |= uint64_t(c & (location && !(c & 0x80) ? 0x3F : 0x7F)) << shift;
                    shift += 7;
                }
                // A step beyond any file is left as it is.
                if (location && v < (uint64_t(1) << 40))
                    loc += (c & 0x40) && !(c & 0x80) ? -int64_t(v) : int64_t(v);
            }
            if (loc < 0 || uint64_t(loc) + 2 > objects.size())
                continue;
            const size_t o = size_t(loc);
            const size_t n = size_t(uint8_t(objects[o])) | size_t(uint8_t(objects[o + 1]) & 0x7F) << 8;
            size_t data = o + 2;
            if (r2010) {
                while (data < objects.size() && (uint8_t(objects[data]) & 0x80) && data < o + 12)
                    ++data;
                ++data;
            }
            if (!(uint8_t(objects[o + 1]) & 0x80) && data + n + 2 <= objects.size())
                Put(objects, data + n, Crc(objects, o, data - o + n, 0xC0C1), false);
        }
        Put(b, at + size, Crc(b, at, size, 0xC0C1), true);
        if (size == 2)
            break;
        at += size + 2;
    }
}

// The CRC of a section between sentinels: its size (from AC1024 two words)
// and data.
void MakeSectionCrcRight(std::string& b, size_t at, bool r2010) {
    const size_t sizeBytes = r2010 ? 8 : 4;
    const uint64_t len = RL(b, at + 16);
    if (len < b.size() && at + 16 + sizeBytes + len + 2 <= b.size())
        Put(b, size_t(at + 16 + sizeBytes + len), Crc(b, at + 16, size_t(sizeBytes + len), 0xC0C1), false);
}

// The CRCs of a file of release R2000 made right wherever its structure is
// found (the objects the map names, the map's pages, the header variables
// and classes, the file header), so that the fuzzer's changes reach what
// the CRCs guard.
void MakeCrcsRight(std::string& b) {
    const uint64_t records = RL(b, 0x15);
    if (records < 3 || records > 6 || 0x19 + records * 9 + 2 > b.size())
        return;
    size_t mapAt = 0, mapSize = 0;
    for (size_t r = 0; r < records; ++r) {
        const size_t at = 0x19 + r * 9;
        const uint64_t seeker = RL(b, at + 1), size = RL(b, at + 5);
        if (b[at] == 2 && seeker < b.size()) {
            mapAt = size_t(seeker);
            mapSize = size_t(std::min<uint64_t>(size, b.size() - seeker));
        } else if ((b[at] == 0 || b[at] == 1) && seeker < b.size()) {
            MakeSectionCrcRight(b, size_t(seeker), false);
        }
    }
    MakeMapCrcsRight(b, mapAt, mapSize, b, false);
    static const uint16_t kXor[] = {0, 0, 0, 0xA598, 0x8101, 0x3CC4, 0x8461};
    const size_t crcAt = 0x19 + size_t(records) * 9;
    Put(b, crcAt, uint16_t(Crc(b, 0, crcAt, 0) ^ kXor[records]), false);
}

void SetRL(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
}

// The checksums of a paged file (releases 2004 to 2018) made right in place:
// every page's (the data pages' headers unmasked and masked again) and the
// page directory's CRC.
void MakePageChecksumsRight(std::string& b) {
    using kel::dwgfile::DwgPageChecksum;
    auto* u = reinterpret_cast<uint8_t*>(b.data());
    for (size_t at = 0x100; at + 0x20 <= b.size();) {
        const uint64_t type = RL(b, at);
        std::string h = b.substr(at, 0x20);
        const uint32_t mask = 0x4164536Bu ^ uint32_t(at);
        if (type == 0x41630E3B || type == 0x4163003B) {
            const uint64_t packed = RL(b, at + 8);
            if (packed > b.size() - at - 0x14)
                break;
            SetRL(b, at + 16, 0);
            SetRL(b, at + 16,
                  DwgPageChecksum(DwgPageChecksum(0, u + at, 0x14), u + at + 0x14, size_t(packed)));
            at += 0x20 + ((size_t(packed) + 0x1F) & ~size_t(0x1F));
            continue;
        }
        for (size_t i = 0; i < 0x20; ++i)
            h[i] = char(uint8_t(h[i]) ^ uint8_t(mask >> (8 * (i % 4))));
        const uint64_t packed = RL(h, 8);
        if (RL(h, 0) != 0x4163043B || packed > b.size() - at - 0x20)
            break;
        const uint32_t dataSum = DwgPageChecksum(0, u + at + 0x20, size_t(packed));
        SetRL(h, 0x1C, dataSum);
        SetRL(h, 0x18, 0);
        SetRL(h, 0x18, DwgPageChecksum(dataSum, reinterpret_cast<const uint8_t*>(h.data()), 0x20));
        for (size_t i = 0; i < 0x20; ++i)
            b[at + i] = char(uint8_t(h[i]) ^ uint8_t(mask >> (8 * (i % 4))));
        at += 0x20 + ((size_t(packed) + 0x1F) & ~size_t(0x1F));
    }
    if (b.size() < 0x100)
        return;
    std::string dir = b.substr(0x80, 0x6C);
    for (size_t i = 0; i < dir.size(); ++i)
        dir[i] = char(uint8_t(dir[i]) ^ kel::dwgfile::DwgSequenceByte(i));
    SetRL(dir, 0x68, 0);
    SetRL(dir, 0x68, kel::dwgfile::DwgCrc32(reinterpret_cast<const uint8_t*>(dir.data()), dir.size()));
    for (size_t i = 0; i < dir.size(); ++i)
        b[0x80 + i] = char(uint8_t(dir[i]) ^ kel::dwgfile::DwgSequenceByte(i));
}

// A paged file with its checksums right and, when its sections read, the
// CRCs inside them made right and the sections paged anew, so that the
// fuzzer's changes reach the objects.
void MakePagedCrcsRight(std::string& b) {
    MakePageChecksumsRight(b);
    std::map<std::string, std::string> s;
    try {
        s = kel::dwgfile::ReadPagedDwg(b);
    } catch (const kel::dwgfile::EDwgReadError&) {
        return;
    }
    const std::string release = b.substr(0, 6);
    const bool r2010 = release >= "AC1024";
    MakeSectionCrcRight(s["AcDb:Header"], 0, r2010);
    MakeSectionCrcRight(s["AcDb:Classes"], 0, r2010);
    std::string& map = s["AcDb:Handles"];
    MakeMapCrcsRight(map, 0, map.size(), s["AcDb:AcDbObjects"], r2010);
    std::vector<kel::dwgfile::TPagedSection> sections;
    for (const char* name : {"AcDb:Header", "AcDb:Classes", "AcDb:Handles", "AcDb:AcDbObjects"})
        sections.push_back({name, s[name]});
    try {
        b = kel::dwgfile::WritePagedDwg(release, uint16_t(RL(b, 0x13) & 0xFFFF), sections);
    } catch (const kel::EKelError&) {
        // sections too short to compress
    }
}

uint64_t RLL(const std::string& b, size_t at) {
    const uint64_t lo = RL(b, at), hi = RL(b, at + 4);
    return lo == UINT64_MAX || hi == UINT64_MAX ? UINT64_MAX : lo | hi << 32;
}

// The Reed–Solomon blocks at `at` of a file of release 2007 given their
// parity anew; their data bytes. Empty when they lie outside the file.
std::string Recoded(std::string& b, uint64_t at, uint64_t blocks, bool system) {
    const size_t k = system ? 239 : 251;
    if (at > b.size() || blocks == 0 || blocks > (b.size() - at) / 255)
        return {};
    std::string data(size_t(blocks) * k, '\0');
    for (size_t j = 0; j < blocks; ++j)
        for (size_t i = 0; i < k; ++i)
            data[j * k + i] = b[size_t(at) + i * size_t(blocks) + j];
    b.replace(size_t(at), size_t(blocks) * 255, kel::dwgfile::DwgReedSolomonCode(data, system));
    return data;
}

std::string Plain2007(const std::string& data, uint64_t packed, uint64_t size) {
    if (packed > data.size() || size > 0x100000)
        return {};
    if (packed >= size)
        return data.substr(0, size_t(size));
    try {
        return kel::dwgfile::DwgDecompress2007(reinterpret_cast<const uint8_t*>(data.data()), size_t(packed),
                                               size_t(size));
    } catch (const kel::EKelError&) {
        return {};
    }
}

// The parity of a file of release 2007 made right wherever its structure is
// found: the file header, the page map, the section map, the pages of the
// sections the reader reads.
void MakeR2007CodesRight(std::string& b) {
    const std::string coded = Recoded(b, 0x80, 3, true);
    if (coded.empty())
        return;
    const std::string h = Plain2007(coded.substr(32), RL(coded, 24) & 0x7FFFFFFF, 0x110);
    if (h.size() < 0x110)
        return;
    auto field = [&](int i) { return RLL(h, size_t(8 * i)); };
    auto system = [&](uint64_t at, uint64_t packed, uint64_t size, uint64_t repeat) {
        if (packed > b.size() || repeat > 64)
            return std::string();
        return Plain2007(Recoded(b, at, (((packed + 7) & ~uint64_t(7)) * repeat + 238) / 239, true), packed,
                         size);
    };
    const std::string pm =
        system(0x480 + std::min<uint64_t>(field(7), b.size()), field(10), field(11), field(3));
    std::map<uint64_t, uint64_t> pages;
    uint64_t at = 0x480;
    for (size_t i = 0; i + 16 <= pm.size() && at < b.size(); i += 16) {
        pages[RLL(pm, i + 8)] = at;
        at += RLL(pm, i);
    }
    if (!pages.count(field(24)))
        return;
    const std::string sm = system(pages[field(24)], field(22), field(25), field(27));
    for (size_t i = 0; i + 64 <= sm.size();) {
        const uint64_t nameBytes = RLL(sm, i + 32), count = RLL(sm, i + 56);
        if (nameBytes > sm.size() || count > sm.size() / 56)
            return;
        i += 64 + size_t(nameBytes);
        for (uint64_t p = 0; p < count && i + 56 <= sm.size(); ++p, i += 56)
            if (pages.count(RLL(sm, i + 16)))
                Recoded(b, pages[RLL(sm, i + 16)], (((RLL(sm, i + 32) + 7) & ~uint64_t(7)) + 250) / 251,
                        false);
    }
}

void ReadAndConvert(const std::string& bytes, const std::string& dwg, const std::string& dov) {
    kel::fuzz::WriteWholeFile(dwg, bytes);
    try {
        const kel::dwgfile::TReadDrawing r = kel::dwgfile::ReadDwgFile(dwg);
        KEL_FUZZ_CHECK(r.drawing.layers.size() == r.layerStates.size());
        KEL_FUZZ_CHECK(r.drawing.model.size() <= bytes.size());
        KEL_FUZZ_CHECK(r.undecoded >= 0 && (r.undecoded == 0) == r.firstUndecoded.empty());
    } catch (const kel::dwgfile::EDwgReadError&) {
        return;
    }
    kel::fuzz::CheckDwgPath(dwg, dov, int32_t(bytes.size() % 2));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string dir = kel::fuzz::ScratchFolder();
    const std::string dwg = dir + "/in.dwg", dov = dir + "/out.dov";
    std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadAndConvert(bytes, dwg, dov);
    std::string right = bytes;
    if (right.size() >= 6 && right.compare(0, 6, "AC1021") == 0)
        MakeR2007CodesRight(right);
    else if (right.size() >= 6 && right.compare(0, 6, "AC1018") >= 0)
        MakePagedCrcsRight(right);
    else
        MakeCrcsRight(right);
    if (right != bytes)
        ReadAndConvert(right, dwg, dov);
    return 0;
}

namespace kel::fuzz {

namespace {

dwgfile::TEntity Ent(const std::string& type, std::vector<dwgfile::TGroup> body,
                     const std::string& layer = "0") {
    dwgfile::TEntity e;
    e.type = type;
    e.layer = layer;
    e.body = std::move(body);
    return e;
}

} // namespace

// Drawings of our DWG encoder: every kind it writes, in model space and in
// a block, with Japanese names.
void Seeds(std::vector<std::string>& out) {
    dwgfile::TDrawing d;
    d.layers = {{"0", "Continuous", 7, false}, {"道路", "Continuous", 1, true}};
    d.model.push_back(
        Ent("LINE", {{10, "1"}, {20, "2"}, {30, "0"}, {11, "3"}, {21, "4"}, {31, "5"}}, "道路"));
    d.model.push_back(Ent("ARC", {{10, "0"}, {20, "0"}, {30, "0"}, {40, "2"}, {50, "10"}, {51, "200"}}));
    d.model.push_back(
        Ent("TEXT", {{10, "0"}, {20, "0"}, {30, "0"}, {40, "2.5"}, {1, "測点 No.1"}, {50, "30"}}));
    d.model.push_back(
        Ent("LWPOLYLINE",
            {{90, "3"}, {70, "1"}, {10, "0"}, {20, "0"}, {10, "4"}, {20, "0"}, {10, "4"}, {20, "3"}}));
    dwgfile::TEntity pl = Ent("POLYLINE", {{66, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "8"}});
    for (const char* z : {"0", "1", "2"})
        pl.children.push_back(Ent("VERTEX", {{10, z}, {20, "1"}, {30, z}, {70, "32"}}));
    d.model.push_back(pl);
    d.model.push_back(
        Ent("HATCH", {{10, "0"}, {20, "0"}, {30, "0"}, {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "1"},
                      {92, "3"}, {72, "0"}, {73, "1"}, {93, "3"},    {10, "0"}, {20, "0"}, {10, "4"},
                      {20, "0"}, {10, "4"}, {20, "3"}, {97, "0"},    {75, "1"}, {76, "1"}, {98, "0"}}));
    dwgfile::TBlock b;
    b.name = "標識";
    b.entities.push_back(Ent("CIRCLE", {{10, "0"}, {20, "6"}, {30, "0"}, {40, "1"}}));
    d.blocks.push_back(b);
    d.model.push_back(Ent("INSERT", {{2, "標識"}, {10, "5"}, {20, "5"}, {30, "0"}, {41, "2"}, {50, "90"}}));
    // Every release written: R14's flat layout, the paged ones of 2004 and
    // 2018, the coded pages of 2007 too.
    for (const char* release : {"AC1014", "AC1015", "AC1018", "AC1021", "AC1032"})
        out.push_back(dwgfile::WriteDwg(d, release));
    d.model.resize(1);
    d.blocks.clear();
    for (const char* release : {"AC1015", "AC1018", "AC1024"})
        out.push_back(dwgfile::WriteDwg(d, release));
    // What only other programs write (release 2007 as a CAD program lays
    // it out, anonymous blocks under their bare prefix, splines by their
    // fit points, tables, arc dimensions; R14, and 2013's spline flags) and
    // the releases before R13 (R1.4, R2.10, R9, R11): drawings of a CAD program.
    for (const char* f : {"/dwg/2007/Line.dwg", "/dwg-drawings/2000/entities-2d.dwg",
                          "/dwg-drawings/2010/gh209_1.dwg", "/dwg-drawings/2013/example_2013.dwg",
                          "/dwg-drawings/r14/example_r14.dwg", "/dwg-drawings/r2.10/entities.dwg",
                          "/dwg-drawings/r2.10/block.dwg", "/dwg-drawings/r9/entities.dwg",
                          "/dwg-drawings/r11/entities-2d.dwg", "/dwg-drawings/r1.4/entities.dwg"}) {
        std::ifstream in(std::string(KEL_SHARED_DATA_DIR) + f, std::ios::binary);
        if (in)
            out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
}

} // namespace kel::fuzz
