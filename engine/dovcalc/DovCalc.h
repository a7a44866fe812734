#pragma once
// Existing ground from a drawing: where an alignment (or a line parallel to
// it) crosses the figures that carry heights and the triangles of the TIN
// layer, as points ordered by station (the longitudinal calculation), and
// where straight section lines across the alignment cross them and the
// triangles of TIN and soil-layer meshes, as points ordered by offset per
// section (the cross-section calculation).
//
// Progress goes only through ISetPosition of the shared calculation
// progress window; that window exists only where the program has installed
// a factory for it (SetCalcProgressFactory), so a headless run opens none.
#include "engine/controls/Progress.h"
#include "engine/dovcalc/DovCalcConst.h"
#include "engine/dovcalc/DovCalcExports.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace kel {

class TDwaDelaunay;
class TDwaHeaderEnumerator;
class TDwaSoilLayerList;
class TInterLinesXyd;
class TPolyInterXyd;

// ---------------------------------------------------------------------------
// The shared progress window of the calculations.

class ICalcProgressWindow : public ISetPosition {
public:
    virtual void SetMax(int64_t value) = 0;
    virtual void SetTitle(const std::string& utf8) = 0;
    virtual void ShowCancel() = 0;
    virtual void Start() = 0;
};
using TCalcProgressFactory = std::function<std::unique_ptr<ICalcProgressWindow>()>;
// Installs the factory of the window (empty: no window); returns the old one.
TCalcProgressFactory SetCalcProgressFactory(TCalcProgressFactory factory);
// One window at most: creating while one exists keeps it.
void CalcProgressCreate();
void CalcProgressFree() noexcept;
void CalcProgressStart();
void CalcProgressSetPos(int64_t n);
void CalcProgressSetMax(int64_t n);
void CalcProgressSetTitle(const std::string& utf8);
void CalcProgressShowCancel();
// The window, or null.
ICalcProgressWindow* CalcProgressWindow() noexcept;

// ---------------------------------------------------------------------------
// Figure sources.

class TMcCalcAJW_EG {
public:
    virtual ~TMcCalcAJW_EG() = default;
    virtual int32_t Count() = 0;
    virtual THeader* CurHead() = 0;
    virtual void NextHead() = 0;
    virtual void BeginCalc() = 0;
    virtual void EndCalc() = 0;
    virtual bool IsCalcTin(TJO_CalcModes modes) = 0;
    virtual bool IsCalcHeader(TJO_CalcModes modes, THeader* h) = 0;
    virtual bool CalcTinHeight(double x, double y, double& z) = 0;
    virtual double CalcHeaderZ(const TMcInterRec& rec, double ansL) = 0;
    // The version figure heights are read with (0 below 0x10011: none).
    virtual uint32_t HeightVersion() = 0;
};

// The figures of a drawing.
class TMcCalcAJW_DOV final : public TMcCalcAJW_EG {
public:
    TMcCalcAJW_DOV();
    ~TMcCalcAJW_DOV() override;
    void SetDov(TPlotCtl* plot);
    // The visible figures, counted on first use.
    int32_t Count() override;
    THeader* CurHead() override;
    void NextHead() override;
    void BeginCalc() override;
    void EndCalc() override {}
    bool IsCalcTin(TJO_CalcModes modes) override { return modes.Has(jocmShapeTIN); }
    bool IsCalcHeader(TJO_CalcModes modes, THeader* h) override {
        return IsCalcHeaderFlags(modes, FPlotCtl, h);
    }
    bool CalcTinHeight(double x, double y, double& z) override;
    double CalcHeaderZ(const TMcInterRec& rec, double ansL) override;
    uint32_t HeightVersion() override { return FPlotCtl ? FPlotCtl->dwVer : 0; }

private:
    TPlotCtl* FPlotCtl = nullptr;
    TDwaHeaderEnumerator* Enum();
    std::unique_ptr<TDwaHeaderEnumerator> FHeadEnum;
    int32_t FCount = -1;
};

// The triangles of a TIN mesh as figures (one reusable work polygon).
class TMcCalcAJW_Mesh final : public TMcCalcAJW_EG {
public:
    TMcCalcAJW_Mesh();
    void SetMesh(TDwaDelaunay* mesh) { FMesh = mesh; }
    int32_t Count() override { return static_cast<int32_t>(FTriList.size()); }
    THeader* CurHead() override;
    void NextHead() override { ++FNeedIdx; }
    void BeginCalc() override;
    void EndCalc() override;
    bool IsCalcTin(TJO_CalcModes) override { return true; }
    bool IsCalcHeader(TJO_CalcModes, THeader*) override { return true; }
    bool CalcTinHeight(double x, double y, double& z) override;
    double CalcHeaderZ(const TMcInterRec& rec, double ansL) override;
    uint32_t HeightVersion() override { return kPlotCtlVersion; }

private:
    TDwaDelaunay* FMesh = nullptr;
    std::vector<void*> FTriList; // face loops
    int32_t FNeedIdx = 0;
    int32_t FCurIdx = -1;
    THeader FHead{};
    TPolyLine FPolygon{};
    TPointX FPoints[4];
};

// The alignment side of the longitudinal calculation.
class TMcCalcAJW_TeskSYU {
public:
    void SetOrvData(TTeskSYU* ara, THeiData* hei, int32_t hidx, double ssta, double esta,
                    std::vector<double> nin);
    int32_t GetAraSectionIdx(double sta) const;

    TTeskSYU* FAra = nullptr;
    THeiData* FHei = nullptr;
    int32_t FHIdx = -1;
    double Fssta = 0, Festa = 0;
    std::vector<double> FNin;
    std::vector<double> FStaList;
    TMcAreaList FSyuArea;
    THeiData* FCurHei = nullptr;
    TTeskHEI_BLOCK* FCurHeiBlock = nullptr;
    bool FIsNoDist = true;
};

using TExcludeIDSet = std::unordered_set<uint32_t>;

class TMcCalcAJW {
public:
    int32_t Calc(TMcCalcAJW_TeskSYU* syu, TMcCalcAJW_EG* eg, TJO_CalcModes modes,
                 const TExcludeIDSet* exclude, double extLen, std::vector<TMcInterGroupRec>& groups,
                 ISetPosition* callPos);

private:
    int32_t CalcHeaderInter(std::vector<TMcInterGroupRec>& groups, THeader* h, const double rect[4]);
    int32_t CalcAreaPolyInter(const TMcArea& area, TMcInterRec& rec, TMcCrossAnsList& ans);
    int32_t CalcAreaSyuInter(const TMcArea& area, TMcInterRec& rec, TMcCrossAnsList& ans);
    bool AddPointToGroups(std::vector<TMcInterGroupRec>& groups, int32_t layer, bool vertex, int32_t dataIdx,
                          double key, const TPointX& p);

    TMcCalcAJW_EG* FEG = nullptr;
    TMcCalcAJW_TeskSYU* FSYU = nullptr;
    TJO_CalcModes FCalcModes;
    double FExtLen = 0;
    TMcInterRec FRec; // the figure record, reused figure after figure
    TMcCrossAnsList FAns;
};

// The run behind every longitudinal export and the line sets.
int32_t RunCalcAJW(TPlotCtl* plot, TTeskSYU* ara, THeiData* hei, int32_t hidx, double ssta, double esta,
                   const std::vector<double>& nin, TJO_CalcModes modes, const TExcludeIDSet* exclude,
                   double extLen, std::vector<TMcInterGroupRec>& groups, ISetPosition* callPos);

// Line sets: every polyline of lines becomes an alignment and its crossings
// are found per layer group (engine memory in the answer records).
void CalcInterLinesHeight(TPlotCtl* plot, TJO_CalcModes modes, TInterLinesXyd& lines, bool showProgress);
void CalcInterLinesCross(TPlotCtl* plot, TJO_CalcModes modes, double extLen, TInterLinesXyd& lines,
                         bool showProgress);

// ---------------------------------------------------------------------------
// Cross sections.

struct TAowLine {
    double LineData[3] = {0, 0, 0}; // X, Y, direction
    double sinsg = 0, cossg = 1;
    TMcLineRec LineRec;
    bool Valid = false;
    // False (the section gives no answers) when the station cannot be evaluated.
    bool SetData(TTeskSYU* orv, double sta, double angle);
};

class TMcCalcAOW {
public:
    int32_t Calc(TMcCalcAJW_EG* eg, TTeskSYU* orv, double add1, double add2, int32_t soilIdx,
                 TJO_CalcModes modes, int32_t showProgress, TPolyInterXyd& ans);

private:
    TMcCalcAJW_EG* FEG = nullptr;
    double Fdd1 = 0, Fdd2 = 0;
    TJO_CalcModes FCalcModes;
};

int32_t RunCalcAOW(TPlotCtl* plot, const TDwaSoilLayerList* soil, TTeskSYU* orv, double add1, double add2,
                   TJO_CalcModes modes, int32_t showProgress, TPolyInterXyd& ans);
// One station into a caller buffer: the count, or -1 with count := needed.
int32_t RunCalcAOWAtStation(TPlotCtl* plot, TTeskSYU* orv, double sta, double add1, double add2,
                            TJO_CalcModes modes, int32_t& count, TInterXYD* xyd);

} // namespace kel
