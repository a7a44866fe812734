#pragma once
// Named surfaces of one data set: surface attributes, the mesh list with its
// stream (the mesh file's TIN chunk), soil-layer surfaces and the soil table
// from which they are rebuilt.
#include <memory>
#include <string>
#include <vector>

#include "core/base/Stream.h"
#include "engine/tin/DwaDelaunay.h"

namespace kel {

// True when the first nine characters are "SoilLayer", ignoring case.
bool IsSoilLayerName(const std::string& AName);
// "ExistingGround" ignoring case.
bool IsExistingGround(const std::string& AText);
// "ExistingGround" or "ExistingGrade" ignoring case.
bool IsExistingGroundName(const std::string& AText);
// The rest of S as text lines in the system code page (CR LF, CR or LF).
std::vector<std::string> ReadAnsiLines(TStream& S);
// Text lines in the system code page, each ended by CR LF.
void WriteAnsiLines(TStream& S, const std::vector<std::string>& ALines);

class TDwaSurfAttr {
public:
    void Clear() { *this = TDwaSurfAttr(); }
    void SaveToStream(TStream& S) const;
    // Clear, then one block; fields after the materials only while the block
    // lasts. A blank description reads as "ExistingGround".
    void LoadFromStream(TStream& S);
    void Assign(const TDwaSurfAttr& Src) { *this = Src; }

    bool IsLandXML = false;
    std::string Name;
    std::string Desc;
    double BulkingFactorL = 1.0;
    double Offset = 0;
    std::vector<std::string> AlignmentRefs;
    std::string MaterialUpper;
    std::string MaterialLower;
    bool Visible = true;
    int32_t Color = 0;
};

class TDwaDelaunayList {
public:
    int Count() const { return static_cast<int>(FList.size()); }
    // EListError outside 0..Count-1.
    TDwaDelaunay& GetItems(int Idx) const;
    TDwaSurfAttr& GetAttr(int Idx) const;
    bool IsLuV40() const { return FIsLuV40; }
    void SetIsLuV40(bool v) { FIsLuV40 = v; }

    void Clear();
    // Takes AItem over with default attributes; its index.
    int Add(std::unique_ptr<TDwaDelaunay> AItem);
    int Emplace();
    void CloneAndAddItems(const TDwaDelaunayList& AItems);
    void Assign(const TDwaDelaunayList& Src);
    // Removes and hands out the surface at Idx.
    std::unique_ptr<TDwaDelaunay> Extract(int Idx);

    bool IsEmpty() const;
    bool HasSoilLayer() const;
    bool HasLandXmlSoilLayer() const;
    bool Visible() const { return !FList.empty() && FList.front().Attr->Visible; }
    void SetVisible(bool v);
    void HeightOperation(const std::function<double(double)>& HopFunc);
    void TransformBy(const TMatrixd& AMat);
    void TransformBy(const TMatrix3Dd& AMat);

    // ACompact: the surfaces in their compact forms, for a copy read back
    // with the same flag (the undo history).
    void SaveToStream(TStream& S, bool ACompact = false) const;
    // Reads into a fresh list and swaps it in when complete; the surface
    // count is checked against the bytes left.
    void LoadFromStream(TStream& S, bool ACompact = false);

private:
    struct TItem {
        std::unique_ptr<TDwaSurfAttr> Attr;
        std::unique_ptr<TDwaDelaunay> Mesh;
    };
    std::vector<TItem> FList;
    bool FIsLuV40 = false;
};

class TDwaSoilLayerList {
public:
    int Count() const { return static_cast<int>(FList.size()); }
    TDwaDelaunayList& GetItems(int Idx) const;
    int Emplace();
    int Add(std::unique_ptr<TDwaDelaunayList> AItem);
    void Clear() { FList.clear(); }
    bool IsEmpty() const;
    bool HasSoilLayer() const;
    bool HasLandXmlSoilLayer() const;
    // Layers whose first attribute has colour 0 take the table colour of
    // their index; a layer without surfaces is passed over.
    void InitializeColor();
    void OffsetCopy(int ADstIdx, const TDwaDelaunayList& ASrcList, double AOffsetZ);
    void OffsetCopy(int ADstIdx, int ASrcIdx, double AOffsetZ);
    void HeightOperation(const std::function<double(double)>& HopFunc);
    void TransformBy(const TMatrixd& AMat);
    void TransformBy(const TMatrix3Dd& AMat);
    void SaveToStream(TStream& S) const;
    // Fresh list swapped in on success.
    void LoadFromStream(TStream& S);

private:
    std::vector<std::unique_ptr<TDwaDelaunayList>> FList;
};

struct TLuSoilItem {
    std::string Name;
    double L = 0;
    double C = 0;
    double Offset = 0;
};

class TLuSoilItemList {
public:
    int Count() const { return static_cast<int>(FList.size()); }
    void SetCount(int n) { FList.resize(static_cast<size_t>(n < 0 ? 0 : n)); }
    int Add(const TLuSoilItem& AItem) {
        FList.push_back(AItem);
        return Count() - 1;
    }
    void Clear() { FList.clear(); }
    void Assign(const TLuSoilItemList& Src) { FList = Src.FList; }
    TLuSoilItem& GetItems(int Idx) { return FList.at(static_cast<size_t>(Idx)); }
    // The twelve standard soils in table order.
    static void SetSoilDefItems(std::vector<std::pair<std::string, const TLuSoilItem*>>& AStrings);
    void MakeList(const TDwaSoilLayerList& ASoilList);
    void RebuildSoilLayers(const TDwaDelaunayList& AMeshList, TDwaSoilLayerList& ASoilList) const;
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);

private:
    std::vector<TLuSoilItem> FList;
};

} // namespace kel
