#include "engine/editwin/LayerTable.h"

#include "engine/drawing/BrelFigure.h"
#include "engine/editwin/EditWindow.h"
#include "engine/render/HitTest.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <cstring>

namespace kel {

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

std::string NameOf(const TSetLayer& l) {
    return FromAnsi(std::string_view(l.szName, strnlen(l.szName, sizeof l.szName)));
}

void SetName(TSetLayer& l, const std::string& utf8) {
    const AnsiString a = ToAnsi(utf8);
    const size_t n = AnsiPrefixLength(std::string_view(a.data(), a.size()), sizeof l.szName - 1);
    std::memset(l.szName, 0, sizeof l.szName);
    std::memcpy(l.szName, a.data(), n);
}

bool IsTrimmed(char32_t c) {
    return (c >= 1 && c <= 32) || c == 0x3000;
}

} // namespace

bool IsLayerDeletable(int32_t no) noexcept {
    return no != 0 && no != 1 && !(no >= 4087 && no <= 4095);
}

std::string TrimLayerName(const std::string& utf8) {
    std::vector<std::pair<size_t, char32_t>> cps;
    for (size_t pos = 0; pos < utf8.size();) {
        const size_t start = pos;
        cps.emplace_back(start, NextUtf8CodePoint(utf8, pos));
    }
    size_t b = 0, e = cps.size();
    while (b < e && IsTrimmed(cps[b].second))
        ++b;
    while (e > b && IsTrimmed(cps[e - 1].second))
        --e;
    if (b == e)
        return {};
    const size_t from = cps[b].first, to = e < cps.size() ? cps[e].first : utf8.size();
    return utf8.substr(from, to - from);
}

std::string CheckLayerName(const std::string& utf8, const TPlotCtl* plot, bool nameCheck) {
    const std::string name = TrimLayerName(utf8);
    if (name.empty())
        return "画層名を入力して下さい";
    if (nameCheck && plot)
        for (int32_t i = 0; i < kLayerCount; ++i) {
            const TSetLayer* l = plot->lpLayer[i];
            if (IsTableRecord(l) && Lower(NameOf(*l)) == Lower(name))
                return "[" + name + "]と同名の画層が存在します";
        }
    static const char kForbidden[] = "<>/\\\":;?*|='";
    const AnsiString a = ToAnsi(name);
    for (size_t i = 0; i < a.size();) {
        const auto c = static_cast<unsigned char>(a[i]);
        const int len = Cp932CharLength(c);
        if (len == 1 && std::strchr(kForbidden, char(c)))
            return std::string("画層名に使用不可能な文字が存在します\r\n[") + kForbidden + "]";
        i += size_t(len > 0 ? len : 1);
    }
    return {};
}

void TLayerWorkCopy::Load(const TPlotCtl* plot) {
    for (int32_t i = 0; i < kLayerCount; ++i) {
        TSetLayer& w = FWork[size_t(i)];
        std::memset(static_cast<void*>(&w), 0, sizeof w);
        const TSetLayer* l = plot ? plot->lpLayer[i] : nullptr;
        if (IsTableRecord(l))
            w = *l;
        else
            w.nNo = kNoLayer;
    }
    FModified = false;
}

std::vector<TLayerWorkCopy::TEntry> TLayerWorkCopy::Entries(const std::string& filter) const {
    std::vector<TEntry> out;
    const std::string f = Lower(filter);
    for (int32_t i = 0; i < kLayerCount; ++i) {
        const TSetLayer& w = FWork[size_t(i)];
        if (w.nNo < 0)
            continue;
        std::string name = NameOf(w);
        if (!f.empty() && Lower(name).find(f) == std::string::npos)
            continue;
        out.push_back({std::move(name), i, w.bVisible != 0});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const TEntry& a, const TEntry& b) { return a.Name < b.Name; });
    return out;
}

void TLayerWorkCopy::SetVisible(int32_t no, bool on) {
    TSetLayer& w = FWork.at(size_t(no));
    const int32_t v = on ? -1 : 0;
    if (w.bVisible != v) {
        w.bVisible = v;
        FModified = true;
    }
}

int32_t TLayerWorkCopy::FreePosition() const {
    for (int32_t i = 0; i < kLayerCount; ++i)
        if (FWork[size_t(i)].nNo == kNoLayer)
            return i;
    return -1;
}

int32_t TLayerWorkCopy::Create(const std::string& name, int32_t lineNo, int32_t colorNo) {
    const int32_t pos = FreePosition();
    if (pos < 0)
        return -1;
    TSetLayer& w = FWork[size_t(pos)];
    std::memset(static_cast<void*>(&w), 0, sizeof w);
    w.nNo = pos;
    SetName(w, name);
    w.nColor = colorNo;
    w.nLineNo = lineNo;
    w.bVisible = -1;
    FModified = true;
    return pos;
}

void TLayerWorkCopy::Delete(int32_t no) {
    if (!IsLayerDeletable(no) || FWork.at(size_t(no)).nNo < 0)
        return;
    FWork[size_t(no)].nNo = kDeleted;
    FModified = true;
}

void TLayerWorkCopy::Edit(int32_t no, const std::string& name, int32_t lineNo, int32_t colorNo) {
    TSetLayer& w = FWork.at(size_t(no));
    if (w.nNo < 0)
        return;
    SetName(w, name);
    w.nLineNo = lineNo;
    w.nColor = colorNo;
    FModified = true;
}

bool TLayerWorkCopy::Apply(TEditWindow& window) {
    TPlotCtl* p = window.GetPlotCtl();
    if (!FModified || !p)
        return false;
    auto owned = std::make_unique<TLayerDeleteUndo>(&window);
    TLayerDeleteUndo* item = owned.get();
    // The figures of the layers deleted now: recorded before anything
    // changes, hidden with the layer in the same step.
    std::vector<bool> goes(size_t(kLayerCount), false);
    for (int32_t i = 0; i < kLayerCount; ++i) {
        const TSetLayer* l = p->lpLayer[i];
        goes[size_t(i)] = FWork[size_t(i)].nNo < 0 && IsTableRecord(l) && l->nNo >= 0;
    }
    std::vector<THeader*> hidden;
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            if (h->bPlot && h->nLayer < kLayerCount && goes[h->nLayer]) {
                item->AddFigureHead(h);
                hidden.push_back(h);
            }
    for (int32_t i = 0; i < kLayerCount; ++i) {
        TSetLayer* l = p->lpLayer[i];
        const TSetLayer& w = FWork[size_t(i)];
        if (w.nNo < 0) {
            if (IsTableRecord(l)) {
                item->AddUndoHead(l, -1);
                l->nNo = -1;
            }
            continue;
        }
        if (IsTableRecord(l)) {
            item->AddUndoHead(l, -1);
            *l = w;
        } else {
            l = static_cast<TSetLayer*>(BrelAllocMem(sizeof(TSetLayer)));
            if (!l)
                continue;
            p->lpLayer[i] = l;
            *l = w;
            // Recorded as deleted, so that undoing leaves a deleted layer.
            l->nNo = -1;
            item->AddUndoHead(l, -1);
        }
        l->nNo = i;
    }
    for (THeader* h : hidden) {
        if (h->nAlign != 0)
            window.SelectList().Delete(h, -1);
        SetHeaderPlot(h, false, -1);
    }
    window.GetUndoList()->AddUndoData2(std::move(owned));
    window.SetModified(true);
    FModified = false;
    return true;
}

TLayerDeleteUndo::TLayerDeleteUndo(IBrelInterface* mIF)
    : TUndoItem(mIF), FLayers(std::make_unique<TLayerUndo>(mIF)),
      FFigures(std::make_unique<TDeleteUndo>(mIF)) {}

void TLayerDeleteUndo::Clear() {
    FLayers->Clear();
    FFigures->Clear();
}

void TLayerDeleteUndo::DoUndo() {
    FFigures->SetFigureIndex(FSharedIndex);
    FFigures->Undo();
    FLayers->Undo();
}

void TLayerDeleteUndo::DoRedo() {
    FFigures->SetFigureIndex(FSharedIndex);
    FLayers->Redo();
    FFigures->Redo();
}

} // namespace kel
