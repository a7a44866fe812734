#pragma once
// The display data dialog's existing-ground tab over a scene's
// existing-ground list: the dialog edits a copy, Apply writes it back.
#include "viewer/autocad/RDGenkyoList.h"
#include "viewer/dialogs/GenkyoListEdit.h"

namespace kel {

class TGenkyoListEdit final : public IGenkyoListEdit {
public:
    explicit TGenkyoListEdit(TRDGenkyoList& Scene);
    int Count() const override { return FCopy.Count(); }
    std::string Name(int Idx) const override { return FCopy.GetItems(Idx).Name(); }
    bool Checked(int Idx) const override { return FCopy.GetItems(Idx).Checked(); }
    void SetChecked(int Idx, bool Value) override { FCopy.GetItems(Idx).SetChecked(Value); }
    std::int32_t ColorMode(int Idx) const override { return FCopy.GetItems(Idx).ColorMode(); }
    void SetColorMode(int Idx, std::int32_t Value) override { FCopy.GetItems(Idx).SetColorMode(Value); }
    std::uint32_t Color(int Idx) const override { return FCopy.GetItems(Idx).Color(); }
    void SetColor(int Idx, std::uint32_t Value) override { FCopy.GetItems(Idx).SetColor(Value); }
    std::uint32_t ColorInterfere(int Idx) const override { return FCopy.GetItems(Idx).ColorInterfere(); }
    void SetColorInterfere(int Idx, std::uint32_t Value) override {
        FCopy.GetItems(Idx).SetColorInterfere(Value);
    }
    // Copies the choices into the scene's objects and rebuilds their models.
    void Apply() override;

private:
    TRDGenkyoList& FScene;
    TRDGenkyoList FCopy;
};

} // namespace kel
