#pragma once
// Route caches: per route the alignment (.ARA), the width data (.AWR) and
// the vertical alignment (.AHR), each read on first use and read again only
// after UpdateAra found its file newer; the selected width and profile
// blocks, an identifier other caches point at, and the dummy width data the
// ramp cache fills. A list owns the caches and finds them by name or by
// identifier.
#include "core/records/TeskSyu.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/Genkyou.h"
#include "engine/section/OfkData.h"
#include "viewer/scene3d/RDTypes.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kel {

class TTeskAraCacheList;

class TTeskAraCache {
public:
    explicit TTeskAraCache(TTeskAraCacheList* ACacheList);
    virtual ~TTeskAraCache();
    TTeskAraCache(const TTeskAraCache&) = delete;
    TTeskAraCache& operator=(const TTeskAraCache&) = delete;

    // readers (virtual hooks of the subclasses)
    virtual std::string GetComment();
    virtual TTeskSYU* GetSyuData();
    virtual TOfkData* GetOrgOfkData();
    virtual TOfkData* GetOfkData() { return GetOrgOfkData(); }
    virtual TJsfData* GetJsfData();
    // The existing ground (.AGN), read on first use like the three above
    // (sorted, purged and made unique); empty when missing.
    virtual TGenkyou* GetGenData();
    virtual std::int32_t GetJsfIdx() { return FJsfIdx; }
    virtual std::int32_t GetOfkIdx() { return FOfkIdx; }
    virtual bool GetIsVisible() { return true; }
    virtual void* GetNinData() { return nullptr; }
    virtual void* GetJbdData() { return nullptr; }
    virtual void* GetCesData() { return nullptr; }
    virtual void* GetCLMData() { return nullptr; }
    virtual void* GetNorimen3D() { return nullptr; }
    virtual void* GetNorimen2D() { return nullptr; }
    virtual void* GetNorimen3DStruct() { return nullptr; }
    virtual bool GetIsRDInfo() { return false; }
    virtual double GetRDMdlSSta() { return 0.0; }
    virtual double GetRDMdlESta() { return 0.0; }
    virtual void* GetRDMdNoneSection() { return nullptr; }
    virtual void* GetPlnRouteStyle() { return nullptr; }
    virtual void UpdateAra();
    virtual void Clear();
    virtual bool GetSyuSta(double& dSta1, double& dSta2);
    virtual void GetOdnSta(void* /*AStaList*/) {}
    virtual void GetCrossRange(void* /*ALinkRange*/) {}
    virtual bool CalcStaHeightSlp(double ASta, int nFk, double dh[2], double& dSlp);
    virtual void ClearRDInfo() {}
    virtual void UpdateRDInfo() {}

    // A kind read from name stays read unless the file is newer on disk.
    static bool KindCurrent(bool init, const TSystemTime& stored, const std::string& name);
    void InitAra(const std::string& szFileName);
    void CopyAraCache(TTeskAraCache& AraCache);
    bool IsSyu() { return GetSyuData() != nullptr; }
    bool IsOfk();
    bool IsJsf();
    TTeskOFK_BLOCK* GetOfkBlock(int nIdx);
    TTeskOFK_BLOCK* POfkBlock() { return GetOfkBlock(GetOfkIdx()); }
    TTeskJSF_BLOCK* GetJsfBlock(int nIdx);
    TTeskJSF_BLOCK* PJsfBlock() { return GetJsfBlock(GetJsfIdx()); }
    bool CalcStaHeightX(double ASta, int lr, double dh[2]);

    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& name);
    std::int32_t CacheID() const { return FCacheID; }
    void SetJsfIdx(std::int32_t v) { FJsfIdx = v; }
    void SetOfkIdx(std::int32_t v) { FOfkIdx = v; }
    TTeskAraCacheList* Owner() const { return FCacheList; }
    // Rises with every read of the cache's data; objects that point into
    // the data compare it to tell whether their pointers still hold.
    std::uint64_t Generation() const { return FGeneration; }

    bool FSyuInit = false, FOfkInit = false, FJsfInit = false, FGenInit = false;
    TSystemTime FSyuDate, FOfkDate, FJsfDate, FGenDate;
    TTeskSYU* FSyuData = nullptr; // owned
    std::unique_ptr<TOfkData> FOfkData;
    std::unique_ptr<TJsfData> FJsfData;
    std::unique_ptr<TGenkyou> FGenData;
    std::int32_t FJsfIdx = -1;
    std::int32_t FOfkIdx = -1;
    TTeskAraCacheList* FCacheList = nullptr;
    std::string FFileName;
    std::int32_t FCacheID = -1;
    bool FIsMakeDmyOfk = false;
    std::unique_ptr<TOfkData> FDmyOfkData;

private:
    friend class TTeskAraCacheList;
    void Reread() { ++FGeneration; }
    std::uint64_t FGeneration = 0;
};

class TTeskAraCacheList {
public:
    TTeskAraCacheList();
    virtual ~TTeskAraCacheList();
    TTeskAraCacheList(const TTeskAraCacheList&) = delete;
    TTeskAraCacheList& operator=(const TTeskAraCacheList&) = delete;

    // The caches this list makes (each list subclass makes its own class).
    virtual std::unique_ptr<TTeskAraCache> NewCache() { return std::make_unique<TTeskAraCache>(this); }
    virtual int AddCache(const std::string& szFileName);

    int IndexOfName(std::string_view szFileName, bool IsAddCache);
    int indexOfID(std::int32_t nId);
    TTeskAraCache* GetItemsId(std::int32_t nID);
    TTeskAraCache* GetItems(int nIdx) const;
    int Count() const { return static_cast<int>(FList.size()); }
    void Move(int CurIndex, int NewIndex);
    void ClearCache();
    void ClearRDInfo();
    void UpdateRDInfo();
    void UpdateAra();
    void ClearItems();

    std::int32_t FNum = 0;
    bool FIsDynamicAdd = true;

private:
    friend class TTeskAraCache;
    // Open-addressed index of the case-folded names. A slot holds the
    // name's 64-bit hash, the first cache index with that name and where its
    // entry lies in FFoldArena (a 32-bit length, then the folded bytes; an
    // entry of up to 64 bytes never straddles a cache line), so that a found
    // name costs one slot line, one arena line and a single comparison.
    struct TNameSlot {
        std::uint64_t hash = 0;
        std::int32_t index = -1;
        std::uint32_t off = 0;
    };
    void IndexChanged() { FIndexDirty = true; }
    void RebuildIndex();
    void IndexName(std::string_view name, int index);
    // The slot holding name, or the empty slot where it would go.
    size_t ProbeName(std::string_view name, std::uint64_t hash) const;
    int FindName(std::string_view name) const;
    std::vector<std::unique_ptr<TTeskAraCache>> FList;
    std::vector<TNameSlot> FSlots;
    // The arena: one byte buffer starting on a cache line, so that its
    // 64-byte lines are the machine's. Entries are addressed by their offset
    // from its start.
    struct TArenaFree {
        void operator()(char* p) const noexcept { ::operator delete[](p, std::align_val_t{64}); }
    };
    std::unique_ptr<char[], TArenaFree> FFoldArena;
    size_t FArenaSize = 0; // bytes allocated
    size_t FArenaUsed = 0;
    const char* Arena() const { return FFoldArena.get(); }
    void ReserveArena(size_t bytes);
    void ClearArena() noexcept;
    int FNamed = 0;
    std::unordered_map<std::int32_t, int> FIdIndex;
    bool FIndexDirty = false;
};

} // namespace kel
