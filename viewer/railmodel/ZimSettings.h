#pragma once
// The settings records of the railway drawing project: the plan-drawing
// settings (TZimHeimenItem), the section-drawing settings (TZimDanmenItem)
// with their dimension parameters, and the IP figure settings
// (TZimIpFigItem) with the cell sizes of the IP tables, the ".AIP" labels
// and the drawing of the tables through a narrow canvas interface.
//
// Every record writes the TPlotInfoBase name first. Reserved tails are
// written as zeros and dropped on reading; counts read from a stream are
// checked against the bytes left before anything is sized by them.
#include "core/records/TeskSyu.h"
#include "engine/roaddata/RppData.h"
#include "engine/sxf/SxfConst.h"
#include "viewer/railmodel/PlotInfo.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

// ---------------------------------------------------------------- plan

class TKelGridModel;

// The groups of the plan settings' grid rows.
enum class TGridGroup_Heimen : uint8_t {
    eElementPoint,
    eChain,
    eArrow,
    eIP,
    eCurveLeader,
    eSlopeLeader,
    eBrakeLeader,
    eDigits
};

// What a settings row of the grid shows: its group and a parameter.
struct THeimenGridCode {
    TGridGroup_Heimen Grp = TGridGroup_Heimen::eElementPoint;
    int32_t Param = 0;
    bool operator==(const THeimenGridCode&) const = default;
};

class TZimHeimenItem : public TPlotInfoBase {
public:
    TZimHeimenItem();
    void Init() override;
    void SaveToStream(TStream& AStream) const override;
    void LoadFromStream(TStream& AStream) override;

    void InitKeta();
    void InitArrowHypotLen();
    // Multiplies the paper lengths by mmFact (not IpExtLen, angles, modes or digits).
    void SetFact(double mmFact);
    bool TestInitFlag(int ABit) const { return ABit >= 0 && ABit < 32 && (InitFlgs >> ABit & 1u) != 0; }
    void SetInitFlag(int ABit, bool AValue);
    // The 18 default entries.
    static const TCSXFSetLAYERS& DefaultLayers();
    // Gives ALayers AStart + AEntries.size() entries and stores AEntries
    // from entry AStart on; the entries before AStart stay. EKelError for a
    // negative AStart.
    static void SetLayers(TCSXFSetLAYERS& ALayers, int32_t AStart, const std::vector<TSxfSetLAYER>& AEntries);

    // The settings in column ACol of a settings grid, rows 1 to 29 (the
    // caller gives at least 30 rows and a column that is not fixed): number
    // cells with their formats, the four choice lists as the grid's other
    // value lists 0 to 3 and choice cells by item index. GridCode is rebuilt,
    // one code per row in row order. The grid's handlers are parked meanwhile.
    void DispGrid(TKelGridModel& AGrid, int32_t ACol);
    // Reads rows 1 to 29 of column ACol back into the fields. A number cell
    // whose value is the one the field shows keeps the field as it is (no
    // loss to the grid's decimals); a choice cell whose text is not one of
    // its items keeps the field.
    void GetGrid(TKelGridModel& AGrid, int32_t ACol);
    THeimenGridCode AddGridCode(TGridGroup_Heimen AGrp, int32_t AParam);
    // The code of grid row ARow (1 to 29) after DispGrid; nil for other rows.
    const THeimenGridCode* GridCodeOfRow(int32_t ARow) const;
    const std::vector<THeimenGridCode>& GridCode() const { return FGridCode; }

    TCSXFSetLAYERS Layers;
    double SyuR = 0.5, StaDist = 2.5, ChuLen = 2.0, ChuR1 = 1.0, ChuR2 = 1.5;
    int32_t ChuShapeType = 0;
    double ChuR3 = 0.5, ArwHLen = 4.0, ArwLen = 3.0, ArwDeg = 0.5235987755982988, ArwMgn = 1.0;
    int32_t ArwMode = 0, ArwMode2 = 0;
    double ArwHypotLen = 0;
    bool ParamArcOnly = true;
    double ParamDist = 1.0;
    bool ParamOmitZero = true, ParamDispM = false;
    double IpLen = 20.0;
    int32_t IpMode = 0;
    double IpR = 1.0;
    int32_t IpDegMode = 0;
    double IPDist = 1.0;
    uint8_t IPDirect = 0;
    double IpExtLen = 0;
    bool VisibleSubIP = false;
    int32_t HatDirect = 0;
    double HatLen = 65.0;
    int32_t SlpDirect = 1;
    double SlpHLen = 40.0, SlpSLen = 15.0;
    int32_t BrkDirect = 1;
    double BrkLen = 65.0, BrkW = 7.0, BrkH = 7.0;
    int8_t KetaSta = 6, KetaDeg = 3, KetaLen = 6, KetaPara = 6, KetaSlp = 1, KetaPnt = 8;
    uint32_t InitFlgs = 0xF;
    bool PlotKeba = true;

private:
    std::vector<THeimenGridCode> FGridCode;
};

// ---------------------------------------------------------------- section

struct TZimDimDef {
    const char* Desc;
    bool IsPlot;
    bool EnableDimH;
    double DimH;
};

class TZimDimParam {
public:
    std::string Desc;
    bool IsPlot = true;
    bool Enabled_DimH = false;
    double DimH() const { return FDimH; }
    void SetDimH(double v) { FDimH = v < 0 ? -v : v; }
    void AdjustDimDef(const TZimDimDef& ADef);
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);

private:
    double FDimH = 0;
};

class TZimDimParamList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TZimDimParam& GetItems(int Idx) const;
    TZimDimParam& Add();
    void Clear() { FItems.clear(); }
    void InitData();
    void AdjustDimDef();
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    static const std::vector<TZimDimDef>& Defaults();

private:
    std::vector<std::unique_ptr<TZimDimParam>> FItems;
};

class TZimDanmenItem : public TPlotInfoBase {
public:
    TZimDanmenItem();
    void Init() override;
    void SaveToStream(TStream& AStream) const override;
    void LoadFromStream(TStream& AStream) override;
    void SetFact(double) {}
    void AdjustSxfLayers();
    static const TCSXFSetLAYERS& DefaultLayers();

    TTeskRPP_DATA* Paper() { return &FPaper; }
    std::string PaperName() const;

    // Getters write their repair back into the field.
    int32_t KM_SKeta() { return Fix(FF[0], FF[0] < 0 || FF[0] > 6, 3); }
    int32_t RL_SKeta() { return Fix(FF[1], FF[1] < 0 || FF[1] > 6, 3); }
    int32_t Split_RowCnt() { return Fix(FF[2], FF[2] <= 0, 1); }
    int32_t Split_ColCnt() { return Fix(FF[3], FF[3] <= 0, 1); }
    int32_t Page_Col() { return Fix(FF[4], FF[4] <= 0, 10); }
    int32_t Scale() { return Fix(FF[5], FF[5] <= 0, 50); }
    int32_t SectMode() const { return FF[6]; }
    int32_t WideMode() const { return FF[7]; }
    int32_t FL_Width() { return Fix(FF[8], FF[8] <= 0, 2500); }
    int32_t Cent_TopL() { return Fix(FF[9], FF[9] <= 0, 15); }
    int32_t Cent_BottomL() { return Fix(FF[10], FF[10] <= 0, 10); }
    int32_t Cent_Width() { return Fix(FF[11], FF[11] <= 0, 10); }
    int32_t RL_HTXT_W() { return Fix(FF[12], FF[12] <= 0, 30); }
    int32_t CP_R() { return Fix(FF[13], FF[13] <= 0, 1); }
    int32_t DL_PIT() { return Fix(FF[14], FF[14] <= 0, 1); }
    int32_t DL_BLANK() { return Fix(FF[15], FF[15] <= 0, 100); }
    // The 16 stored values in stream order, unrepaired (setters store any value).
    int32_t* Fields() { return FF.data(); }
    const int32_t* Fields() const { return FF.data(); }

    TCSXFSetLAYERS Layers;
    TZimDimParamList DimParam;

private:
    static int32_t Fix(int32_t& f, bool bad, int32_t def) {
        if (bad)
            f = def;
        return f;
    }
    TTeskRPP_DATA FPaper{};
    // KM_SKeta, RL_SKeta, Split_RowCnt, Split_ColCnt, Page_Col, Scale, SectMode, WideMode, FL_Width,
    // Cent_TopL, Cent_BottomL, Cent_Width, RL_HTXT_W, CP_R, DL_PIT, DL_BLANK.
    std::array<int32_t, 16> FF{3, 3, 1, 1, 10, 50, 0, 1, 2500, 15, 10, 10, 30, 0, 0, 0};
};

// ---------------------------------------------------------------- IP figures

// A memory stream with the typed operations as methods.
class TIoMemoryStream : public TMemoryStream {
public:
    template <class T> void ReadDyn(std::vector<T>& A) { ::kel::ReadDyn(*this, A); }
    template <class T> void WriteDyn(const std::vector<T>& A) { ::kel::WriteDyn(*this, A); }
    std::string ReadString() { return ::kel::ReadString(*this); }
    void WriteString(const std::string& s) { ::kel::WriteString(*this, s); }
    // The same size and, when not empty, the same bytes.
    bool Same(const TMemoryStream& AStream) const { return Bytes() == AStream.Bytes(); }
};

class TZimFigInfo {
public:
    uint32_t Flags = 0;
    std::vector<double> CellWidth, CellHeight;
    int ColCount() const { return static_cast<int>(CellWidth.size()); }
    int RowCount() const { return static_cast<int>(CellHeight.size()); }
    void Init(const std::vector<double>& ColWidth, const std::vector<double>& RowHeight) {
        CellWidth = ColWidth;
        CellHeight = RowHeight;
    }
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
};

// One IP table ready to draw: its cell texts (row-major) and sizes in drawing units.
struct TIpFigTable {
    int ColCount = 0, RowCount = 0;
    std::vector<std::string> Cells;
    std::vector<double> ColWidth, RowHeight;
};

// What the IP tables need of a drawing canvas.
class IPlotIpFigCanvas {
public:
    virtual ~IPlotIpFigCanvas() = default;
    virtual void SXFSetDrawParam(const TCSXFSetLAYERS& ALayers, int ASxfNo) = 0;
    // Draws the table with its first corner at (x, y) turned by Angle;
    // returns its width and height in drawing units.
    virtual void PlotIpFig(const TIpFigTable& ATable, double x, double y, double Angle, double TextH,
                           bool DispM, double& ww, double& hh) = 0;
};

// Keeps every call; a table's size is the sum of its column widths and row heights.
class TRecordingIpFigCanvas : public IPlotIpFigCanvas {
public:
    struct TCall {
        int SxfNo = -1;
        double x = 0, y = 0, Angle = 0, TextH = 0;
        bool DispM = false;
        TIpFigTable Table;
    };
    void SXFSetDrawParam(const TCSXFSetLAYERS&, int ASxfNo) override { FSxfNo = ASxfNo; }
    void PlotIpFig(const TIpFigTable& ATable, double x, double y, double Angle, double TextH, bool DispM,
                   double& ww, double& hh) override;
    std::vector<TCall> Calls;

private:
    int FSxfNo = -1;
};

enum TPlnIpFigItem : uint8_t { pifTitle = 1, pifBorder = 2 }; // bits of TPlnIpFigItems
using TPlnIpFigItems = uint8_t;

class TZimIpFigItem : public TPlotInfoBase {
public:
    TZimIpFigItem();
    void SaveToStream(TStream& AStream) const override;
    void LoadFromStream(TStream& AStream) override;
    static const TCSXFSetLAYERS& DefaultLayers();
    // Draws the prepared tables from (x, y) on along Angle, 5 mm apart. Cell
    // sizes missing from CellSize (an empty list read from a file) fall back
    // to the default sizes.
    void PlotTables(IPlotIpFigCanvas& Canvas, const TCSXFSetLAYERS& APlotLayers, int SxfNo,
                    std::vector<TIpFigTable>& Tables, double x, double y, double Angle, double mmFact) const;
    // Column widths w0 (even), w1 (odd) and row height h in paper millimetres.
    void CellSizes(double& w0, double& w1, double& h) const;
    // The IP tables of the alignment drawn from (x, y) on along Angle:
    // built from its IP line with the labels of its ".AIP" file (numbers
    // alone by default), six digits throughout; nothing for an alignment
    // without main points.
    void PlotIpList(IPlotIpFigCanvas& Canvas, const TCSXFSetLAYERS& APlotLayers, int SxfNo,
                    TPlnIpFigItems PlotItems, const TTeskSYU* lpAra, const std::string& SyuComment,
                    const std::string& AraFileName, double x, double y, double Angle, double mmFact) const;

    uint32_t Flags = 0;
    TCSXFSetLAYERS Layers;
    TZimFigInfo CellSize;
    bool DispM = false;
};

// ".AIP" labels: one a line beside the alignment file.
void LoadIpLabelList(const std::string& AraFileName, std::vector<std::string>& List);
// Mode 0: "IP." and a number, 1: the number alone, 2: List unchanged. Lines
// empty after trimming (blanks up to U+0020 and U+3000) take "BP", the
// numbers from StartNo, and "EP" on the last line.
void DefaultIpLabels(int Mode, int StartNo, std::vector<std::string>& List);
// The IP line of the alignment (main points plus room for 10 rows); false
// for no alignment or fewer than two main points when the line fails.
bool GetIpLineList(const TTeskSYU* Syu, std::vector<TTeskIPL2_DATA>& Rows);
// Lines appended up to the IP count plus the start and end points, then
// the default labels of the alignment's IP numbering.
void FillIpLabels(int Mode, const TTeskSYU* Syu, std::vector<std::string>& List);
// The ".AIP" labels, filled for an alignment with main points.
void MakeIpLabelList(const std::string& AraFileName, const TTeskSYU* Syu, std::vector<std::string>& List,
                     int Mode);
// One table per IP of the alignment (even columns w0 wide, odd ones w1,
// rows h high); none for an alignment without main points.
void BuildIpFigGrids(std::vector<TIpFigTable>& List, double w0, double w1, double h, int KetaXY, int KetaPara,
                     int KetaLen, int KetaAngle, TPlnIpFigItems PlotItems, const TTeskSYU* Syu,
                     const std::string& SyuComment, const std::string& AraFileName);

} // namespace kel
