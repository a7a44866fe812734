#include "engine/render/TextZoom.h"

#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "platform/sys/CBoundary.h"
#include "plot/PlotanDraw.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace kel {

namespace {

// Live backup lists, so that a drawing being freed or reset can mark the
// lists pointing into it.
std::mutex gListsMutex;
std::unordered_set<TBackupValueList*> gLists;

void OnPlotReset(TPlotCtl* p) {
    std::lock_guard<std::mutex> lock(gListsMutex);
    for (TBackupValueList* l : gLists)
        if (l->Plot() == p)
            l->DrawingGone();
}

void EnsureObserver() {
    static const bool done = [] {
        AddPlotCtlResetObserver(&OnPlotReset);
        return true;
    }();
    (void)done;
}

void* Field(void* rec, size_t offset) {
    return static_cast<unsigned char*>(rec) + offset;
}

void ScaleDouble(TBackupValueList& list, void* addr, double f) {
    list.AddDouble(addr);
    double v;
    std::memcpy(&v, addr, sizeof v);
    v *= f;
    std::memcpy(addr, &v, sizeof v);
}

// Offsets of the three text heights in the fixed part of a flag record.
constexpr size_t kParaHeightSta = 68, kParaHeight1 = 84, kParaHeight2 = 100;

void ZoomFigure(TBackupValueList& list, THeader* h, double f) {
    void* d = h->lpData;
    if (!d)
        return;
    switch (h->nType) {
    case BREL_TEXT:
        list.OwnerFigure(h);
        ScaleDouble(list, &static_cast<TText*>(d)->dHeight, f);
        break;
    case BREL_SXFTEXT: {
        auto* t = static_cast<TText_Struct*>(d);
        list.OwnerFigure(h);
        ScaleDouble(list, &t->height, f);
        ScaleDouble(list, &t->width, f);
        ScaleDouble(list, &t->spc, f);
        break;
    }
    case BREL_POLYLINE2: {
        auto* p = static_cast<TPolyline2*>(d);
        list.OwnerFigure(h);
        for (int32_t i = 0; p->lpText && i < p->snn; ++i) {
            TMText& t = p->lpText[i];
            list.AddWord(&t.dHeight);
            // Hundredths of a millimetre, rounded; kept within the word.
            const double v = std::trunc(double(t.dHeight) / 100.0 * f * 100.0 + 0.5);
            t.dHeight = uint16_t(std::isfinite(v) ? std::clamp(v, 0.0, 65535.0) : 0.0);
            if (p->TxtBuf)
                ScaleDouble(list, &p->TxtBuf[i].dHeight, f);
        }
        break;
    }
    case BREL_PARADIM: {
        auto* p = static_cast<TBrelParaDim*>(d);
        list.OwnerFigure(h);
        for (size_t off : {kParaHeightSta, kParaHeight1, kParaHeight2})
            ScaleDouble(list, Field(p->Param, off), f);
        break;
    }
    case BREL_AXISLINE:
        list.OwnerFigure(h);
        ScaleDouble(list, &static_cast<TBrelAxisLine*>(d)->dHeight, f);
        break;
    case BREL_DANMEN: {
        auto* s = static_cast<TBrelDanmen*>(d);
        list.OwnerFigure(h);
        ScaleDouble(list, Field(s, offsetof(TBrelDanmen, dHeight)), f);
        int32_t kind;
        std::memcpy(&kind, Field(s, offsetof(TBrelDanmen, nOne)), sizeof kind);
        if (kind == 1)
            ScaleDouble(list, Field(s, offsetof(TBrelDanmen, dHeightDan)), f);
        break;
    }
    default:
        break;
    }
}

// The kinds ZoomFigure changes; the others are passed over before the
// visibility test.
bool HasTextHeight(uint32_t type) {
    switch (type) {
    case BREL_TEXT:
    case BREL_SXFTEXT:
    case BREL_POLYLINE2:
    case BREL_PARADIM:
    case BREL_AXISLINE:
    case BREL_DANMEN:
        return true;
    default:
        return false;
    }
}

void CollectFigures(THeader* h, std::unordered_map<const void*, const THeader*>& out) {
    for (; h; h = h->lpNext) {
        out.emplace(h, h);
        CollectFigures(h->lpSubHeader, out);
    }
}

} // namespace

template <class T> void TBackupValue<T>::Backup(void* AValue) {
    FAddr = static_cast<unsigned char*>(AValue);
    std::memcpy(FValue, FAddr, sizeof(T));
}

template <class T> void TBackupValue<T>::Restore() {
    if (FAddr)
        std::memcpy(FAddr, FValue, sizeof(T));
}

template class TBackupValue<double>;
template class TBackupValue<float>;
template class TBackupValue<uint16_t>;
template class TBackupValue<uint32_t>;
template class TBackupValue<uint8_t>;

TBackupValueList::TBackupValueList(TPlotCtl* plot) : FPlot(plot) {
    EnsureObserver();
    std::lock_guard<std::mutex> lock(gListsMutex);
    gLists.insert(this);
}

TBackupValueList::~TBackupValueList() {
    std::lock_guard<std::mutex> lock(gListsMutex);
    gLists.erase(this);
}

void TBackupValueList::AddDouble(void* addr) {
    FItems.push_back(std::make_unique<TBackupValue<double>>(addr));
}
void TBackupValueList::AddSingle(void* addr) {
    FItems.push_back(std::make_unique<TBackupValue<float>>(addr));
}
void TBackupValueList::AddWord(void* addr) {
    FItems.push_back(std::make_unique<TBackupValue<uint16_t>>(addr));
}
void TBackupValueList::AddCardinal(void* addr) {
    FItems.push_back(std::make_unique<TBackupValue<uint32_t>>(addr));
}
void TBackupValueList::AddByte(void* addr) {
    FItems.push_back(std::make_unique<TBackupValue<uint8_t>>(addr));
}

void TBackupValueList::OwnerStyle(int32_t slot, const TSetText* style) {
    TOwner o;
    o.Slot = slot;
    o.Data = style;
    FOwners.push_back(o);
}

void TBackupValueList::OwnerFigure(const THeader* h) {
    TOwner o;
    o.Header = h;
    o.Type = h->nType;
    o.Data = h->lpData;
    if (h->nType == BREL_POLYLINE2 && h->lpData) {
        const auto* p = static_cast<const TPolyline2*>(h->lpData);
        o.Texts = p->lpText;
        o.TextBuf = p->TxtBuf;
        o.TextCount = p->snn;
    }
    FOwners.push_back(o);
}

bool TBackupValueList::CanRestore() const {
    if (!FPlot || !FPlotAlive)
        return false;
    std::unordered_map<const void*, const THeader*> figures;
    for (TBlock* b = FPlot->lpTopBlock; b; b = b->lpNext)
        CollectFigures(b->lpTop, figures);
    for (const TOwner& o : FOwners) {
        if (!o.Header) {
            if (o.Slot < 0 || o.Slot >= kStyleCount || FPlot->lpText[o.Slot] != o.Data)
                return false;
            continue;
        }
        const auto it = figures.find(o.Header);
        if (it == figures.end())
            return false;
        const THeader* h = it->second;
        if (h->nType != o.Type || h->lpData != o.Data)
            return false;
        if (o.Type == BREL_POLYLINE2) {
            const auto* p = static_cast<const TPolyline2*>(h->lpData);
            if (p->lpText != o.Texts || p->TxtBuf != o.TextBuf || p->snn != o.TextCount)
                return false;
        }
    }
    return true;
}

bool TBackupValueList::Restore() {
    if (!CanRestore())
        return false;
    for (auto& v : FItems)
        v->Restore();
    return true;
}

std::unique_ptr<TBackupValueList> ZoomFontSize(TPlotCtl* plot, double factor) {
    if (!plot)
        return nullptr;
    const double f = std::fabs(factor);
    if (!(f >= 1e-8) || f == 1)
        return nullptr;
    auto list = std::make_unique<TBackupValueList>(plot);
    for (int32_t i = 0; i < kStyleCount; ++i) {
        TSetText* t = plot->lpText[i];
        if (!IsTableRecord(t))
            continue;
        list->OwnerStyle(i, t);
        list->AddSingle(&t->fWidth);
        list->AddSingle(&t->fHeight);
        t->fWidth = float(double(t->fWidth) * f);
        t->fHeight = float(double(t->fHeight) * f);
    }
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            if (HasTextHeight(h->nType) && brelHeaderVisible(plot, h))
                ZoomFigure(*list, h, f);
            for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
                if (HasTextHeight(s->nType) && brelHeaderVisible(plot, s))
                    ZoomFigure(*list, s, f);
        }
    return list;
}

} // namespace kel

using namespace kel;

extern "C" {

KEL_EXPORT void brelZoomFontSizeEx(TPlotCtl* plot, double factor, void** handle) {
    kel::CBoundaryVoid([&] {
        if (handle)
            *handle = nullptr;
        std::unique_ptr<TBackupValueList> list = ZoomFontSize(plot, factor);
        if (handle)
            *handle = list.release();
    });
}

KEL_EXPORT void brelZoomFontSize(TPlotCtl* plot, double factor) {
    kel::CBoundaryVoid([&] { ZoomFontSize(plot, factor); });
}

KEL_EXPORT bool brelRestoreZoomFontSize(void* handle) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!handle)
            return false;
        return static_cast<TBackupValueList*>(handle)->Restore();
    });
}

KEL_EXPORT void brelFreeAndNil_BackupHandle(void** handle) {
    kel::CBoundaryVoid([&] {
        if (!handle || !*handle)
            return;
        delete static_cast<TBackupValueList*>(*handle);
        *handle = nullptr;
    });
}

} // extern "C"
