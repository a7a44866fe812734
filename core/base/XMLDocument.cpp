/*
 * Turns XML held as lines, UTF-16 text, raw bytes or a file into a UTF-8 pugixml tree, and writes
 * that tree back. Opening goes from SetActive to LoadData, which picks a source by a fixed
 * priority, then through ParseBytes for undecided encodings or straight to ParseUtf8 for checking
 * and parsing. Closing goes through ReleaseDoc, which may save first. The tree lives in a shared
 * holder; the node wrappers over it are built on demand and dropped when FDocumentNode is reset.
 * FModified marks changes since loading or saving, and XML() rebuilds its lines when it differs
 * from FXMLStrRead.
 */
#include "core/base/XMLDocument.h"

#include "core/base/Stream.h"
#include "core/base/internal/Utf8Check.h"
#include "core/base/internal/XMLEntities.h"
#include "core/base/internal/XMLUtil.h"
#include "platform/sys/Codec.h"
#include "platform/win/SafeFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <utility>

namespace kel {

using namespace xmlutil;

namespace {

// Comments, processing instructions, the declaration and the DOCTYPE become nodes, so that they
// survive a save and SchemaRef can read the DOCTYPE. Text made of blanks only is dropped unless
// ParseUtf8 adds parse_ws_pcdata.
constexpr unsigned kBaseParseFlags = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_wconv_attribute |
                                     pugi::parse_eol | pugi::parse_declaration | pugi::parse_pi |
                                     pugi::parse_comments | pugi::parse_doctype;

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// Value of a pseudo-attribute in declaration text: the first occurrence of
// the name as a whole name (after the start or a blank, before '=' with
// optional blanks), then the text between the next quote and the following
// quote. A longer name that contains it (encodingT, xencoding) is not it.
std::string TakeItem(std::string_view text, std::string_view name, std::string_view def = {}) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t p = text.find(name);
    // A rejected hit moves the search on by one byte, so a longer name in front does not hide the
    // real item behind it.
    for (; p != std::string_view::npos; p = text.find(name, p + 1)) {
        if (p > 0 && !blank(text[p - 1]))
            continue;
        size_t e = p + name.size();
        while (e < text.size() && blank(text[e]))
            ++e;
        if (e < text.size() && text[e] == '=')
            break;
    }
    // The default answers only for a name that was not found; a name without a complete quoted
    // value gives an empty string.
    if (p == std::string_view::npos)
        return std::string(def);
    size_t q = text.find_first_of("'\"", p + name.size());
    if (q == std::string_view::npos)
        return {};
    size_t e = text.find_first_of("'\"", q + 1);
    if (e == std::string_view::npos)
        return {};
    return std::string(text.substr(q + 1, e - q - 1));
}

// The quoted text after the first occurrence of a keyword (SYSTEM "uri").
std::string QuotedAfter(std::string_view text, std::string_view keyword) {
    size_t p = text.find(keyword);
    if (p == std::string_view::npos)
        return {};
    size_t q = text.find_first_of("'\"", p + keyword.size());
    if (q == std::string_view::npos)
        return {};
    // The closing quote must be the same character as the opening one, so a URI in double quotes
    // may contain an apostrophe.
    size_t e = text.find(text[q], q + 1);
    if (e == std::string_view::npos)
        return {};
    return std::string(text.substr(q + 1, e - q - 1));
}

// The XML declaration at the start of text: [begin, end) including "<?xml" and "?>".
bool FindDeclaration(std::string_view text, size_t& begin, size_t& end) {
    begin = 0;
    // The byte-order mark is skipped but still counted: begin and end stay offsets into the text
    // as it was passed.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        begin = 3;
    if (text.substr(begin, 5) != "<?xml" || text.size() <= begin + 5)
        return false;
    // A blank has to follow, otherwise <?xml-stylesheet ...?> would pass for the declaration.
    char c = text[begin + 5];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
        return false;
    size_t e = text.find("?>", begin + 5);
    if (e == std::string_view::npos)
        return false;
    end = e + 2;
    return true;
}

// Removes the encoding pseudo-attribute (with the blanks before it) from the
// XML declaration at the start of text, unless it names a Unicode encoding.
void DropEncodingItem(std::string& text) {
    size_t db, de;
    if (!FindDeclaration(text, db, de))
        return;
    std::string_view decl(text.data() + db, de - db);
    for (size_t p = decl.find("encoding"); p != std::string_view::npos; p = decl.find("encoding", p + 1)) {
        size_t ws = p;
        // Walks back over the blanks before the name so that they go with it; the limit of 5 keeps
        // the "<?xml" itself out of reach.
        while (ws > 5 &&
               (decl[ws - 1] == ' ' || decl[ws - 1] == '\t' || decl[ws - 1] == '\r' || decl[ws - 1] == '\n'))
            --ws;
        if (ws == p)
            continue; // part of another word
        size_t i = p + 8;
        while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t' || decl[i] == '\r' || decl[i] == '\n'))
            ++i;
        if (i >= decl.size() || decl[i] != '=')
            continue;
        ++i;
        while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t' || decl[i] == '\r' || decl[i] == '\n'))
            ++i;
        if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\''))
            return;
        size_t close = decl.find(decl[i], i + 1);
        if (close == std::string_view::npos)
            return;
        std::string_view value = decl.substr(i + 1, close - i - 1);
        if (IEquals(value, "UTF-16") || IEquals(value, "UCS-2") || IEquals(value, "UNICODE"))
            return;
        // For <?xml version="1.0" encoding="Shift_JIS"?> the name starts at 20, ws is 19 and close
        // is 39, so 21 bytes go and <?xml version="1.0"?> remains. decl and value view the old
        // text and must not be used after this.
        text.erase(db + ws, close + 1 - ws);
        return;
    }
}

// Counts the bytes that are not continuation bytes (10xxxxxx), so a kana of three bytes counts
// once.
int Utf8Chars(std::string_view s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

std::string Utf8Prefix(std::string_view s, int chars) {
    size_t i = 0;
    int n = 0;
    while (i < s.size()) {
        // The cut falls just before the lead byte of the first character too many, so a character
        // is never split.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == chars)
                break;
            ++n;
        }
        ++i;
    }
    return std::string(s.substr(0, i));
}

[[noreturn]] void ThrowParseErrorAt(std::string_view text, std::ptrdiff_t at, std::string_view description) {
    size_t offset = static_cast<size_t>(std::max<std::ptrdiff_t>(0, at));
    if (offset > text.size())
        offset = text.size();
    int line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i) {
        // A CR directly before an LF is passed over and the LF counts, so CR LF makes one line and
        // a lone CR makes one too.
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    int column = Utf8Chars(text.substr(lineStart, offset - lineStart)) + 1;
    size_t lineEnd = text.find_first_of("\r\n", lineStart);
    std::string_view lineText = text.substr(
        lineStart, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - lineStart);
    std::string src = Utf8Prefix(lineText, 40);
    std::string reason = std::string(description) + " (列 " + std::to_string(column) + ")";
    std::string message = reason + "\r\n" + "行" + ": " + std::to_string(line) + "\r\n" + src;
    throw EDOMParseError(message, reason, line, column, src, static_cast<std::int64_t>(offset));
}

constexpr const char* kInvalidUtf8 = "UTF-8 として無効なバイトがあります";

// The parser's reason for a failure, in the system's words.
const char* ParseReason(pugi::xml_parse_status status) {
    switch (status) {
    case pugi::status_file_not_found:
        return "ファイルが見つかりません";
    case pugi::status_io_error:
        return "ファイルを読み取れません";
    case pugi::status_out_of_memory:
        return "メモリが不足しています";
    case pugi::status_unrecognized_tag:
        return "タグを認識できません";
    case pugi::status_bad_pi:
        return "処理命令または XML 宣言が正しくありません";
    case pugi::status_bad_comment:
        return "コメントが正しくありません";
    case pugi::status_bad_cdata:
        return "CDATA セクションが正しくありません";
    case pugi::status_bad_doctype:
        return "文書型宣言が正しくありません";
    case pugi::status_bad_pcdata:
        return "文字データが正しくありません";
    case pugi::status_bad_start_element:
        return "開始タグが正しくありません";
    case pugi::status_bad_attribute:
        return "属性が正しくありません";
    case pugi::status_bad_end_element:
        return "終了タグが正しくありません";
    case pugi::status_end_element_mismatch:
        return "終了タグが開始タグと一致しません";
    case pugi::status_append_invalid_root:
        return "この位置にノードを置くことはできません";
    case pugi::status_no_document_element:
        return "文書要素がありません";
    default:
        return "XML を解析できません";
    }
}

[[noreturn]] void ThrowParseError(std::string_view text, const pugi::xml_parse_result& r) {
    ThrowParseErrorAt(text, r.offset, ParseReason(r.status));
}

// The parser takes a sequence of top-level elements and character data
// outside the root as a document; a well-formed document has exactly one
// element and no character data at its top level.
void CheckTopLevel(std::string_view text, const pugi::xml_document& doc) {
    bool haveElement = false;
    // A document without any element needs no test here: the parser reports that itself as
    // status_no_document_element. offset_debug gives the node's place in the parsed buffer, which
    // serves as the position in the message.
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_cdata)
            ThrowParseErrorAt(text, c.offset_debug(), "文書要素の外に文字データがあります");
        if (c.type() == pugi::node_element) {
            if (haveElement)
                ThrowParseErrorAt(text, c.offset_debug(), "文書要素が二つ以上あります");
            haveElement = true;
        }
    }
}

bool IsUtf8Name(std::string_view enc) {
    return IEquals(enc, "UTF-8") || IEquals(enc, "UTF8");
}

std::string ReadWholeFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    if (!f)
        throw EFOpenError("ファイル " + name + " を開けません");
    // Read at once when the size is known; a stream that cannot tell its
    // size (a pipe) is read to its end.
    std::string bytes;
    // On a pipe this seek fails and tellg then answers -1, which selects the reading loop further
    // down.
    f.seekg(0, std::ios::end);
    const std::streamoff size = f.tellg();
    if (size >= 0) {
        f.seekg(0, std::ios::beg);
        bytes.resize(static_cast<size_t>(size));
        f.read(bytes.data(), static_cast<std::streamsize>(size));
        // gcount tells how much really arrived; a file that became shorter since the seek is an
        // error and not a shorter document.
        bytes.resize(static_cast<size_t>(f.gcount()));
        if (f.bad() || bytes.size() != static_cast<size_t>(size))
            throw EReadError("ファイル " + name + " を読み取れません");
        return bytes;
    }
    // The failed seek left its error flag set, and nothing could be read until it is cleared.
    f.clear();
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (f.bad())
        throw EReadError("ファイル " + name + " を読み取れません");
    return bytes;
}

// A block of the parser's allocation function, freed by its function.
struct TParserFree {
    // A block goes back through the function set at the time of freeing, so the parser's memory
    // functions must not be exchanged while a block is in use.
    void operator()(char* b) const { pugi::get_memory_deallocation_function()(b); }
};
using TParserBlock = std::unique_ptr<char, TParserFree>;

// A regular file's bytes read straight into a block the parser can parse in
// place (one byte of room after them), so that they are neither zeroed nor
// copied first; null when the file's size is not known (a pipe) or no such
// block is had: the caller reads it as a string then.
TParserBlock ReadFileForParser(const std::string& name, size_t& size) {
    // The handle closes itself on every return and throw below.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(name.c_str(), "rb"), &std::fclose);
    if (!f)
        throw EFOpenError("ファイル " + name + " を開けません");
    // The size is asked of the open handle, not of the name, so it belongs to the very file that
    // is read even if the name is replaced meanwhile.
    struct stat st {};
    if (fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0)
        return nullptr;
    const size_t want = static_cast<size_t>(st.st_size);
    // The extra byte is where ParseUtf8 puts the terminating NUL.
    TParserBlock block(static_cast<char*>(pugi::get_memory_allocation_function()(want + 1)));
    if (!block)
        return nullptr;
    size = std::fread(block.get(), 1, want, f.get());
    // A file that grew meanwhile reads as a string.
    if (std::ferror(f.get()) || size != want)
        throw EReadError("ファイル " + name + " を読み取れません");
    // A byte beyond the size fstat gave means the file has grown. The block is freed here, and the
    // null sends LoadData to ReadWholeFile, which opens the file again.
    if (std::fgetc(f.get()) != EOF)
        return nullptr;
    return block;
}

} // namespace

// ---------------------------------------------------------------------------

TXMLEncodingType DetectEncoding(std::string_view bytes) {
    // Compares the bytes at offset k with a signature; one that would reach past the end does not
    // match, so the callers need no length test.
    auto at = [&](size_t k, std::initializer_list<unsigned> v) {
        if (k + v.size() > bytes.size())
            return false;
        size_t i = 0;
        for (unsigned b : v)
            if (static_cast<unsigned char>(bytes[k + i++]) != b)
                return false;
        return true;
    };
    // Four-byte signatures at one offset: byte-order marks first, then the start of "<?" in the
    // different byte layouts. ParseBytes does not ask this table; it makes its own test of the
    // leading bytes.
    auto table = [&](size_t k) -> TXMLEncodingType {
        if (at(k, {0x00, 0x00, 0xFE, 0xFF}))
            return xetUCS_4BE;
        if (at(k, {0xFF, 0xFE, 0x00, 0x00}))
            return xetUCS_4LE;
        if (at(k, {0x00, 0x00, 0xFF, 0xFE}))
            return xetUCS_4Order2134;
        if (at(k, {0xFE, 0xFF, 0x00, 0x00}))
            return xetUCS_4Order3412;
        if (at(k, {0x00, 0x3C, 0x00, 0x3F}))
            return xetUTF_16BELike;
        if (at(k, {0x3C, 0x00, 0x3F, 0x00}))
            return xetUTF_16LELike;
        if (at(k, {0x3C, 0x3F, 0x78, 0x6D}))
            return xetUTF_8Like;
        if (at(k, {0x4C, 0x6F, 0xA7, 0x94}))
            return xetEBCDICLike;
        // Three zero bytes and a '<' decide nothing alone; the following bytes must confirm the
        // layout.
        if (at(k, {0x00, 0x00, 0x00, 0x3C})) {
            if (at(k + 4, {0x00, 0x00, 0x00, 0x3F}))
                return xetUCS_4BE;
            if (at(k + 4, {0x3C, 0x00, 0x00, 0x00}) && at(k + 8, {0x00, 0x00, 0x3C, 0x00}) &&
                at(k + 12, {0x00, 0x3C, 0x00, 0x00}))
                return xetUCS_4Like;
        }
        if (at(k, {0x3C, 0x00, 0x00, 0x00}) && at(k + 4, {0x3F, 0x00, 0x00, 0x00}))
            return xetUCS_4LE;
        return xetUnknown;
    };
    // The search goes through all the bytes, not just the start, and the first hit wins: the table
    // is tried at even offsets, the UTF-8 mark at each offset. Two blanks before "<?xm" still give
    // xetUTF_8Like, at k = 2. Input shorter than four bytes is xetUnknown.
    for (size_t k = 0; k + 4 <= bytes.size(); ++k) {
        TXMLEncodingType r = xetUnknown;
        if (k % 4 == 0)
            r = table(k);
        if (k % 4 == 2) {
            r = table(k);
            if (r == xetUnknown && at(k, {0xFE, 0xFF, 0x00, 0x00}))
                r = xetUTF_16BE;
            if (r == xetUnknown && at(k, {0xFF, 0xFE, 0x00, 0x00}))
                r = xetUTF_16LE;
        }
        if (r == xetUnknown && at(k, {0xEF, 0xBB, 0xBF}))
            r = xetUTF_8;
        if (r != xetUnknown)
            return r;
    }
    return xetUnknown;
}

// ---------------------------------------------------------------------------

std::shared_ptr<TXMLDocument> TXMLDocument::Create() {
    // Documents are held by shared_ptr from the start, because the nodes take weak_from_this and
    // DocumentElement takes shared_from_this.
    return std::make_shared<TXMLDocument>(Token{});
}

std::shared_ptr<TXMLDocument> TXMLDocument::Create(std::string_view fileName) {
    auto doc = Create();
    doc->FFileName = fileName;
    // A file name opens the document at once, so loading errors come out of Create; an empty name
    // gives an inactive document.
    if (!doc->FFileName.empty())
        doc->SetActive(true);
    return doc;
}

TXMLDocument::~TXMLDocument() {
    // An exception that left a destructor would end the program, so those of the event handlers
    // are caught as well. A BeforeClose that throws also skips the automatic save.
    try {
        if (Active()) {
            if (BeforeClose)
                BeforeClose(*this);
            ReleaseDoc(true);
            if (AfterClose)
                AfterClose(*this);
        }
    } catch (...) {
        // A failed automatic save cannot be reported from here.
    }
}

void TXMLDocument::CheckActive() const {
    if (!FDOMDocument)
        throw EXMLDocError("アクティブドキュメントがありません");
}

// Setting the state it already has does nothing and fires no events. When LoadData throws, the
// document stays inactive and AfterOpen does not run; when the automatic save in ReleaseDoc
// throws, the document stays open and AfterClose does not run.
void TXMLDocument::SetActive(bool value) {
    if (value == Active())
        return;
    if (value) {
        if (BeforeOpen)
            BeforeOpen(*this);
        LoadData();
        if (AfterOpen)
            AfterOpen(*this);
    } else {
        if (BeforeClose)
            BeforeClose(*this);
        ReleaseDoc(true);
        if (AfterClose)
            AfterClose(*this);
    }
}

// Parses UTF-8 text without a byte-order mark into holder. own is either null or a block from the
// parser's allocator that begins with text and has one spare byte behind it; ownership passes to
// this method at once, whether it succeeds or throws. Without own, text only has to live until the
// call returns.
void TXMLDocument::ParseUtf8(std::string_view text, std::shared_ptr<TDomHolder>& holder, char* own) {
    FTextFiltered = false;
    if (FTextFilter) {
        // The filter reads the text before the parser (in place) changes it.
        TParserBlock whole(own);
        std::string shorter;
        if (FTextFilter(text, shorter)) {
            // The attempt gets a holder of its own, so a failure leaves nothing behind in the
            // caller's tree.
            auto filtered = std::make_shared<TDomHolder>();
            // The shorter text is parsed without the filter, which is back
            // however the parse ends.
            struct TPutBack {
                TTextFilter& To;
                TTextFilter Kept;
                ~TPutBack() { To = std::move(Kept); }
            } putBack{FTextFilter, std::exchange(FTextFilter, nullptr)};
            // A shortened text that fails with an EKelError is dropped without a message. The
            // whole text is parsed below, and its errors are the ones the caller sees.
            try {
                ParseUtf8(shorter, filtered);
                holder = std::move(filtered);
                // Must follow the nested call, which clears the flag on entry.
                FTextFiltered = true;
                return;
            } catch (const EKelError&) {
            }
        }
        own = whole.release();
    }
    // The parser takes bytes as they come; a document that is not UTF-8
    // (a Shift_JIS file without its declaration) must not reach the tree,
    // or every save would write bytes that are not UTF-8 either. The bytes
    // are checked while they are copied into the buffer the parser parses
    // in place and the document then owns: one pass over them, where the
    // parser would copy them again (bytes already in such a buffer are
    // checked where they lie). The copy ends in a NUL, which the parser's
    // own copy adds too, so the parse is the same.
    TParserBlock buffer(own ? own
                            : static_cast<char*>(pugi::get_memory_allocation_function()(text.size() + 1)));
    // Stays true when no buffer could be had, since nothing has then looked for an ampersand and
    // the reference checks have to run.
    bool mayHaveReference = true;
    if (buffer) {
        const TUtf8Copy copy = own ? CheckUtf8(text) : CopyCheckedUtf8(text, buffer.get());
        buffer.get()[text.size()] = '\0';
        if (copy.InvalidAt != std::string_view::npos)
            ThrowParseErrorAt(text, static_cast<std::ptrdiff_t>(copy.InvalidAt), kInvalidUtf8);
        // Without an ampersand there is no entity or character reference, which spares the text
        // the search for bad ones.
        mayHaveReference = copy.HasAmpersand;
    } else if (const size_t at = FindInvalidUtf8(text); at != std::string_view::npos) {
        ThrowParseErrorAt(text, static_cast<std::ptrdiff_t>(at), kInvalidUtf8);
    }
    // The parser knows only the predefined entities: internal entities of the
    // internal subset are expanded first, and a reference to any other is refused.
    std::string expanded;
    try {
        if (ExpandInternalEntities(text, expanded, mayHaveReference)) {
            // text now views expanded, which has to live until load_buffer has copied it. The
            // buffer still holds the unexpanded bytes, so it is dropped and the copying branch
            // below is taken.
            text = expanded;
            buffer.reset();
        }
    } catch (const EEntityError& e) {
        ThrowParseErrorAt(text, static_cast<std::ptrdiff_t>(e.Offset), e.what());
    }
    // The parser turns any number into bytes: a reference beyond Unicode or
    // to a surrogate would put bytes that are not UTF-8 into the tree.
    if (mayHaveReference || !expanded.empty())
        if (const size_t at = FindBadCharacterReference(text); at != std::string_view::npos)
            ThrowParseErrorAt(text, static_cast<std::ptrdiff_t>(at), "文字参照が正しくありません");
    unsigned flags = kBaseParseFlags;
    if (FParseOptions & poPreserveWhiteSpace)
        flags |= pugi::parse_ws_pcdata;
    // Naming UTF-8 switches off the parser's own detection, as an encoding declared in the text no
    // longer describes these bytes. The in-place call takes over the block and rewrites it while
    // parsing, so a text that lies in that block is no longer the source text afterwards.
    pugi::xml_parse_result r =
        buffer ? holder->doc.load_buffer_inplace_own(buffer.release(), text.size() + 1, flags,
                                                     pugi::encoding_utf8)
               : holder->doc.load_buffer(text.data(), text.size(), flags, pugi::encoding_utf8);
    // The offset belongs to the text the parser was given, which is the expanded copy when
    // entities were replaced.
    if (!r)
        ThrowParseError(text, r);
    CheckTopLevel(text, holder->doc);
}

void TXMLDocument::ParseBytes(std::string_view bytes, std::shared_ptr<TDomHolder>& holder, char* own) {
    // The block is owned from the first line on, so the converting branches, which do not pass it
    // on, free it when they return or throw; until then bytes may still view it.
    TParserBlock block(own);
    auto sw = [&](size_t n, std::initializer_list<unsigned> v) {
        if (bytes.size() < n)
            return false;
        size_t i = 0;
        for (unsigned b : v)
            if (static_cast<unsigned char>(bytes[i++]) != b)
                return false;
        return true;
    };
    // A conversion the system cannot do is reported under the encoding's name, as an error of the
    // document.
    auto convert = [&](std::string_view data, const char* from) {
        try {
            return ConvertEncoding(data, from, "UTF-8");
        } catch (const EConvertError&) {
            throw EXMLDocError(std::string("エンコーディング \"") + from + "\" はサポートされていません");
        }
    };
    // Byte-order marks and the UTF-16/32 forms of "<?" decide first.
    if (sw(4, {0x00, 0x00, 0xFE, 0xFF}))
        return ParseUtf8(convert(bytes.substr(4), "UTF-32BE"), holder);
    // The four-byte marks have to be tested before the two-byte ones: FF FE 00 00 also begins with
    // FF FE and would otherwise be read as UTF-16LE.
    if (sw(4, {0xFF, 0xFE, 0x00, 0x00}))
        return ParseUtf8(convert(bytes.substr(4), "UTF-32LE"), holder);
    if (sw(2, {0xFE, 0xFF}))
        return ParseUtf8(convert(bytes.substr(2), "UTF-16BE"), holder);
    if (sw(2, {0xFF, 0xFE}))
        return ParseUtf8(convert(bytes.substr(2), "UTF-16LE"), holder);
    // Without a mark the first '<' shows the width and byte order, and the whole input is
    // converted. The four-byte forms again go first, because 3C 00 00 00 begins with 3C 00.
    if (sw(4, {0x00, 0x00, 0x00, 0x3C}))
        return ParseUtf8(convert(bytes, "UTF-32BE"), holder);
    if (sw(4, {0x3C, 0x00, 0x00, 0x00}))
        return ParseUtf8(convert(bytes, "UTF-32LE"), holder);
    if (sw(2, {0x00, 0x3C}))
        return ParseUtf8(convert(bytes, "UTF-16BE"), holder);
    if (sw(2, {0x3C, 0x00}))
        return ParseUtf8(convert(bytes, "UTF-16LE"), holder);
    std::string_view body = bytes;
    if (sw(3, {0xEF, 0xBB, 0xBF}))
        body.remove_prefix(3);
    // Bytes of a parser block are parsed where they lie, without their
    // byte-order mark.
    auto parseBody = [&] {
        if (!block)
            return ParseUtf8(body, holder);
        // The text has to start where the block starts, since that pointer is the one the parser
        // frees later. The ranges overlap, hence memmove: of 10 bytes with a mark, 7 move to the
        // front and the NUL goes to index 7.
        if (body.size() != bytes.size())
            std::memmove(block.get(), body.data(), body.size());
        const std::string_view text(block.get(), body.size());
        return ParseUtf8(text, holder, block.release());
    };
    // An 8-bit document: UTF-8 unless its declaration names another code page.
    size_t db, de;
    std::string enc;
    if (FindDeclaration(body, db, de))
        enc = TakeItem(body.substr(db, de - db), "encoding");
    // A declaration that could be read byte by byte cannot stand in 16-bit or 32-bit text, so
    // those names are disregarded here and the bytes are taken as UTF-8.
    if (enc.empty() || IsUtf8Name(enc) || IEquals(enc, "UTF-16") || IEquals(enc, "UCS-2") ||
        IEquals(enc, "UNICODE") || IEquals(enc, "UTF-32"))
        return parseBody();
    // iconv names: the declared name is tried as given (Shift_JIS, EUC-JP,
    // windows-1252, ...); Shift_JIS documents are read as code page 932,
    // the superset that Japanese Windows writes.
    std::string from = enc;
    if (IEquals(enc, "Shift_JIS") || IEquals(enc, "SJIS") || IEquals(enc, "Shift-JIS") ||
        IEquals(enc, "x-sjis") || IEquals(enc, "windows-31j"))
        from = "CP932";
    // The converted text keeps its declaration with the old name, which the parse ignores and
    // SerializeUtf8 replaces on output.
    ParseUtf8(convert(body, from.c_str()), holder);
}

// Takes the first source present: the lines, then pending UTF-16 text, then pending bytes, then
// the file; with none of them the result is an empty tree. The tree is built in a local holder and
// stored at the end, so a failed load leaves the document inactive.
void TXMLDocument::LoadData() {
    FDocSource = xdsNone;
    FTextFiltered = false;
    FXMLStrRead = -1;
    // Validation is the one parse option this DOM cannot offer.
    if (FParseOptions & poValidateOnParse)
        throw EXMLDocError("DOM 実装は IDOMParseOptions をサポートしていません");
    // poResolveExternals is never honoured: no DTD, external entity or URL is read.
    auto holder = std::make_shared<TDomHolder>();
    TXMLDocumentSource source = xdsNone;
    int strRead = -1;
    if (!FXMLStrings.empty()) {
        std::string text;
        // The lines are joined by LF with none after the last: "<a>" and "</a>" become
        // "<a>\n</a>".
        for (size_t i = 0; i < FXMLStrings.size(); ++i) {
            if (i)
                text += '\n';
            text += FXMLStrings[i];
        }
        ParseUtf8(text, holder);
        source = xdsXMLProperty;
        // Equal to the FModified of 0 set below, so XML() returns the given lines as they are
        // until something changes. For the other sources it is -1, and the first XML() call
        // serializes the tree.
        strRead = 0;
    } else if (FHasXMLData) {
        std::string text = Utf16ToUtf8(FXMLData);
        // Pending text is used up before it is parsed, so a text that fails is not tried again at
        // the next activation.
        FXMLData.clear();
        FHasXMLData = false;
        DropEncodingItem(text);
        // A U+FEFF at the start of the UTF-16 text arrives here as these three bytes, and
        // ParseUtf8 expects none.
        if (text.substr(0, 3) == "\xEF\xBB\xBF")
            text.erase(0, 3);
        ParseUtf8(text, holder);
        source = xdsXMLData;
    } else if (FHasSrcBytes) {
        // Has to be asked before the move: a short string keeps its bytes inside the object, so
        // the move can change their address. A view of our own bytes is therefore made anew over
        // the local string, while a view of the caller's bytes stays valid.
        const bool owned = FSrcView.data() == FSrcBytes.data();
        std::string bytes = std::move(FSrcBytes);
        std::string_view view = owned ? std::string_view(bytes) : FSrcView;
        FSrcBytes.clear();
        FSrcView = {};
        FHasSrcBytes = false;
        ParseBytes(view, holder);
        source = xdsStream;
    } else if (!FFileName.empty()) {
        size_t size = 0;
        if (TParserBlock block = ReadFileForParser(FFileName, size)) {
            const std::string_view bytes(block.get(), size);
            try {
                // From here ParseBytes owns the block, and bytes must not be read after the call.
                ParseBytes(bytes, holder, block.release());
            } catch (const EDOMParseError&) {
                // The failed parse has changed the bytes its message is
                // taken from: the message of the file's bytes as they stand.
                holder = std::make_shared<TDomHolder>();
                // The file is read anew, so this parse decides: it normally throws the same
                // failure with the right text, but its tree counts if the file has become readable
                // meanwhile.
                ParseBytes(ReadWholeFile(FFileName), holder);
            }
        } else {
            ParseBytes(ReadWholeFile(FFileName), holder);
        }
        source = xdsFile;
    }
    FDOMDocument = std::move(holder);
    FDocumentNode.reset();
    FDocSource = source;
    FXMLStrRead = strRead;
    FModified = 0;
}

// With doAutoSave, a changed document goes back to where it came from, the lines or the file;
// changes to one read from a stream, from text or from no source are dropped. The save comes
// before the resets, so a failed one leaves the document open with its changes.
void TXMLDocument::ReleaseDoc(bool autoSave) {
    if (autoSave && (FOptions & doAutoSave) && Modified() && FDOMDocument) {
        if (FDocSource == xdsXMLProperty) {
            RefreshXMLLines();
        } else if (FDocSource == xdsFile)
            SaveToFile();
    }
    FDocumentNode.reset();
    FDOMDocument.reset();
    FPrefixID = 0;
    FModified = 0;
    // For these sources the lines are just a copy that XML() made. LoadData prefers lines to all
    // else, so if they stayed, the next activation would parse them and not the file.
    if (FDocSource != xdsXMLProperty && FDocSource != xdsNone)
        FXMLStrings.clear();
}

// Takes over a ready tree. The current document is closed first, with its events and automatic
// save, and no source is read; a null value leaves the document inactive.
void TXMLDocument::SetDOMDocument(std::shared_ptr<TDomHolder> value) {
    SetActive(false);
    if (BeforeOpen)
        BeforeOpen(*this);
    FDOMDocument = std::move(value);
    FDocumentNode.reset();
    if (AfterOpen)
        AfterOpen(*this);
}

void TXMLDocument::SetFileName(std::string_view value) {
    if (value == FFileName)
        return;
    // The document is closed while FFileName still has the old name, so an automatic save goes to
    // the old file. In the other case the lines are cleared, because LoadData would prefer them to
    // the new file.
    if (Active() && FDocSource == xdsFile)
        SetActive(false);
    else
        FXMLStrings.clear();
    FFileName = value;
}

void TXMLDocument::SetParseOptions(TParseOptions value) {
    FParseOptions = value;
}

void TXMLDocument::SetXML(const std::vector<std::string>& lines) {
    // Closing comes first, because an automatic save still needs the file name that is cleared
    // next. The new lines are not parsed before the next activation.
    SetActive(false);
    FFileName.clear();
    FXMLStrings = lines;
}

void TXMLDocument::RefreshXMLLines() {
    std::string text = SerializeDom({FDOMDocument->doc, {}}, *FDOMDocument, LayoutWhiteSpace(*this));
    FXMLStrings.clear();
    size_t start = 0;
    // CR, LF and CR LF each end a line, and an end of line at the very end adds no empty one:
    // "a\r\nb\n" gives "a" and "b".
    while (start < text.size()) {
        size_t e = text.find_first_of("\r\n", start);
        if (e == std::string::npos)
            e = text.size();
        FXMLStrings.push_back(text.substr(start, e - start));
        if (e < text.size() && text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n')
            ++e;
        start = e + 1;
    }
    // Marks the lines as matching the tree at this state of the change counter.
    FXMLStrRead = FModified;
}

// An inactive document returns the stored lines untouched; an active one serializes again only
// when the counter has moved since.
std::vector<std::string> TXMLDocument::XML() {
    if (Active() && FXMLStrRead != FModified)
        RefreshXMLLines();
    return FXMLStrings;
}

IXMLNodePtr TXMLDocument::Node() {
    CheckActive();
    if (!FDocumentNode) {
        // The wrapper gets a weak reference to the document, since the document holds the wrapper
        // and a strong one would keep both alive for good. The bindings are copied in at this
        // point, which is why RegisterDocBinding discards the wrapper.
        FDocumentNode = TXMLNode::Wrap({FDOMDocument->doc, {}}, FDOMDocument, weak_from_this());
        FDocumentNode->FChildNodeClasses = FDocBindingInfo;
    }
    return FDocumentNode;
}

IXMLNodeListPtr TXMLDocument::ChildNodes() {
    return Node()->ChildNodes();
}

IXMLNodePtr TXMLDocument::DocumentElement() {
    CheckActive();
    pugi::xml_node root;
    // Searches from the end, so if edits have put several elements at the top level, the last one
    // is the document element.
    for (pugi::xml_node c = FDOMDocument->LastChild(FDOMDocument->doc); c; c = c.previous_sibling())
        if (c.type() == pugi::node_element) {
            root = c;
            break;
        }
    if (!root)
        return nullptr;
    // The node is looked up in the wrapper list and not wrapped afresh, so the caller gets the
    // same object that ChildNodes() holds.
    auto list = std::static_pointer_cast<TXMLNodeList>(ChildNodes());
    for (const auto& n : list->Items()) {
        TDomRef d = n->DOMNode();
        if (!d.IsAttribute() && d.node == root) {
            // The element keeps its document alive while a caller holds it.
            auto keep = std::make_shared<std::pair<std::shared_ptr<TXMLDocument>, IXMLNodePtr>>(
                shared_from_this(), n);
            // This pointer refers to the node but owns the pair, so both the document and the
            // wrapper stay until the caller lets go of it.
            return IXMLNodePtr(keep, n.get());
        }
    }
    return nullptr;
}

void TXMLDocument::SetDocumentElement(const IXMLNodePtr& value) {
    CheckActive();
    IXMLNodePtr old = DocumentElement();
    if (old)
        ChildNodes()->ReplaceNode(old, value);
    else
        ChildNodes()->Add(value);
}

bool TXMLDocument::IsEmptyDoc() const {
    return !FDOMDocument || !FDOMDocument->FirstChild(FDOMDocument->doc);
}

IXMLNodePtr TXMLDocument::AddChild(std::string_view tagName) {
    return Node()->AddChild(tagName);
}

IXMLNodePtr TXMLDocument::AddChild(std::string_view tagName, std::string_view namespaceURI) {
    return Node()->AddChild(tagName, namespaceURI, false, -1);
}

IXMLNodePtr TXMLDocument::CreateElement(std::string_view tagOrData, std::string_view namespaceURI) {
    return CreateNode(tagOrData, ntElement, namespaceURI);
}

// Makes a node that is not yet placed in the document. addlData is the namespace URI of an element
// or the content of a processing instruction; the other kinds ignore it.
IXMLNodePtr TXMLDocument::CreateNode(std::string_view nameOrData, TNodeType nodeType,
                                     std::string_view addlData) {
    CheckActive();
    // A pugixml node cannot exist without a parent, so new ones hang under the holder's limbo node
    // until they are inserted.
    pugi::xml_node limbo = FDOMDocument->Limbo();
    std::string data(nameOrData);
    std::string addl(addlData);
    TDomRef dom;
    switch (nodeType) {
    case ntElement: {
        // Checked before the node is made, so a refused name leaves nothing in limbo.
        CheckName(data);
        dom.node = limbo.append_child(pugi::node_element);
        dom.node.set_name(data.c_str());
        if (!addl.empty()) {
            std::string_view prefix = PrefixOf(data);
            // The declaration fits the name's prefix: "x:item" with "urn:a" gets xmlns:x="urn:a",
            // and "item" gets xmlns="urn:a".
            std::string decl = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
            dom.node.append_attribute(decl.c_str()).set_value(addl.c_str());
            FDOMDocument->nsFixups.insert(dom.node.internal_object());
        }
        break;
    }
    case ntAttribute: {
        CheckName(data);
        // An attribute needs an element to sit on, so a carrier element in limbo holds it.
        pugi::xml_node carrier = limbo.append_child(pugi::node_element);
        carrier.set_name("a");
        dom = {carrier, carrier.append_attribute(data.c_str())};
        break;
    }
    case ntText:
        dom.node = limbo.append_child(pugi::node_pcdata);
        dom.node.set_value(data.c_str());
        break;
    case ntCData:
        dom.node = limbo.append_child(pugi::node_cdata);
        dom.node.set_value(data.c_str());
        break;
    case ntComment:
        dom.node = limbo.append_child(pugi::node_comment);
        dom.node.set_value(data.c_str());
        break;
    case ntProcessingInstr:
        CheckName(data);
        dom.node = limbo.append_child(pugi::node_pi);
        dom.node.set_name(data.c_str());
        dom.node.set_value(addl.c_str());
        break;
    case ntEntityRef:
    case ntDocFragment:
        // The DOM here holds neither entity references nor fragments.
        throw EXMLDocError("無効なノードタイプ");
    case ntNotation:
        throw EXMLDocError("IDOMNode が必要です");
    default:
        throw EXMLDocError("無効なノードタイプ");
    }
    return TXMLNode::Wrap(dom, FDOMDocument, weak_from_this());
}

// Counts up until the prefix is not bound at the node. With a base of "NS" and NS1 already bound
// there, the first call gives NS2. The counter runs on between calls until ReleaseDoc resets it,
// and without a node the first candidate is taken.
std::string TXMLDocument::GeneratePrefix(const IXMLNodePtr& node) {
    for (;;) {
        ++FPrefixID;
        std::string p = FNSPrefixBase + std::to_string(FPrefixID);
        if (!node || node->FindNamespaceURI(p).empty())
            return p;
    }
}

// Tag name and namespace together form the key: a second registration replaces the class, and an
// empty class removes the entry, or does nothing if there is none.
void TXMLDocument::RegisterDocBinding(std::string_view tagName, const TXMLNodeClass& docNodeClass,
                                      std::string_view namespaceURI) {
    auto it = std::find_if(FDocBindingInfo.begin(), FDocBindingInfo.end(), [&](const TNodeClassInfo& i) {
        return i.NodeName == tagName && i.NamespaceURI == namespaceURI;
    });
    if (it != FDocBindingInfo.end()) {
        if (docNodeClass)
            it->NodeClass = docNodeClass;
        else
            FDocBindingInfo.erase(it);
    } else if (docNodeClass) {
        FDocBindingInfo.push_back({std::string(tagName), std::string(namespaceURI), docNodeClass});
    }
    // The cached wrapper carries the old bindings; the next Node() call makes one with the new
    // list.
    FDocumentNode.reset();
}

IXMLNodePtr TXMLDocument::GetDocBinding(std::string_view tagName, const TXMLNodeClass& docNodeClass,
                                        std::string_view namespaceURI) {
    // Registered before the root is wrapped, so that the wrapper can be made with the given class.
    RegisterDocBinding(tagName, docNodeClass, namespaceURI);
    if (Active())
        FDocumentNode.reset();
    else
        SetActive(true);
    // An empty document gets a root of the requested name. An existing root is returned whatever
    // its name is.
    if (!DocumentElement()) {
        if (namespaceURI.empty())
            AddChild(tagName);
        else
            AddChild(tagName, namespaceURI);
    }
    return DocumentElement();
}

void TXMLDocument::LoadFromFile(std::string_view fileName) {
    // Closed before the name changes, so an automatic save of the old document still goes to its
    // own file. An empty name loads the former file again.
    SetActive(false);
    if (!fileName.empty())
        FFileName = fileName;
    if (FFileName.empty())
        throw EXMLDocError("FileName は空白にできません");
    // LoadData looks at the file last, so every other pending source has to go or it would be
    // loaded in its place.
    FXMLData.clear();
    FHasXMLData = false;
    FSrcBytes.clear();
    FSrcView = {};
    FHasSrcBytes = false;
    FXMLStrings.clear();
    SetActive(true);
}

// The encoding argument is not used: ParseBytes decides from the bytes themselves. The stream is
// read from its beginning, wherever it stood.
void TXMLDocument::LoadFromStream(TStream& stream, TXMLEncodingType) {
    SetActive(false);
    FXMLStrings.clear();
    FXMLData.clear();
    FHasXMLData = false;
    std::int64_t size = stream.Seek(0, soEnd);
    stream.Seek(0, soBeginning);
    std::string bytes;
    // The size serves to reserve memory; how much is read is decided by Read returning nothing
    // more.
    if (size > 0)
        bytes.reserve(static_cast<size_t>(size));
    char buf[65536];
    for (;;) {
        std::int64_t n = stream.Read(buf, sizeof buf);
        if (n <= 0)
            break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    FSrcBytes = std::move(bytes);
    // LoadData recognizes bytes of our own by the view starting at FSrcBytes, so the view is set
    // after the move.
    FSrcView = FSrcBytes;
    FHasSrcBytes = true;
    SetActive(true);
}

void TXMLDocument::LoadFromXML(std::string_view xmlBytes) {
    SetActive(false);
    FXMLStrings.clear();
    FXMLData.clear();
    FHasXMLData = false;
    // Parsed straight from the caller's bytes: activation happens within this call.
    FSrcBytes.clear();
    FSrcView = xmlBytes;
    FHasSrcBytes = true;
    try {
        SetActive(true);
    } catch (...) {
        // Not parsed (the activation failed before it): the bytes stay
        // pending as a remembered stream would, in a copy of their own.
        if (FHasSrcBytes && FSrcView.data() != FSrcBytes.data()) {
            // LoadData clears FHasSrcBytes before it parses, so a flag still set means that
            // BeforeOpen or the option check threw. The caller's memory is good only for this
            // call, so the view must not go on pointing there.
            FSrcBytes.assign(FSrcView);
            FSrcView = FSrcBytes;
        }
        throw;
    }
}

void TXMLDocument::LoadFromXML(std::u16string_view xmlText) {
    SetActive(false);
    FXMLStrings.clear();
    FSrcBytes.clear();
    FSrcView = {};
    FHasSrcBytes = false;
    FXMLData.assign(xmlText);
    FHasXMLData = true;
    SetActive(true);
}

void TXMLDocument::Refresh() {
    CheckActive();
    // Kept in a local, because the decision below is made after the document has been released.
    TXMLDocumentSource source = FDocSource;
    // Changes are dropped without an automatic save, and the close events do not fire.
    ReleaseDoc(false);
    // The document is already released here, so it is inactive after this error.
    if (source != xdsXMLProperty && source != xdsFile)
        throw EXMLDocError("再表示は FileName または XML プロパティが設定されている場合のみサポートされます");
    SetActive(true);
}

void TXMLDocument::Resync() {
    CheckActive();
    // Drops the wrappers and keeps the tree; the next Node() call builds new wrappers from its
    // current state.
    FDocumentNode.reset();
}

std::string TXMLDocument::SerializeUtf8() {
    CheckActive();
    std::string out;
    StringWriter w;
    // Each top-level node is written on its own and followed by CR LF; an empty document gives an
    // empty string.
    for (pugi::xml_node c = FDOMDocument->FirstChild(FDOMDocument->doc); c;
         c = FDOMDocument->NextSibling(c)) {
        // Such a declaration is written by hand with its attributes in their order. The tree
        // itself is not changed: DeclItem still reports Shift_JIS after a save that wrote
        // encoding="UTF-8".
        if (c.type() == pugi::node_declaration && c.attribute("encoding")) {
            // The output is UTF-8 whatever the document declared.
            w.out += "<?xml";
            for (pugi::xml_attribute a : c.attributes()) {
                w.out += ' ';
                w.out += a.name();
                w.out += "=\"";
                w.out += std::string_view(a.name()) == "encoding" ? "UTF-8" : a.value();
                w.out += '"';
            }
            w.out += "?>";
        } else {
            xmlutil::PrintDomNode(c, w.out, LayoutWhiteSpace(*this));
        }
        w.out += "\r\n";
    }
    // A member of a local object is not moved by itself on return; without std::move the whole
    // text would be copied.
    return std::move(w.out);
}

void TXMLDocument::SaveToFile(std::string_view fileName) {
    CheckActive();
    // Saving under another name does not change FFileName, so later saves without a name still go
    // to the original file.
    std::string target = fileName.empty() ? FFileName : std::string(fileName);
    if (target.empty())
        throw EXMLDocError("FileName は空白にできません");
    win::SaveFileSafely(target, SerializeUtf8());
    // Reached only after a completed write, so a failed save leaves the document marked as
    // changed.
    FModified = 0;
}

void TXMLDocument::SaveToStream(TStream& stream) {
    std::string bytes = SerializeUtf8();
    size_t done = 0;
    while (done < bytes.size()) {
        // A stream may take fewer bytes than offered, so the rest is offered again. A result of
        // zero or less is an error, as the loop would otherwise never end.
        std::int64_t n = stream.Write(bytes.data() + done, static_cast<std::int64_t>(bytes.size() - done));
        if (n <= 0)
            throw EWriteError("ストリームに書き込めません");
        done += static_cast<size_t>(n);
    }
    FModified = 0;
}

void TXMLDocument::SaveToXML(std::u16string& xmlText) {
    CheckActive();
    // Does not go through SerializeUtf8, whose declaration names UTF-8 and describes bytes, not
    // 16-bit text. Neither SaveToXML resets FModified, so it does not count as a save.
    xmlText = Utf8ToUtf16(SerializeDom({FDOMDocument->doc, {}}, *FDOMDocument, LayoutWhiteSpace(*this)));
}

void TXMLDocument::SaveToXML(std::string& xmlBytes) {
    // This also covers an inactive document, which gives an empty string here, while the UTF-16
    // overload throws.
    if (IsEmptyDoc()) {
        xmlBytes.clear();
        return;
    }
    xmlBytes = SerializeUtf8();
}

std::string TXMLDocument::DeclItem(std::string_view name) {
    if (!FDOMDocument)
        return {};
    pugi::xml_node first = FDOMDocument->FirstChild(FDOMDocument->doc);
    std::string n(name);
    if (first.type() == pugi::node_declaration)
        return first.attribute(n.c_str()).value();
    // A processing instruction named xml, as CreateNode can make one, keeps its items as plain
    // text, so they are cut out by TakeItem.
    if (first.type() == pugi::node_pi && std::string_view(first.name()) == "xml")
        return TakeItem(first.value(), name);
    return {};
}

// Rebuilds the whole declaration, because XML fixes the order version, encoding, standalone.
// Setting the encoding on version="1.0" standalone="yes" thus puts it between the two. The old
// values are read before the attributes are removed, and an empty encoding or standalone is left
// out.
void TXMLDocument::SetDeclItem(std::string_view name, std::string_view value) {
    CheckActive();
    std::string version = DeclItem("version");
    if (version.empty())
        version = "1.0";
    std::string encoding = DeclItem("encoding");
    std::string standalone = DeclItem("standalone");
    if (name == "version")
        version = value;
    if (name == "encoding")
        encoding = value;
    if (name == "standalone")
        standalone = value;
    auto& dom = *FDOMDocument;
    pugi::xml_node first = dom.FirstChild(dom.doc);
    pugi::xml_node decl;
    bool newNode = false;
    if (first.type() == pugi::node_declaration) {
        decl = first;
        while (pugi::xml_attribute a = decl.first_attribute())
            dom.RemoveAttribute(decl, a);
    } else {
        // insert_child_before needs a node to stand before; in an empty document the limbo node
        // serves.
        pugi::xml_node anchor = first ? first : dom.Limbo();
        decl = dom.doc.insert_child_before(pugi::node_declaration, anchor);
        newNode = true;
        if (first.type() == pugi::node_pi && std::string_view(first.name()) == "xml") {
            dom.Park(first);
            // With the old instruction gone from the tree, the cached child list no longer fits
            // and is dropped whole. It is rebuilt with the new declaration, so nothing may be
            // inserted into it below.
            if (FDocumentNode)
                FDocumentNode->SetChildNodes(nullptr);
            newNode = false;
        }
    }
    if (!version.empty())
        decl.append_attribute("version").set_value(version.c_str());
    if (!encoding.empty())
        decl.append_attribute("encoding").set_value(encoding.c_str());
    if (!standalone.empty())
        decl.append_attribute("standalone").set_value(standalone.c_str());
    if (FDocumentNode && FDocumentNode->FChildNodes) {
        auto list = std::static_pointer_cast<TXMLNodeList>(FDocumentNode->FChildNodes);
        // A list that already exists does not see the new tree node; its wrapper goes in at index
        // 0 to match the tree.
        if (newNode)
            list->InsertRaw(0, FDocumentNode->CreateChildNode({decl, {}}));
    }
    // Counted directly, without DoNodeChange, so the node change events do not fire for the
    // declaration.
    FModified += 1;
}

std::string TXMLDocument::SchemaRef() {
    CheckActive();
    for (pugi::xml_node c = FDOMDocument->FirstChild(FDOMDocument->doc); c; c = FDOMDocument->NextSibling(c))
        if (c.type() == pugi::node_doctype) {
            std::string_view v = c.value();
            if (v.find("SYSTEM") != std::string_view::npos)
                return QuotedAfter(v, "SYSTEM");
            // Only the first DOCTYPE is looked at; one without SYSTEM leaves the answer to the
            // root's attributes.
            break;
        }
    IXMLNodePtr root = DocumentElement();
    if (!root)
        return {};
    // schemaLocation holds a namespace followed by a location, so the first word is cut off below:
    // " urn:a a.xsd" gives "a.xsd". Further pairs stay in the result. A noNamespaceSchemaLocation
    // of one word has nothing to cut and is returned as it is.
    XmlVar v = root->AttributeValueNS("schemaLocation", kXsiURI);
    std::string s = XmlVarToText(v);
    if (s.empty())
        s = XmlVarToText(root->AttributeValueNS("noNamespaceSchemaLocation", kXsiURI));
    size_t b = 0;
    while (b < s.size() && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    s.erase(0, b);
    for (size_t i = 0; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) <= ' ') {
            std::string rest = s.substr(i);
            size_t k = 0;
            while (k < rest.size() && static_cast<unsigned char>(rest[k]) <= ' ')
                ++k;
            return rest.substr(k);
        }
    return s;
}

void TXMLDocument::DoNodeChange(TXMLNode& node, TNodeChange changeType, bool beforeOperation) {
    // Each call counts, before and after an operation alike, so FModified shows that something
    // changed and not how many edits there were.
    ++FModified;
    const TNodeChangeEvent& ev = beforeOperation ? BeforeNodeChange : AfterNodeChange;
    if (ev)
        ev(node.shared_from_this(), changeType);
}

IXMLDocumentPtr CreateXMLDocumentFromFile(std::string_view fileName) {
    if (fileName.empty())
        throw EXMLDocError("FileName は空白にできません");
    return TXMLDocument::Create(fileName);
}

IXMLDocumentPtr CreateEmptyXMLDocument(std::string_view version) {
    auto doc = TXMLDocument::Create();
    // Activating without any source gives an empty tree, which has to exist before a version can
    // be set in it.
    doc->SetActive(true);
    if (!version.empty())
        doc->SetVersion(version);
    return doc;
}

IXMLDocumentPtr LoadXMLData(std::string_view xmlBytes) {
    auto doc = TXMLDocument::Create();
    doc->LoadFromXML(xmlBytes);
    return doc;
}

} // namespace kel
