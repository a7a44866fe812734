#include "engine/editwin/DwgSaveSettings.h"

#include "engine/editwin/EditExchange.h"
#include "engine/editwin/EditSettings.h"
#include "engine/render/PlotSwitches.h"

namespace kel {

const std::vector<TDwgVersionItem>& DwgVersionItems() {
    static const std::vector<TDwgVersionItem> items = {{21, "R14形式"},  {23, "2000形式"}, {25, "2004形式"},
                                                       {27, "2007形式"}, {29, "2010形式"}, {31, "2013形式"},
                                                       {33, "2018形式"}};
    return items;
}

TDwgSaveSettings ReadDwgSaveSettings() {
    TDwgSaveSettings s;
    const int32_t v = ReadRegInteger("DWGOUT", "DwgFileVer", 27);
    for (const TDwgVersionItem& i : DwgVersionItems())
        if (i.Code == v)
            s.DwgVer = i.Code;
    s.ConvTriCir = ReadRegBool("DWGOUT", "DwgConvTriCir", false);
    return s;
}

void WriteDwgSaveSettings(const TDwgSaveSettings& s) {
    TRegWriteBatch batch;
    WriteRegInteger("DWGOUT", "DwgFileVer", s.DwgVer);
    WriteRegBool("DWGOUT", "DwgConvTriCir", s.ConvTriCir);
}

TDwgSaveSwitches::TDwgSaveSwitches(bool DwgAllowed, bool HeightEditMode) {
    if (!DwgAllowed)
        return;
    FGet = reinterpret_cast<TGetFlag>(ExportLibraryEntry("dovGetFlag"));
    FSet = reinterpret_cast<TSetFlag>(ExportLibraryEntry("dovSetFlag"));
    FGetVer = reinterpret_cast<TGetVer>(ExportLibraryEntry("dovGetDefaultDwgVer"));
    FSetVer = reinterpret_cast<TSetVer>(ExportLibraryEntry("dovSetDefaultDwgVer"));
    if (!FGet || !FSet || !FGetVer || !FSetVer) {
        FGet = nullptr;
        return;
    }
    FSwitch3 = FGet(3);
    FSwitch10 = FGet(10);
    FVersion = FGetVer();
    if (GetCapHeightMode())
        FSet(3, false);
    if (HeightEditMode) {
        const TDwgSaveSettings s = ReadDwgSaveSettings();
        FSet(10, s.ConvTriCir);
        FSetVer(s.DwgVer);
    }
}

TDwgSaveSwitches::~TDwgSaveSwitches() {
    if (!FGet)
        return;
    FSet(3, FSwitch3 != 0);
    FSet(10, FSwitch10 != 0);
    FSetVer(FVersion);
}

} // namespace kel
