/*
 * Keeps a slider, a read-out and a value in step in both directions. setValue() moves the thumb
 * and the text without writing, while a user's move turns the thumb's position into a grid value,
 * shows it and hands it to `write_`.
 */
#include "views/settings/RangeSetting.hpp"

#include "views/QtText.hpp"
#include "views/settings/SettingsStyle.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

namespace quillmar {

// The row keeps a reference to `localizer`, which must outlive it, and calls `write` unchecked, so
// it must not be empty.
RangeSetting::RangeSetting(const RangeSpec& spec, const Localizer& localizer,
                           std::function<void(double)> write, QWidget* parent)
    : QWidget(parent), spec_(spec), localizer_(localizer), write_(std::move(write)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString title = qtText(localizer_.text(spec_.title));
    auto* label = new QLabel(title);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label, 1);

    slider_ = new QSlider(Qt::Horizontal);
    slider_->setRange(0, gridPositions(spec_));
    slider_->setSingleStep(1);
    // Integer division gives 0 for fewer than ten steps; the lower bound of 1 keeps page moves
    // working there.
    slider_->setPageStep(std::max(1, gridPositions(spec_) / 10));
    slider_->setMaximumWidth(152);
    slider_->setAccessibleName(title);
    label->setBuddy(slider_);
    layout->addWidget(slider_, 1);

    readout_ = new QLabel();
    readout_->setTextFormat(Qt::PlainText);
    readout_->setFixedWidth(72);
    readout_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    applySecondary(*readout_);
    layout->addWidget(readout_);

    // Every user move (drag, click, key, wheel) comes as an action, with the new position set.
    connect(slider_, &QSlider::actionTriggered, this, [this](int) { userMoved(); });
    showValue();
}

void RangeSetting::setValue(double value) {
    value_ = value;
    showValue();
}

void RangeSetting::setReadoutLocale(const QLocale& locale) {
    locale_ = locale;
    showValue();
}

void RangeSetting::userMoved() {
    // The signal arrives before the slider's value() is updated, so the new place must be read
    // from sliderPosition().
    const double chosen = gridValue(spec_, slider_->sliderPosition());
    // One write per distinct value reached; none when the thumb stays at the value shown.
    if (chosen == value_)
        return;
    // Stored before writing, so a setValue() with the same number during the write finds nothing
    // to move.
    value_ = chosen;
    readout_->setText(rangeReadout(value_, spec_, locale_, localizer_));
    write_(chosen);
}

void RangeSetting::showValue() {
    // Only the thumb is rounded: with lower 0 and step 1, a value of 2.4 puts it at 2 while the
    // read-out still says 2.4.
    const int position = gridPosition(spec_, value_);
    if (slider_->sliderPosition() != position) {
        const QSignalBlocker block(slider_);
        slider_->setValue(position);
    }
    const QString text = rangeReadout(value_, spec_, locale_, localizer_);
    if (readout_->text() != text)
        readout_->setText(text);
}

} // namespace quillmar
