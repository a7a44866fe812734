// The page compressor picks the matches of the plain search it stands for:
// at each place the chain of the last 24 earlier places of the same 14-bit
// hash of three bytes within the window, nearest first, walked whole; the
// longest match taken, the nearest of equals; three bytes at least. A
// place counted wrongly among the last 24 of its hash, a finer-hash
// collision taken for a match, or a table left over from the call before
// changes the bytes here. The inputs: random bytes, texts, zeros, bytes
// that differ only where the hash does not look, many repeats of one
// pattern (more than 24 equal places), the objects section of a drawing.
#include "platform/dwgfile/DwgFile.h"
#include "platform/dwgfile/DwgPages.h"
#include "platform/dwgfile/tests/DwgTestDrawings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace kel::dwgfile {
namespace {

// The plain search, one place of the chain after another.
class TPlainFinder {
public:
    explicit TPlainFinder(const std::string& data)
        : d_(reinterpret_cast<const uint8_t*>(data.data())), head_(kHashSize, -1), prev_(data.size(), -1) {}
    void Insert(size_t i) {
        prev_[i] = head_[Hash(i)];
        head_[Hash(i)] = int32_t(i);
    }
    size_t Search(size_t pos, size_t limit, size_t& off) const {
        size_t best = 0;
        int32_t c = head_[Hash(pos)];
        for (size_t k = 0; c >= 0 && k < kChain && pos - size_t(c) <= kWindow; ++k, c = prev_[size_t(c)]) {
            size_t len = 0;
            while (len < limit && d_[size_t(c) + len] == d_[pos + len])
                ++len;
            if (len > best) {
                best = len;
                off = pos - size_t(c);
            }
        }
        return best;
    }

private:
    static constexpr size_t kWindow = 0x4000, kHashSize = 1 << 14, kChain = 24;
    size_t Hash(size_t i) const { return ((d_[i] << 10) ^ (d_[i + 1] << 5) ^ d_[i + 2]) & (kHashSize - 1); }
    const uint8_t* d_;
    std::vector<int32_t> head_, prev_;
};

std::string PlainCompress(const std::string& data) {
    TPlainFinder finder(data);
    return DwgCompressWith(data, finder);
}

std::vector<std::string> Inputs() {
    std::mt19937 rng(20270101);
    auto random = [&](size_t n, int alphabet) {
        std::string s(n, '\0');
        for (char& c : s)
            c = char(rng() % unsigned(alphabet));
        return s;
    };
    std::vector<std::string> in = {random(4, 256),    random(11, 256),           random(0x7400, 256),
                                   random(0x7400, 3), std::string(0x7400, '\0'), std::string(70000, 'x')};
    std::string text;
    while (text.size() < 0x7400)
        text += "LINE " + std::to_string(rng() % 1000) + " 道路中心 " + random(rng() % 12, 256);
    in.push_back(text);
    // Three bytes alike but for the first byte's high nibble, which the
    // 14-bit hash leaves out: chains full of places that match nothing
    // before the ones that match.
    std::string nibbles;
    while (nibbles.size() < 0x7400) {
        const uint8_t low = uint8_t(rng() % 4), b = uint8_t(rng() % 3);
        nibbles += char((rng() % 16) << 4 | low);
        nibbles += char(b);
        nibbles += char(rng() % 2);
        if (rng() % 5 == 0)
            nibbles += "\x01\x02\x03\x04\x05";
    }
    in.push_back(nibbles);
    // One pattern repeated with small changes: far more than 24 places of
    // the same three bytes, the longest not the nearest.
    std::string repeats;
    const std::string unit = random(40, 256);
    while (repeats.size() < 0x7400) {
        std::string u = unit;
        u[rng() % u.size()] = char(rng());
        repeats += u.substr(0, 5 + rng() % 35);
    }
    in.push_back(repeats);
    // The objects section of a drawing of every kind, as the writer pages it.
    std::vector<drawtest::TExpect> want;
    const std::string dwg = WriteDwg(drawtest::EveryKind(want), "AC1032");
    const auto sections = ReadPagedDwg(dwg);
    const std::string& objects = sections.at("AcDb:AcDbObjects");
    for (size_t at = 0; at < objects.size(); at += 0x7400) {
        std::string page = objects.substr(at, 0x7400);
        page.resize(0x7400, '\0');
        in.push_back(page);
    }
    return in;
}

TEST(DwgCompress, GivesTheBytesOfThePlainSearch) {
    const std::vector<std::string> inputs = Inputs();
    ASSERT_GT(inputs.size(), 9u);
    // Twice over, and each after another input: what a call leaves for the
    // next one changes nothing.
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < inputs.size(); ++i) {
            SCOPED_TRACE("input " + std::to_string(i) + " of " + std::to_string(inputs[i].size()) + " bytes");
            const std::string packed = DwgCompress(inputs[i]);
            ASSERT_EQ(packed, PlainCompress(inputs[i]));
            EXPECT_EQ(DwgDecompress(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(),
                                    inputs[i].size()),
                      inputs[i]);
        }
}

} // namespace
} // namespace kel::dwgfile
