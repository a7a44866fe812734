/*
 * Codes bytes by narrowing an interval (low, range) in proportion to adaptive symbol frequencies,
 * and decodes them by repeating the same narrowing. Both sides have to do the same arithmetic in
 * the same order: divide the range by the total, narrow it, normalise, and only then update the
 * model. One differing step makes every later byte wrong. Each stream needs Init before the first
 * byte, as the model's total is 0 until then and is used as a divisor.
 */
#include "engine/raster/RngCoderStream.h"

namespace kel {

namespace {
constexpr uint32_t kTop = 1u << 24;
constexpr uint32_t kBot = 1u << 16;

// Brings range back above the bottom value; shift moves one byte out of
// low (encoder) or into code (decoder).
template <class TShift> void Normalise(uint32_t& low, uint32_t& range, TShift shift) {
    // Shifts while the top bytes of low and low + range agree. If they differ although range is
    // below 2^16, range is cut to end at the next 64K boundary, so no carry can reach bytes
    // already written: low 0x12FFFFF0 with range 0x100 is cut to 0x10, and 0x12 goes out.
    for (;;) {
        if ((low ^ (low + range)) >= kTop) {
            if (range >= kBot)
                break;
            range = (0u - low) & (kBot - 1);
        }
        shift();
        range <<= 8;
        low <<= 8;
    }
}
} // namespace

void TRngModel::Init() {
    freq.fill(1);
    totFreq = 256;
    Rebuild();
}

void TRngModel::Rebuild() {
    // Fills the tree in one pass: node i is complete when the loop reaches it and is then added to
    // its parent.
    FTree.fill(0);
    for (uint32_t i = 1; i <= 256; ++i) {
        FTree[i] += freq[i - 1];
        const uint32_t parent = i + (i & (0u - i));
        if (parent <= 256)
            FTree[parent] += FTree[i];
    }
}

uint32_t TRngModel::Cum(uint32_t s) const {
    uint32_t c = 0;
    for (uint32_t i = s; i > 0; i &= i - 1)
        c += FTree[i];
    return c;
}

uint32_t TRngModel::Find(uint32_t v, uint32_t& cum) const {
    uint32_t pos = 0, c = 0;
    // Descends by halving steps. In the flat model v = 5 takes node 4 (c = 4), refuses node 6 (4 +
    // 2 > 5) and takes node 5, giving symbol 5 with cum 5. A v of totFreq or more would end at
    // 256, outside freq.
    for (uint32_t step = 256; step > 0; step >>= 1) {
        const uint32_t next = pos + step;
        if (next <= 256 && c + FTree[next] <= v) {
            pos = next;
            c += FTree[next];
        }
    }
    cum = c;
    return pos; // 0-based symbol: pos entries lie at or below v
}

void TRngModel::Update(uint32_t s) {
    freq[s] += incr;
    totFreq += incr;
    if (totFreq > maxFreq) {
        totFreq = 0;
        for (uint32_t& f : freq) {
            // Rounds up (3 becomes 2, 1 stays 1), so no symbol drops to frequency 0 and becomes
            // uncodable. From the flat start the first halving comes with symbol 8065, at a total
            // of 16386.
            f -= f / 2;
            totFreq += f;
        }
        Rebuild();
        return;
    }
    for (uint32_t i = s + 1; i <= 256; i += i & (0u - i))
        FTree[i] += incr;
}

// ---------------------------------------------------------------------------

void TRngEncderStream::Init(int32_t InSize, TStream& OutStream) {
    FOutStream = &OutStream;
    OutStream.WriteBuffer(&InSize, 4);
    FModel.Init();
    FLow = 0;
    FRange = 0xFFFFFFFFu;
    FError = 0;
}

void TRngEncderStream::Out(uint8_t b) {
    if (!FOutStream || FOutStream->Write(&b, 1) != 1)
        FError = 2;
}

int64_t TRngEncderStream::Write(const void* Buffer, int64_t Count) {
    const auto* p = static_cast<const uint8_t*>(Buffer);
    for (int64_t k = 0; k < Count; ++k) {
        const uint32_t s = p[k];
        // Never becomes 0: normalising leaves range at 2^16 or more, and the total is at most
        // 2^14.
        FRange /= FModel.totFreq;
        FLow += FModel.Cum(s) * FRange;
        FRange *= FModel.freq[s];
        Normalise(FLow, FRange, [this] { Out(uint8_t(FLow >> 24)); });
        FModel.Update(s);
    }
    return Count > 0 ? Count : 0;
}

void TRngEncderStream::EndEncode() {
    // Matches the four bytes the decoder loads in its Init; after that both sides move one byte
    // per shift, so the decoder takes exactly as many bytes as were written.
    for (int k = 0; k < 4; ++k) {
        Out(uint8_t(FLow >> 24));
        FLow <<= 8;
    }
}

int64_t TRngEncderStream::Seek(int64_t, TSeekOrigin) {
    return FOutStream ? FOutStream->Position() : 0;
}

int64_t TRngEncderStream::Size() {
    return FOutStream ? FOutStream->Size() : 0;
}

// ---------------------------------------------------------------------------

TRngDecoderStream::~TRngDecoderStream() {
    // May still seek the input, so the input stream has to outlive this object unless Finish was
    // called before.
    Finish();
}

uint8_t TRngDecoderStream::In() {
    if (FBufPos == FBufLen) {
        FBufPos = 0;
        FBufLen = FIn ? size_t(std::max<int64_t>(FIn->Read(FBuf.data(), int64_t(FBuf.size())), 0)) : 0;
        if (FBufLen == 0) {
            FError = 2;
            return 0;
        }
    }
    return FBuf[FBufPos++];
}

void TRngDecoderStream::Init(TStream& InStream) {
    Finish();
    FIn = &InStream;
    InStream.ReadBuffer(&FSize, 4);
    FPosition = 0;
    FModel.Init();
    FLow = 0;
    FCode = 0;
    FRange = 0xFFFFFFFFu;
    FError = 0;
    for (int k = 0; k < 4; ++k)
        FCode = (FCode << 8) | In();
}

void TRngDecoderStream::Finish() {
    if (FIn && FBufLen > FBufPos)
        FIn->Seek(-int64_t(FBufLen - FBufPos), soCurrent);
    FBufPos = FBufLen = 0;
    FIn = nullptr;
}

int64_t TRngDecoderStream::Read(void* Buffer, int64_t Count) {
    auto* out = static_cast<uint8_t*>(Buffer);
    for (int64_t k = 0; k < Count; ++k) {
        const uint32_t range = FRange / FModel.totFreq;
        const uint32_t v = (FCode - FLow) / range;
        // The state is left unchanged here, so the rest of the data also comes out as 0xFF until
        // the next Init.
        if (v >= FModel.totFreq) {
            FError = 1;
            out[k] = 0xFF;
            continue;
        }
        uint32_t cum = 0;
        const uint32_t s = FModel.Find(v, cum);
        FRange = range;
        FLow += cum * FRange;
        FRange *= FModel.freq[s];
        Normalise(FLow, FRange, [this] { FCode = (FCode << 8) | In(); });
        FModel.Update(s);
        out[k] = uint8_t(s);
    }
    if (Count > 0)
        FPosition += Count;
    return Count > 0 ? Count : 0;
}

} // namespace kel
