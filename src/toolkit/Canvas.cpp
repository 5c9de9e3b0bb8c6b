/*
 * Makes pictures that stay sharp on scaled screens, sized in program pixels but holding ratio
 * device pixels each.
 */
#include "toolkit/Canvas.h"

#include <QGuiApplication>

namespace tk {

qreal pictureRatio()
{
    return qGuiApp ? qMax<qreal>(1, qGuiApp->devicePixelRatio()) : 1;
}

QPixmap canvas(const QSize& size, const QColor& fill, qreal ratio)
{
    // For example, a 100x50 canvas at ratio 2 holds 200x100 device pixels.
    QPixmap pm((QSizeF(size) * ratio).toSize());
    pm.setDevicePixelRatio(ratio);
    pm.fill(fill);
    return pm;
}

QSize logicalSize(const QPixmap& pm) { return pm.deviceIndependentSize().toSize(); }

} // namespace tk
