#pragma once
#include <QColor>
#include <QPixmap>
#include <QSize>

namespace tk {

// Device pixels to the program's pixels on the sharpest screen (2 at a scale of 200 %). Pictures drawn
// with this many pixels to each of theirs stay sharp where Qt enlarges the windows.
qreal pictureRatio();

// An empty picture of `size` in the program's pixels, with `ratio` device pixels to each of them and
// filled with `fill`. A painter on it works in the program's pixels, so drawing code needs no change.
QPixmap canvas(const QSize& size, const QColor& fill = Qt::transparent, qreal ratio = pictureRatio());

// A picture's size in the program's pixels, whatever its ratio.
QSize logicalSize(const QPixmap& pm);

} // namespace tk
