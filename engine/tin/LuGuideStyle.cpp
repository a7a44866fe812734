/*
 * Fills, titles and streams the two guide styles of the 3D view. A style is stored as two blocks,
 * its class code and then its fields, which lets a reader pass over a class it does not know.
 * Loading builds a separate list and swaps it in at the end, so an exception midway leaves the
 * current list as it was.
 */
#include "engine/tin/LuGuideStyle.h"

#include <string>

#include "platform/sys/KelError.h"

namespace kel {

void TLu3DViewGuideStyle::Init() {
    LineVisible = TextVisible = ValidValue = false;
    LineColor = TextColor = 0;
    Value = 0;
    if (FClass == gscBoundingBox) {
        LineVisible = true;
        LineColor = 0xB0B0B0;
        TextVisible = true;
    } else if (FClass == gscGuideFace) {
        LineColor = TextColor = 0xFFFF00;
        // The plane starts hidden, yet its elevation of 0 already counts as valid.
        ValidValue = true;
    }
}

const char* TLu3DViewGuideStyle::Title() const {
    switch (FClass) {
    case gscBoundingBox:
        return "3D境界ボックス(全域)";
    case gscGuideFace:
        return "標高ガイド平面";
    }
    return "未設定";
}

// The order and width of these six values are the format: LoadFromStream must read them in the
// same sequence.
void TLu3DViewGuideStyle::SaveToStream(TStream& S) const {
    WriteBoolean(S, LineVisible);
    WriteValue(S, LineColor);
    WriteBoolean(S, TextVisible);
    WriteValue(S, TextColor);
    WriteBoolean(S, ValidValue);
    WriteValue(S, Value);
}

void TLu3DViewGuideStyle::LoadFromStream(TStream& S) {
    Init();
    LineVisible = ReadBoolean(S);
    ReadValue(S, LineColor);
    TextVisible = ReadBoolean(S);
    ReadValue(S, TextColor);
    ValidValue = ReadBoolean(S);
    ReadValue(S, Value);
}

TLu3DViewGuideStyle& TLu3DViewGuideStyleList::GetItems(int Idx) const {
    if (Idx < 0 || Idx >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Idx) + ")");
    return *FList[static_cast<size_t>(Idx)];
}

TLu3DViewGuideStyle* TLu3DViewGuideStyleList::First(TLuGuideStyleClass c) const {
    for (const auto& s : FList)
        if (s->ClassIdent() == c)
            return s.get();
    return nullptr;
}

void TLu3DViewGuideStyleList::Init() {
    FList.push_back(std::make_unique<TLu3DViewGuideStyle>(gscBoundingBox));
    FList.push_back(std::make_unique<TLu3DViewGuideStyle>(gscGuideFace));
}

// Leaves no styles at all, so BoundingBox() and GuideFace() return null until Init or
// LoadFromStream has run.
void TLu3DViewGuideStyleList::Clear() {
    FList.clear();
    FirstTime = true;
}

void TLu3DViewGuideStyleList::SaveToStream(TStream& S) const {
    WriteBoolean(S, FirstTime);
    WriteValue(S, static_cast<int32_t>(FList.size()));
    for (const auto& s : FList) {
        WriteBlock(S, [&](TStream& B) { WriteValue(B, static_cast<int32_t>(s->ClassIdent())); });
        WriteBlock(S, [&](TStream& B) { s->SaveToStream(B); });
    }
}

void TLu3DViewGuideStyleList::LoadFromStream(TStream& S) {
    TLu3DViewGuideStyleList fresh;
    fresh.FirstTime = ReadBoolean(S);
    int32_t n = 0;
    ReadValue(S, n);
    // Each item takes at least its two block lengths.
    if (n > BytesLeft(S) / 8)
        throw EReadError("ガイド表示設定の件数が不正です");
    // A negative count runs no rounds, and the list then consists of the two defaults added below.
    for (int32_t i = 0; i < n; ++i) {
        int32_t code = -1;
        ReadBlock(S, [&](TStream& B) { ReadValue(B, code); });
        if (code != gscBoundingBox && code != gscGuideFace) {
            // The fields block must be consumed too, or the next round would take it for a class
            // code.
            ReadBlockSkip(S);
            continue;
        }
        auto s = std::make_unique<TLu3DViewGuideStyle>(static_cast<TLuGuideStyleClass>(code));
        ReadBlock(S, [&](TStream& B) { s->LoadFromStream(B); });
        fresh.FList.push_back(std::move(s));
    }
    // Added styles go to the end, so a style's position does not tell its class; look it up by
    // class.
    if (!fresh.BoundingBox())
        fresh.FList.push_back(std::make_unique<TLu3DViewGuideStyle>(gscBoundingBox));
    if (!fresh.GuideFace())
        fresh.FList.push_back(std::make_unique<TLu3DViewGuideStyle>(gscGuideFace));
    FList.swap(fresh.FList);
    FirstTime = fresh.FirstTime;
}

} // namespace kel
