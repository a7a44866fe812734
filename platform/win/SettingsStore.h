#pragma once
// The per-user settings store: the registry's keys and typed values, kept in
// a text file under $XDG_CONFIG_HOME/kel/ (KEL_CONFIG_HOME overrides the
// folder). Key paths keep the registry's form ("Software\Kel\<program>\<section>"),
// with the root key's name in front ("HKEY_CURRENT_USER\Software\...").
// Key and value names are matched case-insensitively (ASCII letters), their
// spelling is kept as first written.
//
// Changes collect in memory and reach the file on Flush(): the file is read
// again under an exclusive lock, the changes of this process are applied to
// it, and the result is written to a temporary file that is renamed over the
// old one, so a failed save never destroys the file and two processes do not
// lose each other's values. A line of the file that does not read is left
// out and every other line is kept; a value of a type a later version
// writes is kept as written and written back. The save that replaces a file
// with lines left out first keeps its whole text as "<file>.damaged". A
// file that exists but cannot be read is never replaced: the save fails and
// the changes stay pending. Either is told to the user once (a notice).
//
// This layer is self-contained: it reports failures by return values.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kel::win {

// Value types of the store. Integer and Boolean are 32-bit; Binary holds any
// bytes; Double is an 8-byte IEEE value.
enum class RegValueType { String, ExpandString, Integer, Boolean, Binary, Double };

struct RegValue {
    RegValueType type = RegValueType::String;
    std::string text;         // String, ExpandString (UTF-8)
    std::int32_t integer = 0; // Integer, Boolean (0 or 1)
    std::vector<std::uint8_t> binary;
    double number = 0.0;

    static RegValue String(std::string s, bool expand = false);
    static RegValue Integer(std::int32_t v);
    static RegValue Boolean(bool v);
    static RegValue Binary(std::vector<std::uint8_t> v);
    static RegValue Double(double v);
    friend bool operator==(const RegValue& a, const RegValue& b);
};

// ASCII case-insensitive ordering of names and key paths.
struct NameLess {
    bool operator()(const std::string& a, const std::string& b) const noexcept;
};
bool SameName(std::string_view a, std::string_view b) noexcept;

// A key path normalised: backslashes as separators, no empty components, no
// leading or trailing separator.
std::string NormaliseKeyPath(std::string_view path);

class SettingsStore {
public:
    // A store backed by the given file (need not exist yet).
    explicit SettingsStore(std::string fileName);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The process's store: <KEL_CONFIG_HOME or $XDG_CONFIG_HOME/kel or
    // ~/.config/kel>/settings.txt. Flushed at exit.
    static SettingsStore& Default();
    // The folder of the default store's file (with a trailing '/').
    static std::string DefaultFolder();

    const std::string& FileName() const noexcept { return fileName_; }

    bool KeyExists(std::string_view key);
    // Creates the key and its missing parents; false for an empty path.
    bool CreateKey(std::string_view key);
    // Deletes the key with all its subkeys and values; false when absent.
    bool DeleteKey(std::string_view key);
    std::vector<std::string> SubKeyNames(std::string_view key);
    std::vector<std::string> ValueNames(std::string_view key);

    std::optional<RegValue> GetValue(std::string_view key, std::string_view name);
    // Creates the key when needed.
    void SetValue(std::string_view key, std::string_view name, RegValue value);
    bool DeleteValue(std::string_view key, std::string_view name);

    // Writes pending changes; false (and the changes stay pending) when the
    // file cannot be written.
    bool Flush();
    // Forgets the in-memory state and pending changes and reads the file again.
    void Reload();

    // Several values written as one: while a batch of the store is open,
    // FlushSoon only notes that the file is due; it is written once, when
    // the outermost batch ends (a dialog's values, a command's).
    class Batch {
    public:
        explicit Batch(SettingsStore& store);
        // Ends the batch when End was not called; a failed write leaves the
        // changes pending for the next flush.
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Ends the batch: the outermost one writes what is due; false when
        // the file could not be written.
        bool End();

    private:
        SettingsStore* store_;
    };
    // Flush, or, while a batch is open, a note that the file is due (true).
    bool FlushSoon();
    // How often the store has rewritten its file (tests count the writes).
    std::size_t FileWrites();

    // What the user is to be told of a store's file (lines left out, a file
    // that cannot be read), as a message in the user's words; each file's
    // notice is given once in a process. Notices also go to stderr; those
    // given before a handler is set wait for it.
    using NoticeHandler = std::function<void(const std::string& text)>;
    static void SetNoticeHandler(NoticeHandler handler);

    // The file format, for the store itself and for tests.
    struct Key {
        std::string name;                                 // the key's full path as first spelled
        std::map<std::string, RegValue, NameLess> values; // names as first spelled
        // Values of types a later version writes: "<type>:<body>" as written.
        std::map<std::string, std::string, NameLess> foreign;
    };
    using Tree = std::map<std::string, Key, NameLess>; // full path -> key
    struct ParseResult {
        Tree tree;                             // every line that reads
        std::vector<std::size_t> damagedLines; // numbers (from 1) of the lines that do not
    };
    // Parses the text of a store file line by line.
    static ParseResult Parse(std::string_view text);
    static std::string Serialise(const Tree& tree);

private:
    struct Change {
        enum Kind { CreateKey, SetValue, DeleteValue, DeleteKey } kind;
        std::string key;
        std::string name;
        RegValue value;
    };
    enum class ReadStatus { Ok, Missing, Damaged, Unreadable };
    struct FileRead {
        ReadStatus status = ReadStatus::Ok;
        int error = 0;    // errno when missing or unreadable
        std::string text; // the file's bytes
        ParseResult parsed;
    };
    void EnsureLoaded();
    static FileRead ReadFile(const std::string& fileName);
    static void Apply(Tree& tree, const Change& c);

    std::string fileName_;
    std::recursive_mutex mutex_;
    bool loaded_ = false;
    Tree tree_;
    std::vector<Change> pending_;
    int batchDepth_ = 0;
    bool flushDue_ = false;
    std::size_t fileWrites_ = 0;
};

} // namespace kel::win
