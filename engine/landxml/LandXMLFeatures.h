#pragma once
// The J-LandXML values kept in Feature elements: a Feature with a name holds
// Property children, each a label and a value. Feature names and labels
// compare ignoring ASCII case; a Feature without a name has the empty name.
#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace kel::landxml {

// The text of an element: its text and CDATA children joined.
std::string ElemText(const pugi::xml_node& N);
std::string AttrText(const pugi::xml_node& N, const char* Name);

// The first Feature child of Node with that name; empty when none.
pugi::xml_node FindFeature(const pugi::xml_node& Node, std::string_view FeatureName);
// The first Property with that label among the features of that name.
pugi::xml_node FindProperty(const pugi::xml_node& Node, std::string_view FeatureName, std::string_view Label);
// The value of every such Property in document order.
std::vector<std::string> PropertyValues(const pugi::xml_node& Node, std::string_view FeatureName,
                                        std::string_view Label);
// The first such value; Default when there is none.
std::string PropertyValue(const pugi::xml_node& Node, std::string_view FeatureName, std::string_view Label,
                          std::string_view Default = {});
// Sets the value, adding the feature and the property when missing; an empty
// value changes nothing.
void SetPropertyValue(pugi::xml_node Node, std::string_view FeatureName, std::string_view Label,
                      std::string_view Value);
// Removes every such property and a feature of that name left empty.
void DeleteProperty(pugi::xml_node Node, std::string_view FeatureName, std::string_view Label);

// Surface values.
std::vector<std::string> SurfaceAlignmentRefs(const pugi::xml_node& Surface);
std::string SurfaceMaterialUpper(const pugi::xml_node& Surface);
std::string SurfaceMaterialLower(const pugi::xml_node& Surface);
// 1 when absent.
double SurfaceBulkingFactorL(const pugi::xml_node& Surface);
// Every "areaList" value of every "AreaPnts" feature, in order.
std::vector<std::string> SurfaceAreaPnts(const pugi::xml_node& Surface);
// Replaces the lines of the first "AreaPnts" feature (added when missing);
// no lines change nothing.
void SetSurfaceAreaPnts(pugi::xml_node Surface, const std::vector<std::string>& Lines);

} // namespace kel::landxml
