#include "engine/controls/OwnedForms.h"

#include <algorithm>

namespace kel {

bool PassWheelToOwner(TEventPassType Pass, bool MouseInsideForm, bool ComboDroppedDown) {
    switch (Pass) {
    case etAllPass:
        return true;
    case etNCPass:
        return !MouseInsideForm && !ComboDroppedDown;
    case etNone:
        break;
    }
    return false;
}

void TOwnedFormRegistry::Register(const void* Form, const void* Owner) {
    Unregister(Form);
    FForms.push_back({Form, Owner});
    if (Owner && std::find(FOwners.begin(), FOwners.end(), Owner) == FOwners.end())
        FOwners.push_back(Owner);
}

void TOwnedFormRegistry::Unregister(const void* Form) {
    auto it = std::find_if(FForms.begin(), FForms.end(), [&](const Entry& e) { return e.Form == Form; });
    if (it == FForms.end())
        return;
    const void* owner = it->Owner;
    FForms.erase(it);
    bool stillOwns =
        std::any_of(FForms.begin(), FForms.end(), [&](const Entry& e) { return e.Owner == owner; });
    if (!stillOwns)
        FOwners.erase(std::remove(FOwners.begin(), FOwners.end(), owner), FOwners.end());
}

bool TOwnedFormRegistry::IsOwner(const void* Owner) const {
    return std::find(FOwners.begin(), FOwners.end(), Owner) != FOwners.end();
}

const void* TOwnedFormRegistry::OwnerOf(const void* Form) const {
    for (const Entry& e : FForms)
        if (e.Form == Form)
            return e.Owner;
    return nullptr;
}

std::vector<const void*> TOwnedFormRegistry::FormsOf(const void* Owner) const {
    std::vector<const void*> out;
    for (const Entry& e : FForms)
        if (e.Owner == Owner)
            out.push_back(e.Form);
    return out;
}

TOwnedFormRegistry& OwnedFormRegistry() {
    static TOwnedFormRegistry registry;
    return registry;
}

} // namespace kel
