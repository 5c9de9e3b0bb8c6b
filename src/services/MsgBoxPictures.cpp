/*
 * Draws the message box's pictures at run time with QPainter on canvases from tk::canvas: twelve
 * 32 x 32 icons chosen by index, a larger default flag emblem, and the close button's face in a
 * normal and a pressed state. Each picture function opens its own painter on a fresh pixmap, calls
 * begin for antialiasing and returns the pixmap once drawing is done, so no painter or state is
 * shared between calls. Small helpers (letter, screen, key, person) draw parts that several
 * pictures or repeated elements share, working in the caller's painter state.
 */
#include "services/MsgBoxPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "platform/Fonts.h"
#include "toolkit/Canvas.h"

namespace msgboxpictures {

namespace {

// Side in pixels of every numbered icon; all coordinates below are laid out for a 32 x 32 canvas.
constexpr int S = 32;

QPixmap canvas() { return tk::canvas(QSize(S, S)); }

// Turns on smoothing for both shapes and text; every picture calls this right after opening its
// painter, so fractional coordinates such as 30.5 blend into neighbouring pixels instead of
// snapping.
void begin(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

// A letter drawn centred in a rectangle, in a bold sans font.
void letter(QPainter& p, const QRectF& r, const QString& text, const QColor& colour, int pixelSize)
{
    // The size is set in pixels, not points, so the glyph fills the same share of the fixed
    // 32-pixel canvas whatever the screen's resolution.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(pixelSize);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

// White speech bubble with a blue sign: information and question.
QPixmap bubble(const QString& sign)
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    begin(p);
    // The body ellipse spans x 2 to 30 and y 2 to 25; the tail triangle reaches down to (5, 30).
    QPainterPath path;
    path.addEllipse(QRectF(2, 2, 28, 23));
    QPainterPath tail;
    tail.moveTo(8, 20);
    tail.lineTo(5, 30);
    tail.lineTo(15, 23);
    tail.closeSubpath();
    // Uniting body and tail into one path lets a single outline run around both, with no stroke
    // where the tail meets the ellipse.
    path = path.united(tail);
    p.setPen(QPen(QColor(90, 90, 110), 1.2));
    p.setBrush(Qt::white);
    p.drawPath(path);
    // The text box matches the ellipse moved up one pixel, so the sign sits in the body and not in
    // the tail.
    letter(p, QRectF(2, 1, 28, 24), sign, QColor(0, 60, 200), 18);
    return pm;
}

QPixmap warning()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    begin(p);
    QPolygonF tri;
    // Apex at the top centre (16, 2), base along y = 29; the round joins keep the stroked corners
    // from spiking out past the canvas edge.
    tri << QPointF(16, 2) << QPointF(30.5, 29) << QPointF(1.5, 29);
    p.setPen(QPen(QColor(120, 90, 0), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 220, 0));
    p.drawPolygon(tri);
    // The box starts at y = 8, so the mark is centred in the lower, wider part of the triangle.
    letter(p, QRectF(0, 8, 32, 21), QStringLiteral("!"), Qt::black, 17);
    return pm;
}

QPixmap error()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    begin(p);
    p.setPen(QPen(QColor(120, 0, 0), 1.2));
    // The gradient's centre sits up and left of the disc's centre (16, 16), giving a lighter
    // highlight there.
    QRadialGradient g(QPointF(12, 11), 20);
    g.setColorAt(0, QColor(255, 90, 90));
    g.setColorAt(1, QColor(200, 0, 0));
    p.setBrush(g);
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
    // The two strokes run from 10.5 to 21.5, that is 16 plus or minus 5.5, so the cross is centred
    // on the disc.
    p.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
    p.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
    return pm;
}

// Draws a monitor face in the caller's painter: a grey bezel filling r, then a blue diagonal
// gradient inset 2.5 pixels on every side; for r = (5, 3, 22, 17) the glass covers (7.5, 5.5, 17,
// 12). It leaves pen and brush changed.
void screen(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(200, 200, 195));
    p.drawRoundedRect(r, 1.5, 1.5);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(60, 140, 230));
    g.setColorAt(1, QColor(0, 50, 140));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRect(r.adjusted(2.5, 2.5, -2.5, -2.5));
}

QPixmap computer()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    begin(p);
    screen(p, QRectF(5, 3, 22, 17));
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(180, 180, 175));
    // A stand from x 13 to 19, centred under the screen, then a base from x 3 to 29 below it.
    p.drawRect(QRectF(13, 20, 6, 3));
    p.drawRoundedRect(QRectF(3, 23, 26, 6), 1, 1);
    p.setPen(QColor(40, 160, 40));
    // A single green dot on the right of the base.
    p.drawPoint(QPointF(25, 26));
    return pm;
}

QPixmap circuitCard()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    begin(p);
    p.setPen(QPen(QColor(0, 80, 20), 1));
    p.setBrush(QColor(20, 130, 50));
    p.drawRect(QRectF(2, 6, 28, 18));
    // Gold contacts along the lower edge.
    p.setBrush(QColor(230, 180, 40));
    p.setPen(Qt::NoPen);
    // Eight contacts 3 pixels apart: i = 0 starts at x 5 and i = 7 ends at x 28, inside the
    // board's 2 to 30, hanging from y 24, the board's bottom edge, down to 28.
    for (int i = 0; i < 8; ++i)
        p.drawRect(QRectF(5 + i * 3, 24, 2, 4));
    // Two chips and their tracks.
    p.setBrush(QColor(30, 30, 30));
    p.drawRect(QRectF(6, 9, 8, 7));
    p.drawRect(QRectF(18, 10, 8, 5));
    p.setPen(QPen(QColor(200, 220, 140), 0.8));
    p.drawLine(QPointF(10, 16), QPointF(10, 22));
    p.drawLine(QPointF(14, 12), QPointF(18, 12));
    p.drawLine(QPointF(22, 15), QPointF(22, 22));
    return pm;
}

QPixmap screenBeforeGlobe()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    begin(p);
    // The globe behind, up and to the right.
    QRadialGradient g(QPointF(18, 8), 14);
    g.setColorAt(0, QColor(120, 200, 255));
    g.setColorAt(1, QColor(0, 90, 180));
    p.setPen(QPen(QColor(0, 60, 120), 1));
    p.setBrush(g);
    const QRectF globe(12, 1, 19, 19);
    p.drawEllipse(globe);
    // Width 0 gives a cosmetic pen one device pixel wide.
    p.setPen(QPen(QColor(40, 150, 60), 0));
    p.setBrush(QColor(40, 160, 60));
    p.drawEllipse(QRectF(16, 4, 6, 5));
    p.drawEllipse(QRectF(23, 10, 5, 6));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(220, 240, 255, 160), 0.8));
    // Narrowing the globe's box by 5 on each side gives a meridian ellipse; the line at y 10.5 is
    // the equator, the globe's centre being 1 + 19 / 2.
    p.drawEllipse(globe.adjusted(5, 0, -5, 0));
    p.drawLine(QPointF(12, 10.5), QPointF(31, 10.5));
    // The screen in front.
    screen(p, QRectF(1, 12, 20, 15));
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(180, 180, 175));
    // The stand is centred under the screen: x 7 to 15 against the screen's 1 to 21.
    p.drawRect(QRectF(7, 27, 8, 3));
    return pm;
}

QPixmap powerButton()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    begin(p);
    QRadialGradient g(QPointF(12, 10), 20);
    g.setColorAt(0, QColor(250, 250, 250));
    g.setColorAt(1, QColor(160, 160, 165));
    p.setPen(QPen(QColor(80, 80, 90), 1));
    p.setBrush(g);
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(QPen(QColor(0, 150, 40), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: the arc starts at 120 degrees and runs 300, leaving
    // the 60-degree gap at the top from 60 to 120 through which the stem below passes.
    p.drawArc(QRectF(8.5, 9, 15, 15), 120 * 16, 300 * 16);
    // The stem runs from y 6.5, above the arc's top at y 9, down to 15, near the arc's centre at y
    // 16.5.
    p.drawLine(QPointF(16, 6.5), QPointF(16, 15));
    return pm;
}

QPixmap magnifier()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    begin(p);
    p.setPen(QPen(QColor(90, 50, 20), 5, Qt::SolidLine, Qt::RoundCap));
    // The handle is drawn before the lens so the lens covers its inner end.
    p.drawLine(QPointF(19, 19), QPointF(28, 28));
    QRadialGradient g(QPointF(10, 9), 12);
    g.setColorAt(0, QColor(235, 248, 255));
    g.setColorAt(1, QColor(150, 200, 235));
    p.setBrush(g);
    p.setPen(QPen(QColor(70, 70, 80), 2.5));
    p.drawEllipse(QRectF(3, 3, 18, 18));
    p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
    // A short arc from 100 to 160 degrees, upper left inside the lens, drawn as a white glint.
    p.drawArc(QRectF(6.5, 6.5, 11, 11), 100 * 16, 60 * 16);
    return pm;
}

// Draws one key in the caller's painter, its ring centred on ringCentre and the key turned by
// angle degrees about that point.
void key(QPainter& p, const QColor& metal, qreal angle, const QPointF& ringCentre)
{
    // save and restore keep the translation and rotation from carrying over to the next key drawn
    // with the same painter.
    p.save();
    p.translate(ringCentre);
    p.rotate(angle);
    p.setPen(QPen(metal.darker(160), 1));
    p.setBrush(metal);
    QPainterPath path;
    path.addEllipse(QRectF(-5, -5, 10, 10));
    // In the key's own frame the shaft runs from x 4 to 20, overlapping the ring of radius 5; the
    // two small rects below it at x 15 and 18 are the teeth.
    path.addRect(QRectF(4, -1.5, 16, 3));
    path.addRect(QRectF(15, 1.5, 2, 3));
    path.addRect(QRectF(18, 1.5, 2, 4));
    QPainterPath hole;
    hole.addEllipse(QRectF(-2, -2, 4, 4));
    // simplified() merges ring, shaft and teeth into one outline so the border is stroked once
    // around the whole key, then the 4-pixel hole is cut through the ring.
    p.drawPath(path.simplified().subtracted(hole));
    p.restore();
}

QPixmap keys()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    begin(p);
    // The ring that holds them.
    p.setPen(QPen(QColor(120, 120, 130), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 2, 11, 11));
    // The three ring centres lie close together near the holding ring (2 to 13), so the keys hang
    // from one point; each later key is painted over the earlier ones.
    key(p, QColor(225, 185, 60), 40, QPointF(10, 10));
    key(p, QColor(200, 200, 210), 70, QPointF(8, 11));
    key(p, QColor(205, 130, 70), 15, QPointF(11, 8));
    return pm;
}

QPixmap loudspeaker()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    begin(p);
    QPolygonF cone;
    cone << QPointF(3, 12) << QPointF(9, 12) << QPointF(17, 5) << QPointF(17, 27) << QPointF(9, 20) << QPointF(3, 20);
    p.setPen(QPen(QColor(40, 40, 50), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(110, 110, 125));
    p.drawPolygon(cone);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 90, 200), 2, Qt::SolidLine, Qt::RoundCap));
    // Each arc spans -50 to +50 degrees, the right-hand side only; the three boxes all start at x
    // 14 and are centred on y 16, growing outward as sound waves.
    p.drawArc(QRectF(14, 10, 8, 12), -50 * 16, 100 * 16);
    p.drawArc(QRectF(14, 6, 13, 20), -50 * 16, 100 * 16);
    p.drawArc(QRectF(14, 2, 17, 28), -50 * 16, 100 * 16);
    return pm;
}

// Draws one figure: shoulders and body from a closed cubic curve below the head, then the head
// drawn over the neck; all offsets are multiplied by scale.
void person(QPainter& p, const QPointF& head, qreal scale, const QColor& clothes)
{
    p.setPen(QPen(clothes.darker(170), 1));
    p.setBrush(clothes);
    QPainterPath body;
    // The body reaches 17 * scale below the head's centre; for the front figure at (11, 13) with
    // scale 1 that is y 30.
    body.moveTo(head.x() - 8 * scale, head.y() + 17 * scale);
    body.cubicTo(head.x() - 8 * scale, head.y() + 6 * scale, head.x() + 8 * scale, head.y() + 6 * scale,
                 head.x() + 8 * scale, head.y() + 17 * scale);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(245, 200, 160));
    p.setPen(QPen(QColor(150, 100, 70), 1));
    p.drawEllipse(head, 4.5 * scale, 4.5 * scale);
}

QPixmap twoPersons()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    begin(p);
    // The back figure is drawn first, a little smaller and higher, so the front one overlaps it.
    person(p, QPointF(21, 9), 0.95, QColor(40, 120, 200));
    person(p, QPointF(11, 13), 1.0, QColor(40, 160, 80));
    return pm;
}

} // namespace

// Maps an index to its drawing; indices outside 0 to 11 fall to the default case and give a null
// pixmap.
QPixmap icon(int index)
{
    switch (index) {
    case 0: return bubble(QStringLiteral("i"));
    case 1: return warning();
    case 2: return error();
    case 3: return bubble(QStringLiteral("?"));
    case 4: return computer();
    case 5: return circuitCard();
    case 6: return screenBeforeGlobe();
    case 7: return powerButton();
    case 8: return magnifier();
    case 9: return keys();
    case 10: return loudspeaker();
    case 11: return twoPersons();
    default: return QPixmap();
    }
}

QPixmap defaultIcon()
{
    // A flag on a short staff, its cloth of four coloured fields, waving.
    QPixmap pm = tk::canvas(QSize(53, 43), Qt::white);
    QPainter p(&pm);
    begin(p);
    p.setPen(QPen(QColor(90, 90, 90), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 4), QPointF(6, 40));
    const QColor fields[4] = { QColor(220, 40, 30), QColor(40, 160, 50), QColor(30, 90, 210), QColor(250, 190, 0) };
    const qreal left = 8, top = 5, w = 40, h = 28;
    // One full sine period across the cloth's width, 2.5 pixels high; at x = 18, (18 - 8) / 40 *
    // 6.2832 is a quarter turn, so the offset is +2.5.
    auto wave = [&](qreal x) { return 2.5 * std::sin((x - left) / w * 6.2832); };
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            // The added col and row leave a one-pixel gap between fields: column 0 spans x 8 to 28
            // and column 1 x 29 to 48; row 0 spans y 5 to 19 and row 1 y 20 to 33.
            const qreal x0 = left + col * (w / 2) + col, x1 = left + (col + 1) * (w / 2);
            const qreal y0 = top + row * (h / 2) + row, y1 = top + (row + 1) * (h / 2);
            QPainterPath cloth;
            // Each field's top edge follows the wave left to right and its bottom edge comes back
            // right to left with the same offset, so every field keeps a steady height and the
            // four stay lined up while the cloth waves.
            cloth.moveTo(x0, y0 + wave(x0));
            for (qreal x = x0; x <= x1; x += 1)
                cloth.lineTo(x, y0 + wave(x));
            for (qreal x = x1; x >= x0; x -= 1)
                cloth.lineTo(x, y1 + wave(x));
            cloth.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(fields[row * 2 + col]);
            p.drawPath(cloth);
        }
    }
    return pm;
}

QPixmap closeButtonFace(const QSize& size, bool pressed)
{
    // The dark blue fill shows only as the one-pixel frame around the gradient drawn next.
    QPixmap pm = tk::canvas(size, QColor(0, 0, 96));
    QPainter p(&pm);
    begin(p);
    QLinearGradient g(0, 0, 0, size.height());
    // Pressed reverses the shading, darker at the top than at the bottom.
    g.setColorAt(0, pressed ? QColor(0, 0, 110) : QColor(30, 50, 170));
    g.setColorAt(1, pressed ? QColor(0, 0, 150) : QColor(0, 0, 110));
    p.fillRect(QRect(QPoint(1, 1), size - QSize(2, 2)), g);
    p.setPen(QColor(120, 140, 230));
    // size minus 1 because a one-pixel pen draws a QRect one pixel wider and taller than its size.
    p.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
    p.setFont(platform::font(platform::MsSansSerif, 9.75, true));
    p.setPen(Qt::white);
    // The text box moves down one pixel when pressed, so the word seems to sink with the button.
    p.drawText(QRect(QPoint(0, pressed ? 1 : 0), size), Qt::AlignCenter, QStringLiteral("اغلاق"));
    return pm;
}

} // namespace msgboxpictures
