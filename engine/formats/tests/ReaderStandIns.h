#pragma once
// Test readers in place of the readers of format records, as the
// conversion dialog calls them: a record gets the stand-in (a bare record
// of that name, offered by the dialog, is registered when there is none,
// with the open kind and gate given), and the destructor puts every
// reader back as it was.
#include "engine/formats/ExchangeFormats.h"
#include "platform/sys/KelError.h"

#include <string>
#include <utility>
#include <vector>

namespace kel {

class TReaderStandIns {
public:
    TReaderStandIns() = default;
    TReaderStandIns(const TReaderStandIns&) = delete;
    TReaderStandIns& operator=(const TReaderStandIns&) = delete;
    ~TReaderStandIns() {
        for (auto it = FOld.rbegin(); it != FOld.rend(); ++it)
            SetFormatReader(it->first, std::move(it->second));
    }
    // Replaces the named record's reader (null: takes it away); the record
    // is offered by the conversion dialog from then on.
    void Set(const std::string& name, TFormatReader r) {
        const TExchangeFormat* f = FindFormat(name);
        if (!f)
            throw EKelError("no exchange format " + name);
        FOld.emplace_back(name, ReaderOf(*f));
        TExchangeFormat offer;
        offer.Name = name;
        offer.Options = foConversionDialog;
        RegisterExchangeFormat(std::move(offer));
        SetFormatReader(name, std::move(r));
    }
    // A record for a kind of a module the test program does not link.
    void Register(const std::string& name, TDwaOpenFileType kind, std::vector<std::string> exts,
                  TFormatSwitches gate, TFormatReader r) {
        if (!FindFormat(name)) {
            TExchangeFormat f;
            f.Name = name;
            f.OpenKind = kind;
            f.Extensions = std::move(exts);
            f.Description = name;
            f.ConvertGate = gate;
            RegisterExchangeFormat(std::move(f));
        }
        Set(name, std::move(r));
    }

private:
    std::vector<std::pair<std::string, TFormatReader>> FOld;
};

} // namespace kel
