/*
 * Builds the drag, stacking and system tiling groups and binds most controls directly to fields of
 * Preferences. The constructor keeps pointers to the rows that come and go; sync() refreshes the
 * bound fields and then shows or hides those rows by what stackRows() returns. Both the
 * preferences and the screen capture permission are watched, because the warning depends on the
 * two together.
 */
#include "views/settings/SnappingPage.hpp"

#include "views/SymbolIcon.hpp"
#include "views/settings/LengthUnit.hpp"
#include "views/settings/RangeSetting.hpp"
#include "views/settings/SnappingPresenter.hpp"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace quillmar {

namespace {

constexpr RangeSpec thresholdRange{"Edge threshold", 8, 65, 1, lengthUnit, 1};
constexpr RangeSpec sensitivityRange{"Minimum drag distance", 3, 25, 1, lengthUnit, 1};
// Shares its title with the range below but edits another field: this delay, for dragging, may be
// 0, while the hover preview's starts at 0.05 s.
constexpr RangeSpec activationDelayRange{"Preview delay", 0, 0.8, 0.05, "s", 1};
constexpr RangeSpec previewDelayRange{"Preview delay", 0.05, 0.8, 0.05, "s", 1};

} // namespace

SnappingPage::SnappingPage(const SettingsContext& context) : SettingsPage(context) {
    FormGroup& drag = addGroup("Drag to snap");
    addFieldToggle(drag, "Enable drag-to-snap", &Preferences::dragEnabled);
    addFieldToggle(drag, "Use thirds at screen edges", &Preferences::thirds);
    addFieldToggle(drag, "Use saved custom zones inside displays", &Preferences::customDrag);
    addFieldPicker(drag, "Required modifier", &Preferences::dragModifier);
    addFieldRange(drag, thresholdRange, &Preferences::threshold);
    addFieldRange(drag, sensitivityRange, &Preferences::sensitivity);
    addFieldRange(drag, activationDelayRange, &Preferences::activationDelay);

    FormGroup& stacks = addGroup("Stacks and cascades");
    addFieldPicker(stacks, "Visible strip", &Preferences::stackReveal);
    stacks.addText(
        text("Automatic shows title bars, and switches to left edges in short, wide areas such as "
             "horizontal thirds. Applies the next time you stack. Cascades always show the top and "
             "left edges."),
        Font::callout, true);
    addFieldToggle(stacks, "Show a preview when hovering a visible strip", &Preferences::stackPreviews);
    previewDelayRow_ = addFieldRange(stacks, previewDelayRange, &Preferences::previewDelay);
    // Keeps the picker's parent, not the picker, so that sync() hides the whole row.
    previewSizeRow_ = addFieldPicker(stacks, "Preview size", &Preferences::previewSize)->parentWidget();

    auto* symbol = new QLabel();
    symbol->setPixmap(symbolIcon("exclamationmark.triangle").pixmap(16, 16));
    QLabel* warning = plainLabel(text("Screen Recording is needed for previews"));
    applyTextColor(*warning, statusOrange());
    warningRow_ = stacks.addRow(widgetRow({symbol, warning}));
    setUpCapture_ = button(text("Set Up Screen Recording in General"));
    setUpCaptureRow_ = stacks.addRow(widgetRow({setUpCapture_}));
    // Only switches the settings to the General section; the permission is not requested here.
    connect(setUpCapture_, &QPushButton::clicked, this,
            [this] { coordinator().settingsSection = SettingsSection::general; });
    stacks.addText(text("Click a visible strip to bring that window to the front slot, so every other strip "
                        "stays reachable."),
                   Font::callout, true);

    addGroup("System tiling")
        .addText(
            text("Your window manager can also act on edge drags. Assign Quillmar a modifier or turn off "
                 "edge tiling in the window manager's settings if both respond."),
            Font::body, true);

    watchPreferences();
    watch(coordinator().screenCaptureGranted);
    // Last, because sync() dereferences the row pointers assigned above.
    syncNow();
}

void SnappingPage::sync() {
    const Preferences& p = coordinator().preferences();
    syncFields();
    // With previews on and no permission all four rows show; with the permission only the delay
    // and the size remain; with previews off all four are hidden, even while the permission is
    // missing.
    const StackRows rows = stackRows(p.stackPreviews, coordinator().screenCaptureGranted.get());
    syncVisible(*previewDelayRow_, rows.previewRows);
    syncVisible(*previewSizeRow_, rows.previewRows);
    syncVisible(*warningRow_, rows.captureWarning);
    syncVisible(*setUpCaptureRow_, rows.captureWarning);
}

} // namespace quillmar
