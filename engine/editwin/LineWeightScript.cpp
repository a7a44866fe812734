#include "engine/editwin/LineWeightScript.h"

#include "platform/sys/Codec.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace kel {

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Replaces every occurrence of key (ASCII, any case) in line.
void ReplaceAll(std::string& line, const std::string& key, const std::string& value) {
    const std::string k = Lower(key);
    std::string out;
    size_t i = 0;
    const std::string low = Lower(line);
    while (i < line.size()) {
        if (low.compare(i, k.size(), k) == 0) {
            out += value;
            i += k.size();
        } else {
            out += line[i++];
        }
    }
    line = std::move(out);
}

const TSetLayer* LayerOf(const TPlotCtl* plot, int32_t n) {
    if (!plot || n < 0 || n >= kLayerCount)
        return nullptr;
    const TSetLayer* l = plot->lpLayer[n];
    return IsTableRecord(l) ? l : nullptr;
}

const TSetLine* StyleOf(const TPlotCtl* plot, const TSetLayer* layer) {
    const int32_t n = layer->nLineNo;
    if (n < 0 || n >= kStyleCount)
        return nullptr;
    const TSetLine* s = plot->lpLine[n];
    return IsTableRecord(s) ? s : nullptr;
}

std::string Expanded(const std::string& line, const TPlotCtl* plot, int32_t layerNo,
                     const std::string& dxfFile) {
    const TSetLayer* layer = LayerOf(plot, layerNo);
    if (!layer)
        return line;
    std::string out = line;
    ReplaceAll(out, "%DXFFILE%", dxfFile);
    ReplaceAll(out, "%LAYWEIGHT%", LineWeightText(StyleOf(plot, layer)));
    ReplaceAll(out, "%LAYNAME%",
               FromAnsi(std::string_view(layer->szName, strnlen(layer->szName, sizeof layer->szName))));
    return out;
}

} // namespace

std::vector<std::string> DefaultLineWeightTemplate() {
    return {";---------------------------------------",
            "; AutoCAD 2000系用 DXF線幅設定スクリプト",
            ";---------------------------------------",
            "_DXFIN \"%DXFFILE%\"",
            "FILEDIA 0",
            "LWUNITS 1",
            "_ZOOM E",
            "CHPROP",
            "ALL",
            "",
            "LW",
            "BYLAYER",
            "",
            "-LAYER",
            ":LAYLOOP",
            "LW",
            "%LAYWEIGHT%",
            "%LAYNAME%",
            ":LAYLOOPEND",
            "",
            "_DXFOUT \"%DXFFILE%\"",
            "v",
            "2000",
            "16",
            "FILEDIA 1",
            "QUIT Y"};
}

std::string LineWeightText(const TSetLine* style) {
    if (!style || !(style->LWMode & 0x500))
        return "Default";
    const int32_t w = style->LineWeight;
    if (w <= 0 || w > 211)
        return "Default";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", w / 100.0);
    return buf;
}

std::vector<std::string> ExpandLineWeightTemplate(const std::vector<std::string>& lines, const TPlotCtl* plot,
                                                  const std::string& dxfFile) {
    std::vector<std::string> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (!line.empty() && line[0] == '\'')
            continue;
        if (Lower(line) == ":layloop") {
            size_t end = i + 1;
            while (end < lines.size() && Lower(lines[end]) != ":layloopend")
                ++end;
            if (end < lines.size()) {
                for (int32_t n = 0; n < 4096; ++n) {
                    if (!LayerOf(plot, n))
                        continue;
                    for (size_t k = i + 1; k < end; ++k)
                        if (!lines[k].empty() && lines[k][0] != '\'')
                            out.push_back(Expanded(lines[k], plot, n, dxfFile));
                }
                i = end;
                continue;
            }
        }
        out.push_back(Expanded(line, plot, 0, dxfFile));
    }
    return out;
}

std::string LineWeightScriptBytes(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) {
        const AnsiString a = ToAnsi(l);
        out.append(a.c_str(), a.size());
        out += "\r\n";
    }
    return out;
}

} // namespace kel
