#pragma once
// Control-point sets (.ACP): an ordered list of named survey points of a
// route with plan coordinates (X north, Y east), heights and two further
// values, the set's kind, closed/open mode, coordinate system and the names
// under which it is exchanged through LandXML.
#include "core/base/Stream.h"
#include "core/base/XMLNode.h"
#include "engine/drawing/BrelPoint.h"
#include "platform/sys/KelError.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kel {

struct TCP_Data {
    std::string Name;
    double xx = 0, yy = 0, ph = 0, dd = 0, dat = 0;
    std::string desc;
    TPointX xyz() const { return TPointX(xx, yy, ph); }
};

#pragma pack(push, 1)
// The set's header as it stands in the file (its first 78 bytes).
struct TCP_Head {
    std::uint8_t DummyZero1;
    char V55HEAD[8];
    std::uint8_t DummyZero2[11];
    std::uint8_t DummyZero3;
    std::int32_t AxisType;
    char AxisName[40];
    std::uint8_t AXISNO;
    std::uint8_t ACISFLG;
    std::uint8_t ACISColor;
    std::uint8_t Kind;
    std::uint8_t DummyZero4;
    std::int32_t mode;
    std::int32_t cnn;
};
static_assert(sizeof(TCP_Head) == 78);
static_assert(offsetof(TCP_Head, AxisType) == 21);
static_assert(offsetof(TCP_Head, AXISNO) == 65);
static_assert(offsetof(TCP_Head, mode) == 70);
#pragma pack(pop)

inline constexpr const char kAcpV55Head[9] = "<ARAV55>";

// The silent abort of the height interpolation, carrying its text.
class EAcpAbort : public EAbort {
public:
    explicit EAcpAbort(std::string text) : FText(std::move(text)) {}
    const char* what() const noexcept override { return FText.c_str(); }

private:
    std::string FText;
};

struct TCP {
    TCP_Head head{};
    std::vector<TCP_Data> DataAry;

    int cnn() const { return head.cnn; }
    TCP_Data& GetItem(int i) { return DataAry.at(size_t(i)); }
    void SetCount(int n);
    int Add();
    int Add(const TCP_Data& Data);
    int Add(const std::string& Name, double xx, double yy, double zz, double dd, double zd);
    void Delete(int i);
    TCP_Data& Insert(int i);
    void Clear(int i);
    void CopyData(int i, const TCP_Data& Src);
    void CopyCP(const TCP& Src);
};

enum TACPKind { ackCP, ackBorder };

struct TACPRect {
    TPointX Min, Max;
    void Init();
};

// The canvas the drawing output writes 3D figures into.
class IAcpCanvas {
public:
    virtual ~IAcpCanvas() = default;
    virtual void PlotPointZ(double X, double Y, double Z, int AAllowZ) = 0;
    virtual void PlotPolyLineZ(const std::vector<TPointX>& Points) = 0;
    virtual void PlotPolygonZ(const std::vector<TPointX>& Points) = 0;
};

class TACPData {
public:
    TACPData();
    ~TACPData() = default;
    TACPData(const TACPData&) = delete;
    TACPData& operator=(const TACPData&) = delete;

    void clear();
    bool LoadFromFile(const std::string& FileName);
    bool SaveToFile(const std::string& FileName, bool flg);
    bool NeedSave(const std::string& FileName) const;
    void MergeFromFile(const std::string& FileName);
    // Reads into a fresh set and takes it over only when the whole stream
    // read; a short or damaged stream raises EReadError, the set unchanged.
    void LoadFromStream(TStream& Stream);
    void SaveToStream(TStream& Stream) const;
    void AssignTo(TACPData& Dest) const;
    void Assign(const TACPData& Source) { Source.AssignTo(*this); }

    TCP& Memory() { return FData; }
    const TCP& Memory() const { return FData; }
    int AxisType() const { return FData.head.AxisType; }
    void SetAxisType(int v) { FData.head.AxisType = v; }
    std::string AxisName() const;
    void SetAxisName(const std::string& v);
    int mode() const { return FData.head.mode; }
    void Setmode(int v) { FData.head.mode = v; }
    int cnn() const { return FData.head.cnn; }
    int Count() const { return FData.head.cnn; }
    void SetCount(int n) { FData.SetCount(n); }
    int AXISNO() const { return FData.head.AXISNO; }
    void SetAXISNO(int v) { FData.head.AXISNO = std::uint8_t(v); }
    int ACISFLG() const { return FData.head.ACISFLG; }
    void SetACISFLG(int v) { FData.head.ACISFLG = std::uint8_t(v); }
    int ACISCOLOR() const { return FData.head.ACISColor; }
    void SetACISCOLOR(int v) { FData.head.ACISColor = std::uint8_t(v); }
    TACPKind Kind() const { return FData.head.Kind == 1 ? ackBorder : ackCP; }
    void SetKind(TACPKind k) { FData.head.Kind = k == ackBorder ? 1 : 0; }

    std::string OpenName;
    std::string DovFileName;
    std::string AlignmentRefs;
    std::string CgPoint_Name;
    std::string CgPoint_Desc;
    const std::string& LastFileName() const { return FLastFileName; }
    const TACPRect& Rect() const { return FRect; }

    int Add(const TCP_Data& aData) { return FData.Add(aData); }
    int Add(const std::string& Name, double xx, double yy, double zz, double dd, double zd) {
        return FData.Add(Name, xx, yy, zz, dd, zd);
    }
    void Insert(int nIdx) { FData.Insert(nIdx); }
    void Delete(int nIdx) { FData.Delete(nIdx); }
    TCP_Data& GetData(int index) { return FData.GetItem(index); }
    std::string GetDataNames(int index) const { return FData.DataAry.at(size_t(index)).Name; }
    void SetDataNames(int index, const std::string& v) { FData.DataAry.at(size_t(index)).Name = v; }
    double GetCpdd(int idx) const { return FData.DataAry.at(size_t(idx)).dd; }
    void SetCpdd(int idx, double v) { FData.DataAry.at(size_t(idx)).dd = v < 0 ? 0 : v; }
    void Clear_Dat();
    void GetNameXIndex(std::vector<int>& IdxList) const;
    bool isZPntsEnable() const;
    void GetRect();
    // Heights of 0 interpolated along the grade between the nearest points
    // with heights; raises EAbort ("Error:GtePrevZ" / "Error:GteNextZ")
    // with the set unchanged when a side has none.
    void GetZZ();
    std::vector<double> GetKIKAR() const;
    void RoundData(bool High8);
    bool Uniq();
    void ExportToLandXML1(const IXMLNodePtr& LandXmlRoot) const;
    void ExportToLandXML2(const IXMLNodePtr& Parent) const;
    void PlotLineExToDOV(IAcpCanvas& aDOV) const;
    void PlotPntExToDOV(IAcpCanvas& aDOV) const;

private:
    void FillCgPoints(const IXMLNodePtr& g) const;

    TCP FData;
    TACPRect FRect{};
    std::string FLastFileName;
};

} // namespace kel
