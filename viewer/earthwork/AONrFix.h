/*
 * Holds the slope lines of one side as nested lists that own their elements: the side list owns
 * groups, a group owns stations, and a station owns its tiers. Data enters through the converting
 * calls of the side list, which take head lists, or through the stream calls declared at each of
 * these levels. Afterwards stations are looked up by their distance value, and groups are split,
 * merged, shifted or cut by it. A group keeps a plain pointer back to its side list, so it depends
 * on that list staying alive. The plan-file settings at the end are a separate value list that
 * shares nothing with the slope data.
 */
#pragma once
// Fixed slope lines: per station the tiers of a slope frozen to the numbers
// that rebuild them from their start, with the station's shoulder
// protection; groups of such stations of one earth direction (or a range
// without slopes) and the groups of one side. Also the plan-file settings
// of the model file.
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "platform/sys/KelError.h"
#include "viewer/earthwork/AOEarth.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

// Forward declarations are enough while these types appear only as references, pointers or
// unique_ptr targets; code that uses their members has to include their own headers.
class TStream;
class TAONrLine;
class TAONrLineList;
class TAONrHeadData;
class TAONrHeadList;
class TAOPtnNrNoneList;
class THeiData;
class TJsfData;
class TAONrFixHeadList;

#pragma pack(push, 1)
// Packing matters here: 4 + 4 + 32 + 1 + 16 gives 57 bytes. With natural alignment kWidth would
// move from offset 41 to 48 and the record would grow to 64, so a new or reordered field changes
// the layout the assertion below guards.
struct TAONrFixLine_Rec {
    std::int32_t NrDirect;
    std::int32_t NrType;
    double nHeight, nSlp, hWidth, hSlp;
    Bool8 kUmu;
    double kWidth, kSlp;
};
static_assert(sizeof(TAONrFixLine_Rec) == 57);

// The fields add up to 8 + 4 + 4 = 16 bytes, with the double first and the four one-byte flags
// filling the last word.
struct TAONrFixLineList_Rec {
    double Sta;
    std::int32_t EarthDir;
    Bool8 IsKmEdge, IsShift, IsShiftDiv, IsCrossTin;
};
static_assert(sizeof(TAONrFixLineList_Rec) == 16);
#pragma pack(pop)

// A source list with fewer lines than a copy asks for.
class ENrFixLineError : public EKelError {
public:
    using EKelError::EKelError;
};

// The nh pair lives outside the packed record, so anything that handles only the record, such as
// Assign, doesn't take the pair from its source. CopyAll is private and reachable by the station
// list through friendship.
class TAONrFixLine {
public:
    // Points into this object, so it is valid only as long as the line itself. Writes through it
    // change the record and leave the nh pair untouched.
    TAONrFixLine_Rec* Data() noexcept { return &FData; }
    const TAONrFixLine_Rec* Data() const noexcept { return &FData; }
    bool kUmu() const noexcept { return FData.kUmu; }
    double nhWidth() const noexcept { return FnhWidth; }
    double nhHeight() const noexcept { return FnhHeight; }
    void SetNh(double w, double h) noexcept {
        FnhWidth = w;
        FnhHeight = h;
    }

    void Clear();
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    // The record only.
    void Assign(const TAONrFixLine& Source);
    void MakeERSlpLine(const TAOERSlpData& lpERSlp, bool kUmu);
    void MakeFixLine(const TAONrLine& lpNrLine);
    void MakeFixKmEdge(const TAONrFixLine& lpNrFixLine);
    void MakeFixNrShift(const TAONrFixLine& lpNrFixLine, bool IsShift);
    void CalcNrLine(int lr, double& dw, double& dh) const;
    void CalcStepLine(int lr, double& dw, double& dh) const;
    void SetNrLine(double dw, double dh);

private:
    friend class TAONrFixLineList;
    void CopyAll(const TAONrFixLine& S);
    TAONrFixLine_Rec FData{};
    double FnhWidth = 0, FnhHeight = 0;
};

// "平", "切" or "盛".
std::string FixLineTypeName(const TAONrFixLine_Rec& R);

class TAONrFixLineList {
public:
    TAONrFixLineList();
    TAONrFixLineList(const TAONrFixLineList&) = delete;
    TAONrFixLineList& operator=(const TAONrFixLineList&) = delete;

    TAONrFixLineList_Rec* Data() noexcept { return &FData; }
    const TAONrFixLineList_Rec* Data() const noexcept { return &FData; }
    double Sta() const noexcept { return FData.Sta; }
    void SetSta(double v) noexcept { FData.Sta = v; }
    std::int32_t EarthDir() const noexcept { return FData.EarthDir; }
    TAOHogoWidth& Hogo() noexcept { return FHogo; }
    const TAOHogoWidth& Hogo() const noexcept { return FHogo; }
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    void SetCount(int n);
    // A const list still hands out a modifiable line. Lines are allocated one by one, so growth of
    // the vector doesn't move them, but a reference ends when its line is removed.
    TAONrFixLine& GetItems(int idx) const;

    void Clear();
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    void Assign(const TAONrFixLineList& Source);
    void Copy(const TAONrFixLineList& ANrFixLineList, double dSta);
    void MakeEarthToFixLine(double ASta, std::int32_t AEarthDir, const TAOEarth& lpEarth);
    void MakeFixLine(double ASta, std::int32_t AEarthDir, const TAOEarth& lpEarth,
                     const TAONrLineList& lpNrLine);
    void MakeFixKmEdge(double ASta, const TAONrFixLineList& lpNrFixLine);
    // Lines 0..nShift of the source; ENrFixLineError when it has fewer.
    void MakeFixNrShift(double ASta, const TAONrFixLineList& lpNrFixLine, int nShift);
    void MakeFixNrShiftDiv(double ASta, const TAONrFixLineList& lpNrFixLine);
    void MakeDaikei(double ASta, const TAONrFixLineList& List1, const TAONrFixLineList& List2);
    // Slope and berm edges share one helper and interlock. Tier 2 starts at Edge(lr, 1, true) and
    // ends at Edge(lr, 2, false); its berm runs from there to Edge(lr, 2, true), where tier 3
    // starts. For tier 0 the start is asked for with index -1, so Edge receives an index below the
    // first line.
    TPointX NrEdgeBegin(int lr, int nIdx) const { return KdnEdgeEnd(lr, nIdx - 1); }
    TPointX NrEdgeEnd(int lr, int nIdx) const { return KdnEdgeBegin(lr, nIdx); }
    TPointX KdnEdgeBegin(int lr, int nIdx) const { return Edge(lr, nIdx, false); }
    TPointX KdnEdgeEnd(int lr, int nIdx) const { return Edge(lr, nIdx, true); }
    std::string DataTypeName() const;
    // One set flag is enough; a station with all four flags clear is an ordinary one.
    bool IsFeaturePoint() const noexcept {
        return FData.IsKmEdge || FData.IsShift || FData.IsShiftDiv || FData.IsCrossTin;
    }

private:
    TPointX Edge(int lr, int nIdx, bool withLastBerm) const;
    TAONrFixLine& AddLine();
    void TakeHead(double ASta, const TAONrFixLineList& Src);
    TAONrFixLineList_Rec FData{};
    // Kept beside the 16-byte record, not in it, so copying through Data() leaves the shoulder
    // protection behind.
    TAOHogoWidth FHogo;
    std::vector<std::unique_ptr<TAONrFixLine>> FList;
};

class TAONrFixHeads {
public:
    static constexpr std::int32_t kSplitTag = 1 << 30;

    TAONrFixHeads(TAONrFixHeadList* AHeadList, bool AIsNrNone, std::int32_t AEarthDir);
    // Declared here and defined elsewhere because the unique_ptr members point to types that are
    // incomplete at this point; an inline destructor would need their full definitions in this
    // header.
    ~TAONrFixHeads();
    TAONrFixHeads(const TAONrFixHeads&) = delete;
    TAONrFixHeads& operator=(const TAONrFixHeads&) = delete;

    // The group has no side field of its own; its link to a side is FHeadList.
    int lr() const noexcept;
    bool IsNrNone() const noexcept { return FIsNrNone; }
    std::int32_t EarthDir() const noexcept { return FEarthDir; }
    std::int32_t Tag() const noexcept { return FTag; }
    void SetTag(std::int32_t v) noexcept { FTag = v; }
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    void SetCount(int n);
    TAONrFixLineList& GetItems(int Idx) const;
    // First and Last need a group with at least one station: when Count() is 0 they ask for index
    // 0 and index -1, and neither exists.
    TAONrFixLineList& First() const { return GetItems(0); }
    TAONrFixLineList& Last() const { return GetItems(Count() - 1); }
    // This accessor and the ones below dereference without a test, so the owning pointers have to
    // stay filled for the whole life of the group.
    THeiData& HeiData() const { return *FHeiData; }
    THeiData& HeiHogo() const { return *FHeiHogo; }
    THeiData& HeiHogoBtm() const { return *FHeiHogoBtm; }
    THeiData& HeiHogoAsc() const { return *FHeiHogoAsc; }
    THeiData& HeiRohai() const { return *FHeiRohai; }
    THeiData& HeiNrKdn() const { return *FHeiNrKdn; }
    TJsfData& JsfData() const { return *FJsfData; }
    TPolylineList& PlotList() const { return *FPlotList; }
    bool IsFlat() const;

    void Clear();
    void ClearHeiData();
    void ClearJsfData();
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    void Assign(const TAONrFixHeads& Source);

    int IndexOfSta(double dSta, bool& bFind) const;
    // The type of the second argument picks the overload: a bool variable yields the index as
    // result, an int variable yields the found flag. Mixing them up is easy to miss, since index 0
    // tests as false. Here idx is written even when the result is false.
    bool IndexOfSta(double dSta, int& idx) const {
        bool f = false;
        idx = IndexOfSta(dSta, f);
        return f;
    }
    // Takes the head as modifiable, unlike AddEarth, so callers can't pass a const head here.
    int Add(TAONrHeadData& lpHead);
    int AddEarth(const TAONrHeadData& lpHead);
    void AddCopyEdge(double ASta);
    void AddEarthEdge(int se, double dSta);
    void InsertDaikei(int nIdx, double ASta);
    void InsertKmEdge(int nIdx, double ASta, const TAONrFixLineList& lpFixLine);
    void InsertNrShift(int nIdx, double ASta, const TAONrFixLineList& lpFixLine, int nShift);
    void InsertNrShiftDiv(int nIdx, double ASta, const TAONrFixLineList& lpFixLine);
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);
    void Delete(int Index);
    void DeleteRange(int Index, bool AToEnd);
    void InsertHeads(const TAONrFixHeads& AHeads);
    // Clears bits 30 and 31, then sets bit 30 if asked, so the lower 30 bits survive. A tag of 5
    // becomes 0x40000005 with true and 5 again with false. SetTag, in contrast, replaces the whole
    // value including this mark.
    void MarkSplit(bool AOn) noexcept { FTag = (FTag & ~(3 << 30)) | (AOn ? kSplitTag : 0); }

private:
    friend class TAONrFixHeadList;
    // Ownership of the station passes to the group with the call.
    void Insert(int nIdx, std::unique_ptr<TAONrFixLineList> L);
    // Not owned. The side list can be neither copied nor moved, so its address stays fixed while
    // it lives.
    TAONrFixHeadList* FHeadList;
    std::vector<std::unique_ptr<TAONrFixLineList>> FList;
    bool FIsNrNone;
    std::int32_t FEarthDir;
    std::int32_t FTag = 0;
    std::unique_ptr<THeiData> FHeiData, FHeiHogo, FHeiHogoBtm, FHeiHogoAsc, FHeiRohai, FHeiNrKdn;
    std::unique_ptr<TJsfData> FJsfData;
    std::unique_ptr<TPolylineList> FPlotList;
};

class TAONrFixHeadList {
public:
    explicit TAONrFixHeadList(int Alr = 0) : Flr(Alr) {}
    ~TAONrFixHeadList();
    TAONrFixHeadList(const TAONrFixHeadList&) = delete;
    TAONrFixHeadList& operator=(const TAONrFixHeadList&) = delete;

    int lr() const noexcept { return Flr; }
    void Setlr(int v) noexcept { Flr = v; }
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    void SetCount(int n);
    TAONrFixHeads& GetItems(int Idx) const;

    void Clear();
    void ClearHeiData();
    void ClearJsfData();
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    void Assign(const TAONrFixHeadList& Source);
    void Delete(int Index);

    void NrEarthToNrFixHead(const TAONrHeadList& lpNrHead);
    // The head list is modifiable here, while the earth variant above promises to leave its source
    // unchanged.
    void NrHeadToNrFixHead(TAONrHeadList& lpNrHead, const TAOPtnNrNoneList* lpNrNone);
    bool IndexOfSta(double ASta, int& Idx) const;
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);
    bool SplitNrFixHead(double ASta1, double ASta2);
    // The second argument must really be a bool: a plain int such as 1 converts equally well to
    // double and to bool, which makes the call ambiguous with the two-station overload.
    bool SplitNrFixHead(double ASta, bool AOrder);
    bool MergeData(const TAONrFixHeadList* ASrc);
    bool GetStaRange(double& ASta1, double& ASta2) const;
    void AddCopies(const TAONrFixHeadList& ASrc, bool AtFront);
    // A position is a pair, the group and the station index within it, because station indexes
    // start again in each group.
    bool FindHeadPos(bool AForward, double dSta, int& AGroup, int& AIdx, bool& bFind) const;
    void CutStaRange(double ASta1, double ASta2, std::int32_t AEarthDir1, std::int32_t AEarthDir2,
                     bool ASplit);

private:
    TAONrFixHeads& NewGroup(int at, bool AIsNrNone, std::int32_t AEarthDir);
    std::vector<std::unique_ptr<TAONrFixHeads>> FList;
    int Flr;
};

struct TAOPlnAraConfig_Rec {
    std::string FileName;
    std::int32_t JsfIdx = 0;
    std::int32_t Ofkidx = 0;
    bool IsVisible = false;
};

class TAOPlnAraConfigList {
public:
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    // Checked access: an index outside the list throws std::out_of_range. A negative one does too,
    // since the cast turns -1 into the largest std::size_t value.
    TAOPlnAraConfig_Rec& operator[](int i) { return FList.at(static_cast<std::size_t>(i)); }
    const TAOPlnAraConfig_Rec& operator[](int i) const { return FList.at(static_cast<std::size_t>(i)); }
    // Appends without looking for an equal FileName, so a name can occur twice while indexOfName
    // returns a single index.
    void Add(const TAOPlnAraConfig_Rec& R) { FList.push_back(R); }
    void Clear() { FList.clear(); }
    // Replaces the whole content with copies; later changes to either list don't reach the other.
    void assign(const TAOPlnAraConfigList& ASrc) { FList = ASrc.FList; }
    int indexOfName(const std::string& AFileName) const;
    void ChangeFileName(const std::vector<std::string>& AOldName, const std::vector<std::string>& ANewName);

private:
    std::vector<TAOPlnAraConfig_Rec> FList;
};

} // namespace kel
