#pragma once
// The surface tree of the LandXML import settings: one root per Surfaces
// element, its surfaces below it either directly (flat layout) or grouped by
// description in logical order (grouped layout, criterion 1 and later).
// Every node carries a check state; parents follow their children.
#include "engine/landxml/LandXMLData.h"

#include <string>
#include <string_view>
#include <vector>

namespace kel::landxml {

// The state images of the check tree.
enum TImportTreeState : int { itsOff = 1, itsOn = 2, itsEmpty = 3, itsPartly = 4 };

struct TImportTreeNode {
    std::string Text;
    int State = itsOn;
    int Surface = -1; // the index in the document's surface list; -1 for roots and groups
    std::vector<TImportTreeNode> Children;
};

inline constexpr const char* kNoSurfaceData = "サーフェスデータが存在しません";

struct TImportTree {
    std::vector<TImportTreeNode> Roots;
    bool Grouped = false;
    bool Empty = false; // no Surfaces element: one disabled root

    // Parents take the common state of their children, 4 when they differ,
    // 3 without children (groups first, then roots).
    void WorkOutParents();
    // Some root on or partly on.
    bool CanConvert() const;
    // A node on becomes off, any other on, with everything below it.
    void Toggle(TImportTreeNode& Node);
    void SetAll(int State);
    // Everything off, then on where the parent is on or the text holds Word.
    void SelectContaining(std::string_view Word);
    // The surfaces' Checked flags from their nodes.
    void Apply(TLandXMLData& Data) const;
    // Nodes in tree order (depth first).
    std::vector<TImportTreeNode*> All();
};

// A word with its Japanese label: "%s(%s)", or the word alone.
std::string SurfaceWordLabel(const std::string& Word);
// Digit runs compare as numbers, other characters ignoring ASCII case.
int LogicalCompare(std::string_view A, std::string_view B);

// The tree of a loaded document for the criterion number of its project.
TImportTree BuildImportTree(const TLandXMLData& Data, int Criterion);

} // namespace kel::landxml
