// The SXF writer: a drawing of every figure kind written through DovToSxf2
// and read back by the SXF reader (tables, assemblies, features,
// placements) and by the SXF import (the source geometry again); the
// library's calls and records seen through a recording form; the failure
// paths (long names, failed open and load, faults in a step) with the
// target kept, the current directory untouched and the system layers
// restored.
#include "export/sxf/SxfExport.h"

#include "core/base/ScopedSetter.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/DxfOption.h"
#include "engine/formats/ExportFormats.h"
#include "engine/raster/KelDibz.h"
#include "engine/raster/tests/RunCommand.h"
#include "engine/render/RasterFigure.h"
#include "engine/sxf/P21File.h"
#include "engine/sxf/SfcFile.h"
#include "engine/sxf/SxfLibrary.h"
#include "engine/sxfexpand/SxfExpand.h"
#include "engine/sxfimport/SxfIn.h"
#include "export/common/tests/RecordWrite.h"
#include "export/options/OutSwitches.h"
#include "export/sxf/SxfFeatureWrite.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace kel {
namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string A(const std::string& utf8) {
    return ToAnsi(utf8).bytes();
}

// Every call the export makes of the library, features deep-copied.
struct TCall {
    std::string What; // "open", "table", "asm", "feature", "close"
    int32_t Kind = 0;
    std::string Name;
    std::vector<uint8_t> Bytes; // the record as passed
};

class TRecordingForm final : public ISxfForm {
public:
    std::vector<TCall>* Calls;
    std::string OpenName, Headers[3];
    bool FailOpen = false, FailClose = false;
    int32_t Tables = 0, Curves = 0;
    explicit TRecordingForm(std::vector<TCall>* calls) : Calls(calls) {}
    ~TRecordingForm() override {
        for (auto& [k, r] : Kept)
            FreeSxfFeatureKind(k, r);
    }
    int32_t Open(const char* fileName, int32_t, char* headers[4]) override {
        OpenName = fileName;
        for (int i = 0; i < 3; ++i)
            Headers[i] = headers[i] ? headers[i] : "";
        Calls->push_back({"open", 0, fileName, {}});
        if (FailOpen) {
            SxfPushMessage(A("書込み不可"), 77, A("理由"));
            return -1;
        }
        return 0;
    }
    int32_t Close() override {
        Calls->push_back({"close", 0, {}, {}});
        if (FailClose)
            return -1;
        // What the library saves: here only a mark.
        std::ofstream(fs::path(FromAnsi(OpenName)), std::ios::binary) << "recorded";
        return 0;
    }
    int32_t ReadTable(int32_t, void*, int32_t& e) override { return e = 1, -1; }
    int32_t WriteTable(int32_t kind, const void* r) override {
        const size_t n = kind == sxfTblLayer          ? sizeof(TLayer_Struct)
                         : kind == sxfTblUserColour   ? sizeof(TUserdefined_Colour_Struct)
                         : kind == sxfTblUserLinetype ? sizeof(TUserdefined_Linetype_Struct)
                         : kind == sxfTblWidth        ? sizeof(TLine_Width_Struct)
                                                      : sizeof(TText_Font_Struct);
        const auto* b = static_cast<const uint8_t*>(r);
        Calls->push_back({"table", kind, {}, std::vector<uint8_t>(b, b + n)});
        return ++Tables;
    }
    int32_t ReadAssemblyName(int32_t, void*& r, int32_t& e) override { return r = nullptr, e = 1, -1; }
    int32_t DeleteAssembly(int32_t, void*&) override { return 0; }
    int32_t WriteAssemblyName(int32_t kind, const void* r) override {
        const size_t n = kind == sxfAsmSheet  ? sizeof(TSheet_Struct)
                         : kind == sxfAsmSfig ? sizeof(TSfigorg_Struct)
                                              : sizeof(TCcurve_Org_Struct);
        const auto* b = static_cast<const uint8_t*>(r);
        Calls->push_back({"asm", kind, {}, std::vector<uint8_t>(b, b + n)});
        return kind == sxfAsmCurve ? ++Curves : 0;
    }
    int32_t ReadNextFeature(char*, void*& r, int32_t& e) override { return r = nullptr, e = 1, -1; }
    int32_t DeleteFeature(const char*, void*&) override { return 0; }
    int32_t WriteNextFeature(const char* name, const void* r) override {
        const TFeatureType k = SxfFeatureNameToType(name);
        void* copy = nullptr;
        CopySxfFeatureKind(k, copy, r);
        Kept.emplace_back(k, copy);
        const auto* b = static_cast<const uint8_t*>(copy);
        Calls->push_back({"feature", k, name, std::vector<uint8_t>(b, b + SxfFeatureRecordSize(k))});
        return 1;
    }
    std::vector<std::pair<TFeatureType, void*>> Kept;
};

template <class T> T As(const TCall& c) {
    T t;
    std::memcpy(static_cast<void*>(&t), c.Bytes.data(), sizeof t);
    return t;
}

class SxfExport : public ::testing::Test {
protected:
    void SetUp() override {
        InstallSFigExpansion();
        oldVersion = brelGetDOVFileVer();
        brelSetDOVFileVer(2);
        dir = fs::absolute(fs::path(KEL_TEST_OUTPUT_DIR) / "sxfexport" /
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        ResetOutFlags();
        SetSxfMessageSink(
            [this](const std::string& t, const std::string& c) { messages.push_back(c + "|" + t); });
        p = NewPlotCtl();
        brelAddBlock_mem(p, 0, "b", 0);
        TSetViewAngle v{};
        v.nScale = 1000;
        v.PaperSize.nWidth = 420;
        v.PaperSize.nHeight = 297;
        brelAddViewAngle(p, 0, &v);
        brelAddLayer_mem(p, 1, A("道路").c_str(), 3, 0);
        brelAddLineStyle_mem(p, 0, "solid", 1, 0.1f, 0, 0, 0);
        brelAddTextStyle_mem(p, 0, A("ＭＳ ゴシック").c_str(), 2.5f, 0, 0);
        brelAddTextStyle_mem(p, 1, A("@縦書き").c_str(), 2.5f, 0, 0);
        p->PaperLine.InPaperLine.nFlg = 0;
        p->PaperLine.OutPaperLine.nFlg = 0;
        field = ZeroDxfOutInfo();
        field.lScale = 1000;
    }
    void TearDown() override {
        SetSxfMessageSink(nullptr);
        SetSxfLibraryLoader(nullptr);
        SetSxfStepObserver(nullptr);
        SxfInstallForm(0, nullptr);
        SxfInstallForm(1, nullptr);
        ResetOutFlags();
        DeletePlotCtl(p);
        brelSetDOVFileVer(oldVersion);
    }
    THeader* Add(uint32_t type, void* data, int16_t attr = 0, int32_t color = 3) {
        THeader* h = brelAddHeader_mem(p, 0);
        h->nType = type;
        h->nLayer = 1;
        h->nColor = color;
        h->nAttr = attr;
        h->lpData = data;
        h->bPlot = true;
        return h;
    }
    template <class T> T* New() {
        T* t = static_cast<T*>(brelAllocMem(sizeof(T)));
        new (t) T();
        return t;
    }
    THeader* AddLine(double x1, double y1, double x2, double y2) {
        TLine* l = New<TLine>();
        *l = TLine{x1, y1, 0, x2, y2, 0};
        return Add(BREL_LINE, l);
    }
    void AddCircle(double x, double y, double r, double s1, double s2, int32_t mode = 0) {
        TCircle* c = New<TCircle>();
        c->dX = x, c->dY = y, c->dR = r, c->dS1 = s1, c->dS2 = s2, c->nMode = mode;
        Add(BREL_CIRCLE, c);
    }
    TPolyLine* Poly(std::vector<TPointX> pts) {
        TPolyLine* pl = New<TPolyLine>();
        AllocPolyLine(*pl, int32_t(pts.size()));
        for (size_t i = 0; i < pts.size(); ++i)
            pl->lpPoint[i] = pts[i];
        return pl;
    }
    THeader* AddText(const std::string& utf8, double x, double y, double angle, int32_t base,
                     int16_t style = 0, int16_t flags = 0) {
        TText* t = New<TText>();
        const std::string s = A(utf8);
        t->lpStr = static_cast<char*>(brelAllocMem(int32_t(s.size() + 1)));
        std::memcpy(t->lpStr, s.c_str(), s.size() + 1);
        t->nLen[0] = int16_t(s.size());
        t->nLen[1] = flags;
        t->dX = x, t->dY = y, t->dS = angle, t->nBase = base, t->dHeight = 2.5;
        return Add(BREL_TEXT, t, style);
    }
    // One of each figure kind the writer turns into features.
    void EveryFigure() {
        TPointX* pt = New<TPointX>();
        *pt = TPointX(5, 6, 0);
        Add(BREL_POINTZ, pt);
        AddLine(1, 2, 30, 40);
        AddCircle(50, 50, 10, 0, 2 * kPi);
        AddCircle(80, 50, 5, kPi / 6, kPi / 3);
        Add(BREL_POLYLINE, Poly({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
        Add(BREL_POLYGON, Poly({{20, 0, 0}, {30, 0, 0}, {30, 10, 0}}));
        TRectX* r = New<TRectX>();
        r->dX1 = 40, r->dY1 = 0, r->dX2 = 45, r->dY2 = 5;
        Add(BREL_RECT, r);
        AddText("測点 No.1", 100, 100, 0, 10);
        THatchSolid* hs = New<THatchSolid>();
        AllocPolyLine(hs->Outer, 4);
        const TPointX o[4] = {{200, 0, 0}, {220, 0, 0}, {220, 20, 0}, {200, 20, 0}};
        std::copy(o, o + 4, hs->Outer.lpPoint);
        Add(BREL_HATCHSOLID, hs);
        TEllipse* e = New<TEllipse>();
        e->dX = 300, e->dY = 0, e->dR1 = 10, e->dR2 = 5, e->dS1 = 0, e->dS2 = 2 * kPi;
        Add(BREL_ELLIPSE, e);
        TBrelNurbs* n = New<TBrelNurbs>();
        n->nPoint = 3;
        n->lpPoint = static_cast<TPointX*>(brelAllocMem(3 * sizeof(TPointX)));
        const TPointX np[3] = {{0, 50, 0}, {5, 55, 0}, {10, 50, 0}};
        std::copy(np, np + 3, n->lpPoint);
        Add(BREL_NURBS, n);
        TBrelLineOffset* lo = New<TBrelLineOffset>();
        lo->Line = TLine{0, 60, 0, 10, 60, 0};
        lo->dLen1 = 1, lo->dLen2 = 2;
        Add(BREL_LINEOFFSET, lo);
        TText_Struct* st = New<TText_Struct>();
        SetSxfText(st->str, "kept");
        st->text_x = 3, st->text_y = 4, st->height = 2, st->width = 6, st->b_pnt = 1, st->direct = 1;
        Add(BREL_SXFTEXT, st);
    }
    int32_t Export(const fs::path& f, int32_t mode = 1, const char* t1 = nullptr, const char* t2 = nullptr) {
        TPlotCtl* one[1] = {p};
        TDovList_p list{1, one};
        return DovToSxf2(p, &list, &field, A(f.string()).c_str(), mode, t1, t2);
    }
    // Runs the export into a recording form.
    std::vector<TCall> Record(int32_t mode = 1, TRecordingForm** form = nullptr) {
        std::vector<TCall> calls;
        LoadSxfLibraries();
        auto f = std::make_unique<TRecordingForm>(&calls);
        TRecordingForm* raw = f.get();
        SxfInstallForm(mode, std::move(f));
        EXPECT_EQ(Export(dir / "rec.sfc", mode), -1);
        if (form)
            *form = raw;
        return calls;
    }
    static std::vector<TCall> Features(const std::vector<TCall>& calls, TFeatureType k) {
        std::vector<TCall> out;
        for (const TCall& c : calls)
            if (c.What == "feature" && c.Kind == k)
                out.push_back(c);
        return out;
    }

    fs::path dir;
    TPlotCtl* p = nullptr;
    TDxfOutInfo field{};
    std::vector<std::string> messages;
    int32_t oldVersion = 0;
};

// ---- through the real library and reader

TEST_F(SxfExport, EveryFigureReadsBackFromTheFile) {
    EveryFigure();
    SetOutFlag(TOutSwitch::HatchSolid, true); // filled hatches
    const fs::path f = dir / "plan.sfc";
    ASSERT_EQ(Export(f, 1, A("作成者").c_str(), A("会社").c_str()), -1)
        << (messages.empty() ? "" : messages[0]);
    TSfcDocument doc;
    std::vector<TSfcIssue> issues;
    ASSERT_TRUE(ReadSfc(ReadAll(f), doc, issues));
    EXPECT_TRUE(issues.empty());
    // Header: the file's own name, the two texts (second first) and the writer.
    EXPECT_EQ(doc.fileName, "plan.sfc");
    EXPECT_EQ(doc.author, A("会社"));
    EXPECT_EQ(doc.organisation, A("作成者"));
    EXPECT_EQ(doc.translator, "KK.Kel Dov2SXF");
    ASSERT_EQ(doc.layers.size(), 1u);
    EXPECT_EQ(SxfText(doc.layers[0].name).bytes(), A("道路"));
    ASSERT_EQ(doc.fonts.size(), 1u);
    EXPECT_EQ(SxfText(doc.fonts[0].name).bytes(), A("ＭＳ ゴシック"));
    // The hatch's outline is a composite curve, its fill in the block.
    ASSERT_EQ(doc.curves.size(), 1u);
    ASSERT_EQ(doc.curves[0].features.size(), 1u);
    EXPECT_EQ(doc.curves[0].features[0].kind, fnPOLYLINE);
    ASSERT_EQ(doc.sfigs.size(), 1u);
    EXPECT_EQ(SxfText(doc.sfigs[0].sfig.name).bytes(), "b");
    EXPECT_EQ(doc.sfigs[0].sfig.flag, 2);
    std::map<TFeatureType, int> kinds;
    for (const TSfcFeature& x : doc.sfigs[0].features)
        ++kinds[x.kind];
    // Polylines: the polyline, polygon, rectangle, ellipse and curve; lines:
    // the line and the shortened line; texts: the text and the kept SXF text.
    const std::map<TFeatureType, int> want{
        {fnPOINT_MARKER, 1},          {fnLINE, 2}, {fnCIRCLE, 1}, {fnARC, 1}, {fnPOLYLINE, 5}, {fnTEXT, 2},
        {fnFILL_AREA_STYLE_COLOUR, 1}};
    EXPECT_EQ(kinds, want);
    std::vector<const TLine_Struct*> lines;
    for (const TSfcFeature& x : doc.sfigs[0].features)
        if (x.kind == fnLINE)
            lines.push_back(static_cast<const TLine_Struct*>(x.record));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0]->start_x, 1000);
    EXPECT_DOUBLE_EQ(lines[0]->end_y, 40000);
    // The shortened line: 1 off the start, 2 off the end.
    EXPECT_NEAR(lines[1]->start_x, 1000, 1e-6);
    EXPECT_NEAR(lines[1]->end_x, 8000, 1e-6);
    // The sheet places the block at 1 : 1000.
    ASSERT_EQ(doc.sheets.size(), 1u);
    EXPECT_EQ(doc.sheets[0].sheet.x, 420);
    EXPECT_EQ(doc.sheets[0].sheet.y, 297);
    ASSERT_EQ(doc.sheets[0].features.size(), 1u);
    ASSERT_EQ(doc.sheets[0].features[0].kind, fnSFIG_LOCATE);
    const auto& loc = *static_cast<const TSfigloc_Struct*>(doc.sheets[0].features[0].record);
    EXPECT_EQ(SxfText(loc.name).bytes(), "b");
    EXPECT_DOUBLE_EQ(loc.ratio_x, 0.001);
    // No working folder is left beside the file.
    int entries = 0;
    for (const auto& e : fs::directory_iterator(dir))
        entries += e.path().filename() != "plan.sfc";
    EXPECT_EQ(entries, 0);
}

TEST_F(SxfExport, ImportGivesTheSourceGeometryBack) {
    AddLine(1.25, 2.5, 30.125, 40.0625);
    AddCircle(80, 50, 5, kPi / 6, kPi / 3);
    Add(BREL_POLYLINE, Poly({{0, 0, 0}, {10.5, 0, 0}, {10.5, 10.25, 0}}));
    AddCircle(-20.5, 7.75, 3.5, 0, 2 * kPi);
    TPointX* pt = New<TPointX>();
    *pt = TPointX(5.5, 6.25, 0);
    Add(BREL_POINTZ, pt);
    AddText("測点", 100.5, 200.25, 0, 10);
    const fs::path f = dir / "geo.sfc", dov = dir / "geo.dov";
    ASSERT_EQ(Export(f), -1);
    ASSERT_EQ(brelSxfIn4(A(f.string()).c_str(), A(dov.string()).c_str(), 0, 20, sxfSFC, false, nullptr, 0.01),
              0);
    TPlotCtl* q = NewPlotCtl();
    const TScopeRestore guard([q] { DeletePlotCtl(q); });
    ASSERT_TRUE(brelFileToMem_NoUpdate(A(dov.string()).c_str(), q));
    std::vector<const THeader*> lines, arcs, polys;
    std::map<uint32_t, std::vector<const THeader*>> all;
    for (TBlock* b = q->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            all[h->nType].push_back(h);
            if (h->nType == BREL_LINE)
                lines.push_back(h);
            if (h->nType == BREL_CIRCLE)
                arcs.push_back(h);
            if (h->nType == BREL_POLYLINE)
                polys.push_back(h);
        }
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(arcs.size(), 2u);
    ASSERT_EQ(polys.size(), 1u);
    // The import reads survey axes: X and Y come back exchanged.
    const TLine& l = *static_cast<const TLine*>(lines[0]->lpData);
    EXPECT_NEAR(l.dY1, 1.25, 1e-6);
    EXPECT_NEAR(l.dX1, 2.5, 1e-6);
    EXPECT_NEAR(l.dY2, 30.125, 1e-6);
    EXPECT_NEAR(l.dX2, 40.0625, 1e-6);
    const TCircle& c = *static_cast<const TCircle*>(arcs[0]->lpData);
    EXPECT_NEAR(c.dY, 80, 1e-6);
    EXPECT_NEAR(c.dX, 50, 1e-6);
    EXPECT_NEAR(c.dR, 5, 1e-6);
    const TPolyLine& pl = *static_cast<const TPolyLine*>(polys[0]->lpData);
    ASSERT_EQ(pl.nN, 3);
    EXPECT_NEAR(pl.lpPoint[2].dY, 10.5, 1e-6);
    EXPECT_NEAR(pl.lpPoint[2].dX, 10.25, 1e-6);
    const TCircle& full = *static_cast<const TCircle*>(arcs[1]->lpData);
    EXPECT_NEAR(full.dY, -20.5, 1e-6);
    EXPECT_NEAR(full.dX, 7.75, 1e-6);
    EXPECT_NEAR(full.dR, 3.5, 1e-6);
    EXPECT_NEAR(full.dS2 - full.dS1, 2 * kPi, 1e-9);
    ASSERT_EQ(all[BREL_POINTZ].size(), 1u);
    const TPointX& q2 = *static_cast<const TPointX*>(all[BREL_POINTZ][0]->lpData);
    EXPECT_NEAR(q2.dY, 5.5, 1e-6);
    EXPECT_NEAR(q2.dX, 6.25, 1e-6);
    ASSERT_EQ(all[BREL_SXFTEXT].size(), 1u);
    const TText_Struct& t = *static_cast<const TText_Struct*>(all[BREL_SXFTEXT][0]->lpData);
    EXPECT_EQ(std::string(t.str), A("測点"));
    EXPECT_NEAR(t.text_x, 200.25, 1e-6);
    EXPECT_NEAR(t.text_y, 100.5, 1e-6);
    EXPECT_NEAR(t.height, 2.5, 1e-6);
}

// A file with a composite figure placed on its sheet, imported and written
// again: the figure is defined once with its shape and placed on the sheet.
TEST_F(SxfExport, CompositeFiguresOfAnImportedDrawing) {
    TSfcDocument in;
    TLayer_Struct layer{};
    SetSxfText(layer.name, A("道路"));
    layer.lflag = 1;
    in.layers.push_back(layer);
    TSfcAssembly& part = in.sfigs.emplace_back();
    part.kind = sxfAsmSfig;
    SetSxfText(part.sfig.name, A("部品"));
    part.sfig.flag = 4;
    const TLine_Struct pl{1, 2, 1, 1, 0, 0, 10, 0};
    in.AddFeature(part, fnLINE, &pl);
    TSfcAssembly& sheet = in.sheets.emplace_back();
    sheet.kind = sxfAsmSheet;
    SetSxfText(sheet.sheet.name, A("平面図"));
    sheet.sheet.SheetType = 2;
    const TLine_Struct sl{1, 3, 1, 1, 10, 20, 30, 40};
    in.AddFeature(sheet, fnLINE, &sl);
    TSfigloc_Struct loc{};
    loc.layer = 1;
    SetSxfText(loc.name, A("部品"));
    loc.x = 200, loc.y = 100, loc.ratio_x = loc.ratio_y = 1;
    in.AddFeature(sheet, fnSFIG_LOCATE, &loc);
    const fs::path src = dir / "in.sfc", dov = dir / "in.dov", out = dir / "out.sfc";
    std::ofstream(src, std::ios::binary) << WriteSfc(in);
    ASSERT_EQ(
        brelSxfIn4(A(src.string()).c_str(), A(dov.string()).c_str(), 0, 20, sxfSFC, false, nullptr, 0.01), 0);
    TPlotCtl* q = NewPlotCtl();
    const TScopeRestore guard([q] { DeletePlotCtl(q); });
    ASSERT_TRUE(brelFileToMem_NoUpdate(A(dov.string()).c_str(), q));
    TDxfOutInfo f = ZeroDxfOutInfo();
    TPlotCtl* one[1] = {q};
    TDovList_p list{1, one};
    ASSERT_EQ(DovToSxf2(q, &list, &f, A(out.string()).c_str(), 1, nullptr, nullptr), -1)
        << (messages.empty() ? "" : messages[0]);
    TSfcDocument back;
    std::vector<TSfcIssue> issues;
    ASSERT_TRUE(ReadSfc(ReadAll(out), back, issues));
    EXPECT_TRUE(issues.empty());
    const TSfcAssembly* partBack = nullptr;
    for (const TSfcAssembly& a : back.sfigs)
        if (SxfText(a.sfig.name).bytes() == A("部品"))
            partBack = &a;
    ASSERT_TRUE(partBack);
    EXPECT_EQ(partBack->sfig.flag, 4);
    ASSERT_EQ(partBack->features.size(), 1u);
    ASSERT_EQ(partBack->features[0].kind, fnLINE);
    const auto& l = *static_cast<const TLine_Struct*>(partBack->features[0].record);
    EXPECT_NEAR(l.end_x - l.start_x, 10, 1e-6);
    int placements = 0;
    for (const TSfcFeature& x : back.sheets.at(0).features)
        if (x.kind == fnSFIG_LOCATE &&
            SxfText(static_cast<const TSfigloc_Struct*>(x.record)->name).bytes() == A("部品")) {
            ++placements;
            const auto& pl2 = *static_cast<const TSfigloc_Struct*>(x.record);
            EXPECT_NEAR(pl2.x, 200, 1e-6);
            EXPECT_NEAR(pl2.y, 100, 1e-6);
        }
    EXPECT_EQ(placements, 1);
}

TEST_F(SxfExport, ModeZeroWritesP21) {
    AddLine(0, 0, 1, 1);
    const fs::path f = dir / "plan.p21";
    ASSERT_EQ(Export(f, 0), -1);
    TSfcDocument doc;
    std::vector<TSfcIssue> issues;
    ASSERT_TRUE(ReadP21(ReadAll(f), doc, issues));
    ASSERT_EQ(doc.sfigs.size(), 1u);
    ASSERT_EQ(doc.sfigs[0].features.size(), 1u);
    EXPECT_EQ(doc.sfigs[0].features[0].kind, fnLINE);
}

// ---- the calls of the library

TEST_F(SxfExport, OpenArgumentsAndCallOrder) {
    AddLine(0, 0, 1, 1);
    p->PaperLine.OutPaperLine = TLineState{1, 1, 0, 3};
    for (int32_t mode : {0, 1, 7}) {
        TRecordingForm* form = nullptr;
        const std::vector<TCall> calls = Record(mode, &form);
        ASSERT_FALSE(calls.empty());
        // The library writes into a folder of its own beside the target.
        const fs::path opened(FromAnsi(form->OpenName));
        EXPECT_EQ(opened.filename(), "rec.sfc") << mode;
        EXPECT_EQ(opened.parent_path().parent_path(), dir) << mode;
        EXPECT_EQ(form->Headers[2], "KK.Kel Dov2SXF");
        std::string order;
        for (const TCall& c : calls)
            order += c.What == "feature" ? c.Name + "," : c.What + std::to_string(c.Kind) + ",";
        EXPECT_EQ(order, "open0,table1,table4,table6,asm2,LINE,asm1,SFIG_LOCATE,POLYLINE,close0,") << mode;
    }
}

// ---- edge cases as tables

TEST_F(SxfExport, ArcAnglesAndFilledCircles) {
    struct TCase {
        const char* what;
        int32_t plotMode; // 1: a block in sheet millimetres, mirrored
        bool clip;
        int32_t mode;
        double s1, s2;
        int arcs, circles;
        double a0, a1; // first ARC's angles
    } cases[] = {
        {"plain arc", 0, false, 0, kPi / 6, kPi / 3, 1, 0, 30, 60},
        {"mirrored arc 30-60 gives 300-330", 1, false, 0, kPi / 6, kPi / 3, 1, 0, 300, 330},
        {"full circle", 0, false, 0, 0, 2 * kPi, 0, 1, 0, 0},
        {"filled circle: three rings", 0, false, 1 << 16, 0, 2 * kPi, 0, 3, 0, 0},
        // A clip window across the centre cuts each ring into two arcs.
        {"filled circle cut in two: six arcs", 0, true, 1 << 16, 0, 2 * kPi, 6, 0, -1, -1},
    };
    for (const TCase& c : cases) {
        for (THeader* h = p->lpTopBlock->lpTop; h; h = h->lpNext)
            h->bPlot = false;
        AddCircle(0, 0, 10, c.s1, c.s2, c.mode);
        field = ZeroDxfOutInfo();
        p->lpTopBlock->nPlotMode = c.plotMode;
        if (c.clip) {
            // A band through the centre that leaves the rings' left and right parts out.
            field.ClipFlg = 1;
            const TPointX w[4] = {{-2, -20, 0}, {2, -20, 0}, {2, 20, 0}, {-2, 20, 0}};
            std::copy(w, w + 4, field.ClipRect);
        }
        const std::vector<TCall> calls = Record();
        const auto arcs = Features(calls, fnARC), circles = Features(calls, fnCIRCLE);
        EXPECT_EQ(int(arcs.size()), c.arcs) << c.what;
        EXPECT_EQ(int(circles.size()), c.circles) << c.what;
        if (c.a0 >= 0 && !arcs.empty()) {
            const auto a = As<TArc_Struct>(arcs[0]);
            EXPECT_NEAR(a.start_angle, c.a0, 1e-9) << c.what;
            EXPECT_NEAR(a.end_angle, c.a1, 1e-9) << c.what;
        }
    }
}

TEST_F(SxfExport, Texts) {
    struct TCase {
        const char* what;
        const char* text;
        double angle;
        int32_t base;
        int16_t style, flags;
        int32_t scale;
        std::string str;
        int32_t bpnt, direct;
        double outAngle;
    } cases[] = {
        {"left bottom", "AB", 0, 10, 0, 0, 1000, "AB", 1, 1, 0},
        {"centre top", "AB", 0, 22, 0, 0, 1000, "AB", 8, 1, 0},
        // Shown at 200 degrees with "turn above pi": turned, 10 -> 32 -> 9.
        {"turned text", "AB", 200 * kPi / 180, 10, 0, 2, 1000, "AB", 9, 1, 20},
        {"scale mark", "S=%%s", 0, 10, 0, 0, 500, "S=500", 1, 1, 0},
        // A style name beginning with "@": vertical writing.
        {"vertical", "AB", 0, 10, 1, 0, 1000, "AB", 7, 2, 90},
    };
    for (const TCase& c : cases) {
        for (THeader* h = p->lpTopBlock->lpTop; h; h = h->lpNext)
            h->bPlot = false;
        p->lpViewAngle[0]->nScale = c.scale;
        AddText(c.text, 10, 10, c.angle, c.base, c.style, c.flags);
        const auto texts = Features(Record(), fnTEXT);
        ASSERT_EQ(texts.size(), 1u) << c.what;
        const auto t = As<TText_Struct>(texts[0]);
        EXPECT_EQ(std::string(t.str), c.str) << c.what;
        EXPECT_EQ(t.b_pnt, c.bpnt) << c.what;
        EXPECT_EQ(t.direct, c.direct) << c.what;
        EXPECT_NEAR(t.angle, c.outAngle, 1e-9) << c.what;
        EXPECT_DOUBLE_EQ(t.text_x, 10000) << c.what;
    }
}

TEST_F(SxfExport, LinesAndPolylines) {
    // A band style of width 2: one closed outline of five points.
    const double none[1] = {0};
    brelAddSXFLineStyle_mem(p, 2, "band", 0x200 | 0x100, 2, 0, none);
    TLine* l = New<TLine>();
    *l = TLine{0, 0, 0, 10, 0, 0};
    Add(BREL_LINE, l, 2);
    // Two equal points of a polyline are written once.
    Add(BREL_POLYLINE, Poly({{0, 0, 0}, {1, 1, 0}, {1.0000000001, 1, 0}, {2, 0, 0}}));
    const std::vector<TCall> calls = Record();
    const auto polys = Features(calls, fnPOLYLINE);
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_TRUE(Features(calls, fnLINE).empty());
    const auto band = As<TPolyline_Struct>(polys[0]);
    ASSERT_EQ(band.number, 5);
    EXPECT_EQ(As<TPolyline_Struct>(polys[1]).number, 3);
}

TEST_F(SxfExport, PointsBecomeMarkers) {
    p->lpViewAngle[0]->nScale = 500;
    for (uint32_t type : {BREL_POINT, BREL_POINTZ}) {
        TPointX* pt = New<TPointX>();
        *pt = TPointX(1.5, 2.5, 9);
        Add(type, pt);
    }
    TBrelPointCloud* pc = New<TBrelPointCloud>();
    pc->nN = 2;
    pc->lpPoint = static_cast<TPointXColor*>(brelAllocMem(2 * sizeof(TPointXColor)));
    for (int i = 0; i < 2; ++i) {
        new (&pc->lpPoint[i]) TPointXColor();
        pc->lpPoint[i].Pnt = TPointX(10 + i, 20, 0);
        pc->lpPoint[i].bPlot = true;
    }
    Add(BREL_POINTCLOUD, pc);
    const auto marks = Features(Record(), fnPOINT_MARKER);
    ASSERT_EQ(marks.size(), 4u);
    const double xs[4] = {1500, 1500, 10000, 11000};
    for (size_t i = 0; i < marks.size(); ++i) {
        const auto m = As<TPoint_Marker_Struct>(marks[i]);
        EXPECT_DOUBLE_EQ(m.start_x, xs[i]) << i;
        EXPECT_EQ(m.marker_code, 3);
        EXPECT_DOUBLE_EQ(m.scale, 500);
    }
}

// With blocks that cut windows into the blocks below them, blocks of SXF
// state 6 are written as ordinary blocks, which they are not without such
// windows.
TEST_F(SxfExport, ClipOutWindowsAndState6Blocks) {
    AddLine(0, 0, 100, 0);
    auto lineIn = [&](int32_t blockNo, double x1, double x2) {
        TLine* l = New<TLine>();
        *l = TLine{x1, 5, 0, x2, 5, 0};
        THeader* h = brelAddHeader_mem(p, blockNo);
        h->nType = BREL_LINE, h->nLayer = 1, h->nColor = 3, h->nAttr = 0, h->lpData = l, h->bPlot = true;
    };
    brelAddBlock_mem(p, 1, "window", 0);
    TBlock* window = p->lpLastBlock;
    lineIn(1, 45, 55);
    brelAddBlock_mem(p, 2, "state6", 0);
    TBlock* six = p->lpLastBlock;
    six->nStateFlg |= 6u << 28;
    lineIn(2, 0, 1);
    for (bool cutting : {false, true}) {
        window->nStateFlg = cutting ? (window->nStateFlg | (1u << 24)) : (window->nStateFlg & ~(3u << 24));
        window->nClpMode = cutting ? 2 : 0;
        window->dClpRect[0] = TPointD{40, -10};
        window->dClpRect[1] = TPointD{60, 10};
        const std::vector<TCall> calls = Record();
        std::vector<std::string> blocks;
        for (const TCall& c : calls)
            if (c.What == "asm" && c.Kind == sxfAsmSfig)
                blocks.push_back(SxfText(As<TSfigorg_Struct>(c).name).bytes());
        const auto lines = Features(calls, fnLINE);
        bool sixWritten = false;
        for (const auto& c : lines)
            sixWritten =
                sixWritten || (As<TLine_Struct>(c).start_y == 5000 && As<TLine_Struct>(c).end_x == 1000);
        EXPECT_EQ(sixWritten, cutting);
        if (cutting) {
            EXPECT_EQ(blocks, (std::vector<std::string>{"b", "window", "state6"}));
        } else {
            EXPECT_EQ(blocks, (std::vector<std::string>{"b", "window"}));
        }
    }
}

TEST_F(SxfExport, SheetAndFrames) {
    AddLine(0, 0, 1, 1);
    struct TCase {
        int32_t direct;
        TLineState in, out;
        int32_t x, y, frames;
    } cases[] = {
        {0, {0, 1, 0, 3}, {1, 1, 0, 3}, 420, 297, 1},
        {1, {0, 1, 0, 3}, {0, 1, 0, 3}, 297, 420, 0},
        {0, {1, 1, 0, 3}, {1, 1, 0, 3}, 420, 297, 2},
    };
    for (const TCase& c : cases) {
        p->lpViewAngle[0]->PaperSize.nDirect = c.direct;
        p->lpViewAngle[0]->PaperSize.nWidth = 420.7;
        p->lpViewAngle[0]->PaperSize.nHeight = 297.9;
        p->PaperLine.InPaperLine = c.in;
        p->PaperLine.OutPaperLine = c.out;
        const std::vector<TCall> calls = Record();
        int frames = 0;
        bool afterSheet = false;
        for (const TCall& k : calls) {
            if (k.What == "asm" && k.Kind == sxfAsmSheet) {
                const auto s = As<TSheet_Struct>(k);
                EXPECT_EQ(s.x, c.x);
                EXPECT_EQ(s.y, c.y);
                EXPECT_EQ(s.SheetType, 9);
                afterSheet = true;
            }
            if (afterSheet && k.What == "feature" && k.Kind == fnPOLYLINE) {
                ++frames;
                EXPECT_EQ(As<TPolyline_Struct>(k).number, 5);
            }
        }
        EXPECT_EQ(frames, c.frames) << c.direct;
    }
}

TEST_F(SxfExport, LinearDimensions) {
    auto* ds = New<TSetDStyle>();
    ds->nNo = 1, ds->nArrowNo1 = 4, ds->nArrowNo2 = 4, ds->dBlank = 1, ds->dExtLen = 2, ds->nTextNo = 0;
    p->lpDStyle[1] = ds;
    auto* a = New<TSetArrow>();
    a->Arrow.lFlg = 1; // both wings, open, 3 long at 30 degrees
    a->Arrow.FdWidth = 3;
    a->Arrow.FdAngle = 30;
    p->lpArrow[4] = a;
    struct TCase {
        const char* what;
        bool feature; // output switch 4
        const char* text;
        bool asFeature;
    } cases[] = {
        {"switch 4 on: one feature", true, "10.00", true},
        {"switch 4 off: decomposed", false, "10.00", false},
        // A line break in the text: decomposed even with switch 4 on.
        {"line break decomposed", true, "10.00\\P5", false},
    };
    for (const TCase& c : cases) {
        for (THeader* h = p->lpTopBlock->lpTop; h; h = h->lpNext)
            h->bPlot = false;
        auto* d = New<TBrelLineDim>();
        d->nDimStyle = 1;
        d->Line = TLine{0, 0, 0, 10, 0, 0};
        d->dDimDist = 5;
        d->dHeight = 2.5;
        const std::string t = c.text;
        d->lpStr = static_cast<char*>(brelAllocMem(int32_t(t.size() + 1)));
        std::memcpy(d->lpStr, t.c_str(), t.size() + 1);
        Add(BREL_LINEDIM, d);
        SetOutFlag(TOutSwitch::DimAsFeature, c.feature);
        const std::vector<TCall> calls = Record();
        const auto dims = Features(calls, fnLINEAR_DIMENSION);
        EXPECT_EQ(dims.size(), c.asFeature ? 1u : 0u) << c.what;
        if (c.asFeature && !dims.empty()) {
            const auto r = As<TLinearDim_Struct>(dims[0]);
            EXPECT_EQ(std::string(r.str), c.text) << c.what;
            EXPECT_EQ(r.arr1.code1, 9) << c.what;
            EXPECT_EQ(r.arr1.code2, 1) << c.what;
            EXPECT_NEAR(r.arr1.r, 3 / 7.5, 1e-12) << c.what;
            EXPECT_NEAR(std::hypot(r.sun_x2 - r.sun_x1, r.sun_y2 - r.sun_y1), 10000, 1e-6) << c.what;
        } else {
            EXPECT_GE(Features(calls, fnLINE).size() + Features(calls, fnPOLYLINE).size(), 3u) << c.what;
            EXPECT_FALSE(Features(calls, fnTEXT).empty()) << c.what;
        }
    }
}

TEST_F(SxfExport, HatchOutlinesWithoutFill) {
    THatchSolid* hs = New<THatchSolid>();
    AllocPolyLine(hs->Outer, 4);
    const TPointX o[4] = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}};
    std::copy(o, o + 4, hs->Outer.lpPoint);
    hs->nHole = 1;
    hs->lpHole = static_cast<TPolyLine*>(brelAllocMem(sizeof(TPolyLine)));
    new (hs->lpHole) TPolyLine();
    AllocPolyLine(hs->lpHole[0], 4);
    const TPointX i[4] = {{5, 5, 0}, {10, 5, 0}, {10, 10, 0}, {5, 10, 0}};
    std::copy(i, i + 4, hs->lpHole[0].lpPoint);
    Add(BREL_HATCHSOLID, hs);
    for (bool fill : {false, true}) {
        SetOutFlag(TOutSwitch::HatchSolid, fill);
        const std::vector<TCall> calls = Record();
        int curves = 0;
        for (const TCall& c : calls)
            curves += c.What == "asm" && c.Kind == sxfAsmCurve;
        const auto fills = Features(calls, fnFILL_AREA_STYLE_COLOUR);
        // Outline and hole: two closed polylines either way, as curves when filled.
        EXPECT_EQ(curves, fill ? 2 : 0);
        EXPECT_EQ(fills.size(), fill ? 1u : 0u);
        EXPECT_EQ(Features(calls, fnPOLYLINE).size(), 2u);
        if (fill && !fills.empty()) {
            const auto& r = *static_cast<const TFillArea_Style_Colour_Struct*>(
                static_cast<const void*>(fills[0].Bytes.data()));
            EXPECT_EQ(r.out_id, 1);
            EXPECT_EQ(r.number, 1);
        }
    }
}

// A raster of w x h pixels, half a unit a pixel.
void Place(TKelDibz& d, int w, int h, int bits = 24) {
    d.OrgDib() = TKelDib(w, h, bits);
    d.GetPixPos(0)->X = 0;
    d.GetPixPos(0)->Y = 0;
    d.GetPixPos(1)->X = w - 1;
    d.GetPixPos(1)->Y = h - 1;
    d.GetRealPos(0)->dX = 20;
    d.GetRealPos(0)->dY = 10;
    d.GetRealPos(1)->dX = 20 - (h - 1) * 0.5;
    d.GetRealPos(1)->dY = 10 + (w - 1) * 0.5;
    d.SetPosFlg(true);
    d.CalcParam();
}

// The rasters are held as a drawing holds them: the stored bytes of the
// placed raster (a one-bit image of 16 x 16 first).
TEST_F(SxfExport, OnlyTheFirstRasterIsWritten) {
    brelAddBlock_mem(p, 1, "b2", 0);
    TKelDibz one, two;
    Place(one, 16, 16, 1);
    Place(two, 5, 2);
    THeader* h1 = Add(BREL_DIBDATA, nullptr);
    SetFigureDibz(h1, one);
    THeader* h2 = brelAddHeader_mem(p, 1);
    *h2 = *h1;
    h2->lpNext = nullptr;
    h2->lpParent = p->lpLastBlock;
    h2->lpData = nullptr;
    h2->HeaderID = h1->HeaderID + 1;
    SetFigureDibz(h2, two);
    const fs::path f = dir / "plan.sfc";
    const int32_t r = Export(f);
    ASSERT_EQ(r, -1) << (messages.empty() ? "" : messages[0]);
    EXPECT_TRUE(fs::exists(dir / "plan.tif"));
    if (std::system("tiffinfo -h >/dev/null 2>&1") != 127) {
        int rc = 0;
        const std::string t = test::RunCommand("tiffinfo '" + (dir / "plan.tif").string() + "'", rc);
        EXPECT_NE(t.find("Image Width: 16 Image Length: 16"), std::string::npos) << t;
        EXPECT_NE(t.find("Bits/Sample: 1"), std::string::npos) << t;
    }
    TSfcDocument doc;
    std::vector<TSfcIssue> issues;
    ASSERT_TRUE(ReadSfc(ReadAll(f), doc, issues));
    int rasters = 0, locates = 0;
    for (const TSfcAssembly& a : doc.sfigs) {
        const std::string n = SxfText(a.sfig.name).bytes();
        if (n == "$$RASTER$$plan.tif") {
            ++rasters;
            EXPECT_EQ(a.sfig.flag, 3);
            ASSERT_EQ(a.features.size(), 1u);
            const auto& pl = *static_cast<const TPolyline_Struct*>(a.features[0].record);
            EXPECT_EQ(pl.number, 5);
        }
        for (const TSfcFeature& x : a.features)
            locates +=
                x.kind == fnSFIG_LOCATE &&
                SxfText(static_cast<const TSfigloc_Struct*>(x.record)->name).bytes() == "$$RASTER$$plan.tif";
    }
    EXPECT_EQ(rasters, 1);
    EXPECT_EQ(locates, 1);
    // Imported and written again: the raster figure takes the new file's name.
    const fs::path dov = dir / "plan.dov", again = dir / "again.sfc";
    ASSERT_EQ(brelSxfIn4(A(f.string()).c_str(), A(dov.string()).c_str(), 0, 20, sxfSFC, false, nullptr, 0.01),
              0);
    TPlotCtl* q = NewPlotCtl();
    const TScopeRestore guard([q] { DeletePlotCtl(q); });
    ASSERT_TRUE(brelFileToMem_NoUpdate(A(dov.string()).c_str(), q));
    TPlotCtl* list1[1] = {q};
    TDovList_p list{1, list1};
    TDxfOutInfo f2 = ZeroDxfOutInfo();
    ASSERT_EQ(DovToSxf2(q, &list, &f2, A(again.string()).c_str(), 1, nullptr, nullptr), -1);
    TSfcDocument back;
    ASSERT_TRUE(ReadSfc(ReadAll(again), back, issues));
    std::vector<std::string> names;
    for (const TSfcAssembly& a : back.sfigs)
        names.push_back(SxfText(a.sfig.name).bytes());
    EXPECT_NE(std::find(names.begin(), names.end(), "$$RASTER$$again.tif"), names.end());
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.rfind("$$RASTER$$", 0) == 0; }),
              1);
    EXPECT_TRUE(fs::exists(dir / "again.tif"));
}

// Shapes of a composite figure placed at (100, 50), turned 90 degrees, at
// twice their size: (x, y) -> (100 - 2y, 50 + 2x).
TEST_F(SxfExport, PlacedShapesMoveTurnAndScale) {
    const TSxfPlacement P{100, 50, 90, 2};
    TLine_Struct l{1, 1, 1, 1, 1, 0, 0, 3};
    TransformSxfShape(fnLINE, &l, P);
    EXPECT_NEAR(l.start_x, 100, 1e-12);
    EXPECT_NEAR(l.start_y, 52, 1e-12);
    EXPECT_NEAR(l.end_x, 94, 1e-12);
    EXPECT_NEAR(l.end_y, 50, 1e-12);
    TArc_Struct a{1, 1, 1, 1, 0, 0, 5, 0, 0, 300, 330};
    TransformSxfShape(fnARC, &a, P);
    EXPECT_NEAR(a.radius, 10, 1e-12);
    EXPECT_NEAR(a.start_angle, 30, 1e-9); // 390 brought into [0, 360)
    EXPECT_NEAR(a.end_angle, 60, 1e-9);
    TText_Struct t{};
    t.height = 2, t.width = 3, t.angle = 0, t.text_x = 1;
    TransformSxfShape(fnTEXT, &t, P);
    EXPECT_NEAR(t.height, 4, 1e-12);
    EXPECT_NEAR(t.width, 6, 1e-12);
    EXPECT_NEAR(t.angle, 90, 1e-12);
    EXPECT_NEAR(t.text_y, 52, 1e-12);
    TSfigloc_Struct loc{};
    loc.ratio_x = loc.ratio_y = 0.5;
    TransformSxfShape(fnSFIG_LOCATE, &loc, P);
    EXPECT_NEAR(loc.ratio_x, 1, 1e-12);
    EXPECT_NEAR(loc.angle, 90, 1e-12);
    TFillArea_Style_Hatching_Struct h{};
    h.hatch_number = 1;
    h.hatch_start_x[0] = 1, h.hatch_spacing[0] = 1.5, h.hatch_angle[0] = 280;
    TransformSxfShape(fnFILL_AREA_STYLE_HATCHING, &h, P);
    EXPECT_NEAR(h.hatch_start_y[0], 52, 1e-12);
    EXPECT_NEAR(h.hatch_spacing[0], 3, 1e-12);
    EXPECT_NEAR(h.hatch_angle[0], 10, 1e-9);
}

// Renumbering touches only the number fields of a record: the names of
// tiles and hatches stay as they are.
TEST_F(SxfExport, RenumberingKeepsNames) {
    TSXFCurveIDTable curves;
    curves.Add(7, 3);
    TFillArea_Style_Tiles_Struct t{};
    t.layer = 1;
    SetSxfText(t.name, "tile-pattern");
    t.hatch_color = 5;
    t.out_id = 7;
    RenumberSxfShape(p, curves, fnFILL_AREA_STYLE_TILES, &t, 1);
    EXPECT_EQ(std::string(t.name), "tile-pattern");
    EXPECT_EQ(t.out_id, 3);
    TExternally_Defined_Hatch_Struct e{};
    SetSxfText(e.name, "hatch-name");
    e.out_id = 8; // not in the table
    RenumberSxfShape(p, curves, fnEXTERNALLY_DEFINED_HATCH, &e, 1);
    EXPECT_EQ(std::string(e.name), "hatch-name");
    EXPECT_EQ(e.out_id, -1);
}

// ---- failures and the faults mended

TEST_F(SxfExport, LongNamesAndTextsAreRefused) {
    AddLine(0, 0, 1, 1);
    const std::string longText(257, 'x');
    struct TCase {
        const char* what;
        fs::path file;
        const char* t1;
        const char* t2;
    } cases[] = {
        {"file name", dir / std::string(250, 'a').append(".sfc"), nullptr, nullptr},
        {"first text", dir / "a.sfc", longText.c_str(), nullptr},
        {"second text", dir / "a.sfc", nullptr, longText.c_str()},
    };
    for (const TCase& c : cases) {
        messages.clear();
        EXPECT_EQ(Export(c.file, 1, c.t1, c.t2), 0) << c.what;
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_NE(messages[0].find("256バイトを超えています"), std::string::npos) << c.what;
        EXPECT_FALSE(fs::exists(dir / "a.sfc")) << c.what;
    }
}

TEST_F(SxfExport, FailedOpenSendsTheLibraryMessage) {
    AddLine(0, 0, 1, 1);
    std::vector<TCall> calls;
    LoadSxfLibraries();
    auto form = std::make_unique<TRecordingForm>(&calls);
    form->FailOpen = true;
    SxfInstallForm(1, std::move(form));
    EXPECT_EQ(Export(dir / "a.sfc"), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("書込み不可 : 77 : 理由"), std::string::npos) << messages[0];
    bool logged = false;
    for (const std::string& l : SxfExportLog())
        logged = logged || l.find("書込み不可 : 77 : 理由") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(SxfExport, LibraryLoadFailureIsCaught) {
    AddLine(0, 0, 1, 1);
    SetSxfLibraryLoader([] { throw EKelError("libsxf.so が見つかりません"); });
    EXPECT_EQ(Export(dir / "a.sfc"), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("libsxf.so が見つかりません"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "a.sfc"));
}

TEST_F(SxfExport, CurrentDirectoryStaysAndRelativeNamesWork) {
    AddLine(0, 0, 1, 1);
    const fs::path before = fs::current_path();
    fs::create_directories(dir / "work");
    fs::current_path(dir / "work");
    struct TBack {
        fs::path p;
        ~TBack() { fs::current_path(p); }
    } back{before};
    fs::create_directories(dir / "out");
    TPlotCtl* one[1] = {p};
    TDovList_p list{1, one};
    EXPECT_EQ(DovToSxf2(p, &list, &field, "../out/rel.sfc", 1, nullptr, nullptr), -1);
    EXPECT_EQ(fs::current_path(), dir / "work");
    EXPECT_TRUE(fs::exists(dir / "out" / "rel.sfc"));
}

TEST_F(SxfExport, FaultsKeepTheOlderFileAndRestoreSystemLayers) {
    AddLine(0, 0, 1, 1);
    brelAddLayer_mem(p, 4093, "Lu_TIN", 3, 0);
    brelAddLayer_mem(p, 4094, "Lu_TIN_OUTER", 3, 0);
    brelAddLayer_mem(p, 4091, "Lu_HICN", 3, 0);
    p->lpLayer[4091]->bVisible = 0; // a hidden contour layer stays hidden
    const fs::path f = dir / "keep.sfc";
    struct TCase {
        const char* what;
        const char* failStep; // the step that throws, or null
        bool failClose;
        std::string caption;
    } cases[] = {
        {"throw in the tables", "SXF_WriteTables", false, "SXF出力(SXF_WriteTables)"},
        {"throw in the assembly", "SXF_WriteAssemble", false, "SXF出力(SXF_WriteAssemble)"},
        {"library fails to close", nullptr, true, "SXF出力"},
    };
    for (const TCase& c : cases) {
        std::ofstream(f, std::ios::binary) << "previous";
        messages.clear();
        field.TinMode = 0;
        field.ContourMode = 1;
        std::vector<int32_t> seen;
        SetSxfStepObserver([&](const std::string& step) {
            seen = {p->lpLayer[4093]->bVisible, p->lpLayer[4094]->bVisible, p->lpLayer[4091]->bVisible};
            if (c.failStep && step == c.failStep)
                throw EKelError("故障");
        });
        std::vector<TCall> calls;
        if (c.failClose) {
            LoadSxfLibraries();
            auto form = std::make_unique<TRecordingForm>(&calls);
            form->FailClose = true;
            SxfInstallForm(1, std::move(form));
        } else {
            SxfInstallForm(1, nullptr);
        }
        EXPECT_EQ(Export(f), 0) << c.what;
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0].substr(0, messages[0].find('|')), c.caption) << c.what;
        // Hidden during the export, shown again afterwards.
        EXPECT_EQ(seen, (std::vector<int32_t>{0, 0, 0})) << c.what;
        EXPECT_NE(p->lpLayer[4093]->bVisible, 0) << c.what;
        EXPECT_NE(p->lpLayer[4094]->bVisible, 0) << c.what;
        EXPECT_EQ(p->lpLayer[4091]->bVisible, 0) << c.what;
        EXPECT_EQ(ReadAll(f), "previous") << c.what;
        int entries = 0;
        for (const auto& e : fs::directory_iterator(dir))
            entries += e.path() != f;
        EXPECT_EQ(entries, 0) << c.what;
    }
}

TEST_F(SxfExport, SystemLayersAreRestoredAfterASuccessfulExport) {
    AddLine(0, 0, 1, 1);
    brelAddLayer_mem(p, 4093, "Lu_TIN", 3, 0);
    brelAddLayer_mem(p, 4092, "Lu_LWCN", 3, 0);
    field.TinMode = 0;
    field.ContourMode = 1;
    std::vector<int32_t> seen;
    SetSxfStepObserver([&](const std::string&) {
        seen = {p->lpLayer[4093]->bVisible, p->lpLayer[4092]->bVisible};
    });
    EXPECT_EQ(Export(dir / "ok.sfc"), -1);
    // The surface hidden, the shown contour layer kept during the export.
    EXPECT_EQ(seen, (std::vector<int32_t>{0, -1}));
    EXPECT_NE(p->lpLayer[4093]->bVisible, 0);
    EXPECT_NE(p->lpLayer[4092]->bVisible, 0);
}

TEST_F(SxfExport, KeptSxfTexts) {
    for (int32_t survey : {0, 2}) {
        for (THeader* h = p->lpTopBlock->lpTop; h; h = h->lpNext)
            h->bPlot = false;
        TText_Struct* t = New<TText_Struct>();
        SetSxfText(t->str, "kept");
        t->text_x = 3, t->text_y = 4, t->height = 2, t->width = 6, t->spc = 0.5, t->angle = 30;
        t->b_pnt = 1, t->direct = 1;
        Add(BREL_SXFTEXT, t);
        field = ZeroDxfOutInfo();
        field.bSurvey = survey;
        const auto texts = Features(Record(), fnTEXT);
        ASSERT_EQ(texts.size(), 1u) << survey;
        const auto r = As<TText_Struct>(texts[0]);
        EXPECT_EQ(std::string(r.str), "kept");
        EXPECT_DOUBLE_EQ(r.height, 2000);
        EXPECT_DOUBLE_EQ(r.width, 6000);
        EXPECT_DOUBLE_EQ(r.spc, 500);
        // Survey axes: the angle from north.
        EXPECT_NEAR(r.angle, survey ? 60 : 30, 1e-9) << survey;
    }
}

TEST_F(SxfExport, FigureWithoutLayerIsSkippedAndLogged) {
    AddLine(0, 0, 1, 1);
    TLine* l = New<TLine>();
    *l = TLine{0, 0, 0, 5, 5, 0};
    THeader* h = Add(BREL_LINE, l);
    h->nLayer = 77;
    const auto lines = Features(Record(), fnLINE);
    EXPECT_EQ(lines.size(), 1u);
    bool logged = false;
    for (const std::string& s : SxfExportLog())
        logged = logged || s.find("レイヤ(77)") != std::string::npos;
    EXPECT_TRUE(logged);
}

// The module's start in the export library declares the SXF record and
// fills its writer; its end empties the writer again.
TEST_F(SxfExport, EditWindowEntriesWriteBothForms) {
    AddLine(0, 0, 1, 1);
    InstallSxfFormatWriter();
    const TScopeRestore reset(&RemoveSxfFormatWriter);
    const TExchangeFormat* sxf = FindFormat(kSxfFormat);
    ASSERT_TRUE(sxf && sxf->Write);
    EXPECT_EQ(FormatOfSaveFile("a.SFC"), sxf);
    EXPECT_EQ(FormatOfSaveFile("a.p21"), sxf);
    // One writer for both forms, the form by the save row.
    TDxfOption opt;
    opt.SetHatchSolid(true);
    SetOutFlag(TOutSwitch::HatchSolid, false);
    const fs::path sfc = dir / "page.sfc", p21 = dir / "page.p21";
    EXPECT_TRUE(test::WriteThroughRecord(*sxf, p, sfc, opt, stSfc));
    EXPECT_TRUE(test::WriteThroughRecord(*sxf, p, p21, opt, stP21));
    // The fill switch is back as it was.
    EXPECT_FALSE(OutFlag(TOutSwitch::HatchSolid));
    TSfcDocument a, b;
    std::vector<TSfcIssue> issues;
    ASSERT_TRUE(ReadSfc(ReadAll(sfc), a, issues));
    ASSERT_TRUE(ReadP21(ReadAll(p21), b, issues));
    ASSERT_EQ(a.sfigs.size(), 1u);
    ASSERT_EQ(b.sfigs.size(), 1u);
    EXPECT_EQ(a.sfigs[0].features.size(), b.sfigs[0].features.size());
    RemoveSxfFormatWriter();
    EXPECT_FALSE(sxf->Write);
}

// The edit window hands over UTF-8 names: one the code page spells is
// written under its own name; the SXF library opens files by code-page
// names, so one it cannot spell ("é") is refused with a message and nothing
// is written under another name.
TEST_F(SxfExport, EditWindowNamesAsGiven) {
    AddLine(0, 0, 1, 1);
    TDxfOption opt;
    TPlotCtl* one[1] = {p};
    EXPECT_EQ(EditWindowSxfOut(one, 1, (dir / "道路 案1.sfc").string().c_str(), &opt, 1), 1);
    EXPECT_TRUE(fs::is_regular_file(dir / "道路 案1.sfc"));
    messages.clear();
    EXPECT_EQ(EditWindowSxfOut(one, 1, (dir / "café.sfc").string().c_str(), &opt, 1), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("環境依存文字"), std::string::npos) << messages[0];
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"道路 案1.sfc"});
}

TEST_F(SxfExport, EmptyListWritesNothing) {
    TPlotCtl* none[2] = {nullptr, nullptr};
    TDovList_p nulls{2, none};
    EXPECT_EQ(DovToSxf2(p, &nulls, &field, A((dir / "x.sfc").string()).c_str(), 1, nullptr, nullptr), 0);
    TDovList_p empty{0, nullptr};
    EXPECT_EQ(DovToSxf2(p, &empty, &field, A((dir / "x.sfc").string()).c_str(), 1, nullptr, nullptr), 0);
    EXPECT_EQ(DovToSxf2(p, nullptr, &field, A((dir / "x.sfc").string()).c_str(), 1, nullptr, nullptr), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(fs::exists(dir / "x.sfc"));
}

} // namespace
} // namespace kel
