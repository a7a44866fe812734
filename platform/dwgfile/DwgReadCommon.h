#pragma once
// What the DWG readers of every release share (DwgRead.cpp, DwgOld.cpp,
// the reading side of DwgBits.h and DwgFields.h, the paged containers): the
// error of a damaged file, numbers in the form of the DXF groups they give,
// and the damaged pages of a section.
#include "platform/dwgfile/DwgError.h"
#include "platform/dwgfile/DwgPages.h"
#include "platform/dwgfile/DwgRead.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kel::dwgfile::readcommon {

// The damaged pages of one section as a paged reader meets them: only the
// objects section may lose a page (and only when the caller keeps a list
// of them); any other page that fails refuses the file, and so does an
// objects section whose every page failed.
class TPageLosses {
public:
    TPageLosses(std::vector<TLostPage>* lost, const std::string& section)
        : lost_(section == "AcDb:AcDbObjects" ? lost : nullptr), section_(section) {}
    // A page that failed with e, holding the section's bytes from start
    // (pageSize of them, the section being sectionSize long): listed, or e
    // raised again.
    void Lose(const EDwgReadError& e, uint64_t start, uint64_t pageSize, uint64_t sectionSize) {
        if (!lost_)
            throw e;
        ++count_;
        const std::string m = e.what();
        why_ = m.rfind("DWG: ", 0) == 0 ? m.substr(5) : m;
        if (start < sectionSize)
            lost_->push_back({start, std::min(pageSize, sectionSize - start), why_});
    }
    // After the section's pageCount pages.
    void Check(uint64_t pageCount) const {
        if (count_ && count_ == pageCount)
            Fail("セクション " + section_ + " のページがすべて壊れています (" + why_ + ")");
    }

private:
    std::vector<TLostPage>* lost_;
    std::string section_, why_;
    uint64_t count_ = 0;
};

// Little-endian words of a file's n bytes b at a place; a place beyond them
// is a file cut short.
inline uint32_t RL(const uint8_t* b, size_t n, size_t at) {
    if (at > n || n - at < 4)
        Fail("ファイルが途中で切れています");
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
           (uint32_t(b[at + 3]) << 24);
}
inline uint16_t RS(const uint8_t* b, size_t n, size_t at) {
    if (at > n || n - at < 2)
        Fail("ファイルが途中で切れています");
    return uint16_t(b[at] | (b[at + 1] << 8));
}

// A handle as upper-case hexadecimal, the form of group 5.
inline std::string Hex(uint64_t v) {
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, v, 16);
    std::string s(b, r.ptr);
    for (char& c : s)
        c = char(std::toupper((unsigned char)c));
    return s;
}

inline double Deg(double rad) {
    return rad * 180 / 3.14159265358979323846;
}

} // namespace kel::dwgfile::readcommon
