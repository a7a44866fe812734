#include "engine/gisimport/LazCoder.h"

#include "platform/sys/KelError.h"

#include <cstring>

namespace kel {

namespace {

constexpr uint32_t kMinLength = TLazDecoder::kMinLength;
constexpr uint32_t kBitShift = TLazDecoder::kBitShift, kBitMaxCount = 1u << kBitShift;
constexpr uint32_t kSymShift = TLazDecoder::kSymShift, kSymMaxCount = 1u << kSymShift;

// Models of more than this many symbols decode through the slice table
// (one division beats a search of more than two steps, each a multiply);
// its slices, per symbol, so most slices lie inside one symbol's interval
// and the search after the division rarely takes a step. Decoding gives the
// same symbols with any table: only its speed changes.
constexpr uint32_t kTableFrom = 4, kSlicesPerSymbol = 8;

// The table of a symbol model is filled kTableRun entries a store, from
// P, at least N of them (at least one store: N may be 0).
constexpr uint32_t kTableRun = 8;
inline void FillRun(uint16_t* P, uint32_t N, uint16_t V) {
    uint16_t run[kTableRun];
    for (uint16_t& r : run)
        r = V;
    uint32_t i = 0;
    do {
        std::memcpy(P + i, run, sizeof run);
        i += kTableRun;
    } while (i < N);
}

} // namespace

void TLazBitModel::Init() {
    Bit0Count = 1;
    BitCount = 2;
    Bit0Prob = 1u << (kBitShift - 1);
    UpdateCycle = BitsUntilUpdate = 4;
}

void TLazBitModel::Update() {
    if ((BitCount += UpdateCycle) > kBitMaxCount) {
        BitCount = (BitCount + 1) >> 1;
        Bit0Count = (Bit0Count + 1) >> 1;
        if (Bit0Count == BitCount)
            ++BitCount;
    }
    const uint32_t scale = 0x80000000u / BitCount;
    Bit0Prob = (Bit0Count * scale) >> (31 - kBitShift);
    UpdateCycle = (5 * UpdateCycle) >> 2;
    if (UpdateCycle > 64)
        UpdateCycle = 64;
    BitsUntilUpdate = UpdateCycle;
}

TLazSymbolModel::TLazSymbolModel(uint32_t ASymbols)
    : Symbols(ASymbols), LastSymbol(ASymbols - 1), Distribution(ASymbols + 1), SymbolCount(ASymbols) {
    if (Symbols > kTableFrom) {
        uint32_t bits = 3;
        while (bits < kSymShift && (1u << bits) < kSlicesPerSymbol * Symbols)
            ++bits;
        TableSize = 1u << bits;
        TableShift = kSymShift - bits;
        TableMask = 2 * TableSize - 1;
        Table.assign(2 * TableSize + 2 + kTableRun, uint16_t(Symbols - 1));
    }
    Init();
}

void TLazSymbolModel::Init() {
    TotalCount = 0;
    UpdateCycle = Symbols;
    for (uint16_t& c : SymbolCount)
        c = 1;
    Update();
    SymbolsUntilUpdate = UpdateCycle = (Symbols + 6) >> 1;
}

void TLazSymbolModel::Update() {
    if ((TotalCount += UpdateCycle) > kSymMaxCount) {
        TotalCount = 0;
        for (uint16_t& c : SymbolCount)
            TotalCount += (c = (c + 1) >> 1);
    }
    const uint32_t scale = 0x80000000u / TotalCount;
    uint32_t sum = 0;
    if (!TableSize) {
        for (uint32_t k = 0; k < Symbols; ++k) {
            Distribution[k] = uint16_t((scale * sum) >> (31 - kSymShift));
            sum += SymbolCount[k];
        }
    } else {
        // Slice i holds the symbol before the first whose start lies in a
        // slice at or past i: each symbol fills the slices from the end of
        // the last one's to its own, in stores of kTableRun entries (the
        // entries a store writes beyond its run are written again by the
        // symbols after it, or by the last fill into the table's padding).
        uint16_t* tab = Table.data();
        uint32_t s = 0;
        for (uint32_t k = 0; k < Symbols; ++k) {
            const uint32_t d = (scale * sum) >> (31 - kSymShift);
            Distribution[k] = uint16_t(d);
            sum += SymbolCount[k];
            const uint32_t w = d >> TableShift;
            FillRun(tab + s + 1, w - s, uint16_t(k - 1));
            s = w;
        }
        tab[0] = 0;
        FillRun(tab + s + 1, TableSize + 1 - s, uint16_t(Symbols - 1));
    }
    UpdateCycle = (5 * UpdateCycle) >> 2;
    const uint32_t maxCycle = (Symbols + 6) << 3;
    if (UpdateCycle > maxCycle)
        UpdateCycle = maxCycle;
    SymbolsUntilUpdate = UpdateCycle;
}

// ---------------------------------------------------------------------------

void TLazDecoderBase::CutStream() {
    throw EReadError("LAZの圧縮データが途中で終わっています");
}

void TLazDecoderBase::Damaged() {
    throw EReadError("LAZの圧縮データが壊れています");
}

// ---------------------------------------------------------------------------

TLazEncoder::TLazEncoder(std::vector<uint8_t>& AOut) : FOut(AOut), FStart(AOut.size()) {}

void TLazEncoder::Carry() {
    size_t i = FOut.size();
    while (i > FStart) {
        --i;
        if (FOut[i] != 0xFF) {
            ++FOut[i];
            return;
        }
        FOut[i] = 0;
    }
}

void TLazEncoder::Renorm() {
    do {
        FOut.push_back(uint8_t(FBase >> 24));
        FBase <<= 8;
    } while ((FLength <<= 8) < kMinLength);
}

void TLazEncoder::EncodeBit(TLazBitModel& M, uint32_t ABit) {
    const uint32_t x = M.Bit0Prob * (FLength >> kBitShift);
    if (ABit == 0) {
        FLength = x;
        ++M.Bit0Count;
    } else {
        const uint32_t init = FBase;
        FBase += x;
        FLength -= x;
        if (init > FBase)
            Carry();
    }
    if (FLength < kMinLength)
        Renorm();
    if (--M.BitsUntilUpdate == 0)
        M.Update();
}

void TLazEncoder::EncodeSymbol(TLazSymbolModel& M, uint32_t ASym) {
    const uint32_t init = FBase;
    if (ASym == M.LastSymbol) {
        const uint32_t x = M.Distribution[ASym] * (FLength >> kSymShift);
        FBase += x;
        FLength -= x;
    } else {
        const uint32_t x = M.Distribution[ASym] * (FLength >>= kSymShift);
        FBase += x;
        FLength = M.Distribution[ASym + 1] * FLength - x;
    }
    if (init > FBase)
        Carry();
    if (FLength < kMinLength)
        Renorm();
    ++M.SymbolCount[ASym];
    if (--M.SymbolsUntilUpdate == 0)
        M.Update();
}

void TLazEncoder::WriteBits(uint32_t ABits, uint32_t AValue) {
    if (ABits > 19) {
        WriteShort(AValue & 0xFFFF);
        AValue >>= 16;
        ABits -= 16;
    }
    const uint32_t init = FBase;
    FBase += AValue * (FLength >>= ABits);
    if (init > FBase)
        Carry();
    if (FLength < kMinLength)
        Renorm();
}

void TLazEncoder::WriteShort(uint32_t AValue) {
    WriteBits(16, AValue & 0xFFFF);
}

void TLazEncoder::WriteInt(uint32_t AValue) {
    WriteShort(AValue & 0xFFFF);
    WriteShort(AValue >> 16);
}

void TLazEncoder::Done() {
    const uint32_t init = FBase;
    bool another = true;
    if (FLength > 2 * kMinLength) {
        FBase += kMinLength;
        FLength = kMinLength >> 1;
    } else {
        FBase += kMinLength >> 1;
        FLength = kMinLength >> 9;
        another = false;
    }
    if (init > FBase)
        Carry();
    Renorm();
    // The decoder holds four bytes ahead of what it has decoded.
    FOut.push_back(0);
    FOut.push_back(0);
    if (another)
        FOut.push_back(0);
}

// ---------------------------------------------------------------------------

TLazIntCoder::TLazIntCoder(uint32_t ABits, uint32_t AContexts, uint32_t ABitsHigh) : FBitsHigh(ABitsHigh) {
    // The bit lengths' models decode through their slice tables, and so do
    // the correctors' of lengths from 3 (of 8 symbols and more).
    if ((ABits && ABits < 4) || ABitsHigh < 3)
        throw ERangeError("LAZの整数の符号化は4ビット以上、符号の上位は3ビット以上です");
    if (ABits && ABits < 32) {
        FCorrBits = ABits;
        FCorrRange = 1u << ABits;
        FCorrMin = -int32_t(FCorrRange / 2);
        FCorrMax = int32_t(uint32_t(FCorrMin) + FCorrRange - 1);
    } else {
        FCorrBits = 32;
        FCorrRange = 0;
        FCorrMin = INT32_MIN;
        FCorrMax = INT32_MAX;
    }
    FBits.assign(AContexts, TLazSymbolModel(FCorrBits + 1));
    for (uint32_t i = 1; i <= FCorrBits; ++i)
        FCorr.emplace_back(i <= FBitsHigh ? 1u << i : 1u << FBitsHigh);
}

void TLazIntCoder::Init() {
    for (TLazSymbolModel& m : FBits)
        m.Init();
    FCorr0.Init();
    for (TLazSymbolModel& m : FCorr)
        m.Init();
}

void TLazIntCoder::Compress(TLazEncoder& E, int32_t APred, int32_t AReal, uint32_t AContext) {
    int32_t c = int32_t(uint32_t(AReal) - uint32_t(APred));
    if (FCorrRange) {
        if (c < FCorrMin)
            c = int32_t(uint32_t(c) + FCorrRange);
        else if (c > FCorrMax)
            c = int32_t(uint32_t(c) - FCorrRange);
    }
    // The bit length of the corrector's magnitude (c - 1 for positive c).
    uint32_t mag = c <= 0 ? 0u - uint32_t(c) : uint32_t(c) - 1;
    uint32_t k = 0;
    while (mag) {
        mag >>= 1;
        ++k;
    }
    FK = k;
    E.EncodeSymbol(FBits[AContext], k);
    if (k == 0) {
        E.EncodeBit(FCorr0, uint32_t(c));
        return;
    }
    if (k >= 32)
        return;
    uint32_t v = c < 0 ? uint32_t(c) + ((1u << k) - 1) : uint32_t(c) - 1;
    if (k <= FBitsHigh)
        E.EncodeSymbol(FCorr[k - 1], v);
    else {
        const uint32_t low = k - FBitsHigh;
        E.EncodeSymbol(FCorr[k - 1], v >> low);
        E.WriteBits(low, v & ((1u << low) - 1));
    }
}

} // namespace kel
