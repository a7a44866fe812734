#include "engine/gis/LuxChunks.h"

#include "platform/sys/KelError.h"

namespace kel {
namespace {

// A record of this module held by a mesh file.
template <class TRec> class TGisLuxItem final : public TLuxChunkItem {
public:
    TRec Rec;
    // A damaged record reads as the defaults: the file's meshes and lines
    // stay readable.
    void LoadFromStream(TStream& S) override {
        TRec r;
        try {
            r.LoadFromStream(S);
        } catch (const EKelError&) {
            r = TRec();
        }
        Rec = r;
    }
    void SaveToStream(TStream& S) const override { Rec.SaveToStream(S); }
    std::unique_ptr<TLuxChunkItem> Clone() const override { return std::make_unique<TGisLuxItem>(*this); }
};

using TCsInfoItem = TGisLuxItem<TLuCSInfo>;
using TDMGridItem = TGisLuxItem<TDMCalc_Rec>;

std::unique_ptr<TLuxChunkItem> MakeCsInfo() {
    return std::make_unique<TCsInfoItem>();
}
std::unique_ptr<TLuxChunkItem> MakeDMGrid() {
    return std::make_unique<TDMGridItem>();
}

} // namespace

void InstallGisLuxChunks() {
    RegisterLuxChunkItem(__LU_CSINFO__, &MakeCsInfo);
    RegisterLuxChunkItem(__LU_DMGRIDINFO__, &MakeDMGrid);
}

TLuCSInfo* LuxCsInfo(const TLuxFile& lux) {
    auto* item = lux.ChunkItemAs<TCsInfoItem>(__LU_CSINFO__);
    return item ? &item->Rec : nullptr;
}

TDMCalc_Rec* LuxDMGridInfo(const TLuxFile& lux) {
    auto* item = lux.ChunkItemAs<TDMGridItem>(__LU_DMGRIDINFO__);
    return item ? &item->Rec : nullptr;
}

} // namespace kel
