#pragma once
// The point and face lists of LandXML surfaces (<Pnts> of <P> and <Faces>
// of <F> in a surface's first <Definition>) as the surface model reads
// them: per point its first three words as numbers, its id and the colour
// of its name; per face its first four ids and whether it is hidden.
// They come from the element tree (ReadPntsElement, ReadFacesElement) or,
// for a large surface, straight from the document's text: TLXMLListReader
// is the text filter of the document's load (TXMLDocument::SetTextFilter).
// It walks the markup outside these lists, reads each list of the plain
// form writers give (elements, attributes and numbers in ASCII, blanks
// between, no comment, section, reference or other element) into arrays
// and leaves its content out of the text the parser builds the tree from;
// a list of any other form is left to the parser, and read from the tree.
// After the load, Attach ties each list read to its (empty) element of the
// tree, by the element's place in the text parsed.
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kel::landxml {

struct TLXMLPointWords {
    double C[3] = {0, 0, 0};
    int32_t ID = 0;
    int32_t NameColor = 256; // GeoFormColorOf the name
    uint8_t Words = 0;       // how many of C were read
    uint8_t Short = 0;       // ReadDoubleWords' short words
    bool IdRead = false;     // whether ID is the id text's number
};

struct TLXMLFaceWords {
    int32_t ID[4] = {0, 0, 0, 0};
};

struct TLXMLFacesRead {
    std::vector<TLXMLFaceWords> Faces; // the visible ones
    int Elements = 0;                  // every <F>, hidden ones too
};

// The colour of a point name "#RRGGBBZ"; 256 for any other text.
int32_t GeoFormColorOf(std::string_view Name);

// The <P> children of a <Pnts> element, in order.
void ReadPntsElement(const pugi::xml_node& Pnts, std::vector<TLXMLPointWords>& Out);
// The <F> children of a <Faces> element.
void ReadFacesElement(const pugi::xml_node& Faces, TLXMLFacesRead& Out);

class TLXMLListReader {
public:
    void Clear();
    // The text filter: true with Shorter the text without the lists read.
    bool Filter(std::string_view Text, std::string& Shorter);
    // Ties the lists read to the elements of the tree parsed from Shorter
    // (the root LandXML element); false when one of them is not found.
    bool Attach(const pugi::xml_node& Root);
    // The lists of an element; null when it was read by the parser.
    const std::vector<TLXMLPointWords>* PointsOf(const pugi::xml_node& Pnts) const;
    const TLXMLFacesRead* FacesOf(const pugi::xml_node& Faces) const;

private:
    struct TRead {
        ptrdiff_t At = 0; // the element name's offset in the shorter text
        bool Points = false;
        size_t Index = 0;
    };
    std::vector<TRead> FRead;
    std::vector<std::vector<TLXMLPointWords>> FPoints;
    std::vector<TLXMLFacesRead> FFaces;
    std::unordered_map<const void*, size_t> FPointsOf, FFacesOf;
};

} // namespace kel::landxml
