#pragma once
// Interchange transfer points of a route: where a drive along it can leave
// it for another route (at a ramp nose, at the foot of a perpendicular from a
// route end, or at an intersection). One list per driving direction.
#include <cstdint>
#include <vector>

namespace kel {

class TRDRouteData;

enum TIcStaKind : std::uint8_t { icOnRamp = 1, icOffRamp = 2 };
using TIcStaKinds = std::uint8_t; // a set of TIcStaKind bits

struct TIcStaRec {
    std::uint8_t Mode = 0; // 0/1 nose index, 2 perpendicular foot, 3 intersection
    TIcStaKinds Kinds = 0;
    double dSta = 0.0;
    TRDRouteData* NextRoute = nullptr;
    double NextCSta = 0.0;
    std::int32_t NextDirect = 0;
    std::int32_t PassCount = 0;
};

class TIcStaList {
public:
    void Clear() { FList.clear(); }
    void Delete(std::int32_t nIdx);
    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(FList.size()); }
    TIcStaRec& GetIcStaRec(std::int32_t nIdx);
    const TIcStaRec& GetIcStaRec(std::int32_t nIdx) const {
        return const_cast<TIcStaList*>(this)->GetIcStaRec(nIdx);
    }
    TIcStaKinds GetKinds(std::int32_t nIdx) const { return GetIcStaRec(nIdx).Kinds; }
    void SetKinds(std::int32_t nIdx, TIcStaKinds k) { GetIcStaRec(nIdx).Kinds = k; }
    std::int32_t Add(std::uint8_t Mode, double dSta, TRDRouteData* NextRoute, double NextCSta,
                     std::int32_t NextDirect, TIcStaKinds Kinds);
    void AddStaList(const TIcStaList& A);
    void AssignTo(TIcStaList& Dest) const;
    // By station (equal within half the default tolerance), then by Mode.
    void Sort();
    void ClearPassCount();
    void IncPassCount(std::int32_t nIdx) { ++GetIcStaRec(nIdx).PassCount; }
    // First point at or after dSta not yet passed; Count() when none.
    std::int32_t FindIc(double dSta) const;
    // Last point at or before dSta not yet passed; -1 when none.
    std::int32_t FindIcRev(double dSta) const;
    // The run of points at dSta in the sorted list; false (-1, -1) when none.
    bool IndexAreaOf(double dSta, std::int32_t& ist, std::int32_t& ied) const;

private:
    std::vector<TIcStaRec> FList;
};

} // namespace kel
