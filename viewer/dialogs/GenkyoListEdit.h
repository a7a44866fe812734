#pragma once
// What the display data dialog's existing-ground tab ("現況施設選択", railway
// scenes) edits: a working copy of the scene's existing-ground objects,
// written back to the scene by Apply. The CAD output implements it over its
// existing-ground list.
#include <cstdint>
#include <memory>
#include <string>

namespace kel {

class IGenkyoListEdit {
public:
    virtual ~IGenkyoListEdit() = default;
    virtual int Count() const = 0;
    virtual std::string Name(int Idx) const = 0;
    virtual bool Checked(int Idx) const = 0;
    virtual void SetChecked(int Idx, bool Value) = 0;
    // 0 one colour, 1 the figures' own colours.
    virtual std::int32_t ColorMode(int Idx) const = 0;
    virtual void SetColorMode(int Idx, std::int32_t Value) = 0;
    // Colours with red in the low byte.
    virtual std::uint32_t Color(int Idx) const = 0;
    virtual void SetColor(int Idx, std::uint32_t Value) = 0;
    virtual std::uint32_t ColorInterfere(int Idx) const = 0;
    virtual void SetColorInterfere(int Idx, std::uint32_t Value) = 0;
    // Writes the working copy back to the scene.
    virtual void Apply() = 0;
};

// What gives the dialog its working copy: the scene's existing-ground
// objects, where the CAD output implements them.
class IGenkyoListEditSource {
public:
    virtual ~IGenkyoListEditSource() = default;
    virtual std::unique_ptr<IGenkyoListEdit> MakeGenkyoListEdit() = 0;
};

} // namespace kel
