#pragma once
// A small alignment of main-point rows for the railway tests: each row gives
// the station, the element kind (1 straight, 2 arc, 3 clothoid), the start
// radius, the parameter and the end radius; lengths follow from the next
// row's station. Only the fields the curve list reads are filled.
#include "core/records/TeskSyu.h"
#include "engine/rail/RailList.h"

#include <cstring>
#include <vector>

namespace kel::railtest {

struct Row {
    double sta;
    int32_t curve;
    double sr, para, er;
};

class TestAlignment {
public:
    explicit TestAlignment(const std::vector<Row>& rows, int32_t kind = 3) {
        std::memset(&Syu, 0, sizeof(Syu));
        Data.resize(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            std::memset(&Data[i], 0, sizeof(TTeskSYU_DATA));
            Data[i].sta = rows[i].sta;
            Data[i].curve = rows[i].curve;
            Data[i].sr = rows[i].sr;
            Data[i].para = rows[i].para;
            Data[i].er = rows[i].er;
            Data[i].len = i + 1 < rows.size() ? rows[i + 1].sta - rows[i].sta : 0;
        }
        Syu.curve = kind;
        Syu.nn = static_cast<int32_t>(Data.size());
        Syu.data = Data.data();
        Syu.ssta = rows.front().sta;
        Syu.esta = rows.back().sta;
    }
    TTeskSYU Syu;
    std::vector<TTeskSYU_DATA> Data;
};

// Straight 0-100, clothoid 100-160 (A 154.92) to R 400, arc 160-260,
// clothoid 260-320 back to straight, straight to 500.
inline std::vector<Row> ClothoidArcClothoid(double R = 400) {
    return {{0, 1, 0, 0, 0},        {100, 3, 0, 154.92, R}, {160, 2, R, 0, R},
            {260, 3, R, 154.92, 0}, {320, 1, 0, 0, 0},      {500, 65535, 0, 0, 0}};
}

// A rail list over an alignment with one initialised track, its range lists
// built and the backup curve list equal to the curve list, so that later
// edits of the per-curve records survive a ResetData.
class TrackFixture {
public:
    explicit TrackFixture(const std::vector<Row>& rows) : Align(rows), List(false) {
        List.SetSYU(&Align.Syu);
        List.Add(true);
        List.ResetData();
        List.BK_Curve().AssignFrom(List.RailCurve());
    }
    TRailData& Track() { return List.GetItem(0); }
    void Rebuild() { Track().ResetData(Track().RailInfo().AutoCalcTypes()); }
    TestAlignment Align;
    TRailList List;
};

} // namespace kel::railtest
