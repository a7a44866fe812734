#pragma once
// The ISO 10303-21 exchange structure shared by the SXF file forms: a
// tokenizer that yields instances (#N = NAME(parameters)) with their
// parameter trees, and a writer of the same structure. Strings are decoded
// to system code-page bytes ('' and the escapes \\, \S\, \X\ and
// \X2\..\X0\, where a lone unit DC80-DCFF stands for the byte 80-FF that
// begins no character); double-byte characters pass through whole, so a trail byte
// 0x5C is never taken for an escape. Comments are skipped, except the
// feature comments (opened by a slash, a star and "SXF", closed by "SXF",
// a star and a slash), which the tokenizer reports as markers around the
// instances they hold.
#include "platform/sys/LargeBlock.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

struct TStepValue {
    enum Kind : uint8_t { String, Number, Enum, Ref, Null, Star, List };
    Kind kind = Null;
    std::string text;              // decoded bytes (String), the lexeme otherwise
    std::vector<TStepValue> items; // List
};

struct TStepInstance {
    int64_t id = 0;   // 0 for header entities
    std::string name; // as written
    std::vector<TStepValue> params;
    int32_t line = 0; // line of the instance name
    bool inSxfComment = false;
};

// Allocator of the flat tables of TStepFile. Blocks of 2 MiB and more are
// mapped on their own on 2 MiB boundaries with huge pages asked for, and
// unmapped when released: a large file's tables are hundreds of megabytes
// of fresh pages each read, and faulting them in 4 KiB at a time costs
// more than the parse that fills them. The pages are not populated, as the
// tables are reserved above what a file usually needs, nor kept between
// reads. Smaller blocks come from the heap.
template <class T> using TStepTableAllocator = largeblock::TBlockAllocator<T, hugemap::kHuge, false>;

// One section of the exchange structure, in order of appearance.
enum class TStepSection : uint8_t { None, Header, Data };

// The same structure held flat (TStepFile): values and instances viewing
// the source bytes (decoded strings the file's own store); a list's items
// are a run of the file's value table.
struct TStepVal;
class TStepFile;
struct TStepSpan {
    const TStepVal* b = nullptr;
    uint32_t count = 0;
    size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    const TStepVal& operator[](size_t i) const noexcept;
    const TStepVal* begin() const noexcept { return b; }
    const TStepVal* end() const noexcept;
};
// Sixteen bytes a value: the flat tables of a large file are several times
// its size, so a value keeps only where its text starts.
struct TStepVal {
    static constexpr uint32_t kCountBits = 29;
    static constexpr uint32_t kMaxCount = (1u << kCountBits) - 1;
    // String, Number, Enum: the text; List: a typed parameter's keyword
    // (null for a plain list); Ref: the digits after '#'.
    const char* ptr = nullptr;
    // The kind in the top three bits; below them a text's length, a list's
    // item count, or a Ref's number + 1 (0 when it does not fit).
    uint32_t bits = uint32_t(TStepValue::Null) << kCountBits;
    int32_t rel = 0; // a List: where its first item lies, relative to this value

    TStepValue::Kind kind() const noexcept { return TStepValue::Kind(bits >> kCountBits); }
    uint32_t count() const noexcept { return bits & kMaxCount; }
    // As TStepValue::text (a plain list's is empty).
    std::string_view text() const noexcept;
    TStepSpan items() const noexcept {
        return kind() == TStepValue::List ? TStepSpan{this + rel, count()} : TStepSpan{};
    }
};
static_assert(sizeof(TStepVal) == 16);
inline const TStepVal& TStepSpan::operator[](size_t i) const noexcept {
    return b[i];
}
inline const TStepVal* TStepSpan::end() const noexcept {
    return b + count;
}
struct TStepItem {
    int64_t id = 0;
    const char* namePtr = nullptr;
    TStepSpan params;
    int32_t line = 0;
    uint16_t nameSize = 0;
    bool inSxfComment = false;
    uint8_t tag = 0; // the reader's own mark (0 after parsing)
    std::string_view name() const noexcept { return {namePtr, nameSize}; }
    // False for a name too long to keep (no entity is).
    bool SetName(std::string_view n) noexcept {
        namePtr = n.data();
        nameSize = uint16_t(std::min<size_t>(n.size(), UINT16_MAX));
        return n.size() <= UINT16_MAX;
    }
};
static_assert(sizeof(TStepItem) == 40);

// Parses an exchange structure. Calls back per instance; returns false with
// a message (line and cause) on a structural fault: no ISO-10303-21 head,
// a section not closed, an unterminated string or comment, a broken escape,
// unbalanced parentheses, a comment marker out of place, lists nested
// deeper than 16.
class TStepReader {
public:
    explicit TStepReader(std::string_view bytes) : FText(bytes) {}
    // Next instance; false at the end or on a fault (Error() tells).
    bool Next(TStepInstance& inst, TStepSection& section);
    const std::string& Error() const noexcept { return FError; }
    bool Failed() const noexcept { return !FError.empty(); }
    // Lexes every token to the end of the bytes, keeping nothing (the floor
    // of any reading); false on a lexical fault.
    bool LexAll(int64_t& tokens);

private:
    friend class TStepFile;
    enum Tok : uint8_t {
        tEnd,
        tKeyword,
        tString,
        tNumber,
        tEnum,
        tRef,
        tDollar,
        tStar,
        tLParen,
        tRParen,
        tComma,
        tEquals,
        tSemicolon,
        tSxfOpen,
        tSxfClose,
        tError
    };
    Tok Lex();
    bool LexString();
    bool DecodeString();
    bool SkipBlanks();
    bool ParseParams(std::vector<TStepValue>& out, int depth);
    bool ParseFlat(TStepFile& file, TStepSpan& out, int depth);
    template <class Inst, class Params> bool NextOf(Inst& inst, TStepSection& section, Params&& params);
    bool Fail(const std::string& cause);
    bool Expect(Tok t, const char* what);

    std::string_view FText;
    size_t FPos = 0;
    int32_t FLine = 1;
    bool FInSxf = false;
    bool FStarted = false;
    bool FEnded = false;
    TStepSection FSection = TStepSection::None;
    std::string_view FLexeme; // into the bytes, or FDecoded for a string with escapes
    std::string FDecoded;
    std::string FError;
};

// Parses a whole exchange structure into flat tables in one pass: header
// entities and data instances in order of appearance. The faults are those
// of TStepReader, with the same messages. The bytes must outlive the file.
class TStepFile {
public:
    TStepFile() = default;
    TStepFile(const TStepFile&) = delete;
    TStepFile& operator=(const TStepFile&) = delete;
    // Marks each instance's tag with tagOf(name) when given (while its
    // name is at hand).
    bool Parse(std::string_view bytes, uint8_t (*tagOf)(std::string_view) = nullptr);
    const std::string& Error() const noexcept { return FError; }
    using TItems = std::vector<TStepItem, TStepTableAllocator<TStepItem>>;
    TItems Header, Data;

private:
    friend class TStepReader;
    std::vector<TStepVal, TStepTableAllocator<TStepVal>> FVals;
    std::vector<TStepVal> FScratch[18]; // a list's items per depth while it is read
    std::deque<std::string> FStrings;   // decoded strings (a deque: views stay valid)
    std::string FError;
};

// Writes an exchange structure: header entities, then instances, optionally
// grouped in feature comments.
class TStepWriter {
public:
    void BeginFile();
    void BeginData();
    void EndFile();
    // A whole header entity or instance: NAME(p1,p2,...) with id 0 meaning
    // no instance name. Parameters are given already encoded (see Str).
    void Entity(int64_t id, std::string_view name, const std::vector<std::string>& params, bool sxfComment);
    // An encoded string parameter of code-page bytes; the reader gives the
    // same bytes back, bytes of no character too (a character the code page
    // codes twice comes back in the coding the code page gives it).
    static std::string Str(std::string_view bytes);
    std::string& Out() noexcept { return FOut; }

private:
    std::string FOut;
};

} // namespace kel
