#include "services/WindowServer.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

using WindowServer::VisibleWindow;

// Answers a scripted list and remembers the options it was asked with.
class ScriptedWindowList final : public WindowList {
public:
    std::optional<std::vector<WindowListEntry>> copyWindowInfo(std::uint32_t options) override {
        asked.push_back(options);
        return answer;
    }

    std::optional<std::vector<WindowListEntry>> answer;
    std::vector<std::uint32_t> asked;
};

WindowListEntry complete(std::int64_t number) {
    return {1.0, number, 300, Rect(10, 20, 640, 480), 0, "Window " + std::to_string(number), true};
}

template <typename Change>
WindowListEntry with(std::int64_t number, Change change) {
    auto entry = complete(number);
    change(entry);
    return entry;
}

TEST(WindowServerList, SkipsMalformedEntriesAndDefaultsOptionalKeys) {
    ScriptedWindowList list;
    list.answer = std::vector<WindowListEntry>{
        complete(1),
        with(2, [](auto& e) { e.alpha = 0.0; }),
        with(3, [](auto& e) { e.alpha = -0.5; }),
        with(4, [](auto& e) { e.alpha.reset(); }),
        with(5, [](auto& e) { e.alpha = 0.01; }),
        with(6, [](auto& e) { e.number.reset(); }),
        with(7, [](auto& e) { e.ownerPID.reset(); }),
        with(8, [](auto& e) { e.bounds.reset(); }),
        with(9,
             [](auto& e) {
                 e.layer.reset();
                 e.name.reset();
                 e.isOnscreen.reset();
             }),
        with(10,
             [](auto& e) {
                 e.layer = 25;
                 e.isOnscreen = false;
             }),
    };

    const auto windows = WindowServer::windows(list, 17);

    const Rect frame(10, 20, 640, 480);
    const std::vector<VisibleWindow> expected = {
        {1, 300, frame, 0, "Window 1", true},     {4, 300, frame, 0, "Window 4", true},
        {5, 300, frame, 0, "Window 5", true},     {9, 300, frame, 0, "", false},
        {10, 300, frame, 25, "Window 10", false},
    };
    EXPECT_EQ(windows, expected);
}

TEST(WindowServerList, AsksWithEachQuerysOptionsAndTreatsNoAnswerAsEmpty) {
    ScriptedWindowList list;
    EXPECT_TRUE(WindowServer::visibleWindows(list).empty());
    EXPECT_TRUE(WindowServer::allWindows(list).empty());
    EXPECT_EQ(list.asked, (std::vector<std::uint32_t>{17, 16}));
}

} // namespace
} // namespace quillmar
