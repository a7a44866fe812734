#pragma once
// Line-style conversions: for an SXF line-type number (0 solid, 1 to 14 the
// standard broken lines) the CAD line type to use and the .lin file it is
// loaded from. A list keeps its conversions in order with a name and a
// protection mark; both stream without version or magic (the record that
// embeds a list frames it):
//   conversion: SxfNo Int32, FileName and LStyle as ANSI strings (UInt32
//               byte count and code-page bytes);
//   list:       Name (ANSI string), Protect (1 byte), Count (Int32), then
//               Count conversions.
// A list is read into a fresh list and taken only when the whole stream
// read; a count that the bytes left cannot hold is refused before reading.
#include "core/base/Stream.h"

#include <memory>
#include <string>
#include <vector>

namespace kel {

class IAcadDocument;

class TAcLStyleConv {
public:
    std::int32_t SxfNo() const { return FSxfNo; }
    void SetSxfNo(std::int32_t v) { FSxfNo = v; }
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& v) { FFileName = v; }
    const std::string& LStyle() const { return FLStyle; }
    void SetLStyle(const std::string& v) { FLStyle = v; }
    bool IsSolid() const { return FSxfNo == 0; }

    // The first row of the standard table: solid, no file, "Continuous".
    void Clear();
    // Loads the line type into ADoc and answers the name entities use:
    // "CONTINUOUS" for a solid conversion or no document, LStyle once loaded
    // or already there (0x8020005B), "CONTINUOUS" for any other refusal.
    std::string LoadAcad(IAcadDocument* ADoc) const;
    void SaveToStream(TStream& Stream) const;
    void LoadFromStream(TStream& Stream);
    void Assign(const TAcLStyleConv& Source);

private:
    std::int32_t FSxfNo = 0;
    std::string FFileName;
    std::string FLStyle;
};

class TAcLStyleConvList {
public:
    TAcLStyleConvList() = default;
    TAcLStyleConvList(const TAcLStyleConvList&) = delete;
    TAcLStyleConvList& operator=(const TAcLStyleConvList&) = delete;

    void Clear() { FList.clear(); }
    TAcLStyleConv& Add();
    // The 15 rows of the standard SXF table, replacing what the list held.
    void InitSxf();
    // EListError for an index outside 0..Count-1.
    TAcLStyleConv& GetItems(int Idx) const;
    TAcLStyleConv& Items(int Idx) const { return GetItems(Idx); }
    int Count() const { return static_cast<int>(FList.size()); }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& v) { FName = v; }
    bool Protect() const { return FProtect; }
    void SetProtect(bool v) { FProtect = v; }

    void SaveToStream(TStream& Stream) const;
    // EReadError for a short or corrupt stream; the list is then unchanged.
    void LoadFromStream(TStream& Stream);
    void Assign(const TAcLStyleConvList& Source);

private:
    std::vector<std::unique_ptr<TAcLStyleConv>> FList;
    std::string FName;
    bool FProtect = false;
};

} // namespace kel
