#pragma once
// The mark of a drawing that a window has open: a hidden file beside it,
// "." NAME ".~lock", holding the process number and the host name of its
// holder and locked (flock) for as long as the holder has the drawing open.
// A second window, of this process or of another, finds the lock taken and
// learns who holds it; a mark whose holder died is free again (the system
// drops a dead process's locks) and is taken over. The holder removes the
// file when it lets the drawing go.
//
// A folder where no mark can be made (read-only, say) gives no mark and no
// refusal: the drawing cannot be saved there anyway.
#include <memory>
#include <optional>
#include <string>

namespace kel::win {

struct TMarkHolder {
    long Pid = 0;
    std::string Host;
    // Whether the holder is this process (another window of it).
    bool ThisProcess() const;
};

class TOpenFileMark {
public:
    ~TOpenFileMark();
    TOpenFileMark(const TOpenFileMark&) = delete;
    TOpenFileMark& operator=(const TOpenFileMark&) = delete;

    // The mark of file, taken; null when another holds it (then *holder,
    // when given, says who; an empty holder when it did not say yet) or
    // when no mark can be made (*holder stays unset).
    static std::unique_ptr<TOpenFileMark> Take(const std::string& file,
                                               std::optional<TMarkHolder>* holder = nullptr);
    const std::string& File() const noexcept { return FFile; }

private:
    TOpenFileMark(std::string file, std::string markFile, int fd);
    std::string FFile, FMarkFile;
    int FFd;
};

// The name of file's mark beside it.
std::string OpenFileMarkName(const std::string& file);
// Who holds file open, when a live holder does.
std::optional<TMarkHolder> OpenFileHolder(const std::string& file);

} // namespace kel::win
