/*
 * Checks the list of named view points in two parts. The first writes a list to a memory stream,
 * reads it back, and then feeds in every shorter prefix and many altered copies to see that a
 * failed load keeps the old list. The second follows the proposed names through adding, exchanging
 * and deleting, and plays the dialog with lambdas that change the list themselves.
 */
#include "viewer/roadmodel/ViewPointList.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace kel {
namespace {

// Dividing by 7 gives AngleB a value with no exact binary form, so a round trip through rounded
// text would show.
TViewPoint VP(double k) {
    TViewPoint v;
    v.eyeX = k, v.eyeY = k + 1, v.eyeZ = k + 2, v.AngleH = 0.1, v.AngleV = -0.2, v.AngleB = k / 7;
    return v;
}
// Compares bits, not numbers, so even the last digit of a double has to survive.
bool Same(const TViewPoint& a, const TViewPoint& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(ViewPointList, StreamRoundTripsWithACodePageNameAndAShortStreamChangesNothing) {
    TViewPointList L;
    TMemoryStream empty;
    L.SaveToStream(empty);
    // An empty list is just its count, four zero bytes.
    EXPECT_EQ(empty.Bytes(), std::vector<std::uint8_t>(4, 0));
    L.Add("橋の上", VP(1));
    L.Add("視点2", VP(2));
    TMemoryStream m;
    L.SaveToStream(m);
    // Count 4, then per entry a length of 4, the name and six doubles. The names take 6 and 5
    // bytes because a Japanese character has two bytes in the code page; the total is 119.
    EXPECT_EQ(m.Size(), 4 + (4 + 6) + 48 + (4 + 5) + 48) << "names in the system code page";
    TViewPointList R;
    m.SetPosition(0);
    R.LoadFromStream(m);
    ASSERT_EQ(R.Count(), 2);
    EXPECT_EQ(R.GetName(0), "橋の上");
    EXPECT_TRUE(Same(R.GetViewPoint(1), VP(2)));

    TViewPointList keep;
    keep.Add("a", VP(9));
    // Every prefix from 0 to 118 bytes must throw and leave keep as it was, so loading may not
    // touch the list before everything is read.
    for (std::size_t n = 0; n < m.Bytes().size(); ++n) {
        TMemoryStream cut(std::vector<std::uint8_t>(m.Bytes().begin(), m.Bytes().begin() + n));
        EXPECT_THROW(keep.LoadFromStream(cut), EStreamError) << n;
        ASSERT_EQ(keep.Count(), 1) << "no half list";
        EXPECT_EQ(keep.GetName(0), "a");
    }
    // The fixed seed makes the 500 rounds repeatable. A changed byte may still load, so the result
    // is not compared; an exception outside EKelError fails the test.
    std::mt19937 rng(123);
    for (int round = 0; round < 500; ++round) {
        std::vector<std::uint8_t> v = m.Bytes();
        v[rng() % v.size()] = static_cast<std::uint8_t>(rng());
        TMemoryStream mut(v);
        try {
            keep.LoadFromStream(mut);
        } catch (const EKelError&) {
        }
    }
}

TEST(ViewPointList, NamesEditsAndTheDialogCallback) {
    TViewPointList L;
    // The proposal takes the lowest free number: 1 while only 2 is used, then 3 once 1 and 2 are
    // both taken.
    EXPECT_EQ(L.ProposedName(), "視点1");
    L.Add("視点2", VP(2));
    EXPECT_EQ(L.ProposedName(), "視点1");
    L.Add("視点1", VP(1));
    EXPECT_EQ(L.ProposedName(), "視点3");
    L.Exchange(0, 1);
    EXPECT_EQ(L.GetName(0), "視点1");
    EXPECT_TRUE(Same(L.GetViewPoint(0), VP(1))) << "names keep their records";
    EXPECT_THROW(L.Delete(2), EListError);

    std::string proposed;
    // For a new entry the index is -1 and the callback adds the entry itself; its result becomes
    // that of SaveVP.
    const bool ok = L.SaveVP(VP(5), [&](TVPDialogMode mode, TViewPointList& list, const TViewPoint& vp,
                                        const std::string& name, std::int32_t idx) {
        EXPECT_EQ(mode, TVPDialogMode::dmNew);
        EXPECT_EQ(idx, -1);
        proposed = name;
        list.Add(name, vp);
        return true;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(proposed, "視点3");
    EXPECT_EQ(L.IndexOf("視点3"), 2);
    L.EditVP(2, [&](TVPDialogMode mode, TViewPointList& list, const TViewPoint&, const std::string& name,
                    std::int32_t idx) {
        EXPECT_EQ(mode, TVPDialogMode::dmEdit);
        EXPECT_EQ(name, "視点3");
        list.SetName(idx, "入口");
        return true;
    });
    EXPECT_EQ(L.GetName(2), "入口");
    // Without a callback nothing can be confirmed, so the answer is false.
    EXPECT_FALSE(L.SaveVP(VP(1), nullptr));
}

} // namespace
} // namespace kel
