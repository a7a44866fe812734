#include "engine/render/RasterFigure.h"

#include "engine/dov/DovFile.h"
#include "platform/sys/KelError.h"

#include <cstdint>

namespace kel {

std::unique_ptr<TKelDibz> FigureDibz(const THeader* h, bool keepBytes) {
    if (!h || h->nType != BREL_DIBDATA || !h->lpData)
        return nullptr;
    const THeldBody* held = FigureHeldBody(*h);
    if (!held)
        return nullptr;
    try {
        auto d = std::make_unique<TKelDibz>();
        d->LoadDibzData(held->Data(), held->Size, keepBytes);
        return d;
    } catch (...) {
        return nullptr;
    }
}

void SetFigureDibz(THeader* h, const TKelDibz& dibz) {
    THeldBody* body = nullptr;
    const int64_t size = dibz.DibzDataSize();
    if (size >= 0 && size <= int64_t(UINT32_MAX)) {
        // Written straight into the held body.
        body = NewHeldBody(nullptr, uint32_t(size));
        try {
            TStreamWrapper_Memory s;
            s.BeginWrite(body->Data(), size);
            dibz.SaveDibzData(s);
            if (s.Position() != size)
                throw EWriteError("画像データを書き込めません");
        } catch (...) {
            BrelFreeMem(body);
            throw;
        }
    } else {
        TMemoryStream s;
        dibz.SaveDibzData(s);
        body = NewHeldBody(s.Memory(), uint32_t(s.Size()));
    }
    if (!h->lpData) {
        try {
            h->lpData = BrelAllocMem(sizeof(TDibData));
        } catch (...) {
            BrelFreeMem(body);
            throw;
        }
    }
    auto* d = static_cast<TDibData*>(h->lpData);
    BrelFreeMem(d->Dibz);
    d->Dibz = body;
}

} // namespace kel
