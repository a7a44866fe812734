#pragma once
// The registry of owned tool windows and their owners, and the rule by
// which an owned form passes the mouse wheel on to its owner.
#include <cstddef>
#include <vector>

namespace kel {

enum TEventPassType : unsigned char { etNone, etAllPass, etNCPass };

// Whether a wheel turn goes to the owner: always with etAllPass; with
// etNCPass only outside the form while none of its combo boxes is dropped
// down; never with etNone.
bool PassWheelToOwner(TEventPassType Pass, bool MouseInsideForm, bool ComboDroppedDown);

// Forms and owners as opaque pointers; each owner is listed once while it
// owns at least one registered form.
class TOwnedFormRegistry {
public:
    void Register(const void* Form, const void* Owner);
    void Unregister(const void* Form);
    bool IsOwner(const void* Owner) const;
    const void* OwnerOf(const void* Form) const;
    std::vector<const void*> FormsOf(const void* Owner) const;
    std::size_t OwnerCount() const { return FOwners.size(); }
    std::size_t FormCount() const { return FForms.size(); }

private:
    struct Entry {
        const void* Form;
        const void* Owner;
    };
    std::vector<Entry> FForms;
    std::vector<const void*> FOwners;
};

TOwnedFormRegistry& OwnedFormRegistry();

} // namespace kel
