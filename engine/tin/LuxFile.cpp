#include "engine/tin/LuxFile.h"

#include "core/base/ScopedSetter.h"
#include "engine/dov/DovFile.h"
#include "engine/tin/LuGuideStyle.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

namespace kel {

namespace {

// Keeps nothing; measures the extent of what a save procedure writes.
class TCountStream : public TStream {
public:
    void Clear() { FPosition = FSize = 0; }
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void*, int64_t Count) override {
        if (Count <= 0)
            return 0;
        FPosition += Count;
        FSize = std::max(FSize, FPosition);
        return Count;
    }
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
        const int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : FSize;
        FPosition = std::max<int64_t>(0, base + Offset);
        return FPosition;
    }
    int64_t Size() override { return FSize; }

private:
    int64_t FPosition = 0;
    int64_t FSize = 0;
};

} // namespace

const uint8_t kLuxMagic[16] = {'O', 'r', 'v', '-', 'L', 'u', ' ',  'L',
                               'u', 'x', 'F', 'I', 'L', 'E', 0x1A, 0x00};

bool IsOpaqueLuxChunk(int AType) {
    switch (AType) {
    case __LU_HVMST__:
    case __LU_MAKETIN_INFO__:
    case __LU_LANDXMLINFO__:
    case __LU_CSINFO__:
    case __LU_DMGRIDINFO__:
        return true;
    default:
        return false;
    }
}

namespace {

std::array<std::atomic<TLuxChunkItemFactory>, kLuxDataTypeCount>& ItemFactories() {
    static std::array<std::atomic<TLuxChunkItemFactory>, kLuxDataTypeCount> f{};
    return f;
}

} // namespace

TLuxChunkItemFactory RegisterLuxChunkItem(TLuxDataType AType, TLuxChunkItemFactory AFactory) {
    if (!IsOpaqueLuxChunk(AType))
        throw EKelError("RegisterLuxChunkItem: 登録できないデータ種別です");
    return ItemFactories()[AType].exchange(AFactory);
}

TLuxChunkItemFactory LuxChunkItemFactory(TLuxDataType AType) {
    return AType < kLuxDataTypeCount ? ItemFactories()[AType].load() : nullptr;
}

struct TLuxFile::TData {
    std::unique_ptr<TLuLineList> LuLines = std::make_unique<TLuLineList>();
    std::vector<std::string> RstList;
    TDwaDelaunayList MeshList;
    TDwaSoilLayerList SoilList;
    TMakeContourInfo ContourInfo;
    TLu3dViewData ViewData;
    TLuLineStyleList LineStyles;
    TLu3DViewGuideStyleList GuideStyles = [] {
        TLu3DViewGuideStyleList l;
        l.Init();
        return l;
    }();
    bool LineStylesRead = false; // a line-style chunk was read into this set
    std::array<std::vector<uint8_t>, kLuxDataTypeCount> Opaque;
    std::array<std::unique_ptr<TLuxChunkItem>, kLuxDataTypeCount> Items;

    // The LandXML information survives clearing and is the starting value
    // of a read.
    void KeepLandXmlInfo(const TData& from) {
        Opaque[__LU_LANDXMLINFO__] = from.Opaque[__LU_LANDXMLINFO__];
        if (const auto& item = from.Items[__LU_LANDXMLINFO__])
            Items[__LU_LANDXMLINFO__] = item->Clone();
    }
};

// ---------------------------------------------------------------------------

void TMakeContourInfo::LoadFromStream(TStream& S) {
    TMakeContourInfo_Rec r;
    if (BytesLeft(S) < int64_t(sizeof r))
        throw EReadError("等高線設定が不足しています");
    S.ReadBuffer(&r, sizeof r);
    if (!(r.MojiSize > 0))
        r.MojiSize = 3.5;
    Rec = r;
}

void TLu3dViewData::Clear() {
    BrowserMode = bmOrvLu;
    BrowserShowFlgs = 0;
    BrowserModelData = bmdOrvLu;
    ClearModelCtl();
}

void TLu3dViewData::ClearModelCtl() {
    ModelCtl = false;
    ZoomFact = 100;
    VPoint = TPointX(0, 0, 0);
    Rotate = TPointX(315, 0, 0);
}

void TLu3dViewData::SaveToStream(TStream& S) const {
    WriteValue(S, BrowserMode);
    WriteValue(S, BrowserModelData);
    WriteValue(S, BrowserShowFlgs);
    WriteBoolean(S, ModelCtl);
    WriteValue(S, ZoomFact);
    for (const TPointX* p : {&VPoint, &Rotate}) {
        WriteValue(S, p->dX);
        WriteValue(S, p->dY);
        WriteValue(S, p->dZ);
    }
}

void TLu3dViewData::LoadFromStream(TStream& S) {
    TLu3dViewData d;
    ReadValue(S, d.BrowserMode);
    if (!IsStreamEnd(S)) {
        ReadValue(S, d.BrowserModelData);
        ReadValue(S, d.BrowserShowFlgs);
    }
    if (!IsStreamEnd(S)) {
        d.ModelCtl = ReadBoolean(S);
        ReadValue(S, d.ZoomFact);
        for (TPointX* p : {&d.VPoint, &d.Rotate}) {
            ReadValue(S, p->dX);
            ReadValue(S, p->dY);
            ReadValue(S, p->dZ);
        }
    }
    const bool ok = d.BrowserMode == bmPLAN ? (d.BrowserModelData == bmdPLAN || d.BrowserModelData == bmdRVIN)
                                            : d.BrowserModelData == bmdOrvLu;
    if (!ok && d.BrowserMode == bmOrvLu)
        d.BrowserModelData = bmdOrvLu;
    if (!ok && d.BrowserMode == bmPLAN)
        d.BrowserModelData = bmdPLAN;
    *this = d;
}

// ---------------------------------------------------------------------------

TLuxFile::TLuxFile() : FData(std::make_unique<TData>()) {
    InitIoInfo();
}
TLuxFile::~TLuxFile() = default;

std::function<void(TLuxFile&)>& TLuxFile::AdjustRstFileNameHook() {
    static std::function<void(TLuxFile&)> hook;
    return hook;
}
std::function<void(TLuxFile&, const TLuDataTypeBoolean&)>& TLuxFile::AdjustCsInfoHook() {
    static std::function<void(TLuxFile&, const TLuDataTypeBoolean&)> hook;
    return hook;
}

TLuLineList& TLuxFile::LuLines() const {
    return *Cur().LuLines;
}
void TLuxFile::SetLuLines(std::unique_ptr<TLuLineList> ALines) {
    if (ALines)
        Cur().LuLines = std::move(ALines);
}
std::vector<std::string>& TLuxFile::LuRstList() const {
    return Cur().RstList;
}
TDwaDelaunayList& TLuxFile::MeshList() const {
    return Cur().MeshList;
}
TDwaSoilLayerList& TLuxFile::SoilList() const {
    return Cur().SoilList;
}
TMakeContourInfo& TLuxFile::MakeContourInfo() const {
    return Cur().ContourInfo;
}
TLu3dViewData& TLuxFile::Lu3DViewData() const {
    return Cur().ViewData;
}
std::vector<uint8_t>& TLuxFile::OpaqueChunk(TLuxDataType AType) const {
    return Cur().Opaque[AType];
}

TLuxChunkItem* TLuxFile::ChunkItem(TLuxDataType AType) const {
    const TLuxChunkItemFactory make = LuxChunkItemFactory(AType);
    if (!make)
        return nullptr;
    TData& d = Cur();
    std::unique_ptr<TLuxChunkItem>& item = d.Items[AType];
    if (!item) {
        std::unique_ptr<TLuxChunkItem> fresh = make();
        if (!fresh)
            return nullptr;
        std::vector<uint8_t>& kept = d.Opaque[AType];
        if (!kept.empty()) {
            TMemoryStream m;
            m.WriteBuffer(kept.data(), int64_t(kept.size()));
            m.SetPosition(0);
            fresh->LoadFromStream(m);
            kept.clear();
        }
        item = std::move(fresh);
    }
    return item.get();
}

std::vector<uint8_t> TLuxFile::ChunkBytes(TLuxDataType AType) const {
    if (TLuxChunkItem* item = ChunkItem(AType)) {
        TMemoryStream m;
        item->SaveToStream(m);
        const auto* p = static_cast<const uint8_t*>(m.Memory());
        return std::vector<uint8_t>(p, p + m.Size());
    }
    return IsOpaqueLuxChunk(AType) ? Cur().Opaque[AType] : std::vector<uint8_t>();
}

void TLuxFile::SetChunkBytes(TLuxDataType AType, const std::vector<uint8_t>& ABytes) {
    if (const TLuxChunkItemFactory make = LuxChunkItemFactory(AType)) {
        std::unique_ptr<TLuxChunkItem> fresh = make();
        TMemoryStream m;
        if (!ABytes.empty())
            m.WriteBuffer(ABytes.data(), int64_t(ABytes.size()));
        m.SetPosition(0);
        fresh->LoadFromStream(m);
        Cur().Items[AType] = std::move(fresh);
        Cur().Opaque[AType].clear();
    } else if (IsOpaqueLuxChunk(AType)) {
        Cur().Opaque[AType] = ABytes;
    }
}
TLuLineStyleList& TLuxFile::LineStyles() const {
    return Cur().LineStyles;
}
TLu3DViewGuideStyleList& TLuxFile::GuideStyles() const {
    return Cur().GuideStyles;
}

void TLuxFile::InitIoInfo() {
    ClearIoInfo();
    auto set = [&](TLuxDataType t, TBlockStreamProc save, TBlockStreamProc load) {
        FLuxItemIO[t].SaveProc = std::move(save);
        FLuxItemIO[t].LoadProc = std::move(load);
    };
    set(
        __LU_HVIEW3__, [this](TStream& S) { LuLines().SaveToStream(S); },
        [this](TStream& S) { LuLines().LoadFromStream(S); });
    set(
        __LU_HVIEW2__, [this](TStream& S) { LuLines().SaveToStream_old2(S); },
        [this](TStream& S) { LuLines().LoadFromStream_old2(S); });
    set(
        __LU_HVIEW1__, [this](TStream& S) { LuLines().SaveToStream_old(S); },
        [this](TStream& S) { LuLines().LoadFromStream_old(S); });
    set(
        __LU_RST__, [this](TStream& S) { WriteAnsiLines(S, LuRstList()); },
        [this](TStream& S) { LuRstList() = ReadAnsiLines(S); });
    set(
        __LU_TIN__, [this](TStream& S) { MeshList().SaveToStream(S); },
        [this](TStream& S) { MeshList().LoadFromStream(S); });
    set(
        __LU_CONTOUR_INFO__, [this](TStream& S) { MakeContourInfo().SaveToStream(S); },
        [this](TStream& S) { MakeContourInfo().LoadFromStream(S); });
    set(
        __LU_3DVIEWDATA__, [this](TStream& S) { Lu3DViewData().SaveToStream(S); },
        [this](TStream& S) { Lu3DViewData().LoadFromStream(S); });
    set(
        __LU_SOILLAYER__, [this](TStream& S) { SoilList().SaveToStream(S); },
        [this](TStream& S) { SoilList().LoadFromStream(S); });
    // The user's settings take the line styles only once the whole file has
    // been read.
    set(
        __LU_LINESTYLE__, [this](TStream& S) { LineStyles().SaveToStream(S); },
        [this](TStream& S) {
            LineStyles().LoadFromStream(S, false);
            Cur().LineStylesRead = true;
        });
    set(
        __LU_GUIDESTYLE__, [this](TStream& S) { GuideStyles().SaveToStream(S); },
        [this](TStream& S) { GuideStyles().LoadFromStream(S); });
    FLuxItemIO[__LU_TIN__].SaveProc = TOwnLargeChunkSave{this, __LU_TIN__};
    FLuxItemIO[__LU_SOILLAYER__].SaveProc = TOwnLargeChunkSave{this, __LU_SOILLAYER__};
    for (int t = 0; t < kLuxDataTypeCount; ++t) {
        if (!IsOpaqueLuxChunk(t))
            continue;
        const auto type = static_cast<TLuxDataType>(t);
        set(
            type,
            [this, type](TStream& S) {
                if (const TLuxChunkItem* item = ChunkItem(type)) {
                    item->SaveToStream(S);
                    return;
                }
                const auto& b = OpaqueChunk(type);
                S.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
            },
            [this, type](TStream& S) {
                if (const TLuxChunkItemFactory make = LuxChunkItemFactory(type)) {
                    std::unique_ptr<TLuxChunkItem> item = make();
                    item->LoadFromStream(S);
                    Cur().Items[type] = std::move(item);
                    Cur().Opaque[type].clear();
                    return;
                }
                std::vector<uint8_t> b(static_cast<size_t>(BytesLeft(S)));
                if (!b.empty())
                    S.ReadBuffer(b.data(), static_cast<int64_t>(b.size()));
                OpaqueChunk(type) = std::move(b);
            });
    }
}

void TLuxFile::TOwnLargeChunkSave::operator()(TStream& S) const {
    if (Type == __LU_TIN__)
        File->MeshList().SaveToStream(S);
    else
        File->SoilList().SaveToStream(S);
}

void TLuxFile::ClearIoInfo() {
    for (auto& io : FLuxItemIO)
        io = TLuxItemIoInfo();
}

void TLuxFile::Clear() {
    FFileName.clear();
    auto d = std::make_unique<TData>();
    d->KeepLandXmlInfo(*FData);
    d->LuLines->SetDefDrawInfo(FData->LuLines->DefDrawInfo());
    FData = std::move(d);
}

void TLuxFile::EmptyData() {
    Clear();
    Set3DViewGuide_BrowMode();
}

std::function<void(TLuxFile&)>& TLuxFile::Set3DViewGuideBrowModeHook() {
    static std::function<void(TLuxFile&)> hook;
    return hook;
}

void TLuxFile::Set3DViewGuide_BrowMode() {
    if (Set3DViewGuideBrowModeHook()) {
        Set3DViewGuideBrowModeHook()(*this);
    } else {
        TLu3DViewGuideStyleList& styles = GuideStyles();
        for (int i = 0; i < styles.Count(); ++i) {
            styles.GetItems(i).LineVisible = false;
            styles.GetItems(i).TextVisible = false;
        }
        if (TLu3DViewGuideStyle* box = styles.BoundingBox())
            box->LineVisible = true;
    }
    // The plan view shows plan or road-model data; anything else is made
    // plan data, as reading the view data would make it.
    TLu3dViewData& view = Lu3DViewData();
    view.BrowserMode = bmPLAN;
    if (view.BrowserModelData != bmdPLAN && view.BrowserModelData != bmdRVIN)
        view.BrowserModelData = bmdPLAN;
}

namespace {
// Drawing files carry the mesh content of the mesh object given to their
// loads and saves; installed with this unit, which every caller holding a
// mesh object links.
const bool gDrawingFileLink = [] {
    TLuxProcs procs;
    procs.LoadFromStream = [](TLuxFile& Lux, TStream& S) { Lux.LoadFromStream(S); };
    procs.SaveToStream = [](TLuxFile& Lux, TStream& S) { Lux.SaveToStream(S); };
    procs.LoadFromFile = [](TLuxFile& Lux, const std::string& FileName) { Lux.LoadFromFile(FileName); };
    procs.Clear = [](TLuxFile& Lux) { Lux.Clear(); };
    procs.EmptyData = [](TLuxFile& Lux) { Lux.EmptyData(); };
    SetLuxProcs(procs);
    return true;
}();
} // namespace

void TLuxFile::LoadFromFile(const std::string& szFile, TLuxExistsMap* AExistsDataType) {
    std::error_code ec;
    if (!std::filesystem::exists(szFile, ec)) {
        Clear();
        return;
    }
    TMemoryStream m;
    m.LoadFromFile(szFile);
    LoadFromStream(m, AExistsDataType);
    FFileName = szFile;
}

void TLuxFile::LoadFromStream(TStream& Stream, TLuxExistsMap* AExistsDataType) {
    uint8_t magic[16];
    if (Stream.Read(magic, 16) != 16 || std::memcmp(magic, kLuxMagic, 16) != 0)
        throw EReadError("Luxファイルではありません");
    auto fresh = std::make_unique<TData>();
    // Line styles, guide styles, the 3D view and the LandXML information keep
    // their values until their chunks replace them.
    fresh->LuLines->SetDefDrawInfo(FData->LuLines->DefDrawInfo());
    fresh->ViewData = FData->ViewData;
    fresh->LineStyles = FData->LineStyles;
    {
        TMemoryStream g;
        FData->GuideStyles.SaveToStream(g);
        g.SetPosition(0);
        fresh->GuideStyles.LoadFromStream(g);
    }
    fresh->KeepLandXmlInfo(*FData);
    TLuxExistsMap exists;
    TLuDataTypeBoolean has{};
    int lineVersion = 0;
    const TScopedSetter target(FTarget, fresh.get());
    uint8_t type = 0;
    do {
        uint32_t size = 0;
        ReadValue(Stream, type);
        ReadValue(Stream, size);
        TStreamWrapper w;
        w.BeginRead(Stream, size);
        if (type < kLuxDataTypeCount) {
            has[type] = true;
            exists[static_cast<TLuxDataType>(type)] = true;
            const TBlockStreamProc& proc = FLuxItemIO[type].LoadProc;
            const bool older =
                (type == __LU_HVIEW1__ && lineVersion > 1) || (type == __LU_HVIEW2__ && lineVersion > 2);
            if (proc && !older && w.Size() > 0) {
                proc(w);
                if (type >= __LU_HVIEW1__ && type <= __LU_HVIEW3__)
                    lineVersion = type;
                if (type == __LU_RST__ && AdjustRstFileNameHook())
                    AdjustRstFileNameHook()(*this);
            }
        }
        w.EndRead();
    } while (type != __LU_END__);
    if (AdjustCsInfoHook())
        AdjustCsInfoHook()(*this, has);
    FTarget = nullptr;
    FData.swap(fresh);
    if (FData->LineStylesRead)
        FData->LineStyles.SetRegLuLStyle();
    FData->LineStylesRead = false;
    if (AExistsDataType)
        *AExistsDataType = std::move(exists);
}

void TLuxFile::SaveToFile(const std::string& szFile) {
    // The whole file in memory, then a temporary beside the target renamed
    // over it.
    TMemoryStream m;
    SaveToStream(m);
    m.SaveToFile(szFile);
    FFileName = szFile;
}

void TLuxFile::SaveToStream(TStream& Stream) {
    Stream.WriteBuffer(kLuxMagic, 16);
    TCountStream counter;
    for (int t = kLuxDataTypeCount - 1; t >= 0; --t) {
        const TBlockStreamProc& proc = FLuxItemIO[t].SaveProc;
        if (proc && proc.target<TOwnLargeChunkSave>()) {
            TMemoryStream buf;
            proc(buf);
            if (buf.Size() > int64_t(UINT32_MAX))
                throw EWriteError("Luxファイルのデータが大きすぎます");
            WriteValue(Stream, static_cast<uint8_t>(t));
            WriteValue(Stream, static_cast<uint32_t>(buf.Size()));
            Stream.WriteBuffer(buf.Memory(), buf.Size());
            continue;
        }
        counter.Clear();
        if (proc)
            proc(counter);
        const int64_t size = counter.Size();
        if (size > int64_t(UINT32_MAX))
            throw EWriteError("Luxファイルのデータが大きすぎます");
        WriteValue(Stream, static_cast<uint8_t>(t));
        WriteValue(Stream, static_cast<uint32_t>(size));
        if (!proc)
            continue;
        // The size is already written: a second run that writes another
        // count would corrupt every chunk after this one.
        TCountStream check;
        struct TTee : TStream {
            TStream& a;
            TCountStream& b;
            int64_t base;
            TTee(TStream& x, TCountStream& y) : a(x), b(y), base(x.Position()) {}
            int64_t Read(void*, int64_t) override { return 0; }
            int64_t Write(const void* p, int64_t n) override {
                const int64_t w = a.Write(p, n);
                b.Write(p, w);
                return w;
            }
            int64_t Seek(int64_t o, TSeekOrigin org) override {
                const int64_t at = b.Seek(o, org);
                if (org != soCurrent || o != 0)
                    a.SetPosition(base + at);
                return at;
            }
            int64_t Size() override { return b.Size(); }
        } tee(Stream, check);
        proc(tee);
        Stream.SetPosition(tee.base + check.Size());
        if (check.Size() != size)
            throw EWriteError("Luxファイルの書き込みデータが一致しません");
    }
}

} // namespace kel
