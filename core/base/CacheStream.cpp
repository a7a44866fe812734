/*
 * Puts one buffer in front of another stream, used either to read ahead or to collect writes, not
 * both at once. In read mode FStreamPos is the end of the buffered bytes, where the inner stream
 * stands; in write mode it is where the first buffered byte will go. Read, Write and a Seek that
 * leaves the buffer change modes through LeaveMode, which settles that difference.
 * SaveStreamToFile runs this over a temporary file and must flush before it commits. The FILE
 * adapter and the counting stream work without the buffer.
 */
#include "core/base/CacheStream.h"

#include "core/base/internal/StreamSeek.h"
#include "platform/win/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/stat.h>

namespace kel {

// ---------------------------------------------------------------------------
// TCacheStream

TCacheStream::TCacheStream(TStream& Stream, int BufferSize) : FStream(&Stream) {
    Init(BufferSize);
}

// FStream is declared before FOwned, so get() runs before the move empties Stream.
TCacheStream::TCacheStream(std::unique_ptr<TStream> Stream, int BufferSize)
    : FStream(Stream.get()), FOwned(std::move(Stream)) {
    if (!FStream)
        throw EKelError("TCacheStream needs a stream");
    Init(BufferSize);
}

void TCacheStream::Init(int BufferSize) {
    // Widened before taking the magnitude, because the lowest int has no positive counterpart in
    // int.
    const int64_t n = std::llabs(static_cast<long long>(BufferSize));
    if (n == 0)
        throw ERangeError("A cache stream needs a buffer of at least one byte");
    FBuffer.assign(static_cast<size_t>(n), 0);
    // The inner stream may stand anywhere; caching starts from there. Its size is asked for once
    // and tracked in FStreamSize from then on.
    FStreamPos = FStream->Position();
    FStreamSize = FStream->Size();
}

TCacheStream::~TCacheStream() {
    try {
        FlushBuffer();
    } catch (...) {
        // Destructors cannot report; callers that must know use Flush.
    }
}

int TCacheStream::FlushBuffer() {
    if (FMode != TCacheStreamMode::nkSmWrite)
        return 0;
    int64_t written = 0;
    if (FDataSize > 0) {
        written = FStream->Write(FBuffer.data(), FDataSize);
        // After a backward seek the index lies before the end of the data, so the position
        // advances by the index, not by the bytes written. With 10 bytes buffered at 100 and the
        // index at 4, bytes 100 to 109 are written and the inner stream is then set back to 104.
        FStreamPos += FDataIndex;
        FStream->Seek(FStreamPos, soBeginning);
    }
    FDataIndex = 0;
    FDataSize = 0;
    return static_cast<int>(written);
}

int64_t TCacheStream::LeaveMode() {
    int64_t shortBy = 0;
    if (FMode == TCacheStreamMode::nkSmRead) {
        // Gives back the bytes read ahead but not consumed: after a fill of 4096 bytes from 0 with
        // 10 taken, the position returns to 10.
        FStreamPos -= FDataSize - FDataIndex;
        FStream->Seek(FStreamPos, soBeginning);
        FDataSize = 0;
        FDataIndex = 0;
    } else if (FMode == TCacheStreamMode::nkSmWrite) {
        // Taken before the call, since FlushBuffer resets FDataSize to 0.
        const int64_t pending = FDataSize;
        shortBy = pending - FlushBuffer();
    }
    FMode = TCacheStreamMode::nkSmNoBuffering;
    return shortBy;
}

void TCacheStream::Flush() {
    if (LeaveMode() > 0)
        throw EWriteError("Stream write error: the buffered bytes could not all be written");
}

int64_t TCacheStream::Read(void* ABuf, int64_t Count) {
    if (Count < 1)
        return 0;
    if (FMode != TCacheStreamMode::nkSmRead) {
        if (LeaveMode() > 0)
            throw EWriteError("Stream write error: the buffered bytes could not all be written");
        FMode = TCacheStreamMode::nkSmRead;
    }
    auto* out = static_cast<uint8_t*>(ABuf);
    int64_t done = 0;
    while (done < Count) {
        const int64_t avail = FDataSize - FDataIndex;
        if (avail > 0) {
            const int64_t n = std::min(avail, Count - done);
            std::memcpy(out + done, FBuffer.data() + FDataIndex, static_cast<size_t>(n));
            FDataIndex += n;
            done += n;
            continue;
        }
        // Reached only when the buffer is drained. A whole buffer is requested even for a short
        // read, so the following small reads need no inner call. A result of 0 or less ends the
        // loop, and the caller gets the count copied so far.
        const int64_t got = FStream->Read(FBuffer.data(), static_cast<int64_t>(FBuffer.size()));
        FDataSize = std::max<int64_t>(got, 0);
        FDataIndex = 0;
        FStreamPos += FDataSize;
        if (FDataSize == 0)
            break;
    }
    return done;
}

int64_t TCacheStream::Write(const void* ABuf, int64_t Count) {
    if (Count < 1)
        return 0;
    if (FMode != TCacheStreamMode::nkSmWrite) {
        LeaveMode(); // nothing is pending outside write mode
        FMode = TCacheStreamMode::nkSmWrite;
    }
    // No byte goes where its position could not be represented.
    int64_t end = 0;
    if (__builtin_add_overflow(FStreamPos, FDataIndex, &end) || __builtin_add_overflow(end, Count, &end))
        return 0;
    const auto* in = static_cast<const uint8_t*>(ABuf);
    const int64_t cap = static_cast<int64_t>(FBuffer.size());
    int64_t done = 0;
    while (done < Count) {
        const int64_t room = cap - FDataIndex;
        if (room > 0) {
            const int64_t n = std::min(room, Count - done);
            std::memcpy(FBuffer.data() + FDataIndex, in + done, static_cast<size_t>(n));
            FDataIndex += n;
            // A write after a backward seek may end inside the data; taking the larger value keeps
            // the buffered bytes behind it.
            FDataSize = std::max(FDataSize, FDataIndex);
            done += n;
            continue;
        }
        // The index has reached cap here, so the buffer is full and a count below cap means that
        // the inner stream took only part of it.
        if (FlushBuffer() < cap)
            break;
    }
    FStreamSize = std::max(FStreamSize, FStreamPos + FDataSize);
    return done;
}

int64_t TCacheStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    int64_t logical = FStreamPos;
    if (FMode == TCacheStreamMode::nkSmRead)
        logical = FStreamPos - (FDataSize - FDataIndex);
    else if (FMode == TCacheStreamMode::nkSmWrite)
        logical = FStreamPos + FDataIndex;

    int64_t target = 0;
    switch (Origin) {
    case soBeginning:
        target = Offset;
        break;
    case soCurrent:
        // A plain position query is answered from the counters and leaves the mode and the pending
        // bytes alone.
        if (Offset == 0)
            return logical;
        if (__builtin_add_overflow(logical, Offset, &target))
            throw ERangeError("Seek offset out of range");
        break;
    case soEnd:
        if (__builtin_add_overflow(FStreamSize, Offset, &target))
            throw ERangeError("Seek offset out of range");
        break;
    default:
        target = 0;
        break;
    }
    if (target == logical)
        return logical;
    // The bytes already read, end excluded: after a fill of 100 bytes from 0, targets 0 to 99 only
    // move the index.
    if (FMode == TCacheStreamMode::nkSmRead && target >= FStreamPos - FDataSize && target < FStreamPos) {
        FDataIndex = target - (FStreamPos - FDataSize);
        return target;
    }
    // The end is included here because writing can continue there. With 50 bytes buffered at 1000,
    // targets 1000 to 1050 stay in the buffer, so an earlier length field can be patched without a
    // flush.
    if (FMode == TCacheStreamMode::nkSmWrite && target >= FStreamPos && target <= FStreamPos + FDataSize) {
        FDataIndex = target - FStreamPos;
        return target;
    }
    if (LeaveMode() > 0)
        throw EWriteError("Stream write error: the buffered bytes could not all be written");
    // The inner stream first: when it refuses the target, the logical
    // position stays where the inner stream still stands.
    FStream->Seek(target, soBeginning);
    FStreamPos = target;
    return target;
}

void TCacheStream::SetSize(int64_t NewSize) {
    // Pending bytes go out before the resize; flushed later, they could extend the stream past its
    // new size.
    if (LeaveMode() > 0)
        throw EWriteError("Stream write error: the buffered bytes could not all be written");
    FStream->SetSize(NewSize);
    FStreamSize = NewSize;
    // Asked again because resizing may move the inner position.
    FStreamPos = FStream->Position();
}

int64_t TCacheStream::DirectRead(void* ABuf, int64_t Count, int64_t Offset, TSeekOrigin Origin) {
    // With soCurrent the offset counts from the inner stream's position, which differs from the
    // caller's while read-ahead or pending writes exist. Pending writes are not part of what is
    // read here.
    FStream->Seek(Offset, Origin);
    const int64_t n = FStream->Read(ABuf, Count);
    FStream->Seek(FStreamPos, soBeginning);
    return n;
}

int64_t TCacheStream::DirectWrite(const void* ABuf, int64_t Count, int64_t Offset, TSeekOrigin Origin) {
    FStream->Seek(Offset, Origin);
    const int64_t n = FStream->Write(ABuf, Count);
    const int64_t end = FStream->Position();
    FStreamSize = std::max(FStreamSize, end + FDataSize);
    FStream->Seek(FStreamPos, soBeginning);
    return n;
}

// ---------------------------------------------------------------------------
// TDwaFileStream

namespace {

std::unique_ptr<TStream> OpenWithRetries(const std::string& name, uint16_t mode, uint32_t rights,
                                         const TDwaFileOpenHooks* hooks) {
    // Three attempts with two waits between them, 200 ms in all. The last open error is rethrown
    // unchanged, and exceptions of other types leave at once.
    for (int attempt = 1;; ++attempt) {
        try {
            // Either hook may be left empty; the real open or the real sleep then takes its place.
            if (hooks && hooks->Open)
                return hooks->Open(name, mode, rights);
            return std::make_unique<TFileStream>(name, mode, rights);
        } catch (const EFOpenError&) {
            if (attempt >= TDwaFileStream::OpenAttempts)
                throw;
        } catch (const EFCreateError&) {
            if (attempt >= TDwaFileStream::OpenAttempts)
                throw;
        }
        if (hooks && hooks->Sleep)
            hooks->Sleep(TDwaFileStream::RetryDelayMs);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(TDwaFileStream::RetryDelayMs));
    }
}

} // namespace

TDwaFileStream::TDwaFileStream(const std::string& AFileName, uint16_t Mode)
    : TDwaFileStream(AFileName, Mode, 0, DefaultBufferSize) {}

TDwaFileStream::TDwaFileStream(const std::string& AFileName, uint16_t Mode, uint32_t Rights, int BufferSize,
                               const TDwaFileOpenHooks* Hooks)
    : TCacheStream(OpenWithRetries(AFileName, Mode, Rights, Hooks), BufferSize), FFileName(AFileName) {}

int TDwaFileStream::Handle() {
    // The Open hook may supply any kind of stream, so the type has to be tested.
    auto* f = dynamic_cast<TFileStream*>(&Inner());
    return f ? f->Handle() : -1;
}

void SaveStreamToFile(const std::string& FileName, const std::function<void(TCacheStream&)>& Writer) {
    win::TSafeFileWriter w(FileName);
    {
        // The inner scope destroys buffered first and file second, both before Commit replaces the
        // target.
        TFileStream file(w.Handle(), FileName);
        TCacheStream buffered(file, TDwaFileStream::DefaultBufferSize);
        Writer(buffered);
        // Needed although the destructor also flushes: the destructor swallows errors, and a short
        // write would then be committed. An exception here skips Commit.
        buffered.Flush();
    }
    w.Commit();
}

// ---------------------------------------------------------------------------
// TDwaStream_FILE

void TDwaStream_FILE::Check(const char* what) {
    if (!F)
        throw EInOutError(std::string("No file attached for ") + what);
    if (std::ferror(F)) {
        // Saved first, as later library calls may change errno. The error flag is then cleared so
        // that one failure is not reported again by the next operation.
        const int err = errno;
        std::clearerr(F);
        throw EInOutError(std::string("File I/O error on ") + what + ": " + std::strerror(err), err);
    }
}

int64_t TDwaStream_FILE::Read(void* Buffer, int64_t Count) {
    Check("read");
    if (Count <= 0)
        return 0;
    const size_t n = std::fread(Buffer, 1, static_cast<size_t>(Count), F);
    // fread returns a short count both at the end of the file and on an error; only the error
    // raises.
    Check("read");
    return static_cast<int64_t>(n);
}

int64_t TDwaStream_FILE::Write(const void* Buffer, int64_t Count) {
    Check("write");
    if (Count <= 0)
        return 0;
    const size_t n = std::fwrite(Buffer, 1, static_cast<size_t>(Count), F);
    Check("write");
    return static_cast<int64_t>(n);
}

int64_t TDwaStream_FILE::Seek(int64_t Offset, TSeekOrigin Origin) {
    Check("seek");
    // A target that cannot be represented is an I/O error, as one before the
    // start is; the file stays where it was.
    int64_t target = Offset;
    bool overflow = false;
    // Relative origins become an absolute target first, so it can be range-checked and returned.
    // Size() restores the file position, so asking for it moves nothing.
    if (Origin == soCurrent)
        overflow = __builtin_add_overflow(static_cast<int64_t>(ftello(F)), Offset, &target);
    else if (Origin == soEnd)
        overflow = __builtin_add_overflow(Size(), Offset, &target);
    if (overflow)
        throw EInOutError("File I/O error on seek: position out of range", EINVAL);
    if (target < 0 || fseeko(F, static_cast<off_t>(target), SEEK_SET) != 0)
        throw EInOutError("File I/O error on seek", errno);
    return target;
}

int64_t TDwaStream_FILE::Size() {
    Check("size");
    // The size is found by going to the end, so the old position is kept and restored afterwards.
    const off_t pos = ftello(F);
    if (pos < 0 || fseeko(F, 0, SEEK_END) != 0)
        throw EInOutError("File I/O error on size", errno);
    const off_t end = ftello(F);
    if (fseeko(F, pos, SEEK_SET) != 0)
        throw EInOutError("File I/O error on size", errno);
    return static_cast<int64_t>(end);
}

TDwaStream_FILE& GetDwaStreamFile() {
    // Starts without a file: its operations raise EInOutError until Init attaches one.
    static TDwaStream_FILE instance;
    return instance;
}

// ---------------------------------------------------------------------------
// TWriteCountStream

int64_t TWriteCountStream::Write(const void*, int64_t Count) {
    int64_t end = 0;
    if (Count <= 0 || __builtin_add_overflow(FPosition, Count, &end))
        return 0;
    // Rewriting earlier bytes adds nothing: after 100 bytes, a seek to 4 and a write of 8, the
    // size is still 100 and the position 12.
    FSize = std::max(FSize, end);
    FPosition = end;
    return Count;
}

int64_t TWriteCountStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    FPosition = internal::SeekTarget(Offset, Origin, FPosition, FSize);
    return FPosition;
}

} // namespace kel
