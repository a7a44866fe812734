#pragma once
// The rows where two images differ, for tests that ask for equal pixels:
// empty when they are equal byte for byte.
#include <QImage>

#include <cstring>
#include <string>

namespace kel::testing {

inline std::string DifferingRows(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format())
        return "sizes or formats differ";
    std::string rows;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.bytesPerLine())) != 0 && n++ < 12)
            rows += " " + std::to_string(y);
    return n ? std::to_string(n) + " rows differ:" + rows : std::string();
}

} // namespace kel::testing
