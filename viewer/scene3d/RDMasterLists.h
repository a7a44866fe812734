#pragma once
// The master lists of the road master, one named list per kind: colour sets
// of the road parts, lane-line types, guardrails, noise barriers, SXF layer
// sets, sign posts and zebra markings. Names need not be unique; records of
// a fixed size are stored byte for byte (packed).
#include "viewer/scene3d/RDTypes.h"

#include "engine/sxf/SxfConst.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TStream;

// Colour set of the road parts (colours are 0x00BBGGRR).
struct TRDCrolor {
    std::int32_t Count = 0;
    std::array<std::string, 100> Name;
    std::array<std::int32_t, 100> Color{};
    std::uint8_t Nori2_Kiri = 0;
    std::uint8_t Nori2_Mori = 0;
    double dSlpKiri = 1.0;
    double dSlpMori = 1.0;
    void SetDefSlp() { dSlpKiri = 1.0, dSlpMori = 1.0; }
};

#pragma pack(push, 1)
struct TOneWLine {
    std::uint8_t LStyle = wsNone; // TWLineStyle
    std::int32_t Color = 0;
    double Weight = 0, Len1 = 0, Len2 = 0;
};
struct TWLineInfo {
    std::uint8_t Position = 0;
    TOneWLine LData[3]; // wpIn, wpOut, wpCent
};
enum TGuardType : std::uint8_t { gtRail, gtPipe, gtCable };
struct TMstGuard {
    std::uint8_t GType = gtRail;
    std::int32_t GColor = 0;
    double GPitch = 0, GHeight = 0;
    std::int32_t DPitch = 0, DColor = 0;
};
struct TRDBarrier {
    std::int32_t Color = 0;
    double LHeight = 0, ArcR = 0, ArcLen = 0, HPitch = 0, VPitch = 0;
    std::uint8_t Reserved[128] = {};
};
struct TRDSign {
    std::int32_t stype = 0;
    double Sr[2] = {};
    std::int32_t Scolor = 0;
    double ds = 0;
    std::int32_t st = 0;
    std::uint8_t filler1[100] = {};
    std::int32_t nn = 0;
    double skh[10] = {};
    double sds[10] = {};
    std::int32_t slr[10] = {};
    std::int32_t smen[10] = {};
    double shw[10] = {};
    std::int32_t sflg[10][2] = {};
    double sww[10][2] = {};
    double shh[10][2] = {};
    std::uint8_t filler2[100] = {};
};
struct TRDRamp {
    std::int32_t Color = 0;
    double wd0 = 0, wd1 = 0, wd2 = 0, wd3 = 0, wd4 = 0, sit = 0, ld2 = 0, ld3 = 0, ld4 = 0, ld1 = 0, ld5 = 0;
    std::uint8_t fill[256] = {};
};
#pragma pack(pop)
static_assert(sizeof(TOneWLine) == 29 && sizeof(TWLineInfo) == 88 && sizeof(TMstGuard) == 29);
static_assert(sizeof(TRDBarrier) == 172 && sizeof(TRDSign) == 960 && sizeof(TRDRamp) == 348);

// The operations the road master takes every list through.
class TMstListBase {
public:
    virtual ~TMstListBase() = default;
    virtual std::int32_t Count() const = 0;
    virtual std::vector<std::string>& Names() = 0;
    const std::vector<std::string>& Names() const { return const_cast<TMstListBase*>(this)->Names(); }
    virtual void Clear() = 0;
    virtual void InitData() = 0;
    virtual void SaveToStream(TStream& S) const = 0;
    virtual void LoadFromStream(TStream& S) = 0;
    // Appends a default entry (name made unique when flg); its index.
    virtual std::int32_t Add(const std::string& S, bool flg) = 0;
    // The bytes that decide whether two entries are the same.
    virtual std::vector<std::uint8_t> Signature(std::int32_t i) const = 0;
    // Record (not name) of entry b of From onto entry c of this list.
    virtual void CopyFrom(const TMstListBase& From, std::int32_t b, std::int32_t c) = 0;
};

// A list of fixed-size records, each stored as its name and its bytes.
template <class Rec> class TMstRecList : public TMstListBase {
public:
    std::int32_t Count() const override { return static_cast<std::int32_t>(FRecs.size()); }
    std::vector<std::string>& Names() override { return FNames; }
    using TMstListBase::Names;
    void Clear() override {
        FNames.clear();
        FRecs.clear();
    }
    std::int32_t Add(const std::string& S, bool flg) override {
        FNames.push_back(flg ? MakeUniqueName(S, FNames) : S);
        FRecs.push_back(NewRec());
        return Count() - 1;
    }
    void Insert(const std::string& S, std::int32_t nIndex) {
        const auto at = static_cast<std::size_t>(std::clamp<std::int32_t>(nIndex, 0, Count()));
        FNames.insert(FNames.begin() + static_cast<std::ptrdiff_t>(at), S);
        FRecs.insert(FRecs.begin() + static_cast<std::ptrdiff_t>(at), NewRec());
    }
    void Delete(std::int32_t i) {
        Check(i);
        FNames.erase(FNames.begin() + i);
        FRecs.erase(FRecs.begin() + i);
    }
    void Exchange(std::int32_t a, std::int32_t b) {
        Check(a), Check(b);
        std::swap(FNames[static_cast<std::size_t>(a)], FNames[static_cast<std::size_t>(b)]);
        std::swap(FRecs[static_cast<std::size_t>(a)], FRecs[static_cast<std::size_t>(b)]);
    }
    Rec* GetItem(std::int32_t i) {
        Check(i);
        return &FRecs[static_cast<std::size_t>(i)];
    }
    const Rec* GetItem(std::int32_t i) const {
        Check(i);
        return &FRecs[static_cast<std::size_t>(i)];
    }
    Rec* Last() { return GetItem(Count() - 1); }
    // Deletes from the end or appends default entries with empty names.
    void SetCount(std::int32_t n) {
        while (Count() > n && n >= 0)
            Delete(Count() - 1);
        while (Count() < n)
            Add("", false);
    }
    void CopyData(std::int32_t DstIdx, std::int32_t SrcIdx) { *GetItem(DstIdx) = *GetItem(SrcIdx); }
    void AssignTo(TMstRecList& Dest) const {
        Dest.FNames = FNames;
        Dest.FRecs = FRecs;
    }
    void CopyFrom(const TMstListBase& From, std::int32_t b, std::int32_t c) override {
        *GetItem(c) = *static_cast<const TMstRecList&>(From).GetItem(b);
    }
    std::vector<std::uint8_t> Signature(std::int32_t i) const override;
    void SaveToStream(TStream& S) const override;
    void LoadFromStream(TStream& S) override;

protected:
    virtual Rec NewRec() const { return Rec{}; }
    void Check(std::int32_t i) const;
    std::vector<std::string> FNames;
    std::vector<Rec> FRecs;
};

class TMstColorList : public TMstRecList<TRDCrolor> {
public:
    void InitData() override;
    // Slots 0 to 29 at their built-in names and colours, Count 30.
    void InitSubData(std::int32_t nIdx);
    static void CopyRec(TRDCrolor& lpDist, const TRDCrolor& lpSrc);
    // Slot 0 to 29: its built-in name and colour.
    static void GetDefColorItem(int slot, std::string& name, std::int32_t& color);
    void CopyFrom(const TMstListBase& From, std::int32_t b, std::int32_t c) override;
    std::vector<std::uint8_t> Signature(std::int32_t i) const override;
    void SaveToStream(TStream& S) const override;
    void LoadFromStream(TStream& S) override;
};

class TWLineList : public TMstRecList<TWLineInfo> {
public:
    void InitData() override;
    void LoadFromStream(TStream& S) override;
    // Converts "L9" entries of the superseded pattern to the current one.
    void FixL9();
};

class TMstGuardList : public TMstRecList<TMstGuard> {
public:
    void InitData() override;
};

class TMstBarrierList : public TMstRecList<TRDBarrier> {
public:
    void InitData() override;
    void SaveToStream(TStream& S) const override;
    // The "BARR" form, or the older form without header.
    void LoadFromStream(TStream& S) override;
};

class TMstSignList : public TMstRecList<TRDSign> {
public:
    void InitData() override;

protected:
    TRDSign NewRec() const override;
};

class TMstRampList : public TMstRecList<TRDRamp> {
public:
    void InitData() override;
    static void InitDataSet(TRDRamp* Data);

protected:
    TRDRamp NewRec() const override;
};

// The built-in SXF layer entries 0 to 12: label and line-layer name pattern
// ("%d" the route number when a drawing is written); false outside.
bool GetDefLayerName(std::int32_t Index, std::string& Label, std::string& Pattern);
// Entry Index of a set as the built-in row (mode 4); nothing outside the set.
void SetDefLayer(TCSXFSetLAYERS& Set, std::int32_t Index);
// Cleared, 13 built-in entries, an empty caption.
void InitDefLayers(TCSXFSetLAYERS& Set);
inline constexpr std::int32_t kSxfLayerEntries = 13;

// SXF layer sets for drawing output: named sets, each stored as its name and
// its own set stream.
class TSxfLayersList : public TMstListBase {
public:
    std::int32_t Count() const override { return static_cast<std::int32_t>(FSets.size()); }
    std::vector<std::string>& Names() override { return FNames; }
    using TMstListBase::Names;
    void Clear() override {
        FNames.clear();
        FSets.clear();
    }
    // One set "Kel標準値" with the 13 built-in layers.
    void InitData() override;
    void SaveToStream(TStream& S) const override;
    // Read into a fresh list, taken over when complete; every set is then
    // brought to 13 entries (missing ones built-in, extra ones dropped).
    void LoadFromStream(TStream& S) override;
    // A new set as its constructor makes it.
    std::int32_t Add(const std::string& S, bool flg) override;
    void Insert(std::int32_t nIdx, const std::string& S);
    void Delete(std::int32_t nIndex);
    void Exchange(std::int32_t nIndex1, std::int32_t nIndex2);
    // EListError outside the list.
    TCSXFSetLAYERS& GetItems(std::int32_t nIdx) const;
    // Name, entry count and each entry's line-layer name.
    std::vector<std::uint8_t> Signature(std::int32_t i) const override;
    void CopyFrom(const TMstListBase& From, std::int32_t b, std::int32_t c) override;
    // The user's line styles and widths into every set.
    void UpdateUserDefine(const TSXFLineStyles& UserLineStyles, const TSXFLineWidths& UserLineWidths);

private:
    void Check(std::int32_t i) const;
    std::vector<std::string> FNames;
    std::vector<std::unique_ptr<TCSXFSetLAYERS>> FSets;
};

} // namespace kel
