#include "viewer/roadmodel/RDRouteData.h"

#include "engine/base/AppPaths.h"
#include "engine/base/Stream.h"

namespace kel {

void TRawRowData::SaveToStream(TStream& S) const {
    if (!Bytes.empty())
        S.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
}

void TRawRowData::LoadFromStream(TStream& S) {
    Bytes = ReadRestOfStream(S);
}

TRDRouteData::TRDRouteData() {
    for (int b : {pbKimen, pbRail, pbMakuragi, pbBrd, pbTnl, pbBox})
        FPlotBits.set(static_cast<std::size_t>(b));
    FRoadMode = !IsHostAcad();
}

TRDRouteData::~TRDRouteData() = default;

void TRDRouteData::Clear() {
    FDataFile = nullptr;
    FName.clear();
    FSYU.reset();
    FSecchiData.Clear();
    FSignData.Clear();
}

int TRDRouteData::FkKindToIdx(int kind) {
    switch (kind) {
    case 1:
        return 0;
    case 16:
    case 19:
        return 1;
    case 17:
        return 2;
    case 18:
        return 3;
    case 32:
        return 4;
    case 48:
        return 5;
    case 64:
        return 6;
    default:
        return 7;
    }
}

} // namespace kel
