#pragma once
// The IFC writer calls the solid outputs make: a narrow interface so that a
// solid model can be written into any IFC document (the scene's own writer,
// a file of its own) and recorded in tests.
#include "engine/drawing/BrelPoint.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TMakePolyline;
class TIaiIfcFile;

class IAcisIfcWriter {
public:
    virtual ~IAcisIfcWriter() = default;
    virtual void SetHorizontalCoordinate(std::int32_t zone) = 0;
    virtual void SetColor(std::int32_t color) = 0;
    // Closes the pending element and starts one with a copy of the
    // properties (none when null).
    virtual void NewElement(const std::string& name, const std::vector<std::string>* properties) = 0;
    // A planar face without repeated closing point.
    virtual void AddFace(const TMakePolyline& polygon) = 0;
    virtual void PushGrid(const TPointX& origin, const TPointX& direction) = 0;
    virtual void NewBlockElemety(const std::string& name, const std::vector<std::string>& properties) = 0;
    virtual void CloseBlockElemet() = 0;
    virtual void SaveToFile(const std::string& fileName) = 0;
};

// The interface over the engine's IFC document writer (not owned).
class TAcisIfcFileWriter : public IAcisIfcWriter {
public:
    explicit TAcisIfcFileWriter(TIaiIfcFile& file) : FFile(file) {}
    void SetHorizontalCoordinate(std::int32_t zone) override;
    void SetColor(std::int32_t color) override;
    void NewElement(const std::string& name, const std::vector<std::string>* properties) override;
    void AddFace(const TMakePolyline& polygon) override;
    void PushGrid(const TPointX& origin, const TPointX& direction) override;
    void NewBlockElemety(const std::string& name, const std::vector<std::string>& properties) override;
    void CloseBlockElemet() override;
    void SaveToFile(const std::string& fileName) override;

private:
    TIaiIfcFile& FFile;
};

} // namespace kel
