#pragma once
// 3D intersection lines of slope faces. A face is a strip of quads between
// an inside line (at the road) and an outside line (at the ground), quad n
// having the corners A = inside n, B = inside n + 1, C = outside n,
// D = outside n + 1, triangulated into a TIN whose triangles carry their
// quad number as Tag. Calc intersects every pair of faces (triangle pairs
// whose bounding boxes miss are skipped; the answers are those of the
// plain pair search), places every point of the intersection segments in
// its quad (quad number, distance vl from the start section line A-C,
// depth dh below or above the inside edge), chains the segments, traces one
// ordered point list per face and marks where two faces' lists meet.
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"

#include <memory>
#include <vector>

namespace kel {

class TAOxPntData {
public:
    TPointX FxPnt{0, 0, 0};
    TPointX FvPnt{0, 0, 0};
    double Fdh = 0;
    double Fvl = 0;
    int FvIdx = 0;
    int FvPos = 0;
    bool FIsInterPnt = false;
    bool FIsOrderPnt = false;
    bool FIsDisablePnt = false;
    bool FIsInterArea = false;
    double FSta = 0;
    bool FIsTogetBegin = false;
    bool FIsTogetEnd = false;
    TPointX FTogetPnt{0, 0, 0};
    bool FIsDisableToEnd = false;
    bool FIsDisableToBegin = false;

    bool IsDisablePnt() const noexcept { return FIsDisablePnt || FIsInterPnt || FIsInterArea; }
    int GetPosType() const noexcept { return FvPos == 0 || FvPos == 1 ? FvPos : -1; }
    void SetPosType(int v) noexcept { FvPos = v == 0 || v == 1 ? v : -1; }
    bool EqualPntData(const TPointX& APnt, double dEps = 1e-16) const;
    // By quad number, then by vl.
    int ComparePntData(const TAOxPntData& APntData) const;
    // Everything but the meeting fields.
    void DataCopy(const TAOxPntData& ASrc);
};

class TAOxLineData {
public:
    TAOxLineData() = default;
    TAOxPntData& xPnt(int se) { return FxPnt[se != 0 ? 1 : 0]; }
    const TAOxPntData& xPnt(int se) const { return FxPnt[se != 0 ? 1 : 0]; }
    int Area = -1;
    int TinID = 0;
    // Places both points in quad Area and orders them; false when either
    // cannot be placed.
    bool CalcOnLine(const TMakePolyline& AInside, const TMakePolyline& AOutSide);

private:
    TAOxPntData FxPnt[2];
};

using TAOxLineList = std::vector<TAOxLineData*>;

class TAOxPntList {
public:
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TAOxPntData& Items(int i) const { return *FList.at(static_cast<std::size_t>(i)); }
    void Clear() { FList.clear(); }
    int AddPnt(const TAOxPntData& APnt);
    void SetDisablePnt(int st, int ed);
    // Joins this face's list to the later face's list AList where they
    // meet; true when they do, dTogetPnt the meeting point.
    bool SetIsDisablePnt(TAOxPntList& AList, TPointX& dTogetPnt);

private:
    std::vector<std::unique_ptr<TAOxPntData>> FList;
};

class TAOClipTinData {
public:
    TAOClipTinData(const TMakePolyline& AInSide, const TMakePolyline& AOutSide, const TPolylineList& ATin)
        : FInSideLine(&AInSide), FOutSideLine(&AOutSide), FTin(&ATin), FStIdx(static_cast<int>(AInSide.Tag)) {
    }
    const TMakePolyline& InSideLine() const { return *FInSideLine; }
    const TMakePolyline& OutSideLine() const { return *FOutSideLine; }
    const TPolylineList& Tin() const { return *FTin; }
    int StIdx() const noexcept { return FStIdx; }
    int EdIdx() const noexcept { return FEdIdx; }
    void SetAreaidx(int AStIdx, int AEdIdx) {
        FStIdx = AStIdx;
        FEdIdx = AEdIdx;
    }
    void Clear() {
        FxLineList.clear();
        FxPntList.Clear();
    }
    const std::vector<std::unique_ptr<TAOxLineData>>& xLineList() const { return FxLineList; }
    std::vector<std::unique_ptr<TAOxLineData>>& xLineList() { return FxLineList; }
    TAOxPntList& xPntList() { return FxPntList; }
    const TAOxPntList& xPntList() const { return FxPntList; }

    void CalcOnLineAll();
    void SortLines();
    void TracePntList();

private:
    const TMakePolyline* FInSideLine;
    const TMakePolyline* FOutSideLine;
    const TPolylineList* FTin;
    int FStIdx = 0;
    int FEdIdx = 0;
    std::vector<std::unique_ptr<TAOxLineData>> FxLineList;
    TAOxPntList FxPntList;
};

class TAOClipInter3D {
public:
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TAOClipTinData& Items(int i) const { return *FList.at(static_cast<std::size_t>(i)); }
    // A face over the caller's polylines (kept, not copied).
    int AddTin(const TMakePolyline& AInSide, const TMakePolyline& AOutSide, const TPolylineList& ATin);
    void Calc();
    // Tests every triangle pair, for comparison with the box-skipping search.
    void SetPlainSearch(bool v) noexcept { FPlain = v; }

    // Places a point in quad n of the lines; false when the quad has no
    // extent or does not exist.
    static bool CalcOnQuad(TAOxPntData& X, int n, const TMakePolyline& AInside,
                           const TMakePolyline& AOutSide);

private:
    void CrossTinData(TAOClipTinData& F, TAOClipTinData& G) const;
    std::vector<std::unique_ptr<TAOClipTinData>> FList;
    bool FPlain = false;
};

} // namespace kel
