#pragma once
// Self-crossings in plan of a 3D slope edge line. Calc finds the crossings
// of the outer polyline (segment pairs whose bounding boxes miss are
// skipped; the answers are those of the plain pair search), keeps only the
// outermost loops, chooses one height at each crossing by the height mode
// and finds, on the pass or passes that lose their height, the blending
// end RoundLen along the line; neighbouring blends that overlap are
// exchanged so that they run on the straight grade between the crossings.
#include "engine/drawing/MakePolyline.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

enum TaoInterHeightMode : std::int32_t { ihmNone, ihmDiv, ihmDivFact, ihmBegin, ihmEnd, ihmHi, ihmLow };

// The blending end on one pass.
struct T2dXRoundData {
    std::int32_t idx = -1; // vertex that ends the segment holding the end; -1 none
    TPointX xPnt{0, 0, 0};
    double dLen = 0; // XY length of the search step holding the end
    double xLen = 0; // XY distance from vertex idx - 1 to the end
    std::int32_t xPos = -1;
    void InitData() { *this = T2dXRoundData{}; }
    int GetPosType() const { return xPos == 0 || xPos == 1 ? xPos : -1; }
    void SetPosType(int v) { xPos = v == 0 || v == 1 ? v : -1; }
    // Debugging texts: the column names, and the values (coordinates and
    // lengths with 8 decimals).
    static std::string DebugText();
    std::string DebugTextStr() const;
};

// One self-crossing; pass 0 is the segment with the lower index.
class T2dXPntData {
public:
    TaoInterHeightMode FHeightMode = ihmNone;
    std::array<std::int32_t, 2> Fidx{0, 0};
    std::array<double, 2> FLen{0, 0};
    std::array<double, 2> Fdz{0, 0};
    double Fdx = 0, Fdy = 0;
    double FTrimLen = 0;
    double FRoundLen = 0;
    std::array<T2dXRoundData, 2> FData;

    int idx(int se) const { return Fidx[se != 0 ? 1 : 0]; }
    double Len(int se) const { return FLen[se != 0 ? 1 : 0]; }
    double TrimLen() const { return FTrimLen; }
    T2dXRoundData& Data(int se) { return FData[se != 0 ? 1 : 0]; }
    const T2dXRoundData& Data(int se) const { return FData[se != 0 ? 1 : 0]; }
    int Getidx(int se) const { return idx(se); }
    double GetLen(int se) const { return Len(se); }
    T2dXRoundData& GetData(int se) { return Data(se); }
    // Debugging texts: the column names ("idx", "Len", "dz" per pass, then
    // "dx", "dy"), and the values.
    static std::string DebugText();
    std::string DebugTextStr() const;

    TPointX PntX(TaoInterHeightMode AHeightMode) const;
    TPointX PntX() const { return PntX(FHeightMode); }
    // 1 when pass 1 holds the height the mode picks (ihmHi: the higher,
    // pass 1 on ties; ihmLow: the lower, pass 0 on ties).
    int HiLow(TaoInterHeightMode AHeightMode) const;
    void GetRoundPos(const TMakePolyline& APoly, double ALen, TaoInterHeightMode AHeightMode);
    // Walking from the crossing along pass se: xLen grows by the plan
    // distance p1-p2, dz the height at xLen on the grade from the chosen
    // height to the blending end over FRoundLen.
    void CalcRoundHeight(int se, const TPointX& p1, const TPointX& p2, double& xLen, double& dz) const;
};

class T2dXPntList {
public:
    TaoInterHeightMode FHeightMode = ihmNone;
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    T2dXPntData& Items(int i) const { return *FList.at(static_cast<std::size_t>(i)); }
    void Clear() { FList.clear(); }
    int AddData(const TMakePolyline& APoly, int idx1, int idx2, const TPointX& dPnt);
    void SortList();
    void ChkEnabled();
    void GetRoundPos(const TMakePolyline& APoly, double ALen, TaoInterHeightMode AHeightMode);

private:
    std::vector<std::unique_ptr<T2dXPntData>> FList;
};

class TAOClipInter2D {
public:
    TAOClipInter2D() { Init(); }
    void Init() {
        SetHeightMode(ihmNone);
        FRoundLen = 1.0;
    }
    void Clear() { FxPntList.Clear(); }
    TaoInterHeightMode HeightMode() const noexcept { return FHeightMode; }
    void SetHeightMode(TaoInterHeightMode v) {
        FHeightMode = v;
        FxPntList.FHeightMode = v;
    }
    double RoundLen() const noexcept { return FRoundLen; }
    void SetRoundLen(double v) { FRoundLen = v; }
    T2dXPntList& xPntList() noexcept { return FxPntList; }
    const TMakePolyline* InPoly() const noexcept { return FInPoly; }
    const TMakePolyline* OutPoly() const noexcept { return FOutPoly; }
    const std::vector<int>* InterIdx() const noexcept { return FInterIdx; }

    // The self-crossings of AOutPoly (AInPoly and AInterIdx are kept for the
    // caller); true when there is one.
    bool Calc(const TMakePolyline& AInPoly, const TMakePolyline& AOutPoly, const std::vector<int>& AInterIdx);
    // The debug dump is switched off: no file is written, the text is empty.
    std::string SaveToFile(const std::string& szFile) const;

private:
    const TMakePolyline* FInPoly = nullptr;
    const TMakePolyline* FOutPoly = nullptr;
    const std::vector<int>* FInterIdx = nullptr;
    T2dXPntList FxPntList;
    TaoInterHeightMode FHeightMode = ihmNone;
    double FRoundLen = 1.0;
};

// The plan self-crossings of APoly as TMakePolyline::CrossPoint gives them
// (same points, same order, same segment pairs), testing only the segment
// pairs whose bounding boxes come within 1e-6 of each other.
TMakePolyline SelfCrossPoints(const TMakePolyline& APoly, TCrossIndex& AIndex);

} // namespace kel
