// Writes the sample design project: make_sample_project [--out FOLDER]
// (default "sample-project"); prints the settings file's path. Beside the
// design data it writes the plan drawing again as DXF and SXF (P21) and the
// ground's surface as LandXML (to the J-LandXML criteria), through the
// suite's own writers, for the drawing editor's first steps.
#include "viewer/scene/SampleProject.h"

#include "engine/dov/DovFile.h"
#include "engine/drawing/DxfOption.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/landxml/LandXMLInfo.h"
#include "engine/landxml/LandXMLSave.h"
#include "engine/tin/LuxFile.h"
#include "export/dxf/DxfExport.h"
#include "export/sxf/SxfExport.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

namespace {

void ExportSampleDrawings(const std::filesystem::path& dir) {
    using kel::EKelError;
    const std::string plan = (dir / kel::kSamplePlanName).string();
    struct TPlot {
        kel::TPlotCtl* P = kel::NewPlotCtl();
        ~TPlot() { kel::DeletePlotCtl(P); }
    } drawing;
    if (!brelFileToMem_NoUpdate(kel::ToAnsi(plan).c_str(), drawing.P))
        throw EKelError("cannot read back " + plan);
    const kel::TDxfOption options;
    kel::TPlotCtl* const pages[] = {drawing.P};
    const std::string dxf = (dir / "平面図.dxf").string(), p21 = (dir / "平面図.p21").string();
    if (!kel::EditWindowDxfOut(pages, 1, dxf.c_str(), &options))
        throw EKelError("cannot write " + dxf);
    if (!kel::EditWindowSxfOut(pages, 1, p21.c_str(), &options, 0))
        throw EKelError("cannot write " + p21);
    const std::string ground = (dir / kel::kSampleGroundName).string();
    // Written as the drawing editor writes it: a document of the highest
    // J-LandXML criterion offered, named after the drawing.
    kel::InstallLandXMLLuxChunks();
    kel::TLuxFile lux;
    lux.LoadFromFile(std::filesystem::path(ground).replace_extension(".lux").string());
    kel::TLandXMLInfo* info = kel::LuxLandXMLInfo(lux);
    if (!info)
        throw EKelError("no LandXML header for " + ground);
    info->projectName = std::filesystem::path(ground).stem().string();
    info->applicationCriterion = "MlitLandXmlVer.1." + std::to_string((kel::JLXMLVersion() >> 8) & 0xFF);
    const std::string xml = (dir / "現況地形.xml").string();
    if (!kel::landxml::SaveLuxAsLandXML(
            lux, ground, xml, [](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); }))
        throw EKelError("cannot write " + xml);
}

} // namespace

int main(int argc, char** argv) {
    std::string out = "sample-project";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fprintf(stderr, "usage: make_sample_project [--out FOLDER]\n");
            return 2;
        }
    }
    try {
        const std::string settings = kel::WriteSampleProject(out);
        ExportSampleDrawings(std::filesystem::path(settings).parent_path());
        std::printf("%s\n", settings.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_sample_project: %s\n", e.what());
        return 1;
    }
    return 0;
}
