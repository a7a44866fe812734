#pragma once
// The interchange transfer chain of a drive: the first route with its
// direction, then at each transfer point the next route, ending with the
// last route reached or the terminator "<乗り換えしない>". Each transfer
// point is used at most once, so a chain always ends. Stored behind the
// tag "DRIC" of the settings file.
#include "viewer/roadmodel/IcStaList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kel {

class TStream;
class TRDRouteData;

inline constexpr const char* kIcNoTransfer = "<乗り換えしない>";
inline constexpr const char* kIcNose = "(ノーズ)";
inline constexpr const char* kIcFoot = "(垂線)";
inline constexpr const char* kIcCross = "(交点)";

// What the chain needs of the routes (their transfer points, ranges,
// width areas and noses), implemented by the route list.
class IDriveIcRoutes {
public:
    virtual ~IDriveIcRoutes() = default;
    // The transfer points of Route for a direction (0 or 1); nil when none.
    virtual TIcStaList* IcStaList(TRDRouteData& Route, int Direction) = 0;
    virtual double PlotSSta(const TRDRouteData& Route) = 0;
    virtual double PlotESta(const TRDRouteData& Route) = 0;
    virtual std::string Name(const TRDRouteData& Route) = 0;
    virtual bool HasAlignment(const TRDRouteData& Route) = 0;
    // Start stations of the route's width areas, ascending.
    virtual std::vector<double> AreaStarts(const TRDRouteData& Route) = 0;
    // Whether nose NoseIdx of Route has its nose-point offsets on one side.
    virtual bool NoseSameSide(const TRDRouteData& /*Route*/, int /*NoseIdx*/) { return true; }
};

struct TIcRouteInfo {
    TRDRouteData* NextRoute = nullptr;
    double CSta = 0, NextCSta = 0;
    bool bNose = false, bOnRamp = false;
    std::int32_t FB = 0;
};
TIcRouteInfo IcStaRecToRouteInfo(const TIcStaRec& r);

struct TIcConnect {
    std::int32_t ConnectMode = 1;
    double ConnectLen = 10.0;
    friend bool operator==(const TIcConnect&, const TIcConnect&) = default;
};

struct TDriveIC {
    TRDRouteData* Route = nullptr;
    std::int32_t AreaStIdx = 0, AreaEdIdx = 0;
    std::int32_t Direction = 0;
    bool bNose = false;
    std::vector<TIcConnect> ConnectInfo;
    double StStaOrg = 0, EdStaOrg = 0, StSta = 0, EdSta = 0;
};

class TDriveIcList {
public:
    // GetItem: the route at a scene index (nil outside the list);
    // GetObjIndex: a route's scene index (negative once it left).
    using TGetItemProc = std::function<TRDRouteData*(std::int32_t)>;
    using TGetObjIndexProc = std::function<std::int32_t(const TRDRouteData*)>;
    TDriveIcList(IDriveIcRoutes* ARoutes, TGetItemProc AGetItem, TGetObjIndexProc AGetObjIndex)
        : FRoutes(ARoutes), GetItemProc(std::move(AGetItem)), GetObjIndexProc(std::move(AGetObjIndex)) {}

    void Clear() { FList.clear(), FDriveAreaCount = 0; }
    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(FList.size()); }
    TDriveIC& Getitems(std::int32_t i) { return FList.at(static_cast<std::size_t>(i)).second; }
    const std::string& GetNames(std::int32_t i) const { return FList.at(static_cast<std::size_t>(i)).first; }
    std::int32_t DriveAreaCount() const noexcept { return FDriveAreaCount; }

    void Init(TRDRouteData* CurRoute, std::int32_t ADirection);
    std::int32_t Add(TRDRouteData* CurRoute, double cSta, std::int32_t Direction, bool bNose,
                     TIcRouteInfo& NextInfo);
    // NextIdx < 0: the next unused point ahead; else that point, when the
    // route's list holds it (an index outside counts as not found).
    bool MakeNextInfo(TRDRouteData* CurRoute, std::int32_t NextIdx, double cSta, std::int32_t Direction,
                      bool bNose, TDriveIC* lpRec, TIcRouteInfo& NextInfo);
    void Update(std::int32_t ItemIdx, TIcRouteInfo NextInfo);
    void Delete(std::int32_t stIdx);
    void UpdateArea();
    void CheckUseRoute();
    std::int32_t IndexOfRoute(const TRDRouteData* R) const;
    // Candidate transfers of item nIdx: texts with the point index.
    void ExchangeList(std::int32_t nIdx, std::vector<std::pair<std::string, std::int32_t>>& AList);

    void SaveToStream(TStream& S) const;
    // Read into a fresh chain and taken over when complete; route indexes
    // are resolved through GetItemProc (outside the scene: a missing route,
    // which ends the chain); connection counts are checked against the
    // bytes left. A short stream raises EReadError, the chain unchanged.
    void LoadFromStream(TStream& S);

private:
    std::string ItemText(TRDRouteData* R, bool bNose, bool first) const;
    IDriveIcRoutes* FRoutes = nullptr;
    TGetItemProc GetItemProc;
    TGetObjIndexProc GetObjIndexProc;
    std::vector<std::pair<std::string, TDriveIC>> FList;
    std::int32_t FDriveAreaCount = 0;
};

} // namespace kel
