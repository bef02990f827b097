#include "views/settings/ZoneEditor.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillmar {

ZoneEditor::ZoneEditor(const SettingsContext& context, LayoutEdit edit, QWidget* trailingButton,
                       QWidget* parent)
    : QWidget(parent), context_(context), edit_(std::move(edit)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    if (trailingButton)
        buttons->addWidget(trailingButton);
    column->addLayout(buttons);
}

void ZoneEditor::show(const CustomLayout*) {}

} // namespace quillmar
