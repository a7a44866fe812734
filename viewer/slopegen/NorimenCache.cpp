#include "viewer/slopegen/NorimenCache.h"

#include "platform/win/FileSystem.h"
#include "viewer/slopegen/OrvODNNorimen20.h"
#include "viewer/slopegen/SlopeStruct.h"

namespace kel {

TTeskNorimenCache::TTeskNorimenCache(TTeskAraCacheList* ACacheList) : TTeskOdnNrCache(ACacheList) {}

TTeskNorimenCache::~TTeskNorimenCache() = default;

void* TTeskNorimenCache::GetNorimen3D() {
    const std::string name = TOrvODNnorimenList::ResultFileName(FileName());
    if (!FNorimen3D || !KindCurrent(FNorimenInit, FNorimenDate, name)) {
        auto l = std::make_unique<TOrvODNnorimenList>();
        try {
            l->LoadFromFile(FileName());
        } catch (const std::exception&) {
            l->InitData();
        }
        FNorimen3D = std::move(l);
        FNorimenInit = true;
        FNorimenDate = GetFileWriteTime(name);
    }
    return FNorimen3D.get();
}

void* TTeskNorimenCache::GetNorimen3DStruct() {
    const std::string name = TAoStructList::StructFileName(FileName());
    if (!FNorimen3DStruct || !KindCurrent(FStructInit, FStructDate, name)) {
        auto l = std::make_unique<TAoStructList>();
        try {
            l->LoadFromFile(FileName());
        } catch (const std::exception&) {
            l->InitData();
        }
        FNorimen3DStruct = std::move(l);
        FStructInit = true;
        FStructDate = GetFileWriteTime(name);
    }
    return FNorimen3DStruct.get();
}

void TTeskNorimenCache::Clear() {
    TTeskOdnNrCache::Clear();
    FNorimenInit = FStructInit = false;
    FNorimenDate = FStructDate = TSystemTime{};
}

} // namespace kel
