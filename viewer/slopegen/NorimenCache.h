#pragma once
// Route caches that answer a route's 3D slope data: its slope settings and
// generated layers (".N3DARA", GetNorimen3D as a TOrvODNnorimenList) and its
// structure slopes (".N3DOBJ", GetNorimen3DStruct as a TAoStructList), each
// read on first use and again when the file changed on disk. A file that is
// missing or cannot be read answers the empty data its reader leaves.
#include "viewer/routecache/TeskRampCache.h"

#include <memory>

namespace kel {

class TOrvODNnorimenList;
class TAoStructList;

class TTeskNorimenCache : public TTeskOdnNrCache {
public:
    explicit TTeskNorimenCache(TTeskAraCacheList* ACacheList);
    ~TTeskNorimenCache() override;

    void* GetNorimen3D() override;
    void* GetNorimen3DStruct() override;
    TOrvODNnorimenList* Norimen3D() { return static_cast<TOrvODNnorimenList*>(GetNorimen3D()); }
    TAoStructList* Norimen3DStruct() { return static_cast<TAoStructList*>(GetNorimen3DStruct()); }
    // Both are read again on next use.
    void Clear() override;

private:
    std::unique_ptr<TOrvODNnorimenList> FNorimen3D;
    std::unique_ptr<TAoStructList> FNorimen3DStruct;
    TSystemTime FNorimenDate{}, FStructDate{};
    bool FNorimenInit = false, FStructInit = false;
};

class TTeskNorimenCacheList : public TTeskOdnNrCacheList {
public:
    std::unique_ptr<TTeskAraCache> NewCache() override { return std::make_unique<TTeskNorimenCache>(this); }
    TTeskNorimenCache* GetItems(int nIdx) const {
        return dynamic_cast<TTeskNorimenCache*>(TTeskAraCacheList::GetItems(nIdx));
    }
};

} // namespace kel
