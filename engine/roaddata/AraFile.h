#pragma once
// The alignment image: the optional version header, the 652-byte head of
// the alignment record, its main-point rows, its station breaks with their
// correction flags and the extension block. The same image is the .ARA file
// and the alignment stream embedded in drawings.
#include "core/base/Stream.h"
#include "core/records/TeskSyu.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

// Reads one image at the stream's position into a new record. Any record in
// Rec is released first. On failure Rec is nullptr (nothing half-read is
// handed out) and the answer is false; an unknown version also writes its
// notice to the diagnostic output. FileName serves the .PAR check and the
// diagnostic lines only.
bool TeskSYU_ReadStream_Core(TStream& Stream, TTeskSYU*& Rec, const std::string& FileName);
bool TeskSYU_ReadStream(TStream& Stream, TTeskSYU*& Rec, const std::string& FileName = std::string());
// Writes the image of Rec; sets the version marks and V101Flg in Rec.
bool TeskSYU_WriteStream(TStream& Stream, TTeskSYU& Rec);
// The extension of FileName is replaced by .ARA. A missing or empty file
// answers false and leaves Rec untouched.
bool TeskSYU_ReadFile(const std::string& FileName, TTeskSYU*& Rec);
bool TeskSYU_WriteFile(const std::string& FileName, TTeskSYU& Rec);
// Deep copy through the image; a null Source gives a null Dest.
void TeskSYU_Copy(TTeskSYU* Source, TTeskSYU*& Dest);
// Releases the record with its arrays and extension data; Rec becomes null.
void TeskSYU_Free(TTeskSYU*& Rec) noexcept;
// A new zeroed record (release with TeskSYU_Free).
TTeskSYU* TeskSYU_New();
// 660 + 232 nn + 37 bnn, the size an image was once expected to have.
int64_t TeskSYU_CheckSize(const TTeskSYU& Rec);
// The name with the sibling extension of Index (0 .ARA, 1 .KAT, 2 .ZAH,
// 3 .IPD, 4 .FIX, 5 .AR1, 6 .AR2, 7 and 8 .ARG, 13 .ORE); empty for an empty
// name; the name unchanged for any other index.
std::string AraFileNameOf(int Index, const std::string& FileName);

// The alignment image as the drawing format carries it: the reader names the
// source in its log lines only ("DOV埋め込み線形" for a drawing's route).
inline constexpr const char* kDovEmbeddedRouteLabel = "DOV埋め込み線形";
bool ReadAraStream(TStream& Stream, TTeskSYU*& Rec, const std::string& Source = kDovEmbeddedRouteLabel);
bool WriteAraStream(TStream& Stream, TTeskSYU& Rec);
// The same image held as bytes (a route table keeps its records so).
bool AraRecordFromBytes(const uint8_t* Bytes, size_t Size, TTeskSYU*& Rec);
std::vector<uint8_t> AraRecordToBytes(TTeskSYU& Rec);

bool IsAraV50(const TTeskSYU& Rec);
void InitAraV50(TTeskSYU& Rec);
bool IsAraV55(const TTeskSYU& Rec);
void InitAraV55(TTeskSYU& Rec);

inline constexpr const char* kAraUnknownVersionText = "未知なるバージョンのファイルの為、読込できません(";
inline constexpr const char* kAraWriteFailedText = "ファイルの書込みに失敗しました";

} // namespace kel
