#include "engine/controls/VersionInfo.h"

#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"
#include "platform/win/VersionResource.h"

#include <charconv>
#include <cstdio>

#include <dlfcn.h>
#include <link.h>

namespace kel {

namespace {

int ModuleAnchor = 0;

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
        --e;
    return s.substr(b, e - b);
}

std::string Hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFFu);
    return buf;
}

std::string Dotted(uint32_t ms, uint32_t ls) {
    return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." + std::to_string(ls >> 16) +
           "." + std::to_string(ls & 0xFFFF);
}

// The four parts of a dotted version text as integers; an empty text has none.
void VersionParts(const std::string& text, int64_t parts[4]) {
    std::size_t pos = 0;
    bool more = !text.empty();
    for (int i = 0; i < 4; ++i) {
        parts[i] = 0;
        if (!more)
            continue;
        const std::size_t dot = text.find('.', pos);
        const std::size_t end = dot == std::string::npos ? text.size() : dot;
        const std::string part = text.substr(pos, end - pos);
        const char* first = part.data();
        const char* last = part.data() + part.size();
        if (first != last && *first == '+')
            ++first;
        int32_t v = 0;
        auto r = std::from_chars(first, last, v);
        if (first == last || r.ec != std::errc() || r.ptr != last)
            throw EConvertError("'" + part + "' is not a valid integer value");
        parts[i] = v;
        if (dot == std::string::npos)
            more = false;
        else
            pos = dot + 1;
    }
}

} // namespace

TVersionInfo::TVersionInfo() {
    ReadFrom(win::ModulePathOf(&ModuleAnchor));
}

TVersionInfo::TVersionInfo(const std::string& FileName) : FModuleName(FileName) {
    ReadFrom(FileName);
}

TVersionInfo::TVersionInfo(TModuleHandle Module) {
    struct link_map* map = nullptr;
    if (!Module.Handle || ::dlinfo(Module.Handle, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return;
    std::string path = map->l_name ? map->l_name : "";
    if (path.empty())
        path = win::ExecutablePath(); // the main program's entry has no name
    if (path.empty() || path.size() > 259)
        return;
    ReadFrom(path);
}

void TVersionInfo::ReadFrom(const std::string& FileName) {
    FBlock.clear();
    FExistVersionInfo = false;
    auto r = win::ReadVersionResource(FileName);
    if (!r || !r->HasTranslationTable() || r->Translations().empty())
        return;
    FBlock = r->Block();
    const auto [lang, codePage] = r->Translations().front();
    FLangKey = Hex4(lang) + Hex4(codePage);
    FEnglishKey = Hex4(0x0409) + Hex4(codePage);
    FExistVersionInfo = true;
    FCompanyName = Trim(GetQueryValue("CompanyName"));
    FFileDescription = Trim(GetQueryValue("FileDescription"));
    FInternalName = Trim(GetQueryValue("InternalName"));
    FLegalCopyright = Trim(GetQueryValue("LegalCopyright"));
    FOriginalFilename = Trim(GetQueryValue("OriginalFilename"));
    FProductName = Trim(GetQueryValue("ProductName"));
    FLangFileVersion = Trim(GetQueryValue("FileVersion"));
    FLangProductVersion = Trim(GetQueryValue("ProductVersion"));
    if (r->HasFixedInfo()) {
        FFileVersion = Dotted(r->Fixed().FileVersionMS, r->Fixed().FileVersionLS);
        FProductVersion = Dotted(r->Fixed().ProductVersionMS, r->Fixed().ProductVersionLS);
    }
}

std::string TVersionInfo::GetQueryValue(const std::string& Key) const {
    if (!FExistVersionInfo)
        return {};
    auto r = win::VersionResource::Parse(FBlock);
    if (!r)
        return {};
    if (auto v = r->String(FLangKey, Key); v && !v->empty())
        return *v;
    if (auto v = r->String(FEnglishKey, Key); v && !v->empty())
        return *v;
    return {};
}

uint32_t VersionStrToInt(const std::string& Text) {
    int64_t p[4];
    VersionParts(Text, p);
    auto b = [](int64_t v) { return static_cast<uint32_t>(static_cast<uint64_t>(v) & 0xFFu); };
    return (b(p[0]) << 24) | (b(p[1]) << 16) | (b(p[2]) << 8) | b(p[3]);
}

uint64_t VersionStrToInt64(const std::string& Text) {
    int64_t p[4];
    VersionParts(Text, p);
    auto w = [](int64_t v) { return static_cast<uint64_t>(v) & 0xFFFFu; };
    return (w(p[0]) << 48) | (w(p[1]) << 32) | (w(p[2]) << 16) | w(p[3]);
}

} // namespace kel
