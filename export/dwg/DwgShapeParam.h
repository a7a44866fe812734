#pragma once
// Entity attributes of the DWG writer and the polyface meshes that gather
// the 3- and 4-cornered polygons of equal attributes and group number.
//
// TOdaShapeHeadParam holds the attributes passed before an entity (layer,
// line type, line-type scale, line weight, colour, background colour), each
// only when enabled. TDwaPolyFaceMeshKey keys a mesh: the attributes (names
// compared without regard to case) and the group number, hashed with
// lookup3; keys are equal only when every attribute is, so two keys whose
// hashes collide stay two meshes.
//
// TDwaPolyFaceMesh is a surface joined from the polygons; it is written as
// connected patches of at most 32767 faces and 32766 vertices, each one
// polyface mesh (TDwaSplitTin assembles one).
#include "engine/drawing/PlotCtl.h"
#include "engine/tin/Union3DFace.h"
#include "export/options/DxfOutInfo.h"
#include "platform/dwgate/DwgateWriter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kel {

enum TParamEnable : uint8_t {
    eLayer = 1 << 0,
    eLinetype = 1 << 1,
    eLtScale = 1 << 2,
    eLineWeight = 1 << 3,
    eColor = 1 << 4,
    eBackColor = 1 << 5,
    eGroupNo = 1 << 6,
};

// The line type written for a line pattern: keyed by the style with its
// number, name, line-weight mode and weight cleared (LineTypeKey).
using TDwgLineTypeDict = std::map<std::string, std::u16string>;
std::string LineTypeKey(const TSetLine& S);

// A layer or other table name made valid: control characters and
// < > / \ " : ; ? * | , = ' become "_", a surrogate pair one "_", spaces and
// control characters trimmed from both ends, at most 255 characters.
std::u16string ValidTableName(const std::u16string& name);

// The line weight of a line style: LWMode 0 gives 5 for a weight above 1,
// else 0; 256 the standard weight nearest to weight x 10; 1024 the one
// nearest to the weight; another mode throws "GetLineWeight:LWModeが不正".
int16_t StyleLineWeight(const TSetLine& S);

struct TOdaShapeHeadParam {
    uint8_t FEnables = 0;
    std::u16string FLayer, FLineType;
    double FLtScale = 0;
    int16_t FLineWeight = 0;
    int32_t FColor = 0;
    int32_t FBackColor = 0;

    // Fills the record from a figure: its layer name, line style and colour;
    // the block (or none: line-type scale 1) and its field give the scale.
    void GetShapeParam(const TDwgLineTypeDict& ALStyleList, const TDxfOutInfo* FieldAlign,
                       const TBlock* lpBlock, const std::u16string& szLayer, const TSetLine& LStyle,
                       int32_t nColor);
    // The enabled attributes to the writer, for the entities that follow.
    void odaSetShapeParam(IDwgateWriter& W, TOdaHandle h) const;
    // Little-endian: enables (1 byte), layer and line type (32-bit count and
    // UTF-16), scale (8), weight (2), colour and background colour (4 each).
    void SaveToStream(std::string& out) const;
    // A copy whose names are case-folded (names differing only in case match).
    TOdaShapeHeadParam CaseFolded() const;

    friend bool operator==(const TOdaShapeHeadParam&, const TOdaShapeHeadParam&) = default;
};

struct TDwaPolyFaceMeshKey {
    uint32_t FHashCode = 0;
    TOdaShapeHeadParam FParam;
    int32_t FGroupNo = 0;

    void Init(const TOdaShapeHeadParam& AParam, int32_t AGroupNo);
    void odaSetShapeParam(IDwgateWriter& W, TOdaHandle h) const { FParam.odaSetShapeParam(W, h); }
    // The bytes the hash is taken of (case-folded names, then the group number).
    const std::string& KeyBytes() const { return FBytes; }

private:
    std::string FBytes;
};

// Equal keys: equal hashes and equal key bytes (a hash collision alone does not merge).
struct TCompareDwaPolyFaceMeshKey {
    size_t operator()(const TDwaPolyFaceMeshKey& k) const noexcept { return k.FHashCode; }
    bool operator()(const TDwaPolyFaceMeshKey& a, const TDwaPolyFaceMeshKey& b) const noexcept {
        return a.FHashCode == b.FHashCode && a.KeyBytes() == b.KeyBytes();
    }
};

inline constexpr int kPolyFaceMaxFaces = 32767;
inline constexpr int kPolyFaceMaxVertices = 32766;

class TDwaSplitTin {
public:
    void Clear();
    void Init(TFaceLoop* AFace);
    // 0 refused (all corners new, or too many vertices), 1 added, 2 added
    // and the mesh written because it is full.
    int AddFaceLoop(IDwgateWriter& W, TOdaHandle h, TFaceLoop* AFace);
    void WritePolyFaceMesh(IDwgateWriter& W, TOdaHandle h) const;
    int FaceCount() const { return static_cast<int>(FFace.size() / 4); }
    int VertexCount() const { return static_cast<int>(FVertex.size()); }

private:
    // The mesh index of a surface vertex already in the mesh, -1 when not.
    int Find(const TVertexItem* v) const;
    void Enter(const TVertexItem* v, int index);

    std::vector<TOdaPoint> FVertex;
    std::vector<int32_t> FFace; // 4 per face
    // Open addressing over (vertex, index) slots, twice the mesh's vertex
    // limit; the used slots are listed so that a clear resets only them.
    struct TSlot {
        const TVertexItem* Vertex = nullptr;
        int Index = -1;
    };
    std::vector<TSlot> FVertDic;
    std::vector<uint32_t> FUsed;
};

class TDwaPolyFaceMesh : public TDwaUnion3DFace {
public:
    explicit TDwaPolyFaceMesh(TDwaPolyFaceMeshKey AKey) : FKey(std::move(AKey)) {}
    const TDwaPolyFaceMeshKey& Key() const { return FKey; }
    // Writes the surface as connected patches; throws for a surface on
    // which no patch can start.
    void WritePolyFaceMesh(IDwgateWriter& W, TOdaHandle h);

private:
    TDwaPolyFaceMeshKey FKey;
};

// The writer's meshes by key, written in the order their keys first came.
class TDwaPolyFaceMeshDict {
public:
    TDwaPolyFaceMesh& Get(const TDwaPolyFaceMeshKey& AKey);
    int Count() const { return static_cast<int>(FMeshes.size()); }
    TDwaPolyFaceMesh& Items(int i) { return *FMeshes.at(static_cast<size_t>(i)); }
    void WriteAll(IDwgateWriter& W, TOdaHandle h);
    void Clear();

private:
    std::unordered_map<TDwaPolyFaceMeshKey, TDwaPolyFaceMesh*, TCompareDwaPolyFaceMeshKey,
                       TCompareDwaPolyFaceMeshKey>
        FIndex;
    std::vector<std::unique_ptr<TDwaPolyFaceMesh>> FMeshes;
};

} // namespace kel
