#pragma once
// Rows of the roadside objects placed along a route: guardrails, noise
// barriers and installed objects, each kept per cross-section block and
// width area, and the ramp rows with the nose settings of the route's two
// ramp noses. Each level streams itself; row lists and ramp rows can also be
// kept in a file of their own holding exactly their stream form.
#include "viewer/scene3d/OwnedChildList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TStream;

#pragma pack(push, 1)
struct TGuardInfoRec {
    std::int32_t GStyle = 0;
    std::int32_t FkIndex = 0;
    double Dist = 0.0;
    double SSta = 0.0;
    double ESta = 0.0;
    std::uint8_t GPos = 0;
    std::uint8_t bErase = 0;
    std::uint8_t Reserved[126] = {};
    bool Equal(const TGuardInfoRec& o) const;
};
struct TBarrierInfoRec {
    std::int32_t BStyle = 0;
    std::int32_t FkIndex = 0;
    double Dist = 0.0;
    double SSta = 0.0;
    double ESta = 0.0;
    std::uint8_t bErase = 0;
    std::uint8_t Reserved[127] = {};
    bool Equal(const TBarrierInfoRec& o) const;
};
struct TRampInfoRec {
    std::int32_t Zebra_Idx = 0;
    std::int32_t Hojo_Idx = 9;
    double Zebra_Len = 0.0;
    std::int32_t NoseType = -1;
    std::uint8_t LineFlg = 1;
    std::uint8_t GuardFlg = 1;
    std::uint8_t KabeFlg = 1;
    std::uint8_t Filler[253] = {};
    bool Equal(const TRampInfoRec& o) const;
};
#pragma pack(pop)
static_assert(sizeof(TGuardInfoRec) == 160);
static_assert(sizeof(TBarrierInfoRec) == 160);
static_assert(sizeof(TRampInfoRec) == 276);

struct TSecchiInfoRec {
    std::int32_t Color = 0;
    double Sta = 0.0;
    std::int32_t fkIdx = 0;
    double Dist = 0.0, HOffset = 0.0, Width = 0.0, Height = 0.0;
    std::int32_t HPosi = 0;
    double Angle = 0.0;
    std::string TexFileName;
    std::int32_t ModelType = 0;
    double Depth = 0.0, Pitch = 0.0;
    std::int32_t Count = 0;
    bool bErase = false;
    double DownAngle = 0.0;
    std::uint8_t Reserved[83] = {};
    // TexFileName compares as a file name, ignoring case.
    bool Equal(const TSecchiInfoRec& o) const;
};
// Bytes of one stored installed-object row besides its texture name.
inline constexpr int SecchiRowFixedSize = 180;

// A row list: owned rows in the user's order, index-checked.
template <class Rec> class TRowList {
public:
    TRowList() = default;
    TRowList(const TRowList&) = delete;
    TRowList& operator=(const TRowList&) = delete;

    void Clear() { FList.clear(); }
    std::int32_t Add();
    void Insert(std::int32_t nIdx);
    void Delete(std::int32_t nIdx);
    void Exchange(std::int32_t a, std::int32_t b);
    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(FList.size()); }
    // Smaller: rows at and beyond it freed; larger: new rows appended.
    void SetCount(std::int32_t n);
    Rec* GetItem(std::int32_t nIdx);
    const Rec* GetItem(std::int32_t nIdx) const { return const_cast<TRowList*>(this)->GetItem(nIdx); }
    Rec* Last() { return FList.empty() ? nullptr : FList.back().get(); }
    bool Equal(const TRowList& o) const;
    void AssignTo(TRowList& Dest) const;
    void Assign(const TRowList& Src) { Src.AssignTo(*this); }
    void SaveToStream(TStream& S) const;
    // Read into a fresh list taken over only when all of it was read.
    void LoadFromStream(TStream& S);
    // The stream form alone; saving goes through a temporary file renamed
    // over the target.
    void SaveToFile(const std::string& FileName) const;
    void LoadFromFile(const std::string& FileName);

private:
    void CheckIndex(std::int32_t nIdx, bool AllowEnd = false) const;
    std::vector<std::unique_ptr<Rec>> FList;
};

extern template class TRowList<TGuardInfoRec>;
extern template class TRowList<TBarrierInfoRec>;
extern template class TRowList<TSecchiInfoRec>;
extern template class TRowList<TRampInfoRec>;

// One level above rows: an Int32 count, then each child.
template <class Child> class TRowLevel : public TOwnedChildList<Child> {
public:
    void Assign(const TRowLevel& Src) { Src.AssignTo(*this); }
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
};

class TGuardInfo : public TRowList<TGuardInfoRec> {};
class TBarrierInfo : public TRowList<TBarrierInfoRec> {};
class TSecchiInfo : public TRowList<TSecchiInfoRec> {};
class TGuardBlock : public TRowLevel<TGuardInfo> {};
class TBarrierBlock : public TRowLevel<TBarrierInfo> {};
class TSecchiBlock : public TRowLevel<TSecchiInfo> {};
class TGuardData : public TRowLevel<TGuardBlock> {};
class TBarrierData : public TRowLevel<TBarrierBlock> {};
class TSecchiData : public TRowLevel<TSecchiBlock> {};

// The ramp rows: one row per ramp nose.
class TRampData : public TRowList<TRampInfoRec> {
public:
    TRampInfoRec* GetNoseInfo(std::int32_t nIdx) { return GetItem(nIdx); }
    void Delete(std::int32_t) = delete;
};

} // namespace kel
