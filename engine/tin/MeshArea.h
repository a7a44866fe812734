#pragma once
// Areas of a triangulated surface to be raised: polygons with a height
// change, a mode and height callbacks, their boundary vertices once
// inserted into a TIN; the working list that turns overlapping areas into
// nested level polygons on the TIN's shared vertices; and the per-vertex
// bookkeeping of the mount-up.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/Stream.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "engine/tin/ConstEdge.h"
#include "engine/tin/HalfEdge.h"

namespace kel {

// Z receives the vertex's new height when the answer is true.
using TdwaMtupCalcProc = std::function<bool(double& Z, double X, double Y, double ZNow, void* Data)>;
// A cross-section line through (X0, Y0) in direction Theta, sample distances
// D1 and D2 across it and the vertex's distance D.
using TdwaMtupParamProc = std::function<bool(double& X0, double& Y0, double& Theta, double& D1, double& D2,
                                             double& D, double X, double Y, double Z, void* Data)>;

class TDwaMeshAreaItem : public TMakePolyline {
public:
    TDwaMeshAreaItem() = default;
    void Clear() override;

    double Value = 0;
    int Mode = 0;
    TdwaMtupCalcProc CalcProc;
    TdwaMtupParamProc ParamProc;
    void* CalcData = nullptr;

    // Value, rectangle and boundary vertices, then the polygon; the mode and
    // callbacks are not copied.
    void AssignTo(TDwaMeshAreaItem& Dest) const;
    void SetVertexItems(const TVertexList* AList);
    int VertexCount() const { return static_cast<int>(FVertexList.size()); }
    TVertexItem* GetVertexItems(int Idx) const { return FVertexList[static_cast<size_t>(Idx)]; }
    void CalcBoundsRect();
    const TRectX& BoundsRect() const { return FRect; }
    // Winding test over the boundary vertices (closed back to the first).
    bool PtInVertexPolygon(const TPointX& Pt, double AEPS) const;
    bool PtInVertexPolygon(const TPointX& Pt) const;
    // Pt on a segment Vi-Vi+1 (the last vertex is not joined to the first).
    bool VertexOnlineCheck(const TPointX& Pt, int& AIdx, double& ALen) const;
    bool VertexOnlineCheck(const TPointX& Pt) const;

private:
    std::vector<TVertexItem*> FVertexList;
    TRectX FRect;
};

class TDwaMeshAreaList {
public:
    int Count() const { return static_cast<int>(FList.size()); }
    int Add();
    void Delete(int idx);
    void Clear() { FList.clear(); }
    // EListError outside the list.
    TDwaMeshAreaItem& GetItems(int idx) const;
    TDwaMeshAreaItem& operator[](int idx) const { return GetItems(idx); }
    TDwaMeshAreaItem& Last() const { return GetItems(Count() - 1); }
    void AddLines(const TDwaMeshAreaList* aLines);
    void AddLines(const TPolylineList& aLines);
    void AssignTo(TDwaMeshAreaList& Dest) const;
    void CalcBoundsRect();
    // Int32 count, then one block per item with its polygon. Loading reads
    // into a fresh list and swaps it in on success.
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    void SaveDebugText(const std::string& AFile) const;

private:
    std::vector<std::unique_ptr<TDwaMeshAreaItem>> FList;
};

struct TMountupVertexData {
    int AreaIdx = 0;
    double Value = 0;
    std::vector<TVertexItem*> PreMountupVertex;
};
using PMountupVertexData = TMountupVertexData*;

class TMountupVertexList {
public:
    // EListError for a key already present.
    PMountupVertexData AddData(const void* AKey, int AreaIdx, double Value);
    PMountupVertexData Find(const void* AKey) const;
    void Delete(const void* AKey) { FMap.erase(AKey); }
    void Clear() { FMap.clear(); }
    int Count() const { return static_cast<int>(FMap.size()); }

private:
    std::unordered_map<const void*, std::unique_ptr<TMountupVertexData>> FMap;
};

// ---------------------------------------------------------------------------

class TTempAreaInfo {
public:
    double Value = 0;
    TMakePolyline Poly;
    std::unique_ptr<TVertexList> PolyVList; // closed chain of TIN vertices, not owned
    TDwaMeshAreaItem* SrcData = nullptr;
    int OrgIdx = 0;
    std::vector<TDwaMeshAreaItem*> SrcDataList;
    std::vector<int> IdxList;
    TVertexList VList{false};
    TConstEdgeList EdgeList;
    std::unordered_map<const TVertexItem*, int> FindTbl;

    void Clear();
    bool Removed() const { return !PolyVList || PolyVList->Count() == 0; }
    void MakeFindTable();
    void UpdateEdgeList();
    // Joins BItem's polygon into this one when they share boundary vertices;
    // a walk that does not end within the two polygons' vertex counts
    // answers false and changes nothing.
    bool Union(TTempAreaInfo& BItem);
    void DebugSave(const std::string& AFileName) const;
};

class TTempAreaInfoList {
public:
    int Count() const { return static_cast<int>(FList.size()); }
    TTempAreaInfo& GetItems(int Idx) const { return *FList.at(static_cast<size_t>(Idx)); }
    TTempAreaInfo& operator[](int Idx) const { return GetItems(Idx); }
    void Clear() { FList.clear(); }
    int Add(double AValue);
    void AddAreaItem(TDwaMeshAreaItem& AItem);
    int AddItem(const TTempAreaInfo& AItem);
    void AddItems(const TTempAreaInfoList& AItemList);
    void Sort();
    void Pack();
    void UpdateEdgeList();
    // Overlapping areas become nested levels, by ascending value.
    void Adjust();
    void DebugSavePolyList(const std::string& AFileName) const;

private:
    void MergeAll();
    void CopyAtLevel(double ALevel, TTempAreaInfoList& ADest) const;
    void SourcesOf(const TTempAreaInfo& AItem, const TTempAreaInfoList& ASource,
                   TTempAreaInfoList& ADest) const;
    void Recursion(TTempAreaInfoList& S, const TTempAreaInfoList& ASource, TTempAreaInfoList& R) const;
    double Lowest() const;
    std::vector<std::unique_ptr<TTempAreaInfo>> FList;
};

} // namespace kel
