#pragma once
// The conditions of the selection by condition and the figure kinds its
// "図形種別" condition chooses from. Each condition is a test with the
// selection walks' signature (figure, the 17 height line styles, the
// condition's parameter, the point index of a point group or -1); it has no
// side effects and answers false for what it cannot judge.
//
// Text conditions run on PCRE2 with match and depth limits, over a pattern
// compiled once per walk (TSelectTextParam); a pattern that does not compile
// selects nothing and keeps the compiler's message for the caller to show.
#include "engine/drawing/BrelInterface.h"
#include "engine/drawing/EditRecords.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kel {

// What a condition's parameter is.
enum TSelectParamKind : int32_t {
    spNone = 0,   // no parameter
    spHeight = 1, // double
    spLength = 2, // double
    spLayer = 3,  // int32_t
    spKind = 4,   // int32_t index into the figure-kind table
    spText = 5,   // TSelectTextParam
};

struct TSelectCondition {
    const char* Name;
    TSelectHeadersProc Test;
    int32_t Kind;
    bool InHouse;
};

struct TFigureKindItem {
    const char* Name;
    uint32_t Type1;
    uint32_t Type2;
    bool InHouse;
};

inline constexpr int32_t kSelectConditionCount = 18;
inline constexpr int32_t kFigureKindCount = 21;
const std::array<TSelectCondition, kSelectConditionCount>& SelectConditions();
const std::array<TFigureKindItem, kFigureKindCount>& FigureKinds();

// The text parameter of the two text conditions: the user's text, compiled
// case-insensitively either as a regular expression or taken literally
// (line breaks then match CR LF).
class TSelectTextParam {
public:
    TSelectTextParam(const std::string& utf8, bool asRegex);
    ~TSelectTextParam();
    TSelectTextParam(const TSelectTextParam&) = delete;
    TSelectTextParam& operator=(const TSelectTextParam&) = delete;

    bool Valid() const noexcept { return FCode != nullptr; }
    // The compiler's message when the pattern does not compile.
    const std::string& Error() const noexcept { return FError; }
    // A match anywhere in the text; false for an invalid pattern and when
    // the match or depth limit is reached.
    bool Matches(const std::string& utf8) const;

private:
    void* FCode = nullptr;
    void* FContext = nullptr;
    std::string FError;
};

// The literal form of a text for the regular-expression engine.
std::string EscapeForRegex(const std::string& utf8);

} // namespace kel
