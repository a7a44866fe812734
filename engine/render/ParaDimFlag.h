#pragma once
// The preparation of a flag figure for the tools that move its texts: its
// text, line and direction settings in the plotting library's flag record,
// the side it lies on, its alignment, the offsets its lines start from and
// its ordered station range cut to the alignment. The plot of the figure
// takes its side and offsets from the same computation, so a tool's
// preview and the drawn figure agree.
#include "engine/drawing/PlotCtl.h"

#include <cstdint>

namespace kel {

struct TTeskSYU;

// The plotting library's flag record. Lengths are paper millimetres,
// offsets drawing units.
struct TMgrHata2 {
    int32_t StaType = 0; // station kind of the flag
    int32_t Sketa = 0;   // decimals of station texts (the figure carries its texts ready-made: 0)
    int32_t StaFont = 0; // station texts: text style number, height, colour number
    double StaHeight = 0;
    int32_t StaPen = 0;
    int32_t StrFont[2] = {}; // upper and lower text of the dimension line
    double StrHeight[2] = {};
    int32_t StrPen[2] = {};
    int32_t nWidth = 0;     // line style number of the flag's lines
    int32_t LPen = 0;       // colour number of the flag's lines
    double L1 = 0;          // gap from the road edge to the start of the station lines
    double L2 = 0;          // distance of the first dimension level from the base offset
    double L3 = 0;          // spacing of further levels
    double dx = 0;          // base offset of the dimension lines
    int32_t HozSSMode = 0;  // direction mode of the dimension texts, with the figure's reversal
    int32_t VerSSMode1 = 0; // direction mode of the station text at the first station, likewise
    int32_t VerSSMode2 = 0; // and at the second station
    int32_t nVirMode = 0;   // non-zero: directions decided at the fixed station dBaseSta
    double dBaseSta = 0;
};

// A flag figure's side and offsets: the base offset, and the road edge at
// its first and second station from which the station lines start.
struct TParaDimGeometry {
    const TSetHata* Style = nullptr;
    TTeskSYU* Syu = nullptr;
    int32_t Side = 1; // +1 the positive side, -1 the negative side
    double Base = 0;
    double Edge1 = 0, Edge2 = 0;
};
// False when the figure is no flag figure or its flag style, route or
// alignment is missing.
bool GetParaDimGeometry(TPlotCtl* plot, THeader* header, TParaDimGeometry& out);

// What a text move of a flag figure works with.
struct TParaDimFlag {
    TMgrHata2 HInfo2;
    TTeskSYU* lpSyu = nullptr;
    int32_t LRFlg = 1;
    int32_t nLevel = 1;
    double dx = 0;             // base offset
    double dx_S = 0, dx_E = 0; // road edges at the first and the second station
    double Blank[2] = {};      // station-line gaps at the first and second station (paper millimetres)
    double Sta[2] = {};        // the first and the second station as the figure holds them
    double hSta = 0, eSta = 0; // the dimension's stations ordered, cut to the alignment
};
bool PrepareParaDimFlag(THeader* header, TPlotCtl* plot, TParaDimFlag& out);

// Paper millimetres by which a station line reaches beyond its dimension
// line.
inline constexpr double kStationLineBeyond = 0.5;

} // namespace kel
