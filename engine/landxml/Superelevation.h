#pragma once
// The cross-fall change points of an alignment's Superelevation elements as
// one ordered list, with the reverse-crown and flat points the document
// leaves out computed; the points a linear transition makes anyway found and
// reported or removed; the list written back as Superelevation elements and
// kept in a binary stream.
#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace kel {
class TStream;
}

namespace kel::landxml {

enum TSuperElevationType : int32_t {
    seBeginRunout,
    seBeginRunoff,
    seReverseCrown1,
    seFullSuper,
    seRunoff,
    seReverseCrown2,
    seFlat,
    seStartofRunout,
    seEndofRunout,
};

struct TwkSuperElevation {
    double Sta = 0;
    std::string Name;
    double Value = 0;
    double slope[2] = {0, 0};
    TSuperElevationType seType = seBeginRunout;
    double FullValue = 0;
    pugi::xml_node XmlNode; // empty for computed points and after loading
    void SetSlope(double SlopeL, double SlopeR) {
        slope[0] = SlopeL;
        slope[1] = SlopeR;
    }
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
};

class TwkSuperElevationList {
public:
    std::vector<TwkSuperElevation> Items;
    int Count() const { return static_cast<int>(Items.size()); }
    // Header text, count, one block per point.
    void SaveToStream(TStream& S) const;
    // A negative count, or more points than the bytes left can hold, raises
    // EReadError; the list changes only when the whole stream was read.
    void LoadFromStream(TStream& S);
    // Rewrites the alignment's Superelevation elements (nothing for fewer
    // than two points).
    void MakeNode(pugi::xml_node Alignment) const;
};

// The reverse-crown properties of a Superelevation element (either may be
// empty).
void GetReverseCrown(const pugi::xml_node& Superelevation, pugi::xml_node& First, pugi::xml_node& Second);
pugi::xml_node GetFlatSta(const pugi::xml_node& Superelevation);

// The list of the Superelevation elements of an alignment.
TwkSuperElevationList MakeWkList(const pugi::xml_node& Alignment);
// Explicit reverse-crown and flat points through which the cross slope
// changes at one rate: logged ("不要なFeature:" and the point's name) and,
// with Remove, taken out of the document. True after a removal, or when the
// check failed.
bool CheckUnnecessaryFeatures(pugi::xml_node Alignment, std::vector<std::string>* Log, bool Remove);

} // namespace kel::landxml
