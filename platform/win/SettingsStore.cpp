#include "platform/win/SettingsStore.h"

#include "platform/sys/KelError.h"
#include "platform/win/SafeFile.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kel::win {

namespace {

constexpr std::string_view kHeader = "; Kel settings store 1";

inline unsigned char Fold(unsigned char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

bool StartsWithFolded(std::string_view s, std::string_view prefix) noexcept {
    return s.size() >= prefix.size() && SameName(s.substr(0, prefix.size()), prefix);
}

// Percent-escapes '%', control characters and the given extra characters.
std::string Escape(std::string_view s, std::string_view extra, bool escapeLead) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        bool esc = c == '%' || c < 0x20 || c == 0x7F ||
                   extra.find(static_cast<char>(c)) != std::string_view::npos ||
                   (escapeLead && i == 0 && (c == '[' || c == ';' || c == ' '));
        if (esc) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<std::string> Unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size())
            return std::nullopt;
        unsigned v = 0;
        auto r = std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16);
        if (r.ec != std::errc() || r.ptr != s.data() + i + 3)
            return std::nullopt;
        out += static_cast<char>(v);
        i += 2;
    }
    return out;
}

std::string ParentOf(std::string_view path) {
    auto p = path.rfind('\\');
    return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p));
}

} // namespace

RegValue RegValue::String(std::string s, bool expand) {
    RegValue v;
    v.type = expand ? RegValueType::ExpandString : RegValueType::String;
    v.text = std::move(s);
    return v;
}
RegValue RegValue::Integer(std::int32_t i) {
    RegValue v;
    v.type = RegValueType::Integer;
    v.integer = i;
    return v;
}
RegValue RegValue::Boolean(bool b) {
    RegValue v;
    v.type = RegValueType::Boolean;
    v.integer = b ? 1 : 0;
    return v;
}
RegValue RegValue::Binary(std::vector<std::uint8_t> b) {
    RegValue v;
    v.type = RegValueType::Binary;
    v.binary = std::move(b);
    return v;
}
RegValue RegValue::Double(double d) {
    RegValue v;
    v.type = RegValueType::Double;
    v.number = d;
    return v;
}

bool operator==(const RegValue& a, const RegValue& b) {
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case RegValueType::String:
    case RegValueType::ExpandString:
        return a.text == b.text;
    case RegValueType::Integer:
    case RegValueType::Boolean:
        return a.integer == b.integer;
    case RegValueType::Binary:
        return a.binary == b.binary;
    case RegValueType::Double:
        return std::memcmp(&a.number, &b.number, sizeof(double)) == 0;
    }
    return false;
}

bool NameLess::operator()(const std::string& a, const std::string& b) const noexcept {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = Fold(static_cast<unsigned char>(a[i])), y = Fold(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

bool SameName(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string NormaliseKeyPath(std::string_view path) {
    std::string out;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && (path[i] == '\\' || path[i] == '/'))
            ++i;
        std::size_t j = i;
        while (j < path.size() && path[j] != '\\' && path[j] != '/')
            ++j;
        if (j > i) {
            if (!out.empty())
                out += '\\';
            out.append(path.substr(i, j - i));
        }
        i = j;
    }
    return out;
}

SettingsStore::SettingsStore(std::string fileName) : fileName_(std::move(fileName)) {}

SettingsStore::~SettingsStore() {
    Flush();
}

std::string SettingsStore::DefaultFolder() {
    std::string dir;
    if (const char* k = std::getenv("KEL_CONFIG_HOME"); k && *k) {
        dir = k;
    } else if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x && x[0] == '/') {
        dir = std::string(x) + "/kel";
    } else {
        const char* h = std::getenv("HOME");
        dir = std::string(h && *h ? h : "/tmp") + "/.config/kel";
    }
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

SettingsStore& SettingsStore::Default() {
    static SettingsStore store(DefaultFolder() + "settings.txt");
    return store;
}

std::optional<SettingsStore::Tree> SettingsStore::Parse(std::string_view text) {
    Tree tree;
    Key* current = nullptr;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            if (line.size() < 2 || line.back() != ']')
                return std::nullopt;
            auto path = Unescape(line.substr(1, line.size() - 2));
            if (!path)
                return std::nullopt;
            std::string norm = NormaliseKeyPath(*path);
            if (norm.empty())
                return std::nullopt;
            // Parents exist implicitly.
            for (std::string p = ParentOf(norm); !p.empty(); p = ParentOf(p))
                tree.try_emplace(p, Key{p, {}});
            auto [it, _] = tree.try_emplace(norm, Key{norm, {}});
            current = &it->second;
            continue;
        }
        if (!current)
            return std::nullopt;
        auto eq = line.find('=');
        if (eq == std::string_view::npos || line.size() < eq + 3 || line[eq + 2] != ':')
            return std::nullopt;
        auto name = Unescape(line.substr(0, eq));
        auto body = Unescape(line.substr(eq + 3));
        if (!name || !body)
            return std::nullopt;
        RegValue v;
        const std::string& b = *body;
        const char* first = b.data();
        const char* last = b.data() + b.size();
        switch (line[eq + 1]) {
        case 's':
            v = RegValue::String(b);
            break;
        case 'e':
            v = RegValue::String(b, true);
            break;
        case 'i':
        case 'b': {
            std::int32_t i = 0;
            auto r = std::from_chars(first, last, i);
            if (r.ec != std::errc() || r.ptr != last)
                return std::nullopt;
            v = line[eq + 1] == 'i' ? RegValue::Integer(i) : RegValue::Boolean(i != 0);
            break;
        }
        case 'd': {
            double d = 0;
            auto r = std::from_chars(first, last, d);
            if (r.ec != std::errc() || r.ptr != last)
                return std::nullopt;
            v = RegValue::Double(d);
            break;
        }
        case 'x': {
            if (b.size() % 2)
                return std::nullopt;
            std::vector<std::uint8_t> bytes;
            bytes.reserve(b.size() / 2);
            for (std::size_t i = 0; i < b.size(); i += 2) {
                unsigned x = 0;
                auto r = std::from_chars(first + i, first + i + 2, x, 16);
                if (r.ec != std::errc() || r.ptr != first + i + 2)
                    return std::nullopt;
                bytes.push_back(static_cast<std::uint8_t>(x));
            }
            v = RegValue::Binary(std::move(bytes));
            break;
        }
        default:
            return std::nullopt;
        }
        current->values.insert_or_assign(*name, std::move(v));
    }
    return tree;
}

std::string SettingsStore::Serialise(const Tree& tree) {
    std::string out(kHeader);
    out += '\n';
    for (const auto& [path, key] : tree) {
        out += "\n[" + Escape(key.name, "]", false) + "]\n";
        for (const auto& [name, v] : key.values) {
            out += Escape(name, "=", true);
            out += '=';
            char buf[64];
            switch (v.type) {
            case RegValueType::String:
                out += "s:" + Escape(v.text, "", false);
                break;
            case RegValueType::ExpandString:
                out += "e:" + Escape(v.text, "", false);
                break;
            case RegValueType::Integer:
            case RegValueType::Boolean: {
                auto r = std::to_chars(buf, buf + sizeof buf, v.integer);
                out += v.type == RegValueType::Integer ? "i:" : "b:";
                out.append(buf, r.ptr);
                break;
            }
            case RegValueType::Double: {
                auto r = std::to_chars(buf, buf + sizeof buf, v.number);
                out += "d:";
                out.append(buf, r.ptr);
                break;
            }
            case RegValueType::Binary: {
                static const char* hex = "0123456789abcdef";
                out += "x:";
                for (auto c : v.binary) {
                    out += hex[c >> 4];
                    out += hex[c & 15];
                }
                break;
            }
            }
            out += '\n';
        }
    }
    return out;
}

SettingsStore::ReadStatus SettingsStore::ReadFile(const std::string& fileName, Tree& tree) {
    tree.clear();
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Unreadable;
    std::string text;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return ReadStatus::Unreadable;
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    auto parsed = Parse(text);
    if (!parsed)
        return ReadStatus::Damaged;
    tree = std::move(*parsed);
    return ReadStatus::Ok;
}

void SettingsStore::EnsureLoaded() {
    if (loaded_)
        return;
    switch (ReadFile(fileName_, tree_)) {
    case ReadStatus::Damaged:
        std::fprintf(stderr, "warning: the settings file %s is damaged; it is read as empty\n",
                     fileName_.c_str());
        break;
    case ReadStatus::Unreadable:
        std::fprintf(stderr, "warning: the settings file %s cannot be read; it is read as empty\n",
                     fileName_.c_str());
        break;
    default:
        break;
    }
    loaded_ = true;
}

void SettingsStore::Reload() {
    std::lock_guard lock(mutex_);
    pending_.clear();
    loaded_ = false;
    EnsureLoaded();
}

void SettingsStore::Apply(Tree& tree, const Change& c) {
    switch (c.kind) {
    case Change::CreateKey:
    case Change::SetValue: {
        for (std::string p = c.key; !p.empty(); p = ParentOf(p))
            tree.try_emplace(p, Key{p, {}});
        if (c.kind == Change::SetValue)
            tree.find(c.key)->second.values.insert_or_assign(c.name, c.value);
        break;
    }
    case Change::DeleteValue: {
        auto it = tree.find(c.key);
        if (it != tree.end())
            it->second.values.erase(c.name);
        break;
    }
    case Change::DeleteKey: {
        const std::string prefix = c.key + '\\';
        for (auto it = tree.begin(); it != tree.end();) {
            if (SameName(it->first, c.key) || StartsWithFolded(it->first, prefix))
                it = tree.erase(it);
            else
                ++it;
        }
        break;
    }
    }
}

bool SettingsStore::KeyExists(std::string_view key) {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    std::string k = NormaliseKeyPath(key);
    return !k.empty() && tree_.count(k) != 0;
}

bool SettingsStore::CreateKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    std::string k = NormaliseKeyPath(key);
    if (k.empty())
        return false;
    if (tree_.count(k))
        return true;
    Change c{Change::CreateKey, k, {}, {}};
    Apply(tree_, c);
    pending_.push_back(std::move(c));
    return true;
}

bool SettingsStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    std::string k = NormaliseKeyPath(key);
    if (k.empty() || !tree_.count(k))
        return false;
    Change c{Change::DeleteKey, k, {}, {}};
    Apply(tree_, c);
    pending_.push_back(std::move(c));
    return true;
}

std::vector<std::string> SettingsStore::SubKeyNames(std::string_view key) {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    std::vector<std::string> out;
    std::string k = NormaliseKeyPath(key);
    std::string prefix = k.empty() ? std::string() : k + '\\';
    for (const auto& [path, entry] : tree_) {
        if (!StartsWithFolded(path, prefix) || path.size() == prefix.size())
            continue;
        std::string rest = path.substr(prefix.size());
        if (rest.find('\\') == std::string::npos)
            out.push_back(entry.name.substr(prefix.size()));
    }
    return out;
}

std::vector<std::string> SettingsStore::ValueNames(std::string_view key) {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    std::vector<std::string> out;
    auto it = tree_.find(NormaliseKeyPath(key));
    if (it != tree_.end())
        for (const auto& [name, v] : it->second.values)
            out.push_back(name);
    return out;
}

std::optional<RegValue> SettingsStore::GetValue(std::string_view key, std::string_view name) {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    auto it = tree_.find(NormaliseKeyPath(key));
    if (it == tree_.end())
        return std::nullopt;
    auto v = it->second.values.find(std::string(name));
    if (v == it->second.values.end())
        return std::nullopt;
    return v->second;
}

void SettingsStore::SetValue(std::string_view key, std::string_view name, RegValue value) {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    std::string k = NormaliseKeyPath(key);
    if (k.empty())
        return;
    Change c{Change::SetValue, k, std::string(name), std::move(value)};
    Apply(tree_, c);
    pending_.push_back(std::move(c));
}

bool SettingsStore::DeleteValue(std::string_view key, std::string_view name) {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    std::string k = NormaliseKeyPath(key);
    auto it = tree_.find(k);
    if (it == tree_.end() || !it->second.values.count(std::string(name)))
        return false;
    Change c{Change::DeleteValue, k, std::string(name), {}};
    Apply(tree_, c);
    pending_.push_back(std::move(c));
    return true;
}

bool SettingsStore::Flush() {
    std::lock_guard lock(mutex_);
    if (pending_.empty())
        return true;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path file(fileName_);
    fs::path dir = file.parent_path();
    if (!dir.empty() && !fs::exists(dir, ec)) {
        fs::create_directories(dir, ec);
        if (!ec)
            ::chmod(dir.c_str(), 0700);
    }
    // One writer at a time: the lock file sits beside the store.
    std::string lockName = fileName_ + ".lock";
    int lockFd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return false;
    while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
    }
    Tree merged;
    const ReadStatus status = ReadFile(fileName_, merged);
    bool ok = false;
    if (status == ReadStatus::Damaged) {
        // The damaged text is kept beside the store before it is replaced.
        bool kept = false;
        std::ifstream in(fileName_, std::ios::binary);
        if (in) {
            const std::string damaged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!in.bad()) {
                try {
                    SaveFileSafely(fileName_ + ".damaged", damaged, 0600);
                    kept = true;
                } catch (const EKelError&) {
                }
            }
        }
        if (!kept) {
            ::flock(lockFd, LOCK_UN);
            ::close(lockFd);
            return false;
        }
    } else if (status == ReadStatus::Unreadable) {
        // Never replace settings that could not be read.
        ::flock(lockFd, LOCK_UN);
        ::close(lockFd);
        return false;
    }
    for (const auto& c : pending_)
        Apply(merged, c);
    std::string text = Serialise(merged);

    // The store is private to its user.
    try {
        SaveFileSafely(fileName_, text, 0600);
        ok = true;
    } catch (const EKelError&) {
        ok = false;
    }
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
    if (ok) {
        tree_ = std::move(merged);
        pending_.clear();
    }
    return ok;
}

} // namespace kel::win
