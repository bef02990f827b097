#pragma once

// The Appearance section: the program's appearance and the look of the snap overlay.

#include "views/settings/SettingsPage.hpp"

#include <array>
#include <string_view>

class QComboBox;

namespace quillmar {

class AppearancePage final : public SettingsPage {
public:
    explicit AppearancePage(const SettingsContext& context);

    // The overlay tints offered, by stored name, in picker order.
    static constexpr std::array<std::string_view, 4> tints{"Accent", "Blue", "Mint", "Purple"};

private:
    void sync() override;

    QComboBox* tint_;
};

} // namespace quillmar
