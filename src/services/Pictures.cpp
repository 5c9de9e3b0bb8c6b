/*
 * Draws the strip's small pictures: arrow triangles, a close button, a clear-data cross, the About
 * picture and the window's clock icon. Each function paints one pixmap, most of them sized by the
 * caller, on a fresh canvas with its own painter; only clockIcon builds its pixmap directly. The
 * two triangle pictures go through triangle, which places the corners as fractions of the size and
 * passes them to polygonOn.
 */
#include "services/Pictures.h"

#include <QPainter>
#include <QPainterPath>

#include "platform/Fonts.h"
#include "toolkit/Canvas.h"

namespace pictures {

namespace {
// Corners are fractions of the size, so the arrow scales with it; for 20 x 20 pointing down they
// are (4, 5), (16, 5) and (10, 16).
QPixmap triangle(const QSize& size, bool down)
{
    const qreal w = size.width(), h = size.height();
    QPolygonF tri;
    if (down)
        tri << QPointF(w * 0.2, h * 0.25) << QPointF(w * 0.8, h * 0.25) << QPointF(w * 0.5, h * 0.8);
    else
        tri << QPointF(w * 0.2, h * 0.75) << QPointF(w * 0.8, h * 0.75) << QPointF(w * 0.5, h * 0.2);
    return polygonOn(size, QColor(255, 255, 0), QColor(0, 0, 160), tri);
}
} // namespace

QPixmap polygonOn(const QSize& size, const QColor& field, const QColor& ink, const QPolygonF& polygon)
{
    QPixmap pm = tk::canvas(size, field);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // No pen, so only the fill is drawn and the shape has no separate outline.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(polygon);
    return pm;
}

QPixmap triangleDown(const QSize& size) { return triangle(size, true); }
QPixmap triangleUp(const QSize& size) { return triangle(size, false); }

QPixmap closeButton(const QSize& size)
{
    QPixmap pm = tk::canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The disc is the smaller side less 2, leaving a pixel of margin, and is centred; for 16 x 14,
    // d = 12 and the disc starts at (2, 1).
    const qreal d = qMin(size.width(), size.height()) - 2;
    const QRectF r((size.width() - d) / 2.0, (size.height() - d) / 2.0, d, d);
    // Moving the gradient's centre up and left by d / 5 puts the light part of the shading there.
    QRadialGradient g(r.center() - QPointF(d / 5, d / 5), d);
    g.setColorAt(0, QColor(235, 235, 235));
    g.setColorAt(1, QColor(130, 130, 130));
    p.setBrush(g);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.drawEllipse(r);
    p.setPen(QPen(QColor(40, 40, 40), 1.6, Qt::SolidLine, Qt::RoundCap));
    // The cross's ends are inset 0.32 of the disc inside its bounding square; for d = 12 that is
    // 3.84 pixels.
    const qreal m = d * 0.32;
    p.drawLine(r.topLeft() + QPointF(m, m), r.bottomRight() - QPointF(m, m));
    p.drawLine(r.topRight() + QPointF(-m, m), r.bottomLeft() + QPointF(m, -m));
    return pm;
}

QPixmap clearDataButton(const QSize& size)
{
    QPixmap pm = tk::canvas(size, QColor(200, 200, 200));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    // Offsets of 0.5 put the one-pixel border on whole pixel rows and columns instead of blurring
    // it over two.
    p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    p.setPen(QPen(QColor(220, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
    // The inset is a quarter of the width; for 20 x 20 the strokes run from (5, 5) to (15, 15) and
    // from (15, 5) to (5, 15).
    const qreal m = size.width() * 0.25;
    p.drawLine(QPointF(m, m), QPointF(size.width() - m, size.height() - m));
    p.drawLine(QPointF(size.width() - m, m), QPointF(m, size.height() - m));
    return pm;
}

QPixmap aboutPicture(const QSize& size)
{
    QPixmap pm = tk::canvas(size, QColor(20, 40, 110));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = size.height();
    // Crescent: a gold disc with a disc of the background cut out of it.
    const QRectF moon(size.width() * 0.06, h * 0.12, h * 0.76, h * 0.76);
    QPainterPath crescent;
    crescent.addEllipse(moon);
    QPainterPath cut;
    // The cut disc is the moon moved right 0.2 and up 0.06 of the height; subtracting it leaves a
    // crescent open to the right.
    cut.addEllipse(moon.translated(h * 0.2, -h * 0.06));
    p.fillPath(crescent.subtracted(cut), QColor(250, 210, 70));
    p.setPen(QColor(250, 230, 150));
    p.setFont(platform::font(platform::TraditionalArabic, 11, true));
    // The text box starts at 0.7 of the height from the left, right of the crescent.
    p.drawText(QRectF(h * 0.7, 0, size.width() - h * 0.75, h), Qt::AlignCenter, QStringLiteral("تلفيرا"));
    return pm;
}

QPixmap clockIcon(int side)
{
    // Built directly rather than on a canvas, so it is filled with transparency first, since a new
    // QPixmap's contents are not initialised.
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(1, 1, side - 2, side - 2);
    p.setBrush(QColor(250, 250, 240));
    p.setPen(QPen(QColor(20, 40, 110), side / 12.0));
    p.drawEllipse(r);
    const QPointF c = r.center();
    p.setPen(QPen(QColor(20, 40, 110), side / 14.0, Qt::SolidLine, Qt::RoundCap));
    // The long hand points straight up and the short one right, at 0.32 and 0.22 of the side.
    p.drawLine(c, c + QPointF(0, -side * 0.32));
    p.drawLine(c, c + QPointF(side * 0.22, 0));
    return pm;
}

} // namespace pictures
