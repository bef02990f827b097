/*
 * Prunes both frame maps by the same test: an entry stays only while its window is listed.
 */
#include "layouts/FrameHistory.hpp"

namespace quillmar {

void FrameHistory::retain(const std::unordered_set<WindowID>& windows) {
    const auto gone = [&](const auto& entry) { return !windows.contains(entry.first); };
    std::erase_if(original, gone);
    std::erase_if(previous, gone);
}

} // namespace quillmar
