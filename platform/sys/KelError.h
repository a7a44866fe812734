#pragma once
// The error hierarchy of the system. Messages are UTF-8, Japanese where the
// system's own text is Japanese. Exported functions catch these and return
// their result codes; nothing derived from here crosses an extern "C" edge.
#include <stdexcept>
#include <string>

namespace kel {

class EKelError : public std::runtime_error {
public:
    explicit EKelError(const std::string& message) : std::runtime_error(message) {}
};

// Streams: a short read, a failed write, a file that cannot be opened or created.
class EStreamError : public EKelError {
public:
    using EKelError::EKelError;
};
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// An index or value outside its permitted range.
class ERangeError : public EKelError {
public:
    using EKelError::EKelError;
};
// A text or value that cannot be converted (numbers, code pages).
class EConvertError : public EKelError {
public:
    using EKelError::EKelError;
};
// A file-system or device operation failed; carries the OS error number when known.
class EInOutError : public EKelError {
public:
    explicit EInOutError(const std::string& message, int errorCode = 0)
        : EKelError(message), errorCode_(errorCode) {}
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};
// Misuse of a list (index out of bounds, duplicate where none is allowed).
class EListError : public EKelError {
public:
    using EKelError::EKelError;
};
// The silent abort: ends an operation without a message to the user.
class EAbort : public EKelError {
public:
    EAbort() : EKelError("Operation aborted") {}
};
// An operation this build does not provide.
class ENotSupportedError : public EKelError {
public:
    using EKelError::EKelError;
};

} // namespace kel
