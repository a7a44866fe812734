#include "viewer/earthwork/OdnDataReaders.h"

#include "viewer/earthwork/OrvODNNRData.h"

namespace kel {

TOdnDataReaders::TOdnDataReaders(IRDDesignDataReaders* ANext) : FNext(ANext) {}

TOdnDataReaders::~TOdnDataReaders() = default;

void TOdnDataReaders::LoadStructures(TRDRouteData& Route, const std::string& FileName) {
    if (FNext)
        FNext->LoadStructures(Route, FileName);
}

void TOdnDataReaders::LoadClearances(TRDRouteData& Route, const std::string& FileName) {
    if (FNext)
        FNext->LoadClearances(Route, FileName);
}

void TOdnDataReaders::LoadNorimen3D(TRDRouteData& Route, const std::string& FileName, bool Load) {
    if (FNext)
        FNext->LoadNorimen3D(Route, FileName, Load);
}

bool TOdnDataReaders::LoadOdnData(TRDRouteData& Route, const std::string& FileName,
                                  const std::string& PlnName, bool& IsHogoInclude) {
    std::unique_ptr<TOrvODNNRData>& m = FModels[&Route];
    if (!m)
        m = std::make_unique<TOrvODNNRData>();
    const bool ok = m->LoadFromFile(FileName, PlnName);
    IsHogoInclude = m->Config().IsHogoInclude();
    return ok;
}

TOrvODNNRData* TOdnDataReaders::Model(const TRDRouteData& Route) const {
    const auto it = FModels.find(&Route);
    return it == FModels.end() ? nullptr : it->second.get();
}

TAOComConfig* TOdnDataReaders::Config(const TRDRouteData& Route) const {
    TOrvODNNRData* m = Model(Route);
    return m ? &m->Config() : nullptr;
}

void TOdnDataReaders::Forget(const TRDRouteData& Route) noexcept {
    FModels.erase(&Route);
    if (FNext)
        FNext->Forget(Route);
}

} // namespace kel
