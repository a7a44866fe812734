#pragma once
// Byte streams through an adaptive order-0 range coder (carry-less, 32-bit
// low and range, top 2^24, bottom 2^16; 256 symbols starting flat, adapted
// by 2 per symbol and halved at a total of 16384). Coded form: an Int32 with
// the number of bytes coded, then the coder's bytes, the last four the
// final low value, most significant byte first.
#include "core/base/Stream.h"

#include <array>
#include <cstdint>

namespace kel {

// The adaptive frequency model, with a binary indexed tree over the
// frequencies so that cumulative counts and the symbol search take log
// time (the coded bytes are those of a linear search).
struct TRngModel {
    std::array<uint32_t, 256> freq{};
    uint32_t totFreq = 0;
    static constexpr uint32_t incr = 2;
    static constexpr uint32_t maxFreq = 0x4000;
    void Init();
    // freq[0] + ... + freq[s - 1].
    uint32_t Cum(uint32_t s) const;
    // The symbol s with Cum(s) <= v < Cum(s + 1) (v below totFreq), and Cum(s).
    uint32_t Find(uint32_t v, uint32_t& cum) const;
    void Update(uint32_t s);

private:
    void Rebuild();
    std::array<uint32_t, 257> FTree{}; // 1-based
};

// Write-only: every byte written is coded onto the output stream.
class TRngEncderStream : public TStream {
public:
    // Writes the count header; inSize must be the number of bytes written.
    void Init(int32_t InSize, TStream& OutStream);
    // The four final bytes; without them the data cannot be decoded.
    void EndEncode();
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Seek(int64_t, TSeekOrigin) override;
    int64_t Size() override;
    uint32_t Error() const noexcept { return FError; }

private:
    void Out(uint8_t b);
    TStream* FOutStream = nullptr;
    TRngModel FModel;
    uint32_t FLow = 0, FRange = 0xFFFFFFFFu, FError = 0;
};

// Read-only: delivers the decoded bytes of an input stream. It reads its
// input ahead in blocks and gives back what it did not use when it is done
// (Finish, or destruction), so the input ends exactly after the coded data.
class TRngDecoderStream : public TStream {
public:
    ~TRngDecoderStream() override;
    void Init(TStream& InStream);
    void Finish();
    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t, TSeekOrigin) override { return FPosition; }
    int64_t Size() override { return FSize; }
    // 0 while all goes well; 1 after a value beyond the model (corrupt
    // data), 2 after the input ran out.
    uint32_t Error() const noexcept { return FError; }
    int32_t CodedSize() const noexcept { return FSize; }

private:
    uint8_t In();
    TStream* FIn = nullptr;
    int32_t FSize = 0;
    int64_t FPosition = 0;
    TRngModel FModel;
    uint32_t FLow = 0, FCode = 0, FRange = 0xFFFFFFFFu, FError = 0;
    std::array<uint8_t, 4096> FBuf{};
    size_t FBufPos = 0, FBufLen = 0;
};

} // namespace kel
