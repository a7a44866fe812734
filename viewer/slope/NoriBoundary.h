#pragma once
// Cut/fill boundaries of slopes: the stations where a line of the planned
// surface meets the ground TIN of a drawing (a walk at one-unit steps and a
// bisection), the boundary station lists with their adjustment into double
// sections (two sections a tiny station apart, one of each kind), and the
// collectors of candidate stations from the alignment, the profile and the
// width data.
#include "core/base/Precision.h"
#include "core/records/TeskJsf.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"
#include "core/values/StaList.h"
#include "engine/tin/ElevationList.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

struct TPlotCtl;
class THeiData;
class TJsfData;
class TMakePolyline;

// An elevation sample at a station whose heights count as equal within 1e-8.
class TNBElevationLen : public TElevationLen {
public:
    TNBElevationLen() { FEpsZ = 1e-8; }
};

class TNRBStaListItem : public TCustomStaListItem {
public:
    std::int32_t TypeOfEarth() const noexcept { return FTypeOfEarth; }
    void SetTypeOfEarth(std::int32_t v) noexcept { FTypeOfEarth = v; }
    double dZ() const noexcept { return FZ; }
    void SetdZ(double v) noexcept { FZ = v; }
    double dD() const noexcept { return FD; }
    void SetdD(double v) noexcept { FD = v; }
    double PushSta() const noexcept { return FPushSta; }
    void SetPushSta(double v) noexcept { FPushSta = v; }
    std::int32_t PushDir() const noexcept { return FPushDir; }
    void SetPushDir(std::int32_t v) noexcept { FPushDir = v; }
    bool DBLNew() const noexcept { return FDBLNew; }
    void SetDBLNew(bool v) noexcept { FDBLNew = v; }
    double DBLRefSta() const noexcept { return FDBLRefSta; }
    void SetDBLRefSta(double v) noexcept { FDBLRefSta = v; }

    bool IsKiri() const noexcept { return FTypeOfEarth == 0; }
    bool IsMori() const noexcept { return FTypeOfEarth == 1; }
    bool IsBoundaryDBL() const noexcept { return Attr() == 1; }
    void ReverseType() noexcept {
        if (FTypeOfEarth == 0 || FTypeOfEarth == 1)
            FTypeOfEarth = 1 - FTypeOfEarth;
    }
    void Assign(const TCustomStaListItem& Source) override;

private:
    std::int32_t FTypeOfEarth = 0;
    double FZ = 0, FD = 0, FPushSta = 0;
    std::int32_t FPushDir = 0;
    bool FDBLNew = false;
    double FDBLRefSta = 0;
};

class TNoriBoundaryStaList : public TCustomStaList {
public:
    TNoriBoundaryStaList();
    TCustomStaListItemClass GetItemClass() const override { return StaListItemClass<TNRBStaListItem>(); }

    TNRBStaListItem& GetBoundaryItems(int Index) { return static_cast<TNRBStaListItem&>(Items(Index)); }
    const TNRBStaListItem& GetBoundaryItems(int Index) const {
        return static_cast<const TNRBStaListItem&>(Items(Index));
    }
    int AdjustPrecision() const { return FAdjustPrec ? FAdjustPrec->Precision() : -1; }
    void SetAdjustPrecision(int n);
    double AdjustEPS() const { return FAdjustPrec ? FAdjustPrec->Eps() : 0; }
    void ReverseType();
    // One item: a partner of the other kind; two: moved or completed into a
    // double section; any other count: nothing.
    void AdjustDoubleSections(bool bHEI);

    virtual void AdjustSingle();
    virtual void AdjustReversed();
    virtual void AdjustSame();
    virtual void AdjustApart();
    virtual void SeparateSections();

private:
    void AdjustPair(int Attr);
    std::unique_ptr<TPrecision> FAdjustPrec;
};

struct TNRBSimpleSect {
    double dd = 0, dh = 0;
    void Clear() { dd = dh = 0; }
};

// The searcher of cut/fill boundaries along a line whose points and
// planned heights a descendant gives per station.
class TNoriBoundary {
public:
    TNoriBoundary();
    virtual ~TNoriBoundary();
    TNoriBoundary(const TNoriBoundary&) = delete;
    TNoriBoundary& operator=(const TNoriBoundary&) = delete;

    TTeskSYU* Syu() const noexcept { return FSyu; }
    void SetSyu(TTeskSYU* v) noexcept { FSyu = v; }
    double ssta() const noexcept { return Fssta; }
    double esta() const noexcept { return Festa; }
    TPlotCtl* PlotCtl() const noexcept { return FPlotCtl; }
    // Also finds out whether the drawing holds a ground TIN.
    void SetPlotCtl(TPlotCtl* v);
    bool IsIncludeTIN() const noexcept { return FIncludeTIN; }
    bool InternalData() const noexcept { return FInternalData; }
    THeiData& Hei() { return *FHei; }
    TJsfData& Jsf() { return *FJsf; }
    std::vector<double> Nin() const { return FNin; }
    double EpsZ() const noexcept { return FEpsZ; }

    virtual void GetSearchRange(double A, double B, bool Extend, bool Forward, double& Start,
                                double& Length) const;
    // Candidate stations of the searcher's range into List.
    virtual bool MakeStaList(TStaList& List) = 0;
    // Offset and planned height of the boundary line at Sta.
    virtual bool GetSectPoint(double Sta, double& D, double& Z) = 0;

    bool SearchBoundary(double A, double B, bool Extend, bool Forward, TMakePolyline* Poly);
    bool SearchBoundary(double A, double B, bool Extend, bool Forward, TMakePolyline* Poly,
                        TNBElevationLen* Before, TNBElevationLen* After);
    // From Start over Length (forward or backward) at one-unit steps until
    // the relation of planned height and ground changes, then bisected to
    // 5e-9; the boundary (station, 0, planned height) into Poly.
    bool SearchBoundaryAt(double Start, double Length, bool Forward, TMakePolyline* Poly,
                          TNBElevationLen* Before = nullptr, TNBElevationLen* After = nullptr);

    bool EvalElevation(double Sta, TNBElevationLen& Sample);
    TNBElevationLen BisectBoundary(const TNBElevationLen& P, const TNBElevationLen& Q);
    // Evaluations made so far (each one alignment point and one TIN height).
    std::uint64_t EvalCount() const noexcept { return FEvalCount; }

protected:
    void SetRange(double s, double e) noexcept {
        Fssta = s;
        Festa = e;
    }

private:
    TTeskSYU* FSyu = nullptr;
    double Fssta = 0, Festa = 0;
    std::uint32_t FJOCalcModes = 0;
    TPlotCtl* FPlotCtl = nullptr;
    bool FIncludeTIN = false;
    bool FInternalData = true;
    std::unique_ptr<THeiData> FHei;
    std::unique_ptr<TJsfData> FJsf;
    std::vector<double> FNin;
    double FEpsZ = 1e-5;
    std::uint64_t FEvalCount = 0;
};

// Evaluations of all searchers of the process so far (for measurements).
std::uint64_t NoriBoundaryEvalTotal() noexcept;

// Whether a drawing holds a shown ground-TIN triangle (layer 4093) in an
// ordinary block.
bool HasTin(TPlotCtl* PlotCtl);

// Station collectors (stations outside the list's range are refused by it).
void AddJsf2Stations(TStaList& List, TTeskSYU* Syu, double Step, double From, double To);
void AddBoundaryStations(TStaList& List, TTeskSYU* Syu, TTeskJSF_BLOCK* Jsf, TTeskOFK_BLOCK* Ofk, double Step,
                         double From, double To);
void AddVclStations(TStaList& List, TTeskSYU* Syu, TTeskJSF_BLOCK* Jsf, double Step);
void AddSlpStations(TStaList& List, TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, double Step, double From, double To);

} // namespace kel
