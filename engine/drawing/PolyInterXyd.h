#pragma once
// Results of cutting road cross-sections through the ground surface and the
// soil layers: per section station the ground profile and one profile per
// soil layer, each a list of pieces of intersection points ordered along the
// section line. Hosts create the container with brelCreateInterXydObject,
// add stations, let the calculation fill it and read it back through the
// interfaces below.
//
// The interfaces are C++ abstract classes with the usual query, add-reference
// and release slots first. Only the container returned by the export counts
// references; section, profile, piece and attribute interfaces are borrowed
// views that live as long as the container. An index outside its range
// raises EListError. Strings are zero-terminated UTF-8, valid while the
// object lives; the alignment references of a surface are read by count and
// index (in place of a string-list interface).
#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/KelUnknown.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace kel {

#pragma pack(push, 4)
struct TInterXYD {
    TPointX Pnt;
    double Key; // station, distance or sort key; the position along a section
    int32_t DataIdx;
};
#pragma pack(pop)
using PInterXYD = TInterXYD*;

// Surface attributes of a soil layer.
struct TSurfaceAttrInfo {
    std::string Name, Desc, MaterialUpper, MaterialLower;
    std::vector<std::string> AlignmentRefs;
};

class TDwaSoilLayerList;

extern const TKelGuid IID_ILXMLSurfaceAttr, IID_IPolyInterPolyline, IID_IPolyInterSoilLayer,
    IID_IPolyInterSection, IID_IPolyInterXyd;

class ILXMLSurfaceAttr : public IKelUnknown {
public:
    virtual const char* GetName() = 0;
    virtual const char* GetDesc() = 0;
    virtual int32_t GetAlignmentRefCount() = 0;
    virtual const char* GetAlignmentRef(int32_t i) = 0;
    virtual const char* GetMaterialUpper() = 0;
    virtual const char* GetMaterialLower() = 0;
};

class IPolyInterPolyline : public IKelUnknown {
public:
    virtual int32_t GetCount() = 0;
    virtual PInterXYD GetItems(int32_t n) = 0;
    virtual double GetKey(int32_t n) = 0;
};

class IPolyInterSoilLayer : public IKelUnknown {
public:
    virtual ILXMLSurfaceAttr* GetAttr() = 0;
    virtual int32_t GetCount() = 0;
    virtual IPolyInterPolyline* GetItems(int32_t j) = 0;
};

class IPolyInterSection : public IKelUnknown {
public:
    virtual bool GetEnabled() = 0;
    virtual double GetSta() = 0;
    virtual double GetDirectionAngle() = 0;
    virtual IPolyInterSoilLayer* GetMeshPoly() = 0;
    virtual int32_t GetSoilCount() = 0;
    virtual IPolyInterSoilLayer* GetSoilPoly(int32_t k) = 0;
};

class IPolyInterXyd : public IKelUnknown {
public:
    virtual void* GetSelf() = 0;
    virtual void SetCount(int32_t n) = 0;
    virtual int32_t GetCount() = 0;
    virtual double GetSta(int32_t i) = 0;
    virtual void SetSta(int32_t i, double sta) = 0;
    virtual int32_t GetInterCount(int32_t i) = 0;
    virtual double Getdd(int32_t i, int32_t n) = 0;
    virtual PInterXYD GetXyd(int32_t i, int32_t n) = 0;
    virtual bool GetEnabled(int32_t i) = 0;
    virtual void SetEnabled(int32_t i, bool on) = 0;
    virtual IPolyInterSection* GetSection(int32_t i) = 0;
    virtual ILXMLSurfaceAttr* GetSoilAttr(int32_t k) = 0;
    virtual int32_t GetSoilCount() = 0;
    virtual void AddSectSta(double sta, bool enabled) = 0;
    virtual double GetDirectionAngle(int32_t i) = 0;
    virtual void AddSectSta2(double sta, double direction, bool enabled) = 0;
};

// A list of intersection points, owning them unless told otherwise.
class TInterXYDList final : public IPolyInterPolyline {
public:
    explicit TInterXYDList(bool ownsObjects = true) : FOwnsObjects(ownsObjects) {}
    TInterXYDList(const TInterXYDList&) = delete;
    TInterXYDList& operator=(const TInterXYDList&) = delete;
    ~TInterXYDList() { Clear(); }

    int32_t QueryInterface(const TKelGuid& iid, void** out) override;
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int32_t GetCount() override { return static_cast<int32_t>(FList.size()); }
    PInterXYD GetItems(int32_t n) override;
    double GetKey(int32_t n) override { return GetItems(n)->Key; }

    // The index of a point with key and Z both within 1e-8, else a new one.
    int32_t AddXyd(double key, double x, double y, double z);
    // Appends the pointer itself.
    int32_t Add(PInterXYD p);
    void Clear() noexcept;
    // Empties without freeing: the points belong elsewhere now.
    void ForceClear() noexcept { FList.clear(); }
    void Sort();

private:
    std::vector<PInterXYD> FList;
    bool FOwnsObjects;
};

class TInterSurfaceAttr final : public ILXMLSurfaceAttr {
public:
    explicit TInterSurfaceAttr(TSurfaceAttrInfo info) : FAttr(std::move(info)) {}
    int32_t QueryInterface(const TKelGuid& iid, void** out) override;
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    const char* GetName() override { return FAttr.Name.c_str(); }
    const char* GetDesc() override { return FAttr.Desc.c_str(); }
    int32_t GetAlignmentRefCount() override { return static_cast<int32_t>(FAttr.AlignmentRefs.size()); }
    const char* GetAlignmentRef(int32_t i) override;
    const char* GetMaterialUpper() override { return FAttr.MaterialUpper.c_str(); }
    const char* GetMaterialLower() override { return FAttr.MaterialLower.c_str(); }
    const TSurfaceAttrInfo& Info() const noexcept { return FAttr; }

private:
    TSurfaceAttrInfo FAttr;
};

// One profile: pieces of points, and the surface it belongs to.
class TPolyInterPolyline final : public IPolyInterSoilLayer {
public:
    TPolyInterPolyline();
    int32_t QueryInterface(const TKelGuid& iid, void** out) override;
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    ILXMLSurfaceAttr* GetAttr() override { return FAttr; }
    int32_t GetCount() override { return static_cast<int32_t>(FXyd.size()); }
    IPolyInterPolyline* GetItems(int32_t j) override { return Piece(j); }

    TInterXYDList* Piece(int32_t j);
    // The first piece; EListError when there is none.
    TInterXYDList* Xyd() { return Piece(0); }
    // Takes the list unless it is empty and not forced; true when taken.
    bool AddXydList(std::unique_ptr<TInterXYDList> list, bool force);
    void AdjustEmptyData();
    void ClearAnsData() noexcept { FXyd.clear(); }
    void SetAttr(TInterSurfaceAttr* attr) noexcept;

private:
    TInterSurfaceAttr* FAttr;
    std::vector<std::unique_ptr<TInterXYDList>> FXyd;
};

class TPolyInterSection final : public IPolyInterSection {
public:
    int32_t QueryInterface(const TKelGuid& iid, void** out) override;
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    bool GetEnabled() override { return FEnabled; }
    double GetSta() override { return FSta; }
    double GetDirectionAngle() override { return FDirectionAngle; }
    IPolyInterSoilLayer* GetMeshPoly() override { return &FMeshPoly; }
    int32_t GetSoilCount() override { return static_cast<int32_t>(FSoilPoly.size()); }
    IPolyInterSoilLayer* GetSoilPoly(int32_t k) override { return SoilItem(k); }

    TPolyInterPolyline& MeshPoly() noexcept { return FMeshPoly; }
    TPolyInterPolyline* SoilItem(int32_t k);
    void SetSoilAttr(const std::vector<std::unique_ptr<TInterSurfaceAttr>>& attrs);
    void ClearAnsData() noexcept;
    void AdjustEmptyData();

    bool FEnabled = false;
    double FDirectionAngle = std::numeric_limits<double>::quiet_NaN();
    double FSta = 0;

private:
    TPolyInterPolyline FMeshPoly;
    std::vector<std::unique_ptr<TPolyInterPolyline>> FSoilPoly;
};

class TPolyInterXyd final : public IPolyInterXyd {
public:
    TPolyInterXyd() = default;
    TPolyInterXyd(const TPolyInterXyd&) = delete;
    TPolyInterXyd& operator=(const TPolyInterXyd&) = delete;
    ~TPolyInterXyd() { Clear(); }

    int32_t QueryInterface(const TKelGuid& iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    void* GetSelf() override { return this; }
    void SetCount(int32_t n) override;
    int32_t GetCount() override { return static_cast<int32_t>(FList.size()); }
    double GetSta(int32_t i) override { return Item(i).FSta; }
    void SetSta(int32_t i, double sta) override { Item(i).FSta = sta; }
    int32_t GetInterCount(int32_t i) override { return Item(i).MeshPoly().Xyd()->GetCount(); }
    double Getdd(int32_t i, int32_t n) override { return GetXyd(i, n)->Key; }
    PInterXYD GetXyd(int32_t i, int32_t n) override { return Item(i).MeshPoly().Xyd()->GetItems(n); }
    bool GetEnabled(int32_t i) override { return Item(i).FEnabled; }
    void SetEnabled(int32_t i, bool on) override { Item(i).FEnabled = on; }
    IPolyInterSection* GetSection(int32_t i) override { return &Item(i); }
    ILXMLSurfaceAttr* GetSoilAttr(int32_t k) override;
    int32_t GetSoilCount() override { return static_cast<int32_t>(FSurfAttr.size()); }
    void AddSectSta(double sta, bool enabled) override;
    double GetDirectionAngle(int32_t i) override { return Item(i).FDirectionAngle; }
    void AddSectSta2(double sta, double direction, bool enabled) override;

    TPolyInterSection& Item(int32_t i);
    void Setdd(int32_t i, int32_t n, double v) { GetXyd(i, n)->Key = v; }
    void SetDirectionAngle(int32_t i, double a) { Item(i).FDirectionAngle = a; }
    void Clear() noexcept;
    void ClearAnsData() noexcept;
    void AdjustEmptyData();
    // One attribute object per soil layer, each a copy of the attributes of
    // the layer's first surface (empty ones for a layer without surfaces);
    // every section gets matching empty soil profiles; null leaves no soil
    // layers. Clear the results first (ClearAnsData): soil profiles refer to
    // the attribute objects. Defined by the TIN module, which owns the soil
    // layer list; callers link it.
    void SetSoilLayers(const TDwaSoilLayerList* layers);
    // The same from attributes given one per soil layer.
    void SetSoilAttrs(const std::vector<TSurfaceAttrInfo>* layers);

private:
    std::vector<std::unique_ptr<TPolyInterSection>> FList;
    std::vector<std::unique_ptr<TInterSurfaceAttr>> FSurfAttr;
    int32_t FRefCount = 0;
};

// Splits a row of points where the section leaves the surface.
class TPolyInterXYDListDivider {
public:
    // True with the surface height at (x, y), false where there is none.
    using THeightSource = std::function<bool(double x, double y, double& z)>;
    // 2 for no list; 0 when the list itself became the only piece (one
    // point or none, or no height source); 1 when the points were split
    // into pieces (the caller then ForceClears the list).
    int32_t Divide(std::unique_ptr<TInterXYDList>& list, const THeightSource& source);
    TInterXYDList* AddPoly();
    TInterXYDList* GetItems(int32_t j);
    // Takes piece j away from the divider.
    std::unique_ptr<TInterXYDList> Take(int32_t j);
    int32_t Count() const noexcept { return static_cast<int32_t>(FList.size()); }

private:
    std::vector<std::unique_ptr<TInterXYDList>> FList;
};

} // namespace kel

extern "C" {

// A new empty container with one reference held by the caller; false (out
// null) when it cannot be made.
KEL_EXPORT bool brelCreateInterXydObject(kel::IPolyInterXyd** out);

} // extern "C"
