// The inserted-drawing figure: its stored form and the three ways it holds
// the inserted drawing (loaded on demand, embedded, shared).
#include "engine/dov/BrelInsertFile.h"

#include "engine/dov/DovFile.h"
#include "platform/sys/Codec.h"

#include <atomic>
#include <typeinfo>

namespace kel {

namespace {

std::atomic<TInsertExtentUpdate> gExtentUpdate{nullptr};
// Depth of embedded drawings being read inside one another.
int gEmbedDepth = 0;

void UpdateExtent(TPlotCtl* p) {
    const TInsertExtentUpdate update = gExtentUpdate.load();
    if (!update || !p)
        return;
    const TSetViewAngle* v = p->lpViewAngle[0];
    update(p, IsTableRecord(v) && v->nScale > 0 ? v->nScale : 1000);
}

} // namespace

void SetInsertFileExtentUpdate(TInsertExtentUpdate proc) noexcept {
    gExtentUpdate.store(proc);
}

TBrelInsertFile::~TBrelInsertFile() {
    ClearPlotCtl();
}

void TBrelInsertFile::ClearPlotCtl() {
    if (FlpPlot && !FSharedDov)
        DeletePlotCtl(FlpPlot);
    FlpPlot = nullptr;
    FSharedDov = false;
}

TPlotCtl* TBrelInsertFile::lpPlot() {
    if (FFileType != 0)
        return nullptr;
    if (FlpPlot)
        return FlpPlot;
    FlpPlot = NewPlotCtl();
    FSharedDov = false;
    if (FFileName.empty())
        return FlpPlot;
    // The load sees the chain of files that led to this object, so that a
    // file already on it is refused instead of read again without end.
    std::vector<std::string>& chain = DovReadChain();
    const std::vector<std::string> saved = chain;
    chain = FReadChain;
    try {
        TBrelReadSkipRec options;
        if (LoadDrawingFileChecked(Utf16ToUtf8(FFileName), FlpPlot, nullptr, options))
            UpdateExtent(FlpPlot);
    } catch (const std::exception&) {
        // The failed load left the drawing freed and initialised: empty.
    }
    chain = saved;
    return FlpPlot;
}

void TBrelInsertFile::SetlpPlot(TPlotCtl* plot) {
    ClearPlotCtl();
    FlpPlot = plot;
    FSharedDov = plot != nullptr;
}

void TBrelInsertFile::SaveToStream(TStream& S) const {
    WriteDovFrame(S, [&](TStream& W) { FUCS.SaveToStream(W); });
    S.WriteBuffer(&FFileType, 4);
    WriteUString(S, FFileName);
    WriteDovFrame(S, [&](TStream& W) { FFileOrg.WriteStm(W); });
    WriteDovFrame(S, [&](TStream& W) {
        if (FFileType != 0)
            return;
        WriteDovFrame(W, [&](TStream& N) {
            if (!FFileName.empty() || !FlpPlot)
                return;
            // Through a stream of its own, so that the write registry of the
            // containing stream is left alone.
            TMemoryStream inner;
            if (!brelSaveToStream(inner, FlpPlot, nullptr))
                throw EWriteError("挿入図面を書き込めません");
            if (inner.Size())
                N.WriteBuffer(inner.Bytes().data(), inner.Size());
        });
    });
}

void TBrelInsertFile::LoadFromStream(TStream& S) {
    ClearPlotCtl();
    FReadChain = DovReadChain();
    TBrelUCS ucs;
    int32_t type = 0;
    std::u16string name;
    TPointX org;
    ReadDovFrame(S, [&](TStream& W) { ucs.LoadFromStream(W); });
    S.ReadBuffer(&type, 4);
    ReadUString(S, name);
    ReadDovFrame(S, [&](TStream& W) { org.ReadStm(W); });
    TPlotCtl* embedded = nullptr;
    ReadDovFrame(S, [&](TStream& W) {
        if (type != 0 || IsStreamEnd(W))
            return;
        ReadDovFrame(W, [&](TStream& N) {
            if (!name.empty() || IsStreamEnd(N))
                return;
            if (gEmbedDepth >= kMaxInsertNesting)
                throw EReadError("挿入図面の入れ子が深すぎます");
            ++gEmbedDepth;
            struct Depth {
                ~Depth() { --gEmbedDepth; }
            } depth;
            embedded = NewPlotCtl();
            try {
                brelLoadFromStream(embedded, nullptr, N);
            } catch (...) {
                DeletePlotCtl(embedded);
                embedded = nullptr;
                throw;
            }
        });
    });
    ucs.AssignTo(FUCS);
    FFileType = type;
    FFileName = std::move(name);
    FFileOrg = org;
    if (embedded) {
        FlpPlot = embedded;
        FSharedDov = false;
        UpdateExtent(FlpPlot);
    }
}

void TBrelInsertFile::AssignTo(TBrelInsertFile& dest) const {
    if (typeid(*this) != typeid(TBrelInsertFile))
        throw EConvertError("TBrelInsertFile を代入できません");
    TMemoryStream m;
    SaveToStream(m);
    m.SetPosition(0);
    dest.LoadFromStream(m);
}

} // namespace kel
