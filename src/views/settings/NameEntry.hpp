#pragma once

// A name field beside the button that acts on the name, as a row of a settings group. What is typed is
// kept in the view state, so it outlives the page; the button hands on the name trimmed, unless it is
// blank, then empties the field.

#include "views/settings/SettingsForm.hpp"

#include <functional>
#include <string>

class QLineEdit;
class QPushButton;

namespace quillmar {

struct NameEntry {
    QLineEdit* field;
    QPushButton* action;
};

// `changed` runs after each edit and after the button has acted, for the page to enable the button.
NameEntry addNameEntry(FormGroup& group, std::string& typed, const QString& placeholder,
                       const QString& actionText, std::function<void(const std::string&)> act,
                       std::function<void()> changed);

} // namespace quillmar
