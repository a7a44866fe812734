// A drawing of the simple figure kinds written as DXF and read back through
// the engine's DXF import: the same geometry comes back.
#include "export/dxf/DxfExport.h"

#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/dxfimport/DxfImport.h"
#include "export/options/OutSwitches.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

namespace kel {
namespace {

template <class T> T* NewRec() {
    T* t = static_cast<T*>(brelAllocMem(sizeof(T)));
    new (t) T();
    return t;
}

THeader* Add(TPlotCtl* p, uint32_t type, void* data) {
    THeader* h = brelAddHeader_mem(p, 0);
    h->nType = type;
    h->nLayer = 1;
    h->nColor = 3;
    h->lpData = data;
    h->bPlot = true;
    return h;
}

TEST(DxfRoundTripTest, SimpleFiguresComeBack) {
    ResetOutFlags();
    const std::filesystem::path dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "dxf" / "roundtrip";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "all.dxf";
    TPlotCtl* p = NewPlotCtl();
    brelAddBlock_mem(p, 0, "b", 0);
    TSetViewAngle v{};
    v.nScale = 1000;
    brelAddViewAngle(p, 0, &v);
    brelAddLayer_mem(p, 1, ToAnsi("中心線").bytes().c_str(), 3, 0);
    brelAddTextStyle_mem(p, 1, "std", 2.5f, 2.5f, 0);
    p->PaperLine.InPaperLine.nFlg = 0;
    p->PaperLine.OutPaperLine.nFlg = 0;
    auto* l = NewRec<TLine>();
    *l = TLine{0, 0, 0, 10, 5, 0};
    Add(p, BREL_LINE, l);
    auto* c = NewRec<TCircle>();
    c->dX = 5;
    c->dY = 5;
    c->dR = 2;
    c->dS2 = 2 * M_PI;
    Add(p, BREL_CIRCLE, c);
    auto* a = NewRec<TCircle>();
    a->dX = 1;
    a->dY = 2;
    a->dR = 3;
    a->dS2 = M_PI / 2;
    Add(p, BREL_CIRCLE, a);
    auto* pl = NewRec<TPolyLine>();
    AllocPolyLine(*pl, 3);
    pl->lpPoint[0] = {0, 0, 0};
    pl->lpPoint[1] = {4, 0, 0};
    pl->lpPoint[2] = {4, 3, 0};
    Add(p, BREL_POLYLINE, pl);
    auto* t = NewRec<TText>();
    const std::string s = ToAnsi("測点").bytes();
    t->nBase = 10;
    t->dX = 3;
    t->dY = 4;
    t->dHeight = 2.5;
    t->lpStr = static_cast<char*>(brelAllocMem(int32_t(s.size() + 1)));
    std::memcpy(t->lpStr, s.c_str(), s.size() + 1);
    Add(p, BREL_TEXT, t)->nAttr = 1;
    // Surveying axes, as the hosts export: the import exchanges X and Y
    // back, so the drawing's own coordinates return.
    TDxfOutInfo f = ZeroDxfOutInfo();
    f.bSurvey = 2;
    ASSERT_EQ(DovToDxf(p, &f, ToAnsi(file.string()).bytes().c_str()), -1);
    DeletePlotCtl(p);

    std::map<uint32_t, int> kinds;
    bool line = false, circle = false, arc = false, poly = false, text = false, layer = false;
    TDxfInParams params;
    params.DxfFile = file.string();
    params.DovFile = (dir / "all.dov").string();
    params.SkipSave = true;
    params.Inspect = [&](const TPlotCtl& d) {
        for (int i = 0; i < kLayerCount; ++i)
            if (d.lpLayer[i] && std::string(d.lpLayer[i]->szName) == ToAnsi("中心線").bytes())
                layer = true;
        for (TBlock* b = d.lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext) {
                ++kinds[h->nType];
                if (h->nType == BREL_LINE) {
                    const TLine& q = *static_cast<const TLine*>(h->lpData);
                    line =
                        line || (std::fabs(q.dX2 - 10) < 1e-9 && std::fabs(q.dY2 - 5) < 1e-9 && q.dX1 == 0);
                } else if (h->nType == BREL_CIRCLE) {
                    const TCircle& q = *static_cast<const TCircle*>(h->lpData);
                    if (std::fabs(q.dR - 2) < 1e-9 && std::fabs(q.dX - 5) < 1e-9)
                        circle = true;
                    if (std::fabs(q.dR - 3) < 1e-9 && std::fabs(q.dX - 1) < 1e-9 &&
                        std::fabs(std::fmod(q.dS2 - q.dS1 + 4 * M_PI, 2 * M_PI) - M_PI / 2) < 1e-9)
                        arc = true;
                } else if (h->nType == BREL_POLYLINE) {
                    const TPolyLine& q = *static_cast<const TPolyLine*>(h->lpData);
                    poly = q.nN == 3 && std::fabs(q.lpPoint[2].dY - 3) < 1e-9;
                } else if (h->nType == BREL_TEXT) {
                    const TText& q = *static_cast<const TText*>(h->lpData);
                    text = q.lpStr && std::string(q.lpStr) == s && std::fabs(q.dX - 3) < 1e-9;
                }
            }
    };
    std::vector<std::string> log;
    ASSERT_EQ(DxfImport(params, &log), kDxfInOk) << (log.empty() ? "" : log.back());
    EXPECT_TRUE(layer);
    EXPECT_TRUE(line);
    EXPECT_TRUE(circle);
    EXPECT_TRUE(arc);
    EXPECT_TRUE(poly);
    EXPECT_TRUE(text);
    EXPECT_EQ(kinds[BREL_LINE], 1);
    EXPECT_EQ(kinds[BREL_CIRCLE], 2);
    EXPECT_EQ(kinds[BREL_POLYLINE], 1);
    EXPECT_EQ(kinds[BREL_TEXT], 1);
}

} // namespace
} // namespace kel
