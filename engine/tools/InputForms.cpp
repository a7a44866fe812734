#include "engine/tools/InputForms.h"

#include "engine/editwin/EditSettings.h"

namespace kel {

bool IsBlankText(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size();) {
        if (utf8[i] == ' ' || utf8[i] == '\t') {
            ++i;
        } else if (utf8.compare(i, 3, "\xE3\x80\x80") == 0) { // U+3000
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

int32_t LayerEntryOf(const TNamedNumbers& layers, int32_t layerNo) {
    if (layers.empty())
        return -1;
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].second == layerNo)
            return int32_t(i);
    return 0;
}

int32_t LayerNoOfEntry(const TNamedNumbers& layers, int32_t index) {
    return index >= 0 && size_t(index) < layers.size() ? layers[size_t(index)].second : -1;
}

TInputTextSettings ReadInputTextSettings() {
    TInputTextSettings s;
    s.ColorNo = ReadRegInteger("TeskLu", "TextColor", 0);
    s.Height = ReadRegDouble("TeskLu", "TextSize", 3.5);
    s.AngleDeg = ReadRegDouble("TeskLu", "TextAngle", 0);
    return s;
}

void WriteInputTextSettings(const TInputTextSettings& s) {
    TRegWriteBatch batch;
    WriteRegInteger("TeskLu", "TextColor", s.ColorNo);
    WriteRegDouble("TeskLu", "TextSize", s.Height);
    WriteRegDouble("TeskLu", "TextAngle", s.AngleDeg);
}

std::pair<std::string, std::string> SplitTwoLines(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            const size_t next = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1;
            // The rest keeps its own breaks, made CR LF.
            std::string rest;
            for (size_t j = next; j < text.size(); ++j) {
                if (text[j] == '\r' || text[j] == '\n') {
                    if (text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n')
                        ++j;
                    rest += "\r\n";
                } else {
                    rest += text[j];
                }
            }
            return {text.substr(0, i), rest};
        }
    }
    return {text, std::string()};
}

std::string JoinTwoLines(const std::string& first, const std::string& second) {
    return first + "\r\n" + second;
}

std::optional<double> PreviewFactorStep(bool preview, double percent, double current) {
    const double wanted = preview ? percent / 100.0 : 1.0;
    if (wanted == current)
        return std::nullopt;
    return wanted;
}

bool ReadFontPreview() {
    return ReadRegBool("ZUROZADUZ", "FontPreview", true);
}

void WriteFontPreview(bool on) {
    WriteRegBool("ZUROZADUZ", "FontPreview", on);
}

} // namespace kel
