#pragma once
// The slope line of one side of a slope head with a mode per point (1: the
// segment ending here is a slope face), and the earth-volume data kept with
// every head: cut and fill area polygons per soil layer, their areas and
// the slope lengths per soil layer and side.
#include "engine/drawing/MakePolyline.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

class TStream;
class TByteReader;

class TNoriPolyline {
public:
    TMakePolyline MakePoly;
    std::vector<std::int32_t> FMode;

    void clear();
    int Count() const noexcept { return MakePoly.Count(); }
    const TPointX& GetPoint(int idx) const { return MakePoly.GetPoint(idx); }
    void SetPoint(int idx, const TPointX& p) { MakePoly.SetPoint(idx, p); }
    std::int32_t GetMode(int idx) const { return FMode[static_cast<std::size_t>(idx)]; }
    void SetMode(int idx, std::int32_t m) { FMode[static_cast<std::size_t>(idx)] = m; }

    bool AddPoint(const TPointX& p, std::int32_t Mode);
    bool AddPoint(double X, double Y, double Z, std::int32_t Mode) {
        return AddPoint(TPointX{X, Y, Z}, Mode);
    }
    // Removes the one point at idx (idx >= 1) for any positive count.
    void DelPoint(int idx, int Count);
    // Sum of the plan lengths of the segments that end in a mode-1 point.
    double CalcLen_Nori() const;
    void NoriPoly_check1();
    // Slope-face length inside the polygon's edges (closing edge not used).
    double KiriLen_KEI(const TMakePolyline& Poly) const;
    static double Len_kei(const TPointX& a, const TPointX& b);
};

inline constexpr int kDryouLayers = 21;

class TDryouData {
public:
    TDryouData();
    TDryouData(const TDryouData&) = delete;
    TDryouData& operator=(const TDryouData&) = delete;

    // [cut/fill][layer]: owned area polygons.
    std::vector<std::unique_ptr<TMakePolyline>> KMLIST[2][kDryouLayers];
    double KMSS[2][kDryouLayers] = {};
    double KMSSALL[2] = {0, 0};
    // [cut/fill][layer][side]
    double KMLen[2][kDryouLayers][2] = {};

    void clear();
    void GetKMSSALL();
    // Unchanged when the stream has ended; a record that fails midway
    // clears the object and raises EReadError.
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S) const;
    void ReverseSta();
    void Assign(const TDryouData& Source);

private:
    // The record's values from the bytes at AData, read by r from its
    // position on (after the end check).
    void LoadFromBytes(const std::uint8_t* AData, TByteReader& r);
};

} // namespace kel
