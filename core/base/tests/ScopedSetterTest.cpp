#include "core/base/ScopedSetter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kel {
namespace {

// A switch kept behind a getter and a setter, as modules keep theirs.
struct TSwitch {
    int Value = 1;
    std::vector<int> Set;
    void SetValue(int v) {
        Value = v;
        Set.push_back(v);
    }
};

TEST(ScopedSetter, GivesTheValueBackOnEveryWayOut) {
    std::string name = "before";
    const auto returns = [&](bool early) {
        TScopedSetter keep(name, std::string("during"));
        EXPECT_EQ(name, "during");
        EXPECT_EQ(keep.Old(), "before");
        if (early)
            return 1;
        name = "changed inside";
        return 2;
    };
    EXPECT_EQ(returns(true), 1);
    EXPECT_EQ(name, "before");
    EXPECT_EQ(returns(false), 2);
    EXPECT_EQ(name, "before");

    try {
        TScopedSetter keep(name);
        name = "thrown";
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(name, "before");
}

TEST(ScopedSetter, NestedScopesUnwindInTheirOrder) {
    double v = 0.5;
    {
        TScopedSetter outer(v, 1); // an int given for a double field
        {
            TScopedSetter inner(v, 2.5);
            EXPECT_EQ(v, 2.5);
        }
        EXPECT_EQ(v, 1.0);
    }
    EXPECT_EQ(v, 0.5);
}

TEST(ScopeRestore, RunsTheRestoringCallOnceAtTheEnd) {
    TSwitch s;
    try {
        const int was = s.Value;
        TScopeRestore back([&] { s.SetValue(was); });
        s.SetValue(7);
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(s.Value, 1);
    EXPECT_EQ(s.Set, (std::vector<int>{7, 1}));
}

} // namespace
} // namespace kel
