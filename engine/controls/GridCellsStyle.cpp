/*
 * Holds the display settings of grid cells and passes changes upwards through callbacks. A
 * TStaNode reports to the TStaRoot that owns it, and the root and the number styles report to the
 * callback given to SetOnRefresh. The setters of nodes and root ignore an unchanged value, and
 * otherwise store first and refresh last, so the callback reads the new state. Station settings
 * are split: digits and sign live in the root and are shared by all columns, while pitch, notation
 * and limits belong to each node.
 */
#include "engine/controls/GridCellsStyle.h"

#include "platform/sys/KelError.h"

#include <cmath>
#include <cstring>

namespace kel {

// --- TStaNode ---

void TStaNode::SetPitch(int32_t Value) {
    if (Value <= 0 || Value == FPitch)
        return;
    // The refresh runs between these assignments: going from 100 to 20, the callback sees bkPitch
    // 100 and FPitch 20, and afterwards both are 20.
    bkPitch = FPitch;
    FPitch = Value;
    ParRefresh();
    bkPitch = Value;
}
void TStaNode::SetStaStyle(TStaStyle Value) {
    if (Value == FStaStyle)
        return;
    FStaStyle = Value;
    ParRefresh();
}
void TStaNode::SetLessSta(TStaMinus Value) {
    if (Value == FLessSta)
        return;
    FLessSta = Value;
    ParRefresh();
}
void TStaNode::SetMax(double Value) {
    if (Value == FMaxValue)
        return; // a NaN always differs
    FMaxValue = Value;
    // The other limit moves before the refresh, so the callback never sees a range turned round by
    // this call. With Min 10 and Max 50, SetMax(5) leaves both at 5.
    if (Value < FMinValue)
        FMinValue = Value;
    ParRefresh();
}
void TStaNode::SetMin(double Value) {
    if (Value == FMinValue)
        return;
    FMinValue = Value;
    if (Value > FMaxValue)
        FMaxValue = Value;
    ParRefresh();
}
// Writes the fields directly, which gives one refresh instead of one per setter. The callback is
// not copied, so the node keeps reporting to its own root. bkPitch comes from Src, so this refresh
// does not carry the node's former pitch as SetPitch does.
void TStaNode::Assign(const TStaNode& Src) {
    FPitch = Src.FPitch;
    FStaStyle = Src.FStaStyle;
    FLessSta = Src.FLessSta;
    FMinValue = Src.FMinValue;
    FMaxValue = Src.FMaxValue;
    bkPitch = Src.bkPitch;
    ParRefresh();
}
// bkPitch and the callback are working state and do not count. A NaN limit makes the result false,
// even against the node itself.
bool TStaNode::Equal(const TStaNode& Node) const {
    return FPitch == Node.FPitch && FStaStyle == Node.FStaStyle && FLessSta == Node.FLessSta &&
           FMinValue == Node.FMinValue && FMaxValue == Node.FMaxValue;
}
// Max precedes Min, matching WriteStream_MinMax. Both are read into locals first, so a read that
// throws leaves the old limits. No refresh is sent.
void TStaNode::ReadStream_MinMax(TStream& S) {
    double mx, mn;
    ReadValue(S, mx);
    ReadValue(S, mn);
    FMaxValue = mx;
    FMinValue = mn;
}
void TStaNode::WriteStream_MinMax(TStream& S) const {
    WriteValue(S, FMaxValue);
    WriteValue(S, FMinValue);
}
void TStaNode::SetPitchStyleQuiet(int32_t pitch, TStaStyle style, TStaMinus less) {
    if (pitch > 0)
        FPitch = bkPitch = pitch;
    FStaStyle = style;
    FLessSta = less;
}

// --- TStaRoot ---

TStaRoot::TStaRoot() {
    for (int i = 0; i < kCount; ++i) {
        FStaNode[i] = std::make_unique<TStaNode>();
        // The lambda captures this, so the root must stay at the address where it was built.
        FStaNode[i]->SetOnParRefresh([this] { ParRefresh(); });
        FStaStyle[i] = std::make_unique<TStaEditStyle>();
    }
}
void TStaRoot::SetKeta(int32_t v) {
    if (v == FKeta)
        return;
    FKeta = v;
    ParRefresh();
}
void TStaRoot::SetSKeta(int32_t v) {
    if (v == FSKeta)
        return;
    FSKeta = v;
    ParRefresh();
}
void TStaRoot::SetSign(TPlotSigned v) {
    if (v == FSigned)
        return;
    FSigned = v;
    ParRefresh();
}
void TStaRoot::SetLessSta(TStaMinus v) {
    // The nodes are checked too, because one may have been set on its own: if the root already
    // holds v but node 7 differs, a refresh is still due.
    bool changed = v != FLessSta;
    FLessSta = v;
    for (auto& n : FStaNode) {
        changed = changed || n->LessSta() != v;
        n->SetLessStaQuiet(v);
    }
    if (changed)
        ParRefresh();
}
TStaNode& TStaRoot::GetStaAry(int idx) {
    if (idx < 0 || idx >= kCount)
        throw ERangeError("StaAry[" + std::to_string(idx) + "] is Out of Range]");
    return *FStaNode[idx];
}
const TStaNode& TStaRoot::GetStaAry(int idx) const {
    return const_cast<TStaRoot*>(this)->GetStaAry(idx);
}

// The edit style is a copy, filled again from root and node at each call. Its callback is parked
// meanwhile, since a mere lookup must not report a change.
TStaEditStyle& TStaRoot::GetStaStyleAry(int idx) {
    const TStaNode& n = GetStaAry(idx);
    TStaEditStyle& s = *FStaStyle[idx];
    TAdrProc keep = s.OnParRefresh();
    s.SetOnParRefresh(nullptr);
    s.SetKeta(FKeta);
    s.SetSKeta(FSKeta);
    s.SetSign(FSigned);
    s.SetPitch(n.Pitch());
    s.SetStaStyle(n.StaStyle());
    s.SetLessSta(n.LessSta());
    s.SetOnParRefresh(std::move(keep));
    return s;
}
void TStaRoot::SetStaStyleAry(int idx, const TEditStyle& Value) {
    // Fetched first, so a bad index throws before anything is changed. Keta and SKeta go to the
    // root and therefore affect all 256 columns.
    TStaNode& n = GetStaAry(idx);
    FStaStyle[idx]->Assign(Value);
    SetKeta(Value.Keta());
    SetSKeta(Value.SKeta());
    n.SetPitch(Value.Pitch());
    n.SetStaStyle(Value.StaStyle());
    n.SetLessSta(Value.LessSta());
}
void TStaRoot::Assign(const TStaRoot& Src) {
    FKeta = Src.FKeta;
    FSKeta = Src.FSKeta;
    FSigned = Src.FSigned;
    FLessSta = Src.FLessSta;
    TAdrProc keep = std::move(FOnParRefresh);
    // Nodes still call the root's ParRefresh while they are copied, but it finds no callback and
    // does nothing.
    FOnParRefresh = nullptr; // one refresh at the end, not 512
    for (int i = 0; i < kCount; ++i) {
        FStaNode[i]->Assign(*Src.FStaNode[i]);
        FStaStyle[i]->Assign(*Src.FStaStyle[i]);
    }
    FOnParRefresh = std::move(keep);
    ParRefresh();
}
bool TStaRoot::Equal(const TStaRoot& Sta) const {
    if (FKeta != Sta.FKeta || FSKeta != Sta.FSKeta || FSigned != Sta.FSigned || FLessSta != Sta.FLessSta)
        return false;
    for (int i = 0; i < kCount; ++i)
        if (!FStaNode[i]->Equal(*Sta.FStaNode[i]) || !FStaStyle[i]->Equal(*Sta.FStaStyle[i]))
            return false;
    return true;
}

// --- TCellsStyle ---

TCellsStyle::TCellsStyle() {
    FKyoriSty.SetSKeta(5);
    FKyoriSty.SetKamma(esKamma);
    FZahyoSty.SetSKeta(6);
    FDblSty.SetSKeta(3);
    FIntSty.SetSKeta(0);
    FSlopeSty.SetSKeta(5);
    FHeightSty.SetSKeta(5);
    FDegSty.SetSKeta(3);
    FDegSty.SetDegStyle(esDMS);
    FDegSty.SetNormDeg(ndZeroToFull);
}

// The match is exact: 0x0100 gives the length style, 0x0101 gives nullptr. A caller must reduce a
// cell type to its kind first.
const TEditStyle* TCellsStyle::StyleOfKind(uint16_t kind) const {
    switch (kind) {
    case 0x0100:
        return &FKyoriSty;
    case 0x0200:
        return &FHeightSty;
    case 0x0300:
        return &FZahyoSty;
    case 0x0400:
        return &FDblSty;
    case 0x0500:
        return &FIntSty;
    case 0x0600:
        return &FSlopeSty;
    case 0x0700:
        return &FDegSty;
    default:
        return nullptr;
    }
}

void TCellsStyle::SetOnRefresh(TAdrProc p) {
    // The casts give the list one element type, as the styles are of different classes.
    for (TEditStyle* s : {static_cast<TEditStyle*>(&FKyoriSty), static_cast<TEditStyle*>(&FZahyoSty),
                          static_cast<TEditStyle*>(&FDblSty), static_cast<TEditStyle*>(&FIntSty),
                          static_cast<TEditStyle*>(&FSlopeSty), static_cast<TEditStyle*>(&FHeightSty),
                          static_cast<TEditStyle*>(&FDegSty)})
        s->SetOnParRefresh(p);
    FStaSty.SetOnParRefresh(p);
}

void TCellsStyle::Assign(const TCellsStyle& Src) {
    FStrSty = Src.FStrSty;
    FStrVSty = Src.FStrVSty;
    FFixSty = Src.FFixSty;
    FFixVSty = Src.FFixVSty;
    FOtherVSty = Src.FOtherVSty;
    FKyoriSty.Assign(Src.FKyoriSty);
    FZahyoSty.Assign(Src.FZahyoSty);
    FDblSty.Assign(Src.FDblSty);
    FIntSty.Assign(Src.FIntSty);
    FSlopeSty.Assign(Src.FSlopeSty);
    FHeightSty.Assign(Src.FHeightSty);
    FStaSty.Assign(Src.FStaSty);
    FDegSty.Assign(Src.FDegSty);
}

bool TCellsStyle::Equal(const TCellsStyle& o) const {
    return FStrSty == o.FStrSty && FStrVSty == o.FStrVSty && FFixSty == o.FFixSty && FFixVSty == o.FFixVSty &&
           FOtherVSty == o.FOtherVSty && FKyoriSty.Equal(o.FKyoriSty) && FZahyoSty.Equal(o.FZahyoSty) &&
           FDblSty.Equal(o.FDblSty) && FIntSty.Equal(o.FIntSty) && FSlopeSty.Equal(o.FSlopeSty) &&
           FHeightSty.Equal(o.FHeightSty) && FStaSty.Equal(o.FStaSty) && FDegSty.Equal(o.FDegSty);
}

} // namespace kel
