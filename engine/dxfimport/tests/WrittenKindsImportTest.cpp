// Drawings the DXF backend of the DWG library's writer makes, read back by
// the drawing conversions: hatches over several paths with spline and arc
// edges (their outer path filled), attributes of block references (the
// visible ones as texts), paragraph texts (a text a line on both paths) and the
// widths of texts measured by the engine's text metric.
#include "LoadedDrawing.h"
#include "engine/controls/TextMetric.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/dxfimport/DwgImport.h"
#include "engine/dxfimport/DxfImport.h"
#include "engine/render/PlotSwitches.h"
#include "platform/dwgate/DwgateWriter.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kel {
namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;

struct TLoaded : dxftest::TLoaded {
    // The strings of the texts, single-line and SXF ones (a text of a shape-font style).
    std::vector<std::string> Texts() const {
        std::vector<std::string> r;
        for (TBlock* b = Plot->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                if (h->nType == BREL_TEXT)
                    r.push_back(FromAnsi(std::string_view(static_cast<TText*>(h->lpData)->lpStr)));
                else if (h->nType == BREL_SXFTEXT)
                    r.push_back(FromAnsi(std::string_view(static_cast<TText_Struct*>(h->lpData)->str)));
        return r;
    }
};

// A text metric of every character 3/4 as wide as it is high.
struct TThreeQuarters : IGlyphMeasurer {
    std::vector<std::string> faces;
    TGlyphInk Measure(const std::string&, TFontStyles, const std::string&) override { return {}; }
    bool Extent(const std::string& face, TFontStyles, const std::string& t, double& wd, double& ht) override {
        faces.push_back(face);
        wd = 192.0 * double(Utf8ToUtf16(t).size());
        ht = 256;
        return true;
    }
};

struct WrittenKinds : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kel_writtenkinds_" + std::to_string(::getpid()));
    std::unique_ptr<IDwgateWriter> w = NewDxfDwgateWriter();
    TOdaHandle h = 0;
    void SetUp() override {
        brelUseSXF(); // as the edit settings switch it on: texts are kept
        fs::create_directories(dir);
        w->odaSetRaiseProc(OdaRaiseError);
        h = w->odaCreateDWG();
        w->odaAddLayer(h, u"文字", 0);
        w->odaSetLayer(h, 0, u"文字");
    }
    void TearDown() override {
        w->odaDestroyDWG(h);
        SetTextMetricMeasurer(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Save(const std::string& name) {
        const std::string f = (dir / name).string();
        w->odaSaveFile(h, Utf8ToUtf16(f).c_str(), kOdaVer2018, kOdaSaveDxf);
        return f;
    }
    // Through the DWG path (the DXF backend of the reading side).
    void ViaDwgPath(const std::string& dxf, TLoaded& l) {
        const std::string dov = (dir / "via.dov").string();
        ASSERT_EQ(brelDwgIn(Utf8ToUtf16(dxf).c_str(), Utf8ToUtf16(dov).c_str(), 0, 20, nullptr, 0.01),
                  kDxfInOk);
        ASSERT_TRUE(LoadDrawingFileChecked(dov, l.Plot, nullptr, TBrelReadSkipRec()));
    }
};

// A solid hatch whose outer path is a quadratic spline closed by a line,
// written after a hole: the outer path is filled, its spline followed
// through its middle point (25, 2.5).
TEST_F(WrittenKinds, HatchOuterPathWithASplineEdgeIsFilled) {
    TOdaHatchEdge hole;
    hole.Type = 2;
    hole.P1 = {25, 1.5, 0};
    hole.Radius = 1;
    hole.EndAngle = 2 * kPi;
    const TOdaPoint ctrl[3] = {{20, 0, 0}, {25, 5, 0}, {30, 0, 0}};
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    TOdaHatchEdge edges[2];
    edges[0].Type = 4;
    edges[0].Degree = 2;
    edges[0].ControlCount = 3;
    edges[0].Controls = ctrl;
    edges[0].KnotCount = 6;
    edges[0].Knots = knots;
    edges[1].P1 = {30, 0, 0};
    edges[1].P2 = {20, 0, 0};
    const TOdaHatchPath paths[2] = {{0, 0, nullptr, 1, &hole}, {1, 0, nullptr, 2, edges}};
    w->odaAddHatch(h, u"SOLID", 0, 1, 2, paths, 0, nullptr);
    TLoaded l;
    ViaDwgPath(Save("hatch.dxf"), l);
    const auto fills = l.Of(BREL_HATCHSOLID);
    ASSERT_EQ(fills.size(), 1u);
    const TPolyLine& o = static_cast<THatchSolid*>(fills[0]->lpData)->Outer;
    ASSERT_GT(o.nN, 8);
    bool middle = false, corner = false;
    for (int32_t i = 0; i < o.nN; ++i) {
        // The drawing's axes are exchanged: X north is the file's Y.
        const TPointX& p = o.lpPoint[i];
        middle = middle || (std::fabs(p.dY - 25) < 1e-9 && std::fabs(p.dX - 2.5) < 1e-9);
        corner = corner || (std::fabs(p.dY - 20) < 1e-9 && std::fabs(p.dX) < 1e-9);
        EXPECT_LE(p.dX, 2.5 + 1e-9) << i; // never the hole's circle above the curve's top
    }
    EXPECT_TRUE(middle);
    EXPECT_TRUE(corner);
}

// A block with an attribute definition, referenced with a visible and an
// invisible attribute: the block's line and the visible value are drawn.
TEST_F(WrittenKinds, VisibleAttributesBecomeTexts) {
    const TOdaPoint base{0, 0, 0}, l0{-1, 0, 0}, l1{1, 0, 0}, at{0, 1, 0};
    w->odaAddBlock(h, u"杭", &base);
    w->odaOpenBlock(h, u"杭");
    w->odaAddLine(h, &l0, &l1);
    w->odaAddAttributeDef(h, &at, 0, 1, 10, u"NO", u"番号", u"0", 0);
    w->odaOpenModelSpace(h);
    const TOdaPoint ins{50, 0, 0}, a1{50, 1, 0}, a2{50, 3, 0};
    w->odaInsertBlock(h, u"杭", &ins, nullptr, 0);
    w->odaAddAttribute(h, &a1, 0, 1, 10, u"NO", u"No.5", 0);
    w->odaAddAttribute(h, &a2, 0, 1, 10, u"MEMO", u"見えない", 1);
    TLoaded l;
    ViaDwgPath(Save("attrib.dxf"), l);
    EXPECT_EQ(l.Texts(), std::vector<std::string>{"No.5"});
    EXPECT_EQ(l.Of(BREL_LINE).size(), 1u);
}

// A paragraph of two lines, read by the DXF import as two texts.
TEST_F(WrittenKinds, ParagraphLinesThroughTheDxfImport) {
    const TOdaPoint p{10, 20, 0};
    w->odaAddMText(h, &p, 0, 2.5, 0, 1, u"一行目\n{二}行目");
    const std::string in = Save("mtext.dxf");
    TDxfInParams prm;
    prm.DxfFile = in;
    prm.DovFile = (dir / "mtext.dov").string();
    ASSERT_EQ(DxfImport(prm), kDxfInOk);
    TLoaded l;
    ASSERT_TRUE(LoadDrawingFileChecked(prm.DovFile, l.Plot, nullptr, TBrelReadSkipRec()));
    EXPECT_EQ(l.Texts(), (std::vector<std::string>{"一行目", "{二}行目"}));
}

// The same paragraph attached middle centre through the DWG path: a text a
// line, five thirds of the height (2.5) apart, the box from the first
// line's top to the last line's base line centred on the insertion point,
// each line centred by its measured width (3 and 5 characters of 3/4 the
// height).
TEST_F(WrittenKinds, ParagraphLinesThroughTheDwgPath) {
    TThreeQuarters q;
    SetTextMetricMeasurer(&q);
    const TOdaPoint p{10, 20, 0};
    w->odaAddMText(h, &p, 0, 2.5, 0, 5, u"一行目\n{二}行目");
    TLoaded l;
    ViaDwgPath(Save("mtext.dxf"), l);
    EXPECT_EQ(l.Texts(), (std::vector<std::string>{"一行目", "{二}行目"}));
    const auto sxf = l.Of(BREL_SXFTEXT);
    ASSERT_EQ(sxf.size(), 2u);
    const struct {
        double x, y, width;
    } want[2] = {{20 + 2.5 / 3, 10 - 5.625 / 2, 5.625}, {20 + 2.5 / 3 - 2.5 * 5 / 3, 10 - 9.375 / 2, 9.375}};
    // (axes exchanged)
    for (size_t i = 0; i < 2; ++i) {
        const TText_Struct& t = *static_cast<TText_Struct*>(sxf[i]->lpData);
        EXPECT_NEAR(t.text_x, want[i].x, 1e-9) << i;
        EXPECT_NEAR(t.text_y, want[i].y, 1e-9) << i;
        EXPECT_NEAR(t.width, want[i].width, 1e-9) << i;
    }
}

// A text widened by its style keeps its measured width as an SXF text:
// four characters of height 2 at width factor 2, measured by the engine's
// text metric (here each character 3/4 as wide as it is high) 12 long;
// without a measurer half the height a character, 8.
TEST_F(WrittenKinds, WidenedTextsTakeTheirMeasuredWidth) {
    TThreeQuarters square;
    w->odaAddTextStyle(h, u"幅", u"IPAGothic", nullptr, 0, 0, 2, 0);
    w->odaSetTextStyle(h, 0, u"幅");
    const TOdaPoint p{0, 0, 0};
    w->odaAddText(h, &p, 0, 2, 2, 10, u"ABCD");
    const std::string in = Save("wide.dxf");
    for (const bool measured : {true, false}) {
        SetTextMetricMeasurer(measured ? &square : nullptr);
        TLoaded l;
        ViaDwgPath(in, l);
        const auto sxf = l.Of(BREL_SXFTEXT);
        ASSERT_EQ(sxf.size(), 1u);
        EXPECT_DOUBLE_EQ(static_cast<TText_Struct*>(sxf[0]->lpData)->width, measured ? 12.0 : 8.0);
    }
    ASSERT_FALSE(square.faces.empty());
    EXPECT_EQ(square.faces.back(), "IPAGothic");
}

// A style the DWG export names by its typeface is a TrueType style when
// the drawing is opened again, saved as DWG and as DXF alike: the face is
// looked up among the installed fonts (not taken for a missing shape font
// and replaced), and the measured text is measured in that face.
TEST_F(WrittenKinds, TrueTypeStylesOpenAgainWithTheirFace) {
    SetDwgFontSource([] {
        TFontFamilyNames f;
        f.Name = f.English = "IPAGothic";
        f.Japanese = "IPAゴシック";
        return std::vector<TFontFamilyNames>{f};
    });
    w->odaAddTextStyle(h, u"IPAGothic", u"IPAGothic", nullptr, 0, 2.5, 1, 0);
    w->odaSetTextStyle(h, 0, u"IPAGothic");
    const TOdaPoint p{0, 0, 0};
    w->odaAddText(h, &p, 0, 2.5, 1, 0, u"文字");
    const std::string dwg = (dir / "ttf.dwg").string();
    w->odaSaveFile(h, Utf8ToUtf16(dwg).c_str(), kOdaVer2000, kOdaSaveDwg);
    for (const std::string& in : {dwg, Save("ttf.dxf")}) {
        SCOPED_TRACE(in);
        TLoaded l;
        ViaDwgPath(in, l);
        std::vector<std::string> faces;
        for (int i = 10; i < kStyleCount; ++i)
            if (IsTableRecord(l.Plot->lpText[i]))
                faces.push_back(FromAnsi(
                    std::string_view(l.Plot->lpText[i]->szName, strnlen(l.Plot->lpText[i]->szName, 32))));
        EXPECT_EQ(faces, (std::vector<std::string>{"IPAゴシック"}));
    }
    SetDwgFontSource({});
}

} // namespace
} // namespace kel
