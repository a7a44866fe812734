#include "viewer/structures/ClmDataReaders.h"

namespace kel {

void TClmDataReaders::LoadStructures(TRDRouteData& Route, const std::string& FileName) {
    std::unique_ptr<TCESData>& d = FCes[&Route];
    if (!d)
        d = std::make_unique<TCESData>();
    d->Clear();
    if (!d->LoadFromFile(FileName))
        d->Clear();
    if (FNext)
        FNext->LoadStructures(Route, FileName);
}

void TClmDataReaders::LoadClearances(TRDRouteData& Route, const std::string& FileName) {
    std::unique_ptr<TCLMData>& d = FData[&Route];
    if (!d)
        d = std::make_unique<TCLMData>();
    d->Clear();
    if (!d->LoadFromFile(FileName))
        d->Clear();
    if (FNext)
        FNext->LoadClearances(Route, FileName);
}

bool TClmDataReaders::LoadOdnData(TRDRouteData& Route, const std::string& FileName,
                                  const std::string& PlnName, bool& IsHogoInclude) {
    IsHogoInclude = false;
    return FNext && FNext->LoadOdnData(Route, FileName, PlnName, IsHogoInclude);
}

void TClmDataReaders::LoadNorimen3D(TRDRouteData& Route, const std::string& FileName, bool Load) {
    if (FNext)
        FNext->LoadNorimen3D(Route, FileName, Load);
}

void TClmDataReaders::Forget(const TRDRouteData& Route) noexcept {
    FData.erase(&Route);
    FCes.erase(&Route);
    if (FNext)
        FNext->Forget(Route);
}

TCLMData* TClmDataReaders::Data(const TRDRouteData& Route) const {
    const auto it = FData.find(&Route);
    return it == FData.end() ? nullptr : it->second.get();
}

TCESData* TClmDataReaders::CesData(const TRDRouteData& Route) const {
    const auto it = FCes.find(&Route);
    return it == FCes.end() ? nullptr : it->second.get();
}

} // namespace kel
