// A list as a sentence names it: "A", "A and B", "A, B and C". Shared by every text that
// lists things for people to read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quindarvel {

inline std::string SpokenList(const std::vector<std::string_view>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text.append(i + 1 == items.size() ? " and " : ", ");
        text.append(items[i]);
    }
    return text;
}

}  // namespace quindarvel
