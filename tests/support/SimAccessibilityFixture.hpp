/*
 * Runs the accessibility service on a simulated desktop and turns the desktop's call record into
 * text and counts that tests can compare. A test calls discover() or the service itself, then
 * reads back what reached the desktop. The record grows until it is cleared, so a test that wants
 * only the effect of one step clears it just before.
 */
#pragma once

// The accessibility service over a simulated desktop, for the service's tests.

#include "platform/AXNames.hpp"
#include "services/AccessibilityService.hpp"
#include "support/SimFixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmar::testing {

struct SimAccessibilityTest : ::testing::Test, SimFixture {
    // Bound to the desktop and log of the SimFixture base, which is built before this member and
    // destroyed after it.
    AccessibilityService service{desktop, log};

    std::vector<ManagedWindow> discover(const std::vector<RunningApp>& applications,
                                        const std::vector<DisplayInfo>& displays = oneDisplay()) {
        return run(service.discover(applications, displays));
    }

    // The writes and actions made since the calls were last cleared, as "name=value" lines.
    std::vector<std::string> writes() const {
        std::vector<std::string> lines;
        for (const SimCall& call : desktop.calls()) {
            if (call.kind == SimCallKind::action) {
                // An action carries no value worth showing, so its line is the bare name.
                lines.push_back(call.name);
            } else if (call.kind == SimCallKind::write) {
                lines.push_back(call.name + "=" + describe(call.value));
            }
        }
        return lines;
    }

    // Accessibility calls since the calls were last cleared (trust queries and run-loop attachment aside).
    std::size_t platformCalls() const {
        std::size_t count = 0;
        for (const SimCall& call : desktop.calls())
            if (call.kind != SimCallKind::trustQuery && call.kind != SimCallKind::attach &&
                call.kind != SimCallKind::detach)
                ++count;
        return count;
    }

    static std::string number(double value) {
        std::string text = std::to_string(value);
        // std::to_string writes six decimals, so 12.5 arrives as "12.500000" and becomes "12.5".
        // For 100 the erase stops at the point, leaving "100.", and the next step drops the point;
        // the zeros before it are kept.
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
        return text;
    }

    // A point reads "10,20", a size "800x600" and a flag "true" or "false".
    static std::string describe(const AXValue& value) {
        if (const auto* point = std::get_if<Point>(&value))
            return number(point->x) + "," + number(point->y);
        if (const auto* size = std::get_if<Size>(&value))
            return number(size->width) + "x" + number(size->height);
        if (const auto* flag = std::get_if<bool>(&value))
            return *flag ? "true" : "false";
        // Elements all read the same, so a test can see that one was written but not which.
        if (std::holds_alternative<AXElement>(value))
            return "window";
        return "?";
    }
};

} // namespace quillmar::testing
