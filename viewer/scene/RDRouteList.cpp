#include "viewer/scene/RDRouteList.h"

#include "viewer/scene/RDCacheData.h"
#include "viewer/scene/RouteBuild.h"
#include "viewer/scene/TeskAPE.h"

#include "viewer/roadmodel/DriveIcList.h"
#include "viewer/roadmodel/RouteLinking.h"

#include "alignment/Sorvan.h"
#include "core/base/Stream.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace kel {

namespace {

// The transfer chains' questions, answered from the routes' own data.
class TRouteListIcRoutes : public IDriveIcRoutes {
public:
    TIcStaList* IcStaList(TRDRouteData& Route, int Direction) override {
        return Direction == 0 || Direction == 1 ? &Route.GetIcStaList(Direction) : nullptr;
    }
    double PlotSSta(const TRDRouteData& Route) override { return Route.FPlotSSta; }
    double PlotESta(const TRDRouteData& Route) override { return Route.FPlotESta; }
    std::string Name(const TRDRouteData& Route) override { return Route.Name(); }
    bool HasAlignment(const TRDRouteData& Route) override { return Route.Syu() != nullptr; }
    std::vector<double> AreaStarts(const TRDRouteData& Route) override {
        std::vector<double> out;
        const TTeskOFK_BLOCK* b = Route.CurOfkBlock();
        if (b && b->AREA)
            for (std::int32_t i = 0; i < b->nn; ++i) {
                const double s = b->AREA[i].sta;
                out.push_back(s);
            }
        if (out.empty())
            out.push_back(Route.Syu() ? Route.Syu()->ssta : 0.0);
        std::sort(out.begin(), out.end());
        return out;
    }
};

const char kDricTag[4] = {'D', 'R', 'I', 'C'};

} // namespace

TRDRouteList::TRDRouteList(TGLPanelBase* AGLPanel, const TPointX* lpOrgPoint, TTeskAPE* aOwner)
    : FOwner(aOwner), FGLPanel(AGLPanel), FOrgPoint(lpOrgPoint),
      FBuildDriver(std::make_unique<TRouteBuildDriver>()), FIcRoutes(std::make_unique<TRouteListIcRoutes>()) {
    ResetDrawArea();
    // The alignment's centre point; heights come with the profile, not held here.
    FStationEval = [](const TRDRoute& r, double sta, TPointX& p) {
        TTeskXYD x{};
        if (!r.Syu() || orvSyuXYD1(r.Syu(), nullptr, sta, &x) != 0)
            return false;
        p = {x.xc, x.yc, 0.0};
        return true;
    };
}

TRDRouteList::~TRDRouteList() {
    Clear();
}

TRDRoute* TRDRouteList::Items(int nIdx) const {
    if (nIdx < 0 || nIdx >= Count())
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(nIdx) + ")");
    return FList[static_cast<std::size_t>(nIdx)].get();
}

std::unique_ptr<TDriveIcList> TRDRouteList::NewDriveIcList() {
    return std::make_unique<TDriveIcList>(
        FIcRoutes.get(),
        [this](std::int32_t i) -> TRDRouteData* {
            return i >= 0 && i < Count() ? FList[static_cast<std::size_t>(i)].get() : nullptr;
        },
        [this](const TRDRouteData* r) -> std::int32_t {
            for (int i = 0; i < Count(); ++i)
                if (FList[static_cast<std::size_t>(i)].get() == r)
                    return i;
            return -1;
        });
}

void TRDRouteList::Clear() {
    FList.clear();
    FLoadProblems.clear();
    FCacheList.reset();
    FModelsShifted = false;
    ResetDrawArea();
}

void TRDRouteList::ResetDrawArea() {
    FShapeRect = TRectX{};
    FShapeRect.dX1 = FShapeRect.dY1 = 1e10;
    FShapeRect.dX2 = FShapeRect.dY2 = -1e10;
    FTinNearfar = {1e10, -1e10, 1.0};
}

int TRDRouteList::Add(std::unique_ptr<TRDRoute> AData) {
    AData->SetGLPanel(FGLPanel);
    if (!AData->DriveIcList())
        AData->SetDriveIcList(NewDriveIcList());
    FList.push_back(std::move(AData));
    return Count() - 1;
}

TRDRoute* TRDRouteList::Insert(int nIdx) {
    auto r = std::make_unique<TRDRoute>(this, FGLPanel, "");
    r->SetDriveIcList(NewDriveIcList());
    r->SetServices(FRouteServices);
    TRDRoute* p = r.get();
    if (FList.empty() || nIdx < 0 || nIdx >= Count())
        FList.push_back(std::move(r));
    else
        FList.insert(FList.begin() + nIdx, std::move(r));
    return p;
}

void TRDRouteList::Delete(int nIdx) {
    Items(nIdx);
    FList.erase(FList.begin() + nIdx);
}

void TRDRouteList::Exchange(int nIdx1, int nIdx2) {
    Items(nIdx1);
    Items(nIdx2);
    std::swap(FList[static_cast<std::size_t>(nIdx1)], FList[static_cast<std::size_t>(nIdx2)]);
}

int TRDRouteList::IndexOf(const TDataFileCtl* ADataFileCtl) const {
    for (int i = 0; i < Count(); ++i)
        if (FList[static_cast<std::size_t>(i)]->DataFileCtl() == ADataFileCtl)
            return i;
    return -1;
}

int TRDRouteList::IndexOf(const TRDRoute* ARoute) const {
    for (int i = 0; i < Count(); ++i)
        if (FList[static_cast<std::size_t>(i)].get() == ARoute)
            return i;
    return -1;
}

int TRDRouteList::IndexOfFileName(const std::string& AFileName) const {
    for (int i = 0; i < Count(); ++i) {
        const TDataFileCtl* d = FList[static_cast<std::size_t>(i)]->DataFileCtl();
        if (d && d->lpName && SameTextNoCase(Utf16ToUtf8(d->lpName), AFileName))
            return i;
    }
    return -1;
}

int TRDRouteList::IndexExcludeRvin(int nIdx) const {
    int n = 0;
    for (int i = 0; i < Count(); ++i) {
        if (FList[static_cast<std::size_t>(i)]->IsRvinData())
            continue;
        if (n == nIdx)
            return i;
        ++n;
    }
    return Count();
}

std::vector<std::string> TRDRouteList::NameStrings() const {
    std::vector<std::string> out;
    for (const auto& r : FList)
        if (!r->IsRvinData())
            out.push_back(r->Name());
    return out;
}

bool TRDRouteList::IsExistRvinRoute() const {
    return std::any_of(FList.begin(), FList.end(), [](const auto& r) { return r->IsRvinData(); });
}

void TRDRouteList::CheckNoseData() {
    std::vector<TRDRouteData*> routes;
    routes.reserve(FList.size());
    for (const auto& r : FList)
        routes.push_back(r.get());
    CheckNoseDataList(routes);
}

TACOperation TRDRouteList::ACOperation() const {
    return FOwner ? FOwner->ACOperation() : TACOperation::acoNone;
}

bool TRDRouteList::HasDov() const {
    return FOwner ? FOwner->HasDov() : false;
}

TPointX TRDRouteList::RoundOrgPoint(const TPointX& p) {
    // nearbyint rounds halves to even in the default rounding mode.
    return {std::nearbyint(p.dX), std::nearbyint(p.dY), std::nearbyint(p.dZ)};
}

bool TRDRouteList::GetOrgPoint(TPointX& APoint) const {
    APoint = {0, 0, 0};
    if (FList.empty())
        return false;
    const TRDRoute& r = *FList.front();
    TPointX p;
    if (r.Syu() && FStationEval && FStationEval(r, (r.ssta() + r.esta()) / 2.0, p)) {
        APoint = RoundOrgPoint(p);
        return true;
    }
    // A route read from a scene file has no alignment: the middle of its
    // models (x east, y north in the models).
    double x1 = 1e300, y1 = 1e300, z1 = 1e300, x2 = -1e300, y2 = -1e300, z2 = -1e300;
    r.ForEachModel([&](const TKel3DModel& m) {
        for (std::int32_t i = 0; i < m.VertexCount(); ++i) {
            const TPointX* v = m.GetVertex(i);
            const double x = v->dX, y = v->dY, z = v->dZ; // packed record
            if (!std::isfinite(x) || !std::isfinite(y))
                continue;
            x1 = std::min(x1, x), x2 = std::max(x2, x);
            y1 = std::min(y1, y), y2 = std::max(y2, y);
            if (std::isfinite(z))
                z1 = std::min(z1, z), z2 = std::max(z2, z);
        }
    });
    if (x1 > x2)
        return true; // nothing built: the origin stays (0, 0, 0)
    APoint = RoundOrgPoint({(y1 + y2) / 2.0, (x1 + x2) / 2.0, z1 <= z2 ? (z1 + z2) / 2.0 : 0.0});
    return true;
}

void TRDRouteList::OffsetModelAll(std::int8_t AValue) {
    for (auto& r : FList)
        r->OffsetObjectModel(AValue);
    if (AValue < 0)
        FModelsShifted = true;
    else if (AValue > 0)
        FModelsShifted = false;
}

void TRDRouteList::SwapRoutes(TRDRouteList& other) {
    // A chain answers its lookups through the list that made it: the
    // chains are written while their lists still hold their routes and
    // read again over the lists that hold them afterwards.
    const auto mine = SaveDriveIcLists();
    const auto theirs = other.SaveDriveIcLists();
    FList.swap(other.FList);
    FLoadProblems.swap(other.FLoadProblems);
    std::swap(FModelsShifted, other.FModelsShifted);
    std::swap(FShapeRect, other.FShapeRect);
    std::swap(FTinNearfar, other.FTinNearfar);
    for (auto& r : FList) {
        r->SetParentList(this);
        r->SetGLPanel(FGLPanel);
    }
    for (auto& r : other.FList) {
        r->SetParentList(&other);
        r->SetGLPanel(other.FGLPanel);
    }
    LoadDriveIcLists(theirs);
    other.LoadDriveIcLists(mine);
}

std::vector<std::vector<std::uint8_t>> TRDRouteList::SaveDriveIcLists() const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& r : FList) {
        TMemoryStream m;
        if (r->DriveIcList())
            r->DriveIcList()->SaveToStream(m);
        out.push_back(m.Bytes());
    }
    return out;
}

void TRDRouteList::LoadDriveIcLists(const std::vector<std::vector<std::uint8_t>>& Chains) {
    for (std::size_t i = 0; i < FList.size() && i < Chains.size(); ++i) {
        if (!FList[i]->DriveIcList())
            continue;
        auto chain = NewDriveIcList();
        TMemoryStream m;
        m.WriteBuffer(Chains[i].data(), static_cast<std::int64_t>(Chains[i].size()));
        m.SetPosition(0);
        chain->LoadFromStream(m);
        FList[i]->SetDriveIcList(std::move(chain));
    }
}

void TRDRouteList::CalcDrawArea(const TKel3DModel* AModel) {
    if (!AModel)
        return;
    for (std::int32_t i = 0; i < AModel->VertexCount(); ++i) {
        // Vertex records are packed: copy the fields before binding them to
        // std::min/std::max references.
        const TPointX* v = AModel->GetVertex(i);
        const double x = v->dX, y = v->dY, z = v->dZ;
        FShapeRect.dX1 = std::min(double(FShapeRect.dX1), x);
        FShapeRect.dX2 = std::max(double(FShapeRect.dX2), x);
        FShapeRect.dY1 = std::min(double(FShapeRect.dY1), y);
        FShapeRect.dY2 = std::max(double(FShapeRect.dY2), y);
        FTinNearfar[0] = std::min(FTinNearfar[0], z);
        FTinNearfar[1] = std::max(FTinNearfar[1], z);
    }
}

void TRDRouteList::SetDrawArea() {
    for (auto& r : FList) {
        for (auto& m : r->RomenModel)
            CalcDrawArea(m.get());
        CalcDrawArea(r->RailModel.get());
    }
}

void TRDRouteList::BeginMakeModel(bool ASlideMup) {
    FSlideMup = ASlideMup;
    FRDMST = FOwner ? FOwner->RDMST() : nullptr;
    FRDIMG = FOwner ? FOwner->RDIMG() : nullptr;
    for (auto& r : FList) {
        r->AllocStaList();
        r->SetRDMST(FRDMST);
        r->SetRDIMG(FRDIMG);
    }
    FCacheList = std::make_unique<TTeskRDCacheList>();
    FCacheList->Init(this);
}

void TRDRouteList::EndMakeModel() {
    FRDMST = nullptr;
    FRDIMG = nullptr;
    for (auto& r : FList) {
        r->SetRDMST(nullptr);
        r->SetRDIMG(nullptr);
        r->FreeStaList();
    }
    FCacheList.reset();
}

void TRDRouteList::RegisterCaches() {
    if (FIsViewerMode || !FCacheList)
        return;
    for (auto& r : FList)
        if (const TDataFileCtl* d = r->DataFileCtl(); d && d->lpName)
            FCacheList->IndexOfName(Utf16ToUtf8(d->lpName), true);
    FCacheList->updateRampAttr();
}

void TRDRouteList::RebuildRoute(TRDRoute& R, bool bMakeModel, bool Shift, TDrawType DrawType) {
    // Models are built only inside a build (BeginMakeModel made the cache
    // list); otherwise the models at hand are shifted and listed.
    if (bMakeModel && !FIsViewerMode && FCacheList)
        R.MakeObjectModel(R.RoadMode());
    if (Shift)
        R.OffsetObjectModel(-1);
    R.MakeGLObject(DrawType);
}

void TRDRouteList::RecreateObj(bool bMakeModel, TDrawType DrawType) {
    RegisterCaches();
    if (FIsViewerMode)
        ResetDrawArea();
    // Models read from a file are moved to the origin once: a second call
    // finds them moved. Models made anew here are in real coordinates and
    // are moved every time they are made.
    const bool made = bMakeModel && !FIsViewerMode && FCacheList;
    const bool shift = bMakeModel && (made || !FModelsShifted);
    for (auto& r : FList)
        if (!r->IsRvinData())
            RebuildRoute(*r, bMakeModel, shift, DrawType);
    if (shift)
        FModelsShifted = true;
}

void TRDRouteList::RecreateRoutes(const std::vector<int>& Routes, TDrawType DrawType) {
    std::vector<bool> build(FList.size(), false);
    for (int i : Routes)
        if (i >= 0 && i < Count())
            build[static_cast<std::size_t>(i)] = true;
    // A ramp's nose changes its main line's surface and the other way round:
    // the direct partners of the routes asked for are built too.
    const std::vector<bool> asked = build;
    for (int i = 0; i < Count(); ++i) {
        TRDRoute* r = FList[static_cast<std::size_t>(i)].get();
        for (int end = 0; end < 2; ++end) {
            const int j = IndexOf(dynamic_cast<const TRDRoute*>(r->GetNoseCL(end)));
            if (j < 0)
                continue;
            if (asked[static_cast<std::size_t>(i)] || asked[static_cast<std::size_t>(j)])
                build[static_cast<std::size_t>(i)] = build[static_cast<std::size_t>(j)] = true;
        }
    }
    // A new route needs its caches like every other.
    RegisterCaches();
    // A rebuilt model is made in real coordinates: moved to the origin when
    // the others have been.
    const bool made = !FIsViewerMode && FCacheList;
    for (int i = 0; i < Count(); ++i) {
        TRDRoute* r = FList[static_cast<std::size_t>(i)].get();
        if (build[static_cast<std::size_t>(i)] && !r->IsRvinData())
            RebuildRoute(*r, true, made && FModelsShifted, DrawType);
    }
}

void TRDRouteList::DrawGLObject(TOutputMode OutputMode, TRosenOutputType DxfType, TDrawType DrawType,
                                TDrawItems DrawItems, double LWFactor, TDovCanvas* Dov) {
    const bool nori = DrawItems == kel::DrawItems(diNoriKiri, diNoriMori);
    const bool gen = DrawItems == kel::DrawItems(diGen);
    for (auto& r : FList) {
        if ((nori && !r->PlotNori()) || (gen && !r->PlotGen()))
            continue;
        r->DrawGLObject(OutputMode, DxfType, DrawType, DrawItems, LWFactor, Dov);
    }
}

void TRDRouteList::SaveToStream(TStream& Stm) const {
    WriteValue(Stm, static_cast<std::int32_t>(FList.size()));
    for (const auto& r : FList)
        r->SaveToStream(Stm);
    Stm.WriteBuffer(kDricTag, sizeof kDricTag);
    for (const auto& r : FList)
        r->SaveToStream_DriveIC(Stm);
}

void TRDRouteList::KeepLoadProblems() {
    FLoadProblems.clear();
    for (const auto& r : FList)
        FLoadProblems.insert(FLoadProblems.end(), r->LoadErrors().begin(), r->LoadErrors().end());
}

void TRDRouteList::LoadFromStream(TStream& Stm) {
    std::int32_t n = 0;
    ReadValue(Stm, n);
    // A settings record takes far more than 4 bytes.
    if (n < 0 || static_cast<std::int64_t>(n) * 4 > BytesLeft(Stm))
        throw EReadError("経路の数が不正です");
    // The routes are read into a fresh list that answers the chains'
    // lookups while it is read, and swapped in once complete.
    std::vector<std::unique_ptr<TRDRoute>> old;
    old.swap(FList);
    try {
        for (std::int32_t i = 0; i < n; ++i) {
            auto r = std::make_unique<TRDRoute>(this, FGLPanel, "");
            r->SetServices(FRouteServices);
            r->SetDriveIcList(NewDriveIcList());
            r->LoadFromStream(Stm);
            FList.push_back(std::move(r));
        }
        CheckNoseData();
        const std::int64_t at = Stm.Position();
        char tag[4] = {};
        if (BytesLeft(Stm) >= 4 && (Stm.ReadBuffer(tag, 4), std::equal(tag, tag + 4, kDricTag))) {
            for (auto& r : FList)
                r->LoadFromStream_DriveIC(Stm);
        } else {
            Stm.SetPosition(at);
        }
    } catch (...) {
        FList.swap(old);
        throw;
    }
    // What did not read is kept to be told, also of the routes that go.
    KeepLoadProblems();
    for (int i = Count() - 1; i >= 0; --i)
        if (!FList[static_cast<std::size_t>(i)]->DataFileCtl())
            FList.erase(FList.begin() + i);
    FCacheList.reset();
    FModelsShifted = false;
    ResetDrawArea();
}

void TRDRouteList::Road3DSaveToStream(TStream& Stm) const {
    WriteBlock(Stm, [&](TStream& S) {
        WriteValue(S, static_cast<std::int32_t>(FList.size()));
        for (const auto& r : FList)
            WriteBlock(S, [&](TStream& B) { r->Road3DSaveToStream(B); });
    });
}

void TRDRouteList::Road3DLoadFromStream(TStream& Stm) {
    std::vector<std::unique_ptr<TRDRoute>> fresh;
    TRDIMGList* img = FRDIMG ? FRDIMG : (FOwner ? FOwner->RDIMG() : nullptr);
    ReadBlockStrict(Stm, [&](TStream& S) {
        std::int32_t n = 0;
        ReadValue(S, n);
        // Every route takes at least its list block and its own block.
        if (n < 0 || static_cast<int64_t>(n) * 8 > BytesLeft(S))
            throw EReadError("経路の数が不正です");
        for (std::int32_t i = 0; i < n; ++i) {
            auto r = std::make_unique<TRDRoute>(this, FGLPanel, "");
            r->SetRDIMG(img);
            ReadBlockStrict(S, [&](TStream& B) { r->Road3DLoadFromStream(B); });
            fresh.push_back(std::move(r));
        }
    });
    FList.swap(fresh);
    FModelsShifted = false;
    ResetDrawArea();
    FRDIMG = img;
}

} // namespace kel
