#include "viewer/roadmodel/DriveInfo.h"

#include "viewer/roadmodel/RoadStream.h"

#include <algorithm>

namespace kel {

bool operator==(const TDrivePauseInfo& a, const TDrivePauseInfo& b) {
    return a.Name == b.Name && a.EnableFlg == b.EnableFlg && a.Mode == b.Mode && a.RouteIdx == b.RouteIdx &&
           a.Sta == b.Sta && a.Offset == b.Offset && a.Time == b.Time && a.SwingAngleL == b.SwingAngleL &&
           a.SwingAngleR == b.SwingAngleR && a.RvinName == b.RvinName;
}

TDrivePauseInfo DefaultPauseInfo() {
    TDrivePauseInfo p;
    p.Time = 3.0;
    p.SwingAngleL = 30.0;
    p.SwingAngleR = 30.0;
    return p;
}

void InitDriveInfo(TDriveInfo& D, bool RoadMode, std::int32_t KmhClass, bool HasRailSpeed, double RailSpeed,
                   double PlotSSta, double PlotESta) {
    static constexpr double kDesignSpeed[10] = {20, 30, 40, 50, 60, 80, 100, 120, 25, 35};
    D = TDriveInfo{};
    if (RoadMode)
        D.Kmh = kDesignSpeed[std::clamp(KmhClass, 0, 9)];
    else
        D.Kmh = HasRailSpeed ? RailSpeed : 60.0;
    D.RSSta = PlotSSta;
    D.RESta = PlotESta;
    if (RoadMode) {
        D.EyeHeight = 1.2;
        D.SightDistance = 70.0;
        D.ChangeEyeHeight = 2.4;
    } else {
        D.EyeHeight = 2.0;
        D.EyeAxis = true;
        D.NoStopInterfere = true;
        D.SightDistance = 20.0;
        D.ChangeEyeHeight = 2.0;
    }
    D.SightOffset = 0.1;
    D.SightWidth = 0.7;
    D.SightHeight = 1.2;
}

void WriteDriveInfoFixed(TStream& S, const TDriveInfo& D) {
    WriteValue(S, D.Kmh);
    WriteValue(S, D.RouteIdx);
    WriteValue(S, D.AreaIdx);
    WriteBoolean(S, D.RevFlg);
    for (double v : {D.RSSta, D.RESta, D.EyeHeight, D.EyeAngleH, D.EyeAngleV})
        WriteValue(S, v);
    WriteBoolean(S, D.SightFlg);
    for (double v : {D.SightDistance, D.SightOffset, D.SightWidth, D.SightHeight})
        WriteValue(S, v);
    WriteBoolean(S, D.DriveAll);
    WriteValue(S, D.OffsetHorz);
    WriteValue(S, D.LengthType);
    for (bool b : {D.EyeAxis, D.EyeAxisVS, D.CrestStop, D.NoStopInterfere, D.SpFlg, D.TwoScreenFlg})
        WriteBoolean(S, b);
    WriteValue(S, D.TwoScreenType);
    WriteValue(S, D.ChangeEyeHeight);
    S.WriteBuffer(D.Reserved.data(), DriveInfoReservedSize);
}

void ReadDriveInfoFixed(TStream& S, TDriveInfo& D) {
    TDriveInfo d;
    ReadValue(S, d.Kmh);
    ReadValue(S, d.RouteIdx);
    ReadValue(S, d.AreaIdx);
    ReadBoolean(S, d.RevFlg);
    for (double* v : {&d.RSSta, &d.RESta, &d.EyeHeight, &d.EyeAngleH, &d.EyeAngleV})
        ReadValue(S, *v);
    ReadBoolean(S, d.SightFlg);
    for (double* v : {&d.SightDistance, &d.SightOffset, &d.SightWidth, &d.SightHeight})
        ReadValue(S, *v);
    ReadBoolean(S, d.DriveAll);
    ReadValue(S, d.OffsetHorz);
    ReadValue(S, d.LengthType);
    for (bool* b : {&d.EyeAxis, &d.EyeAxisVS, &d.CrestStop, &d.NoStopInterfere, &d.SpFlg, &d.TwoScreenFlg})
        ReadBoolean(S, *b);
    ReadValue(S, d.TwoScreenType);
    ReadValue(S, d.ChangeEyeHeight);
    S.ReadBuffer(d.Reserved.data(), DriveInfoReservedSize);
    D = std::move(d);
}

void ReadDriveInfoOld(TStream& S, TDriveInfo& D, bool WithReserved) {
    TDriveInfo d = D;
    ReadValue(S, d.Kmh);
    ReadValue(S, d.RouteIdx);
    ReadValue(S, d.AreaIdx);
    ReadBoolean(S, d.RevFlg);
    const std::int32_t k = ReadCount32(S, 4, "drive settings");
    ReadSkip(S, std::int64_t{k} * 4);
    for (double* v : {&d.EyeHeight, &d.EyeAngleH, &d.EyeAngleV})
        ReadValue(S, *v);
    ReadBoolean(S, d.SightFlg);
    for (double* v : {&d.SightDistance, &d.SightOffset, &d.SightWidth, &d.SightHeight})
        ReadValue(S, *v);
    d.Reserved.fill(0);
    if (WithReserved) {
        // The stored reserved bytes are read past; the record keeps zeros.
        std::array<std::uint8_t, DriveInfoReservedSize> skip{};
        S.ReadBuffer(skip.data(), DriveInfoReservedSize);
    }
    D = std::move(d);
}

void WritePauseInfo(TStream& S, const TDrivePauseInfo& P) {
    WriteString(S, P.Name);
    WriteBoolean(S, P.EnableFlg);
    WriteValue(S, P.RouteIdx);
    WriteValue(S, P.Mode);
    for (double v : {P.Sta, P.Offset, P.Time, P.SwingAngleL, P.SwingAngleR})
        WriteValue(S, v);
    WriteString(S, P.RvinName);
}

void ReadPauseInfo(TStream& S, TDrivePauseInfo& P) {
    TDrivePauseInfo p;
    ReadString(S, p.Name);
    ReadBoolean(S, p.EnableFlg);
    ReadValue(S, p.RouteIdx);
    ReadValue(S, p.Mode);
    for (double* v : {&p.Sta, &p.Offset, &p.Time, &p.SwingAngleL, &p.SwingAngleR})
        ReadValue(S, *v);
    ReadString(S, p.RvinName);
    P = std::move(p);
}

void WritePauseList(TStream& S, const std::vector<TDrivePauseInfo>& L) {
    WriteValue(S, static_cast<std::int32_t>(L.size()));
    for (const TDrivePauseInfo& p : L)
        WriteBlock(S, [&](TStream& B) { WritePauseInfo(B, p); });
}

void ReadPauseList(TStream& S, std::vector<TDrivePauseInfo>& L) {
    // Each pause is a block of at least its 4-byte length.
    const std::int32_t n = ReadCount32(S, 4, "pause list");
    std::vector<TDrivePauseInfo> list(static_cast<std::size_t>(n));
    for (TDrivePauseInfo& p : list)
        ReadBlockExact(S, [&](TStream& B) { ReadPauseInfo(B, p); });
    L.swap(list);
}

} // namespace kel
