#pragma once
// Slope heads at the cut/fill boundary stations of a route: the ground
// section of each station cut from the drawing's TIN, the road edge from
// the cross-section, the kind decided from the ground either side of the
// margin and the master's tiers laid until they meet the ground.
#include "core/records/TeskJsf.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"
#include "platform/sys/KelError.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

struct TPlotCtl;
class TGenkyou;
class TGenKyou_Data;
class TNoriHead;
class TNorimen;
class TNoriMst;
class TMakePolyline;
class THeiData;
class TNoriBoundaryStaList;
class TM4_OP3_Kekka_Data;

// A head whose tier count was raised has no tier data.
class ENoriKouKeiError : public EKelError {
public:
    ENoriKouKeiError() : EKelError("ERROR! - aowNoriKouKei - data ") {}
};

struct TAowNoriGenItem {
    double Sta = 0;
    TGenKyou_Data* GenHead = nullptr; // owned by the ground object
    TNoriHead* NoriHead = nullptr;    // owned by the slope definition
};

class TNoriGenList : public std::vector<TAowNoriGenItem> {
public:
    // By station, exact comparison (stable).
    void SortNoriGenList();
};

// The first crossing of segment (X1, Y1)-(X2, Y2) with the ground line G
// (both as height, offset); false without one.
bool CrossGround(const TMakePolyline& G, double X1, double Y1, double X2, double Y2, double& X, double& Y);

// Kind of slope from the ground: 0 cut, 1 fill, YoyPataType, or -1.
int DecideKiriMori(const TGenKyou_Data& GenData, TNoriHead& Head, const TM4_OP3_Kekka_Data& Kekka, int lr,
                   const TNoriMst& NoriMst, int YoyPataType);

// Lays the tiers of side lr from the road edge (plus margin) until they
// meet the ground section; raises ENoriKouKeiError for a head without tier
// data.
void aowNoriKouKei(const TGenKyou_Data& GenData, const TM4_OP3_Kekka_Data& Kekka, bool bSet, TNoriHead& Head,
                   int lr);

// The cross-section result at the head's station and the head's road edge.
void MakeSectAtHead(TM4_OP3_Kekka_Data& Kekka, TNoriHead& Head, TTeskSYU* Syu, TTeskJSF_BLOCK* JsfBlock,
                    TTeskOFK_BLOCK* OfkBlock, const std::vector<std::unique_ptr<THeiData>>& HeiArray,
                    double Sta);

// Adds the boundary heads of both sides' lists to Nori, with the ground
// sections in Gen. Works on copies: on an exception both stay unchanged.
bool aowAddNoriStaListKM(TPlotCtl* PlotCtl, TNorimen* Nori, TGenkyou* Gen, TTeskSYU* Syu,
                         TTeskJSF_BLOCK* JsfBlock, TTeskOFK_BLOCK* OfkBlock,
                         TNoriBoundaryStaList* const (&Lists)[2], int KiriNo, int MoriNo);

} // namespace kel
