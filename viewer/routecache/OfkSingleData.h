#pragma once
// The road's cross-section evaluated at one station: the crown shift, the
// breaks of every width component on both sides, their cross-falls, the two
// heights at every break (inside and outside a step) and the heights at the
// centre and at the planned-height points. A fixed-size value: the maker
// allocates nothing and never writes into the design records it reads.
#include "core/records/TeskJsf.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"
#include "engine/drawing/MakePolyline.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

inline constexpr int kOfkSingleMax = 100;            // components per side
inline constexpr std::int32_t kOfkCentreLine = 2001; // result of orvOfk_h on the centre line / without widths

struct TOfkSingleData {
    bool Err = true;
    TTeskSYU* SYU = nullptr;
    TTeskJSF_BLOCK* JSF = nullptr;
    TTeskOFK_BLOCK* OfkBlock = nullptr;
    TTeskOFK_AREA* OFKArea = nullptr;
    TTeskOFK_MST_BLOCK* MST = nullptr;
    double sta = 0;
    std::int32_t AreaIdx = 0;
    double clJH = 0;
    double shift = 0;
    double phd[2] = {0, 0};
    bool phdFlg[2] = {false, false};
    double phdh[2] = {0, 0};
    double fclh[2] = {0, 0};
    double fclh0[2] = {0, 0};
    bool bCLNon = false;
    double fuku[2][kOfkSingleMax] = {};
    double fukumax[2] = {0, 0};
    double fukuh0[2][kOfkSingleMax] = {};
    double fukuh[2][kOfkSingleMax][2] = {};
    double FukuK[2][kOfkSingleMax] = {};
    double Fukumh[2][kOfkSingleMax] = {};

    void Clear() {
        *this = TOfkSingleData{};
        Err = false;
    }
    // Component count of a side (0 without width data).
    int Count(int side) const;
    std::int32_t orvOfk_h(double dd, double hh[2]) const { return HeightAt(dd, hh, true); }
    std::int32_t orvOfk_h2(double dd, double hh[2]) const { return HeightAt(dd, hh, false); }
    std::int32_t orvOfk_hh(int idx, double hh[2]) const { return BreakHeights(idx, hh, true); }
    std::int32_t orvOfk_hh2(int idx, double hh[2]) const { return BreakHeights(idx, hh, false); }
    std::int32_t orvOfk_hk(double dd, double kk[2]) const;
    // The outline: x offset from the centre line, y height. LRMode 0 the left
    // part from the centre outwards, 1 the right part, -1 both.
    void MakePolyLine(int LRMode, TMakePolyline& PolyLine, bool isMh, bool isOptimize) const;
    double GetOutMaxD(int lr) const;
    double GetOutMaxH(int lr) const;
    double GetfukuEdge(int lr, bool IsHogoInclude) const;

    // Planned-height mode with the flat crown (Mode1 3, Mode2 0).
    bool IsPhMode3() const;
    bool IsFlatCrown() const;

private:
    friend void MakeOfkSingleData(TOfkSingleData& rec, TTeskSYU* SYU, TTeskJSF_BLOCK* JSF,
                                  TTeskOFK_BLOCK* OFK, double sta);
    // Clear for MakeOfkSingleData: the same record as Clear gives, the
    // arrays cleared only over the entries the last fill wrote (the maker
    // writes none past a side's component count, so the others are zero).
    void ClearForFill();
    std::int32_t HeightAt(double dd, double hh[2], bool firstMode) const;
    std::int32_t BreakHeights(int idx, double hh[2], bool reverseMedian) const;

    std::int32_t FFilled[2] = {0, 0}; // entries of each side the last fill wrote
};

// Fills rec at sta. Callers test rec.Err: true without alignment, without a
// width block (only clJH is known) or with more components on a side than the
// record holds.
void MakeOfkSingleData(TOfkSingleData& rec, TTeskSYU* SYU, TTeskJSF_BLOCK* JSF, TTeskOFK_BLOCK* OFK,
                       double sta);

// One-question forms; each returns the record's Err.
bool OfkHeightAtOffset(TTeskSYU* SYU, TTeskJSF_BLOCK* JSF, TTeskOFK_BLOCK* OFK, double sta, double dd,
                       double hh[2]);
bool OfkHeightAtBreakHH(TTeskSYU* SYU, TTeskJSF_BLOCK* JSF, TTeskOFK_BLOCK* OFK, double sta, int idx,
                        double hh[2]);
bool OfkHeightAtBreak(TTeskSYU* SYU, TTeskJSF_BLOCK* JSF, TTeskOFK_BLOCK* OFK, double sta, int idx,
                      double hh[2]);

// Cross-section slope segments of both sides, for the earthwork model.
struct TOfkSlopeData {
    std::int32_t nType = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double Slp = 0;
    std::string StrSlp() const;
    bool LEVELFlg() const;
};

class TOfkSlopeList {
public:
    TOfkSlopeList() = default;
    void Clear();
    TOfkSlopeData* NewRec(int lr);
    void DisposeRec(TOfkSlopeData* lpRec);
    int GetCount(int lr) const;
    TOfkSlopeData* GetItems(int lr, int nIdx) const;
    std::string ToString() const;

private:
    std::vector<std::unique_ptr<TOfkSlopeData>> FList[2];
};

} // namespace kel
