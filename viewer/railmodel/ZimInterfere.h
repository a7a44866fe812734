#pragma once
// Two members of the railway drawing project: the grid settings master
// (groups of grid lines from a start to an end grid point) and the
// interference ranges, station ranges where the track meets an existing
// facility, tagged with the facility's name. The drive asks the ranges
// every frame which facility lies at the current station.
//
// Streams: grid point = Name, block {Sta, IA, WL, WR, D, H}; grid line =
// Name, block {start point, end point}; grid group = Name, block {Int32
// count, lines}; master = block {list form}. Interference entry = GenName
// (ANSI), SSta, ESta, 1024 zero bytes; list = Int32 count, entries, 1024
// zero bytes.
#include "viewer/railmodel/PlotInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace kel {

class TZimGridPoint : public TPlotInfoBase {
public:
    TZimGridPoint() { Init(); }
    double Sta = 0, IA = 1.5707963267948966, WL = 6.0, WR = 6.0, D = 0, H = -0.5;
    void Init() override;
    void Clear() override { Init(); }
    void SaveToStream(TStream& AStream) const override;
    void LoadFromStream(TStream& AStream) override;
};

class TZimGridLine : public TPlotInfoBase {
public:
    TZimGridLine() { Init(); }
    TZimGridPoint StPnt, EdPnt;
    void Init() override {
        StPnt.Init();
        EdPnt.Init();
    }
    void Clear() override {
        StPnt.Clear();
        EdPnt.Clear();
    }
    void SaveToStream(TStream& AStream) const override;
    void LoadFromStream(TStream& AStream) override;
};

class TZimGridGroup : public TPlotInfoBase {
public:
    void Init() override { FLines.clear(); }
    void Clear() override { FLines.clear(); }
    int Count() const { return static_cast<int>(FLines.size()); }
    void SetCount(int n);
    TZimGridLine& GetItems(int Idx) const;
    int Add();
    void Insert(int Idx);
    void Delete(int Idx);
    void SaveToStream(TStream& AStream) const override;
    void LoadFromStream(TStream& AStream) override;

private:
    std::vector<std::unique_ptr<TZimGridLine>> FLines;
};

class TZimGridData : public TPlotInfoListBase {
public:
    void NewMst() override {}
    TZimGridGroup& Group(int Idx) const { return static_cast<TZimGridGroup&>(GetItems(Idx)); }
    void SaveToStream(TStream& AStream) const override;
    void LoadFromStream(TStream& AStream) override;

protected:
    std::unique_ptr<TPlotInfoBase> CreateItem() const override { return std::make_unique<TZimGridGroup>(); }
};

class TInterfereInfo {
public:
    std::string GenName;
    double SSta = 0, ESta = 0;
    bool Stoped = false, Enabled = false; // run-time flags of the drive, not stored
    void Clear() {
        GenName.clear();
        SSta = ESta = 0;
    }
    // SSta - t/2 < ASta < ESta + t/2 with the shared tolerance t.
    bool InSide(double ASta) const;
    // The two ranges overlap, each in either order, half the tolerance at the ends.
    bool InRange(double ASta1, double ASta2) const;
    void SaveToStream(TStream& AStream) const;
    void LoadFromStream(TStream& AStream);
};

class TInterfereInfoList {
public:
    int Count() const { return static_cast<int>(FList.size()); }
    // Changing an entry's stations needs a new Sort before the searches.
    TInterfereInfo& GetItems(int Idx) const;
    int Add(const std::string& AGenName, double ASSta, double AESta);
    void Clear() { FList.clear(); }
    void ClearStoped();
    // By start station, ascending (stable).
    void Sort();
    // The first entry of the facility at ASta in list order, -1 for none.
    // A sorted list is searched from the first entry that can hold ASta.
    int InSide(const std::string& AGenName, double ASta) const;
    bool InRange(const std::string& AGenName, double ASta1, double ASta2, std::vector<int>& Idx) const;
    void SaveToStream(TStream& AStream) const;
    // Fresh entries, taken only when the whole list was read.
    void LoadFromStream(TStream& AStream);

private:
    std::vector<std::unique_ptr<TInterfereInfo>> FList;
    // The entries sorted by start with the running maximum of their ends,
    // so a search skips every entry that ends before the station.
    void Reindex() const;
    // The index range of entries that can meet [ALo, AHi]: all of them
    // unless the list is sorted.
    void Candidates(double ALo, double AHi, size_t& AFirst, size_t& ALast) const;
    mutable bool FSorted = false, FIndexValid = false, FOrdered = false;
    mutable std::vector<double> FMaxEnd;
};

} // namespace kel
