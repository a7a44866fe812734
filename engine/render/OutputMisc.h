#pragma once
// Small services around output: figure-type names for messages, paper
// sizes from sheet names, the device rectangle of a context's viewport and
// the exchange of printer selections with the engine's own printer object.
#include "engine/drawing/PlotCtl.h"
#include "engine/raster/PrinterInfo.h"
#include "platform/sys/KelExport.h"

#include <string>

namespace kel {

// The type's name (code page 932); route figures get their kind caption
// unless omitSuffix; "(null pointer)" for null, "Unknown" for other codes.
AnsiString HeaderTypeName(const THeader* h, bool omitSuffix);
AnsiString GetHeaderTypeName(const THeader* h);
AnsiString GetTypeCodeName(int32_t code);
// The record from an ISO A or JIS B sheet name ("A4" 210 x 297): sizes,
// margins and direction zeroed first; another letter gives 0 x 0.
void SetPaperName(TDiskSetPaper& paper, const char* ansiName);
void SetPaperName(TDiskSetPaper& paper, const std::u16string& name);

} // namespace kel

extern "C" {
KEL_EXPORT kel::gdi::TGdiRect brelGetMgrVpRect(kel::TMgrCtrl* ctx);
KEL_EXPORT void brelGetPrinterSetting(kel::TPrinterObject* printer);
KEL_EXPORT void brelSetPrinterSetting(kel::TPrinterObject* printer);
KEL_EXPORT std::int32_t brelSetPrinterPaper(std::int32_t paper);
}
