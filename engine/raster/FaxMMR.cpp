#include "engine/raster/FaxMMR.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kel {

namespace {

struct TCodeEntry {
    int Colorbit;
    int Len;
    const char* Code;
};

// T.6 mode codes: the length is the mode number.
const TCodeEntry kModeCodes[] = {
    {-1, 0, "0001"},
    {-1, 1, "001"},
    {-1, 2, "1"},
    {-1, 3, "011"},
    {-1, 4, "000011"},
    {-1, 5, "0000011"},
    {-1, 6, "010"},
    {-1, 7, "000010"},
    {-1, 8, "0000010"},
    {-1, 9, "0000001"},
    {-1, 10, "000000000001000000000001"},
};

const char* const kWhiteTerm[64] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100",
};
const char* const kWhiteMakeUp[27] = {
    "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
    "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
    "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
    "011011011", "010011000", "010011001", "010011010", "011000",    "010011011",
};
const char* const kBlackTerm[64] = {
    "0000110111",   "010",          "11",           "10",           "011",          "0011",
    "0010",         "00011",        "000101",       "000100",       "0000100",      "0000101",
    "0000111",      "00000100",     "00000111",     "000011000",    "0000010111",   "0000011000",
    "0000001000",   "00001100111",  "00001101000",  "00001101100",  "00000110111",  "00000101000",
    "00000010111",  "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010", "000011010011",
    "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
    "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111",
    "000001100100", "000001100101", "000001010010", "000001010011", "000000100100", "000000110111",
    "000000111000", "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111",
};
const char* const kBlackMakeUp[27] = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",  "000000110100",
    "000000110101",  "0000001101100", "0000001101101", "0000001001010", "0000001001011", "0000001001100",
    "0000001001101", "0000001110010", "0000001110011", "0000001110100", "0000001110101", "0000001110110",
    "0000001110111", "0000001010010", "0000001010011", "0000001010100", "0000001010101", "0000001011010",
    "0000001011011", "0000001100100", "0000001100101",
};
// Extended make-up codes 1792 .. 2560, either colour.
const char* const kExtMakeUp[13] = {
    "00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
    "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
    "000000011101", "000000011110", "000000011111",
};

struct TNode {
    int Child[2] = {-1, -1};
    int Colorbit = 0;
    int Len = 0;
    bool Leaf = false;
};

struct TTree {
    std::vector<TNode> Nodes;
    bool Valid = true;
    TTree() { Nodes.emplace_back(); }

    void Add(int colour, int len, const char* code) {
        int at = 0;
        for (const char* p = code; *p; ++p) {
            if (Nodes[size_t(at)].Leaf)
                Valid = false; // a code runs through another one
            const int bit = *p == '0' ? 0 : 1;
            if (Nodes[size_t(at)].Child[bit] < 0) {
                Nodes[size_t(at)].Child[bit] = int(Nodes.size());
                Nodes.emplace_back();
            }
            at = Nodes[size_t(at)].Child[bit];
        }
        TNode& n = Nodes[size_t(at)];
        if (n.Leaf || n.Child[0] >= 0 || n.Child[1] >= 0)
            Valid = false;
        n.Leaf = true;
        n.Colorbit = colour;
        n.Len = len;
    }
};

// What the next Width bits say at the root of a tree: a code of Bits bits
// (status 1), no code after Bits bits (status 0), or a code longer than
// Width bits (status 2: walk the tree). Four bytes an entry (status and
// colour packed into Info), so the tables stay in the nearest caches.
struct TPeek {
    int16_t Len = 0;
    uint8_t Bits = 0;
    uint8_t Info = 2; // status | (colour + 1) << 2
    int Status() const noexcept { return Info & 3; }
    int Colorbit() const noexcept { return (Info >> 2) - 1; }
};
// Mode codes but the end-of-block one have at most 7 bits, white run codes
// at most 12, black ones 13.
constexpr int kModePeek = 8, kWhitePeek = 12, kBlackPeek = 13;

void BuildPeek(const TTree& t, int width, std::vector<TPeek>& peek) {
    peek.assign(size_t(1) << width, TPeek{});
    for (uint32_t w = 0; w < peek.size(); ++w) {
        TPeek& e = peek[w];
        int at = 0;
        for (int k = 0; k < width; ++k) {
            const int bit = (w >> (width - 1 - k)) & 1;
            const int next = t.Nodes[size_t(at)].Child[bit];
            if (next < 0) {
                e = TPeek{0, uint8_t(k + 1), 0};
                break;
            }
            const TNode& n = t.Nodes[size_t(next)];
            if (n.Leaf) {
                e = TPeek{int16_t(n.Len), uint8_t(k + 1), uint8_t(1 | (n.Colorbit + 1) << 2)};
                break;
            }
            at = next;
        }
    }
}

struct TTrees {
    TTree Mode, White, Black;
    std::vector<TPeek> ModePeek, WhitePeek, BlackPeek;
};

const TTrees& Trees() {
    static const TTrees t = [] {
        TTrees r;
        for (const TCodeEntry& e : kModeCodes)
            r.Mode.Add(e.Colorbit, e.Len, e.Code);
        for (int i = 0; i < 64; ++i) {
            r.White.Add(1, i, kWhiteTerm[i]);
            r.Black.Add(0, i, kBlackTerm[i]);
        }
        for (int i = 0; i < 27; ++i) {
            r.White.Add(1, 64 * (i + 1), kWhiteMakeUp[i]);
            r.Black.Add(0, 64 * (i + 1), kBlackMakeUp[i]);
        }
        for (int i = 0; i < 13; ++i) {
            r.White.Add(-1, 1792 + 64 * i, kExtMakeUp[i]);
            r.Black.Add(-1, 1792 + 64 * i, kExtMakeUp[i]);
        }
        BuildPeek(r.Mode, kModePeek, r.ModePeek);
        BuildPeek(r.White, kWhitePeek, r.WhitePeek);
        BuildPeek(r.Black, kBlackPeek, r.BlackPeek);
        return r;
    }();
    return t;
}

// Bits of one strip, most significant bit of each byte first.
struct TBits {
    const uint8_t* Data = nullptr;
    int64_t Pos = 0;
    int64_t Count = 0;
    // Below this position four whole bytes follow the one Pos is in.
    int64_t FastEnd = ((Count >> 3) - 3) * 8;
    int Read() noexcept {
        if (Pos >= Count)
            return -1;
        const int b = (Data[Pos >> 3] >> (7 - (Pos & 7))) & 1;
        ++Pos;
        return b;
    }
    // The next N (at most 24) bits, zeros past the end (not consumed).
    template <int N> uint32_t Peek() const noexcept {
        constexpr uint32_t mask = (1u << N) - 1;
        constexpr int n = N;
        const int64_t at = Pos >> 3;
        if (Pos < FastEnd) [[likely]] {
            uint32_t w;
            std::memcpy(&w, Data + at, 4);
            return (__builtin_bswap32(w) >> (32 - n - (Pos & 7))) & mask;
        }
        const int64_t bytes = Count >> 3;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | (at + i < bytes ? Data[at + i] : 0u);
        return (v >> (32 - n - (Pos & 7))) & mask;
    }
};

// The code of the tree at the bits: 1 found, 0 no such code, -1 the
// strip ended inside the code.
int ReadCode(const TTree& tree, TBits& bits, TFaxCode& out) {
    int at = 0;
    for (;;) {
        const int b = bits.Read();
        if (b < 0)
            return -1;
        const int next = tree.Nodes[size_t(at)].Child[b];
        if (next < 0)
            return 0;
        const TNode& n = tree.Nodes[size_t(next)];
        if (n.Leaf) {
            out.Colorbit = n.Colorbit;
            out.Len = n.Len;
            return 1;
        }
        at = next;
    }
}

// The same through the table, walking the tree only for longer codes.
template <int W> inline int ReadCode(const TTree& tree, const TPeek* peek, TBits& bits, TFaxCode& out) {
    if (bits.Pos < bits.FastEnd) [[likely]] {
        // At least 25 bits are left, so a code of the table cannot pass
        // the end of the strip.
        uint32_t w;
        std::memcpy(&w, bits.Data + (bits.Pos >> 3), 4);
        const TPeek e = peek[(__builtin_bswap32(w) >> (32 - W - (bits.Pos & 7))) & ((1u << W) - 1)];
        if (e.Info == 2) [[unlikely]]
            return ReadCode(tree, bits, out);
        bits.Pos += e.Bits;
        if ((e.Info & 3) == 0) [[unlikely]]
            return 0;
        out.Colorbit = e.Colorbit();
        out.Len = e.Len;
        return 1;
    }
    const TPeek e = peek[bits.Peek<W>()];
    const int status = e.Status();
    if (status == 2) [[unlikely]]
        return ReadCode(tree, bits, out);
    if (bits.Pos + e.Bits > bits.Count) [[unlikely]] {
        bits.Pos = bits.Count;
        return -1;
    }
    bits.Pos += e.Bits;
    if (status == 0) [[unlikely]]
        return 0;
    out.Colorbit = e.Colorbit();
    out.Len = e.Len;
    return 1;
}

struct EStripEnd {};

// One run of horizontal mode: codes added until a terminating code.
template <int W>
[[gnu::always_inline]] inline void ReadRun(const TTree& tree, const TPeek* peek, TBits& bits, int& colour,
                                           int64_t& len) {
    len = 0;
    colour = -1;
    for (;;) {
        TFaxCode c;
        const int r = ReadCode<W>(tree, peek, bits, c);
        if (r < 0)
            throw EStripEnd{};
        if (r == 0)
            throw EReadError("MH符号読み取りエラー");
        len += c.Len;
        if (colour == -1)
            colour = c.Colorbit;
        else if (c.Colorbit != colour)
            throw EReadError("MH符号読み取りエラー(Runlengthの並びがおかしい)");
        if (c.Len < 64)
            return;
    }
}

// The changing elements of a row: the positions where its colour differs
// from the pixel before (the row is white before position 0), in order.
// Element k makes the row black when k is even, white when odd. The
// elements of a row rise strictly inside it, so a row has at most width of
// them: the room for them is taken once, and kept in a plain count. Two
// elements at the width follow the last one, so the searches need no
// check of the count.
struct TChanges {
    std::vector<int> Room;
    int* At = nullptr;
    size_t N = 0, Cap = 0;
    size_t Next = 0; // the search point of b1 within the row
    int Lower = -2;
    int Width = 0;

    void Init(int width) {
        Width = width;
        Room.assign(size_t(width) + 3, width);
        At = Room.data();
        Cap = size_t(width) + 1;
        Clear();
    }
    void Clear() noexcept {
        N = 0;
        Next = 0;
        Lower = -2;
        At[0] = At[1] = Width;
    }
    void Push(int x) noexcept {
        if (N < Cap)
            At[N++] = x;
    }
    // The colour after the last element: white before any.
    int LastColour() const noexcept { return N % 2 == 0 ? 1 : 0; }
    // Takes the decoded row's elements as the next reference; the row is
    // left empty.
    void TakeRow(TChanges& row) noexcept {
        std::swap(Room, row.Room);
        std::swap(At, row.At);
        N = row.N;
        At[N] = At[N + 1] = Width;
        Next = 0;
        Lower = -2;
        row.Clear();
    }
    // b1: the first element after a0 that turns to the colour opposite to
    // a0's (at the start of a line, a0 stands before the first pixel); its
    // index in k, the width and the count when none. a0 only grows along a
    // line, so the search goes on from where the last one ended.
    // a0 stays below the width, so the elements at the width end the search.
    int B1(int a0, int colour, size_t& k) noexcept {
        const int lower = (a0 == 0 && colour == 1) ? -1 : a0;
        if (lower < Lower)
            Next = 0;
        Lower = lower;
        while (At[Next] <= lower)
            ++Next;
        k = Next + ((Next & 1) ^ size_t(colour == 1 ? 0 : 1));
        return At[k];
    }
    // The element after b1 (b1 below the width: k is an element's).
    int After(size_t k) const noexcept { return At[k + 1]; }
};

// Sets (colour 1) or clears bits start .. end inclusive.
void FillRun(uint8_t* row, int start, int end, int colour) noexcept {
    if (end < start)
        return;
    const int b0 = start >> 3, b1 = end >> 3;
    const uint8_t head = uint8_t(0xFFu >> (start & 7));
    const uint8_t tail = uint8_t(0xFFu << (7 - (end & 7)));
    if (b0 == b1) {
        const uint8_t m = head & tail;
        row[b0] = colour ? uint8_t(row[b0] | m) : uint8_t(row[b0] & ~m);
        return;
    }
    row[b0] = colour ? uint8_t(row[b0] | head) : uint8_t(row[b0] & ~head);
    const uint8_t fill = colour ? 0xFF : 0x00;
    if (b1 - b0 <= 8) { // the short runs of drawings: no call
        for (int b = b0 + 1; b < b1; ++b)
            row[b] = fill;
    } else {
        std::memset(row + b0 + 1, fill, size_t(b1 - b0 - 1));
    }
    row[b1] = colour ? uint8_t(row[b1] | tail) : uint8_t(row[b1] & ~tail);
}

} // namespace

bool FaxCodeTreesValid() {
    const TTrees& t = Trees();
    return t.Mode.Valid && t.White.Valid && t.Black.Valid;
}

bool DecodeFaxCodeForTest(const std::string& bits, int colour, TFaxCode& out) {
    std::vector<uint8_t> bytes((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1')
            bytes[i / 8] = uint8_t(bytes[i / 8] | (0x80u >> (i % 8)));
    TBits b{bytes.data(), 0, int64_t(bits.size()), ((int64_t(bits.size()) >> 3) - 3) * 8};
    const TTrees& t = Trees();
    const TTree& tree = colour < 0 ? t.Mode : colour ? t.White : t.Black;
    return ReadCode(tree, b, out) == 1;
}

void DecodeMMR(const std::vector<std::vector<uint8_t>>& strips, int rowsPerStrip, int fillOrder, TKelDib& dst,
               TMMRStats& stats, const std::function<void(int64_t, int64_t)>& progress) {
    const TTrees& trees = Trees();
    const int width = dst.Width(), height = dst.Height();
    if (width <= 0 || height <= 0 || dst.BitCount() != 1)
        return;
    // The reference row and the row being decoded as changing elements.
    TChanges ref, row;
    ref.Init(width);
    row.Init(width);
    int64_t total = 0;
    for (const auto& s : strips)
        total += int64_t(s.size());
    int64_t before = 0;
    int j = 0;
    std::vector<uint8_t> reversed;
    for (size_t i = 0; i < strips.size(); ++i) {
        const std::vector<uint8_t>& strip = strips[i];
        const uint8_t* data = strip.data();
        if (fillOrder == 2) {
            reversed.resize(strip.size());
            for (size_t k = 0; k < strip.size(); ++k) {
                uint8_t v = strip[k];
                v = uint8_t((v & 0xF0) >> 4 | (v & 0x0F) << 4);
                v = uint8_t((v & 0xCC) >> 2 | (v & 0x33) << 2);
                v = uint8_t((v & 0xAA) >> 1 | (v & 0x55) << 1);
                reversed[k] = v;
            }
            data = reversed.data();
        }
        TBits bits{data, 0, int64_t(strip.size()) * 8, (int64_t(strip.size()) - 3) * 8};
        if (j >= height)
            break;
        // Each strip starts from a white reference row.
        ref.Clear();
        row.Clear();
        uint8_t* cur = dst.ScanLine(j);
        int a0 = 0;
        int colour = 1;
        // A run only records where the colour changes; the row's bits are
        // written from its changes when it ends, or where the decoding of
        // the strip stops inside it (the runs decoded so far).
        const auto run = [&](int start, int end, int c) {
            if (end >= start && c != row.LastColour())
                row.Push(start);
        };
        const auto render = [&](int upTo) noexcept {
            if (upTo <= 0)
                return;
            FillRun(cur, 0, upTo - 1, 1);
            const size_t n = row.N;
            for (size_t k = 0; k < n; k += 2) {
                const int e = k + 1 < n ? std::min(row.At[k + 1], upTo) : upTo;
                FillRun(cur, row.At[k], e - 1, 0);
            }
        };
        struct TPartialRow {
            const decltype(render)& Render;
            const int& A0;
            ~TPartialRow() { Render(A0); }
        } partial{render, a0};
        const int64_t rowLimit = rowsPerStrip < 0 ? INT64_MAX : int64_t(i + 1) * rowsPerStrip;
        try {
            const int64_t rowEnd = std::min<int64_t>(height, rowLimit);
            while (bits.Pos < bits.Count && j < rowEnd) {
                TFaxCode code;
                const int r = ReadCode<kModePeek>(trees.Mode, trees.ModePeek.data(), bits, code);
                if (r < 0)
                    break;
                const int mode = r == 1 ? code.Len : 11;
                ++stats.Modes[mode];
                switch (mode) {
                case 0: { // pass
                    size_t k = 0;
                    const int b1 = ref.B1(a0, colour, k);
                    const int b2 = b1 < width ? ref.After(k) : width;
                    const int t = std::min(b2, width);
                    run(a0, t - 1, colour);
                    a0 = std::max(a0, t);
                    break;
                }
                case 1: { // horizontal
                    int c1 = 0, c2 = 0;
                    int64_t l1 = 0, l2 = 0;
                    if (colour) {
                        ReadRun<kWhitePeek>(trees.White, trees.WhitePeek.data(), bits, c1, l1);
                        ReadRun<kBlackPeek>(trees.Black, trees.BlackPeek.data(), bits, c2, l2);
                    } else {
                        ReadRun<kBlackPeek>(trees.Black, trees.BlackPeek.data(), bits, c1, l1);
                        ReadRun<kWhitePeek>(trees.White, trees.WhitePeek.data(), bits, c2, l2);
                    }
                    if (l1 > 0) {
                        const int t = int(std::min<int64_t>(a0 + l1, width));
                        run(a0, t - 1, c1);
                        a0 = t;
                    }
                    if (l2 > 0) {
                        const int t = int(std::min<int64_t>(a0 + l2, width));
                        run(a0, t - 1, c2);
                        a0 = t;
                    }
                    break;
                }
                case 2:
                case 3:
                case 4:
                case 5:
                case 6:
                case 7:
                case 8: {
                    static constexpr int kOffset[9] = {0, 0, 0, 1, 2, 3, -1, -2, -3};
                    size_t k = 0;
                    const int a1 = ref.B1(a0, colour, k) + kOffset[mode];
                    if (a0 < a1) {
                        const int t = std::min(a1, width);
                        run(a0, t - 1, colour);
                        a0 = t;
                    }
                    colour = 1 - colour;
                    break;
                }
                case 9: {
                    int v = 0;
                    for (int k = 0; k < 3; ++k) {
                        const int b = bits.Read();
                        v = v << 1 | (b > 0 ? 1 : 0);
                    }
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "%04X", v);
                    throw EReadError(std::string("Not Support Extension: ") + buf);
                }
                case 10: // end of facsimile block
                    bits.Pos = bits.Count;
                    break;
                default:
                    throw EReadError("MMR符号が不正:ファイルが壊れいている可能性があります");
                }
                if (a0 >= width) {
                    render(width);
                    a0 = 0;
                    ++j;
                    if (j < height) {
                        ref.TakeRow(row);
                        cur = dst.ScanLine(j);
                        colour = 1;
                    }
                    if (progress && (j & 63) == 0)
                        progress(before + bits.Pos / 8, total);
                }
            }
        } catch (const EStripEnd&) {
            // A code cut by the end of the strip ends the strip.
        }
        before += int64_t(strip.size());
    }
    if (progress)
        progress(total, total);
}

} // namespace kel
