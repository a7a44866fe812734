#pragma once
// Route caches over the routes of a scene: while the scene builds its
// models, the cache services (slopes, earthwork, nose links) answer from the
// data the scene's routes already hold instead of reading design files.
#include "viewer/routecache/TeskRampCache.h"

#include <array>
#include <cstdint>
#include <string>

namespace kel {

class TRDRoute;
class TRDRouteList;

class TTeskRDCacheData : public TTeskOdnNrCache {
public:
    using TTeskOdnNrCache::TTeskOdnNrCache;

    // Binds the route (not owned), the file name and the identifier; the
    // centre-line lookups of both noses are forgotten.
    void Init(TRDRoute* ARDData, const std::string& szFileName, std::int32_t AID);
    TRDRoute* RDData() const noexcept { return FRDData; }

    // Each getter answers with what the bound route holds now.
    TTeskSYU* GetSyuData() override;
    TOfkData* GetOrgOfkData() override;
    TJsfData* GetJsfData() override;
    std::int32_t GetJsfIdx() override;
    std::int32_t GetOfkIdx() override;
    TTeskAR1* GetNoseData() override;
    TCNoseData* GetCNoseData(int se) override;
    bool GetIsNoseHei(int se) override;
    bool GetIsNoseOut(int se) override;
    // The cache index of the route that is nose se's centre line, looked up
    // (and added) once per side; -1 without a valid nose or such a route.
    std::int32_t GetCCacheID(int se) override;
    // Nothing is reread: the data is the route's.
    void UpdateAra() override {}
    // The route's cross-section slope model (a TOrvODNNRData) while the
    // route works with a plan and its readers keep one; else nil.
    void* GetOdnNrData() override;
    // The route's clearance envelope data (a TCLMData) from the clearance
    // reader of the route's design-data readers; nil without one.
    void* GetCLMData() override;
    // The route's structure data (a TCESData), nil before it was read.
    void* GetCesData() override;
    bool OdnNrDataIsData() override;
    // The width-edge rows (a TAOPtnFkEdgeList) of side lr of that model.
    void* GetFkEdge(int lr) override;
    // 1 in plan-slope mode, 2 in 3D plan-slope mode, else 0.
    int NorimenFlg() const;

private:
    TRDRoute* FRDData = nullptr;
    std::array<std::int32_t, 2> FCLID{-2, -2};
};

class TTeskRDCacheList : public TTeskOdnNrCacheList {
public:
    void Init(TRDRouteList* ARDList) { FRDList = ARDList; }
    std::unique_ptr<TTeskAraCache> NewCache() override { return std::make_unique<TTeskRDCacheData>(this); }
    TTeskRDCacheData* GetItems(int nIdx) const {
        return dynamic_cast<TTeskRDCacheData*>(TTeskAraCacheList::GetItems(nIdx));
    }
    // A cache bound to the first scene route whose data file is szFileName
    // (ignoring case); -1 and nothing added when no route has it.
    int AddCache(const std::string& szFileName) override;
    // Frees every cache; identifiers start again at 0.
    void Clear();

private:
    TRDRouteList* FRDList = nullptr;
};

} // namespace kel
