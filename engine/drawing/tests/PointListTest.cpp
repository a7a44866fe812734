/*
 * Exercises TMakePolyline and TPolylineList through their public calls: editing, storage growth,
 * byte streams, text output and ownership. Most tests build short lists with Line, edit them and
 * compare x values, counts or written bytes with literals. The stream tests cut or alter saved
 * bytes and expect a refused read to leave the target as it was. The list tests follow who deletes
 * a polyline, and the longest one mirrors its edits in TListModel to compare contents and
 * addresses. Some ownership checks show their result only under AddressSanitizer, which reports a
 * double free or a use after free.
 */
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"

#include "platform/sys/KelError.h"

#include "PointListTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

using namespace kel;

namespace {
using testing_util::Line;
std::vector<uint8_t> StreamOf(const TMakePolyline& p) {
    TMemoryStream s;
    p.SaveToStream(s);
    return s.Bytes();
}
// Binary mode keeps the \r\n pairs as they stand in the file; text mode could fold them on some
// platforms and the literals below would no longer match.
std::string ReadText(const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
// The directory is made first so that the save under test can create its file. A test that saves
// twice under one name also checks that the second save replaces the first.
std::string OutFile(const char* name) {
    std::filesystem::create_directories(KEL_TEST_OUTPUT_DIR);
    return std::string(KEL_TEST_OUTPUT_DIR) + "/" + name;
}
} // namespace

TEST(MakePolyline, CheckModeComparesWithTheLastPointOnly) {
    struct Case {
        TMPCheckMode mode;
        // mdpSquare ignores Z, so (0,0,5) repeats (0,0,0) and is dropped, and so is the third
        // point, 1e-9 away in plan: one point stays. mdpCube sees the Z difference of 5 both times
        // and keeps all three, as does mdpNone, which compares nothing.
        int expected;
    } cases[] = {{mdpSquare, 1}, {mdpCube, 3}, {mdpNone, 3}};
    for (const auto& c : cases) {
        TMakePolyline p;
        p.CheckMode = c.mode;
        p.AddPoint(0, 0, 0);
        p.AddPoint(0, 0, 5);
        p.AddPoint(1e-9, 0, 0);
        EXPECT_EQ(p.Count(), c.expected) << int(c.mode);
    }
    // AddPoint reports whether the point was stored. With (0,0,1) as the last point, the NaN point
    // matches in plan and is refused, (1,0,0) is stored, and the second (0,0,1) is stored because
    // its neighbour is now (1,0,0): three in all.
    TMakePolyline p;
    p.CheckMode = mdpCube;
    EXPECT_TRUE(p.AddPoint(0, 0, 1));
    EXPECT_FALSE(p.AddPoint(0, 0, NAN)); // NaN Z: compared in plan
    EXPECT_TRUE(p.AddPoint(1, 0, 0));
    EXPECT_TRUE(p.AddPoint(0, 0, 1)); // equal to an earlier point, not the last
    EXPECT_EQ(p.Count(), 3);
}

TEST(MakePolyline, CountGrowsTheStorageInSteps) {
    struct Case {
        // Room for 16 points is taken at once, so counts 1 and 16 share one capacity and the 17th
        // point is the first to force a larger block of 32.
        int count, capacity;
    } cases[] = {{1, 16}, {16, 16}, {17, 32}};
    for (const auto& c : cases) {
        TMakePolyline p;
        p.SetCount(c.count);
        EXPECT_EQ(p.Capacity(), c.capacity) << c.count;
        // Points that exist only because the count was raised read as zero, so a caller may use
        // them before setting them.
        EXPECT_EQ(p.GetPoint(c.count - 1).dX, 0.0);
    }
    TMakePolyline p;
    // Lowering the count from 20 to 3 keeps the block of 32; AdjustCapacity is the call that cuts
    // it to the count. A negative count is taken as 0, and Clear gives up the storage as well,
    // which leaves Addr null.
    p.SetCount(20);
    p.SetCount(3);
    EXPECT_EQ(p.Capacity(), 32); // never shrinks
    p.AdjustCapacity();
    EXPECT_EQ(p.Capacity(), 3);
    p.SetCount(-5);
    EXPECT_EQ(p.Count(), 0);
    p.Clear();
    EXPECT_EQ(p.Capacity(), 0);
    EXPECT_EQ(p.Addr(), nullptr);
}

TEST(MakePolyline, GetPointRange) {
    TMakePolyline p = Line({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    // An index equal to the count wraps to the first point, so a loop over segments can ask for
    // the end of the closing one. With three points index 3 gives x = 1, while 4 and -1 are out of
    // range.
    EXPECT_EQ(p.GetPoint(3).dX, 1.0);
    for (int bad : {4, -1}) {
        // The message is checked along with the type, which EXPECT_THROW alone can't do;
        // ADD_FAILURE catches the case where nothing is thrown.
        try {
            p.GetPoint(bad);
            ADD_FAILURE() << bad;
        } catch (const ERangeError& e) {
            EXPECT_STREQ(e.what(), "GetPointの範囲エラー");
        }
    }
    TMakePolyline empty;
    // In an empty list index 0 equals the count too, but there is no first point to wrap to, so it
    // throws. SetPoint has no wrap: index 3 of three points is refused.
    EXPECT_THROW(empty.GetPoint(0), ERangeError);
    EXPECT_THROW(p.SetPoint(3, {}), ERangeError);
}

TEST(MakePolyline, EditingOperations) {
    // Each x equals its index, so the expected vectors below show directly which points survived
    // and in what order.
    auto five = [] { return Line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}); };
    auto xs = [](const TMakePolyline& p) {
        std::vector<double> v;
        for (const auto& q : p.Points())
            v.push_back(q.dX);
        return v;
    };
    TMakePolyline p = five();
    // The arguments are a start index and a number of points. Ten from index 2 runs past the end
    // and is clipped to the three that exist; two from index 1 removes x = 1 and 2; zero removes
    // nothing.
    p.DelPoint(2, 10);
    EXPECT_EQ(xs(p), (std::vector<double>{0, 1}));
    p = five();
    p.DelPoint(1, 2);
    EXPECT_EQ(xs(p), (std::vector<double>{0, 3, 4}));
    p.DelPoint(0, 0);
    EXPECT_EQ(p.Count(), 3);

    TMakePolyline q;
    // The two numbers are the first and last index to take, both included; -1, -1 takes the whole
    // list and the final flag reverses it. The result is the number of points stored, so the
    // reversed range 3 to 2 gives 0 and leaves the list alone.
    EXPECT_EQ(q.AddPoints(five(), -1, -1, true), 5);
    EXPECT_EQ(xs(q), (std::vector<double>{4, 3, 2, 1, 0}));
    EXPECT_EQ(q.AddPoints(five(), 3, 2), 0);
    EXPECT_EQ(q.Count(), 5);
    q.CheckMode = mdpSquare;
    // The check mode applies to bulk appends as well: indices 0 to 1 offer two points, the list
    // ends in x = 0, so only x = 1 is stored and counted.
    EXPECT_EQ(q.AddPoints(five(), 0, 1), 1); // 0 repeats the last point
    // Appending a list to itself reads the points before they move.
    TMakePolyline self = Line({{1, 0, 0}, {2, 0, 0}});
    self.AddPoints(self);
    EXPECT_EQ(xs(self), (std::vector<double>{1, 2, 1, 2}));
    // A point of the list itself, appended while the storage grows.
    TMakePolyline grow;
    grow.SetCount(16);
    grow.SetPoint(0, {7, 0, 0});
    // This leaves room for exactly 16 points, so the next AddPoint must enlarge the storage its
    // own argument comes from. If the old block went before the point was read, the 7 would be
    // lost.
    grow.AdjustCapacity();
    grow.AddPoint(grow.First());
    grow.InsPoint(0, grow.Last());
    EXPECT_EQ(grow.First().dX, 7);
    EXPECT_EQ(grow.Last().dX, 7);

    p = five();
    // Source indices 1 to 2, that is 8 and 7, go in before index 1 and the old points from there
    // on move up. As with AddPoints, a range of 2 to 1 inserts nothing.
    EXPECT_EQ(p.InsPoint(1, Line({{9, 0, 0}, {8, 0, 0}, {7, 0, 0}}), 1, 2), 2);
    EXPECT_EQ(xs(p), (std::vector<double>{0, 8, 7, 1, 2, 3, 4}));
    EXPECT_EQ(p.InsPoint(0, five(), 2, 1), 0);
    p = five();
    // The given point replaces everything up to and including index 1, so 0 and 1 give way to 1.5.
    p.TrimPointS(1, {1.5, 0, 0});
    EXPECT_EQ(xs(p), (std::vector<double>{1.5, 2, 3, 4}));
    p = five();
    // Here index 1 is the last point kept: 0 and 1 stay, and 1.5 takes the place of all that
    // follows.
    p.TrimPointE(1, {1.5, 0, 0});
    EXPECT_EQ(xs(p), (std::vector<double>{0, 1, 1.5}));
    p.Exchange(0, 2);
    EXPECT_EQ(xs(p), (std::vector<double>{1.5, 1, 0}));
    p.Reverse();
    EXPECT_EQ(xs(p), (std::vector<double>{0, 1, 1.5}));
}

TEST(MakePolyline, TransformsAndCopies) {
    TMakePolyline p = Line({{NAN, 1, 2}});
    p.OffesetPoints(0, 0, 0);
    // NaN never equals itself, so an equality check couldn't confirm that the value is still
    // there.
    EXPECT_TRUE(std::isnan(p.First().dX));

    p = Line({{2, 1, 7}});
    // The centre is subtracted and not added back: (2,1) less (1,1) is (1,0), and the turned
    // result (0,1) stays relative to the centre. The flag picks the direction of the turn, and Z
    // is left alone.
    p.Turn(1, 1, M_PI / 2, true); // (1, 0) rotated left by 90 degrees
    EXPECT_NEAR(p.First().dX, 0, 1e-12);
    EXPECT_NEAR(p.First().dY, 1, 1e-12);
    EXPECT_EQ(p.First().dZ, 7);
    p = Line({{3, 1, 0}});
    p.Turn(1, 1, M_PI / 2, false); // frame along +Y: the point lies 2 to the right
    EXPECT_NEAR(p.First().dX, 0, 1e-12);
    EXPECT_NEAR(p.First().dY, -2, 1e-12);

    // Offset 2 (left), height 5, along +X from (10, 20): plan (10, 22), Z 5 + 100.
    p = Line({{2, 5, 0}});
    p.ConvertSectionTo3D(10, 20, 0, 100);
    EXPECT_NEAR(p.First().dX, 10, 1e-12);
    EXPECT_NEAR(p.First().dY, 22, 1e-12);
    EXPECT_EQ(p.First().dZ, 105);

    p = Line({{1, 2, 3}, {4, 5, 6}});
    // Mirroring about the line x = 10 maps x to 20 - x, so 1 becomes 19 and 4 becomes 16; FlipY(0)
    // only changes the sign of y.
    p.FlipX(10);
    p.FlipY(0);
    EXPECT_EQ(p.GetPoint(1).dX, 16);
    EXPECT_EQ(p.GetPoint(1).dY, -5);

    TPolyLine rec;
    // With false the record gets X and Y exchanged: the first point, now (19, -2), is stored as
    // (-2, 19). The record has its own point array, which is why it is freed here.
    p.CopyTo_PolylineRec(rec, false);
    ASSERT_EQ(rec.nN, 2);
    EXPECT_EQ(rec.lpPoint[0].dX, -2);
    EXPECT_EQ(rec.lpPoint[0].dY, 19);
    FreePolyLine(rec);

    TMakePolyline c;
    // Assign takes over the points and Tag but leaves the target's CheckMode. IsEqual still holds
    // afterwards, so it doesn't compare the mode.
    c.CheckMode = mdpCube;
    p.Tag = 42;
    c.Assign(p);
    EXPECT_EQ(c.Tag, 42);
    EXPECT_EQ(c.CheckMode, mdpCube);
    EXPECT_TRUE(c.IsEqual(p));
    TFloatLine l = p.GetLine(1);
    EXPECT_EQ(l.ex, p.First().dX); // the last segment closes the ring
}

TEST(MakePolyline, StreamForm) {
    TMakePolyline empty;
    // An empty list is written as its 32-bit count alone, four zero bytes.
    EXPECT_EQ(StreamOf(empty), std::vector<uint8_t>(4, 0));
    TMakePolyline p = Line({{1, 2, 3}, {4, 5, 6}});
    auto bytes = StreamOf(p);
    // Four bytes of count are followed by 24 for each point, three doubles: 4 + 2 * 24 = 52.
    ASSERT_EQ(bytes.size(), 4u + 48u);
    int32_t n;
    std::memcpy(&n, bytes.data(), 4);
    EXPECT_EQ(n, 2);
    double d;
    // Skipping the count, the first point and the second point's X and Y gives offset 4 + 24 + 16
    // = 44, where the second Z begins.
    std::memcpy(&d, bytes.data() + 4 + 24 + 16, 8);
    EXPECT_EQ(d, 6.0);

    TMemoryStream in(bytes);
    TMakePolyline back;
    back.LoadFromStream(in);
    EXPECT_TRUE(back.IsEqual(p));
    // Reading takes room for exactly the points read, not the block of 16 that SetCount would take
    // for two.
    EXPECT_EQ(back.Capacity(), 2);

    // -0.0 and +0.0 differ in bytes.
    EXPECT_FALSE(Line({{0.0, 0, 0}}).IsEqual(Line({{-0.0, 0, 0}})));
}

TEST(MakePolyline, StreamReaderRejectsEveryTruncationAndKeepsTheList) {
    TMakePolyline p = Line({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    const auto bytes = StreamOf(p);
    // Three points make 76 bytes, so cuts of 0 to 75 cover a broken count as well as a break
    // inside any coordinate. The one point put in target beforehand shows that a failed read
    // changes nothing.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        TMemoryStream in(
            std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        TMakePolyline target = Line({{9, 9, 9}});
        EXPECT_THROW(target.LoadFromStream(in), EReadError) << cut;
        EXPECT_EQ(target.Count(), 1);
    }
    // Seeded mutation of the count: any value either reads or is refused
    // before allocating.
    uint32_t seed = 12345;
    for (int i = 0; i < 200; ++i) {
        auto m = bytes;
        // The fixed seed and the wrapping unsigned arithmetic repeat the same 200 cases on each
        // run. The remainder picks one of the four count bytes and the upper bits give its new
        // value.
        seed = seed * 1103515245u + 12345u;
        m[seed % 4] = static_cast<uint8_t>(seed >> 16);
        TMemoryStream in(m);
        TMakePolyline target;
        try {
            target.LoadFromStream(in);
            // An accepted count must fit the 76 bytes present, so it can be 3 at most. An
            // exception other than EReadError, such as a failed allocation, isn't caught here and
            // fails the test.
            EXPECT_LE(static_cast<size_t>(target.Count()) * 24 + 4, m.size());
        } catch (const EReadError&) {
            EXPECT_EQ(target.Count(), 0);
        }
    }
}

TEST(MakePolyline, TextForms) {
    TMakePolyline p = Line({{1, 2, 3}, {4.5, 5, 6}});
    const std::string f = OutFile("pointlist.csv");
    // With true each row starts with the point's number, counted from 1, and a constant 0 stands
    // between Y and Z; with false the row holds just the three coordinates.
    p.SaveToCSV(f, true);
    EXPECT_EQ(ReadText(f), "1, 1.000000, 2.000000, 0, 3.000000\r\n2, 4.500000, 5.000000, 0, 6.000000\r\n");
    p.SaveToCSV(f, false);
    EXPECT_EQ(ReadText(f), "1.000000, 2.000000, 3.000000\r\n4.500000, 5.000000, 6.000000\r\n");
    // Lines in the debug text are parted by \r alone and points are numbered from 0, unlike the
    // rows of the CSV form.
    EXPECT_EQ(
        Line({{1, 2, 3}}).DebugList(),
        "TMakePolyline--------------------Count=1\r00:X=1.000000,Y=2.000000,Z=3.000000\r----------------");
}

// ---------------------------------------------------------------------------

TEST(PolylineList, OwnershipCopiesAndArrays) {
    // One polyline goes through the list three times, and Delete, Clear and the destructor must
    // each leave it alive. Adding a point afterwards touches its memory, so an early free would be
    // reported here.
    TMakePolyline* kept = new TMakePolyline;
    {
        TPolylineList l(false);
        l.Add_NoCopy(kept);
        l.Delete(0);
        l.Add_NoCopy(kept);
        l.Clear();
        l.Add_NoCopy(kept);
    } // a non-owning list frees nothing (ASan would report a double free)
    kept->AddPoint(1, 1, 1);
    EXPECT_EQ(kept->Count(), 1);
    delete kept;

    TPolylineList l;
    TMakePolyline src = Line({{1, 0, 0}});
    l.Insert(0, src);
    src.AddPoint(2, 0, 0);
    EXPECT_EQ(l[0].Count(), 1); // the inserted copy is independent
    // List indices don't wrap as point indices do: with one entry, index 1 is already an error.
    EXPECT_THROW(l.Items(1), EListError);
    EXPECT_THROW(TPolylineList().Last(), EListError);

    // With true the list takes the pointers themselves and nulls them in the array, so the two
    // sides can't both delete a polyline. The one entry already there and these two make three.
    TMakePolyLineDynArray arr{new TMakePolyline(Line({{1, 1, 1}})), new TMakePolyline(Line({{2, 2, 2}}))};
    l.AddLines(arr, true);
    EXPECT_EQ(arr[0], nullptr);
    EXPECT_EQ(arr[1], nullptr);
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.Last().First().dX, 2);

    // With true the array points at the list's own entries, so a point added through it shows in
    // l[0] and nothing here may be deleted. With false the polylines are copies that belong to the
    // caller, hence the delete loop.
    auto shared = l.MakeDynArray(true);
    shared[0]->AddPoint(9, 9, 9);
    EXPECT_EQ(l[0].Count(), 2);
    auto copies = l.MakeDynArray(false);
    copies[0]->Clear();
    EXPECT_EQ(l[0].Count(), 2);
    for (auto* c : copies)
        delete c;

    TPolylineList d;
    // The entry added first must disappear: Assign replaces the contents, so the count is 3 and
    // not 4.
    d.Add();
    d.Assign(l);
    EXPECT_EQ(d.Count(), 3);
    d[0].Clear();
    EXPECT_EQ(l[0].Count(), 2);
    // The source grows while it is being copied, so only the three entries present at the start
    // may be taken; 3 + 3 gives 6.
    l.AddLines(&l); // from itself
    EXPECT_EQ(l.Count(), 6);
}

namespace {
// A polyline handed over with Add_NoCopy that counts its destruction.
struct TCountedPolyline : TMakePolyline {
    // The counter is held by reference and must outlive the list, because the list's destructor
    // still adds to it.
    explicit TCountedPolyline(int& deaths) : Deaths(deaths) {}
    // The list deletes through a TMakePolyline pointer; the count rises only because the base
    // destructor is virtual.
    ~TCountedPolyline() override { ++Deaths; }
    int& Deaths;
};
// One larger than any storage block of a list, so the allocator puts it
// apart from (and past) them.
struct TLargeCountedPolyline : TCountedPolyline {
    using TCountedPolyline::TCountedPolyline;
    std::array<char, 100000> Pad{};
};

// The list against a plain model of it after every edit: the same tags and
// points in order, and every entry still at the address it had when made.
struct TListModel {
    // Points are kept by value, so damage to the list can't spread to the model. Addr is only
    // compared, never followed, as its polyline may already be gone.
    struct TEntry {
        intptr_t Tag;
        std::vector<TPointX> Points;
        const TMakePolyline* Addr;
    };
    std::vector<TEntry> Entries;

    // The model's entries first in l (and nothing after them unless more).
    void Expect(const TPolylineList& l, const std::string& step, bool more = false) const {
        // A failed ASSERT leaves only this function, not the calling test. It still protects the
        // loop below from indexing past the end of the list.
        const int n = static_cast<int>(Entries.size());
        if (more)
            ASSERT_GE(l.Count(), n) << step;
        else
            ASSERT_EQ(l.Count(), n) << step;
        for (int i = 0; i < n; ++i) {
            const TEntry& e = Entries[static_cast<size_t>(i)];
            EXPECT_EQ(&l[i], e.Addr) << step << " " << i;
            EXPECT_EQ(l[i].Tag, e.Tag) << step << " " << i;
            EXPECT_EQ(l[i].Points(), e.Points) << step << " " << i;
        }
    }
};
} // namespace

// Many small polylines made, deleted, inserted, flagged away and handed over
// in one list, across several of its storage blocks and reused slots.
TEST(PolylineList, EditsKeepEveryEntryAndItsAddress) {
    int deaths = 0, handed = 0;
    {
        TPolylineList l;
        TListModel m;
        intptr_t tag = 0;
        // Makes one entry by one of three routes, then gives it a tag and two points through its
        // address in the list. A foreign polyline goes to the end whatever at says; otherwise the
        // end uses Add and any other place uses Insert. The first entry gets tag 1 with points
        // (0,0,1) and (1,1,2).
        auto make = [&](int at, bool foreign) {
            const TPointX p{static_cast<double>(tag), 0.5 * static_cast<double>(tag), 1};
            TMakePolyline* q;
            if (foreign) {
                std::unique_ptr<TCountedPolyline> c;
                if (handed % 2)
                    c = std::make_unique<TLargeCountedPolyline>(deaths);
                else
                    c = std::make_unique<TCountedPolyline>(deaths);
                // The address is taken before release hands ownership to the list, and it stays
                // valid because the list keeps that very object.
                q = c.get();
                l.Add_NoCopy(c.release());
                ++handed;
            } else if (at == l.Count()) {
                q = &l[l.Add()];
                // A reused slot holds a new polyline, not the old one's state.
                EXPECT_EQ(q->Count(), 0);
                EXPECT_EQ(q->Tag, 0);
                EXPECT_EQ(q->CheckMode, mdpNone);
            } else {
                TMakePolyline src;
                l.Insert(at, src);
                // Insert stores a copy, so the edits below must go to the list's entry and not to
                // src.
                q = &l[at];
            }
            q->Tag = ++tag;
            q->AddPoint(p);
            q->AddPoint(p + TPointX{1, 1, 1});
            // The list already holds the new entry at this point, so for a foreign one Count() - 1
            // is its index and equals the model's old size.
            m.Entries.insert(m.Entries.begin() + (foreign ? l.Count() - 1 : at), {q->Tag, q->Points(), q});
        };
        uint32_t seed = 11;
        auto next = [&](uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            // The lowest bits of such a generator repeat quickly, so eight are dropped before the
            // remainder is taken. n must not be zero; the callers pass a count plus one, a fixed
            // number or a count checked to be positive.
            return (seed >> 8) % n;
        };
        for (int round = 0; round < 6; ++round) {
            const int grow = 150 + 100 * round;
            for (int i = 0; i < grow; ++i) {
                // Of ten values, 0 and 1 choose a random place, 9 hands over a foreign polyline
                // and the other seven append. The random place can also be the end.
                const uint32_t k = next(10);
                make(k < 2 ? static_cast<int>(next(static_cast<uint32_t>(l.Count() + 1))) : l.Count(),
                     k == 9);
            }
            m.Expect(l, "grow " + std::to_string(round));
            for (int i = 0; i < grow / 3 && l.Count() > 0; ++i) {
                const int at = static_cast<int>(next(static_cast<uint32_t>(l.Count())));
                l.Delete(at);
                m.Entries.erase(m.Entries.begin() + at);
            }
            m.Expect(l, "delete " + std::to_string(round));
            // The flags cover only the first half, and entries beyond them must stay. In round 0,
            // 150 are made and 50 deleted, so 50 flags meet 100 entries.
            std::vector<char> flags(static_cast<size_t>(l.Count()) / 2);
            for (auto& f : flags)
                f = next(4) == 0;
            l.DeleteFlagged(flags);
            // The model erases from the back so that the indices still to be visited keep their
            // meaning.
            for (size_t i = flags.size(); i-- > 0;)
                if (flags[i])
                    m.Entries.erase(m.Entries.begin() + static_cast<std::ptrdiff_t>(i));
            m.Expect(l, "flagged " + std::to_string(round));
        }
        // Tags such as 1 and 8 compare equal here, so the sort has to be stable to match
        // stable_sort. The addresses are checked too: entries change places without being moved in
        // memory.
        l.SortList([](const TMakePolyline& a, const TMakePolyline& b) { return a.Tag % 7 - b.Tag % 7; });
        std::stable_sort(m.Entries.begin(), m.Entries.end(),
                         [](const auto& a, const auto& b) { return a.Tag % 7 < b.Tag % 7; });
        m.Expect(l, "sorted");

        // Copies of itself, a deep copy and a stream round trip: new,
        // independent entries with the same points and tags.
        const int n = l.Count();
        l.AddLines(&l);
        ASSERT_EQ(l.Count(), 2 * n);
        TPolylineList d;
        d.Assign(l);
        TMemoryStream s;
        l.SaveToStream(s);
        TMemoryStream in(s.Bytes());
        TPolylineList r;
        // An entry present before the read must be replaced, otherwise the count below would be 2
        // * n + 1.
        r.Add();
        r.LoadFromStream(in);
        ASSERT_EQ(d.Count(), 2 * n);
        ASSERT_EQ(r.Count(), 2 * n);
        for (int i = 0; i < 2 * n; ++i) {
            // The second half of l holds copies of the first, so index i maps to model entry i %
            // n.
            const TListModel::TEntry& e = m.Entries[static_cast<size_t>(i % n)];
            EXPECT_EQ(l[i].Points(), e.Points) << i;
            EXPECT_EQ(d[i].Points(), e.Points) << i;
            EXPECT_EQ(r[i].Points(), e.Points) << i;
            EXPECT_EQ(d[i].Tag, e.Tag) << i;
            EXPECT_NE(&d[i], &l[i]);
        }
        m.Expect(l, "copied", true); // the first n entries untouched
        d[0].Clear();
        EXPECT_EQ(l[0].Points(), m.Entries[0].Points);
        // At least one handed-over polyline must still be alive, or the check after Clear would
        // prove nothing.
        const int alive = handed - deaths;
        EXPECT_GT(alive, 0);
        l.Clear();
        EXPECT_EQ(deaths, handed); // the handed-over polylines deleted once
        EXPECT_EQ(l.Count(), 0);
        m.Entries.clear();
        // A cleared list must be usable again, through a slot of its own and through a foreign
        // polyline. The latter is deleted by the list's destructor, which the last check of the
        // test counts.
        make(0, false);
        make(1, true);
        m.Expect(l, "after clear");
    }
    EXPECT_EQ(deaths, handed);
}

// A list without ownership makes heap polylines its caller deletes, reads
// included; an owning list's own entries are never the caller's to delete.
TEST(PolylineList, ListWithoutOwnershipHandsItsPolylinesToTheCaller) {
    // Collects what the test must delete: 20 added, one inserted and one read from the stream.
    // Delete and the later load only drop entries from the list and leave the polylines alive.
    std::vector<TMakePolyline*> mine;
    {
        TPolylineList l(false);
        for (int i = 0; i < 20; ++i)
            mine.push_back(&l[l.Add()]);
        l.Insert(3, Line({{1, 2, 3}}));
        mine.push_back(&l[3]);
        l.Delete(0); // stays the caller's
        TPolylineList src;
        src.Insert(0, Line({{4, 5, 6}, {7, 8, 9}}));
        TMemoryStream s;
        src.SaveToStream(s);
        TMemoryStream in(s.Bytes());
        l.LoadFromStream(in);
        ASSERT_EQ(l.Count(), 1);
        EXPECT_EQ(l[0].Points(), src[0].Points());
        mine.push_back(&l[0]);
    }
    for (TMakePolyline* p : mine)
        delete p; // ASan reports a pointer not from new
}

TEST(PolylineList, SortByArea) {
    auto square = [](double s, bool cw) {
        TMakePolyline p = cw ? Line({{0, 0, 0}, {0, s, 0}, {s, s, 0}, {s, 0, 0}})
                             : Line({{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}});
        // The tag encodes side and direction, so the clockwise square of side 3 gets 31 and the
        // other unit square gets 10.
        p.Tag = static_cast<intptr_t>(s * 10 + (cw ? 1 : 0));
        return p;
    };
    TPolylineList l;
    for (auto p : {square(3, true), square(1, false), square(2, true), square(1, true)})
        l.Insert(l.Count(), p);
    // False sorts from small to large and true the other way. Both unit squares report an area of
    // 1 although their points run in opposite directions, so the area carries no sign.
    l.SortMenseki(false);
    EXPECT_EQ(l[0].Menseki(), 1);
    EXPECT_EQ(l[1].Menseki(), 1);
    EXPECT_EQ(l[3].Tag, 31);
    l.SortMenseki(true);
    EXPECT_EQ(l[0].Tag, 31);
    EXPECT_EQ(l[3].Menseki(), 1);
}

TEST(PolylineList, StreamForm) {
    TPolylineList l;
    TMemoryStream s0;
    l.SaveToStream(s0);
    EXPECT_EQ(s0.Bytes(), std::vector<uint8_t>(4, 0));
    l.Add();
    TMemoryStream s1;
    l.SaveToStream(s1);
    // The number of polylines comes first, low byte first, then each polyline in its own stream
    // form. An empty one adds only its zero count, so Tag has no place in the stream.
    EXPECT_EQ(s1.Bytes(), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));

    l.Insert(1, Line({{1, 2, 3}, {4, 5, 6}}));
    TMemoryStream s2;
    l.SaveToStream(s2);
    const auto bytes = s2.Bytes();
    TMemoryStream in(bytes);
    TPolylineList back;
    back.LoadFromStream(in);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_TRUE(back[1].IsEqual(l[1]));
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        TMemoryStream t(
            std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_THROW(back.LoadFromStream(t), EReadError) << cut;
        EXPECT_EQ(back.Count(), 2);
    }
    uint32_t seed = 7;
    for (int i = 0; i < 300; ++i) {
        auto m = bytes;
        seed = seed * 1103515245u + 12345u;
        // Any byte may change here, coordinates included, so a read may well succeed; only a
        // refused one is checked, and it must leave the list empty.
        m[seed % m.size()] = static_cast<uint8_t>(seed >> 16);
        TMemoryStream t(m);
        TPolylineList r;
        try {
            r.LoadFromStream(t);
        } catch (const EReadError&) {
            EXPECT_EQ(r.Count(), 0);
        }
    }
}

TEST(PolylineList, TextForms) {
    // A whole number keeps one decimal, and a large value is written out in full without an
    // exponent.
    EXPECT_EQ(FormatScriptNumber(12.5), "12.5");
    EXPECT_EQ(FormatScriptNumber(7), "7.0");
    EXPECT_EQ(FormatScriptNumber(-0.25), "-0.25");
    EXPECT_EQ(FormatScriptNumber(123456789012345.0), "123456789012345.0");

    TPolylineList l;
    l.Add(); // empty: skipped, still counted
    l.Insert(1, Line({{1, 2, 3}, {3, 4, 5}}));
    const std::string f = OutFile("polylines.scr");
    // The script puts Y before X: (1,2,3) is written as 2.0,1.0,3.0. The text position 3.0,2.0 is
    // the middle of the two points, (2,3), in the same order.
    SavePolylineListText(f, "red", l, true, true, true);
    EXPECT_EQ(ReadText(f),
              "-color\r\nred\r\n3dpoly\r\n2.0,1.0,3.0\r\n4.0,3.0,5.0\r\nC\r\n-text\r\nj\r\nmc\r\n"
              "3.0,2.0\r\n0.5\r\n0\r\n1\r\n");
    // Rows are labelled with polyline and point number, both from 1. The empty polyline gives no
    // row but uses up number 1, so the first label is 2-1.
    l.SaveToCSV(f, true);
    EXPECT_EQ(ReadText(f),
              "2-1, 1.000000, 2.000000, 0, 3.000000\r\n2-2, 3.000000, 4.000000, 0, 5.000000\r\n");
}
