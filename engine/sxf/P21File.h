#pragma once
// The P21 form of SXF files: an ISO 10303-21 exchange structure of
// associative-draughting entity instances. Every feature is a styled item
// over an instance of its kind; its colour, line type and line width are a
// curve style over shared colour, curve-font and width instances, its text
// font a shared font instance, its layer the layer assignment that lists
// it. The tables are groups of those shared instances in code order; a
// code that no table declares is a group of its own naming the code.
// Composite curves, composite figures and sheets list their features.
//
// ReadP21 indexes the instances by number in one pass (forward references
// allowed) and resolves the assemblies in the order they appear; tables and
// features through their references, each instance visited at most once.
// A dangling reference, a wrong parameter count or type, or a graph that
// is no feature is a message naming the instance, and that feature is
// skipped; a structural fault (syntax, duplicate instance numbers, a
// missing or foreign schema) fails the read.
#include "engine/sxf/SfcFile.h"

#include <string>
#include <string_view>
#include <vector>

namespace kel {

// Reads bytes into doc (cleared first); false on a structural fault.
bool ReadP21(std::string_view bytes, TSfcDocument& doc, std::vector<TSfcIssue>& issues);
// The P21 bytes of doc.
std::string WriteP21(const TSfcDocument& doc);

} // namespace kel
