/*
 * Builds a row of four groups, each a label with a minus and a plus button, and turns clicks into
 * calls of the step callback. No rectangle is kept here: a click changes no label by itself, and
 * the numbers move when the owner calls sync() with the new rectangle.
 */
#include "views/settings/ZoneSteppers.hpp"

#include "models/Localizer.hpp"
#include "views/QtText.hpp"
#include "views/settings/SettingsForm.hpp"
#include "views/settings/SyncWidgets.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace quillmar {

namespace {

// The order here is the order on screen. Each axis needs an entry, since an axis left out would
// keep null pointers in its slot of steppers_ and sync() goes through this same table.
constexpr std::array<std::pair<ZoneAxis, std::string_view>, 4> titles{{
    {ZoneAxis::x, "X"},
    {ZoneAxis::y, "Y"},
    {ZoneAxis::width, "Width"},
    {ZoneAxis::height, "Height"},
}};

// Named by its glyph, and described by the stepper's title.
QToolButton* stepButton(const QString& glyph, const QString& title) {
    auto* button = new QToolButton();
    button->setText(glyph);
    button->setAccessibleDescription(title);
    button->setAutoRaise(false);
    return button;
}

} // namespace

ZoneSteppers::ZoneSteppers(const Localizer& localizer, std::function<void(ZoneAxis, bool)> step,
                           QWidget* parent)
    : QWidget(parent), localizer_(localizer) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    for (const auto& [axis, title] : titles) {
        const QString name = qtText(localizer_.text(title));
        Stepper stepper{axis, plainLabel(QString()), stepButton(QStringLiteral("−"), name),
                        stepButton(QStringLiteral("+"), name)};
        stepper.label->setWordWrap(false);
        // The callback and axis are captured by value, because both end with the constructor while
        // the buttons live on.
        QObject::connect(stepper.decrement, &QToolButton::clicked, this, [step, axis] { step(axis, false); });
        QObject::connect(stepper.increment, &QToolButton::clicked, this, [step, axis] { step(axis, true); });
        auto* one = new QHBoxLayout();
        one->setSpacing(4);
        one->addWidget(stepper.label);
        one->addWidget(stepper.decrement);
        one->addWidget(stepper.increment);
        row->addLayout(one);
        // Stored by the enum's value, the index stepper() uses, so the table above may be
        // reordered freely.
        steppers_[static_cast<std::size_t>(axis)] = stepper;
    }
    row->addStretch(1);
}

void ZoneSteppers::sync(Rect rect) {
    for (const auto& [axis, title] : titles)
        syncText(*stepper(axis).label, qtText(stepperLabel(localizer_.text(title), rect, axis)));
}

} // namespace quillmar
