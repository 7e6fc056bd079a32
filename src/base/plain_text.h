// Text made for people to read from things a program holds: a list as a sentence names
// it, and bytes from a peer held to one printable line. Shared by every report that
// lists things or quotes what a peer said.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quindarvel {

// "A", "A and B", "A, B and C".
inline std::string SpokenList(const std::vector<std::string_view>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text.append(i + 1 == items.size() ? " and " : ", ");
        text.append(items[i]);
    }
    return text;
}

// The first `most` bytes of text, each control character a space, and "..." where some
// were left out: a line that can't break the report it is quoted in.
inline std::string PrintableLine(std::string_view text, std::size_t most) {
    std::string out;
    for (const char c : text.substr(0, most)) {
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    }
    return text.size() > most ? out + "..." : out;
}

}  // namespace quindarvel
