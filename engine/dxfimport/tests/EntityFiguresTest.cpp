// The one converter of entities into figures (EntityFigures) that the DXF
// import and the DWG path share: what its options make of one entity, and
// the DXF import's drawings through it (its entities read into typed field
// records) against those recorded of the import's own earlier mapping,
// figure by figure, for every DXF other programs wrote and for drawings
// ezdxf wrote with every kind the import reads.
#include "engine/dxfimport/EntityFigures.h"
#include "ImportedFigures.h"
#include "cmake/KelTestTools.h"
#include "core/base/ScopedSetter.h"
#include "engine/canvas/DovCanvas.h"
#include "engine/controls/TextMetric.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/dxfimport/DxfImport.h"
#include "engine/dxfimport/DxfRecords.h"
#include "engine/raster/DibFormats.h"
#include "engine/raster/KelDib.h"
#include "engine/render/PlotSwitches.h"
#include "engine/render/RasterFigure.h"
#include "platform/sys/Codec.h"
#include "plot/PlotanDraw.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kel {
namespace {

namespace fs = std::filesystem;
using dxftest::Described;
using dxftest::Listed;
using dxftest::Unmatched;

// ---- one entity through the converter

// A drawing in memory that one converter writes into; its figures' kinds.
struct TConverted {
    TMesList Mes;
    TPlotCtl* Plot = NewPlotCtl();
    TDovCanvas Canvas;
    TEntityFigures Figures;
    int Counted = 0;
    explicit TConverted(TEntityFigureOptions o)
        : Figures(Mes, [&] {
              o.Counted = [this] { ++Counted; };
              return o;
          }()) {
        Canvas.BeginWriteDataMem(Plot, "test");
        Canvas.SetLayerNo(0);
    }
    ~TConverted() { DeletePlotCtl(Plot); }
    std::map<std::string, int> Kinds() {
        Canvas.EndWriteData();
        std::map<std::string, int> k;
        for (TBlock* b = Plot->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                ++k[FigureKindName(h)];
        return k;
    }
};

// The entities each pair of cases converts.
using TEntities = void (*)(TEntityFigures& f, TDovCanvas& c);

// Three points on two layers.
void ThreePoints(TEntityFigures& f, TDovCanvas& c) {
    f.Point(c, {1, 2, 3});
    c.SetLayerNo(1);
    f.Point(c, {2, 2, 3});
    f.Point(c, {3, 2, 3});
    f.PlotPointClouds(c);
}

// A circle 2e15 off and an arc of a radius of 1e16.
void HugeCircles(TEntityFigures& f, TDovCanvas& c) {
    f.Circle(c, {2e15, 0, 0}, 1, 0);
    f.Arc(c, {0, 0, 0}, 1e16, 0, 1, 0);
}

// A triangle and a square whose fourth edge alone is flagged.
void FlaggedFaces(TEntityFigures& f, TDovCanvas& c) {
    const TDwgPoint tri[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {2, 2, 0}};
    const TDwgPoint quad[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    f.Face(c, tri, 8, false);
    f.Face(c, quad, 8, false);
}

// A whole ellipse of ratio 0.5 and a round part of one.
void TwoEllipses(TEntityFigures& f, TDovCanvas& c) {
    f.Ellipse(c, {1, 2, 0}, {2, 1, 0}, 0.5, 0, 2 * 3.141592653589793, 0);
    f.Ellipse(c, {1, 2, 0}, {2, 1, 0}, 1, 0, 1, 0);
}

// Hatches of every boundary kind: a ring of straight edges, a polyline of
// two half circles, a circle, an ellipse, a ring with an arc and a
// boundary of another kind (both not converted), a circle 2e15 off.
void Hatches(TEntityFigures& f, TDovCanvas& c) {
    TEntityHatch h;
    h.Boundary = kDwgHatchPolyline;
    h.Points = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}};
    f.Hatch(c, h);
    h.Points = {{0, 0, 0}, {2, 0, 0}};
    h.Bulges = {1, 1};
    f.Hatch(c, h);
    h.Points = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}};
    h.Bulges = {0, 0.5, 0};
    f.Hatch(c, h);
    h = {};
    h.Boundary = kDwgHatchCircle;
    h.Centre = {1, 1, 0};
    h.Radius = 2;
    f.Hatch(c, h);
    h.Centre = {2e15, 0, 0};
    f.Hatch(c, h);
    h.Boundary = kDwgHatchEllipse;
    h.Centre = {1, 1, 0};
    h.Axis = {6, 0, 0};
    h.Ratio = 0.5;
    f.Hatch(c, h);
    h.Boundary = 2;
    f.Hatch(c, h);
}

TEST(EntityFigures, EachOptionMakesWhatItNames) {
    struct TCase {
        const char* What;
        TEntityFigureOptions Options;
        TEntities Convert;
        std::map<std::string, int> Kinds;
        std::vector<std::string> Messages;
    };
    auto opts = [](bool clouds, bool huge, bool anyFlag, bool divided) {
        TEntityFigureOptions o;
        o.PointClouds = clouds;
        o.LeaveOutHugeValues = huge;
        o.TriangleEdgesByAnyFlag = anyFlag;
        o.DividedEllipses = divided;
        return o;
    };
    auto hatches = [](bool filled, bool huge) {
        TEntityFigureOptions o;
        o.FilledHatches = filled;
        o.LeaveOutHugeValues = huge;
        return o;
    };
    const TCase cases[] = {
        // Three point figures, or one cloud a layer.
        {"points one by one", opts(false, false, false, false), ThreePoints, {{"BREL_POINTZ", 3}}, {}},
        {"points in clouds", opts(true, false, false, false), ThreePoints, {{"BREL_POINTCLOUD", 2}}, {}},
        // Kept, or left out and told.
        {"huge values kept", opts(false, false, false, false), HugeCircles, {{"BREL_CIRCLE", 2}}, {}},
        {"huge values left out",
         opts(false, true, false, false),
         HugeCircles,
         {},
         {"座標が異常値の図形を削除しました", "半径が異常値の図形を削除しました"}},
        // The triangle a polygon when only its three edges' flags count, its
        // three edges when any flag does; the square shows its other three
        // edges either way.
        {"triangle, three flags",
         opts(false, false, false, false),
         FlaggedFaces,
         {{"BREL_POLYGON", 1}, {"BREL_LINE", 3}},
         {}},
        {"triangle, any flag", opts(false, false, true, false), FlaggedFaces, {{"BREL_LINE", 6}}, {}},
        // An ellipse figure and an arc, or a polygon (told) and an arc.
        {"ellipse figures",
         opts(false, false, false, false),
         TwoEllipses,
         {{"BREL_ELLIPSE", 1}, {"BREL_CIRCLE", 1}},
         {}},
        {"ellipses divided",
         opts(false, false, false, true),
         TwoEllipses,
         {{"BREL_POLYGON", 1}, {"BREL_CIRCLE", 1}},
         {"折れ線に変換します"}},
        // Nothing, or the filled ring, two filled circles and an ellipse
        // (the huge one left out and told, or a third circle).
        {"hatches not converted", hatches(false, false), Hatches, {}, {}},
        {"hatches filled",
         hatches(true, true),
         Hatches,
         {{"BREL_HATCHSOLID", 1}, {"BREL_CIRCLE", 2}, {"BREL_ELLIPSE", 1}},
         {"座標が異常値の図形を削除しました"}},
        {"hatches filled, huge values kept",
         hatches(true, false),
         Hatches,
         {{"BREL_HATCHSOLID", 1}, {"BREL_CIRCLE", 3}, {"BREL_ELLIPSE", 1}},
         {}},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.What);
        TConverted t(k.Options);
        k.Convert(t.Figures, t.Canvas);
        int figures = 0;
        const auto kinds = t.Kinds();
        for (const auto& [kind, n] : kinds)
            figures += n;
        EXPECT_EQ(kinds, k.Kinds);
        EXPECT_EQ(t.Counted, figures) << "every figure written is counted";
        std::vector<std::string> said;
        for (const std::string& m : t.Mes.Lines())
            said.push_back(m.substr(m.find(' ') + 1));
        EXPECT_EQ(said.size(), k.Messages.size());
        for (const std::string& m : k.Messages)
            EXPECT_NE(std::find_if(said.begin(), said.end(),
                                   [&](const std::string& s) { return s.find(m) != std::string::npos; }),
                      said.end())
                << m;
    }
}

// Fonts that differ in their ink: a face whose name holds "明朝" rises 200
// of 256 pixels with a descent of 40, any other 128 with 20.
class TTwoFaces : public IGlyphMeasurer {
public:
    TGlyphInk Measure(const std::string& font, TFontStyles, const std::string&) override {
        const bool mincho = font.find("明朝") != std::string::npos;
        TGlyphInk g;
        g.Ascent = mincho ? 200 : 128;
        g.Descent = mincho ? 40 : 20;
        g.TopSpace = 10;
        g.BottomSpace = 30;
        return g;
    }
};

// Texts of two styles in turn (kept with their width, as SXF texts): each
// text's height and base point are those its own style's font gives, as
// when it is the only text converted.
TEST(EntityFigures, TextsOfTwoStylesInTurnTakeEachItsFontsMetric) {
    brelUseSXF();
    TTwoFaces faces;
    SetTextMetricMeasurer(&faces);
    const TScopeRestore off([] { SetTextMetricMeasurer(nullptr); });
    using TPlaced = std::pair<double, double>; // height, base point across
    auto convert = [](const std::vector<int32_t>& styles) {
        TConverted t({});
        t.Canvas.addTextStyle(1, ToAnsi("ＭＳ ゴシック"), 3.5f, 1, 0);
        t.Canvas.addTextStyle(2, ToAnsi("ＭＳ 明朝"), 3.5f, 1, 0);
        for (const int32_t style : styles) {
            t.Canvas.TextNo = style;
            TEntityText x;
            x.Text = ToAnsi("測点");
            x.Pos = {10, 20, 0};
            x.Height = 2.5;
            x.Width = 0.8;
            t.Figures.Text(t.Canvas, x, false, [] { return 7.0; });
        }
        t.Canvas.EndWriteData();
        std::vector<TPlaced> placed;
        for (TBlock* b = t.Plot->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                if (h->nType == BREL_SXFTEXT) {
                    TText_Struct r;
                    std::memcpy(&r, h->lpData, sizeof r);
                    placed.emplace_back(r.height, r.text_x);
                }
        return placed;
    };
    const std::vector<TPlaced> gothic = convert({1}), mincho = convert({2});
    ASSERT_EQ(gothic.size(), 1u);
    ASSERT_EQ(mincho.size(), 1u);
    EXPECT_NE(gothic[0].first, mincho[0].first);
    EXPECT_NE(gothic[0].second, mincho[0].second);
    EXPECT_EQ(convert({1, 2, 1, 1, 2}),
              (std::vector<TPlaced>{gothic[0], mincho[0], gothic[0], gothic[0], mincho[0]}));
}

// A face to be merged goes to the caller's surface, not to the drawing.
TEST(EntityFigures, AFaceToBeMergedGoesToTheSurface) {
    int merged = 0;
    TEntityFigureOptions o;
    o.MergeFace = [&](int32_t n, const TDwgPoint*) { merged += n; };
    TConverted t(o);
    const TDwgPoint quad[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    t.Figures.Face(t.Canvas, quad, 0, true);
    t.Figures.Face(t.Canvas, quad, 0, false);
    EXPECT_EQ(merged, 4);
    EXPECT_EQ(t.Kinds(), (std::map<std::string, int>{{"BREL_POLYGON", 1}}));
}

// Images (on a drawing file: rasters are not held in memory): nothing when
// they are not converted; else the raster beside the drawing, stored with
// another machine's folder, placed, and the missing file, a file of no image format and one that does not
// read told.
TEST(EntityFigures, AnImageIsItsRasterPlacedByItsCorners) {
    const fs::path dir = fs::temp_directory_path() / ("kel_entityimages_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        TKelDib dib;
        CreateDIB(dib, 4, 2, 24);
        LibBmpInfo().MakeWriter()->SaveToFile((dir / "photo.bmp").string(), dib);
    }
    std::ofstream(dir / "photo.xyz") << "no image format knows this";
    std::ofstream(dir / "broken.bmp") << "BM but nothing more";
    for (const bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "placed" : "not converted");
        const std::string dov = (dir / "images.dov").string();
        TMesList mes;
        int counted = 0;
        TEntityFigureOptions o;
        o.PlacedImages = placed;
        o.DrawingFile = (dir / "drawing.dwg").string();
        o.Counted = [&] { ++counted; };
        TEntityFigures f(mes, o);
        {
            TDovCanvas c;
            c.BeginWriteData(Utf8ToUtf16(dov), u"images");
            TEntityImage image;
            image.Origin = {100, 200, 0};
            image.U = {8, 0, 0}; // 4 pixels of 2 across
            image.V = {0, 4, 0}; // 2 pixels of 2 up
            for (const char16_t* name :
                 {u"C:\\maps\\photo.bmp", u"missing.bmp", u"photo.xyz", u"broken.bmp"}) {
                image.Stored = name;
                EXPECT_EQ(f.Image(c, image), placed);
            }
            c.EndWriteData();
        }
        const std::multiset<std::string> figures = dxftest::Figures(dov);
        EXPECT_EQ(dxftest::Kinds(figures), placed ? (std::map<std::string, int>{{"BREL_DIBDATA", 1}})
                                                  : (std::map<std::string, int>{}));
        EXPECT_EQ(counted, placed ? 1 : 0);
        const std::vector<std::string> told = {
            (dir / "missing.bmp").string() + "が見つかりません",
            (dir / "photo.xyz").string() + "は対応していないファイル形式です",
            (dir / "broken.bmp").string() + "は対応していないファイル形式です"};
        const std::vector<std::string> said = mes.Lines();
        EXPECT_EQ(said.size(), placed ? told.size() : 0u);
        if (placed)
            for (const std::string& m : told)
                EXPECT_NE(std::find_if(said.begin(), said.end(),
                                       [&](const std::string& s) { return s.find(m) != std::string::npos; }),
                          said.end())
                    << m;
        int dibs = 0;
        dxftest::EachFigure(dov, [&](TPlotCtl&, THeader* h) {
            if (h->nType != BREL_DIBDATA)
                return;
            ++dibs;
            const std::unique_ptr<TKelDibz> d = FigureDibz(h);
            // Its placement by the centres of the corner pixels is
            // checked through the DWG path (DwgKinds).
            ASSERT_TRUE(d);
            EXPECT_TRUE(d->PosFlg());
        });
        EXPECT_EQ(dibs, placed ? 1 : 0);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// A polyface mesh's faces go to the surface when meshes are merged (a face
// of a vertex number out of range left out and told), else nothing.
TEST(EntityFigures, PolyfaceMeshFacesGoToTheSurface) {
    const std::vector<TDwgPoint> v = {{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 2, 1}};
    std::vector<TOdaFace> faces(4);
    faces[0].I[0] = 1, faces[0].I[1] = 2, faces[0].I[2] = 3;                     // a triangle
    faces[1].I[0] = 1, faces[1].I[1] = -2, faces[1].I[2] = 3, faces[1].I[3] = 4; // a hidden edge
    faces[2].I[0] = 1, faces[2].I[1] = 2, faces[2].I[2] = 3, faces[2].I[3] = 1;  // the first again
    faces[3].I[0] = 1, faces[3].I[1] = 5, faces[3].I[2] = 3;                     // out of range
    for (const bool merged : {false, true}) {
        SCOPED_TRACE(merged ? "merged" : "not converted");
        std::vector<std::vector<TDwgPoint>> got;
        TEntityFigureOptions o;
        o.MergedMeshFaces = merged;
        o.MergeFace = [&](int32_t n, const TDwgPoint* p) { got.emplace_back(p, p + n); };
        TConverted t(o);
        EXPECT_EQ(t.Figures.PolyfaceMesh(v, faces), merged);
        const std::vector<std::vector<TDwgPoint>> want =
            merged ? std::vector<std::vector<TDwgPoint>>{{v[0], v[1], v[2]}, v, {v[0], v[1], v[2]}}
                   : std::vector<std::vector<TDwgPoint>>{};
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].size(), want[i].size()) << i;
            for (size_t j = 0; j < got[i].size(); ++j)
                EXPECT_TRUE(got[i][j].X == want[i][j].X && got[i][j].Y == want[i][j].Y &&
                            got[i][j].Z == want[i][j].Z)
                    << i << "/" << j;
        }
        EXPECT_EQ(t.Mes.Lines().size(), merged ? 1u : 0u);
        EXPECT_TRUE(t.Kinds().empty()) << "no figure of the drawing";
    }
}

// ---- the DXF import through the converter against what its earlier mapping gave

// The drawings that the import's own earlier mapping of entities to figures
// made were recorded (data/figures/dxfin: the result code, the messages,
// the drawing file's hash and the figures, each figure's description
// hashed, its numbers) of every DXF other programs wrote and of drawings
// ezdxf wrote with every kind the import reads; the import through the
// converter makes each of them again.
class DxfImportConverter : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("kel_dxfconverter_" + std::to_string(::getpid()));
    void SetUp() override {
        brelUseSXF();
        fs::create_directories(dir);
    }
    void TearDown() override {
        SetAdjustFontSize(false);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    struct TResult {
        int32_t Code = 0;
        std::vector<std::string> Log;
        std::vector<dxftest::TFigure> Figures; // their descriptions hashed
        std::map<std::string, int> Kinds;
        std::string Bytes; // the drawing file's hash
    };
    TResult Convert(const fs::path& in) {
        // The import takes .dxf files only; the drawing's title names the file.
        const fs::path dxf = dir / "in.dxf";
        fs::copy_file(in, dxf, fs::copy_options::overwrite_existing);
        const std::string out = (dir / "in.dov").string();
        TDxfInParams p;
        p.DxfFile = dxf.string();
        p.DovFile = out;
        p.SPDivCount = 10;
        TResult r;
        r.Code = DxfImport(p, &r.Log);
        if (r.Code == kDxfInOk) {
            r.Figures = Described(out);
            for (dxftest::TFigure& f : r.Figures)
                f.Key = dxftest::Hashed(f.Key);
            r.Kinds = dxftest::Kinds(dxftest::Figures(out));
            std::ifstream f(out, std::ios::binary);
            r.Bytes = dxftest::Hashed(
                std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()));
        }
        std::error_code ec;
        fs::remove(out, ec);
        return r;
    }
    // The result recorded of a drawing (its name: its path under the shared
    // data, or ezdxf/<form>/<file>, '/' as '_').
    static dxftest::TRecorded Recorded(std::string name) {
        std::replace(name.begin(), name.end(), '/', '_');
        return dxftest::Recorded(fs::path(KEL_TEST_DATA_DIR) / "figures" / "dxfin" / (name + ".figures"));
    }
    // The file as recorded: the same code, messages and figures (every
    // number within 1e-12 of its own), and the same drawing file byte for
    // byte where its hash was recorded (not of the ezdxf drawings: a text's
    // rotation in degrees, turned into radians by its typed record and
    // back, may differ in its last bit). Returns the figures' count by kind.
    std::map<std::string, int> AsRecorded(const fs::path& in, const std::string& name) {
        SCOPED_TRACE(in.string());
        const TResult got = Convert(in);
        const dxftest::TRecorded recorded = Recorded(name);
        EXPECT_NE(recorded.Code, -1) << "nothing recorded of " << name;
        EXPECT_EQ(got.Code, recorded.Code);
        EXPECT_EQ(got.Log, recorded.Log);
        EXPECT_EQ(got.Figures.size(), recorded.Figures.size());
        const auto [onlyGot, onlyRecorded] = Unmatched(got.Figures, recorded.Figures, 1e-12);
        EXPECT_TRUE(onlyGot.empty() && onlyRecorded.empty())
            << "through the converter only:\n"
            << Listed(onlyGot) << "recorded of the earlier mapping only:\n"
            << Listed(onlyRecorded);
        if (!recorded.Bytes.empty()) {
            EXPECT_EQ(got.Bytes, recorded.Bytes) << "the drawing files differ";
        }
        return got.Kinds;
    }
};

// The route's options change what the import makes of its entities: points
// one figure each, or gathered into one cloud a layer.
TEST_F(DxfImportConverter, TheRoutesOptionsChangeTheDrawing) {
    const fs::path dxf = dir / "p.dxf";
    std::ofstream(dxf) << "0\nSECTION\n2\nENTITIES\n"
                          "0\nPOINT\n8\n0\n10\n1\n20\n2\n30\n3\n"
                          "0\nPOINT\n8\n0\n10\n4\n20\n5\n30\n6\n"
                          "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
                          "0\nENDSEC\n0\nEOF\n";
    for (const bool clouds : {true, false}) {
        SCOPED_TRACE(clouds ? "point clouds" : "points");
        TDxfInParams p;
        p.DxfFile = dxf.string();
        p.DovFile = (dir / "p.dov").string();
        p.Converter = [clouds](TEntityFigureOptions& o) { o.PointClouds = clouds; };
        std::vector<std::string> log;
        ASSERT_EQ(DxfImport(p, &log), kDxfInOk);
        const auto kinds = dxftest::Kinds(dxftest::Figures(p.DovFile));
        EXPECT_EQ(kinds, clouds ? (std::map<std::string, int>{{"BREL_LINE", 1}, {"BREL_POINTCLOUD", 1}})
                                : (std::map<std::string, int>{{"BREL_LINE", 1}, {"BREL_POINTZ", 2}}));
    }
}

TEST_F(DxfImportConverter, DxfFilesOfOtherProgramsGiveTheDrawingTheEarlierMappingGave) {
    const fs::path root(KEL_SHARED_DATA_DIR);
    KEL_NEED_SHARED(root / "dwg-drawings");
    int files = 0;
    std::map<std::string, int> kinds;
    for (const auto& f : fs::recursive_directory_iterator(root)) {
        std::string ext = f.path().extension().string();
        for (char& ch : ext)
            ch = char(std::tolower((unsigned char)ch));
        if (ext != ".dxf" || !f.is_regular_file())
            continue;
        ++files;
        for (const auto& [kind, n] : AsRecorded(f.path(), fs::relative(f.path(), root).generic_string()))
            kinds[kind] += n;
    }
    EXPECT_GE(files, 15);
    for (const char* kind : {"BREL_LINE", "BREL_CIRCLE", "BREL_POLYLINE", "BREL_TEXT"})
        EXPECT_GT(kinds[kind], 0) << kind;
}

TEST_F(DxfImportConverter, EzdxfDrawingsOfEveryKindGiveTheDrawingTheEarlierMappingGave) {
    const std::string py = testtools::PythonWith("ezdxf");
    if (py.empty())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    // Recorded of the drawings this release writes.
    const std::string version = testtools::Shell(py + " -c 'import ezdxf; print(ezdxf.__version__)'");
    if (version != "0.18.1\n")
        GTEST_SKIP() << "recorded of the drawings of ezdxf 0.18.1, not " << version;
    for (const char* script : {"make_converter_drawings.py", "make_typed_kinds.py"}) {
        const std::string cmd = py + " " + std::string(KEL_TEST_DATA_DIR) + "/" + script + " '" +
                                (dir / "made").string() + "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << script;
    }
    // With the font adjustment off and on (texts moved and heightened).
    for (const bool adjust : {false, true})
        for (const std::string form : {"r2000", "r2000bin", "r12"})
            for (const std::string name : {"c.dxf", "x.dxf"}) {
                SetAdjustFontSize(adjust);
                SCOPED_TRACE(form + "/" + name + (adjust ? " adjusted" : ""));
                // The binary drawing is the text one.
                const std::string recorded = "ezdxf/" + std::string(form == "r12" ? "r12" : "r2000") + "/" +
                                             name + (adjust ? ".adjusted" : "");
                const std::map<std::string, int> n = AsRecorded(dir / "made" / form / name, recorded);
                // Lines, arcs, polygons and texts at least are made (compared).
                for (const char* kind : {"BREL_LINE", "BREL_CIRCLE", "BREL_POLYGON"})
                    EXPECT_GT(n.count(kind) ? n.at(kind) : 0, 0) << kind;
            }
}

} // namespace
} // namespace kel
