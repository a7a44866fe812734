#pragma once
// The styles behind a data grid's cells: text alignments, one number style
// per value kind, and the settings of the 256 station columns. Every change
// is reported upwards (node -> root -> grid), and the grid re-formats.
#include "core/base/Stream.h"
#include "engine/controls/EditStyle.h"

#include <array>
#include <memory>

namespace kel {

class TStaNode {
public:
    int32_t Pitch() const { return FPitch; }
    TStaStyle StaStyle() const { return FStaStyle; }
    TStaMinus LessSta() const { return FLessSta; }
    double Min() const { return FMinValue; }
    double Max() const { return FMaxValue; }
    // Ignores values <= 0 and unchanged values; during the refresh bkPitch
    // holds the old pitch, so stations are read in it and written in the new.
    void SetPitch(int32_t Value);
    void SetStaStyle(TStaStyle Value);
    void SetLessSta(TStaMinus Value);
    // Setting Max below Min moves Min along (and Min above Max moves Max).
    void SetMax(double Value);
    void SetMin(double Value);
    void SetOnParRefresh(TAdrProc p) { FOnParRefresh = std::move(p); }
    void ParRefresh() {
        if (FOnParRefresh)
            FOnParRefresh();
    }
    // Copies the settings as values, then refreshes.
    void Assign(const TStaNode& Src);
    bool Equal(const TStaNode& Node) const;
    void ReadStream_MinMax(TStream& S);
    void WriteStream_MinMax(TStream& S) const;
    // Stores the negative form without refreshing (the root sets all nodes).
    void SetLessStaQuiet(TStaMinus v) { FLessSta = v; }
    void SetPitchStyleQuiet(int32_t pitch, TStaStyle style, TStaMinus less);

    int32_t bkPitch = 100;

private:
    int32_t FPitch = 100;
    TStaStyle FStaStyle = esDouro;
    TStaMinus FLessSta = esStaBack;
    double FMinValue = 0, FMaxValue = 0;
    TAdrProc FOnParRefresh;
};

class TStaRoot {
public:
    static constexpr int kCount = 256;
    TStaRoot();
    int32_t Keta() const { return FKeta; }
    int32_t SKeta() const { return FSKeta; }
    TPlotSigned Sign() const { return FSigned; }
    TStaMinus LessSta() const { return FLessSta; }
    void SetKeta(int32_t v);
    void SetSKeta(int32_t v);
    void SetSign(TPlotSigned v);
    // Sets the form in the root and all 256 nodes, refreshing once.
    void SetLessSta(TStaMinus v);
    // ERangeError "StaAry[%d] is Out of Range]" outside 0..255.
    TStaNode& GetStaAry(int idx);
    const TStaNode& GetStaAry(int idx) const;
    // Station edit style idx brought in step with the root and node idx.
    TStaEditStyle& GetStaStyleAry(int idx);
    // Takes Keta, SKeta and node idx's pitch, notation and form from Value
    // (its sign flag is not taken over).
    void SetStaStyleAry(int idx, const TEditStyle& Value);
    void SetOnParRefresh(TAdrProc p) { FOnParRefresh = std::move(p); }
    void ParRefresh() {
        if (FOnParRefresh)
            FOnParRefresh();
    }
    void Assign(const TStaRoot& Src);
    bool Equal(const TStaRoot& Sta) const;

private:
    int32_t FKeta = 18, FSKeta = 6;
    TPlotSigned FSigned = esUnSigned;
    TStaMinus FLessSta = esStaBack;
    std::array<std::unique_ptr<TStaNode>, kCount> FStaNode;
    std::array<std::unique_ptr<TStaEditStyle>, kCount> FStaStyle;
    TAdrProc FOnParRefresh;
};

class TCellsStyle {
public:
    TCellsStyle();
    TCellsStyle(const TCellsStyle&) = delete;
    TCellsStyle& operator=(const TCellsStyle&) = delete;

    TStrStyle StrSty() const { return FStrSty; }
    TStrVStyle StrVSty() const { return FStrVSty; }
    TStrStyle StrFixedSty() const { return FFixSty; }
    TStrVStyle StrFixedVSty() const { return FFixVSty; }
    TStrVStyle StrOtherVSty() const { return FOtherVSty; }
    // Alignment changes do not re-format; the grid's callers repaint.
    void SetStrSty(TStrStyle v) { FStrSty = v; }
    void SetStrVSty(TStrVStyle v) { FStrVSty = v; }
    void SetStrFixedSty(TStrStyle v) { FFixSty = v; }
    void SetStrFixedVSty(TStrVStyle v) { FFixVSty = v; }
    void SetStrOtherVSty(TStrVStyle v) { FOtherVSty = v; }

    TDblEditStyle& Length() { return FKyoriSty; }
    TDblEditStyle& Axis() { return FZahyoSty; }
    TDblEditStyle& Param() { return FDblSty; }
    TIntEditStyle& Integer() { return FIntSty; }
    TDblEditStyle& Slope() { return FSlopeSty; }
    TDblEditStyle& Height() { return FHeightSty; }
    TStaRoot& Station() { return FStaSty; }
    TDegEditStyle& Degnity() { return FDegSty; }
    const TDblEditStyle& Length() const { return FKyoriSty; }
    const TDblEditStyle& Axis() const { return FZahyoSty; }
    const TDblEditStyle& Param() const { return FDblSty; }
    const TIntEditStyle& Integer() const { return FIntSty; }
    const TDblEditStyle& Slope() const { return FSlopeSty; }
    const TDblEditStyle& Height() const { return FHeightSty; }
    const TStaRoot& Station() const { return FStaSty; }
    const TDegEditStyle& Degnity() const { return FDegSty; }
    // The number style of a kind 0x0100..0x0700; nullptr for other kinds.
    const TEditStyle* StyleOfKind(uint16_t kind) const;

    // Every number style and the station root report to Refresh.
    void SetOnRefresh(TAdrProc p);
    void Assign(const TCellsStyle& Src);
    bool Equal(const TCellsStyle& Sty) const;

private:
    TStrStyle FStrSty = esRight;
    TStrVStyle FStrVSty = esVCenter;
    TStrStyle FFixSty = esCenter;
    TStrVStyle FFixVSty = esVCenter;
    TDblEditStyle FKyoriSty, FZahyoSty, FDblSty;
    TIntEditStyle FIntSty;
    TDblEditStyle FSlopeSty, FHeightSty;
    TStaRoot FStaSty;
    TDegEditStyle FDegSty;
    TStrVStyle FOtherVSty = esVCenter;
};

} // namespace kel
