#pragma once
// The inserted-drawing figure (BREL_INSERTFILE): names another drawing file,
// places it through a user coordinate system and an origin in the inserted
// drawing, and holds the inserted drawing once it is loaded: from its file
// on first use, from the containing drawing's stream when it has no file
// name (embedded), or borrowed from a caller (shared, never freed here).
#include "core/base/Stream.h"
#include "engine/drawing/BrelUCS.h"
#include "engine/drawing/PlotCtl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

class TBrelInsertFile {
public:
    TBrelInsertFile() = default;
    TBrelInsertFile(const TBrelInsertFile&) = delete;
    TBrelInsertFile& operator=(const TBrelInsertFile&) = delete;
    virtual ~TBrelInsertFile();

    // Frees a held drawing unless it is shared; in every case none is held.
    void ClearPlotCtl();
    // The inserted drawing: none for a file type other than 0; otherwise the
    // held one, loading the named file on first use. A file that cannot be
    // loaded, or that is already being read along the chain of drawings that
    // led here (a drawing inserting itself), leaves an empty drawing held.
    TPlotCtl* lpPlot();
    // Holds the caller's drawing as shared.
    void SetlpPlot(TPlotCtl* plot);
    // The held drawing without loading anything.
    TPlotCtl* HeldPlot() const noexcept { return FlpPlot; }
    bool SharedDov() const noexcept { return FSharedDov; }

    const TPointX& FileOrg() const noexcept { return FFileOrg; }
    void SetFileOrg(const TPointX& org) noexcept { FFileOrg = org; }
    TBrelUCS& UCS() noexcept { return FUCS; }
    const TBrelUCS& UCS() const noexcept { return FUCS; }
    int32_t FileType() const noexcept { return FFileType; }
    void SetFileType(int32_t type) noexcept { FFileType = type; }
    const std::u16string& FileName() const noexcept { return FFileName; }
    void SetFileName(const std::u16string& name) { FFileName = name; }

    // The stored form: a block with the placement, the file type, the file
    // name (UTF-16 with a character count), a block with the origin and a
    // block that, for file type 0, holds one nested block with the embedded
    // drawing (empty when the drawing has a file name or none is held).
    void SaveToStream(TStream& S) const;
    // Reads the stored form (the rest of each block is skipped); an embedded
    // drawing is loaded and held as owned. Errors pass on; the object then
    // holds no drawing.
    void LoadFromStream(TStream& S);
    // Copies this object through its stored form; EConvertError unless this
    // object is exactly a TBrelInsertFile.
    virtual void AssignTo(TBrelInsertFile& dest) const;

private:
    TBrelUCS FUCS;
    int32_t FFileType = 0;
    std::u16string FFileName;
    TPointX FFileOrg{0, 0, 0};
    bool FSharedDov = false;
    TPlotCtl* FlpPlot = nullptr;
    // Files being read when this object was read: the chain that led here.
    std::vector<std::string> FReadChain;
};

// Recomputes the figure extents of a drawing just loaded into an inserted
// drawing, with the scale denominator of its view 0 (1000 without one).
// Set by the rendering module; none by default.
using TInsertExtentUpdate = void (*)(TPlotCtl* plot, int32_t scale);
void SetInsertFileExtentUpdate(TInsertExtentUpdate proc) noexcept;

// Embedded drawings nested deeper than this are refused as corrupt.
inline constexpr int kMaxInsertNesting = 32;

} // namespace kel
