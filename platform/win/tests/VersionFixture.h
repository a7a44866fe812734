#pragma once
// Test fixtures: version blocks and minimal PE and ELF files that carry them,
// written here from the published layouts independently of the reader.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace kel::testfix {

struct StringTable {
    std::u16string key; // e.g. u"041103a4"
    std::vector<std::pair<std::u16string, std::u16string>> strings;
};

struct VersionSpec {
    std::array<uint16_t, 4> file{1, 0, 0, 0};
    std::array<uint16_t, 4> product{1, 0, 0, 0};
    bool withTranslation = true;
    std::vector<std::pair<uint16_t, uint16_t>> translations{{0x0411, 0x03A4}};
    std::vector<StringTable> tables;
};

inline void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, static_cast<uint16_t>(x));
    Put16(v, static_cast<uint16_t>(x >> 16));
}
inline void Pad4(std::vector<uint8_t>& v) {
    while (v.size() % 4)
        v.push_back(0);
}
inline void Set16(std::vector<uint8_t>& v, std::size_t at, uint16_t x) {
    v[at] = static_cast<uint8_t>(x);
    v[at + 1] = static_cast<uint8_t>(x >> 8);
}
inline void Set32(std::vector<uint8_t>& v, std::size_t at, uint32_t x) {
    Set16(v, at, static_cast<uint16_t>(x));
    Set16(v, at + 2, static_cast<uint16_t>(x >> 16));
}

// One node: wLength, wValueLength, wType, key, padding, value, padding, children.
struct VNode {
    std::u16string key;
    uint16_t type = 0; // 1 text, 0 binary
    std::vector<uint8_t> value;
    uint16_t valueLength = 0;
    std::vector<VNode> children;

    void WriteTo(std::vector<uint8_t>& out) const {
        Pad4(out);
        std::size_t start = out.size();
        Put16(out, 0);
        Put16(out, valueLength);
        Put16(out, type);
        for (char16_t c : key)
            Put16(out, c);
        Put16(out, 0);
        Pad4(out);
        out.insert(out.end(), value.begin(), value.end());
        for (const auto& c : children)
            c.WriteTo(out);
        Set16(out, start, static_cast<uint16_t>(out.size() - start));
    }
};

inline VNode TextNode(const std::u16string& key, const std::u16string& text) {
    VNode n;
    n.key = key;
    n.type = 1;
    for (char16_t c : text)
        Put16(n.value, c);
    Put16(n.value, 0);
    n.valueLength = static_cast<uint16_t>(text.size() + 1);
    return n;
}

inline std::vector<uint8_t> MakeVersionBlock(const VersionSpec& s) {
    VNode root;
    root.key = u"VS_VERSION_INFO";
    auto ms = [](const std::array<uint16_t, 4>& v) { return (uint32_t(v[0]) << 16) | v[1]; };
    auto ls = [](const std::array<uint16_t, 4>& v) { return (uint32_t(v[2]) << 16) | v[3]; };
    Put32(root.value, 0xFEEF04BD);
    Put32(root.value, 0x00010000);
    Put32(root.value, ms(s.file));
    Put32(root.value, ls(s.file));
    Put32(root.value, ms(s.product));
    Put32(root.value, ls(s.product));
    for (int i = 0; i < 7; ++i)
        Put32(root.value, 0);
    root.valueLength = 52;
    if (!s.tables.empty()) {
        VNode sfi;
        sfi.key = u"StringFileInfo";
        sfi.type = 1;
        for (const auto& t : s.tables) {
            VNode table;
            table.key = t.key;
            table.type = 1;
            for (const auto& [k, v] : t.strings)
                table.children.push_back(TextNode(k, v));
            sfi.children.push_back(table);
        }
        root.children.push_back(sfi);
    }
    if (s.withTranslation) {
        VNode vfi;
        vfi.key = u"VarFileInfo";
        vfi.type = 1;
        VNode tr;
        tr.key = u"Translation";
        for (auto [lang, cp] : s.translations) {
            Put16(tr.value, lang);
            Put16(tr.value, cp);
        }
        tr.valueLength = static_cast<uint16_t>(tr.value.size());
        vfi.children.push_back(tr);
        root.children.push_back(vfi);
    }
    std::vector<uint8_t> out;
    root.WriteTo(out);
    return out;
}

// A 64-bit PE image with one .rsrc section holding the version block (when
// given) and the given link time stamp.
inline std::vector<uint8_t> MakePe(const std::vector<uint8_t>& block, uint32_t timeStamp) {
    std::vector<uint8_t> f(64, 0);
    f[0] = 'M';
    f[1] = 'Z';
    Set32(f, 0x3C, 64);
    f.insert(f.end(), {'P', 'E', 0, 0});
    Put16(f, 0x8664);
    Put16(f, 1);         // sections
    Put32(f, timeStamp); // at byte 8 of the PE header
    Put32(f, 0);
    Put32(f, 0);
    Put16(f, 240); // optional header size
    Put16(f, 0x22);
    const std::size_t opt = f.size();
    f.resize(opt + 240, 0);
    Set16(f, opt, 0x20b);
    Set32(f, opt + 108, 16);
    // Resource section: three directory levels, one data entry, the block.
    std::vector<uint8_t> r;
    auto dir = [&](uint32_t id, uint32_t target) {
        for (int i = 0; i < 12; ++i)
            r.push_back(0);
        Put16(r, 0);
        Put16(r, 1);
        Put32(r, id);
        Put32(r, target);
    };
    const uint32_t va = 0x1000;
    dir(16, 0x80000000u | 0x18);
    dir(1, 0x80000000u | 0x30);
    dir(0x411, 0x48);
    Put32(r, va + 0x58);
    Put32(r, static_cast<uint32_t>(block.size()));
    Put32(r, 0);
    Put32(r, 0);
    r.insert(r.end(), block.begin(), block.end());
    if (!block.empty()) {
        Set32(f, opt + 112 + 16, va);
        Set32(f, opt + 112 + 20, static_cast<uint32_t>(r.size()));
    }
    const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
    f.insert(f.end(), name, name + 8);
    Put32(f, static_cast<uint32_t>(r.size()));
    Put32(f, va);
    Put32(f, static_cast<uint32_t>(r.size()));
    Put32(f, 0x200);
    for (int i = 0; i < 4; ++i)
        Put32(f, 0);
    f.resize(0x200, 0);
    f.insert(f.end(), r.begin(), r.end());
    return f;
}

// A 64-bit ELF file with sections "" , ".kel_version" and ".shstrtab".
inline std::vector<uint8_t> MakeElf(const std::vector<uint8_t>& block) {
    std::vector<uint8_t> f(64, 0);
    f[0] = 0x7F;
    f[1] = 'E';
    f[2] = 'L';
    f[3] = 'F';
    f[4] = 2;
    f[5] = 1;
    f[6] = 1;
    const std::string strtab = std::string("\0.kel_version\0.shstrtab\0", 25);
    const std::size_t blockOff = f.size();
    f.insert(f.end(), block.begin(), block.end());
    const std::size_t strOff = f.size();
    f.insert(f.end(), strtab.begin(), strtab.end());
    while (f.size() % 8)
        f.push_back(0);
    const std::size_t shoff = f.size();
    auto section = [&](uint32_t name, uint32_t type, uint64_t off, uint64_t size) {
        std::size_t s = f.size();
        f.resize(s + 64, 0);
        Set32(f, s, name);
        Set32(f, s + 4, type);
        Set32(f, s + 0x18, static_cast<uint32_t>(off));
        Set32(f, s + 0x20, static_cast<uint32_t>(size));
    };
    section(0, 0, 0, 0);
    section(1, 1, blockOff, block.size());
    section(14, 3, strOff, strtab.size());
    Set32(f, 0x28, static_cast<uint32_t>(shoff));
    Set16(f, 0x3A, 64);
    Set16(f, 0x3C, 3);
    Set16(f, 0x3E, 2);
    return f;
}

} // namespace kel::testfix
