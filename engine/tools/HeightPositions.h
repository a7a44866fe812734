#pragma once
// Height positions along one reference polyline, for the arbitrary-position
// mode of the height input: positions on vertices or between them, kept in
// order of their plan length, and the result polyline computed after every
// change (the reference vertices plus the inserted positions, each with a
// height: the typed heights in the insert mode, else the height at each
// length from the nearest positions).
#include "engine/drawing/BrelPoint.h"

#include <cstdint>
#include <vector>

namespace kel {

enum TDataType_HIN10 { dtLen, dtPnt };

struct THeightRec_HIN10 {
    TDataType_HIN10 nType = dtLen;
    int32_t nNo = -1;
    double dSta = 0;
    double dHeight = 0;
    TPointX Point;
};

// (point number, length) pairs: vertices by number, inserted positions as
// -(k + 1).
class TLenList {
public:
    struct TLenListRec {
        int32_t nNo;
        double dLen;
    };
    void Add(int32_t nNo, double dLen) { FList.push_back({nNo, dLen}); }
    // The first entry within 1e-6 of dLen, -1 when none.
    int32_t IndexOfLen(double dLen) const;
    void Sort();
    int32_t Count() const noexcept { return int32_t(FList.size()); }
    const TLenListRec& Items(int32_t i) const { return FList.at(size_t(i)); }

private:
    std::vector<TLenListRec> FList;
};

class THIN10List {
public:
    // The reference stays the caller's; ShapeClose must be set before Init.
    void Init(const TPolyLine* lpPoly);
    void SetShapeClose(bool on) noexcept { FShapeClose = on; }
    bool ShapeClose() const noexcept { return FShapeClose; }
    // "CalcPointXY:見つからない??" for a length off the polyline.
    void AddLen(double dSta, double dHeight);
    // "範囲外アクセス(THIN10List)" for a vertex number outside the polyline.
    void AddPnt(int32_t nNo, double dHeight);
    void Delete(int32_t nIdx);
    void Clear();
    void SetHeights(int32_t nIdx, double h);
    void SetInsMode(bool on);
    bool InsMode() const noexcept { return FInsMode; }

    int32_t Count() const noexcept { return int32_t(FList.size()); }
    const THeightRec_HIN10* Items(int32_t i) const;
    const std::vector<TPointX>& AnsPoly() const noexcept { return FAnsPoly; }
    int32_t AnsPolyCount() const noexcept { return int32_t(FAnsPoly.size()); }
    int32_t InsIndex() const noexcept { return FInsIndex; }
    double Len(int32_t i) const { return FdLen.at(size_t(i)); }

    void CalcPolylineHeight();

private:
    TPointX CalcPointXY(double len) const;
    double HeightAt(double len) const;
    void Insert(const THeightRec_HIN10& r);
    TPointX Vertex(int32_t i) const;

    const TPolyLine* FPoly = nullptr;
    std::vector<THeightRec_HIN10> FList;
    std::vector<double> FdLen;
    bool FShapeClose = false;
    std::vector<TPointX> FAnsPoly;
    bool FInsMode = false;
    int32_t FInsIndex = -1;
};

} // namespace kel
