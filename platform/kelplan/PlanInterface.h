#pragma once
// The argument interface of the outside plan library: one plan file of the
// railway design program with its route groups and its intersections of
// drive routes. The library hands the interface out through
// plnCreateArgInterface and takes it back through plnFreeArgInterface;
// every route and intersection object it gives belongs to the interface and
// lives until the interface is freed.
#include <cstdint>
#include <string>
#include <vector>

namespace kel::pln {

// A route of the plan.
class IRefRoute {
public:
    virtual void FileName(std::u16string& Out) = 0;
    virtual std::int32_t CacheID() = 0;
    virtual bool Visible() = 0;
    virtual std::int32_t OfkIndex() = 0;
    virtual std::int32_t JsfIndex() = 0;

protected:
    ~IRefRoute() = default;
};

// One drive route through an intersection: a named 3D polyline with its
// entry and exit alignments and stop stations.
struct TPlnDriveRoute {
    std::int32_t ID = -1;
    std::u16string Name, InSyuName, OutSyuName;
    std::int32_t InSyuSkhk = 0;
    std::vector<double> Points; // x, y, z per point
    std::vector<double> StopSta;
};

class IDriveRouteRvin {
public:
    virtual void Name(std::u16string& Out) = 0;
    virtual std::int32_t RouteCount() = 0;
    virtual void Route(TPlnDriveRoute& Out, std::int32_t j) = 0;
    virtual void Centre(double& x, double& y, double& z) = 0;

protected:
    ~IDriveRouteRvin() = default;
};

class IPlanInterfaceBase {
public:
    virtual std::int32_t RouteCount1() = 0;
    // Nil for an index outside the group.
    virtual void Route1(IRefRoute*& Out, std::int32_t Idx) = 0;
    virtual std::int32_t RouteCount2() = 0;
    virtual void Route2(IRefRoute*& Out, std::int32_t Idx) = 0;
    // The plan's data-file name and its intersections; false without any.
    virtual bool RvinRoutes(std::u16string& DataFileName, std::vector<IDriveRouteRvin*>& List) = 0;

protected:
    ~IPlanInterfaceBase() = default;
};

// The two entries, looked up by name.
using TPlnCreateArgInterface = void (*)(IPlanInterfaceBase** Intf, const char16_t* FileName);
using TPlnFreeArgInterface = void (*)(IPlanInterfaceBase** Intf);

} // namespace kel::pln
