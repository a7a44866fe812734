#pragma once
// What every fuzz target shares: the libFuzzer entry point each target
// defines, the seeds each target makes with the system's own writers, a
// property check that aborts (so libFuzzer keeps the input and a replay test
// fails), and a reader of the fuzzer's bytes that never runs past them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace kel::fuzz {

// Seed inputs of the target, written by the system's own writers. Defined
// once per target.
void Seeds(std::vector<std::string>& out);

[[noreturn]] inline void Fail(const char* file, int line, const char* what) {
    std::fprintf(stderr, "%s:%d: property violated: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

// A property of the target: violated, the run aborts with the input kept.
#define KEL_FUZZ_CHECK(cond)                                                                                 \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            ::kel::fuzz::Fail(__FILE__, __LINE__, #cond);                                                    \
    } while (0)

// Takes values off the front of the fuzzer's bytes; past the end every read
// gives zeros (and Empty() turns true), so a target can read a fixed shape.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : p_(data), n_(size) {}
    bool Empty() const { return n_ == 0; }
    std::size_t Left() const { return n_; }

    template <class T> T Take() {
        T v{};
        std::size_t k = sizeof(T) < n_ ? sizeof(T) : n_;
        std::memcpy(&v, p_, k);
        p_ += k;
        n_ -= k;
        return v;
    }
    std::uint8_t Byte() { return Take<std::uint8_t>(); }
    bool Bit() { return (Byte() & 1) != 0; }
    // A value in [lo, hi] (hi - lo below 2^32).
    std::int64_t Range(std::int64_t lo, std::int64_t hi) {
        std::uint64_t span = static_cast<std::uint64_t>(hi - lo) + 1;
        std::uint32_t v = Take<std::uint32_t>();
        return lo + static_cast<std::int64_t>(span ? v % span : v);
    }
    // Up to max bytes, length first (one byte, or two when max > 255).
    std::string Bytes(std::size_t max) {
        std::size_t len = max > 255 ? Take<std::uint16_t>() : Byte();
        if (len > max)
            len = len % (max + 1);
        return Raw(len);
    }
    // Exactly len bytes (fewer when the input ends).
    std::string Raw(std::size_t len) {
        if (len > n_)
            len = n_;
        std::string s(reinterpret_cast<const char*>(p_), len);
        p_ += len;
        n_ -= len;
        return s;
    }
    // Everything left.
    std::string Rest() { return Raw(n_); }

private:
    const std::uint8_t* p_;
    std::size_t n_;
};

// Builds a seed input field by field, in the shapes Input reads.
class SeedWriter {
public:
    template <class T> SeedWriter& Put(const T& v) {
        out_.append(reinterpret_cast<const char*>(&v), sizeof(T));
        return *this;
    }
    SeedWriter& Byte(std::uint8_t b) { return Put(b); }
    // A length-prefixed field as Input::Bytes(max) reads it.
    SeedWriter& Bytes(std::string_view s, std::size_t max) {
        if (max > 255)
            Put(static_cast<std::uint16_t>(s.size()));
        else
            Put(static_cast<std::uint8_t>(s.size()));
        out_.append(s);
        return *this;
    }
    SeedWriter& Raw(std::string_view s) {
        out_.append(s);
        return *this;
    }
    const std::string& Str() const { return out_; }

private:
    std::string out_;
};

// The whole content of a memory stream (any stream with Size, SetPosition
// and ReadBuffer), the position left at its end.
template <class TStreamT> std::string StreamBytes(TStreamT& m) {
    std::string s(static_cast<size_t>(m.Size()), '\0');
    m.SetPosition(0);
    if (!s.empty())
        m.ReadBuffer(s.data(), m.Size());
    return s;
}

// Two byte strings that should be equal: when they are not, where they part
// goes to the error output (before a property check fails on them).
template <class A, class B> bool SameBytes(const A& a, const B& b) {
    if (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin()))
        return true;
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    std::fprintf(stderr, "bytes differ at %zu (sizes %zu, %zu)\n", at, a.size(), b.size());
    return false;
}

// A folder of this process for targets that read files by name (made on
// first use, removed at exit), and whole-file writes and reads in it.
inline const std::string& ScratchFolder() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/kel-fuzz-XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        if (!d) {
            std::perror("mkdtemp");
            std::abort();
        }
        static std::string keep = d;
        std::atexit([] { std::filesystem::remove_all(keep); });
        return keep;
    }();
    return dir;
}

inline void WriteWholeFile(const std::string& path, std::string_view bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (bytes.size() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())) {
        std::perror(path.c_str());
        std::abort();
    }
    std::fclose(f);
}

// The file's bytes; false when it cannot be opened.
inline bool ReadWholeFile(const std::string& path, std::string& out) {
    out.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        out.append(buf, n);
    std::fclose(f);
    return true;
}

} // namespace kel::fuzz

namespace kel::fuzz {

// How a byte string stands as UTF-8, judged independently of the codec.
enum class Utf8Form {
    Valid,
    Invalid,          // stray, cut-off or overlong sequences, bytes C0, C1, F8..FF
    BeyondOrSurrogate // otherwise well-formed, but a surrogate or above U+10FFFF
};

inline Utf8Form ClassifyUtf8(std::string_view s) {
    Utf8Form worst = Utf8Form::Valid;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned c = p[i];
        std::size_t len = c < 0x80             ? 1
                          : (c & 0xE0) == 0xC0 ? 2
                          : (c & 0xF0) == 0xE0 ? 3
                          : (c & 0xF8) == 0xF0 ? 4
                                               : 0;
        if (len == 0 && c >= 0xF8 && c <= 0xFD) {
            // The old five- and six-byte forms: beyond U+10FFFF when complete.
            const std::size_t old = c <= 0xFB ? 5 : 6;
            if (i + old > n)
                return Utf8Form::Invalid;
            for (std::size_t k = 1; k < old; ++k)
                if ((p[i + k] & 0xC0) != 0x80)
                    return Utf8Form::Invalid;
            worst = Utf8Form::BeyondOrSurrogate;
            i += old;
            continue;
        }
        if (len == 0 || i + len > n)
            return Utf8Form::Invalid;
        std::uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return Utf8Form::Invalid;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        static constexpr std::uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len])
            return Utf8Form::Invalid;
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            worst = Utf8Form::BeyondOrSurrogate;
        i += len;
    }
    return worst;
}

inline bool IsValidUtf8(std::string_view s) {
    return ClassifyUtf8(s) == Utf8Form::Valid;
}

} // namespace kel::fuzz
