#pragma once
// The platforms of a road scene: each holds its platform document and two
// 3D models, the platform body and its edge lines. The scene file stores
// only the models (Int32 count, then per platform a block holding a block
// with the body's scene record and a block with the edge model's); a scene
// read that way can be drawn and moved but not rebuilt. Models are kept in
// world coordinates and moved by the scene origin (east first) for display.
#include "engine/drawing/BrelPoint.h"
#include "viewer/railmodel/JpmData.h"
#include "viewer/scene3d/Kel3DModel.h"

#include <memory>
#include <string>
#include <vector>

namespace kel {

class TPFromData {
public:
    TPFromData();
    TJpmData& PForm() { return *FPForm; }
    TKel3DModel& Model() { return *FModel; }
    TKel3DModel& EdgeModel() { return *FEdgeModel; }
    void ClearModelData();
    // Both models by ASign times the origin (Y, X, Z).
    void OffsetObjectModel(int ASign, const TPointX& AOrigin);
    void Road3DSaveToStream(TStream& Stm) const;
    void Road3DLoadFromStream(TStream& Stm);

private:
    std::unique_ptr<TJpmData> FPForm;
    std::unique_ptr<TKel3DModel> FModel, FEdgeModel;
};

class TRDPFormList {
public:
    explicit TRDPFormList(TPointX* lpOrgPoint = nullptr) : FOrgPoint(lpOrgPoint) {}
    int Count() const { return static_cast<int>(FList.size()); }
    TPFromData& GetItems(int Idx) const;
    const std::string& Names(int Idx) const { return FNames.at(static_cast<size_t>(Idx)); }
    int Add();
    void Delete(int Idx);
    void Clear();
    bool IsViewerMode = false;
    void OffsetModelAll(int ASign);
    // The origin the first platform suggests: line A's alignment point and
    // rail level at its start station, each rounded half to even; false
    // without platforms.
    bool GetOrgPoint(TPointX& APoint);
    void Road3DSaveToStream(TStream& Stm) const;
    // Fresh platforms taken only when the whole block was read (EReadError
    // otherwise); an empty block reads as no platforms.
    void Road3DLoadFromStream(TStream& Stm);

private:
    TPointX* FOrgPoint;
    std::vector<std::unique_ptr<TPFromData>> FList;
    std::vector<std::string> FNames;
};

} // namespace kel
