#pragma once
// A read-only stream over bytes in memory that it does not own (a file read
// whole, a memory stream's content), whose readers may take the bytes in
// place instead of copying them out. A block read from it (ReadBlock) is a
// window of the same kind over the block's bytes, so nested blocks stay in
// place as well.
#include "core/base/Stream.h"

#include <cstdint>
#include <vector>

namespace kel {

class TByteViewStream : public TStream {
public:
    TByteViewStream(const uint8_t* AData, int64_t ASize) : FData(AData), FSize(ASize > 0 ? ASize : 0) {}

    int64_t Read(void* Buffer, int64_t Count) override;
    // Nothing is written: WriteBuffer raises EWriteError.
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override { return FSize; }
    // The size is fixed by the bytes; resizing is refused.
    void SetSize(int64_t NewSize) override;

    // The bytes from the position on (BytesLeft of them), nullptr when the
    // position lies outside.
    const uint8_t* Here() const { return FPosition >= 0 && FPosition < FSize ? FData + FPosition : nullptr; }

private:
    const uint8_t* FData;
    int64_t FSize;
    int64_t FPosition = 0;
};

// The BytesLeft(S) bytes from S's position on, in place, when S holds them as
// a TByteViewStream; nullptr otherwise (or when none are left).
inline const uint8_t* BytesInPlace(TStream& S) {
    auto* v = dynamic_cast<TByteViewStream*>(&S);
    return v ? v->Here() : nullptr;
}

// The next n bytes of S (n within BytesLeft(S)), S moved past them: in
// place when S holds them, else read into ABuffer.
inline const uint8_t* TakeBytes(TStream& S, int64_t n, std::vector<uint8_t>& ABuffer) {
    if (const uint8_t* p = BytesInPlace(S)) {
        S.Seek(n, soCurrent);
        return p;
    }
    ABuffer.resize(static_cast<size_t>(n));
    if (n > 0)
        S.ReadBuffer(ABuffer.data(), n);
    return ABuffer.data();
}

} // namespace kel
