#pragma once

// Simulated installed applications: a table of entries by the identifier they are found under, and
// launches scripted to start the application on the simulated desktop (showing windows later, or never)
// or to fail. Every lookup and every launch is recorded.

#include "platform/InstalledApplications.hpp"
#include "platform/sim/SimDesktop.hpp"
#include "platform/sim/SimWindow.hpp"
#include "runtime/Loop.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {

// How opening an installed application goes.
struct SimLaunch {
    // The launch fails with this text; nothing starts.
    std::optional<std::string> error{};
    // From the call to the completion; the application runs from the completion on.
    Duration delay{};
    // The started process; by default the next free one from 9000 up.
    std::optional<std::int32_t> pid{};
    // Opened `windowDelay` after the start, in order. None: the application never shows a window.
    std::vector<SimWindow> windows{};
    Duration windowDelay{};
};

class SimInstalledApplications final : public InstalledApplications {
public:
    SimInstalledApplications(Loop& loop, SimDesktop& desktop);
    SimInstalledApplications(const SimInstalledApplications&) = delete;
    SimInstalledApplications& operator=(const SimInstalledApplications&) = delete;

    // Makes `application` the answer for `identifier`. Once started it runs with `identifier` as its
    // bundle and the entry's name. Installing again under the same identifier replaces the entry.
    void install(std::string identifier, InstalledApplication application, SimLaunch launch = {});

    std::optional<InstalledApplication> applicationFor(std::string_view identifier) override;
    void findApplication(std::string identifier, LookupCompletion completion) override;
    void openApplication(const InstalledApplication& application, LaunchCompletion completion) override;

    std::vector<std::string> lookups;  // identifiers asked for, in order
    std::vector<std::string> launches; // entry ids opened, in order

private:
    struct Installed {
        std::string identifier;
        InstalledApplication application;
        SimLaunch launch;
    };

    const Installed* installedById(std::string_view id) const;
    std::int32_t freePid();
    void start(const Installed& installed, std::int32_t pid);

    Loop& loop_;
    SimDesktop& desktop_;
    std::map<std::string, Installed, std::less<>> table_; // by identifier
    std::int32_t nextPid_ = 9000;
    std::shared_ptr<SimInstalledApplications*> self_ = std::make_shared<SimInstalledApplications*>(this);
};

} // namespace quillmar
