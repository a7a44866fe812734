/*
 * Downloads one web address into a string with libcurl and reduces the outcome to true with a
 * complete body, or false with an empty body and a stored error text. Each fetch makes its own
 * curl handle, so no option carries over from one call to the next. The body arrives through a
 * write callback that enforces the size cap, and the callback's overflow flag is read after the
 * transfer to choose the error text.
 */
#include "engine/gis/CurlFetcher.h"

#include "core/base/AnsiTextHelpers.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace kel {
namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TSink {
    std::string* Body;
    std::size_t Max;
    bool Overflow = false;
};

// Takes the body until it passes the cap; then stops the transfer.
size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<TSink*>(user);
    const size_t n = size * count;
    // The sum is tested before appending, so Body never grows past Max: with Max 10 and 8 bytes
    // held, 2 more are taken, while 3 return 0, which curl treats as a write error.
    if (s->Body->size() + n > s->Max) {
        s->Overflow = true;
        return 0;
    }
    s->Body->append(data, n);
    return n;
}

bool StartsWithHttps(const std::string& url) {
    constexpr std::string_view kScheme = "https://";
    return url.size() > kScheme.size() &&
           SameTextAnsi(std::string_view(url).substr(0, kScheme.size()), kScheme);
}

} // namespace

TCurlTileFetcher::TCurlTileFetcher(TCurlFetchOptions options) : FOptions(std::move(options)) {}

bool TCurlTileFetcher::Fetch(const std::string& url, std::size_t maxBytes, std::string& body) {
    body.clear();
    FLastError.clear();
    if (!StartsWithHttps(url)) {
        FLastError = "not an HTTPS address";
        return false;
    }
    GlobalInit();
    std::unique_ptr<CURL, void (*)(CURL*)> h(curl_easy_init(), curl_easy_cleanup);
    if (!h) {
        FLastError = "curl_easy_init failed";
        return false;
    }
    TSink sink{&body, maxBytes};
    char err[CURL_ERROR_SIZE] = {};
    CURL* c = h.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // The scheme test at the top sees only the first address; this limit holds for the addresses a
    // redirect leads to.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, FOptions.MaxRedirects);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!FOptions.CaFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, FOptions.CaFile.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(FOptions.ConnectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(FOptions.TotalTimeout.count()));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    // A declared size over the cap is refused before the body comes.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBytes));
    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (rc != CURLE_OK || sink.Overflow || status != 200) {
        // Tested before rc because an overflow also ends the transfer with curl's write error,
        // whose text would hide the real cause.
        if (sink.Overflow || rc == CURLE_FILESIZE_EXCEEDED)
            FLastError = "body larger than " + std::to_string(maxBytes) + " bytes";
        else if (rc != CURLE_OK)
            FLastError = err[0] ? std::string(err) : std::string(curl_easy_strerror(rc));
        else
            FLastError = "HTTP status " + std::to_string(status);
        // An error page or the first part of a body may already be in the string.
        body.clear();
        return false;
    }
    return true;
}

ITileFetcher& DefaultTileFetcher() {
    static TCurlTileFetcher fetcher;
    return fetcher;
}

} // namespace kel
