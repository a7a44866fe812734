#pragma once
// A metafile device: records every primitive like the recording device,
// keeps the header fields of an enhanced metafile (bounds in device units,
// frame in hundredths of a millimetre, device size in pixels, millimetres
// and micrometres) and writes the recording as a placeable Windows
// metafile (WMF).
#include "platform/gdi/RecordingDevice.h"

#include <string>

namespace kel::gdi {

struct TEmfHeaderFields {
    std::uint32_t nSize = 108; // header record size; micrometres need 108 bytes
    TGdiRect rclBounds{0, 0, 0, 0};
    TGdiRect rclFrame{0, 0, 0, 0};
    TGdiSize szlDevice{0, 0};
    TGdiSize szlMillimeters{0, 0};
    TGdiSize szlMicrometers{0, 0};
};

class TMetafileDevice final : public TRecordingDevice {
public:
    TMetafileDevice(int width, int height, int dpi);
    // Closes the recording: the header gets the bounds of what was drawn.
    void Close();
    TEmfHeaderFields& Header() noexcept { return FHeader; }
    const TEmfHeaderFields& Header() const noexcept { return FHeader; }
    int Dpi() const noexcept { return FDpi; }
    // The recording as a placeable WMF file (written beside the target and
    // renamed); the header's bounds give the picture's box and the units
    // per inch follow from device size over millimetres. False on failure.
    // With header, that header is used instead of the device's own.
    bool SaveAsWmf(const std::string& fileName, const TEmfHeaderFields* header = nullptr) const;
    // The file's bytes, as written by SaveAsWmf.
    std::vector<std::uint8_t> WmfBytes(const TEmfHeaderFields* header = nullptr) const;

private:
    int FDpi;
    TEmfHeaderFields FHeader;
};

} // namespace kel::gdi
