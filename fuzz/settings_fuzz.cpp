// The settings store (platform/win/SettingsStore.h).
// The input is first read as a store file: a text the parser takes is
// written out again, and that text parses to the same tree and serialises
// to itself. The same bytes then drive the store's calls on a file of its
// own: a value set is read back as set, and everything flushed to the file
// loads again in a new store exactly as it was.
#include "fuzz/FuzzSupport.h"
#include "platform/win/SettingsStore.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace {

using kel::win::RegValue;
using kel::win::RegValueType;
using kel::win::SettingsStore;

bool SameValue(const RegValue& a, const RegValue& b) {
    // NaN payloads do not survive the text form; NaN stays NaN.
    if (a.type == RegValueType::Double && b.type == RegValueType::Double && std::isnan(a.number))
        return std::isnan(b.number);
    return a == b;
}

bool SameTree(const SettingsStore::Tree& a, const SettingsStore::Tree& b) {
    if (a.size() != b.size())
        return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->second.name != ib->second.name || ia->second.values.size() != ib->second.values.size() ||
            ia->second.foreign != ib->second.foreign)
            return false;
        for (auto va = ia->second.values.begin(), vb = ib->second.values.begin();
             va != ia->second.values.end(); ++va, ++vb)
            if (va->first != vb->first || !SameValue(va->second, vb->second))
                return false;
    }
    return true;
}

// Everything the store shows through its calls: keys (as spelled) with
// their values.
using Snapshot = std::map<std::string, std::map<std::string, RegValue>>;

void Walk(SettingsStore& s, const std::string& key, Snapshot& out, int depth) {
    KEL_FUZZ_CHECK(depth < 200);
    auto& values = out[key];
    for (const std::string& n : s.ValueNames(key)) {
        auto v = s.GetValue(key, n);
        KEL_FUZZ_CHECK(v.has_value());
        values.emplace(n, *v);
    }
    for (const std::string& sub : s.SubKeyNames(key))
        Walk(s, key.empty() ? sub : key + "\\" + sub, out, depth + 1);
}

bool SameSnapshot(const Snapshot& a, const Snapshot& b) {
    if (a.size() != b.size())
        return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first || ia->second.size() != ib->second.size())
            return false;
        for (auto va = ia->second.begin(), vb = ib->second.begin(); va != ia->second.end(); ++va, ++vb)
            if (va->first != vb->first || !SameValue(va->second, vb->second))
                return false;
    }
    return true;
}

// Key paths and names from a few colliding parts (case variants, both
// separators) or raw bytes.
std::string Part(kel::fuzz::Input& in) {
    static const char* parts[] = {"Software", "SOFTWARE", "Kel", "kel", "a", "A",
                                  "x y",      "[s]",      ";c",  "=",   "%"};
    const std::uint8_t b = in.Byte();
    if (b < 200)
        return parts[b % std::size(parts)];
    return in.Bytes(24);
}

std::string Path(kel::fuzz::Input& in) {
    std::string p;
    const int n = static_cast<int>(in.Range(0, 4));
    for (int i = 0; i < n; ++i) {
        if (i)
            p += in.Bit() ? "\\" : "/";
        p += Part(in);
    }
    return p;
}

RegValue Value(kel::fuzz::Input& in) {
    switch (in.Byte() % 6) {
    case 0:
        return RegValue::String(in.Bytes(64));
    case 1:
        return RegValue::String(in.Bytes(64), true);
    case 2:
        return RegValue::Integer(in.Take<std::int32_t>());
    case 3:
        return RegValue::Boolean(in.Bit());
    case 4: {
        const std::string b = in.Bytes(64);
        return RegValue::Binary(std::vector<std::uint8_t>(b.begin(), b.end()));
    }
    default:
        return RegValue::Double(in.Take<double>());
    }
}

std::string StoreFile() {
    static const std::string name = (std::filesystem::temp_directory_path() /
                                     ("kel-fuzz-settings-" + std::to_string(::getpid()) + ".txt"))
                                        .string();
    return name;
}

void RunCalls(kel::fuzz::Input& in) {
    const std::string file = StoreFile();
    std::filesystem::remove(file);
    Snapshot before;
    {
        SettingsStore s(file);
        for (int step = 0; step < 64 && !in.Empty(); ++step) {
            const std::uint8_t op = in.Byte() % 6;
            const std::string key = Path(in);
            switch (op) {
            case 0:
                KEL_FUZZ_CHECK(s.CreateKey(key) == !kel::win::NormaliseKeyPath(key).empty());
                break;
            case 1:
                s.DeleteKey(key);
                KEL_FUZZ_CHECK(!s.KeyExists(key) || kel::win::NormaliseKeyPath(key).empty());
                break;
            case 2:
                s.DeleteValue(key, Part(in));
                break;
            case 3:
                s.Flush();
                break;
            default: {
                const std::string name = Part(in);
                const RegValue v = Value(in);
                s.SetValue(key, name, v);
                auto back = s.GetValue(key, name);
                if (!kel::win::NormaliseKeyPath(key).empty()) {
                    KEL_FUZZ_CHECK(back.has_value());
                    KEL_FUZZ_CHECK(SameValue(*back, v));
                }
                break;
            }
            }
        }
        Walk(s, "", before, 0);
        KEL_FUZZ_CHECK(s.Flush());
    }
    SettingsStore again(file);
    Snapshot after;
    Walk(again, "", after, 0);
    KEL_FUZZ_CHECK(SameSnapshot(before, after));
    std::filesystem::remove(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        // What reads of any text is written so that it reads again whole.
        const auto parsed = SettingsStore::Parse(text);
        const std::string once = SettingsStore::Serialise(parsed.tree);
        const auto again = SettingsStore::Parse(once);
        KEL_FUZZ_CHECK(again.damagedLines.empty());
        KEL_FUZZ_CHECK(SameTree(parsed.tree, again.tree));
        KEL_FUZZ_CHECK(SettingsStore::Serialise(again.tree) == once);
    }
    // The calls are driven only by inputs that start with a zero byte, so
    // the parser's text inputs and the call programs stay apart.
    if (size > 1 && data[0] == 0) {
        kel::fuzz::Input in(data + 1, size - 1);
        RunCalls(in);
    }
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    // Store files written by the store's own serialiser.
    SettingsStore::Tree tree;
    auto add = [&](const std::string& key, const std::string& name, RegValue v) {
        auto& k = tree.try_emplace(key, SettingsStore::Key{key, {}, {}}).first->second;
        k.values.insert_or_assign(name, std::move(v));
    };
    add("HKEY_CURRENT_USER\\Software\\Kel\\Vistrel\\Form", "Left", RegValue::Integer(-120));
    add("HKEY_CURRENT_USER\\Software\\Kel\\Vistrel\\Form", "Caption", RegValue::String("道路 [表示]=%1;"));
    add("HKEY_CURRENT_USER\\Software\\Kel\\Vistrel\\Form", "[lead", RegValue::String("x\ny\r\t", true));
    add("HKEY_CURRENT_USER\\Software\\Kel\\Vistrel", "Scale", RegValue::Double(0.1));
    add("HKEY_CURRENT_USER\\Software\\Kel\\Vistrel", "On", RegValue::Boolean(true));
    add("HKEY_CURRENT_USER\\Software\\Kel\\Vistrel", "Blob", RegValue::Binary({0, 1, 0x7F, 0x80, 0xFF}));
    add("HKEY_CURRENT_USER\\Software\\Kel", "Huge", RegValue::Double(-1e308));
    out.push_back(SettingsStore::Serialise(tree));
    out.push_back(SettingsStore::Serialise({}));
    // Damaged lines among good ones, and a value of a later version's type.
    out.push_back("[K]\nA=i:1\nX=i:nan\nNew=q:%5B1\n[bad%zz]\nB=i:2\nno value\n[K\\L]\nC=x:0a\n");
    // A call program: zero byte, then operations.
    SeedWriter w;
    w.Byte(0);
    for (std::uint8_t op : {0, 4, 4, 2, 3, 4, 1}) {
        w.Byte(op).Put<std::uint32_t>(2).Byte(0).Byte(1).Byte(2); // key "Software\Kel"
        if (op == 2)
            w.Byte(4);
        if (op == 4)
            w.Byte(5).Byte(2).Put<std::int32_t>(7);
    }
    out.push_back(w.Str());
}

} // namespace kel::fuzz
