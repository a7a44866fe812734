#pragma once
// The slope line of one side of a slope head with a mode per point (1: the
// segment ending here is a slope face), and the earth-volume data kept with
// every head: cut and fill area polygons per soil layer, their areas and
// the slope lengths per soil layer and side.
#include "engine/drawing/MakePolyline.h"

#include <cstddef>
#include <cstdint>
#include <span>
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

// The area polygons of an earth-volume record by [cut/fill][layer]: the
// points of every polygon in one array, in the order the record stores
// them, and where each polygon ends; a layer is a view of its polygons
// and a polygon a view of its points (valid until the next change).
class TDryouPolygons {
public:
    class TLayer {
    public:
        class TIterator {
        public:
            std::span<const TPointX> operator*() const { return FOwner->Polygon(FIndex); }
            TIterator& operator++() {
                ++FIndex;
                return *this;
            }
            bool operator==(const TIterator& o) const { return FIndex == o.FIndex; }

        private:
            friend class TLayer;
            TIterator(const TDryouPolygons* owner, std::size_t index) : FOwner(owner), FIndex(index) {}
            const TDryouPolygons* FOwner;
            std::size_t FIndex;
        };
        std::size_t size() const noexcept { return FEnd - FBegin; }
        bool empty() const noexcept { return FEnd == FBegin; }
        // Polygon i of the layer (i < size()).
        std::span<const TPointX> operator[](std::size_t i) const { return FOwner->Polygon(FBegin + i); }
        TIterator begin() const { return {FOwner, FBegin}; }
        TIterator end() const { return {FOwner, FEnd}; }

    private:
        friend class TDryouPolygons;
        TLayer(const TDryouPolygons* owner, std::size_t b, std::size_t e)
            : FOwner(owner), FBegin(b), FEnd(e) {}
        const TDryouPolygons* FOwner;
        std::size_t FBegin, FEnd;
    };

    // The polygons of layer l (0 .. kDryouLayers - 1) of side k (0 cut, 1 fill).
    TLayer operator()(int k, int l) const {
        const std::size_t i = LayerIndex(k, l);
        return {this, FFirst[i], FFirst[i + 1]};
    }
    // Appends a polygon of the points to layer l of side k.
    void Add(int k, int l, std::span<const TPointX> points);
    void clear() noexcept;
    // Polygons and points of all layers.
    std::size_t PolygonCount() const noexcept { return FEnd.size(); }
    std::size_t PointCount() const noexcept { return FPoints.size(); }

private:
    friend class TDryouData;
    static constexpr std::size_t kLayers = 2 * kDryouLayers;
    static std::size_t LayerIndex(int k, int l);
    std::span<const TPointX> Polygon(std::size_t i) const {
        const std::uint32_t b = i == 0 ? 0 : FEnd[i - 1];
        return {FPoints.data() + b, FEnd[i] - b};
    }

    std::vector<TPointX> FPoints;
    // The end of each polygon's points in FPoints, in record order.
    std::vector<std::uint32_t> FEnd;
    // The first polygon of each layer, and the count of all at the end.
    std::uint32_t FFirst[kLayers + 1] = {};
};

class TDryouData {
public:
    TDryouData();
    TDryouData(const TDryouData&) = delete;
    TDryouData& operator=(const TDryouData&) = delete;

    // [cut/fill][layer]: the area polygons.
    TDryouPolygons KMLIST;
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
    // The polygons read value by value from another stream.
    void LoadPolygons(TStream& S);
};

} // namespace kel
