#include "core/records/TeskSyu.h"
#include "core/values/RowAccess.h"
#include "engine/controls/GridModel.h"

#include <algorithm>

namespace kel {

void SetGridStaColumn(const TTeskSYU* Syu, int No, TKelGridModel& Grid, bool WithMainPoints) {
    struct Repaint {
        TKelGridModel& g;
        ~Repaint() { g.Host().InvalidateAll(); }
    } repaint{Grid};
    TStaRoot& root = Grid.EditStyle().Station();
    if (root.SKeta() < 6)
        root.SetSKeta(6);
    if (!Syu || No < 1 || No > 256)
        return;
    const int idx = No - 1;
    // Copies of the packed fields: never bind to a misaligned member.
    const int32_t pitch = Syu->sokpit, syu1 = Syu->soksyu1, syu2 = Syu->soksyu2;
    const double ssta = Syu->ssta, esta = Syu->esta;
    const int32_t nn = Syu->nn, bnn = Syu->bnn;
    TStaNode& node = root.GetStaAry(idx);
    node.SetPitch(pitch);
    node.SetStaStyle(static_cast<TStaStyle>(std::min<int>(syu1 & 0xFF, esKP)));
    node.SetLessSta(static_cast<TStaMinus>(std::clamp<int32_t>(syu2, esStaBack, esStaKyori)));
    node.SetMin(std::min(ssta, esta));
    node.SetMax(std::max(ssta, esta));
    TValueList& list = Grid.ValueList().StationValues().GetStaValue(idx);
    list.Clear();
    list.SetSorted(false);
    if (WithMainPoints && Syu->data)
        for (int32_t i = 0; i < nn; ++i)
            list.Add(GetSyuDataRow(i, *Syu).sta);
    TBreakSta& brk = Grid.BreakSta().GetBreakAry(idx);
    brk.SetCount(bnn);
    if (bnn > 0 && Syu->break_)
        for (int32_t i = 0; i < bnn; ++i) {
            const TTeskSYU_BREAK& b = GetSyuBreakRow(i, *Syu);
            brk.SetBrkDat(i, TdatBrk{b.bsta1, b.bsta2});
        }
}

} // namespace kel
