#include "platform/win/SettingsStore.h"

#include "platform/sys/FileErrors.h"
#include "platform/sys/KelError.h"
#include "platform/win/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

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

namespace {

// One value line's value; nullopt when its text does not read.
std::optional<RegValue> ReadValue(char type, const std::string& b) {
    const char* first = b.data();
    const char* last = b.data() + b.size();
    switch (type) {
    case 's':
        return RegValue::String(b);
    case 'e':
        return RegValue::String(b, true);
    case 'i':
    case 'b': {
        std::int32_t i = 0;
        auto r = std::from_chars(first, last, i);
        if (r.ec != std::errc() || r.ptr != last)
            return std::nullopt;
        return type == 'i' ? RegValue::Integer(i) : RegValue::Boolean(i != 0);
    }
    case 'd': {
        double d = 0;
        auto r = std::from_chars(first, last, d);
        if (r.ec != std::errc() || r.ptr != last)
            return std::nullopt;
        return RegValue::Double(d);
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
        return RegValue::Binary(std::move(bytes));
    }
    default:
        return std::nullopt;
    }
}

bool IsKnownType(char type) {
    return std::string_view("seibdx").find(type) != std::string_view::npos;
}

// A type letter a later version may use, with a body as this version
// writes bodies (no control characters): such a value is kept as written.
bool IsForeignValue(char type, std::string_view rawBody) {
    const bool letter =
        (type >= 'a' && type <= 'z') || (type >= 'A' && type <= 'Z') || (type >= '0' && type <= '9');
    if (!letter || IsKnownType(type))
        return false;
    for (unsigned char c : rawBody)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

} // namespace

SettingsStore::ParseResult SettingsStore::Parse(std::string_view text) {
    ParseResult result;
    Tree& tree = result.tree;
    // The key the value lines belong to; null before the first key and
    // after a key line that does not read, whose values then go nowhere.
    Key* current = nullptr;
    std::size_t pos = 0;
    std::size_t lineNo = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == ';')
            continue;
        const auto damaged = [&] { result.damagedLines.push_back(lineNo); };
        if (line[0] == '[') {
            current = nullptr;
            if (line.size() < 2 || line.back() != ']') {
                damaged();
                continue;
            }
            auto path = Unescape(line.substr(1, line.size() - 2));
            const std::string norm = path ? NormaliseKeyPath(*path) : std::string();
            if (norm.empty()) {
                damaged();
                continue;
            }
            // Parents exist implicitly.
            for (std::string p = ParentOf(norm); !p.empty(); p = ParentOf(p))
                tree.try_emplace(p, Key{p, {}, {}});
            auto [it, _] = tree.try_emplace(norm, Key{norm, {}, {}});
            current = &it->second;
            continue;
        }
        auto eq = line.find('=');
        if (!current || eq == std::string_view::npos || line.size() < eq + 3 || line[eq + 2] != ':') {
            damaged();
            continue;
        }
        auto name = Unescape(line.substr(0, eq));
        const char type = line[eq + 1];
        const std::string_view rawBody = line.substr(eq + 3);
        if (name && IsForeignValue(type, rawBody)) {
            current->values.erase(*name);
            current->foreign.insert_or_assign(*name, std::string(1, type) + ':' + std::string(rawBody));
            continue;
        }
        auto body = Unescape(rawBody);
        std::optional<RegValue> v;
        if (name && body)
            v = ReadValue(type, *body);
        if (!v) {
            damaged();
            continue;
        }
        current->foreign.erase(*name);
        current->values.insert_or_assign(*name, std::move(*v));
    }
    return result;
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
        for (const auto& [name, raw] : key.foreign)
            out += Escape(name, "=", true) + '=' + raw + '\n';
    }
    return out;
}

SettingsStore::FileRead SettingsStore::ReadFile(const std::string& fileName) {
    FileRead r;
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        r.error = errno;
        r.status = r.error == ENOENT || r.error == ENOTDIR ? ReadStatus::Missing : ReadStatus::Unreadable;
        return r;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            r.error = errno;
            ::close(fd);
            r.text.clear();
            r.status = ReadStatus::Unreadable;
            return r;
        }
        if (n == 0)
            break;
        r.text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    r.parsed = Parse(r.text);
    r.status = r.parsed.damagedLines.empty() ? ReadStatus::Ok : ReadStatus::Damaged;
    return r;
}

namespace {

std::mutex gNoticeMutex;
SettingsStore::NoticeHandler gNoticeHandler;
std::vector<std::string> gWaitingNotices;
// The files whose state was told already (once a process each).
std::vector<std::string> gToldFiles;

void Tell(const std::string& fileName, std::string text) {
    std::unique_lock lock(gNoticeMutex);
    if (std::find(gToldFiles.begin(), gToldFiles.end(), fileName) != gToldFiles.end())
        return;
    gToldFiles.push_back(fileName);
    std::fprintf(stderr, "warning: %s\n", text.c_str());
    if (!gNoticeHandler) {
        gWaitingNotices.push_back(std::move(text));
        return;
    }
    SettingsStore::NoticeHandler handler = gNoticeHandler;
    lock.unlock();
    handler(text);
}

} // namespace

void SettingsStore::SetNoticeHandler(NoticeHandler handler) {
    std::unique_lock lock(gNoticeMutex);
    gNoticeHandler = std::move(handler);
    if (!gNoticeHandler)
        return;
    std::vector<std::string> waiting;
    waiting.swap(gWaitingNotices);
    NoticeHandler h = gNoticeHandler;
    lock.unlock();
    for (const std::string& text : waiting)
        h(text);
}

namespace {

std::string DamagedLinesText(const std::string& fileName, const std::vector<std::size_t>& lines) {
    std::string s = "設定ファイル \"" + fileName + "\" の " + std::to_string(lines.size()) + " 行 (";
    for (std::size_t i = 0; i < lines.size() && i < 5; ++i)
        s += (i ? ", " : "") + std::to_string(lines[i]);
    s += lines.size() > 5 ? " ほか" : "";
    s +=
        " 行目) を読み取れません。読み取れた設定を使います。ファイルの元の内容は、次に設定を保存するとき \"" +
        fileName + ".damaged\" に残します。";
    return s;
}

} // namespace

void SettingsStore::EnsureLoaded() {
    if (loaded_)
        return;
    FileRead r = ReadFile(fileName_);
    tree_ = std::move(r.parsed.tree);
    loaded_ = true;
    if (r.status == ReadStatus::Damaged)
        Tell(fileName_, DamagedLinesText(fileName_, r.parsed.damagedLines));
    else if (r.status == ReadStatus::Unreadable)
        Tell(fileName_, CannotReadFileText(fileName_, r.error) +
                            "設定は既定値で始まります。このファイルは置き換えません。");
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
            tree.try_emplace(p, Key{p, {}, {}});
        if (c.kind == Change::SetValue) {
            Key& k = tree.find(c.key)->second;
            // A later version's value of that name gives way, its spelling stays.
            std::string name = c.name;
            if (auto f = k.foreign.find(name); f != k.foreign.end()) {
                name = f->first;
                k.foreign.erase(f);
            }
            k.values.insert_or_assign(std::move(name), c.value);
        }
        break;
    }
    case Change::DeleteValue: {
        auto it = tree.find(c.key);
        if (it != tree.end()) {
            it->second.values.erase(c.name);
            it->second.foreign.erase(c.name);
        }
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
    FileRead read = ReadFile(fileName_);
    Tree merged = std::move(read.parsed.tree);
    bool ok = false;
    if (read.status == ReadStatus::Damaged) {
        // The lines that did not read are kept, with the whole text as it
        // was, beside the store before it is replaced.
        bool kept = false;
        try {
            SaveFileSafely(fileName_ + ".damaged", read.text, 0600);
            kept = true;
        } catch (const EKelError&) {
        }
        if (!kept) {
            ::flock(lockFd, LOCK_UN);
            ::close(lockFd);
            return false;
        }
    } else if (read.status == ReadStatus::Unreadable) {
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
        ++fileWrites_;
    }
    return ok;
}

bool SettingsStore::FlushSoon() {
    std::lock_guard lock(mutex_);
    if (batchDepth_ > 0) {
        flushDue_ = true;
        return true;
    }
    return Flush();
}

std::size_t SettingsStore::FileWrites() {
    std::lock_guard lock(mutex_);
    return fileWrites_;
}

SettingsStore::Batch::Batch(SettingsStore& store) : store_(&store) {
    std::lock_guard lock(store_->mutex_);
    ++store_->batchDepth_;
}

SettingsStore::Batch::~Batch() {
    End();
}

bool SettingsStore::Batch::End() {
    if (!store_)
        return true;
    SettingsStore& s = *store_;
    store_ = nullptr;
    std::lock_guard lock(s.mutex_);
    if (--s.batchDepth_ > 0 || !s.flushDue_)
        return true;
    s.flushDue_ = false;
    return s.Flush();
}

} // namespace kel::win
