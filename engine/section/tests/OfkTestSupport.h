#pragma once
// Width data fixtures built through the data's own operations.
#include "engine/section/OfkData.h"
#include "engine/section/OfkMst.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <unistd.h>

namespace kel::test {

// A copy of a packed field (assertions bind references to their arguments).
template <class T> T V(T value) {
    return value;
}

struct Comp {
    int kind;
    double dd;
};

// A master block with the given sides (centre outward), flags set up.
inline TOfkMstData MakeMaster(std::initializer_list<Comp> left, std::initializer_list<Comp> right,
                              const std::string& name = "std") {
    TOfkMstData m;
    m.SetBlockCount(1);
    m.SetNames(0, name);
    m.SetFK_Counts(0, 0, static_cast<int>(left.size()));
    m.SetFK_Counts(0, 1, static_cast<int>(right.size()));
    // Components are named L1, L2, ... and R1, R2, ... from the centre.
    int k = 0;
    for (const Comp& c : left) {
        m.SETFK_DATA(0, 0, k, c.kind, "L" + std::to_string(k + 1), c.dd, 0);
        ++k;
    }
    k = 0;
    for (const Comp& c : right) {
        m.SETFK_DATA(0, 1, k, c.kind, "R" + std::to_string(k + 1), c.dd, 0);
        ++k;
    }
    m.InitHata(0, true);
    return m;
}

// Width rows at the stations: shift and per-side widths (centre outward).
struct FkRow {
    double sta;
    double shift;
    std::vector<double> left;
    std::vector<double> right;
};

// Fills area AreaNo of block BlkNo (which must exist) with the master and rows.
inline void FillArea(TOfkData& d, int BlkNo, int AreaNo, TOfkMstData& m, const std::vector<FkRow>& rows) {
    d.ChangeOfkMst(BlkNo, AreaNo, m.GetData(0), false);
    d.SetFkCounts(BlkNo, AreaNo, static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i);
        d.SetFK_sta(BlkNo, AreaNo, r, rows[i].sta);
        d.SetFK_SHIFT(BlkNo, AreaNo, r, rows[i].shift);
        for (size_t k = 0; k < rows[i].left.size(); ++k)
            d.SetFK_DD(BlkNo, AreaNo, r, 0, static_cast<int>(k), rows[i].left[k]);
        for (size_t k = 0; k < rows[i].right.size(); ++k)
            d.SetFK_DD(BlkNo, AreaNo, r, 1, static_cast<int>(k), rows[i].right[k]);
    }
}

inline std::string TempName(const std::string& name) {
    std::filesystem::create_directories(KEL_TEST_OUTPUT_DIR);
    return std::string(KEL_TEST_OUTPUT_DIR) + "/" + std::to_string(::getpid()) + "-" + name;
}

} // namespace kel::test
