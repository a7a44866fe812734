#include "viewer/autocad/RDGenkyoList.h"

#include "engine/glview/GLPanel.h"
#include "viewer/roadmodel/FpuEnvGuard.h"
#include "viewer/roadmodel/PanelContext.h"
#include "viewer/roadview/KrxHandle.h"
#include "viewer/scene3d/Kel3DModel.h"

#include <GL/gl.h>

#include <atomic>

namespace kel {

namespace {

std::atomic<IGenkyoHost*> gHost{nullptr};

constexpr std::int64_t kGenInfoReserved = 1024;
// The smallest record: an empty name, the colour mode, the flag, the reserve.
constexpr std::int64_t kGenInfoMinRecord = 4 + 4 + 1 + kGenInfoReserved;

std::array<float, 4> GLColorOf(std::uint32_t c) {
    return {float(c & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float((c >> 16) & 0xFF) / 255.0f,
            1.0f};
}

} // namespace

void SetGenkyoHost(IGenkyoHost* Host) {
    gHost.store(Host);
}
IGenkyoHost* GenkyoHost() {
    return gHost.load();
}

// ---- TGenkyoDataBase

void TGenkyoDataBase::Init(std::uint64_t GenHandle) {
    Clear();
    FGenHandle = GenHandle;
    IGenkyoHost* host = GenkyoHost();
    std::string name;
    std::int32_t checked = 0;
    std::uint32_t color = 0, interfere = 0;
    if (!host || !host->GetGenName(GenHandle, name, checked, color, interfere))
        return;
    FName = name;
    FChecked = checked != 0;
    FColor = color;
    FColorInterfere = interfere;
    FGLColor = GLColorOf(color);
    FGLColorInterfere = GLColorOf(interfere);
}

void TGenkyoDataBase::FreeHandle() {
    if (IGenkyoHost* host = GenkyoHost())
        host->FreeExplodeGen(FGenHandle);
}

void TGenkyoDataBase::Clear() {
    FName.clear();
    FChecked = false;
}

void TGenkyoDataBase::AssignTo(TGenkyoDataBase& Dest) const {
    Dest.FName = FName;
    Dest.FChecked = FChecked;
    Dest.FColor = FColor;
    Dest.FColorMode = FColorMode;
    Dest.FColorInterfere = FColorInterfere;
}

// ---- TGenkyoData

TGenkyoData::TGenkyoData(TRDGenkyoList* AParentList, TGLPanelBase* AGLPanel)
    : FParentList(AParentList), FGLPanel(AGLPanel), FModel_Face(std::make_unique<TKel3DModel>()),
      FModel_Poly(std::make_unique<TKel3DModel>()), FModel_Pnt(std::make_unique<TKel3DModel>()) {
    // The face model's attribute 0 is white.
    FModel_Face->SetBaseTColor(0, 0xFFFFFF);
}

TGenkyoData::~TGenkyoData() {
    FreeGLList();
}

void TGenkyoData::Clear() {
    TGenkyoDataBase::Clear();
    ClearModelData();
}

void TGenkyoData::FreeGLList() {
    if (FGLList_GENKYO == 0)
        return;
    TFpuEnvGuard fpu;
    TPanelContext ctx(FGLPanel);
    if (ctx.Usable())
        glDeleteLists(static_cast<GLuint>(FGLList_GENKYO), 1);
    FGLList_GENKYO = 0;
}

void TGenkyoData::ClearModelData() {
    FreeGLList();
    FModel_Face->Clear();
    FModel_Poly->Clear();
    FModel_Pnt->Clear();
}

void TGenkyoData::MakeObjectModel() {
    ClearModelData();
    if (!FChecked)
        return;
    FModel_Face->SetModelType(TModelType::mtDrawFace);
    FModel_Poly->SetModelType(TModelType::mtPolyline);
    FModel_Pnt->SetModelType(TModelType::mtPoint);
    for (TKel3DModel* m : {FModel_Face.get(), FModel_Poly.get(), FModel_Pnt.get()})
        m->SetBaseTColor(0, FColor);
    IGenkyoHost* host = GenkyoHost();
    if (!host)
        return;
    const std::int32_t n = host->GetExplodeCount(FGenHandle);
    for (std::int32_t i = 0; i < n; ++i) {
        TKelExplodeShape s;
        if (!host->GetExplodeShapes(FGenHandle, i, s) || !s.Points || s.Count <= 0)
            continue;
        const TPointX* p = s.Points;
        if (s.Kind == 0) {
            for (std::int32_t k = 0; k < s.Count; ++k)
                FModel_Pnt->AddPoint(p[k].dY, p[k].dX, p[k].dZ, 0);
        } else if (s.Kind == 1 && s.Count >= 2) {
            const std::int32_t ci = FModel_Poly->AddTColor(s.Color);
            const auto poly = FModel_Poly->AddPolyline(ci, 0, 1);
            for (std::int32_t k = 0; k < s.Count; ++k)
                FModel_Poly->AddPolyPoint(poly, M3DPoint(p[k].dY, p[k].dX, p[k].dZ));
        } else if (s.Kind == 2 && s.Count >= 3) {
            const std::int32_t ci = FModel_Face->AddTColor(s.Color);
            std::vector<TM3DPoint> pts;
            for (std::int32_t k = 0; k < s.Count; ++k)
                pts.push_back(M3DPoint(p[k].dY, p[k].dX, p[k].dZ));
            FModel_Face->AddFace(pts, ci, -1);
        }
    }
}

void TGenkyoData::OffsetObjectModel(std::int8_t Sign) {
    const TPointX* o = FParentList ? FParentList->GloalOrgPoint() : nullptr;
    if (!o)
        return;
    const double s = Sign;
    for (TKel3DModel* m : {FModel_Face.get(), FModel_Poly.get(), FModel_Pnt.get()})
        m->OffsetXYZ(s * o->dY, s * o->dX, s * o->dZ);
}

void TGenkyoData::MakeGLObject(TDrawType DrawType) {
    if (!FGLPanel)
        return;
    TFpuEnvGuard fpu;
    FreeGLList();
    TPanelContext ctx(FGLPanel);
    const bool oneColour = FColorMode == 0;
    for (TKel3DModel* m : {FModel_Face.get(), FModel_Poly.get(), FModel_Pnt.get()})
        m->SetSkipColor(oneColour);
    const GLuint id = FGLPanel->MakeDisplayList();
    FGLList_GENKYO = static_cast<std::int32_t>(id);
    glNewList(id, GL_COMPILE);
    DrawGLObject(TOutputMode::omOpenGL, nullptr, DrawType, kDrawGenkyo);
    glEndList();
}

void TGenkyoData::DrawGLObject(TOutputMode OutputMode, TDovCanvas* Canvas, TDrawType DrawType,
                               std::uint64_t DrawItems) {
    if (OutputMode == TOutputMode::omOpenGL)
        glLoadName(kSelectGenkyo);
    TFpuEnvGuard fpu;
    if ((DrawItems & kDrawGenkyo) == 0)
        return;
    const bool oneColour = FColorMode == 0;
    TKel3DModel* models[] = {FModel_Face.get(), FModel_Poly.get(), FModel_Pnt.get()};
    for (TKel3DModel* m : models) {
        m->SetOutputMode(OutputMode, Canvas);
        m->SetDrawType(DrawType);
        m->SetLWFactor(1.0);
        m->SetSkipColor(oneColour);
    }
    for (TKel3DModel* m : models)
        m->MakeGLObject();
}

// ---- TRDGenkyoList

TRDGenkyoList::TRDGenkyoList(const TPointX* lpOrgPoint, TGLPanelBase* AGLPanel)
    : FOrgPoint(lpOrgPoint), FGLPanel(AGLPanel) {}
TRDGenkyoList::~TRDGenkyoList() = default;

void TRDGenkyoList::InitGenList() {
    Clear();
    // Only inside a CAD host: the program's host callback names its module.
    if (RDGetKrxHandle(0, 0, 0, 0) == 0)
        return;
    IGenkyoHost* host = GenkyoHost();
    if (!host)
        return;
    for (std::uint64_t h : host->GetExplodeGenList())
        FList[size_t(Add())]->Init(h);
    UpdateNames();
}

int TRDGenkyoList::Add() {
    FList.push_back(std::make_unique<TGenkyoData>(this, FGLPanel));
    FNames.emplace_back();
    return Count() - 1;
}

void TRDGenkyoList::Delete(int Idx) {
    GetItems(Idx);
    FList.erase(FList.begin() + Idx);
    if (Idx < static_cast<int>(FNames.size()))
        FNames.erase(FNames.begin() + Idx);
}

void TRDGenkyoList::Clear() {
    FList.clear();
    FNames.clear();
}

void TRDGenkyoList::FreeHandle() {
    for (auto& d : FList)
        d->FreeHandle();
    FList.clear();
}

void TRDGenkyoList::UpdateNames() {
    FNames.clear();
    for (const auto& d : FList)
        FNames.push_back(d->Name());
}

int TRDGenkyoList::IndexOf(const std::string& AGenName) const {
    for (int i = 0; i < Count(); ++i)
        if (FList[size_t(i)]->Name() == AGenName)
            return i;
    return -1;
}

TGenkyoData& TRDGenkyoList::GetItems(int Idx) const {
    if (Idx < 0 || Idx >= Count())
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(Idx) + ")");
    return *FList[size_t(Idx)];
}

void TRDGenkyoList::OffsetModelAll(std::int8_t Sign) {
    for (auto& d : FList)
        d->OffsetObjectModel(Sign);
}

void TRDGenkyoList::RecreateObj(bool bMakeModel, TDrawType DrawType) {
    for (auto& d : FList) {
        if (bMakeModel) {
            d->MakeObjectModel();
            d->OffsetObjectModel(-1);
        }
        d->MakeGLObject(DrawType);
    }
}

void TRDGenkyoList::Sync(const TRDGenkyoList& Src) {
    if (Src.Count() != Count())
        throw EKelError("Countが異なります");
    for (int i = 0; i < Count(); ++i) {
        const TGenkyoData& s = Src.GetItems(i);
        TGenkyoData& d = GetItems(i);
        d.FName = s.FName;
        d.FChecked = s.FChecked;
        d.FColorMode = s.FColorMode;
        d.FColor = s.FColor;
        d.FColorInterfere = s.FColorInterfere;
    }
}

void TRDGenkyoList::AssignTo(TRDGenkyoList& Dest) const {
    if (&Dest == this)
        return;
    Dest.Clear();
    for (const auto& d : FList)
        d->AssignTo(Dest.GetItems(Dest.Add()));
    Dest.UpdateNames();
}

void TRDGenkyoList::SaveToStream_GenInfo(TStream& Stream) const {
    WriteValue(Stream, static_cast<std::int32_t>(FList.size()));
    for (const auto& d : FList) {
        WriteString(Stream, d->Name());
        WriteValue(Stream, d->ColorMode());
        WriteBoolean(Stream, d->Checked());
        WriteReserved(Stream, kGenInfoReserved);
    }
}

std::vector<TRDGenkyoList::TGenInfoRecord> TRDGenkyoList::ReadGenInfo(TStream& Stream) {
    std::int32_t count = 0;
    ReadValue(Stream, count);
    const std::int64_t left = Stream.Size() - Stream.Position();
    if (count < 0 || count > left / kGenInfoMinRecord)
        throw EReadError("現況の数が不正です (" + std::to_string(count) + ")");
    std::vector<TGenInfoRecord> recs;
    recs.reserve(size_t(count));
    std::vector<std::uint8_t> reserved(static_cast<size_t>(kGenInfoReserved), 0);
    for (std::int32_t i = 0; i < count; ++i) {
        TGenInfoRecord r;
        r.Name = ReadString(Stream);
        ReadValue(Stream, r.ColorMode);
        std::uint8_t checked = 0;
        ReadValue(Stream, checked);
        r.Checked = checked != 0;
        Stream.ReadBuffer(reserved.data(), kGenInfoReserved);
        recs.push_back(std::move(r));
    }
    return recs;
}

void TRDGenkyoList::ApplyGenInfo(const std::vector<TGenInfoRecord>& Records) {
    for (const auto& r : Records) {
        const int i = IndexOf(r.Name);
        if (i < 0)
            continue;
        FList[size_t(i)]->SetColorMode(r.ColorMode);
        FList[size_t(i)]->SetChecked(r.Checked);
    }
}

} // namespace kel
