#pragma once
// One shapefile in memory: the main file (.shp) of records, each a shape
// type with parts and points (X, Y, Z, M), its index (.shx) and its dBASE III
// attribute table (.dbf, with the character set named by the .cpg).
//
// Byte order: file code, file length, record numbers, content lengths and
// index entries are big-endian 32-bit words; everything else little-endian.
// Lengths and offsets count 16-bit words.
//
// Reading loads each file whole and walks it with a bounded cursor: every
// record is parsed inside its own ContentLength and the next one is found by
// it; part and point counts are checked against the record's bytes before
// anything is allocated, and part starts must rise inside the points. The
// attribute table is bounded by its file size, its records begin at
// HeadLength, and its texts and field names are decoded in the .cpg's
// character set. Numbers in attribute texts are parsed locale-free.
//
// Writing builds each file in memory and saves it through a temporary file
// renamed over the target; any write error fails the save.
//
// Calling order: LoadFromFile (or fill records and SetCount), read Header,
// GetData, DBFData; SaveToFile writes .shp and .shx, and with WithSaveDBF /
// WithSaveDBFCSV the table too.
#include "engine/drawing/BrelPoint.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

class TDovCanvas;
class TMakePolyline;

// Shape type codes.
enum : uint8_t {
    stNull = 0,
    stPoint = 1,
    stPolyLine = 3,
    stPolygon = 5,
    stMultiPoint = 8,
    stPointZ = 11,
    stPolyLineZ = 13,
    stPolygonZ = 15,
    stMultiPointZ = 18,
    stPointM = 21,
    stPolyLineM = 23,
    stPolygonM = 25,
    stMultiPointM = 28,
    stMultiPatch = 31
};
bool IsShpPointType(uint8_t t) noexcept;   // 1, 8, 11, 18, 21, 28
bool IsShpLineType(uint8_t t) noexcept;    // 3, 13, 23
bool IsShpPolygonType(uint8_t t) noexcept; // 5, 15, 25
const char* ShapeTypeName(uint8_t t) noexcept;

struct TShapePointRec {
    double X = 0, Y = 0, Z = 0, M = 0;
    TPointX ToPointX() const { return TPointX(X, Y, Z); }
    static TShapePointRec FromPointX(const TPointX& p) { return {p.dX, p.dY, p.dZ, 0}; }
    // Zone of the point taken as longitude X, latitude Y in degrees.
    int32_t GetAXISNO() const;
    // Longitude X, latitude Y (degrees, JGD2000) to (northing, easting, 0)
    // of zone aAxisNo on JGD2011.
    TPointX BLToXY(int32_t aAxisNo) const;
    // X northing, Y easting of zone aAxis on JGD2011 to (longitude,
    // latitude, 0) in degrees on JGD2000.
    TPointX XYToBL(int32_t aAxis) const;
};

struct TShapeBOXRec {
    double Xmin = 0, Ymin = 0, XMax = 0, YMax = 0, Zmin = 0, Zmax = 0, Mmin = 0, Mmax = 0;
    void Clear();
    void CheckPoints(const TShapePointRec& p);
    void CheckBox(const TShapeBOXRec& b);
};

struct TMainHeader {
    int32_t FileCode = 0;
    int32_t Work[5] = {0, 0, 0, 0, 0};
    int32_t FileLength = 0;
    int32_t Version = 0;
    uint8_t Shapetype = 0;
    TShapeBOXRec Box;

    void Clear();
    void SetHeaderdata();
    const char* ShapeTypeText() const { return ShapeTypeName(Shapetype); }
    // The 100 bytes of the header; Parse needs at least 100 bytes.
    void Parse(const uint8_t* p);
    void Append(std::string& out) const;
};

struct TDataBaseRecordData;

struct TShapeData {
    int32_t RecordNo = 0;
    int32_t ContentLength = 0;
    uint8_t Shapetype = 0;
    std::vector<int32_t> Parts;
    std::vector<int32_t> PartTypes; // MultiPatch: 0 strip, 1 fan, 2 outer, 3 inner, 4 first, 5 ring
    std::vector<TShapePointRec> Points;
    int32_t FPartCount = 0;
    int32_t FPointCount = 0;
    intptr_t FTag = 0;
    TDataBaseRecordData* FDBFRecord = nullptr;

    void Clear();
    void SetPartCount(int32_t n);
    void SetPointCount(int32_t n);
    TPointX FirstPoint() const { return Points[0].ToPointX(); }
    TPointX LastPoint() const { return Points[FPointCount - 1].ToPointX(); }
    // The record's content (shape type onward) as written: box and Z range
    // from its own points, no M part for multi-point types.
    void AppendContent(std::string& out) const;
    // Writes the record's figures; DBFMode: DBFData is its height.
    void PlotToDov(TDovCanvas& DovCanvas, bool DBFMode, double DBFData, int32_t AxisType, int32_t AxisNo,
                   int32_t AxisMode1, int32_t AxisMode2, bool LimitAxis);
    // Joins a line record meeting this one at an end point.
    void MerigeShapeData(TShapeData* Src);
    // Appends another line record as a new part.
    void MerigeShapeData2(TShapeData* Src);
    // The parts joined into one line (only end points with bMainOnly).
    void MakePolyLine(TMakePolyline& aPoly, bool bMainOnly) const;
};

// Character set of an attribute table: the Windows code-page number and
// iconv's name for it.
struct TDbfEncoding {
    int CodePage = 0;
    std::string Iconv;
    static TDbfEncoding SystemAnsi();
    // A character-set name (IANA names and aliases, "cp<number>"), compared
    // without regard to case; false when it is not known.
    static bool FromName(std::string_view name, TDbfEncoding& out);
    // The name written to a .cpg ("CP932", "utf-8", ...); empty when the
    // code page has none.
    std::string CpgName() const;
    std::string Decode(std::string_view bytes) const;
    std::string Encode(std::string_view utf8) const;
};

struct TDataBaseFieldData {
    uint8_t FFieldName[11] = {};
    char FFieldType = 'C';
    uint8_t Reserv[4] = {};
    uint8_t FieldLength = 0;
    uint8_t DecimalLength = 0;
    uint8_t Reserv2[2] = {};
    uint8_t WorkAreaID = 0;
    uint8_t Reserv3[10] = {};
    uint8_t MDXFlag = 0;
    bool FDbfFromZFlg = false;
    std::string FSampleText;

    std::string FieldName(const TDbfEncoding& enc) const;
    void SetFieldName(const std::string& name, const TDbfEncoding& enc);
    std::string FieldType() const { return std::string(1, FFieldType); }
};

struct TDataBaseRecordData {
    uint8_t RecordStart = ' ';
    std::vector<std::string> Data; // the bytes of each field

    bool Enabled() const { return RecordStart != '*'; }
    void SetEnabled(bool v) { RecordStart = v ? ' ' : '*'; }
    std::string ToString(int FieldNo, const TDbfEncoding& enc) const;
    std::string ToString(const TDbfEncoding& enc) const;
    // EConvertError when the text is no integer.
    int32_t ToInteger(int FieldNo, const TDbfEncoding& enc) const;
    void SetString(int FieldNo, size_t FieldLength, const std::string& value, const TDbfEncoding& enc);
    void SetValueString(int FieldNo, size_t FieldLength, const std::string& value, const TDbfEncoding& enc);
};

// Items joined by commas; an item holding a blank or a control character,
// a double quote or a comma is quoted, its quotes doubled; one empty item
// gives "".
std::string CommaText(const std::vector<std::string>& items);
// Locale-free number text (blanks around allowed, "+" allowed).
bool ParseShpDouble(std::string_view s, double& v) noexcept;

class TDataBaseData {
public:
    static constexpr int64_t kCsvRowsPerFile = 1000000;

    uint8_t MemoFlg = 0;
    uint8_t LastUpdate[3] = {};
    int32_t NumRecord = 0;
    int16_t HeadLength = 0;
    int16_t RecordLength = 0;
    uint8_t Reserv[2] = {};
    uint8_t transactionFlag = 0;
    uint8_t EncryptionFlag = 0;
    uint8_t Reserv2[12] = {};
    uint8_t MDXFileflag = 0;
    uint8_t WordDriverID = 0;
    uint8_t Reserv3[2] = {};
    std::vector<TDataBaseFieldData> FieldData;
    uint8_t FieldEnd = 0;
    std::vector<TDataBaseRecordData> RecordData;
    std::string FDBFFileName;
    bool FbMakeSampleText = false;
    TDbfEncoding FEncoding = TDbfEncoding::SystemAnsi();

    void Clear();
    int FieldDataCount() const { return static_cast<int>(FieldData.size()); }
    int32_t Count() const { return NumRecord; }
    void SetCount(int32_t n);

    // The .dbf beside FileName (and its .cpg). False, table cleared, for a
    // missing or malformed file.
    bool LoadFromFile(const std::string& FileName);
    // Bytes of a .dbf with the character set given.
    bool LoadFromBytes(std::string_view bytes, const TDbfEncoding& enc);
    std::string SaveToBytes() const;
    // Writes .dbf and .cpg beside FileName; false on any write error.
    bool SaveToFile(const std::string& FileName);
    // name.dbf.csv, or name.dbf(1).csv ... for more than a million records.
    bool SaveToCsvFile(const std::string& FileName) const;
    void SetFieldDataFlg();
    void MakeDbfSample();

    TDataBaseRecordData* GetData(int idx) { return &RecordData[idx]; }
    std::string RecordNameString(int RecordNo, int FieldNo) const;
    std::string ToString(int RecordNo) const;
    void SetString(int Idx, int FieldNo, const std::string& value);
    void SetValue(int Idx, int FieldNo, int32_t value);
    void SetValue(int Idx, int FieldNo, double value);
    void AddFiledData(const std::string& aName, char aFieldType, uint8_t aFieldLength,
                      uint8_t aDecimalLength);
    void DecFieldData(int aCount);
    std::string FieldName(int i) const { return FieldData[i].FieldName(FEncoding); }
    int FieldIndex(std::string_view name) const; // case-insensitive; -1
};

struct TShapeFileIdxData {
    int32_t offset = 0;
    int32_t ContentLength = 0;
};

class TshapeFileIdx {
public:
    TMainHeader Fheader;
    std::vector<TShapeFileIdxData> FIdx;

    void Clear();
    int32_t count() const { return static_cast<int32_t>(FIdx.size()); }
    void SetCount(int32_t n) { FIdx.assign(n < 0 ? 0 : size_t(n), {}); }
    const std::string& IdxFileName() const { return FIdxFileName; }
    // Reads the header of the .shx beside FileName and takes the entry
    // count from its length (entries themselves are not needed).
    bool LoadFromFile(const std::string& FileName);
    // The bytes of a .shx (the header and the count it gives).
    bool LoadFromBytes(std::string_view bytes);
    std::string SaveToBytes() const;
    bool SaveToFile(const std::string& FileName);
    // The entry count the header gives, bounded by the file's entries.
    int32_t HeaderCount() const { return FCountFromHeader; }

private:
    std::string FIdxFileName;
    int32_t FCountFromHeader = 0;
    friend class TEsriShapeFile;
};

class TEsriShapeFile {
public:
    using TIsEnabled = std::function<bool(const TShapeData*)>;
    using TEsriShapeFileSortCompare = std::function<int(TEsriShapeFile&, int, int)>;

    TEsriShapeFile() { Clear(); }
    virtual ~TEsriShapeFile() = default;

    virtual void Clear();
    virtual bool LoadFromFile(const std::string& FileName);
    virtual bool SaveToFile(const std::string& FileName);
    // The main file's bytes (records appended to what is held); false when
    // a record is malformed, the records before it kept.
    bool ReadShapes(std::string_view bytes);
    std::string WriteShapes();
    void CalcMinMax();
    void MakeIndex();

    int32_t Count() const { return FCount; }
    void SetCount(int32_t Value);
    TShapeData* GetData(int idx) { return &FData[idx]; }
    const TShapeData* GetData(int idx) const { return &FData[idx]; }
    void SetData(int idx, const TShapeData& d) { FData[idx] = d; }
    TMainHeader* Header() { return &Fheader; }
    void SetHeader(const TMainHeader& h) { Fheader = h; }
    const TShapeBOXRec& MinMaxData() const { return Fheader.Box; }
    TDataBaseData& DBFData() { return FDBFData; }
    const TDataBaseData& DBFData() const { return FDBFData; }
    TshapeFileIdx& IdxData() { return FIdxData; }
    bool DBFExist() const { return FDBFExist; }
    const std::string& FileName() const { return FFileName; }
    // Height fields: name and field index.
    const std::vector<std::pair<std::string, int>>& DbfList() const { return FDbfList; }

    void SetRefDbf();
    void MakeDbfList();
    int ItemIdxToDbfIdx(int AItemIdx) const;
    int DbfIdxToItemIdx(int ADbfIdx) const;
    int64_t GetAllPoint() const;
    bool CheckLayerName();
    bool SaveToPointCSVFile(const std::string& FileName) const;
    static std::string Dbf2Csv(const std::string& aFileName);
    // Writes every record not deleted (and accepted by IsVisible) into the
    // drawing's current layer.
    void PlotToDov(TDovCanvas& DovCanvas, const TIsEnabled& IsVisible = nullptr);

    // Editing that keeps the attribute table in step.
    void DeleteRecord(const TIsEnabled& EnabledData);
    void QuickSort(int L, int R, const TEsriShapeFileSortCompare& SCompare);
    void MergeData(TEsriShapeFile& SrcData);
    void MergeFile(const std::string& FileName);

    bool FConvertFlg = true;
    std::string FLayerName;
    int32_t FLineColor = 1;
    bool FZvalueToDbf = false;
    int32_t FDbfIndex = -1;
    int32_t FAxisType = 0;
    int32_t FAxisNo = 1;
    int32_t FAxisMode1 = 0;
    int32_t FAxisMode2 = 0;
    bool FLimitAxis = false;
    bool FPlotBox = false;
    bool FDisableScanDBFZ = false;
    bool FWithSaveDBF = false;
    bool FWithSaveDBFCSV = false;
    // Records of the last read whose type was unknown or of another kind
    // than the file's: read as empty records of the file's type.
    int32_t FOtherTypeRecords = 0;
    // Why the last LoadFromFile or ReadShapes failed (empty when it did
    // not), in the words the user reads.
    std::string FLoadProblem;

private:
    void ExchangeRecords(int i, int j);

    TMainHeader Fheader;
    int32_t FCount = 0;
    std::vector<TShapeData> FData;
    TshapeFileIdx FIdxData;
    TDataBaseData FDBFData;
    bool FDBFExist = false;
    std::vector<std::pair<std::string, int>> FDbfList;
    std::string FFileName;
};

} // namespace kel
