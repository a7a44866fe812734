#pragma once
// Reference grids drawn into a drawing through its canvas: every cell's
// outline and code, the base-map sheet outlines and the regional mesh over
// an area. The progress of a run goes to the process's grid progress,
// which the Qt build points at the shared progress window.
#include "engine/gis/CSInfo.h"
#include "engine/gis/DMCalc.h"
#include "engine/gis/WebTiles.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace kel {

class TDovCanvas;
struct TPlotCtl;

class IGridProgress {
public:
    virtual ~IGridProgress() = default;
    virtual void Begin(void* parent, const std::string& title, std::int64_t max) = 0;
    virtual void Step() = 0;
    virtual void End() = 0;
    // Called now and then while a download runs on its worker: lets the
    // user interface breathe; true when the user asked to stop.
    virtual bool Poll() { return false; }
};

// Runs work on a worker thread while the calling thread polls the grid
// progress every 50 ms; the flag is set when the progress asks to stop.
// What the work raises reaches the caller.
bool RunCancellable(const std::function<bool(const std::atomic<bool>& cancel)>& work);
// The process's grid progress (a silent one until something is installed);
// returns the one it replaces.
IGridProgress* SetGridProgress(IGridProgress* progress);
IGridProgress& GridProgress();

// Begins the grid progress and ends it on every path out of a run.
class TGridProgressRun {
public:
    TGridProgressRun(void* parent, const std::string& title, std::int64_t max) {
        GridProgress().Begin(parent, title, max);
    }
    ~TGridProgressRun() { GridProgress().End(); }
    TGridProgressRun(const TGridProgressRun&) = delete;
    TGridProgressRun& operator=(const TGridProgressRun&) = delete;
};

// Draws the closed outline of every cell in the canvas's current block,
// layer, colour and line, and with textFlg its code at the cell's middle,
// turned a quarter, one tenth of the cell's east-west extent high. An empty
// grid draws nothing and opens no progress.
void PlotLineAndCode(const TMeshGridCells& grid, TDovCanvas& canvas, bool textFlg, TPlotCtl* plotCtl,
                     void* parent = nullptr);

// The base-map sheets (block 1001 "DM") and the regional mesh (block 1002
// "Area") of rec's switches over the box xy1..xy2; nothing when the
// coordinate system is not JGD2011 or JGD2024 with a zone. A sheet layout
// that cannot be formed leaves the sheet block empty and draws no mesh.
void MakeDovDM(TDMCalc_Rec& rec, void* parent, TDovCanvas& canvas, const TLuCSInfo& cs, const TPointX& xy1,
               const TPointX& xy2, TPlotCtl* plotCtl);

} // namespace kel
