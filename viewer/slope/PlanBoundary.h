#pragma once
// Margins of both sides along the stations (the distance kept between the
// road edge and the slope start, with the kind of slope that owns it), and
// the boundary searcher for a line parallel to the road edge: where that
// line meets the ground gives the stations where cut turns to fill or a
// tier runs out.
#include "viewer/slope/NoriBoundary.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

class TOrvPrec;
class TNoriHead;
class TNorimen;

struct TYoyuuRec {
    double dSta = 0;
    double Yoyuu[2] = {0, 0};
    std::int32_t Pata[2] = {0, 0};
};

class TYoyuuList {
public:
    // Stations compare with Prec's station precision (the shared one when
    // nil); Prec is borrowed.
    explicit TYoyuuList(const TOrvPrec* Prec = nullptr);

    TYoyuuRec& Add();
    void Delete(int nIdx);
    // Every item at dSta (within 0.5e-6).
    void DeleteSta(double dSta);
    void Clear() { FList.clear(); }
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TYoyuuRec& GetItems(int nIdx) { return *FList.at(static_cast<std::size_t>(nIdx)); }
    const TYoyuuRec& GetItems(int nIdx) const { return *FList.at(static_cast<std::size_t>(nIdx)); }
    TYoyuuRec& Last() { return GetItems(Count() - 1); }
    TYoyuuRec& Insert(int nIdx);

    // By station, stable; the list's own precision.
    void Sort();
    // Drops inner items whose margins equal both neighbours'.
    void Optimization();
    bool EqualYoyuu(int nIdx1, int nIdx2) const;
    int IndexOf(double dSta) const;
    int SearchArea(double dSta) const;
    void GetYoyuu(double dSta, double& dL, double& dR) const;
    // The margins of a whole slope definition along the alignment.
    void MakeList(const TTeskSYU* lpSyu, const TNorimen* lpNori);

private:
    const TOrvPrec& Prec() const;
    std::vector<std::unique_ptr<TYoyuuRec>> FList;
    const TOrvPrec* FOrvPrec;
};

// The boundary line parallel to the road edge of side Flr at an offset and
// height difference from it.
class TPlanBoundary : public TNoriBoundary {
public:
    TPlanBoundary() = default;

    void SetAra(TTeskSYU* ASyu, TTeskJSF_BLOCK* AJsfBlock, TTeskOFK_BLOCK* AOfkBlock, TPlotCtl* APlotCtl);
    int lr() const noexcept { return Flr; }
    TNRBSimpleSect& SectFromRDEdge() noexcept { return FSectFromRDEdge; }

    // Where line ALineNo of tier ADanNo of AHead meets the ground between
    // the two stations (searched from Assta forward or from Aesta backward).
    bool SearchNearNR(const TNoriHead* AHead, int ADanNo, int ALineNo, int Alr, bool GoForward, double Assta,
                      double Aesta, TNoriBoundaryStaList* AList);
    // The cut/fill boundaries between two heads of different kind.
    bool SearchNearRD(const TNoriHead* APrevHead, const TNoriHead* ANextHead, int Alr,
                      TNoriBoundaryStaList* AList, bool bForce);

    bool MakeStaList(TStaList& List) override;
    bool GetSectPoint(double Sta, double& D, double& Z) override;

private:
    int Flr = -1;
    TTeskJSF_BLOCK* FJsfBlock = nullptr;
    TTeskOFK_BLOCK* FOfkBlock = nullptr;
    TNRBSimpleSect FSectFromRDEdge;
};

} // namespace kel
