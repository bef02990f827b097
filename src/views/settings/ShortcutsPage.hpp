#pragma once

// The Shortcuts section: every bindable command with its key combination or "Record…", the problem
// of a binding that could not be registered, and the reset to the default bindings. Rows are built only
// for the commands in view (every workspace and layout adds one) and handed on as the list scrolls.

#include "views/settings/SettingsPage.hpp"
#include "views/settings/ShortcutsPresenter.hpp"
#include "views/settings/WindowedRows.hpp"

#include <string>
#include <vector>

namespace quillmar {

class ShortcutRowView;

class ShortcutsPage final : public SettingsPage {
public:
    explicit ShortcutsPage(const SettingsContext& context);
    ~ShortcutsPage() override;

private:
    void sync() override;

    WindowedRows<std::string, ShortcutRowView>* rows_;
    // What the rows show, as last synced.
    std::vector<ShortcutRow> shown_;
};

} // namespace quillmar
