#include "engine/editwin/SxfFeatureText.h"

#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "plot/PlotanDraw.h"

#include <cstddef>
#include <cstring>
#include <string_view>

namespace kel {

namespace {

// Where colour, text and placement lie in the feature's record (the
// records are packed: they are copied, never referenced).
struct TSlots {
    size_t Color, Str, Part;
};

template <class T> constexpr TSlots SlotsOf() {
    return {offsetof(T, color), offsetof(T, str), offsetof(T, text)};
}

bool FeatureSlots(const THeader* h, TSlots& s, uint8_t*& base) {
    if (!h || !HasSxfShape(h) || !h->OrgSxfShape->lpStruct)
        return false;
    const TSFigShape* shape = h->OrgSxfShape;
    base = static_cast<uint8_t*>(shape->lpStruct);
    switch (SxfFeatureNameToType(
        std::string_view(shape->FeatureName, strnlen(shape->FeatureName, sizeof shape->FeatureName)))) {
    case fnTEXT:
        s = {offsetof(TText_Struct, color), offsetof(TText_Struct, str), offsetof(TText_Struct, text_x)};
        return true;
    case fnLINEAR_DIMENSION:
        s = SlotsOf<TLinearDim_Struct>();
        return true;
    case fnANGULAR_DIMENSION:
        s = SlotsOf<TAngularDim_Struct>();
        return true;
    case fnRADIUS_DIMENSION:
        s = SlotsOf<TRadiusDim_Struct>();
        return true;
    case fnDIAMETER_DIMENSION:
        s = SlotsOf<TDiameterDim_Struct>();
        return true;
    case fnLABEL:
        s = SlotsOf<TLabel_Struct>();
        return true;
    case fnBALLOON:
        s = SlotsOf<TBalloon_Struct>();
        return true;
    default:
        return false;
    }
}

} // namespace

bool ReadSxfFeatureText(const THeader* h, TSxfFeatureText& out) {
    TSlots s{};
    uint8_t* base = nullptr;
    if (!FeatureSlots(h, s, base))
        return false;
    std::memcpy(&out.Color, base + s.Color, sizeof out.Color);
    std::memcpy(out.Str.data(), base + s.Str, out.Str.size());
    std::memcpy(&out.Part, base + s.Part, sizeof out.Part);
    return true;
}

void WriteSxfFeatureText(THeader* h, const TSxfFeatureText& in) {
    TSlots s{};
    uint8_t* base = nullptr;
    if (!FeatureSlots(h, s, base))
        return;
    std::memcpy(base + s.Color, &in.Color, sizeof in.Color);
    std::memcpy(base + s.Str, in.Str.data(), in.Str.size());
    std::memcpy(base + s.Part, &in.Part, sizeof in.Part);
}

} // namespace kel
