// The tile fetcher against a local HTTPS server with a certificate of the
// test's own: what it takes, and every body or peer it must refuse.
#include "engine/gis/CurlFetcher.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/types.h>

using namespace kel;
namespace fs = std::filesystem;

namespace {

class LocalHttps : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::system("command -v openssl >/dev/null 2>&1 && command -v python3 >/dev/null 2>&1") != 0)
            return;
        dir_ = fs::path(::testing::TempDir()) / ("tile-https-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        const std::string cert = (dir_ / "cert.pem").string(), key = (dir_ / "key.pem").string();
        const std::string other = (dir_ / "other.pem").string(), otherKey = (dir_ / "other-key.pem").string();
        const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                                 "-addext subjectAltName=IP:127.0.0.1 ";
        if (std::system((make + "-keyout " + key + " -out " + cert + " >/dev/null 2>&1").c_str()) != 0 ||
            std::system((make + "-keyout " + otherKey + " -out " + other + " >/dev/null 2>&1").c_str()) != 0)
            return;
        const std::string cmd = "exec python3 " KEL_GIS_TEST_DATA "/tile_server.py " + cert + " " + key;
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p)
            return;
        long port = 0, pid = 0;
        if (std::fscanf(p, "%ld %ld", &port, &pid) == 2) {
            port_ = int(port);
            pid_ = pid_t(pid);
        }
        pipe_ = p;
        ca_ = cert;
        otherCa_ = other;
    }
    static void TearDownTestSuite() {
        if (pid_ > 0)
            ::kill(pid_, SIGTERM);
        if (pipe_)
            ::pclose(pipe_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void SetUp() override {
        if (port_ == 0)
            GTEST_SKIP() << "no local HTTPS server (openssl or python3 missing)";
    }
    static std::string Url(const std::string& path, const char* scheme = "https") {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    static TCurlTileFetcher Trusting(const std::string& ca) {
        TCurlFetchOptions o;
        o.CaFile = ca;
        o.ConnectTimeout = std::chrono::milliseconds(5000);
        o.TotalTimeout = std::chrono::milliseconds(10000);
        return TCurlTileFetcher(o);
    }
    static inline fs::path dir_;
    static inline std::string ca_, otherCa_;
    static inline int port_ = 0;
    static inline pid_t pid_ = 0;
    static inline FILE* pipe_ = nullptr;
};

} // namespace

TEST_F(LocalHttps, TakesABodyFromATrustedPeer) {
    TCurlTileFetcher f = Trusting(ca_);
    std::string body = "old";
    ASSERT_TRUE(f.Fetch(Url("/ok.png"), 1000, body)) << f.LastError();
    EXPECT_EQ(body, std::string("\x89PNG\r\n\x1a\n", 8) + "tile-body");
    EXPECT_TRUE(IsTileImage(body));
    // An HTTPS redirect is followed.
    ASSERT_TRUE(f.Fetch(Url("/to-https"), 1000, body)) << f.LastError();
    EXPECT_TRUE(IsTileImage(body));
}

TEST_F(LocalHttps, RefusesWhatItMustNotTake) {
    struct Case {
        const char* name;
        std::string url;
        std::string ca;
        std::size_t cap;
    };
    const Case cases[] = {
        {"peer not trusted (system store)", Url("/ok.png"), "", 1000},
        {"peer signed by another authority", Url("/ok.png"), otherCa_, 1000},
        {"plain HTTP address", Url("/ok.png", "http"), ca_, 1000},
        {"other scheme", "file:///etc/hostname", ca_, 1000},
        {"redirect to plain HTTP", Url("/to-http"), ca_, 1000},
        {"body over the cap without a declared length", Url("/big"), ca_, 1000},
        {"declared length over the cap", Url("/declared-big"), ca_, 1000},
        {"body cut short", Url("/partial"), ca_, 5000},
        {"status 404", Url("/missing"), ca_, 1000},
    };
    for (const Case& c : cases) {
        TCurlTileFetcher f = Trusting(c.ca);
        std::string body = "old";
        EXPECT_FALSE(f.Fetch(c.url, c.cap, body)) << c.name;
        EXPECT_TRUE(body.empty()) << c.name;
        EXPECT_FALSE(f.LastError().empty()) << c.name;
    }
}

TEST_F(LocalHttps, TheCacheKeepsNothingOfARefusedBody) {
    // A tile cache over the fetcher: the oversize answer is not written, and
    // the address is not asked again while it is remembered as failed.
    struct Counting : ITileFetcher {
        TCurlTileFetcher* Inner;
        std::string Url;
        int Calls = 0;
        bool Fetch(const std::string&, std::size_t maxBytes, std::string& body) override {
            ++Calls;
            return Inner->Fetch(Url, maxBytes, body);
        }
    };
    TCurlTileFetcher f = Trusting(ca_);
    Counting c;
    c.Inner = &f;
    c.Url = Url("/partial");
    const fs::path root = dir_ / "cache";
    TTileCache cache(root.string());
    TTileHosts hosts;
    hosts.Gsi = "tiles.example.invalid";
    EXPECT_EQ(cache.Tile(TTileImg::GsiXYZ, 15, 1, 2, hosts, c), "");
    EXPECT_EQ(cache.Tile(TTileImg::GsiXYZ, 15, 1, 2, hosts, c), "");
    EXPECT_EQ(c.Calls, 1);
    std::error_code ec;
    std::size_t files = 0;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); ++it)
        files += it->is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 0u);
}
