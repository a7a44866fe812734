#pragma once
// Curve quantities of an alignment's elements and the plan IP data of an
// IP-line row: what the IP tables of plan drawings show.
#include "core/records/TeskSyu.h"

#include <cstdint>
#include <vector>

namespace kel {

struct TCurveParam {
    bool IsReveseCurve = false;
    std::int32_t curve = 0;
    double R1 = 0, Para = 0, R2 = 0, TCL = 0;
    double X = 0, Y = 0, Tau = 0, Xm = 0, DR = 0;
    double M = 0, Phi = 0;
    double X1 = 0, Y1 = 0, Tau1 = 0, Xm1 = 0, DR1 = 0, Phi1 = 0;
    double X2 = 0, Y2 = 0, Tau2 = 0, Xm2 = 0, DR2 = 0, Phi2 = 0;
    // Parts of a reverse element: [0] before its inflection point, [1] after.
    double rvTCL[2] = {0, 0}, rvX[2] = {0, 0}, rvY[2] = {0, 0}, rvTau[2] = {0, 0}, rvXm[2] = {0, 0},
           rvDR[2] = {0, 0};
};
using PCurveParam = TCurveParam*;

enum TIPType { itSkip, itOre, itArc, itIP };

struct TPL_KanwaEnd {
    bool valid = false;
    double R = 0, DR = 0, Xm = 0, X = 0, Y = 0, Tau = 0;
};

struct TPL_KanwaData {
    TPL_KanwaEnd Param[2]; // [0] the element's start end, [1] its end end
    double S = 0, A = 0, TCL = 0;
    bool RanFlg = false;
};
using TPL_KanwaDataAry = std::vector<TPL_KanwaData>;

struct TPL_IPData {
    TIPType IpType = itSkip;
    std::int32_t IPNO = 0;
    double ipx = 0, ipy = 0, sl = 0;
    bool fl_2PI = false;
    double ipx2[2] = {0, 0}, ipy2[2] = {0, 0}, sl2[2] = {0, 0};
    double IA = 0, CL = 0, D1 = 0, D2 = 0;
    TPL_KanwaDataAry Para;
    std::vector<double> Lc;
    bool wFlg1 = false, wFlg2 = false;
    double W1 = 0, W2 = 0;
};
using TPL_IPDataAry = std::vector<TPL_IPData>;

// Angles below this give no IP table (one second of arc, rounded).
inline constexpr double kIpSkipAngle = 2.777777777777778e-6;

// The curve quantities of every main point.
void MakeCurveParams(const TTeskSYU& Syu, std::vector<TCurveParam>& Params);
// Reverse element index seen from its start end (mode 0) or its end end
// (mode 1); another mode raises EKelError "ppReverseCurve : Unknown Mode".
void ppReverseCurve(const TTeskSYU& Syu, int index, int mode, double& X, double& Y, double& Tau, double& Xm,
                    double& DR);
// The common tangent of the reverse element's two circles: its length M
// between the tangent points and the angles at the centres; all 0 when the
// circles have none.
void ReverseTangent(const TTeskSYU& Syu, int index, double& M, double& Phi1, double& Phi2);

TPL_IPData ToPLIPData(const TTeskSYU& Syu, const TTeskIPL2_DATA& Row);
TPL_IPDataAry ToPLIPDataAry(const TTeskSYU& Syu, const TTeskIPL2& Ipl);

} // namespace kel
