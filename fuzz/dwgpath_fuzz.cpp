// DXF files through the DWG import's path (engine/dxfimport DwgImport.h over
// the DXF backend DxfDwgate.h): any bytes give one of the import's result
// codes, a failed import leaves no drawing file, and a written one loads.
#include "engine/dov/DovFile.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/dxfimport/DwgImport.h"
#include "engine/dxfimport/DxfDwgate.h"
#include "engine/dxfimport/DxfImport.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/Codec.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string dir = kel::fuzz::ScratchFolder();
    const std::string dxf = dir + "/in.dxf", dov = dir + "/out.dov";
    kel::fuzz::WriteWholeFile(dxf, std::string_view(reinterpret_cast<const char*>(data), size));
    std::error_code ec;
    std::filesystem::remove(dov, ec);
    auto gate = kel::NewDxfDwgate();
    kel::TKelDwgIn in(*gate);
    in.SetDwgFile(dxf);
    in.SetDovFile(dov);
    in.FUnitFlg = int32_t(size % 2);
    const int32_t code = in.Execute();
    KEL_FUZZ_CHECK(code == kel::kDxfInOk || code == kel::kDxfInStopped || code == kel::kDxfInOther ||
                   code == kel::kDxfInFileError || code == kel::kDxfInMemory);
    if (code != kel::kDxfInOk) {
        KEL_FUZZ_CHECK(!std::filesystem::exists(dov));
    } else {
        kel::TPlotCtl* plot = kel::NewPlotCtl();
        const bool loaded = brelFileToMem_NoUpdate(kel::ToAnsi(dov).c_str(), plot);
        kel::DeletePlotCtl(plot);
        KEL_FUZZ_CHECK(loaded);
    }
    std::filesystem::remove(dov, ec);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    out.push_back(
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nRoad\n62\n-3\n70\n1\n0\nENDTAB\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nRoad\n10\n1\n20\n2\n11\n3\n21\n4\n0\nARC\n8\nX\n10\n0\n20\n0\n4"
        "0\n"
        "1\n50\n10\n51\n200\n0\nCIRCLE\n8\n0\n10\n1e16\n20\n0\n40\n1\n0\nPOINT\n8\n0\n10\n0\n20\n0\n0\nENDSEC"
        "\n"
        "0\nEOF\n");
    out.push_back("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
}

} // namespace kel::fuzz
