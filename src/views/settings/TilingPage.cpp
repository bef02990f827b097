/*
 * Shows the automatic tiling switch, the default layout, the spacing ranges and one layout picker
 * per display. The switch and the layout pickers send commands to the coordinator instead of
 * editing the preferences, and each handler then schedules a sync, so a control whose command
 * changed nothing returns to the stored value. sync() copies the state into the controls and
 * matches the display rows to the connected displays by id.
 */
#include "views/settings/TilingPage.hpp"

#include "views/QtText.hpp"
#include "views/StatusMenuModel.hpp"
#include "views/settings/LengthUnit.hpp"
#include "views/settings/TilingPresenter.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace quillmar {

namespace {

constexpr RangeSpec gapRange{"Window gap", 0, 48, 1, lengthUnit, 1};
constexpr RangeSpec marginRange{"Screen margin", 0, 64, 1, lengthUnit, 1};
// Kept as a fraction and shown as a percentage: 0.2 to 0.8 reads as 20 to 80 %, in steps of 1 %.
constexpr RangeSpec ratioRange{"Primary window width", 0.2, 0.8, 0.01, "%", 100};

} // namespace

// One display's picker, labelled with the display's name as it stands.
class DisplayLayoutRow final : public QWidget {
public:
    explicit DisplayLayoutRow(const Localizer& localizer) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        name = plainLabel(QString());
        row->addWidget(name, 1);
        picker = new QComboBox();
        // Takes entry 0, which moves each layout one entry down; displayChoiceIndex() and
        // displayChoiceAt() count on this order.
        picker->addItem(qtText(localizer.text("Use Default")));
        addCases<Tiling>(*picker, localizer);
        name->setBuddy(picker);
        row->addWidget(picker, 0, Qt::AlignRight | Qt::AlignVCenter);
    }

    QLabel* name;
    QComboBox* picker;
};

TilingPage::TilingPage(const SettingsContext& context) : SettingsPage(context) {
    FormGroup& tiling = addGroup("Automatic tiling");
    automatic_ = toggle(text("Arrange eligible windows automatically"));
    tiling.addRow(automatic_);
    // clicked, not toggled: it answers the user's press but not setChecked(), so a sync cannot
    // start a switch.
    connect(automatic_, &QCheckBox::clicked, this, [this](bool on) { switchAutomatic(on); });
    defaultLayout_ = casePicker<Tiling>(localizer());
    tiling.addLabelled(text("Default layout"), defaultLayout_);
    // The command stores the layout; the picker follows once it is published.
    connect(defaultLayout_, &QComboBox::activated, this, [this](int index) {
        // An index that stands for no layout stores nothing.
        if (const auto chosen = caseAt<Tiling>(index))
            coordinator().setDefaultLayout(*chosen);
        scheduleSync();
    });
    addFieldRange(tiling, gapRange, &Preferences::gap);
    addFieldRange(tiling, marginRange, &Preferences::margin);
    addFieldRange(tiling, ratioRange, &Preferences::ratio);

    FormGroup& perDisplay = addGroup("Per display");
    displays_ = std::make_unique<KeyedRows<std::string, DisplayLayoutRow>>(perDisplay.rows());

    watch(coordinator().automatic);
    watch(coordinator().trusted);
    watch(coordinator().displays);
    watchPreferences();
    syncNow();
}

TilingPage::~TilingPage() = default;

void TilingPage::switchAutomatic(bool on) {
    // The menu's switch, run only when the value really changes; a refusal publishes nothing, so the
    // toggle is set back from the coordinator's state.
    if (on != coordinator().automatic.get())
        toggleAutomatic(coordinator());
    scheduleSync();
}

void TilingPage::chooseDisplayLayout(const std::string& displayID, int index) {
    // Looks the display up again by id, so the command gets its current description; if it was
    // disconnected while the picker was open, nothing is stored.
    for (const DisplayInfo& display : coordinator().displays.get()) {
        if (display.id == displayID) {
            coordinator().setDisplayLayout(displayChoiceAt(index), display);
            break;
        }
    }
    scheduleSync();
}

void TilingPage::sync() {
    const Preferences& p = coordinator().preferences();
    const bool automatic = coordinator().automatic.get();
    syncChecked(*automatic_, automatic);
    // Enabled for trusted false and automatic true, so tiling can still be turned off; disabled
    // only when both are false.
    syncEnabled(*automatic_, automaticToggleEnabled(coordinator().trusted.get(), automatic));
    syncIndex(*defaultLayout_, caseIndex(p.layout));
    syncFields();
    displays_->reconcile(
        coordinator().displays.get(), [](const DisplayInfo& display) { return display.id; },
        [this](const DisplayInfo& display) {
            auto* row = new DisplayLayoutRow(localizer());
            // The id is captured by value because `display` is only a reference passed to this
            // callback, while the connection lasts as long as the row.
            connect(row->picker, &QComboBox::activated, this,
                    [this, id = display.id](int index) { chooseDisplayLayout(id, index); });
            return row;
        },
        [&p](DisplayLayoutRow& row, const DisplayInfo& display) {
            syncText(*row.name, qtText(display.name));
            syncIndex(*row.picker, displayChoiceIndex(displayChoice(display, p.displayLayouts)));
        });
}

} // namespace quillmar
