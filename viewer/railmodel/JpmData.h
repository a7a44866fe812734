#pragma once
// The platform document: the platform type, line A (and line B of a
// two-edge platform) with their platform settings, the layer settings of
// its drawing, four comments and the reference values entered per station.
//
// Calc checks the input (ChkData, messages in ERRMes, never raised), lets a
// two-edge platform find line B's range and both sides, enumerates the
// stations on line A, computes a section at each (TPlatDList), the side of
// every edge relative to the cant, the station numbers, and puts the
// reference values back on the stations whose key matches.
//
// The file form ".JFM" (SaveToStream): Int32 version 100, type, report
// format, 509 zero bytes, line A's record, line B's record (type 1 only),
// the layer table, then optionally a block of four UTF-16 comments and a
// block with the reference-value list. A reader fills a fresh document and
// takes its content only when the whole read succeeded.
//
// The CSV "乗降場-離れ・高さ" lists per line its track rows, optionally the
// platform edge points, and one measurement row per station; LoadCSV reads
// the measured distance and height (cells 10 and 11, metres) back.
#include "core/base/Stream.h"
#include "core/records/TeskSyu.h"
#include "core/values/StaList.h"
#include "core/values/dwaCollection.h"
#include "engine/rail/RailLineData.h"
#include "engine/sxf/SxfConst.h"
#include "viewer/railmodel/PlatData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TERCsvFile;
class TZimAcisSection;

// The reference values of one station as stored with the document.
class TPlatERValueItem : public TDwaPersistent {
public:
    std::string Sta;
    TPlatERValue A_ERValue, B_ERValue;
    std::string Comment;
    void LoadFromStream(TStream& AStm) override;
    void SaveToStream(TStream& AStm) const override;
};
using TPlatERValueList = TDwaObjectList<TPlatERValueItem>;

class TJpmData {
public:
    using TBusyMessage = std::function<void(const std::string&)>;

    TJpmData();
    virtual ~TJpmData();
    TJpmData(const TJpmData&) = delete;
    TJpmData& operator=(const TJpmData&) = delete;

    virtual void Clear();
    void init();
    // A copy through the stream form.
    void AssignTo(TJpmData& Dest);

    bool ChkData();
    void EnumSta();
    bool CalcPlatD();
    bool Calc(const TBusyMessage& ABusyMessage = {});
    void GetSlopeIdx(int32_t& ix1, int32_t& ix2, int32_t& ix3, int32_t& ix4);
    void GetEdgeIdx(int32_t& iy1, int32_t& iy2, int32_t& iy3, int32_t& iy4);
    void BackupInputValueList(TPlatERValueList& AList);
    void RestoreInputValueList(const TPlatERValueList& AList);
    // The station key of a station of line A (B): its text with 3 decimals,
    // lower case, unsigned.
    std::string StaKeyA(double ASta);
    std::string StaKeyB(double ASta);

    // --- files
    // False for an empty name; the extension becomes ".JFM"; saved through
    // a temporary file renamed over the target (false when that fails).
    bool SaveToFile(const std::string& FileName);
    // Clears; false for an empty name or a missing ".JFM". A damaged file
    // raises EReadError and leaves the document as it was before the call.
    bool LoadFromFile(const std::string& FileName);
    void SaveToStream(TStream& AStm);
    void LoadFromStream(TStream& AStm);
    // Refuses (EKelError, nothing written) a document whose sections do not
    // cover its station lists; the file is replaced only when complete.
    void SaveCSV(const std::string& AFileName, bool AWritePlatEdge);
    void LoadCSV(const std::string& AFileName);
    void LoadCSVText(const std::string& AText);
    void WriteCsvALine(TERCsvFile& wkCSV, bool AWritePlatEdge);
    void WriteCsvBLine(TERCsvFile& wkCSV, bool AWritePlatEdge);
    void WriteCsvAPlatEdge(TERCsvFile& wkCSV);
    void WriteCsvBPlatEdge(TERCsvFile& wkCSV);

    // Resolves the line records' data-file names (tests, hosts without the
    // project library).
    void SetResolver(const TPlatFileResolver& R);

    // --- properties
    TCSXFSetLAYERS& Layers() { return *FLayers; }
    int32_t PF_TYPE() const { return FPF_TYPE; }
    void SetPF_TYPE(int32_t v) { FPF_TYPE = v; }
    int32_t RPT_FMT() const { return FRPT_FMT; }
    void SetRPT_FMT(int32_t v) { FRPT_FMT = v; }
    int32_t VER() const { return FVER; }
    bool Chk() const { return FChk; }
    const std::string& ERRMes() const { return FERRMes; }
    const std::string& P_ERCommentSt() const { return FP_ERCommentSt; }
    void SetP_ERCommentSt(const std::string& v) { FP_ERCommentSt = v; }
    const std::string& P_ERCommentEd() const { return FP_ERCommentEd; }
    void SetP_ERCommentEd(const std::string& v) { FP_ERCommentEd = v; }
    const std::string& A_ERComment() const { return FA_ERComment; }
    void SetA_ERComment(const std::string& v) { FA_ERComment = v; }
    const std::string& B_ERComment() const { return FB_ERComment; }
    void SetB_ERComment(const std::string& v) { FB_ERComment = v; }
    TRailRoad& ALine() { return *FALine; }
    TRailRoad& BLine() { return *FBLine; }
    int32_t A_Posi() const { return FALine->PF_Posi(); }
    int32_t B_Posi() const { return FBLine->PF_Posi(); }
    int32_t A_Sgn() const { return A_Posi() != 0 ? 1 : -1; }
    int32_t L_Direc() const { return A_Posi() == B_Posi() ? 1 : 0; }
    int32_t B_Sgn() const {
        const int32_t s = B_Posi() != 0 ? 1 : -1;
        return L_Direc() == 1 ? -s : s;
    }
    TPlatERValueList& InputValueList() { return *FInputValueList; }
    TStaList& StaListK() { return *FStaListK; }
    TStaList& StaList() { return *FStaList; }
    TStaList& BStaList() { return *FBStaList; }
    std::vector<TRailLineData::TStaInfo>& StaNo() { return FStaNo; }
    std::vector<TRailLineData::TStaInfo>& BStaNo() { return FBStaNo; }
    const std::vector<int32_t>& A_InOutList() const { return FA_InOutList; }
    const std::vector<int32_t>& B_InOutList() const { return FB_InOutList; }
    TPlatDList& PlatDList() { return *FPlatDList; }
    TTeskXYD AXyd1{}, BXyd1{}, AXyd2{}, BXyd2{};

    // The platform layer of a new document.
    static TSxfSetLAYER PlatformLayer();

private:
    void DefaultComments();
    void ReadBody(TStream& AStm);
    void Swap(TJpmData& O);
    void WriteEdge(TERCsvFile& wkCSV, bool A);
    void WriteLine(TERCsvFile& wkCSV, bool A, bool AWritePlatEdge);

    int32_t FVER = 100, FPF_TYPE = 0, FRPT_FMT = 0;
    std::unique_ptr<TRailRoad> FALine, FBLine;
    std::unique_ptr<TCSXFSetLAYERS> FLayers;
    std::unique_ptr<TPlatERValueList> FInputValueList;
    std::string FP_ERCommentSt, FP_ERCommentEd, FA_ERComment, FB_ERComment;
    bool FChk = false;
    std::string FERRMes;
    std::unique_ptr<TStaList> FStaListK, FStaList, FBStaList;
    std::vector<TRailLineData::TStaInfo> FStaNo, FBStaNo;
    std::vector<int32_t> FA_InOutList, FB_InOutList;
    std::unique_ptr<TPlatDList> FPlatDList;
    TPlatFileResolver FResolver;
};

// The platform slab into ASect and the base below it into ABaseSect; false,
// with nothing added, for no document or a failed check.
bool MakePFormAcis(TZimAcisSection& ASect, TZimAcisSection& ABaseSect, TJpmData* AJpm,
                   const TJpmData::TBusyMessage& ABusyMessage = {});
// The base outline of one section: under the slab between the edge bands
// (beyond the band of a one-edge platform) down to the formation level.
void MakePFormBaseSect(TPlatDData& ASection, TMakePolyline& APoly);

} // namespace kel
