/*
 * A class template holds records and names in two vectors that grow, shrink and swap together, and
 * the concrete lists derive from it with their own record type, tail offset and naming flag.
 * Subclasses change the common behaviour through small hooks: NewRec for the starting values,
 * HeaderRead and HeaderWrite for the stream header, AssignExtra for state outside the items.
 * Loading and saving run in the base class and call these hooks at fixed points. Index-based
 * access goes through a range check first. The parent pointer is a plain back reference that the
 * list does not own, and neither loading nor assigning changes it.
 */
#pragma once
// The railway list family: the curve list of an alignment and the per-track
// lists that share one design (cant, slack, clearance and platform widening
// per curve; clearance ranges, platform ranges and formation-level sections
// by station). Each list owns packed item records; the per-curve lists are
// parallel to the curve list (item i belongs to curve i).
//
// Stream layout of every list: a 512-byte header (reserved; the
// formation-level list keeps FIsMakeDef in its first byte), an Int32 count,
// then per item (named lists: the name as an ANSI string, then) the record
// with its reserved tail zeroed. Reading checks the count against the bytes
// left and replaces the contents only when every item was read.
//
// ReverseSta and ShiftSta follow an edit of the alignment's stations:
// reversal mirrors stations about the middle of ssta..esta.
#include "core/base/Stream.h"
#include "core/records/TeskSyu.h"
#include "engine/rail/ZimConst.h"
#include "engine/rail/internal/RailIO.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TRailData;
class TRailInfo;

// The shared operations; Rec is the item record, TailOff the offset of its
// reserved tail.
template <class Rec, size_t TailOff, bool Named> class TRailRecList {
public:
    TRailRecList() = default;
    TRailRecList(const TRailRecList&) = delete;
    TRailRecList& operator=(const TRailRecList&) = delete;
    virtual ~TRailRecList() = default;

    void SetParent(TRailData* AParentData) { FParentData = AParentData; }
    TRailData* ParentData() const { return FParentData; }

    // Both vectors are emptied together, because every index must address a record and its name.
    // The parent pointer stays, and so does any flag a subclass keeps.
    virtual void Clear() {
        FList.clear();
        FNames.clear();
    }
    // The record comes from NewRec, so a subclass with its own defaults gets them here too. The
    // result is the index of the new last item.
    int Add(const std::string& S = std::string()) {
        FList.push_back(NewRec());
        FNames.push_back(S);
        return Count() - 1;
    }
    // An index equal to Count() is accepted and appends; with 3 items, 0 to 3 are valid here while
    // Delete takes 0 to 2.
    void Insert(int nIndex, const std::string& S = std::string()) {
        if (nIndex < 0 || nIndex > Count())
            rail::IndexError(nIndex, Count());
        FList.insert(FList.begin() + nIndex, NewRec());
        FNames.insert(FNames.begin() + nIndex, S);
    }
    void Delete(int nIndex) {
        rail::CheckIndex(nIndex, Count());
        FList.erase(FList.begin() + nIndex);
        FNames.erase(FNames.begin() + nIndex);
    }
    // Only the owning pointers are swapped, so a reference taken earlier with GetItem follows its
    // record to the other index.
    void Exchange(int nIndex1, int nIndex2) {
        rail::CheckIndex(nIndex1, Count());
        rail::CheckIndex(nIndex2, Count());
        std::swap(FList[nIndex1], FList[nIndex2]);
        std::swap(FNames[nIndex1], FNames[nIndex2]);
    }
    // Copies the record alone; the name at DstIdx stays as it was.
    void CopyData(int DstIdx, int SrcIdx) { GetItem(DstIdx) = GetItem(SrcIdx); }
    Rec& GetItem(int nIndex) {
        rail::CheckIndex(nIndex, Count());
        return *FList[nIndex];
    }
    const Rec& GetItem(int nIndex) const {
        rail::CheckIndex(nIndex, Count());
        return *FList[nIndex];
    }
    Rec& Last() { return GetItem(Count() - 1); }
    int Count() const { return static_cast<int>(FList.size()); }
    // Shrinks from the end and grows with default records and empty names. A negative count is
    // treated as 0.
    void SetCount(int n) {
        if (n < 0)
            n = 0;
        while (Count() > n)
            Delete(Count() - 1);
        while (Count() < n)
            Add();
    }
    // Item names (named lists; empty names otherwise).
    const std::vector<std::string>& Names() const { return FNames; }
    std::string GetName(int nIndex) const {
        rail::CheckIndex(nIndex, Count());
        return FNames[nIndex];
    }
    void SetName(int nIndex, const std::string& v) {
        rail::CheckIndex(nIndex, Count());
        FNames[nIndex] = v;
    }

    virtual void LoadFromStream(TStream& S) {
        uint8_t header[512];
        S.ReadBuffer(header, sizeof(header));
        // The second argument is the least number of bytes an item can take: the record, plus 4
        // for a named list, whose name precedes each record.
        const int32_t n = rail::ReadCount(S, static_cast<int64_t>(sizeof(Rec)) + (Named ? 4 : 0));
        // Items are collected in locals, so an exception in the middle of reading leaves the
        // present contents untouched.
        std::vector<std::unique_ptr<Rec>> list;
        std::vector<std::string> names;
        list.reserve(n);
        names.reserve(n);
        for (int32_t i = 0; i < n; ++i) {
            std::string name;
            if (Named)
                name = ReadString(S);
            auto r = NewRec();
            rail::ReadRec(S, *r);
            list.push_back(std::move(r));
            names.push_back(std::move(name));
        }
        // The header is applied only now, after the last item was read, so that a subclass flag
        // cannot change while the items stay old.
        HeaderRead(header);
        FList = std::move(list);
        FNames = std::move(names);
    }
    virtual void SaveToStream(TStream& S) {
        uint8_t header[512] = {};
        HeaderWrite(header);
        S.WriteBuffer(header, sizeof(header));
        WriteValue(S, static_cast<int32_t>(Count()));
        for (int i = 0; i < Count(); ++i) {
            if (Named)
                WriteString(S, FNames[i]);
            // Clears the reserved tail in the live record and not in a copy, so saving modifies
            // the list; for the curve list this covers the bytes from offset 128 on.
            std::memset(reinterpret_cast<uint8_t*>(FList[i].get()) + TailOff, 0, sizeof(Rec) - TailOff);
            rail::WriteRec(S, *FList[i]);
        }
    }
    // Copies the items (and names); the owner of this list stays.
    void AssignFrom(const TRailRecList& Src) {
        Clear();
        for (int i = 0; i < Src.Count(); ++i) {
            Add(Src.FNames[i]);
            *FList.back() = *Src.FList[i];
        }
        // Runs after the items are in place and lets a subclass take over what it keeps beside
        // them.
        AssignExtra(Src);
    }

protected:
    // Starts from all zero bytes, padding included. This works only while Rec is a plain record
    // without virtual functions or members that manage memory.
    virtual std::unique_ptr<Rec> NewRec() {
        auto r = std::make_unique<Rec>();
        std::memset(r.get(), 0, sizeof(Rec));
        return r;
    }
    virtual void HeaderRead(const uint8_t*) {}
    virtual void HeaderWrite(uint8_t*) {}
    virtual void AssignExtra(const TRailRecList&) {}
    // Swaps pairs from the ends inwards; with 5 items it swaps 0 with 4 and 1 with 3, and item 2
    // keeps its place.
    void ReverseOrder() {
        const int n = Count();
        for (int i = 0; i < n / 2; ++i)
            Exchange(i, n - 1 - i);
    }

    TRailData* FParentData = nullptr;
    // Records are held by pointer, so their addresses survive growth of the vector; a reference
    // from GetItem ends only when its item is deleted or the contents are replaced.
    std::vector<std::unique_ptr<Rec>> FList;
    std::vector<std::string> FNames;
};

class TRailCurve : public TRailRecList<TRailCurve_Rec, 128, false> {
public:
    void MakeCurveData(const TTeskSYU* ASyu);
    int IndexOf(double ASta) const;
    int IndexOfArc(double ASta) const;
    int ItemOfStaRange(double ASta1, double ASta2) const;
    bool GetIsLength1(int n) const { return GetItem(n).IsLength1(); }
    bool GetIsLength2(int n) const { return GetItem(n).IsLength2(); }
    bool GetInLength1(int n) const { return GetItem(n).InLength1(); }
    bool GetInLength2(int n) const { return GetItem(n).InLength2(); }
    TTransitionLenType GetDefLenType1(int n) const { return GetItem(n).DefLenType1(); }
    TTransitionLenType GetDefLenType2(int n) const { return GetItem(n).DefLenType2(); }
    // Both lists' streams are equal byte for byte.
    bool Same(TRailCurve& ACurve);
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);
};

class TRailCant : public TRailRecList<TRailCant_Rec, 90, false> {
public:
    int32_t GetSpeed(int nIndex);
    void SetSpeed(int nIndex, int32_t v);
    int32_t GetC(int nIndex) const;
    void SetC(int nIndex, int32_t v);
    bool GetSpFlg(int nIndex) const { return GetItem(nIndex).SpFlg != 0; }
    void SetSpFlg(int nIndex, bool v) { GetItem(nIndex).SpFlg = v ? 1 : 0; }
    bool HasInsCant(int Idx) const;
    int32_t Calc_CantM(int nIndex);
    int32_t Calc_CantD(int nIndex);
    void Calc_Cant(int nIndex, TRailCant_Rec& ARec);
    void Calc_Cant(int nIndex);
    void UpdateMetoroParam(int nIndex);
    void UpdateHenni();
    bool ChkLen() const;
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);

protected:
    std::unique_ptr<TRailCant_Rec> NewRec() override;
};

class TRailSlack : public TRailRecList<TRailSlack_Rec, 29, false> {
public:
    bool GetBunFlg(int nIndex) const { return GetItem(nIndex).JuncFlg != 0; }
    void SetBunFlg(int nIndex, bool v) { GetItem(nIndex).JuncFlg = v ? 1 : 0; }
    bool ChkLen(bool& AchkZero, bool& AchkCalcValue);
    void ReverseSta(double ssta, double esta);
    // Does nothing, so a shift of stations leaves the slack records unchanged while callers can
    // still use the same call as for the other lists.
    void ShiftSta(double, double) {}
};

class TRailKaku : public TRailRecList<TRailKaku_Rec, 92, false> {
public:
    void Calc_Kaku(int Idx, TRailKaku_Rec& ARec);
    void Calc_Kaku(int nIndex);
    void UpdateHenni();
    int IndexOf_WLen(double ASta) const;
    bool ChkLen(bool& AchkZero, bool& AchkCalcValue);
    bool ChkWide_Zim();
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double, double) {}
};

class TRailFormKaku : public TRailRecList<TRailFormKaku_Rec, 60, false> {
public:
    void Calc_Kaku(int nIndex, TRailFormKaku_Rec& ARec);
    void Calc_Kaku(int nIndex);
    void UpdateHenni();
    bool ChkLen(bool& AchkZero, bool& AchkCalcValue);
    bool ChkWide_Zim();
    void Convert(const TRailInfo& ARailInfo);
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double, double) {}
};

class TRailKenRange : public TRailRecList<TRailKenRange_Rec, 16, true> {
public:
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);
};

class TRailFormRange : public TRailRecList<TRailFormRange_Rec, 18, true> {
public:
    int ItemOfSta(double ASta) const;
    void GetForm(double ASta, bool& PFormL, bool& PFormR) const;
    int GetIdent(int Idx) const;
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);

protected:
    std::unique_ptr<TRailFormRange_Rec> NewRec() override;
};

class TRailKimen : public TRailRecList<TRailKimen_Rec, 149, false> {
public:
    // Hides the base accessor of the same name, which is not virtual: a call through a base
    // reference reads FNames instead. FNames is not streamed for this list, since it is declared
    // as unnamed.
    std::string GetName(int nIndex) const;
    void SetName(int nIndex, const std::string& Value);
    // Yields 1 for a TrackType of exactly 1 and 0 for every other value.
    int GetRailType(int nIndex) const { return GetItem(nIndex).TrackType == 1 ? 1 : 0; }
    void InitData(int nIndex, double SSta, double ESta);
    void InitData(double SSta, double ESta);
    void Convert(const TRailInfo& ARailInfo, double SSta, double ESta);
    void Reset();
    void Sort();
    int IndexOf(double ASta) const;
    int IndexOfSta(double ASta) const;
    int RailTypeToSta(double dSta) const;
    bool IncludeDoubleTrack() const;
    bool IncludeKaku() const;
    bool ChkRange(int nIndex, double Sta1, double Sta2) const;
    void CalcKaku(int nIndex, double C, double& y);
    bool IsMakeDef() const { return FIsMakeDef; }
    // The flag must be set before the base call, which writes the header from it. A saved list
    // therefore reads back with IsMakeDef true, and the list in memory keeps the flag set as well.
    void SaveToStream(TStream& S) override {
        FIsMakeDef = true;
        TRailRecList::SaveToStream(S);
    }
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);

protected:
    // Any value other than zero in the first header byte counts as set.
    void HeaderRead(const uint8_t* h) override { FIsMakeDef = h[0] != 0; }
    void HeaderWrite(uint8_t* h) override { h[0] = FIsMakeDef ? 1 : 0; }
    // The cast needs Src to really be a TRailKimen, although AssignFrom accepts the base type.
    void AssignExtra(const TRailRecList& Src) override {
        FIsMakeDef = static_cast<const TRailKimen&>(Src).FIsMakeDef;
    }

private:
    bool FIsMakeDef = false;
};

} // namespace kel
