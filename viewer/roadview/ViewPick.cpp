/*
 * Turns a selection buffer into the nearest hit, splits its name into a kind, and builds the texts
 * and eye positions that follow from a picked point. The functions keep no state: each works from
 * its arguments, and only MoveToPickPoint changes one in place. A station text made by
 * PickStationText can be passed on to PickPointText, which uses it only when a route name is
 * given.
 */
#include "viewer/roadview/ViewPick.h"

#include "core/values/AnsiValueText.h"
#include "engine/roaddata/SyuGeoHelpers.h"
#include "platform/sys/Codec.h"

namespace kel {

TPickHit NearestPickHit(const std::uint32_t* Buf, int BufSize, int Hits) {
    TPickHit best;
    if (!Buf || Hits <= 0 || BufSize <= 0)
        return best;
    // The test of best.Hit below is needed because this starts at 0, and no depth could be smaller
    // than that.
    std::uint32_t bestZ = 0;
    long pos = 0;
    const long size = BufSize;
    for (int i = 0; i < Hits; ++i) {
        if (pos + 3 > size)
            break;
        const std::uint32_t names = Buf[pos], zmin = Buf[pos + 1];
        // A record is a name count, two depths and then the names, so {2, 50, 60, 7, 8} gives name
        // 7 and the next record starts 5 words on.
        const long first = pos + 3;
        if (static_cast<long>(names) > size - first)
            break; // a record cut off by the end of the buffer
        if (names > 0 && (!best.Hit || zmin < bestZ)) {
            best.Hit = true;
            best.Name = Buf[first];
            bestZ = zmin;
        }
        pos = first + static_cast<long>(names);
    }
    if (best.Hit)
        best.Depth = static_cast<double>(bestZ) / 4294967295.0;
    return best;
}

int PickKind(std::uint32_t Name) {
    // 0x20000005 shifts down to 2, which is kind 3.
    switch (Name >> 28) {
    case 0:
        return 1;
    case 2:
        return 3;
    default:
        return 2;
    }
}

namespace {
std::string Decimals6(double v) {
    return FromAnsi(FloatToAnsiStr(v, 6, true));
}
} // namespace

std::string PickStationText(TTeskSYU* Syu, double X, double Y) {
    double sta = 0, xc = 0, yc = 0, dir = 0;
    if (!Syu || !SyuNearestStaAll(nullptr, Syu, nullptr, X, Y, sta, xc, yc, dir))
        return "垂線計算失敗";
    return FromAnsi(StaToAnsiStrEx(Syu, sta, 6, true));
}

std::string PickPointText(const std::string* RouteName, const std::string& StaText, const TPickPoint& P,
                          bool Ctrl) {
    std::string t;
    if (RouteName)
        t += "線形 = " + *RouteName + "\r\nSTA = " + StaText + "\r\n";
    t += "X = " + Decimals6(P.X) + "\r\nY = " + Decimals6(P.Y) + "\r\n";
    // The height shown is that of the point itself, without the 1.2 that MoveToPickPoint adds.
    t += Ctrl ? "Z = " + Decimals6(P.Z) : "Z = 現在値を維持(クリック位置=" + Decimals6(P.Z) + ")";
    return t;
}

void MoveToPickPoint(TViewPoint& VP, const TPickPoint& P, bool Ctrl) {
    VP.eyeX = P.X;
    VP.eyeY = P.Y;
    const double z = P.Z + 1.2;
    // For a point at height 10 the limit is 11.2: without Ctrl an eye at 15 stays and one at 5
    // rises to 11.2.
    if (Ctrl || VP.eyeZ < z)
        VP.eyeZ = z;
}

TViewPoint BirdGrabViewPoint(const TViewPoint& Start, const TPickPoint& From, const TPickPoint& To) {
    TViewPoint vp = Start;
    // Counted from the start of the drag, so repeated calls do not add up: start 100, grabbed 20,
    // now 25 gives 95.
    vp.eyeX = Start.eyeX - (To.X - From.X);
    vp.eyeY = Start.eyeY - (To.Y - From.Y);
    return vp;
}

std::string ViewPointStatusText(const TViewPoint& VP) {
    auto n = [](double v) { return FromAnsi(FloatToAnsiFmt(v, 3, false, true, false)); };
    return "VP " + n(VP.eyeX) + ", " + n(VP.eyeY) + ", " + n(VP.eyeZ);
}

} // namespace kel
