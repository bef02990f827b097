#pragma once

// The loop fixture under the name the keyboard grab tests still use.

#include "X11LoopFixture.hpp"

namespace quillmar::x11test {

using LoopSessionTest = LoopTest;

} // namespace quillmar::x11test
