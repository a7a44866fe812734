#include "engine/render/RasterFigure.h"

#include "engine/dov/DovFile.h"

namespace kel {

std::unique_ptr<TKelDibz> FigureDibz(const THeader* h) {
    if (!h || h->nType != BREL_DIBDATA || !h->lpData)
        return nullptr;
    const THeldBody* held = FigureHeldBody(*h);
    if (!held)
        return nullptr;
    try {
        auto d = std::make_unique<TKelDibz>();
        TMemoryStream s(std::vector<uint8_t>(held->Data(), held->Data() + held->Size));
        d->LoadDibzData(s);
        return d;
    } catch (...) {
        return nullptr;
    }
}

void SetFigureDibz(THeader* h, const TKelDibz& dibz) {
    TMemoryStream s;
    dibz.SaveDibzData(s);
    std::vector<uint8_t> bytes(size_t(s.Size()));
    s.SetPosition(0);
    s.ReadBuffer(bytes.data(), s.Size());
    if (!h->lpData)
        h->lpData = BrelAllocMem(sizeof(TDibData));
    auto* d = static_cast<TDibData*>(h->lpData);
    BrelFreeMem(d->Dibz);
    d->Dibz = NewHeldBody(bytes.data(), uint32_t(bytes.size()));
}

} // namespace kel
