#pragma once

// A discovery as the program's refresh makes it: the running applications, then the accessibility
// service's discovery of their windows, in one task on the loop. Shared by the tests and the bench.

#include "models/ManagedWindow.hpp"
#include "platform/Platform.hpp"
#include "runtime/qt/QtLoop.hpp"
#include "services/AccessibilityService.hpp"

#include <optional>
#include <vector>

namespace quillmar::x11test {

// The windows found; none when the loop did not finish it within `limit`.
std::optional<std::vector<ManagedWindow>> discoverOnLoop(QtLoop& loop, Platform& platform,
                                                         AccessibilityService& service,
                                                         Duration limit = std::chrono::seconds(5));

} // namespace quillmar::x11test
