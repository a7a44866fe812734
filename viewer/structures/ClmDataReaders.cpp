#include "viewer/structures/ClmDataReaders.h"

#include "platform/sys/FileErrors.h"
#include "viewer/roadmodel/RDRouteData.h"

#include <filesystem>

namespace kel {

namespace {
// A structure file that is there but did not read is named to the user;
// a route without structures has none.
void NoteUnread(TRDRouteData& Route, const std::string& File) {
    std::error_code ec;
    if (std::filesystem::exists(File, ec))
        Route.AddLoadError(FileNotReadText(File));
}
} // namespace

void TClmDataReaders::LoadStructures(TRDRouteData& Route, const std::string& FileName) {
    std::unique_ptr<TCESData>& d = FCes[&Route];
    if (!d)
        d = std::make_unique<TCESData>();
    d->Clear();
    if (!d->LoadFromFile(FileName)) {
        d->Clear();
        NoteUnread(Route, TCESData::ChangeExt(FileName));
    }
    if (FNext)
        FNext->LoadStructures(Route, FileName);
}

void TClmDataReaders::LoadClearances(TRDRouteData& Route, const std::string& FileName) {
    std::unique_ptr<TCLMData>& d = FData[&Route];
    if (!d)
        d = std::make_unique<TCLMData>();
    d->Clear();
    if (!d->LoadFromFile(FileName)) {
        d->Clear();
        NoteUnread(Route, TCLMData::ClmFileName(FileName));
    }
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
