#pragma once

// The Tiling section: automatic tiling on or off, the default layout, the gap, margin and main-area
// ratio, and a layout per connected display.

#include "views/settings/KeyedRows.hpp"
#include "views/settings/SettingsPage.hpp"

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;

namespace quillmar {

class DisplayLayoutRow;

class TilingPage final : public SettingsPage {
public:
    explicit TilingPage(const SettingsContext& context);
    ~TilingPage() override;

private:
    void sync() override;
    void switchAutomatic(bool on);
    void chooseDisplayLayout(const std::string& displayID, int index);

    QCheckBox* automatic_;
    QComboBox* defaultLayout_;
    std::unique_ptr<KeyedRows<std::string, DisplayLayoutRow>> displays_;
};

} // namespace quillmar
