#pragma once

// The entries of a colon-separated list of folders (PATH, XDG_DATA_DIRS), empty ones included: each
// reader decides what an empty entry means.

#include <algorithm>
#include <string_view>
#include <vector>

namespace quillmar {

inline std::vector<std::string_view> colonList(std::string_view list) {
    std::vector<std::string_view> entries;
    std::size_t start = 0;
    while (start <= list.size()) {
        const auto colon = std::min(list.find(':', start), list.size());
        entries.push_back(list.substr(start, colon - start));
        start = colon + 1;
    }
    return entries;
}

} // namespace quillmar
