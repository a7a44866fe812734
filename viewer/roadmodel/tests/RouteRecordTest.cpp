// The route settings record: round trip, every older version written by a
// writer of its own from the version table, the version errors, exact
// consumption of records standing back to back, and corrupt input.
#include "viewer/roadmodel/RouteRecord.h"

#include "core/base/Stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace kel {
namespace {

// Copies the whole stream from its start, whatever the current position, so the result can be
// compared after the stream is gone.
std::vector<std::uint8_t> Contents(TMemoryStream& m) {
    const auto* p = m.Memory();
    return std::vector<std::uint8_t>(p, p + m.Size());
}

// Neighbouring fields get different values (OfkIdx 1, JsfIdx 0, RailIdx 2) so that a mix-up
// between them shows. WriteTail stores parts of this record too, and EveryOlderVersion expects its
// one sign block and two ramp rows: change those counts in both places.
TRDRouteRecord Sample() {
    TRDRouteRecord r;
    r.DataFileName = "/data/Route1.ARA";
    r.OfkIdx = 1;
    r.JsfIdx = 0;
    r.RailIdx = 2;
    r.PlotNori = false;
    r.PlotBits.SetBit(6, true);
    r.OfkPitch = 10;
    r.ColorIdx = 3;
    r.LayerIdx = 4;
    r.PlotSSta = 100;
    r.PlotESta = 900;
    r.DivPitch = 0.5;
    r.GenLimit[0] = 30;
    r.GenLimit[1] = 35;
    r.DriveInfo.Kmh = 80;
    r.DriveInfo.RSSta = 120;
    r.DriveInfo.PauseInfoList.push_back(DefaultPauseInfo());
    r.DriveInfo.PauseInfoList[0].Name = "駅";
    r.FukuData.Add();
    // Add returns the index of the new entry, so each nested call reaches what was just added: a
    // block, then a list in it, then one item in the list.
    r.GuardData.GetItems(r.GuardData.Add()).Add();
    r.GuardData.GetItems(0).GetItems(0).SetCount(1);
    r.GuardData.GetItems(0).GetItems(0).GetItem(0)->FkIndex = 1;
    r.BarrierData.Add();
    r.SecchiData.Add();
    r.SignData.Add();
    r.RampData.SetCount(2);
    r.RailModel = 1;
    r.MakuragiModel = 3;
    return r;
}

// Runs once without and once with the Rvin data, since that part is stored only when the flag is
// set. Comparing the bytes of a second save covers all stored fields at once.
TEST(RouteRecord, WriteReadWriteGivesTheSameBytes) {
    for (bool rvin : {false, true}) {
        TRDRouteRecord r = Sample();
        r.IsRvinData = rvin;
        if (rvin) {
            r.RvinName = "経路";
            r.RvinRouteData.Name = "経路";
            r.RvinRouteData.Points = {{0, 0, 1}, {10, 0, 2}};
            r.RvinRouteData.ID = 7;
        }
        TMemoryStream m;
        SaveRouteRecord(m, r);
        const auto first = Contents(m);
        // Four bytes of magic, then major 2 and minor 1, each as four bytes with the lowest first.
        // The name starts at byte 16, behind its four-byte length.
        ASSERT_EQ(std::memcmp(first.data(), "RDRT\2\0\0\0\1\0\0\0", 12), 0);
        // The name is stored upper-cased; the record ends in 1008 zeros.
        EXPECT_EQ(std::memcmp(first.data() + 16, "/DATA/ROUTE1.ARA", 16), 0);
        for (std::size_t i = first.size() - 1008; i < first.size(); ++i)
            ASSERT_EQ(first[i], 0) << i;
        if (!rvin) { // the Boolean is followed directly by the reserved area
            EXPECT_EQ(first[first.size() - 1009], 0);
        }
        m.SetPosition(0);
        TRDRouteRecord back;
        LoadRouteRecord(m, back);
        // Also proves that the reserved zeros were consumed. Bytes left over would shift the start
        // of a record that follows.
        EXPECT_TRUE(IsStreamEnd(m));
        EXPECT_EQ(back.DataFileName, "/DATA/ROUTE1.ARA");
        EXPECT_EQ(back.DriveInfo.PauseInfoList, r.DriveInfo.PauseInfoList);
        // Without the flag the ID is not stored, so the fresh record keeps its -1.
        EXPECT_EQ(back.RvinRouteData.ID, rvin ? 7 : -1);
        TMemoryStream again;
        SaveRouteRecord(again, back);
        EXPECT_EQ(Contents(again), first) << rvin;
    }
}

// A writer of its own for the older versions, from the version table: the
// header and items 5-12, then what each version holds.
struct OldVersion {
    std::uint32_t major, minor;
};

// SaveRouteRecord writes the current version, so older ones are put together by hand. The type of
// each literal sets its width in the stream, four bytes for an int32_t and eight for a double, so
// a literal must not change its type.
void WriteHeaderAndItems5To12(TMemoryStream& m, OldVersion v) {
    m.WriteBuffer("RDRT", 4);
    WriteValue(m, v.major);
    WriteValue(m, v.minor);
    WriteString(m, std::string("A.ARA"));
    WriteValue(m, std::int32_t{0}); // OfkIdx
    WriteValue(m, std::int32_t{0}); // JsfIdx
    WriteBoolean(m, false);         // PlotGen
    WriteBoolean(m, true);          // PlotNori
    WriteValue(m, std::int32_t{5}); // ColorIdx
    WriteValue(m, std::int32_t{6}); // LayerIdx
    WriteValue(m, 10.0);            // PlotSSta
    WriteValue(m, 500.0);           // PlotESta
}

// The oldest drive layout, with the speed 50 first. Versions 0.0 and 0.1 differ just in the 97
// reserved bytes at its end.
void WriteDriveFormA(TMemoryStream& m, bool withReserved) {
    WriteValue(m, 50.0);
    WriteValue(m, std::int32_t{0});
    WriteValue(m, std::int32_t{0});
    WriteBoolean(m, false);
    WriteValue(m, std::int32_t{2});
    WriteValue(m, std::int32_t{77});
    WriteValue(m, std::int32_t{78});
    for (double d : {1.2, 0.0, 0.0})
        WriteValue(m, d);
    WriteBoolean(m, false);
    for (double d : {70.0, 0.1, 0.7, 1.2})
        WriteValue(m, d);
    if (withReserved)
        WriteReserved(m, 97);
}

// A block of 218 bytes in total: eight for the speed and 210 reserved. The speed is 60 here and 50
// in the older layout, which lets the test tell which one was read.
void WriteDrive218(TMemoryStream& m) {
    WriteValue(m, 60.0);
    WriteReserved(m, 218 - 8);
}

// Signs and ramps are stored from major 1 on. For major 0 the reader has to supply the ramp rows
// itself.
void WriteTail(TMemoryStream& m, bool signsAndRamps) {
    const TRDRouteRecord r = Sample();
    r.FukuData.SaveToStream(m);
    r.GuardData.SaveToStream(m);
    r.BarrierData.SaveToStream(m);
    r.SecchiData.SaveToStream(m);
    if (signsAndRamps) {
        r.SignData.SaveToStream(m);
        r.RampData.SaveToStream(m);
    }
}

// Puts a record together in stream order, adding what each version holds. Version 0.5, for
// example, gets items 13 to 15 and 18, DivPitch, one ground limit, the 218-byte drive block and a
// tail without signs and ramps.
std::vector<std::uint8_t> WriteOld(OldVersion v) {
    TMemoryStream m;
    WriteHeaderAndItems5To12(m, v);
    auto sw = [&](std::initializer_list<bool> b) {
        for (bool x : b)
            WriteBoolean(m, x);
    };
    // False for 0.0 to 0.3, which store none of the switches 13 to 18.
    const bool guardEtc = !(v.major == 0 && v.minor <= 3);
    if (guardEtc)
        sw({false, false, false}); // items 13-15
    // Version 1.0 lacks these two, so the test on the minor number is needed here.
    if (v.major >= 2 || (v.major == 1 && v.minor == 1))
        sw({false, false}); // items 16-17
    if (!(v.major == 0 && v.minor <= 4) && guardEtc)
        sw({true}); // item 18
    // These versions store neither DivPitch nor a ground limit, so the drive data follows item 12
    // directly.
    if (v.major == 0 && v.minor <= 2) {
        if (v.minor <= 1)
            WriteDriveFormA(m, v.minor == 1);
        else
            WriteDrive218(m);
    } else if (v.major == 0 && v.minor <= 5) {
        WriteValue(m, 2.0);  // DivPitch
        // The single limit has to end up on both sides when read.
        WriteValue(m, 25.0); // GenLimit left
        WriteDrive218(m);
    } else {
        WriteValue(m, 2.0);
        // From 0.6 on both sides are stored. The values 25 and 26 differ so that a reader using
        // one of them twice is caught.
        WriteValue(m, 25.0);
        WriteValue(m, 26.0);
        WriteDrive218(m);
    }
    WriteTail(m, v.major >= 1);
    // The part added by 2.0. It runs straight into the reserved area, whereas 2.1 has the Rvin
    // flag in front of it.
    if (v.major == 2) {
        WriteValue(m, std::int32_t{1}); // RailIdx
        TYBits b;
        b.SetBit(40, true);
        b.SaveToStream(m);
        WriteValue(m, 0.0); // OfkPitch 0 reads 20
        WriteValue(m, std::int32_t{2});
        WriteValue(m, std::int32_t{3});
        WriteReserved(m, 1008);
    }
    return Contents(m);
}

// The record passed in supplies the starting values, and fields the version does not store come
// back unchanged. The check for the end of the stream catches a reader that takes too few bytes.
// If loading throws, the exception goes on to the caller.
TRDRouteRecord ReadBytes(const std::vector<std::uint8_t>& v, TRDRouteRecord r = {}) {
    TMemoryStream m;
    m.WriteBuffer(v.data(), static_cast<std::int64_t>(v.size()));
    m.SetPosition(0);
    LoadRouteRecord(m, r);
    EXPECT_TRUE(IsStreamEnd(m));
    return r;
}

TEST(RouteRecord, EveryOlderVersion) {
    const OldVersion all[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {1, 0}, {1, 1}, {2, 0}};
    for (OldVersion v : all) {
        SCOPED_TRACE(testing::Message() << v.major << "." << v.minor);
        // The values 15 and 9 must survive for versions below 2, which store neither field. The
        // ramp list is emptied so that the two rows found later can only come from loading.
        TRDRouteRecord base; // as the data file's load left it
        base.OfkPitch = 15;
        base.RailModel = 9;
        base.RampData.SetCount(0);
        const TRDRouteRecord r = ReadBytes(WriteOld(v), TRDRouteRecord(base));
        EXPECT_EQ(r.ColorIdx, 5);
        EXPECT_EQ(r.PlotESta, 500);
        const bool pre03 = v.major == 0 && v.minor <= 2;
        // For versions before 0.3 the defaults 1.0 and 40 are expected, and they differ from the
        // 2.0 and 25 written for later versions.
        EXPECT_EQ(r.DivPitch, pre03 ? 1.0 : 2.0);
        EXPECT_EQ(r.GenLimit[0], pre03 ? 40.0 : 25.0);
        EXPECT_EQ(r.GenLimit[1], pre03 ? 40.0 : (v.major == 0 && v.minor <= 5) ? 25.0 : 26.0);
        if (pre03) { // the drive range follows the output range
            EXPECT_EQ(r.DriveInfo.RSSta, 10);
            EXPECT_EQ(r.DriveInfo.RESta, 500);
        }
        EXPECT_EQ(r.DriveInfo.Kmh, v.major == 0 && v.minor <= 1 ? 50.0 : 60.0);
        // A switch the version does not store comes out on. The writer stores false for it in
        // later versions, so the two cases can be told apart.
        const bool switchesSet = v.major == 0 && v.minor <= 3;
        EXPECT_EQ(r.PlotGuard, switchesSet);
        const bool signRampSet = v.major == 0 || (v.major == 1 && v.minor == 0);
        EXPECT_EQ(r.PlotSign, signRampSet);
        EXPECT_EQ(r.PlotRamp, signRampSet);
        // This switch goes the other way: off up to 0.4, where it is not stored, and on from 0.5,
        // where the writer stores true.
        EXPECT_EQ(r.PlotOfkPitch, !(v.major == 0 && v.minor <= 4));
        // Before 1.0 two default ramp rows; from 1.0 the stored two.
        ASSERT_EQ(r.RampData.Count(), 2);
        // Holds for the default rows and for the stored ones alike, because Sample leaves the
        // field at its initial value.
        EXPECT_EQ(r.RampData.GetItem(0)->Hojo_Idx, 9);
        EXPECT_EQ(r.SignData.Count(), v.major >= 1 ? 1 : 0);
        EXPECT_EQ(r.OfkPitch, v.major == 2 ? 20.0 : 15.0);
        EXPECT_EQ(r.RailModel, v.major == 2 ? 2 : 9);
        EXPECT_EQ(r.PlotBits.GetBit(40), v.major == 2);
    }
}

TEST(RouteRecord, VersionErrors) {
    auto header = [](const char* magic, std::uint32_t major, std::uint32_t minor, bool withName) {
        TMemoryStream m;
        m.WriteBuffer(magic, 4);
        WriteValue(m, major);
        WriteValue(m, minor);
        if (withName)
            WriteString(m, std::string("A.ARA"));
        return Contents(m);
    };
    // Major 3 raises before the name is read: the header alone suffices.
    TRDRouteRecord r;
    // With the name missing, a reader that went on past the version would run out of data and
    // raise a different error.
    EXPECT_THROW(ReadBytes(header("RDRT", 3, 0, false), r), ERDUnknownVersion);
    // Version and name are good here, so the wrong magic alone causes the error.
    EXPECT_THROW(ReadBytes(header("XXXX", 2, 1, true), r), ERDUnknownVersion);
    try {
        ReadBytes(header("RDRT", 3, 0, false), r);
    } catch (const ERDUnknownVersion& e) {
        EXPECT_STREQ(e.what(), "TRDRouteData : Unknown version");
    }
    // Unknown minors of majors 0 and 1 raise after item 12.
    auto v07 = WriteOld({0, 6});
    // Byte 8 is the lowest byte of the minor number, behind the magic and the major. This turns
    // 0.6 into 0.7 and leaves the rest of the record valid.
    v07[8] = 7;
    EXPECT_THROW(ReadBytes(v07), ERDUnknownVersion);
    auto v12 = WriteOld({1, 1});
    v12[8] = 2;
    EXPECT_THROW(ReadBytes(v12), ERDUnknownVersion);
    auto v22 = WriteOld({2, 0});
    v22[8] = 2;
    EXPECT_THROW(ReadBytes(v22), ERDUnknownVersion);
}

// The middle record carries the Rvin data and is longer than its neighbours, so a wrong length in
// any part would spoil the records after it. ColorIdx tells the three apart.
TEST(RouteRecord, RecordsBackToBackStayInStep) {
    TMemoryStream m;
    for (int i = 0; i < 3; ++i) {
        TRDRouteRecord r = Sample();
        r.ColorIdx = i;
        r.IsRvinData = i == 1;
        // Set on all three records, although the flag is on for the middle one alone. Points
        // without the flag must not upset the reading.
        r.RvinRouteData.Points = {{0, 0, 0}, {1, 1, 1}};
        SaveRouteRecord(m, r);
    }
    m.SetPosition(0);
    for (int i = 0; i < 3; ++i) {
        TRDRouteRecord r;
        LoadRouteRecord(m, r);
        EXPECT_EQ(r.ColorIdx, i);
        EXPECT_EQ(r.IsRvinData, i == 1);
    }
    EXPECT_TRUE(IsStreamEnd(m));
}

// With the Rvin flag on, the cuts and the damaged bytes also reach the route points.
TEST(RouteRecord, TruncatedAndMutatedRecords) {
    TRDRouteRecord s = Sample();
    s.IsRvinData = true;
    s.RvinRouteData.Points = {{0, 0, 0}, {1, 1, 1}};
    TMemoryStream w;
    SaveRouteRecord(w, s);
    const auto full = Contents(w);
    // Tries each shorter length, from an empty stream to one byte missing at the end of the
    // reserved area.
    for (std::size_t n = 0; n < full.size(); ++n) {
        TRDRouteRecord r;
        // A marker value. It must survive a failed load, so LoadRouteRecord may change the
        // caller's record only after everything has been read.
        r.ColorIdx = -5;
        TMemoryStream m;
        m.WriteBuffer(full.data(), static_cast<std::int64_t>(n));
        m.SetPosition(0);
        EXPECT_THROW(LoadRouteRecord(m, r), EReadError) << n;
        EXPECT_EQ(r.ColorIdx, -5) << n; // nothing taken over
    }
    // The fixed seed gives the same damage in each run, so a failure can be repeated.
    std::mt19937 rng(11);
    for (int i = 0; i < 500; ++i) {
        auto v = full;
        // Up to four bytes are changed, from byte 12 on. The header stays valid, so the damage
        // reaches the body and does not end at the version check.
        for (int k = 0; k < 4; ++k)
            v[12 + rng() % (v.size() - 12)] = static_cast<std::uint8_t>(rng());
        TMemoryStream m;
        m.WriteBuffer(v.data(), static_cast<std::int64_t>(v.size()));
        m.SetPosition(0);
        TRDRouteRecord r;
        // Both outcomes are accepted, a loaded record or an EKelError. An exception of another
        // type escapes and fails the test.
        try {
            LoadRouteRecord(m, r);
            EXPECT_LE(m.Position(), m.Size());
        } catch (const EKelError&) {
        }
    }
}

TEST(RouteRecord, RowShapesFollowTheWidthComposition) {
    TRDRouteRecord r;
    TFukuBlock& b = r.FukuData.GetItems(r.FukuData.Add());
    b.Add();
    b.Add();
    // Two areas of six and three lines. The row lists must follow the number of areas, and the
    // line indexes in them the number of lines.
    b.GetItems(0).SetCount(6);
    b.GetItems(1).SetCount(3);
    // Stored rows: two blocks (one too many), one list in the first.
    r.GuardData.Add();
    r.GuardData.Add();
    TGuardInfo& g = r.GuardData.GetItems(0).GetItems(r.GuardData.GetItems(0).Add());
    g.SetCount(2);
    g.GetItem(0)->FkIndex = 9;
    g.GetItem(1)->FkIndex = 3;
    // Drops the surplus guard block and adds the missing second list. In the area of six lines the
    // index 9 comes down to 4, while 3 is in range and stays. The sign and Secchi data start empty
    // and get their rows here.
    ReconcileRowShapes(r);
    ASSERT_EQ(r.GuardData.Count(), 1);
    ASSERT_EQ(r.GuardData.GetItems(0).Count(), 2);
    EXPECT_EQ(r.GuardData.GetItems(0).GetItems(0).GetItem(0)->FkIndex, 4);
    EXPECT_EQ(r.GuardData.GetItems(0).GetItems(0).GetItem(1)->FkIndex, 3);
    EXPECT_EQ(r.SignData.Count(), 1);
    EXPECT_EQ(r.SignData.GetItems(0).Count(), 2);
    EXPECT_EQ(r.SecchiData.GetItems(0).Count(), 2);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// Names and MstDD depend on the line number alone, so two areas made here differ in their line
// count and in the style, which also sets LPos. That shows whether a line came from the file or
// from the record.
void AddArea(TFukuBlock& b, std::int32_t lines, std::int32_t style) {
    TFukuInfo& i = b.GetItems(b.Add());
    for (std::int32_t k = 0; k < lines; ++k) {
        i.Add("L" + std::to_string(k));
        i.GetItem(k)->LStyle = style;
        i.GetItem(k)->LPos = style + 1;
        i.GetItem(k)->MstDD = 3.0 + k;
    }
}

TEST(RouteRecord, ReconciliationAfterReading) {
    // The data file's composition: areas of 3 and 4 lines; the stored one:
    // 3 lines (unchanged length) and 5 lines (changed), other styles.
    TFukuData file;
    TFukuBlock& fb = file.GetItems(file.Add());
    AddArea(fb, 3, 0);
    AddArea(fb, 4, 0);
    TRDRouteRecord r;
    TFukuBlock& sb = r.FukuData.GetItems(r.FukuData.Add());
    AddArea(sb, 3, 2);
    AddArea(sb, 5, 3);
    r.JsfIdx = 4;
    r.OfkIdx = -2;
    r.RailIdx = 7;
    // The last three arguments act as counts for JsfIdx, OfkIdx and RailIdx: -2 is raised to 0,
    // and 7 with a count of 3 becomes 2. JsfIdx 4 passes the lower bound, and the upper bound of a
    // zero count then makes it -1.
    ReconcileRouteRecord(r, file, 0, 1, 3);
    EXPECT_EQ(r.JsfIdx, -1); // no profile blocks: the lower bound first
    EXPECT_EQ(r.OfkIdx, 0);
    EXPECT_EQ(r.RailIdx, 2);
    ASSERT_EQ(r.FukuData.Count(), 1);
    const TFukuBlock& b = r.FukuData.GetItems(0);
    ASSERT_EQ(b.Count(), 2);
    ASSERT_EQ(b.GetItems(1).Count(), 4); // the file's structure
    // The first area has three lines on both sides, so the stored style 2 and position 3 are
    // carried into the file's structure.
    EXPECT_EQ(b.GetItems(0).GetItem(2)->LStyle, 2);
    EXPECT_EQ(b.GetItems(0).GetItem(2)->LPos, 3);
    EXPECT_EQ(b.GetItems(1).GetItem(0)->LStyle, 0); // changed length: file's
    // The guard data was empty before the call, so the two lists, one per area, were made by it.
    EXPECT_EQ(r.GuardData.GetItems(0).Count(), 2);

    // The same structure: the stored data stays as read.
    TRDRouteRecord same;
    TFukuBlock& s2 = same.FukuData.GetItems(same.FukuData.Add());
    AddArea(s2, 3, 2);
    AddArea(s2, 4, 3);
    // The line counts 3 and 4 match the file. Style 3 shows that the stored data was kept, since
    // the file's lines have style 0.
    ReconcileFukuData(same, file);
    EXPECT_EQ(same.FukuData.GetItems(0).GetItems(1).GetItem(0)->LStyle, 3);
}

} // namespace
} // namespace kel
