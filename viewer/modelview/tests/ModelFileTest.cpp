// Saving the shown model as DXF of the default release through the DWG
// writer: surveying axes, small polygons as 3D faces and the output switches
// as they were.
#include "viewer/modelview/ModelFile.h"

#include "cmake/KelTestTools.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "export/options/OutSwitches.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kel {
namespace {

TEST(ModelFileTest, SaveModelDxfFile) {
    const std::filesystem::path dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "modelview";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "model.dxf";
    std::filesystem::remove(file);
    TPlotCtl* p = NewPlotCtl();
    brelAddBlock_mem(p, 0, "b", 0);
    TSetViewAngle v{};
    v.nScale = 1000;
    brelAddViewAngle(p, 0, &v);
    brelAddLayer_mem(p, 1, "TIN", 2, 0);
    p->PaperLine.InPaperLine.nFlg = 0;
    p->PaperLine.OutPaperLine.nFlg = 0;
    THeader* h = brelAddHeader_mem(p, 0);
    h->nType = BREL_POLYGON;
    h->nLayer = 1;
    h->nColor = 2;
    h->bPlot = true;
    auto* pl = static_cast<TPolyLine*>(brelAllocMem(sizeof(TPolyLine)));
    new (pl) TPolyLine();
    AllocPolyLine(*pl, 3);
    pl->lpPoint[0] = {1, 2, 3};
    pl->lpPoint[1] = {4, 2, 3};
    pl->lpPoint[2] = {4, 6, 3};
    h->lpData = pl;
    SetOutFlag(TOutSwitch::Conv3DFace, false);
    SetOutFlag(TOutSwitch::Union3DFace, true);
    ASSERT_TRUE(SaveModelDxfFile(file.string(), *p));
    EXPECT_FALSE(OutFlag(TOutSwitch::Conv3DFace));
    EXPECT_TRUE(OutFlag(TOutSwitch::Union3DFace));
    std::ifstream f(file, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    const std::string b = s.str();
    // DXF of the default release (2007); one 3D face; surveying axes write
    // Y as X: the first corner (2, 1, 3).
    EXPECT_NE(b.find("$ACADVER\n  1\nAC1021\n"), std::string::npos);
    EXPECT_NE(b.find("  0\n3DFACE\n"), std::string::npos);
    EXPECT_NE(b.find("  8\nTIN\n 62\n2\n"), std::string::npos);
    EXPECT_NE(b.find("AcDbFace\n 10\n2.0\n 20\n1.0\n 30\n3.0\n"), std::string::npos);
    EXPECT_EQ(b.find("POLYLINE"), std::string::npos);
    if (!kel::testtools::PythonWith("ezdxf").empty()) {
        const std::string cmd = kel::testtools::PythonWith("ezdxf") +
                                " -c \"import sys, ezdxf\nd = ezdxf.readfile(sys.argv[1])\n"
                                "a = d.audit()\nprint('AUDIT', len(a.errors), len(a.fixes))\n"
                                "print(*[e.dxftype() for e in d.modelspace()])\" " +
                                file.string();
        std::string out;
        if (FILE* pipe = popen(cmd.c_str(), "r")) {
            char buf[512];
            for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
                out.append(buf, n);
            pclose(pipe);
        }
        EXPECT_NE(out.find("AUDIT 0 0\n3DFACE\n"), std::string::npos) << out;
    }
    ResetOutFlags();
    DeletePlotCtl(p);
}

} // namespace
} // namespace kel
