#pragma once

// The Shortcuts section: every bindable command with its key combination or "Record…", the problem
// of a binding that could not be registered, and the reset to the default bindings.

#include "views/settings/KeyedRows.hpp"
#include "views/settings/SettingsPage.hpp"

#include <memory>
#include <string>

namespace quillmar {

class ShortcutRowView;

class ShortcutsPage final : public SettingsPage {
public:
    explicit ShortcutsPage(const SettingsContext& context);
    ~ShortcutsPage() override;

private:
    void sync() override;

    std::unique_ptr<KeyedRows<std::string, ShortcutRowView>> rows_;
};

} // namespace quillmar
