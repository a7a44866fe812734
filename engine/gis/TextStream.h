#pragma once
// TTxtStream: reads a byte stream line by line through one fixed 8 KiB
// buffer. Lines end at CR, LF, CR LF or NUL (a NUL ends the text) and come
// back as raw bytes: no code-page conversion, no trimming, no byte-order
// mark handling. The source stream is not owned and not repositioned.
#include "core/base/Stream.h"

#include <cstdint>
#include <string>

namespace kel {

class TTxtStream {
public:
    static constexpr int32_t kBufSize = 8192;

    explicit TTxtStream(TStream& AStream);
    TTxtStream(const TTxtStream&) = delete;
    TTxtStream& operator=(const TTxtStream&) = delete;

    void InitBuf();
    // The next line without its terminator. With a line cap set, a longer
    // line raises EReadError (the text is taken as broken).
    void ReadLn(std::string& S);
    bool Eof() const noexcept;
    // Bytes consumed since creation.
    int64_t Position() const noexcept { return FReadedSize - (nReadLen - FPos); }
    int64_t Size() const noexcept { return FStmSize; }
    int64_t CurRow() const noexcept { return FRowCount; }
    // 0 (the default) reads lines of any length.
    void SetMaxLineLength(int64_t n) noexcept { FMaxLine = n; }
    int64_t MaxLineLength() const noexcept { return FMaxLine; }

private:
    void FillBuf();
    void Append(std::string& S, int32_t from, int32_t to);

    char FTxtBuf[kBufSize];
    TStream* FStream;
    int32_t FPos = 0;
    int32_t nReadLen = 0;
    int32_t BufPos = 0;
    int64_t FRowCount = 0;
    int64_t FStmSize = 0;
    bool FEof = false;
    bool FStmPosMove = false;
    int64_t FReadedSize = 0;
    bool FPrevLastCR = false;
    int64_t FMaxLine = 0;
};

} // namespace kel
