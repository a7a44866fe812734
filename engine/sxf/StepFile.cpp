#include "engine/sxf/StepFile.h"

#include "platform/sys/Codec.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace kel {

namespace {

// Keywords and numbers are ASCII whatever the locale.
bool IsDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}
bool IsAlpha(char c) noexcept {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsKeyStart(char c) noexcept {
    return IsAlpha(c) || c == '_';
}
bool IsKeyChar(char c) noexcept {
    return IsAlpha(c) || IsDigit(c) || c == '_' || c == '-';
}
int HexDigit(char c) noexcept {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
bool StartsWith(std::string_view s, size_t pos, std::string_view what) noexcept {
    return s.size() - pos >= what.size() && s[pos] == what[0] && s.compare(pos, what.size(), what) == 0;
}
constexpr int kMaxDepth = 16;

// A byte that begins no character of the code page travels in a string as
// the escaped byte unit DC00 + byte (a low surrogate standing alone, which
// no text holds).
constexpr char16_t kEscapedByte = 0xDC00;
bool IsEscapedByte(char16_t u) noexcept {
    return u >= kEscapedByte + 0x80 && u <= kEscapedByte + 0xFF;
}

// The UTF-16 units of code-page bytes: each character as its units, each
// byte that begins none as an escaped byte.
void StepUnits(std::string_view run, std::u16string& units) {
    bool lossy = false;
    const std::string utf8 = FromAnsi(run, &lossy);
    if (!lossy) {
        units += Utf8ToUtf16(utf8);
        return;
    }
    for (size_t k = 0; k < run.size();) {
        const unsigned char b = static_cast<unsigned char>(run[k]);
        const size_t n = IsAnsiLeadByte(b) && k + 1 < run.size() ? 2 : 1;
        const std::string one = FromAnsi(run.substr(k, n), &lossy);
        if (!lossy) {
            units += Utf8ToUtf16(one);
            k += n;
        } else {
            units += b >= 0x80 ? char16_t(kEscapedByte + b) : char16_t(b);
            ++k;
        }
    }
}

// Code-page bytes of UTF-16 units, escaped bytes as the bytes they stand
// for.
std::string StepBytes(std::u16string_view units) {
    std::string out;
    size_t from = 0;
    for (size_t k = 0; k <= units.size(); ++k) {
        // A low surrogate after a high one is half of a pair, not a byte.
        const bool byte = k < units.size() && IsEscapedByte(units[k]) &&
                          !(k > from && units[k - 1] >= 0xD800 && units[k - 1] <= 0xDBFF);
        if (k < units.size() && !byte)
            continue;
        if (k > from)
            out += ToAnsi(Utf16ToUtf8(units.substr(from, k - from))).bytes();
        if (byte)
            out += static_cast<char>(units[k] - kEscapedByte);
        from = k + 1;
    }
    return out;
}

} // namespace

bool TStepReader::Fail(const std::string& cause) {
    if (FError.empty())
        FError = std::to_string(FLine) + "行: " + cause;
    return false;
}

bool TStepReader::SkipBlanks() {
    while (FPos < FText.size()) {
        const char c = FText[FPos];
        if (c == '\n') {
            ++FLine;
            ++FPos;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++FPos;
        } else if (c == '/' && StartsWith(FText, FPos, "/*")) {
            if (StartsWith(FText, FPos, "/*SXF"))
                return true; // a marker, reported by Lex
            const size_t end = FText.find("*/", FPos + 2);
            if (end == std::string_view::npos)
                return Fail("コメントが閉じていません");
            for (size_t i = FPos; i < end; ++i)
                if (FText[i] == '\n')
                    ++FLine;
            FPos = end + 2;
        } else {
            return true;
        }
    }
    return true;
}

bool TStepReader::LexString() {
    // FPos is on the opening quote. A string without doubled quotes or
    // escapes is its own bytes: a view of them.
    const size_t open = ++FPos;
    {
        size_t p = open;
        int32_t lines = 0;
        const size_t n = FText.size();
        while (p < n) {
            const unsigned char c = static_cast<unsigned char>(FText[p]);
            if (c == '\'' || c == '\\')
                break;
            if (c == '\n')
                ++lines;
            p += c >= 0x80 && IsAnsiLeadByte(c) ? 2 : 1;
        }
        if (p < n && FText[p] == '\'' && !(p + 1 < n && FText[p + 1] == '\'')) {
            FLexeme = FText.substr(open, p - open);
            FLine += lines;
            FPos = p + 1;
            return true;
        }
    }
    FDecoded.clear();
    const bool ok = DecodeString();
    FLexeme = FDecoded;
    return ok;
}

bool TStepReader::DecodeString() {
    while (true) {
        if (FPos >= FText.size())
            return Fail("文字列が閉じていません");
        const unsigned char c = static_cast<unsigned char>(FText[FPos]);
        if (c == '\'') {
            if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
                FDecoded.push_back('\'');
                FPos += 2;
                continue;
            }
            ++FPos;
            return true;
        }
        if (c == '\n') {
            ++FLine;
            FDecoded.push_back('\n');
            ++FPos;
            continue;
        }
        if (c >= 0x80 && IsAnsiLeadByte(c)) {
            if (FPos + 1 >= FText.size())
                return Fail("文字列が閉じていません");
            FDecoded.append(FText.substr(FPos, 2));
            FPos += 2;
            continue;
        }
        if (c != '\\') {
            FDecoded.push_back(static_cast<char>(c));
            ++FPos;
            continue;
        }
        // Escapes.
        std::string_view rest = FText.substr(FPos);
        if (StartsWith(rest, 0, "\\\\")) {
            FDecoded.push_back('\\');
            FPos += 2;
        } else if (StartsWith(rest, 0, "\\S\\") && rest.size() > 3) {
            const unsigned char b = static_cast<unsigned char>(rest[3]);
            if (b < 0x20 || b > 0x7E)
                return Fail("文字列の\\S\\が不正です");
            std::string u;
            AppendUtf8CodePoint(u, char32_t(b + 128));
            FDecoded += ToAnsi(u).bytes();
            FPos += 4;
        } else if (StartsWith(rest, 0, "\\X\\")) {
            if (rest.size() < 5 || HexDigit(rest[3]) < 0 || HexDigit(rest[4]) < 0)
                return Fail("文字列の\\X\\が不正です");
            std::string u;
            AppendUtf8CodePoint(u, char32_t(HexDigit(rest[3]) * 16 + HexDigit(rest[4])));
            FDecoded += ToAnsi(u).bytes();
            FPos += 5;
        } else if (StartsWith(rest, 0, "\\X2\\") || StartsWith(rest, 0, "\\X4\\")) {
            const bool four = rest[2] == '4';
            const size_t width = four ? 8 : 4;
            size_t p = 4;
            std::u16string units;
            std::string utf8;
            while (true) {
                if (StartsWith(rest, p, "\\X0\\")) {
                    p += 4;
                    break;
                }
                if (rest.size() - p < width)
                    return Fail("文字列の\\X2\\が閉じていません");
                uint32_t v = 0;
                for (size_t i = 0; i < width; ++i) {
                    const int h = HexDigit(rest[p + i]);
                    if (h < 0)
                        return Fail("文字列の\\X2\\が不正です");
                    v = v * 16 + uint32_t(h);
                }
                p += width;
                if (four) {
                    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
                        return Fail("文字列の\\X4\\が不正です");
                    AppendUtf8CodePoint(utf8, char32_t(v));
                } else {
                    units.push_back(char16_t(v));
                }
            }
            FDecoded += four ? ToAnsi(utf8).bytes() : StepBytes(units);
            FPos += p;
        } else if (StartsWith(rest, 0, "\\P") && rest.size() > 3 && rest[3] == '\\' && rest[2] >= 'A' &&
                   rest[2] <= 'I') {
            FPos += 4; // code page switches: the bytes are taken as they stand
        } else {
            return Fail("文字列のエスケープが不正です");
        }
    }
}

TStepReader::Tok TStepReader::Lex() {
    if (!SkipBlanks())
        return tError;
    if (FPos >= FText.size())
        return tEnd;
    const char c = FText[FPos];
    if (c == '/' && StartsWith(FText, FPos, "/*SXF")) {
        FPos += 5;
        return tSxfOpen;
    }
    if (c == 'S' && StartsWith(FText, FPos, "SXF*/")) {
        FPos += 5;
        return tSxfClose;
    }
    switch (c) {
    case '(':
        ++FPos;
        return tLParen;
    case ')':
        ++FPos;
        return tRParen;
    case ',':
        ++FPos;
        return tComma;
    case '=':
        ++FPos;
        return tEquals;
    case ';':
        ++FPos;
        return tSemicolon;
    case '$':
        ++FPos;
        return tDollar;
    case '*':
        ++FPos;
        return tStar;
    case '\'':
        return LexString() ? tString : tError;
    default:
        break;
    }
    const size_t start = FPos;
    if (c == '#') {
        ++FPos;
        while (FPos < FText.size() && IsDigit(FText[FPos]))
            ++FPos;
        if (FPos - start < 2 || FPos - start > 19) {
            Fail("インスタンス名が不正です");
            return tError;
        }
        FLexeme = FText.substr(start + 1, FPos - start - 1);
        return tRef;
    }
    if (c == '.') {
        ++FPos;
        while (FPos < FText.size() && IsKeyChar(FText[FPos]))
            ++FPos;
        if (FPos >= FText.size() || FText[FPos] != '.' || FPos == start + 1) {
            Fail("列挙値が不正です");
            return tError;
        }
        ++FPos;
        FLexeme = FText.substr(start, FPos - start);
        return tEnum;
    }
    if (c == '+' || c == '-' || IsDigit(c)) {
        ++FPos;
        while (FPos < FText.size()) {
            const char d = FText[FPos];
            if (IsDigit(d) || d == '.' || d == 'E' || d == 'e')
                ++FPos;
            else if ((d == '+' || d == '-') && (FText[FPos - 1] == 'E' || FText[FPos - 1] == 'e'))
                ++FPos;
            else
                break;
        }
        FLexeme = FText.substr(start, FPos - start);
        return tNumber;
    }
    if (IsKeyStart(c)) {
        while (FPos < FText.size() && IsKeyChar(FText[FPos]))
            ++FPos;
        FLexeme = FText.substr(start, FPos - start);
        return tKeyword;
    }
    Fail("不正な文字があります");
    return tError;
}

bool TStepReader::Expect(Tok t, const char* what) {
    const Tok got = Lex();
    if (got == t)
        return true;
    if (got == tError)
        return false;
    return Fail(std::string(what) + "がありません");
}

bool TStepReader::ParseParams(std::vector<TStepValue>& out, int depth) {
    // The opening parenthesis is taken.
    if (depth > kMaxDepth)
        return Fail("リストが深すぎます");
    if (!SkipBlanks())
        return false;
    if (FPos < FText.size() && FText[FPos] == ')') {
        ++FPos;
        return true;
    }
    while (true) {
        TStepValue v;
        Tok t = Lex();
        switch (t) {
        case tString:
            v.kind = TStepValue::String;
            v.text = FLexeme;
            break;
        case tNumber:
            v.kind = TStepValue::Number;
            v.text = FLexeme;
            break;
        case tEnum:
            v.kind = TStepValue::Enum;
            v.text = FLexeme;
            break;
        case tRef:
            v.kind = TStepValue::Ref;
            v.text = FLexeme;
            break;
        case tDollar:
            v.kind = TStepValue::Null;
            break;
        case tStar:
            v.kind = TStepValue::Star;
            break;
        case tLParen:
            v.kind = TStepValue::List;
            if (!ParseParams(v.items, depth + 1))
                return false;
            break;
        case tKeyword: // a typed parameter NAME(value)
            v.kind = TStepValue::List;
            v.text = FLexeme;
            if (!Expect(tLParen, "(") || !ParseParams(v.items, depth + 1))
                return false;
            break;
        case tError:
            return false;
        default:
            return Fail("パラメータが不正です");
        }
        out.push_back(std::move(v));
        t = Lex();
        if (t == tRParen)
            return true;
        if (t == tError)
            return false;
        if (t != tComma)
            return Fail("パラメータの区切りが不正です");
    }
}

namespace {
bool SetName(TStepInstance& inst, std::string_view name) {
    inst.name = name;
    return true;
}
bool SetName(TStepItem& inst, std::string_view name) noexcept {
    return inst.SetName(name);
}
} // namespace

template <class Inst, class Params>
bool TStepReader::NextOf(Inst& inst, TStepSection& section, Params&& params) {
    if (!FError.empty() || FEnded)
        return false;
    if (!FStarted) {
        if (Lex() != tKeyword || FLexeme != "ISO-10303-21")
            return Fail("ISO-10303-21の交換構造ではありません");
        if (!Expect(tSemicolon, ";"))
            return false;
        FStarted = true;
    }
    while (true) {
        const Tok t = Lex();
        switch (t) {
        case tError:
            return false;
        case tEnd:
            return Fail("END-ISO-10303-21がありません");
        case tSxfOpen:
            if (FSection != TStepSection::Data || FInSxf)
                return Fail("/*SXFの位置が不正です");
            FInSxf = true;
            continue;
        case tSxfClose:
            if (!FInSxf)
                return Fail("SXF*/の位置が不正です");
            FInSxf = false;
            continue;
        case tKeyword: {
            const std::string_view key = FLexeme;
            if (FSection == TStepSection::None) {
                if (key == "HEADER" || key == "DATA") {
                    if (!Expect(tSemicolon, ";"))
                        return false;
                    FSection = key == "HEADER" ? TStepSection::Header : TStepSection::Data;
                    continue;
                }
                if (key == "END-ISO-10303-21") {
                    if (!Expect(tSemicolon, ";"))
                        return false;
                    FEnded = true;
                    return false;
                }
                return Fail("セクションの外に " + std::string(key) + " があります");
            }
            if (key == "ENDSEC") {
                if (FInSxf)
                    return Fail("SXFコメントが閉じていません");
                if (!Expect(tSemicolon, ";"))
                    return false;
                FSection = TStepSection::None;
                continue;
            }
            if (FSection != TStepSection::Header)
                return Fail("インスタンス名がありません");
            inst = Inst{};
            inst.line = FLine;
            if (!SetName(inst, key))
                return Fail("エンティティ名が長すぎます");
            if (!Expect(tLParen, "(") || !params(inst) || !Expect(tSemicolon, ";"))
                return false;
            section = FSection;
            return true;
        }
        case tRef: {
            if (FSection != TStepSection::Data)
                return Fail("DATAセクションの外にインスタンスがあります");
            inst = Inst{};
            inst.line = FLine;
            inst.inSxfComment = FInSxf;
            std::from_chars(FLexeme.data(), FLexeme.data() + FLexeme.size(), inst.id);
            if (!Expect(tEquals, "="))
                return false;
            if (Lex() != tKeyword)
                return Fail("エンティティ名がありません");
            if (!SetName(inst, FLexeme))
                return Fail("エンティティ名が長すぎます");
            if (!Expect(tLParen, "(") || !params(inst))
                return false;
            // Inside a feature comment the closing semicolon may be left out.
            if (!SkipBlanks())
                return false;
            if (FPos < FText.size() && FText[FPos] == ';')
                ++FPos;
            else if (!FInSxf)
                return Fail(";がありません");
            section = FSection;
            return true;
        }
        default:
            return Fail("構文が不正です");
        }
    }
}

bool TStepReader::Next(TStepInstance& inst, TStepSection& section) {
    return NextOf(inst, section, [this](TStepInstance& i) { return ParseParams(i.params, 1); });
}

bool TStepReader::ParseFlat(TStepFile& file, TStepSpan& out, int depth) {
    // The opening parenthesis is taken; the items gather in this depth's
    // scratch list and go to the value table as one run when it closes.
    if (depth > kMaxDepth)
        return Fail("リストが深すぎます");
    std::vector<TStepVal>& items = file.FScratch[depth];
    items.clear();
    out = TStepSpan{};
    if (!SkipBlanks())
        return false;
    if (FPos < FText.size() && FText[FPos] == ')') {
        ++FPos;
        return true;
    }
    auto set = [&](TStepVal& v, TStepValue::Kind kind, std::string_view text) {
        if (text.size() > TStepVal::kMaxCount)
            return Fail("文字列が長すぎます");
        v.ptr = text.data();
        v.bits = (uint32_t(kind) << TStepVal::kCountBits) | uint32_t(text.size());
        return true;
    };
    while (true) {
        TStepVal v;
        Tok t = Lex();
        switch (t) {
        case tString:
            if (FLexeme.data() == FDecoded.data()) {
                file.FStrings.push_back(FDecoded);
                if (!set(v, TStepValue::String, file.FStrings.back()))
                    return false;
            } else if (!set(v, TStepValue::String, FLexeme)) {
                return false;
            }
            break;
        case tNumber:
            if (!set(v, TStepValue::Number, FLexeme))
                return false;
            break;
        case tEnum:
            if (!set(v, TStepValue::Enum, FLexeme))
                return false;
            break;
        case tRef: {
            uint64_t id = 0;
            std::from_chars(FLexeme.data(), FLexeme.data() + FLexeme.size(), id);
            v.ptr = FLexeme.data();
            v.bits = (uint32_t(TStepValue::Ref) << TStepVal::kCountBits) |
                     (id < TStepVal::kMaxCount ? static_cast<uint32_t>(id) + 1 : 0);
            break;
        }
        case tDollar:
            v.bits = uint32_t(TStepValue::Null) << TStepVal::kCountBits;
            break;
        case tStar:
            v.bits = uint32_t(TStepValue::Star) << TStepVal::kCountBits;
            break;
        case tLParen:
        case tKeyword: { // a list, or a typed parameter NAME(value)
            if (t == tKeyword) {
                v.ptr = FLexeme.data();
                if (!Expect(tLParen, "("))
                    return false;
            }
            TStepSpan kids;
            if (!ParseFlat(file, kids, depth + 1))
                return false;
            // The items' start in the table until this value has its place.
            v.bits = (uint32_t(TStepValue::List) << TStepVal::kCountBits) | kids.count;
            v.rel = kids.count ? int32_t(reinterpret_cast<uintptr_t>(kids.b) - 1) : 0;
            break;
        }
        case tError:
            return false;
        default:
            return Fail("パラメータが不正です");
        }
        if (items.size() >= TStepVal::kMaxCount)
            return Fail("リストが長すぎます");
        items.push_back(v);
        t = Lex();
        if (t == tRParen)
            break;
        if (t == tError)
            return false;
        if (t != tComma)
            return Fail("パラメータの区切りが不正です");
    }
    // Until the table is whole a run is named by its start + 1; a list's
    // items lie relative to it from here on.
    const size_t base = file.FVals.size();
    if (base + items.size() >= size_t(INT32_MAX))
        return Fail("値が多すぎます");
    out.b = reinterpret_cast<const TStepVal*>(uintptr_t(base) + 1);
    out.count = static_cast<uint32_t>(items.size());
    for (size_t j = 0; j < items.size(); ++j)
        if (items[j].kind() == TStepValue::List && items[j].count())
            items[j].rel -= int32_t(base + j);
    file.FVals.insert(file.FVals.end(), items.begin(), items.end());
    return true;
}

std::string_view TStepVal::text() const noexcept {
    switch (kind()) {
    case TStepValue::String:
    case TStepValue::Number:
    case TStepValue::Enum:
        return {ptr, count()};
    case TStepValue::List:
    case TStepValue::Ref: {
        // A keyword or the digits of a reference: as far as they go.
        if (!ptr)
            return {};
        size_t n = 0;
        while (IsKeyChar(ptr[n]))
            ++n;
        return {ptr, n};
    }
    default:
        return {};
    }
}

bool TStepReader::LexAll(int64_t& tokens) {
    tokens = 0;
    while (true) {
        const Tok t = Lex();
        if (t == tError)
            return false;
        if (t == tEnd)
            return true;
        ++tokens;
    }
}

bool TStepFile::Parse(std::string_view bytes, uint8_t (*tagOf)(std::string_view)) {
    Header.clear();
    Data.clear();
    FVals.clear();
    FStrings.clear();
    FError.clear();
    // About one value in eight bytes, one instance in forty.
    FVals.reserve(bytes.size() / 10 + 16);
    Data.reserve(bytes.size() / 40 + 16);
    TStepReader reader(bytes);
    TStepItem inst;
    TStepSection section = TStepSection::None;
    auto params = [&](TStepItem& i) { return reader.ParseFlat(*this, i.params, 1); };
    while (reader.NextOf(inst, section, params)) {
        inst.tag = tagOf ? tagOf(inst.name()) : 0;
        (section == TStepSection::Header ? Header : Data).push_back(inst);
    }
    if (reader.Failed()) {
        FError = reader.Error();
        Header.clear();
        Data.clear();
        FVals.clear();
        return false;
    }
    // The runs' starts become addresses in the whole table.
    auto fix = [this](const TStepVal*& b, uint32_t count) {
        b = count ? FVals.data() + (reinterpret_cast<uintptr_t>(b) - 1) : nullptr;
    };
    for (TItems* items : {&Header, &Data})
        for (TStepItem& i : *items)
            fix(i.params.b, i.params.count);
    return true;
}

// ---------------------------------------------------------------------------

void TStepWriter::BeginFile() {
    FOut += "ISO-10303-21;\nHEADER;\n";
}

void TStepWriter::BeginData() {
    FOut += "ENDSEC;\nDATA;\n";
}

void TStepWriter::EndFile() {
    FOut += "ENDSEC;\nEND-ISO-10303-21;\n";
}

void TStepWriter::Entity(int64_t id, std::string_view name, const std::vector<std::string>& params,
                         bool sxfComment) {
    if (sxfComment)
        FOut += "/*SXF\n";
    if (id > 0) {
        FOut += '#';
        FOut += std::to_string(id);
        FOut += " = ";
    }
    FOut += name;
    FOut += '(';
    for (size_t i = 0; i < params.size(); ++i) {
        if (i)
            FOut += ',';
        FOut += params[i];
    }
    FOut += ')';
    if (sxfComment)
        FOut += "\nSXF*/\n";
    else
        FOut += ";\n";
}

std::string TStepWriter::Str(std::string_view bytes) {
    // A string holds basic Latin only: every other character of the code
    // page goes as its UTF-16 units in \X2\...\X0\, control bytes as \X\hh,
    // and a byte that begins no character of the code page (a lead byte
    // without its trail byte, a byte the code page leaves undefined) as the
    // escaped byte unit DC00 + byte, which the reader gives back as that
    // byte: what is written reads back as the same bytes.
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto hex = [&](std::string& out, uint32_t v, int digits) {
        for (int d = digits - 1; d >= 0; --d)
            out += kHex[(v >> (4 * d)) & 0xF];
    };
    std::string out;
    out.reserve(bytes.size() + 2);
    out += '\'';
    auto latin = [&](unsigned char c) {
        if (c == '\'')
            out += "''";
        else if (c == '\\')
            out += "\\\\";
        else
            out += static_cast<char>(c);
    };
    std::u16string units;
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c <= 0x7E) {
            latin(c);
            ++i;
            continue;
        }
        if (c < 0x80) {
            out += "\\X\\";
            hex(out, c, 2);
            ++i;
            continue;
        }
        // A run of code-page characters beyond basic Latin, as UTF-16 units.
        size_t j = i;
        while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= 0x80)
            j += IsAnsiLeadByte(static_cast<unsigned char>(bytes[j])) && j + 1 < bytes.size() ? 2 : 1;
        j = std::min(j, bytes.size());
        units.clear();
        StepUnits(bytes.substr(i, j - i), units);
        bool open = false;
        for (const char16_t u : units) {
            const bool plain = u >= 0x20 && u <= 0x7E;
            if (plain && open)
                out += "\\X0\\";
            else if (!plain && !open)
                out += "\\X2\\";
            open = !plain;
            if (plain)
                latin(static_cast<unsigned char>(u));
            else
                hex(out, u, 4);
        }
        if (open)
            out += "\\X0\\";
        i = j;
    }
    out += '\'';
    return out;
}

} // namespace kel
