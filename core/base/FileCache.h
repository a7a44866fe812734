#pragma once
// The process's cache of network files and the master folder.
//
// Readers of master and design data load whole files through LoadFromCache.
// Files on network paths stay in memory, keyed by the name as passed (without
// case) and checked against the file's last-write time, so repeated reads of
// an unchanged file cost one transfer. Only the main program holds the cache;
// a shared library forwards to the main program's exported LoadFromCache and
// loads directly when the program has none.
//
// Network paths here: names beginning with "//" or "\\", and names under one
// of the configured mount prefixes (none by default; KEL_NETWORK_MOUNTS, a
// ':'-separated list, adds prefixes at start).
#include "core/base/Stream.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kel {

// --- network paths ---
void SetNetworkMountPrefixes(std::vector<std::string> Prefixes);
std::vector<std::string> NetworkMountPrefixes();
bool IsNetworkFileName(const std::string& FileName);

// --- the cache ---

// How the cache reaches files; tests replace the parts.
struct TFileCacheAccess {
    // Last-write time (any monotonic unit); nullopt for a missing file.
    std::function<std::optional<int64_t>(const std::string&)> WriteTime;
    // Replaces the stream's content by the whole file; raises on failure.
    std::function<void(const std::string&, TMemoryStream&)> Load;
    std::function<bool(const std::string&)> IsNetwork;
    static TFileCacheAccess Default();
};

class TLoadFromCache {
public:
    // The most the cache holds; a load that brings the total above it
    // empties the cache once the caller has its data.
    static constexpr int64_t kMaxCacheBytes = 0xFFFFFF;

    struct TMyData {
        std::optional<int64_t> FLastDate; // none until a load succeeded
        TMemoryStream FStream;
    };

    TLoadFromCache();
    explicit TLoadFromCache(TFileCacheAccess Access);

    // Replaces Stream's content with the whole file; Stream's position is
    // kept. EFOpenError for a missing file (the cache is untouched then).
    void LoadFromFile(const std::string& FileName, TMemoryStream& Stream);
    void Clear();

    int64_t FileSize() const { return FFileSize; }
    std::size_t Count() const { return FItems.size(); }
    bool Contains(const std::string& FileName) const { return FItems.count(FileName) != 0; }

private:
    struct NoCaseLess {
        bool operator()(const std::string& a, const std::string& b) const noexcept;
    };
    TFileCacheAccess FAccess;
    std::map<std::string, std::unique_ptr<TMyData>, NoCaseLess> FItems;
    int64_t FFileSize = 0;
};

// The main program's cache (created on first use; only the main program uses it).
TLoadFromCache& ProcessFileCache();
// True when this code runs in the main program rather than in a shared library.
bool IsMainProgramModule();

// LoadFromCache of the running module, for the engine's readers: in the main
// program through ProcessFileCache(); in a library through the main program's
// export, or directly (position 0) when it has none.
void LoadFromCache(const std::string& FileName, TMemoryStream& Stream);

// The exported form: the file name in UTF-8 and a stream of this build.
// Result: 0 success, 1 the file is missing or cannot be opened, 2 the file
// cannot be read, 3 a null argument, 4 any other failure.
using TLoadFromCacheExport = int (*)(const char* FileName, TMemoryStream* Stream);
int LoadFromCacheEntry(const char* FileName, TMemoryStream* Stream) noexcept;
enum : int { lfcOk = 0, lfcOpenError = 1, lfcReadError = 2, lfcBadArgument = 3, lfcFailed = 4 };

// --- the master folder ---

// Shows the repair notice of the master folder; the UI installs one, the
// default writes it to stderr.
using TMasterFolderMessage = std::function<void(const std::string&)>;
TMasterFolderMessage SetMasterFolderMessageHandler(TMasterFolderMessage handler);

class TRegistryIniFile;
// The master folder of the program file ProgramFile, read from and written
// back to its settings key (Software\Kel\<file name>), with a trailing '/'.
std::string ResolveMasterFolder(const std::string& ProgramFile, TRegistryIniFile& Settings);
std::string ResolveMasterFolder(const std::string& ProgramFile);
// The master folder of the running program (see dwaGetAppFileName).
std::string GetMasterFolder();

} // namespace kel
