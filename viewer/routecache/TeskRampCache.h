#pragma once
// Ramp caches: a route cache that also holds the route's ramp record
// (.AR1), one nose object for each end of the ramp that meets a main line,
// the ramp attributes each main line keeps about the ramps meeting it, and
// dummy width data altered around every nose that touches the route. The
// list drives the passes that need all routes at once. The cross-section
// caches extend the ramp cache for the cross-section earthwork model.
#include "core/values/StaList.h"
#include "core/values/StaRange.h"
#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/TeskAraCache.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kel {

class TCNoseData;
struct TNOSE_OUT;
class TTeskRampCacheList;

// One ramp nose that meets a route, kept in that route's attribute list.
class TTeskRampAttrData {
public:
    std::string FFileName;
    std::int32_t FID = -1;
    std::int32_t FSE = 0;
    std::int32_t FRmpDir = 0;
    double FCSta1 = 0, FCSta2 = 0;
    double FCNpSta = 0, FCTpSta = 0;
    bool FIsOre = false;
    double FCOreSta = 0;
    TStaList FNinSta;

    const std::string& FileName() const { return FFileName; }
    std::int32_t RmpDir() const { return FRmpDir; }
    double CSta1() const { return FCSta1; }
    double CSta2() const { return FCSta2; }
    double NpSta() const { return FCNpSta; }
    double TpSta() const { return FCTpSta; }
    bool IsOre() const { return FIsOre; }
    double COreSta() const { return FCOreSta; }
    TStaList& NinSta() { return FNinSta; }
};

class TTeskRampAttrList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TTeskRampAttrData* Items(int i) const { return FItems.at(static_cast<std::size_t>(i)).get(); }
    void Add(std::unique_ptr<TTeskRampAttrData> item) { FItems.push_back(std::move(item)); }
    void Delete(int i) { FItems.erase(FItems.begin() + i); }
    void Clear() { FItems.clear(); }
    int IndexOfID(std::int32_t AID, std::int32_t ASE) const;
    int IndexOfSta(double ASta) const;
    void ExcludeNoseRange(TStaRange& ARange) const;

private:
    std::vector<std::unique_ptr<TTeskRampAttrData>> FItems;
};

class TTeskRampCache : public TTeskAraCache {
public:
    explicit TTeskRampCache(TTeskAraCacheList* ACacheList);
    ~TTeskRampCache() override;

    TOfkData* GetOfkData() override;
    void UpdateAra() override;
    void Clear() override;
    bool GetSyuSta(double& dSta1, double& dSta2) override;
    bool CalcStaHeightSlp(double ASta, int nFk, double dh[2], double& dSlp) override;
    // Heights and ramp-side cross-fall of taper line nFk of nose nSe at
    // main-line station ASta.
    bool CalcNoseHeightSlpHei(double ASta, int nSe, int nFk, double dh[2], double& dSlp);

    virtual bool GetIsNoseHei(int se);
    virtual bool GetIsNoseOut(int se);
    virtual TTeskAR1* GetNoseData();
    virtual TCNoseData* GetCNoseData(int se);
    virtual std::int32_t GetCCacheID(int se);
    virtual void UpdateNoseAraCache() {}

    bool IsNose() { return GetNoseData() != nullptr; }
    TTeskRampAttrList& GetAttrList(int lr) { return FAttrList[lr ? 1 : 0]; }
    double GetNpSta1(int se);
    double GetNpSta2(int se);
    double GetTpSta1(int se);
    double GetTpSta2(int se);

    // Station ranges where the cross-section of one width break keeps its
    // own heights (the nose ranges that height it otherwise cut out).
    void MakeOdnHeiRange(double ssta, double esta, TStaRange& lpRange, int nArea, int nIdx);
    void MakeOdnHeiRange(int OfkLNN, int nIdx, double ssta, double esta, TStaRange& lpRange);
    void MakeOdnHeiRangeCore(int nIdx, double ssta, double esta, TStaRange& lpRange);

    bool IsDmyOfkArea(int nOfk, int lr, int nIdx, double Asta);
    void ClearRampAttr();
    void DeleteRampAttr(std::int32_t AID, std::int32_t ASE);
    void SetRampAttr();
    // Links nose se to the main line's cache; the result has bit 32 (no
    // main-line profile), 2 (no main-line widths), 16 (no ramp profile) and
    // 1 (no ramp widths) set for each link that failed.
    int LinkCNoseData(int se, TTeskAraCache& Main);

    // One pass of the list's dummy width data build.
    void DropDmyOfk();
    void MakeDmyOfkData(bool bHogoInclude);

    bool FNoseInit = false;
    std::array<bool, 2> FCNoseInit{};
    std::array<bool, 2> FIsNoseOut{};
    std::array<bool, 2> FIsNoseHei{};
    TSystemTime FNoseDate{};
    std::unique_ptr<TTeskAR1> FNoseData;
    std::array<std::unique_ptr<TCNoseData>, 2> FCNoseData;
    std::array<std::int32_t, 2> FCCacheId{-1, -1};
    std::array<TTeskRampAttrList, 2> FAttrList;

private:
    void FreeNose(int se) noexcept;
    bool NoseIsCurrent(int se);
    // Generation of the main-line cache at the time nose se was linked.
    std::array<std::uint64_t, 2> FMainGen{};
};

class TTeskRampCacheList : public TTeskAraCacheList {
public:
    std::unique_ptr<TTeskAraCache> NewCache() override { return std::make_unique<TTeskRampCache>(this); }
    TTeskRampCache* GetItems(int nIdx) const {
        return dynamic_cast<TTeskRampCache*>(TTeskAraCacheList::GetItems(nIdx));
    }
    void updateRampAttr();
    void BeginMakeDmyOfk(bool bHogoInclude);
    void EndMakeDmyOfk();

    // The nose ends (cache identifier, end) whose main line has identifier
    // MainID, from an index rebuilt only when nose objects or the list's
    // caches changed since.
    struct TNoseEnd {
        std::int32_t CacheID;
        int SE;
    };
    const std::vector<TNoseEnd>& NosesOfMain(std::int32_t MainID);
    void NoseChanged() { ++FNoseEpoch; }

private:
    std::uint64_t FNoseEpoch = 1, FIndexEpoch = 0;
    int FIndexCount = -1;
    std::int32_t FIndexNum = -1;
    std::unordered_map<std::int32_t, std::vector<TNoseEnd>> FMainIndex;
};

// ---- cross-section caches ------------------------------------------------
class TTeskOdnCacheList;
class TTeskOdnNrCacheList;

class TTeskOdnCache : public TTeskRampCache {
public:
    using TTeskRampCache::TTeskRampCache;
    virtual void* GetFkEdge(int /*lr*/) { return nullptr; }
    virtual bool GetbNorimenFlg() { return true; }
    void MakeNoseSta(TStaList& StaList);
    TTeskOdnCacheList* GetCacheList() const;
};

class TTeskOdnNrCache : public TTeskOdnCache {
public:
    using TTeskOdnCache::TTeskOdnCache;
    // The route's cross-section slope data; none in this class chain.
    virtual void* GetOdnNrData() { return nullptr; }
    // Whether the slope data holds data; answered by the subclass that has it.
    virtual bool OdnNrDataIsData() { return false; }
    bool IsOdnNr() { return GetOdnNrData() != nullptr && OdnNrDataIsData(); }
    TTeskOdnNrCacheList* GetCacheList() const;
};

class TTeskOdnCacheList : public TTeskRampCacheList {
public:
    TTeskOdnCache* GetItems(int nIdx) const {
        return dynamic_cast<TTeskOdnCache*>(TTeskAraCacheList::GetItems(nIdx));
    }
    TTeskOdnCache* GetItemsId(std::int32_t nID) {
        return dynamic_cast<TTeskOdnCache*>(TTeskAraCacheList::GetItemsId(nID));
    }
};

class TTeskOdnNrCacheList : public TTeskOdnCacheList {
public:
    std::unique_ptr<TTeskAraCache> NewCache() override { return std::make_unique<TTeskOdnNrCache>(this); }
    TTeskOdnNrCache* GetItems(int nIdx) const {
        return dynamic_cast<TTeskOdnNrCache*>(TTeskAraCacheList::GetItems(nIdx));
    }
    TTeskOdnNrCache* GetItemsId(std::int32_t nID) {
        return dynamic_cast<TTeskOdnNrCache*>(TTeskAraCacheList::GetItemsId(nID));
    }
};

// ---- nose points from the ramp record ------------------------------------
bool FindXYOnSyu(TTeskSYU* SYU, double X, double Y, TTeskXYD& Xyd);
int MakeNoseOut(const TTeskNOSE& Nose, TTeskSYU* SyuC, TTeskSYU* SyuR, TNOSE_OUT& NoseOut);

} // namespace kel
