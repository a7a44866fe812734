#pragma once
// Scaling every text size of a drawing by one factor (text styles and the
// height fields of the text-bearing figures), with typed backups of every
// changed value so that the change can be undone bit for bit. The backup
// list remembers which records it points into and refuses to restore once
// the drawing was freed or reset, or a figure or style it points into was
// freed or reallocated.
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

class TCustomBackupValue {
public:
    virtual ~TCustomBackupValue() = default;
    // Remembers the address and the value found there.
    virtual void Backup(void* AValue) = 0;
    // Writes the remembered value back.
    virtual void Restore() = 0;
};

// One value of type T; the address may be misaligned (packed records).
template <class T> class TBackupValue final : public TCustomBackupValue {
public:
    explicit TBackupValue(void* AValue) { Backup(AValue); }
    void Backup(void* AValue) override;
    void Restore() override;

private:
    unsigned char* FAddr = nullptr;
    unsigned char FValue[sizeof(T)] = {};
};

class TBackupValueList {
public:
    explicit TBackupValueList(TPlotCtl* plot);
    ~TBackupValueList();
    TBackupValueList(const TBackupValueList&) = delete;
    TBackupValueList& operator=(const TBackupValueList&) = delete;

    void AddDouble(void* addr);
    void AddSingle(void* addr);
    void AddWord(void* addr);
    void AddCardinal(void* addr);
    void AddByte(void* addr);
    // The records the following entries point into.
    void OwnerStyle(int32_t slot, const TSetText* style);
    void OwnerFigure(const THeader* h);

    // Every entry, first to last; false (nothing written) when the drawing
    // or a record an entry points into is gone.
    bool Restore();
    bool CanRestore() const;
    int32_t Count() const noexcept { return static_cast<int32_t>(FItems.size()); }
    TPlotCtl* Plot() const noexcept { return FPlot; }
    // Called when the drawing is freed or reset.
    void DrawingGone() noexcept { FPlotAlive = false; }

private:
    struct TOwner {
        const void* Header = nullptr; // null for a text style
        int32_t Slot = -1;
        uint32_t Type = 0;
        const void* Data = nullptr;
        const void* Texts = nullptr; // BREL_POLYLINE2: text list and buffer
        const void* TextBuf = nullptr;
        int32_t TextCount = 0;
    };
    TPlotCtl* FPlot;
    bool FPlotAlive = true;
    std::vector<std::unique_ptr<TCustomBackupValue>> FItems;
    std::vector<TOwner> FOwners;
};

// Scales and returns the backups; null when nothing was done (no drawing,
// |factor| below 1e-8 or exactly 1).
std::unique_ptr<TBackupValueList> ZoomFontSize(TPlotCtl* plot, double factor);

} // namespace kel

extern "C" {
KEL_EXPORT void brelZoomFontSizeEx(kel::TPlotCtl* plot, double factor, void** handle);
KEL_EXPORT void brelZoomFontSize(kel::TPlotCtl* plot, double factor);
// False when nothing was restored (null handle, or the drawing or one of its
// records the handle points into was freed or reallocated since).
KEL_EXPORT bool brelRestoreZoomFontSize(void* handle);
KEL_EXPORT void brelFreeAndNil_BackupHandle(void** handle);
}
