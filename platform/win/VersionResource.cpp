#include "platform/win/VersionResource.h"

#include <cstring>
#include <fstream>

namespace kel::win {

namespace {

// Bounds-checked little-endian reads from a byte range.
struct Bytes {
    const uint8_t* p;
    std::size_t n;
    bool Has(std::size_t off, std::size_t len) const { return off <= n && len <= n - off; }
    uint16_t U16(std::size_t off) const { return static_cast<uint16_t>(p[off] | (p[off + 1] << 8)); }
    uint32_t U32(std::size_t off) const {
        return static_cast<uint32_t>(p[off]) | (static_cast<uint32_t>(p[off + 1]) << 8) |
               (static_cast<uint32_t>(p[off + 2]) << 16) | (static_cast<uint32_t>(p[off + 3]) << 24);
    }
    uint64_t U64(std::size_t off) const { return U32(off) | (static_cast<uint64_t>(U32(off + 4)) << 32); }
};

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16LE units [off, end) up to the first 0 unit; returns the UTF-8 text
// and sets *after to the offset after the terminator (or end).
std::string Utf16Text(const Bytes& b, std::size_t off, std::size_t end, std::size_t* after) {
    std::string out;
    std::size_t i = off;
    while (i + 2 <= end) {
        uint32_t u = b.U16(i);
        i += 2;
        if (u == 0)
            break;
        if (u >= 0xD800 && u < 0xDC00 && i + 2 <= end) {
            uint32_t lo = b.U16(i);
            if (lo >= 0xDC00 && lo < 0xE000) {
                i += 2;
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
            } else {
                u = 0xFFFD;
            }
        } else if (u >= 0xD800 && u < 0xE000) {
            u = 0xFFFD;
        }
        AppendUtf8(out, u);
    }
    if (after)
        *after = i;
    return out;
}

inline std::size_t Align4(std::size_t v) {
    return (v + 3) & ~static_cast<std::size_t>(3);
}

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// One node of the block: header, key, value range, children range.
struct Node {
    std::size_t start, end; // whole node
    uint16_t valueLength, type;
    std::string key;
    std::size_t valueStart, valueEnd; // clipped to the node
    std::size_t childStart;
};

std::optional<Node> ReadNode(const Bytes& b, std::size_t off, std::size_t limit) {
    if (!b.Has(off, 6) || off + 6 > limit)
        return std::nullopt;
    Node n{};
    uint16_t len = b.U16(off);
    if (len < 6 || off + len > limit)
        return std::nullopt;
    n.start = off;
    n.end = off + len;
    n.valueLength = b.U16(off + 2);
    n.type = b.U16(off + 4);
    std::size_t afterKey = 0;
    n.key = Utf16Text(b, off + 6, n.end, &afterKey);
    n.valueStart = std::min(Align4(afterKey), n.end);
    // Text values count 16-bit units, binary values bytes.
    std::size_t vbytes = n.type == 1 ? static_cast<std::size_t>(n.valueLength) * 2 : n.valueLength;
    n.valueEnd = std::min(n.valueStart + vbytes, n.end);
    n.childStart = std::min(Align4(n.valueEnd), n.end);
    return n;
}

template <class F> void ForChildren(const Bytes& b, const Node& parent, F f) {
    std::size_t off = parent.childStart;
    while (off + 6 <= parent.end) {
        auto c = ReadNode(b, off, parent.end);
        if (!c)
            break;
        f(*c);
        std::size_t next = Align4(c->end);
        if (next <= off)
            break;
        off = next;
    }
}

} // namespace

struct VersionParser {
    static std::optional<VersionResource> Run(std::vector<uint8_t> block) {
        VersionResource r;
        r.block_ = std::move(block);
        Bytes b{r.block_.data(), r.block_.size()};
        auto root = ReadNode(b, 0, b.n);
        if (!root || root->key != "VS_VERSION_INFO")
            return std::nullopt;
        if (root->valueEnd - root->valueStart >= 52 && b.U32(root->valueStart) == 0xFEEF04BDu) {
            std::size_t v = root->valueStart;
            r.hasFixed_ = true;
            r.fixed_.FileVersionMS = b.U32(v + 8);
            r.fixed_.FileVersionLS = b.U32(v + 12);
            r.fixed_.ProductVersionMS = b.U32(v + 16);
            r.fixed_.ProductVersionLS = b.U32(v + 20);
            r.fixed_.FileFlags = b.U32(v + 28);
        }
        ForChildren(b, *root, [&](const Node& part) {
            if (part.key == "VarFileInfo") {
                ForChildren(b, part, [&](const Node& var) {
                    if (var.key != "Translation")
                        return;
                    r.hasTranslation_ = true;
                    for (std::size_t i = var.valueStart; i + 4 <= var.valueEnd; i += 4)
                        r.translations_.emplace_back(b.U16(i), b.U16(i + 2));
                });
            } else if (part.key == "StringFileInfo") {
                ForChildren(b, part, [&](const Node& table) {
                    ForChildren(b, table, [&](const Node& s) {
                        std::string value = Utf16Text(b, s.valueStart, s.valueEnd, nullptr);
                        r.strings_.push_back({table.key, s.key, std::move(value)});
                    });
                });
            }
        });
        return r;
    }
};

std::optional<VersionResource> VersionResource::Parse(std::vector<uint8_t> block) {
    return VersionParser::Run(std::move(block));
}

std::optional<std::string> VersionResource::String(std::string_view table, std::string_view name) const {
    for (const auto& e : strings_)
        if (SameNoCase(e.table, table) && SameNoCase(e.name, name))
            return e.value;
    return std::nullopt;
}

namespace {

std::optional<std::vector<uint8_t>> FromPe(const Bytes& f) {
    if (!f.Has(0, 64) || f.p[0] != 'M' || f.p[1] != 'Z')
        return std::nullopt;
    std::size_t pe = f.U32(0x3C);
    if (!f.Has(pe, 24) || std::memcmp(f.p + pe, "PE\0\0", 4) != 0)
        return std::nullopt;
    std::size_t sections = f.U16(pe + 6);
    std::size_t optSize = f.U16(pe + 20);
    std::size_t opt = pe + 24;
    if (!f.Has(opt, optSize) || optSize < 2)
        return std::nullopt;
    uint16_t magic = f.U16(opt);
    std::size_t countOff = magic == 0x20b ? 108 : magic == 0x10b ? 92 : 0;
    if (!countOff || optSize < countOff + 4)
        return std::nullopt;
    std::size_t dirCount = f.U32(opt + countOff);
    std::size_t dir2 = countOff + 4 + 2 * 8; // resource table: the third data directory
    if (dirCount < 3 || optSize < dir2 + 8)
        return std::nullopt;
    uint32_t rsrcRva = f.U32(opt + dir2);
    if (rsrcRva == 0)
        return std::nullopt;
    std::size_t table = opt + optSize;
    if (!f.Has(table, sections * 40))
        return std::nullopt;
    auto toOffset = [&](uint32_t rva, std::size_t len) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < sections; ++i) {
            std::size_t s = table + i * 40;
            uint32_t va = f.U32(s + 12), rawSize = f.U32(s + 16), raw = f.U32(s + 20);
            if (rva >= va && rva - va < rawSize && len <= rawSize - (rva - va)) {
                std::size_t off = static_cast<std::size_t>(raw) + (rva - va);
                if (f.Has(off, len))
                    return off;
            }
        }
        return std::nullopt;
    };
    auto base = toOffset(rsrcRva, 16);
    if (!base)
        return std::nullopt;
    // Directory entry of the wanted id (or the first, when id < 0) at a level.
    auto findEntry = [&](std::size_t dirOff, long id) -> std::optional<uint32_t> {
        if (!f.Has(dirOff, 16))
            return std::nullopt;
        std::size_t count = static_cast<std::size_t>(f.U16(dirOff + 12)) + f.U16(dirOff + 14);
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t e = dirOff + 16 + i * 8;
            if (!f.Has(e, 8))
                return std::nullopt;
            uint32_t name = f.U32(e);
            if (id < 0 || (!(name & 0x80000000u) && name == static_cast<uint32_t>(id)))
                return f.U32(e + 4);
        }
        return std::nullopt;
    };
    auto type = findEntry(*base, 16);
    if (!type || !(*type & 0x80000000u))
        return std::nullopt;
    auto name = findEntry(*base + (*type & 0x7FFFFFFFu), -1);
    if (!name || !(*name & 0x80000000u))
        return std::nullopt;
    auto lang = findEntry(*base + (*name & 0x7FFFFFFFu), -1);
    if (!lang || (*lang & 0x80000000u))
        return std::nullopt;
    std::size_t data = *base + *lang;
    if (!f.Has(data, 16))
        return std::nullopt;
    uint32_t dataRva = f.U32(data), size = f.U32(data + 4);
    auto off = toOffset(dataRva, size);
    if (!off)
        return std::nullopt;
    return std::vector<uint8_t>(f.p + *off, f.p + *off + size);
}

std::optional<std::vector<uint8_t>> FromElf(const Bytes& f) {
    if (!f.Has(0, 64) || std::memcmp(f.p,
                                     "\x7F"
                                     "ELF",
                                     4) != 0)
        return std::nullopt;
    if (f.p[4] != 2 || f.p[5] != 1)
        return std::nullopt; // 64-bit little-endian only
    uint64_t shoff = f.U64(0x28);
    std::size_t shentsize = f.U16(0x3A), shnum = f.U16(0x3C), shstrndx = f.U16(0x3E);
    if (shentsize < 64 || shstrndx >= shnum || shoff > f.n || !f.Has(shoff, shnum * shentsize))
        return std::nullopt;
    auto sh = [&](std::size_t i) { return static_cast<std::size_t>(shoff) + i * shentsize; };
    uint64_t strOff = f.U64(sh(shstrndx) + 0x18), strSize = f.U64(sh(shstrndx) + 0x20);
    if (strOff > f.n || strSize > f.n - strOff)
        return std::nullopt;
    const std::string_view wanted(kVersionSectionName);
    for (std::size_t i = 0; i < shnum; ++i) {
        uint32_t nameOff = f.U32(sh(i));
        if (nameOff >= strSize)
            continue;
        const char* nm = reinterpret_cast<const char*>(f.p + strOff + nameOff);
        std::size_t maxLen = static_cast<std::size_t>(strSize - nameOff);
        std::size_t len = strnlen(nm, maxLen);
        if (std::string_view(nm, len) != wanted)
            continue;
        uint32_t type = f.U32(sh(i) + 4);
        uint64_t off = f.U64(sh(i) + 0x18), size = f.U64(sh(i) + 0x20);
        if (type == 8 /* SHT_NOBITS */ || off > f.n || size > f.n - off)
            return std::nullopt;
        return std::vector<uint8_t>(f.p + off, f.p + off + size);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<uint8_t>> FindVersionBlock(const std::vector<uint8_t>& file) {
    Bytes f{file.data(), file.size()};
    if (auto b = FromPe(f))
        return b;
    return FromElf(f);
}

std::optional<std::vector<uint8_t>> ReadVersionBlock(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    std::streamoff size = in.tellg();
    if (size <= 0 || size > (256LL << 20))
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return std::nullopt;
    return FindVersionBlock(bytes);
}

std::optional<VersionResource> ReadVersionResource(const std::string& fileName) {
    auto block = ReadVersionBlock(fileName);
    if (!block)
        return std::nullopt;
    return VersionResource::Parse(std::move(*block));
}

} // namespace kel::win
