#include "core/base/ByteTrie.h"

#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <cstring>
#include <string>

namespace kel {

namespace {

// Simple case pairs of the letters a double-byte code page holds: ASCII,
// Latin-1 letters, Greek, Cyrillic, the full-width Latin forms and the
// Roman numerals. Fixed tables, so that keys never depend on the process
// locale.
char32_t LowerOf(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    if (c >= 0xFF21 && c <= 0xFF3A)
        return c + 0x20;
    if (c >= 0x2160 && c <= 0x216F) // Roman numerals
        return c + 0x10;
    return c;
}

char32_t UpperOf(char32_t c) {
    if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
        (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    if (c >= 0xFF41 && c <= 0xFF5A)
        return c - 0x20;
    if (c >= 0x2170 && c <= 0x217F)
        return c - 0x10;
    return c;
}

// The one code point of a short UTF-8 text, or 0 when it is not exactly one.
char32_t SingleCodePoint(const std::string& u) {
    const std::u16string w = Utf8ToUtf16(u);
    if (w.size() != 1)
        return 0;
    return w[0];
}

// The two-byte character ch mapped through f, in code-page bytes; ch itself
// when the mapping changes nothing or the result is not two bytes.
std::string MapDoubleByte(const std::string& ch, char32_t (*f)(char32_t)) {
    bool lossy = false;
    const char32_t c = SingleCodePoint(FromAnsi(std::string_view(ch), &lossy));
    if (lossy || c == 0)
        return ch;
    const char32_t m = f(c);
    if (m == c)
        return ch;
    const AnsiString back = ToAnsi(Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(m))), &lossy);
    if (lossy || back.size() != 2)
        return ch;
    return back.bytes();
}

} // namespace

// ---------------------------------------------------------------------------
// TAnsiStrTree

TAnsiStrTree::TAnsiStrTree() {
    wkList.reserve(128);
}

TAnsiStrTreeNode* TAnsiStrTree::NewNode() {
    wkList.push_back(std::make_unique<TAnsiStrTreeNode>());
    return wkList.back().get();
}

TAnsiStrTreeNode* TAnsiStrTree::Root() {
    if (!FRoot)
        FRoot = NewNode();
    return FRoot;
}

TAnsiStrTreeNode* TAnsiStrTree::Walk(TAnsiStrTreeNode* n, uint8_t b) {
    if (!n->Child[b])
        n->Child[b] = NewNode();
    return n->Child[b];
}

// The node of one character: reached by its lower-case form (an existing
// path is followed as it is); for a new node the upper-case form and the character as given (where
// it is a third form, such as the IBM Roman numerals) are linked to the same
// node where their slots are free. A slot that already leads somewhere
// belongs to a stored key (one added with its own case) and is kept.
// A form's lead byte keeps its own lead node, so unrelated characters of the
// other lead byte (87 40 beside FA 40) never share a path.
TAnsiStrTreeNode* TAnsiStrTree::CaseNode(TAnsiStrTreeNode* n, std::string_view lower, std::string_view other1,
                                         std::string_view other2, std::string_view other3,
                                         std::string_view other4, std::string_view other5) {
    auto leadOf = [this, n](std::string_view f) {
        TAnsiStrTreeNode* l = n;
        for (size_t k = 0; k + 1 < f.size(); ++k)
            l = Walk(l, static_cast<uint8_t>(f[k]));
        return l;
    };
    TAnsiStrTreeNode* lead = leadOf(lower);
    const auto lowerLast = static_cast<uint8_t>(lower.back());
    if (lead->Child[lowerLast])
        return lead->Child[lowerLast]; // an existing path is followed as it is
    TAnsiStrTreeNode* c = Walk(lead, lowerLast);
    for (std::string_view f : {other1, other2, other3, other4, other5}) {
        if (f.empty() || f == lower)
            continue;
        TAnsiStrTreeNode* l = leadOf(f);
        const auto last = static_cast<uint8_t>(f.back());
        if (!l->Child[last])
            l->Child[last] = c;
    }
    return c;
}

void TAnsiStrTree::AddString(const AnsiString& S, void* Data) {
    TAnsiStrTreeNode* n = Root();
    for (unsigned char b : S.view())
        n = Walk(n, b);
    n->Terminate = true;
    n->Data = Data;
}

void TAnsiStrTree::AddIString(const AnsiString& S, void* Data) {
    TAnsiStrTreeNode* n = Root();
    const std::string_view s = S.view();
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (IsAnsiLeadByte(b) && i + 1 < s.size()) {
            const std::string ch(s.substr(i, 2));
            const std::string lower = MapDoubleByte(ch, LowerOf);
            const std::string upper = MapDoubleByte(lower, UpperOf);
            // Code page 932 holds the Roman numerals twice in each case (NEC
            // 87 54.. and IBM FA 4A.. capitals, IBM FA 40.. and NEC-selected
            // EE EF.. small ones): every form meets in the one node.
            std::string alt1, alt2, alt3;
            if (SystemCodePage() == 932 && lower.size() == 2) {
                const auto l0 = static_cast<unsigned char>(lower[0]),
                           l1 = static_cast<unsigned char>(lower[1]);
                int i = -1;
                if (l0 == 0xFA && l1 >= 0x40 && l1 <= 0x49)
                    i = l1 - 0x40;
                else if (l0 == 0xEE && l1 >= 0xEF && l1 <= 0xF8)
                    i = l1 - 0xEF;
                if (i >= 0) {
                    alt1 = std::string{static_cast<char>(0xFA), static_cast<char>(0x40 + i)};
                    alt2 = std::string{static_cast<char>(0xEE), static_cast<char>(0xEF + i)};
                    alt3 = std::string{static_cast<char>(0xFA), static_cast<char>(0x4A + i)};
                }
            }
            n = CaseNode(n, lower, upper, ch, alt1, alt2, alt3);
            i += 2;
            continue;
        }
        const char c = static_cast<char>(b);
        if (b >= 'A' && b <= 'Z')
            n = CaseNode(n, std::string(1, static_cast<char>(b + 32)), std::string_view(&c, 1), {});
        else if (b >= 'a' && b <= 'z')
            n = CaseNode(n, std::string_view(&c, 1), std::string(1, static_cast<char>(b - 32)), {});
        else
            n = Walk(n, b);
        ++i;
    }
    n->Terminate = true;
    n->Data = Data;
}

bool TAnsiStrTree::SearchString(const AnsiString& S, void*& Data) const {
    Data = nullptr;
    const TAnsiStrTreeNode* n = FRoot;
    if (!n)
        return false;
    for (unsigned char b : S.view()) {
        n = n->Child[b];
        if (!n)
            return false;
    }
    if (!n->Terminate)
        return false;
    Data = n->Data;
    return true;
}

void TAnsiStrTree::Clear() {
    FRoot = nullptr;
    wkList.clear();
}

// ---------------------------------------------------------------------------
// TStackStream

TStackStream::TStackStream(int32_t ACapacity, bool AValFlg)
    : FCapacity(ACapacity > 0 ? ACapacity : 16384), FValFlg(AValFlg) {
    FDataAry.assign(static_cast<size_t>(FCapacity), 0);
}

void TStackStream::PushRaw(uint8_t b) {
    if (FPosition >= Count()) {
        if (FValFlg) {
            if (Count() > INT32_MAX - FCapacity)
                throw ERangeError("Stack too large");
            FDataAry.resize(FDataAry.size() + static_cast<size_t>(FCapacity), 0);
        } else {
            // Fixed size: drop the oldest byte.
            std::memmove(FDataAry.data(), FDataAry.data() + 1, FDataAry.size() - 1);
            --FPosition;
        }
    }
    FDataAry[static_cast<size_t>(FPosition)] = b;
    ++FPosition;
}

uint16_t TStackStream::DataAryW(int32_t Index) const {
    if (Index < 0 || Index >= CountW())
        throw ERangeError("Stack index out of range");
    uint16_t v;
    std::memcpy(&v, FDataAry.data() + 2 * static_cast<size_t>(Index), 2);
    return v;
}

uint32_t TStackStream::DataAryDW(int32_t Index) const {
    if (Index < 0 || Index >= CountDW())
        throw ERangeError("Stack index out of range");
    uint32_t v;
    std::memcpy(&v, FDataAry.data() + 4 * static_cast<size_t>(Index), 4);
    return v;
}

bool TStackStream::BytePush(uint8_t data) {
    if (!FDupFlg && FPosition > 0 && FDataAry[static_cast<size_t>(FPosition) - 1] == data)
        return true;
    PushRaw(data);
    return true;
}

bool TStackStream::WordPush(uint16_t data) {
    if (!FDupFlg && PositionW() > 0 && DataAryW(PositionW() - 1) == data)
        return true;
    PushRaw(static_cast<uint8_t>(data & 0xFF));
    PushRaw(static_cast<uint8_t>(data >> 8));
    return true;
}

bool TStackStream::DWordPush(uint32_t data) {
    if (!FDupFlg && PositionDW() > 0 && DataAryDW(PositionDW() - 1) == data)
        return true;
    // Low word then high word, each low byte first; pushed raw so that the
    // duplicate check applies to the whole value only.
    PushRaw(static_cast<uint8_t>(data & 0xFF));
    PushRaw(static_cast<uint8_t>((data >> 8) & 0xFF));
    PushRaw(static_cast<uint8_t>((data >> 16) & 0xFF));
    PushRaw(static_cast<uint8_t>(data >> 24));
    return true;
}

bool TStackStream::BytePop(uint8_t& data) {
    if (FPosition - FStart < 1)
        return false;
    data = FDataAry[static_cast<size_t>(--FPosition)];
    return true;
}

bool TStackStream::WordPop(uint16_t& data) {
    if (FPosition - FStart < 2)
        return false;
    const uint8_t hi = FDataAry[static_cast<size_t>(--FPosition)];
    const uint8_t lo = FDataAry[static_cast<size_t>(--FPosition)];
    data = static_cast<uint16_t>(lo | (hi << 8));
    return true;
}

bool TStackStream::DWordPop(uint32_t& data) {
    if (FPosition - FStart < 4)
        return false;
    uint16_t hi = 0, lo = 0;
    WordPop(hi);
    WordPop(lo);
    data = static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16);
    return true;
}

} // namespace kel
