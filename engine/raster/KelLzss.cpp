#include "engine/raster/KelLzss.h"

#include "platform/sys/KelError.h"

#include <algorithm>
#include <cstring>

namespace kel {

namespace {

constexpr int32_t N = 16384; // window
constexpr int32_t F = 257;   // lookahead
constexpr int32_t kNil = N;  // empty chain
constexpr int32_t kMinMatch = 3;
constexpr int32_t kText = 2 * N + 258;

int32_t HashAt(const uint8_t* t) {
    return ((int32_t(t[0]) * 64 + int32_t(t[1]) * 8) ^ int32_t(t[2])) & 0x3FFF;
}

class TBitWriter {
public:
    explicit TBitWriter(std::vector<uint8_t>& out) : FOut(out) {}
    void Put(uint32_t value, int bits) {
        for (int b = bits - 1; b >= 0; --b) {
            FBuf = uint8_t((FBuf << 1) | ((value >> b) & 1));
            if (--FFree == 0) {
                FOut.push_back(FBuf);
                FBuf = 0;
                FFree = 8;
            }
        }
    }

private:
    std::vector<uint8_t>& FOut;
    uint8_t FBuf = 0;
    int FFree = 8;
};

class TEncoder {
public:
    TEncoder(const uint8_t* data, size_t size, std::vector<uint8_t>& out)
        : FData(data), FSize(size), FBits(out), text(kText, 0), next(N, kNil), index(N, kNil), cnt(N, 0) {}

    void Run() {
        remainder = Fill(N, N + F);
        pos = N;
        int32_t len = 0, mpos = 0;
        while (remainder > 0) {
            const int32_t prevLen = len, prevPos = mpos;
            Advance();
            FindMatch(len, mpos);
            if (len > remainder)
                len = remainder;
            if (len > prevLen || prevLen < kMinMatch) {
                FBits.Put(0x100u | text[size_t(pos - 1)], 9);
            } else {
                FBits.Put(uint32_t(prevLen - kMinMatch), 9); // a 0 bit and the length
                FBits.Put(uint32_t((pos - prevPos - 2) & 0x3FFF), 14);
                for (int32_t k = 0; k < prevLen - 1; ++k)
                    Advance();
                FindMatch(len, mpos);
                if (len > remainder)
                    len = remainder;
            }
        }
        FBits.Put(0, 7);
    }

private:
    int32_t Fill(int32_t at, int32_t want) {
        const size_t n = std::min<size_t>(size_t(want), FSize - FRead);
        if (n)
            std::memcpy(text.data() + at, FData + FRead, n);
        FRead += n;
        return int32_t(n);
    }

    void Advance() {
        if (live > 0) {
            --live;
        } else {
            const int32_t h = HashAt(&text[size_t(pos & 0x3FFF)]);
            if (cnt[size_t(h)] > 0)
                --cnt[size_t(h)];
        }
        const int32_t h = HashAt(&text[size_t(pos)]);
        if (cnt[size_t(h)] < N)
            ++cnt[size_t(h)];
        next[size_t(pos & 0x3FFF)] = index[size_t(h)];
        index[size_t(h)] = pos & 0x3FFF;
        --remainder;
        if (pos == 2 * N) {
            std::memmove(text.data(), text.data() + N, size_t(N + F));
            remainder += Fill(N + F, N);
            pos = N;
        }
        ++pos;
    }

    void FindMatch(int32_t& bestLen, int32_t& bestPos) {
        const uint8_t* p = &text[size_t(pos)];
        const int32_t h = HashAt(p);
        int32_t candidates = std::min(cnt[size_t(h)], 256);
        int32_t i = index[size_t(h)];
        const int32_t maxLen = std::min(remainder, F);
        int32_t L = 0;
        bestPos = 0;
        // The half of the buffer a chain position lies in: positions below
        // the current one's offset are in the current half.
        const int32_t cur = pos - N;
        while (candidates-- > 0 && i != kNil) {
            const uint8_t* q = &text[size_t(i < cur ? i + N : i)];
            bool tryIt = L < 1;
            if (!tryIt)
                tryIt = q[L] == p[L] && q[L / 2] == p[L / 2] && q[L / 4] == p[L / 4] &&
                        std::memcmp(q, p, size_t(L)) == 0;
            if (tryIt) {
                int32_t j = L;
                while (j < maxLen && q[j] == p[j])
                    ++j;
                L = j;
                bestPos = i;
                if (L >= maxLen)
                    break;
            }
            i = next[size_t(i)];
        }
        bestLen = L;
    }

    const uint8_t* FData;
    size_t FSize;
    size_t FRead = 0;
    TBitWriter FBits;
    std::vector<uint8_t> text;
    std::vector<int32_t> next, index, cnt;
    int32_t remainder = 0, pos = N, live = N;
};

} // namespace

uint64_t TKelLzss::MaxDecodedSize(uint64_t codedBytes) noexcept {
    // The longest copy (258 bytes) per shortest code of a copy (23 bits).
    return codedBytes * 8 / 23 * 258 + 258;
}

std::vector<uint8_t> TKelLzss::Encode(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    out.reserve(size / 2 + 16);
    if (size == 0)
        return out;
    TEncoder e(data, size, out);
    e.Run();
    return out;
}

std::vector<uint8_t> TKelLzss::Decode(const uint8_t* data, size_t size, size_t maxSize) {
    std::vector<uint8_t> out;
    if (size == 0)
        return out;
    out.reserve(std::min<uint64_t>(maxSize, MaxDecodedSize(size)));
    std::vector<uint8_t> ring(N, 0);
    uint32_t r = 0;
    const uint64_t total = uint64_t(size) * 8, last = total - 8;
    uint64_t bit = 0;
    auto get = [&](int bits) {
        uint32_t v = 0;
        for (int k = 0; k < bits; ++k, ++bit)
            v = (v << 1) | ((data[bit >> 3] >> (7 - (bit & 7))) & 1);
        return v;
    };
    auto put = [&](uint8_t b) {
        if (out.size() >= maxSize)
            throw EReadError("圧縮データが壊れています");
        out.push_back(b);
        ring[r] = b;
        r = (r + 1) & 0x3FFF;
    };
    // Codes until one ends in the last byte (the rest is fill).
    while (bit <= last) {
        if (total - bit < 9)
            break;
        if (get(1)) {
            put(uint8_t(get(8)));
        } else {
            if (total - bit < 22)
                break;
            const uint32_t len = get(8) + kMinMatch, dist = get(14);
            uint32_t s = (r - dist - 1) & 0x3FFF;
            for (uint32_t k = 0; k < len; ++k) {
                put(ring[s]);
                s = (s + 1) & 0x3FFF;
            }
        }
    }
    return out;
}

void TKelLzss::lzss(int32_t flg, TStream& istream, TStream& outstream, int32_t filesize) {
    const int64_t left = BytesLeft(istream);
    std::vector<uint8_t> in(size_t(std::max<int64_t>(left, 0)));
    if (!in.empty())
        istream.ReadBuffer(in.data(), int64_t(in.size()));
    const std::vector<uint8_t> out =
        flg != 0 ? Decode(in.data(), in.size(), size_t(std::max(filesize, 0))) : Encode(in.data(), in.size());
    if (!out.empty())
        outstream.WriteBuffer(out.data(), int64_t(out.size()));
}

} // namespace kel
