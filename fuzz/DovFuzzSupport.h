#pragma once
// What the targets reading drawing files share (engine/dov DovFile.h): the
// saved bytes of a drawing and the load-save fixpoint of an accepted one.
#include "engine/dov/DovFile.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <vector>

namespace kel::fuzz {

// The drawing as saved; the save must succeed.
inline std::vector<std::uint8_t> SaveBytes(TPlotCtl* p) {
    TMemoryStream m;
    KEL_FUZZ_CHECK(brelSaveToStream(m, p, nullptr));
    return m.Bytes();
}

// Loads the bytes into p: true when taken; refused, the engine's error
// leaves p empty.
inline bool LoadOrEmpty(TPlotCtl* p, const std::uint8_t* data, std::size_t size) {
    try {
        TMemoryStream m(data, size);
        brelLoadFromStream(p, nullptr, m);
        return true;
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(p->lpTopBlock == nullptr);
        return false;
    }
}

// Load, save, load, save: the two saves are the same bytes.
inline void CheckFixpoint(TPlotCtl* p) {
    const std::vector<std::uint8_t> first = SaveBytes(p);
    TPlotCtl* q = NewPlotCtl();
    TMemoryStream m(first);
    brelLoadFromStream(q, nullptr, m);
    KEL_FUZZ_CHECK(SameBytes(SaveBytes(q), first));
    DeletePlotCtl(q);
}

} // namespace kel::fuzz
