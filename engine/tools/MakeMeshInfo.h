#pragma once
// The settings with which the edit window makes a surface from a drawing's
// figures: per drawing layer whether and how it takes part, and for all
// layers the thinning of polyline vertices, the small-circle limit and the
// edge-length limit of the outer faces. Kept in every mesh file as chunk 7.
//
// Stream: four blocks (UInt32 length, content): the layer list (Int32 N and
// one block per layer: name, Valid, the old keep-edges Boolean written as
// 1, ArcMode, then CullPolyMode and KeepEdge when the block holds them),
// the polyline thinning (Valid, LimLen, LimRad, SkipZero when present), the
// circle limit (Valid, LimRadius) and, when the stream holds it, the edge
// limit (Valid, LimDistance). A read goes into a fresh copy that replaces
// the settings only when the whole stream was taken.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/Stream.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/tin/MeshMaking.h"
#include "platform/sys/AnsiString.h"

namespace kel {

struct TPlotCtl;

// The parts are the plain records of the mesh making (engine/tin
// MeshMaking.h); this unit gives them their defaults and stream form.
// Layer names are code-page bytes.
void InitLayerInfo(TMakeMeshLayerInfo& L);
void InitData(TCullingPolyline& C);
void InitData(TCullingArc& C);
void InitData(TLimDistance& C);
inline int32_t ValidIndex(const TMakeMeshLayerInfo& L) {
    return L.FValid ? 0 : 1;
}
inline void SetValidIndex(TMakeMeshLayerInfo& L, int32_t v) {
    L.FValid = v == 0;
}
void SaveToStream(const TMakeMeshLayerInfo& L, TStream& S);
// One item block's content.
void LoadFromStream(TMakeMeshLayerInfo& L, TStream& S);
void SaveToStream(const TCullingPolyline& C, TStream& S);
void LoadFromStream(TCullingPolyline& C, TStream& S);
void SaveToStream(const TCullingArc& C, TStream& S);
void LoadFromStream(TCullingArc& C, TStream& S);
void SaveToStream(const TLimDistance& C, TStream& S);
void LoadFromStream(TLimDistance& C, TStream& S);

class TMakeMeshLayerInfoList {
public:
    int Count() const { return static_cast<int>(FList.size()); }
    TMakeMeshLayerInfo& Items(int Idx) { return *FList.at(static_cast<size_t>(Idx)); }
    const TMakeMeshLayerInfo& Items(int Idx) const { return *FList.at(static_cast<size_t>(Idx)); }
    // The index of the item of that name (ASCII letters without case); a
    // new item is appended when there is none.
    int Add(const AnsiString& ALayerName, bool& NewItem);
    // ERangeError "TMakeMeshLayerInfoList.Delete(<name>)" when there is none.
    void Delete(const AnsiString& ALayerName);
    int IndexOf(const AnsiString& ALayerName) const;
    // By name, ASCII letters without case; stable.
    void Sort();
    void Clear() { FList.clear(); }
    void SaveToStream(TStream& S) const;
    // Clears first; Int32 N checked against the bytes left.
    void LoadFromStream(TStream& S);

private:
    std::vector<std::unique_ptr<TMakeMeshLayerInfo>> FList;
};

// 4096 entries by layer number; null where a layer has no item. Not owning.
using TTMakeMeshLayerInfoDynArray = std::vector<TMakeMeshLayerInfo*>;

class TMakeMeshInfo {
public:
    TMakeMeshInfo() { Clear(); }
    TMakeMeshInfo(const TMakeMeshInfo& o) { Assign(o); }
    TMakeMeshInfo& operator=(const TMakeMeshInfo& o) {
        Assign(o);
        return *this;
    }

    TMakeMeshLayerInfoList& LayerInfo() { return FLayerInfo; }
    const TMakeMeshLayerInfoList& LayerInfo() const { return FLayerInfo; }
    TCullingPolyline& CullPolyline() { return FCullPolyline; }
    const TCullingPolyline& CullPolyline() const { return FCullPolyline; }
    TCullingArc& CullArc() { return FCullArc; }
    const TCullingArc& CullArc() const { return FCullArc; }
    TLimDistance& LimtDistance() { return FLimtDistance; }
    const TLimDistance& LimtDistance() const { return FLimtDistance; }

    void Clear();
    void SaveToStream(TStream& S) const;
    // Blocks 1 to 3 and block 4 when the stream has not ended; layers read
    // without a thinning mode take it from the polyline switch. A refused
    // stream (EReadError) leaves the settings as they were.
    void LoadFromStream(TStream& S);
    // Through the stream form: a copy carries what is saved.
    void Assign(const TMakeMeshInfo& Src);
    std::vector<uint8_t> Bytes() const;
    // The plain record the mesh making works with.
    TMakeMeshInfoRec ToRec() const;

    // The layer list in line with the drawing's layers: layers 1 and 4087
    // to 4094 left out, a new item for layer 4095 not valid, items of
    // layers gone deleted, sorted by name.
    void UpdateLayerList(const TPlotCtl* APlot);
    void GetVector(TTMakeMeshLayerInfoDynArray& LayerInfo);

private:
    TMakeMeshLayerInfoList FLayerInfo;
    TCullingPolyline FCullPolyline;
    TCullingArc FCullArc;
    TLimDistance FLimtDistance;
};

} // namespace kel
