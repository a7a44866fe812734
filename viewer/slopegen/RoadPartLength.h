#pragma once
// The running length of a slope line over one route stretch: the stretch's
// stations (lower first), where the line enters it in running length, and
// the direction in which the line walks it. The stretch is walked downward
// (from FSta2 toward FSta1) when exactly one of FRev and FTpRev is set.
#include <initializer_list>
#include <string>

namespace kel {

class TStream;

class TOrv3DLenInfo {
public:
    TOrv3DLenInfo() { Clear(); }

    bool FInit = false;
    double FSta1 = 0;
    double FSta2 = 0;
    bool FRev = false;
    double FStLen = 0;
    bool FTpRev = false;

    double Sta1() const noexcept { return FSta1; }
    double Sta2() const noexcept { return FSta2; }
    bool Rev() const noexcept { return FRev; }
    bool TpRev() const noexcept { return FTpRev; }
    double StLen() const noexcept { return FStLen; }
    double Len1() const noexcept { return FStLen; }
    double Len2() const noexcept;
    bool IsDownward() const noexcept { return FRev != FTpRev; }

    void Clear() noexcept;
    // A copy through the stream form.
    void AssignTo(TOrv3DLenInfo& Dest) const;
    void Assign(const TOrv3DLenInfo& Src) { Src.AssignTo(*this); }
    void SaveToStream(TStream& AStream) const;
    // Clears first; FTpRev only while the stream continues.
    void LoadFromStream(TStream& AStream);

    // Sets the stretch (stations sorted) entered at ALen; returns the length
    // where the line leaves it. FTpRev is kept.
    double SetLenInfo(double ALen, double ASta1, double ASta2, bool ARev);
    // An intersection road: ASe 0 the inflow, otherwise the outflow road;
    // the stations in the order of travel along the road decide FTpRev.
    double SetLenInfoRvin(double ALen, double ASta1, double ASta2, bool ARev, int ASe);

    // Route station to running length (extrapolated outside the stretch).
    double StaAraToRefLine(double ASta) const noexcept;
    double StaAraToRefLineRvin(double ASta) const noexcept { return StaAraToRefLine(ASta); }
    // The route stations of the running-length range clipped to the
    // stretch; false when unset or when the range misses the stretch.
    bool LenToAraSta(double ALen1, double ALen2, double& ASta1, double& ASta2) const noexcept;
    bool LenToAraSta(double ALen1, double ALen2, double& ASta1, double& ASta2, double& ALen1Out,
                     double& ALen2Out) const noexcept;
    bool LenToAraStaRvin(double ALen1, double ALen2, double& ASta1, double& ASta2, double& ALen1Out,
                         double& ALen2Out) const noexcept {
        return LenToAraSta(ALen1, ALen2, ASta1, ASta2, ALen1Out, ALen2Out);
    }

    std::string DebugText() const;
    static std::string DebugTextStr();
};

// Comma text of items: each item quoted when it holds a comma, a quote or a
// blank, quotes doubled inside.
std::string SlopeCommaText(const std::initializer_list<std::string>& AItems);
// Fixed notation with ADecimals decimals, independent of the locale.
std::string SlopeFixedText(double AValue, int ADecimals);
// The general floating-point text (up to 15 significant digits).
std::string SlopeFloatText(double AValue);

} // namespace kel
