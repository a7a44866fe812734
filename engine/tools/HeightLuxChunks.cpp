/*
 * Two mesh-file chunks get item classes that turn a refused payload into defaults instead of an
 * error, and one install call registers their factories with TLuxFile. The accessors then look an
 * item up by its chunk number and hand out a pointer into it, so a change through that pointer
 * changes the item's own record. The raster-name check is installed as a TLuxFile hook and
 * rewrites the file's name list in place.
 */
#include "engine/tools/HeightLuxChunks.h"

#include "engine/tools/LuFrameList.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

namespace kel {

namespace {

// A chunk record whose damaged payload reads as the defaults, so that the
// file's meshes and lines stay readable.
template <class TRec> class THeightLuxItem final : public TLuxChunkItem {
public:
    TRec Rec;
    void LoadFromStream(TStream& S) override {
        // Read into a local first, so that a payload that breaks off halfway leaves no half-filled
        // Rec.
        TRec r;
        try {
            r.LoadFromStream(S);
        } catch (const EKelError&) {
            r = TRec();
        }
        Rec = r;
    }
    void SaveToStream(TStream& S) const override { Rec.SaveToStream(S); }
    std::unique_ptr<TLuxChunkItem> Clone() const override { return std::make_unique<THeightLuxItem>(*this); }
};

// The master reads its defaults itself when its payload is refused.
class THVMstItem final : public TLuxChunkItem {
public:
    TLuMstFile Rec;
    void LoadFromStream(TStream& S) override {
        try {
            Rec.LoadFromStream(S);
        } catch (const EKelError&) {
            Rec.MstInitialize();
        }
    }
    void SaveToStream(TStream& S) const override { Rec.SaveToStream(S); }
    std::unique_ptr<TLuxChunkItem> Clone() const override { return std::make_unique<THVMstItem>(*this); }
};

using TMeshInfoItem = THeightLuxItem<TMakeMeshInfo>;

std::unique_ptr<TLuxChunkItem> MakeHVMst() {
    auto item = std::make_unique<THVMstItem>();
    item->Rec.LoadFromFile();
    return item;
}
std::unique_ptr<TLuxChunkItem> MakeMeshInfo() {
    return std::make_unique<TMeshInfoItem>();
}

} // namespace

void InstallHeightLuxChunks() {
    // The static's initialiser runs once even with concurrent callers; if a registration throws,
    // the next call tries again.
    static const bool once = [] {
        RegisterLuxChunkItem(__LU_HVMST__, &MakeHVMst);
        RegisterLuxChunkItem(__LU_MAKETIN_INFO__, &MakeMeshInfo);
        // A hook that is already set is kept.
        if (!TLuxFile::AdjustRstFileNameHook())
            TLuxFile::AdjustRstFileNameHook() = &AdjustRstFileName;
        return true;
    }();
    (void)once;
}

TLuMstFile* LuxHVMst(const TLuxFile& lux) {
    auto* item = lux.ChunkItemAs<THVMstItem>(__LU_HVMST__);
    return item ? &item->Rec : nullptr;
}

TMakeMeshInfo* LuxMakeMeshInfo(const TLuxFile& lux) {
    auto* item = lux.ChunkItemAs<TMeshInfoItem>(__LU_MAKETIN_INFO__);
    return item ? &item->Rec : nullptr;
}

void AdjustRstFileName(TLuxFile& lux) {
    std::vector<std::string>& names = lux.LuRstList();
    // Without names there is nothing to check, and the raster master is not read at all.
    if (names.empty())
        return;
    TLuRasterList rasters;
    try {
        rasters.LoadFromFileNoCreate();
    } catch (const EKelError&) {
        rasters.Clear();
    }
    // Backwards, because erasing entry i then shifts only entries already handled.
    for (size_t i = names.size(); i-- > 0;) {
        const AnsiString found = TLuRasterList::FindFile(ToAnsi(names[i]));
        if (rasters.IndexOf(found) < 0)
            names.erase(names.begin() + std::ptrdiff_t(i));
        else
            names[i] = FromAnsi(found);
    }
}

} // namespace kel
