#include "engine/gis/TextStream.h"

#include "platform/sys/KelError.h"

namespace kel {

TTxtStream::TTxtStream(TStream& AStream) : FStream(&AStream) {
    InitBuf();
}

void TTxtStream::InitBuf() {
    FPos = 0;
    nReadLen = 0;
    BufPos = 0;
    FRowCount = 0;
    FStmSize = FStream->Size();
    FStmPosMove = false;
    FReadedSize = 0;
    FPrevLastCR = false;
    FEof = FStmSize <= 0;
}

bool TTxtStream::Eof() const noexcept {
    return FEof || (FStmPosMove && nReadLen != kBufSize && FPos >= nReadLen);
}

void TTxtStream::FillBuf() {
    FPrevLastCR = nReadLen >= 1 && FTxtBuf[nReadLen - 1] == '\r';
    const int64_t n = FStream->Read(FTxtBuf, kBufSize);
    nReadLen = static_cast<int32_t>(n < 0 ? 0 : n);
    FReadedSize += nReadLen;
    FStmPosMove = true;
    FPos = 0;
    if (nReadLen > 0 && FPrevLastCR && FTxtBuf[0] == '\n')
        FPos = 1;
    BufPos = FPos;
}

void TTxtStream::Append(std::string& S, int32_t from, int32_t to) {
    if (to <= from)
        return;
    if (FMaxLine > 0 && static_cast<int64_t>(S.size()) + (to - from) > FMaxLine)
        throw EReadError("Text line longer than " + std::to_string(FMaxLine) + " bytes");
    S.append(FTxtBuf + from, static_cast<size_t>(to - from));
}

void TTxtStream::ReadLn(std::string& S) {
    S.clear();
    for (;;) {
        if (FPos >= nReadLen)
            FillBuf();
        while (FPos < nReadLen) {
            const char c = FTxtBuf[FPos];
            if (c == '\r' || c == '\n' || c == '\0')
                break;
            ++FPos;
        }
        if (FPos < nReadLen) {
            Append(S, BufPos, FPos);
            if (FTxtBuf[FPos] == '\0') {
                FEof = true;
            } else {
                if (FTxtBuf[FPos] == '\r')
                    ++FPos;
                else
                    ++FPos; // LF
                if (FTxtBuf[FPos - 1] == '\r' && FPos < nReadLen && FTxtBuf[FPos] == '\n')
                    ++FPos;
                BufPos = FPos;
            }
            ++FRowCount;
            return;
        }
        if (BufPos < nReadLen) {
            Append(S, BufPos, nReadLen);
            BufPos = nReadLen;
            if (nReadLen != kBufSize) {
                ++FRowCount;
                return;
            }
        }
        if (Eof())
            return;
    }
}

} // namespace kel
