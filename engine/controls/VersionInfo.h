#pragma once
// Version information of a program file or module: the texts of its version
// resource and its fixed version numbers; and dotted version texts as
// integers that compare in version order.
#include <cstdint>
#include <string>
#include <vector>

namespace kel {

// A loaded module (a handle returned by dlopen).
struct TModuleHandle {
    void* Handle = nullptr;
};

class TVersionInfo {
public:
    // The module this code lives in.
    TVersionInfo();
    explicit TVersionInfo(const std::string& FileName);
    explicit TVersionInfo(TModuleHandle Module);

    bool ExistVersionInfo() const { return FExistVersionInfo; }
    const std::string& CompanyName() const { return FCompanyName; }
    const std::string& FileDescription() const { return FFileDescription; }
    // From the fixed version numbers: "major.minor.release.build".
    const std::string& FileVersion() const { return FFileVersion; }
    const std::string& InternalName() const { return FInternalName; }
    const std::string& LegalCopyright() const { return FLegalCopyright; }
    const std::string& OriginalFilename() const { return FOriginalFilename; }
    const std::string& ProductName() const { return FProductName; }
    const std::string& ProductVersion() const { return FProductVersion; }
    // The string table's own "FileVersion" and "ProductVersion" texts.
    const std::string& LangFileVersion() const { return FLangFileVersion; }
    const std::string& LangProductVersion() const { return FLangProductVersion; }
    const std::string& ModuleName() const { return FModuleName; }
    // The two string-table keys: the file's language and code page, and
    // English (US) with the file's code page, as 8 hexadecimal digits.
    const std::string& LangKey() const { return FLangKey; }
    const std::string& EnglishKey() const { return FEnglishKey; }

    // A string-table entry: the file's own table, else the English one; empty
    // when there is none.
    std::string GetQueryValue(const std::string& Key) const;

private:
    void ReadFrom(const std::string& FileName);

    std::string FCompanyName, FFileDescription, FFileVersion, FInternalName, FLegalCopyright,
        FOriginalFilename, FProductName, FProductVersion, FLangFileVersion, FLangProductVersion;
    bool FExistVersionInfo = false;
    std::string FModuleName;
    std::vector<uint8_t> FBlock;
    std::string FLangKey, FEnglishKey;
};

// "a.b.c.d" as a << 24 | b << 16 | c << 8 | d, keeping the low 8 bits of
// each part; missing parts count as 0, text after the fourth part is
// ignored; a part that is not a decimal number raises EConvertError.
uint32_t VersionStrToInt(const std::string& Text);
// The same with 16-bit parts shifted by 48, 32, 16 and 0.
uint64_t VersionStrToInt64(const std::string& Text);

} // namespace kel
