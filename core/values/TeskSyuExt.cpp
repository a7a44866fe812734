#include "core/values/TeskSyuExt.h"

#include <cstdlib>
#include <cstring>

namespace kel {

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

void TTeskSYU_ExtendedData::LoadFromStream(TStream& S) {
    TTeskSYU_StartStaInfo info;
    ReadBlock(S, [&](TStream& B) {
        if (!IsStreamEnd(B))
            info.LoadFromStream(B);
    });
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

void TTeskSYU_ClearData(TTeskSYU& Rec) noexcept {
    std::free(Rec.data);
    std::free(Rec.break_);
    delete TTeskSYU_ExtendedDataOf(Rec);
    std::memset(static_cast<void*>(&Rec), 0, sizeof(Rec));
}

} // namespace kel
