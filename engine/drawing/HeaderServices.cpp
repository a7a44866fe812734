#include "engine/drawing/HeaderServices.h"

#include "engine/drawing/BrelFigure.h"

namespace kel {

bool IsSystemLayerNo(int32_t no) noexcept {
    return IsSystemLayer(no);
}

THeader* AppendHeaderToBlock(TPlotCtl* plot, TBlock* block, THeader* header) noexcept {
    if (!block || !header)
        return nullptr;
    LinkAtChainEnd(block, header);
    NoteChainEdit();
    if (plot)
        header->HeaderID = plot->ID_Current++;
    return header;
}

void SelectHeadersWalk(TPlotCtl* plot, THeaderList& list, TSelectTest rule, void* a, void* b) {
    SelectWalkCore(plot, list, rule, a, b);
}

} // namespace kel
