#pragma once
// Automatic connection: every end point of the candidate figures is paired
// with its nearest other end point within the connection distance, found
// ring by ring through a square grid of cells over all end points, and only
// pairs that choose each other stay linked. Each chain of linked figures
// then becomes one polyline (a polygon when it closes on itself); the old
// figures are hidden, all in one undo step.
//
// Calling order: FillConnInfo for every candidate, FindNearestEnds over the
// records (grid, ring search, mutual pairs), then BuildConnChain for each
// record that still has a link.
#include "engine/drawing/EditRecords.h"
#include "engine/editwin/DwaTool.h"
#include "engine/tools/ConnProgress.h"
#include "engine/tools/LuToolForms.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kel {

// TConnInfo and TConnEntry (engine/drawing/EditRecords.h): one record per
// candidate with its two end points and the link of each end.

// False for polygons, rectangles and outlines of fewer than two points;
// otherwise the record takes the figure and its first and last points.
bool FillConnInfo(TConnInfo& rec, THeader* h);

// The grid over the end points; the cell count per side is 128, more for
// many ends so that the cells keep a bounded number of ends.
class TConnGrid {
public:
    // False when there are no ends or their extent is below 1e-8 * 128 in
    // both X and Y.
    bool Build(std::vector<TConnInfo>& recs);
    int32_t Side() const noexcept { return FSide; }
    int32_t CellX(double x) const noexcept { return Cell(x, FMinX, FPitchX); }
    int32_t CellY(double y) const noexcept { return Cell(y, FMinY, FPitchY); }
    struct TEntry {
        double X, Y; // the end point, kept here so that a search reads one array
        int32_t End;
        TConnInfo* Rec;
    };
    size_t EntryCount() const noexcept { return FCount; }
    const TEntry& Entry(size_t i) const noexcept { return FEntries[i]; }
    // Index of the first end of cell (x, y) in the entry array.
    int32_t First(int32_t x, int32_t y) const { return FStart[size_t(y * FSide + x)]; }
    int32_t Last(int32_t x, int32_t y) const { return FStart[size_t(y * FSide + x) + 1]; }
    // The smaller of the two cell pitches (0 for a flat extent).
    double MinPitch() const noexcept;
    // The ends of cell (x, y), in the order they were added.
    const TEntry* Begin(int32_t x, int32_t y) const { return FEntries.get() + FStart[size_t(y * FSide + x)]; }
    const TEntry* End(int32_t x, int32_t y) const {
        return FEntries.get() + FStart[size_t(y * FSide + x) + 1];
    }

private:
    int32_t Cell(double v, double min, double pitch) const noexcept;
    int32_t FSide = 128;
    double FMinX = 0, FMinY = 0, FPitchX = 0, FPitchY = 0;
    std::vector<int32_t> FStart;
    std::unique_ptr<TEntry[]> FEntries; // filled by Build, not zeroed first
    size_t FCount = 0;
};

// The links of every end (limit 0: no distance limit, the end's own cell
// only; a pair exactly at the limit is not linked), mutual pairs kept.
// Rings of cells around the end's cell are searched whole, out to where no
// unsearched cell can hold a nearer end, so that every end finds its
// nearest within the limit.
// progress (when set) hears the number of records searched so far, now and
// then and at the end.
void FindNearestEnds(const TConnGrid& grid, std::vector<TConnInfo>& recs, double limit, bool sameFigure,
                     const std::function<void(int32_t)>& progress = {});

struct TConnChain {
    std::vector<TPointX> Points;
    bool Closed = false;
    uint16_t MaxAllowZ = 0;
    bool HasConstZ = false;
    double ConstZ = 0;
    std::vector<THeader*> Consumed;
};
// Walks the links from record S, consuming (and hiding) the linked figures.
void BuildConnChain(TConnInfo& S, TConnChain& chain);

class TToolAutoConnect : public TBrelTool {
public:
    TToolAutoConnect(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    ~TToolAutoConnect() override;

    void Created() override;
    void InitTool() override;
    void SelectionChanged() override;
    bool IsShapeSelect() override { return true; }
    int32_t ContextID() override { return 18000; }
    std::string HelpFile() override { return GetHeightEditHelpFileName(); }
    std::string GetGuideMessage(uint32_t) override { return "図形の自動接続"; }
    std::string GetHintMessage() override { return "実行ボタンで図形の自動接続"; }
    void* SubForm() override { return FForm ? FForm->Widget() : nullptr; }
    void GetMouseCursor(THitXYD& HitXyd, int32_t& ACursor, bool& ShowLine) override;

    void SetForm(std::unique_ptr<IConnForm> form);
    IConnForm* Form() const noexcept { return FForm.get(); }
    // The progress window (hidden between runs).
    void SetProgressForm(std::unique_ptr<IConnProgressForm> form) { FProgForm = std::move(form); }
    void ApplyClick();
    // One run; the number of figures made.
    int32_t Run();

private:
    bool IsTarget(THeader* h);
    std::unique_ptr<IConnForm> FForm;
    std::unique_ptr<IConnProgressForm> FProgForm;
    bool FRunFlg = false;
    bool FAllowLine = true, FAllowArc = true, FAllowPoly = true;
};

} // namespace kel
