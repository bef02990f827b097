/*
 * Gives each snap position its share of a unit square as x, y, width and height, with y growing
 * downwards, so the bottom half starts at y 0.5.
 */
#include "models/Snap.hpp"

namespace quillmar {

std::optional<Rect> unitRect(Snap snap) {
    // The thirds are the double quotients themselves, so cells line up with other code computing them.
    const double third = 1.0 / 3.0;
    const double twoThirds = 2.0 / 3.0;
    // Without a default label, compilers that check enum switches can report a position that has
    // no case.
    switch (snap) {
    case Snap::left:
        return Rect(0, 0, 0.5, 1);
    case Snap::right:
        return Rect(0.5, 0, 0.5, 1);
    case Snap::top:
        return Rect(0, 0, 1, 0.5);
    case Snap::bottom:
        return Rect(0, 0.5, 1, 0.5);
    case Snap::topLeft:
        return Rect(0, 0, 0.5, 0.5);
    case Snap::topRight:
        return Rect(0.5, 0, 0.5, 0.5);
    case Snap::bottomLeft:
        return Rect(0, 0.5, 0.5, 0.5);
    case Snap::bottomRight:
        return Rect(0.5, 0.5, 0.5, 0.5);
    case Snap::leftThird:
        return Rect(0, 0, third, 1);
    case Snap::centerThird:
        return Rect(third, 0, third, 1);
    // Starts at 2/3 and is 1/3 wide: across 1200 points, that is 800 to 1200.
    case Snap::rightThird:
        return Rect(twoThirds, 0, third, 1);
    case Snap::leftTwo:
        return Rect(0, 0, twoThirds, 1);
    case Snap::rightTwo:
        return Rect(third, 0, twoThirds, 1);
    case Snap::topThird:
        return Rect(0, 0, 1, third);
    case Snap::middleThird:
        return Rect(0, third, 1, third);
    case Snap::bottomThird:
        return Rect(0, twoThirds, 1, third);
    case Snap::maximize:
        return Rect(0, 0, 1, 1);
    // These two have no fixed share of the area, so callers must handle an empty result.
    case Snap::center:
    case Snap::restore:
        return std::nullopt;
    }
    // Reached for a value cast from outside the enumeration.
    return std::nullopt;
}

} // namespace quillmar
