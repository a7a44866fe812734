#pragma once
// The route settings record ("RDRT") as it stands in a settings file: the
// route's data-file name, the selected blocks, the build and display
// switches, the output range and pitches, the drive settings with their
// pauses, the width composition, the roadside, sign and ramp rows, and the
// Rvin route of a route made from one. Written in the current version 2.1,
// read in every version from 0.0 on; records stand back to back, so a read
// consumes exactly one record or raises.
#include "viewer/roadmodel/DriveInfo.h"
#include "viewer/roadmodel/RoadsideRows.h"
#include "viewer/roadmodel/RvinRoute.h"

#include "core/values/VoClass.h"
#include "platform/sys/KelError.h"
#include "viewer/scene3d/FukuInfo.h"
#include "viewer/scene3d/RDTypes.h"
#include "viewer/scene3d/SignInfo.h"

#include <cstdint>
#include <string>

namespace kel {

class TStream;

// The error of a record of a version this reader does not know.
inline ERDUnknownVersion RouteUnknownVersion() {
    return ERDUnknownVersion("TRDRouteData : Unknown version");
}

inline constexpr std::uint32_t RDRTMajor = 2;
inline constexpr std::uint32_t RDRTMinor = 1;
inline constexpr int RDRTReservedSize = 1008;

struct TRDRouteRecord {
    TRDRouteRecord();
    TRDRouteRecord(const TRDRouteRecord& o) { Assign(o); }
    TRDRouteRecord& operator=(const TRDRouteRecord& o) {
        Assign(o);
        return *this;
    }
    void Assign(const TRDRouteRecord& o);

    // The version the record was read in (written: always 2.1).
    std::uint32_t Major = RDRTMajor, Minor = RDRTMinor;
    std::string DataFileName; // the data file's full name as stored (upper-cased)
    std::int32_t OfkIdx = 0, JsfIdx = 0, RailIdx = 0;
    bool PlotGen = true, PlotNori = true, PlotOfkPitch = true, PlotGuard = true, PlotBarrier = true,
         PlotSecchi = true, PlotSign = true, PlotRamp = true;
    TYBits PlotBits;
    double OfkPitch = 20.0;
    std::int32_t ColorIdx = 0, LayerIdx = 0;
    double PlotSSta = 0.0, PlotESta = 0.0;
    double DivPitch = 1.0;
    double GenLimit[2] = {40.0, 40.0};
    TDriveInfo DriveInfo;
    TFukuData FukuData;
    TGuardData GuardData;
    TBarrierData BarrierData;
    TSecchiData SecchiData;
    TSignData SignData;
    TRampData RampData;
    std::int32_t RailModel = 0, MakuragiModel = 0;
    bool IsRvinData = false;
    std::string RvinName; // the route's name, carried with its Rvin data
    TDriveRoute RvinRouteData;
};

// Writes the record in version 2.1; DataFileName is upper-cased on writing.
void SaveRouteRecord(TStream& S, const TRDRouteRecord& R);
// Reads one record of any version. R holds, on entry, the settings that
// loading the data file gave (a field a version lacks keeps that value) and
// receives the record only when all of it was read. ERDUnknownVersion for a
// missing magic or an unknown version; EReadError naming the route for
// short or corrupt data.
void LoadRouteRecord(TStream& S, TRDRouteRecord& R);

// An index read from a record brought into 0..Count-1: a negative value
// becomes 0 first, then one at or above Count becomes Count - 1 (so -1 when
// there is nothing to select).
std::int32_t ClampRecordIndex(std::int32_t Idx, std::int32_t Count);

// The width composition after reading: when the stored one (R.FukuData)
// differs in structure from the one the data file gave (FileFuku), the
// file's structure is taken, with the line styles and positions of every
// stored width list whose line count is unchanged.
void ReconcileFukuData(TRDRouteRecord& R, const TFukuData& FileFuku);

// The reconciliation after a successful read, in order: the profile block,
// the width composition, the width block and the railway section indexes,
// then the row shapes.
void ReconcileRouteRecord(TRDRouteRecord& R, const TFukuData& FileFuku, std::int32_t JsfCount,
                          std::int32_t OfkCount, std::int32_t RailCount);

// Brings the row sets to the shape of the width composition: one block per
// width block, one row list per width area, and width-line references above
// (lines of the width list) - 2 lowered to that.
void ReconcileRowShapes(TRDRouteRecord& R);

} // namespace kel
