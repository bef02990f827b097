#pragma once

// What one key press in the shortcut recorder amounts to: a combination to bind, the user giving up
// (Escape alone), or a press that cannot be a global shortcut (no Control, Option or Command).

#include "models/Shortcut.hpp"
#include "platform/KeyTranslator.hpp"

#include <optional>
#include <string>

namespace quillmar {

struct CaptureResult {
    enum class Kind { shortcut, cancel, invalid };
    Kind kind = Kind::cancel;
    Shortcut shortcut{}; // for `shortcut` only

    friend bool operator==(const CaptureResult& a, const CaptureResult& b) {
        return a.kind == b.kind && a.shortcut == b.shortcut && a.shortcut.label == b.shortcut.label;
    }
};

// None for a press that reports nothing (a key repeat).
std::optional<CaptureResult> capture(const KeyEventRecord& event);

// A key's name in labels: the fixed name of a special key, else its characters upper-cased, else
// "Key " and its code.
std::string keyName(std::uint32_t keyCode, const std::optional<std::string>& characters);

} // namespace quillmar
