#include "core/base/Registry.h"

#include <charconv>
#include <cstring>

namespace kel {

using win::RegValue;
using win::RegValueType;

namespace {

const char* RootName(HKEY root) {
    return root == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

std::string Join(const std::string& a, const std::string& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return a + '\\' + b;
}

[[noreturn]] void InvalidType(const std::string& name) {
    throw ERegistryException("Invalid data type for '" + name + "'");
}

std::string IntText(int64_t v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

template <class T> bool ParseText(const std::string& s, T& out) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ')
        ++b;
    while (e > b && s[e - 1] == ' ')
        --e;
    if (b < e && s[b] == '+')
        ++b;
    if (b == e)
        return false;
    auto r = std::from_chars(s.data() + b, s.data() + e, out);
    return r.ec == std::errc() && r.ptr == s.data() + e;
}

} // namespace

TRegistry::TRegistry(win::SettingsStore* store) : store_(store ? store : &win::SettingsStore::Default()) {}

TRegistry::~TRegistry() {
    CloseKey();
}

void TRegistry::SetRootKey(HKEY root) {
    CloseKey();
    root_ = root;
}

std::string TRegistry::FullPath(const std::string& relative) const {
    return Join(RootName(root_), relative);
}

std::string TRegistry::Resolve(const std::string& key) const {
    std::string k = win::NormaliseKeyPath(key);
    bool absolute = !key.empty() && (key[0] == '\\' || key[0] == '/');
    return absolute || !open_ ? k : Join(current_, k);
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
    std::string path = Resolve(Key);
    std::string full = FullPath(path);
    bool exists = store_->KeyExists(full);
    if (!exists) {
        if (!CanCreate || path.empty() || !store_->CreateKey(full))
            return false;
        dirty_ = true;
    }
    CloseKey();
    current_ = path;
    open_ = true;
    readOnly_ = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& Key) {
    std::string path = Resolve(Key);
    if (!path.empty() && !store_->KeyExists(FullPath(path)))
        return false;
    CloseKey();
    current_ = path;
    open_ = true;
    readOnly_ = true;
    return true;
}

void TRegistry::CloseKey() {
    if (dirty_) {
        // Joins a batch of the store that is open (a dialog's settings).
        store_->FlushSoon();
        dirty_ = false;
    }
    open_ = false;
    readOnly_ = false;
    current_.clear();
}

bool TRegistry::KeyExists(const std::string& Key) {
    std::string path = Resolve(Key);
    return path.empty() || store_->KeyExists(FullPath(path));
}

bool TRegistry::DeleteKey(const std::string& Key) {
    std::string path = Resolve(Key);
    if (path.empty())
        return false;
    bool ok = store_->DeleteKey(FullPath(path));
    dirty_ |= ok;
    if (ok && !open_)
        CloseKey();
    return ok;
}

bool TRegistry::HasSubKeys() {
    return !GetKeyNames().empty();
}

std::vector<std::string> TRegistry::GetKeyNames() {
    return store_->SubKeyNames(FullPath(current_));
}

std::vector<std::string> TRegistry::GetValueNames() {
    return store_->ValueNames(FullPath(current_));
}

bool TRegistry::ValueExists(const std::string& Name) {
    return store_->GetValue(FullPath(current_), Name).has_value();
}

void TRegistry::RequireWritable(const std::string& name) const {
    if (!open_ || current_.empty())
        throw ERegistryException("Failed to set data for '" + name + "'");
    if (readOnly_)
        throw ERegistryException("Failed to set data for '" + name + "': the key is read-only");
}

bool TRegistry::DeleteValue(const std::string& Name) {
    if (readOnly_)
        return false;
    bool ok = store_->DeleteValue(FullPath(current_), Name);
    dirty_ |= ok;
    return ok;
}

TRegDataType TRegistry::GetDataType(const std::string& Name) {
    auto v = store_->GetValue(FullPath(current_), Name);
    if (!v)
        return TRegDataType::rdUnknown;
    switch (v->type) {
    case RegValueType::String:
        return TRegDataType::rdString;
    case RegValueType::ExpandString:
        return TRegDataType::rdExpandString;
    case RegValueType::Integer:
    case RegValueType::Boolean:
        return TRegDataType::rdInteger;
    case RegValueType::Binary:
    case RegValueType::Double:
        return TRegDataType::rdBinary;
    }
    return TRegDataType::rdUnknown;
}

int TRegistry::GetDataSize(const std::string& Name) {
    auto v = store_->GetValue(FullPath(current_), Name);
    if (!v)
        return -1;
    switch (v->type) {
    case RegValueType::String:
    case RegValueType::ExpandString:
        return static_cast<int>(v->text.size()) + 1;
    case RegValueType::Integer:
    case RegValueType::Boolean:
        return 4;
    case RegValueType::Binary:
        return static_cast<int>(v->binary.size());
    case RegValueType::Double:
        return 8;
    }
    return -1;
}

std::string TRegistry::ReadString(const std::string& Name) {
    auto v = store_->GetValue(FullPath(current_), Name);
    if (!v)
        return {};
    if (v->type != RegValueType::String && v->type != RegValueType::ExpandString)
        InvalidType(Name);
    return v->text;
}

int32_t TRegistry::ReadInteger(const std::string& Name) {
    auto v = store_->GetValue(FullPath(current_), Name);
    if (!v || (v->type != RegValueType::Integer && v->type != RegValueType::Boolean))
        InvalidType(Name);
    return v->integer;
}

bool TRegistry::ReadBool(const std::string& Name) {
    return ReadInteger(Name) != 0;
}

double TRegistry::ReadFloat(const std::string& Name) {
    auto v = store_->GetValue(FullPath(current_), Name);
    if (v && v->type == RegValueType::Double)
        return v->number;
    if (v && v->type == RegValueType::Binary && v->binary.size() == sizeof(double)) {
        double d;
        std::memcpy(&d, v->binary.data(), sizeof d);
        return d;
    }
    InvalidType(Name);
}

std::vector<uint8_t> TRegistry::ReadBinaryData(const std::string& Name) {
    auto v = store_->GetValue(FullPath(current_), Name);
    if (v && v->type == RegValueType::Binary)
        return v->binary;
    if (v && v->type == RegValueType::Double) {
        std::vector<uint8_t> b(sizeof(double));
        std::memcpy(b.data(), &v->number, sizeof(double));
        return b;
    }
    InvalidType(Name);
}

void TRegistry::WriteString(const std::string& Name, const std::string& Value) {
    RequireWritable(Name);
    store_->SetValue(FullPath(current_), Name, RegValue::String(Value));
    dirty_ = true;
}

void TRegistry::WriteExpandString(const std::string& Name, const std::string& Value) {
    RequireWritable(Name);
    store_->SetValue(FullPath(current_), Name, RegValue::String(Value, true));
    dirty_ = true;
}

void TRegistry::WriteInteger(const std::string& Name, int32_t Value) {
    RequireWritable(Name);
    store_->SetValue(FullPath(current_), Name, RegValue::Integer(Value));
    dirty_ = true;
}

void TRegistry::WriteBool(const std::string& Name, bool Value) {
    RequireWritable(Name);
    store_->SetValue(FullPath(current_), Name, RegValue::Boolean(Value));
    dirty_ = true;
}

void TRegistry::WriteFloat(const std::string& Name, double Value) {
    RequireWritable(Name);
    store_->SetValue(FullPath(current_), Name, RegValue::Double(Value));
    dirty_ = true;
}

void TRegistry::WriteBinaryData(const std::string& Name, const std::vector<uint8_t>& Value) {
    RequireWritable(Name);
    store_->SetValue(FullPath(current_), Name, RegValue::Binary(Value));
    dirty_ = true;
}

// --- TRegistryIniFile ---

TRegistryIniFile::TRegistryIniFile(const std::string& FileName, win::SettingsStore* store)
    : store_(store ? store : &win::SettingsStore::Default()), fileName_(FileName),
      base_(Join(RootName(HKEY_CURRENT_USER), win::NormaliseKeyPath(FileName))) {}

TRegistryIniFile::~TRegistryIniFile() {
    UpdateFile();
}

std::string TRegistryIniFile::SectionPath(const std::string& Section) const {
    return Join(base_, win::NormaliseKeyPath(Section));
}

std::string TRegistryIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                         const std::string& Default) {
    auto v = store_->GetValue(SectionPath(Section), Ident);
    if (!v)
        return Default;
    switch (v->type) {
    case RegValueType::String:
    case RegValueType::ExpandString:
        return v->text;
    case RegValueType::Integer:
    case RegValueType::Boolean:
        return IntText(v->integer);
    default:
        return Default;
    }
}

int32_t TRegistryIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int32_t Default) {
    auto v = store_->GetValue(SectionPath(Section), Ident);
    if (!v)
        return Default;
    if (v->type == RegValueType::Integer || v->type == RegValueType::Boolean)
        return v->integer;
    int32_t i = 0;
    if ((v->type == RegValueType::String || v->type == RegValueType::ExpandString) && ParseText(v->text, i))
        return i;
    return Default;
}

bool TRegistryIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) {
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

double TRegistryIniFile::ReadFloat(const std::string& Section, const std::string& Ident, double Default) {
    auto v = store_->GetValue(SectionPath(Section), Ident);
    if (!v)
        return Default;
    if (v->type == RegValueType::Double)
        return v->number;
    if (v->type == RegValueType::Binary && v->binary.size() == sizeof(double)) {
        double d;
        std::memcpy(&d, v->binary.data(), sizeof d);
        return d;
    }
    double d = 0;
    if ((v->type == RegValueType::String || v->type == RegValueType::ExpandString) && ParseText(v->text, d))
        return d;
    return Default;
}

void TRegistryIniFile::WriteString(const std::string& Section, const std::string& Ident,
                                   const std::string& Value) {
    store_->SetValue(SectionPath(Section), Ident, RegValue::String(Value));
}

void TRegistryIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int32_t Value) {
    store_->SetValue(SectionPath(Section), Ident, RegValue::Integer(Value));
}

void TRegistryIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
    store_->SetValue(SectionPath(Section), Ident, RegValue::Boolean(Value));
}

void TRegistryIniFile::WriteFloat(const std::string& Section, const std::string& Ident, double Value) {
    store_->SetValue(SectionPath(Section), Ident, RegValue::Double(Value));
}

bool TRegistryIniFile::SectionExists(const std::string& Section) {
    return store_->KeyExists(SectionPath(Section));
}

bool TRegistryIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
    return store_->GetValue(SectionPath(Section), Ident).has_value();
}

std::vector<std::string> TRegistryIniFile::ReadSection(const std::string& Section) {
    return store_->ValueNames(SectionPath(Section));
}

std::vector<std::string> TRegistryIniFile::ReadSections() {
    return store_->SubKeyNames(base_);
}

void TRegistryIniFile::EraseSection(const std::string& Section) {
    store_->DeleteKey(SectionPath(Section));
}

void TRegistryIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
    store_->DeleteValue(SectionPath(Section), Ident);
}

void TRegistryIniFile::UpdateFile() {
    store_->FlushSoon();
}

} // namespace kel
