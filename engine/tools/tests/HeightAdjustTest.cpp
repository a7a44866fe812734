// Bulk height adjustment through the tool on an edit window: operations,
// targets, the surface meshes, the questions, and one undo step for all.
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/editwin/DwaUndo.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditWindow.h"
#include "engine/sxf/SxfFeature.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/SurfaceList.h"
#include "engine/tin/TinFigures.h"
#include "engine/tools/HeightAdjust.h"
#include "engine/tools/LuTools.h"

#include <cstring>
#include <memory>

using namespace kel;
using kel::dovtest::NewRecord;

namespace {

class TFakeHOpForm : public IHOpForm {
public:
    int32_t Sele = 1, Op = 0;
    bool Tin = false;
    double Value = 1.5;
    bool Shown = false;
    void Show() override { Shown = true; }
    void Hide() override { Shown = false; }
    void SetEnabled(bool) override {}
    void* Widget() override { return this; }
    int32_t HOpSeleMode() override { return Sele; }
    bool HOpTinFlg() override { return Tin; }
    int32_t HOpIdx() override { return Op; }
    double HOpValue() override { return Value; }
};

class HeightAdjustTest : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        RegisterHeightTools();
        // Figures made by the surface display carry ID 0; ours start at 1.
        p_->ID_Current = 1;
        EditDialogServices() = TEditDialogServices{};
        EditDialogServices().Ask = [this](void*, const std::string& s, TAskKind, TAskIcon) {
            Asked.push_back(s);
            return Answers.empty() ? true
                                   : (Answers.front() ? (Answers.erase(Answers.begin()), true)
                                                      : (Answers.erase(Answers.begin()), false));
        };
        EditDialogServices().Inform = [this](void*, const std::string& s, TAskIcon) { Told.push_back(s); };
        Win = TEditWindow::Create(p_, false);
        Win->ToolMgr().SetHelpMode(hmLU);
        Win->ToolMgr().SetToolFlg(kToolFactShapeHeight);
        Tool = dynamic_cast<TToolFactShapeHeight*>(Win->ToolMgr().CurTool());
        ASSERT_NE(Tool, nullptr);
        auto form = std::make_unique<TFakeHOpForm>();
        Form = form.get();
        Tool->SetForm(std::move(form));
    }
    void TearDown() override {
        Win.reset();
        EditDialogServices() = TEditDialogServices{};
        DrawingTestBase::TearDown();
    }
    THeader* Poly(const std::vector<TPointX>& pts, uint16_t layer = 0) {
        THeader* h = AddFigure(0, BREL_POLYLINE, NewPolyLine(pts), layer);
        h->bPlot = true;
        h->HeaderID = p_->ID_Current++;
        return h;
    }
    static std::vector<double> Zs(THeader* h) {
        std::vector<double> z;
        const auto* p = static_cast<TPolyLine*>(h->lpData);
        for (int32_t i = 0; i < p->nN; ++i)
            z.push_back(p->lpPoint[i].dZ);
        return z;
    }
    void AddSurface() {
        TDwaDelaunay& m = Lux.MeshList().GetItems(Lux.MeshList().Emplace());
        for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}})
            m.AddPoint(x, y, 100);
        ASSERT_EQ(m.Mesh2(nullptr), 2);
        Win->SetLux(&Lux);
    }
    double MeshZ(int32_t i) { return Lux.MeshList().GetItems(0).GetVertex(i)->z; }

    std::shared_ptr<TEditWindow> Win;
    TToolFactShapeHeight* Tool = nullptr;
    TFakeHOpForm* Form = nullptr;
    TLuxFile Lux;
    std::vector<std::string> Asked, Told;
    std::vector<bool> Answers;
};

} // namespace

TEST_F(HeightAdjustTest, OperationsOnAllFigures) {
    struct TCase {
        int32_t op;
        double c;
        std::vector<double> z, want;
        const char* name;
    };
    const TCase cases[] = {
        {0, 1.5, {10, 12}, {11.5, 13.5}, "加算"},
        {1, 2, {10, 12}, {8, 10}, "減算"},
        {2, 3, {10, 12}, {30, 36}, "乗算"},
        {3, 1000, {2500, 5}, {2.5, 0.005}, "除算"},
    };
    for (const TCase& c : cases) {
        THeader* h = Poly({{0, 0, c.z[0]}, {1, 0, c.z[1]}});
        Form->Op = c.op, Form->Value = c.c, Form->Sele = 1;
        Asked.clear();
        ASSERT_TRUE(Form->OnApply ? (Form->OnApply(), true) : false);
        EXPECT_EQ(Zs(h), c.want) << c.name;
        ASSERT_EQ(Asked.size(), 1u);
        EXPECT_NE(Asked[0].find(std::string("演算：") + c.name), std::string::npos) << Asked[0];
        h->bPlot = false; // out of the next case's "all figures"
    }
    EXPECT_NE(Asked[0].find("係数：1000.000000"), std::string::npos);
    EXPECT_TRUE(Win->Modified());
}

TEST_F(HeightAdjustTest, NothingHappensQuietlyOrWithAWarning) {
    THeader* h = Poly({{0, 0, 10}, {1, 0, 12}});
    const int32_t undo0 = Win->GetUndoList()->Count();
    Form->Op = 2, Form->Value = 0;
    EXPECT_FALSE(Tool->Apply());
    EXPECT_TRUE(Asked.empty() && Told.empty()) << "coefficient 0: no message";
    Form->Value = 2, Form->Sele = 2, Form->Tin = false;
    EXPECT_FALSE(Tool->Apply());
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_EQ(Told[0], "調整対象となる図形がありません\r\n処理を中断します");
    Form->Sele = 1;
    Answers = {false};
    EXPECT_FALSE(Tool->Apply()) << "cancelled at the confirmation";
    Form->Op = 7;
    EXPECT_FALSE(Tool->Apply());
    EXPECT_EQ(Told.back(), "無効な演算");
    EXPECT_EQ(Zs(h), (std::vector<double>{10, 12}));
    EXPECT_EQ(Win->GetUndoList()->Count(), undo0) << "no undo step for a run that changes nothing";
    EXPECT_FALSE(Win->Modified());
}

// A drawing whose only shown figure is a surface figure: the run goes on to
// the confirmation and changes nothing of the figure; with the figure
// hidden there is nothing to adjust.
TEST_F(HeightAdjustTest, ASurfaceFigureAloneIsNoTargetButNoEmptyDrawing) {
    THeader* tinFig = Poly({{0, 0, 5}, {1, 0, 5}}, LU_TIN);
    Form->Sele = 1, Form->Tin = false, Form->Op = 0, Form->Value = 1;
    EXPECT_TRUE(Tool->Apply());
    EXPECT_TRUE(Told.empty());
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].rfind("標高値調整を実行します", 0), 0u);
    EXPECT_EQ(Zs(tinFig), (std::vector<double>{5, 5}));
    tinFig->bPlot = false;
    EXPECT_FALSE(Tool->Apply());
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_EQ(Told[0], "調整対象となる図形がありません\r\n処理を中断します");
}

TEST_F(HeightAdjustTest, SelectionTargetsAndTheSurfaceInOneUndoStep) {
    AddSurface();
    THeader* a = Poly({{0, 0, 10}, {1, 0, 12}});
    THeader* b = Poly({{0, 0, 20}, {1, 0, 22}});
    THeader* tinFig = Poly({{0, 0, 5}, {1, 0, 5}}, LU_TIN);
    Win->SelectHeader(a, -1);
    Win->SelectHeader(tinFig, -1);
    Form->Sele = 0, Form->Tin = true, Form->Op = 0, Form->Value = 1;
    ASSERT_TRUE(Tool->Apply());
    EXPECT_EQ(Zs(a), (std::vector<double>{11, 13}));
    EXPECT_EQ(Zs(b), (std::vector<double>{20, 22})) << "not selected";
    EXPECT_EQ(MeshZ(0), 101);
    EXPECT_EQ(Win->SelectList().Count(), 0);
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_EQ(Zs(a), (std::vector<double>{10, 12}));
    EXPECT_EQ(MeshZ(0), 100) << "one undo restores figures and meshes";
    ASSERT_TRUE(Win->RedoCommand());
    EXPECT_EQ(Zs(a), (std::vector<double>{11, 13}));
    EXPECT_EQ(MeshZ(0), 101);
}

// With a history that keeps no item an adjustment of figures and surface
// still changes both, twice over, and leaves nothing to undo.
TEST_F(HeightAdjustTest, AdjustsWhenTheHistoryKeepsNoItem) {
    AddSurface();
    THeader* a = Poly({{0, 0, 10}, {1, 0, 12}});
    Win->GetUndoList()->SetMaxCount(0);
    Form->Sele = 1, Form->Tin = true, Form->Op = 0, Form->Value = 1;
    for (double z : {1.0, 2.0}) {
        ASSERT_TRUE(Tool->Apply()) << z;
        EXPECT_EQ(Zs(a), (std::vector<double>{10 + z, 12 + z}));
        EXPECT_EQ(MeshZ(0), 100 + z);
        EXPECT_EQ(Win->GetUndoList()->Count(), 0);
        EXPECT_FALSE(Win->UndoCommand());
    }
}

TEST_F(HeightAdjustTest, EmptySelectionAsksForAllFigures) {
    AddSurface();
    THeader* a = Poly({{0, 0, 10}, {1, 0, 12}});
    Form->Sele = 0, Form->Tin = true, Form->Op = 0, Form->Value = 1;
    Answers = {false, true}; // No to all figures, OK to the run: the surface alone
    ASSERT_TRUE(Tool->Apply());
    EXPECT_EQ(Asked[0], "選択中の図形がありません\r\n全ての図形に対して処理を実行してよろしいですか？");
    EXPECT_EQ(Zs(a), (std::vector<double>{10, 12}));
    EXPECT_EQ(MeshZ(0), 101);
    Answers = {true, true};
    ASSERT_TRUE(Tool->Apply());
    EXPECT_EQ(Zs(a), (std::vector<double>{11, 13}));
}

TEST_F(HeightAdjustTest, ToolAnswersByMode) {
    EXPECT_EQ(Tool->ContextID(), 15050);
    EXPECT_TRUE(Tool->IsShapeSelect());
    Win->ToolMgr().SetHelpMode(hmCAD);
    EXPECT_EQ(Tool->ContextID(), 13500);
    EXPECT_FALSE(Tool->IsShapeSelect());
    EXPECT_TRUE(Form->Shown);
    ASSERT_TRUE(Form->OnClose);
    Form->OnClose();
    EXPECT_EQ(Win->ToolMgr().CurTool(), nullptr) << "the close box ends the tool";
}

// The adjustment's undo step keeps each figure's SXF shape: its height state
// and list come back as they were before, and again after redo.
TEST_F(HeightAdjustTest, UndoRestoresTheSxfHeightState) {
    THeader* h = Poly({{0, 0, 10}, {1, 0, 12}});
    TSFigShape shape{};
    shape.HState = 1 | 4;
    shape.dHeights = static_cast<double*>(SxfAlloc(sizeof(double)));
    shape.dHeights[0] = 10;
    shape.HCount = 1;
    h->OrgSxfShape = &shape;
    Form->Op = 0, Form->Value = 1.5, Form->Sele = 1;
    ASSERT_TRUE(Form->OnApply);
    Form->OnApply();
    ASSERT_EQ(Zs(h), (std::vector<double>{11.5, 13.5}));
    // The shape as a later change leaves it; the undo brings back the one
    // captured before the adjustment, the redo the one it replaced.
    shape.HState = 1;
    shape.dHeights[0] = 13.5;
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_EQ(Zs(h), (std::vector<double>{10, 12}));
    EXPECT_EQ(shape.HState, 1u | 4u);
    ASSERT_EQ(shape.HCount, 1);
    EXPECT_EQ(shape.dHeights[0], 10);
    ASSERT_TRUE(Win->RedoCommand());
    EXPECT_EQ(Zs(h), (std::vector<double>{11.5, 13.5}));
    EXPECT_EQ(shape.HState, 1u);
    ASSERT_EQ(shape.HCount, 1);
    EXPECT_EQ(shape.dHeights[0], 13.5);
    h->OrgSxfShape = nullptr;
    SxfFree(shape.dHeights);
}

namespace {

TPolyLine* NewLine(const std::vector<TPointX>& pts) {
    auto* pl = NewRecord<TPolyLine>();
    AllocPolyLine(*pl, int32_t(pts.size()));
    for (size_t i = 0; i < pts.size(); ++i)
        pl->lpPoint[i] = pts[i];
    return pl;
}

// A drawing with a surface of 4 x 4 points shown as figures, two figures of
// its own before them, and one of eight changes made afterwards.
struct TSurfaceDrawing {
    TPlotCtl* Plot = NewPlotCtl();
    TLuxFile Lux;
    std::shared_ptr<TEditWindow> Win;
    explicit TSurfaceDrawing(int kase) {
        InitDrawingDefaults(Plot);
        Plot->ID_Current = 1;
        TBlock* b0 = FindBlockByNo(Plot, 0);
        for (int i = 0; i < 2; ++i) {
            THeader* h = AppendNewFigure(b0);
            h->nType = BREL_POLYLINE;
            h->lpData = NewLine({{0, double(i), 1}, {3, double(i), 2}});
            h->bPlot = true;
            h->HeaderID = Plot->ID_Current++;
        }
        TDwaDelaunay& m = Lux.MeshList().GetItems(Lux.MeshList().Emplace());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                m.AddPoint(x * 1.5, y * 2.25, 100 + 0.37 * x + 0.11 * y * y);
        m.Mesh2(nullptr);
        Win = TEditWindow::Create(Plot, false);
        Win->SetLux(&Lux);
        MakeTinPlotHeaders(Win.get());
        std::vector<THeader*> tin;
        for (THeader* h = b0->lpTop; h; h = h->lpNext)
            if (h->nLayer == LU_TIN)
                tin.push_back(h);
        switch (kase) {
        case 1: { // a figure of the user's after the surface figures
            THeader* h = AppendNewFigure(b0);
            h->nType = BREL_POLYLINE;
            h->lpData = NewLine({{5, 5, 0}, {6, 6, 0}});
            h->bPlot = true;
            h->HeaderID = Plot->ID_Current++;
            break;
        }
        case 2: // a surface figure recoloured
            tin[3]->nColor = 5;
            break;
        case 3: { // a surface figure removed
            THeader* prev = tin[2];
            prev->lpNext = tin[3]->lpNext;
            FreeHeader(tin[3]);
            break;
        }
        case 4: // the block's current figure on a surface figure
            b0->lpCurrent = tin[5];
            break;
        case 5: // a surface figure moved in plan
            static_cast<TPolyLine*>(tin[4]->lpData)->lpPoint[1].dX += 1;
            break;
        case 6: { // a surface figure in another block
            if (!FindBlockByNo(Plot, 1))
                brelAddBlock_mem(Plot, 1, "b1", 0);
            TBlock* b1 = FindBlockByNo(Plot, 1);
            THeader* h = AppendNewFigure(b1);
            h->nType = BREL_POLYGON;
            h->nLayer = LU_TIN;
            h->lpData = NewLine({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}});
            h->bPlot = true;
            break;
        }
        case 7: // a surface figure hidden
            tin[0]->bPlot = false;
            break;
        default:
            break;
        }
    }
    ~TSurfaceDrawing() {
        Win.reset();
        DeletePlotCtl(Plot);
    }
    THeader* FirstTin() const {
        for (THeader* h = FindBlockByNo(Plot, 0)->lpTop; h; h = h->lpNext)
            if (h->nLayer == LU_TIN)
                return h;
        return nullptr;
    }
    // Every figure in order: block, layer, number, attributes, and the
    // points of the surface figures bit for bit; the block's links.
    std::vector<std::vector<uint64_t>> Snapshot() const {
        std::vector<std::vector<uint64_t>> out;
        for (const TBlock* b = Plot->lpTopBlock; b; b = b->lpNext) {
            int i = 0, current = -1, last = -1;
            for (const THeader* h = b->lpTop; h; h = h->lpNext, ++i) {
                current = h == b->lpCurrent ? i : current;
                last = h == b->lpLast ? i : last;
                std::vector<uint64_t> row{uint64_t(b->nBlock), h->nLayer,  h->HeaderID, h->nType,
                                          uint64_t(h->nColor), h->nAllowZ, h->bPlot,    h->PlotID};
                if (h->nLayer == LU_TIN) {
                    const auto* p = static_cast<const TPolyLine*>(h->lpData);
                    for (int k = 0; k < p->nN; ++k) {
                        uint64_t w[3];
                        std::memcpy(w, &p->lpPoint[k], sizeof w);
                        row.insert(row.end(), w, w + 3);
                    }
                }
                out.push_back(row);
            }
            out.push_back({uint64_t(current + 1), uint64_t(last + 1)});
        }
        out.push_back({Plot->ID_Current, uint64_t(Plot->nRangeFlg)});
        return out;
    }
};

} // namespace

// The surface figures after an adjustment are those of a rebuild from the
// adjusted meshes, whether they are renewed in place or rebuilt.
TEST(HeightAdjustSurface, FiguresAfterAnAdjustmentAreThoseOfARebuild) {
    EditDialogServices() = TEditDialogServices{};
    EditDialogServices().Ask = [](void*, const std::string&, TAskKind, TAskIcon) { return true; };
    const struct {
        int Kase;
        bool InPlace;
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, false},
                 {4, true}, {5, false}, {6, false}, {7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kase);
        TSurfaceDrawing ours(c.Kase), ref(c.Kase);
        // The first surface figure carries a mark no rebuild gives a figure
        // (a rebuilt figure may take the freed one's address, so the
        // address tells nothing): it stays only on a figure renewed in place.
        THeader* before = ours.FirstTin();
        ASSERT_NE(before, nullptr);
        const double mark = -1.25e300;
        before->dRect[0].dX = mark;
        THOpRequest req;
        req.SeleMode = 1;
        req.TinFlg = true;
        req.OpIdx = 2;
        req.Value = 1.0371;
        ASSERT_TRUE(ApplyHeightAdjust(ours.Win.get(), req));
        // The rebuild from the same meshes; the other figures' heights are
        // left out of the comparison.
        ref.Lux.MeshList().GetItems(0).HeightOperation([](double z) { return z * 1.0371; });
        ClearTinPlotHeaders(ref.Win.get());
        MakeTinPlotHeaders(ref.Win.get());
        ref.Win->SetModified(true);
        ref.Win->AllRedraw();
        EXPECT_EQ(ours.Snapshot(), ref.Snapshot());
        ASSERT_NE(ours.FirstTin(), nullptr);
        EXPECT_EQ(ours.FirstTin()->dRect[0].dX == mark, c.InPlace);
    }
    EditDialogServices() = TEditDialogServices{};
}
