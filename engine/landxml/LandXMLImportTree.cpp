/*
 * Builds the check tree of a document's surfaces, changes its states and writes the result back as
 * Checked flags. BuildImportTree gives each surface node its index in the document's surface list,
 * and Apply later uses that index, so the tree belongs to the document it was built from. Only
 * surface nodes hold a choice of their own: after a change the states above them are derived again
 * from the roots down to the lowest parents and back up.
 */
#include "engine/landxml/LandXMLImportTree.h"

#include "engine/landxml/LandXMLFeatures.h"
#include "engine/landxml/LandXMLInfo.h"
#include "engine/landxml/LandXMLText.h"
#include "engine/tin/SurfaceList.h"

#include <algorithm>
#include <cctype>

namespace kel::landxml {

namespace {

// Compares direct children only, so their own states must be settled first. States 2, 2, 1 give 4,
// and two partly set groups (4, 4) give 4 as their common state.
int ParentState(const std::vector<TImportTreeNode>& Children) {
    if (Children.empty())
        return itsEmpty;
    const int s = Children.front().State;
    for (const TImportTreeNode& c : Children)
        if (c.State != s)
            return itsPartly;
    return s;
}

// Goes depth first so that groups are settled before their root. A childless node with a surface
// index is skipped and keeps its state; a childless one without an index is visited and becomes
// itsEmpty.
void Work(TImportTreeNode& N) {
    for (TImportTreeNode& c : N.Children)
        if (!c.Children.empty() || c.Surface < 0)
            Work(c);
    N.State = ParentState(N.Children);
}

void SetBelow(TImportTreeNode& N, int State) {
    N.State = State;
    for (TImportTreeNode& c : N.Children)
        SetBelow(c, State);
}

void Collect(TImportTreeNode& N, std::vector<TImportTreeNode*>& Out) {
    Out.push_back(&N);
    for (TImportTreeNode& c : N.Children)
        Collect(c, Out);
}

void ApplyNode(const TImportTreeNode& N, TLandXMLData& Data) {
    // Roots and groups carry -1 and are passed over, as is an index beyond the document's list.
    // Any state other than itsOn clears the flag.
    if (N.Surface >= 0 && N.Surface < Data.Count())
        Data.GetSurfaceData(N.Surface).Checked = N.State == itsOn;
    for (const TImportTreeNode& c : N.Children)
        ApplyNode(c, Data);
}

// Doubles quotes inside the text: a'b becomes 'a''b'.
std::string Quoted(const std::string& S) {
    std::string r = "'";
    for (char c : S) {
        r += c;
        if (c == '\'')
            r += '\'';
    }
    return r + "'";
}

std::string Joined(const std::vector<std::string>& V) {
    std::string r;
    for (size_t i = 0; i < V.size(); ++i)
        r += (i ? "," : "") + V[i];
    return r;
}

// The alignment references and, for a soil layer, its materials.
std::string Extras(const pugi::xml_node& S, const char* Upper, const char* Lower) {
    std::string r;
    const auto refs = SurfaceAlignmentRefs(S);
    if (!refs.empty())
        r += "(AlignmentRefs=" + Joined(refs);
    if (IsSoilLayerName(AttrText(S, "desc")))
        r += std::string(Upper) + SurfaceMaterialUpper(S) + Lower + SurfaceMaterialLower(S) + ")";
    return r;
}

} // namespace

void TImportTree::WorkOutParents() {
    // The placeholder root has no children and would otherwise change from itsOff to itsEmpty.
    if (Empty)
        return;
    for (TImportTreeNode& r : Roots)
        Work(r);
}

bool TImportTree::CanConvert() const {
    return !Empty && std::any_of(Roots.begin(), Roots.end(),
                                 [](const auto& r) { return r.State == itsOn || r.State == itsPartly; });
}

void TImportTree::Toggle(TImportTreeNode& Node) {
    // Nodes have no link to their parent, so every parent is worked out again. A root without
    // surfaces is switched on here and then returns to itsEmpty.
    SetBelow(Node, Node.State == itsOn ? itsOff : itsOn);
    WorkOutParents();
}

void TImportTree::SetAll(int State) {
    for (TImportTreeNode& r : Roots)
        SetBelow(r, State);
    // Switching on must not leave a root without surfaces on, so parents are derived again. After
    // itsOff such a root simply stays off.
    if (State == itsOn)
        WorkOutParents();
}

void TImportTree::SelectContaining(std::string_view Word) {
    SetAll(itsOff);
    // The lambda receives itself as an argument in order to recurse. The search is case-sensitive,
    // and an empty Word matches every node. A match on a root or group switches on everything
    // below it.
    auto walk = [&](auto& self, TImportTreeNode& N, bool ParentOn) -> void {
        if (ParentOn || N.Text.find(Word) != std::string::npos)
            N.State = itsOn;
        for (TImportTreeNode& c : N.Children)
            self(self, c, N.State == itsOn);
    };
    for (TImportTreeNode& r : Roots)
        walk(walk, r, false);
    // A parent whose own text did not match is still off here; it becomes partly on or on
    // according to its children.
    WorkOutParents();
}

void TImportTree::Apply(TLandXMLData& Data) const {
    for (const TImportTreeNode& r : Roots)
        ApplyNode(r, Data);
}

// The pointers lead into Roots and the Children vectors, so adding or removing nodes makes them
// invalid.
std::vector<TImportTreeNode*> TImportTree::All() {
    std::vector<TImportTreeNode*> v;
    for (TImportTreeNode& r : Roots)
        Collect(r, v);
    return v;
}

std::string SurfaceWordLabel(const std::string& Word) {
    const std::string label = SurfaceCodeToLabel(Word);
    return label.empty() ? Word : Word + "(" + label + ")";
}

// Walks both texts together and returns -1, 0 or 1. "L2" comes before "L10" because the digit runs
// 2 and 10 are compared whole. A digit against a non-digit is compared as plain characters.
int LogicalCompare(std::string_view A, std::string_view B) {
    size_t i = 0, j = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < A.size() && j < B.size()) {
        if (digit(A[i]) && digit(B[j])) {
            size_t a = i, b = j;
            // Leading zeros do not count, so "L01" and "L1" compare equal. A run of zeros alone
            // shrinks to length 0 and sorts before any other number.
            while (a < A.size() && A[a] == '0')
                ++a;
            while (b < B.size() && B[b] == '0')
                ++b;
            size_t ae = a, be = b;
            while (ae < A.size() && digit(A[ae]))
                ++ae;
            while (be < B.size() && digit(B[be]))
                ++be;
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare as text. Nothing is converted to an integer, so long runs cannot overflow.
            if (ae - a != be - b)
                return ae - a < be - b ? -1 : 1;
            if (const int c = A.substr(a, ae - a).compare(B.substr(b, be - b)); c != 0)
                return c < 0 ? -1 : 1;
            i = ae;
            j = be;
            continue;
        }
        const int ca = std::tolower(static_cast<unsigned char>(A[i]));
        const int cb = std::tolower(static_cast<unsigned char>(B[j]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is used up here; the one with characters left sorts after the other.
    if (i < A.size())
        return 1;
    if (j < B.size())
        return -1;
    return 0;
}

// The index counts surfaces across all Surfaces elements, whereas the number shown in a node's
// text restarts at 1 in each. This relies on the document listing its surfaces in the same order.
TImportTree BuildImportTree(const TLandXMLData& Data, int Criterion) {
    TImportTree t;
    t.Grouped = Criterion >= 1;
    int i = 0, index = 0;
    ForEachChildNamed(Data.Root(), "Surfaces", [&](const pugi::xml_node& ss) {
        ++i;
        TImportTreeNode root;
        const std::string name = AttrText(ss, "name"), desc = AttrText(ss, "desc");
        std::vector<pugi::xml_node> surfaces;
        ForEachChildNamed(ss, "Surface", [&](const pugi::xml_node& s) { surfaces.push_back(s); });
        if (!t.Grouped) {
            root.Text = "Surfaces(" + std::to_string(i) + ")[" + SurfaceWordLabel(name) + "][" + desc + "]";
            for (size_t j = 0; j < surfaces.size(); ++j) {
                const pugi::xml_node& s = surfaces[j];
                TImportTreeNode n;
                n.Text = "Surface(" + std::to_string(j + 1) + ")[" + AttrText(s, "name") + "][" +
                         AttrText(s, "desc") + "]" + Extras(s, ",MaterialUpper=", ",MaterialLower=");
                n.Surface = index + int(j);
                root.Children.push_back(std::move(n));
            }
        } else {
            root.Text = "Surfaces(" + std::to_string(i) + ")[Name=" + name + "][Desc=" + desc + "]";
            // Groups by description (ignoring case), surfaces in document order.
            std::vector<std::pair<std::string, std::vector<size_t>>> groups;
            for (size_t j = 0; j < surfaces.size(); ++j) {
                const std::string d = AttrText(surfaces[j], "desc");
                auto g = std::find_if(groups.begin(), groups.end(),
                                      [&](const auto& e) { return SameAscii(e.first, d); });
                // The first spelling met names the group; later ones differing only in case join
                // it.
                if (g == groups.end())
                    groups.push_back({d, {j}});
                else
                    g->second.push_back(j);
            }
            // Stable, so descriptions that compare equal, such as "L1" and "L01", stay in order of
            // first appearance.
            std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
                return LogicalCompare(a.first, b.first) < 0;
            });
            for (const auto& [d, members] : groups) {
                TImportTreeNode g;
                g.Text = "Surface[desc=" + Quoted(SurfaceWordLabel(d)) + "]";
                for (size_t j : members) {
                    const pugi::xml_node& s = surfaces[j];
                    TImportTreeNode n;
                    n.Text =
                        "Surface(" + std::to_string(j + 1) + ")[name=" + Quoted(AttrText(s, "name")) + "]";
                    if (Criterion > 3)
                        n.Text += Extras(s, ",Material.upper=", ",Material.lower=");
                    n.Surface = index + int(j);
                    g.Children.push_back(std::move(n));
                }
                root.Children.push_back(std::move(g));
            }
        }
        // With 3 surfaces in the first element, the first surface of the second gets index 3.
        index += int(surfaces.size());
        t.Roots.push_back(std::move(root));
    });
    // The flag makes CanConvert false whatever state the placeholder has, and the return skips the
    // parent pass.
    if (t.Roots.empty()) {
        t.Empty = true;
        TImportTreeNode n;
        n.Text = kNoSurfaceData;
        n.State = itsOff;
        t.Roots.push_back(std::move(n));
        return t;
    }
    // Nodes start as itsOn, so this pass only changes roots without surfaces, to itsEmpty.
    t.WorkOutParents();
    return t;
}

} // namespace kel::landxml
