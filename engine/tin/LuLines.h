#pragma once
// Height lines of the mesh file: lines with drawing information and a
// comment, in the current stream form and the two older ones; the default
// drawing information of "TeskLu.ini" in the per-user settings folder.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/Stream.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/InterLinesXyd.h"
#include "engine/drawing/PolyInterXyd.h"
#include "engine/roaddata/JoCalcModes.h"
#include "platform/sys/AnsiString.h"

namespace kel {

#pragma pack(push, 1)
struct TLuLineDrawInfo {
    int32_t nColor = 3;
    int32_t nStyle = 0;
    double dWidth = 0;
    double dFontSize = 3.5;
    char szFontName[64] = {};
};
#pragma pack(pop)
static_assert(sizeof(TLuLineDrawInfo) == 88);

// Copies at most 63 bytes of AName (whole code-page characters) into the
// zero-filled field.
void SetDrawInfoFontName(TLuLineDrawInfo& Info, const AnsiString& AName);
AnsiString DrawInfoFontName(const TLuLineDrawInfo& Info);

// The settings file: <per-user settings folder>/TeskLu.ini.
std::string LuIniFileName();
// Section "DRAWINFO_DEFAULT"; missing file or keys give colour 3, style 0,
// width 0, text size 3.5 and "ＭＳ ゴシック".
void ReadDefaultDrawInfo(TLuLineDrawInfo& Info);
void WriteDefaultDrawInfo(const TLuLineDrawInfo& Info);

inline constexpr uint8_t kDefaultJOCalcModes = (1u << jocmShapeVect) | (1u << jocmShapeTIN);

// One profile layer of a height line: crossing answers along the line
// (X = distance along the line, Y = height), which of them are vertices,
// and the ends of the layer closed against the other layer.
struct TLuHViewAns {
    std::vector<TInterXYD> Ans;
    std::vector<bool> IsVertex;
    bool bFirst = false, bLast = false;
    TPointX FirstPnt, LastPnt, FirstInterPnt, LastInterPnt;
};

// A cut or fill area between the two profile layers.
struct TLuPolygon {
    double TxtPntX = 0, TxtPntY = 0;
    bool bKiri = false; // a cut
    TPointX gp;         // centroid, Z 0
    double S = 0;       // area
    int StrBase = 0;    // text base-point code (10, 12, 30 or 32)
    std::vector<TPointX> Polygon;
};

class TLuPoints {
public:
    std::vector<TPointX> Points;
    AnsiString Comment;
    TLuLineDrawInfo DrawInfo;

    int PntCount() const { return static_cast<int>(Points.size()); }
    // New points are (0, 0, 0); a negative count is 0.
    void SetPntCount(int n) { Points.resize(static_cast<size_t>(n < 0 ? 0 : n)); }
    void AddPoint(double x, double y, double z = 0) { Points.emplace_back(x, y, z); }
    void AddPoints(const TLuPoints& Pnts) {
        Points.insert(Points.end(), Pnts.Points.begin(), Pnts.Points.end());
    }
    void Insert(int nIdx) { Insert(nIdx, 0, 0, 0); }
    // Without points the new one is the only one whatever nIdx is;
    // otherwise EListError outside 0..PntCount.
    void Insert(int nIdx, double dX, double dY, double dZ);
    // An index out of range does nothing.
    void Delete(int nIdx);
    // EListError outside the points.
    void Exchange(int nIdx1, int nIdx2);
    void SetPointsData(const TPointX* Pnts, int n) { Points.assign(Pnts, Pnts + (n > 0 ? n : 0)); }
    TPointX* GetPoints(int nIdx) { return &Points.at(static_cast<size_t>(nIdx)); }
    TPointX* FirstPoint() { return Points.empty() ? nullptr : &Points.front(); }
    TPointX* LastPoint() { return Points.empty() ? nullptr : &Points.back(); }
    TPointX* PntAddr() { return Points.data(); }

    AnsiString szFontName() const { return DrawInfoFontName(DrawInfo); }
    // Trimmed of blanks and control characters, at most 63 bytes kept.
    void SetSzFontName(const AnsiString& AName);
    double LineLength() const;
    bool Equal(const TLuPoints& Item) const;
    // Points, comment, drawing information and the answers of both layers;
    // areas and the profile ends are not copied.
    void Assign(const TLuPoints& Src);
    // No points, no answers, no areas.
    void Clear();

    // Answer buffers of profile layer 0 or 1 (EListError for another).
    void SetAnsBuf(int LayIdx, int nn, const TInterXYD* lpData);
    // FilterIdx 0: every answer of ARec with its vertex flags; otherwise
    // only the answers flagged as vertices, in their order.
    void SetAnsBuf(int LayIdx, int FilterIdx, const TInterLinesAnsRec& ARec);
    void FreeAnsbuf(int LayIdx);
    const TInterXYD* GetAnsBuf(int LayIdx) const { return Layer(LayIdx).Ans.data(); }
    int GetAnsNn(int LayIdx) const { return static_cast<int>(Layer(LayIdx).Ans.size()); }
    const std::vector<bool>& GetAnsIsVertex(int LayIdx) const { return Layer(LayIdx).IsVertex; }
    // (distance, height) of an answer; for layer 1 an index below 0 gives
    // its first end and one at or past the count its last end. Z is 0.
    TPointX GetAnsPoint(int LayIdx, int PntIdx) const;
    bool GetFirstFlg(int LayIdx) const { return Layer(LayIdx).bFirst; }
    bool GetLastFlg(int LayIdx) const { return Layer(LayIdx).bLast; }
    TPointX GetFirstPnt(int LayIdx) const { return Layer(LayIdx).FirstInterPnt; }
    TPointX GetLastPnt(int LayIdx) const { return Layer(LayIdx).LastInterPnt; }

    // The cut and fill areas between profile layer 0 and profile layer 1.
    void AnalyzePolygon();
    void FreePolygon() { FPolygonList.clear(); }
    int PolyNN() const { return static_cast<int>(FPolygonList.size()); }
    const std::vector<TPointX>& GetPolygons(int nIdx) const { return Area(nIdx).Polygon; }
    TPointX GetTxtPnt(int nIdx) const { return TPointX(Area(nIdx).TxtPntX, Area(nIdx).TxtPntY, 0); }
    bool GetKiriFlg(int nIdx) const { return Area(nIdx).bKiri; }
    int GetStrBase(int nIdx) const { return Area(nIdx).StrBase; }
    double GetPolyArea(int nIdx) const { return Area(nIdx).S; }
    const TLuPolygon& Area(int nIdx) const { return FPolygonList.at(static_cast<size_t>(nIdx)); }

private:
    TLuHViewAns& Layer(int LayIdx);
    const TLuHViewAns& Layer(int LayIdx) const;
    // The ends of layer 1 carried past layer 0 (first step of the areas).
    void AnalyzeEnds();
    std::array<TLuHViewAns, 2> FAns;
    std::vector<TLuPolygon> FPolygonList;
};

class TLuLineList {
public:
    TLuLineList();
    int Count() const { return static_cast<int>(FList.size()); }
    int EffectiveCount() const;
    TLuPoints& GetItems(int nIdx) { return *FList.at(static_cast<size_t>(nIdx)); }
    const TLuPoints& GetItems(int nIdx) const { return *FList.at(static_cast<size_t>(nIdx)); }
    const TLuLineDrawInfo& DefDrawInfo() const { return FDefDrawInfo; }
    void SetDefDrawInfo(const TLuLineDrawInfo& v) { FDefDrawInfo = v; }
    uint8_t JO_CalcModes() const { return FJO_CalcModes; }
    void SetJO_CalcModes(uint8_t v) { FJO_CalcModes = v; }

    void Clear();
    void Add(double x1, double y1, double x2, double y2, const AnsiString& szComment);
    // A line with the points (0, 0, 0) twice, or the two given, at nIdx.
    void Insert(int nIdx, const AnsiString& szComment) { Insert(nIdx, 0, 0, 0, 0, szComment); }
    void Insert(int nIdx, double x1, double y1, double x2, double y2, const AnsiString& szComment);
    // Negative counts 0; new lines as Insert makes them at the end.
    void SetCount(int n);
    void Exchange(int nIdx1, int nIdx2);
    // Every line of Lines by AddNewData with its comment and its points.
    void AddLines(const TLuLineList& Lines);
    // Ascending indices of the lines with more than one point.
    void GetValidIdxList_old(std::vector<int>& IdxList) const;
    int AddNewData(const AnsiString& szComment);
    void InsertNewData(int nIdx, const AnsiString& szComment);
    void Delete(int nIdx);
    bool Equal(const TLuLineList& List) const;
    void Assign(const TLuLineList& Src);

    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    void SaveToStream_old2(TStream& S) const;
    void LoadFromStream_old2(TStream& S);
    void SaveToStream_old(TStream& S) const;
    void LoadFromStream_old(TStream& S);

private:
    // An empty list with Def's default drawing information (no settings read).
    TLuLineList(const TLuLineList& Def, int) : FDefDrawInfo(Def.FDefDrawInfo) {}
    void LoadOld(TStream& S, bool ADrawInfo);
    void SaveOld(TStream& S, bool ADrawInfo) const;
    std::vector<std::unique_ptr<TLuPoints>> FList;
    TLuLineDrawInfo FDefDrawInfo;
    uint8_t FJO_CalcModes = kDefaultJOCalcModes;
};

} // namespace kel
