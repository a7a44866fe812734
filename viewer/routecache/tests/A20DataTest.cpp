// Station-line data: stream forms, optional fields, frames, lists, copies.
#include "viewer/routecache/A20Data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace kel;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives the bare record, with no length in front, so tests can cut it at a chosen byte and hand
// the rest to LoadRec.
template <class T> Bytes Rec(const T& o) {
    TMemoryStream ms;
    o.SaveToStream(ms);
    return ms.Bytes();
}
// Gives the form written by the Ex methods. Its reader rejects every shortened copy, whereas a
// bare record may end early at its optional fields.
template <class T> Bytes Frame(const T& o) {
    TMemoryStream ms;
    o.SaveToStreamEx(ms);
    return ms.Bytes();
}
template <class T> void LoadRec(T& o, const Bytes& b) {
    TMemoryStream ms(b);
    o.LoadFromStream(ms);
}

// A main with an extension line and settings, and an alignment's data with
// two station lines carrying texts, points and extension points.
struct Sample {
    // main must stay declared before data: members are built in this order and destroyed in
    // reverse, so the object data points to exists for data's whole life.
    TA20MAIN main;
    TA20Data data{&main};
    Sample() {
        main.FGenFiles = {"a.dov", "b.dov"};
        main.FwkZoom = 3;
        main.FPit[0] = 7;
        TA20ExtLineDATA* e = main.A20ExtLineList().Add();
        e->FSS = 0.5;
        e->_FPointList.AddPoint(0, 0, 1);
        e->_FPointList.AddPoint(3, 4, 2);
        e->AddPXDATA(&main, e->_FPointList);
        data.FExtData.SetCount(2);
        data.FExtData.GetData(0)->FComment = "区間";
        for (double sta : {100.0, 120.0}) {
            // A station not yet in the list gets a new line, so the loop leaves station 100 at
            // index 0 and 120 at index 1.
            TA20StaLineData* l = data.FStaLineList.GetData(sta);
            l->FCaption = "No." + std::to_string(static_cast<int>(sta));
            l->SetData(0, TPointD(sta, 0), 0.3);
            l->SetData(-1, TPointD(sta - 1, -5), 0);
            l->SetData(1, TPointD(sta + 1, 5), 0);
            l->SetClPoint(TPointX(sta, 0, 10));
            l->AddPoint(0, TPointX(sta - 0.5, -3, 9.9), 0.3, -3, 16, 1);
            l->AddPoint(1, TPointX(sta + 0.5, 3, 9.8), 0.3, 3, 16, 2);
            l->AddExPoint(1, TPointX(sta, 9, 1));
            l->FbClFlg = true;
            l->MakeFukuin(&main);
            l->AddTextSta(&main, "", 0);
        }
    }
};

TEST(A20Stream, StringsAreCountedBytes) {
    TA20ExtData d;
    d.FComment = "ab";
    Bytes b = Rec(d);
    ASSERT_GE(b.size(), 6u);
    // The count is a four-byte integer, low byte first, and no terminator follows the text. An
    // empty string is therefore just four zero bytes.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 6), (Bytes{2, 0, 0, 0, 'a', 'b'}));
    d.FComment.clear();
    b = Rec(d);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{0, 0, 0, 0}));
    // 4 + 8 + 8 + 4 + 4 + 8 + 8
    EXPECT_EQ(b.size(), 44u);
}

TEST(A20Stream, RoundTripOfEveryFrame) {
    Sample s;
    const Bytes m = Frame(s.main), d = Frame(s.data);
    TA20MAIN main2;
    TA20Data data2(&main2);
    {
        TMemoryStream ms(m);
        main2.LoadFromStreamEx(ms);
        TMemoryStream ds(d);
        data2.LoadFromStreamEx(ds);
    }
    // Saving the loaded objects again and comparing bytes covers every stored field at once. It
    // cannot notice a field that is never written, so some members are also checked directly
    // below.
    EXPECT_EQ(Frame(main2), m);
    EXPECT_EQ(Frame(data2), d);
    ASSERT_EQ(data2.FStaLineList.Count(), 2);
    const TA20StaLineData* l = data2.FStaLineList.Get(1);
    EXPECT_EQ(l->FCaption, "No.120");
    EXPECT_EQ(l->FTextList.Count(), s.data.FStaLineList.Get(1)->FTextList.Count());
    EXPECT_EQ(l->FPointData.ReadPoint(0, 0)->FLno, 0); // not stored
    EXPECT_EQ(data2.FExtData.GetData(0)->FComment, "区間");
    EXPECT_EQ(main2.FGenFiles.size(), 2u);
}

TEST(A20Stream, OptionalTrailingFields) {
    TA20MAIN def;
    const Bytes full = Rec(def);
    // The sum is 242 bytes, the shortest main record tried here; everything after it counts as
    // optional.
    const size_t afterRev = 192 + 1 + 4 + 40 + 4 + 1;
    {
        TA20MAIN m;
        // Set before loading so the test can tell a field left untouched from one reset to zero,
        // as FwkZoom is.
        m.FwkCenter = TPointD(3, 4);
        LoadRec(m, Bytes(full.begin(), full.begin() + afterRev));
        EXPECT_EQ(m.A20ExtLineList().Count(), 0);
        EXPECT_EQ(m.FwkZoom, 0);
        EXPECT_EQ(m.FwkCenter.dX, 3); // not cleared
        EXPECT_EQ(m.FwkPit[0], 10);
        EXPECT_EQ(m.FwkPit[1], 5);
        EXPECT_EQ(m.FPit[0], 10);
    }
    {
        TA20MAIN src;
        src.FPit[0] = 7;
        src.FPit[1] = 3;
        src.FpitFlg = 2;
        src.FwkPit[0] = 1;
        Bytes b = Rec(src);
        // The cut keeps FPit[0] = 7 and FpitFlg = 2 but loses the stored FwkPit[0] = 1, which must
        // then read as its default 10 rather than take over the value of FPit.
        b.resize(b.size() - 12); // ends after the pit group
        TA20MAIN m;
        LoadRec(m, b);
        EXPECT_EQ(m.FPit[0], 7);
        EXPECT_EQ(m.FpitFlg, 2);
        EXPECT_EQ(m.FwkPit[0], 10);
        EXPECT_EQ(m.FwkpitFlg, 0);
    }
    {
        TA20TextData t;
        t.FVisible = false;
        Bytes b = Rec(t);
        // The visibility flag is the record's last byte. When it is absent the text must load as
        // visible, although false was saved.
        b.pop_back();
        TA20TextData r;
        LoadRec(r, b);
        EXPECT_TRUE(r.FVisible);
    }
    {
        TA20PointData p;
        p.FDL = 4;
        Bytes b = Rec(p);
        // FDL fills the last eight bytes, so without them the stored 4 is gone and the field reads
        // 0.
        b.resize(b.size() - 8);
        TA20PointData r;
        LoadRec(r, b);
        EXPECT_EQ(r.FDL, 0);
    }
    {
        TA20StaLineData l;
        l.Fdss = 2;
        Bytes b = Rec(l);
        b.resize(b.size() - 8);
        TA20StaLineData r;
        LoadRec(r, b);
        EXPECT_EQ(r.Fdss, 0);
    }
}

TEST(A20Stream, ExtraBytesInAFrameAreSkipped) {
    TA20ExtList l;
    l.SetCount(2);
    l.GetData(0)->FPit = 11;
    l.GetData(1)->FPit = 22;
    // Rebuild the record with four extra bytes inside the first item's frame.
    TMemoryStream ms;
    WriteValue(ms, std::int32_t(10));
    WriteValue(ms, std::int32_t(2));
    for (int i = 0; i < 2; ++i) {
        Bytes body = Rec(*l.GetData(i));
        if (i == 0)
            body.insert(body.end(), {9, 9, 9, 9});
        // The length includes the four extra bytes. A reader that carried on from the end of the
        // fields it knows would take 9, 9, 9, 9 as the next item's length and never reach the 22.
        WriteValue(ms, static_cast<std::int32_t>(body.size()));
        ms.WriteBuffer(body.data(), static_cast<std::int64_t>(body.size()));
    }
    TA20ExtList r;
    LoadRec(r, ms.Bytes());
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.GetData(0)->FPit, 11);
    EXPECT_EQ(r.GetData(1)->FPit, 22);
}

TEST(A20Stream, CountsBeyondTheDataAreRefusedBeforeAllocating) {
    TA20Data d;
    // The first four bytes are the count 2147483647, low byte first, with only two bytes behind
    // it.
    TMemoryStream a(Bytes{0xFF, 0xFF, 0xFF, 0x7F, 0, 0});
    EXPECT_THROW(d.FStaLineList.LoadFromStream(a), EReadError);
    // Extension points of a line: count 0x10000000 with nothing behind it.
    TA20StaLineData line;
    Bytes b = Rec(line);
    // In an empty line both extension lists are empty, so the record ends with two adjacent
    // four-byte counts and the eight-byte Fdss. Side 0's count thus starts 16 bytes from the end.
    const size_t exAt = b.size() - 8 - 8; // side 0 count, side 1 count, dss
    std::int32_t big = 0x10000000;
    std::memcpy(b.data() + exAt, &big, 4);
    TA20StaLineData r;
    EXPECT_THROW(LoadRec(r, b), EReadError);
}

TEST(A20Stream, TruncationAndMutationOfEveryFrameReader) {
    Sample s;
    const Bytes frames[] = {Frame(s.main),
                            Frame(s.data),
                            Frame(*s.data.FStaLineList.Get(0)),
                            Frame(s.data.FStaLineList.Get(0)->FPointData),
                            Frame(s.data.FExtData),
                            Frame(*s.main.A20ExtLineList().Get(0))};
    for (int k = 0; k < 6; ++k) {
        const Bytes& full = frames[k];
        // Each call loads into fresh objects, so a failed load cannot affect the next. Only
        // EKelError counts as a refusal; any other exception escapes and fails the test.
        auto load = [&](const Bytes& b) {
            TMemoryStream ms(b);
            TA20MAIN m;
            TA20Data d(&m);
            TA20StaLineData l;
            TA20PointBlock p;
            TA20ExtList e;
            TA20ExtLineDATA x;
            try {
                switch (k) {
                case 0:
                    m.LoadFromStreamEx(ms);
                    break;
                case 1:
                    d.LoadFromStreamEx(ms);
                    break;
                case 2:
                    l.LoadFromStreamEx(ms);
                    break;
                case 3:
                    p.LoadFromStreamEx(ms);
                    break;
                case 4:
                    e.LoadFromStreamEx(ms);
                    break;
                default:
                    x.LoadFromStreamEx(ms);
                    break;
                }
                return true;
            } catch (const EKelError&) {
                return false;
            }
        };
        ASSERT_TRUE(load(full));
        // Every proper prefix is tried, from the empty stream to one byte short, and none may
        // load.
        for (size_t n = 0; n < full.size(); ++n)
            EXPECT_FALSE(load(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n))))
                << k << " " << n;
        // A fixed seed for each frame kind makes a failing mutation repeatable.
        std::mt19937 rng(static_cast<unsigned>(k + 1));
        for (int i = 0; i < 300; ++i) {
            Bytes b = full;
            for (int f = 0; f < 4; ++f)
                b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
            // The result is ignored because a changed byte may be a harmless value or a broken
            // count. The load only has to finish or throw EKelError.
            load(b);
        }
    }
}

TEST(A20Lists, GetDataFindsWithinToleranceAndInsertsInOrder) {
    TA20Data d;
    TA20StaLineList& l = d.FStaLineList;
    TA20StaLineData* a = l.GetData(100.0);
    // A distance of 0.0000004 finds the existing line, while 0.000001 already makes a new one, so
    // the tolerance lies between them.
    EXPECT_EQ(l.GetData(100.0000004), a);
    TA20StaLineData* b = l.GetData(100.000001);
    EXPECT_NE(b, a);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Get(1), b);
    l.GetData(50);
    EXPECT_EQ(l.Get(0)->FSta, 50);
}

TEST(A20Lists, GetDataStillFindsALineAfterPutUnsortedTheList) {
    TA20Data d;
    TA20StaLineList& l = d.FStaLineList;
    for (double s : {10.0, 20.0, 30.0, 40.0, 50.0})
        l.GetData(s);
    auto make = [&](double s) {
        auto n = std::make_unique<TA20StaLineData>(&l);
        n->FSta = s;
        return n;
    };
    // The stations become 50, 20, 30, 40, 10. A plain binary search for 10 would go left from 30
    // and miss index 4; the count staying at 5 shows that no duplicate was inserted.
    l.Put(0, make(50));
    l.Put(4, make(10));
    TA20StaLineData* ten = l.Get(4);
    EXPECT_EQ(l.GetData(10), ten);
    EXPECT_EQ(l.Count(), 5);
}

TEST(A20Lists, RangesPitchesAndIndexes) {
    TA20ExtList e;
    e.SetCount(2);
    e.GetData(0)->Fssta = 0;
    e.GetData(0)->Festa = 50;
    e.GetData(1)->Fssta = 50;
    e.GetData(1)->Festa = 100;
    // Both ends belong to a range, and at the shared station 50 the earlier item wins.
    EXPECT_EQ(e.InPos(50), 0);
    EXPECT_EQ(e.InPos(100), 1);
    EXPECT_EQ(e.InPos(101), -1);
    EXPECT_EQ(e.GetData(1)->FPit, 0); // items made by the count are all zero
    e.SetDefPit(0);
    EXPECT_EQ(e.DefPit(), 10);
    e.SetDefPit(-5);
    EXPECT_EQ(e.DefPit(), 10);
    // Writing the field directly bypasses the setter, which leaves 10 in place for 0 and -5. The
    // zero must survive loading unchanged.
    e.FDefPit = 0;
    TA20ExtList r;
    LoadRec(r, Rec(e));
    EXPECT_EQ(r.DefPit(), 0);

    TA20Data d;
    for (double s : {1.0, 2.0, 3.0})
        d.FStaLineList.GetData(s);
    d.FStaLineList.Get(0)->FbEnabled = true;
    d.FStaLineList.Get(2)->FbEnabled = true;
    d.FStaLineList.Get(1)->FStaNo = 77;
    // Only enabled lines are numbered, without gaps: index 2 gets 1, and the disabled line between
    // keeps its 77.
    d.FStaLineList.MakeIndex();
    EXPECT_EQ(d.FStaLineList.Get(2)->FStaNo, 1);
    EXPECT_EQ(d.FStaLineList.Get(1)->FStaNo, 77);
}

TEST(A20Copy, AssignGoesThroughTheStream) {
    Sample s;
    TA20StaLineData* src = s.data.FStaLineList.Get(0);
    // The number is not part of the stream, so the copy must show 0 instead of 5.
    src->FStaNo = 5;
    TA20StaLineData dst;
    dst.Assign(src);
    EXPECT_EQ(dst.FTextList.Count(), src->FTextList.Count());
    EXPECT_EQ(dst.FPointData.GetCount(1), 1);
    EXPECT_EQ(dst.FStaNo, 0);
    EXPECT_EQ(dst.FOwner, nullptr);
    TA20PointData p;
    try {
        p.Assign(src);
        // Reached only if nothing was thrown; FAIL records the failure and returns, so the catch
        // below cannot hide it.
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "TA20StaLineData を TA20PointData に代入することはできません");
    }
    try {
        p.Assign(nullptr);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "nil を TA20PointData に代入することはできません");
    }
    TA20PointList pl;
    TMemoryStream ms;
    try {
        // A point list does not stream itself; the block that holds it does that work.
        pl.SaveToStream(ms);
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "親クラス(TA20PointBlock)で処理を行ってください");
    }
}

TEST(A20Reverse, FlagsAreRelativeToTheirParent) {
    TA20MAIN main;
    TA20Data d(&main);
    TA20StaLineData* l = d.FStaLineList.GetData(1);
    main.FbReVFlg = true;
    EXPECT_TRUE(d.bRevFlg());
    EXPECT_TRUE(l->bRevFlg());
    // False differs from main's true, so d stores its own rvFalse, and the line, still following
    // d, turns false too.
    d.SetbRevFlg(false);
    EXPECT_EQ(d.FRevFlg, rvFalse);
    EXPECT_FALSE(l->bRevFlg());
    // The line already gets false from d, so rvParent is kept instead of an own value.
    l->SetbRevFlg(false);
    EXPECT_EQ(l->FReVFlg, rvParent);
    l->FReVFlg = rvTrue;
    main.FbReVFlg = true;
    d.SetbRevFlg(true); // equal to the parent's value
    EXPECT_EQ(d.FRevFlg, rvParent);
    EXPECT_TRUE(l->bRevFlg());
    EXPECT_EQ(l->FReVFlg, rvParent); // reset once equal to the parent's
}

TEST(A20Construction, XYIndexesOutsideTheRangeAreRefused) {
    TA20StaLineData l;
    EXPECT_THROW(l.SetData(4, TPointD(0, 0), 0), ERangeError);
    EXPECT_THROW(l.SetData(-4, TPointD(0, 0), 0), ERangeError);
    EXPECT_THROW(l.AddPoint(2, TPointX(0, 0, 0), 0, 0, 0, 0), ERangeError);
    l.SetData(-1, TPointD(1, 1), 0);
    // Index -3 is still accepted, and setting it clears the flag of -1. Setting -1 again
    // afterwards updates its coordinates to 2, 2 but does not bring the flag back.
    l.SetData(-3, TPointD(3, 3), 0);
    EXPECT_FALSE(l.XY(-1).Flg);
    l.SetData(-1, TPointD(2, 2), 0);
    EXPECT_FALSE(l.XY(-1).Flg);
    EXPECT_EQ(l.XY(-1).dX, 2);
}

} // namespace
