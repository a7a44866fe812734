// Slope files under 1 KB that declare enormous counts: the slope
// definition of a route (.ANR) and the slope master NORIMEN.MST, each
// written small by its own writer (one above 1 KB cut after its first
// 1000 bytes) and then every four bytes of it, at every offset, made
// enormous: every read ends within a second and a small memory budget.
#include "viewer/slope/NoriMst.h"
#include "viewer/slope/Norimen.h"

#include "core/base/Stream.h"
#include "core/base/tests/StreamBytes.h"
#include "platform/sys/tests/BoundedRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace kel {
namespace {

constexpr std::uint64_t kBudget = 64u << 20;

using test::TFileCase;

// A written file's first 1000 bytes at the most.
template <class T> std::string Saved(T& d) {
    return test::StreamBytes(d, 1000);
}

// Two stations of one tier each, the second with an edge polyline.
std::string Anr() {
    TNorimen n;
    n.SetCount(2);
    for (int i = 0; i < 2; ++i) {
        TNoriHead& h = n[i];
        h.Setsta(20.0 * i);
        h.SetNoriMst(&n.NoriMst(), 0, 0);
        h.Setkouten(0, 1);
        h.NoriKeisan(0);
    }
    TMakePolyline poly;
    poly.AddPoint(0, -3, 0);
    poly.AddPoint(2, -6, 0);
    n[1].DryouData().KMLIST.Add(0, 1, poly.Points());
    n.kukanData().Add("A", 1, 2);
    return Saved(n);
}

TEST(DeclaredSize, SlopeFilesWithEveryWordEnormousStayWithinBudget) {
    TNorimen empty;
    TNoriMst mst{TNoriMst::TBuiltIn{}};
    const TFileCase cases[] = {
        {"slope definition of two stations", Anr(), false,
         [](const std::string& b) {
             TNorimen n;
             TMemoryStream m(b.data(), b.size());
             n.LoadFromStream(m);
             return true;
         }},
        {"empty slope definition", Saved(empty), false,
         [](const std::string& b) {
             TNorimen n;
             TMemoryStream m(b.data(), b.size());
             n.LoadFromStream(m);
             return true;
         }},
        {"slope master", Saved(mst), false,
         [](const std::string& b) {
             TNoriMst n{TNoriMst::TBuiltIn{}};
             TMemoryStream m(b.data(), b.size());
             n.LoadFromStream(m);
             return true;
         }},
    };
    test::ExpectEnormousFormsWithinBounds(cases, kBudget);
}

} // namespace
} // namespace kel
