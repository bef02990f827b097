#pragma once

// Presses that reach our own windows, translated by the hot keys' own keyboard map and modifier
// mapping, so a recorded combination is grabbed on the very key that was pressed.

#include "platform/KeyTranslator.hpp"
#include "platform/x11/X11HotKeyGrabs.hpp"

namespace quillmar {

class X11KeyTranslator final : public KeyTranslator {
public:
    explicit X11KeyTranslator(const X11HotKeyGrabs& grabs) : grabs_(grabs) {}

    std::optional<KeyEventRecord> translate(const NativeKeyEvent& event) const override;

private:
    const X11HotKeyGrabs& grabs_;
};

} // namespace quillmar
