#pragma once
// Skewed structure ends: for each end the centre station, the stations where
// the end line meets the left and right outer width edges and the skew. A
// station near such an end converts to the station each side is evaluated
// at, so that deck sections and the adjoining road surface bend onto the
// skewed end line instead of stopping square.
#include "viewer/structures/CstBase.h"

#include <memory>
#include <vector>

namespace kel {

class TCEBrdData;

class TCstDirData {
public:
    double Sta = 0;
    double LRSta[2] = {0, 0};
    double Dir = 0;
    bool IsFirst = false;
    bool IsZimDanmen = false;

    // Side lr's station for ASta; bCst when building the structure itself,
    // otherwise what adjoins it. False (dLRSta the edge station) where the
    // side is not bent.
    bool convertDirSta(bool bCst, int lr, double ASta, double& dLRSta) const;
    // The railway form: ASta itself where the side is reached, else NaN.
    bool convertDirStaZim(bool bCst, int lr, double ASta, double& dLRSta) const;
    // Both side stations for the structure; Base the last side converted.
    void convertSta(double ASta, int& Base, double dLRSta[2]) const;
    // An entry of end se of any structure (edge stations computed before).
    void SetCeData(int se, const TCustomCEData& ACEData);
};

class TCstDirList {
public:
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TCstDirData& GetItems(int nIndex) const;
    void Clear() { FList.clear(); }
    TCstDirData& Add();
    // The skewed ends of a bridge found on the route; true when one was added.
    bool AddBrdDirData(TCSTRouteData& ARoute, const TCEBrdData& ACst);
    // The first entry whose edge stations enclose ASta (their own stations
    // excluded); -1 when none.
    int IndexOfRange(double ASta) const;

private:
    std::vector<std::unique_ptr<TCstDirData>> FList;
};

} // namespace kel
