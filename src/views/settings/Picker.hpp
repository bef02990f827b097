#pragma once

// A picker as plain values: its options, each a title and the value it stands for, and the option the
// stored value selects. The display pickers of the rule editor and the layout editor share their rule
// here: a choice for no display, a choice that keeps a stored display which is not connected, then the
// connected displays.

#include "models/DisplayInfo.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quillmar {

template <typename Value>
struct PickerOption {
    std::string title;
    Value value;

    friend bool operator==(const PickerOption&, const PickerOption&) = default;
};

template <typename Value>
struct Picker {
    std::vector<PickerOption<Value>> options;
    // The option standing for the stored value; none when no option does.
    std::optional<std::size_t> selected;

    friend bool operator==(const Picker&, const Picker&) = default;

    // Marks the first option standing for `value`; none when no option does.
    void select(const Value& value) {
        selected.reset();
        for (std::size_t i = 0; i < options.size(); ++i)
            if (options[i].value == value) {
                selected = i;
                return;
            }
    }
};

// `none` (no display); `disconnected` standing for the stored display while no connected display has
// its id; then each connected display by name, in the given order.
Picker<std::optional<std::string>> displayPicker(const std::optional<std::string>& stored,
                                                 const std::vector<DisplayInfo>& displays, std::string none,
                                                 std::string disconnected);

} // namespace quillmar
