/*
 * Derives the outline of a surface from its triangles. Visible faces are read from the XML, edges
 * shared by neighbours cancel out, and the remaining border edges are chained into loops of ids.
 * The loops are held as text lines, split where an id repeats, sorted, and finally written back to
 * the surface. Splitting comes before sorting because it appends new lines at the end.
 */
#include "engine/landxml/AreaPnts.h"

#include "engine/landxml/LandXMLData.h"
#include "engine/landxml/LandXMLFeatures.h"
#include "engine/landxml/LandXMLText.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace kel::landxml {

// Gives equal loops equal text whatever id they started from: {5, 2, 7, 5} loses its closing 5 and
// rotates to {2, 7, 5}. Direction is kept. The second size check also covers a loop reduced to one
// id.
void NormalizeLoopIds(std::vector<int32_t>& Ids) {
    if (Ids.size() > 1 && Ids.front() == Ids.back())
        Ids.pop_back();
    if (Ids.size() > 1) {
        auto m = std::min_element(Ids.begin(), Ids.end());
        std::rotate(Ids.begin(), m, Ids.end());
    }
}

void TAreaPntsList::AddPnts(const std::vector<int32_t>& Ids) {
    std::string s;
    for (size_t i = 0; i < Ids.size(); ++i) {
        if (i)
            s += ' ';
        s += std::to_string(Ids[i]);
    }
    Lines.push_back(std::move(s));
}

namespace {
// Splits at each single blank, so two blanks in a row yield an empty part and an empty line yields
// one empty part.
std::vector<std::string> SplitBlank(const std::string& Line) {
    std::vector<std::string> parts;
    size_t s = 0;
    for (size_t i = 0; i <= Line.size(); ++i)
        if (i == Line.size() || Line[i] == ' ') {
            parts.push_back(Line.substr(s, i - s));
            s = i + 1;
        }
    return parts;
}
} // namespace

void TAreaPntsList::RemoveLoopSequence() {
    // The size is read again on each pass because AddPnts appends to Lines, so cut loops are
    // examined too. Every appended loop is shorter than the line it came from, which ends the
    // process.
    for (size_t li = 0; li < Lines.size(); ++li) {
        const std::vector<std::string> ids = SplitBlank(Lines[li]);
        std::vector<std::string> kept;
        size_t k = 0;
        while (k < ids.size()) {
            size_t m = k + 1;
            while (m < ids.size() && ids[m] != ids[k])
                ++m;
            if (m == ids.size()) {
                kept.push_back(ids[k]);
                ++k;
                continue;
            }
            std::vector<int32_t> loop;
            for (size_t j = k; j < m; ++j) {
                int32_t v = 0;
                ParseInt32(ids[j], v);
                loop.push_back(v);
            }
            NormalizeLoopIds(loop);
            AddPnts(loop);
            // The repeated id stays in play as the new start. "1 2 3 4 2 5" cuts off "2 3 4", goes
            // on from the second 2 and keeps "1 2 5".
            k = m;
        }
        std::string joined;
        for (size_t j = 0; j < kept.size(); ++j) {
            if (j)
                joined += ' ';
            joined += kept[j];
        }
        Lines[li] = std::move(joined);
    }
}

void TAreaPntsList::SortByNumber() {
    auto first = [](const std::string& l) {
        int32_t v = 0;
        ParseInt32(std::string_view(l).substr(0, l.find(' ')), v);
        return v;
    };
    std::stable_sort(Lines.begin(), Lines.end(),
                     [&](const std::string& a, const std::string& b) { return first(a) < first(b); });
}

std::vector<std::string> AreaPntsOfFaces(const std::vector<std::array<int32_t, 3>>& Faces) {
    // Border edges: directed edges whose reverse is not there.
    std::map<std::pair<int32_t, int32_t>, int> edges;
    for (const auto& f : Faces) {
        if (f[0] == f[1] || f[1] == f[2] || f[0] == f[2])
            continue;
        for (int k = 0; k < 3; ++k)
            ++edges[{f[size_t(k)], f[size_t((k + 1) % 3)]}];
    }
    std::multimap<int32_t, int32_t> next;
    // Faces (1,2,3) and (1,3,4) hold both 1-3 and 3-1, which cancel; 1-2, 2-3, 3-4 and 4-1 remain
    // as border. This relies on neighbouring faces having the same orientation.
    for (const auto& [e, n] : edges)
        if (!edges.count({e.second, e.first}))
            next.emplace(e.first, e.second);
    TAreaPntsList list;
    while (!next.empty()) {
        auto it = next.begin();
        std::vector<int32_t> loop{it->first};
        int32_t cur = it->second;
        next.erase(it);
        while (cur != loop.front()) {
            loop.push_back(cur);
            // Each edge is erased once used, so the walk ends. Where no edge leads on, the ids
            // gathered so far are kept as a loop.
            auto nx = next.find(cur);
            if (nx == next.end())
                break;
            cur = nx->second;
            next.erase(nx);
        }
        NormalizeLoopIds(loop);
        list.AddPnts(loop);
    }
    list.RemoveLoopSequence();
    list.SortByNumber();
    return list.Lines;
}

void MakeAreaPnts(pugi::xml_node Surface) {
    std::vector<std::array<int32_t, 3>> faces;
    pugi::xml_node def = FirstChildNamed(Surface, "Definition");
    ForEachChildNamed(def, "Faces", [&](const pugi::xml_node& fs) {
        ForEachChildNamed(fs, "F", [&](const pugi::xml_node& f) {
            int32_t inv = 0;
            // A face counts as visible when "i" is absent or zero; a value that does not parse
            // excludes it.
            if (pugi::xml_attribute i = f.attribute("i"); i && (!ParseInt32(i.value(), inv) || inv != 0))
                return;
            const std::vector<std::string> parts = SplitBlank(f.child_value());
            if (parts.size() < 3 || parts[0] == parts[1] || parts[1] == parts[2] || parts[0] == parts[2])
                return;
            std::array<int32_t, 3> t{};
            // One id that is unparsable or not positive drops the whole face, not just that
            // corner.
            for (size_t k = 0; k < 3; ++k)
                if (!ParseInt32(parts[k], t[k]) || t[k] <= 0)
                    return;
            faces.push_back(t);
        });
    });
    SetSurfaceAreaPnts(Surface, AreaPntsOfFaces(faces));
}

void MakeSurfacesAreaPnts(pugi::xml_node Surfaces) {
    ForEachChildNamed(Surfaces, "Surface", [](const pugi::xml_node& s) { MakeAreaPnts(s); });
}

} // namespace kel::landxml
