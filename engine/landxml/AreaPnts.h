#pragma once
// Area points: the outline of a surface as loops of P ids, one line of ids
// separated by single blanks per loop.
#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kel::landxml {

// Drops a repeated closing id and rotates the smallest id to the front,
// keeping the cyclic order.
void NormalizeLoopIds(std::vector<int32_t>& Ids);

class TAreaPntsList {
public:
    std::vector<std::string> Lines;
    void AddPnts(const std::vector<int32_t>& Ids);
    // Cuts every line where an id comes again: the ids from the first to
    // just before its repetition become a loop of their own, appended (and
    // treated in turn).
    void RemoveLoopSequence();
    // Ascending first id (as integers), stable.
    void SortByNumber();
};

// The border loops of a set of triangles given by point ids (connectivity
// only), normalised, split where they touch themselves and sorted.
std::vector<std::string> AreaPntsOfFaces(const std::vector<std::array<int32_t, 3>>& Faces);

// The area points of a Surface from the faces of its first Definition
// (visible faces of three different ids), replacing what it held.
void MakeAreaPnts(pugi::xml_node Surface);
void MakeSurfacesAreaPnts(pugi::xml_node Surfaces);

} // namespace kel::landxml
