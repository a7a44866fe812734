#pragma once
// A canvas over a recording document over a DXF document, and the recorded
// calls as JSON objects.
#include "viewer/autocad/AcadCanvas.h"
#include "viewer/autocad/AcadDxfDocument.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kel::test {

struct TAcadRig {
    std::ostringstream log;
    TAcadDxfDocument* dxf = nullptr;
    std::unique_ptr<TAcadRecordingDocument> doc;
    std::unique_ptr<TAcadCanvas> canvas;

    TAcadRig() {
        auto inner =
            std::make_unique<TAcadDxfDocument>(std::vector<std::string>{KEL_RESOURCE_DIR "/autocad"});
        dxf = inner.get();
        doc = std::make_unique<TAcadRecordingDocument>(std::move(inner), log);
        canvas = std::make_unique<TAcadCanvas>(*doc);
        canvas->SetFontFact(1.0);
    }
    // Forgets what was recorded so far.
    void Reset() { log.str(std::string()); }
    std::vector<nlohmann::json> Calls(const std::string& op = std::string()) const {
        std::vector<nlohmann::json> out;
        std::istringstream in(log.str());
        std::string line;
        while (std::getline(in, line)) {
            auto j = nlohmann::json::parse(line);
            if (op.empty() || j["op"] == op)
                out.push_back(std::move(j));
        }
        return out;
    }
    // The value last set for a property of an object.
    nlohmann::json Prop(std::int64_t id, const std::string& name) const {
        nlohmann::json v;
        for (const auto& c : Calls("Set"))
            if (c["id"] == id && c["name"] == name)
                v = c["value"];
        return v;
    }
};

} // namespace kel::test
