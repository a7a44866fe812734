#pragma once
// The extension data of an alignment record: the start-station information
// that travels in the extension block of the alignment image. The record
// keeps a reference to it in its __ExtendedData__ slot; the record owns it.
#include "core/base/Stream.h"
#include "core/records/TeskSyu.h"

#include <cstdint>
#include <string>

namespace kel {

struct TTeskSYU_StartStaInfo {
    int32_t FMode = 0;
    double FOldSta = 0;
    double FNewSta = 0;
    double FPointX = 0;
    double FPointY = 0;
    int32_t FSyuIdx = 0;
    double FStaOfOtherAra = 0;
    std::string FOtherAraFileName; // UTF-8; ANSI on the stream

    // Fields in order, the name as a UInt32 byte count and ANSI bytes.
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S) const;
    // Copies this object into Dest through its stream form.
    void AssignTo(TTeskSYU_StartStaInfo& Dest) const;
    // The eight fields as "Name=value" lines joined by a CR alone (numbers
    // with six decimals).
    std::string DebugString() const;
};

class TTeskSYU_ExtendedData {
public:
    TTeskSYU_StartStaInfo& StartStaInfo() { return FStartStaInfo; }
    const TTeskSYU_StartStaInfo& StartStaInfo() const { return FStartStaInfo; }
    // One block whose content is the start-station information; a reader
    // stays inside the block and skips what it does not know.
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S) const;
    void Assign(const TTeskSYU_ExtendedData& Src) { Src.FStartStaInfo.AssignTo(FStartStaInfo); }

private:
    TTeskSYU_StartStaInfo FStartStaInfo;
};

// The record's extension data, or nullptr when it has none.
TTeskSYU_ExtendedData* TTeskSYU_ExtendedDataOf(const TTeskSYU& Rec) noexcept;
// The record's extension data, created with an empty start-station
// information on first use.
TTeskSYU_ExtendedData& TTeskSYU_GetExtendedData(TTeskSYU& Rec);
TTeskSYU_StartStaInfo& TTeskSYU_GetStartStaInfo(TTeskSYU& Rec);
// Gives Dest a copy of Src's extension data (none when Src has none);
// Dest's own extension data is replaced, its other fields are left alone.
void TTeskSYU_CopyExtendedData(const TTeskSYU& Src, TTeskSYU& Dest);
// Frees the main-point and break arrays (raw blocks of the record) and the
// extension data, then zeroes all 660 bytes.
void TTeskSYU_ClearData(TTeskSYU& Rec) noexcept;

} // namespace kel
