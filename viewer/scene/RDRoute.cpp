#include "viewer/scene/RDRoute.h"

#include "viewer/scene/RDCacheData.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/RouteBuild.h"

#include "core/base/ScopedSetter.h"
#include "core/base/Stream.h"
#include "engine/canvas/DovCanvas.h"
#include "engine/drawing/BrelColor.h"
#include "engine/glview/GLPanel.h"
#include "platform/sys/Codec.h"
#include "viewer/scene3d/RDMST.h"

#include <GL/gl.h>
#include <algorithm>
#include <cfenv>

namespace kel {

namespace {

const char* const kGLListNames[glListKindCount] = {
    "ROAD",       "WLINE",    "NORI",         "NORI_EDGE",     "GEN",  "GUARD",
    "GUARD_EDGE", "BARRIER",  "BARRIER_EDGE", "SECCHI",        "SIGN", "SIGN_EDGE",
    "BRD",        "TNL",      "BRD_EDGE",     "TNL_EDGE",      "BOX",  "BOX_EDGE",
    "CLM",        "CLM_EDGE", "RAILDATA",     "RAILDATA_EDGE", "RAMP", "ZEBRA",
    "NOSE",       "OFKPITCH", "OFKPITCHTEXT", "KIMEN",         "RAIL"};

// ---- writing
void WriteModel(TStream& S, const TKel3DModel* m) {
    WriteBlock(S, [&](TStream& B) { TKel3DModel::Road3DSaveToStream(m, B); });
}

// An existing-ground model: its record, then a trailing block with the data
// breaks, mesh lines and vertex attributes its drawing triangulates from
// (readers that do not know the block skip it with the rest of the model's
// block).
void WriteGenModel(TStream& S, const TKel3DModel_Gen* m) {
    WriteBlock(S, [&](TStream& B) {
        TKel3DModel::Road3DSaveToStream(m, B);
        if (m)
            WriteBlock(B, [&](TStream& T) { m->SaveMeshToStream(T); });
    });
}

template <class M> void WriteList(TStream& S, const TModelAry<M>& a, bool on) {
    if (!on) {
        WriteValue(S, std::int32_t{-1});
        return;
    }
    WriteValue(S, static_cast<std::int32_t>(a.size()) - 1);
    for (const auto& m : a)
        WriteModel(S, m.get());
}

void WritePairs(TStream& S, const TNoriModelAry& a, bool on) {
    if (!on) {
        WriteValue(S, std::int32_t{-1});
        return;
    }
    WriteValue(S, static_cast<std::int32_t>(a.size()) - 1);
    for (const auto& p : a)
        for (const auto& m : p)
            WriteModel(S, m.get());
}

// Flag 1 exactly when the block follows.
bool WriteFlagged(TStream& S, const TKel3DModel* m, bool on) {
    const bool w = m != nullptr && on;
    WriteBoolean(S, w);
    if (w)
        WriteModel(S, m);
    return w;
}

// ---- reading
// A model block: the single absent byte leaves the entry null.
// Tail reads what follows the record inside the model's block.
template <class M>
std::unique_ptr<M> ReadModel(TStream& S, const std::function<std::unique_ptr<M>()>& make,
                             const std::function<void(M&, TStream&)>& tail = nullptr) {
    std::unique_ptr<M> out;
    ReadBlockStrict(S, [&](TStream& B) {
        if (B.Size() == 1) {
            std::uint8_t b = 0;
            ReadValue(B, b);
            if (b == 0)
                return;
            B.SetPosition(0);
        }
        out = make();
        out->Road3DLoadFromStream(B);
        if (tail)
            tail(*out, B);
    });
    return out;
}

std::unique_ptr<TKel3DModel_Gen> ReadGenModel(TStream& S, const TRDGetMstProc& p) {
    return ReadModel<TKel3DModel_Gen>(
        S, [&] { return std::make_unique<TKel3DModel_Gen>(p); },
        [](TKel3DModel_Gen& m, TStream& B) {
            // Blocks written without the mesh block end after the record.
            if (BytesLeft(B) > 0)
                ReadBlockStrict(B, [&](TStream& T) { m.LoadMeshFromStream(T); });
        });
}

std::int32_t ReadHigh(TStream& S, std::int64_t perEntry) {
    std::int32_t h = 0;
    ReadValue(S, h);
    if (h < -1 || (static_cast<std::int64_t>(h) + 1) * perEntry > BytesLeft(S))
        throw EReadError("経路ブロックのモデル数が不正です");
    return h;
}

template <class M> void ReadList(TStream& S, TModelAry<M>& a, const TRDGetMstProc& p) {
    const std::int32_t h = ReadHigh(S, 4);
    a.clear();
    for (std::int32_t i = 0; i <= h; ++i)
        a.push_back(ReadModel<M>(S, [&] { return std::make_unique<M>(p); }));
}

bool ReadFlag(TStream& S) {
    std::uint8_t b = 0;
    ReadValue(S, b);
    if (b > 1)
        throw EReadError("経路ブロックのフラグが不正です");
    return b == 1;
}

template <class M>
void ReadFlagged(TStream& S, std::unique_ptr<M>& m, const std::function<std::unique_ptr<M>()>& make) {
    m.reset();
    if (ReadFlag(S))
        m = ReadModel<M>(S, make);
}

} // namespace

TRDRoute::TRDRoute(TRDRouteList* AParentList, TGLPanelBase* AGLPanel, const std::string& APlnName)
    : FParentList(AParentList), FGLPanel(AGLPanel) {
    FPlnName = APlnName;
}

TRDRoute::~TRDRoute() {
    ClearModelData();
}

TACOperation TRDRoute::GetACOperation() const {
    return FParentList ? FParentList->ACOperation() : TACOperation::acoNone;
}

void TRDRoute::Clear() {
    ClearModelData();
    TRDRouteData::Clear();
}

int TRDRoute::IndexOfParentList(const TDataFileCtl* ADataFileCtl) const {
    return FParentList ? FParentList->IndexOf(ADataFileCtl) : -1;
}
int TRDRoute::IndexOfParentList(const TRDRoute* ARoute) const {
    return FParentList ? FParentList->IndexOf(ARoute) : -1;
}
std::int32_t TRDRoute::ParentIndexOfRoute(const TRDRouteData* Route) const {
    return IndexOfParentList(dynamic_cast<const TRDRoute*>(Route));
}
TRDRoute* TRDRoute::ItemsOfParentList(int nIdx) const {
    if (!FParentList || nIdx < 0 || nIdx >= FParentList->Count())
        return nullptr;
    return FParentList->Items(nIdx);
}

// ---- building

namespace {
// The list's driver (its progress and hooks), else the standard one.
template <class F> void WithDriver(TRDRoute& R, F&& f) {
    if (R.ParentList() && R.ParentList()->BuildDriver()) {
        f(*R.ParentList()->BuildDriver());
        return;
    }
    TRouteBuildDriver d;
    f(d);
}
} // namespace

void TRDRoute::MakeObjectModel(bool ARoadMode) {
    WithDriver(*this, [&](TRouteBuildDriver& d) { d.MakeObjectModel(*this, ARoadMode); });
}
void TRDRoute::MakeObjectModel_OfkPitch() {
    WithDriver(*this, [&](TRouteBuildDriver& d) { d.MakeObjectModel_OfkPitch(*this); });
}
void TRDRoute::MakeObjectModel_OfkPitchText() {
    WithDriver(*this, [&](TRouteBuildDriver& d) { d.MakeObjectModel_OfkPitchText(*this); });
}

void TRDRoute::AllocStaList() {
    FStaLists.Alloc(*this);
}

TStaList* TRDRoute::GetStaList(int nAreaIdx) {
    return FStaLists.Get(*this, nAreaIdx, FParentList ? FParentList->DivLine() : false);
}

TTeskRDCacheData* TRDRoute::GetCacheData() const {
    TTeskRDCacheList* caches = FParentList ? FParentList->CacheList() : nullptr;
    const TDataFileCtl* d = DataFileCtl();
    if (!caches || !d || !d->lpName)
        return nullptr;
    const int i = caches->IndexOfName(Utf16ToUtf8(d->lpName), true);
    return i < 0 ? nullptr : caches->GetItems(i);
}

TRDGetMstProc TRDRoute::MstGetter() const {
    // Asked at call time, so a route moved to another list finds that list's master.
    return [this]() -> TRDMST* { return FParentList ? FParentList->RDMST() : nullptr; };
}

void TRDRoute::ClearModelData() {
    FreeGLLists();
    RomenModel.clear();
    WLineModel.clear();
    BrdModel.clear();
    TnlModel.clear();
    CLMModel.clear();
    NoriModel_Kiri.clear();
    NoriModel_Mori.clear();
    for (auto& g : GenModel)
        g.reset();
    BarrierModel.clear();
    GuardModel.clear();
    KimenModel.clear();
    BoxModel.clear();
    SecchiModel.reset();
    RailDataModel.reset();
    SignModel.reset();
    RampModel.reset();
    ZebraModel.reset();
    NoseModel.reset();
    OfkPitchModel.reset();
    OfkPitchTextModel.reset();
    RailModel.reset();
    MakuragiModel.reset();
    ConcreteModel.reset();
}

void TRDRoute::OffsetPoints(TKel3DModel* Model, std::int8_t Sign) const {
    if (!Model || !FParentList || !FParentList->OrgPoint())
        return;
    const TPointX& o = *FParentList->OrgPoint();
    Model->OffsetXYZ(Sign * o.dY, Sign * o.dX, Sign * o.dZ);
}

void TRDRoute::OffsetObjectModel(std::int8_t Sign) {
    ForEachModel([&](TKel3DModel& m) { OffsetPoints(&m, Sign); });
}

void TRDRoute::OffsetObjectModel_OfkPitch(std::int8_t Sign) {
    OffsetPoints(OfkPitchModel.get(), Sign);
    OffsetPoints(OfkPitchTextModel.get(), Sign);
}

void TRDRoute::OffsetObjectModel_OfkPitchText(std::int8_t Sign) {
    OffsetPoints(OfkPitchTextModel.get(), Sign);
}

// ---- scene file block

void TRDRoute::Road3DSaveToStream(TStream& Stm) const {
    WriteBlock(Stm, [&](TStream& S) {
        WriteList(S, RomenModel, true);
        WriteList(S, WLineModel, true);
        WritePairs(S, NoriModel_Kiri, FPlotNori);
        WritePairs(S, NoriModel_Mori, FPlotNori);
        WriteList(S, BarrierModel, FPlotBarrier);
        WriteList(S, GuardModel, FPlotGuard);
        WriteList(S, KimenModel, PlotKimen());
        if (PlotGen()) {
            WriteValue(S, std::int32_t{1});
            WriteGenModel(S, GenModel[0].get());
            WriteGenModel(S, GenModel[1].get());
        } else {
            WriteValue(S, std::int32_t{-1});
        }
        WriteList(S, BrdModel, PlotBrd());
        WriteList(S, TnlModel, PlotTnl());
        WriteFlagged(S, RampModel.get(), FPlotRamp);
        WriteFlagged(S, ZebraModel.get(), true);
        WriteFlagged(S, NoseModel.get(), true);
        WriteFlagged(S, RailDataModel.get(), true);
        WriteFlagged(S, RailModel.get(), PlotRail());
        WriteFlagged(S, MakuragiModel.get(), PlotMakuragi());
        WriteFlagged(S, ConcreteModel.get(), true);
        WriteFlagged(S, OfkPitchModel.get(), FPlotOfkPitch);
        WriteFlagged(S, OfkPitchTextModel.get(), FPlotOfkPitch);
        if (WriteFlagged(S, SecchiModel.get(), FPlotSecchi))
            WriteBlock(S, [&](TStream& B) { FSecchiData.SaveToStream(B); });
        if (WriteFlagged(S, SignModel.get(), FPlotSign))
            WriteBlock(S, [&](TStream& B) { FSignData.SaveToStream(B); });
        WriteList(S, CLMModel, true);
        WriteList(S, BoxModel, PlotBox());
    });
}

void TRDRoute::Road3DLoadFromStream(TStream& Stm) {
    TRDRoute r(FParentList, nullptr, "");
    const TRDGetMstProc p = MstGetter();
    auto plain = [] { return std::make_unique<TKel3DModel>(); };
    TRawRowData secchi = FSecchiData;
    TRawRowData sign = FSignData;
    ReadBlockStrict(Stm, [&](TStream& S) {
        ReadList(S, r.RomenModel, p);
        ReadList(S, r.WLineModel, p);
        for (TNoriModelAry* a : {&r.NoriModel_Kiri, &r.NoriModel_Mori}) {
            const std::int32_t h = ReadHigh(S, 8);
            for (std::int32_t i = 0; i <= h; ++i) {
                TNoriModelPair pair;
                for (auto& m : pair)
                    m = ReadModel<TKel3DModel_Nori>(S, [&] { return std::make_unique<TKel3DModel_Nori>(p); });
                a->push_back(std::move(pair));
            }
        }
        ReadList(S, r.BarrierModel, p);
        ReadList(S, r.GuardModel, p);
        ReadList(S, r.KimenModel, p);
        const std::int32_t hg = ReadHigh(S, 4);
        if (hg > 1)
            throw EReadError("現況モデルの数が不正です");
        for (std::int32_t i = 0; i <= hg; ++i)
            r.GenModel[static_cast<std::size_t>(i)] = ReadGenModel(S, p);
        ReadList(S, r.BrdModel, p);
        ReadList(S, r.TnlModel, p);
        ReadFlagged<TKel3DModel>(S, r.RampModel, plain);
        ReadFlagged<TKel3DModel>(S, r.ZebraModel, plain);
        ReadFlagged<TKel3DModel>(S, r.NoseModel, plain);
        ReadFlagged<TKel3DModel_RailData>(S, r.RailDataModel,
                                          [&] { return std::make_unique<TKel3DModel_RailData>(p); });
        auto romen = [&] { return std::make_unique<TKel3DModel_Romen>(p); };
        ReadFlagged<TKel3DModel_Romen>(S, r.RailModel, romen);
        ReadFlagged<TKel3DModel_Romen>(S, r.MakuragiModel, romen);
        ReadFlagged<TKel3DModel_Romen>(S, r.ConcreteModel, romen);
        ReadFlagged<TKel3DModel_OfkPitch>(S, r.OfkPitchModel,
                                          [&] { return std::make_unique<TKel3DModel_OfkPitch>(p); });
        ReadFlagged<TKel3DModel_OfkPitch_Param>(
            S, r.OfkPitchTextModel, [&] { return std::make_unique<TKel3DModel_OfkPitch_Param>(p); });
        if (ReadFlag(S)) {
            r.SecchiModel = ReadModel<TKel3DModel>(S, plain);
            ReadBlockStrict(S, [&](TStream& B) { secchi.LoadFromStream(B); });
        }
        if (ReadFlag(S)) {
            r.SignModel = ReadModel<TKel3DModel>(S, plain);
            ReadBlockStrict(S, [&](TStream& B) { sign.LoadFromStream(B); });
        }
        ReadList(S, r.CLMModel, p);
        if (BytesLeft(S) > 0)
            ReadList(S, r.BoxModel, p);
    });
    ClearModelData();
    RomenModel.swap(r.RomenModel);
    WLineModel.swap(r.WLineModel);
    NoriModel_Kiri.swap(r.NoriModel_Kiri);
    NoriModel_Mori.swap(r.NoriModel_Mori);
    GenModel.swap(r.GenModel);
    BarrierModel.swap(r.BarrierModel);
    GuardModel.swap(r.GuardModel);
    KimenModel.swap(r.KimenModel);
    BrdModel.swap(r.BrdModel);
    TnlModel.swap(r.TnlModel);
    RampModel.swap(r.RampModel);
    ZebraModel.swap(r.ZebraModel);
    NoseModel.swap(r.NoseModel);
    RailDataModel.swap(r.RailDataModel);
    RailModel.swap(r.RailModel);
    MakuragiModel.swap(r.MakuragiModel);
    ConcreteModel.swap(r.ConcreteModel);
    OfkPitchModel.swap(r.OfkPitchModel);
    OfkPitchTextModel.swap(r.OfkPitchTextModel);
    SecchiModel.swap(r.SecchiModel);
    SignModel.swap(r.SignModel);
    CLMModel.swap(r.CLMModel);
    BoxModel.swap(r.BoxModel);
    FSecchiData.Bytes.swap(secchi.Bytes);
    FSignData.Bytes.swap(sign.Bytes);
    FViewerMode = true;
}

// ---- display lists and drawing

TRDModelKind ModelKindOfList(TGLListKind k) {
    switch (k) {
    case glROAD:
    case glKIMEN:
    case glRAIL:
        return TRDModelKind::Romen;
    case glWLINE:
        return TRDModelKind::WhiteLine;
    case glNORI:
    case glNORI_EDGE:
        return TRDModelKind::Nori;
    case glGEN:
        return TRDModelKind::Gen;
    case glGUARD:
    case glGUARD_EDGE:
        return TRDModelKind::Guard;
    case glBARRIER:
    case glBARRIER_EDGE:
        return TRDModelKind::Barrier;
    case glBRD:
    case glBRD_EDGE:
        return TRDModelKind::Brd;
    case glTNL:
    case glTNL_EDGE:
        return TRDModelKind::Tnl;
    case glBOX:
    case glBOX_EDGE:
        return TRDModelKind::Box;
    case glCLM:
    case glCLM_EDGE:
        return TRDModelKind::CLM;
    case glRAILDATA:
    case glRAILDATA_EDGE:
        return TRDModelKind::RailData;
    case glOFKPITCH:
        return TRDModelKind::OfkPitch;
    case glOFKPITCHTEXT:
        return TRDModelKind::OfkPitchParam;
    default:
        return TRDModelKind::Plain; // installed objects, signs, ramps
    }
}

const char* TRDRoute::GLListName(TGLListKind k) {
    return (k >= 0 && k < glListKindCount) ? kGLListNames[k] : "";
}

std::int32_t TRDRoute::GLListByName(const std::string& PropName) const {
    const std::string prefix = "GLList_";
    if (PropName.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const std::string n = PropName.substr(prefix.size());
    for (int k = 0; k < glListKindCount; ++k)
        if (n == kGLListNames[k])
            return k == glRAILDATA || k == glRAILDATA_EDGE ? 0 : FGLList[static_cast<std::size_t>(k)];
    return 0;
}

void TRDRoute::FreeGLLists() {
    if (!FGLPanel)
        return;
    for (auto& id : FGLList) {
        if (id != 0)
            FGLPanel->FreeDisplayList(static_cast<GLuint>(id));
        id = 0;
    }
}

void TRDRoute::DrawModel(TKel3DModel* m, TOutputMode OutputMode, TDrawType DrawType, double LWFactor,
                         TDovCanvas* Dov, TRosenOutputType DxfType) {
    if (!m)
        return;
    m->SetDrawType(DrawType);
    m->SetLWFactor(LWFactor < 1.0 ? 1.0 : LWFactor);
    if (OutputMode == TOutputMode::omOpenGL) {
        m->SetOutputMode(OutputMode);
        m->MakeGLObject();
    } else if (Dov) {
        // The figures go into the canvas; the model is back on OpenGL output
        // afterwards, so that no later build writes to a finished canvas.
        m->SetDxfType(DxfType);
        m->SetOutputMode(OutputMode, Dov);
        const TScopeRestore back([m] { m->SetOutputMode(TOutputMode::omOpenGL, nullptr); });
        m->MakeGLObject();
    } else {
        m->SetOutputMode(OutputMode);
    }
}

std::string TRDRoute::OutputLayerName(std::int32_t Kind, const char* Fixed) const {
    std::string s;
    if (Fixed) {
        s = Fixed;
    } else {
        const TRDMST* m = RDMST();
        const std::int32_t n = m ? m->LayerList().Count() : 0;
        if (n <= 0)
            return s;
        const TCSXFSetLAYERS& set = m->LayerList().GetItems(std::clamp(LayerIdx(), 0, n - 1));
        if (!set.ValidIndex(Kind))
            return s;
        s = FromAnsi(set.GetLineName(Kind));
    }
    const std::string no = std::to_string((FParentList ? FParentList->IndexOf(this) : 0) + 1);
    for (std::size_t p = 0; (p = s.find('%', p)) != std::string::npos;)
        if (p + 1 < s.size() && (s[p + 1] == 'd' || s[p + 1] == 'D')) {
            s.replace(p, 2, no);
            p += no.size();
        } else {
            ++p;
        }
    return s;
}

std::int32_t TRDRoute::OutputLayerColor(std::int32_t Kind) const {
    // The colour-set entry of each layer kind; -1: colour 7.
    static constexpr int kEntry[13] = {1, -1, 8, 8, 10, -1, -1, -1, -1, 1, -1, -1, -1};
    const int entry = Kind >= 0 && Kind < 13 ? kEntry[Kind] : -1;
    const TRDMST* m = RDMST();
    if (entry < 0 || !m || m->ColorList().Count() == 0)
        return 7;
    const std::int32_t n = m->ColorList().Count();
    const TRDCrolor* c = m->ColorList().GetItem(ColorIdx() >= 0 && ColorIdx() < n ? ColorIdx() : 0);
    return brelRGBToColorNo(static_cast<std::uint32_t>(c->Color[static_cast<std::size_t>(entry)]));
}

namespace {

// The output of a route's models: each kind on a layer of its own (in a
// drawing), each model through the route's drawing call in the output type
// asked for, or in another where a kind takes its own.
struct TModelOutput {
    std::function<void(std::int32_t, const char*)> Layer;
    std::function<void(TKel3DModel*, TRosenOutputType)> DrawAs;
    TRosenOutputType DxfType;

    void OnLayer(std::int32_t kind, const char* fixed = nullptr) const { Layer(kind, fixed); }
    void Draw(TKel3DModel* m) const { DrawAs(m, DxfType); }
    template <class Ary> void All(Ary& ary) const {
        for (auto& m : ary)
            Draw(m.get());
    }
    template <class Ary> void Edged(Ary& ary, bool on) const {
        for (auto& m : ary)
            if (m) {
                m->SetDrawEdge(on);
                Draw(m.get());
                m->SetDrawEdge(false);
            }
    }
    void Nori(TNoriModelAry& a, bool e) const {
        for (auto& p : a)
            for (auto& m : p)
                if (m) {
                    m->SetDxfType(DxfType);
                    m->SetDrawEdge(e);
                    Draw(m.get());
                }
    }
};

// The road surface, and on railway routes the formation level, the rails,
// the sleepers and the concrete.
void DrawSurfaces(TRDRoute& r, TDrawItems items, const TModelOutput& out) {
    if (HasDrawItem(items, diRomen)) {
        out.OnLayer(0);
        out.All(r.RomenModel);
        if (r.PlotKimen() && !r.KimenModel.empty()) {
            out.OnLayer(0, "RW_KIMEN_%d");
            out.All(r.KimenModel);
        }
        if (r.PlotRail() && r.RailModel) {
            out.OnLayer(0, "RW_RAIL_%d");
            out.Draw(r.RailModel.get());
        }
        if (r.PlotMakuragi() && r.MakuragiModel) {
            out.OnLayer(0, "RW_MAKURAGI_%d");
            out.Draw(r.MakuragiModel.get());
        }
        if (r.ConcreteModel) {
            out.OnLayer(0, "RW_CONCRETE_%d");
            out.Draw(r.ConcreteModel.get());
        }
    }
}

// The lane lines, the nose and the zebra marks (as lines in perspective,
// else as triangles).
void DrawLinesAndNose(TRDRoute& r, TDrawItems items, TDrawType DrawType, const TModelOutput& out) {
    if (HasDrawItem(items, diLine)) {
        out.OnLayer(1);
        out.All(r.WLineModel);
    }
    if (r.FPlotRamp && HasDrawItem(items, diNose)) {
        out.OnLayer(0);
        out.Draw(r.NoseModel.get());
    }
    if (r.FPlotRamp && HasDrawItem(items, diZebra)) {
        out.OnLayer(9);
        const TRosenOutputType zebra =
            DrawType == TDrawType::dtPers ? TRosenOutputType::rtPolyline : TRosenOutputType::rtTriangle;
        if (r.ZebraModel)
            r.ZebraModel->SetDxfType(zebra);
        out.DrawAs(r.ZebraModel.get(), zebra);
    }
}

// The cut and fill slopes and their edges.
void DrawSlopes(TRDRoute& r, TDrawItems items, const TModelOutput& out) {
    if (r.FPlotNori && HasDrawItem(items, diNoriKiri)) {
        out.OnLayer(2);
        out.Nori(r.NoriModel_Kiri, false);
    }
    if (r.FPlotNori && HasDrawItem(items, diNoriMori)) {
        out.OnLayer(3);
        out.Nori(r.NoriModel_Mori, false);
    }
    if (r.FPlotNori && HasDrawItem(items, diNoriEdge)) {
        out.OnLayer(3);
        out.Nori(r.NoriModel_Kiri, true);
        out.Nori(r.NoriModel_Mori, true);
    }
}

// The existing ground, the barriers, the guardrails, the installations and
// the signs, with their edges where edges are drawn.
void DrawRoadside(TRDRoute& r, TDrawItems items, bool edge, const TModelOutput& out) {
    if (r.FPlotGen && HasDrawItem(items, diGen)) {
        out.OnLayer(4);
        out.All(r.GenModel);
    }
    if (r.FPlotBarrier && HasDrawItem(items, diBarrier)) {
        out.OnLayer(6);
        out.Edged(r.BarrierModel, false);
    }
    if (edge && r.FPlotBarrier && HasDrawItem(items, diBarrierEdge)) {
        out.OnLayer(6);
        out.Edged(r.BarrierModel, true);
    }
    if (r.FPlotGuard && HasDrawItem(items, diGuard)) {
        out.OnLayer(5);
        out.Edged(r.GuardModel, false);
    }
    if (edge && r.FPlotGuard && HasDrawItem(items, diGuardEdge)) {
        out.OnLayer(5);
        out.Edged(r.GuardModel, true);
    }
    if (r.FPlotSecchi && HasDrawItem(items, diSecchi)) {
        out.OnLayer(7);
        out.Draw(r.SecchiModel.get());
    }
    if (r.FPlotSign && HasDrawItem(items, diSign)) {
        out.OnLayer(8);
        out.Draw(r.SignModel.get());
    }
    if (edge && r.FPlotSign && HasDrawItem(items, diSignEdge) && r.SignModel) {
        out.OnLayer(8);
        const TModelType t = r.SignModel->ModelType();
        r.SignModel->SetModelType(TModelType::mtPolyline);
        out.Draw(r.SignModel.get());
        r.SignModel->SetModelType(t);
    }
}

// The bridges, the tunnels and the boxes, with their edges.
void DrawStructures(TRDRoute& r, TDrawItems items, bool edge, const TModelOutput& out) {
    if (r.PlotBrd() && HasDrawItem(items, diBrd)) {
        out.OnLayer(10);
        out.Edged(r.BrdModel, false);
    }
    if (edge && r.PlotBrd() && HasDrawItem(items, diBrdEdge)) {
        out.OnLayer(10);
        out.Edged(r.BrdModel, true);
    }
    if (r.PlotTnl() && HasDrawItem(items, diTnl)) {
        out.OnLayer(11);
        out.Edged(r.TnlModel, false);
    }
    if (edge && r.PlotTnl() && HasDrawItem(items, diTnlEdge)) {
        out.OnLayer(11);
        out.Edged(r.TnlModel, true);
    }
    if (r.PlotBox() && HasDrawItem(items, diBox)) {
        out.OnLayer(12);
        out.Edged(r.BoxModel, false);
    }
    if (edge && r.PlotBox() && HasDrawItem(items, diBoxEdge)) {
        out.OnLayer(12);
        out.Edged(r.BoxModel, true);
    }
}

// The railway's clearance envelopes and the road's, with their edges.
void DrawClearances(TRDRoute& r, TDrawItems items, bool edge, const TModelOutput& out) {
    const bool rail = r.PlotRailData() || r.PlotTrolley();
    if (rail && r.RailDataModel && HasDrawItem(items, diRailData)) {
        out.OnLayer(0, "RW_KENGENKAI_%d");
        r.RailDataModel->SetDrawEdge(false);
        out.Draw(r.RailDataModel.get());
    }
    if (edge && rail && r.RailDataModel && HasDrawItem(items, diRailDataEdge)) {
        out.OnLayer(0, "RW_KENGENKAI_%d");
        r.RailDataModel->SetDrawEdge(true);
        out.Draw(r.RailDataModel.get());
        r.RailDataModel->SetDrawEdge(false);
    }
    if (r.PlotCLM() && HasDrawItem(items, diCLM)) {
        out.OnLayer(0, "RDC_KENGENKAI_%d");
        out.Edged(r.CLMModel, false);
    }
    if (edge && r.PlotCLM() && HasDrawItem(items, diCLMEdge)) {
        out.OnLayer(0, "RDC_KENGENKAI_%d");
        out.Edged(r.CLMModel, true);
    }
}

// The ramp and the cross-section pitch marks with their labels.
void DrawRampAndPitch(TRDRoute& r, TDrawItems items, const TModelOutput& out) {
    if (r.FPlotRamp && HasDrawItem(items, diRamp) && r.RampModel) {
        out.OnLayer(9);
        r.RampModel->SetDxfType(out.DxfType);
        out.Draw(r.RampModel.get());
    }
    if (r.FPlotOfkPitch && HasDrawItem(items, diOfkPitch))
        out.Draw(r.OfkPitchModel.get());
    if (r.FPlotOfkPitch && HasDrawItem(items, diOfkPitchText))
        out.Draw(r.OfkPitchTextModel.get());
}

} // namespace

void TRDRoute::DrawGLObject(TOutputMode OutputMode, TRosenOutputType DxfType, TDrawType DrawType,
                            TDrawItems DrawItems, double LWFactor, TDovCanvas* Dov) {
    if (OutputMode == TOutputMode::omDXF && !Dov)
        throw EKelError("calling Rule Error");
    TFpuGuard fpu;
    const bool edge = FParentList ? FParentList->PlotEdge() : true;
    // Drawing output puts each kind on a layer of its own, named after the
    // road master's SXF layer set; the railway layers have fixed names in
    // the colour of the road surface.
    auto layer = [&](std::int32_t kind, const char* fixed) {
        if (!Dov)
            return;
        const std::string name = OutputLayerName(kind, fixed);
        if (!name.empty())
            Dov->SetLayerNo(Dov->addLayer(ToAnsi(name), OutputLayerColor(fixed ? 0 : kind), 0));
    };
    const TModelOutput out{layer,
                           [&](TKel3DModel* m, TRosenOutputType type) {
                               DrawModel(m, OutputMode, DrawType, LWFactor, Dov, type);
                           },
                           DxfType};
    DrawSurfaces(*this, DrawItems, out);
    DrawLinesAndNose(*this, DrawItems, DrawType, out);
    DrawSlopes(*this, DrawItems, out);
    DrawRoadside(*this, DrawItems, edge, out);
    DrawStructures(*this, DrawItems, edge, out);
    DrawClearances(*this, DrawItems, edge, out);
    DrawRampAndPitch(*this, DrawItems, out);
}

void TRDRoute::MakeGLObject(TDrawType DrawType, double LWFactor) {
    if (!FGLPanel)
        return;
    TFpuGuard fpu;
    FreeGLLists();
    const bool made = glGetString(GL_VERSION) == nullptr;
    if (made)
        FGLPanel->MakeCurrent();
    const TScopeRestore release([p = FGLPanel, made] {
        if (made)
            p->ReleaseContext();
    });
    struct TRow {
        TGLListKind k;
        bool on;
        TDrawItems items;
    };
    const TRow rows[] = {
        {glROAD, true, DrawItems(diRomen)},
        {glWLINE, true, DrawItems(diLine)},
        {glNORI, FPlotNori, DrawItems(diNoriKiri, diNoriMori)},
        {glNORI_EDGE, FPlotNori, DrawItems(diNoriEdge)},
        {glGEN, FPlotGen, DrawItems(diGen)},
        {glBARRIER_EDGE, FPlotBarrier, DrawItems(diBarrierEdge)},
        {glBARRIER, FPlotBarrier, DrawItems(diBarrier)},
        {glGUARD_EDGE, FPlotGuard, DrawItems(diGuardEdge)},
        {glGUARD, FPlotGuard, DrawItems(diGuard)},
        {glSECCHI, FPlotSecchi, DrawItems(diSecchi)},
        {glSIGN, FPlotSign, DrawItems(diSign)},
        {glSIGN_EDGE, FPlotSign, DrawItems(diSignEdge)},
        {glBRD, PlotBrd(), DrawItems(diBrd)},
        {glBRD_EDGE, PlotBrd(), DrawItems(diBrdEdge)},
        {glTNL, PlotTnl(), DrawItems(diTnl)},
        {glTNL_EDGE, PlotTnl(), DrawItems(diTnlEdge)},
        {glBOX, PlotBox(), DrawItems(diBox)},
        {glBOX_EDGE, PlotBox(), DrawItems(diBoxEdge)},
        {glRAILDATA, PlotRailData(), DrawItems(diRailData)},
        {glRAILDATA_EDGE, PlotRailData(), DrawItems(diRailDataEdge)},
        {glCLM, PlotCLM(), DrawItems(diCLM)},
        {glCLM_EDGE, PlotCLM(), DrawItems(diCLMEdge)},
        {glRAMP, FPlotRamp, DrawItems(diRamp)},
        {glNOSE, FPlotRamp, DrawItems(diNose)},
        {glZEBRA, FPlotRamp, DrawItems(diZebra)},
        {glOFKPITCH, FPlotOfkPitch, DrawItems(diOfkPitch)},
        {glOFKPITCHTEXT, FPlotOfkPitch, DrawItems(diOfkPitchText)},
    };
    glEnableClientState(GL_VERTEX_ARRAY);
    for (const TRow& row : rows) {
        auto& id = FGLList[static_cast<std::size_t>(row.k)];
        if (id != 0 || !row.on)
            continue;
        id = static_cast<std::int32_t>(FGLPanel->MakeDisplayList());
        glNewList(static_cast<GLuint>(id), GL_COMPILE);
        DrawGLObject(TOutputMode::omOpenGL, TRosenOutputType::rtTriangle, DrawType, row.items, LWFactor);
        glEndList();
    }
}

} // namespace kel
