// The entropy layer of LAZ: a symbol model's slice table bounds the symbol
// of every scaled value as its distribution does, and symbols coded
// through models of every size come back as they went in, for counts
// uniform, skewed onto one symbol, onto both ends and random.
#include "engine/gisimport/LazCoder.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace kel;

namespace {

// Symbol sizes of the models the point coders use (bits of a corrector
// length, correctors, changed fields, bytes, the time's multipliers).
const uint32_t kSizes[] = {2, 3, 4, 5, 8, 13, 16, 17, 33, 64, 128, 256, 516};

// How the symbols of a case are drawn: 0 uniform, 1 mostly symbol 0,
// 2 mostly the first and last symbols, 3 random weights per symbol.
struct TDraw {
    const char* Name;
    int Kind;
};
const TDraw kDraws[] = {{"uniform", 0}, {"one symbol", 1}, {"both ends", 2}, {"random weights", 3}};

std::vector<uint32_t> Symbols(uint32_t n, int kind, size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<double> w(n, 1.0);
    if (kind == 1)
        w[0] = 200.0 * n;
    else if (kind == 2)
        w[0] = w[n - 1] = 60.0 * n;
    else if (kind == 3)
        for (double& v : w)
            v = double(rng() % 1000) * double(rng() % 1000) / 1000.0 + 0.01;
    std::discrete_distribution<uint32_t> pick(w.begin(), w.end());
    std::vector<uint32_t> out(count);
    for (uint32_t& s : out)
        s = pick(rng);
    return out;
}

} // namespace

// After every update of a model, each scaled value's slice gives a range of
// symbols (from its own entry to the next slice's) holding the value's
// symbol, and every slice a range of the model's symbols; and the decoder
// gives back every symbol the encoder coded.
TEST(LazCoder, SymbolModelsTablesAndRoundTrip) {
    for (const uint32_t n : kSizes)
        for (const TDraw& d : kDraws) {
            SCOPED_TRACE(std::to_string(n) + " symbols, " + d.Name);
            const std::vector<uint32_t> syms = Symbols(n, d.Kind, 6000, n * 7u + uint32_t(d.Kind));
            // The tables, through the updates of the counts of the symbols.
            TLazSymbolModel m(n);
            int checked = 0;
            for (size_t i = 0; i < syms.size(); ++i) {
                ++m.SymbolCount[syms[i]];
                if (--m.SymbolsUntilUpdate != 0)
                    continue;
                m.Update();
                if (!m.TableSize)
                    continue;
                ++checked;
                // The symbol of each value scaled to the model's range: the
                // last whose distribution starts at or below it. The value
                // may pass 2^15 by a little (the length over its top 17
                // bits); those fall past the table, among the last symbol's
                // slices.
                uint32_t sym = 0;
                for (uint32_t dv = 0; dv < (1u << TLazDecoder::kSymShift) + 64; ++dv) {
                    while (sym + 1 < n && m.Distribution[sym + 1] <= dv)
                        ++sym;
                    const uint32_t t = (dv >> m.TableShift) & m.TableMask;
                    ASSERT_LE(m.Table[t], sym) << "value " << dv;
                    ASSERT_GE(m.Table[t + 1], sym) << "value " << dv;
                }
                // Any slice a value of a damaged stream falls in bounds a
                // range of symbols of the model.
                ASSERT_EQ(m.TableMask, 2 * m.TableSize - 1);
                for (uint32_t t = 0; t <= m.TableMask; ++t) {
                    ASSERT_LE(m.Table[t], m.Table[t + 1]) << "slice " << t;
                    ASSERT_LT(m.Table[t + 1], n) << "slice " << t;
                }
            }
            EXPECT_TRUE(checked > 0 || !m.TableSize);
            // The symbols through the coder and back.
            std::vector<uint8_t> bytes;
            TLazSymbolModel em(n), dm(n);
            TLazEncoder e(bytes);
            for (const uint32_t s : syms)
                e.EncodeSymbol(em, s);
            e.Done();
            TLazDecoder dec;
            dec.Start(bytes.data(), bytes.size());
            for (size_t i = 0; i < syms.size(); ++i)
                ASSERT_EQ(dec.DecodeSymbol(dm), syms[i]) << "symbol " << i;
        }
}

// An integer coder's bit lengths, and its correctors from length 3, decode
// through slice tables, so it codes values of at least 4 bits with at least
// 3 bits coded above the raw ones: less is refused as it is made.
TEST(LazCoder, IntCoderOfTooFewBitsRefused) {
    struct TCase {
        uint32_t Bits, High;
        bool Taken;
    } cases[] = {{1, 8, false}, {2, 8, false}, {3, 8, false}, {16, 2, false}, {32, 0, false},
                 {4, 8, true},  {16, 8, true}, {31, 3, true}, {32, 8, true},  {0, 8, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Bits) + " bits, " + std::to_string(c.High) + " high");
        if (c.Taken)
            EXPECT_NO_THROW((TLazIntCoder{c.Bits, 1, c.High}));
        else
            EXPECT_THROW((TLazIntCoder{c.Bits, 1, c.High}), ERangeError);
    }
}
