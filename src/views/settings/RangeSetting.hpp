#pragma once

// The labelled slider row for a continuous setting: the title on the leading side, then a slider on
// the range's grid and a read-out of the value with its unit. The row stores nothing: the page shows
// a value with setValue(), and the row writes through `write` only when the user moves the thumb to a
// grid value that differs from the one shown. Showing a value never writes, so a stored value off the
// grid or outside the range stays as it is until the user moves the slider.

#include "views/settings/RangeSettingPresenter.hpp"

#include <QLocale>
#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace quillmar {

class RangeSetting final : public QWidget {
public:
    RangeSetting(const RangeSpec& spec, const Localizer& localizer, std::function<void(double)> write,
                 QWidget* parent = nullptr);

    void setValue(double value);
    double value() const { return value_; }

    QSlider& slider() const { return *slider_; }
    QLabel& readout() const { return *readout_; }
    // The read-out's locale; the user's at start.
    void setReadoutLocale(const QLocale& locale);

private:
    void userMoved();
    void showValue();

    RangeSpec spec_;
    const Localizer& localizer_;
    std::function<void(double)> write_;
    QLocale locale_;
    double value_ = 0;
    QSlider* slider_;
    QLabel* readout_;
};

} // namespace quillmar
