#pragma once
// Registry access over the per-user settings store (platform/win). TRegistry
// opens keys and reads and writes typed values; TRegistryIniFile views one key
// as an ini file whose sections are subkeys. Writes reach the file when the
// key is closed or the object is destroyed.
#include "platform/sys/KelError.h"
#include "platform/win/SettingsStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

class ERegistryException : public EKelError {
public:
    using EKelError::EKelError;
};

enum class HKEY { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };
using enum HKEY;

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class TRegistry {
public:
    // The process's settings store unless another is given (tests).
    explicit TRegistry(win::SettingsStore* store = nullptr);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return root_; }
    void SetRootKey(HKEY root);
    // A key starting with '\' is taken from the root, otherwise relative to
    // the current key. False when absent and CanCreate is false.
    bool OpenKey(const std::string& Key, bool CanCreate);
    bool OpenKeyReadOnly(const std::string& Key);
    // Closes the current key, saving what was written.
    void CloseKey();
    // The current key's path below the root, without leading '\'.
    const std::string& CurrentPath() const { return current_; }
    bool HasCurrentKey() const { return open_; }

    bool KeyExists(const std::string& Key);
    bool DeleteKey(const std::string& Key);
    bool HasSubKeys();
    std::vector<std::string> GetKeyNames();
    std::vector<std::string> GetValueNames();

    bool ValueExists(const std::string& Name);
    bool DeleteValue(const std::string& Name);
    TRegDataType GetDataType(const std::string& Name);
    int GetDataSize(const std::string& Name); // -1 when absent

    // Missing string values read as empty; other missing or mistyped values
    // raise ERegistryException.
    std::string ReadString(const std::string& Name);
    int32_t ReadInteger(const std::string& Name);
    bool ReadBool(const std::string& Name);
    double ReadFloat(const std::string& Name);
    std::vector<uint8_t> ReadBinaryData(const std::string& Name);

    void WriteString(const std::string& Name, const std::string& Value);
    void WriteExpandString(const std::string& Name, const std::string& Value);
    void WriteInteger(const std::string& Name, int32_t Value);
    void WriteBool(const std::string& Name, bool Value);
    void WriteFloat(const std::string& Name, double Value);
    void WriteBinaryData(const std::string& Name, const std::vector<uint8_t>& Value);

    win::SettingsStore& Store() { return *store_; }

private:
    std::string FullPath(const std::string& relative) const;
    std::string Resolve(const std::string& key) const;
    void RequireWritable(const std::string& name) const;

    win::SettingsStore* store_;
    HKEY root_ = HKEY_CURRENT_USER;
    std::string current_;
    bool open_ = false;
    bool readOnly_ = false;
    bool dirty_ = false;
};

// One key (FileName, a path below HKEY_CURRENT_USER) as an ini file.
class TRegistryIniFile {
public:
    explicit TRegistryIniFile(const std::string& FileName, win::SettingsStore* store = nullptr);
    ~TRegistryIniFile();

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default);
    int32_t ReadInteger(const std::string& Section, const std::string& Ident, int32_t Default);
    bool ReadBool(const std::string& Section, const std::string& Ident, bool Default);
    double ReadFloat(const std::string& Section, const std::string& Ident, double Default);
    void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
    void WriteInteger(const std::string& Section, const std::string& Ident, int32_t Value);
    void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
    void WriteFloat(const std::string& Section, const std::string& Ident, double Value);

    bool SectionExists(const std::string& Section);
    bool ValueExists(const std::string& Section, const std::string& Ident);
    std::vector<std::string> ReadSection(const std::string& Section);
    std::vector<std::string> ReadSections();
    void EraseSection(const std::string& Section);
    void DeleteKey(const std::string& Section, const std::string& Ident);
    // Saves what was written.
    void UpdateFile();

private:
    std::string SectionPath(const std::string& Section) const;

    win::SettingsStore* store_;
    std::string fileName_;
    std::string base_; // full store path of the key
};

} // namespace kel
