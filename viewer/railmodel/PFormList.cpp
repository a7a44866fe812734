#include "viewer/railmodel/PFormList.h"

#include "engine/sxf/SxfConst.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "viewer/roadmodel/FpuEnvGuard.h"
#include "viewer/roadmodel/PanelContext.h"

#include <GL/gl.h>

#include <cmath>

namespace kel {

TKel3DModel_Platform::TKel3DModel_Platform() {
    SetBaseColor(0, tagRGBTRIPLE{255, 255, 255});
}

TPFormBuilders& PFormBuilders() {
    static TPFormBuilders b;
    return b;
}

// ---- TPFormDataBase

TPFormDataBase::TPFormDataBase() : FPForm(std::make_unique<TJpmData>()) {}
TPFormDataBase::~TPFormDataBase() = default;

void TPFormDataBase::Clear() {
    FDataFile = nullptr;
    FPForm->Clear();
}

std::string TPFormDataBase::FileName() const {
    return FDataFile && FDataFile->lpName ? Utf16ToUtf8(FDataFile->lpName) : std::string();
}

std::string TPFormDataBase::Text() const {
    return FDataFile && FDataFile->lpText ? Utf16ToUtf8(FDataFile->lpText) : std::string();
}

bool TPFormDataBase::LoadFormDataFileCtl(TDataFileCtl* ADataFileCtl) {
    FDataFile = ADataFileCtl;
    bool loaded = false;
    try {
        loaded = FPForm->LoadFromFile(FileName());
    } catch (const EKelError&) {
        loaded = false; // the document stays as it was; the check below reports it
    }
    const bool checked = FPForm->ChkData();
    return loaded && checked;
}

void TPFormDataBase::SaveToStream(TStream& Stm) const {
    WriteString(Stm, FileName());
}

void TPFormDataBase::LoadFromStream(TStream& Stm, const TPlatFileResolver& Resolve) {
    const std::string name = ReadString(Stm);
    TDataFileCtl* ctl = nullptr;
    if (!name.empty()) {
        try {
            ctl = Resolve ? Resolve(name) : GetProjectFileDataCtl(name);
        } catch (const std::exception&) {
            ctl = nullptr; // no project library: the platform keeps no file
        }
    }
    if (ctl)
        LoadFormDataFileCtl(ctl);
    else
        Clear();
}

// ---- TPFromData

TPFromData::TPFromData(TRDPFormList* AParent, TGLPanelBase* APanel)
    : FParentList(AParent), FGLPanel(APanel), FModel(std::make_unique<TKel3DModel_Platform>()),
      FEdgeModel(std::make_unique<TKel3DModel>()) {}

TPFromData::~TPFromData() {
    FreeGLLists();
}

void TPFromData::Clear() {
    TPFormDataBase::Clear();
    ClearModelData();
}

void TPFromData::FreeGLLists() {
    if (FGLList_PFORM == 0 && FGLList_PFORM_EDGE == 0)
        return;
    TFpuEnvGuard fpu;
    TPanelContext ctx(FGLPanel);
    for (std::int32_t* id : {&FGLList_PFORM, &FGLList_PFORM_EDGE}) {
        if (*id != 0 && ctx.Usable())
            glDeleteLists(static_cast<GLuint>(*id), 1);
        *id = 0;
    }
}

std::array<std::int32_t, 2> TPFromData::TakeGLLists() {
    const std::array<std::int32_t, 2> r{FGLList_PFORM, FGLList_PFORM_EDGE};
    FGLList_PFORM = FGLList_PFORM_EDGE = 0;
    return r;
}

void TPFromData::PutGLLists(const std::array<std::int32_t, 2>& Lists) {
    FGLList_PFORM = Lists[0];
    FGLList_PFORM_EDGE = Lists[1];
}

void TPFromData::ClearModelData() {
    FreeGLLists();
    FModel->Clear();
    FEdgeModel->Clear();
}

void TPFromData::MakeObjectModel() {
    ClearModelData();
    const std::int32_t c = FPForm->Layers().Count() > 0 ? FPForm->Layers().GetColor(0) : 7;
    FModel->ColorNo = c;
    FModel->ColorRGB = ColorNoToRefInColor(c);
    FModel->ColorIndex = FModel->AddTColor(FModel->ColorRGB);
    FModel->SetModelType(TModelType::mtDrawFace);
    if (PFormBuilders().MakePFormModel)
        PFormBuilders().MakePFormModel(*FModel, *FPForm);
    FEdgeModel->SetModelType(TModelType::mtPolyline);
    if (PFormBuilders().MakePFormEdgeModel)
        PFormBuilders().MakePFormEdgeModel(*FEdgeModel, *FPForm);
}

void TPFromData::OffsetObjectModel(int ASign, const TPointX& AOrigin) {
    if (!FModel)
        return;
    const double s = ASign;
    FModel->OffsetXYZ(s * AOrigin.dY, s * AOrigin.dX, s * AOrigin.dZ);
    FEdgeModel->OffsetXYZ(s * AOrigin.dY, s * AOrigin.dX, s * AOrigin.dZ);
}

void TPFromData::MakeGLObject(TDrawType DrawType) {
    if (!FGLPanel)
        return;
    TFpuEnvGuard fpu;
    FreeGLLists();
    TPanelContext ctx(FGLPanel);
    auto compile = [&](std::int32_t& id, TRosenOutputType t, TDrawItem item) {
        id = static_cast<std::int32_t>(FGLPanel->MakeDisplayList());
        glNewList(static_cast<GLuint>(id), GL_COMPILE);
        DrawGLObject(TOutputMode::omOpenGL, t, nullptr, DrawType, DrawItem(item), 1.0);
        glEndList();
    };
    compile(FGLList_PFORM, TRosenOutputType::rtTriangle, diPForm);
    compile(FGLList_PFORM_EDGE, TRosenOutputType::rtPolyline, diPFormEdge);
}

void TPFromData::DrawGLObject(TOutputMode OutputMode, TRosenOutputType /*DxfType*/, TDovCanvas* AAPT,
                              TDrawType DrawType, TDrawItems DrawItems, double /*LWFactor*/) {
    if (OutputMode == TOutputMode::omOpenGL)
        glLoadName(kPlatformPickName);
    TFpuEnvGuard fpu;
    auto out = [&](TKel3DModel& m) {
        m.SetOutputMode(OutputMode, AAPT);
        m.SetDrawType(DrawType);
        m.SetLWFactor(1.0);
        m.MakeGLObject();
    };
    if (HasDrawItem(DrawItems, diPForm))
        out(*FModel);
    if (HasDrawItem(DrawItems, diPFormEdge))
        out(*FEdgeModel);
}

void TPFromData::Road3DSaveToStream(TStream& Stm) const {
    WriteBlock(Stm, [this](TStream& b) { FModel->Road3DSaveToStream(b); });
    WriteBlock(Stm, [this](TStream& b) { FEdgeModel->Road3DSaveToStream(b); });
}

void TPFromData::Road3DLoadFromStream(TStream& Stm) {
    auto body = std::make_unique<TKel3DModel_Platform>();
    auto edge = std::make_unique<TKel3DModel>();
    ReadBlock(Stm, [&](TStream& b) { body->Road3DLoadFromStream(b); });
    ReadBlock(Stm, [&](TStream& b) { edge->Road3DLoadFromStream(b); });
    FreeGLLists();
    FModel = std::move(body);
    FEdgeModel = std::move(edge);
}

// ---- TRDPFormList

TPFromData& TRDPFormList::GetItems(int Idx) const {
    if (Idx < 0 || Idx >= Count())
        throw ERangeError("リストのインデックスが範囲を超えています (" + std::to_string(Idx) + ")");
    return *FList[static_cast<size_t>(Idx)];
}

int TRDPFormList::Add() {
    FList.push_back(std::make_unique<TPFromData>(this, FGLPanel));
    if (Resolver)
        FList.back()->PForm().SetResolver(Resolver);
    FNames.emplace_back();
    return Count() - 1;
}

int TRDPFormList::AddDataFileCtl(TDataFileCtl* ADataFileCtl) {
    const int i = Add();
    if (i < 0)
        return -1;
    TPFromData& p = GetItems(i);
    if (!p.LoadFormDataFileCtl(ADataFileCtl)) {
        Delete(i);
        return -1;
    }
    FNames[static_cast<size_t>(i)] = p.Text();
    return i;
}

void TRDPFormList::Delete(int Idx) {
    GetItems(Idx);
    FList.erase(FList.begin() + Idx);
    FNames.erase(FNames.begin() + Idx);
}

void TRDPFormList::Exchange(int Idx1, int Idx2) {
    GetItems(Idx1);
    GetItems(Idx2);
    std::swap(FList[static_cast<size_t>(Idx1)], FList[static_cast<size_t>(Idx2)]);
    std::swap(FNames[static_cast<size_t>(Idx1)], FNames[static_cast<size_t>(Idx2)]);
}

int TRDPFormList::IndexOf(const TDataFileCtl* ADataFileCtl) const {
    for (int i = 0; i < Count(); ++i)
        if (FList[static_cast<size_t>(i)]->DataFileCtl() == ADataFileCtl)
            return i;
    return -1;
}

void TRDPFormList::Clear() {
    FList.clear();
    FNames.clear();
    FModelsShifted = false;
}

void TRDPFormList::TakeOver(TRDPFormList& Other) {
    FList = std::move(Other.FList);
    FNames = std::move(Other.FNames);
    FModelsShifted = Other.FModelsShifted;
    Other.Clear();
    for (auto& p : FList)
        p->SetOwner(this, FGLPanel);
}

void TRDPFormList::OffsetModelAll(int ASign) {
    if (!FOrgPoint)
        return;
    for (auto& p : FList)
        p->OffsetObjectModel(ASign, *FOrgPoint);
    if (ASign < 0)
        FModelsShifted = true;
    else if (ASign > 0)
        FModelsShifted = false;
}

bool TRDPFormList::GetOrgPoint(TPointX& APoint) {
    APoint = TPointX{0, 0, 0};
    if (FList.empty() || !FList.front()->PForm().ChkData())
        return false;
    TRailRoad& A = FList.front()->PForm().ALine();
    TPlatD_Rec rec;
    A.GetPlatD(A.SSta(), rec);
    // Halves go to the even number (the default rounding mode).
    APoint = TPointX{std::nearbyint(rec.Xyd.xc), std::nearbyint(rec.Xyd.yc), std::nearbyint(rec.RL)};
    return true;
}

void TRDPFormList::RecreateObj(bool bMakeModel, bool /*FRoadMode*/, TDrawType DrawType) {
    // Rebuilt models lie in world coordinates again; kept ones are moved
    // only when they are not moved yet.
    const bool shift = bMakeModel && FOrgPoint && (!IsViewerMode || !FModelsShifted);
    for (auto& p : FList) {
        if (bMakeModel && !IsViewerMode)
            p->MakeObjectModel();
        if (shift)
            p->OffsetObjectModel(-1, *FOrgPoint);
        p->MakeGLObject(DrawType);
    }
    if (shift)
        FModelsShifted = true;
}

void TRDPFormList::DrawGLObject(TOutputMode OutputMode, TRosenOutputType DxfType, TDovCanvas* AAPT,
                                TDrawType DrawType, TDrawItems DrawItems, double LWFactor) {
    for (auto& p : FList)
        p->DrawGLObject(OutputMode, DxfType, AAPT, DrawType, DrawItems, LWFactor);
}

void TRDPFormList::SaveToStream(TStream& Stm) const {
    WriteValue(Stm, static_cast<int32_t>(Count()));
    for (const auto& p : FList)
        p->SaveToStream(Stm);
}

void TRDPFormList::LoadFromStream(TStream& Stm) {
    int32_t n = 0;
    ReadValue(Stm, n);
    // Every name takes at least its 4-byte length.
    if (n < 0 || n > BytesLeft(Stm) / 4)
        throw EReadError("乗降場の数 " + std::to_string(n) + " が残りのバイト数に合いません");
    std::vector<std::unique_ptr<TPFromData>> fresh;
    std::vector<std::string> names;
    for (int32_t i = 0; i < n; ++i) {
        auto p = std::make_unique<TPFromData>(this, FGLPanel);
        if (Resolver)
            p->PForm().SetResolver(Resolver);
        p->LoadFromStream(Stm, Resolver);
        names.push_back(p->Text());
        fresh.push_back(std::move(p));
    }
    FList = std::move(fresh);
    FNames = std::move(names);
    FModelsShifted = false;
}

void TRDPFormList::Road3DSaveToStream(TStream& Stm) const {
    WriteValue(Stm, static_cast<int32_t>(Count()));
    for (const auto& p : FList)
        WriteBlock(Stm, [&](TStream& b) { p->Road3DSaveToStream(b); });
}

void TRDPFormList::Road3DLoadFromStream(TStream& Stm) {
    std::vector<std::unique_ptr<TPFromData>> fresh;
    if (BytesLeft(Stm) > 0) {
        int32_t n = 0;
        ReadValue(Stm, n);
        // A platform takes at least its block and two inner block lengths.
        if (n < 0 || n > BytesLeft(Stm) / 12)
            throw EReadError("乗降場の数 " + std::to_string(n) + " が残りのバイト数に合いません");
        for (int32_t i = 0; i < n; ++i) {
            auto p = std::make_unique<TPFromData>(this, FGLPanel);
            ReadBlock(Stm, [&](TStream& b) { p->Road3DLoadFromStream(b); });
            fresh.push_back(std::move(p));
        }
    }
    FList = std::move(fresh);
    FNames.assign(FList.size(), std::string());
    FModelsShifted = false;
}

void TRDPFormList::AssignTo(TRDPFormList& Dest) const {
    if (&Dest == this)
        return;
    TMemoryStream m;
    SaveToStream(m);
    m.SetPosition(0);
    if (!Dest.Resolver)
        Dest.Resolver = Resolver;
    Dest.LoadFromStream(m);
}

} // namespace kel
