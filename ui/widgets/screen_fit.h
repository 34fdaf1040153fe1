// Keeps a window within the screen it is shown on: no bigger than the
// screen's free area (less the frame) and moved so that all of it, title bar
// and bottom edge included, lies inside that area.
#pragma once

class QWidget;

namespace lumivex {

void keep_on_screen(QWidget& window);

}  // namespace lumivex
