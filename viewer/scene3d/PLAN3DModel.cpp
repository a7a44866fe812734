/*
 * Groups the face loops of a plan into models, one per attribute record, and saves and loads them
 * together with the vertex dictionary they share. The list owns the dictionary and the models, and
 * each model reaches the dictionary through its back pointer to the list. Keys, models and the
 * hash index are kept in step by position. Streams hold the dictionary before the models, because
 * the loops are read against it, and loading fills a separate list that is swapped in at the end.
 */
#include "viewer/scene3d/PLAN3DModel.h"

#include "core/base/Stream.h"
#include "platform/win/SafeFile.h"
#include "viewer/scene3d/RDTypes.h"

#include <filesystem>
#include <fstream>

namespace kel {

namespace {

constexpr std::int32_t kFileHead = 100;
constexpr int kVertexKeta = 8;
// A model on the stream: its key (Int32 version, Int32 size, 61 bytes) and
// at least the length of its record block.
constexpr std::int64_t kMinModelBytes = 4 + 4 + static_cast<std::int64_t>(sizeof(TModelAttr_Rec)) + 4;

const TaoModelType kStages[] = {amt_Origin, amt_ClipData, amt_RemoveData, amt_ExClipData};

} // namespace

// ---- TPLN3DRomenModelData

TDicVertexList& TPLN3DRomenModelData::VertexList() const {
    return FOwner->VertexList();
}

void TPLN3DRomenModelData::Clear() {
    FList.Clear();
    FFileName.clear();
    FName.clear();
    FAttr = 0;
}

// The returned index is checked before use, so a polygon for which no loop index comes back is
// passed over without an error.
void TPLN3DRomenModelData::AddPoly(std::int32_t nN, const TPointX* lpPoint) {
    const int i = FList.AddPolyLine(VertexList(), nN, lpPoint);
    if (i >= 0 && i < FList.Origin().Count())
        FList.Origin().Items(i).IsEnabled = true;
}

void TPLN3DRomenModelData::ToTinList(TPolylineList& ATin) const {
    const TaoVertexListList& loops = FList.ClipData();
    for (int i = 0; i < loops.Count(); ++i)
        loops.Items(i).ToPolyLine(ATin[ATin.Add()]);
}

// Both models must use the same dictionary, since the new loops refer to AData's vertices. AData
// must also be a different model: otherwise from and to would be one list that grows while it is
// walked.
void TPLN3DRomenModelData::AddMergeData(const TPLN3DRomenModelData& AData) {
    for (TaoModelType t : kStages) {
        const TaoVertexListList& from = AData.FList.ByType(t);
        TaoVertexListList& to = FList.ByType(t);
        for (int i = 0; i < from.Count(); ++i)
            to.AddPolyLine(from.Items(i));
    }
}

void TPLN3DRomenModelData::SaveToStream(TStream& AStream) const {
    FList.SaveToStream(AStream, &VertexList());
    WriteString(AStream, FFileName);
    WriteString(AStream, FName);
    WriteValue(AStream, FAttr);
}

void TPLN3DRomenModelData::LoadFromStream(TStream& AStream) {
    FList.LoadFromStream(AStream, VertexList());
    // The stream has to end with this record for the test to work, which is why the list gives
    // each model a block of its own.
    if (IsStreamEnd(AStream))
        return;
    // The values are read into locals first, so a failure here leaves the names and Attr as they
    // were, although the loops have already been loaded.
    std::string file = ReadString(AStream);
    std::string name = ReadString(AStream);
    std::int32_t attr = 0;
    ReadValue(AStream, attr);
    FFileName = std::move(file);
    FName = std::move(name);
    FAttr = attr;
}

// ---- TPLN3DRomenModelList

TPLN3DRomenModelList::TPLN3DRomenModelList()
    : FVertexList(std::make_unique<TDicVertexList>(kVertexKeta, true)) {}

// Models first: their loops refer to the dictionary's vertices.
TPLN3DRomenModelList::~TPLN3DRomenModelList() {
    FModels.clear();
}

TPLN3DRomenModelData* TPLN3DRomenModelList::Find(const TModelAttr_Rec& AKey) const {
    const auto it = FIndex.find(AKey);
    return it == FIndex.end() ? nullptr : FModels[it->second].get();
}

// The models go before the dictionary is emptied, for the same reason as in the destructor.
// FFileHead keeps its value.
void TPLN3DRomenModelList::Clear() {
    FModels.clear();
    FKeys.clear();
    FIndex.clear();
    FVertexList->Clear();
    FRvinID = -1;
}

// The key must not be present yet, so callers try Find first: emplace would ignore a duplicate,
// and the new model could not be found by key. The index entry takes the size before the push,
// which is the position the model is about to get.
TPLN3DRomenModelData& TPLN3DRomenModelList::Insert(const TModelAttr_Rec& AKey,
                                                   std::unique_ptr<TPLN3DRomenModelData> AModel) {
    FIndex.emplace(AKey, FModels.size());
    FKeys.push_back(AKey);
    FModels.push_back(std::move(AModel));
    return *FModels.back();
}

TPLN3DRomenModelData* TPLN3DRomenModelList::AddPoly(const TModelAttr_Rec& AKey, std::int32_t nN,
                                                    const TPointX* lpPoint) {
    TPLN3DRomenModelData* m = Find(AKey);
    const bool made = m == nullptr;
    if (made)
        m = &Insert(AKey, std::make_unique<TPLN3DRomenModelData>(this));
    m->AddPoly(nN, lpPoint);
    // Null for a triangle does not mean failure; the polygon has already been added to the
    // existing model.
    return nN == 3 && !made ? nullptr : m;
}

void TPLN3DRomenModelList::ToTinList(TPolylineList& ATin) const {
    for (const auto& m : FModels)
        m->ToTinList(ATin);
}

void TPLN3DRomenModelList::SaveToStream(TStream& AStream) {
    FFileHead = kFileHead;
    WriteValue(AStream, FFileHead);
    WriteBlock(AStream, [this](TStream& B) { FVertexList->BeginSaveStream(B); });
    WriteValue(AStream, Count());
    for (std::size_t i = 0; i < FModels.size(); ++i) {
        FKeys[i].SaveToStream(AStream);
        WriteBlock(AStream, [&](TStream& B) { FModels[i]->SaveToStream(B); });
    }
    // The save bracket opened by BeginSaveStream stays open until the last model is written, as
    // each model saves its loops against the dictionary.
    FVertexList->EndSaveStream();
}

void TPLN3DRomenModelList::Swap(TPLN3DRomenModelList& o) noexcept {
    std::swap(FFileHead, o.FFileHead);
    FVertexList.swap(o.FVertexList);
    FKeys.swap(o.FKeys);
    FModels.swap(o.FModels);
    FIndex.swap(o.FIndex);
    std::swap(FRvinID, o.FRvinID);
    // The models changed lists, so their back pointers must follow. Without this, models taken
    // over in LoadFromStream would still point to the local list that is destroyed on return.
    for (auto& m : FModels)
        m->FOwner = this;
    for (auto& m : o.FModels)
        m->FOwner = &o;
}

void TPLN3DRomenModelList::LoadFromStream(TStream& AStream) {
    TPLN3DRomenModelList fresh;
    ReadValue(AStream, fresh.FFileHead);
    TDicVertexList& dict = fresh.VertexList();
    ReadBlockStrict(AStream, [&](TStream& B) { dict.BeginLoadStream(B); });
    // Closes the dictionary's load on return and on an exception alike. It runs after Swap, and d
    // is still valid then, because Swap exchanges the pointers to the dictionaries and not the
    // objects.
    struct EndLoad {
        TDicVertexList& d;
        ~EndLoad() { d.EndLoadStream(); }
    } endLoad{dict};
    std::int32_t m = 0;
    ReadValue(AStream, m);
    // The count is checked by division before anything is allocated. The minimum is 4 + 4 + 61 + 4
    // = 73 bytes, so with 146 bytes left a count of 3 is refused.
    if (m < 0 || m > BytesLeft(AStream) / kMinModelBytes)
        throw EReadError("ReadError:TPLN3DRomenModelList: model count " + std::to_string(m));
    for (std::int32_t i = 0; i < m; ++i) {
        TModelAttr_Rec key;
        key.LoadFromStream(AStream);
        // The model belongs to fresh while it loads, so its loops are resolved against the
        // dictionary just read and not against the current one.
        auto model = std::make_unique<TPLN3DRomenModelData>(&fresh);
        ReadBlockStrict(AStream, [&](TStream& B) { model->LoadFromStream(B); });
        if (TPLN3DRomenModelData* had = fresh.Find(key))
            had->AddMergeData(*model);
        else
            fresh.Insert(key, std::move(model));
    }
    fresh.FRvinID = -1;
    Swap(fresh);
}

// The caller's header comes first, and everything is gathered in memory, so an exception while it
// is being built leaves the target file untouched.
void TPLN3DRomenModelList::SaveToFile(const std::string& AFileName, const THeadSave& AHeadSaveMethod) {
    if (AFileName.empty())
        return;
    TMemoryStream m;
    if (AHeadSaveMethod)
        AHeadSaveMethod(m);
    SaveToStream(m);
    const auto& b = m.Bytes();
    win::SaveFileSafely(AFileName, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

bool TPLN3DRomenModelList::LoadFromFile(const std::string& AFileName, const THeadLoad& AHeadLoadMethod) {
    std::error_code ec;
    if (AFileName.empty() || !std::filesystem::is_regular_file(AFileName, ec))
        return false;
    try {
        TMemoryStream m;
        m.LoadFromFile(AFileName);
        // The header loader must consume exactly what the matching save method wrote, since
        // LoadFromStream continues where it stops.
        if (AHeadLoadMethod && !AHeadLoadMethod(m))
            return false;
        LoadFromStream(m);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TPLN3DRomenModelList::TestSaveToFile(const std::string& AFileName) const {
    std::filesystem::path p(AFileName);
    p.replace_extension(".csv");
    // Binary mode keeps the explicit "\r\n" from being written as "\r\r\n" on Windows.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    for (const TModelAttr_Rec& k : FKeys)
        out << k.DebugMemo() << "\r\n";
}

// An empty list of values gives false.
bool IntInArray(std::int32_t a, std::initializer_list<std::int32_t> values) {
    bool found = false;
    for (std::int32_t v : values)
        found |= v == a;
    return found;
}

} // namespace kel
