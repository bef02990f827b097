#pragma once

// The base of a settings section's page. A page builds its widgets once, then keeps them in step with
// the coordinator:
// - it watches the published values it shows; every notification of one loop turn becomes one call
//   of sync() on a later turn;
// - sync() sets widgets through the SyncWidgets helpers (signals blocked, unchanged values left alone)
//   and never writes anything back;
// - only user signals write (QAbstractSlider::actionTriggered, QComboBox::activated,
//   QAbstractButton::clicked, QLineEdit::textEdited), each edit as one change of the preferences, and
//   list rows by id, never by position.
// A derived page calls syncNow() at the end of its constructor, once its widgets exist.

#include "app/CoordinatorViewPort.hpp"
#include "models/Preferences.hpp"
#include "views/settings/CasePicker.hpp"
#include "views/settings/CoalescedSync.hpp"
#include "views/settings/RangeSettingPresenter.hpp"
#include "views/settings/SettingsContext.hpp"
#include "views/settings/SettingsForm.hpp"
#include "views/settings/SyncWidgets.hpp"

#include <QWidget>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

class QCheckBox;
class QVBoxLayout;

namespace quillmar {

class RangeSetting;

// The first record with `id`, else null.
template <class Record, class Id>
Record* findById(std::vector<Record>& records, const Id& id) {
    const auto found =
        std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.id == id; });
    return found == records.end() ? nullptr : &*found;
}
template <class Record, class Id>
const Record* findById(const std::vector<Record>& records, const Id& id) {
    return findById(const_cast<std::vector<Record>&>(records), id);
}

class SettingsPage : public QWidget {
public:
    explicit SettingsPage(const SettingsContext& context, QWidget* parent = nullptr);

    // Runs the pending sync, or a fresh one, at once.
    void syncNow() { sync_.runNow(); }
    bool syncPending() const { return sync_.pending(); }

protected:
    // Sets every widget from the coordinator's current state. Never writes.
    virtual void sync() = 0;

    CoordinatorViewPort& coordinator() const { return context_.coordinator; }
    const Localizer& localizer() const { return context_.localizer; }
    SettingsViewState& viewState() const { return context_.state; }

    // A fixed text, localized.
    QString text(std::string_view key) const;
    // A fixed text with texts filled into its "%@" marks, localized as one key.
    QString text(std::string_view key, std::initializer_list<std::string_view> arguments) const;

    template <class T>
    void watch(Published<T>& value) {
        sync_.watch(value);
    }
    void watchPreferences();
    // A sync on a later turn; for a control that a refused command must spring back.
    void scheduleSync() { sync_.schedule(); }

    // One saved change of the preferences. Ignored while syncing, so a sync can never write.
    void edit(const std::function<void(Preferences&)>& change);
    // One saved change of the first record with `id` in the list; nothing when it is gone.
    template <class Record, class Id, class Change>
    void editById(std::vector<Record> Preferences::*list, const Id& id, Change change) {
        if (!findById(coordinator().preferences().*list, id))
            return;
        edit([&](Preferences& preferences) { change(*findById(preferences.*list, id)); });
    }

    // A group of the form under `headerKey` (localized; empty for none), after the earlier ones.
    FormGroup& addGroup(std::string_view headerKey);

    // Rows bound to one field of the preferences: a user's change writes the field, syncFields()
    // shows the stored value.
    QCheckBox* addFieldToggle(FormGroup& group, std::string_view key, bool Preferences::*field);
    RangeSetting* addFieldRange(FormGroup& group, const RangeSpec& spec, double Preferences::*field);
    // The enumeration's cases in declaration order, titled by their titles.
    template <RawEnum E>
    QComboBox* addFieldPicker(FormGroup& group, std::string_view key, E Preferences::*field) {
        QComboBox* box = casePicker<E>(localizer());
        group.addLabelled(text(key), box);
        connect(box, &QComboBox::activated, this, [this, field](int index) {
            if (const auto chosen = caseAt<E>(index))
                edit([field, value = *chosen](Preferences& p) { p.*field = value; });
        });
        fieldSyncs_.push_back([box, field](const Preferences& p) { syncIndex(*box, caseIndex(p.*field)); });
        return box;
    }
    void syncFields();

private:
    void runSync();

    std::vector<std::function<void(const Preferences&)>> fieldSyncs_;

    SettingsContext context_;
    CoalescedSync sync_;
    QVBoxLayout* groups_;
    bool syncing_ = false;
};

} // namespace quillmar
