// The edit notification to the host: the values it carries, the reversal
// state only for a reversal, and the window sending one when a parallel
// dimension's text is reversed (element from the hit part, the new state).
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/NotifyDwaEdit.h"

#include <memory>
#include <vector>

using namespace kel;

TEST(NotifyDwaEdit, CarriesItsValuesAndRefusesAMismatchedQuery) {
    TNotifyDwaEdit n;
    n.SetGroupNo(7);
    n.SetShapeType(BREL_PARADIM);
    n.SetCord(2);
    n.SetData(1);
    n.SetEditType(etAngleRev);
    IBrelNotifyEdit& i = n;
    EXPECT_EQ(i.GetGroupNo(), 7u);
    EXPECT_EQ(i.GetShapeType(), uint32_t(BREL_PARADIM));
    EXPECT_EQ(i.GetEditType(), int32_t(etAngleRev));
    EXPECT_EQ(i.GetCord(), 2u);
    EXPECT_TRUE(i.GetAngleRev());
    n.SetData(0);
    EXPECT_FALSE(i.GetAngleRev());
    for (const TDwaEditType k : {etMove, etStrEdit, etDelete, etAngle}) {
        n.SetEditType(k);
        try {
            (void)i.GetAngleRev();
            ADD_FAILURE() << "kind " << int(k);
        } catch (const ENotifyError& e) {
            EXPECT_STREQ(e.what(), "[更新通知エラー]\r\n更新種別と更新内容取得メソッドが一致していません");
        }
    }
    // Nothing is sent without a callback.
    SendNotifyDwaEdit({}, 1, 2, 3, etAngleRev, 0, 1);
}

namespace {

struct TNoHost : IEditWindowHost {};

class ParaDimNotify : public dovtest::DrawingTestBase {};

} // namespace

TEST_F(ParaDimNotify, ReversingAParallelDimensionTellsTheHost) {
    TNoHost host;
    std::shared_ptr<TEditWindow> w = TEditWindow::Create(p_, false, &host);
    auto* d = dovtest::NewRecord<TBrelParaDim>();
    THeader* h = AddFigure(0, BREL_PARADIM, d, 0);
    h->nGroupNo = 41;
    struct TSeen {
        int32_t uId;
        uint32_t group, type, cord;
        int32_t kind;
        bool rev;
    };
    std::vector<TSeen> seen;
    w->SetNotifyEdit([&](int32_t uId, IBrelNotifyEdit* n) {
        seen.push_back(
            {uId, n->GetGroupNo(), n->GetShapeType(), n->GetCord(), n->GetEditType(), n->GetAngleRev()});
    });
    // Hit parts: 1 the main text, 17 the first end label, 33 the second.
    ASSERT_TRUE(w->RevTextAngle(h, 1));
    ASSERT_TRUE(w->RevTextAngle(h, 33));
    ASSERT_TRUE(w->RevTextAngle(h, 1));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].group, 41u);
    EXPECT_EQ(seen[0].type, uint32_t(BREL_PARADIM));
    EXPECT_EQ(seen[0].kind, int32_t(etAngleRev));
    EXPECT_EQ(seen[0].cord, 0u);
    EXPECT_TRUE(seen[0].rev);
    EXPECT_EQ(seen[1].cord, 2u);
    EXPECT_TRUE(seen[1].rev);
    EXPECT_FALSE(seen[2].rev) << "reversed back";
    EXPECT_EQ(d->nValue[0], 0);
    EXPECT_EQ(d->nValue[2], 1);
}
