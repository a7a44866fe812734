#pragma once
// The road scene document: display options, the current and saved
// viewpoints, the routes, the scene's copy of the road master, the texture
// images and the scene origin, with the "RERU3VA" 3D scene file.
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/SceneDrawings.h"
#include "viewer/scene/SceneGenkyo.h"
#include "viewer/scene/SettingsFile.h"

#include "engine/drawing/BrelPoint.h"
#include "viewer/railmodel/PFormList.h"
#include "viewer/scene3d/Kel3DModel.h"
#include "viewer/scene3d/RDTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TRDMST;
class TRDIMGList;
class TStream;

#pragma pack(push, 1)
// Display options, stored byte for byte (155 bytes).
struct TAPEOPTION {
    std::uint8_t DrawType; // TDrawType
    bool BirdView;
    double _DivPitch;
    double _GenLimit;
    bool PlotRomen, PlotWLine, PlotGen, PlotNori, _PlotEdge, PlotOfkPitch, PlotGuard, PlotBarrier, PlotSecchi;
    std::int32_t BackColor, OfkPitchSyuColor, OfkPitchColor, ParamTextColor, ParamBorderColor;
    std::int32_t DriveIndex;
    std::int32_t VisibilityLength;
    double AngleOfView;
    bool PlotSign, PlotRamp, DriveIc;
    std::int32_t MakerColor, DovColor;
    bool PlotBrd, PlotTnl;
    std::uint8_t bACOperation;
    bool PlotRailData, PointSize, PlotSurface, PlotPoint, PlotCLM, PlotShape, PlotContour, PlotBox,
        PlotPlatform;
    std::uint8_t Reserved[69];
};
// The 16-byte head of a scene file.
struct TRoad3DHead {
    char MagicNumber[8];
    std::uint32_t Major;
    std::uint32_t Miner;
};
#pragma pack(pop)
static_assert(sizeof(TAPEOPTION) == 155 && sizeof(TRoad3DHead) == 16);

inline constexpr char kRoad3DMagic[8] = {'R', 'E', 'R', 'U', '3', 'V', 'A', '\0'};
inline constexpr std::uint32_t kRoad3DMajor = 1;
inline constexpr const char* kRoad3DUnsupported = "未対応の形式です";

// True when the first 8 bytes of the file read "RERU3VA" and a zero byte.
bool IsRoad3DFile(const std::string& FileName);

class TTeskAPE {
public:
    explicit TTeskAPE(TGLPanelBase* AGLPanel = nullptr);
    ~TTeskAPE();
    TTeskAPE(const TTeskAPE&) = delete;
    TTeskAPE& operator=(const TTeskAPE&) = delete;

    // Default options, no routes or viewpoints, the default road master,
    // no textures.
    void Clear();
    void InitOption();
    void SetCommonColor();

    // ---- options
    const TAPEOPTION& Option() const noexcept { return FOption; }
    TAPEOPTION& Option() noexcept { return FOption; }
    TDrawType DrawType() const noexcept { return static_cast<TDrawType>(FOption.DrawType); }
    void SetDrawType(TDrawType v) noexcept { FOption.DrawType = static_cast<std::uint8_t>(v); }
    void SetBackColor(std::int32_t v);
    void SetOfkPitchColor(std::int32_t v);
    void SetOfkPitchSyuColor(std::int32_t v);
    void SetParamBorderColor(std::int32_t v);
    void SetParamTextColor(std::int32_t v);
    void SetMakerColor(std::int32_t v) noexcept { FOption.MakerColor = v; }
    void SetDovColor(std::int32_t v) noexcept { FOption.DovColor = v; }
    // Stored 1, 2, 3 read as acoNormal, acoPlan, acoPlan3D; anything else acoNone.
    TACOperation ACOperation() const noexcept;
    void SetACOperation(TACOperation v) noexcept;

    // ---- content
    TRDRouteList* RouteList() const noexcept { return FRouteList.get(); }
    TRDMST* RDMST() const noexcept { return FRDMST.get(); }
    TRDIMGList* RDIMG() const noexcept { return FRDIMG.get(); }
    TViewPoint* CurVP() noexcept { return &FCurVP; }
    std::vector<std::pair<std::string, TViewPoint>>& VPList() noexcept { return FViewPointList; }
    void LoadViewPoint(int nIdx);
    void SaveCurViewPoint() {}
    TSystemTime& MSTtime() noexcept { return FMSTtime; }
    // True when the scene holds placed drawings.
    bool HasDov() const noexcept { return FDrawings->HasDov(); }
    TSceneDrawings& Drawings() noexcept { return *FDrawings; }
    TRDDOVList& RDDovList() noexcept { return FDrawings->RDDovList(); }
    TRDDOVList& PlnLinkList() noexcept { return FDrawings->PlnLinkList(); }
    TPolylineList& PlnLinkOuter() noexcept { return FDrawings->PlnLinkOuter(); }
    TRDPlanFile& RDPlanFile() noexcept { return FDrawings->RDPlanFile(); }
    TPointX* OrgPoint() noexcept { return &FOrgPoint; }
    // The CAD host's existing-ground objects (nullptr when no factory is installed).
    ISceneGenkyo* Genkyo() const noexcept { return FGenkyo.get(); }
    const std::string& PlnFileName() const noexcept { return FPlnFileName; }
    void SetPlnFileName(const std::string& s) { FPlnFileName = s; }

    // ---- origin and models
    // (0, 0, 0), then the route list's origin when it has one, else the
    // first platform's.
    void InitOrgPoint();
    void Road3DInitOrgPoint(const TPointX& Pnt) noexcept { FOrgPoint = Pnt; }
    void OffsetModelAll(std::int8_t AValue);
    void SetDrawArea();
    // Loads the default master file and appends the entries the scene lacks.
    void AdjustMstdata();
    // With omDXF every 3D object is drawn into Dov (routes, drawings).
    void DrawGLObject(TOutputMode OutputMode, TRosenOutputType DxfType, TDovCanvas* Dov = nullptr);

    // ---- 3D scene file
    // Writes real coordinates: models moved to the origin are moved back for
    // the write and returned afterwards.
    void Road3DSaveToStream(TStream& Stm);
    // Reads into fresh lists and takes them over only when the whole file was
    // read: EReadError for a short or corrupt file, "未対応の形式です" for a
    // head that is not "RERU3VA" or a major version above 1; the document
    // is unchanged then. Routes read are in viewer mode.
    void Road3DLoadFromStream(TStream& Stm);
    void Road3DSaveToFile(const std::string& szFile);
    // Texture files are then also looked for in the scene file's folder.
    void Road3DLoadFromFile(const std::string& szFile);

    // The scene's platforms (block 3 of the scene block).
    TRDPFormList& PFormList() noexcept { return *FPFormList; }
    const TRDPFormList& PFormList() const noexcept { return *FPFormList; }

    // ---- settings file (SettingsFile.cpp)
    // Writes the settings file: the Reserved bytes of the options are zeroed
    // first, the master time stamp is refreshed from the master file.
    void SaveToStream(TStream& Stream);
    // Reads the settings file into fresh parts and takes them over only
    // when the whole file was read; on failure the document is unchanged
    // and the error passes on ("APEファイルではありません",
    // "このバージョンのAPEファイルは読み込めません", EReadError).
    void LoadFromStream(TStream& Stream);
    // Writes only when NeedSave; through a temporary renamed over the
    // file. True when the file was written.
    bool SaveToFile(const std::string& szFile);
    // A missing file gives the cleared document.
    void LoadFromFile(const std::string& szFile);
    // True for an empty name, a missing file or one whose bytes differ
    // from what SaveToStream writes now.
    bool NeedSave(const std::string& FileName);
    // The services routes read from a settings file get (data-file lookup).
    void SetRouteServices(const TRDRouteServices* s) noexcept { FRouteServices = s; }
    const TRDRouteServices* RouteServices() const noexcept { return FRouteServices; }
    // The project's name for a plan file named in a settings file; the name
    // stays when it answers empty.
    std::function<std::string(const std::string&)> ProjectFileName;
    const TAPEKeptChunks& KeptChunks() const noexcept { return FKeptChunks; }

private:
    // Writes a file of the document through a temporary renamed over it; a
    // file marked read-only is refused. The error names the file and the
    // system's reason; the earlier file stays as it was.
    static void WriteDocumentFile(const std::string& szFile, const std::vector<std::uint8_t>& Bytes,
                                  std::size_t Size);

    TAPEOPTION FOption{};
    TViewPoint FCurVP;
    std::unique_ptr<TRDRouteList> FRouteList;
    std::vector<std::pair<std::string, TViewPoint>> FViewPointList;
    std::unique_ptr<TRDMST> FRDMST;
    std::unique_ptr<TRDIMGList> FRDIMG;
    TSystemTime FMSTtime;
    std::string FPlnFileName;
    TPointX FOrgPoint;
    TGLPanelBase* FGLPanel = nullptr;
    std::unique_ptr<TRDPFormList> FPFormList;
    std::unique_ptr<TSceneDrawings> FDrawings;

    TAPEKeptChunks FKeptChunks;
    const TRDRouteServices* FRouteServices = nullptr;
    // Last: it goes before the origin and the panel it points to.
    std::unique_ptr<ISceneGenkyo> FGenkyo;
};

// Colour texts: "$" and six hexadecimal digits of the low 24 bits.
std::string ColorToHexText(std::int32_t AColor);
// "$" prefix accepted; the low 24 bits. EConvertError for another text.
std::int32_t HexTextToColor(const std::string& AText);

} // namespace kel
