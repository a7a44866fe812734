#pragma once
// The logic of the settings dialogs that the edit window opens before it
// builds surfaces and contours: the contour settings taken from the
// dialog's edits, the closing rule shared by the settings dialogs, and the
// check of the soil-layer list. The Qt forms call these.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/tin/LuxFile.h"

namespace kel {

// The values of the contour dialog's controls.
struct TContourFormValues {
    double PitS = 0, PitK = 0, MinZ = 0, MaxZ = 0, MojiSize = 0;
    bool ZRange = false, PlotZ = false;
};

// PitK 5.0, PitS 1.0, MojiSize 3.5, everything else zero (reserved bytes
// included).
void InitContourInfo(TMakeContourInfo& AInfo);
// The controls as the dialog shows the settings (the heights in order).
TContourFormValues ShowContourData(const TMakeContourInfo& AInfo);
// Absolute intervals, an interval below 1e-4 back to its default, the
// heights in order; the reserved bytes are kept.
void GetContourData(const TContourFormValues& V, TMakeContourInfo& AInfo);
std::vector<uint8_t> ContourBytes(const TMakeContourInfo& AInfo);
// Through the stored form (a text size of 0 or less becomes 3.5).
void AssignContourInfo(TMakeContourInfo& Dest, const TMakeContourInfo& Src);

// What closing a settings dialog does.
enum class TSettingsClose { Close, CloseApply, KeepOpen };
// The answers to "データ変更を保存しますか？".
enum class TSaveAnswer { Yes, No, Cancel };
inline constexpr const char* kAskSaveChanges = "データ変更を保存しますか？";
// Unchanged: close. Changed and OK: close and apply. Changed otherwise: the
// question; Yes applies, No closes, Cancel keeps the dialog open.
TSettingsClose SettingsCloseQuery(bool modified, bool byOk, const std::function<TSaveAnswer()>& ask);

// The LandXML application criteria version the soil-layer dialog asks
// for (above 0x104FF the change-rate column is shown); filled by the
// LandXML module, 0 until then.
std::function<int32_t()>& JLXMLVersionService();

// The soil-layer check: the messages, sorted and each once; empty when the
// list may be built. withRatio: the change-rate column is shown.
std::vector<std::string> CheckSoilItems(const TLuSoilItemList& AList, bool withRatio);

} // namespace kel
