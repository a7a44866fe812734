/*
 * Builds small drawings as group code and value pairs, writes them as ASCII or binary DXF into a
 * temporary folder, runs the importer on them and checks the result code, the log, the progress
 * calls and the drawing file. The fixture's Import also loads the result into a plot, whose
 * figures Of and Figures copy into flat records for the checks. Importer switches and the figure
 * limit are set through free functions and outlast a test, so the fixture puts them back before
 * and after each one. Later tests damage, cut or cancel an import and require that a run that
 * fails leaves no output behind.
 */
#include "engine/dxfimport/DxfImport.h"

#include "DxfTestWriter.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/dxfimport/DxfImportInternal.h"
#include "engine/render/PlotSwitches.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace kel {
namespace {

namespace fs = std::filesystem;
using dxftest::TDrawing;
using dxftest::TTags;
constexpr double kPi = std::numbers::pi;

// Records every call in order; ProgressTerminated answers from a countdown.
class TRecProgress final : public IBrelProgress {
public:
    std::vector<std::string> Calls;
    std::vector<std::string> EndLog;
    std::string EndText;
    // LastPos starts at -1 so that a first position of 0 passes the check in SetProgressPos.
    int64_t Max = 0, LastPos = -1, PosCalls = 0;
    int StopAfter = -1; // ProgressTerminated answers true after this many polls
    // Run does not reset this count or StopAfter. A test that wants a fresh countdown assigns a
    // new TRecProgress.
    int Polls = 0;
    void ProgressStart(const std::string& c) override { Calls.push_back("Start:" + c); }
    void ProgressEnd(const std::string& m, const std::vector<std::string>* log) override {
        Calls.push_back("End");
        EndText = m;
        // The log pointer may be null; the lines of an earlier call then stay in EndLog.
        if (log)
            EndLog = *log;
    }
    void SetReadSection(const std::string& t) override { Calls.push_back("Section:" + t); }
    void SetProgressMax(int64_t n) override {
        Max = n;
        Calls.push_back("Max");
    }
    void SetProgressPos(int64_t n) override {
        // Positions may repeat but not go back within one import. Run sets LastPos back to -1,
        // because the next file starts counting again from its beginning.
        EXPECT_GE(n, LastPos);
        LastPos = n;
        ++PosCalls;
    }
    // With StopAfter at 3 the first three polls answer false, the fourth (4 > 3) and those after
    // it true. A negative StopAfter ends the test before the increment, so Polls then stays
    // unchanged.
    bool ProgressTerminated() override { return StopAfter >= 0 && ++Polls > StopAfter; }
    void ErrorEnd(const std::string& m, std::vector<std::string>* log) override {
        Calls.push_back("ErrorEnd");
        EndText = m;
        if (log)
            EndLog = *log;
    }
    void Show() override { Calls.push_back("Show"); }
    void Hide() override { Calls.push_back("Hide"); }
    bool GetModal() override { return true; }
    void SetModal(bool) override {}
    bool GetCancelMode() override { return true; }
    void SetCancel(bool) override {}
    IBrelProgressItem* AddProgress() override { return nullptr; }
    void RemoveProgreass(IBrelProgressItem*) override {}
    IBrelProgressItem* GetProgress(int32_t) override { return nullptr; }
    void EnabledCloseButton(bool) override {}
    bool Has(const std::string& c) const { return std::find(Calls.begin(), Calls.end(), c) != Calls.end(); }
};

// Flat copy of a figure's header fields, so that tests can index and compare figures without
// walking the lists. Data still points into the plot it came from and is dead once that plot is
// deleted, which the next successful Import does.
struct TFig {
    uint32_t Type;
    int32_t Layer, Color, Attr;
    uint16_t AllowZ;
    void* Data;
};

// Gives each test its own folder, log and progress recorder. Tests that inspect figures go through
// Import; tests about result codes, names or the binary form call Run directly and choose the
// paths themselves.
class DxfImportTest : public ::testing::Test {
protected:
    fs::path Dir;
    // Owned by the fixture. It stays null until a drawing is loaded, and Figures and Of
    // dereference it without a check, so assert that Import returned 0 before calling them.
    TPlotCtl* Plot = nullptr;
    std::vector<std::string> Log;
    TRecProgress Prog;

    void SetUp() override {
        // mkdtemp creates just the last folder of the path, so the parent has to exist first.
        fs::create_directories(KEL_TEST_OUTPUT_DIR);
        std::string tmpl = std::string(KEL_TEST_OUTPUT_DIR) + "/dxfin-XXXXXX";
        // mkdtemp overwrites the six X characters in place, which is why it gets the string's own
        // writable buffer; the finished name is then read back from tmpl.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Dir = tmpl;
        SetDxfIn3DSwitch(false);
        // HugeArrayCountsDoNotOverflow expects this number in its log message, so change both
        // together.
        SetDxfInFigureLimit(50'000'000);
        SetAdjustFontSize(false);
    }
    void TearDown() override {
        if (Plot)
            DeletePlotCtl(Plot);
        // Restored here as well as in SetUp, since tests of other fixtures in the same program do
        // not run this SetUp.
        SetDxfIn3DSwitch(false);
        SetDxfInFigureLimit(50'000'000);
        SetAdjustFontSize(false);
        // The error_code form keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }
    // Binary mode keeps CR LF pairs and zero bytes as given, which the binary DXF form and the
    // truncation offsets depend on. The unnamed stream closes at the end of its statement, so the
    // bytes are on disk before the path is returned. A folder inside the name must already exist.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string p = (Dir / name).string();
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static std::string ReadBytes(const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // Runs the importer without loading its output. The recorded calls of an earlier run stay in
    // Prog, so a test with several runs clears them itself if it looks at them. With progress
    // false the importer gets a null progress pointer.
    int32_t Run(const std::string& dxf, const std::string& dov, int32_t unit = 0, bool progress = true) {
        TDxfInParams p;
        p.DxfFile = dxf;
        p.DovFile = dov;
        p.UnitFlg = unit;
        p.IProgress = progress ? &Prog : nullptr;
        Prog.LastPos = -1;
        return DxfImport(p, &Log);
    }
    // Imports the ASCII text of the drawing and loads the result.
    int32_t Import(const TTags& tags, int32_t unit = 0) {
        const std::string dxf = Write("in.dxf", dxftest::Ascii(tags));
        const std::string dov = (Dir / "out.dov").string();
        const int32_t code = Run(dxf, dov, unit);
        // After a failed import the plot of the previous successful one stays in place, so the
        // return code has to be checked before the figures are.
        if (code == 0) {
            if (Plot)
                DeletePlotCtl(Plot);
            Plot = NewPlotCtl();
            // An EXPECT and not an ASSERT, because the fatal form returns without a value and does
            // not compile in a function that returns int32_t.
            EXPECT_TRUE(brelFileToMem_NoUpdate(ToAnsi(dov).c_str(), Plot));
        }
        return code;
    }
    // Walks the plot's blocks and the figures in each, in list order. Tests that use lines[0] and
    // lines[1] rely on this being the order in which the entities were written to the DXF file.
    std::vector<TFig> Figures() const {
        std::vector<TFig> r;
        for (TBlock* b = Plot->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                r.push_back({h->nType, h->nLayer, h->nColor, h->nAttr, h->nAllowZ, h->lpData});
        return r;
    }
    // Collects afresh on each call, so results taken before another Import must be fetched again
    // before their Data is used.
    std::vector<TFig> Of(uint32_t type) const {
        std::vector<TFig> r;
        for (const TFig& f : Figures())
            if (f.Type == type)
                r.push_back(f);
        return r;
    }
    // Matches part of a log line, so a test can name the message without the text around it.
    bool Logged(const std::string& text) const {
        for (const std::string& l : Log)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
};

// Seventeen significant digits bring a double back unchanged from its text: 0.1 is written as
// 0.10000000000000001 and reads as the same value. Fewer digits could break the 1e-9 and 1e-12
// tolerances for large coordinates.
TTags Line(double x1, double y1, double z1, double x2, double y2, double z2, const char* layer = "0") {
    auto s = [](double v) {
        std::ostringstream o;
        o.precision(17);
        o << v;
        return o.str();
    };
    return {{0, "LINE"}, {8, layer},  {10, s(x1)}, {20, s(y1)},
            {30, s(z1)}, {11, s(x2)}, {21, s(y2)}, {31, s(z2)}};
}

// Joins tag lists in order. A part need not start with a group 0 tag: a bare {{62, "4"}} after a
// Line becomes one more group of that line, and several tests add colours and line types this way.
TTags Cat(std::initializer_list<TTags> parts) {
    TTags r;
    for (const TTags& p : parts)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

void ExpectPoint(double x, double y, double z, double ex, double ey, double ez) {
    EXPECT_NEAR(x, ex, 1e-9);
    EXPECT_NEAR(y, ey, 1e-9);
    EXPECT_NEAR(z, ez, 1e-9);
}

// Names are checked before any work starts. An absent input or one without the DXF extension is a
// bad input; an absent folder, a wrong extension or no name at all is a bad output. Upper-case
// extensions are accepted on both sides, and the importer does not create the output folder.
TEST_F(DxfImportTest, ResultCodesOfNamesAndFolders) {
    const TDrawing d;
    const std::string text = dxftest::Ascii(d.Tags());
    const std::string good = Write("a.dxf", text), upper = Write("B.DXF", text), other = Write("c.txt", text);
    struct Case {
        std::string in, out;
        int32_t code;
    } cases[] = {
        {(Dir / "missing.dxf").string(), (Dir / "o1.dov").string(), kDxfInBadInput},
        {other, (Dir / "o2.dov").string(), kDxfInBadInput},
        {good, (Dir / "nofolder" / "o3.dov").string(), kDxfInBadOutput},
        {good, (Dir / "o4.txt").string(), kDxfInBadOutput},
        {good, "", kDxfInBadOutput},
        {upper, (Dir / "O5.DOV").string(), kDxfInOk},
        {good, (Dir / "o6.dov").string(), kDxfInOk},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the empty list expected of a refused name is not filled
        // by the case before.
        Prog.Calls.clear();
        EXPECT_EQ(Run(c.in, c.out), c.code) << c.in << " -> " << c.out;
        if (c.code == kDxfInOk) {
            EXPECT_TRUE(fs::exists(c.out));
            EXPECT_TRUE(Prog.Has("End"));
            EXPECT_EQ(Prog.Calls.back(), "Hide");
        } else {
            EXPECT_TRUE(Prog.Calls.empty()) << "no progress call before the checks pass";
            if (!c.out.empty())
                EXPECT_FALSE(fs::exists(c.out));
        }
    }
}

// Output names go to the drawing file as given, also where the system code
// page cannot spell them ("é"); the code-page entry refuses what its bytes
// cannot spell with a message and writes nothing.
TEST_F(DxfImportTest, OutputNamesKeepEveryCharacter) {
    TDrawing d;
    d.Entities = Line(1, 2, 0, 3, 4, 0);
    const std::string text = dxftest::Ascii(d.Tags());
    for (const std::string stem : {"café", "道路 案1"}) {
        SCOPED_TRACE(stem);
        const std::string dxf = Write(stem + ".dxf", text);
        const fs::path dov = Dir / (stem + ".dov");
        ASSERT_EQ(Run(dxf, dov.string()), kDxfInOk);
        ASSERT_TRUE(fs::is_regular_file(dov));
        TPlotCtl* p = NewPlotCtl();
        // Loaded by its UTF-8 name, since the fixture's Import goes through the code page, where
        // "é" has no spelling.
        EXPECT_TRUE(LoadDrawingFromFile(dov.string(), p));
        int lines = 0;
        for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                lines += h->nType == BREL_LINE;
        EXPECT_EQ(lines, 1);
        DeletePlotCtl(p);
    }
    // This is the name a lossy conversion with a replacement character would have produced.
    EXPECT_FALSE(fs::exists(Dir / "caf?.dov"));

    // The code-page entry with the name of a host on code page 932.
    const std::string ansiIn = ToAnsi((Dir / "道路 案1.dxf").string()).bytes();
    const std::string ansiOut = ToAnsi((Dir / "道路 案1 c.dov").string()).bytes();
    EXPECT_EQ(brelDxfIn2(ansiIn.c_str(), ansiOut.c_str(), 0, 20, nullptr, 0.01), kDxfInOk);
    EXPECT_TRUE(fs::is_regular_file(Dir / "道路 案1 c.dov"));

    // "é" as a host on another code page writes it (0xE9) is no character
    // of code page 932: refused with a message, nothing written.
    const size_t before = std::distance(fs::directory_iterator(Dir), fs::directory_iterator());
    // The blank after \xE9 matters: a hex escape takes in all hex digits that follow, and the "c"
    // of the next word is one.
    const std::string latin = (Dir / "caf\xE9 c.dov").string();
    EXPECT_NE(brelDxfIn2(ansiIn.c_str(), latin.c_str(), 0, 20, nullptr, 0.01), kDxfInOk);
    EXPECT_NE(LastErrorMessage().find("環境依存文字"), std::string::npos) << LastErrorMessage();
    // Comparing the number of folder entries also catches a file written under some altered name,
    // which a check for one given path would miss.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), std::ptrdiff_t(before));
}

TEST_F(DxfImportTest, ProgressCallsInOrder) {
    TDrawing d;
    d.Entities = Line(0, 0, 0, 1, 1, 0);
    const std::string dxf = Write("p.dxf", dxftest::Ascii(d.Tags()));
    ASSERT_EQ(Run(dxf, (Dir / "p.dov").string()), 0);
    // Fatal, because the next lines index the first three calls.
    ASSERT_GE(Prog.Calls.size(), 4u);
    EXPECT_EQ(Prog.Calls[0], "Start:進行状況 - " + dxf);
    EXPECT_EQ(Prog.Calls[1], "Show");
    EXPECT_EQ(Prog.Calls[2], "Max");
    // Progress is measured in bytes of the input: the maximum is the file size and the last
    // reported position has to reach it.
    EXPECT_EQ(Prog.Max, static_cast<int64_t>(fs::file_size(dxf)));
    EXPECT_EQ(Prog.LastPos, Prog.Max);
    EXPECT_TRUE(Prog.Has("Section:HEADER SECTION 読み込み中..."));
    EXPECT_TRUE(Prog.Has("Section:ENTITIES SECTION 読み込み中..."));
    EXPECT_TRUE(Prog.Has("Section:変換終了"));
    EXPECT_EQ(Prog.EndText, "正常に読み込まれました");
    EXPECT_EQ(Prog.Calls.back(), "Hide");
}

// The closing EOF record is what tells a finished file from a cut one, so a file whose sections
// are all complete but which lacks it still counts as stopped.
TEST_F(DxfImportTest, FileWithoutEofStopsAndLeavesNoOutput) {
    TDrawing d;
    d.Entities = Line(0, 0, 0, 1, 1, 0);
    TTags t = d.Tags();
    t.pop_back(); // no EOF record
    const std::string dov = (Dir / "o.dov").string();
    EXPECT_EQ(Run(Write("t.dxf", dxftest::Ascii(t)), dov), kDxfInStopped);
    EXPECT_FALSE(fs::exists(dov));
    EXPECT_TRUE(Prog.Has("ErrorEnd"));
    EXPECT_EQ(Prog.EndText, "ERROR:原因不明のエラー");
    EXPECT_EQ(Prog.Calls.back(), "Hide");
    // Looks at everything left in the folder and not just at the output name, so a temporary or
    // partly written file under another name fails too.
    for (const auto& e : fs::directory_iterator(Dir))
        EXPECT_EQ(e.path().extension(), ".dxf") << e.path();
}

TEST_F(DxfImportTest, CancelStopsWithoutOutput) {
    TDrawing d;
    d.Entities = Line(0, 0, 0, 1, 1, 0);
    // Three polls pass and the fourth asks for the stop, so the cancel comes after work has begun.
    // CancelAtAnyRecordStopsQuietly covers the other moments.
    Prog.StopAfter = 3;
    const std::string dov = (Dir / "c.dov").string();
    EXPECT_EQ(Run(Write("c.dxf", dxftest::Ascii(d.Tags())), dov), kDxfInStopped);
    EXPECT_FALSE(fs::exists(dov));
    EXPECT_EQ(Prog.Calls.back(), "Hide");
}

TEST_F(DxfImportTest, GroupCodeThatIsNoNumberIsAnOtherError) {
    const std::string dov = (Dir / "g.dov").string();
    // The first pair, 0 and SECTION, is valid; the second has "xx" where a group code must stand.
    // This gives kDxfInOther, in contrast to the kDxfInStopped of a file that ends too early.
    EXPECT_EQ(Run(Write("g.dxf", "0\r\nSECTION\r\nxx\r\nHEADER\r\n"), dov), kDxfInOther);
    EXPECT_FALSE(fs::exists(dov));
    EXPECT_TRUE(Prog.Has("ErrorEnd"));
}

// The engine holds DXF y in dX and DXF x in dY, with z unchanged, so DXF (1, 2, 3) becomes (2, 1,
// 3). The expected coordinates in the other tests follow the same swap.
TEST_F(DxfImportTest, LineAxesSwapped) {
    TDrawing d;
    d.Entities = Line(1, 2, 3, 4, 5, 6);
    ASSERT_EQ(Import(d.Tags()), 0);
    const auto lines = Of(BREL_LINE);
    ASSERT_EQ(lines.size(), 1u);
    const TLine& l = *static_cast<TLine*>(lines[0].Data);
    ExpectPoint(l.dX1, l.dY1, l.dZ1, 2, 1, 3);
    ExpectPoint(l.dX2, l.dY2, l.dZ2, 5, 4, 6);
    // The nine system layers are there.
    for (int n = LU_HATA; n <= LU_YOUCHI; ++n)
        EXPECT_TRUE(IsTableRecord(Plot->lpLayer[n])) << n;
    EXPECT_STRCASEEQ(Plot->lpLayer[LU_TIN_OUTER]->szName, "Lu_TIN_OUTER");
    EXPECT_EQ(Plot->lpLayer[LU_TIN_TRANS]->nColor, 171);
}

// An engine angle is 90 degrees minus the DXF angle. Swapping the axes also reverses the sense of
// rotation, so start and end change places: the DXF arc 0 to 90 starts at 90 - 90 = 0 and ends at
// 90 - 0 = 90.
TEST_F(DxfImportTest, ArcAnglesBecomeEngineAngles) {
    TDrawing d;
    d.Entities = {{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1"}, {50, "0"}, {51, "90"}};
    ASSERT_EQ(Import(d.Tags()), 0);
    const auto arcs = Of(BREL_CIRCLE);
    ASSERT_EQ(arcs.size(), 1u);
    const TCircle& c = *static_cast<TCircle*>(arcs[0].Data);
    EXPECT_NEAR(c.dS1, 0, 1e-12);
    EXPECT_NEAR(c.dS2, kPi / 2, 1e-12);
    EXPECT_NEAR(c.dR, 1, 1e-12);
}

// A TEXT of a binary file whose value holds line breaks (a text file's line
// cannot) is one line without them, as its writer writes it again.
TEST_F(DxfImportTest, LineBreaksInABinaryTextAreLeftOut) {
    TDrawing d;
    d.Entities = {{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2"}, {1, "a\rb\nc\r\nd"}};
    const std::string dov = (Dir / "b.dov").string();
    // Import writes the ASCII form, so this test runs the importer on the binary form and loads
    // the plot itself.
    ASSERT_EQ(Run(Write("b.dxf", dxftest::Binary(d.Tags())), dov), 0);
    if (Plot)
        DeletePlotCtl(Plot);
    Plot = NewPlotCtl();
    ASSERT_TRUE(brelFileToMem_NoUpdate(ToAnsi(dov).c_str(), Plot));
    const auto texts = Of(BREL_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_STREQ(static_cast<TText*>(texts[0].Data)->lpStr, "abcd");
}

// A whole ELLIPSE (parameters 0 .. 2pi) about (10, 20): of ratio 1 it is a
// full circle of the main axis' length, of ratio 0.5 a closed polygon,
// whichever way its main axis points.
TEST_F(DxfImportTest, FullEllipsesStayClosed) {
    // The axes point along x, along y and into different quadrants, since the start angle comes
    // from the axis direction. The length to expect is that of the vector: 5 for (3, 4) and for
    // (-3, -4).
    const char* axes[][2] = {{"5", "0"}, {"0", "5"}, {"3", "4"}, {"-5", "0"}, {"-3", "-4"}, {"4.2", "-2.7"}};
    for (const auto& ax : axes)
        for (const char* ratio : {"1", "0.5"}) {
            SCOPED_TRACE(testing::Message() << "axis " << ax[0] << "," << ax[1] << " ratio " << ratio);
            TDrawing d;
            d.Entities = {{0, "ELLIPSE"}, {8, "0"},    {10, "10"},  {20, "20"}, {30, "0"},
                          {11, ax[0]},    {21, ax[1]}, {40, ratio}, {41, "0"},  {42, "6.283185307179586"}};
            ASSERT_EQ(Import(d.Tags()), 0);
            if (std::string(ratio) == "1") {
                const auto arcs = Of(BREL_CIRCLE);
                ASSERT_EQ(arcs.size(), 1u);
                const TCircle& c = *static_cast<TCircle*>(arcs[0].Data);
                EXPECT_NEAR(c.dX, 20, 1e-12);
                EXPECT_NEAR(c.dY, 10, 1e-12);
                EXPECT_NEAR(c.dR, std::hypot(std::stod(ax[0]), std::stod(ax[1])), 1e-12);
                // The difference is checked and not the two angles, because the start depends on
                // the axis direction. If both ends were reduced to one turn separately they would
                // coincide and the circle would shrink to nothing.
                EXPECT_NEAR(c.dS2 - c.dS1, 2 * kPi, 1e-9);
            } else {
                EXPECT_EQ(Of(BREL_POLYLINE).size(), 0u);
                ASSERT_EQ(Of(BREL_POLYGON).size(), 1u);
                // More than eight points shows that the curve was divided and not reduced to a few
                // corners.
                EXPECT_GT(static_cast<TPolyLine*>(Of(BREL_POLYGON)[0].Data)->nN, 8);
            }
        }
}

// Group 70 of a 3DFACE holds one bit per hidden edge, 1 for the first and 2 for the second. The
// third and fourth corners coincide, so the face is a triangle and its edge of no length gives no
// line. With 0 hidden it stays one polygon; with 1 two edges remain as lines, with 3 (1 + 2) a
// single one.
TEST_F(DxfImportTest, FaceEdgeFlags) {
    struct Case {
        const char* flags;
        size_t polygons, lines;
    } cases[] = {{"0", 1, 0}, {"1", 0, 2}, {"3", 0, 1}};
    for (const Case& c : cases) {
        TDrawing d;
        d.Entities = {{0, "3DFACE"}, {8, "0"},  {10, "0"}, {20, "0"}, {30, "0"},
                      {11, "1"},     {21, "0"}, {31, "0"}, {12, "1"}, {22, "1"},
                      {32, "0"},     {13, "1"}, {23, "1"}, {33, "0"}, {70, c.flags}};
        ASSERT_EQ(Import(d.Tags()), 0);
        EXPECT_EQ(Of(BREL_POLYGON).size(), c.polygons) << c.flags;
        EXPECT_EQ(Of(BREL_LINE).size(), c.lines) << c.flags;
        if (c.polygons)
            EXPECT_EQ(static_cast<TPolyLine*>(Of(BREL_POLYGON)[0].Data)->nN, 3);
    }
}

TEST_F(DxfImportTest, BulgeGivesArcAndStraightRun) {
    TDrawing d;
    // A bulge is the tangent of a quarter of the arc's angle, so 1 means 4 x 45 = 180 degrees, a
    // half circle. It belongs to the segment that starts at its vertex, here (0,0) to (2,0); the
    // segment on to (2,3) has none and stays straight.
    d.Entities = {{0, "LWPOLYLINE"}, {8, "0"},  {90, "3"}, {70, "0"}, {10, "0"}, {20, "0"},
                  {42, "1"},         {10, "2"}, {20, "0"}, {10, "2"}, {20, "3"}};
    ASSERT_EQ(Import(d.Tags()), 0);
    const auto arcs = Of(BREL_CIRCLE);
    const auto polys = Of(BREL_POLYLINE);
    ASSERT_EQ(arcs.size(), 1u);
    ASSERT_EQ(polys.size(), 1u);
    const TCircle& c = *static_cast<TCircle*>(arcs[0].Data);
    // Half circle counter-clockwise from (0,0) to (2,0): centre (1,0),
    // radius 1, DXF angles pi..2pi, engine pi/2-2pi .. pi/2-pi.
    EXPECT_NEAR(c.dX, 0, 1e-12);
    EXPECT_NEAR(c.dY, 1, 1e-12);
    EXPECT_NEAR(c.dR, 1, 1e-12);
    // The angles in the comment above, -3pi/2 and -pi/2, are stored one full turn higher, as pi/2
    // and 3pi/2.
    EXPECT_NEAR(c.dS1, kPi / 2, 1e-9);
    EXPECT_NEAR(c.dS2, 3 * kPi / 2, 1e-9);
    const TPolyLine& pl = *static_cast<TPolyLine*>(polys[0].Data);
    ASSERT_EQ(pl.nN, 2);
    // The straight run starts where the arc ends: DXF (2,0) and (2,3) with the axes swapped.
    ExpectPoint(pl.lpPoint[0].dX, pl.lpPoint[0].dY, 0, 0, 2, 0);
    ExpectPoint(pl.lpPoint[1].dX, pl.lpPoint[1].dY, 0, 3, 2, 0);
    EXPECT_TRUE(Logged("折れ線と円弧を分割して扱います"));
}

// A polyline with a single vertex has no segment to draw, and a POLYLINE with 16 in group 70 is a
// mesh. Both are passed over without failing the import. The LINE behind them shows that reading
// goes on correctly after the mesh's own VERTEX and SEQEND records.
TEST_F(DxfImportTest, SingleVertexAndMeshWriteNothing) {
    TDrawing d;
    d.Entities = Cat({{{0, "LWPOLYLINE"}, {8, "0"}, {10, "1"}, {20, "1"}},
                      {{0, "POLYLINE"},
                       {8, "0"},
                       {70, "16"},
                       {0, "VERTEX"},
                       {10, "0"},
                       {20, "0"},
                       {0, "VERTEX"},
                       {10, "1"},
                       {20, "1"},
                       {0, "SEQEND"}},
                      Line(0, 0, 0, 1, 0, 0)});
    ASSERT_EQ(Import(d.Tags()), 0);
    EXPECT_TRUE(Of(BREL_POLYLINE).empty());
    EXPECT_TRUE(Of(BREL_POLYGON).empty());
    EXPECT_EQ(Of(BREL_LINE).size(), 1u);
    EXPECT_TRUE(Logged("メッシュに未対応"));
}

TEST_F(DxfImportTest, UnsupportedAndPaperSpaceEntities) {
    TDrawing d;
    // Group 67 with value 1 puts the first LINE in paper space, so the one line that arrives is
    // the last entity.
    d.Entities = Cat({{{0, "DIMENSION"}, {8, "0"}, {10, "1"}},
                      {{0, "LINE"}, {8, "0"}, {67, "1"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}},
                      Line(0, 0, 0, 2, 0, 0)});
    ASSERT_EQ(Import(d.Tags()), 0);
    EXPECT_EQ(Of(BREL_LINE).size(), 1u);
    EXPECT_TRUE(Logged("[DIMENSION]  未対応の図形"));
    EXPECT_TRUE(Logged("ペーパー空間の図形は読込みません"));
}

// Builds one block definition around the given entities. The base point defaults to the origin, so
// an INSERT places the body's coordinates without a further shift. ENDBLK has to close the body,
// or what follows would be read as part of the block.
TTags Block(const char* name, const TTags& body, const char* bx = "0", const char* by = "0") {
    TTags t = {{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, bx}, {20, by}, {30, "0"}, {3, name}};
    t.insert(t.end(), body.begin(), body.end());
    t.insert(t.end(), {{0, "ENDBLK"}, {8, "0"}});
    return t;
}

// The groups in more set what a plain insert leaves at its defaults: 41 to 43 the scales, 50 the
// rotation in degrees, 70 and 71 the column and row counts, 44 and 45 their spacings.
TTags Insert(const char* name, const char* x, const char* y,
             std::vector<std::pair<int, std::string>> more = {}) {
    TTags t = {{0, "INSERT"}, {8, "0"}, {2, name}, {10, x}, {20, y}, {30, "0"}};
    t.insert(t.end(), more.begin(), more.end());
    return t;
}

TEST_F(DxfImportTest, InsertPlacement) {
    TDrawing d;
    d.Blocks = Block("B", Line(0, 0, 0, 1, 0, 0));
    d.Entities = Insert("B", "10", "5", {{41, "2"}, {42, "2"}, {43, "2"}, {50, "90"}});
    ASSERT_EQ(Import(d.Tags()), 0);
    const auto lines = Of(BREL_LINE);
    ASSERT_EQ(lines.size(), 1u);
    const TLine& l = *static_cast<TLine*>(lines[0].Data);
    // Scale comes first, then rotation, then the shift. The end point (1,0) is scaled to (2,0),
    // turned by 90 degrees to (0,2) and moved to (10,7), which the axis swap stores as (7,10). The
    // start point is at the origin and only takes the shift.
    ExpectPoint(l.dX1, l.dY1, l.dZ1, 5, 10, 0);
    ExpectPoint(l.dX2, l.dY2, l.dZ2, 7, 10, 0);
    EXPECT_TRUE(Logged("複合図形(BLOCK)は展開して扱います"));
}

TEST_F(DxfImportTest, InsertArrayOffsetsAreNotRotated) {
    TDrawing d;
    d.Blocks = Block("P", {{0, "POINT"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}});
    // Three columns 5 apart and two rows 4 apart from (1,2) give x of 1, 6 and 11 and y of 2 and
    // 6. The 30 degrees would tilt this grid if they were applied to the offsets; a single point
    // at the block's origin shows the offsets alone.
    d.Entities = Insert("P", "1", "2", {{50, "30"}, {70, "3"}, {71, "2"}, {44, "5"}, {45, "4"}});
    ASSERT_EQ(Import(d.Tags()), 0);
    std::vector<std::pair<double, double>> got;
    // Points are held as one point cloud in the drawing file.
    for (const TFig& f : Of(BREL_POINTZ)) {
        const TPointX& p = *static_cast<TPointX*>(f.Data);
        got.push_back({p.dY, p.dX}); // DXF x, y
    }
    for (const TFig& f : Of(BREL_POINTCLOUD)) {
        const TBrelPointCloud& pc = *static_cast<TBrelPointCloud*>(f.Data);
        for (int32_t i = 0; i < pc.nN; ++i)
            got.push_back({pc.lpPoint[i].Pnt.dY, pc.lpPoint[i].Pnt.dX});
    }
    // Sorted by DXF x, then y, so that the order in which the copies are written does not matter.
    std::sort(got.begin(), got.end());
    const std::vector<std::pair<double, double>> want = {{1, 2}, {1, 6}, {6, 2}, {6, 6}, {11, 2}, {11, 6}};
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-9);
        EXPECT_NEAR(got[i].second, want[i].second, 1e-9);
    }
}

// OUTER inserts INNER before INNER has been defined, so its content cannot be fixed while OUTER is
// being read. The insert also spells the name in lower case, which has to find the block all the
// same. One line comes from each block.
TEST_F(DxfImportTest, NestedBlockDefinedFirstIsComplete) {
    TDrawing d;
    d.Blocks = Cat({Block("OUTER", Cat({Insert("INNER", "0", "0"), Line(0, 0, 0, 0, 1, 0)})),
                    Block("INNER", Line(0, 0, 0, 1, 0, 0))});
    d.Entities = Insert("outer", "100", "0");
    ASSERT_EQ(Import(d.Tags()), 0);
    EXPECT_EQ(Of(BREL_LINE).size(), 2u);
}

// A second BLOCKS section adds its blocks to those of the first: its own
// blocks and the entities insert blocks of both.
TEST_F(DxfImportTest, SecondBlocksSectionAddsToTheFirst) {
    TDrawing d;
    d.Blocks = Block("A", Line(0, 0, 0, 1, 0, 0));
    d.Entities = Cat({Insert("A", "0", "0"), Insert("B", "10", "0")});
    TTags t = d.Tags();
    const TTags second = Cat({{{0, "SECTION"}, {2, "BLOCKS"}},
                              Block("B", Cat({Insert("A", "0", "5"), Line(0, 0, 0, 0, 1, 0)})),
                              {{0, "ENDSEC"}}});
    // Just before the ENTITIES section.
    auto at = std::find(t.begin(), t.end(), std::pair<int, std::string>{2, "ENTITIES"}) - 1;
    // The search finds the section's name tag and one step back is its {0, SECTION} tag, so the
    // new section goes in whole in front of ENTITIES.
    t.insert(at, second.begin(), second.end());
    ASSERT_EQ(Import(t), 0);
    // One line from the direct insert of A, one from the A inside B and one from B itself.
    EXPECT_EQ(Of(BREL_LINE).size(), 3u);
}

// Inside a block, layer 0 and colour 0 stand for the layer and colour of the insert. The first
// line therefore gets L1 and 6, while the second names L2 and 4 itself and keeps them.
TEST_F(DxfImportTest, LayerAndColourFromTheInsert) {
    TDrawing d;
    d.Tables = {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "L1"}, {62, "3"},
                {70, "0"},    {0, "LAYER"}, {2, "L2"},    {62, "5"}, {0, "ENDTAB"}};
    d.Blocks = Block(
        "B", Cat({Line(0, 0, 0, 1, 0, 0, "0"), {{62, "0"}}, Line(0, 0, 0, 2, 0, 0, "L2"), {{62, "4"}}}));
    d.Entities = Cat({Insert("B", "0", "0", {}), {{62, "6"}}});
    // Element 1 is the INSERT's layer tag, which the helper always writes as "0".
    d.Entities[1].second = "L1";
    ASSERT_EQ(Import(d.Tags()), 0);
    const auto lines = Of(BREL_LINE);
    ASSERT_EQ(lines.size(), 2u);
    auto layerName = [&](int32_t n) { return std::string(Plot->lpLayer[n]->szName); };
    EXPECT_EQ(layerName(lines[0].Layer), "L1");
    EXPECT_EQ(lines[0].Color, 6);
    EXPECT_EQ(layerName(lines[1].Layer), "L2");
    EXPECT_EQ(lines[1].Color, 4);
}

TEST_F(DxfImportTest, FigureCapStopsTheImport) {
    SetDxfInFigureLimit(20);
    TDrawing d;
    d.Blocks = Block("P", {{0, "POINT"}, {8, "0"}, {10, "0"}, {20, "0"}});
    // The block holds one point, but 30000 x 30000 copies ask for 900 million figures. A limit of
    // 20 has to stop the import before they are made.
    d.Entities = Insert("P", "0", "0", {{70, "30000"}, {71, "30000"}, {44, "1"}, {45, "1"}});
    const std::string dov = (Dir / "cap.dov").string();
    EXPECT_EQ(Run(Write("cap.dxf", dxftest::Ascii(d.Tags())), dov), kDxfInStopped);
    EXPECT_FALSE(fs::exists(dov));
    EXPECT_TRUE(Logged("図形数が制限値(20)を超えたため、読み込みを中止しました"));
}

// The count announced in group 72 (nKnots) and the knots really written (knotsGiven) are separate
// arguments, so that a test can make them disagree.
TTags Spline(const char* degree, int nCtrl, int nKnots, int knotsGiven) {
    TTags t = {{0, "SPLINE"},
               {8, "0"},
               {70, "8"},
               {71, degree},
               {72, std::to_string(nKnots)},
               {73, std::to_string(nCtrl)}};
    // The first four knots are 0, the last four 1 and those between 0.5: eight knots give 0 0 0 0
    // 1 1 1 1, nine have one 0.5 in the middle. The test for the first four comes first, so a list
    // of three is all zeros.
    for (int i = 0; i < knotsGiven; ++i)
        t.push_back({40, std::to_string(i < 4 ? 0 : (i >= knotsGiven - 4 ? 1 : 0.5))});
    for (int i = 0; i < nCtrl; ++i) {
        t.push_back({10, std::to_string(i)});
        t.push_back({20, std::to_string(i % 2)});
        t.push_back({30, "0"});
    }
    return t;
}

TEST_F(DxfImportTest, SplineCountsAndDegree) {
    // A spline needs as many knots as control points plus degree plus 1: 4 + 3 + 1 = 8. The last
    // three rows meet this rule on purpose (4 - 2 + 1 = 3, 4 + 40 + 1 = 45, 2 + 3 + 1 = 6), so
    // that just the check of the degree or of the number of control points can refuse them.
    struct Case {
        TTags tags;
        size_t written;
        bool mismatch;
    } cases[] = {
        {Spline("3", 4, 8, 8), 1, false},
        {Spline("3", 4, 8, 9), 0, false},   // group 72 differs from the knots read
        {Spline("3", 4, 9, 9), 0, true},    // 4 + 3 + 1 != 9
        {Spline("-2", 4, 3, 3), 0, true},   // a negative degree
        {Spline("40", 4, 45, 45), 0, true}, // beyond the evaluator's orders
        {Spline("3", 2, 6, 6), 0, true},    // fewer control points than degree + 1
    };
    for (auto& c : cases) {
        TDrawing d;
        d.Entities = c.tags;
        Log.clear();
        // A refused spline is left out, and the import as a whole still succeeds.
        ASSERT_EQ(Import(d.Tags()), 0);
        EXPECT_EQ(Of(BREL_POLYLINE).size(), c.written);
        EXPECT_EQ(Logged("制御点数とノット数が不整合です"), c.mismatch);
    }
}

// The first point of each text is (1,2), the second (5,2). The rows expect the second point as
// base, except for justification 3, which stretches the text between the two: its base is their
// middle, (1 + 5) / 2 = 3. The rows without a message expect no particular log line.
TEST_F(DxfImportTest, TextJustificationTable) {
    struct Case {
        const char *h, *v, *gen;
        int32_t code;
        double x; // DXF x of the written base point
        const char* message;
    } cases[] = {
        {"1", "0", "0", 20, 5, "中心は下中心として扱います"},
        {"4", "0", "0", 21, 5, nullptr},
        {"0", "0", "2", 30, 5, "左右反転は基準位置の左右反転として扱います"},
        {"2", "3", "0", 32, 5, nullptr},
        {"3", "0", "0", 20, 3, "両端揃えは下中心として扱います"},
    };
    for (const Case& c : cases) {
        TDrawing d;
        d.Entities = {{0, "TEXT"}, {8, "0"},  {1, "abc"},  {10, "1"}, {20, "2"}, {30, "0"},  {11, "5"},
                      {21, "2"},   {31, "0"}, {40, "2.5"}, {72, c.h}, {73, c.v}, {71, c.gen}};
        Log.clear();
        ASSERT_EQ(Import(d.Tags()), 0);
        const auto texts = Of(BREL_TEXT);
        ASSERT_EQ(texts.size(), 1u);
        const TText& t = *static_cast<TText*>(texts[0].Data);
        EXPECT_EQ(t.nBase, c.code) << c.h << c.v << c.gen;
        EXPECT_NEAR(t.dY, c.x, 1e-9);
        EXPECT_NEAR(t.dX, 2, 1e-9);
        // Text angles are converted like arc angles: an unrotated text is at 90 degrees in the
        // engine.
        EXPECT_NEAR(t.dS, kPi / 2, 1e-12);
        EXPECT_STREQ(t.lpStr, "abc");
        if (c.message)
            EXPECT_TRUE(Logged(c.message)) << c.message;
    }
}

TEST_F(DxfImportTest, TextRotationBlankTextAndFontAdjustment) {
    TDrawing d;
    // The second text holds nothing but blanks and is not written, so one text is expected. The
    // rotation of the first turns into 90 - 30 = 60 degrees.
    d.Entities = {{0, "TEXT"}, {8, "0"}, {1, "x"},  {10, "0"}, {20, "0"}, {40, "2.5"}, {50, "30"},
                  {0, "TEXT"}, {8, "0"}, {1, "  "}, {10, "0"}, {20, "0"}, {40, "1"}};
    ASSERT_EQ(Import(d.Tags()), 0);
    auto texts = Of(BREL_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(static_cast<TText*>(texts[0].Data)->dS, 60 * kPi / 180, 1e-12);
    EXPECT_NEAR(static_cast<TText*>(texts[0].Data)->dHeight, 2.5, 1e-12);

    SetAdjustFontSize(true);
    d.Entities = {{0, "TEXT"}, {8, "0"}, {1, "x"}, {10, "0"}, {20, "0"}, {40, "2.5"}};
    ASSERT_EQ(Import(d.Tags()), 0);
    // Fetched again, because the second Import deleted the plot that the earlier records point
    // into.
    texts = Of(BREL_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    const TText& t = *static_cast<TText*>(texts[0].Data);
    // The height grows so that 0.86 of it equals the DXF height: 2.5 / 0.86 is about 2.907. The
    // shift is then 0.14 x 2.907, about 0.407, and appears in dX because DXF y is stored there.
    EXPECT_NEAR(t.dHeight, 2.5 / 0.86, 1e-9);
    // Moved down (DXF -y) across the text by 0.14 of the written height.
    EXPECT_NEAR(t.dX, -0.14 * 2.5 / 0.86, 1e-9);
    EXPECT_NEAR(t.dY, 0, 1e-9);
}

TEST_F(DxfImportTest, MTextLinesBottomAttachment) {
    TDrawing d;
    d.Entities = {{0, "MTEXT"}, {8, "0"},  {10, "3"}, {20, "4"},
                  {30, "0"},    {40, "2"}, {71, "7"}, {1, "abc\\Pdef"}};
    ASSERT_EQ(Import(d.Tags()), 0);
    const auto texts = Of(BREL_TEXT);
    ASSERT_EQ(texts.size(), 2u);
    const TText& a = *static_cast<TText*>(texts[0].Data);
    const TText& b = *static_cast<TText*>(texts[1].Data);
    EXPECT_STREQ(a.lpStr, "abc");
    EXPECT_STREQ(b.lpStr, "def");
    EXPECT_EQ(a.nBase, 10);
    // Line 0 one pitch (five thirds of the height) above the insertion
    // point, line 1 on it.
    EXPECT_NEAR(a.dX, 4 + 2.0 * 5 / 3, 1e-9);
    EXPECT_NEAR(a.dY, 3, 1e-9);
    EXPECT_NEAR(b.dX, 4, 1e-9);
    EXPECT_NEAR(b.dY, 3, 1e-9);
    EXPECT_TRUE(Logged("書式コード削除後、行単位に分解します"));
}

// Needs neither folder nor import, so it stands outside the fixture. Codes with a value, such as
// \f and \H, are dropped up to their semicolon, and one that lacks it stays in the text. Grouping
// braces go but escaped ones remain as characters. \p breaks the line in "l1\pl2", where no
// semicolon follows, while \pi1; disappears whole.
TEST(MTextCodes, RemovalTable) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"{\\fArial|b1;ab}", "ab"},
        {"\\S1^2;", "1^2"},
        {"a\\~b", "a b"},
        {"x\\\\y", "x\\y"},
        {"\\{q\\}", "{q}"},
        {"l1\\pl2", "l1\r\nl2"},
        {"\\pi1;z", "z"},
        {"\\H2.5x;big", "big"},
        {"open\\H2.5", "open\\H2.5"}, // unfinished code kept
        {"\\Lu\\l", "u"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoveMTextCodes(c.in).bytes(), c.out) << c.in;
}

// An unsupported version is reported in the log but does not stop the import.
TEST_F(DxfImportTest, HeaderVersionAndTitle) {
    struct Case {
        const char* ver;
        bool warned;
    } cases[] = {{"AC1015", true}, {"AC1009", false}, {"AC1024", true}};
    for (const Case& c : cases) {
        TDrawing d;
        d.Version = c.ver;
        d.Entities = Line(0, 0, 0, 1, 0, 0);
        TTags t = d.Tags();
        // 999 is the DXF comment group. Placed in front of the first section, its text becomes the
        // title of the drawing.
        t.insert(t.begin(), {999, "my title"});
        Log.clear();
        ASSERT_EQ(Import(t), 0);
        // The message holds the digits without "AC". The parentheses make the + 2 step over those
        // two characters of the C string before anything is joined to it.
        EXPECT_EQ(Logged(std::string("未対応のDXFバージョン(") + (c.ver + 2) + ")"), c.warned) << c.ver;
        EXPECT_STREQ(Plot->lpTitle, "my title");
    }
}

// T244 still gets a number, 254, and T245 falls back to 0. The 55 types from T245 to T299 are all
// beyond the limit, yet the log must carry the message a single time.
TEST_F(DxfImportTest, ThreeHundredLineTypes) {
    TDrawing d;
    d.Tables = {{0, "TABLE"}, {2, "LTYPE"}};
    for (int i = 0; i < 300; ++i)
        d.Tables.insert(d.Tables.end(),
                        {{0, "LTYPE"}, {2, "T" + std::to_string(i)}, {73, "2"}, {49, "1"}, {49, "-0.5"}});
    d.Tables.push_back({0, "ENDTAB"});
    d.Entities = Cat({Line(0, 0, 0, 1, 0, 0), {{6, "T244"}}, Line(0, 0, 0, 2, 0, 0), {{6, "T245"}}});
    ASSERT_EQ(Import(d.Tags()), 0);
    const auto lines = Of(BREL_LINE);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Attr, 254);
    EXPECT_EQ(lines[1].Attr, 0);
    EXPECT_TRUE(Logged("線種数が制限値を超えました"));
    EXPECT_EQ(
        std::count_if(Log.begin(), Log.end(),
                      [](const std::string& l) { return l.find("線種数が制限値") != std::string::npos; }),
        1);
}

// The layer names the line type DASH before the LTYPE table defines it, so the name cannot be
// resolved when the layer is read and the layer keeps number 0. Bit 1 of group 70 marks the layer
// as frozen, and it arrives as invisible.
TEST_F(DxfImportTest, LayerBeforeLTypeGetsSolidAndFrozenIsHidden) {
    TDrawing d;
    d.Tables = {{0, "TABLE"}, {2, "LAYER"},  {0, "LAYER"}, {2, "A"},     {6, "DASH"},  {62, "2"},
                {70, "1"},    {0, "ENDTAB"}, {0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "DASH"},
                {73, "2"},    {49, "2"},     {49, "-1"},   {0, "ENDTAB"}};
    d.Entities = Line(0, 0, 0, 1, 0, 0, "A");
    ASSERT_EQ(Import(d.Tags()), 0);
    const auto lines = Of(BREL_LINE);
    ASSERT_EQ(lines.size(), 1u);
    const TSetLayer& l = *Plot->lpLayer[lines[0].Layer];
    EXPECT_STREQ(l.szName, "A");
    EXPECT_EQ(l.nLineNo, 0);
    EXPECT_EQ(l.bVisible, 0);
    EXPECT_EQ(l.nColor, 2);
    EXPECT_TRUE(Logged("フリーズされた画層は非表示として扱います"));
}

// S1 and S2 agree in height and width and share one record. The text refers to the second one, in
// lower case, and must end up on the shared record, number 10.
TEST_F(DxfImportTest, EqualStylesMerge) {
    TDrawing d;
    d.Tables = {{0, "TABLE"}, {2, "STYLE"}, {0, "STYLE"}, {2, "S1"}, {40, "2.5"},  {41, "1"},
                {0, "STYLE"}, {2, "S2"},    {40, "2.5"},  {41, "1"}, {0, "ENDTAB"}};
    d.Entities = {{0, "TEXT"}, {8, "0"}, {7, "s2"}, {1, "x"}, {10, "0"}, {20, "0"}, {40, "2.5"}};
    ASSERT_EQ(Import(d.Tags()), 0);
    const auto texts = Of(BREL_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Attr, 10);
    // Checked before the next line dereferences the entry.
    ASSERT_TRUE(IsTableRecord(Plot->lpText[10]));
    EXPECT_FLOAT_EQ(Plot->lpText[10]->fHeight, 2.5f);
    EXPECT_TRUE(Logged("同一設定の文字種を統合しました"));
}

TEST_F(DxfImportTest, MillimetreUnits) {
    TDrawing d;
    d.Entities = Line(1000, 2000, 0, 3000, 2000, 0);
    // Unit flag 1 reads the coordinates as millimetres and stores metres, so (1000, 2000) becomes
    // (1, 2) and, with the axes swapped, (2, 1).
    ASSERT_EQ(Import(d.Tags(), 1), 0);
    // at(0) throws when no line was imported, where a plain index would read past the end.
    const TLine& l = *static_cast<TLine*>(Of(BREL_LINE).at(0).Data);
    EXPECT_NEAR(std::hypot(l.dX2 - l.dX1, l.dY2 - l.dY1), 2.0, 1e-12);
    ExpectPoint(l.dX1, l.dY1, l.dZ1, 2, 1, 0);
}

TEST_F(DxfImportTest, ThreeDSwitchMarksHeights) {
    TDrawing d;
    d.Entities = Cat({Line(0, 0, 5, 1, 0, 5), Line(0, 0, 0, 1, 0, 0)});
    ASSERT_EQ(Import(d.Tags()), 0);
    const auto off = Of(BREL_LINE);
    SetDxfIn3DSwitch(true);
    // This import deletes the plot that the records in off came from. Their copied AllowZ values
    // can still be compared below, but their Data must not be used.
    ASSERT_EQ(Import(d.Tags()), 0);
    const auto on = Of(BREL_LINE);
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(on[0].AllowZ, 2);
    // The line at height 0 keeps the value it has with the switch off; the switch affects the line
    // that lies at height 5.
    EXPECT_EQ(on[1].AllowZ, off[1].AllowZ);
    EXPECT_NE(off[0].AllowZ, 2);
}

// One drawing with every supported kind, for the twin tests.
TTags RichDrawing(const std::string& layer, const std::string& text, const char* version) {
    // Layer and text go into the tags byte for byte, so the caller has to encode them to suit the
    // version it passes: code page bytes for older versions, UTF-8 from AC1021 on.
    TDrawing d;
    d.Version = version;
    d.Tables = {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, layer}, {62, "3"}, {70, "0"}, {0, "ENDTAB"}};
    d.Blocks = Block(
        "B", Cat({Line(0, 0, 0, 1, 0, 0), {{0, "CIRCLE"}, {8, "0"}, {10, "1"}, {20, "1"}, {40, "0.5"}}}));
    d.Entities =
        Cat({Line(0.1, 0.2, 0.3, 4.5, 5.25, 6, layer.c_str()),
             {{0, "LWPOLYLINE"},
              {8, layer},
              {90, "3"},
              {70, "1"},
              {10, "0"},
              {20, "0"},
              {42, "0.5"},
              {10, "3"},
              {20, "0"},
              {10, "3"},
              {20, "2"}},
             {{0, "ARC"}, {8, "0"}, {10, "1"}, {20, "1"}, {40, "2"}, {50, "10"}, {51, "200"}},
             {{0, "ELLIPSE"},
              {8, "0"},
              {10, "0"},
              {20, "0"},
              {11, "2"},
              {21, "1"},
              {40, "0.5"},
              {41, "0"},
              {42, "6.283185307179586"}},
             {{0, "TEXT"}, {8, layer}, {1, text}, {10, "1"}, {20, "1"}, {40, "2.5"}, {50, "15"}},
             {{0, "MTEXT"}, {8, "0"}, {10, "1"}, {20, "1"}, {40, "2"}, {71, "1"}, {1, text + "\\P2"}},
             Insert("B", "10", "10", {{41, "1.5"}, {42, "1.5"}, {50, "45"}}),
             Spline("3", 4, 8, 8)});
    return d.Tags();
}

TEST_F(DxfImportTest, BinaryAndAsciiGiveTheSameDrawingFile) {
    const TTags t = RichDrawing("壁", ToAnsi("文字列").bytes(), "AC1015");
    // Both files are named x.dxf, in separate folders, so a difference between the outputs cannot
    // come from the file name.
    fs::create_directories(Dir / "a");
    fs::create_directories(Dir / "b");
    const std::string a = Write("a/x.dxf", dxftest::Ascii(t)), b = Write("b/x.dxf", dxftest::Binary(t));
    ASSERT_EQ(Run(a, (Dir / "a" / "x.dov").string()), 0);
    const auto logA = Log;
    ASSERT_EQ(Run(b, (Dir / "b" / "x.dov").string()), 0);
    // The messages have to agree too, in number and order, so neither reader may report something
    // the other does not.
    EXPECT_EQ(Log, logA);
    const std::string da = ReadBytes((Dir / "a" / "x.dov").string()),
                      db = ReadBytes((Dir / "b" / "x.dov").string());
    // Keeps the comparison from passing on two empty or nearly empty files, since ReadBytes gives
    // an empty string for a file it cannot open.
    EXPECT_GT(da.size(), 500u);
    EXPECT_EQ(da, db);
}

TEST_F(DxfImportTest, Utf8AndCodePageTwinsGiveTheSameDrawingFile) {
    // The same layer name and text in two encodings, where the version in the header tells the
    // importer which one to read: the system code page for AC1018, UTF-8 for AC1021.
    const TTags cp = RichDrawing(ToAnsi("壁").bytes(), ToAnsi("文字列").bytes(), "AC1018");
    const TTags u8 = RichDrawing("壁", "文字列", "AC1021");
    fs::create_directories(Dir / "a");
    fs::create_directories(Dir / "b");
    ASSERT_EQ(Run(Write("a/x.dxf", dxftest::Ascii(cp)), (Dir / "a" / "x.dov").string()), 0);
    ASSERT_EQ(Run(Write("b/x.dxf", dxftest::Ascii(u8)), (Dir / "b" / "x.dov").string()), 0);
    EXPECT_EQ(ReadBytes((Dir / "a" / "x.dov").string()), ReadBytes((Dir / "b" / "x.dov").string()));
}

TEST_F(DxfImportTest, KelDxfInKeepsLetterCase) {
    TDrawing d;
    d.Entities = Line(0, 0, 0, 1, 0, 0);
    const std::string in = Write("MixedCase.Dxf", dxftest::Ascii(d.Tags()));
    TKelDxfIn k;
    k.SetDxfFile(in);
    // Setting the input also sets the output: same folder and stem with the extension replaced.
    // The stem must keep its capitals, since on a file system that tells case apart another
    // spelling is another file.
    EXPECT_EQ(k.DovFile(), (Dir / "MixedCase.dov").string());
    k.SPDivCount = 20;
    EXPECT_EQ(k.Extcute(), 0);
    EXPECT_TRUE(fs::exists(Dir / "MixedCase.dov"));
}

TEST_F(DxfImportTest, ExportsTakeCodePageNames) {
    TDrawing d;
    d.Entities = Line(0, 0, 0, 1, 0, 0);
    const std::string in = Write("図面.dxf", dxftest::Ascii(d.Tags()));
    const std::string out = (Dir / "出力.dov").string();
    EXPECT_EQ(brelDxfIn(ToAnsi(in).c_str(), ToAnsi(out).c_str(), 0, 20, nullptr), 0);
    EXPECT_TRUE(fs::exists(out));
    // Null names are answered with the code for a bad input.
    EXPECT_EQ(brelDxfIn2(nullptr, nullptr, 0, 20, nullptr, -1.0), kDxfInBadInput);
}

TEST_F(DxfImportTest, TruncationAtEveryOffsetNeverLeavesOutput) {
    TDrawing d;
    d.Blocks = Block("B", Line(0, 0, 0, 1, 0, 0));
    d.Entities = Cat({Line(1, 2, 3, 4, 5, 6),
                      Insert("B", "1", "1"),
                      {{0, "TEXT"}, {8, "0"}, {1, "t"}, {10, "0"}, {20, "0"}, {40, "1"}}});
    for (int form = 0; form < 2; ++form) {
        const std::string full = form == 0 ? dxftest::Ascii(d.Tags()) : dxftest::Binary(d.Tags());
        const std::string dov = (Dir / "tr.dov").string();
        // Only the last line's terminator may go from the text form.
        const size_t end = form == 0 ? full.size() - 2 : full.size();
        // The text form is cut at steps of 3 bytes, the shorter binary form at each byte. Both
        // start at 0, an empty file, which must fail as well.
        for (size_t n = 0; n < end; n += (form == 0 ? 3 : 1)) {
            const std::string in = Write("tr.dxf", full.substr(0, n));
            const int32_t code = Run(in, dov, 0, false);
            EXPECT_NE(code, 0) << form << " " << n;
            EXPECT_FALSE(fs::exists(dov)) << form << " " << n;
        }
        // The uncut file has to import, which shows that the failures above come from the cuts and
        // not from the drawing.
        EXPECT_EQ(Run(Write("tr.dxf", full), dov, 0, false), 0);
        // Removed so that the checks for the next form start without an output file.
        fs::remove(dov);
    }
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// Random edits of a valid file may lead to success, a stop or a read error, but not to a code
// about file names, as the names are valid here. The seed is fixed, so a failing round can be
// repeated by its number.
TEST_F(DxfImportTest, SeededMutationsGiveResultCodes) {
    const TTags t = RichDrawing("L", "abc", "AC1015");
    const std::string forms[2] = {dxftest::Ascii(t), dxftest::Binary(t)};
    uint64_t seed = 12345;
    auto next = [&] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // Takes the upper bits, because the low bits of a generator that wraps at 2^64 repeat
        // after short periods.
        return static_cast<uint32_t>(seed >> 33);
    };
    const std::string dov = (Dir / "m.dov").string();
    int ok = 0;
    for (int round = 0; round < 400; ++round) {
        std::string m = forms[round % 2];
        const int edits = 1 + static_cast<int>(next() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = next() % m.size();
            switch (next() % 4) {
            case 0:
                m[at] = static_cast<char>(next());
                break;
            case 1:
                // erase limits the count to what is left, so a position near the end is allowed.
                m.erase(at, 1 + next() % 8);
                break;
            case 2:
                // Fourteen characters: ten digits, the minus sign, CR, LF and the written zero
                // byte. These are the ones that matter to number and line parsing. The string's
                // own terminator would be index 14 and is not reached.
                m.insert(at, 1, static_cast<char>("0123456789-\r\n\0"[next() % 14]));
                break;
            default:
                m.resize(at);
                break;
            }
            // Cutting at 0 or erasing the rest can empty the string, and the next edit would then
            // divide by a size of zero.
            if (m.empty())
                m = "0";
        }
        const int32_t code = Run(Write("m.dxf", m), dov, 0, false);
        EXPECT_TRUE(code == kDxfInOk || code == kDxfInStopped || code == kDxfInOther) << round << " " << code;
        if (code == kDxfInOk) {
            ++ok;
            // Removed so that the output of this round is not taken for one left by a later round
            // that fails.
            fs::remove(dov);
        } else
            EXPECT_FALSE(fs::exists(dov)) << round;
    }
    // Some rounds must still import, or the test would have exercised nothing but refusals.
    EXPECT_GT(ok, 0);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// The table and the entity write the same character with different letter case in the escape. Both
// must decode to one layer name, and colour 3, which only the table gives, shows that the line
// found the layer of the table.
TEST_F(DxfImportTest, EscapedNamesAreDecoded) {
    TDrawing d;
    d.Version = "AC1015";
    d.Tables = {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "\\U+58C1"}, {62, "3"}, {0, "ENDTAB"}};
    d.Entities = Line(0, 0, 0, 1, 0, 0, "\\u+58c1");
    ASSERT_EQ(Import(d.Tags()), 0);
    const auto lines = Of(BREL_LINE);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(std::string(Plot->lpLayer[lines[0].Layer]->szName), ToAnsi("壁").bytes());
    EXPECT_EQ(Plot->lpLayer[lines[0].Layer]->nColor, 3);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

TEST_F(DxfImportTest, HugeArrayCountsDoNotOverflow) {
    TDrawing d;
    // Three figures in 2e9 x 2e9 copies: the product passes 2^63.
    d.Blocks = Block("P", {{0, "POINT"},
                           {8, "0"},
                           {10, "0"},
                           {20, "0"},
                           {0, "POINT"},
                           {8, "0"},
                           {10, "1"},
                           {20, "0"},
                           {0, "POINT"},
                           {8, "0"},
                           {10, "2"},
                           {20, "0"}});
    // Each count still fits a signed 32-bit number, and their product of 4e18 fits 64 bits. Times
    // the three points it is 1.2e19, beyond 2^63, about 9.2e18. A product that wrapped to a
    // negative number would slip under the limit, and the copying would start.
    d.Entities = Insert("P", "0", "0", {{70, "2000000000"}, {71, "2000000000"}});
    const std::string dov = (Dir / "huge.dov").string();
    EXPECT_EQ(Run(Write("huge.dxf", dxftest::Ascii(d.Tags())), dov), kDxfInStopped);
    EXPECT_FALSE(fs::exists(dov));
    EXPECT_TRUE(Logged("図形数が制限値(50000000)を超えたため、読み込みを中止しました"));
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// Repeats one import with the cancel falling one poll later each time, so that it hits the various
// record loops. Ending a loop early must not look like a damaged file, hence the checks that
// neither message about a bad structure is logged.
TEST_F(DxfImportTest, CancelAtAnyRecordStopsQuietly) {
    TDrawing d;
    d.Blocks = Block("B", Line(0, 0, 0, 1, 0, 0));
    d.Entities = Cat({Line(0, 0, 0, 1, 1, 0), Insert("B", "1", "1")});
    const std::string dxf = Write("q.dxf", dxftest::Ascii(d.Tags()));
    const std::string dov = (Dir / "q.dov").string();
    int stopped = 0;
    for (int after = 0; after < 80; ++after) {
        // A new recorder, because Polls counts on from run to run and the old calls would still be
        // listed.
        Prog = TRecProgress();
        Prog.StopAfter = after;
        const int32_t code = Run(dxf, dov);
        if (code == kDxfInStopped) {
            ++stopped;
            EXPECT_FALSE(fs::exists(dov)) << after;
            EXPECT_FALSE(Logged("不正なファイル構造")) << after;
            EXPECT_FALSE(Logged("不正なファイル構成")) << after;
            EXPECT_EQ(Prog.Calls.back(), "Hide");
        } else {
            EXPECT_EQ(code, 0) << after;
            // The larger countdowns let the import finish; its output must go before the next
            // round checks that none exists.
            fs::remove(dov);
        }
    }
    // A run stops when the import polls more often than the countdown allows. More than 30 stopped
    // runs show that polling goes on through the file and is not limited to a few places.
    EXPECT_GT(stopped, 30);
}

} // namespace
} // namespace kel
