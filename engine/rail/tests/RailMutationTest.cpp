// Damaged rail files and masters under the sanitizers: truncation at every
// offset and seeded byte mutations of small valid files. A refused input
// leaves what the reader held; a taken one saves and reads back unchanged.
#include "MasterTestSupport.h"
#include "RailTestSupport.h"
#include "engine/rail/ZimDMst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace kel {
namespace {

using railtest::Bytes;

// The second save is compared with the first one and not with the input, because reading may
// normalise damaged values such as an index out of range.
template <class Make> void Probe(const std::vector<uint8_t>& input, Make make) {
    auto m = make();
    const auto held = Bytes([&](TStream& s) { m->SaveToStream(s); });
    TMemoryStream in(input);
    try {
        m->LoadFromStream(in);
    } catch (const EKelError&) {
        // A failed assertion leaves Probe only, so Damage carries on with the remaining inputs.
        ASSERT_EQ(Bytes([&](TStream& s) { m->SaveToStream(s); }), held);
        return;
    }
    const auto once = Bytes([&](TStream& s) { m->SaveToStream(s); });
    auto back = make();
    TMemoryStream in2(once);
    // This load stands outside the try block: if the reader refuses what it has just saved, the
    // exception fails the test.
    back->LoadFromStream(in2);
    ASSERT_EQ(Bytes([&](TStream& s) { back->SaveToStream(s); }), once);
}

template <class Make> void Damage(const std::vector<uint8_t>& valid, Make make, int mutations) {
    // Each length from 0 to one byte short of the whole gets a fresh reader. The work grows with
    // the square of the size, so the input has to stay small.
    for (size_t n = 0; n < valid.size(); ++n)
        Probe(std::vector<uint8_t>(valid.begin(), valid.begin() + n), make);
    // The fixed seed gives the same mutations on each run, so a failure can be repeated.
    std::mt19937 rng(12345);
    for (int k = 0; k < mutations; ++k) {
        auto b = valid;
        // One to four edits per copy; two of them may hit the same byte.
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % b.size();
            switch (rng() % 3) {
            case 0:
                b[at] = static_cast<uint8_t>(rng());
                break;
            case 1:
                b[at] = 0xFF;
                break;
            default:
                // Flipping the top bit turns 0x05 into 0x85; in the last byte of a little-endian
                // integer it changes the sign.
                b[at] ^= 0x80;
                break;
            }
        }
        Probe(b, make);
    }
}

TEST(RailMutation, RailFile) {
    railtest::TestAlignment a(railtest::ClothoidArcClothoid());
    TRailList l(false);
    l.SetSYU(&a.Syu);
    l.Add(true);
    l.GetItem(0).RailSlack().GetItem(0).Slack = 5;
    l.ResetData();
    const auto valid = Bytes([&](TStream& s) { l.SaveToStream(s); });
    // The same bytes are damaged twice, read first without an alignment and then with one, since a
    // reader may evaluate more once it has an alignment.
    Damage(
        valid, [] { return std::make_unique<TRailList>(false); }, 1500);
    Damage(
        valid,
        [&] {
            auto r = std::make_unique<TRailList>(false);
            r->SetSYU(&a.Syu);
            return r;
        },
        1500);
}

TEST(RailMutation, Masters) {
    TZimLimKMst lim;
    Damage(
        Bytes([&](TStream& s) { lim.SaveToStream(s); }), [] { return std::make_unique<TZimLimKMst>(); }, 800);
    TZimTclMst tcl;
    Damage(
        Bytes([&](TStream& s) { tcl.SaveToStream(s); }), [] { return std::make_unique<TZimTclMst>(); }, 800);
    TZimDMst dm(false);
    Damage(
        Bytes([&](TStream& s) { dm.SaveToStream(s); }), [] { return std::make_unique<TZimDMst>(false); },
        800);
}

} // namespace
} // namespace kel
