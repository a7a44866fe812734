#pragma once
// The entropy layer of LAZ point clouds: an adaptive binary arithmetic
// coder (32-bit interval, byte-wise renormalisation with carry on the
// encoding side), its adaptive bit and multi-symbol models, raw bit fields
// inside the coded stream, and the integer coder that codes a value as
// the corrector against a prediction: the corrector's bit length through
// one symbol model per context, then its bits through one model per
// length (the lowest bits raw when the length exceeds the model's width).
// Encoder and decoder keep the same model states step for step, so every
// update rule here is part of the format.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kel {

class TLazBitModel {
public:
    TLazBitModel() { Init(); }
    void Init();
    void Update();
    uint32_t UpdateCycle = 0, BitsUntilUpdate = 0, Bit0Prob = 0, Bit0Count = 0, BitCount = 0;
};

class TLazSymbolModel {
public:
    explicit TLazSymbolModel(uint32_t ASymbols);
    void Init();
    void Update();
    uint32_t Symbols = 0, LastSymbol = 0, TotalCount = 0, UpdateCycle = 0, SymbolsUntilUpdate = 0;
    // Where each symbol's interval starts, scaled to 2^15; one more entry
    // (unused) so the decoder loads the next start without a bounds branch.
    // Sixteen bits an entry, as the table's: the hot models of a point
    // stay in the nearest cache.
    std::vector<uint16_t> Distribution;
    // Sixteen bits a count: the counts are halved before their sum passes
    // 2^15 by more than one update cycle.
    std::vector<uint16_t> SymbolCount;
    // Models of more than 4 symbols: where each slice of the interval
    // starts, so decoding searches only inside one slice.
    // The decoder takes a value's slice as its top bits under TableMask,
    // twice the table less one: every value of a sound stream (below 2^15
    // and a little) keeps its slice, one of a damaged stream falls in the
    // table or in the second half, which holds the last symbol throughout.
    uint32_t TableShift = 0, TableSize = 0, TableMask = 0;
    std::vector<uint16_t> Table;
};

// Decodes from a byte range. Reading past its end yields zero bytes, up to
// the four the decoder holds ahead; more raise EReadError (a cut stream).
// The steps are inline, to the end of the range too, and nothing takes
// the decoder's address out of line: a decoder copied into a local for a
// run of points keeps its state in registers across the symbols.
// AEndTest: each renormalisation tests for the end of the range (the
// decoder as started). A copy without the test (TLazInnerDecoder) serves
// a run of steps known to stay kInnerBytes a step inside the range: each
// step takes at most 3 bytes and looks 4 ahead.
#define KEL_LAZ_INLINE [[gnu::always_inline]] inline
class TLazDecoderBase {
public:
    static constexpr uint32_t kMinLength = 0x01000000u;
    static constexpr uint32_t kBitShift = 13, kSymShift = 15;
    // The bytes a step (a symbol, a bit, at most 19 raw bits) takes at
    // most, and the bytes a decoder without the end test may look ahead.
    static constexpr size_t kInnerBytes = 3, kInnerAhead = 4;

protected:
    [[noreturn, gnu::cold]] static void CutStream();
    [[noreturn, gnu::cold]] static void Damaged();
};

template <bool AEndTest> class TLazRangeDecoder : public TLazDecoderBase {
public:
    TLazRangeDecoder() = default;
    // The same decoder, with or without the end test.
    explicit TLazRangeDecoder(const TLazRangeDecoder<!AEndTest>& O)
        : FPos(O.FPos), FEnd(O.FEnd), FValue(O.FValue), FLength(O.FLength), FOver(O.FOver) {}

    void Start(const uint8_t* AData, size_t ALen) {
        FPos = AData;
        FEnd = AData + ALen;
        FOver = 0;
        FLength = 0xFFFFFFFFu;
        FValue = 0;
        for (int i = 0; i < 4; ++i)
            FValue = (FValue << 8) | NextByte();
    }
    // How many steps of at most kInnerBytes stay inside the range with
    // kInnerAhead bytes to look ahead.
    size_t InnerSteps() const noexcept {
        const size_t left = size_t(FEnd - FPos);
        return left > kInnerAhead ? (left - kInnerAhead) / kInnerBytes : 0;
    }
    KEL_LAZ_INLINE uint32_t DecodeBit(TLazBitModel& M);
    KEL_LAZ_INLINE uint32_t DecodeSymbol(TLazSymbolModel& M) { return DecodeSymbolOf<false>(M); }
    // DecodeSymbol for a model known to have a slice table (more than 4
    // symbols): without the test.
    KEL_LAZ_INLINE uint32_t DecodeSliced(TLazSymbolModel& M) { return DecodeSymbolOf<true>(M); }
    KEL_LAZ_INLINE uint32_t ReadBits(uint32_t ABits) {
        if (ABits > 19) {
            const uint32_t low = ReadBitsLow(16);
            return (ReadBitsLow(ABits - 16) << 16) | low;
        }
        return ReadBitsLow(ABits);
    }
    KEL_LAZ_INLINE uint32_t ReadShort() { return ReadBitsLow(16); }
    KEL_LAZ_INLINE uint32_t ReadInt() {
        const uint32_t low = ReadShort();
        return (ReadShort() << 16) | low;
    }

private:
    template <bool> friend class TLazRangeDecoder;
    template <bool ASliced> KEL_LAZ_INLINE uint32_t DecodeSymbolOf(TLazSymbolModel& M);
    // At most 19 bits.
    KEL_LAZ_INLINE uint32_t ReadBitsLow(uint32_t ABits) {
        const uint32_t sym = FValue / (FLength >>= ABits);
        FValue -= FLength * sym;
        // Renorm shifts in no bytes while the length is long enough: no
        // branch on it (the bits are data).
        Renorm();
        if (sym >= (1u << ABits)) [[unlikely]]
            Damaged();
        return sym;
    }
    KEL_LAZ_INLINE uint8_t NextByte() {
        if (FPos < FEnd) [[likely]]
            return *FPos++;
        if (++FOver > 4)
            CutStream();
        return 0;
    }
    KEL_LAZ_INLINE void Renorm();
    // Renorm near the end of the range, where bytes may run out.
    KEL_LAZ_INLINE void RenormTail() {
        do
            FValue = (FValue << 8) | NextByte();
        while ((FLength <<= 8) < kMinLength);
    }
    const uint8_t* FPos = nullptr;
    const uint8_t* FEnd = nullptr;
    uint32_t FValue = 0, FLength = 0;
    int FOver = 0;
};

using TLazDecoder = TLazRangeDecoder<true>;
using TLazInnerDecoder = TLazRangeDecoder<false>;

// Encodes onto the end of a byte vector; Done flushes the interval and the
// padding the decoder reads ahead.
class TLazEncoder {
public:
    explicit TLazEncoder(std::vector<uint8_t>& AOut);
    void EncodeBit(TLazBitModel& M, uint32_t ABit);
    void EncodeSymbol(TLazSymbolModel& M, uint32_t ASym);
    void WriteBits(uint32_t ABits, uint32_t AValue);
    void WriteShort(uint32_t AValue);
    void WriteInt(uint32_t AValue);
    void Done();

private:
    void Carry();
    void Renorm();
    std::vector<uint8_t>& FOut;
    size_t FStart;
    uint32_t FBase = 0, FLength = 0xFFFFFFFFu;
};

// Integer coder of ABits-bit values (at least 4; 32: any int32) with
// AContexts contexts; corrector lengths above ABitsHigh (at least 3) code
// their low bits raw.
class TLazIntCoder {
public:
    explicit TLazIntCoder(uint32_t ABits = 16, uint32_t AContexts = 1, uint32_t ABitsHigh = 8);
    // Resets every model (the start of a chunk).
    void Init();
    void Compress(TLazEncoder& E, int32_t APred, int32_t AReal, uint32_t AContext);
    template <class TDec> KEL_LAZ_INLINE int32_t Decompress(TDec& D, int32_t APred, uint32_t AContext) {
        DecompressLength(D, AContext);
        return DecompressRest(D, APred);
    }
    // Decompress in its two steps, the corrector's bit length and then the
    // corrector, so that other streams' steps can come between them.
    template <class TDec> KEL_LAZ_INLINE void DecompressLength(TDec& D, uint32_t AContext) {
        FK = D.DecodeSliced(FBits[AContext]);
    }
    template <class TDec> KEL_LAZ_INLINE int32_t DecompressRest(TDec& D, int32_t APred) {
        DecompressSymbol(D);
        return DecompressValue(D, APred);
    }
    // DecompressRest in two steps as well: the corrector's symbol, then
    // its raw low bits (lengths above ABitsHigh) and the value.
    template <class TDec> KEL_LAZ_INLINE void DecompressSymbol(TDec& D) {
        const uint32_t k = FK;
        if (k == 0)
            FV = D.DecodeBit(FCorr0);
        else if (k < 32)
            FV = k < 3 ? D.DecodeSymbol(FCorr[k - 1]) : D.DecodeSliced(FCorr[k - 1]);
    }
    template <class TDec> KEL_LAZ_INLINE int32_t DecompressValue(TDec& D, int32_t APred) {
        const uint32_t k = FK;
        int32_t c;
        if (k == 0)
            c = int32_t(FV);
        else if (k < 32) {
            uint32_t v = FV;
            if (k > FBitsHigh) {
                const uint32_t low = k - FBitsHigh;
                v = (v << low) | D.ReadBits(low);
            }
            // The sign is data: a mask, not a branch (v + 1, less 2^k for
            // the lower half).
            const uint32_t lower = 0u - uint32_t(v < (1u << (k - 1)));
            c = int32_t(v + 1 - (lower & (1u << k)));
        } else
            c = FCorrMin;
        uint32_t real = uint32_t(APred) + uint32_t(c);
        // Back into the range (a coder's own, the same for all its
        // values): masks, not branches, as the values are data. Beyond
        // what a sound stream's correctors reach the value may stay a
        // whole range off: its users keep only the low ABits bits.
        if (FCorrRange) {
            real += FCorrRange & (0u - uint32_t(int32_t(real) < 0));
            real -= FCorrRange & (0u - uint32_t(real >= FCorrRange));
        }
        return int32_t(real);
    }
    // The bit length of the last corrector coded.
    uint32_t K() const noexcept { return FK; }

private:
    uint32_t FBitsHigh, FCorrBits, FCorrRange;
    int32_t FCorrMin, FCorrMax;
    uint32_t FK = 0, FV = 0;
    std::vector<TLazSymbolModel> FBits;
    TLazBitModel FCorr0;
    std::vector<TLazSymbolModel> FCorr; // index k-1 for length k
};

// Shifts in the bytes that bring the length back to at least kMinLength
// (none when it is there already): their count from the length's leading
// zeros, without a branch on the data.
// Without the end test the length is never 0 here: each step leaves a
// part of the interval at least one unit of the model wide.
template <bool AEndTest> void TLazRangeDecoder<AEndTest>::Renorm() {
    if constexpr (AEndTest) {
        if (FEnd - FPos < 4 || FLength == 0) [[unlikely]] {
            if (FLength < kMinLength)
                RenormTail();
            return;
        }
    }
    // The shift, 8 bits a byte, straight from the leading zeros; the value
    // with the bytes ahead below it shifted up as one 64-bit word.
    const uint32_t shift = uint32_t(__builtin_clz(FLength)) & ~7u;
    const uint32_t ahead =
        (uint32_t(FPos[0]) << 24) | (uint32_t(FPos[1]) << 16) | (uint32_t(FPos[2]) << 8) | FPos[3];
    FValue = uint32_t((((uint64_t(FValue) << 32) | ahead) << shift) >> 32);
    FLength <<= shift;
    FPos += shift >> 3;
}

template <bool AEndTest> uint32_t TLazRangeDecoder<AEndTest>::DecodeBit(TLazBitModel& M) {
    const uint32_t x = M.Bit0Prob * (FLength >> kBitShift);
    const uint32_t sym = FValue >= x;
    if (sym == 0) {
        FLength = x;
        ++M.Bit0Count;
    } else {
        FValue -= x;
        FLength -= x;
    }
    Renorm();
    if (--M.BitsUntilUpdate == 0)
        M.Update();
    return sym;
}

// The symbol is the last whose distribution start lies at or below the
// value scaled to the model's range. Models of more than 4 symbols look up
// the slice of the scaled value, which bounds the symbol to a few
// candidates; smaller ones search all symbols on the unscaled value (no
// division). Both searches choose each half without a branch: the symbols
// are data, and a mispredicted branch costs more than the step.
template <bool AEndTest>
template <bool ASliced>
uint32_t TLazRangeDecoder<AEndTest>::DecodeSymbolOf(TLazSymbolModel& M) {
    const uint16_t* dist = M.Distribution.data();
    const uint32_t len = FLength >> kSymShift;
    uint32_t sym, cnt;
    if (ASliced || M.TableSize) {
        const uint32_t dv = FValue / len;
        const uint32_t t = (dv >> M.TableShift) & M.TableMask;
        const uint16_t* tab = M.Table.data();
        sym = tab[t];
        cnt = uint32_t(tab[t + 1]) + 1 - sym;
        while (cnt > 1) {
            const uint32_t half = cnt >> 1;
            sym += dist[sym + half] <= dv ? half : 0;
            cnt -= half;
        }
    } else {
        sym = 0;
        cnt = M.Symbols;
        while (cnt > 1) {
            const uint32_t half = cnt >> 1;
            sym += len * uint32_t(dist[sym + half]) <= FValue ? half : 0;
            cnt -= half;
        }
    }
    const uint32_t x = uint32_t(dist[sym]) * len;
    const uint32_t next = uint32_t(dist[sym + 1]) * len;
    const uint32_t y = sym != M.LastSymbol ? next : FLength;
    FValue -= x;
    FLength = y - x;
    Renorm();
    ++M.SymbolCount[sym];
    if (--M.SymbolsUntilUpdate == 0)
        M.Update();
    return sym;
}

} // namespace kel
