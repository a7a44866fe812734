#pragma once
// The 3D geometry of a route's structures as the section models leave it:
// for every tunnel and portal, bridge deck and support, box culvert and box
// wing, the section stations and, per part, one list of 3D section
// polylines in station order (index k belongs to station k; all sections of
// one list carry the same number of points and each ends on its first
// point). The scene lofts each list into a solid and draws it as wireframe.
// These classes own, copy and clear their lists; they compute nothing.
#include "core/records/TeskSyu.h"
#include "core/values/StaList.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/PolylineList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

// An owning list of 3D items: Count writable, items copied by Assign.
template <class T> class TCst3DList {
public:
    TCst3DList() = default;
    TCst3DList(const TCst3DList&) = delete;
    TCst3DList& operator=(const TCst3DList&) = delete;

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    void SetCount(int Value) {
        while (Count() < Value)
            Add();
        while (Count() > std::max(Value, 0))
            FList.pop_back();
    }
    void Clear() { FList.clear(); }
    int Add() {
        FList.push_back(std::make_unique<T>());
        return Count() - 1;
    }
    void Insert(int nIndex) {
        if (nIndex < 0 || nIndex > Count())
            ThrowIndex(nIndex);
        FList.insert(FList.begin() + nIndex, std::make_unique<T>());
    }
    void Delete(int nIndex) {
        GetItems(nIndex);
        FList.erase(FList.begin() + nIndex);
    }
    void Copy(int DstIdx, int SrcIdx) { GetItems(DstIdx).Assign(GetItems(SrcIdx)); }
    void Exchange(int a, int b) {
        GetItems(a);
        GetItems(b);
        std::swap(FList[static_cast<std::size_t>(a)], FList[static_cast<std::size_t>(b)]);
    }
    T& GetItems(int nIndex) const {
        if (nIndex < 0 || nIndex >= Count())
            ThrowIndex(nIndex);
        return *FList[static_cast<std::size_t>(nIndex)];
    }
    T& Last() const { return GetItems(Count() - 1); }
    void Assign(const TCst3DList& Source) {
        if (&Source == this)
            return;
        Clear();
        FList.reserve(Source.FList.size());
        for (const auto& p : Source.FList)
            GetItems(Add()).Assign(*p);
    }

private:
    [[noreturn]] static void ThrowIndex(int nIndex);
    std::vector<std::unique_ptr<T>> FList;
};

// State and position of one support.
struct TCES3D_Rec {
    bool IsNOERROR = false;
    bool IsNOERRORWall = false;
    double dSta = 0;
    double dX = 0, dY = 0, dZ = 0;
    double dS = 0;
    std::int32_t nType = 0;
};

// One pier or abutment: the solid of part i spans outline i of the first
// list to outline i of the second.
class TCEPier3D {
public:
    TCEPier3D() = default;
    void Clear();
    void Assign(const TCEPier3D& Source);

    std::string Name;
    TCES3D_Rec Data;
    int Count() const { return FPolyListD1.Count(); }
    TPolylineList& PolyListD1() { return FPolyListD1; }
    TPolylineList& PolyListD2() { return FPolyListD2; }
    TPolylineList& PolyList2D() { return FPolyList2D; }
    const TPolylineList& PolyListD1() const { return FPolyListD1; }
    const TPolylineList& PolyListD2() const { return FPolyListD2; }
    void AddPolyLineD(const TMakePolyline& APolyD1, const TMakePolyline& APolyD2);
    // Outline idx of the first (se 0) or the second list.
    TMakePolyline& GetPolyLineD(int se, int idx) const;
    TPolylineList& GetPolyTopListD(int lr) { return FPolyTopListD[lr & 1]; }
    const TPolylineList& GetPolyTopListD(int lr) const { return FPolyTopListD[lr & 1]; }

    // Working values of the abutment builder.
    TTeskXYD dXyd{};
    double dz1 = 0, dz2 = 0;
    TPointX pPnt[2], wPnt[2];

private:
    TPolylineList FPolyListD1, FPolyListD2, FPolyList2D;
    TPolylineList FPolyTopListD[2];
};
using TCEPier3DList = TCst3DList<TCEPier3D>;

// One deck of a bridge, with its supports.
class TCEBrd3D {
public:
    void Clear();
    void Assign(const TCEBrd3D& Source);

    std::string Name;
    bool IsNOERROR = false;
    TStaList& StaList() { return FStaList; }
    const TStaList& StaList() const { return FStaList; }
    TPolylineList& PolyListD() { return FPolyListD; }
    const TPolylineList& PolyListD() const { return FPolyListD; }
    TPolylineList& GetPolyListDLR(int lr) { return FPolyListDLR[lr & 1]; }
    TCEPier3DList& Pier3DList() { return FPier3DList; }
    const TCEPier3DList& Pier3DList() const { return FPier3DList; }
    TPolylineList& PolyListX() { return FPolyListX; }
    TPolylineList& GetPolyListXLR(int lr) { return FPolyListXLR[lr & 1]; }

private:
    TStaList FStaList;
    TPolylineList FPolyListD, FPolyListDLR[2];
    TCEPier3DList FPier3DList;
    TPolylineList FPolyListX, FPolyListXLR[2];
};
using TCEBrd3DList = TCst3DList<TCEBrd3D>;

// One tunnel portal.
class TCEEnt3D {
public:
    void Clear();
    void Assign(const TCEEnt3D& Source);

    std::string Name;
    bool IsNOERROR = false;
    TStaList& StaList() { return FStaList; }
    TPolylineList& PolyListD() { return FPolyListD; }
    TPolylineList& GetPolyListB(int n) { return FPolyListB[n & 1]; }
    TPolylineList& PolyListSurf() { return FPolyListSurf; }
    TPolylineList& PolyListX() { return FPolyListX; }
    TMakePolyline& SurfArea() { return FSurfArea; }
    double SurfW[2] = {0, 0};
    double SurfH = 0;

private:
    TStaList FStaList;
    TPolylineList FPolyListD, FPolyListB[2], FPolyListSurf, FPolyListX;
    TMakePolyline FSurfArea;
};

// One tunnel: body lists [j][k] and its two portals.
class TCETnl3D {
public:
    void Clear();
    void Assign(const TCETnl3D& Source);

    std::string Name;
    bool IsNOERROR = false;
    TStaList& StaList() { return FStaList; }
    const TStaList& StaList() const { return FStaList; }
    TPolylineList& GetPolyListD(int j, int k) { return FPolyListD[j & 1][Index3(k)]; }
    const TPolylineList& GetPolyListD(int j, int k) const { return FPolyListD[j & 1][Index3(k)]; }
    TPolylineList& PolyListX() { return FPolyListX; }
    TCEEnt3D& GetEnt(int n) { return FEnt[n & 1]; }
    const TCEEnt3D& GetEnt(int n) const { return FEnt[n & 1]; }

private:
    static int Index3(int k) { return k < 0 ? 0 : (k > 2 ? 2 : k); }
    TStaList FStaList;
    TPolylineList FPolyListD[2][3];
    TPolylineList FPolyListX;
    TCEEnt3D FEnt[2];
};
using TCETnl3DList = TCst3DList<TCETnl3D>;

// One wing pair at one end of a box.
class TCEBoxWing3D {
public:
    void Clear();
    void Assign(const TCEBoxWing3D& Source);

    std::string Name;
    bool IsNOERROR = false;
    TStaList& StaList() { return FStaList; }
    TPolylineList& PolyListTH() { return FPolyListTH; }
    TPolylineList& GetPoltListW(int n) { return FPolyListW[n & 1]; }
    TPointX GetBoxMakikomiPnt(int n) const { return FBoxMakikomiPnt[n & 1]; }
    void SetBoxMakiKomiPnt(int n, const TPointX& p) { FBoxMakikomiPnt[n & 1] = p; }
    double GetBoxMakikomiSta(int n) const { return FBoxMakikomiSta[n & 1]; }
    void SetBoxMakikomiSta(int n, double v) { FBoxMakikomiSta[n & 1] = v; }

private:
    TStaList FStaList;
    TPolylineList FPolyListTH, FPolyListW[2];
    TPointX FBoxMakikomiPnt[2];
    double FBoxMakikomiSta[2] = {0, 0};
};

// One box culvert with its two wings.
class TCEBox3D {
public:
    void Clear();
    void Assign(const TCEBox3D& Source);

    std::string Name;
    bool IsNOERROR = false;
    TStaList& StaList() { return FStaList; }
    const TStaList& StaList() const { return FStaList; }
    TPolylineList& PolyListD() { return FPolyListD; }
    TPolylineList& PolyListKH() { return FPolyListKH; }
    TPolylineList& PolyListX() { return FPolyListX; }
    TCEBoxWing3D& GetBoxWing3D(int n) { return FBoxWing3D[n & 1]; }
    TPolylineList& GetBoxClipList2D(int n) { return FBoxClipList2D[n & 1]; }
    TPointX GetBoxWingPnt(int n) const { return FBoxWingPnt[n & 1]; }
    void SetBoxWingPnt(int n, const TPointX& p) { FBoxWingPnt[n & 1] = p; }
    TMakePolyline& BoxTenbaArea() { return FBoxTenbaArea; }
    TPolylineList& PolyBoxTemba() { return FPolyBoxTemba; }
    TPolylineList& BoxTembaLineL() { return FBoxTembaLineL; }
    TPolylineList& BoxTembaLineR() { return FBoxTembaLineR; }

private:
    TStaList FStaList;
    TPolylineList FPolyListD, FPolyListKH, FPolyListX;
    TCEBoxWing3D FBoxWing3D[2];
    TPolylineList FBoxClipList2D[2];
    TPointX FBoxWingPnt[2];
    TMakePolyline FBoxTenbaArea;
    TPolylineList FPolyBoxTemba, FBoxTembaLineL, FBoxTembaLineR;
};
using TCEBox3DList = TCst3DList<TCEBox3D>;

} // namespace kel
