#pragma once
#include <QPixmap>

// The pictures of the program's message box, drawn rather than shipped.
namespace msgboxpictures {

// The twelve icons, 32 x 32 pixels: 0 information, 1 warning, 2 error, 3 question, 4 computer,
// 5 circuit card, 6 screen before a globe, 7 power button, 8 magnifying glass, 9 keys,
// 10 loudspeaker, 11 two persons. Any other index gives an empty picture.
QPixmap icon(int index);
// The default icon: a four-coloured flag emblem, 53 x 43 pixels.
QPixmap defaultIcon();
// The close button's face: the word "اغلاق" in white on dark blue.
QPixmap closeButtonFace(const QSize& size, bool pressed = false);

} // namespace msgboxpictures
