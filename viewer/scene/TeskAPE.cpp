#include "viewer/scene/TeskAPE.h"

#include "viewer/scene/PlatformModels.h"
#include "viewer/scene/RouteBuild.h"
#include "viewer/scene/StructureSteps.h"
#include "viewer/scene3d/RDIMGList.h"
#include "viewer/scene3d/RDMST.h"

#include "core/base/ScopedSetter.h"
#include "core/base/Stream.h"
#include "core/values/ValueFormat.h"
#include "platform/sys/FileErrors.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"
#include "platform/win/SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kel {

bool IsRoad3DFile(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    char b[8] = {};
    if (!in.read(b, 8))
        return false;
    return std::memcmp(b, kRoad3DMagic, 8) == 0;
}

TTeskAPE::TTeskAPE(TGLPanelBase* AGLPanel) : FGLPanel(AGLPanel) {
    FRouteList = std::make_unique<TRDRouteList>(AGLPanel, &FOrgPoint, this);
    FRDMST = std::make_unique<TRDMST>();
    FRDIMG = std::make_unique<TRDIMGList>();
    FDrawings = std::make_unique<TSceneDrawings>(*this, AGLPanel, &FOrgPoint);
    FPFormList = std::make_unique<TRDPFormList>(AGLPanel, &FOrgPoint);
    InstallPlatformBuilders();
    // Bridge and tunnel solids cut the ground meshes of the placed drawings.
    if (TRouteBuildDriver* d = FRouteList->BuildDriver())
        d->SetGroundMeshes([this] { return DovGroundMeshes(RDDovList()); });
    InitOption();
    if (const TSceneGenkyoFactory& f = SceneGenkyoFactory())
        FGenkyo = f(AGLPanel, &FOrgPoint);
}

TTeskAPE::~TTeskAPE() = default;

void TTeskAPE::InitOption() {
    std::memset(&FOption, 0, sizeof(FOption));
    FOption.DrawType = static_cast<std::uint8_t>(TDrawType::dtFace);
    FOption.PlotRomen = FOption.PlotWLine = FOption.PlotGen = FOption.PlotNori = true;
    FOption.PlotOfkPitch = FOption.PlotGuard = FOption.PlotBarrier = FOption.PlotSecchi = true;
    FOption.BackColor = 0xFFB220;
    FOption.OfkPitchSyuColor = 0x0000FF;
    FOption.OfkPitchColor = 0x00FF00;
    FOption.ParamTextColor = 0xFFFFFF;
    FOption.ParamBorderColor = 0x000000;
    FOption.VisibilityLength = 2000;
    FOption.AngleOfView = 0.7853981633974483;
    FOption.PlotSign = FOption.PlotRamp = true;
    FOption.MakerColor = 0x0000FF;
    FOption.DovColor = 0x64C800;
    FOption.PlotBrd = FOption.PlotTnl = true;
    FOption.PlotRailData = FOption.PlotSurface = FOption.PlotPoint = true;
    FOption.PlotShape = FOption.PlotContour = FOption.PlotBox = true;
    SetCommonColor();
}

void TTeskAPE::SetCommonColor() {
    FRouteList->FBackColor = FOption.BackColor;
    FRouteList->FOfkPitchSyuColor = FOption.OfkPitchSyuColor;
    FRouteList->FOfkPitchColor = FOption.OfkPitchColor;
    FRouteList->FParamTextColor = FOption.ParamTextColor;
    FRouteList->FParamBorderColor = FOption.ParamBorderColor;
}

void TTeskAPE::SetBackColor(std::int32_t v) {
    FOption.BackColor = v;
    FRouteList->FBackColor = v;
}
void TTeskAPE::SetOfkPitchColor(std::int32_t v) {
    FOption.OfkPitchColor = v;
    FRouteList->FOfkPitchColor = v;
}
void TTeskAPE::SetOfkPitchSyuColor(std::int32_t v) {
    FOption.OfkPitchSyuColor = v;
    FRouteList->FOfkPitchSyuColor = v;
}
void TTeskAPE::SetParamBorderColor(std::int32_t v) {
    FOption.ParamBorderColor = v;
    FRouteList->FParamBorderColor = v;
}
void TTeskAPE::SetParamTextColor(std::int32_t v) {
    FOption.ParamTextColor = v;
    FRouteList->FParamTextColor = v;
}

TACOperation TTeskAPE::ACOperation() const noexcept {
    switch (FOption.bACOperation) {
    case 1:
        return TACOperation::acoNormal;
    case 2:
        return TACOperation::acoPlan;
    case 3:
        return TACOperation::acoPlan3D;
    default:
        return TACOperation::acoNone;
    }
}

void TTeskAPE::SetACOperation(TACOperation v) noexcept {
    const auto b = static_cast<std::uint8_t>(v);
    if (b <= 3)
        FOption.bACOperation = b;
}

void TTeskAPE::Clear() {
    InitOption();
    FRouteList->Clear();
    FViewPointList.clear();
    FCurVP = TViewPoint{};
    FRDMST->InitData();
    try {
        FRDMST->LoadFromFile("");
    } catch (const EKelError&) {
        // A damaged user master leaves the built-in entries (the reader
        // takes nothing over on failure).
    }
    FRDIMG->Clear();
    FOption.MakerColor = 0x0000FF;
    FOption.DovColor = 0x64C800;
    FPFormList->Clear();
    FKeptChunks = {};
    FPlnFileName.clear();
    FMSTtime = {};
}

void TTeskAPE::LoadViewPoint(int nIdx) {
    if (nIdx >= 0 && nIdx < static_cast<int>(FViewPointList.size()))
        FCurVP = FViewPointList[static_cast<std::size_t>(nIdx)].second;
}

void TTeskAPE::InitOrgPoint() {
    FOrgPoint = {0, 0, 0};
    TPointX p;
    if (FRouteList->GetOrgPoint(p))
        FOrgPoint = p;
    else if (FPFormList->GetOrgPoint(p))
        FOrgPoint = p;
}

void TTeskAPE::OffsetModelAll(std::int8_t AValue) {
    FRouteList->OffsetModelAll(AValue);
    FDrawings->OffsetModelAll(AValue);
    FPFormList->OffsetModelAll(AValue);
    if (FGenkyo)
        FGenkyo->OffsetModelAll(AValue);
}

void TTeskAPE::SetDrawArea() {
    FRouteList->SetDrawArea();
    FDrawings->SetDrawArea();
}

void TTeskAPE::AdjustMstdata() {
    TRDMST def;
    def.LoadFromFile("");
    FRDMST->Adjust_MST(def, false);
}

void TTeskAPE::DrawGLObject(TOutputMode OutputMode, TRosenOutputType DxfType, TDovCanvas* Dov) {
    const TDrawType dt = DrawType();
    auto withEdge = [&](TDrawItems s, TDrawItem edge) {
        return dt == TDrawType::dtFace ? (s | DrawItem(edge)) : s;
    };
    TRDRouteList& L = *FRouteList;
    auto each = [&](TDrawItems items, bool (TRDRouteData::*on)() const) {
        for (int i = 0; i < L.Count(); ++i) {
            TRDRoute* r = L.Items(i);
            if ((r->*on)())
                r->DrawGLObject(OutputMode, DxfType, dt, items, 1.0, Dov);
        }
    };
    if (FOption.PlotWLine)
        L.DrawGLObject(OutputMode, DxfType, dt, DrawItems(diLine), 1.0, Dov);
    if (FOption.PlotRomen)
        L.DrawGLObject(OutputMode, DxfType, dt, DrawItems(diRomen), 1.0, Dov);
    if (FOption.PlotNori)
        L.DrawGLObject(OutputMode, DxfType, dt, DrawItems(diNoriKiri, diNoriMori), 1.0, Dov);
    if (FOption.PlotGen)
        L.DrawGLObject(OutputMode, DxfType, dt, DrawItems(diGen), 1.0, Dov);
    if (FOption.PlotBarrier)
        each(withEdge(DrawItems(diBarrier), diBarrierEdge), &TRDRouteData::PlotBarrier);
    if (FOption.PlotGuard)
        each(withEdge(DrawItems(diGuard), diGuardEdge), &TRDRouteData::PlotGuard);
    if (FOption.PlotSecchi)
        each(DrawItems(diSecchi), &TRDRouteData::PlotSecchi);
    if (FOption.PlotBrd)
        each(withEdge(DrawItems(diBrd), diBrdEdge), &TRDRouteData::PlotBrd);
    if (FOption.PlotTnl)
        each(withEdge(DrawItems(diTnl), diTnlEdge), &TRDRouteData::PlotTnl);
    if (FOption.PlotBox)
        each(withEdge(DrawItems(diBox), diBoxEdge), &TRDRouteData::PlotBox);
    if (FOption.PlotRailData)
        for (int i = 0; i < L.Count(); ++i) {
            TRDRoute* r = L.Items(i);
            if (r->PlotRailData() || r->PlotTrolley())
                r->DrawGLObject(OutputMode, DxfType, dt, withEdge(DrawItems(diRailData), diRailDataEdge), 1.0,
                                Dov);
        }
    if (FOption.PlotCLM)
        each(withEdge(DrawItems(diCLM), diCLMEdge), &TRDRouteData::PlotCLM);
    if (FOption.PlotSign)
        each(DrawItems(diSign), &TRDRouteData::PlotSign);
    if (FOption.PlotRamp)
        each(DrawItems(diRamp, diZebra, diNose), &TRDRouteData::PlotRamp);
    if (FOption.PlotPlatform)
        FPFormList->DrawGLObject(OutputMode, DxfType, Dov, dt, DrawItems(diPForm), 1.0);
    FDrawings->DrawGLObject(OutputMode, DxfType, Dov, dt, FOption.PlotNori);
}

// ---- 3D scene file

void TTeskAPE::Road3DSaveToStream(TStream& Stm) {
    // The file holds real coordinates. The drawings (the placed ground
    // among them) are moved to the origin with the routes when the scene is
    // built, and come back with them here.
    const bool shifted = FRouteList->ModelsShifted();
    if (shifted) {
        FRouteList->OffsetModelAll(+1);
        FDrawings->OffsetModelAll(+1);
    }
    const TScopeRestore back([&L = *FRouteList, &D = *FDrawings, shifted] {
        if (shifted) {
            L.OffsetModelAll(-1);
            D.OffsetModelAll(-1);
        }
    });
    const bool pfShifted = FPFormList->ModelsShifted();
    if (pfShifted)
        FPFormList->OffsetModelAll(+1);
    const TScopeRestore pfBack([&L = *FPFormList, pfShifted] {
        if (pfShifted)
            L.OffsetModelAll(-1);
    });
    TRoad3DHead head{};
    std::memcpy(head.MagicNumber, kRoad3DMagic, 8);
    head.Major = kRoad3DMajor;
    head.Miner = 0;
    Stm.WriteBuffer(&head, sizeof(head));
    WriteBlock(Stm, [&](TStream& S) {
        WriteBlock(S, [&](TStream& B) { FRDIMG->SaveToStream(B); });
        FRouteList->Road3DSaveToStream(S);
        WriteBlock(S, [&](TStream& B) { FPFormList->Road3DSaveToStream(B); });
        WriteBlock(S, [&](TStream& B) { FDrawings->Road3DSavePlnLink(B); });
        WriteBlock(S, [&](TStream& B) { FDrawings->Road3DSaveDov(B); });
        WriteBlock(S, [&](TStream& B) { FDrawings->Road3DSavePlan(B); });
    });
}

void TTeskAPE::Road3DLoadFromStream(TStream& Stm) {
    TRoad3DHead head{};
    if (BytesLeft(Stm) < static_cast<int64_t>(sizeof(head)))
        throw EReadError("シーンファイルのヘッダが足りません");
    Stm.ReadBuffer(&head, sizeof(head));
    if (std::memcmp(head.MagicNumber, kRoad3DMagic, 8) != 0 || head.Major > kRoad3DMajor)
        throw EReadError(kRoad3DUnsupported);

    TRDIMGList img;
    img.SetSearchFolders(FRDIMG->SearchFolders());
    TRDRouteList routes(FGLPanel, &FOrgPoint, this);
    routes.SetRDIMG(&img);
    TRDPFormList platforms(FGLPanel, &FOrgPoint);
    platforms.IsViewerMode = FPFormList->IsViewerMode;
    auto drawings = std::make_unique<TSceneDrawings>(*this, FGLPanel, &FOrgPoint);
    ReadBlockStrict(Stm, [&](TStream& S) {
        ReadBlockStrict(S, [&](TStream& B) { img.LoadFromStream(B); });
        routes.Road3DLoadFromStream(S);
        // A file may end before the later blocks.
        if (BytesLeft(S) > 0)
            ReadBlockStrict(S, [&](TStream& B) { platforms.Road3DLoadFromStream(B); });
        if (BytesLeft(S) > 0)
            ReadBlockStrict(S, [&](TStream& B) { drawings->Road3DLoadPlnLink(B); });
        if (BytesLeft(S) > 0)
            ReadBlockStrict(S, [&](TStream& B) { drawings->Road3DLoadDov(B); });
        if (BytesLeft(S) > 0)
            ReadBlockStrict(S, [&](TStream& B) { drawings->Road3DLoadPlan(B); });
    });
    // Everything was read: the document takes it over.
    Clear();
    FRDIMG->Swap(img);
    FRouteList->SwapRoutes(routes);
    FRouteList->SetRDIMG(FRDIMG.get());
    for (int i = 0; i < FRouteList->Count(); ++i)
        FRouteList->Items(i)->SetRDIMG(FRDIMG.get());
    FPFormList->TakeOver(platforms);
    // The hooks set on the document's lists stay with it.
    drawings->RouteInnerPolygons = std::move(FDrawings->RouteInnerPolygons);
    drawings->BuildPlanSlopes = std::move(FDrawings->BuildPlanSlopes);
    drawings->DovServices().DrawingLoader = std::move(FDrawings->DovServices().DrawingLoader);
    drawings->DovServices().Pool = FDrawings->DovServices().Pool;
    FDrawings.swap(drawings);
}

void TTeskAPE::WriteDocumentFile(const std::string& szFile, const std::vector<std::uint8_t>& Bytes,
                                 std::size_t Size) {
    if (win::IsReadOnlyFile(szFile))
        throw EFCreateError(CannotWriteFileText(szFile, EACCES));
    win::SaveFileSafely(szFile, std::string_view(reinterpret_cast<const char*>(Bytes.data()), Size));
}

void TTeskAPE::Road3DSaveToFile(const std::string& szFile) {
    TMemoryStream m;
    Road3DSaveToStream(m);
    WriteDocumentFile(szFile, m.Bytes(), static_cast<std::size_t>(m.Size()));
}

void TTeskAPE::Road3DLoadFromFile(const std::string& szFile) {
    TMemoryStream m;
    if (!ReadFileToMemory(szFile, m))
        throw EFOpenError("ファイルを開けません: " + szFile);
    // Textures of the scene are looked for beside it, then in the texture folder.
    std::vector<std::string> folders = TRDIMGList::DefaultFolders();
    const std::string dir = std::filesystem::absolute(szFile).parent_path().string() + "/";
    folders.insert(folders.begin(), dir);
    const auto old = FRDIMG->SearchFolders();
    FRDIMG->SetSearchFolders(folders);
    try {
        Road3DLoadFromStream(m);
    } catch (...) {
        FRDIMG->SetSearchFolders(old);
        throw;
    }
}

std::string ColorToHexText(std::int32_t AColor) {
    char b[16];
    std::snprintf(b, sizeof b, "$%06X", static_cast<unsigned>(AColor) & 0xFFFFFFu);
    return b;
}

std::int32_t HexTextToColor(const std::string& AText) {
    std::int64_t v = 0;
    if (!ParseIntText(AText, v))
        throw EConvertError("'" + AText + "' は有効な整数値ではありません");
    return static_cast<std::int32_t>(v & 0xFFFFFF);
}

} // namespace kel
