/*
 * Binds most controls straight to a field of Preferences, but handles the preview color itself
 * because it is stored by name. A choice writes the name through edit(), and sync() turns the
 * stored name back into a list position.
 */
#include "views/settings/AppearancePage.hpp"

#include "models/Titles.hpp"

#include <QComboBox>

#include <algorithm>

namespace quillmar {

namespace {

constexpr RangeSpec opacityRange{"Preview opacity", 0.08, 0.72, 0.01, "%", 100};

// -1 for a stored name that no entry offers: nothing is shown as chosen and nothing is written.
int tintIndex(std::string_view tint) {
    // A position in tints is also the picker's index, as the constructor adds the entries in this
    // order: "Mint" gives 2.
    const auto& tints = AppearancePage::tints;
    const auto found = std::find(tints.begin(), tints.end(), tint);
    return found == tints.end() ? -1 : static_cast<int>(found - tints.begin());
}

} // namespace

AppearancePage::AppearancePage(const SettingsContext& context) : SettingsPage(context) {
    FormGroup& group = addGroup("Appearance");
    addFieldPicker(group, "App appearance", &Preferences::appearance);
    tint_ = new QComboBox();
    for (const std::string_view tint : tints)
        tint_->addItem(qtText(tintTitle(tint, localizer())));
    group.addLabelled(text("Preview color"), tint_);
    addFieldRange(group, opacityRange, &Preferences::opacity);
    addFieldToggle(group, "Animate snap previews", &Preferences::animate);

    // activated fires only for a choice made by the user, so the index set in sync() is not
    // written back.
    connect(tint_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(tints.size()))
            edit([name = std::string(tints[static_cast<std::size_t>(index)])](Preferences& p) {
                p.overlayTint = name;
            });
    });

    watchPreferences();
    // Comes after the controls are built, since sync() dereferences tint_.
    syncNow();
}

void AppearancePage::sync() {
    const Preferences& p = coordinator().preferences();
    syncIndex(*tint_, tintIndex(p.overlayTint));
    syncFields();
}

} // namespace quillmar
