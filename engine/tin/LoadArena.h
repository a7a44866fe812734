#pragma once
// Room for the many small objects a file's reading makes (lines, faces,
// their loops), taken from blocks kept until the reader's owner goes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace kel {

// Room for the lines and faces an area's reading makes, in blocks kept
// until the area's lines go: a file holds hundreds of thousands of each,
// and a heap block apiece was most of the cost of reading and freeing them.
class TLoadArena {
public:
    TLoadArena() = default;
    TLoadArena(const TLoadArena&) = delete;
    TLoadArena& operator=(const TLoadArena&) = delete;
    void* Allocate(std::size_t ASize, std::size_t AAlign) {
        // In the block at hand, else in a new one (out of line).
        const auto at = reinterpret_cast<std::uintptr_t>(FAt);
        const std::uintptr_t aligned = (at + (AAlign - 1)) & ~(std::uintptr_t{AAlign} - 1);
        if (FAt && aligned + ASize <= reinterpret_cast<std::uintptr_t>(FEnd)) [[likely]] {
            std::byte* p = FAt + (aligned - at);
            FAt = p + ASize;
            return p;
        }
        return AllocateInNewBlock(ASize, AAlign);
    }
    // Frees the blocks (and the side arena's): every object made in them
    // must be gone.
    void Clear();
    // An arena beside this one, going with it: room for data that the
    // objects made here point to and that is not read as they go (the
    // objects then lie closer together).
    TLoadArena& Side() {
        if (!FSide)
            FSide = std::make_unique<TLoadArena>();
        return *FSide;
    }

    // Held by those that take room after the reading, when several threads
    // may (the reading itself takes room alone).
    std::mutex& Lock() { return FLock; }

private:
    std::mutex FLock;
    std::unique_ptr<TLoadArena> FSide;
    void* AllocateInNewBlock(std::size_t ASize, std::size_t AAlign);
    std::vector<std::unique_ptr<std::byte[]>> FBlocks;
    std::byte* FAt = nullptr;
    std::byte* FEnd = nullptr;
    std::size_t FNext = 16 * 1024;
};

// Deletes an object made on its own; one made in an arena is only
// destroyed (its room stays with the arena).
template <class T> struct TArenaDelete {
    bool InArena = false;
    TArenaDelete() = default;
    TArenaDelete(std::default_delete<T>) noexcept {}
    explicit TArenaDelete(bool AInArena) noexcept : InArena(AInArena) {}
    void operator()(T* p) const noexcept {
        if (InArena)
            p->~T();
        else
            delete p;
    }
};
template <class T> using TArenaPtr = std::unique_ptr<T, TArenaDelete<T>>;

// A T made in AArena, on its own without one.
template <class T, class... A> TArenaPtr<T> MakeInArena(TLoadArena* AArena, A&&... AArgs) {
    if (!AArena)
        return TArenaPtr<T>(new T(std::forward<A>(AArgs)...));
    void* p = AArena->Allocate(sizeof(T), alignof(T));
    return TArenaPtr<T>(new (p) T(std::forward<A>(AArgs)...), TArenaDelete<T>(true));
}

// An allocator taking room from an arena when given one (room handed back
// stays with the arena), from the heap otherwise: the containers a reading
// fills, without a heap block apiece.
template <class T> struct TArenaAllocator {
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    TLoadArena* Arena = nullptr;

    TArenaAllocator() noexcept = default;
    explicit TArenaAllocator(TLoadArena* AArena) noexcept : Arena(AArena) {}
    template <class U> TArenaAllocator(const TArenaAllocator<U>& AOther) noexcept : Arena(AOther.Arena) {}
    T* allocate(std::size_t n) {
        if (!Arena)
            return std::allocator<T>().allocate(n);
        return static_cast<T*>(Arena->Allocate(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (!Arena)
            std::allocator<T>().deallocate(p, n);
    }
    template <class U> bool operator==(const TArenaAllocator<U>& AOther) const noexcept {
        return Arena == AOther.Arena;
    }
};

} // namespace kel
