#include "export/common/StrTree.h"

#include "export/common/SimpleLower.h"

#include <string>

namespace kel {

TStrTreeNode* TStrTreeNode::Find(char16_t c) const noexcept {
    for (const auto& [k, n] : Child[c & 15])
        if (k == c)
            return n;
    return nullptr;
}

void TStrTreeNode::Enter(char16_t c, TStrTreeNode* n) {
    Child[c & 15].emplace_back(c, n);
}

TStrTree::TStrTree() {
    wkList.reserve(128);
}

TStrTree::~TStrTree() {
    Clear();
}

void TStrTree::Clear() noexcept {
    for (TStrTreeNode* n : wkList)
        delete n;
    wkList.clear();
    FRoot = nullptr;
}

TStrTreeNode* TStrTree::NewNode() {
    wkList.push_back(nullptr);
    auto* n = new TStrTreeNode;
    wkList.back() = n;
    return n;
}

void TStrTree::AddChar(TStrTreeNode*& node, char16_t c) {
    TStrTreeNode* child = node->Find(c);
    if (!child) {
        child = NewNode();
        node->Enter(c, child);
    }
    node = child;
}

void TStrTree::AddCharPair(TStrTreeNode*& node, char16_t c, char16_t alias) {
    TStrTreeNode* child = node->Find(c);
    if (!child) {
        child = NewNode();
        node->Enter(c, child);
        node->Enter(alias, child);
    }
    node = child;
}

void TStrTree::AddString(std::u16string_view S, void* Data) {
    if (!FRoot)
        FRoot = NewNode();
    TStrTreeNode* node = FRoot;
    for (char16_t c : S)
        AddChar(node, c);
    node->Data = Data;
    node->Terminate = true;
}

void TStrTree::AddIString(std::u16string_view S, void* Data) {
    if (!FRoot)
        FRoot = NewNode();
    TStrTreeNode* node = FRoot;
    std::u16string K(S);
    for (char16_t& c : K)
        c = SimpleLower(c);
    for (size_t i = 0; i < K.size();) {
        const char16_t c = K[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
            // A pair goes in as it stands; a surrogate that ends the name
            // goes in alone.
            AddChar(node, c);
            if (i + 1 < K.size())
                AddChar(node, K[i + 1]);
            i += 2;
        } else if (c >= u'a' && c <= u'z') {
            AddCharPair(node, c, char16_t(c & ~0x20));
            ++i;
        } else {
            AddChar(node, c);
            ++i;
        }
    }
    node->Data = Data;
    node->Terminate = true;
}

bool TStrTree::SearchString(std::u16string_view S, void*& Data) const {
    Data = nullptr;
    if (!FRoot)
        return false;
    const TStrTreeNode* node = FRoot;
    for (char16_t c : S) {
        node = node->Find(c);
        if (!node)
            return false;
    }
    if (!node->Terminate)
        return false;
    Data = node->Data;
    return true;
}

} // namespace kel
