#pragma once
// Many small records through a stream: the bytes move in large pieces and
// the records are taken from or put into memory, instead of one virtual
// stream call per value.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

namespace kel {

class TChunkReader {
public:
    explicit TChunkReader(TStream& S) : FS(S) {}
    // n bytes at the reading position; EReadError when the stream ends first.
    const uint8_t* Take(size_t n) {
        if (FLen - FPos < n && !Fill(n))
            throw EReadError("Stream read error");
        const uint8_t* p = FBuf.data() + FPos;
        FPos += n;
        return p;
    }
    template <class T> T Get() {
        T v;
        std::memcpy(&v, Take(sizeof v), sizeof v);
        return v;
    }
    // Passes over up to n bytes (fewer at the stream's end).
    void Skip(uint64_t n) {
        const uint64_t inBuf = std::min<uint64_t>(n, FLen - FPos);
        FPos += size_t(inBuf);
        n -= inBuf;
        if (n)
            FS.Seek(int64_t(std::min<uint64_t>(n, uint64_t(BytesLeft(FS)))), soCurrent);
    }
    // Bytes from the reading position to the stream's end.
    int64_t Left() { return BytesLeft(FS) + int64_t(FLen - FPos); }
    // Gives back to the stream what was read ahead: its position becomes
    // the reading position.
    void Finish() {
        if (FLen > FPos)
            FS.Seek(-int64_t(FLen - FPos), soCurrent);
        FPos = FLen = 0;
    }

private:
    bool Fill(size_t n) {
        if (FPos && FLen > FPos)
            std::memmove(FBuf.data(), FBuf.data() + FPos, FLen - FPos);
        FLen -= FPos;
        FPos = 0;
        const size_t want = std::max<size_t>(n, size_t(1) << 20);
        const int64_t left = BytesLeft(FS);
        const size_t get = size_t(std::min<int64_t>(int64_t(want - FLen), std::max<int64_t>(left, 0)));
        if (FBuf.size() < FLen + get)
            FBuf.resize(FLen + get);
        FLen += size_t(FS.Read(FBuf.data() + FLen, int64_t(get)));
        return FLen >= n;
    }
    TStream& FS;
    std::vector<uint8_t> FBuf;
    size_t FPos = 0, FLen = 0;
};

class TChunkWriter {
public:
    explicit TChunkWriter(TStream& S) : FS(S) { FBuf.resize(size_t(1) << 20); }
    template <class T> void Put(const T& v) { std::memcpy(Room(sizeof v), &v, sizeof v); }
    uint8_t* Room(size_t n) {
        if (FBuf.size() - FLen < n) {
            Flush();
            if (FBuf.size() < n)
                FBuf.resize(n);
        }
        uint8_t* p = FBuf.data() + FLen;
        FLen += n;
        return p;
    }
    void Flush() {
        if (FLen)
            FS.WriteBuffer(FBuf.data(), int64_t(FLen));
        FLen = 0;
    }

private:
    TStream& FS;
    std::vector<uint8_t> FBuf;
    size_t FLen = 0;
};

} // namespace kel
