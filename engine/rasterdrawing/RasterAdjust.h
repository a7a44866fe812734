#pragma once
// The adjust dialog of the raster placement window without widgets: two
// pixel points of the source image (picked on screen or typed), their world
// points (or one world point with a distance or a magnification), and the
// registration computed from them. Its input mode and adjust method are
// kept per user in the registry section "ZUROZADUZ".
#include "engine/raster/KelDibz.h"

#include <cstdint>
#include <map>
#include <string>

namespace kel {

// The product's registry values through one narrow interface.
class IRegIntegerStore {
public:
    virtual std::int32_t ReadRegInteger(const std::string& section, const std::string& key,
                                        std::int32_t def) = 0;
    virtual void WriteRegInteger(const std::string& section, const std::string& key, std::int32_t value) = 0;

protected:
    ~IRegIntegerStore() = default;
};

class TMemoryRegStore final : public IRegIntegerStore {
public:
    std::int32_t ReadRegInteger(const std::string& section, const std::string& key,
                                std::int32_t def) override {
        auto it = FValues.find(section + "\\" + key);
        return it == FValues.end() ? def : it->second;
    }
    void WriteRegInteger(const std::string& section, const std::string& key, std::int32_t value) override {
        FValues[section + "\\" + key] = value;
    }
    bool Has(const std::string& section, const std::string& key) const {
        return FValues.count(section + "\\" + key) != 0;
    }

private:
    std::map<std::string, std::int32_t> FValues;
};

// The user's settings the raster windows read and write: set by the edit
// window (its registry); until then one in memory for the process.
IRegIntegerStore& RasterRegStore();
// Returns the previous store (null: the one in memory).
IRegIntegerStore* SetRasterRegStore(IRegIntegerStore* store);

// What the adjust dialog needs of the placement window.
class IRasterAdjustHost {
public:
    virtual TKelDibz& Raster() = 0;
    virtual bool IsModal() const = 0;
    virtual std::int32_t AxisMode() const = 0; // 0: world points typed as (Y, X)
    // Registers the raster from its reference points; false when the user cancels.
    virtual bool SetZahyou() = 0;
    virtual void Redraw() = 0;
    virtual void SetPickMode(bool on) = 0;
    // After a registration: placement flag set, modified, enabled states.
    virtual void Registered() = 0;

protected:
    ~IRasterAdjustHost() = default;
};

// The input mode, a namespace of its own and named through it: the grid
// fitting's input mode bears the same names with other values.
namespace rasteradjust {
enum TInputMode : std::int32_t { imNone = 0, imPoint = 1, imInput = 2 };
} // namespace rasteradjust

// The outcome of Execute.
enum class TAdjustResult {
    Registered,
    Cancelled,     // the placement window's question was declined
    NoPoint1,      // "ピクセル座標1が指定されていません"
    NoPoint2,      // "ピクセル座標2を指定されていません"
    SameWorld,     // "現地座標1と2が同一です"
    SamePixels,    // "ピクセル座標1と2が同一です": no scale from a zero pixel distance
    UnknownMethod, // "未知の調整方法"
};

// The message of a refused execution (empty for the others).
std::string AdjustResultMessage(TAdjustResult r);

class TRasterAdjust {
public:
    static constexpr const char* kSection = "ZUROZADUZ";

    TRasterAdjust(IRasterAdjustHost& host, IRegIntegerStore& reg) : FHost(host), FReg(reg) {}

    // Each time the placement window is shown: method and input mode from
    // the registry (method default 1 for a modal window, else 0), then Clear.
    void InitForm();
    // Points 0 and unset, world points 0, input mode imNone then imPoint.
    void Clear();

    std::int32_t PixX(int i) const noexcept { return i == 0 ? FPixX1 : FPixX2; }
    std::int32_t PixY(int i) const noexcept { return i == 0 ? FPixY1 : FPixY2; }
    // Setters: the point becomes set unless it already was with that value.
    void SetPixX(int i, std::int32_t v);
    void SetPixY(int i, std::int32_t v);
    bool OkFlg(int i) const noexcept { return i == 0 ? FOkFlg1 : FOkFlg2; }
    void SetOkFlg(int i, bool b) noexcept { (i == 0 ? FOkFlg1 : FOkFlg2) = b; }
    // A typed pixel value (truncated); redraws the placement window when it changed.
    void TypePixel(int i, bool isX, double value);

    rasteradjust::TInputMode InputMode() const noexcept { return FInputMode; }
    void SetInputMode(rasteradjust::TInputMode m);
    std::int32_t Method() const noexcept { return FMethod; }
    void SetMethod(std::int32_t m);

    // Screen pick: which pick button is down (-1 none); one releases the other.
    int PickButton() const noexcept { return FPick; }
    void PressPick(int i);
    void ReleasePick();
    // A pixel picked in the placement window.
    void SetXY(std::int32_t x, std::int32_t y);

    // The typed values of the world points, the distance and the magnification.
    double WorldX[2] = {0, 0}, WorldY[2] = {0, 0};
    double Distance = 1;
    double Magnification = 1;

    // Computes the world points of the method, stores both reference pairs
    // in the raster and lets the placement window register it.
    TAdjustResult Execute();
    // The computed world point 2 of the last execution (north, east).
    double ResultX2 = 0, ResultY2 = 0;

    // Closing the dialog: both points unset, pick mode off, redraw.
    void Close();

private:
    IRasterAdjustHost& FHost;
    IRegIntegerStore& FReg;
    std::int32_t FPixX1 = 0, FPixY1 = 0, FPixX2 = 0, FPixY2 = 0;
    bool FOkFlg1 = false, FOkFlg2 = false;
    rasteradjust::TInputMode FInputMode = rasteradjust::imNone;
    std::int32_t FMethod = 0;
    int FPick = -1;
};

// Metres per pixel of a scan at dpi of a drawing at 1:n.
double ScanMagnification(std::int32_t dpi, std::int32_t n) noexcept;

} // namespace kel
