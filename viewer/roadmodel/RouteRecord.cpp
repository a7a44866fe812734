/*
 * Stores a route's display settings as a versioned binary record, reads older versions back, and
 * fits a loaded record to the route's current data. Saving uses a single layout, while loading
 * branches on the version and fills in defaults for several items that older layouts lack.
 * LoadRouteRecord works on a copy, so a failed load leaves the caller's record alone.
 * ReconcileRouteRecord is meant for after loading, when the width data and the counts from the
 * files are known.
 */
#include "viewer/roadmodel/RouteRecord.h"

#include "viewer/roadmodel/RoadStream.h"

#include "core/base/Stream.h"
#include "core/values/StaText.h"

#include <algorithm>
#include <cstring>

namespace kel {

namespace {

constexpr char kMagic[4] = {'R', 'D', 'R', 'T'};

void WriteBools(TStream& S, std::initializer_list<bool> v) {
    for (bool b : v)
        WriteBoolean(S, b);
}
void ReadBools(TStream& S, std::initializer_list<bool*> v) {
    for (bool* b : v)
        ReadBoolean(S, *b);
}

// The defaults that versions before 1.0 set instead of reading.
void AppendDefaultRampRows(TRDRouteRecord& R) {
    R.RampData.Add();
    R.RampData.Add();
}

// Accepts 0.0 to 0.6, 1.0 to 1.1 and 2.0 to 2.1. A new minor version must be added here as well as
// in ReadBody, or its records are refused.
bool KnownMinor(std::uint32_t major, std::uint32_t minor) {
    switch (major) {
    case 0:
        return minor <= 6;
    case 1:
    case 2:
        return minor <= 1;
    default:
        return false;
    }
}

// Items 23 to 26 (the tail of every version), then 27 and 28 from 1.0 on.
void ReadRows(TStream& S, TRDRouteRecord& R, bool WithSignAndRamp) {
    R.FukuData.LoadFromStream(S);
    R.GuardData.LoadFromStream(S);
    R.BarrierData.LoadFromStream(S);
    R.SecchiData.LoadFromStream(S);
    if (WithSignAndRamp) {
        R.SignData.LoadFromStream(S);
        R.RampData.LoadFromStream(S);
    }
}

void ReadBody(TStream& S, TRDRouteRecord& R) {
    const std::uint32_t major = R.Major, minor = R.Minor;
    ReadValue(S, R.OfkIdx);
    ReadValue(S, R.JsfIdx);
    ReadBools(S, {&R.PlotGen, &R.PlotNori});
    ReadValue(S, R.ColorIdx);
    ReadValue(S, R.LayerIdx);
    ReadValue(S, R.PlotSSta);
    ReadValue(S, R.PlotESta);
    // Majors 0 and 1 are checked here, before the layouts diverge. A 2.x record is checked further
    // down, after the items common to its minors.
    if (major < 2 && !KnownMinor(major, minor))
        throw RouteUnknownVersion();

    if (major == 0 && minor <= 3) {
        // 0.3 stores one ground limit, used for both sides; 0.0 to 0.2 store neither the pitch nor
        // a limit and get 1.0 and 40.
        if (minor == 3) {
            ReadValue(S, R.DivPitch);
            ReadValue(S, R.GenLimit[0]);
            R.GenLimit[1] = R.GenLimit[0];
        } else {
            R.DivPitch = 1.0;
            R.GenLimit[0] = R.GenLimit[1] = 40.0;
        }
        if (minor <= 1)
            ReadDriveInfoOld(S, R.DriveInfo, minor == 1);
        else
            ReadDriveInfoFixed(S, R.DriveInfo);
        // Up to 0.2 the drive range is taken from the plot range. This has to follow the read
        // above, which fills the same DriveInfo.
        if (minor <= 2) {
            R.DriveInfo.RSSta = R.PlotSSta;
            R.DriveInfo.RESta = R.PlotESta;
        }
        ReadRows(S, R, false);
        R.PlotGuard = R.PlotBarrier = R.PlotSecchi = R.PlotSign = R.PlotRamp = true;
        R.PlotOfkPitch = false;
        AppendDefaultRampRows(R);
        return;
    }

    // 0.4 on: items 13-15.
    ReadBools(S, {&R.PlotGuard, &R.PlotBarrier, &R.PlotSecchi});
    // 0.4 and 0.5 differ only in the PlotOfkPitch flag, and both still hold a single ground limit.
    if (major == 0 && minor <= 5) {
        if (minor == 5)
            ReadBoolean(S, R.PlotOfkPitch);
        else
            R.PlotOfkPitch = false;
        ReadValue(S, R.DivPitch);
        ReadValue(S, R.GenLimit[0]);
        R.GenLimit[1] = R.GenLimit[0];
        ReadDriveInfoFixed(S, R.DriveInfo);
        ReadRows(S, R, false);
        R.PlotSign = R.PlotRamp = true;
        AppendDefaultRampRows(R);
        return;
    }
    const bool withSigns = major >= 1;
    // The two flags came later than the rows they belong to: a 1.0 record has sign and ramp rows
    // but no flags, so both are switched on.
    if (major >= 2 || (major == 1 && minor == 1))
        ReadBools(S, {&R.PlotSign, &R.PlotRamp});
    else
        R.PlotSign = R.PlotRamp = true; // 0.6 and 1.0
    ReadBoolean(S, R.PlotOfkPitch);
    ReadValue(S, R.DivPitch);
    ReadValue(S, R.GenLimit[0]);
    ReadValue(S, R.GenLimit[1]);
    ReadDriveInfoFixed(S, R.DriveInfo);
    ReadRows(S, R, withSigns);
    if (major == 0) { // 0.6
        AppendDefaultRampRows(R);
        return;
    }
    if (major == 1)
        return;

    // 2.x: items 29-33.
    ReadValue(S, R.RailIdx);
    R.PlotBits.LoadFromStream(S);
    ReadValue(S, R.OfkPitch);
    ReadValue(S, R.RailModel);
    ReadValue(S, R.MakuragiModel);
    // A stored pitch of 0 is replaced by 20.
    if (R.OfkPitch == 0.0)
        R.OfkPitch = 20.0;
    if (!KnownMinor(major, minor))
        throw RouteUnknownVersion();
    if (minor >= 1) {
        // From 2.1 on, the pause list is read from a block of its own, matching the WriteBlock
        // call in SaveRouteRecord.
        ReadBlockExact(S, [&](TStream& B) { ReadPauseList(B, R.DriveInfo.PauseInfoList); });
        ReadBoolean(S, R.IsRvinData);
        // The name and route data are in the stream only when the flag is true, so reading them
        // without this test would consume the reserved area.
        if (R.IsRvinData)
            ReadBlockExact(S, [&](TStream& B) {
                ReadString(B, R.RvinName);
                LoadFromStreamRvinData(B, R.RvinRouteData);
            });
    }
    // The reserved area must be there whole: records stand back to back.
    std::uint8_t reserved[RDRTReservedSize];
    S.ReadBuffer(reserved, RDRTReservedSize);
}

} // namespace

// Switches on bits 0 to 4 and 8. Records before 2.0 carry no PlotBits, so a new record loaded from
// one keeps these.
TRDRouteRecord::TRDRouteRecord() {
    PlotBits.SetSize(512);
    for (int b : {0, 1, 2, 3, 4, 8})
        PlotBits.SetBit(b, true);
}

// Copies field by field, so a field added to the record must be added here too or Assign drops it.
// For the row data the source stands on the left of AssignTo.
void TRDRouteRecord::Assign(const TRDRouteRecord& o) {
    if (&o == this)
        return;
    Major = o.Major;
    Minor = o.Minor;
    DataFileName = o.DataFileName;
    OfkIdx = o.OfkIdx;
    JsfIdx = o.JsfIdx;
    RailIdx = o.RailIdx;
    PlotGen = o.PlotGen;
    PlotNori = o.PlotNori;
    PlotOfkPitch = o.PlotOfkPitch;
    PlotGuard = o.PlotGuard;
    PlotBarrier = o.PlotBarrier;
    PlotSecchi = o.PlotSecchi;
    PlotSign = o.PlotSign;
    PlotRamp = o.PlotRamp;
    PlotBits.Assign(o.PlotBits);
    OfkPitch = o.OfkPitch;
    ColorIdx = o.ColorIdx;
    LayerIdx = o.LayerIdx;
    PlotSSta = o.PlotSSta;
    PlotESta = o.PlotESta;
    DivPitch = o.DivPitch;
    GenLimit[0] = o.GenLimit[0];
    GenLimit[1] = o.GenLimit[1];
    DriveInfo = o.DriveInfo;
    o.FukuData.AssignTo(FukuData);
    o.GuardData.AssignTo(GuardData);
    o.BarrierData.AssignTo(BarrierData);
    o.SecchiData.AssignTo(SecchiData);
    o.SignData.AssignTo(SignData);
    o.RampData.AssignTo(RampData);
    RailModel = o.RailModel;
    MakuragiModel = o.MakuragiModel;
    IsRvinData = o.IsRvinData;
    RvinName = o.RvinName;
    RvinRouteData = o.RvinRouteData;
}

void SaveRouteRecord(TStream& S, const TRDRouteRecord& R) {
    S.WriteBuffer(kMagic, 4);
    // Writes the current version whatever R.Major and R.Minor hold, so a record loaded from an
    // older version is saved in the new layout. The order of the writes below must match what
    // ReadBody reads for it.
    WriteValue(S, RDRTMajor);
    WriteValue(S, RDRTMinor);
    // The name is put in upper case in the stream only; R keeps its own spelling.
    WriteString(S, UpperCaseNarrow(R.DataFileName));
    WriteValue(S, R.OfkIdx);
    WriteValue(S, R.JsfIdx);
    WriteBools(S, {R.PlotGen, R.PlotNori});
    WriteValue(S, R.ColorIdx);
    WriteValue(S, R.LayerIdx);
    WriteValue(S, R.PlotSSta);
    WriteValue(S, R.PlotESta);
    WriteBools(S, {R.PlotGuard, R.PlotBarrier, R.PlotSecchi, R.PlotSign, R.PlotRamp, R.PlotOfkPitch});
    WriteValue(S, R.DivPitch);
    WriteValue(S, R.GenLimit[0]);
    WriteValue(S, R.GenLimit[1]);
    WriteDriveInfoFixed(S, R.DriveInfo);
    R.FukuData.SaveToStream(S);
    R.GuardData.SaveToStream(S);
    R.BarrierData.SaveToStream(S);
    R.SecchiData.SaveToStream(S);
    R.SignData.SaveToStream(S);
    R.RampData.SaveToStream(S);
    WriteValue(S, R.RailIdx);
    R.PlotBits.SaveToStream(S);
    WriteValue(S, R.OfkPitch);
    WriteValue(S, R.RailModel);
    WriteValue(S, R.MakuragiModel);
    WriteBlock(S, [&](TStream& B) { WritePauseList(B, R.DriveInfo.PauseInfoList); });
    WriteBoolean(S, R.IsRvinData);
    if (R.IsRvinData)
        WriteBlock(S, [&](TStream& B) {
            WriteString(B, R.RvinName);
            SaveToStreamRvinData(B, R.RvinRouteData);
        });
    WriteReserved(S, RDRTReservedSize);
}

void LoadRouteRecord(TStream& S, TRDRouteRecord& R) {
    char magic[4] = {};
    std::uint32_t major = 0, minor = 0;
    S.ReadBuffer(magic, 4);
    // A record without the magic has no version to read it by.
    if (std::memcmp(magic, kMagic, 4) != 0)
        throw RouteUnknownVersion();
    ReadValue(S, major);
    ReadValue(S, minor);
    // Only the major version is judged here. An unknown minor is refused in ReadBody.
    if (major > RDRTMajor)
        throw RouteUnknownVersion();
    // Starts from R's values, so an item that the stored version lacks and ReadBody does not
    // default keeps what R held, such as RailIdx for a 1.x record.
    TRDRouteRecord r(R);
    r.Major = major;
    r.Minor = minor;
    ReadString(S, r.DataFileName);
    try {
        ReadBody(S, r);
    } catch (const ERDUnknownVersion&) {
        // An unknown version passes on as it is, without the file name that the read errors below
        // receive.
        throw;
    } catch (const EReadError& e) {
        throw EReadError("TRDRouteData " + r.DataFileName + " : " + e.what());
    } catch (const EListError& e) {
        // An index error raised while reading becomes a read error too, so callers meet one type
        // for both.
        throw EReadError("TRDRouteData " + r.DataFileName + " : " + e.what());
    }
    R = r;
}

// With a count of 3, index 5 becomes 2 and -4 becomes 0. With a count of 0 the result is -1,
// because the upper test runs last, so callers must expect that value.
std::int32_t ClampRecordIndex(std::int32_t Idx, std::int32_t Count) {
    if (Idx < 0)
        Idx = 0;
    if (Idx >= Count)
        Idx = Count - 1;
    return Idx;
}

// The file decides the structure. When it differs from the saved one, only LStyle and LPos are
// carried over, matched by block, area and item index.
void ReconcileFukuData(TRDRouteRecord& R, const TFukuData& FileFuku) {
    if (R.FukuData.Equal_Struct(FileFuku))
        return;
    TFukuData copy;
    FileFuku.AssignTo(copy);
    const std::int32_t nb = std::min(copy.Count(), R.FukuData.Count());
    for (std::int32_t b = 0; b < nb; ++b) {
        TFukuBlock& cb = copy.GetItems(b);
        const TFukuBlock& sb = R.FukuData.GetItems(b);
        const std::int32_t na = std::min(cb.Count(), sb.Count());
        for (std::int32_t a = 0; a < na; ++a) {
            TFukuInfo& ci = cb.GetItems(a);
            const TFukuInfo& si = sb.GetItems(a);
            // With different item counts the same index may mean another line, so the area keeps
            // the file's styles.
            if (ci.Count() != si.Count())
                continue;
            for (std::int32_t i = 0; i < ci.Count(); ++i) {
                ci.GetItem(i)->LStyle = si.GetItem(i)->LStyle;
                ci.GetItem(i)->LPos = si.GetItem(i)->LPos;
            }
        }
    }
    R.FukuData.Swap(copy);
}

void ReconcileRouteRecord(TRDRouteRecord& R, const TFukuData& FileFuku, std::int32_t JsfCount,
                          std::int32_t OfkCount, std::int32_t RailCount) {
    R.JsfIdx = ClampRecordIndex(R.JsfIdx, JsfCount);
    // Must come before ReconcileRowShapes, which takes its block and area counts from the FukuData
    // settled here.
    ReconcileFukuData(R, FileFuku);
    R.OfkIdx = ClampRecordIndex(R.OfkIdx, OfkCount);
    R.RailIdx = ClampRecordIndex(R.RailIdx, RailCount);
    ReconcileRowShapes(R);
}

void ReconcileRowShapes(TRDRouteRecord& R) {
    const std::int32_t nb = R.FukuData.Count();
    // Trims or extends at the end only, so the remaining rows keep their index: 3 saved blocks
    // against 2 current ones lose the third.
    auto fit = [](auto& level, std::int32_t n) {
        while (level.Count() > n)
            level.Delete(level.Count() - 1);
        while (level.Count() < n)
            level.Add();
    };
    fit(R.GuardData, nb);
    fit(R.BarrierData, nb);
    fit(R.SecchiData, nb);
    fit(R.SignData, nb);
    for (std::int32_t b = 0; b < nb; ++b) {
        const TFukuBlock& fb = R.FukuData.GetItems(b);
        const std::int32_t na = fb.Count();
        // The areas can be fitted only now that each row list is known to have a block b.
        fit(R.GuardData.GetItems(b), na);
        fit(R.BarrierData.GetItems(b), na);
        fit(R.SecchiData.GetItems(b), na);
        fit(R.SignData.GetItems(b), na);
        for (std::int32_t a = 0; a < na; ++a) {
            // The highest index a row may keep is two below the entry count: with 6 entries, 5 is
            // lowered to 4 and 2 stays. Indexes are never raised, so a negative one is not brought
            // up to 0.
            const std::int32_t top = fb.GetItems(a).Count() - 2;
            auto lower = [top](std::int32_t& k) { k = std::min(k, top); };
            TGuardInfo& g = R.GuardData.GetItems(b).GetItems(a);
            for (std::int32_t i = 0; i < g.Count(); ++i)
                lower(g.GetItem(i)->FkIndex);
            TBarrierInfo& br = R.BarrierData.GetItems(b).GetItems(a);
            for (std::int32_t i = 0; i < br.Count(); ++i)
                lower(br.GetItem(i)->FkIndex);
            TSecchiInfo& s = R.SecchiData.GetItems(b).GetItems(a);
            for (std::int32_t i = 0; i < s.Count(); ++i)
                lower(s.GetItem(i)->fkIdx);
            TSignInfo& sg = R.SignData.GetItems(b).GetItems(a);
            // A sign holds several line indexes, and each is lowered on its own.
            for (std::int32_t i = 0; i < sg.Count(); ++i)
                for (std::int32_t& k : sg.GetItem(i)->fkIdx)
                    lower(k);
        }
    }
}

} // namespace kel
