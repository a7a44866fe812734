// Boundary polylines: point operations and their modified flags, the
// capacity blocks, the list's reference handling, and the stream form with
// its byte counts, truncation and damaged counts.
#include <gtest/gtest.h>

#include "engine/subeditors/RvPolyline.h"
#include "platform/sys/KelError.h"

#include <cstring>
#include <random>

using namespace kel;

namespace {

using PolyRef = TKelRef<IRvPolyline>;
using ListRef = TKelRef<IRvPolylineList>;

// Builds a polyline with the given points and a clear modified flag. Adopt takes over the
// reference Create returns, so the PolyRef is the sole owner.
PolyRef NewPoly(std::initializer_list<TPointX> pts = {}) {
    PolyRef p = PolyRef::Adopt(TRvPolyline::Create());
    for (const TPointX& q : pts)
        p->Add(q.dX, q.dY, q.dZ);
    // Adding points marks the polyline, so the flag is cleared last and a test sees just the
    // effect of its own operation.
    p->SetModified(false);
    return p;
}

// The stream form serves as a comparison value for lists. It holds counts and points but neither
// the tab name nor the modified flags, which tests have to check separately.
std::vector<uint8_t> Bytes(IRvPolylineList* l) {
    TMemoryStream m;
    l->SaveToStream(m);
    return m.Bytes();
}

// A list of two polylines: (1,2,3) (4,5,6) (7,8,9) and none.
ListRef TwoLists() {
    ListRef l = ListRef::Adopt(TRvPolylineList::Create());
    l->Add();
    l->Add();
    for (int i = 0; i < 3; ++i)
        l->GetItems(0)->Add(3 * i + 1, 3 * i + 2, 3 * i + 3);
    // Clears the flags of the contained polylines along with the list's own.
    l->SetModified(false);
    return l;
}

// Returns the text of a list error, or "no error" if f returns normally. Exceptions of other types
// pass through and fail the test.
std::string RangeMessage(const std::function<void()>& f) {
    try {
        f();
    } catch (const EListError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

// Setters compare before they mark, so an equal point or the same count leaves the flag clear.
// Structural operations mark without comparing: Exchange(0, 0) moves nothing and still sets the
// flag.
TEST(RvPolyline, ModifiedFlagByOperation) {
    // Each operation on the polyline (1,0) (2,0) (3,0) and whether it marks it.
    struct Case {
        const char* what;
        std::function<void(IRvPolyline*)> op;
        bool modified;
    } cases[] = {
        {"equal point", [](IRvPolyline* p) { p->SetPoints(1, TPointX(2, 0, 0)); }, false},
        {"point closer than 1e-8", [](IRvPolyline* p) { p->SetPoints(1, TPointX(2 + 1e-9, 0, 0)); }, false},
        {"other point", [](IRvPolyline* p) { p->SetPoints(1, TPointX(2, 1, 0)); }, true},
        {"same count", [](IRvPolyline* p) { p->SetCount(3); }, false},
        {"other count", [](IRvPolyline* p) { p->SetCount(2); }, true},
        {"add", [](IRvPolyline* p) { p->Add(0, 0, 0); }, true},
        {"insert", [](IRvPolyline* p) { p->Insert(0, 0, 0, 0); }, true},
        {"delete", [](IRvPolyline* p) { p->Delete(2); }, true},
        {"exchange", [](IRvPolyline* p) { p->Exchange(0, 0); }, true},
        {"clear", [](IRvPolyline* p) { p->Clear(); }, true},
        {"reverse", [](IRvPolyline* p) { p->Reverse(); }, true},
    };
    for (const Case& c : cases) {
        // Built anew for each case, because an operation may change both the points and the flag.
        PolyRef p = NewPoly({{1, 0}, {2, 0}, {3, 0}});
        c.op(p.get());
        EXPECT_EQ(p->GetModified(), c.modified) << c.what;
    }
    PolyRef empty = NewPoly();
    // Clearing a polyline that has no points is not a change, in contrast to the "clear" row
    // above.
    empty->Clear();
    EXPECT_FALSE(empty->GetModified());
    EXPECT_EQ(empty->GetPointData(), nullptr);
}

TEST(RvPolyline, PointOperations) {
    PolyRef p = NewPoly({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
    p->Insert(1, 9, 9, 9); // 1 9 2 3
    p->Delete(0);          // 9 2 3
    p->Exchange(0, 2);     // 3 2 9
    ASSERT_EQ(p->GetCount(), 3);
    EXPECT_EQ(p->GetPoints(0).dZ, 3);
    EXPECT_EQ(p->GetPoints(2).dZ, 9);
    EXPECT_EQ(p->GetLast().dX, 9);
    p->Reverse(); // 9 2 3
    EXPECT_EQ(p->GetPoints(0).dX, 9);
    EXPECT_EQ(p->GetPoints(2).dX, 3);

    PolyRef one = NewPoly({{5, 6, 7}});
    one->Reverse();
    // Reversing a single point changes no coordinate but still marks the polyline.
    EXPECT_TRUE(one->GetModified());
    EXPECT_EQ(one->GetPoints(0).dY, 6);

    // The slot left behind by Delete is zero, so a raised count shows zeros.
    PolyRef q = NewPoly({{1, 1, 1}, {2, 2, 2}});
    q->Delete(1);
    q->SetCount(2);
    EXPECT_EQ(q->GetPoints(1).dX, 0);
}

TEST(RvPolyline, IndexErrorsChangeNothing) {
    PolyRef p = NewPoly({{1, 0}, {2, 0}, {3, 0}});
    // Insert needs an existing index, so 3 is refused on a polyline of three points; appending is
    // done with Add.
    EXPECT_EQ(RangeMessage([&] { p->Insert(3, 0, 0, 0); }), "Polyline範囲外(3)");
    EXPECT_EQ(RangeMessage([&] { p->GetPoints(-1); }), "Polyline範囲外(-1)");
    EXPECT_EQ(RangeMessage([&] { p->SetPoints(5, {}); }), "Polyline範囲外(5)");
    EXPECT_EQ(RangeMessage([&] { p->Delete(3); }), "Polyline範囲外(3)");
    // Of the two indices the message names the invalid one.
    EXPECT_EQ(RangeMessage([&] { p->Exchange(0, 3); }), "Polyline範囲外(3)");
    EXPECT_EQ(RangeMessage([&] { p->SetCount(kRvMaxPoints + 1); }), "確保数の限界を超えています");
    EXPECT_EQ(p->GetCount(), 3);
    // Refused operations must not set the flag either.
    EXPECT_FALSE(p->GetModified());
    PolyRef e = NewPoly();
    // GetLast asks for index count - 1, which is -1 on an empty polyline and appears so in the
    // message.
    EXPECT_EQ(RangeMessage([&] { e->GetLast(); }), "Polyline範囲外(-1)");
}

// Capacity is the count rounded up to a multiple of 1024, so 1025 points need 2048 slots. The
// function gives 0 for no points, yet a new polyline already holds one block.
TEST(RvPolyline, CapacityGrowsInBlocks) {
    EXPECT_EQ(RvCapacityFor(0), 0);
    EXPECT_EQ(RvCapacityFor(1), 1024);
    EXPECT_EQ(RvCapacityFor(1024), 1024);
    EXPECT_EQ(RvCapacityFor(1025), 2048);
    PolyRef p = NewPoly();
    auto* raw = static_cast<TRvPolyline*>(p.get());
    EXPECT_EQ(raw->Capacity(), 1024);
    // The 1025th Add is the first that does not fit into the initial block.
    for (int i = 0; i < 1025; ++i)
        p->Add(i, 0, 0);
    EXPECT_EQ(raw->Capacity(), 2048);
    // Lowering the count and raising it again brings the points back.
    PolyRef q = NewPoly();
    for (int i = 0; i < 10; ++i)
        q->Add(i, i, i);
    // Lowering the count keeps the slots beyond it as they are, unlike Delete, which zeroes the
    // slot it frees.
    q->SetCount(5);
    q->SetCount(10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(q->GetPoints(i).dX, i);
}

TEST(RvPolylineList, ModifiedAndAssign) {
    ListRef l = TwoLists();
    EXPECT_FALSE(l->GetModified());
    // The tab name is not part of the modified state.
    l->SetTabName("区域");
    EXPECT_FALSE(l->GetModified());
    l->GetItems(1)->Add(1, 1, 0);
    EXPECT_TRUE(l->GetModified()); // a polyline's flag counts
    // Clearing the list's flag has to reach its polylines, since the list would otherwise still
    // report their changes.
    l->SetModified(false);
    EXPECT_FALSE(l->GetItems(1)->GetModified());

    ListRef src = TwoLists();
    src->SetTabName("B");
    ListRef dst = ListRef::Adopt(TRvPolylineList::Create());
    dst->Assign(src.get());
    EXPECT_TRUE(dst->GetModified());
    // Checked by itself because the byte comparison does not cover the name.
    EXPECT_EQ(dst->GetTabName(), AnsiString("B"));
    EXPECT_EQ(Bytes(dst.get()), Bytes(src.get()));
    // Copies, not shared polylines.
    dst->GetItems(0)->SetPoints(0, TPointX(-1, -1, -1));
    EXPECT_EQ(src->GetItems(0)->GetPoints(0).dX, 1);
    // Assigned to itself the list keeps its points.
    src->Assign(src.get());
    EXPECT_EQ(src->GetItems(0)->GetCount(), 3);
}

TEST(RvPolylineList, ReferencesBalance) {
    ListRef l = TwoLists();
    IRvPolyline* kept = l->GetItems(0);
    // GetItems hands out a plain pointer without a reference for the caller; without this AddRef
    // the polyline would not survive the Delete.
    kept->AddRef();
    l->Delete(0);
    EXPECT_EQ(kept->GetCount(), 3); // still alive through our reference
    // Ours was the last reference, so kept must not be used after this.
    EXPECT_EQ(kept->Release(), 0);
    void* q = nullptr;
    ASSERT_EQ(l->QueryInterface(IID_IRvPolylineList, &q), 0);
    // QueryInterface added a reference for q; the 1 left after Release is the one held by l.
    EXPECT_EQ(static_cast<IRvPolylineList*>(q)->Release(), 1);
    EXPECT_EQ(l->QueryInterface(IID_IRvPolyline, &q), kNoInterface);
    // A failed query nulls the result, which until then still held the list's address.
    EXPECT_EQ(q, nullptr);
}

TEST(RvPolylineStream, ExactBytes) {
    ListRef l = TwoLists();
    const std::vector<uint8_t> b = Bytes(l.get());
    ASSERT_EQ(b.size(), 84u); // 4 + (4 + 72) + 4
    // Two little-endian 32-bit counts: two polylines in the list, then three points in the first.
    const uint8_t head[8] = {2, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(std::memcmp(b.data(), head, 8), 0);
    double x0 = 0, z2 = 0;
    std::memcpy(&x0, b.data() + 8, 8);
    // Skips the two counts, two points of 24 bytes and the third point's x and y: 8 + 48 + 16 =
    // 72, the last coordinate before the second polyline's count at 80.
    std::memcpy(&z2, b.data() + 8 + 2 * 24 + 16, 8);
    EXPECT_EQ(x0, 1);
    EXPECT_EQ(z2, 9);
    const uint8_t tail[4] = {0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(b.data() + 80, tail, 4), 0);

    ListRef empty = ListRef::Adopt(TRvPolylineList::Create());
    EXPECT_EQ(Bytes(empty.get()), std::vector<uint8_t>(4, 0));

    // Read back: same bytes, nothing modified.
    ListRef back = ListRef::Adopt(TRvPolylineList::Create());
    // Gives the list something to lose: loading replaces this polyline, while the tab name, absent
    // from the stream, stays.
    back->Add();
    back->SetTabName("keep");
    TMemoryStream m(b.data(), b.size());
    back->LoadFormStream(m);
    EXPECT_EQ(Bytes(back.get()), b);
    EXPECT_FALSE(back->GetModified());
    EXPECT_EQ(back->GetTabName(), AnsiString("keep"));
}

TEST(RvPolylineStream, DamagedStreamsLeaveTheListAsItWas) {
    ListRef l = TwoLists();
    const std::vector<uint8_t> good = Bytes(l.get());
    // Tries to load the bytes into a list that differs from the good stream by the point (7, 7,
    // 7), so even a partial load would show in the comparison. Returns whether EReadError was
    // thrown.
    auto refused = [&](const std::vector<uint8_t>& bytes) {
        ListRef t = TwoLists();
        t->GetItems(1)->Add(7, 7, 7);
        const std::vector<uint8_t> before = Bytes(t.get());
        TMemoryStream m(bytes.data(), bytes.size());
        bool threw = false;
        try {
            t->LoadFormStream(m);
        } catch (const EReadError&) {
            threw = true;
        }
        EXPECT_EQ(Bytes(t.get()), before);
        return threw;
    };
    // Covers the lengths 0 to 83 of the 84-byte stream, so a cut is refused inside a count, inside
    // a coordinate and between polylines alike.
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_TRUE(refused(std::vector<uint8_t>(good.begin(), good.begin() + long(cut)))) << cut;
    // Counts that ask for more than the stream holds, or are negative.
    struct Case {
        // Offset 0 is the number of polylines, 4 the first one's point count and 80 the second
        // one's. A count of 4 at offset 4 needs 96 bytes where 76 follow; 1 at offset 80 needs 24
        // where none follow.
        size_t offset;
        int32_t count;
    } cases[] = {{0, -1}, {0, 0x7FFFFFFF}, {0, 22}, {4, -3}, {4, 4}, {4, 0x7FFFFFFF}, {80, 1}, {80, -1}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        std::memcpy(bad.data() + c.offset, &c.count, 4);
        EXPECT_TRUE(refused(bad)) << c.offset << " " << c.count;
    }
    // Seeded mutations: either refused or taken, never a crash.
    std::mt19937 rng(85);
    for (int i = 0; i < 500; ++i) {
        std::vector<uint8_t> bad = good;
        // A changed coordinate byte still gives a readable stream, and the new byte may equal the
        // old one, so either outcome is accepted. Exceptions other than EReadError are not caught
        // and fail the test.
        bad[rng() % bad.size()] = uint8_t(rng());
        ListRef t = ListRef::Adopt(TRvPolylineList::Create());
        TMemoryStream m(bad.data(), bad.size());
        try {
            t->LoadFormStream(m);
        } catch (const EReadError&) {
        }
    }
}
