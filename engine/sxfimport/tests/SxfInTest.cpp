// The SXF import on SFC files made with our SFC writer: the drawing it
// writes, loaded and expanded, checked figure by figure (view, layers,
// colours, line styles, text styles, lines, arcs, texts, composite
// figures), the log and the progress calls, the paper and unit rules, the
// choice of the sub-drawing for the coordinate adjustment, rasters, and the
// failures that must leave no drawing behind.
#include "engine/sxfimport/SxfIn.h"
#include "engine/formats/ExchangeFormats.h"

#include "engine/controls/MessageDlg.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelColor.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/raster/KelDib.h"
#include "engine/raster/KelDibz.h"
#include "engine/raster/LibTiff.h"
#include "engine/sxf/P21File.h"
#include "engine/sxf/SfcFile.h"
#include "engine/sxfexpand/SxfExpand.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>

namespace kel {
namespace {

namespace fs = std::filesystem;
constexpr double kPi = std::numbers::pi;

// Fields of packed records read by value.
template <class T> T Val(T v) {
    return v;
}

std::string Sjis(const std::string& utf8) {
    return ToAnsi(utf8).bytes();
}

// An SFC document built in memory and written by our writer.
struct TSfcFixture {
    TSfcDocument doc;

    void Layer(const std::string& name, int32_t visible) {
        TLayer_Struct l{};
        SetSxfText(l.name, Sjis(name));
        l.lflag = visible;
        doc.layers.push_back(l);
    }
    void Font(const std::string& name) {
        TText_Font_Struct f{};
        SetSxfText(f.name, Sjis(name));
        doc.fonts.push_back(f);
    }
    TSfcAssembly& Sheet(const std::string& name, int32_t type, int32_t orient, int32_t x = 0, int32_t y = 0) {
        TSfcAssembly& a = doc.sheets.emplace_back();
        a.kind = sxfAsmSheet;
        SetSxfText(a.sheet.name, Sjis(name));
        a.sheet.SheetType = type;
        a.sheet.orient = orient;
        a.sheet.x = x;
        a.sheet.y = y;
        return a;
    }
    TSfcAssembly& Sfig(const std::string& name, int32_t flag) {
        TSfcAssembly& a = doc.sfigs.emplace_back();
        a.kind = sxfAsmSfig;
        SetSxfText(a.sfig.name, Sjis(name));
        a.sfig.flag = flag;
        return a;
    }
    TSfcAssembly& Curve(int32_t colour, int32_t type, int32_t width) {
        TSfcAssembly& a = doc.curves.emplace_back();
        a.kind = sxfAsmCurve;
        a.curve = {colour, type, width, 1};
        return a;
    }
    void Line(TSfcAssembly& a, int32_t layer, int32_t colour, int32_t type, int32_t width, double x1,
              double y1, double x2, double y2) {
        const TLine_Struct l{layer, colour, type, width, x1, y1, x2, y2};
        doc.AddFeature(a, fnLINE, &l);
    }
    void Save(const std::string& path) const { std::ofstream(path, std::ios::binary) << WriteSfc(doc); }
};

TText_Struct Text(int32_t layer, int32_t colour, int32_t font, const std::string& s, double x, double y) {
    TText_Struct t{};
    t.layer = layer;
    t.color = colour;
    t.font = font;
    SetSxfText(t.str, Sjis(s));
    t.text_x = x;
    t.text_y = y;
    t.height = 5;
    t.width = 15;
    t.angle = 0;
    t.b_pnt = 1;
    t.direct = 1;
    return t;
}

TSfigloc_Struct Locate(const std::string& name, double x, double y, double angle, double rx, double ry) {
    TSfigloc_Struct l{};
    l.layer = 1;
    SetSxfText(l.name, Sjis(name));
    l.x = x;
    l.y = y;
    l.angle = angle;
    l.ratio_x = rx;
    l.ratio_y = ry;
    return l;
}

// A progress target that keeps what it is told.
class TRecordingProgress final : public IBrelProgress {
public:
    std::vector<std::string> Calls, Sections, Log;
    void ProgressStart(const std::string& caption) override { Calls.push_back("start:" + caption); }
    void ProgressEnd(const std::string& message, const std::vector<std::string>* log) override {
        Calls.push_back("end:" + message);
        Log = log ? *log : std::vector<std::string>{};
    }
    void SetReadSection(const std::string& text) override { Sections.push_back(text); }
    void SetProgressMax(int64_t) override {}
    void SetProgressPos(int64_t) override {}
    bool ProgressTerminated() override { return false; }
    void ErrorEnd(const std::string& message, std::vector<std::string>* log) override {
        Calls.push_back("error:" + message);
        Log = log ? *log : std::vector<std::string>{};
    }
    void Show() override { Calls.push_back("show"); }
    void Hide() override { Calls.push_back("hide"); }
    bool GetModal() override { return false; }
    void SetModal(bool) override {}
    bool GetCancelMode() override { return false; }
    void SetCancel(bool) override {}
    IBrelProgressItem* AddProgress() override { return nullptr; }
    void RemoveProgreass(IBrelProgressItem*) override {}
    IBrelProgressItem* GetProgress(int32_t) override { return nullptr; }
    void EnabledCloseButton(bool) override {}
};

// Message boxes answered at once, their texts kept.
class TQuietDialogs final : public IMessageDialogs {
public:
    std::vector<std::string> Shown;
    TMessageOwner MessageOwner() override { return nullptr; }
    int ShowMessage(const TMessageRequest& r) override {
        Shown.push_back(r.Msg);
        return mrOk;
    }
};

// A loaded drawing, freed with the object.
struct TLoaded {
    TPlotCtl* P = NewPlotCtl();
    bool Ok = false;
    explicit TLoaded(const std::string& file) {
        Ok = brelFileToMem_NoUpdate(ToAnsi(file).c_str(), P);
        EXPECT_TRUE(Ok) << LastErrorMessage();
    }
    ~TLoaded() { DeletePlotCtl(P); }
    TLoaded(const TLoaded&) = delete;
    TLoaded& operator=(const TLoaded&) = delete;
    std::vector<THeader*> Figures(int32_t block, uint32_t type) const {
        std::vector<THeader*> out;
        if (TBlock* b = FindBlockByNo(P, block))
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                if (h->nType == type)
                    out.push_back(h);
        return out;
    }
};

class SxfIn : public ::testing::Test {
protected:
    void SetUp() override {
        InstallSFigExpansion();
        // SXF mode: drawings of version 2 are read.
        oldVersion_ = brelGetDOVFileVer();
        brelSetDOVFileVer(2);
        dir_ = fs::path(KEL_TEST_OUTPUT_DIR) / "sxfin" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        old_ = SetMessageDialogs(&dialogs_);
        SetSxfFontSource([] {
            TFontFamilyNames f;
            f.Name = "IPAGothic";
            f.Japanese = "IPAゴシック";
            f.English = "IPAGothic";
            return std::vector<TFontFamilyNames>{f};
        });
    }
    void TearDown() override {
        SetMessageDialogs(old_);
        brelSetDOVFileVer(oldVersion_);
        SetSxfFontSource(nullptr);
        SxfInstallForm(0, nullptr);
        SxfInstallForm(1, nullptr);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    int32_t Import(const TSfcFixture& f, int32_t unit = 0, bool adjust = false,
                   IBrelProgress* progress = nullptr) {
        f.Save(Path("in.sfc"));
        return brelSxfIn3(ToAnsi(Path("in.sfc")).c_str(), ToAnsi(Path("out.dov")).c_str(), unit, 12, sxfSFC,
                          adjust, progress);
    }
    static bool Has(const std::vector<std::string>& log, const std::string& line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    fs::path dir_;
    TQuietDialogs dialogs_;
    IMessageDialogs* old_ = nullptr;
    int32_t oldVersion_ = 0;
};

// One sheet holding a line, an arc, a text and a placed composite figure,
// with two layers, a user colour, a user line type and width, two fonts.
void FullFixture(TSfcFixture& f) {
    f.Layer("道路", 1);
    f.Layer("隠し", 0);
    f.doc.userColours.push_back({255, 0, 0});     // code 17
    f.doc.userColours.push_back({255, 255, 255}); // code 18: white
    TUserdefined_Linetype_Struct lt{};            // code 17
    SetSxfText(lt.name, "mydash");
    lt.segment = 2;
    lt.pitch[0] = 4;
    lt.pitch[1] = 2;
    f.doc.userLinetypes.push_back(lt);
    // Codes 1 to 10 are the standard widths; code 11 is 0.9 mm.
    for (double w : {0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4, 2.0, 0.6, 0.9})
        f.doc.widths.push_back(w);
    f.Font("IPAGothic");
    f.Font("存在しない書体");
    TSfcAssembly& part = f.Sfig("部品", 4);
    f.Line(part, 2, 3, 1, 1, 0, 0, 10, 0);
    TSfcAssembly& s = f.Sheet("平面図", 1, 1);
    f.Line(s, 1, 2, 2, 3, 10, 20, 30, 40);
    TArc_Struct a{1, 17, 17, 11, 50, 60, 10, 1, 0, 0, 90};
    f.doc.AddFeature(s, fnARC, &a);
    const TText_Struct t = Text(2, 18, 2, "あいう", 100, 80);
    f.doc.AddFeature(s, fnTEXT, &t);
    TSfigloc_Struct loc = Locate("部品", 200, 100, 0, 1, 1);
    loc.layer = 2; // the placement's layer is its shapes' layer
    f.doc.AddFeature(s, fnSFIG_LOCATE, &loc);
}

TEST_F(SxfIn, SheetBecomesADrawingFigureByFigure) {
    TRecordingProgress progress;
    TSfcFixture f;
    FullFixture(f);
    ASSERT_EQ(Import(f, 0, false, &progress), 0);
    TLoaded d(Path("out.dov"));
    ASSERT_TRUE(d.Ok);
    EXPECT_EQ(Val(d.P->nSpDivCount), 12);

    // View 1: A1 landscape, paper point (420.5, 297), drawing point (297, 420.5).
    const TSetViewAngle* v = d.P->lpViewAngle[1];
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::string(v->AngleName), Sjis("平面図"));
    EXPECT_EQ(Val(v->nScale), 1000);
    EXPECT_EQ(Val(v->PaperSize.nHeight), 841);
    EXPECT_EQ(Val(v->PaperSize.nWidth), 594);
    EXPECT_EQ(Val(v->PaperSize.nDirect), 1);
    EXPECT_DOUBLE_EQ(Val(v->dOrgX), 420.5);
    EXPECT_DOUBLE_EQ(Val(v->dOrgY), 297);
    EXPECT_DOUBLE_EQ(Val(v->dX), 297);
    EXPECT_DOUBLE_EQ(Val(v->dY), 420.5);

    // Layers in file order, colour 7, the second hidden.
    int32_t road = -1, hidden = -1;
    for (int32_t i = 0; i < kLayerCount; ++i) {
        const TSetLayer* l = d.P->lpLayer[i];
        if (!l)
            continue;
        if (std::string(l->szName) == Sjis("道路"))
            road = i;
        if (std::string(l->szName) == Sjis("隠し"))
            hidden = i;
    }
    ASSERT_GE(road, 0);
    ASSERT_GE(hidden, 0);
    EXPECT_EQ(Val(d.P->lpLayer[road]->nColor), 7);
    EXPECT_NE(Val(d.P->lpLayer[road]->bVisible), 0);
    EXPECT_EQ(Val(d.P->lpLayer[hidden]->bVisible), 0);

    // Text styles from 10: the installed font by its Japanese name, the
    // missing one replaced.
    ASSERT_NE(Val(d.P->lpText[10]), nullptr);
    ASSERT_NE(Val(d.P->lpText[11]), nullptr);
    EXPECT_EQ(std::string(d.P->lpText[10]->szName), Sjis("IPAゴシック"));
    EXPECT_EQ(std::string(d.P->lpText[11]->szName), Sjis("ＭＳ ゴシック"));
    EXPECT_TRUE(
        Has(progress.Log, "フォント名 \"存在しない書体\" が見つからないため、\"ＭＳ ゴシック\"に変更します"));

    // Blocks: the composite figure 10, the sheet 11.
    TBlock* part = FindBlockByNo(d.P, 10);
    TBlock* sheet = FindBlockByNo(d.P, 11);
    ASSERT_NE(part, nullptr);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(Val(part->nStateFlg), (4u << 28) + 3);
    EXPECT_EQ(Val(sheet->nStateFlg), 6u << 28);

    // Line styles are made in block order: the part's continuous line (1,
    // 0.13 mm) is 10, the sheet's dashed line (2, 0.25 mm) 11, the arc's user
    // line type with the user width 12. The sheet's own line: (x, y) ->
    // (y, x), colour code 2 is drawing colour 1. The placed part's line
    // moved to (200, 100), colour code 3 is colour 3.
    auto lines = d.Figures(11, BREL_LINE);
    ASSERT_EQ(lines.size(), 2u);
    std::sort(lines.begin(), lines.end(), [](THeader* a, THeader* b) {
        return static_cast<TLine*>(a->lpData)->dY1 < static_cast<TLine*>(b->lpData)->dY1;
    });
    const auto* own = static_cast<TLine*>(lines[0]->lpData);
    EXPECT_DOUBLE_EQ(Val(own->dX1), 20);
    EXPECT_DOUBLE_EQ(Val(own->dY1), 10);
    EXPECT_DOUBLE_EQ(Val(own->dX2), 40);
    EXPECT_DOUBLE_EQ(Val(own->dY2), 30);
    EXPECT_EQ(Val(lines[0]->nColor), 1);
    EXPECT_EQ(Val(lines[0]->nLayer), road);
    EXPECT_EQ(Val(lines[0]->nAttr), 11);
    ASSERT_NE(Val(d.P->lpLine[11]), nullptr);
    EXPECT_EQ(std::string(d.P->lpLine[11]->szName), "dashed");
    EXPECT_EQ(Val(d.P->lpLine[11]->LineWeight), 25);
    EXPECT_EQ(Val(d.P->lpLine[11]->PtnCnt), 2);
    const auto* placed = static_cast<TLine*>(lines[1]->lpData);
    EXPECT_DOUBLE_EQ(Val(placed->dX1), 100);
    EXPECT_DOUBLE_EQ(Val(placed->dY1), 200);
    EXPECT_DOUBLE_EQ(Val(placed->dX2), 100);
    EXPECT_DOUBLE_EQ(Val(placed->dY2), 210);
    EXPECT_EQ(Val(lines[1]->nColor), 3);
    EXPECT_EQ(Val(lines[1]->nLayer), hidden);
    EXPECT_EQ(Val(lines[1]->nAttr), 10);
    ASSERT_NE(Val(d.P->lpLine[10]), nullptr);
    EXPECT_EQ(std::string(d.P->lpLine[10]->szName), "continuous");
    EXPECT_EQ(Val(d.P->lpLine[10]->LineWeight), 13);

    // The arc: user colour 17 (red) through the colour table.
    auto arcs = d.Figures(11, BREL_CIRCLE);
    ASSERT_EQ(arcs.size(), 1u);
    const auto* c = static_cast<TCircle*>(arcs[0]->lpData);
    EXPECT_DOUBLE_EQ(Val(c->dX), 60);
    EXPECT_DOUBLE_EQ(Val(c->dY), 50);
    EXPECT_DOUBLE_EQ(Val(c->dR), 10);
    // The span of 0 to 90 degrees in SXF axes ends at pi / 2 and 0 in
    // drawing axes (the expansion orders the two ends).
    EXPECT_NEAR(std::min(Val(c->dS1), Val(c->dS2)), 0, 1e-12);
    EXPECT_NEAR(std::max(Val(c->dS1), Val(c->dS2)), kPi / 2, 1e-12);
    EXPECT_EQ(Val(arcs[0]->nColor), brelRGBToColorNo(0x0000FF));
    EXPECT_EQ(Val(arcs[0]->nAttr), 12);
    ASSERT_NE(Val(d.P->lpLine[12]), nullptr);
    EXPECT_EQ(std::string(d.P->lpLine[12]->szName), "mydash");
    EXPECT_EQ(Val(d.P->lpLine[12]->LineWeight), 90);

    // The text: font code 2 is style 11; white user colour 18 is 7.
    auto texts = d.Figures(11, BREL_SXFTEXT);
    ASSERT_EQ(texts.size(), 1u);
    const auto* t = static_cast<TText_Struct*>(texts[0]->lpData);
    EXPECT_EQ(std::string(t->str), Sjis("あいう"));
    EXPECT_DOUBLE_EQ(Val(t->text_x), 80);
    EXPECT_DOUBLE_EQ(Val(t->text_y), 100);
    EXPECT_DOUBLE_EQ(Val(t->angle), 90);
    EXPECT_EQ(Val(texts[0]->nAttr), 11);
    EXPECT_EQ(Val(texts[0]->nColor), 7);
    EXPECT_EQ(Val(texts[0]->nLayer), hidden);

    // Progress: started with the file's name, shown, steps in order, ended.
    ASSERT_GE(progress.Calls.size(), 3u);
    EXPECT_EQ(progress.Calls.front(), "start:in.sfc");
    EXPECT_EQ(progress.Calls.back(), "end:正常に読み込まれました");
    const std::vector<std::string> steps = {"SXF読み込み開始",
                                            "用紙情報読み込み中",
                                            "レイヤコード読み込み中",
                                            "ユーザー定義色コード読み込み中",
                                            "ユーザ定義線種コード読み込み中",
                                            "線幅コード読み込み中",
                                            "文字フォントコード読み込み中",
                                            "アセンブリ要素(複合曲線)読み込み中",
                                            "アセンブリ要素(複合図形)読み込み中",
                                            "アセンブリ要素(用紙)読み込み中",
                                            "SXF読み込み完了",
                                            "図形ファイル(*.DOV)に保存中"};
    EXPECT_EQ(progress.Sections, steps);
    EXPECT_EQ(progress.Log.front(), "SXF読み込み開始(" + Path("in.sfc") + ")");
    EXPECT_TRUE(Has(progress.Log, "SXF読み込み終了"));
    EXPECT_FALSE(fs::exists(Path("out.dov.sxfin~")));
}

// Composite curves take their attributes into their arcs and polylines;
// colour codes 1 to 16 are the predefined colours.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(SxfIn, P21FileGivesTheDrawingOfItsSfcTwin) {
    TSfcFixture f;
    FullFixture(f);
    TSfcAssembly& c = f.Curve(2, 17, 11);
    f.Line(c, 1, 3, 1, 2, 0, 0, 5, 5);
    f.Save(Path("in.sfc"));
    std::ofstream(Path("in.p21"), std::ios::binary) << WriteP21(f.doc);
    ASSERT_EQ(brelSxfIn3(ToAnsi(Path("in.sfc")).c_str(), ToAnsi(Path("sfc.dov")).c_str(), 0, 12, sxfSFC,
                         false, nullptr),
              0);
    ASSERT_EQ(brelSxfIn3(ToAnsi(Path("in.p21")).c_str(), ToAnsi(Path("p21.dov")).c_str(), 0, 12, sxfP21,
                         false, nullptr),
              0);
    const std::string a = FileBytes(Path("sfc.dov")), b = FileBytes(Path("p21.dov"));
    EXPECT_GT(a.size(), 100u);
    EXPECT_EQ(a, b);
}

TEST_F(SxfIn, CurvesPassTheirAttributesToTheirShapes) {
    TSfcFixture f;
    f.Layer("a", 1);
    TSfcAssembly& cc = f.Curve(5, 2, 4);
    TArc_Struct a{1, 1, 1, 1, 0, 0, 5, 1, 0, 0, 180};
    f.doc.AddFeature(cc, fnARC, &a);
    double xs[2] = {-5, 5}, ys[2] = {0, 0};
    TPolyline_Struct p{1, 1, 1, 1, 2, 0, xs, ys};
    f.doc.AddFeature(cc, fnPOLYLINE, &p);
    TSfcAssembly& s = f.Sheet("s", 3, 0);
    f.Line(s, 1, 1, 1, 1, 0, 0, 1, 1);
    f.Save(Path("in.sfc"));
    TSxfIn in;
    ASSERT_TRUE(in.SxfIn(Path("in.sfc"), 0, 20, sxfSFC, false, 0));
    ASSERT_EQ(in.Figures().Count(), 2);
    const TSFigShapes* curve = in.Figures().GetItems(0);
    EXPECT_EQ(FromAnsi(curve->Name()), "複合曲線1");
    EXPECT_EQ(Val(curve->Flg()), kSFigFlagCurve);
    EXPECT_EQ(Val(curve->CurveID()), 1);
    ASSERT_EQ(Val(curve->Count()), 2);
    for (int i = 0; i < 2; ++i) {
        const auto* lead = static_cast<const int32_t*>(curve->GetItems(i)->lpStruct);
        EXPECT_EQ(lead[1], 5);
        EXPECT_EQ(lead[2], 2);
        EXPECT_EQ(lead[3], 4);
    }
    EXPECT_EQ(in.PaperIndex(), 1);
    EXPECT_EQ(in.PaperInfo().SheetType, 3);
    for (int32_t code = 1; code <= 16; ++code)
        EXPECT_EQ(in.ColorNo(code), kSxfPreColourNumbers[size_t(code - 1)]) << code;
}

// A record of the kind with SXF layer 1, colour code 2, line type 2 with
// width 3 and font 1 wherever the kind has such fields (text flags set).
std::vector<unsigned char> CodedRecord(TFeatureType kind, double* xs, double* ys) {
    std::vector<unsigned char> rec(size_t(SxfFeatureRecordSize(kind)), 0);
    void* p = rec.data();
    auto setI = [&](size_t off, int32_t v) { std::memcpy(rec.data() + off, &v, 4); };
    SetFeatureLayer(kind, p, 1);
    if (kind == fnFILL_AREA_STYLE_HATCHING) {
        setI(offsetof(TFillArea_Style_Hatching_Struct, hatch_number), 1);
        setI(offsetof(TFillArea_Style_Hatching_Struct, hatch_line_width), 3);
        static_cast<TFillArea_Style_Hatching_Struct*>(p)->hatch_spacing[0] = 1;
    }
    SetFeatureColor(kind, p, 2);
    SetFeatureLineType(kind, p, 2);
    SetFeatureFont(kind, p, 1);
    const bool header = (kind >= fnLINE && kind <= fnPOLYLINE) || kind == fnSPLINE ||
                        (kind >= fnLINEAR_DIMENSION && kind <= fnBALLOON);
    if (header)
        setI(12, 3);
    switch (kind) {
    case fnPOLYLINE:
    case fnSPLINE: {
        auto& r = *static_cast<TPolyline_Struct*>(p);
        if (kind == fnSPLINE)
            setI(offsetof(TSpline_Struct, number), 3);
        else
            r.number = 3;
        r.x = xs;
        r.y = ys;
        break;
    }
    case fnTEXT:
        SetSxfText(static_cast<TText_Struct*>(p)->str, "t");
        static_cast<TText_Struct*>(p)->height = 1;
        static_cast<TText_Struct*>(p)->b_pnt = 1;
        static_cast<TText_Struct*>(p)->direct = 1;
        break;
    case fnPOINT_MARKER:
        setI(offsetof(TPoint_Marker_Struct, marker_code), 1);
        static_cast<TPoint_Marker_Struct*>(p)->scale = 1;
        break;
    case fnEXTERNALLY_DEFINED_SYMBOL:
        setI(offsetof(TExternally_Defined_Symbol_Struct, color_flag), 1);
        SetSxfText(static_cast<TExternally_Defined_Symbol_Struct*>(p)->name, "sym");
        static_cast<TExternally_Defined_Symbol_Struct*>(p)->scale = 1;
        break;
    case fnLINEAR_DIMENSION:
        setI(offsetof(TLinearDim_Struct, flg4), 1);
        break;
    case fnANGULAR_DIMENSION:
        setI(offsetof(TAngularDim_Struct, flg4), 1);
        break;
    case fnRADIUS_DIMENSION:
        setI(offsetof(TRadiusDim_Struct, flg), 1);
        break;
    case fnDIAMETER_DIMENSION:
        setI(offsetof(TDiameterDim_Struct, flg), 1);
        break;
    case fnLABEL:
        setI(offsetof(TLabel_Struct, flg), 1);
        break;
    case fnBALLOON:
        setI(offsetof(TBalloon_Struct, flg), 1);
        break;
    case fnFILL_AREA_STYLE_HATCHING:
        setI(offsetof(TFillArea_Style_Hatching_Struct, out_id), 1);
        break;
    case fnEXTERNALLY_DEFINED_HATCH:
        setI(offsetof(TExternally_Defined_Hatch_Struct, out_id), 1);
        SetSxfText(static_cast<TExternally_Defined_Hatch_Struct*>(p)->name, "h");
        break;
    case fnFILL_AREA_STYLE_COLOUR:
        setI(offsetof(TFillArea_Style_Colour_Struct, out_id), 1);
        break;
    case fnFILL_AREA_STYLE_TILES:
        setI(offsetof(TFillArea_Style_Tiles_Struct, out_id), 1);
        setI(offsetof(TFillArea_Style_Tiles_Struct, hatch_color), 2);
        SetSxfText(static_cast<TFillArea_Style_Tiles_Struct*>(p)->name, "tile");
        static_cast<TFillArea_Style_Tiles_Struct*>(p)->hatch_pattern_scale_x = 1;
        static_cast<TFillArea_Style_Tiles_Struct*>(p)->hatch_pattern_scale_y = 1;
        break;
    case fnSFIG_LOCATE:
        SetSxfText(static_cast<TSfigloc_Struct*>(p)->name, "part");
        static_cast<TSfigloc_Struct*>(p)->ratio_x = 1;
        static_cast<TSfigloc_Struct*>(p)->ratio_y = 1;
        break;
    default:
        break;
    }
    return rec;
}

// Each kind's SXF codes become drawing numbers as its fields allow: layer
// always; colour code 2 (drawing colour 1) where the kind has a colour;
// line type 2 with width 3 (the first line style made, 10) where it has a
// line type; font 1 (text style 10) for texts and for dimensions, labels
// and balloons whose text flag is set.
TEST_F(SxfIn, EveryKindHasItsCodesTranslated) {
    TSfcFixture f;
    f.Layer("L1", 1);
    f.Font("IPAGothic");
    // The curve's and the part's blocks come first: the same pair.
    TSfcAssembly& curve = f.Curve(1, 2, 3);
    TArc_Struct a{1, 1, 1, 1, 0, 0, 5, 1, 0, 0, 360};
    f.doc.AddFeature(curve, fnARC, &a);
    TSfcAssembly& part = f.Sfig("part", 4);
    f.Line(part, 1, 1, 2, 3, 0, 0, 1, 0);
    TSfcAssembly& sheet = f.Sheet("s", 2, 0);
    double xs[3] = {0, 1, 2}, ys[3] = {0, 1, 0};
    for (int k = fnLINE; k < kSxfFeatureKinds; ++k) {
        std::vector<unsigned char> rec = CodedRecord(TFeatureType(k), xs, ys);
        f.doc.AddFeature(sheet, TFeatureType(k), rec.data());
    }
    f.Save(Path("in.sfc"));
    TSxfIn in;
    ASSERT_TRUE(in.SxfIn(Path("in.sfc"), 0, 20, sxfSFC, false, 0)) << in.Log().back();
    in.SaveToDovFile(Path("out.dov"));
    TLoaded d(Path("out.dov"));
    ASSERT_TRUE(d.Ok);
    int32_t layer = -1;
    for (int32_t i = 0; i < kLayerCount; ++i)
        if (d.P->lpLayer[i] && std::string(d.P->lpLayer[i]->szName) == "L1")
            layer = i;
    ASSERT_GE(layer, 0);
    ASSERT_NE(Val(d.P->lpText[10]), nullptr);

    const TSFigShapes* s = in.Figures().GetItems(in.PaperIndex());
    ASSERT_EQ(s->Count(), kSxfFeatureKinds - 1);
    std::vector<bool> seen(kSxfFeatureKinds, false);
    for (int32_t i = 0; i < s->Count(); ++i) {
        const TSFigShape* sh = s->GetItems(i);
        const int32_t k = sh->FType;
        seen[size_t(k)] = true;
        const void* r = sh->lpStruct;
        const std::string what = SxfFeatureTypeToString(k);
        EXPECT_EQ(GetFeatureLayer(k, r), layer) << what;
        const bool colour = k != fnEXTERNALLY_DEFINED_HATCH && k != fnSFIG_LOCATE;
        if (k == fnFILL_AREA_STYLE_TILES)
            EXPECT_EQ(static_cast<const TFillArea_Style_Tiles_Struct*>(r)->hatch_color, 1) << what;
        else if (colour)
            EXPECT_EQ(GetFeatureColor(k, r), 1) << what;
        const bool lineType = (k >= fnLINE && k <= fnPOLYLINE) || k == fnSPLINE ||
                              (k >= fnLINEAR_DIMENSION && k <= fnBALLOON) || k == fnFILL_AREA_STYLE_HATCHING;
        if (lineType)
            EXPECT_EQ(GetFeatureLineType(k, r), 10) << what;
        if (k == fnTEXT || (k >= fnLINEAR_DIMENSION && k <= fnBALLOON))
            EXPECT_EQ(GetFeatureFont(k, r), 10) << what;
    }
    for (int k = fnLINE; k < kSxfFeatureKinds; ++k)
        EXPECT_TRUE(seen[size_t(k)]) << SxfFeatureTypeToString(k);
    ASSERT_NE(Val(d.P->lpLine[10]), nullptr);
    EXPECT_EQ(std::string(d.P->lpLine[10]->szName), "dashed");
    EXPECT_EQ(Val(d.P->lpLine[11]), nullptr) << "one pair, one line style";
}

// A symbol without its colour flag keeps its colour field as it was.
TEST_F(SxfIn, SymbolColourIsMappedOnlyWithItsFlag) {
    TSfcFixture f;
    f.Layer("L1", 1);
    TSfcAssembly& sheet = f.Sheet("s", 2, 0);
    for (int32_t flag : {0, 1}) {
        TExternally_Defined_Symbol_Struct e{};
        e.layer = 1;
        e.color_flag = flag;
        e.color = 2;
        SetSxfText(e.name, "sym");
        e.start_x = flag;
        e.scale = 1;
        f.doc.AddFeature(sheet, fnEXTERNALLY_DEFINED_SYMBOL, &e);
    }
    f.Save(Path("in.sfc"));
    TSxfIn in;
    ASSERT_TRUE(in.SxfIn(Path("in.sfc"), 0, 20, sxfSFC, false, 0));
    in.SaveToDovFile(Path("out.dov"));
    const TSFigShapes* s = in.Figures().GetItems(in.PaperIndex());
    ASSERT_EQ(s->Count(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        const auto* e = static_cast<const TExternally_Defined_Symbol_Struct*>(s->GetItems(i)->lpStruct);
        EXPECT_EQ(e->color, e->color_flag ? 1 : 2) << e->color_flag;
    }
}

// Codes outside the tables never index them: layers give -1, colours 7,
// fonts 0; user colours outside 1..256 are ignored with a log line.
TEST_F(SxfIn, CodesOutsideTheTablesAreHeldInRange) {
    TSxfIn in;
    for (int32_t code : {0, -1, 257, 100000})
        EXPECT_EQ(in.LayerNo(code), -1) << code;
    for (int32_t code : {0, -5, 257, 1 << 30})
        EXPECT_EQ(in.ColorNo(code), 7) << code;
    EXPECT_EQ(in.FontNo(1, 0), 0);
    EXPECT_EQ(in.FontNo(1, 1025), 0);
    EXPECT_EQ(in.FontNo(0, 3), 0);
    EXPECT_EQ(in.FontNo(1, 3), 0) << "an undefined font is the default style";
    in.SetUserColor(257, 1, 2, 3);
    in.SetUserColor(0, 1, 2, 3);
    EXPECT_EQ(in.Log().size(), 2u);
    in.SetUserColor(256, 255, 255, 255);
    EXPECT_EQ(in.ColorNo(256), 7);
    in.SetUserColor(17, 0x1FF, 0, 0); // the low byte of each counts
    EXPECT_EQ(in.ColorNo(17), brelRGBToColorNo(0x0000FF));
}

TEST_F(SxfIn, FailuresWriteNoDrawingAndReportTheirReason) {
    // An older drawing at the output's place stays as it was.
    std::ofstream(Path("out.dov"), std::ios::binary) << "old";
    struct Case {
        const char* what;
        uint8_t mode;
        bool sheet;
        const char* line;
    } cases[] = {
        {"unknown mode", 2, true, "未知のSXFモード"},
        {"no sheet", sxfSFC, false, "用紙が登録されていません"},
        {"SFC file read as P21", sxfP21, true, "SFC形式のファイルです(9行) : 1001"},
    };
    for (const Case& c : cases) {
        TSfcFixture f;
        f.Layer("a", 1);
        if (c.sheet) {
            TSfcAssembly& s = f.Sheet("s", 2, 0);
            f.Line(s, 1, 1, 1, 1, 0, 0, 1, 1);
        }
        f.Save(Path("in.sfc"));
        TRecordingProgress progress;
        EXPECT_EQ(brelSxfIn4(ToAnsi(Path("in.sfc")).c_str(), ToAnsi(Path("out.dov")).c_str(), 0, 20, c.mode,
                             true, &progress, 0.01),
                  -1)
            << c.what;
        EXPECT_TRUE(Has(progress.Log, c.line)) << c.what;
        EXPECT_EQ(progress.Calls.back(), "error:変換失敗") << c.what;
        std::ifstream in(Path("out.dov"), std::ios::binary);
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, "old") << c.what;
    }
}

// The library's messages, taken oldest first, appear newest first between
// the separator lines; notes of flag 0 do not appear.
class TMessagingForm final : public ISxfForm {
public:
    int32_t Open(const char*, int32_t, char* [4]) override {
        SxfPushMessage("", 1, "M1");
        SxfPushMessage("", 2, "note", 0);
        SxfPushMessage("head", 3, "M2");
        SxfPushMessage("", 4, "M3");
        return -1;
    }
    int32_t Close() override { return 0; }
    int32_t ReadTable(int32_t, void*, int32_t& e) override { return e = 1, -1; }
    int32_t WriteTable(int32_t, const void*) override { return -1; }
    int32_t ReadAssemblyName(int32_t, void*& r, int32_t& e) override { return r = nullptr, e = 1, -1; }
    int32_t DeleteAssembly(int32_t, void*&) override { return 0; }
    int32_t WriteAssemblyName(int32_t, const void*) override { return -1; }
    int32_t ReadNextFeature(char*, void*& r, int32_t& e) override { return r = nullptr, e = 1, -1; }
    int32_t DeleteFeature(const char*, void*&) override { return 0; }
    int32_t WriteNextFeature(const char*, const void*) override { return -1; }
};

TEST_F(SxfIn, LibraryMessagesAreLoggedNewestFirst) {
    LoadSxfLibraries();
    SxfInstallForm(1, std::make_unique<TMessagingForm>());
    TRecordingProgress progress;
    EXPECT_EQ(
        brelSxfIn(ToAnsi(Path("none.sfc")).c_str(), ToAnsi(Path("out.dov")).c_str(), 20, sxfSFC, &progress),
        -1);
    const std::vector<std::string> want = {std::string(80, '='), "SXF共通ライブラリの読み込みログの内容",
                                           std::string(80, '-'), "M3 : 4",
                                           "head : M2 : 3",      "M1 : 1",
                                           std::string(80, '=')};
    EXPECT_EQ(progress.Log, want);
    EXPECT_FALSE(fs::exists(Path("out.dov")));
}

// A library that fails its reads without setting the end flag: each loop
// ends at the first failure (the form gives up by itself after many calls,
// so that a fault shows as a count, not a hang).
class TOpenEndedForm final : public ISxfForm {
public:
    int Reads = 0;
    int32_t Open(const char*, int32_t, char* [4]) override { return 0; }
    int32_t Close() override { return 0; }
    int32_t ReadTable(int32_t, void*, int32_t& e) override { return Fail(e); }
    int32_t WriteTable(int32_t, const void*) override { return -1; }
    int32_t ReadAssemblyName(int32_t kind, void*& r, int32_t& e) override {
        r = nullptr;
        if (kind == sxfAsmSheet && !FSheetGiven) {
            FSheetGiven = true;
            auto* s = static_cast<TSheet_Struct*>(SxfAlloc(sizeof(TSheet_Struct)));
            s->SheetType = 2;
            r = s;
            e = 0;
            return 1;
        }
        return Fail(e);
    }
    int32_t DeleteAssembly(int32_t, void*& r) override {
        SxfFree(r);
        r = nullptr;
        return 0;
    }
    int32_t WriteAssemblyName(int32_t, const void*) override { return -1; }
    int32_t ReadNextFeature(char*, void*& r, int32_t& e) override { return r = nullptr, Fail(e); }
    int32_t DeleteFeature(const char*, void*&) override { return 0; }
    int32_t WriteNextFeature(const char*, const void*) override { return -1; }

private:
    int32_t Fail(int32_t& e) {
        e = ++Reads > 1000 ? 1 : 0;
        return -1;
    }
    bool FSheetGiven = false;
};

TEST_F(SxfIn, FailingReadsEndTheirLoops) {
    LoadSxfLibraries();
    auto form = std::make_unique<TOpenEndedForm>();
    TOpenEndedForm* f = form.get();
    SxfInstallForm(1, std::move(form));
    TSxfIn in;
    EXPECT_TRUE(in.SxfIn(Path("any.sfc"), 0, 20, sxfSFC, false, 0));
    // Five tables, curves, figures and sheets: one failing read each.
    EXPECT_EQ(f->Reads, 8);
}

TEST_F(SxfIn, UnitFlagScalesTheDrawingToMetres) {
    for (int32_t unit : {0, 1}) {
        TSfcFixture f;
        f.Layer("a", 1);
        TSfcAssembly& s = f.Sheet("s", 2, 0);
        f.Line(s, 1, 1, 1, 1, 1000, 2000, 3000, 4000);
        ASSERT_EQ(Import(f, unit), 0);
        TLoaded d(Path("out.dov"));
        ASSERT_TRUE(d.Ok);
        EXPECT_EQ(Val(d.P->lpViewAngle[1]->nScale), unit == 0 ? 1000 : 1);
        auto lines = d.Figures(10, BREL_LINE);
        ASSERT_EQ(lines.size(), 1u);
        const double k = unit == 0 ? 1 : 0.001;
        EXPECT_NEAR(Val(static_cast<TLine*>(lines[0]->lpData)->dX1), 2000 * k, 1e-9) << unit;
        EXPECT_NEAR(Val(static_cast<TLine*>(lines[0]->lpData)->dY2), 3000 * k, 1e-9) << unit;
    }
}

TEST_F(SxfIn, HugePaperIsShrunkAThousandfold) {
    TSfcFixture f;
    f.Layer("a", 1);
    TSfcAssembly& s = f.Sheet("s", 9, 0, 200000, 150000);
    f.Line(s, 1, 1, 1, 1, 100000, 50000, 0, 0);
    TRecordingProgress progress;
    ASSERT_EQ(Import(f, 0, false, &progress), 0);
    const std::string msg = "用紙が巨大(150000 x 200000)です。\r\n用紙サイズを1000分の1に変更しました";
    EXPECT_TRUE(Has(progress.Log, msg));
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(dialogs_.Shown[0], msg);
    TLoaded d(Path("out.dov"));
    ASSERT_TRUE(d.Ok);
    const TSetViewAngle* v = d.P->lpViewAngle[1];
    EXPECT_EQ(Val(v->nScale), 0);
    EXPECT_EQ(Val(v->PaperSize.nHeight), 200);
    EXPECT_EQ(Val(v->PaperSize.nWidth), 150);
    auto lines = d.Figures(10, BREL_LINE);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(Val(static_cast<TLine*>(lines[0]->lpData)->dX1), 50, 1e-9);
    EXPECT_NEAR(Val(static_cast<TLine*>(lines[0]->lpData)->dY1), 100, 1e-9);
}

TEST(SxfLocParams, SortPutsSurveyingFirstThenSmallScales) {
    TSFigShapes math(AnsiString("m"), 1), civil(AnsiString("c"), 2);
    TTempSfigLocParamList l;
    l.Add(math, Locate("m", 0, 0, 0, 1, 1));         // 0: math, scale 1
    l.Add(civil, Locate("c", 0, 0, 0, 2, 2));        // 1: civil, above 1
    l.Add(civil, Locate("c", 0, 0, 0, 1, 1));        // 2: civil, scale 1
    l.Add(civil, Locate("c", 0, 0, 0, 0.5, 3));      // 3: civil, below 1
    l.Add(math, Locate("m", 0, 0, 0, 0.002, 1));     // 4: math, below 1
    l.Add(civil, Locate("c", 0, 0, 0, 1 + 1e-9, 1)); // 5: civil, 1 within 1e-8
    l.Add(civil, Locate("c", 0, 0, 0, 0.1, 0.1));    // 6: civil, below 1
    l.Sort();
    std::vector<int32_t> order;
    for (int32_t i = 0; i < l.Count(); ++i)
        order.push_back(l.GetItems(i).Index);
    EXPECT_EQ(order, (std::vector<int32_t>{3, 6, 1, 2, 5, 4, 0}));
}

TEST(SxfLocParams, MatrixMovesThePlacementToTheOrigin) {
    // Surveying: scale 1 / 0.002 / 1000 = 0.5; (x0, y0) = (100, 40) is
    // moved by (-y0 s, -x0 s) and turned by s0 = 90 degrees.
    TTempSfigLocParam p;
    p.IsCivil = true;
    p.x0 = 100;
    p.y0 = 40;
    p.s0 = 90;
    p.fx = 0.002;
    TMatrixd m;
    double angle = 0, scale = 0;
    p.GetMat(m, angle, scale);
    EXPECT_DOUBLE_EQ(scale, 0.5);
    EXPECT_DOUBLE_EQ(angle, kPi / 2);
    double x = 40, y = 100;
    m.TransXY(x, y);
    EXPECT_NEAR(x, 0, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
    // Mathematical: the angle is 90 - s0.
    p.IsCivil = false;
    p.s0 = 30;
    p.GetMat(m, angle, scale);
    EXPECT_NEAR(angle, kPi / 3, 1e-12);
    x = 100;
    y = 40;
    m.TransXY(x, y);
    EXPECT_NEAR(x, 0, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
}

TEST_F(SxfIn, SurveyingSubDrawingIsChosenForTheAdjustment) {
    TSfcFixture f;
    f.Layer("a", 1);
    TSfcAssembly& m = f.Sfig("数学", 1);
    f.Line(m, 1, 1, 1, 1, 0, 0, 1, 0);
    TSfcAssembly& c = f.Sfig("測地", 2);
    f.Line(c, 1, 1, 1, 1, 0, 0, 1, 0);
    TSfcAssembly& s = f.Sheet("s", 2, 0);
    const TSfigloc_Struct lm = Locate("数学", 10, 10, 0, 1, 1);
    const TSfigloc_Struct lc = Locate("測地", 100, 50, 0, 0.002, 0.002);
    f.doc.AddFeature(s, fnSFIG_LOCATE, &lm);
    f.doc.AddFeature(s, fnSFIG_LOCATE, &lc);
    TRecordingProgress progress;
    ASSERT_EQ(Import(f, 0, true, &progress), 0);
    EXPECT_TRUE(Has(progress.Log, "部分図「測地(測地座標系)」で、図面調整を行いました。"));
    TLoaded d(Path("out.dov"));
    ASSERT_TRUE(d.Ok);
    EXPECT_EQ(Val(d.P->lpViewAngle[1]->nScale), 0);
    // Without the adjustment nothing is chosen and nothing moves.
    TRecordingProgress plain;
    ASSERT_EQ(Import(f, 0, false, &plain), 0);
    for (const std::string& l : plain.Log)
        EXPECT_EQ(l.find("図面調整"), std::string::npos);
}

// The edit window opens SXF files through the format record, which reads
// with the adjustment on: the surveying sub-drawing is chosen there too.
TEST_F(SxfIn, TheEditWindowsRecordReadsWithTheAdjustment) {
    TSfcFixture f;
    f.Layer("a", 1);
    TSfcAssembly& c = f.Sfig("測地", 2);
    f.Line(c, 1, 1, 1, 1, 0, 0, 1, 0);
    TSfcAssembly& s = f.Sheet("s", 2, 0);
    const TSfigloc_Struct lc = Locate("測地", 100, 50, 0, 0.002, 0.002);
    f.doc.AddFeature(s, fnSFIG_LOCATE, &lc);
    f.Save(Path("in.sfc"));
    RegisterSxfImportFormat();
    const TExchangeFormat* sxf = FormatOfFile("in.sfc");
    ASSERT_TRUE(sxf && sxf->Read);
    TRecordingProgress progress;
    TFormatReadArgs args;
    args.Source = Path("in.sfc");
    args.Dest = Path("out.dov");
    args.Progress = &progress;
    ReadFormat(*sxf, args);
    EXPECT_TRUE(Has(progress.Log, "部分図「測地(測地座標系)」で、図面調整を行いました。"));
    TLoaded d(Path("out.dov"));
    ASSERT_TRUE(d.Ok);
    EXPECT_EQ(Val(d.P->lpViewAngle[1]->nScale), 0);
}

TEST_F(SxfIn, CompositeFiguresGetBlocksTenOnThenFiveThousand) {
    TSfcFixture f;
    f.Layer("a", 1);
    for (int i = 1; i <= 91; ++i) {
        TSfcAssembly& p = f.Sfig("F" + std::to_string(i), 4);
        f.Line(p, 1, 1, 1, 1, 0, 0, i, 0);
    }
    TSfcAssembly& s = f.Sheet("s", 2, 0);
    f.Line(s, 1, 1, 1, 1, 0, 0, 1, 1);
    ASSERT_EQ(Import(f), 0);
    TLoaded d(Path("out.dov"));
    ASSERT_TRUE(d.Ok);
    ASSERT_NE(FindBlockByNo(d.P, 99), nullptr);
    EXPECT_EQ(FindBlockByNo(d.P, 100), nullptr);
    TBlock* b91 = FindBlockByNo(d.P, 5000);
    ASSERT_NE(b91, nullptr);
    EXPECT_EQ(std::string(b91->szName), "F91");
    TBlock* sheet = FindBlockByNo(d.P, 5001);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(Val(sheet->nStateFlg), 6u << 28);
}

TEST_F(SxfIn, FontsBeyondStyle255GetTheDefaultStyle) {
    TSfcFixture f;
    f.Layer("a", 1);
    for (int i = 1; i <= 250; ++i)
        f.Font("IPAGothic");
    TSfcAssembly& s = f.Sheet("s", 2, 0);
    for (int32_t font : {1, 246, 247, 250}) {
        const TText_Struct t = Text(1, 1, font, "x", font, 0);
        f.doc.AddFeature(s, fnTEXT, &t);
    }
    ASSERT_EQ(Import(f), 0);
    TLoaded d(Path("out.dov"));
    ASSERT_TRUE(d.Ok);
    ASSERT_NE(Val(d.P->lpText[255]), nullptr);
    auto texts = d.Figures(10, BREL_SXFTEXT);
    ASSERT_EQ(texts.size(), 4u);
    std::map<int, int> styleOf;
    for (THeader* h : texts)
        styleOf[int(std::lround(static_cast<TText_Struct*>(h->lpData)->text_y))] = h->nAttr;
    EXPECT_EQ(styleOf[1], 10);
    EXPECT_EQ(styleOf[246], 255);
    EXPECT_EQ(styleOf[247], 0);
    EXPECT_EQ(styleOf[250], 0);
}

// A TIFF image, 4 x 2 unless told.
void WriteTiff(const std::string& path, int width = 4, int height = 2) {
    TKelDib dib(width, height, 24);
    TLibTiffWriter w;
    w.SaveToFile(path, dib);
}

void RasterFixture(TSfcFixture& f, const std::string& name, int shapes) {
    f.Layer("a", 1);
    TSfcAssembly& r = f.Sfig(name, 4);
    double xs[4] = {0, 4, 4, 0}, ys[4] = {0, 0, 2, 2};
    TPolyline_Struct p{1, 1, 1, 1, 4, 0, xs, ys};
    for (int i = 0; i < shapes; ++i)
        f.doc.AddFeature(r, fnPOLYLINE, &p);
    TSfcAssembly& s = f.Sheet("s", 2, 0);
    const TSfigloc_Struct loc = Locate(name, 0, 0, 0, 1, 1);
    f.doc.AddFeature(s, fnSFIG_LOCATE, &loc);
}

TEST_F(SxfIn, RasterFiguresReadTheirImageFromTheSxfFolderOnly) {
    WriteTiff(Path("img.tif"));
    fs::create_directories(dir_ / "sub" / "deeper");
    WriteTiff((dir_ / "sub" / "img.tif").string(), 6, 3);
    WriteTiff((dir_ / "sub" / "deeper" / "img.tif").string(), 8, 5);
    const std::string top = Path("img.tif"), sub = (dir_ / "sub" / "img.tif").string(),
                      deeper = (dir_ / "sub" / "deeper" / "img.tif").string();
    struct Case {
        std::string name;
        int shapes;
        bool raster;
        std::string file; // the image read
        int width;
        std::string line; // expected in the log, or empty
    } cases[] = {
        {"$$RASTER$$img.tif", 1, true, top, 4, ""},
        // Folders below the SXF folder are followed, with either separator.
        {"$$RASTER$$sub/img.tif", 1, true, sub, 6, ""},
        {"$$RASTER$$sub\\deeper\\img.tif", 1, true, deeper, 8, ""},
        {"$$RASTER$$./sub//img.tif", 1, true, sub, 6, ""},
        // A name leaving the folder keeps its base name inside it.
        {"$$RASTER$$../../img.tif", 1, true, top, 4,
         "ラスタファイル名からフォルダ指定を除きました(../../img.tif → img.tif)"},
        {"$$RASTER$$sub/../../img.tif", 1, true, top, 4,
         "ラスタファイル名からフォルダ指定を除きました(sub/../../img.tif → img.tif)"},
        {"$$RASTER$$/tmp/img.tif", 1, true, top, 4,
         "ラスタファイル名からフォルダ指定を除きました(/tmp/img.tif → img.tif)"},
        {"$$RASTER$$C:\\data\\img.tif", 1, true, top, 4,
         "ラスタファイル名からフォルダ指定を除きました(C:\\data\\img.tif → img.tif)"},
        {"$$RASTER$$img.tif", 2, false, "", 0, "ラスタ交換仕様を確認してください($$RASTER$$img.tif)"},
        {"$$RASTER$$..", 1, false, "", 0, "ラスタ交換仕様を確認してください($$RASTER$$..)"},
        {"$$RASTER$$sub/", 1, false, "", 0, "ラスタ交換仕様を確認してください($$RASTER$$sub/)"},
    };
    for (const Case& c : cases) {
        TSfcFixture f;
        RasterFixture(f, c.name, c.shapes);
        f.Save(Path("in.sfc"));
        TSxfIn in;
        ASSERT_TRUE(in.SxfIn(Path("in.sfc"), 0, 20, sxfSFC, false, 0)) << c.name;
        const TSFigShape* s = in.Figures().GetItems(0)->GetItems(0);
        EXPECT_EQ(Val(s->IsRaster), c.raster) << c.name;
        if (c.raster) {
            ASSERT_NE(Val(s->Dibz), nullptr);
            EXPECT_EQ(Val(s->Dibz->OrgWidth()), c.width) << c.name;
            EXPECT_EQ(Val(s->Dibz->OrgFileName()), "img.tif");
            EXPECT_EQ(fs::path(std::string(s->TiffFileName)).lexically_normal(),
                      fs::path(c.file).lexically_normal())
                << c.name;
        }
        if (!c.line.empty())
            EXPECT_TRUE(Has(in.Log(), c.line)) << c.name;
        else
            for (const std::string& l : in.Log())
                EXPECT_EQ(l.find("ラスタ"), std::string::npos) << c.name;
    }
}

// An unreadable image ends the import: the export returns -1 with the
// reason in the log instead of letting the exception out, and writes no
// drawing.
TEST_F(SxfIn, UnreadableRasterFailsTheImportWithoutAnException) {
    std::ofstream(Path("bad.tif"), std::ios::binary) << "not a tiff";
    TRecordingProgress progress;
    int32_t r = 0;
    TSfcFixture f;
    RasterFixture(f, "$$RASTER$$bad.tif", 1);
    EXPECT_NO_THROW(r = Import(f, 0, false, &progress));
    EXPECT_EQ(r, -1);
    EXPECT_FALSE(fs::exists(Path("out.dov")));
    ASSERT_FALSE(progress.Log.empty());
    bool reason = false;
    for (const std::string& l : progress.Log)
        reason = reason || l.rfind("ラスタファイル読み取りエラー:", 0) == 0;
    EXPECT_TRUE(reason);
    EXPECT_EQ(progress.Calls.back(), "error:変換失敗");
}

// The import keeps the process's current folder.
TEST_F(SxfIn, CurrentFolderIsLeftAlone) {
    const fs::path before = fs::current_path();
    TSfcFixture f;
    FullFixture(f);
    ASSERT_EQ(Import(f), 0);
    EXPECT_EQ(fs::current_path(), before);
}

// Composite figures are stored only in drawing files of version 2: the
// import writes that version even when the process is set to another, so
// that no figure is dropped, and puts the setting back.
TEST_F(SxfIn, DrawingKeepsItsFiguresWhateverTheFileVersionSetting) {
    TSfcFixture f;
    FullFixture(f);
    brelSetDOVFileVer(0);
    ASSERT_EQ(Import(f), 0);
    EXPECT_EQ(brelGetDOVFileVer(), 0);
    brelSetDOVFileVer(2);
    TLoaded d(Path("out.dov"));
    ASSERT_TRUE(d.Ok);
    EXPECT_EQ(d.Figures(11, BREL_LINE).size(), 2u);
}

// A sub-drawing placed on the sheet keeps the layers its figures have in
// the file (our export places each page's figures so), as a drawing group
// does; a part placed on a layer puts its figures on that layer.
TEST_F(SxfIn, SubDrawingFiguresKeepTheirOwnLayers) {
    const struct {
        int32_t Flag;
        bool OwnLayers;
    } cases[] = {{1, true}, {2, true}, {3, true}, {4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("flag " + std::to_string(c.Flag));
        TSfcFixture f;
        f.Layer("SYSLAYER", 1);
        f.Layer("道路中心", 1);
        f.Layer("BORDER", 1);
        TSfcAssembly& page = f.Sfig("SYSTEM", c.Flag);
        f.Line(page, 2, 1, 1, 1, 0, 0, 10, 0);
        f.Line(page, 3, 1, 1, 1, 0, 5, 10, 5);
        TSfcAssembly& s = f.Sheet("sheet", 9, 1, 841, 594);
        const TSfigloc_Struct loc = Locate("SYSTEM", 0, 0, 0, 1, 1); // on layer code 1
        f.doc.AddFeature(s, fnSFIG_LOCATE, &loc);
        ASSERT_EQ(Import(f), 0);
        TLoaded d(Path("out.dov"));
        ASSERT_TRUE(d.Ok);
        std::vector<std::string> layers;
        for (TBlock* b = d.P->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                if (h->nType == BREL_LINE)
                    layers.push_back(d.P->lpLayer[Val(h->nLayer)]->szName);
        std::sort(layers.begin(), layers.end());
        const std::vector<std::string> own{"BORDER", Sjis("道路中心")}, placed{"SYSLAYER", "SYSLAYER"};
        EXPECT_EQ(layers, c.OwnLayers ? own : placed);
    }
}

// A mesh file beside an older output goes once the new drawing is there.
TEST_F(SxfIn, OldMeshFileGoesWithTheNewDrawing) {
    std::ofstream(Path("out.lux"), std::ios::binary) << "mesh";
    TSfcFixture f;
    FullFixture(f);
    ASSERT_EQ(Import(f), 0);
    EXPECT_FALSE(fs::exists(Path("out.lux")));
}

} // namespace
} // namespace kel
