// The page compressor gives the bytes of the plain search it stands for:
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

void PutLength(std::string& out, size_t n) {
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

// The plain search, one place of the chain after another.
std::string PlainCompress(const std::string& data) {
    const auto* d = reinterpret_cast<const uint8_t*>(data.data());
    const size_t n = data.size();
    constexpr size_t kWindow = 0x4000, kHashSize = 1 << 14, kChain = 24, kMaxLen = 0xFFFF;
    std::vector<int32_t> head(kHashSize, -1), prev(n, -1);
    auto hash = [&](size_t i) { return ((d[i] << 10) ^ (d[i + 1] << 5) ^ d[i + 2]) & (kHashSize - 1); };
    auto insert = [&](size_t i) {
        if (i + 2 < n) {
            prev[i] = head[hash(i)];
            head[hash(i)] = int32_t(i);
        }
    };
    std::string out;
    size_t litStart = 0, pos = 0;
    for (; pos < 4; ++pos)
        insert(pos);
    bool haveMatch = false;
    size_t mLen = 0, mOff = 0;
    auto flush = [&](size_t end) {
        const size_t count = end - litStart;
        if (haveMatch) {
            const unsigned lc = count <= 3 ? unsigned(count) : 0;
            if (mOff <= 0x400 && mLen <= 14) {
                out += char(((mLen + 1) << 4) | (((mOff - 1) & 3) << 2) | lc);
                out += char((mOff - 1) >> 2);
            } else {
                if (mLen <= 33) {
                    out += char(0x1E + mLen);
                } else {
                    out += char(0x20);
                    size_t v = mLen - 0x21;
                    for (; v > 0xFF; v -= 0xFF)
                        out += '\0';
                    out += char(v);
                }
                const size_t o = ((mOff - 1) << 2) | lc;
                out += char(o & 0xFF);
                out += char(o >> 8);
            }
        }
        if (!haveMatch || count > 3)
            PutLength(out, count);
        out.append(data, litStart, count);
    };
    while (pos < n) {
        size_t bestLen = 0, bestOff = 0;
        if (pos + 2 < n) {
            const size_t limit = std::min(n - pos, kMaxLen);
            int32_t c = head[hash(pos)];
            for (size_t k = 0; c >= 0 && k < kChain && pos - size_t(c) <= kWindow; ++k, c = prev[size_t(c)]) {
                size_t len = 0;
                while (len < limit && d[size_t(c) + len] == d[pos + len])
                    ++len;
                if (len > bestLen) {
                    bestLen = len;
                    bestOff = pos - size_t(c);
                }
            }
        }
        if (bestLen < 3) {
            insert(pos++);
            continue;
        }
        flush(pos);
        haveMatch = true;
        mLen = bestLen;
        mOff = bestOff;
        for (size_t i = 0; i < bestLen; ++i)
            insert(pos + i);
        pos += bestLen;
        litStart = pos;
    }
    flush(n);
    out += char(0x11);
    out += '\0';
    out += '\0';
    return out;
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
