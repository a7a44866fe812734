#pragma once
// Buffered streams: TCacheStream buffers any stream (reads ahead, collects
// writes, and lets seeks inside the buffer cost nothing, which keeps block
// length patching off the file); TDwaFileStream is a buffered file stream
// that retries opening a file another process holds for a moment;
// TDwaStream_FILE carries the typed operations over a C FILE opened
// elsewhere; TWriteCountStream only measures what a writer produces.
#include "core/base/Stream.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

enum class TCacheStreamMode { nkSmNoBuffering, nkSmRead, nkSmWrite };

class TCacheStream : public TTypedStream {
public:
    // Buffers Stream, which stays the caller's; the buffer has |BufferSize|
    // bytes (0 is refused with ERangeError).
    TCacheStream(TStream& Stream, int BufferSize);
    // Buffers Stream and frees it with the cache stream.
    TCacheStream(std::unique_ptr<TStream> Stream, int BufferSize);
    // Writes pending bytes; a failure here cannot be reported, so savers call
    // Flush first.
    ~TCacheStream() override;

    int64_t Read(void* ABuf, int64_t Count) override;
    int64_t Write(const void* ABuf, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override { return FStreamSize; }
    void SetSize(int64_t NewSize) override;

    // In write mode writes the buffered bytes and returns the count the
    // inner stream accepted; otherwise 0.
    int FlushBuffer();
    // Leaves the current mode, writing pending bytes; EWriteError when the
    // inner stream took fewer than were buffered.
    void Flush();

    // Read or write the inner stream at (Offset, Origin), bypassing the
    // buffer; the inner stream is put back and the buffer stays as it was.
    int64_t DirectRead(void* ABuf, int64_t Count, int64_t Offset, TSeekOrigin Origin);
    int64_t DirectWrite(const void* ABuf, int64_t Count, int64_t Offset, TSeekOrigin Origin);

    TCacheStreamMode Mode() const { return FMode; }
    size_t BufferSize() const { return FBuffer.size(); }

protected:
    TStream& Inner() { return *FStream; }

private:
    void Init(int BufferSize);
    // Returns the count the flush wrote short by (0 when complete).
    int64_t LeaveMode();

    TCacheStreamMode FMode = TCacheStreamMode::nkSmNoBuffering;
    std::vector<uint8_t> FBuffer;
    int64_t FDataSize = 0;
    int64_t FDataIndex = 0;
    int64_t FStreamPos = 0;
    int64_t FStreamSize = 0;
    TStream* FStream = nullptr;
    std::unique_ptr<TStream> FOwned; // set when the cache stream frees the inner stream
};

// How TDwaFileStream opens its inner stream and waits between attempts;
// tests replace them to simulate a file that is held for a while.
struct TDwaFileOpenHooks {
    std::function<std::unique_ptr<TStream>(const std::string& AFileName, uint16_t Mode, uint32_t Rights)>
        Open;
    std::function<void(int Milliseconds)> Sleep;
};

class TDwaFileStream : public TCacheStream {
public:
    static constexpr int DefaultBufferSize = 16384;
    static constexpr int OpenAttempts = 3;
    static constexpr int RetryDelayMs = 100;

    // Opens the file with the open mode and share flags of Stream.h (up to 3
    // attempts, 100 ms apart, retried only on EFOpenError/EFCreateError),
    // then buffers it with BufferSize bytes.
    TDwaFileStream(const std::string& AFileName, uint16_t Mode);
    TDwaFileStream(const std::string& AFileName, uint16_t Mode, uint32_t Rights, int BufferSize,
                   const TDwaFileOpenHooks* Hooks = nullptr);

    const std::string& FileName() const { return FFileName; }
    // The OS file descriptor, -1 when the inner stream is not a file.
    int Handle();

private:
    std::string FFileName;
};

// Saves a file safely: Writer writes the whole content into a buffered
// stream (TDwaFileStream::DefaultBufferSize bytes) over a new temporary file
// beside FileName, which then replaces FileName (platform/win/SafeFile.h).
// When Writer or the save fails the temporary is removed, FileName stays as
// it was and the error goes on to the caller.
void SaveStreamToFile(const std::string& FileName, const std::function<void(TCacheStream&)>& Writer);

// The typed operations over a C FILE opened elsewhere (not owned). I/O
// failures raise EInOutError.
class TDwaStream_FILE : public TTypedStream {
public:
    TDwaStream_FILE() = default;
    explicit TDwaStream_FILE(std::FILE* pFile) : F(pFile) {}
    void Init(std::FILE* pFile) { F = pFile; }

    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override;

private:
    void Check(const char* what);
    std::FILE* F = nullptr;
};

// The module's shared instance, created on the first call.
TDwaStream_FILE& GetDwaStreamFile();

// Stores nothing; counts the bytes written and their extent.
class TWriteCountStream : public TStream {
public:
    void Clear() { FPosition = FSize = 0; }
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override { return FSize; }

private:
    int64_t FPosition = 0;
    int64_t FSize = 0;
};

} // namespace kel
