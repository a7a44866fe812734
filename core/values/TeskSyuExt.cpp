/*
 * Keeps the start-station information attached to an alignment record and moves it to and from
 * streams. The record holds it through an owning pointer that may be null;
 * TTeskSYU_GetExtendedData fills the slot on demand, while copying and clearing replace or delete
 * what it holds. Copies go through the stream form, so loading and saving must agree field by
 * field.
 */
#include "core/values/TeskSyuExt.h"

#include "core/base/StreamCopy.h"
#include "core/values/MathulBinding.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace kel {

// Writes straight into the fields, so a failure partway leaves the earlier ones already replaced.
void TTeskSYU_StartStaInfo::LoadFromStream(TStream& S) {
    ReadValue(S, FMode);
    ReadValue(S, FOldSta);
    ReadValue(S, FNewSta);
    ReadValue(S, FPointX);
    ReadValue(S, FPointY);
    ReadValue(S, FSyuIdx);
    ReadValue(S, FStaOfOtherAra);
    ReadString(S, FOtherAraFileName);
}

void TTeskSYU_StartStaInfo::SaveToStream(TStream& S) const {
    WriteValue(S, FMode);
    WriteValue(S, FOldSta);
    WriteValue(S, FNewSta);
    WriteValue(S, FPointX);
    WriteValue(S, FPointY);
    WriteValue(S, FSyuIdx);
    WriteValue(S, FStaOfOtherAra);
    WriteString(S, FOtherAraFileName);
}

void TTeskSYU_StartStaInfo::AssignTo(TTeskSYU_StartStaInfo& Dest) const {
    // The copy carries just what the two stream methods handle; a new field must be added to both.
    CopyThroughStream(*this, Dest);
}

std::string TTeskSYU_StartStaInfo::DebugString() const {
    return "Fmode=" + std::to_string(FMode) + "\rFOldSta=" + FixedText(FOldSta, 6) +
           "\rFNewSta=" + FixedText(FNewSta, 6) + "\rFPointX=" + FixedText(FPointX, 6) +
           "\rFPointY=" + FixedText(FPointY, 6) + "\rFSyuIdx=" + std::to_string(FSyuIdx) +
           "\rFStaOfOtherAra=" + FixedText(FStaOfOtherAra, 6) + "\rFOtherAraFileName=" + FOtherAraFileName;
}

void TTeskSYU_ExtendedData::LoadFromStream(TStream& S) {
    TTeskSYU_StartStaInfo info;
    ReadBlock(S, [&](TStream& B) {
        // An empty block is accepted and gives the default values.
        if (!IsStreamEnd(B))
            info.LoadFromStream(B);
    });
    // Assigned after the whole block was read, so an exception leaves the old information in
    // place.
    FStartStaInfo = std::move(info);
}

void TTeskSYU_ExtendedData::SaveToStream(TStream& S) const {
    WriteBlock(S, [&](TStream& B) { FStartStaInfo.SaveToStream(B); });
}

TTeskSYU_ExtendedData* TTeskSYU_ExtendedDataOf(const TTeskSYU& Rec) noexcept {
    void* p = Rec.__ExtendedData__;
    return static_cast<TTeskSYU_ExtendedData*>(p);
}

TTeskSYU_ExtendedData& TTeskSYU_GetExtendedData(TTeskSYU& Rec) {
    TTeskSYU_ExtendedData* p = TTeskSYU_ExtendedDataOf(Rec);
    if (!p) {
        p = new TTeskSYU_ExtendedData;
        Rec.__ExtendedData__ = p;
    }
    return *p;
}

TTeskSYU_StartStaInfo& TTeskSYU_GetStartStaInfo(TTeskSYU& Rec) {
    return TTeskSYU_GetExtendedData(Rec).StartStaInfo();
}

void TTeskSYU_CopyExtendedData(const TTeskSYU& Src, TTeskSYU& Dest) {
    const TTeskSYU_ExtendedData* from = TTeskSYU_ExtendedDataOf(Src);
    TTeskSYU_ExtendedData* old = TTeskSYU_ExtendedDataOf(Dest);
    if (from == old)
        return;
    // The copy is finished before Dest changes; if copying throws, Dest keeps its old data.
    std::unique_ptr<TTeskSYU_ExtendedData> copy;
    if (from) {
        copy = std::make_unique<TTeskSYU_ExtendedData>();
        copy->Assign(*from);
    }
    Dest.__ExtendedData__ = copy.release();
    delete old;
}

void TTeskSYU_ClearData(TTeskSYU& Rec) noexcept {
    std::free(Rec.data);
    std::free(Rec.break_);
    delete TTeskSYU_ExtendedDataOf(Rec);
    // Zeroing also removes the freed pointers, so clearing the same record twice does no harm.
    std::memset(static_cast<void*>(&Rec), 0, sizeof(Rec));
}

} // namespace kel
