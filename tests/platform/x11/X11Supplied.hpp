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

// No desktop entries: nothing is found, so nothing is ever launched.
struct NoInstalledApplications final : InstalledApplications {
    std::optional<InstalledApplication> applicationFor(std::string_view) override { return std::nullopt; }
    void findApplication(std::string, LookupCompletion completion) override { completion(std::nullopt); }
    void openApplication(const InstalledApplication&, LaunchCompletion completion) override {
        completion(LaunchResult{std::nullopt, "no installed applications"});
    }
};

struct SuppliedParts {
    NoURLs urls;
    MemoryUserDefaults defaults;
    SimFiles files;
    SimLoginItem loginItem;
    NoInstalledApplications installed;

    X11Platform::Supplied supplied() { return {urls, defaults, files, loginItem, installed}; }
};

} // namespace quillmar::x11test
