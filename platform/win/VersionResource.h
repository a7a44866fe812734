#pragma once
// Version resources: the VS_VERSIONINFO block of a program file, read from a
// Windows PE file's resources (type 16) or, for the ELF files built here, from
// a section named ".kel_version" holding the same block. Every offset and
// length read from the file is checked; a damaged file gives "no resource".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kel::win {

inline constexpr const char* kVersionSectionName = ".kel_version";

struct FixedFileInfo {
    uint32_t FileVersionMS = 0, FileVersionLS = 0;
    uint32_t ProductVersionMS = 0, ProductVersionLS = 0;
    uint32_t FileFlags = 0;
};

// A parsed version block.
class VersionResource {
public:
    // Parses a VS_VERSIONINFO block; nullopt when it is not one.
    static std::optional<VersionResource> Parse(std::vector<uint8_t> block);

    const std::vector<uint8_t>& Block() const { return block_; }
    bool HasFixedInfo() const { return hasFixed_; }
    const FixedFileInfo& Fixed() const { return fixed_; }
    // "\VarFileInfo\Translation": pairs of (language, code page).
    const std::vector<std::pair<uint16_t, uint16_t>>& Translations() const { return translations_; }
    bool HasTranslationTable() const { return hasTranslation_; }
    // "\StringFileInfo\<table>\<name>" (the table key compared without
    // case); nullopt when absent. UTF-8.
    std::optional<std::string> String(std::string_view table, std::string_view name) const;

private:
    struct Entry {
        std::string table, name, value;
    };
    std::vector<uint8_t> block_;
    bool hasFixed_ = false;
    FixedFileInfo fixed_;
    bool hasTranslation_ = false;
    std::vector<std::pair<uint16_t, uint16_t>> translations_;
    std::vector<Entry> strings_;
    friend struct VersionParser;
};

// The version block of a file in memory (PE or ELF); nullopt when there is none.
std::optional<std::vector<uint8_t>> FindVersionBlock(const std::vector<uint8_t>& file);
// Reads the file (at most 256 MiB) and finds its version block.
std::optional<std::vector<uint8_t>> ReadVersionBlock(const std::string& fileName);
std::optional<VersionResource> ReadVersionResource(const std::string& fileName);

} // namespace kel::win
