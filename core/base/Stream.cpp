#include "core/base/Stream.h"
#include "core/base/ByteView.h"
#include "platform/sys/FileErrors.h"

#include "core/base/internal/StreamSeek.h"
#include "platform/sys/Codec.h"
#include "platform/win/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kel {

namespace {

using internal::SatAdd;
using internal::SeekTarget;

const char* const kReadError = "Stream read error";
const char* const kWriteError = "Stream write error";

[[noreturn]] void ThrowRead(const std::string& detail) {
    throw EReadError(std::string(kReadError) + ": " + detail);
}

// A count read from the stream must fit into what is left; checked before
// any allocation so that a corrupt count cannot allocate gigabytes.
void CheckAvailable(TStream& S, uint64_t count, uint64_t elemSize, const char* what) {
    const uint64_t left = static_cast<uint64_t>(BytesLeft(S));
    if (elemSize != 0 && count > left / elemSize)
        ThrowRead(std::string(what) + " count " + std::to_string(count) + " exceeds the " +
                  std::to_string(left) + " bytes left");
}

template <class T> void ReadRaw(TStream& S, T& v) {
    uint8_t b[sizeof(T)];
    S.ReadBuffer(b, sizeof(T));
    // Little-endian on the stream and in memory on every supported host.
    std::memcpy(&v, b, sizeof(T));
}

template <class T> void WriteRaw(TStream& S, const T& v) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    S.WriteBuffer(b, sizeof(T));
}

std::string ReadAnsiBytes(TStream& S) {
    uint32_t n = 0;
    ReadRaw(S, n);
    if (n >= 0x80000000u)
        ThrowRead("string length " + std::to_string(n) + " out of range");
    CheckAvailable(S, n, 1, "string");
    std::string bytes(n, '\0');
    if (n)
        S.ReadBuffer(bytes.data(), n);
    return bytes;
}

void WriteAnsiBytes(TStream& S, std::string_view bytes) {
    if (bytes.size() > std::numeric_limits<uint32_t>::max())
        throw EWriteError(std::string(kWriteError) + ": string too long");
    WriteRaw(S, static_cast<uint32_t>(bytes.size()));
    if (!bytes.empty())
        S.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

std::string ReadShortAnsiBytes(TStream& S) {
    uint16_t n = 0;
    ReadRaw(S, n);
    CheckAvailable(S, n, 1, "string");
    std::string bytes(n, '\0');
    if (n)
        S.ReadBuffer(bytes.data(), n);
    return bytes;
}

void WriteShortAnsiBytes(TStream& S, std::string_view bytes) {
    if (bytes.size() > 0xFFFF)
        throw EWriteError(std::string(kWriteError) + ": a short string holds at most 65535 bytes, not " +
                          std::to_string(bytes.size()));
    WriteRaw(S, static_cast<uint16_t>(bytes.size()));
    if (!bytes.empty())
        S.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

std::u16string ReadUtf16(TStream& S) {
    uint32_t n = 0;
    ReadRaw(S, n);
    if (n >= 0x80000000u)
        ThrowRead("string length " + std::to_string(n) + " out of range");
    CheckAvailable(S, n, 2, "string");
    std::u16string s(n, u'\0');
    if (n) {
        std::vector<uint8_t> raw(static_cast<size_t>(n) * 2);
        S.ReadBuffer(raw.data(), static_cast<int64_t>(raw.size()));
        for (uint32_t i = 0; i < n; ++i)
            s[i] = static_cast<char16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
    }
    return s;
}

void WriteUtf16(TStream& S, std::u16string_view s) {
    if (s.size() > std::numeric_limits<uint32_t>::max() / 2)
        throw EWriteError(std::string(kWriteError) + ": string too long");
    WriteRaw(S, static_cast<uint32_t>(s.size()));
    if (s.empty())
        return;
    std::vector<uint8_t> raw(s.size() * 2);
    for (size_t i = 0; i < s.size(); ++i) {
        raw[2 * i] = static_cast<uint8_t>(s[i] & 0xFF);
        raw[2 * i + 1] = static_cast<uint8_t>(s[i] >> 8);
    }
    S.WriteBuffer(raw.data(), static_cast<int64_t>(raw.size()));
}

// Element count of a dynamic array: Int32, checked against the bytes left
// at minElemBytes per element. A negative count is refused as the array's
// length change refuses it, with a range error.
size_t ReadDynCount(TStream& S, uint64_t minElemBytes) {
    int32_t n = 0;
    ReadRaw(S, n);
    if (n < 0)
        throw ERangeError("negative array length " + std::to_string(n));
    CheckAvailable(S, static_cast<uint64_t>(n), minElemBytes, "array");
    return static_cast<size_t>(n);
}

void WriteDynCount(TStream& S, size_t n) {
    if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw EWriteError(std::string(kWriteError) + ": array too long");
    WriteRaw(S, static_cast<int32_t>(n));
}

template <class T> void ReadDynNum(TStream& S, std::vector<T>& a) {
    const size_t n = ReadDynCount(S, sizeof(T));
    a.assign(n, T{});
    if (n) {
        std::vector<uint8_t> raw(n * sizeof(T));
        S.ReadBuffer(raw.data(), static_cast<int64_t>(raw.size()));
        std::memcpy(a.data(), raw.data(), raw.size());
    }
}

template <class T> void WriteDynNum(TStream& S, const std::vector<T>& a) {
    WriteDynCount(S, a.size());
    if (!a.empty())
        S.WriteBuffer(a.data(), static_cast<int64_t>(a.size() * sizeof(T)));
}

} // namespace

// ---------------------------------------------------------------------------
// TStream

int64_t TStream::Size() {
    const int64_t pos = Seek(0, soCurrent);
    const int64_t end = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return end;
}

void TStream::SetSize(int64_t) {
    throw ENotSupportedError("The stream cannot change its size");
}

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
    auto* p = static_cast<uint8_t*>(Buffer);
    while (Count > 0) {
        const int64_t n = Read(p, Count);
        if (n <= 0)
            throw EReadError(kReadError);
        p += n;
        Count -= n;
    }
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
    if (Count <= 0)
        return;
    if (Write(Buffer, Count) != Count)
        throw EWriteError(kWriteError);
}

int64_t TStream::CopyFrom(TStream& Source, int64_t Count) {
    if (Count <= 0) {
        Source.SetPosition(0);
        Count = Source.Size();
    }
    int64_t done = 0;
    std::vector<uint8_t> buf(static_cast<size_t>(std::min<int64_t>(Count, 1 << 16)));
    while (done < Count) {
        const int64_t n = std::min<int64_t>(Count - done, static_cast<int64_t>(buf.size()));
        Source.ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        done += n;
    }
    return done;
}

int64_t BytesLeft(TStream& S) {
    const int64_t pos = S.Position();
    const int64_t size = S.Size();
    return size > pos && pos >= 0 ? size - pos : 0;
}

bool IsStreamEnd(TStream& S) {
    return S.Position() >= S.Size();
}

// ---------------------------------------------------------------------------
// TMemoryStream

TMemoryStream::TMemoryStream(const void* data, size_t size)
    : FData(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
    if (Count <= 0 || FPosition < 0 || FPosition >= Size())
        return 0;
    const int64_t n = std::min(Count, Size() - FPosition);
    std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
    if (Count <= 0 || FPosition < 0)
        return 0;
    if (Count > std::numeric_limits<int64_t>::max() - FPosition)
        return 0;
    const int64_t end = FPosition + Count;
    const auto* src = static_cast<const uint8_t*>(Buffer);
    if (FPosition == Size()) {
        // Appending, the common case: the bytes go in without zeroing the
        // new room first.
        FData.insert(FData.end(), src, src + Count);
    } else {
        if (end > Size())
            FData.resize(static_cast<size_t>(end));
        std::memcpy(FData.data() + FPosition, src, static_cast<size_t>(Count));
    }
    FPosition = end;
    return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    FPosition = SeekTarget(Offset, Origin, FPosition, Size());
    return FPosition;
}

void TMemoryStream::SetSize(int64_t NewSize) {
    if (NewSize < 0)
        throw ERangeError("Negative stream size");
    FData.resize(static_cast<size_t>(NewSize));
    if (FPosition > NewSize)
        FPosition = NewSize;
}

void TMemoryStream::Clear() {
    FData.clear();
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& S) {
    S.SetPosition(0);
    const int64_t n = S.Size();
    std::vector<uint8_t> data(static_cast<size_t>(std::max<int64_t>(n, 0)));
    if (n > 0)
        S.ReadBuffer(data.data(), n);
    FData.swap(data);
    FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
    TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(f);
}

void TMemoryStream::SaveToStream(TStream& S) const {
    S.WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}

void TMemoryStream::SaveToFile(const std::string& FileName) const {
    win::SaveFileSafely(FileName,
                        std::string_view(reinterpret_cast<const char*>(FData.data()), FData.size()));
}

// ---------------------------------------------------------------------------
// TFileStream

TFileStream::TFileStream(const std::string& AFileName, uint16_t Mode, uint32_t Rights)
    : FFileName(AFileName) {
    const bool create = (Mode & 0xFF00) == fmCreate;
    const uint16_t access = Mode & 0x0003;
    const uint16_t share = Mode & 0x00F0;
    int flags = O_CLOEXEC;
    // A created file is cut to 0 bytes only once its share lock is held, so
    // a create that another open refuses leaves the file as it was.
    if (create)
        flags |= O_RDWR | O_CREAT;
    else if (access == fmOpenWrite)
        flags |= O_WRONLY;
    else if (access == fmOpenReadWrite)
        flags |= O_RDWR;
    else
        flags |= O_RDONLY;
    const mode_t perms = Rights ? static_cast<mode_t>(Rights & 07777) : 0666;
    FHandle = ::open(AFileName.c_str(), flags, perms);
    if (FHandle < 0) {
        const int err = errno;
        if (create)
            throw EFCreateError(CannotCreateFileText(AFileName, err));
        throw EFOpenError(CannotOpenFileText(AFileName, err));
    }
    // Share flags as advisory locks: writers and exclusive opens take an
    // exclusive lock, deny-write readers a shared one; deny-none takes none.
    int lock = 0;
    if (share == fmShareExclusive || share == fmShareDenyRead)
        lock = LOCK_EX;
    else if (share == fmShareDenyWrite)
        lock = (create || access != fmOpenRead) ? LOCK_EX : LOCK_SH;
    else if (share == fmShareCompat && (create || access != fmOpenRead))
        lock = LOCK_EX;
    if (lock && ::flock(FHandle, lock | LOCK_NB) != 0) {
        const int err = errno;
        ::close(FHandle);
        FHandle = -1;
        if (create)
            throw EFCreateError(CannotCreateFileText(AFileName, err));
        throw EFOpenError(CannotOpenFileText(AFileName, err));
    }
    if (create && ::ftruncate(FHandle, 0) != 0) {
        const int err = errno;
        ::close(FHandle);
        FHandle = -1;
        throw EFCreateError(CannotCreateFileText(AFileName, err));
    }
}

TFileStream::TFileStream(int ABorrowedHandle, const std::string& AFileName)
    : FFileName(AFileName), FHandle(ABorrowedHandle), FOwnsHandle(false) {}

TFileStream::~TFileStream() {
    if (FHandle >= 0 && FOwnsHandle)
        ::close(FHandle);
}

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
    if (Count <= 0)
        return 0;
    auto* p = static_cast<uint8_t*>(Buffer);
    int64_t done = 0;
    while (done < Count) {
        const ssize_t n =
            ::read(FHandle, p + done, static_cast<size_t>(std::min<int64_t>(Count - done, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EReadError(CannotReadFileText(FFileName, errno));
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
    if (Count <= 0)
        return 0;
    auto* p = static_cast<const uint8_t*>(Buffer);
    int64_t done = 0;
    while (done < Count) {
        const ssize_t n =
            ::write(FHandle, p + done, static_cast<size_t>(std::min<int64_t>(Count - done, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break; // a short count: WriteBuffer reports the write error
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    const int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
    const off_t r = ::lseek(FHandle, static_cast<off_t>(Offset), whence);
    if (r < 0)
        throw EInOutError("Cannot seek in file \"" + FFileName + "\": " + std::strerror(errno), errno);
    return static_cast<int64_t>(r);
}

int64_t TFileStream::Size() {
    struct stat st {};
    if (::fstat(FHandle, &st) != 0)
        throw EInOutError("Cannot query file \"" + FFileName + "\": " + std::strerror(errno), errno);
    return static_cast<int64_t>(st.st_size);
}

void TFileStream::SetSize(int64_t NewSize) {
    if (NewSize < 0 || ::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0)
        throw EWriteError("Cannot change the size of file \"" + FFileName + "\"");
    if (Position() > NewSize)
        Seek(NewSize, soBeginning);
}

// ---------------------------------------------------------------------------
// Scalars

void ReadValue(TStream& S, uint8_t& Value) {
    ReadRaw(S, Value);
}
void ReadValue(TStream& S, int8_t& Value) {
    ReadRaw(S, Value);
}
void ReadValue(TStream& S, uint16_t& Value) {
    ReadRaw(S, Value);
}
void ReadValue(TStream& S, int16_t& Value) {
    ReadRaw(S, Value);
}
void ReadValue(TStream& S, uint32_t& Value) {
    ReadRaw(S, Value);
}
void ReadValue(TStream& S, int32_t& Value) {
    ReadRaw(S, Value);
}
void ReadValue(TStream& S, int64_t& Value) {
    ReadRaw(S, Value);
}
void ReadValue(TStream& S, uint64_t& Value) {
    ReadRaw(S, Value);
}
void ReadValue(TStream& S, float& Value) {
    ReadRaw(S, Value);
}
void ReadValue(TStream& S, double& Value) {
    ReadRaw(S, Value);
}

void ReadValue(TStream& S, bool& Value) {
    uint8_t b = 0;
    ReadRaw(S, b);
    Value = b != 0;
}
void ReadValue(TStream& S, ByteBool& Value) {
    uint8_t b = 0;
    ReadRaw(S, b);
    Value.Value = b ? 0xFFu : 0u;
}
void ReadValue(TStream& S, WordBool& Value) {
    uint8_t b = 0;
    ReadRaw(S, b);
    Value.Value = b ? 0xFFFFu : 0u;
}
void ReadValue(TStream& S, LongBool& Value) {
    uint8_t b = 0;
    ReadRaw(S, b);
    Value.Value = b ? 0xFFFFFFFFu : 0u;
}
void ReadValue(TStream& S, AnsiString& Value) {
    Value = AnsiString(ReadAnsiBytes(S));
}
void ReadValue(TStream& S, std::string& Value) {
    Value = FromAnsi(ReadAnsiBytes(S));
}
void ReadValue(TStream& S, TStringDynArray& Value) {
    ReadDyn(S, Value);
}

void WriteValue(TStream& S, uint8_t Value) {
    WriteRaw(S, Value);
}
void WriteValue(TStream& S, int8_t Value) {
    WriteRaw(S, Value);
}
void WriteValue(TStream& S, uint16_t Value) {
    WriteRaw(S, Value);
}
void WriteValue(TStream& S, int16_t Value) {
    WriteRaw(S, Value);
}
void WriteValue(TStream& S, uint32_t Value) {
    WriteRaw(S, Value);
}
void WriteValue(TStream& S, int32_t Value) {
    WriteRaw(S, Value);
}
void WriteValue(TStream& S, int64_t Value) {
    WriteRaw(S, Value);
}
void WriteValue(TStream& S, uint64_t Value) {
    WriteRaw(S, Value);
}
void WriteValue(TStream& S, float Value) {
    WriteRaw(S, Value);
}
void WriteValue(TStream& S, double Value) {
    WriteRaw(S, Value);
}
void WriteValue(TStream& S, const std::string& Value) {
    WriteString(S, Value);
}
void WriteValue(TStream& S, const TStringDynArray& Value) {
    WriteDyn(S, Value);
}

bool ReadBoolean(TStream& S) {
    bool b = false;
    ReadValue(S, b);
    return b;
}
void ReadBoolean(TStream& S, bool& Value) {
    ReadValue(S, Value);
}
void WriteBoolean(TStream& S, bool Value) {
    WriteRaw(S, static_cast<uint8_t>(Value ? 1 : 0));
}

// ---------------------------------------------------------------------------
// Strings

std::string ReadString(TStream& S) {
    return FromAnsi(ReadAnsiBytes(S));
}
void ReadString(TStream& S, std::string& Value) {
    Value = ReadString(S);
}
void ReadString(TStream& S, AnsiString& Value) {
    Value = AnsiString(ReadAnsiBytes(S));
}
AnsiString ReadAnsiString(TStream& S) {
    return AnsiString(ReadAnsiBytes(S));
}
void WriteString(TStream& S, std::string_view str) {
    WriteAnsiBytes(S, ToAnsi(str).view());
}
void WriteString(TStream& S, const std::string& str) {
    WriteString(S, std::string_view(str));
}
void WriteString(TStream& S, const char* str) {
    WriteString(S, std::string_view(str ? str : ""));
}
void WriteString(TStream& S, const AnsiString& str) {
    WriteAnsiBytes(S, str.view());
}

std::string ReadString16(TStream& S) {
    return FromAnsi(ReadShortAnsiBytes(S));
}
void ReadString16(TStream& S, std::string& Value) {
    Value = ReadString16(S);
}
void ReadString16(TStream& S, AnsiString& Value) {
    Value = AnsiString(ReadShortAnsiBytes(S));
}
void WriteString16(TStream& S, std::string_view str) {
    WriteShortAnsiBytes(S, ToAnsi(str).view());
}
void WriteString16(TStream& S, const std::string& str) {
    WriteString16(S, std::string_view(str));
}
void WriteString16(TStream& S, const char* str) {
    WriteString16(S, std::string_view(str ? str : ""));
}
void WriteString16(TStream& S, const AnsiString& str) {
    WriteShortAnsiBytes(S, str.view());
}

std::string ReadUString(TStream& S) {
    return Utf16ToUtf8(ReadUtf16(S));
}
void ReadUString(TStream& S, std::string& Value) {
    Value = ReadUString(S);
}
void ReadUString(TStream& S, std::u16string& Value) {
    Value = ReadUtf16(S);
}
void WriteUString(TStream& S, std::string_view str) {
    WriteUtf16(S, Utf8ToUtf16(str));
}
void WriteUString(TStream& S, const std::string& str) {
    WriteUString(S, std::string_view(str));
}
void WriteUString(TStream& S, const char* str) {
    WriteUString(S, std::string_view(str ? str : ""));
}
void WriteUString(TStream& S, std::u16string_view str) {
    WriteUtf16(S, str);
}
void WriteUString(TStream& S, const std::u16string& str) {
    WriteUtf16(S, str);
}
void WriteUString(TStream& S, const char16_t* str) {
    WriteUtf16(S, str ? std::u16string_view(str) : u"");
}

bool TryReadUString(TStream& S, std::string& Value, const std::string& ADefValue) {
    if (IsStreamEnd(S)) {
        Value = ADefValue;
        return false;
    }
    Value = ReadUString(S);
    return true;
}

bool TryReadUString(TStream& S, std::string& Value) {
    if (IsStreamEnd(S))
        return false;
    Value = ReadUString(S);
    return true;
}

void ReadStrings(TStream& S, std::vector<std::string>& AStrings) {
    AStrings.clear();
    int32_t count = 0;
    ReadRaw(S, count);
    if (count <= 0)
        return;
    // Every item has at least its 4-byte length.
    CheckAvailable(S, static_cast<uint64_t>(count), 4, "string list");
    std::vector<char> scratch;
    for (int32_t i = 0; i < count; ++i) {
        int32_t len = 0;
        ReadRaw(S, len);
        if (len <= 0) {
            AStrings.emplace_back();
            continue;
        }
        CheckAvailable(S, static_cast<uint64_t>(len), 1, "string");
        scratch.assign(static_cast<size_t>(len), '\0');
        S.ReadBuffer(scratch.data(), len);
        const auto zero = std::find(scratch.begin(), scratch.end(), '\0');
        AStrings.push_back(
            FromAnsi(std::string_view(scratch.data(), static_cast<size_t>(zero - scratch.begin()))));
    }
}

void WriteStrings(TStream& S, const std::vector<std::string>& AStrings) {
    WriteDynCount(S, AStrings.size());
    for (const auto& item : AStrings) {
        const AnsiString a = ToAnsi(item);
        if (a.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            throw EWriteError(std::string(kWriteError) + ": string too long");
        WriteRaw(S, static_cast<int32_t>(a.size()));
        if (!a.empty())
            S.WriteBuffer(a.data(), static_cast<int64_t>(a.size()));
    }
}

// ---------------------------------------------------------------------------
// Padding

void ReadReserved(TStream& S, int64_t ByteCount) {
    if (ByteCount > 0)
        S.Seek(ByteCount, soCurrent);
}

void WriteReserved(TStream& S, int64_t ByteCount) {
    static const uint8_t zeros[256] = {};
    while (ByteCount > 0) {
        const int64_t n = std::min<int64_t>(ByteCount, sizeof zeros);
        S.WriteBuffer(zeros, n);
        ByteCount -= n;
    }
}

void ReadSkip(TStream& S, int64_t ASize) {
    ReadReserved(S, ASize);
}
void WriteSkip(TStream& S, int64_t ASize) {
    WriteReserved(S, ASize);
}

// ---------------------------------------------------------------------------
// Dynamic arrays

void ReadDyn(TStream& S, TIntegerDynArray& DynAry) {
    ReadDynNum(S, DynAry);
}
void ReadDyn(TStream& S, TCardinalDynArray& DynAry) {
    ReadDynNum(S, DynAry);
}
void ReadDyn(TStream& S, TWordDynArray& DynAry) {
    ReadDynNum(S, DynAry);
}
void ReadDyn(TStream& S, TSmallIntDynArray& DynAry) {
    ReadDynNum(S, DynAry);
}
void ReadDyn(TStream& S, TByteDynArray& DynAry) {
    ReadDynNum(S, DynAry);
}
void ReadDyn(TStream& S, TShortIntDynArray& DynAry) {
    ReadDynNum(S, DynAry);
}
void ReadDyn(TStream& S, TInt64DynArray& DynAry) {
    ReadDynNum(S, DynAry);
}
void ReadDyn(TStream& S, TDoubleDynArray& DynAry) {
    ReadDynNum(S, DynAry);
}
void ReadDyn(TStream& S, TSingleDynArray& DynAry) {
    ReadDynNum(S, DynAry);
}

void ReadDyn(TStream& S, TBooleanDynArray& DynAry) {
    TByteDynArray raw;
    ReadDynNum(S, raw);
    DynAry.assign(raw.size(), false);
    for (size_t i = 0; i < raw.size(); ++i)
        DynAry[i] = raw[i] != 0;
}

void ReadDyn(TStream& S, TStringDynArray& DynAry) {
    const size_t n = ReadDynCount(S, 4);
    DynAry.assign(n, std::string());
    for (auto& s : DynAry)
        s = FromAnsi(ReadAnsiBytes(S));
}

void ReadDyn(TStream& S, TAnsiStringDynArray& DynAry) {
    const size_t n = ReadDynCount(S, 4);
    DynAry.assign(n, AnsiString());
    for (auto& s : DynAry)
        s = AnsiString(ReadAnsiBytes(S));
}

void ReadDyn(TStream& S, TWideStringDynArray& DynAry) {
    const size_t n = ReadDynCount(S, 4);
    DynAry.assign(n, std::u16string());
    for (auto& s : DynAry)
        s = Utf8ToUtf16(FromAnsi(ReadAnsiBytes(S)));
}

void WriteDyn(TStream& S, const TIntegerDynArray& DynAry) {
    WriteDynNum(S, DynAry);
}
void WriteDyn(TStream& S, const TCardinalDynArray& DynAry) {
    WriteDynNum(S, DynAry);
}
void WriteDyn(TStream& S, const TWordDynArray& DynAry) {
    WriteDynNum(S, DynAry);
}
void WriteDyn(TStream& S, const TSmallIntDynArray& DynAry) {
    WriteDynNum(S, DynAry);
}
void WriteDyn(TStream& S, const TByteDynArray& DynAry) {
    WriteDynNum(S, DynAry);
}
void WriteDyn(TStream& S, const TShortIntDynArray& DynAry) {
    WriteDynNum(S, DynAry);
}
void WriteDyn(TStream& S, const TInt64DynArray& DynAry) {
    WriteDynNum(S, DynAry);
}
void WriteDyn(TStream& S, const TDoubleDynArray& DynAry) {
    WriteDynNum(S, DynAry);
}
void WriteDyn(TStream& S, const TSingleDynArray& DynAry) {
    WriteDynNum(S, DynAry);
}

void WriteDyn(TStream& S, const TBooleanDynArray& DynAry) {
    TByteDynArray raw(DynAry.size());
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = DynAry[i] ? 1 : 0;
    WriteDynNum(S, raw);
}

void WriteDyn(TStream& S, const TStringDynArray& DynAry) {
    WriteDynCount(S, DynAry.size());
    for (const auto& s : DynAry)
        WriteString(S, s);
}

void WriteDyn(TStream& S, const TAnsiStringDynArray& DynAry) {
    WriteDynCount(S, DynAry.size());
    for (const auto& s : DynAry)
        WriteString(S, s);
}

void WriteDyn(TStream& S, const TWideStringDynArray& DynAry) {
    WriteDynCount(S, DynAry.size());
    for (const auto& s : DynAry)
        WriteString(S, Utf16ToUtf8(s));
}

// ---------------------------------------------------------------------------
// Windows

void TCustomStreamWrapper::OpenWindow(int64_t basePosition, int64_t baseSize, int64_t size) {
    FBasePosition = basePosition;
    FBaseSize = baseSize;
    FPosition = 0;
    const int64_t avail = std::max<int64_t>(baseSize - basePosition, 0);
    FSize = std::clamp<int64_t>(size, 0, avail);
}

int64_t TCustomStreamWrapper::Read(void* Buffer, int64_t Count) {
    if (FPosition < 0 || FPosition >= FSize)
        return 0;
    const int64_t n = std::min(Count, FSize - FPosition);
    if (n <= 0)
        return 0;
    const int64_t got = BaseRead(Buffer, n);
    if (got > 0)
        FPosition += got;
    return got > 0 ? got : 0;
}

int64_t TCustomStreamWrapper::Write(const void* Buffer, int64_t Count) {
    if (Count <= 0)
        return 0;
    const int64_t n = BaseWrite(Buffer, Count);
    if (n <= 0)
        return 0;
    FSize = std::max(FSize, FPosition + n);
    FBaseSize = std::max(FBaseSize, FBasePosition + FSize);
    FPosition += n;
    return n;
}

int64_t TCustomStreamWrapper::Seek(int64_t Offset, TSeekOrigin Origin) {
    // Asking for the position leaves the base alone.
    if (Origin == soCurrent && Offset == 0)
        return FPosition;
    FPosition = SeekTarget(Offset, Origin, FPosition, FSize);
    SetBasePosition(SatAdd(FBasePosition, FPosition));
    return FPosition;
}

void TCustomStreamWrapper::SetSize(int64_t) {
    throw ENotSupportedError("A block window cannot change its size");
}

void TStreamWrapper::BeginRead(TStream& ABaseStream, int64_t ASize, bool) {
    FBaseStream = &ABaseStream;
    const int64_t pos = ABaseStream.Position();
    OpenWindow(pos, ABaseStream.Size(), ASize);
}

void TStreamWrapper::BeginWrite(TStream& ABaseStream) {
    BeginRead(ABaseStream, 0);
}

void TStreamWrapper::EndRead() {
    if (FBaseStream)
        FBaseStream->SetPosition(FBasePosition + FSize);
}

void TStreamWrapper::SetBasePosition(int64_t Pos) {
    FBaseStream->SetPosition(Pos);
}
int64_t TStreamWrapper::BaseRead(void* Buffer, int64_t Count) {
    return FBaseStream->Read(Buffer, Count);
}
int64_t TStreamWrapper::BaseWrite(const void* Buffer, int64_t Count) {
    return FBaseStream->Write(Buffer, Count);
}

void TStreamWrapper_Memory::BeginRead(void* AMemory, int64_t AMemorySize, int64_t ASize, bool) {
    FMemory = static_cast<uint8_t*>(AMemory);
    FMemorySize = std::max<int64_t>(AMemorySize, 0);
    FMemoryPosition = 0;
    OpenWindow(0, FMemorySize, ASize);
}

void TStreamWrapper_Memory::BeginWrite(void* AMemory, int64_t AMemorySize) {
    BeginRead(AMemory, AMemorySize, 0);
}

void TStreamWrapper_Memory::EndRead() {
    FMemoryPosition = FBasePosition + FSize;
}

void TStreamWrapper_Memory::SetBasePosition(int64_t Pos) {
    FMemoryPosition = Pos;
}

int64_t TStreamWrapper_Memory::BaseRead(void* Buffer, int64_t Count) {
    if (Count <= 0 || FMemoryPosition < 0 || FMemoryPosition >= FMemorySize)
        return 0;
    const int64_t n = std::min(Count, FMemorySize - FMemoryPosition);
    std::memcpy(Buffer, FMemory + FMemoryPosition, static_cast<size_t>(n));
    FMemoryPosition += n;
    return n;
}

int64_t TStreamWrapper_Memory::BaseWrite(const void* Buffer, int64_t Count) {
    if (Count <= 0 || FMemoryPosition < 0 || FMemoryPosition >= FMemorySize)
        return 0;
    const int64_t n = std::min(Count, FMemorySize - FMemoryPosition);
    std::memcpy(FMemory + FMemoryPosition, Buffer, static_cast<size_t>(n));
    FMemoryPosition += n;
    return n;
}

// ---------------------------------------------------------------------------
// Blocks

namespace {

template <class Body> void WriteBlockImpl(TStream& S, Body&& body, const TByteDynArray* lost) {
    const int64_t p0 = S.Position();
    WriteRaw(S, uint32_t{0});
    int64_t length = 0;
    {
        TStreamWrapper w;
        w.BeginWrite(S);
        body(static_cast<TStream&>(w));
        if (lost && !lost->empty())
            w.WriteBuffer(lost->data(), static_cast<int64_t>(lost->size()));
        length = w.Size();
        w.EndWrite();
    }
    if (length > static_cast<int64_t>(std::numeric_limits<uint32_t>::max()))
        throw EWriteError(std::string(kWriteError) + ": block longer than 4 GiB");
    const int64_t p1 = S.Position();
    S.SetPosition(p0);
    WriteRaw(S, static_cast<uint32_t>(length));
    S.SetPosition(p1);
}

// The body over the window w, then what it left unread into lost.
template <class Body> void ReadBlockBody(TStream& w, Body&& body, TByteDynArray* lost) {
    body(w);
    if (lost) {
        // The window never passes the base's end, so this is bounded by
        // the bytes that really exist.
        const int64_t rest = std::max<int64_t>(w.Size() - w.Position(), 0);
        TByteDynArray bytes(static_cast<size_t>(rest));
        if (rest)
            w.ReadBuffer(bytes.data(), rest);
        lost->swap(bytes);
    }
}

template <class Body> void ReadBlockImpl(TStream& S, Body&& body, TByteDynArray* lost) {
    uint32_t length = 0;
    ReadRaw(S, length);
    if (auto* v = dynamic_cast<TByteViewStream*>(&S)) {
        // Bytes in memory: the window is a view of the block's bytes, the
        // same range a stream window would give.
        const int64_t pos = v->Position();
        const int64_t size = std::clamp<int64_t>(length, 0, std::max<int64_t>(v->Size() - pos, 0));
        TByteViewStream w(size > 0 ? v->Here() : nullptr, size);
        try {
            ReadBlockBody(w, body, lost);
        } catch (...) {
            v->SetPosition(pos + size);
            throw;
        }
        v->SetPosition(pos + size);
        return;
    }
    TStreamWrapper w;
    w.BeginRead(S, length);
    try {
        ReadBlockBody(w, body, lost);
    } catch (...) {
        w.EndRead();
        throw;
    }
    w.EndRead();
}

} // namespace

void WriteBlock(TStream& S, const TBlockStreamProc& BlkSaveProc) {
    WriteBlockImpl(
        S,
        [&](TStream& w) {
            if (BlkSaveProc)
                BlkSaveProc(w);
        },
        nullptr);
}
void WriteBlock(TStream& S, const TBlockStreamProc& BlkSaveProc, const TByteDynArray& LostData) {
    WriteBlockImpl(
        S,
        [&](TStream& w) {
            if (BlkSaveProc)
                BlkSaveProc(w);
        },
        &LostData);
}
void WriteBlock(TStream& S, void* AContext, TBlockStreamPlainProc BlkSaveProc) {
    WriteBlockImpl(
        S,
        [&](TStream& w) {
            if (BlkSaveProc)
                BlkSaveProc(AContext, w);
        },
        nullptr);
}
void WriteBlock(TStream& S, void* AContext, TBlockStreamPlainProc BlkSaveProc,
                const TByteDynArray& LostData) {
    WriteBlockImpl(
        S,
        [&](TStream& w) {
            if (BlkSaveProc)
                BlkSaveProc(AContext, w);
        },
        &LostData);
}

void ReadBlock(TStream& S, const TBlockStreamProc& BlkLoadProc) {
    ReadBlockImpl(
        S,
        [&](TStream& w) {
            if (BlkLoadProc)
                BlkLoadProc(w);
        },
        nullptr);
}
void ReadBlock(TStream& S, const TBlockStreamProc& BlkLoadProc, TByteDynArray& LostData) {
    ReadBlockImpl(
        S,
        [&](TStream& w) {
            if (BlkLoadProc)
                BlkLoadProc(w);
        },
        &LostData);
}
void ReadBlock(TStream& S, void* AContext, TBlockStreamPlainProc BlkLoadProc) {
    ReadBlockImpl(
        S,
        [&](TStream& w) {
            if (BlkLoadProc)
                BlkLoadProc(AContext, w);
        },
        nullptr);
}
void ReadBlock(TStream& S, void* AContext, TBlockStreamPlainProc BlkLoadProc, TByteDynArray& LostData) {
    ReadBlockImpl(
        S,
        [&](TStream& w) {
            if (BlkLoadProc)
                BlkLoadProc(AContext, w);
        },
        &LostData);
}

void ReadBlockSkip(TStream& S) {
    uint32_t length = 0;
    ReadRaw(S, length);
    const int64_t pos = S.Position();
    const int64_t end = std::max(S.Size(), pos);
    S.SetPosition(std::min<int64_t>(SatAdd(pos, length), end));
}

} // namespace kel
