#pragma once
// Builds TIFF files by hand for the reader tests: classic or BigTIFF, either
// byte order, directories of given entries (values stored inside the entry
// when they fit, else after the directory), the next-directory offsets
// chosen freely (self-pointing or cyclic chains), extra data blocks.
#include <cstdint>
#include <string>
#include <vector>

namespace kel::test {

struct TTagEntry {
    TTagEntry(uint16_t tag, uint16_t type, std::vector<uint64_t> values, std::string text = {},
              uint64_t count = 0)
        : Tag(tag), Type(type), Values(std::move(values)), Text(std::move(text)), Count(count) {}
    uint16_t Tag;
    uint16_t Type;
    std::vector<uint64_t> Values; // two per rational
    std::string Text;             // ASCII: the bytes written, zero included when wanted
    uint64_t Count;               // 0: from Values or Text
};

class TTiffBuilder {
public:
    TTiffBuilder(bool bigEndian, bool bigTiff) : FBig(bigEndian), FBigTiff(bigTiff) {
        Put(bigEndian ? 0x4D4D : 0x4949, 2, false);
        Put(bigTiff ? 43 : 42, 2);
        if (bigTiff) {
            Put(8, 2);
            Put(0, 2);
        }
        FFirst = FBytes.size();
        Put(0, bigTiff ? 8 : 4);
    }
    // Appends raw bytes; returns their offset.
    uint64_t Data(const std::vector<uint8_t>& b) {
        const uint64_t at = FBytes.size();
        FBytes.insert(FBytes.end(), b.begin(), b.end());
        if (FBytes.size() % 2)
            FBytes.push_back(0);
        return at;
    }
    // Appends a directory; returns its offset. next: the offset written as
    // the next directory (UINT64_MAX: patched by the next AddDirectory).
    uint64_t AddDirectory(const std::vector<TTagEntry>& entries, uint64_t next = UINT64_MAX) {
        const int nb = FBigTiff ? 8 : 4;
        const uint64_t at = FBytes.size();
        if (FPendingNext != 0)
            PutAt(FPendingNext, at, nb);
        else if (FDirs == 0)
            PutAt(FFirst, at, nb);
        ++FDirs;
        Put(entries.size(), FBigTiff ? 8 : 2);
        std::vector<std::pair<size_t, std::vector<uint8_t>>> later;
        for (const TTagEntry& e : entries) {
            Put(e.Tag, 2);
            Put(e.Type, 2);
            const std::vector<uint8_t> v = Encode(e);
            const int ts = TypeSize(e.Type);
            const uint64_t count = e.Count                         ? e.Count
                                   : e.Type == 2                   ? e.Text.size()
                                   : (e.Type == 5 || e.Type == 10) ? e.Values.size() / 2
                                                                   : e.Values.size();
            (void)ts;
            Put(count, nb);
            if (v.size() <= size_t(nb)) {
                std::vector<uint8_t> f = v;
                f.resize(size_t(nb), 0);
                FBytes.insert(FBytes.end(), f.begin(), f.end());
            } else {
                later.push_back({FBytes.size(), v});
                Put(0, nb);
            }
        }
        const size_t nextAt = FBytes.size();
        Put(next == UINT64_MAX ? 0 : next, nb);
        FPendingNext = next == UINT64_MAX ? nextAt : 0;
        for (auto& [pos, v] : later)
            PutAt(pos, Data(v), nb);
        return at;
    }
    std::vector<uint8_t> Bytes() const { return FBytes; }

private:
    static int TypeSize(int t) {
        switch (t) {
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
            return 4; // per number
        case 12:
        case 16:
        case 17:
        case 18:
            return 8;
        default:
            return 1;
        }
    }
    std::vector<uint8_t> Encode(const TTagEntry& e) const {
        std::vector<uint8_t> b;
        if (e.Type == 2) {
            b.assign(e.Text.begin(), e.Text.end());
            return b;
        }
        const int ts = TypeSize(e.Type);
        for (uint64_t v : e.Values)
            for (int i = 0; i < ts; ++i)
                b.push_back(uint8_t(v >> (8 * (FBig ? ts - 1 - i : i))));
        return b;
    }
    void Put(uint64_t v, int n, bool ordered = true) {
        for (int i = 0; i < n; ++i)
            FBytes.push_back(uint8_t(v >> (8 * (ordered && FBig ? n - 1 - i : i))));
    }
    void PutAt(size_t at, uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            FBytes[at + size_t(i)] = uint8_t(v >> (8 * (FBig ? n - 1 - i : i)));
    }

    bool FBig, FBigTiff;
    std::vector<uint8_t> FBytes;
    size_t FFirst = 0;
    size_t FPendingNext = 0;
    int FDirs = 0;
};

} // namespace kel::test
