// The desktop fixture programs' side of the line protocol that they share: what comes
// on standard input, read into whole lines. Header-only and with no other part of the
// tests' support, so that a fixture program links nothing but its desktop's library.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <optional>
#include <string>

namespace e2e {

class CommandLines {
public:
    // Takes what standard input holds now; false once it has ended.
    bool Read() {
        char buf[65536];
        const ssize_t n = read(0, buf, sizeof buf);
        if (n <= 0) return false;
        pending_.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    // The next whole line read, without its LF; nullopt until one is complete.
    std::optional<std::string> Next() {
        const std::size_t lf = pending_.find('\n');
        if (lf == std::string::npos) return std::nullopt;
        std::string line = pending_.substr(0, lf);
        pending_.erase(0, lf + 1);
        return line;
    }

private:
    std::string pending_;
};

}  // namespace e2e
