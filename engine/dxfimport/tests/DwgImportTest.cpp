// DWG import over a scripted Dwgate: the order of the steps and their
// texts, a stop in each step (output deleted, 0x8000000), a raised failure
// (-1), name rules with the letter case kept, and a .dwg without a decoder.
#include "engine/dxfimport/DwgImport.h"

#include "DxfTestWriter.h"
#include "FakeDwgate.h"
#include "LoadedDrawing.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/dxfimport/DxfDwgate.h"
#include "engine/dxfimport/DxfImport.h"
#include "engine/dxfimport/ImportLog.h"
#include "engine/render/PlotSwitches.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace kel {
namespace {

namespace fs = std::filesystem;
using dwgtest::TFakeDwgate;

class TItem final : public IBrelProgressItem {
public:
    std::vector<std::string>* Log = nullptr;
    std::string Name;
    int64_t Limit = 100, Pos = 0;
    TBrelGuid Id() override { return {}; }
    int64_t GetLimit() override { return Limit; }
    void SetLimit(int64_t v) override { Limit = v; }
    int64_t GetPosition() override { return Pos; }
    void SetPosition(int64_t v) override {
        Pos = v;
        if (Name == "main")
            Log->push_back("pos " + std::to_string(v));
    }
    void SetText(const std::u16string& s) override {
        if (Name == "main")
            Log->push_back("text " + Utf16ToUtf8(s));
    }
};

// Records the window's calls; stops once the main bar shows StopAtText.
class TProgress final : public IBrelProgress {
public:
    std::vector<std::string> Calls;
    std::string StopAtText, EndText;
    std::vector<std::string> EndLog;
    bool Stop = false;
    TItem Main, Sub;
    TProgress() {
        Main.Log = Sub.Log = &Calls;
        Main.Name = "main";
        Sub.Name = "sub";
    }
    TProgress(const TProgress&) = delete;
    void Reset() {
        Calls.clear();
        EndLog.clear();
        StopAtText.clear();
        EndText.clear();
        Stop = false;
    }
    void ProgressStart(const std::string& c) override { Calls.push_back("start " + c); }
    void ProgressEnd(const std::string& m, const std::vector<std::string>* log) override {
        Calls.push_back("end");
        EndText = m;
        EndLog = *log;
    }
    void SetReadSection(const std::string&) override {}
    void SetProgressMax(int64_t) override {}
    void SetProgressPos(int64_t) override {}
    bool ProgressTerminated() override {
        if (!StopAtText.empty() && !Calls.empty() && Calls.back() == "text " + StopAtText)
            Stop = true;
        return Stop;
    }
    void ErrorEnd(const std::string& m, std::vector<std::string>* log) override {
        Calls.push_back("error end");
        EndText = m;
        EndLog = *log;
    }
    void Show() override { Calls.push_back("show"); }
    void Hide() override { Calls.push_back("hide"); }
    bool GetModal() override { return true; }
    void SetModal(bool) override {}
    bool GetCancelMode() override { return true; }
    void SetCancel(bool) override {}
    IBrelProgressItem* AddProgress() override { return &Sub; }
    void RemoveProgreass(IBrelProgressItem*) override {}
    IBrelProgressItem* GetProgress(int32_t i) override { return i == 0 ? &Main : nullptr; }
    void EnabledCloseButton(bool b) override { Calls.push_back(b ? "close on" : "close off"); }
};

struct DwgImport : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kel_dwgimport_" + std::to_string(::getpid()));
    TFakeDwgate gate;
    TProgress prog;
    void SetUp() override {
        fs::create_directories(dir);
        std::ofstream(dir / "Site.dxf") << "0\nEOF\n";
        // A release code no reader of ours reads (a test build before R13): only a DWG library would.
        std::ofstream(dir / "Site.dwg", std::ios::binary) << "AC1010 and the rest";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    int32_t Run(const std::string& in, const std::string& out = {}) {
        TKelDwgIn d(gate);
        d.FIProgress = &prog;
        d.FSubProgress = &prog.Sub;
        d.SetDwgFile(in);
        if (!out.empty())
            d.SetDovFile(out);
        return d.Execute();
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const std::string& c : prog.Calls)
            if (c.rfind("text ", 0) == 0)
                t.push_back(c.substr(5));
        return t;
    }
};

TEST_F(DwgImport, StepsInOrderWithTheirTexts) {
    gate.EntityNames = {u"DIMENSION", u"MLINE", u"DIMENSION"};
    const std::string in = (dir / "Site.dxf").string();
    ASSERT_EQ(Run(in), kDxfInOk);
    EXPECT_EQ(gate.DwgCalls,
              (std::vector<std::string>{"progress", "warn", "open", "audit", "io 0 on", "io 1 off", "noundo",
                                        "explode", "purge", "linetypes", "styles", "layers", "entities",
                                        "destroy 77", "warn off", "progress off"}));
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"図面ファイル読み込み中...", "図面内容確認中...", "複合図形分解中...",
                                        "不要項目整理中...", "線種読み込み中...", "文字種読み込み中...",
                                        "画層読み込み中...", "図形読み込み中...", "図面ファイルクローズ中...",
                                        "図面単位調整中...", "変換終了"}));
    EXPECT_EQ(prog.Calls.front(), "start 進行状況 - " + in);
    EXPECT_EQ(prog.Calls.back(), "hide");
    EXPECT_EQ(prog.EndText, "正常に読み込まれました");
    // The close button is off during OPEN and AUDIT only.
    const auto off = std::find(prog.Calls.begin(), prog.Calls.end(), "close off");
    const auto on = std::find(prog.Calls.begin(), prog.Calls.end(), "close on");
    ASSERT_TRUE(off < on && on != prog.Calls.end());
    EXPECT_TRUE(std::find(off, on, "text 図面内容確認中...") != on);
    // The output keeps the letter case of the input: Site.DOV, and it loads.
    EXPECT_TRUE(fs::exists(dir / "Site.DOV"));
    TPlotCtl* plot = NewPlotCtl();
    EXPECT_TRUE(LoadDrawingFileChecked((dir / "Site.DOV").string(), plot, nullptr, TBrelReadSkipRec()));
    DeletePlotCtl(plot);
    // Entity kinds not converted are listed once per kind.
    EXPECT_EQ(std::count_if(prog.EndLog.begin(), prog.EndLog.end(),
                            [](const std::string& l) { return l.find("未対応の図形") != std::string::npos; }),
              2);
}

TEST_F(DwgImport, StopInEachStepDeletesTheOutput) {
    const char* steps[] = {"複合図形分解中...",   "不要項目整理中...", "線種読み込み中...",
                           "文字種読み込み中...", "画層読み込み中...", "図形読み込み中..."};
    for (const char* s : steps) {
        SCOPED_TRACE(s);
        prog.Reset();
        prog.StopAtText = s;
        gate.DwgCalls.clear();
        EXPECT_EQ(Run((dir / "Site.dxf").string()), kDxfInStopped);
        EXPECT_FALSE(fs::exists(dir / "Site.DOV"));
        EXPECT_EQ(prog.EndText, "読み込み処理をキャンセルしました");
        EXPECT_TRUE(gate.Destroyed);
        const auto t = Texts();
        EXPECT_TRUE(std::find(t.begin(), t.end(), "中断処理中...") != t.end());
        EXPECT_EQ(prog.Calls.back(), "hide");
    }
}

TEST_F(DwgImport, StopInTheUnitAdjustmentKeepsTheDrawingAsWritten) {
    prog.StopAtText = "図面単位調整中...";
    gate.EntityNames = {u"LINE", u"3DFACE"};
    gate.Ents.resize(2);
    gate.Ents[0].P1 = {1000, 2000, 0};
    gate.Ents[0].P2 = {3000, 4000, 0};
    gate.Ents[1].Pts = {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {1000, 1000, 0}};
    TKelDwgIn d(gate);
    d.FIProgress = &prog;
    d.FSubProgress = &prog.Sub;
    d.SetDwgFile((dir / "Site.dxf").string());
    d.FUnitFlg = 1;
    d.FIsUnion3DFace = true;
    EXPECT_EQ(d.Execute(), kDxfInStopped);
    EXPECT_EQ(prog.EndText, "読み込み処理をキャンセルしました");
    // The drawing stays as written before the adjustment (millimetres), and
    // the mesh file is saved.
    TPlotCtl* plot = NewPlotCtl();
    ASSERT_TRUE(LoadDrawingFileChecked((dir / "Site.DOV").string(), plot, nullptr, TBrelReadSkipRec()));
    bool found = false;
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            if (h->nType == BREL_LINE) {
                found = true;
                EXPECT_DOUBLE_EQ(static_cast<TLine*>(h->lpData)->dX1, 2000);
            }
    EXPECT_TRUE(found);
    DeletePlotCtl(plot);
    EXPECT_TRUE(fs::exists(dir / "Site.lux"));
}

// A drawing that cannot be saved where it is asked for (a folder no file
// can be made in) is refused before any table or entity is converted.
TEST_F(DwgImport, OutputThatCannotBeSavedIsRefusedBeforeTheConversion) {
    std::error_code ec;
    ASSERT_TRUE(fs::is_directory("/proc", ec));
    EXPECT_EQ(Run((dir / "Site.dxf").string(), "/proc/Site.dov"), kDxfInFileError);
    EXPECT_EQ(std::find(gate.DwgCalls.begin(), gate.DwgCalls.end(), "linetypes"), gate.DwgCalls.end());
    EXPECT_EQ(std::find(gate.DwgCalls.begin(), gate.DwgCalls.end(), "entities"), gate.DwgCalls.end());
    EXPECT_TRUE(gate.Destroyed);
    const auto t = Texts();
    EXPECT_EQ(std::find(t.begin(), t.end(), "図形読み込み中..."), t.end());
    EXPECT_TRUE(std::any_of(prog.EndLog.begin(), prog.EndLog.end(), [](const std::string& l) {
        return l.find("/proc/Site.dov") != std::string::npos;
    }));
    EXPECT_FALSE(fs::exists("/proc/Site.dov", ec));
}

TEST_F(DwgImport, RaisedFailuresGiveMinusOne) {
    for (const char* at : {"open", "audit", "explode", "linetypes", "entities"}) {
        SCOPED_TRACE(at);
        prog.Reset();
        gate.RaiseAt = at;
        EXPECT_EQ(Run((dir / "Site.dxf").string()), kDxfInOther);
        EXPECT_FALSE(fs::exists(dir / "Site.DOV"));
        // The known cause ends the conversion, not an unknown error.
        EXPECT_EQ(prog.EndText, std::string("ERROR:scripted failure at ") + at);
        EXPECT_TRUE(std::any_of(prog.EndLog.begin(), prog.EndLog.end(), [&](const std::string& l) {
            return l.find(std::string("scripted failure at ") + at) != std::string::npos;
        }));
    }
}

TEST_F(DwgImport, NamesAndTheirCodes) {
    TKelDwgIn d(gate);
    d.SetDwgFile("/c/d/a.dwg");
    EXPECT_EQ(d.DovFile(), "/c/d/a.DOV"); // letter case kept
    const std::pair<int, int> div[] = {{4, 20}, {5, 5}, {20, 20}, {21, 20}, {12, 12}};
    for (auto [in, stored] : div) {
        d.SetSPDivCount(in);
        EXPECT_EQ(d.SPDivCount(), stored);
    }
    std::ofstream(dir / "a.txt") << "x";
    struct TCase {
        std::string In, Out;
        int32_t Code;
    };
    const TCase cases[] = {
        {(dir / "a.txt").string(), "", kDxfInBadInput},
        {(dir / "none.dxf").string(), "", kDxfInBadInput},
        {(dir / "Site.dxf").string(), (dir / "x.txt").string(), kDxfInBadOutput},
        {(dir / "Site.dxf").string(), (dir / "no" / "x.dov").string(), kDxfInBadOutput},
    };
    for (const TCase& c : cases) {
        prog.Reset();
        EXPECT_EQ(Run(c.In, c.Out), c.Code) << c.In << " " << c.Out;
        EXPECT_TRUE(prog.Calls.empty()); // no window
    }
    // brelDwgIn sets the output afterwards: an empty one is unusable.
    EXPECT_EQ(brelDwgIn(Utf8ToUtf16((dir / "Site.dxf").string()).c_str(), u"", 0, 20, nullptr, 0.01),
              kDxfInBadOutput);
}

TEST_F(DwgImport, DwgWithoutADecoderIsAnUnusableInput) {
    gate.Decoder = false;
    ClearImportDebugLines();
    EXPECT_EQ(Run((dir / "Site.dwg").string()), kDxfInBadInput);
    EXPECT_TRUE(gate.DwgCalls.empty());
    EXPECT_TRUE(prog.Calls.empty());
    const auto lines = ImportDebugLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("AC1010"), std::string::npos);
    // The system's backend through the export.
    const std::u16string in = Utf8ToUtf16((dir / "Site.dwg").string());
    const std::u16string out = Utf8ToUtf16((dir / "Site.dov").string());
    EXPECT_EQ(brelDwgIn(in.c_str(), out.c_str(), 0, 20, nullptr, 0.01), kDxfInBadInput);
    EXPECT_FALSE(fs::exists(dir / "Site.dov"));
}

} // namespace
} // namespace kel

namespace kel {
namespace {

using TLoadedDwg = dxftest::TLoaded;

TEST_F(DwgImport, LinesArcsAndCirclesWithTheirLayers) {
    gate.Layers = {{u"Road", u"Continuous", 0, 3, -1}, {u"LU_TIN", u"Continuous", 0, 4, -1}};
    gate.EntityNames = {u"LINE", u"ARC", u"CIRCLE", u"LINE", u"LINE", u"CIRCLE"};
    using TEnt = TFakeDwgate::TEnt;
    gate.Ents = {
        TEnt{u"Road", 5, {1000, 2000, 0}, {3000, 4000, 0}},
        TEnt{u"Road", 1, {0, 0, 0}, {}, 2000, 0, 3.14159265358979323846 / 2},
        TEnt{u"lu_tin", 2, {100, 200, 0}, {}, 500},
        TEnt{u"Ghost", 6, {0, 0, 0}, {1000, 0, 0}},
        TEnt{u"road", 5, {0, 0, 0}, {0, 1000, 0}},
        TEnt{u"Road", 2, {2e15, 0, 0}, {}, 1},
    };
    TKelDwgIn d(gate);
    d.FIProgress = &prog;
    d.SetDwgFile((dir / "Site.dxf").string());
    d.FUnitFlg = 1; // millimetres into metres
    ASSERT_EQ(d.Execute(), kDxfInOk);
    TLoadedDwg l;
    ASSERT_TRUE(LoadDrawingFileChecked((dir / "Site.DOV").string(), l.Plot, nullptr, TBrelReadSkipRec()));
    const auto lines = l.Of(BREL_LINE);
    ASSERT_EQ(lines.size(), 3u);
    const TLine& a = *static_cast<TLine*>(lines[0]->lpData);
    EXPECT_NEAR(a.dX1, 2, 1e-12);
    EXPECT_NEAR(a.dY1, 1, 1e-12);
    EXPECT_NEAR(a.dX2, 4, 1e-12);
    EXPECT_NEAR(a.dY2, 3, 1e-12);
    EXPECT_EQ(int32_t(lines[0]->nLayer), 10); // the first layer used, from 10 up
    EXPECT_EQ(int32_t(lines[0]->nColor), 5);
    EXPECT_EQ(int32_t(lines[1]->nLayer), 0);  // an undefined layer
    EXPECT_EQ(int32_t(lines[2]->nLayer), 10); // layer names ignore letter case
    const auto circles = l.Of(BREL_CIRCLE);
    ASSERT_EQ(circles.size(), 2u); // the 2e15 centre is dropped
    // The arc from 0 to 90 degrees of the DWG: π/2 - 90° to π/2 - 0, radius 2 m.
    const TCircle& arc = *static_cast<TCircle*>(circles[0]->lpData);
    EXPECT_NEAR(arc.dS1, 0, 1e-12);
    EXPECT_NEAR(arc.dS2, 3.14159265358979323846 / 2, 1e-12);
    EXPECT_NEAR(arc.dR, 2, 1e-12);
    const TCircle& circle = *static_cast<TCircle*>(circles[1]->lpData);
    EXPECT_NEAR(circle.dX, 0.2, 1e-12); // (100, 200) mm: north 0.2 m, east 0.1 m
    EXPECT_NEAR(circle.dY, 0.1, 1e-12);
    EXPECT_NEAR(circle.dR, 0.5, 1e-12);
    const bool onTin = int32_t(circles[1]->nLayer) == LU_TIN;
    EXPECT_TRUE(onTin); // "lu_tin" is the system layer 4093
    const auto& log = d.Messages().Lines();
    auto has = [&](const std::string& t) {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& s) { return s.find(t) != std::string::npos; });
    };
    EXPECT_TRUE(has("未定義の画層Ghostを使用しています - SYSLAYERとして扱います"));
    EXPECT_TRUE(has("座標が異常値の図形を削除しました"));
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// brelDwgIn on a DXF file runs the DWG path through the DXF backend; its
// lines, arcs and circles agree with the DXF import's.
// The UTF-16 entry keeps the names whole: "café" (no character of code page
// 932) and "道路 案1" are read and written under their own names.
TEST_F(DwgImport, UnicodeNamesAreKept) {
    dxftest::TDrawing d;
    d.Entities = {{0, "LINE"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {11, "3"}, {21, "4"}, {31, "0"}};
    for (const std::string stem : {"café", "道路 案1"}) {
        SCOPED_TRACE(stem);
        const fs::path in = dir / (stem + ".dxf"), out = dir / (stem + ".dov");
        std::ofstream(in, std::ios::binary) << dxftest::Ascii(d.Tags());
        EXPECT_EQ(brelDwgIn(Utf8ToUtf16(in.string()).c_str(), Utf8ToUtf16(out.string()).c_str(), 0, 20, &prog,
                            0.01),
                  kDxfInOk);
        TLoadedDwg a;
        ASSERT_TRUE(LoadDrawingFileChecked(out.string(), a.Plot, nullptr, TBrelReadSkipRec()));
        EXPECT_EQ(a.Of(BREL_LINE).size(), 1u);
    }
    EXPECT_FALSE(fs::exists(dir / "caf?.dov"));
}

TEST_F(DwgImport, DxfThroughTheDwgPathAgreesWithTheDxfImport) {
    // Drawings of the first version merge loose points into point clouds on
    // loading; pin it, since other tests switch the process to version 2.
    struct TVersionScope {
        int32_t Old = brelGetDOVFileVer();
        TVersionScope() { brelSetDOVFileVer(0); }
        ~TVersionScope() { brelSetDOVFileVer(Old); }
    } version;
    dxftest::TDrawing d;
    d.Tables = {{0, "TABLE"},      {2, "LAYER"}, {0, "LAYER"}, {2, "Road"},
                {6, "CONTINUOUS"}, {62, "3"},    {70, "0"},    {0, "ENDTAB"}};
    d.Entities = {{0, "LINE"},  {8, "Road"}, {10, "1000"}, {20, "2000"}, {30, "0"},   {11, "3000"},
                  {21, "4000"}, {31, "0"},   {0, "ARC"},   {8, "Road"},  {62, "1"},   {10, "10"},
                  {20, "20"},   {30, "0"},   {40, "5"},    {50, "30"},   {51, "120"}, {0, "CIRCLE"},
                  {8, "0"},     {10, "7"},   {20, "8"},    {30, "0"},    {40, "2"},   {0, "POINT"},
                  {8, "0"},     {10, "1"},   {20, "1"},    {30, "0"}};
    const std::string in = (dir / "Twin.dxf").string();
    std::ofstream(in, std::ios::binary) << dxftest::Ascii(d.Tags());
    const std::string viaDwg = (dir / "ViaDwg.dov").string(), viaDxf = (dir / "ViaDxf.dov").string();
    ASSERT_EQ(brelDwgIn(Utf8ToUtf16(in).c_str(), Utf8ToUtf16(viaDwg).c_str(), 0, 20, &prog, 0.01), kDxfInOk);
    TDxfInParams p;
    p.DxfFile = in;
    p.DovFile = viaDxf;
    ASSERT_EQ(DxfImport(p), kDxfInOk);
    TLoadedDwg a, b;
    ASSERT_TRUE(LoadDrawingFileChecked(viaDwg, a.Plot, nullptr, TBrelReadSkipRec()));
    ASSERT_TRUE(LoadDrawingFileChecked(viaDxf, b.Plot, nullptr, TBrelReadSkipRec()));
    const auto la = a.Of(BREL_LINE), lb = b.Of(BREL_LINE);
    ASSERT_EQ(la.size(), 1u);
    ASSERT_EQ(lb.size(), 1u);
    const TLine& x = *static_cast<TLine*>(la[0]->lpData);
    const TLine& y = *static_cast<TLine*>(lb[0]->lpData);
    EXPECT_DOUBLE_EQ(x.dX1, y.dX1);
    EXPECT_DOUBLE_EQ(x.dY1, y.dY1);
    EXPECT_DOUBLE_EQ(x.dX2, y.dX2);
    EXPECT_DOUBLE_EQ(x.dY2, y.dY2);
    EXPECT_DOUBLE_EQ(x.dX1, 2000); // axes exchanged
    const auto ca = a.Of(BREL_CIRCLE), cb = b.Of(BREL_CIRCLE);
    ASSERT_EQ(ca.size(), 2u);
    ASSERT_EQ(cb.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const TCircle& u = *static_cast<TCircle*>(ca[i]->lpData);
        const TCircle& v = *static_cast<TCircle*>(cb[i]->lpData);
        EXPECT_NEAR(u.dX, v.dX, 1e-12);
        EXPECT_NEAR(u.dY, v.dY, 1e-12);
        EXPECT_NEAR(u.dR, v.dR, 1e-12);
        EXPECT_NEAR(u.dS1, v.dS1, 1e-12);
        EXPECT_NEAR(u.dS2, v.dS2, 1e-12);
    }
    EXPECT_EQ(prog.EndText, "正常に読み込まれました");
    // The point: one point-cloud figure on both paths.
    EXPECT_EQ(a.Of(BREL_POINTCLOUD).size(), 1u);
    EXPECT_EQ(b.Of(BREL_POINTCLOUD).size(), 1u);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// Every prefix of a small drawing through the DXF backend: a result code,
// no drawing left after a failure.
TEST_F(DwgImport, TruncatedDxfThroughTheDwgPath) {
    dxftest::TDrawing d;
    d.Tables = {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "A"}, {62, "-2"}, {0, "ENDTAB"}};
    d.Entities = {{0, "LINE"}, {8, "A"},  {10, "1"}, {20, "2"}, {11, "3"},  {21, "4"}, {0, "ARC"},
                  {8, "A"},    {10, "0"}, {20, "0"}, {40, "1"}, {50, "10"}, {51, "20"}};
    const std::string whole = dxftest::Ascii(d.Tags());
    const std::string in = (dir / "cut.dxf").string(), out = (dir / "cut.dov").string();
    for (size_t n = 0; n <= whole.size(); n += 3) {
        std::ofstream(in, std::ios::binary) << whole.substr(0, n);
        auto gate = NewDxfDwgate();
        TKelDwgIn dwg(*gate);
        dwg.SetDwgFile(in);
        dwg.SetDovFile(out);
        const int32_t code = dwg.Execute();
        EXPECT_TRUE(code == kDxfInOk || code == kDxfInOther || code == kDxfInStopped) << n << " " << code;
        EXPECT_EQ(fs::exists(out), code == kDxfInOk) << n;
        std::error_code ec;
        fs::remove(out, ec);
    }
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// Points gather per layer and are written as one point-cloud figure each,
// after the entities; the lists grow with their points.
// Texts of an SHX style and of a TrueType style in turn: each keeps its own
// style's kind, a TrueType text of width 1 a text, an SHX one an SXF text
// with its width.
TEST_F(DwgImport, TextsOfTwoStylesInTurnKeepEachItsStylesKind) {
    brelUseSXF();
    gate.Styles = {{u"Plain", u"txt.shx", true}, {u"Gothic", u"msgothic.ttc", false}};
    using TEnt = TFakeDwgate::TEnt;
    const std::u16string order[] = {u"Gothic", u"Plain", u"Gothic", u"Plain", u"Plain"};
    for (const std::u16string& style : order) {
        gate.EntityNames.push_back(u"TEXT");
        TEnt t;
        t.Style = style;
        t.Text.Pos = {10, 20, 0};
        t.Text.Pos2 = {30, 20, 0};
        t.Text.Height = 2.5;
        t.Text.VAlign = 3;
        t.Text.Text = u"測点";
        gate.Ents.push_back(t);
    }
    ASSERT_EQ(Run((dir / "Site.dxf").string()), kDxfInOk);
    TLoadedDwg l;
    ASSERT_TRUE(LoadDrawingFileChecked((dir / "Site.DOV").string(), l.Plot, nullptr, TBrelReadSkipRec()));
    std::vector<uint32_t> kinds;
    for (TBlock* b = l.Plot->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            if (h->nType == BREL_TEXT || h->nType == BREL_SXFTEXT)
                kinds.push_back(h->nType);
    EXPECT_EQ(kinds, (std::vector<uint32_t>{BREL_TEXT, BREL_SXFTEXT, BREL_TEXT, BREL_SXFTEXT, BREL_SXFTEXT}));
}

TEST_F(DwgImport, PointsByLayer) {
    gate.Layers = {{u"A", u"Continuous", 0, 3, -1}, {u"B", u"Continuous", 0, 4, -1}};
    gate.EntityNames = {u"POINT", u"POINT", u"POINT", u"LINE"};
    using TEnt = TFakeDwgate::TEnt;
    gate.Ents = {TEnt{u"A", 1, {1, 2, 3}}, TEnt{u"B", 2, {4, 5, 6}}, TEnt{u"A", 3, {7, 8, 9}},
                 TEnt{u"A", 1, {0, 0, 0}, {1, 1, 0}}};
    ASSERT_EQ(Run((dir / "Site.dxf").string()), kDxfInOk);
    TLoadedDwg l;
    ASSERT_TRUE(LoadDrawingFileChecked((dir / "Site.DOV").string(), l.Plot, nullptr, TBrelReadSkipRec()));
    const auto clouds = l.Of(BREL_POINTCLOUD);
    ASSERT_EQ(clouds.size(), 2u);
    EXPECT_EQ(int32_t(clouds[0]->nLayer), 10); // A, which got the first point
    EXPECT_EQ(int32_t(clouds[1]->nLayer), 11);
    EXPECT_TRUE(l.Of(BREL_LINE).size() == 1u);
}

} // namespace
} // namespace kel
