#pragma once
// A raster image placed in a drawing at world coordinates (surveying axes: X
// north, Y east, directions from +X towards +Y): the source image, the
// placement record (two reference points in source pixels and in world
// coordinates, with the display parameters), the position flag, the display
// state and the Z order among the drawing's rasters; its block form inside
// drawing streams; the conversions between shown pixels and world points;
// the turned and scaled pixels of a part of the shown image.
#include "core/base/Stream.h"
#include "engine/raster/DibResample.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObjects.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

#pragma pack(push, 1)
// A world point (byte-aligned: it also sits inside the placement record).
struct TPointXY {
    double dX = 0, dY = 0;
};
struct TDibzPixPoint {
    int32_t X = 0, Y = 0;
};
// The placement record, stored byte for byte (376 bytes).
struct TKelDibzData {
    int32_t Ver;
    TDibzPixPoint PixPos[2];
    double RealPos[2][2]; // (dX north, dY east) of the two reference points
    double Angle;
    double BAngle;
    double Magni;
    double Xm, Ym;
    int32_t Scale;
    double Dpi;
    double BmpDpi;
    uint16_t bkColor;
    uint16_t GrayScale;
    int32_t FileSize;
    double Ratio_y;
    int32_t BrightIdx;
    uint8_t dummy[244];
};
#pragma pack(pop)
static_assert(sizeof(TKelDibzData) == 376);

class TKelDibz {
public:
    TKelDibz();

    // Defaults: Magni 1, Scale 1, Dpi and BmpDpi 96, bkColor 1, GrayScale 1,
    // Ratio_y 1, BrightIdx 10, all else 0; position flag and Z order cleared;
    // with flg 0 the source image becomes 1 x 1 pixel.
    void InitDibzData(int32_t flg);
    // Copies image, flag, record, derived state, frame, file name and Z order
    // (not the single colour). Nothing for null.
    void CopyDibz(const TKelDibz* src);

    // The block form (current layout with a plain, LZSS or range-coded
    // image, the headerless version-1.00 layout with an LZSS-coded image, or
    // a bare BMP stream); a short or corrupt block raises EReadError and
    // leaves the raster as it was.
    bool LoadDibzData(TStream& S);
    // The same from a block in memory, decoded where it lies; without
    // keepBytes the block is not kept (for a raster about to change).
    bool LoadDibzData(const uint8_t* data, size_t size, bool keepBytes);
    // Current layout: range-coded below 24 bits per pixel, plain otherwise;
    // EInOutError for an empty image. A raster read by LoadDibzData and not
    // changed since writes back the bytes it was read from, so a drawing's
    // raster body survives a read and a save byte for byte.
    bool SaveDibzData(TStream& S) const;
    // The byte count SaveDibzData writes when known without coding the
    // image (the kept block, or a plain image of 24 bits or more); -1
    // otherwise.
    int64_t DibzDataSize() const;
    // Current layout in a chosen coding (0 plain, 1 LZSS, 2 range coder).
    bool SaveDibzDataCoded(TStream& S, int32_t coding) const;
    // The headerless layout: placement and the LZSS-coded image, no Z order.
    bool SaveDibzData_V100(TStream& S) const;

    // Placement by world-file values: (x, y) east and north of the centre of
    // pixel (0, 0) and the pixel sizes across and down (square pixels only,
    // within 0.001; otherwise nothing changes).
    void SetWorldFileParam(double x, double y, double xFact, double yFact);
    // The same from a column's east and north steps (the row steps are not
    // used).
    void SetWorldFileParam(double x, double y, double xPitX, double xPitY, double yPitX, double yPitY);
    // Reads the six lines A, D, B, E, C, F of a world file (numbers in the
    // C locale); a missing file, line or number changes nothing. True when
    // the raster was placed.
    bool LoadWorldFile(const std::string& fileName);
    // Places the image over the map sheet its file name names (without the
    // folder); false when the name is no sheet code.
    bool SetParamFromDMFileName(const std::string& fileName);

    bool ChangeParam(int32_t baseFlg, double angle0, double magni0, int32_t scale0, double dpi);
    void CalcParam();
    void PixToXy(int32_t ix, int32_t iy, double& dx, double& dy) const;
    void XyToPix(double dx, double dy, int32_t& ix, int32_t& iy) const;
    void OrgPixToXy(int32_t ix, int32_t iy, double& dx, double& dy) const;
    TPointXY GetRectPoint() const;
    gdi::TGdiSize GetBoundRect() const;
    TPointXY GetLeftTop() const;
    TPointXY* GetRealPos(int32_t idx);
    TDibzPixPoint* GetPixPos(int32_t idx);
    // Renders the part rect (pixels of the shown image's box) into out, 24
    // bits, in the raster's background, display mode, brightness and single
    // colour (GetDibArea at bai, bai x Ratio_y and the turn; an indexed
    // result is spelled out through its colour table). With out's mask
    // enabled, pixels beyond the image are transparent. Returns the part of
    // rect inside the box; when none, out is left alone.
    gdi::TGdiRect GetBmpArea(TKelDib& out, const gdi::TGdiRect& rect) const;

    bool PosFlg() const noexcept { return FPosFlg; }
    void SetPosFlg(bool on) noexcept {
        Touch();
        FPosFlg = on;
    }
    const TKelDibzData& Data() const noexcept { return FData; }
    TKelDibzData& MutableData() noexcept {
        Touch();
        return FData;
    }
    uint16_t BkColor() const noexcept { return FData.bkColor; }
    void SetBkColor(uint16_t v) noexcept {
        Touch();
        FData.bkColor = v;
    }
    uint16_t GrayScale() const noexcept { return FData.GrayScale; }
    void SetGrayScale(uint16_t v) noexcept {
        Touch();
        FData.GrayScale = v;
    }
    int32_t BrightIdx() const noexcept { return FData.BrightIdx; }
    void SetBrightIdx(int32_t v) noexcept {
        Touch();
        FData.BrightIdx = v < 0 ? 0 : v > 10 ? 10 : v;
    }
    double Ratio_y() noexcept;
    int32_t OrgWidth() const noexcept { return FOrgDib.Width(); }
    int32_t OrgHeight() const noexcept { return FOrgDib.Height(); }
    int32_t OrgBitCount() const noexcept { return FOrgDib.BitCount(); }
    TKelDib& OrgDib() noexcept {
        Touch();
        return FOrgDib;
    }
    const TKelDib& OrgDib() const noexcept { return FOrgDib; }
    uint32_t MonoColor() const noexcept { return FMonoColor; }
    void SetMonoColor(uint32_t c) noexcept { FMonoColor = c; }
    uint8_t ZOrder() const noexcept { return FZOrder; }
    void SetZOrder(uint8_t z) noexcept {
        Touch();
        FZOrder = z;
    }
    const std::string& OrgFileName() const noexcept { return FOrgFileName; }
    void SetOrgFileName(const std::string& s) { FOrgFileName = s; }
    double Bai() const noexcept { return bai; }
    double Ss() const noexcept { return ss; }

    // True while the raster holds the bytes of the block it was read from.
    bool HoldsLoadedBytes() const noexcept { return FLoadedBytes != nullptr; }

private:
    void Touch() noexcept { FLoadedBytes.reset(); }
    bool LoadDibzStream(TStream& S, bool keepBytes);
    struct TPlaceInfo {
        double f, px, py;
    };
    TPlaceInfo CalcPlaceInfo() const;
    double OutFactor() const;

    TKelDibzData FData{};
    TKelDib FOrgDib;
    bool FPosFlg = false;
    double bai = 1, ss = 0, SinValue_ss = 0, CosValue_ss = 1;
    TPointXY FSxfRect[4];
    std::string FOrgFileName;
    uint32_t FMonoColor = 0;
    uint8_t FZOrder = 0;
    // The block read, while unchanged (shared by copies: never altered).
    std::shared_ptr<const std::vector<uint8_t>> FLoadedBytes;
};

// Draw order of raster figures: lower Z order first, then smaller figure id.
bool DrawPhotoBefore(const TKelDibz& a, uint32_t idA, const TKelDibz& b, uint32_t idB) noexcept;

} // namespace kel
