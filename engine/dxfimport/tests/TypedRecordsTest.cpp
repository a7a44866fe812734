// The DWG path takes every entity the conversion draws as its typed field
// record (a DWG's as read from its bits, a DXF's made of its groups):
// every drawing gives, figure by figure, the figures recorded of it when
// the entities were still taken as their DXF groups (data/figures: each
// figure's description hashed, its numbers): the DWG and DXF files other
// programs wrote (the CAD program's larger drawings, whose DWG and DXF give
// each other's figures, DwgFileImport.CadDrawingsConvertAsTheirDxf), and
// DXFs written by ezdxf (text, binary, R12) with every such kind
// (polylines, hatches, dimensions, leaders, images and attributes among
// them) in model space and in blocks inserted scaled, mirrored, turned, in
// arrays and nested.
#include "ImportedFigures.h"
#include "cmake/KelTestTools.h"
#include "engine/dxfimport/DwgImport.h"
#include "engine/dxfimport/DxfDwgate.h"
#include "engine/dxfimport/DxfImport.h"
#include "engine/render/PlotSwitches.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kel {
namespace {

namespace fs = std::filesystem;
using dxftest::Described;
using dxftest::Listed;
using dxftest::TEndProgress;
using dxftest::Unmatched;

class TypedRecords : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("kel_typedrecords_" + std::to_string(::getpid()));
    void SetUp() override {
        brelUseSXF(); // filled areas and SXF texts are figures
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    struct TResult {
        int32_t Code = 0;
        std::vector<dxftest::TFigure> Figures;
        std::map<std::string, int> Kinds;
    };
    TResult Convert(const fs::path& in) {
        const std::string out = (dir / "typed.dov").string();
        TEndProgress end;
        TResult r;
        r.Code = brelDwgIn(Utf8ToUtf16(in.string()).c_str(), Utf8ToUtf16(out).c_str(), 0, 10, &end, 0);
        if (r.Code == kDxfInOk) {
            r.Figures = Described(out);
            r.Kinds = dxftest::Kinds(dxftest::Figures(out));
        }
        std::error_code ec;
        fs::remove(out, ec);
        for (dxftest::TFigure& f : r.Figures)
            f.Key = dxftest::Hashed(f.Key);
        return r;
    }
    // The result recorded of a drawing (its name: its path under the shared
    // data, or ezdxf/<form>/<file>, '/' as '_').
    static dxftest::TRecorded Recorded(std::string name) {
        std::replace(name.begin(), name.end(), '/', '_');
        return dxftest::Recorded(fs::path(KEL_TEST_DATA_DIR) / "figures" / (name + ".figures"));
    }
    // Converts the file; the result recorded of it, the same figures.
    // Returns the figures' count by kind.
    std::map<std::string, int> AsRecorded(const fs::path& in, const std::string& name) {
        SCOPED_TRACE(in.string());
        const TResult typed = Convert(in);
        const dxftest::TRecorded recorded = Recorded(name);
        EXPECT_NE(recorded.Code, -1) << "nothing recorded of " << name;
        EXPECT_EQ(typed.Code, recorded.Code);
        EXPECT_EQ(typed.Figures.size(), recorded.Figures.size());
        const auto [onlyTyped, onlyRecorded] = Unmatched(typed.Figures, recorded.Figures, 1e-9);
        EXPECT_TRUE(onlyTyped.empty() && onlyRecorded.empty()) << "typed records only:\n"
                                                               << Listed(onlyTyped) << "recorded only:\n"
                                                               << Listed(onlyRecorded);
        return typed.Kinds;
    }
};

TEST_F(TypedRecords, FilesOfOtherProgramsGiveTheFiguresTheirGroupsGave) {
    const fs::path root(KEL_SHARED_DATA_DIR);
    KEL_NEED_SHARED(root / "dwg-drawings");
    std::map<std::string, int> files, kinds;
    size_t figures = 0;
    for (const char* folder : {"dwg", "dwg-drawings"})
        for (const auto& f : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = f.path().extension().string();
            if (ext != ".dwg" && ext != ".dxf")
                continue;
            ++files[ext];
            const std::string name = fs::relative(f.path(), root).generic_string();
            if (name.find("example_") != std::string::npos) {
                // Compared with their own DXF elsewhere: converted whole.
                SCOPED_TRACE(name);
                EXPECT_EQ(Convert(f.path()).Code, kDxfInOk);
                continue;
            }
            for (const auto& [kind, n] : AsRecorded(f.path(), name)) {
                figures += size_t(n);
                kinds[kind] += n;
            }
        }
    EXPECT_GE(files[".dwg"], 20);
    EXPECT_GE(files[".dxf"], 15);
    EXPECT_GT(figures, 100u);
    // Hatches, polylines, texts, attributes and the dimensions' blocks among them.
    EXPECT_GT(kinds["BREL_HATCHSOLID"], 10);
    EXPECT_GT(kinds["BREL_POLYGON"], 5);
    EXPECT_GT(kinds["BREL_SXFTEXT"] + kinds["BREL_TEXT"], 10);
}

TEST_F(TypedRecords, EzdxfDrawingsOfEveryKindGiveTheFiguresTheirGroupsGave) {
    const std::string py = testtools::PythonWith("ezdxf");
    if (py.empty())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    // The figures were recorded of the drawings this release writes (its
    // dimensions' blocks are its own).
    const std::string version = testtools::Shell(py + " -c 'import ezdxf; print(ezdxf.__version__)'");
    if (version != "0.18.1\n")
        GTEST_SKIP() << "the figures were recorded of drawings of ezdxf 0.18.1, not " << version;
    const std::string cmd = py + " " + std::string(KEL_TEST_DATA_DIR) + "/make_typed_kinds.py '" +
                            dir.string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const std::string form : {"r2000", "r2000bin", "r12"}) {
        SCOPED_TRACE(form);
        // The binary drawing is the text one.
        const std::string recorded = "ezdxf/" + std::string(form == "r12" ? "r12" : "r2000") + "/";
        // What model space holds, again at each of the block's eleven
        // placements (four inserts, the array's six, the nested one): the
        // circles and arcs of both extrusions (and the round ellipse, the
        // light polylines' three arcs), the line and the face's two edges
        // shown, the face (and the closed polyline), the polylines' straight
        // runs and the three splines, the construction lines, the texts
        // (and the paragraph texts' three lines), the solids and the
        // trace; the points one cloud a layer.
        const bool r12 = form == "r12";
        std::map<std::string, int> n = AsRecorded(dir / form / "x.dxf", recorded + "x.dxf");
        EXPECT_EQ(n["BREL_CIRCLE"], 12 * (r12 ? 4 : 8));
        EXPECT_EQ(n["BREL_LINE"], 12 * 3);
        EXPECT_EQ(n["BREL_POLYGON"], 12 * (r12 ? 1 : 2));
        EXPECT_EQ(n["BREL_POLYLINE"], r12 ? 0 : 12 * (2 + 3));
        EXPECT_EQ(n["BREL_LINE2"], r12 ? 0 : 12 * 2);
        EXPECT_EQ(n["BREL_POINTCLOUD"], 3);
        EXPECT_EQ(n["BREL_TEXT"] + n["BREL_SXFTEXT"], 12 * (r12 ? 3 : 3 + 3));
        EXPECT_EQ(n["BREL_HATCHSOLID"], 12 * 3);
    }
    for (const std::string form : {"r2000", "r2000bin", "r12"}) {
        SCOPED_TRACE(form + " y");
        const std::string recorded = "ezdxf/" + std::string(form == "r12" ? "r12" : "r2000") + "/";
        // The other kinds, again at the block's eleven placements: of the
        // polylines the 2D ones' three arcs, the open runs (2D, reversed,
        // 3D) and the closed ones and faces (2D, 3D, the polyface mesh's
        // two faces, ...); the attribute definition of model space and the
        // four shown attributes of the two inserts (the hidden ones left
        // out, the block's definitions too); from R2000 the hatches and the
        // dimensions' arrowheads as filled areas, the dimensions' texts, the
        // image, the leaders' three lines among the lines.
        const bool r12 = form == "r12";
        std::map<std::string, int> n = AsRecorded(dir / form / "y.dxf", recorded + "y.dxf");
        // The arcs of the polylines (and from R2000 the dimensions' eight),
        // the circles of the attribute block's thirteen inserts (two in
        // model space, one in the block).
        EXPECT_EQ(n["BREL_CIRCLE"], 12 * (r12 ? 3 : 3 + 8) + 13);
        EXPECT_EQ(n["BREL_POLYLINE"], 12 * 3);
        EXPECT_EQ(n["BREL_POLYGON"], 12 * 5);
        EXPECT_EQ(n["BREL_TEXT"] + n["BREL_SXFTEXT"], 5 + (r12 ? 0 : 12 * 9));
        EXPECT_EQ(n["BREL_DIBDATA"], r12 ? 0 : 12);
        EXPECT_EQ(n["BREL_HATCHSOLID"] + n["BREL_ELLIPSE"], r12 ? 0 : 12 * 17);
        EXPECT_GE(n["BREL_LINE"], r12 ? 0 : 12 * 3);
    }
}

} // namespace
} // namespace kel
