#pragma once
// Helpers the railway readers and writers share: count checks against the
// bytes left, index checks, raw record transfer and the file entry points.
#include "core/base/CacheStream.h"
#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace kel::rail {

// A count read from a stream: not negative, and Count items of at least
// MinItemBytes each must fit into what is left.
inline int32_t CheckedCount(TStream& S, int32_t Count, int64_t MinItemBytes) {
    if (Count < 0)
        throw EReadError("不正な件数です");
    if (MinItemBytes > 0 && static_cast<int64_t>(Count) > BytesLeft(S) / MinItemBytes)
        throw EReadError("件数がデータの残りを超えています");
    return Count;
}

inline int32_t ReadCount(TStream& S, int64_t MinItemBytes) {
    int32_t n = 0;
    ReadValue(S, n);
    return CheckedCount(S, n, MinItemBytes);
}

template <class Rec> void ReadRec(TStream& S, Rec& R) {
    S.ReadBuffer(&R, sizeof(Rec));
}
template <class Rec> void WriteRec(TStream& S, const Rec& R) {
    S.WriteBuffer(&R, sizeof(Rec));
}

[[noreturn]] inline void IndexError(int64_t Index, int64_t Count) {
    throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(Index) + " / " +
                     std::to_string(Count) + ")");
}
inline void CheckIndex(int64_t Index, int64_t Count) {
    if (Index < 0 || Index >= Count)
        IndexError(Index, Count);
}

inline bool FileExists(const std::string& Name) {
    std::error_code ec;
    return !Name.empty() && std::filesystem::is_regular_file(Name, ec);
}

// Reads the whole file through the buffered file stream, denying writers.
inline void LoadFile(const std::string& Name, const std::function<void(TStream&)>& Reader) {
    TDwaFileStream fs(Name, fmOpenRead | fmShareDenyWrite);
    Reader(fs);
}
// Writes through the safe saver (temporary file renamed over the target).
inline void SaveFile(const std::string& Name, const std::function<void(TStream&)>& Writer) {
    SaveStreamToFile(Name, [&](TCacheStream& s) { Writer(s); });
}

} // namespace kel::rail
