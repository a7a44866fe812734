// Drawing files under 1 KB that declare enormous element counts: a small
// drawing of every version setting, written by the engine (cut after its
// first 1000 bytes where longer), with every four bytes of it at every
// offset made enormous; every read ends within a second and a small
// memory budget, a count checked against the bytes left before room is
// taken for its elements.
#include "engine/dov/DovFile.h"
#include "engine/dov/tests/DovSampleDrawing.h"
#include "engine/drawing/BrelSettings.h"

#include "core/base/ScopedSetter.h"
#include "core/base/Stream.h"
#include "platform/sys/tests/BoundedRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kel {
namespace {

constexpr std::uint64_t kBudget = 64u << 20;

using test::TFileCase;

std::string Drawing(int setting) {
    brelSetDOVFileVer(setting);
    TPlotCtl* p = NewPlotCtl();
    dovtest::BuildSampleDrawing(*p, false);
    TMemoryStream m;
    brelSaveToStream(m, p, nullptr);
    DeletePlotCtl(p);
    brelSetDOVFileVer(2);
    return std::string(m.Bytes().begin(), m.Bytes().end()).substr(0, 1000);
}

bool Read(const std::string& b) {
    TPlotCtl* p = NewPlotCtl();
    const TScopeRestore guard([p] { DeletePlotCtl(p); });
    TMemoryStream m(b.data(), b.size());
    return brelLoadFromStream(p, nullptr, m);
}

TEST(DeclaredSize, DrawingsWithEveryWordEnormousStayWithinBudget) {
    const TFileCase cases[] = {
        {"drawing of the oldest version setting", Drawing(0), false, Read},
        {"drawing of the middle version setting", Drawing(1), false, Read},
        {"drawing of the newest version setting", Drawing(2), false, Read},
    };
    test::ExpectEnormousFormsWithinBounds(cases, kBudget);
}

} // namespace
} // namespace kel
