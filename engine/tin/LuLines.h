#pragma once
// Height lines of the mesh file: lines with drawing information and a
// comment, in the current stream form and the two older ones; the default
// drawing information of "TeskLu.ini" in the per-user settings folder.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Stream.h"
#include "engine/drawing/BrelPoint.h"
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

enum TJO_CalcMode : uint8_t { jocmSkipZero, jocmShapeVect, jocmShapeTIN, jocmVertexOnly, JocmHideProgress };
inline constexpr uint8_t kDefaultJOCalcModes = (1u << jocmShapeVect) | (1u << jocmShapeTIN);

class TLuPoints {
public:
    std::vector<TPointX> Points;
    AnsiString Comment;
    TLuLineDrawInfo DrawInfo;

    int PntCount() const { return static_cast<int>(Points.size()); }
    void AddPoint(double x, double y, double z = 0) { Points.emplace_back(x, y, z); }
    AnsiString szFontName() const { return DrawInfoFontName(DrawInfo); }
    // Trimmed of blanks and control characters, at most 63 bytes kept.
    void SetSzFontName(const AnsiString& AName);
    double LineLength() const;
    bool Equal(const TLuPoints& Item) const;
};

class TLuLineList {
public:
    TLuLineList();
    int Count() const { return static_cast<int>(FList.size()); }
    int EffectiveCount() const;
    TLuPoints& GetItems(int nIdx) { return *FList.at(static_cast<size_t>(nIdx)); }
    const TLuLineDrawInfo& DefDrawInfo() const { return FDefDrawInfo; }
    void SetDefDrawInfo(const TLuLineDrawInfo& v) { FDefDrawInfo = v; }
    uint8_t JO_CalcModes() const { return FJO_CalcModes; }
    void SetJO_CalcModes(uint8_t v) { FJO_CalcModes = v; }

    void Clear();
    void Add(double x1, double y1, double x2, double y2, const AnsiString& szComment);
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

}  // namespace kel
