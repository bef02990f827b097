#pragma once

// Whether the program starts when the user logs in.
//
// What an implementation must do (X11 desktops: an XDG autostart entry,
// `$XDG_CONFIG_HOME/autostart/<program>.desktop`, default `~/.config/autostart/`):
// - status: enabled when the entry exists, is a regular file and is not disabled (`Hidden=true`);
//   notRegistered when there is none; notFound when the program itself cannot be found to start;
//   requiresApproval never occurs on X11;
// - registerItem / unregisterItem: write the entry atomically with owner-only permissions, or remove
//   it; none on success, else the description of the failure shown to the user. Unregistering what
//   is not registered succeeds. Nothing else in the folder is touched.

#include <optional>
#include <string>

namespace quillmar {

// Numbered as the platform's login-item service numbers them.
enum class LoginItemStatus {
    notRegistered = 0,
    enabled = 1,
    requiresApproval = 2,
    notFound = 3,
};

class LoginItem {
public:
    virtual ~LoginItem() = default;

    virtual LoginItemStatus status() = 0;
    virtual std::optional<std::string> registerItem() = 0;
    virtual std::optional<std::string> unregisterItem() = 0;
};

} // namespace quillmar
