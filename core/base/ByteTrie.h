#pragma once
#include <string_view>
// Two small byte containers: TAnsiStrTree maps byte strings in the system
// code page to pointers through a 256-way trie (with an insertion that makes
// a key case-insensitive for ASCII letters and double-byte letters that
// have case forms), and TStackStream is a byte stack that pushes and pops
// bytes, 16-bit and 32-bit words, optionally skipping repeated values and
// optionally forgetting its oldest bytes instead of growing.
#include "platform/sys/AnsiString.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

struct TAnsiStrTreeNode {
    std::array<TAnsiStrTreeNode*, 256> Child{}; // nullptr: no child for that byte (not owned here)
    bool Terminate = false;                     // a key ends at this node
    void* Data = nullptr;                       // the value of that key (not owned)
};

class TAnsiStrTree {
public:
    TAnsiStrTree();
    TAnsiStrTree(const TAnsiStrTree&) = delete;
    TAnsiStrTree& operator=(const TAnsiStrTree&) = delete;

    // Stores Data under the bytes of S (a repeated key overwrites it).
    void AddString(const AnsiString& S, void* Data);
    // Stores Data under the lower-case form of S, linking the upper-case
    // form of each letter to the same node, so that any case variant
    // matches. An existing lower-case path is followed as it is; an
    // upper-case path that already leads to another key is kept.
    void AddIString(const AnsiString& S, void* Data);
    // Plain byte walk; Data is nullptr unless the key is found.
    bool SearchString(const AnsiString& S, void*& Data) const;
    void Clear();
    size_t NodeCount() const { return wkList.size(); }

private:
    TAnsiStrTreeNode* NewNode();
    TAnsiStrTreeNode* Root();
    TAnsiStrTreeNode* Walk(TAnsiStrTreeNode* n, uint8_t b);
    // The node of one character reached by its lower-case form; its other
    // forms are linked to that node where their slots are free.
    TAnsiStrTreeNode* CaseNode(TAnsiStrTreeNode* n, std::string_view lower, std::string_view other1,
                               std::string_view other2, std::string_view other3 = {},
                               std::string_view other4 = {}, std::string_view other5 = {});

    TAnsiStrTreeNode* FRoot = nullptr;
    std::vector<std::unique_ptr<TAnsiStrTreeNode>> wkList; // owns every node
};

class TStackStream {
public:
    // ACapacity bytes (16384 when 0 or less); AValFlg: grow by the capacity
    // when full, else drop the oldest byte.
    explicit TStackStream(int32_t ACapacity = 0, bool AValFlg = true);

    void Init() { FPosition = FStart; }

    bool BytePush(uint8_t data);
    bool WordPush(uint16_t data);
    bool DWordPush(uint32_t data);
    // False, changing nothing, when fewer bytes than the width are stacked.
    bool BytePop(uint8_t& data);
    bool WordPop(uint16_t& data);
    bool DWordPop(uint32_t& data);

    int32_t Count() const { return static_cast<int32_t>(FDataAry.size()); }
    int32_t CountW() const { return Count() / 2; }
    int32_t CountDW() const { return Count() / 4; }
    int32_t Position() const { return FPosition; }
    int32_t PositionW() const { return FPosition / 2; }
    int32_t PositionDW() const { return FPosition / 4; }
    bool DupFlg() const { return FDupFlg; }
    void SetDupFlg(bool v) { FDupFlg = v; }

    const std::vector<uint8_t>& DataAry() const { return FDataAry; }
    // The buffer seen as 16-bit and 32-bit little-endian arrays.
    uint16_t DataAryW(int32_t Index) const;
    uint32_t DataAryDW(int32_t Index) const;

private:
    void PushRaw(uint8_t b);

    int32_t FPosition = 0;
    int32_t FStart = 0;
    std::vector<uint8_t> FDataAry;
    int32_t FCapacity = 16384;
    bool FValFlg = true;
    bool FDupFlg = true;
};

} // namespace kel
