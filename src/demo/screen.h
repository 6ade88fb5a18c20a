// The size of the display and of every scene's off-screen surface, in a
// header of its own so that code without SDL (the data-file checks) can use
// it too.
#pragma once

namespace demo {

// The display and every scene's off-screen surface: 320 x 240 RGB565.
constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 240;
constexpr int SCREEN_BYTES = SCREEN_WIDTH * SCREEN_HEIGHT * 2;  // 153600

}  // namespace demo
