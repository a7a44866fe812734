#pragma once
// The railway drawing project of one alignment (".RWP" beside it): plot
// information, the line-style conversion table, the plan, section and IP
// figure settings, the cross-section position groups, the interference
// ranges, the cross-section files to output and the grid settings.
//
// File: "ZMPD", then chunks framed by TMultiBlockHead, written as kinds 1
// to 9 in order, read in file order (a later chunk of a kind wins). A chunk
// with MAJOR other than 0 resets its section while the others load. The
// line-style table is carried as its chunk bytes and written back
// unchanged; of it only the entry count is read (for InitLSConvStyle), and
// when never read it is not written.
#include "core/base/AnsiTextHelpers.h"
#include "viewer/railmodel/PlotInfo.h"
#include "viewer/railmodel/ZimInterfere.h"
#include "viewer/railmodel/ZimSect.h"
#include "viewer/railmodel/ZimSettings.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kel {

class TZimpData {
public:
    TZimpData();

    bool Init(const std::string& AAraFileName);
    void Clear();
    void InitPlotInfo();
    // False, cleared, for a missing file or a damaged one; a wrong magic
    // clears and answers true.
    bool LoadFromFile(const std::string& FileName);
    // Through a temporary file renamed over the target; errors raise.
    void SaveToFile(const std::string& FileName);
    // Reads into a fresh project and takes it only when the whole read
    // succeeded; EReadError for a truncated chunk.
    void LoadFromStream(TStream& AStream);
    void SaveToStream(TStream& AStream);
    void LoadFromStreamPlotInfo(TStream& AStream);
    void SaveToStreamPlotInfo(TStream& AStream);
    void SetOutputDanmen(const std::string& AFile, bool Value);
    bool GetOutputDanmen(const std::string& AFile) const;
    void SetDataIndex(int32_t AJsfSelectIdx, const std::vector<bool>& AHeiSelect, int32_t ANinSelectIdx,
                      int32_t ARailSelectIdx);
    void GetDataIndex(int32_t& AJsfSelectIdx, std::vector<bool>& AHeiSelect, int32_t& ANinSelectIdx,
                      int32_t& ARailSelectIdx) const;

    const std::string& AraFileName() const { return FAraFileName; }
    TMultiBlockHead BlkHead;
    bool InitLSConvStyle = false, InitHeimenInfo = false, InitDanmenInfo = false, InitIpFigInfo = false;
    TInterfereInfoList& Interfere() { return FInterfere; }
    TZimGridData& GridData() { return FGridData; }
    TZimHeimenItem& HeimenInfo() { return *FHeimen; }
    TZimDanmenItem& DanmenInfo() { return *FDanmen; }
    TZimIpFigItem& IpFigInfo() { return *FIpFig; }
    TAZimSecitonList& SectList() { return *FSect; }
    const std::set<std::string, TAsciiCaseLess>& OutputDanmenList() const { return FOutputDanmen; }
    // The bytes of the line-style table (empty when never read).
    const std::vector<uint8_t>& LSConvStyleBytes() const { return FLSConv; }
    // Copies the Init flags, the line-style table, the settings records, the
    // section groups, the grid master and the plot pitches and range.
    void Assign(const TZimpData& Source);

    double PitArc = 1.0, PitCurve = 1.0, PitArcModel = 5.0, PitCurveModel = 5.0;
    bool DivSyuData = false, ArcMode = false, InitPlotRange = false;
    double PlotStSta = 0, PlotEdSta = 0;

private:
    void ReadChunks(TStream& AStream);
    std::string RwpName(const std::string& FileName) const;

    std::string FAraFileName;
    TInterfereInfoList FInterfere;
    TZimGridData FGridData;
    std::set<std::string, TAsciiCaseLess> FOutputDanmen;
    std::vector<uint8_t> FLSConv;
    bool FHasLSConv = false;
    std::unique_ptr<TZimHeimenItem> FHeimen = std::make_unique<TZimHeimenItem>();
    std::unique_ptr<TZimDanmenItem> FDanmen = std::make_unique<TZimDanmenItem>();
    std::unique_ptr<TZimIpFigItem> FIpFig = std::make_unique<TZimIpFigItem>();
    std::unique_ptr<TAZimSecitonList> FSect = std::make_unique<TAZimSecitonList>();
    int32_t JsfSelectIdx = -1, NinSelectIdx = -1, RailSelectIdx = -1;
    std::vector<bool> HeiSelect;
};

// Before a drive: every range's Stoped cleared and Enabled set to whether
// its facility is among the scene's checked facilities; with the option not
// to stop at interferences every range counts as stopped at instead.
void PrepareInterference(TInterfereInfoList& AList, const std::vector<std::string>& ACheckedFacilities,
                         bool ANoStop);

// The drawing projects of the routes, one per alignment file, loaded on
// first request (Init, LoadFromFile, Clear when that fails) with their
// interference ranges sorted.
class TRailDrawingProjects {
public:
    TZimpData& Of(const std::string& AAraFileName);
    TInterfereInfoList* InterfereOf(const std::string& AAraFileName) {
        return AAraFileName.empty() ? nullptr : &Of(AAraFileName).Interfere();
    }
    void Clear() { FList.clear(); }

private:
    std::vector<std::pair<std::string, std::unique_ptr<TZimpData>>> FList;
};

} // namespace kel
