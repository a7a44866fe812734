#pragma once
// Renumbering of the tables figures refer to by number (line, text, layer,
// route, flag, section, arrow and dimension styles): TEnumRenum maps the
// entries of an added drawing onto numbers of a base drawing (equal entries
// shared, new ones in free slots) and rewrites the added figures;
// brelRenumber moves one entry of one drawing and rewrites its references.
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelExport.h"

#include <array>
#include <cstdint>
#include <functional>

namespace kel {

enum class TRefKind { Line, Text, Layer, Route, Hata, Dan, Arrow, DStyle };

// Calls fn with every table number of the kind that the figure's header and
// data hold (16-bit fields widened; the route layer stored + 1 is passed
// as the layer, and not at all while it is 0) and stores back what fn
// leaves. Sub-figures are not visited.
// Composite SXF figures (BREL_SFIGSHAPES) also pass the layer, line type
// and font numbers of their shapes' feature records, through the visitor
// that the SXF exchange installs.
void VisitFigureRefs(THeader& h, TRefKind kind, const std::function<void(int32_t&)>& fn);
using TSFigRefsVisitor = void (*)(void* data, TRefKind kind, const std::function<void(int32_t&)>& fn);
void SetSFigRefsVisitor(TSFigRefsVisitor visitor) noexcept;

struct TRenum {
    int32_t OldNum = 0;
    int32_t NewNum = 0;
};

// Large (about 260 KB): allocate on the heap.
class TEnumRenum {
public:
    void Init() noexcept { FCount.fill(0); }
    // Stores the pair at the kind's count (ignored once the kind is full).
    void Add(TRefKind kind, int32_t oldNo, int32_t newNo) noexcept;
    // NewNum of the first pair whose OldNum is value; value itself if none.
    int32_t Conv(TRefKind kind, int32_t value) const noexcept;
    int32_t Count(TRefKind kind) const noexcept { return FCount[Index(kind)]; }
    // Pair i of the kind, or null outside its capacity.
    const TRenum* Get(TRefKind kind, int32_t i) const noexcept;
    static int32_t Capacity(TRefKind kind) noexcept;

    // Fills the pairs of one table (code) for merging add into base. Throws
    // EKelError "TEnumRenum.MakeRenumber(<code name>)" when an entry of a
    // kind without fallback finds no free slot.
    void MakeRenumber(TPlotCtl* base, TPlotCtl* add, uint32_t code);
    void MakeAllRenumbers(TPlotCtl* base, TPlotCtl* add);
    // Rewrites every number of the figure by all eight mappings.
    void RenumberHeader(THeader& h) const;

private:
    static size_t Index(TRefKind k) noexcept { return static_cast<size_t>(k); }
    std::array<int32_t, 8> FCount{};
    std::array<std::array<TRenum, kLayerCount>, 8> FPairs{};
};

// The kind a table record code stands for; false for codes without figure
// references handled here.
bool RefKindOfCode(uint32_t code, TRefKind& kind) noexcept;

} // namespace kel

extern "C" {

// Moves entry oldNo of the table (code) to newNo, or renumbers a block, and
// rewrites every reference in the drawing; returns 0. Numbers outside the
// table or an occupied new slot change nothing; a block is renumbered only
// when the old number exists and the new one does not, and every block whose
// parent it is follows it.
KEL_EXPORT std::int32_t brelRenumber(kel::TPlotCtl* p, std::uint32_t code, std::int32_t oldNo,
                                     std::int32_t newNo);

} // extern "C"
