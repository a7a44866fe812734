#pragma once
// Surfaces as figures of a drawing: triangles on layer 4093, main and sub
// contour lines on 4091 and 4092 with their labels on 4088 and 4089; their
// removal and tests; placed aerial photos. The routines work through the
// edit window's interface.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelInterface.h"
#include "engine/tin/HalfEdgeTIN.h"
#include "platform/sys/AnsiString.h"

namespace kel {

class TLuxFile;
class TDwaDelaunay;
struct TPlotCtl;
struct THeader;
struct TSetViewAngle;

inline constexpr uint32_t kAngleModeNoneXTurn = 1;

// Where the drawing's surface figures (layer 4093) lie, as a walk of the
// whole drawing made for another purpose met them: whether a block other
// than block 0 holds one, block 0's first one (null: none) and the figure
// before it. It stands for a new walk while the chains stand as the walk
// met them (no chain edit, no figure freed since) and no figure has changed
// its layer meanwhile (the caller's part: nothing runs in between that
// moves figures between layers).
struct TTinTail {
    bool Known = false;
    uint64_t ChainEdits = 0, Freed = 0; // the counts at the walk
    TBlock* Block0 = nullptr;
    bool Elsewhere = false;
    THeader* Before = nullptr;
    THeader* First = nullptr;
    bool Walked0 = false; // the walk went through block 0's chain
    // Takes in one figure of the walk, in drawing order; AInBlock0: it is a
    // top-level figure of block 0.
    void Meet(THeader* h, bool AInBlock0) noexcept {
        if (h->nLayer == LU_TIN) {
            if (!AInBlock0)
                Elsewhere = true;
            else if (!First)
                First = h;
        } else if (AInBlock0 && !First) {
            Before = h;
        }
    }
    // Starts a walk of APlot's chains and ends it (the counts taken).
    void Begin(TPlotCtl& APlot) noexcept;
    void End() noexcept;
    // Whether it stands for a walk of APlot now.
    bool Stands(TPlotCtl& APlot) const noexcept;
};

// Polygon figures (layer 4093, colour 256, height mode 2) of the triangles
// of a surface, in face order.
void MakeTinShapes(TDwaDelaunay& AMesh, std::vector<THeader*>& AList);
// Appends the figures to the end of block 0; false (figures freed) without one.
bool AppendHeadersToBlock0(TPlotCtl& APlot, std::vector<THeader*>& AList);

bool MakeTinPlotHeaders(IBrelInterface* mIF);
// After a change of the meshes' heights alone: where the drawing's surface
// figures are those MakeTinPlotHeaders would make again (the same faces in
// the same order as the tail of block 0, nowhere else, in the plan the
// faces have, with the attributes a new figure gets), their heights are
// taken from the faces in place and each gets the drawing's next number, as
// the rebuilt figures would; true. Otherwise false with the drawing's next
// number unchanged; the surface figures may then hold new heights in part,
// and the caller rebuilds them (ClearTinPlotHeaders, MakeTinPlotHeaders).
bool RenewTinPlotHeights(IBrelInterface* mIF, const TTinTail* ATail = nullptr);
// The drawing's surface figures when they can take new faces in place:
// all of them the tail of block 0, nowhere else, each with the attributes
// a new figure gets (its plan and heights aside), with the figure before
// them (null: none); false (AFigures empty) otherwise. Nothing is changed.
// ATail (where it stands) takes the place of the walk that finds them.
bool CollectTinTail(IBrelInterface* mIF, std::vector<THeader*>& AFigures, THeader*& ABefore,
                    const TTinTail* ATail = nullptr);
// The figures of CollectTinTail become those MakeTinPlotHeaders would
// append after their removal: in face order each takes a face's corners
// and the drawing's next number, zeroed otherwise as a new figure; figures
// for faces beyond them are added, those beyond the faces leave the chain
// and are freed, or with ASpare handed to the caller to free (for an area
// index that still lists them). AList: the figures standing, in order, for
// the caller to register or to renew in the index in place of AOld.
void RenewTinPlotFigures(IBrelInterface* mIF, const std::vector<THeader*>& AOld, THeader* ABefore,
                         std::vector<THeader*>& AList, std::vector<THeader*>* ASpare = nullptr);
bool PlotMeshesToDrawing(TLuxFile& Lux, TPlotCtl& PlotCtl);
void ClearTinPlotHeaders(IBrelInterface* mIF);
void ClearTinPlotHeaders(TPlotCtl& PlotCtl);
void ClearTin(IBrelInterface* mIF);
bool HasTinData(IBrelInterface* mIF);
void MakeContourHeaders(IBrelInterface* mIF);
void ClearContourHeaders(IBrelInterface* mIF);
bool HasContourHeaders(IBrelInterface* mIF);
// Value and Pitch at 3 decimals: floor(|Value| x 1000) mod floor(|Pitch| x
// 1000) = 0; false for a pitch below 0.001 (no divisor).
bool IsPitchMultiple(double Value, double Pitch);
void DeletePhotoHeader(IBrelInterface* mIF, int Index);
bool HasPhotoHeader(IBrelInterface* mIF);

// Every figure of the drawing on one of the layers; removed figures are freed.
int RemoveLayerFigures(TPlotCtl& APlot, std::initializer_list<int> ALayers);
bool HasLayerFigure(const TPlotCtl& APlot, std::initializer_list<int> ALayers);

} // namespace kel
