#pragma once
// Runs of plan points carrying two heights, and the points where the two
// heights are equal: where they agree and where they cross between two
// neighbouring points.
#include <memory>
#include <vector>

#include "engine/drawing/BrelPoint.h"

namespace kel {

class TMakePolyline;

class TElevationItemBase {
public:
    virtual ~TElevationItemBase() = default;
    double FEpsZ = 0.00001;
    double FZ1 = 0, FZ2 = 0, FDifZ = 0;
    int32_t FRelZ = 0;
    // FDifZ = FZ1 - FZ2; FRelZ 0 within FEpsZ (bounds included), else its sign.
    virtual void CheckRelationZ();
    virtual void CopyData(const TElevationItemBase& ASrcPnt);
};

class TElevationPnt : public TElevationItemBase {
public:
    double FX = 0, FY = 0;
    void InitData(double AX, double AY, double AZ1, double AZ2);
    void CopyData(const TElevationItemBase& ASrcPnt) override;
    TPointX AsPointX1() const { return TPointX(FX, FY, FZ1); }
    TPointX AsPointX2() const { return TPointX(FX, FY, FZ2); }
};

// A sample at a length along a line (a station, say) with its two heights.
class TElevationLen : public TElevationItemBase {
public:
    double FLen = 0;
    void InitData(double ALen, double AZ1, double AZ2);
    void CopyData(const TElevationItemBase& ASrcPnt) override;
};

class TElevationListBase {
public:
    virtual ~TElevationListBase() = default;
    double FEpsZ = 0.00001;
    int Add();
    void Clear() { FList.clear(); }
    int Count() const { return static_cast<int>(FList.size()); }
    bool IsValidIndex(int Idx) const { return Idx >= 0 && Idx < Count(); }
    TElevationItemBase& GetItems(int Idx) const { return *FList.at(static_cast<size_t>(Idx)); }
    // The points of equal height in run order into APoly (cleared first);
    // true when it holds one afterwards; false for a null polyline.
    bool EnumEqualZ(TMakePolyline* APoly);

    virtual std::unique_ptr<TElevationItemBase> NewItem() const = 0;
    virtual bool GetItemPoint(int Idx, TPointX& APnt) const {
        APnt = TPointX(0, 0, 0);
        (void)Idx;
        return false;
    }
    virtual bool GetCrossPoint(int Idx1, int Idx2, TPointX& APnt) const {
        APnt = TPointX(0, 0, 0);
        (void)Idx1;
        (void)Idx2;
        return false;
    }

protected:
    std::vector<std::unique_ptr<TElevationItemBase>> FList;
};

class TElevationPntList : public TElevationListBase {
public:
    TElevationPnt& GetItems(int Idx) const {
        return static_cast<TElevationPnt&>(TElevationListBase::GetItems(Idx));
    }
    TElevationPnt& Last() const { return GetItems(Count() - 1); }
    std::unique_ptr<TElevationItemBase> NewItem() const override { return std::make_unique<TElevationPnt>(); }
    bool GetItemPoint(int Idx, TPointX& APnt) const override;
    bool GetCrossPoint(int Idx1, int Idx2, TPointX& APnt) const override;
};

} // namespace kel
