#pragma once
// The tables of a DWG import: line types, text styles and layers turned
// into the drawing's line styles, text styles and layers. Layers and line
// styles are created lazily, when the first entity needs them; overflowing
// tables turn further entries into layer 0, solid lines and text style 0,
// each announced once through the message sink.
#include "core/base/AnsiTextHelpers.h"
#include "platform/sys/AnsiString.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TDovCanvas;

// Messages go to the import's message list (already formatted, UTF-8).
using TDwgMessageSink = std::function<void(const std::string& message)>;

// Layer information from the layer table: line type, state (bit 0 off,
// bit 1 frozen), colour number and line weight (negative for none).
struct TByLayerInfo {
    std::string LineName;
    int32_t State = 0;
    int32_t ColNo = 7;
    int32_t LW = -1;
};

struct TDovTextStyleItem {
    int32_t No = 0;
    bool IsShx = false;
};

class TDovLineTypeDict {
public:
    // One line type: its name, a fixed line style number (-1: none) and its
    // pattern; line styles made from it by line weight.
    struct TLWDict {
        std::string FName;
        int32_t FForceNo = -1;
        std::vector<double> FDashdot;
        std::map<int32_t, int32_t> ByWeight;
    };

    TDwgMessageSink FAddMesFmt;
    TDovCanvas* FDovCanvas = nullptr;

    // Registers a line type (nothing when the name is known). Without a
    // fixed number an entry of an equal pattern is shared.
    void NewLinetypeDict(const std::string& AName, const std::vector<double>& ADashdot, int32_t AForceLineNo);
    // The line style number of a line type at a weight; false for an unknown name.
    bool TryGetValue(const std::string& AName, int32_t ALW, int32_t& ALineNo);
    bool IsFull() const noexcept { return FIsFull; }
    void Clear();

private:
    int32_t GetLineNo(TLWDict& d, int32_t lw);
    std::map<std::string, TLWDict*, TAsciiCaseLess> FLtypeDict;
    std::vector<std::unique_ptr<TLWDict>> FEntries;
    std::map<std::vector<double>, TLWDict*> FDashdotDict;
    bool FIsFull = false;
};

class TDovLayerDict {
public:
    TDwgMessageSink FAddMesFmt;
    TDovCanvas* FDovCanvas = nullptr;
    TDovLineTypeDict* FLTDict = nullptr;

    void AddByLayerInfo(const std::string& AName, const TByLayerInfo& AInfo) { FByLayerDict[AName] = AInfo; }
    void Add(const std::string& AName, int32_t ALayerNo) { FLayerDict[AName] = ALayerNo; }
    // The layer number of a name, the layer created on first use (always true).
    bool TryGetValue(const std::string& AName, int32_t& ALayerNo);
    const TByLayerInfo* ByLayer(const std::string& AName) const;
    bool IsFull() const noexcept { return FIsFull; }
    void Clear();

private:
    std::map<std::string, TByLayerInfo> FByLayerDict;
    std::map<std::string, int32_t, TAsciiCaseLess> FLayerDict;
    bool FIsFull = false;
};

// Text styles by name and the face-name index of the drawing's text styles.
class TDovTextStyleDict {
public:
    std::map<std::string, TDovTextStyleItem, TAsciiCaseLess> Items;
    bool FIsFull = false;
    void Clear() {
        Items.clear();
        FIsFull = false;
    }
};

// A line type's pattern from its element values scaled by ltScale: dashes
// (values of 0 or more) and gaps alternate starting with a dash; values of
// the kind of the last entry add to it; one entry or none is a solid line.
std::vector<double> DwgDashPattern(const std::vector<double>& values, double ltScale);

// The first 31 - digits(i) bytes of name (no double-byte character split)
// followed by i.
std::string NumberedLineName(const AnsiString& name, int32_t i);

} // namespace kel
