// The byte-string trie (core/base/ByteTrie.h), loaded with keys from the
// input, in its exact and its case-insensitive form, and the byte stack.
// Properties: a search finds every key added, with the value stored last,
// and finds nothing that was not added (exact: the same bytes; insensitive:
// the same text up to the case of ASCII, full-width Latin, Greek and
// Cyrillic letters, judged by a table of this target's own); the trie never
// holds more nodes than the key bytes; the byte stack pops what was pushed.
#include "core/base/ByteTrie.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/Codec.h"

#include <map>

namespace {

using namespace kel;

bool Lead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The lower-case form of code-page-932 bytes: ASCII letters and the letter
// rows of the code page with case (full-width Latin, Greek, Cyrillic).
std::string Fold(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (Lead(b) && i + 1 < s.size()) {
            unsigned t = static_cast<unsigned char>(s[i + 1]);
            if (b == 0x82 && t >= 0x60 && t <= 0x79)
                t += 0x21;
            else if (b == 0x83 && t >= 0x9F && t <= 0xB6)
                t += 0x20;
            else if (b == 0x84 && t >= 0x40 && t <= 0x60)
                t = t - 0x40 < 15 ? t + 0x30 : t + 0x31;
            // The Roman numerals: NEC capitals 87 54.., IBM capitals FA 4A..
            // and NEC-selected small ones EE EF.. fold to the IBM small FA 40..
            unsigned lead = b;
            if (b == 0x87 && t >= 0x54 && t <= 0x5D)
                lead = 0xFA, t -= 0x14;
            else if (b == 0xFA && t >= 0x4A && t <= 0x53)
                t -= 0x0A;
            else if (b == 0xEE && t >= 0xEF && t <= 0xF8)
                lead = 0xFA, t -= 0xAF;
            out += static_cast<char>(lead);
            out += static_cast<char>(t);
            i += 2;
            continue;
        }
        out += static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
        ++i;
    }
    return out;
}

std::string SwapAsciiCase(std::string s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (Lead(b) && i + 1 < s.size()) {
            ++i;
            continue;
        }
        if (b >= 'a' && b <= 'z')
            s[i] = static_cast<char>(b - 32);
        else if (b >= 'A' && b <= 'Z')
            s[i] = static_cast<char>(b + 32);
    }
    return s;
}

void* Tag(std::size_t i) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(i + 1));
}

void Stack(fuzz::Input& in) {
    const int cap = static_cast<int>(in.Range(-2, 64));
    const bool grow = in.Bit();
    TStackStream st(cap, grow);
    st.SetDupFlg(true);
    std::vector<std::uint8_t> model;
    for (int step = 0; step < 256 && !in.Empty(); ++step) {
        const std::uint8_t op = in.Byte();
        std::uint8_t b = 0;
        if (op & 1) {
            const std::uint8_t v = in.Byte();
            KEL_FUZZ_CHECK(st.BytePush(v));
            model.push_back(v);
            if (!grow && static_cast<int>(model.size()) > (cap > 0 ? cap : 16384))
                model.erase(model.begin());
        } else if (st.BytePop(b)) {
            KEL_FUZZ_CHECK(!model.empty() && model.back() == b);
            model.pop_back();
        } else {
            KEL_FUZZ_CHECK(model.empty());
        }
        KEL_FUZZ_CHECK(st.Position() == static_cast<int>(model.size()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint8_t mode = in.Byte();
    if (mode == 0xFF) {
        Stack(in);
        return 0;
    }
    const bool insensitive = mode & 1;
    std::vector<std::string> keys, probes;
    while (!in.Empty() && keys.size() < 64) {
        std::string k = in.Bytes(40);
        if (in.Bit())
            probes.push_back(in.Bytes(40));
        keys.push_back(std::move(k));
    }
    TAnsiStrTree tree;
    std::map<std::string, std::size_t> model; // key (folded when insensitive) -> index of the last add
    std::size_t keyBytes = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (insensitive)
            tree.AddIString(AnsiString(keys[i]), Tag(i));
        else
            tree.AddString(AnsiString(keys[i]), Tag(i));
        model[insensitive ? Fold(keys[i]) : keys[i]] = i;
        // A case-insensitive key may take a node for each case of each byte.
        keyBytes += insensitive ? 2 * keys[i].size() : keys[i].size();
    }
    KEL_FUZZ_CHECK(tree.NodeCount() <= keyBytes + 1);
    auto check = [&](const std::string& s) {
        void* d = reinterpret_cast<void*>(1);
        const bool found = tree.SearchString(AnsiString(s), d);
        auto it = model.find(insensitive ? Fold(s) : s);
        KEL_FUZZ_CHECK(found == (it != model.end()));
        KEL_FUZZ_CHECK(d == (found ? Tag(it->second) : nullptr));
    };
    for (const std::string& k : keys) {
        check(k);
        check(SwapAsciiCase(k));
        if (!k.empty())
            check(k.substr(0, k.size() - 1));
    }
    for (const std::string& p : probes)
        check(p);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    // Names as the code page writes them: layer names, letters of every row
    // with case, and keys that are prefixes of each other.
    const char* names[] = {"Layer", "LAYER-2", "layer", "測点", "ＡＢＣ", "ａｂｃ", "ΑΒΓ",
                           "αβγ",   "АБВЁ",    "абвё",  "①②③",  "",       "a\\b",   "ﾊﾝｶｸ"};
    for (int insensitive = 0; insensitive < 2; ++insensitive) {
        SeedWriter w;
        w.Byte(static_cast<std::uint8_t>(insensitive));
        for (const char* n : names) {
            const AnsiString a = ToAnsi(n);
            w.Bytes(a.view(), 40).Byte(1).Bytes(SwapAsciiCase(a.bytes()), 40);
        }
        out.push_back(w.Str());
    }
    SeedWriter s;
    s.Byte(0xFF).Put<std::uint32_t>(6).Byte(0);
    for (int i = 0; i < 20; ++i)
        s.Byte(i % 3 ? 1 : 0).Byte(static_cast<std::uint8_t>(i * 37));
    out.push_back(s.Str());
}

} // namespace kel::fuzz
