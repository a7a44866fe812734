/*
 * Reads the records of a DXF file, each a group code with its value, from an ASCII or binary file
 * or a memory buffer, and keeps the lists an import gathers. TDxfStream maps or borrows the bytes,
 * settles the format once in Init, and hands out one TDxfInRec per ReadOneRecord; the value's text
 * is a view into the file or into FScratch, so it lasts only until the next read. TDxfInRecs
 * copies such records so that a block can be read again through the same calls, and TDxfInBlocks
 * orders blocks so that inserted ones come first where possible. The number readers of TDxfStmBase
 * don't stop on bad text: they return 0 and mark the current figure invalid. Points, text styles
 * and messages have small containers of their own at the end.
 */
#include "engine/dxfimport/DxfRecords.h"

#include "core/base/AnsiTextHelpers.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <queue>
#include <unordered_map>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kel {

namespace {

constexpr char kBinarySentinel[] = "AutoCAD Binary DXF\r\n\x1a";
// 18 letters and blanks, CR, LF, 1A and the closing zero byte, which the literal supplies itself:
// 18 + 2 + 1 + 1 = 22.
constexpr size_t kSentinelLen = 22;

// Only values of these codes are converted by DecodeText; the others pass through as they stand in
// the file.
bool IsTextCode(int32_t c) noexcept {
    return (c >= 0 && c <= 9) || c == 100 || c == 102 || (c >= 300 && c <= 309) || (c >= 410 && c <= 419) ||
           (c >= 999 && c <= 1009);
}

// Value kinds of binary files by group code.
enum TBinKind { bkString, bkDouble, bkInt16, bkInt32, bkInt64, bkByte, bkChunk };

// A binary record carries no length of its own, so the kind chosen here decides how many bytes
// ReadBinary consumes. A code put into the wrong range would shift the start of all records after
// it. Codes outside the listed ranges are read as zero-terminated strings.
TBinKind BinKind(int32_t c) noexcept {
    if ((c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) || (c >= 460 && c <= 469) ||
        (c >= 1010 && c <= 1059))
        return bkDouble;
    if ((c >= 60 && c <= 79) || (c >= 170 && c <= 179) || (c >= 270 && c <= 289) || (c >= 370 && c <= 389) ||
        (c >= 400 && c <= 409) || (c >= 1060 && c <= 1070))
        return bkInt16;
    if ((c >= 90 && c <= 99) || (c >= 420 && c <= 429) || (c >= 440 && c <= 459) || c == 1071)
        return bkInt32;
    if (c >= 160 && c <= 169)
        return bkInt64;
    if (c >= 290 && c <= 299)
        return bkByte;
    if ((c >= 310 && c <= 319) || c == 1004)
        return bkChunk;
    return bkString;
}

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// ASCII letters upper-cased, trail bytes of double-byte characters left alone.
std::string UpperAnsi(std::string_view s) {
    std::string r(s);
    for (size_t i = 0; i < r.size(); ++i) {
        // In the bytes 83 61 the second equals 'a' but belongs to a double-byte character;
        // upper-casing it would turn the character into another one.
        if (IsAnsiLeadByte(static_cast<unsigned char>(r[i])) && i + 1 < r.size()) {
            ++i;
            continue;
        }
        r[i] = AsciiUpper(r[i]);
    }
    return r;
}

int32_t CodeOf(double v) noexcept {
    // Four decimals as a whole number: 0.75 gives 7500.5 and is cut to 7500. Values beyond int32_t
    // go to its limits before the cast, which would be undefined for them.
    const double c = v * 10000 + 0.5;
    if (!(c > -2147483648.0 && c < 2147483647.0))
        return c > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(c);
}

// Orders by unsigned bytes with ASCII letters folded, a shorter text before a longer one that
// begins with it. TMesList keeps its lines sorted by this order, so inserting and searching must
// both use it.
int CompareNoCase(std::string_view a, std::string_view b) noexcept {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(AsciiUpper(a[i]));
        const unsigned char y = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

// ---------------------------------------------------------------------------
// Numbers and trimming

std::string_view DxfTrim(std::string_view s) {
    // Nothing is copied: the result is a part of the caller's bytes. Bytes up to 32 can be cut
    // from either end directly, as no double-byte character has a trail byte that low.
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    s = s.substr(b, e - b);
    // 81 40 is the full-width blank, but the same two bytes can also straddle characters: in 83 81
    // 40 the 81 is a trail byte and 40 is a plain '@'. The cheap test here only decides whether
    // the walk is needed.
    if (s.size() >= 2 &&
        ((s[0] == '\x81' && s[1] == '\x40') || (s[s.size() - 2] == '\x81' && s.back() == '\x40')) &&
        AnsiWideBlankIsBlank()) {
        // Walk characters so that a trail byte is never taken for a blank.
        size_t i = 0, first = std::string_view::npos, last = 0;
        while (i < s.size()) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            const size_t len = (IsAnsiLeadByte(c) && i + 1 < s.size()) ? 2 : 1;
            const bool blank = len == 1 ? c <= 32 : (c == 0x81 && s[i + 1] == '\x40');
            if (!blank) {
                if (first == std::string_view::npos)
                    first = i;
                // The end of the last character that isn't blank, so blanks inside the text stay
                // and only the outer ones go.
                last = i + len;
            }
            i += len;
        }
        if (first == std::string_view::npos)
            return {};
        s = s.substr(first, last - first);
    }
    return s;
}

namespace {

// The usual number of a DXF file, [-]digits[.digits] of at most 19 digits
// whose digits make a whole number up to 2^53 and with at most 22 after
// the point: that number over a power of ten, both exact, so that the one
// division rounds as from_chars does. False for any other text.
bool PlainDecimal(std::string_view s, double& v) noexcept {
    static constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = s.data();
    const char* const end = p + s.size();
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    // Bounds the digits gathered below. Twenty digits without a point could still wrap m, and the
    // length test after the loops turns those away.
    if (end - p > 20)
        return false;
    uint64_t m = 0;
    const char* const intStart = p;
    while (p < end && static_cast<unsigned char>(*p - '0') < 10)
        m = m * 10 + static_cast<unsigned>(*p++ - '0');
    if (p == intStart)
        return false;
    size_t fraction = 0;
    if (p < end) {
        if (*p != '.')
            return false;
        const char* const fracStart = ++p;
        while (p < end && static_cast<unsigned char>(*p - '0') < 10)
            m = m * 10 + static_cast<unsigned>(*p++ - '0');
        fraction = static_cast<size_t>(p - fracStart);
        // Text such as "12." or "1.5e3" isn't wrong, merely not plain; it is left to the general
        // parse.
        if (p != end || fraction == 0)
            return false;
    }
    // At most 20 characters after the sign, one of them a point when there
    // are 20: 19 digits, no overflow.
    if (p - intStart == 20 && fraction == 0)
        return false;
    if (m > (uint64_t(1) << 53) || fraction > 22)
        return false;
    // For "-12.50" m is 1250 and fraction 2, so r is 1250 / 100 = 12.5 and v becomes -12.5.
    const double r = static_cast<double>(m) / kPow10[fraction];
    v = negative ? -r : r;
    return true;
}

} // namespace

bool DxfParseDouble(std::string_view s, double& v) noexcept {
    // from_chars takes no leading plus sign, so it is removed first.
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    if (PlainDecimal(s, v))
        return true;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // The whole text must be used up, so "1.5mm" fails. from_chars also accepts "nan" and "inf",
    // which the last test refuses. v may have been written even when the result is false.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

// Whole numbers in base ten only: "3.0" fails here, and StrToInt then takes it through StrToFloat.
bool DxfParseInt(std::string_view s, int64_t& v) noexcept {
    std::string_view t = s;
    if (!t.empty() && t[0] == '+')
        t.remove_prefix(1);
    if (t.empty())
        return false;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// ---------------------------------------------------------------------------
// TDxfStmBase

TDxfStmBase::TDxfStmBase() {
    ClearInvalidShapeFlg();
}
TDxfStmBase::~TDxfStmBase() = default;

// The invalid mark stays set, and messages pile up, across all numbers read until this is called;
// one bad number would otherwise count against the figures after it.
void TDxfStmBase::ClearInvalidShapeFlg() {
    FValidShape = true;
    FErrList.clear();
}

namespace {

// Builds the message out of line, so that StrToFloat, which runs for each number, carries only a
// call for the rare failure.
[[gnu::cold, gnu::noinline]] void NoNumber(std::vector<std::string>& errors, std::string_view text) {
    errors.push_back("数字ではないデータ(\"" + FromAnsi(text) + "\")が含まれる為、図形を破棄します");
}

} // namespace

double TDxfStmBase::StrToFloat(const TDxfInRec& rec) {
    if (rec.HasNum)
        return rec.Num;
    // The usual plain decimal at once, any other number through the whole
    // parse.
    double v = 0;
    if (PlainDecimal(rec.lpData, v) || DxfParseDouble(rec.lpData, v))
        return v;
    // The caller goes on with 0 and can read the figure's remaining records; FValidShape tells it
    // afterwards that the figure must be dropped.
    FValidShape = false;
    NoNumber(FErrList, rec.lpData);
    return 0;
}

int32_t TDxfStmBase::StrToInt(const TDxfInRec& rec) {
    double d = 0;
    if (rec.HasNum) {
        d = rec.Num;
    } else {
        int64_t i = 0;
        if (DxfParseInt(rec.lpData, i))
            return static_cast<int32_t>(std::clamp<int64_t>(i, INT32_MIN, INT32_MAX));
        // Text that is a number but not a whole one is cut toward zero, "3.7" giving 3. Text that
        // is no number marks the figure invalid, as in StrToFloat, and gives 0.
        d = StrToFloat(rec);
    }
    // Out-of-range values end at the int32_t limits, since casting such a double would be
    // undefined.
    if (!(d > -2147483648.0 && d < 2147483647.0))
        return d > 0 ? INT32_MAX : (d < 0 ? INT32_MIN : 0);
    return static_cast<int32_t>(d);
}

// Skips to the next group 0 record and pushes it back, so the caller's next read returns it. If
// the very next record has group 0, nothing is skipped. The end of the data also counts as
// success; false means that a read failed.
bool TDxfStmBase::NextEntity() {
    TDxfInRec r;
    while (!Eof()) {
        if (!ReadOneRecord(r))
            return false;
        if (r.GrpCode == 0) {
            RecycleCurRec();
            return true;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// TDxfStream

struct TDxfStream::TMapping {
    // The bytes are held either by the mapping at Addr or by Copy, never both. FData points into
    // one of them, so this object must live as long as any record text taken from the stream.
    void* Addr = nullptr;
    size_t Len = 0;
    std::vector<char> Copy;
    ~TMapping() {
        if (Addr)
            ::munmap(Addr, Len);
    }
};

// Throws EFOpenError when the file can't be opened or isn't a regular file, whose size would mean
// nothing. An empty file opens without error: FData stays null, FSize is 0 and Eof holds at once.
// The mapping outlives the descriptor, which is closed before Init.
TDxfStream::TDxfStream(const std::string& fileName) : FMap(std::make_unique<TMapping>()) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EFOpenError("ファイル " + fileName + " を開けません");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EFOpenError("ファイル " + fileName + " を開けません");
    }
    const size_t len = static_cast<size_t>(st.st_size);
    if (len > 0) {
        void* a = ::mmap(nullptr, len, PROT_READ, MAP_PRIVATE, fd, 0);
        if (a != MAP_FAILED) {
            ::madvise(a, len, MADV_SEQUENTIAL);
            FMap->Addr = a;
            FMap->Len = len;
            FData = static_cast<const char*>(a);
        } else {
            // Where mapping fails, the bytes are read into memory instead; the rest of the class
            // sees no difference.
            FMap->Copy.resize(len);
            size_t got = 0;
            while (got < len) {
                const ssize_t n = ::read(fd, FMap->Copy.data() + got, len - got);
                if (n <= 0)
                    break;
                got += static_cast<size_t>(n);
            }
            FMap->Copy.resize(got);
            FData = FMap->Copy.data();
        }
        FSize = FData ? (FMap->Addr ? len : FMap->Copy.size()) : 0;
    }
    ::close(fd);
    Init();
}

// The buffer is borrowed, not copied, and must outlive the stream and the texts of its records. A
// null pointer counts as empty whatever the size.
TDxfStream::TDxfStream(const char* data, size_t size) : FData(data), FSize(data ? size : 0) {
    Init();
}

TDxfStream::~TDxfStream() = default;

void TDxfStream::Init() {
    if (FSize >= kSentinelLen && std::memcmp(FData, kBinarySentinel, kSentinelLen) == 0) {
        FBinary = true;
        FPos = kSentinelLen;
        // The width of the group codes from the first record (group 0
        // "SECTION" or a 999 comment): read as a two-byte code, its first
        // two bytes give a known group code (at most 1071, never 255 or a
        // multiple of 256 but 0); otherwise the codes are one byte, 255
        // leading the codes beyond it.
        FTwoByteCodes = true;
        // With fewer than two bytes after the sentinel there is nothing to judge by, and two-byte
        // codes stay assumed.
        if (FSize > kSentinelLen + 1) {
            const unsigned b0 = static_cast<unsigned char>(FData[kSentinelLen]),
                           b1 = static_cast<unsigned char>(FData[kSentinelLen + 1]);
            const unsigned code = b0 | (b1 << 8);
            // Two-byte files start with 00 00 for code 0 or E7 03 for 999, which both pass.
            // One-byte files start with 00 53, the zero code and the 'S' of "SECTION", or with FF
            // E7 03; the first fails for b1, the second for b0.
            FTwoByteCodes = !(code > 1071 || b0 == 255 || (b0 == 0 && b1 != 0));
        }
    }
}

bool TDxfStream::Eof() {
    // A record pushed back is still to be read.
    return !FRecycleCurRec && (FNulEnd || FPos >= FSize);
}

namespace {

// The first byte from q on that ends a line (CR, LF or NUL), or end: eight
// bytes at a time up to the first byte below 14, the lowest byte the test
// marks being the first such one.
inline const char* LineEnd(const char* q, const char* end) noexcept {
    while (end - q >= 8) {
        std::uint64_t v;
        std::memcpy(&v, q, 8);
        // Subtracting 14 sets the top bit of a byte below 14: 0D becomes FF, while 41 becomes 33.
        // ~v drops bytes of 80 and more, which may keep their top bit. A borrow can wrongly mark
        // only bytes above a true hit, so the lowest mark is right.
        const std::uint64_t low = (v - 0x0E0E0E0E0E0E0E0Eull) & ~v & 0x8080808080808080ull;
        if (low) {
            // The mark of byte k is bit 8k + 7, so dividing by 8 gives k: bit 23 stands for byte
            // 2.
            q += std::countr_zero(low) / 8;
            break;
        }
        q += 8;
    }
    while (q < end) {
        const unsigned char c = static_cast<unsigned char>(*q);
        // A tab or another control byte below 14 stops the fast scan without ending the line; from
        // there the search goes on byte by byte.
        if (c > 13 || (c != 13 && c != 10 && c != 0))
            ++q;
        else
            break;
    }
    return q;
}

} // namespace

// Returns false so that a reader can keep the reason and give up in one statement.
bool TDxfStream::Fail(const char* why) {
    FReadError = why;
    return false;
}

// False means only a line longer than kDxfMaxLine. At the end of the data the line is empty and
// the result true, so a group code on the last line gets an empty value.
bool TDxfStream::NextLine(std::string_view& line) {
    if (FNulEnd || FPos >= FSize) {
        line = {};
        return true;
    }
    const char* p = FData + FPos;
    const char* end = FData + FSize;
    const char* q = LineEnd(p, end);
    if (q - p > kDxfMaxLine)
        return false;
    line = std::string_view(p, static_cast<size_t>(q - p));
    if (q < end) {
        // A zero byte ends the whole text, not just the line: FNulEnd makes Eof true even if bytes
        // follow.
        if (*q == 0) {
            FNulEnd = true;
        } else {
            // CR LF is one line end, and a CR or LF alone is one too.
            if (*q == '\r' && q + 1 < end && q[1] == '\n')
                ++q;
            ++q;
        }
    }
    FPos = static_cast<size_t>(q - FData);
    return true;
}

// Returns the given view when nothing needs converting, otherwise a view of FScratch, which the
// next conversion or binary record overwrites. Pure ASCII is the same in both encodings and skips
// the copy.
std::string_view TDxfStream::DecodeText(int32_t code, std::string_view v) {
    if (!IsUTF8 || !IsTextCode(code))
        return v;
    bool ascii = true;
    for (char c : v)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return v;
    FScratch = ToAnsi(v).bytes();
    return FScratch;
}

bool TDxfStream::ReadOneRecord(TDxfInRec& rec) {
    if (FRecycleCurRec) {
        // The text in LastRec is still valid, because nothing has been read into FScratch since.
        // There is room for one pushed-back record.
        rec = LastRec;
        FRecycleCurRec = false;
        return true;
    }
    FReadError.clear();
    if (FNulEnd || FPos >= FSize)
        return Fail("ファイルの終わりを越えて読もうとしました");
    const bool ok = FBinary ? ReadBinary(rec) : ReadAscii(rec);
    if (!ok)
        return false;
    KeepRecord(rec, LastRec);
    return true;
}

// The record just read kept for a push-back, field by field: each load
// matches the store that wrote the field (a copy in wider pieces would wait
// for those stores to reach the cache, on every record).
void TDxfStream::KeepRecord(const TDxfInRec& from, TDxfInRec& to) noexcept {
    std::int64_t line = from.LineCount;
    std::int32_t code = from.GrpCode;
    const char* data = from.lpData.data();
    std::size_t size = from.lpData.size();
    bool hasNum = from.HasNum;
    double num = from.Num;
    // The empty statements emit nothing, but the compiler must assume that they change the values;
    // it therefore can't merge the separate loads and stores into wider ones. The "x" operand
    // names an SSE register and ties this to x86.
    asm("" : "+r"(line), "+r"(code), "+r"(data), "+r"(size), "+r"(hasNum));
    asm("" : "+x"(num));
    to.LineCount = line;
    to.GrpCode = code;
    to.lpData = std::string_view(data, size);
    to.HasNum = hasNum;
    to.Num = num;
}

namespace {

// The usual group code line at p: blanks, one to four digits and CR LF or
// LF. Its code and the position after it; false for any other line, which
// is read the general way.
bool PlainCodeLine(const char* p, const char* end, int32_t& code, const char*& next) noexcept {
    while (p < end && *p == ' ')
        ++p;
    const char* d = p;
    int32_t v = 0;
    // Up to five digits are taken so that a fifth is noticed and refused below. "  10" with CR LF
    // gives 10, while a negative code or one with trailing blanks goes the general way.
    while (p < end && p - d < 5 && static_cast<unsigned char>(*p - '0') < 10)
        v = v * 10 + (*p++ - '0');
    if (p == d || p - d > 4)
        return false;
    if (p < end && *p == '\r')
        ++p;
    if (p >= end || *p != '\n')
        return false;
    code = v;
    next = p + 1;
    return true;
}

} // namespace

namespace {

// A code line that is no integer leaves by exception and not through Fail, since the pairing of
// codes and values is lost from there on.
[[noreturn, gnu::cold, gnu::noinline]] void CodeIsNoInteger(std::string_view c, int64_t line) {
    throw EConvertError("'" + FromAnsi(c) + "' は有効な整数ではありません (" + std::to_string(line) +
                        "行目)");
}

} // namespace

bool TDxfStream::ReadAscii(TDxfInRec& rec) {
    std::string_view value;
    int32_t plainCode = 0;
    const char* next = nullptr;
    const bool plain = !FNulEnd && PlainCodeLine(FData + FPos, FData + FSize, plainCode, next);
    int64_t code = plainCode;
    // The usual record, a plain code line and a value line ending in CR LF
    // or LF within the file, read here at once; any other the general way.
    const char* const end = FData + FSize;
    const char* q = plain ? LineEnd(next, end) : nullptr;
    // A value that runs to the end of the file or stops at a zero byte is left to NextLine, which
    // also keeps FNulEnd.
    if (plain && q < end && *q != 0 && q - next <= kDxfMaxLine) {
        value = std::string_view(next, static_cast<size_t>(q - next));
        if (*q == '\r' && q + 1 < end && q[1] == '\n')
            ++q;
        FPos = static_cast<size_t>(q + 1 - FData);
        rec.LineCount = FLineCount + 1;
        FLineCount += 2;
    } else {
        std::string_view codeLine;
        // The code line is already parsed, so the position moves past it and NextLine fetches the
        // value alone.
        if (plain)
            FPos = static_cast<size_t>(next - FData);
        if ((!plain && !NextLine(codeLine)) || !NextLine(value))
            return Fail("1 MiB を超える行があります");
        rec.LineCount = FLineCount + 1;
        FLineCount += 2;
        if (!plain) {
            const std::string_view c = DxfTrim(codeLine);
            if (!DxfParseInt(c, code) || code < INT32_MIN || code > INT32_MAX)
                CodeIsNoInteger(c, rec.LineCount);
        }
    }
    rec.GrpCode = static_cast<int32_t>(code);
    rec.HasNum = false;
    rec.Num = 0;
    // Decoding must come before trimming, because DxfTrim knows the full-width blank only by its
    // code-page bytes.
    const std::string_view v = IsUTF8 ? DecodeText(rec.GrpCode, value) : value;
    // A value with no blank at either end (nor a lead byte that may start a
    // full-width one) is its own trimmed text.
    const bool bare = !v.empty() && static_cast<unsigned char>(v.front()) > 32 &&
                      static_cast<unsigned char>(v.back()) > 32 && v.front() != '\x81' &&
                      (v.size() < 2 || v[v.size() - 2] != '\x81');
    rec.lpData = bare ? v : DxfTrim(v);
    return true;
}

bool TDxfStream::ReadBinary(TDxfInRec& rec) {
    const unsigned char* d = reinterpret_cast<const unsigned char*>(FData);
    size_t left = FSize - FPos;
    int32_t code = 0;
    if (FTwoByteCodes) {
        if (left < 2)
            return Fail("グループコードの途中でファイルが終わっています");
        code = d[FPos] | (d[FPos + 1] << 8);
        FPos += 2;
    } else {
        code = d[FPos++];
        // 255 announces a code that doesn't fit one byte: FF E8 03 is 3 * 256 + 232 = 1000.
        if (code == 255) {
            if (left < 3)
                return Fail("グループコードの途中でファイルが終わっています");
            code = d[FPos] | (d[FPos + 1] << 8);
            FPos += 2;
        }
    }
    left = FSize - FPos;
    rec.LineCount = FLineCount + 1;
    // Binary files have no lines; each record counts as the two lines it would take in an ASCII
    // file.
    FLineCount += 2;
    rec.GrpCode = code;
    rec.HasNum = false;
    rec.Num = 0;
    auto need = [&](size_t n) { return left >= n; };
    char* nb = nullptr;
    // 32 bytes hold any number written below: the shortest exact form of a double takes at most 24
    // characters and an int64_t 20, so to_chars can't run out of room.
    FScratch.resize(32);
    nb = FScratch.data();
    switch (BinKind(code)) {
    case bkString: {
        // The search stops at the end of the file or one byte past the longest allowed text, so a
        // missing terminator can't lead it further.
        const void* z =
            std::memchr(d + FPos, 0, std::min<size_t>(left, static_cast<size_t>(kDxfMaxLine) + 1));
        if (!z)
            return Fail("文字列の終わりがありません");
        const size_t n = static_cast<size_t>(static_cast<const unsigned char*>(z) - (d + FPos));
        const std::string_view v(FData + FPos, n);
        FPos += n + 1;
        rec.lpData = DxfTrim(DecodeText(code, v));
        return true;
    }
    case bkDouble: {
        if (!need(8))
            return Fail("数値の途中でファイルが終わっています");
        double v;
        std::memcpy(&v, d + FPos, 8);
        FPos += 8;
        if (!std::isfinite(v)) {
            // HasNum stays false, so StrToFloat parses this text, refuses it and marks the figure
            // invalid.
            rec.lpData = "nan";
            return true; // not a number: StrToFloat drops the entity
        }
        rec.HasNum = true;
        // Number and text are both filled in, so callers may use either, as with an ASCII file.
        rec.Num = v;
        const auto r = std::to_chars(nb, nb + 32, v);
        rec.lpData = std::string_view(nb, static_cast<size_t>(r.ptr - nb));
        return true;
    }
    case bkInt16:
    case bkInt32:
    case bkInt64:
    case bkByte: {
        const TBinKind k = BinKind(code);
        const size_t n = k == bkInt16 ? 2 : k == bkInt32 ? 4 : k == bkInt64 ? 8 : 1;
        if (!need(n))
            return Fail("数値の途中でファイルが終わっています");
        int64_t v = 0;
        if (n == 1) {
            // A single byte is unsigned, 0 to 255; the wider kinds keep their sign.
            v = d[FPos];
        } else if (n == 2) {
            int16_t x;
            std::memcpy(&x, d + FPos, 2);
            v = x;
        } else if (n == 4) {
            int32_t x;
            std::memcpy(&x, d + FPos, 4);
            v = x;
        } else {
            std::memcpy(&v, d + FPos, 8);
        }
        FPos += n;
        rec.HasNum = true;
        // Beyond 2^53 Num may be rounded, while lpData below still has all digits.
        rec.Num = static_cast<double>(v);
        const auto r = std::to_chars(nb, nb + 32, v);
        rec.lpData = std::string_view(nb, static_cast<size_t>(r.ptr - nb));
        return true;
    }
    case bkChunk: {
        if (!need(1))
            return Fail("バイナリデータの途中でファイルが終わっています");
        // A length byte leads the data, so a chunk has at most 255 bytes. It is turned into hex
        // digits, byte 3F into "3F", the form an ASCII file uses.
        const size_t n = d[FPos];
        if (!need(1 + n))
            return Fail("バイナリデータの途中でファイルが終わっています");
        static const char hex[] = "0123456789ABCDEF";
        FScratch.resize(2 * n);
        for (size_t i = 0; i < n; ++i) {
            FScratch[2 * i] = hex[d[FPos + 1 + i] >> 4];
            FScratch[2 * i + 1] = hex[d[FPos + 1 + i] & 15];
        }
        FPos += 1 + n;
        rec.lpData = FScratch;
        return true;
    }
    }
    return Fail("不明なグループコード");
}

// ---------------------------------------------------------------------------
// TDxfInRecs

void TDxfInRecs::Add(const TDxfInRec& rec) {
    // The text is held by offset and length, as appending to FArena may move it and would leave
    // views dangling. The offset must be taken before the append.
    FList.push_back({rec.LineCount, rec.GrpCode, rec.HasNum, rec.Num, FArena.size(), rec.lpData.size()});
    FArena.append(rec.lpData);
}

void TDxfInRecs::Clear() {
    FList.clear();
    // Emptying alone would keep the capacity; this asks for the memory to be given back as well.
    FList.shrink_to_fit();
    FArena.clear();
    FArena.shrink_to_fit();
    InsertBlocks.clear();
    FCounter = 0;
}

TDxfInRec TDxfInRecs::GetItems(int32_t index) const {
    // at throws for an index out of range, a negative one included, as it becomes a huge size_t.
    // The text returned points into FArena and lasts until the next Add or Clear.
    const THeld& h = FList.at(static_cast<size_t>(index));
    TDxfInRec r;
    r.LineCount = h.LineCount;
    r.GrpCode = h.GrpCode;
    r.HasNum = h.HasNum;
    r.Num = h.Num;
    r.lpData = std::string_view(FArena).substr(h.Off, h.Len);
    return r;
}

// Replays the held records in order. At the end it returns false and leaves rec as it was.
bool TDxfInRecs::ReadOneRecord(TDxfInRec& rec) {
    if (FCounter < 0 || FCounter >= Count())
        return false;
    rec = GetItems(FCounter++);
    return true;
}

// Unlike the stream, this can step back repeatedly, as far as the first record.
void TDxfInRecs::RecycleCurRec() {
    if (FCounter > 0)
        --FCounter;
}

// ---------------------------------------------------------------------------
// TDxfInBlocks

void TDxfInBlocks::Add(std::unique_ptr<TDxfInRecs> block) {
    // The ID is the place in the order of adding. Sort moves the blocks but leaves their IDs
    // alone.
    block->ID = Count();
    FList.push_back(std::move(block));
}

// Places a block once all blocks it inserts are placed, taking the earliest added among those
// ready. With A inserting C, then B, then C, pending is 1, 0, 0 and the result is B, C, A. Names
// are compared trimmed and without regard to ASCII case, and inserts of unknown names are ignored.
void TDxfInBlocks::Sort() {
    const size_t n = FList.size();
    std::unordered_map<std::string, std::vector<size_t>> byName;
    for (size_t i = 0; i < n; ++i)
        byName[UpperAnsi(DxfTrim(FList[i]->Name.view()))].push_back(i);
    // pending[i]: blocks i inserts that are not placed yet; users[j]: blocks inserting j.
    std::vector<int32_t> pending(n, 0);
    std::vector<std::vector<size_t>> users(n);
    for (size_t i = 0; i < n; ++i) {
        std::vector<size_t> deps;
        for (const AnsiString& name : FList[i]->InsertBlocks) {
            const auto it = byName.find(UpperAnsi(DxfTrim(name.view())));
            if (it == byName.end())
                continue;
            // If several blocks share a name, the inserting one waits for all of them. An insert
            // of itself is left out, as the block would otherwise wait forever.
            for (size_t j : it->second)
                if (j != i)
                    deps.push_back(j);
        }
        std::sort(deps.begin(), deps.end());
        // A block inserted many times must count once, so that pending matches the single entry
        // made in users.
        deps.erase(std::unique(deps.begin(), deps.end()), deps.end());
        pending[i] = static_cast<int32_t>(deps.size());
        for (size_t j : deps)
            users[j].push_back(i);
    }
    std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> ready;
    for (size_t i = 0; i < n; ++i)
        if (pending[i] == 0)
            ready.push(i);
    std::vector<size_t> order;
    order.reserve(n);
    std::vector<bool> placed(n, false);
    while (!ready.empty()) {
        const size_t i = ready.top();
        ready.pop();
        order.push_back(i);
        placed[i] = true;
        for (size_t u : users[i])
            if (--pending[u] == 0)
                ready.push(u);
    }
    // Blocks that insert each other in a circle never become ready, nor do those that use them.
    // They follow here in their old order, so for them an inserted block may come later.
    for (size_t i = 0; i < n; ++i)
        if (!placed[i])
            order.push_back(i);
    std::vector<std::unique_ptr<TDxfInRecs>> sorted;
    sorted.reserve(n);
    // Each index stands in order exactly once; a second move from the same place would give a null
    // block.
    for (size_t i : order)
        sorted.push_back(std::move(FList[i]));
    FList = std::move(sorted);
}

// ---------------------------------------------------------------------------
// TPolyPoints

TPolyPoints::TPolyPoints() : FData(1024), FBulge(1024), FCap(1024) {}

void TPolyPoints::SetCount(int32_t n) {
    if (n == FCount)
        return;
    if (n < 0)
        n = 0;
    FCount = n;
    // Grows in steps of 1024 and always keeps a slot beyond the count: 1023 points fit the first
    // step, 1024 raise it to 2048. A smaller count keeps the storage and its old values, which
    // show again if the count is raised without writing them.
    if (FCount >= FCap) {
        FCap = (FCount / 1024 + 1) * 1024;
        FData.resize(static_cast<size_t>(FCap));
        FBulge.resize(static_cast<size_t>(FCap));
    }
}

void TPolyPoints::AddPoint(double x, double y, double z, double bulge) {
    SetCount(FCount + 1);
    FData[static_cast<size_t>(FCount - 1)] = TPointX(x, y, z);
    FBulge[static_cast<size_t>(FCount - 1)] = bulge;
}

// ---------------------------------------------------------------------------
// TStyleList

bool TStyleList::AddStyle(const AnsiString& szName, double bai, double h) {
    // Styles agree when width and height match to four decimals: 0.8 and 0.80001 both give 8000.
    // The name then joins the existing item and the result is false; true means that a new item
    // was made.
    const int32_t w = CodeOf(bai), hc = CodeOf(h);
    for (TItem& it : FList)
        if (it.WidthCode == w && it.HeightCode == hc) {
            it.Names.push_back(szName);
            return false;
        }
    TItem it;
    it.Names.push_back(AnsiString(UpperAnsi(szName.view())));
    it.WidthCode = w;
    it.HeightCode = hc;
    FList.push_back(std::move(it));
    return true;
}

// Returns the item's index, which all names joined in that item share, or -1. The first item with
// a matching name wins.
int32_t TStyleList::SearchName(std::string_view szName) const {
    const std::string up = UpperAnsi(szName);
    for (size_t i = 0; i < FList.size(); ++i)
        for (const AnsiString& n : FList[i].Names)
            if (SameTextAnsi(n.view(), up))
                return static_cast<int32_t>(i);
    return -1;
}

// ---------------------------------------------------------------------------
// TMesList

int32_t TMesList::IndexOf(const std::string& line) const {
    const auto it =
        std::lower_bound(FLines.begin(), FLines.end(), line,
                         [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
    if (it != FLines.end() && CompareNoCase(*it, line) == 0)
        return static_cast<int32_t>(it - FLines.begin());
    return -1;
}

int32_t TMesList::Add(const std::string& s) {
    std::string line = "[" + FSection + "]";
    // Aligns the messages: "[TEXT]" has 6 characters and gets 6 blanks before the separating one.
    // Longer section names aren't cut.
    if (line.size() < 12)
        line.append(12 - line.size(), ' ');
    line += ' ';
    line += s;
    const auto it =
        std::lower_bound(FLines.begin(), FLines.end(), line,
                         [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
    // A message already held for the section, in whatever letter case, is not added again; its
    // index is returned.
    if (it != FLines.end() && CompareNoCase(*it, line) == 0)
        return static_cast<int32_t>(it - FLines.begin());
    // Taken before the insert, which invalidates the iterator. Later inserts can shift lines, so
    // an index holds only until the next Add.
    const auto at = it - FLines.begin();
    FLines.insert(it, std::move(line));
    return static_cast<int32_t>(at);
}

} // namespace kel
