#pragma once

// The selected zone's four steppers, X, Y, Width and Height, each a read-out such as "X 25%" between a
// decrement and an increment button. A click only reports the axis and direction; the editor writes.

#include "models/Rect.hpp"
#include "views/settings/ZoneCanvasPresenter.hpp"

#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QToolButton;

namespace quillmar {

class Localizer;

class ZoneSteppers : public QWidget {
public:
    struct Stepper {
        ZoneAxis axis;
        QLabel* label;
        QToolButton* decrement;
        QToolButton* increment;
    };

    ZoneSteppers(const Localizer& localizer, std::function<void(ZoneAxis axis, bool increment)> step,
                 QWidget* parent = nullptr);

    // The read-outs of the zone's stored rectangle.
    void sync(Rect rect);

    const Stepper& stepper(ZoneAxis axis) const { return steppers_[static_cast<std::size_t>(axis)]; }

private:
    const Localizer& localizer_;
    std::array<Stepper, 4> steppers_{};
};

} // namespace quillmar
