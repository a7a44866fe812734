#pragma once
// The slope definition of one route, kept in its .ANR file: a slope head per
// cross-section station, their earth-volume data, the route's own copy of
// the slope master and, per side, named station ranges without slopes.
#include "platform/sys/AnsiString.h"
#include "viewer/slope/NoriHead.h"
#include "viewer/slope/NoriMst.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TStream;
class TMemoryStream;
class TGenkyou;
class TStaRange;
class TNoriBoundaryStaList;
class TGenKyou_Data;
class TM4_OP3_Kekka_Data;
struct TPlotCtl;
struct TTeskSYU;
struct TTeskJSF_BLOCK;
struct TTeskOFK_BLOCK;

// Named station ranges (start, end); a start may exceed its end.
class TkukanData {
public:
    std::int32_t nn() const noexcept { return static_cast<std::int32_t>(Fsta.size()); }
    std::int32_t Count() const noexcept { return nn(); }
    void Setnn(std::int32_t n);
    void clear() { Setnn(0); }
    void Assign(const TkukanData& Source);

    // Names as the file holds them (system code page) and as UTF-8.
    const AnsiString& GetnameAnsi(int i) const { return Fname[static_cast<std::size_t>(i)]; }
    std::string Getname(int i) const;
    void Setname(int i, const std::string& Utf8);
    double Getsta(int i, int se) const {
        return Fsta[static_cast<std::size_t>(i)][static_cast<std::size_t>(se)];
    }
    void Setsta(int i, int se, double v) {
        Fsta[static_cast<std::size_t>(i)][static_cast<std::size_t>(se)] = v;
    }
    double GetLen(int i) const { return Getsta(i, 1) - Getsta(i, 0); }
    int IndexOf(const std::string& Utf8) const;
    void Delete(int i);
    // Appends a range.
    int Add(const std::string& Utf8, double Sta1, double Sta2);
    void Sort(bool bRiv);
    bool IsHitSta(double a, bool IsInclude) const;
    bool IsHitRange(double ASsta, double AEsta, bool IsInclude) const;
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);

    // Unchanged when the stream has ended; a failed read empties the list
    // and raises EReadError.
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S) const;

private:
    std::vector<AnsiString> Fname;
    std::vector<std::array<double, 2>> Fsta;
};

class TkukanDataLR {
public:
    TkukanDataLR() { clear(); }
    void clear();
    void Assign(const TkukanDataLR& Source);
    TkukanData& GetData(int lr) { return FData[lr == 0 ? 0 : 1]; }
    const TkukanData& GetData(int lr) const { return FData[lr == 0 ? 0 : 1]; }
    bool IsStaInclude() const noexcept { return FIsStaInclude; }
    void SetIsStaInclude(bool v) noexcept { FIsStaInclude = v; }
    bool Single() const noexcept { return FSingle; }
    bool IsHitSta(int lr, double Sta) const { return GetData(lr).IsHitSta(Sta, FIsStaInclude); }
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S) const;

private:
    bool FSingle = false;
    bool FIsStaInclude = true;
    TkukanData FData[2];
};

// The message of a load whose older slope data and existing ground
// disagree in their number of stations.
inline constexpr const char* kNoriGenCountMismatch = "横断現況と法面のデータ数が合わない";

class TNorimen {
public:
    TNorimen();
    TNorimen(const TNorimen&) = delete;
    TNorimen& operator=(const TNorimen&) = delete;
    ~TNorimen();
    // Copies through the stream form.
    void Assign(const TNorimen& Source);

    void clear();
    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(Fnorihead.size()); }
    void SetCount(std::int32_t n);
    TNoriHead& GetNoriHead(int i) { return *Fnorihead[static_cast<std::size_t>(i)]; }
    const TNoriHead& GetNoriHead(int i) const { return *Fnorihead[static_cast<std::size_t>(i)]; }
    TNoriHead& operator[](int i) { return GetNoriHead(i); }
    const TNoriHead& operator[](int i) const { return GetNoriHead(i); }
    TNoriHead& First() { return GetNoriHead(0); }
    TNoriHead& Last() { return GetNoriHead(Count() - 1); }

    TNoriHead& AddNoriHead();
    TNoriHead& Insert(int Index);
    // By station: the index of the head found, or of the one inserted there.
    int InsertSta(double Sta);
    void Delete(int Index);
    void ExChange(int i, int j);
    bool Find(double Sta, int& Index) const;
    int Find(double Sta) const;
    int Search(const TNoriHead* Head) const;

    bool SortSta(bool bFlg = true);
    bool UniqSta();
    bool PurgeData();
    void PurgeJLXMLDBL();
    bool Optimization(bool bDelData);
    void FixNearSta(const std::vector<double>& aFixList, double eps);
    void aowGenCheck(const double (&chksta)[2]);
    void DelNoriAll();
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);
    double GetDefYoyuu(int Index, int lr) const;
    std::unique_ptr<TMakePolyline> MakeNoriLine(int Index, int lr) const;
    std::unique_ptr<TNoriPolyline> MakeNoriLine_mode(int Index, int lr) const;
    void NORINAGA_KEI(int Index);
    // Merges the global master's blocks missing from this one; true when any.
    bool AddGlobalNoriMst();

    // The cut/fill boundaries of one side: between every two consecutive
    // heads of station type 0 to 2 (within [ssta, esta] unless the two are
    // equal) whose patterns differ, found on the ground TIN of the drawing
    // given to BeginSearchKiriMori (all four borrowed until the end call)
    // and adjusted into double sections. True when any was found.
    void BeginSearchKiriMori(TPlotCtl* PlotCtl, TTeskSYU* Syu, TTeskJSF_BLOCK* JsfBlock,
                             TTeskOFK_BLOCK* OfkBlock);
    bool SearchKiriMori(int lr, double ssta, double esta, TNoriBoundaryStaList* List);
    void EndSearchKiriMori() noexcept;
    // Kind, master tiers and tiers laid to the ground of side lr of Head
    // from the ground section and the cross-section result at its station.
    void SetNoriAtSta(const TGenKyou_Data& GenData, TNoriHead& Head, const TM4_OP3_Kekka_Data& Kekka, int lr,
                      const TNoriMst& Mst);
    // Told the number of pairs and the pairs done during SearchKiriMori
    // (the shared progress window where there is one).
    std::function<void(std::int64_t Max, std::int64_t Pos)> OnSearchProgress;

    const std::string& NoriVer() const noexcept { return FNoriVer; }
    TkukanData& kukanData() noexcept { return *FkukanData; }
    TkukanDataLR& kukanDataLR() noexcept { return *FkukanDataLR; }
    const TkukanDataLR& kukanDataLR() const noexcept { return *FkukanDataLR; }
    TNoriMst& NoriMst() noexcept { return *FNoriMst; }
    const TNoriMst& NoriMst() const noexcept { return *FNoriMst; }
    std::int32_t KiriNo = -1, MoriNo = -1;
    std::int32_t JsfIdx = -1, ofkIdx = -1;
    std::int32_t DefPataType = 0, YoyPataType = 0;

    static std::string AnrName(const std::string& FileName);
    static bool FileExists(const std::string& FileName);
    // Reads the .ANR of FileName into a fresh definition. False when the
    // file is missing or any record fails (the definition then cleared).
    // An older file whose existing ground disagrees in its station count
    // keeps its heads and reports kNoriGenCountMismatch in Message.
    bool LoadFromFile(const std::string& FileName, std::string* Message = nullptr);
    // Reads the stream form into a fresh definition, taken over only when
    // the whole form reads (EReadError otherwise, this object unchanged).
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S);
    // Through the safe saver. Refused (false) onto an existing file that
    // this definition failed to read.
    bool SaveToFile(const std::string& FileName, bool BComp);
    // The packed form of a stream form as the .ANR stores it: the magic,
    // the size and a zlib stream that any inflater reads, written by the
    // deflater made for slope heads (each head repeats the one before it
    // nearly whole): 10,001 heads of 70 MB pack to 0.47 MB, against 0.89 MB
    // at zlib's default level, in a small part of zlib's time.
    static void PackStream(TMemoryStream& S);
    // True when saving would change the file; also when the comparison fails.
    bool NeedSaveToFile(const std::string& FileName);

private:
    void PurgeNoriMst();
    void UpdateMstPata();
    void MergeGenkyou(const std::string& FileName, std::string* Message);
    void Swap(TNorimen& Other) noexcept;

    std::string FNoriVer;
    std::vector<std::unique_ptr<TNoriHead>> Fnorihead;
    std::unique_ptr<TkukanData> FkukanData;
    std::unique_ptr<TkukanDataLR> FkukanDataLR;
    std::unique_ptr<TNoriMst> FNoriMst;
    std::string FLastName;
    // The .ANR names this definition failed to read.
    std::vector<std::string> FFailedFiles;
    // The length of the stream form last read or written.
    std::int64_t FFormBytes = 0;
    // Borrowed for a boundary search.
    TPlotCtl* FPlotCtl = nullptr;
    TTeskSYU* FSyu = nullptr;
    TTeskJSF_BLOCK* FJsfBlock = nullptr;
    TTeskOFK_BLOCK* FOfkBlock = nullptr;
};

// Aligns the heads' stations with the existing-ground sections both ways.
bool SyncGenkyouNori(TGenkyou& Gen, TNorimen& Nori);
// A copy whose both sides gain the station ranges, with DelNoriAll applied.
std::unique_ptr<TNorimen> CopyNorimenWithRanges(const TNorimen* Nori, const TStaRange* Ranges);

} // namespace kel
