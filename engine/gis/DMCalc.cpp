/*
 * Stores and restores the grid settings in a fixed field order, takes the zone and datum mode from
 * a drawing's coordinate system, and tests grid cells against a box. Reading and writing must keep
 * the same order and field widths, since the stream holds no tags or version. File access goes
 * through a memory stream into the same stream code.
 */
#include "engine/gis/DMCalc.h"

#include "platform/sys/KelError.h"

#include <algorithm>
#include <sys/stat.h>

namespace kel {

void TDMCalc_Rec::LoadFromStream(TStream& s) {
    Clear();
    try {
        // Fields are read into a local record and copied only at the end, so a stream that breaks
        // off halfway leaves plain defaults and no mixture.
        TDMCalc_Rec r;
        std::int32_t i32 = 0;
        std::uint8_t b = 0;
        ReadValue(s, r.AxisOrg);
        ReadValue(s, b);
        r.DMLv = b <= DM500 ? static_cast<TDMLv>(b) : DM2500;
        ReadValue(s, b);
        r.DMFlg = b != 0;
        ReadValue(s, b);
        r.GeoMode = b <= 2 ? b : 2;
        ReadValue(s, r.ArMesh);
        ReadValue(s, b);
        r.ArFlg = b != 0;
        ReadValue(s, r.ZoomLv);
        ReadValue(s, i32);
        // Only the low byte of the stored Int32 is judged: 256 reads as 0.
        b = static_cast<std::uint8_t>(i32 & 0xFF);
        r.TileImg =
            b <= static_cast<std::uint8_t>(TTileImg::GSITEST) ? static_cast<TTileImg>(b) : TTileImg::GsiXYZ;
        ReadValue(s, b);
        r.TileFlg = b != 0;
        // The 21-byte form ends here, and XYAXISMode keeps its default 2.
        if (!IsStreamEnd(s)) {
            ReadValue(s, b);
            r.XYAXISMode = b <= 2 ? b : 2;
        }
        *this = r;
    } catch (const EKelError&) {
        Clear();
    }
}

void TDMCalc_Rec::SaveToStream(TStream& s) const {
    WriteValue(s, AxisOrg);
    WriteValue(s, static_cast<std::uint8_t>(DMLv));
    WriteValue(s, static_cast<std::uint8_t>(DMFlg ? 1 : 0));
    WriteValue(s, GeoMode);
    WriteValue(s, ArMesh);
    WriteValue(s, static_cast<std::uint8_t>(ArFlg ? 1 : 0));
    WriteValue(s, ZoomLv);
    WriteValue(s, static_cast<std::int32_t>(TileImg));
    WriteValue(s, static_cast<std::uint8_t>(TileFlg ? 1 : 0));
    WriteValue(s, XYAXISMode);
}

void TDMCalc_Rec::LoadFromFile(const std::string& fileName) {
    struct stat st {};
    // Tested apart from the load, because a file that exists but cannot be read clears the record.
    if (::stat(fileName.c_str(), &st) != 0)
        return;
    TMemoryStream m;
    try {
        m.LoadFromFile(fileName);
    } catch (const EKelError&) {
        Clear();
        return;
    }
    m.SetPosition(0);
    LoadFromStream(m);
}

void TDMCalc_Rec::SaveToFile(const std::string& fileName) const {
    TMemoryStream m;
    SaveToStream(m);
    m.SaveToFile(fileName);
}

bool TDMCalc_Rec::isPlotDMflg(const TLuCSInfo& cs) const noexcept {
    return (DMFlg || ArFlg) && (cs.GetCSType() == csJGD2011 || cs.GetCSType() == csJGD2024);
}

bool TDMCalc_Rec::SetNubAxisModeDM(const TLuCSInfo& cs) noexcept {
    std::uint8_t mode = 0, zone = 0;
    // Sheets are tied to mode 2; any other datum or a missing zone leaves both fields as they
    // were.
    if (!cs.GetNubAxisMode(mode, zone) || mode != 2)
        return false;
    AxisOrg = zone;
    XYAXISMode = 2;
    return true;
}

bool TDMCalc_Rec::SetNubAxisModeTile(const TLuCSInfo& cs) noexcept {
    std::uint8_t mode = 0, zone = 0;
    if (!cs.GetNubAxisMode(mode, zone))
        return false;
    AxisOrg = zone;
    XYAXISMode = mode <= 1 ? mode : 2;
    return true;
}

// Rect does not follow the corners by itself: call this after they change and before Intersect.
void TDMPlot_Rec::GetRect() noexcept {
    Rect.X1 = std::min(BottomLeft.dX, TopLeft.dX);
    Rect.Y1 = std::min(BottomLeft.dY, BottomRight.dY);
    Rect.X2 = std::max(TopRight.dX, BottomRight.dX);
    Rect.Y2 = std::max(TopRight.dY, TopLeft.dY);
}

bool TDMPlot_Rec::Intersect(const TPointX& xy1, const TPointX& xy2) const noexcept {
    // Touching edges count as meeting: with Rect.X2 = 100, a box starting at X 100 meets it, one
    // at 100.1 does not.
    return !(xy1.dX > Rect.X2 || xy1.dY > Rect.Y2 || xy2.dX < Rect.X1 || xy2.dY < Rect.Y1);
}

} // namespace kel
