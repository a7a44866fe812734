#pragma once
// Road-surface models of the plan: the road-surface faces of a plan as
// closed vertex loops, one model per attribute record, all models over one
// shared vertex dictionary (a vertex common to several faces is one object);
// their stream and file forms with a caller's header, and the polylines of
// their active loops.
#include "engine/tin/FaceLoops.h"
#include "viewer/scene3d/ModelAttr.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kel {

class TPLN3DRomenModelList;

// The face loops of one attribute record.
class TPLN3DRomenModelData {
public:
    explicit TPLN3DRomenModelData(TPLN3DRomenModelList* AOwner) : FOwner(AOwner) {}
    TPLN3DRomenModelData(const TPLN3DRomenModelData&) = delete;
    TPLN3DRomenModelData& operator=(const TPLN3DRomenModelData&) = delete;

    TDicVertexList& VertexList() const;
    TaoModelList& List() noexcept { return FList; }
    const TaoModelList& List() const noexcept { return FList; }
    const std::string& FileName() const noexcept { return FFileName; }
    void SetFileName(const std::string& v) { FFileName = v; }
    const std::string& Name() const noexcept { return FName; }
    void SetName(const std::string& v) { FName = v; }
    std::int32_t Attr() const noexcept { return FAttr; }
    void SetAttr(std::int32_t v) noexcept { FAttr = v; }

    void Clear();
    // A closed loop of the points in the origin stage, shared vertices through
    // the owner's dictionary; the new loop is enabled.
    void AddPoly(std::int32_t nN, const TPointX* lpPoint);
    // One polyline per loop of the active stage.
    void ToTinList(TPolylineList& ATin) const;
    // Stage by stage, new loops over the same vertices as AData's loops (not
    // enabled, attribute 0); names, switches and Attr stay.
    void AddMergeData(const TPLN3DRomenModelData& AData);
    // The loops against the owner's dictionary, then FileName, Name and
    // Attr; an older record that ends after the loops keeps the defaults.
    void SaveToStream(TStream& AStream) const;
    void LoadFromStream(TStream& AStream);

private:
    friend class TPLN3DRomenModelList;
    TPLN3DRomenModelList* FOwner;
    TaoModelList FList;
    std::string FFileName;
    std::string FName;
    std::int32_t FAttr = 0;
};

class TPLN3DRomenModelList {
public:
    TPLN3DRomenModelList();
    ~TPLN3DRomenModelList();
    TPLN3DRomenModelList(const TPLN3DRomenModelList&) = delete;
    TPLN3DRomenModelList& operator=(const TPLN3DRomenModelList&) = delete;

    TDicVertexList& VertexList() const noexcept { return *FVertexList; }
    std::int32_t FileHead() const noexcept { return FFileHead; }
    std::int32_t RvinID() const noexcept { return FRvinID; }
    void SetRvinID(std::int32_t v) noexcept { FRvinID = v; }

    // Models in dictionary order (the order their keys were first added).
    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(FKeys.size()); }
    const TModelAttr_Rec& Key(std::int32_t i) const { return FKeys.at(static_cast<std::size_t>(i)); }
    TPLN3DRomenModelData& Model(std::int32_t i) const { return *FModels.at(static_cast<std::size_t>(i)); }
    // The model of AKey, null when none.
    TPLN3DRomenModelData* Find(const TModelAttr_Rec& AKey) const;

    void Clear();
    // Adds the polygon to the model of AKey (made when missing). The model,
    // but for a triangle only when this call made the model (null otherwise).
    TPLN3DRomenModelData* AddPoly(const TModelAttr_Rec& AKey, std::int32_t nN, const TPointX* lpPoint);
    void ToTinList(TPolylineList& ATin) const;

    // Int32 head (100), the vertex block, Int32 model count, then per model
    // its key and a block of its record.
    void SaveToStream(TStream& AStream);
    // Read into a fresh list taken over only when the whole stream was read;
    // a stream holding a key twice merges the second record into the first.
    void LoadFromStream(TStream& AStream);

    using THeadSave = std::function<void(TStream&)>;
    using THeadLoad = std::function<bool(TStream&)>;
    // Nothing for an empty name; the file is written beside and renamed over
    // the target. Errors pass to the caller.
    void SaveToFile(const std::string& AFileName, const THeadSave& AHeadSaveMethod);
    // False for a missing file, a header refused by AHeadLoadMethod or any
    // error; the list then stays as it was.
    bool LoadFromFile(const std::string& AFileName, const THeadLoad& AHeadLoadMethod);
    // Debug text: one line per key (its debug memo) into AFileName with the
    // extension ".csv".
    void TestSaveToFile(const std::string& AFileName) const;
    void TestSaveDebug(const std::string&) const {}

    void Swap(TPLN3DRomenModelList& o) noexcept;

private:
    TPLN3DRomenModelData& Insert(const TModelAttr_Rec& AKey, std::unique_ptr<TPLN3DRomenModelData> AModel);

    std::int32_t FFileHead = 100;
    std::unique_ptr<TDicVertexList> FVertexList;
    std::vector<TModelAttr_Rec> FKeys;
    std::vector<std::unique_ptr<TPLN3DRomenModelData>> FModels;
    std::unordered_map<TModelAttr_Rec, std::size_t, TModelAttrHash> FIndex;
    std::int32_t FRvinID = -1;
};

// True when a equals any of the values.
bool IntInArray(std::int32_t a, std::initializer_list<std::int32_t> values);

} // namespace kel
