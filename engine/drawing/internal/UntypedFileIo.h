#pragma once
// The untyped-file operations of the records: their stored forms on a file,
// a failed read or write raising EInOutError (UntypedFileIo).
#include "engine/drawing/BrelPoint.h"

#define KEL_UNTYPED_FILE_IO(T)                                                                               \
    void T::Read(TFileStream& F) {                                                                           \
        UntypedFileIo(F, [this](TStream& S) { ReadStm(S); });                                                \
    }                                                                                                        \
    void T::Write(TFileStream& F) const {                                                                    \
        UntypedFileIo(F, [this](TStream& S) { WriteStm(S); });                                               \
    }
