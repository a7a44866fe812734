#pragma once
// LandXML output read back by an independent reader (xmllint).
#include <cstdio>
#include <fstream>
#include <string>

#include <stdlib.h>
#include <unistd.h>

namespace kel::test {

// Checks that xml is well-formed and answers the text of an XPath
// expression over it, as xmllint gives it (without its final line break).
inline std::string XmlLint(const std::string& xml, const std::string& xpath) {
    char tmpl[] = "/tmp/landxmlXXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0)
        return "no temp";
    ::close(fd);
    {
        std::ofstream f(tmpl, std::ios::binary);
        f << xml;
    }
    const std::string cmd = "xmllint --noout " + std::string(tmpl) + " 2>&1 && xmllint --xpath '" + xpath +
                            "' " + std::string(tmpl) + " 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof(buf), p))
            out.append(buf, n);
        pclose(p);
    }
    std::remove(tmpl);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

} // namespace kel::test
