#include "engine/landxml/LandXMLFeatures.h"

#include "core/base/XMLNode.h"
#include "engine/landxml/LandXMLData.h"
#include "engine/landxml/LandXMLText.h"

namespace kel::landxml {

std::string ElemText(const pugi::xml_node& N) {
    std::string s;
    for (pugi::xml_node c = N.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            s += c.value();
    return s;
}

std::string AttrText(const pugi::xml_node& N, const char* Name) {
    return N.attribute(Name).value();
}

namespace {
template <class F> void ForEachFeature(const pugi::xml_node& Node, std::string_view FeatureName, F&& f) {
    ForEachChildNamed(Node, "Feature", [&](const pugi::xml_node& feat) {
        if (SameAscii(feat.attribute("name").value(), FeatureName))
            f(feat);
    });
}
template <class F>
void ForEachProperty(const pugi::xml_node& Node, std::string_view FeatureName, std::string_view Label,
                     F&& f) {
    ForEachFeature(Node, FeatureName, [&](const pugi::xml_node& feat) {
        ForEachChildNamed(feat, "Property", [&](const pugi::xml_node& p) {
            if (SameAscii(p.attribute("label").value(), Label))
                f(p);
        });
    });
}
} // namespace

pugi::xml_node FindFeature(const pugi::xml_node& Node, std::string_view FeatureName) {
    pugi::xml_node found;
    ForEachFeature(Node, FeatureName, [&](const pugi::xml_node& f) {
        if (!found)
            found = f;
    });
    return found;
}

pugi::xml_node FindProperty(const pugi::xml_node& Node, std::string_view FeatureName,
                            std::string_view Label) {
    pugi::xml_node found;
    ForEachProperty(Node, FeatureName, Label, [&](const pugi::xml_node& p) {
        if (!found)
            found = p;
    });
    return found;
}

std::vector<std::string> PropertyValues(const pugi::xml_node& Node, std::string_view FeatureName,
                                        std::string_view Label) {
    std::vector<std::string> v;
    ForEachProperty(Node, FeatureName, Label,
                    [&](const pugi::xml_node& p) { v.emplace_back(p.attribute("value").value()); });
    return v;
}

std::string PropertyValue(const pugi::xml_node& Node, std::string_view FeatureName, std::string_view Label,
                          std::string_view Default) {
    pugi::xml_node p = FindProperty(Node, FeatureName, Label);
    return p ? std::string(p.attribute("value").value()) : std::string(Default);
}

namespace {
// A new child element with the prefix of its parent, so that it lands in the
// parent's namespace.
pugi::xml_node AppendElement(pugi::xml_node Parent, std::string_view Local) {
    std::string name(Local);
    std::string_view pn = Parent.name();
    if (auto c = pn.find(':'); c != std::string_view::npos)
        name = std::string(pn.substr(0, c + 1)) + name;
    return Parent.append_child(name.c_str());
}
} // namespace

void SetPropertyValue(pugi::xml_node Node, std::string_view FeatureName, std::string_view Label,
                      std::string_view Value) {
    if (Value.empty())
        return;
    const std::string value(Value);
    if (pugi::xml_node p = FindProperty(Node, FeatureName, Label)) {
        p.attribute("value").set_value(value.c_str());
        return;
    }
    pugi::xml_node feat = FindFeature(Node, FeatureName);
    if (!feat) {
        feat = AppendElement(Node, "Feature");
        if (!FeatureName.empty())
            feat.append_attribute("name").set_value(std::string(FeatureName).c_str());
    }
    pugi::xml_node p = AppendElement(feat, "Property");
    p.append_attribute("label").set_value(std::string(Label).c_str());
    p.append_attribute("value").set_value(value.c_str());
}

void DeleteProperty(pugi::xml_node Node, std::string_view FeatureName, std::string_view Label) {
    std::vector<pugi::xml_node> feats;
    ForEachFeature(Node, FeatureName, [&](const pugi::xml_node& f) { feats.push_back(f); });
    for (pugi::xml_node f : feats) {
        std::vector<pugi::xml_node> props;
        ForEachChildNamed(f, "Property", [&](const pugi::xml_node& p) {
            if (SameAscii(p.attribute("label").value(), Label))
                props.push_back(p);
        });
        for (auto& p : props)
            f.remove_child(p);
        if (!f.first_child())
            Node.remove_child(f);
    }
}

std::vector<std::string> SurfaceAlignmentRefs(const pugi::xml_node& Surface) {
    return PropertyValues(Surface, "", "alignmentRefs");
}
std::string SurfaceMaterialUpper(const pugi::xml_node& Surface) {
    return PropertyValue(Surface, "material", "upper");
}
std::string SurfaceMaterialLower(const pugi::xml_node& Surface) {
    return PropertyValue(Surface, "material", "lower");
}
double SurfaceBulkingFactorL(const pugi::xml_node& Surface) {
    pugi::xml_node p = FindProperty(Surface, "material", "bulkingFactorL");
    return p ? XmlTextToFloat(p.attribute("value").value()) : 1.0;
}
std::vector<std::string> SurfaceAreaPnts(const pugi::xml_node& Surface) {
    return PropertyValues(Surface, "AreaPnts", "areaList");
}

void SetSurfaceAreaPnts(pugi::xml_node Surface, const std::vector<std::string>& Lines) {
    if (Lines.empty())
        return;
    pugi::xml_node feat = FindFeature(Surface, "AreaPnts");
    if (feat) {
        while (feat.first_child())
            feat.remove_child(feat.first_child());
    } else {
        feat = AppendElement(Surface, "Feature");
        feat.append_attribute("name").set_value("AreaPnts");
    }
    for (const auto& line : Lines) {
        pugi::xml_node p = AppendElement(feat, "Property");
        p.append_attribute("label").set_value("areaList");
        p.append_attribute("value").set_value(line.c_str());
    }
}

} // namespace kel::landxml
