#include "program/ProcessState.hpp"

#include <fstream>
#include <iterator>
#include <string>

namespace quillmar {

std::optional<char> stateIn(std::string_view stat) {
    // "PID (NAME) STATE …": the name ends at the last parenthesis of the line.
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string_view::npos || nameEnd + 2 >= stat.size() || stat[nameEnd + 1] != ' ')
        return std::nullopt;
    return stat[nameEnd + 2];
}

bool isStopped(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::optional<char> state = stateIn(stat);
    return state == 'T' || state == 't';
}

} // namespace quillmar
