#pragma once
// The one way a file is saved: the content is written to a new temporary file
// beside the target and renamed over the target only when it is complete, so
// a failed save never destroys the previous file.
//
// The temporary has a random name and is created exclusively without
// following links (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600 while it is written),
// so nobody can plant a file or link under its name. The temporary is locked
// while it lives; a save removes the temporaries of its target that no save
// holds (left when a process ended in the middle of a save). Commit flushes the file
// to disk, gives it the target's permission bits (or those of a new file),
// renames it over the target and flushes the folder. On every failure, and
// when the writer is dropped without Commit, the temporary is removed.
// Failures raise EFCreateError (temporary cannot be made) or EWriteError,
// naming the target.
//
// The temporary is named "." NAME "." 16 hex digits ".tmp" and stays locked
// (flock) while it is written; a save starts by removing the temporaries of
// its target whose lock is free: what a killed save left.
#include <string>
#include <string_view>
#include <sys/types.h>

namespace kel::win {

class TSafeFileWriter {
public:
    // NewFileMode: the permission bits of the saved file when the target does
    // not exist yet; the process umask applies to it. An existing target
    // keeps its own permission bits.
    explicit TSafeFileWriter(std::string target, mode_t newFileMode = 0666);
    ~TSafeFileWriter();
    TSafeFileWriter(const TSafeFileWriter&) = delete;
    TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

    // The temporary's descriptor (open for reading and writing, seekable);
    // -1 after Commit or Discard. A writer may instead write the file by
    // TempName() (truncating it, or replacing it with a file of its own):
    // Commit takes the file found under that name.
    int Handle() const { return fd_; }
    const std::string& Target() const { return target_; }
    const std::string& TempName() const { return temp_; }

    // Writes all bytes at the descriptor's position.
    void Write(const void* data, size_t size);
    // Makes the written content the target's.
    void Commit();
    // Closes and removes the temporary; the target stays as it was.
    void Discard() noexcept;

private:
    [[noreturn]] void Fail(int err);

    std::string target_;
    std::string temp_;
    mode_t newFileMode_;
    int fd_ = -1;
    int lockFd_ = -1; // holds the temporary's lock until it is renamed or removed
};

// Saves bytes to target through TSafeFileWriter.
void SaveFileSafely(const std::string& target, std::string_view bytes, mode_t newFileMode = 0666);

} // namespace kel::win
