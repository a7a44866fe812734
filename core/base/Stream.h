#pragma once
// Binary streams and the typed operations every file format of the system
// is written and read with: fixed-width little-endian scalars, strings in
// the system code page or UTF-16, dynamic arrays, string lists, padding and
// length-prefixed blocks whose readers are confined to the block.
//
// Every count read from a stream is checked against the bytes left before
// anything is allocated; a short or corrupt stream raises EReadError.
#include "platform/sys/AnsiString.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

enum class TSeekOrigin : int { soBeginning = 0, soCurrent = 1, soEnd = 2 };
inline constexpr TSeekOrigin soBeginning = TSeekOrigin::soBeginning;
inline constexpr TSeekOrigin soCurrent = TSeekOrigin::soCurrent;
inline constexpr TSeekOrigin soEnd = TSeekOrigin::soEnd;

// The stream base. Read and Write transfer up to Count bytes and return the
// count transferred; a count of 0 or less transfers nothing.
class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    virtual int64_t Read(void* Buffer, int64_t Count) = 0;
    virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
    virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
    virtual int64_t Size();
    virtual void SetSize(int64_t NewSize);

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t Pos) { Seek(Pos, soBeginning); }

    // Reads until Count bytes are complete; EReadError as soon as a call
    // delivers nothing.
    void ReadBuffer(void* Buffer, int64_t Count);
    // EWriteError when fewer than Count bytes were written.
    void WriteBuffer(const void* Buffer, int64_t Count);
    // Copies Count bytes from Source at its position (Count <= 0: the rest
    // of Source from its beginning); returns the count copied.
    int64_t CopyFrom(TStream& Source, int64_t Count);
};

// Bytes between the position and the end (0 when the position is beyond it).
int64_t BytesLeft(TStream& S);
// True when the position is at or beyond the size.
bool IsStreamEnd(TStream& S);

// A stream over a growable block of memory that it owns.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : FData(std::move(bytes)) {}
    TMemoryStream(const void* data, size_t size);

    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override { return static_cast<int64_t>(FData.size()); }
    void SetSize(int64_t NewSize) override;

    void Clear();
    // Room for ACount bytes in all without moving them again (the size and
    // the bytes stay).
    void Reserve(int64_t ACount) { FData.reserve(static_cast<size_t>(std::max<int64_t>(ACount, 0))); }
    uint8_t* Memory() { return FData.data(); }
    const std::vector<uint8_t>& Bytes() const { return FData; }
    // Replaces the content by the whole of the file; EFOpenError/EReadError.
    void LoadFromFile(const std::string& FileName);
    void LoadFromStream(TStream& S);
    // Writes the content to a new file (temporary file renamed over the target).
    void SaveToFile(const std::string& FileName) const;
    void SaveToStream(TStream& S) const;

private:
    std::vector<uint8_t> FData;
    int64_t FPosition = 0;
};

// File open modes and share flags (the share flags are advisory locks here:
// exclusive and deny-write opens fail while another open holds the file).
inline constexpr uint16_t fmCreate = 0xFF00;
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareCompat = 0x0000;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyRead = 0x0030;
inline constexpr uint16_t fmShareDenyNone = 0x0040;

// A plain file stream over a POSIX file descriptor. Opening fails with
// EFOpenError, creating with EFCreateError; both messages name the file.
// Rights are the permission bits of a created file (0 gives 0666 & umask).
class TFileStream : public TStream {
public:
    TFileStream(const std::string& AFileName, uint16_t Mode, uint32_t Rights = 0);
    // A stream over a descriptor that the caller opened and closes itself.
    TFileStream(int ABorrowedHandle, const std::string& AFileName);
    ~TFileStream() override;

    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override;
    void SetSize(int64_t NewSize) override;

    const std::string& FileName() const { return FFileName; }
    int Handle() const { return FHandle; }

private:
    std::string FFileName;
    int FHandle = -1;
    bool FOwnsHandle = true;
};

// ---------------------------------------------------------------------------
// Value types of the typed operations.

// Booleans of a given width: 0 is false, anything else true with all bits set.
struct ByteBool {
    uint8_t Value = 0;
    explicit operator bool() const { return Value != 0; }
};
struct WordBool {
    uint16_t Value = 0;
    explicit operator bool() const { return Value != 0; }
};
struct LongBool {
    uint32_t Value = 0;
    explicit operator bool() const { return Value != 0; }
};

using TIntegerDynArray = std::vector<int32_t>;
using TCardinalDynArray = std::vector<uint32_t>;
using TLongWordDynArray = std::vector<uint32_t>;
using TWordDynArray = std::vector<uint16_t>;
using TSmallIntDynArray = std::vector<int16_t>;
using TByteDynArray = std::vector<uint8_t>;
using TShortIntDynArray = std::vector<int8_t>;
using TBooleanDynArray = std::vector<bool>;
using TInt64DynArray = std::vector<int64_t>;
using TDoubleDynArray = std::vector<double>;
using TSingleDynArray = std::vector<float>;
using TStringDynArray = std::vector<std::string>;        // UTF-8, ANSI on the stream
using TAnsiStringDynArray = std::vector<AnsiString>;     // bytes as they are
using TWideStringDynArray = std::vector<std::u16string>; // UTF-16, ANSI on the stream

// ---------------------------------------------------------------------------
// Scalars: little-endian, no padding. Extended is stored as Double.

void ReadValue(TStream& S, uint8_t& Value);
void ReadValue(TStream& S, int8_t& Value);
void ReadValue(TStream& S, uint16_t& Value);
void ReadValue(TStream& S, int16_t& Value);
void ReadValue(TStream& S, uint32_t& Value);
void ReadValue(TStream& S, int32_t& Value);
void ReadValue(TStream& S, int64_t& Value);
void ReadValue(TStream& S, uint64_t& Value);
void ReadValue(TStream& S, float& Value);
void ReadValue(TStream& S, double& Value);
// One byte; a C++ bool holds only false/true, so any non-zero byte is true.
// (Read a uint8_t where the raw byte matters.)
void ReadValue(TStream& S, bool& Value);
void ReadValue(TStream& S, ByteBool& Value);
void ReadValue(TStream& S, WordBool& Value);
void ReadValue(TStream& S, LongBool& Value);
// ANSI string: bytes unchanged.
void ReadValue(TStream& S, AnsiString& Value);
// ANSI string converted to UTF-8.
void ReadValue(TStream& S, std::string& Value);
void ReadValue(TStream& S, TStringDynArray& Value);

void WriteValue(TStream& S, uint8_t Value);
void WriteValue(TStream& S, int8_t Value);
void WriteValue(TStream& S, uint16_t Value);
void WriteValue(TStream& S, int16_t Value);
void WriteValue(TStream& S, uint32_t Value);
void WriteValue(TStream& S, int32_t Value);
void WriteValue(TStream& S, int64_t Value);
void WriteValue(TStream& S, uint64_t Value);
void WriteValue(TStream& S, float Value);
void WriteValue(TStream& S, double Value);
// UTF-8 text written as an ANSI string.
void WriteValue(TStream& S, const std::string& Value);
void WriteValue(TStream& S, const TStringDynArray& Value);
// No Boolean overload: Booleans go through WriteBoolean.
void WriteValue(TStream& S, bool Value) = delete;

bool ReadBoolean(TStream& S);
void ReadBoolean(TStream& S, bool& Value);
void WriteBoolean(TStream& S, bool Value);

// ---------------------------------------------------------------------------
// Strings. ANSI string: UInt32 byte count + code-page bytes. Short ANSI
// string: UInt16 byte count + bytes. UTF-16 string: UInt32 code-unit count +
// 2 bytes per unit. A character the code page cannot hold is written as "?".

std::string ReadString(TStream& S);
void ReadString(TStream& S, std::string& Value);
void ReadString(TStream& S, AnsiString& Value);
AnsiString ReadAnsiString(TStream& S);
void WriteString(TStream& S, std::string_view str);
void WriteString(TStream& S, const std::string& str);
void WriteString(TStream& S, const char* str);
void WriteString(TStream& S, const AnsiString& str);

std::string ReadString16(TStream& S);
void ReadString16(TStream& S, std::string& Value);
void ReadString16(TStream& S, AnsiString& Value);
// EWriteError when the ANSI form has 65536 bytes or more (the count field
// could not hold it); nothing is written then.
void WriteString16(TStream& S, std::string_view str);
void WriteString16(TStream& S, const std::string& str);
void WriteString16(TStream& S, const char* str);
void WriteString16(TStream& S, const AnsiString& str);

std::string ReadUString(TStream& S);
void ReadUString(TStream& S, std::string& Value);
void ReadUString(TStream& S, std::u16string& Value);
void WriteUString(TStream& S, std::string_view str);
void WriteUString(TStream& S, const std::string& str);
void WriteUString(TStream& S, const char* str);
void WriteUString(TStream& S, std::u16string_view str);
void WriteUString(TStream& S, const std::u16string& str);
void WriteUString(TStream& S, const char16_t* str);
// At the stream end: Value = ADefValue and false; otherwise reads a UTF-16
// string and returns true.
bool TryReadUString(TStream& S, std::string& Value, const std::string& ADefValue);
// As above, leaving Value unchanged at the stream end.
bool TryReadUString(TStream& S, std::string& Value);

// String list: Int32 item count, then each item as Int32 byte length and its
// ANSI bytes. Reading clears the list first; each item ends at its first
// zero byte; a negative count reads no item, a negative length an empty item.
void ReadStrings(TStream& S, std::vector<std::string>& AStrings);
void WriteStrings(TStream& S, const std::vector<std::string>& AStrings);

// ---------------------------------------------------------------------------
// Padding: reading moves forward without reading; writing writes zeros.
// Counts of 0 or less do nothing.
void ReadReserved(TStream& S, int64_t ByteCount);
void WriteReserved(TStream& S, int64_t ByteCount);
void ReadSkip(TStream& S, int64_t ASize);
void WriteSkip(TStream& S, int64_t ASize);

// ---------------------------------------------------------------------------
// Dynamic arrays: Int32 element count, then the elements.
void ReadDyn(TStream& S, TIntegerDynArray& DynAry);
void ReadDyn(TStream& S, TCardinalDynArray& DynAry);
void ReadDyn(TStream& S, TWordDynArray& DynAry);
void ReadDyn(TStream& S, TSmallIntDynArray& DynAry);
void ReadDyn(TStream& S, TByteDynArray& DynAry);
void ReadDyn(TStream& S, TShortIntDynArray& DynAry);
void ReadDyn(TStream& S, TBooleanDynArray& DynAry);
void ReadDyn(TStream& S, TInt64DynArray& DynAry);
void ReadDyn(TStream& S, TDoubleDynArray& DynAry);
void ReadDyn(TStream& S, TSingleDynArray& DynAry);
void ReadDyn(TStream& S, TStringDynArray& DynAry);
void ReadDyn(TStream& S, TAnsiStringDynArray& DynAry);
void ReadDyn(TStream& S, TWideStringDynArray& DynAry);

void WriteDyn(TStream& S, const TIntegerDynArray& DynAry);
void WriteDyn(TStream& S, const TCardinalDynArray& DynAry);
void WriteDyn(TStream& S, const TWordDynArray& DynAry);
void WriteDyn(TStream& S, const TSmallIntDynArray& DynAry);
void WriteDyn(TStream& S, const TByteDynArray& DynAry);
void WriteDyn(TStream& S, const TShortIntDynArray& DynAry);
void WriteDyn(TStream& S, const TBooleanDynArray& DynAry);
void WriteDyn(TStream& S, const TInt64DynArray& DynAry);
void WriteDyn(TStream& S, const TDoubleDynArray& DynAry);
// The double arrays of stored records: an Int32 count and the values.
inline void StreamReadDoubleArray(TStream& S, TDoubleDynArray& A) {
    ReadDyn(S, A);
}
inline void StreamWriteDoubleArray(TStream& S, const TDoubleDynArray& A) {
    WriteDyn(S, A);
}
void WriteDyn(TStream& S, const TSingleDynArray& DynAry);
void WriteDyn(TStream& S, const TStringDynArray& DynAry);
void WriteDyn(TStream& S, const TAnsiStringDynArray& DynAry);
void WriteDyn(TStream& S, const TWideStringDynArray& DynAry);

// ---------------------------------------------------------------------------
// Block windows: a stream confined to a range of a base stream or memory.

class TCustomStreamWrapper : public TStream {
public:
    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override { return FSize; }
    // The window's size is fixed by its block; resizing is refused.
    void SetSize(int64_t NewSize) override;

    virtual void EndRead() = 0;
    virtual void EndWrite() {}

    int64_t BasePosition() const { return FBasePosition; }

protected:
    virtual void SetBasePosition(int64_t Pos) = 0;
    virtual int64_t BaseRead(void* Buffer, int64_t Count) = 0;
    virtual int64_t BaseWrite(const void* Buffer, int64_t Count) = 0;
    void OpenWindow(int64_t basePosition, int64_t baseSize, int64_t size);

    int64_t FBasePosition = 0;
    int64_t FBaseSize = 0;
    int64_t FPosition = 0;
    int64_t FSize = 0;
};

// A window over another stream (not owned), starting at its current position.
class TStreamWrapper : public TCustomStreamWrapper {
public:
    // At most ASize bytes, cut to what the base still holds.
    void BeginRead(TStream& ABaseStream, int64_t ASize, bool ASkipSize = true);
    void BeginWrite(TStream& ABaseStream);
    // Moves the base to the window's end.
    void EndRead() override;

protected:
    void SetBasePosition(int64_t Pos) override;
    int64_t BaseRead(void* Buffer, int64_t Count) override;
    int64_t BaseWrite(const void* Buffer, int64_t Count) override;

private:
    TStream* FBaseStream = nullptr;
};

// A window over a block of memory (not owned) of AMemorySize bytes. Writes
// never pass AMemorySize (the block is not grown).
class TStreamWrapper_Memory : public TCustomStreamWrapper {
public:
    void BeginRead(void* AMemory, int64_t AMemorySize, int64_t ASize, bool ASkipSize = true);
    void BeginWrite(void* AMemory, int64_t AMemorySize);
    void EndRead() override;

protected:
    void SetBasePosition(int64_t Pos) override;
    int64_t BaseRead(void* Buffer, int64_t Count) override;
    int64_t BaseWrite(const void* Buffer, int64_t Count) override;

private:
    uint8_t* FMemory = nullptr;
    int64_t FMemorySize = 0;
    int64_t FMemoryPosition = 0;
};

// ---------------------------------------------------------------------------
// Blocks: UInt32 byte length L, then L bytes. The writer's length is patched
// after its content; the reader's callback sees a window of the block and
// whatever it leaves unread is skipped (or returned in LostData).

using TBlockStreamProc = std::function<void(TStream&)>;
using TBlockStreamConstProc = std::function<void(TStream&)>;
using TBlockStreamPlainProc = void (*)(void* AContext, TStream& S);

void WriteBlock(TStream& S, const TBlockStreamProc& BlkSaveProc);
void WriteBlock(TStream& S, const TBlockStreamProc& BlkSaveProc, const TByteDynArray& LostData);
void WriteBlock(TStream& S, void* AContext, TBlockStreamPlainProc BlkSaveProc);
void WriteBlock(TStream& S, void* AContext, TBlockStreamPlainProc BlkSaveProc, const TByteDynArray& LostData);

// A stored length running past the stream's end gives a window cut to the
// end and leaves the stream at its end; the framing itself raises nothing.
void ReadBlock(TStream& S, const TBlockStreamProc& BlkLoadProc);
void ReadBlock(TStream& S, const TBlockStreamProc& BlkLoadProc, TByteDynArray& LostData);
void ReadBlock(TStream& S, void* AContext, TBlockStreamPlainProc BlkLoadProc);
void ReadBlock(TStream& S, void* AContext, TBlockStreamPlainProc BlkLoadProc, TByteDynArray& LostData);
// Reads the length and moves past the block (at most to the stream's end).
void ReadBlockSkip(TStream& S);

// ---------------------------------------------------------------------------
// A stream class carrying the typed operations as methods; each forwards to
// the free function of the same name, so the byte layout is defined once.
class TTypedStream : public TStream {
public:
#define KEL_TYPED_FORWARD(name)                                                                              \
    template <class... A> decltype(auto) name(A&&... a) {                                                    \
        return ::kel::name(static_cast<TStream&>(*this), std::forward<A>(a)...);                             \
    }
    KEL_TYPED_FORWARD(ReadValue)
    KEL_TYPED_FORWARD(WriteValue)
    KEL_TYPED_FORWARD(ReadBoolean)
    KEL_TYPED_FORWARD(WriteBoolean)
    KEL_TYPED_FORWARD(ReadString)
    KEL_TYPED_FORWARD(WriteString)
    KEL_TYPED_FORWARD(ReadString16)
    KEL_TYPED_FORWARD(WriteString16)
    KEL_TYPED_FORWARD(ReadUString)
    KEL_TYPED_FORWARD(WriteUString)
    KEL_TYPED_FORWARD(TryReadUString)
    KEL_TYPED_FORWARD(ReadStrings)
    KEL_TYPED_FORWARD(WriteStrings)
    KEL_TYPED_FORWARD(ReadReserved)
    KEL_TYPED_FORWARD(WriteReserved)
    KEL_TYPED_FORWARD(ReadSkip)
    KEL_TYPED_FORWARD(WriteSkip)
    KEL_TYPED_FORWARD(ReadDyn)
    KEL_TYPED_FORWARD(WriteDyn)
    KEL_TYPED_FORWARD(ReadBlock)
    KEL_TYPED_FORWARD(ReadBlockSkip)
    KEL_TYPED_FORWARD(WriteBlock)
#undef KEL_TYPED_FORWARD
};

} // namespace kel
