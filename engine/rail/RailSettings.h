#pragma once
// The railway settings file .RWB of a railway route: its kind of track,
// up/down direction, the base and constant routes it refers to, the stations
// and the list of its turnouts and named station sections.
//
// Layout: "RWBDATA" and a zero byte, UInt32 version (written 2); block 1
// (Int32 track type, Int32 up/down type, base file as ANSI string, constant
// file as UTF-16 string, which older files leave out); block 2 (turnout
// stations: Int32 count, then Double station, Int32 attribute, Double X, Y,
// direction and an ANSI text each); from version 2 the turnout list, not in
// a block; block 3 (sections), which older files may leave out.
#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "core/values/StaList.h"
#include "engine/rail/Turnout.h"

#include <memory>
#include <string>
#include <vector>

namespace kel {

inline constexpr const char* kRWBNotFileError = "*.RWBファイルではありません";
inline constexpr const char* kRWBVersionError = "このバージョンの鉄道設定ファイルは開けません";
inline constexpr uint32_t kRWBVersion = 2;

// Texts of the track and up/down types; a value outside the tables gives
// "市電及び軌道" and "その他".
std::string RailTrackTypeText(int32_t v);
std::string RailUpDownTypeText(int32_t v);
// The place of a track type in the track-type list of the dialogs and back.
int RailTrackTypeToListIndex(int32_t v);
int32_t RailTrackTypeFromListIndex(int idx);

struct TAraSectionData {
    std::string Name;
    double Sta1 = 0, Sta2 = 0;
    int32_t Attr = 2; // -1 marks a gap made by MakeList

    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S) const;
};

class TAraSectionList {
public:
    int Count() const { return static_cast<int>(FList.size()); }
    void SetCount(int n);
    TAraSectionData& Items(int nIdx);
    const TAraSectionData& Items(int nIdx) const;
    int Add();
    void Insert(int nIdx);
    void Delete(int nIdx);
    TAraSectionData& Last() { return Items(Count() - 1); }
    void Clear() { FList.clear(); }

    // Each entry's stations in order, then the entries by start station.
    void Sort();
    int IndexOfData(const std::string& Name, double Sta1, double Sta2, int32_t Attr) const;
    // Consecutive sections covering [St, Ed] (swapped when St > Ed); the
    // stretches between entries are gaps with an empty name and Attr -1.
    void MakeList(double St, double Ed, TAraSectionList& lpList) const;
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);

    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S) const;

private:
    std::vector<TAraSectionData> FList;
};

class TRWBData {
public:
    TRWBData() { Clear(); }
    TRWBData(const TRWBData&) = delete;
    TRWBData& operator=(const TRWBData&) = delete;

    void Clear();
    void InitData() { Clear(); }
    void UpdateFileVer() { FFileVer = kRWBVersion; }

    // False, and the data cleared, when the file is missing; bad content
    // raises (EInOutError for the header and the version, EReadError for the
    // rest) and leaves the data as they were.
    bool LoadFromFile(const std::string& AFile);
    // Through the safe saver; an empty name means FileName.
    void SaveToFile(const std::string& AFile = "");
    // Reads everything into a fresh object and takes it over only when the
    // whole file was read.
    void LoadFromStream(TStream& AStream);
    void SaveToStream(TStream& AStream);
    void LoadFormStream_TurnList(TStream& AStream);
    void SaveToStream_TurnList(TStream& AStream);
    // Only the sections follow the stations.
    void ReverseSta(double ssta, double esta) { FSectionList.ReverseSta(ssta, esta); }
    void ShiftSta(double OldSta, double NewSta) { FSectionList.ShiftSta(OldSta, NewSta); }
    void Assign(const TRWBData& Src);

    uint32_t FileVer() const { return FFileVer; }
    const std::string& FileName() const { return FFileName; }
    int32_t TrackType() const { return FTrackType; }
    void SetTrackType(int32_t v) { FTrackType = v; }
    int32_t UpDownType() const { return FUpDownType; }
    void SetUpDownType(int32_t v) { FUpDownType = v; }
    // The project's data-file records of the base and constant routes,
    // looked up by the names the file holds (through the project library,
    // whose binding error passes on); null for an empty name or a file the
    // project does not know.
    TDataFileCtl* GetBaseData() const;
    TDataFileCtl* GetConstData() const;
    // The names as the file holds them.
    const std::string& BaseFile() const { return FBaseFile; }
    void SetBaseFile(const std::string& v) { FBaseFile = v; }
    const std::string& ConstFile() const { return FConstFile; }
    void SetConstFile(const std::string& v) { FConstFile = v; }
    TStaList& TurnStaList() { return *FTurnStaList; }
    TTurnoutList& TurnList() { return *FTurnList; }
    TAraSectionList& SectionList() { return FSectionList; }

private:
    void Swap(TRWBData& Other);

    uint32_t FFileVer = kRWBVersion;
    std::string FFileName;
    int32_t FTrackType = 2;
    int32_t FUpDownType = 2;
    std::string FBaseFile, FConstFile;
    std::unique_ptr<TStaList> FTurnStaList = std::make_unique<TStaList>();
    std::unique_ptr<TTurnoutList> FTurnList = std::make_unique<TTurnoutList>();
    TAraSectionList FSectionList;
};

} // namespace kel
