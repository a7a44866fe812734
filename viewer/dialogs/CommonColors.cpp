/*
 * Moves seven scene colours between the document and an array, and settles which slope-data format
 * is preselected. The array index is the only link between reading, applying and the row titles,
 * so all three must keep one order. Colours are written as a set, and only when one really
 * differs.
 */
#include "viewer/dialogs/CommonColors.h"

#include "engine/controls/FormState.h"
#include "viewer/scene/TeskAPE.h"

namespace kel {

TCommonColors ReadCommonColors(const TTeskAPE& Doc) {
    const TAPEOPTION& o = Doc.Option();
    return {{o.BackColor, o.OfkPitchSyuColor, o.OfkPitchColor, o.ParamTextColor, o.ParamBorderColor,
             o.MakerColor, o.DovColor}};
}

bool ApplyCommonColors(TTeskAPE& Doc, const TCommonColors& Edited) {
    TCommonColors c = Edited;
    // The top byte is dropped on both sides before comparing, so 0x02FFFFFF and 0x00FFFFFF count
    // as the same colour.
    for (auto& v : c.Colors)
        v &= 0xFFFFFF;
    TCommonColors old = ReadCommonColors(Doc);
    for (auto& v : old.Colors)
        v &= 0xFFFFFF;
    if (c == old)
        return false;
    Doc.SetBackColor(c.Colors[0]);
    Doc.SetOfkPitchSyuColor(c.Colors[1]);
    Doc.SetOfkPitchColor(c.Colors[2]);
    Doc.SetParamTextColor(c.Colors[3]);
    Doc.SetParamBorderColor(c.Colors[4]);
    Doc.SetMakerColor(c.Colors[5]);
    Doc.SetDovColor(c.Colors[6]);
    return true;
}

std::array<std::string, 7> CommonColorRowTitles(bool RoadMode) {
    const std::string s = RoadMode ? "横断線" : "キロ程";
    return {"背景色",    s + "(主要点位置)",  s + "(ピッチ位置)",
            s + " 文字", s + " 文字(縁取り)", "確認用マーカー",
            "現況図"};
}

TSlopeSpecStore TSlopeSpecStore::Settings() {
    return {
        [](std::int32_t Default) { return ReadFormRegInteger(kSlopeSpecSection, kSlopeSpecValue, Default); },
        [](std::int32_t Kind) { WriteFormRegInteger(kSlopeSpecSection, kSlopeSpecValue, Kind); }};
}

std::int32_t SlopeSpecPreset(std::int32_t Kind) noexcept {
    return (Kind >= 1 && Kind <= 3) ? Kind : 0;
}

std::int32_t InitialSlopeSpecKind(std::int32_t Preset, const TSlopeSpecStore& Store) {
    if (Preset >= 1 && Preset <= 3)
        return Preset;
    // With preset 0, a stored 3 gives 3, a stored 1 or 9 gives 1, and a store without a reader
    // gives 2.
    const std::int32_t stored = Store.Read ? Store.Read(2) : 2;
    return (stored == 2 || stored == 3) ? stored : 1;
}

std::int32_t SlopeSpecItemOfKind(std::int32_t Kind) noexcept {
    return (Kind >= 1 && Kind <= 3) ? Kind - 1 : -1;
}

} // namespace kel
