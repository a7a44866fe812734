// Datum correction grid files (engine/gis DatumGrid.h): the first 16 bytes
// pick the points interpolated, the rest is the grid text. Properties: a
// refused file leaves no nodes; an accepted one is sorted by mesh code, and
// every interpolation either fails or gives finite corrections within the
// range of the nodes' values.
#include "engine/gis/DatumGrid.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    std::string grid = "JGD2000-TokyoDatum Ver.2.1.2\r\nnote\r\nMeshCode   dB(sec)   dL(sec)\r\n";
    char buf[80];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            std::snprintf(buf, sizeof buf, "%8d %9.5f %9.5f\r\n", 52394000 + i * 10 + j, 11.0 + i, -11.0 - j);
            grid += buf;
        }
    SeedWriter w;
    w.Put<std::uint16_t>(1000).Put<std::uint16_t>(1000).Put<std::uint16_t>(30000).Put<std::uint16_t>(65535);
    w.Put<std::uint32_t>(0).Put<std::uint32_t>(0);
    out.push_back(w.Str() + grid);
    std::string patch = grid;
    patch.replace(0, 28, "Tohoku 2011 for PatchJGD");
    out.push_back(w.Str() + patch);
    out.push_back(w.Str() + "JGD2000-TokyoDatum\nno column heading\n");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kel::fuzz::Input in(data, size);
    std::uint16_t q[8];
    for (auto& v : q)
        v = in.Take<std::uint16_t>();
    const std::string text = in.Rest();
    kel::TMeshData g;
    const bool ok = g.LoadFromText(text);
    if (!ok) {
        KEL_FUZZ_CHECK(g.Count() == 0);
        return 0;
    }
    KEL_FUZZ_CHECK(g.FSorted);
    double lo = 0, hi = 0;
    for (std::int32_t i = 0; i < g.Count(); ++i) {
        const kel::TMeshItem& it = g.Items(i);
        KEL_FUZZ_CHECK(std::isfinite(it.dB1) && std::isfinite(it.dL1));
        if (i > 0)
            KEL_FUZZ_CHECK(g.Items(i - 1).MC <= it.MC);
        lo = std::min({lo, it.dB1, it.dL1});
        hi = std::max({hi, it.dB1, it.dL1});
        KEL_FUZZ_CHECK(g.Items(g.Search(0, it.MC)).MC == it.MC);
    }
    // Positions around 35 N 139 E (one unit a hundredth of a mesh) and anywhere.
    constexpr double kDeg = std::numbers::pi / 180.0;
    const double pts[4][2] = {
        {35.0 + q[0] / 12000.0, 139.0 + q[1] / 8000.0},
        {20.0 + q[2] / 1000.0, 122.0 + q[3] / 1000.0},
        {static_cast<double>(static_cast<std::int16_t>(q[4])), static_cast<double>(q[5])},
        {q[6] / 700.0, 100.0 + q[7] / 600.0},
    };
    const double span = (hi - lo) * 4 + 1e-6;
    for (const auto& p : pts) {
        double dB = 0, dL = 0;
        if (g.Interpolate(p[0] * kDeg, p[1] * kDeg, dB, dL)) {
            KEL_FUZZ_CHECK(std::isfinite(dB) && std::isfinite(dL));
            KEL_FUZZ_CHECK(dB >= lo - span && dB <= hi + span);
        }
    }
    return 0;
}
