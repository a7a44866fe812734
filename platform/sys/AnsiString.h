#pragma once
// kel::AnsiString: bytes in the system code page (code page 932 by default).
// A distinct type so that code-page bytes and UTF-8 text never mix silently:
// converting between them goes through Codec.h.
#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

namespace kel {

class AnsiString : private std::string {
    using base = std::string;

public:
    using base::const_iterator;
    using base::iterator;
    using base::npos;
    using base::size_type;
    using base::value_type;

    AnsiString() = default;
    // From raw code-page bytes.
    AnsiString(const char* bytes) : base(bytes ? bytes : "") {}
    AnsiString(const char* bytes, size_type n) : base(bytes, n) {}
    AnsiString(size_type n, char c) : base(n, c) {}
    explicit AnsiString(std::string bytes) : base(std::move(bytes)) {}
    explicit AnsiString(std::string_view bytes) : base(bytes) {}
    template <class It> AnsiString(It first, It last) : base(first, last) {}

    // The raw bytes.
    const std::string& bytes() const noexcept { return *this; }
    std::string_view view() const noexcept { return std::string_view(*this); }

    using base::append;
    using base::assign;
    using base::at;
    using base::back;
    using base::begin;
    using base::c_str;
    using base::capacity;
    using base::cbegin;
    using base::cend;
    using base::clear;
    using base::data;
    using base::empty;
    using base::end;
    using base::erase;
    using base::find;
    using base::find_first_of;
    using base::find_last_of;
    using base::front;
    using base::insert;
    using base::length;
    using base::pop_back;
    using base::push_back;
    using base::replace;
    using base::reserve;
    using base::resize;
    using base::rfind;
    using base::size;
    using base::operator[];

    AnsiString substr(size_type pos = 0, size_type n = npos) const {
        return AnsiString(base::substr(pos, n));
    }
    AnsiString& operator+=(const AnsiString& o) {
        base::append(o.bytes());
        return *this;
    }
    AnsiString& operator+=(char c) {
        base::push_back(c);
        return *this;
    }
    AnsiString& operator+=(const char* s) {
        base::append(s);
        return *this;
    }
    int compare(const AnsiString& o) const noexcept { return base::compare(o.bytes()); }

    friend bool operator==(const AnsiString& a, const AnsiString& b) noexcept {
        return a.bytes() == b.bytes();
    }
    friend std::strong_ordering operator<=>(const AnsiString& a, const AnsiString& b) noexcept {
        return a.bytes() <=> b.bytes();
    }
    friend AnsiString operator+(AnsiString a, const AnsiString& b) {
        a += b;
        return a;
    }
};

} // namespace kel

template <> struct std::hash<kel::AnsiString> {
    std::size_t operator()(const kel::AnsiString& s) const noexcept {
        return std::hash<std::string>()(s.bytes());
    }
};
