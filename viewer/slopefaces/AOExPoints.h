#pragma once
// Slope edge lines as runs of 3D points carrying a station, a direction and
// a slope ratio: one point, one edge (an ordered point list with its station
// range) and all edges of a slope or earthwork object, with their stream
// form and the running numbers by which other records of the same stream
// refer to points.
#include "engine/drawing/BrelPoint.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

class TStream;
class TStaList;
class TMakePolyline;
class TPolylineList;
struct TTeskXYD;
class TAOExPoints;
class TAOExPointsList;

enum class TDirectType : std::int32_t { dtCenter = 0, dtLine = 1 };

class TAOExPoint {
public:
    explicit TAOExPoint(TAOExPoints* AOwner = nullptr) : FOwner(AOwner) {}

    TAOExPoints* Owner() const noexcept { return FOwner; }
    TPointX PntX() const noexcept { return TPointX{dx, dy, dz}; }
    double dx = 0, dy = 0, dz = 0;
    double dSta = 0, dSS = 0, dSlp = 0;
    bool IsMid = false;
    double MidFact = 0;
    std::int32_t Attr = 0;
    double dLen() const noexcept { return dSta; }
    double dDir() const noexcept { return dSS; }

    void SetData(const TPointX& APnt, double ASta, double ASS, double ASlp = 0);
    void SetData(const TTeskXYD& Xyd, double dh, double ASlp, bool IsRev, bool IsCL);
    void SetDirect(const TTeskXYD& Xyd, bool IsRev, bool IsCL);
    void ReversDirect();
    void SetDataXyz(const TPointX& APnt, double ASta);
    // Copies x, y, z, SS, Sta, Slp and Attr (not IsMid, MidFact or the owner).
    void Assign(const TAOExPoint& Src);
    void RoundPoint(int AKeta);
    bool SameData(const TAOExPoint& Src) const;
    bool SameDataNear(const TAOExPoint& Src) const;
    void SetDataNear(const TAOExPoint& Src);
    // The point at plan length xLen towards ANext (needs an owner).
    int MakeDivPoint(const TAOExPoint& ANext, double xLen, double dEps, TAOExPoint*& APnt);

    // The 57-byte record; Slp is read only while the stream has data.
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);

private:
    friend class TAOExPoints;
    TAOExPoints* FOwner;
};

class TAOExPoints {
public:
    explicit TAOExPoints(TAOExPointsList* AOwner = nullptr, bool AOwnsObjects = true)
        : FOwner(AOwner), FOwnsObjects(AOwnsObjects) {}
    ~TAOExPoints();
    TAOExPoints(const TAOExPoints&) = delete;
    TAOExPoints& operator=(const TAOExPoints&) = delete;

    TAOExPointsList* Owner() const noexcept { return FOwner; }
    int Count() const noexcept { return static_cast<int>(FItems.size()); }
    TAOExPoint* Items(int i) const;
    TAOExPoint* operator[](int i) const { return Items(i); }
    double SSta() const noexcept { return FSSta; }
    double ESta() const noexcept { return FESta; }
    bool IsRev() const noexcept { return FSSta > FESta; }
    std::int32_t Attr = 0;

    void Clear();
    // Takes the point (owned when the edge owns its points).
    int Add(TAOExPoint* P);
    void Insert(int Index, TAOExPoint* P);
    void SetData(double ASta1, double ASta2, double ALen = 0);
    bool SetDataAuto();
    int AddPoint(const TTeskXYD& Xyd, double dh, double ASlp, bool IsRev, bool IsCL);
    int AddPoint(const TAOExPoint* APnt);
    void InsertPoint(int Index, const TAOExPoint* APnt);
    void AddPoints(const TAOExPoints& ASrc, bool bRev, bool bIns);
    void Copy(const TAOExPoints& ASrc);
    TAOExPoint* GetPoint(bool IsFirst) const;
    TAOExPoint* FirstPoint() const { return GetPoint(true); }
    TAOExPoint* LastPoint() const { return GetPoint(false); }
    void ToPolyLine(TMakePolyline& APolyLine) const;
    bool FindLen(double ALen, int& Idx) const;
    // The point at xSta between APrev (Sta1) and ANext (Sta2): 0 APrev,
    // 1 ANext, -1 a new point owned by the caller.
    int MakeDivPoint(TAOExPoint& APrev, TAOExPoint& ANext, double Sta1, double Sta2, double xSta,
                     TAOExPoint*& APnt);
    void AddStaList(const TStaList& AStaList);
    double TestSta(double ASta);
    double ResetStaCalc2D(double ASta);
    double ResetSta(double ARsLen, bool IsRev);

    // One block; numbers the points from St and returns St + Count.
    std::int32_t SaveToStream(TStream& S, std::int32_t St);
    // Needs an owning list with an open point cache.
    void LoadFromStream(TStream& S);

private:
    friend class TAOExPointsList;
    bool InBlock(const TAOExPoint* P) const noexcept;
    TAOExPointsList* FOwner;
    bool FOwnsObjects;
    double FSSta = 0, FESta = 0;
    std::vector<TAOExPoint*> FItems;
    // The points a load made, in one block (a side's edges hold hundreds of
    // thousands); they stay until Clear whatever the edge owns, points
    // added later each on their own.
    std::unique_ptr<TAOExPoint[]> FBlock;
    std::size_t FBlockN = 0;
};

class TAOExPointsList {
public:
    explicit TAOExPointsList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
    ~TAOExPointsList();
    TAOExPointsList(const TAOExPointsList&) = delete;
    TAOExPointsList& operator=(const TAOExPointsList&) = delete;

    int Count() const noexcept { return static_cast<int>(FItems.size()); }
    TAOExPoints* Items(int i) const;
    TAOExPoints* operator[](int i) const { return Items(i); }
    void Clear();
    int Add(TAOExPoints* P);
    // A new owned edge appended.
    TAOExPoints* NewPoints();

    void Copy(const TAOExPointsList& ASrc);
    int AddCopy(const TAOExPoints* APoints);
    void AddPointsList(const TAOExPointsList& APointsList);
    void AddPointsListRvin(const TAOExPointsList& APointsList, bool bRev, bool bIns);
    TAOExPoint* FirstPoint() const;
    TAOExPoint* LastPoint() const;
    bool GetRange(double& ASta1, double& ASta2) const;
    bool IsDataErrChk() const;
    void RoundPoint(int AKeta);
    void AddStaList(const TStaList& AStaList);
    void testSta();
    void ResetSta(double ALen);
    bool SearchPnt(double ALen, TAOExPoint*& APnt, bool bEnd) const;
    bool CopyPoints(double ASta1, double ASta2, TAOExPointsList& APointsList) const;
    bool ReplaceSamePoint();
    void ToPolyLineList(TPolylineList& APolyLineList) const;
    void ToPolyLine(TMakePolyline& APolyLine) const;
    // Change detection: the lookup3 hash of every point's x, y and z (24
    // bytes in memory order), edge by edge, each seeded with the running
    // value from 0; the signed 32-bit result.
    std::int32_t PntHashCode() const;

    // The list form: Int32 N, then N edge blocks. After saving, every point's
    // Attr is its running number over the list.
    void BeginSaveStream(TStream& S);
    void EndSaveStream() {}
    // Empties the list and reads it; the point cache stays open until
    // EndLoadStream. A failed read empties the list and raises (the cache
    // stays open: TAOExLoadScope closes it on every way out).
    void BeginLoadStream(TStream& S);
    // The cached point with that running number; ERangeError outside.
    TAOExPoint* FindCachePnt(std::int32_t AAttr) const;
    void EndLoadStream();
    bool CacheOpen() const noexcept { return FCacheOpen; }

private:
    friend class TAOExPoints;
    bool FOwnsObjects;
    std::vector<TAOExPoints*> FItems;
    std::vector<TAOExPoint*> FCachePnt;
    bool FCacheOpen = false;
};

// Opens a list's load and closes it on every way out of the scope.
class TAOExLoadScope {
public:
    TAOExLoadScope(TAOExPointsList& L, TStream& S) : FList(L) {
        try {
            FList.BeginLoadStream(S);
        } catch (...) {
            FList.EndLoadStream();
            throw;
        }
    }
    ~TAOExLoadScope() { FList.EndLoadStream(); }
    TAOExLoadScope(const TAOExLoadScope&) = delete;
    TAOExLoadScope& operator=(const TAOExLoadScope&) = delete;

private:
    TAOExPointsList& FList;
};

} // namespace kel
