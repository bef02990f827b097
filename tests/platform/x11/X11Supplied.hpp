#pragma once

// What the program supplies to the X11 bundle besides X, as stand-ins that touch nothing on disk.

#include "platform/MemoryUserDefaults.hpp"
#include "platform/sim/SimFiles.hpp"
#include "platform/sim/SimLoginItem.hpp"
#include "platform/x11/X11Platform.hpp"

namespace quillmar::x11test {

struct NoURLs final : URLOpener {
    bool open(std::string_view) override { return false; }
};

struct SuppliedParts {
    NoURLs urls;
    MemoryUserDefaults defaults;
    SimFiles files;
    SimLoginItem loginItem;

    X11Platform::Supplied supplied() { return {urls, defaults, files, loginItem}; }
};

} // namespace quillmar::x11test
