#pragma once
#include <QPixmap>
#include <QPolygonF>

// The strip's small pictures, drawn rather than shipped.
namespace pictures {

// A filled polygon (a triangle of an arrow or a fold picture) in one colour on a field of another.
QPixmap polygonOn(const QSize& size, const QColor& field, const QColor& ink, const QPolygonF& polygon);

QPixmap triangleDown(const QSize& size);   // blue triangle pointing down on yellow: unfold
QPixmap triangleUp(const QSize& size);     // blue triangle pointing up on yellow: fold
QPixmap closeButton(const QSize& size);    // small round grey button with an "x"
QPixmap clearDataButton(const QSize& size);// red "X" on grey
QPixmap aboutPicture(const QSize& size);   // the About picture: a crescent and star over the name
QPixmap clockIcon(int side);               // the window's icon

} // namespace pictures
