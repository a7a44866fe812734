#pragma once
// The network client of tile downloads on libcurl: HTTPS only (redirects
// too), peer and host verification on, connect and total time-outs, a body
// cap, status 200 only, and a body cut short by the server refused.
#include "engine/gis/WebTiles.h"

#include <chrono>
#include <string>

namespace kel {

struct TCurlFetchOptions {
    std::chrono::milliseconds ConnectTimeout{10000};
    std::chrono::milliseconds TotalTimeout{60000};
    // A file of trusted certificates in place of the system's (tests).
    std::string CaFile;
    long MaxRedirects = 3;
};

class TCurlTileFetcher final : public ITileFetcher {
public:
    explicit TCurlTileFetcher(TCurlFetchOptions options = {});
    // False on any failure; the body is then empty. A body longer than
    // maxBytes is a failure.
    bool Fetch(const std::string& url, std::size_t maxBytes, std::string& body) override;
    // The last failure's text (curl's message or the status), for logs.
    const std::string& LastError() const { return FLastError; }

private:
    TCurlFetchOptions FOptions;
    std::string FLastError;
};

// The process's fetcher over TCurlTileFetcher with the default options.
ITileFetcher& DefaultTileFetcher();

} // namespace kel
