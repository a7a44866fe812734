#pragma once
// A character tree over UTF-16 code units from names to caller data
// pointers: a lookup costs one probe per code unit whatever the number of
// names. AddIString stores the lower-cased name (Unicode's simple mapping)
// with each ASCII letter reachable in both cases; SearchString matches
// exactly. Nodes are registered in one flat list at creation, so Clear and
// the destructor free them in one pass; Data pointers stay the caller's.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace kel {

struct TStrTreeNode {
    std::vector<std::pair<char16_t, TStrTreeNode*>> Child[16];
    bool Terminate = false;
    void* Data = nullptr;

    TStrTreeNode* Find(char16_t c) const noexcept;
    void Enter(char16_t c, TStrTreeNode* n);
};

class TStrTree {
public:
    TStrTree();
    ~TStrTree();
    TStrTree(const TStrTree&) = delete;
    TStrTree& operator=(const TStrTree&) = delete;

    void Clear() noexcept;
    void AddString(std::u16string_view S, void* Data);
    void AddIString(std::u16string_view S, void* Data);
    bool SearchString(std::u16string_view S, void*& Data) const;

private:
    TStrTreeNode* NewNode();
    void AddChar(TStrTreeNode*& node, char16_t c);
    void AddCharPair(TStrTreeNode*& node, char16_t c, char16_t alias);

    TStrTreeNode* FRoot = nullptr;
    std::vector<TStrTreeNode*> wkList;
};

} // namespace kel
