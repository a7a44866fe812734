#pragma once
// Guide figure styles of the 3D view kept in the mesh file: the bounding
// box around the model and the horizontal guide plane, each with whether
// its lines and its height texts are shown, their colours and, for the
// plane, its elevation. Only the list and its stream live here; the dialog
// that edits it belongs to the 3D view.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/Stream.h"

namespace kel {

enum TLuGuideStyleClass : int32_t { gscBoundingBox = 0, gscGuideFace = 1 };

class TLu3DViewGuideStyle {
public:
    explicit TLu3DViewGuideStyle(TLuGuideStyleClass AClass) : FClass(AClass) { Init(); }
    // The defaults of the class.
    void Init();
    TLuGuideStyleClass ClassIdent() const { return FClass; }
    // The row title of the class ("3D境界ボックス(全域)", "標高ガイド平面").
    const char* Title() const;
    // Init, then the six fields of one style block.
    void LoadFromStream(TStream& S);
    void SaveToStream(TStream& S) const;

    bool LineVisible = false;
    uint32_t LineColor = 0;
    bool TextVisible = false;
    uint32_t TextColor = 0;
    bool ValidValue = false;
    double Value = 0;

private:
    TLuGuideStyleClass FClass;
};

class TLu3DViewGuideStyleList {
public:
    int Count() const { return static_cast<int>(FList.size()); }
    // EListError outside the list.
    TLu3DViewGuideStyle& GetItems(int Idx) const;
    // The first style of that class; null when none.
    TLu3DViewGuideStyle* BoundingBox() const { return First(gscBoundingBox); }
    TLu3DViewGuideStyle* GuideFace() const { return First(gscGuideFace); }
    bool FirstTime = true;

    // Appends a bounding box and a guide plane with their defaults.
    void Init();
    void Clear();
    void SaveToStream(TStream& S) const;
    // Items of unknown classes are passed over; a missing bounding box or
    // guide plane is added with its defaults. Read into a fresh list that
    // replaces this one when complete.
    void LoadFromStream(TStream& S);

private:
    TLu3DViewGuideStyle* First(TLuGuideStyleClass c) const;
    std::vector<std::unique_ptr<TLu3DViewGuideStyle>> FList;
};

} // namespace kel
