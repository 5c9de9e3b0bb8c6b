/*
 * Builds the frame that skinned windows draw for themselves, and the two small widgets it is made
 * of. PictureBox paints a back colour, then a picture, then a kept drawing, and turns Qt mouse
 * events into MouseDown, MouseMove, MouseUp and Click signals. WindowSkin connects those signals
 * from its bar, borders and buttons to handlers that move, resize, minimise or unload the window.
 * The skinpictures functions paint the bar's pieces; the constructor keeps them in hidden boxes,
 * and paintTitleBar tiles them into the bar's drawing. On each resize the frame's controls are
 * laid out first, then the buttons are set against the bar's right end, and then layoutContent
 * lets the subclass fit its content into contentRoom.
 */
#include "books/WindowSkin.h"

#include "platform/Fonts.h"
#include "platform/Twips.h"
#include "toolkit/Canvas.h"
#include "toolkit/Placement.h"

#include <QAbstractScrollArea>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QTransform>
#include <QWindow>

namespace books {

// ---- PictureBox

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent)
{
    // Tracking makes MouseMove fire with no button held, so the button handlers also see plain
    // hover moves.
    setMouseTracking(true);
    // paintEvent fills the whole rect itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setBackColor(const QColor& c)
{
    m_back = c;
    update();
}

void PictureBox::setPicture(const QPixmap& pm)
{
    m_picture = pm;
    update();
}

void PictureBox::growDrawing(const QSize& size)
{
    // Kept in device pixels of the sharpest screen, so that what is painted stays sharp when enlarged.
    const qreal ratio = tk::pictureRatio();
    const QSize kept = drawingSize();
    // Nothing is rebuilt while the drawing has the current ratio and already covers the requested
    // size. A different ratio forces a rebuild even when the size is enough.
    if (!m_drawing.isNull() && m_drawing.devicePixelRatio() == ratio && kept.width() >= size.width()
        && kept.height() >= size.height())
        return;
    // Each side takes the larger of the kept and requested sizes, so the drawing never shrinks.
    // For example, kept 100x20 and requested 80x30 give 100x30 logical pixels, multiplied by the
    // ratio in device pixels.
    QImage grown((QSizeF(size.expandedTo(kept)) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    grown.setDevicePixelRatio(ratio);
    grown.fill(Qt::transparent);
    // The old content is copied to the origin of the new image, so what was painted keeps its
    // place.
    if (!m_drawing.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, m_drawing);
    }
    m_drawing = grown;
}

QSize PictureBox::drawingSize() const
{
    // This is the image's pixel size divided by its ratio, which is the box's own pixels. A box
    // never painted on reports an empty size.
    return m_drawing.isNull() ? QSize() : m_drawing.deviceIndependentSize().toSize();
}

void PictureBox::PaintPicture(const QPixmap& pm, int x, int y)
{
    // The drawing is grown to the box before each paint, so the first call creates it.
    growDrawing(size());
    // A picture that starts past the drawing's right or bottom edge could not show, so it is
    // skipped. One that starts inside but overhangs is clipped by the image.
    if (x >= drawingSize().width() || y >= drawingSize().height())
        return;
    QPainter p(&m_drawing);
    p.drawPixmap(x, y, pm);
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Without a back colour, the palette's window colour fills the box.
    p.fillRect(rect(), m_back.isValid() ? m_back : palette().color(QPalette::Window));
    // Order gives the layering: back colour, then the fixed picture, then whatever was painted on
    // top.
    if (!m_picture.isNull())
        p.drawPixmap(0, 0, m_picture);
    if (!m_drawing.isNull())
        p.drawImage(0, 0, m_drawing);
}

void PictureBox::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Only a box that was painted on keeps a drawing; it must cover the box at its widest.
    if (!m_drawing.isNull())
        growDrawing(size());
}

void PictureBox::mousePressEvent(QMouseEvent* e)
{
    // Accepting keeps the event from going on to the parent widget. The position is in the box's
    // own coordinates.
    e->accept();
    emit MouseDown(e->button(), e->position());
}

void PictureBox::mouseMoveEvent(QMouseEvent* e)
{
    e->accept();
    emit MouseMove(e->buttons(), e->position());
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    // The box may be gone once a handler has closed the window.
    QPointer<PictureBox> self(this);
    emit MouseUp(e->button(), e->position());
    // Click needs a left-button release that lands inside the box, so moving off before releasing
    // cancels it. The press itself is not checked here.
    if (self && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit Click();
}

// ---- Shape

Shape::Shape(const QColor& border, const QColor& fill, QWidget* parent)
    : QWidget(parent), m_border(border), m_fill(fill)
{
    // Every mouse event goes to whatever widget lies beneath the shape.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_border, 1));
    p.setBrush(m_fill);
    // The half-pixel inset puts the 1-pixel pen on whole pixels, so the widget's edge does not cut
    // it.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The corner radius is a quarter of the shorter side. A 40x20 shape has r 19 high, so it gets
    // 4.75-pixel corners.
    const qreal radius = qMin(r.width(), r.height()) / 4.0;
    p.drawRoundedRect(r, radius, radius);
}

// ---- the bar's pictures

namespace skinpictures {

namespace {

const QColor BarTop(126, 166, 232);
const QColor BarHigh(64, 106, 186);
const QColor BarLow(22, 46, 112);
const QColor BarEdge(12, 28, 74);
const QColor Gold(236, 196, 72);

// Every bar piece is 20 rows tall: a vertical gradient, a light top row 0 and a dark edge row 19.
// The width only sets how far this runs.
void paintBar(QPainter& p, int width)
{
    QLinearGradient g(0, 1, 0, 19);
    g.setColorAt(0, BarHigh);
    g.setColorAt(1, BarLow);
    p.fillRect(0, 0, width, 20, g);
    p.fillRect(0, 0, width, 1, BarTop);
    p.fillRect(0, 19, width, 1, BarEdge);
}

// The eight-pointed star: two squares, one turned by 45 degrees.
void paintStar(QPainter& p, QPointF centre, qreal half, const QColor& fill, const QColor& line)
{
    QPainterPath square;
    square.addRect(QRectF(-half, -half, 2 * half, 2 * half));
    // The square is turned about the origin, where it is centred, and only then moved to the
    // centre. Rotating after the move would swing the star away from the centre.
    QPainterPath star = square.united(QTransform().rotate(45).map(square));
    star.translate(centre);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(line, 1));
    p.setBrush(fill);
    p.drawPath(star);
    p.setBrush(line);
    p.setPen(Qt::NoPen);
    // The dot's radius is 0.35 of half. The bar's star, with half 5.2, gets a dot about 1.8 pixels
    // across its radius.
    p.drawEllipse(centre, half * 0.35, half * 0.35);
}

QPixmap button(bool pressed)
{
    QPixmap pm = tk::canvas(QSize(20, 20));
    QPainter p(&pm);
    // The bar is painted under the button so the button's corners blend into the bar behind it.
    paintBar(p, 20);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 2, 0, 18);
    face.setColorAt(0, pressed ? QColor(128, 26, 20) : QColor(222, 86, 70));
    face.setColorAt(1, pressed ? QColor(176, 52, 40) : QColor(150, 30, 24));
    p.setPen(QPen(pressed ? QColor(70, 8, 6) : QColor(96, 18, 12), 1));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 3, 3);
    // The pressed look darkens the face and shifts the cross one pixel right and down.
    const qreal d = pressed ? 1 : 0;
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6.5 + d, 6.5 + d), QPointF(13.5 + d, 13.5 + d));
    p.drawLine(QPointF(13.5 + d, 6.5 + d), QPointF(6.5 + d, 13.5 + d));
    return pm;
}

} // namespace

QPixmap titleLeft()
{
    // The left end adds a dark left edge column, the star centred at (13,10), and a rule at column
    // 26.
    QPixmap pm = tk::canvas(QSize(59, 20));
    QPainter p(&pm);
    paintBar(p, 59);
    p.fillRect(0, 0, 1, 20, BarEdge);
    paintStar(p, QPointF(13, 10), 5.2, Gold, QColor(120, 80, 10));
    // A thin gold rule sets the emblem off from the bar.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(26, 4, 1, 12, QColor(200, 166, 70));
    return pm;
}

QPixmap titleBack()
{
    // This is a single column; paintTitleBar repeats it across the bar's width.
    QPixmap pm = tk::canvas(QSize(1, 20));
    QPainter p(&pm);
    paintBar(p, 1);
    return pm;
}

QPixmap titleRight()
{
    QPixmap pm = tk::canvas(QSize(3, 20));
    QPainter p(&pm);
    paintBar(p, 3);
    // The dark last column carries the bar's right edge, matching the left end's first column.
    p.fillRect(2, 0, 1, 20, BarEdge);
    return pm;
}

QPixmap titleButton() { return button(false); }
QPixmap titleButton2() { return button(true); }

QIcon windowIcon()
{
    // This is a plain 32x32 pixmap, so the corners outside the rounded square stay transparent in
    // the icon.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(BarLow);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    paintStar(p, QPointF(16, 16), 8.5, Gold, QColor(120, 80, 10));
    return QIcon(pm);
}

} // namespace skinpictures

// ---- WindowSkin

namespace {
// Equal to the 20-row height of every bar picture.
constexpr int BarHeight = 20;   // pixels
constexpr int BorderWidth = 2;  // pixels
// What the designs leave between their content and the window's right and bottom edges.
constexpr int ContentMargin = 15; // pixels
} // namespace

WindowSkin::WindowSkin(const Design& design)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(design.caption);
    setWindowIcon(skinpictures::windowIcon());
    // Right-to-left affects only children that do not override it. The title label sets absolute
    // alignment for this reason.
    setLayoutDirection(Qt::RightToLeft);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, design.backColor);
    setPalette(pal);
    // Filling the background from the palette makes the design's back colour show wherever no
    // child covers the window.
    setAutoFillBackground(true);
    // The design's size in twips is converted to pixels for the window.
    resize(platform::sizeTw(design.width, design.height));

    // The back colour shows wherever the bar has no drawing yet.
    picTitle = new PictureBox(this);
    picTitle->setBackColor(design.backColor);

    // The picture stores: never shown, they only hold the bar's pictures.
    const auto store = [this](const QPixmap& pm) {
        auto* box = new PictureBox(picTitle);
        box->setPicture(pm);
        // Each store box is sized to its picture. Only its Picture() is ever read.
        box->resize(tk::logicalSize(pm));
        box->hide();
        return box;
    };
    titleLeft = store(skinpictures::titleLeft());
    titleBack = store(skinpictures::titleBack());
    titleRight = store(skinpictures::titleRight());
    titleButton = store(skinpictures::titleButton());
    titleButton2 = store(skinpictures::titleButton2());

    Image1 = new PictureBox(picTitle);
    // Image1 shows the bar's right end. Form_Resize keeps it flush with the bar's right edge, and
    // a press on it drags the window like the bar.
    Image1->setPicture(titleRight->Picture());
    Image1->resize(tk::logicalSize(titleRight->Picture()));

    Label1 = new tk::Label(design.title, picTitle);
    Label1->setForeColor(design.titleColor);
    Label1->setFont(platform::font(platform::MsSansSerif, 8.25, true));
    // AlignAbsolute keeps left meaning left despite the window's right-to-left direction.
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    Label1->adjustSize();
    // The title's place is given in twips and converted to pixels.
    Label1->move(platform::px(design.titleLeft), platform::px(design.titleTop));
    // The title text is a control of its own: pressing on it must not reach the bar and move the window.
    Label1->installEventFilter(this);

    // picExit's picture swaps between the normal and pressed button pictures while it is held.
    picExit = new PictureBox(picTitle);
    picExit->resize(20, 20);
    picExit->setPicture(titleButton->Picture());
    picExit->setToolTip(QStringLiteral("اغلاق"));

    picMin = new PictureBox(picTitle);
    picMin->resize(20, 20);
    picMin->setPicture(titleButton->Picture());
    picMin->setToolTip(QStringLiteral("Minimize"));
    // The minimise button is built and wired but hidden. Form_Resize still places it to the left
    // of the close button.
    picMin->hide();

    picRight = new PictureBox(this);
    picRight->setBackColor(QColor(64, 64, 64));
    picRight->setCursor(Qt::SizeHorCursor);

    picBottom = new PictureBox(this);
    picBottom->setBackColor(QColor(64, 64, 64));
    picBottom->setCursor(Qt::SizeVerCursor);

    // Picture1 is the thin left border. Unlike picRight, it is connected to no handler.
    Picture1 = new PictureBox(this);
    Picture1->setBackColor(QColor(224, 224, 224));

    connect(picTitle, &PictureBox::MouseDown, this, &WindowSkin::picTitle_MouseDown);
    connect(Image1, &PictureBox::MouseDown, this, &WindowSkin::Image1_MouseDown);
    // Both the bar and its right-end image start a drag. During the fallback drag, their moves are
    // mapped to global positions, and any release ends the drag.
    for (PictureBox* bar : {picTitle, Image1}) {
        connect(bar, &PictureBox::MouseMove, this, [this, bar](Qt::MouseButtons, QPointF pos) {
            if (m_following)
                followPointer(bar->mapToGlobal(pos));
        });
        connect(bar, &PictureBox::MouseUp, this, [this](Qt::MouseButton, QPointF) { m_following = false; });
    }
    connect(picRight, &PictureBox::MouseDown, this, &WindowSkin::picRight_MouseDown);
    connect(picRight, &PictureBox::MouseMove, this, &WindowSkin::picRight_MouseMove);
    connect(picRight, &PictureBox::MouseUp, this, &WindowSkin::picRight_MouseUp);
    connect(picBottom, &PictureBox::MouseDown, this, &WindowSkin::picBottom_MouseDown);
    connect(picBottom, &PictureBox::MouseMove, this, &WindowSkin::picBottom_MouseMove);
    connect(picBottom, &PictureBox::MouseUp, this, &WindowSkin::picBottom_MouseUp);
    connect(picExit, &PictureBox::MouseDown, this, &WindowSkin::picExit_MouseDown);
    connect(picExit, &PictureBox::MouseMove, this, &WindowSkin::picExit_MouseMove);
    connect(picExit, &PictureBox::MouseUp, this, &WindowSkin::picExit_MouseUp);
    connect(picExit, &PictureBox::Click, this, &WindowSkin::picExit_Click);
    connect(picMin, &PictureBox::MouseDown, this, &WindowSkin::picMin_MouseDown);
    connect(picMin, &PictureBox::MouseMove, this, &WindowSkin::picMin_MouseMove);
    connect(picMin, &PictureBox::MouseUp, this, &WindowSkin::picMin_MouseUp);
    connect(picMin, &PictureBox::Click, this, &WindowSkin::picMin_Click);

    // The frame is laid out before Form_Resize, because Form_Resize reads picTitle's width to
    // place the buttons.
    layoutAlignedControls();
    Form_Resize();

    // Opened without an owner: centred on the screen.
    tk::centreOnScreen(this);
}

WindowSkin::~WindowSkin() = default;

void WindowSkin::paintTitleBar()
{
    // The frame lies above the window's content, so the borders stay within reach of the pointer
    // even when the window is narrowed over the content.
    for (QWidget* w : {static_cast<QWidget*>(picTitle), static_cast<QWidget*>(picRight),
                       static_cast<QWidget*>(picBottom), static_cast<QWidget*>(Picture1)})
        w->raise();

    // The left piece is painted while the bar still has its current width, so the drawing first
    // grows to that width.
    picTitle->PaintPicture(titleLeft->Picture(), 0, 0);
    const int keptWidth = width();
    // The window is hidden while it briefly takes the screen's width, so the user never sees it
    // jump.
    hide();
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without any screen, a width of 1024 pixels is assumed.
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    // At the screen's width, the next PaintPicture calls grow the bar's drawing that wide, and the
    // drawing keeps that size.
    resize(screenWidth, height());
    layoutAlignedControls();
    // The bar keeps this drawing: the tiles show across any later width up to the screen's.
    // The count runs in twips, far past the bar's end; what lies beyond the bar is cut off anyway.
    const int lastColumn = qMin(platform::twips(screenWidth), picTitle->width() - 1);
    // Tiles start right after the left piece, one column per step. With a 59-pixel left piece,
    // every column from 59 to lastColumn gets a copy.
    for (int x = tk::logicalSize(titleLeft->Picture()).width(); x <= lastColumn; ++x)
        picTitle->PaintPicture(titleBack->Picture(), x, 0);
    // Back at the kept width, the drawing does not shrink, so a later widening shows tiles already
    // painted.
    resize(keptWidth, height());
    layoutAlignedControls();
    Form_Resize();
    show();
}

// Places the bar across the top, the bottom border on the last two rows, and the side borders
// between them. A 300x200 window gives a 300x20 bar, a bottom border at y 198, and sides 2x178 at
// x 298 and x 0. qMax keeps the side heights from going negative when the window is under 22
// pixels tall.
void WindowSkin::layoutAlignedControls()
{
    const int w = width();
    const int h = height();
    picTitle->setGeometry(0, 0, w, BarHeight);
    picBottom->setGeometry(0, h - BorderWidth, w, BorderWidth);
    picRight->setGeometry(w - BorderWidth, BarHeight, BorderWidth, qMax(0, h - BarHeight - BorderWidth));
    Picture1->setGeometry(0, BarHeight, BorderWidth, qMax(0, h - BarHeight - BorderWidth));
}

// Sets the right end flush with the bar's end and the close button 3 pixels in from it. The
// minimise button goes 6 pixels in plus two button widths. On a 300-pixel bar with a 3-pixel right
// piece and 20-pixel buttons, Image1 is at 297, picExit at 277 and picMin at 254.
void WindowSkin::Form_Resize()
{
    Image1->move(picTitle->width() - tk::logicalSize(titleRight->Picture()).width(), 0);
    picExit->move(picTitle->width() - 3 - picExit->width(), 0);
    picMin->move(picTitle->width() - 6 - 2 * picExit->width(), 0);
}

QRect WindowSkin::contentRoom() const
{
    // Built from corner points, so right and bottom are inclusive. A 300x200 window gives left 2,
    // top 20, right 284 and bottom 184.
    return QRect(QPoint(BorderWidth, BarHeight), QPoint(width() - 1 - ContentMargin, height() - 1 - ContentMargin));
}

// Only the right and bottom edges move; left and top stay as designed. Each edge comes in to the
// room's edge, but never closer than the area's least scrolling size, itself capped at the design
// size. For a design spanning x 16..520 with a least width of 120: a room right of 400 gives 400,
// and a room right of 100 gives 16+120-1=135.
QRect placeWithin(const QRect& design, const QRect& room, const QAbstractScrollArea* area)
{
    const QSize least = tk::leastScrollingSize(area).boundedTo(design.size());
    QRect placed = design;
    placed.setRight(qMax(qMin(design.right(), room.right()), design.left() + least.width() - 1));
    placed.setBottom(qMax(qMin(design.bottom(), room.bottom()), design.top() + least.height() - 1));
    return placed;
}

void WindowSkin::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The order is frame first, then the buttons against the new bar width, and the subclass's
    // content last.
    layoutAlignedControls();
    Form_Resize();
    layoutContent();
}

// Asks the platform to move the window holding TheForm. Where that is refused, the fallback drag
// records the press point and the window's position for followPointer.
void WindowSkin::MoveForm(QWidget* TheForm)
{
    QWindow* handle = TheForm->window()->windowHandle();
    if (handle && handle->startSystemMove())
        return;
    // No move loop from the platform: the window follows the pointer until the button comes up.
    m_following = true;
    // m_lastPressGlobal is set by the press handler just before this call, so MoveForm relies on
    // running right after one of them.
    m_pressGlobal = m_lastPressGlobal;
    m_startPos = TheForm->window()->pos();
}

void WindowSkin::followPointer(const QPointF& globalPos)
{
    // The window moves by the pointer's travel since the press. Pressed at (500,300) with the
    // window at (100,80), a pointer at (530,290) moves it to (130,70).
    move(m_startPos + (globalPos - m_pressGlobal).toPoint());
}

void WindowSkin::picTitle_MouseDown(Qt::MouseButton, QPointF pos)
{
    // Global coordinates keep the drag reference fixed while the window moves under the pointer.
    m_lastPressGlobal = picTitle->mapToGlobal(pos);
    MoveForm(this);
}

void WindowSkin::Image1_MouseDown(Qt::MouseButton, QPointF pos)
{
    m_lastPressGlobal = Image1->mapToGlobal(pos);
    MoveForm(this);
}

void WindowSkin::picRight_MouseDown(Qt::MouseButton, QPointF)
{
    // The move handler resizes only while this is 1, and the release sets it back to 0.
    ResizingRight = 1;
}

void WindowSkin::picRight_MouseMove(Qt::MouseButtons, QPointF pos)
{
    if (ResizingRight != 1)
        return;
    // The pointer's x within the border, converted to twips, is added to the current width in
    // twips. A pointer 10 pixels right of the border's left edge widens the window by 10 pixels'
    // worth.
    const int newWidth = platform::twips(width()) + qRound(pos.x() * platform::TwipsPerPixel);
    // A window cannot be given a width of nothing or less; such a drag leaves it at its minimum.
    if (platform::px(newWidth) < 1) {
        resize(platform::px(MinWidth), height());
        return;
    }
    resize(platform::px(newWidth), height());
}

void WindowSkin::picRight_MouseUp(Qt::MouseButton, QPointF)
{
    ResizingRight = 0;
    // The width is raised to MinWidth only on release, so during the drag the window may be
    // narrower.
    if (platform::twips(width()) < MinWidth)
        resize(platform::px(MinWidth), height());
    Form_Resize();
}

void WindowSkin::picBottom_MouseDown(Qt::MouseButton, QPointF)
{
    ResizingBottom = 1;
}

void WindowSkin::picBottom_MouseMove(Qt::MouseButtons, QPointF pos)
{
    if (ResizingBottom != 1)
        return;
    // Same as the right border, with the pointer's y within the bottom border added to the height.
    const int newHeight = platform::twips(height()) + qRound(pos.y() * platform::TwipsPerPixel);
    if (platform::px(newHeight) < 1) {
        resize(width(), platform::px(MinHeight));
        return;
    }
    resize(width(), platform::px(newHeight));
}

void WindowSkin::picBottom_MouseUp(Qt::MouseButton, QPointF)
{
    ResizingBottom = 0;
    // As with width, MinHeight is enforced only on release.
    if (platform::twips(height()) < MinHeight)
        resize(width(), platform::px(MinHeight));
    Form_Resize();
}

namespace {
// All four edges count as inside, so a pointer exactly at the width or height still counts.
bool insideButton(const QWidget* button, QPointF pos)
{
    return pos.x() >= 0 && pos.x() <= button->width() && pos.y() >= 0 && pos.y() <= button->height();
}
} // namespace

void WindowSkin::picExit_MouseDown(Qt::MouseButton, QPointF)
{
    ButtonDown[0] = true;
    picExit->setPicture(titleButton2->Picture());
}

void WindowSkin::picExit_MouseMove(Qt::MouseButtons, QPointF pos)
{
    // The pressed look shows only while the button is held and the pointer is over it. Dragging
    // off restores the normal look, and coming back shows it pressed again.
    if (insideButton(picExit, pos) && ButtonDown[0])
        picExit->setPicture(titleButton2->Picture());
    else
        picExit->setPicture(titleButton->Picture());
}

void WindowSkin::picExit_MouseUp(Qt::MouseButton, QPointF)
{
    ButtonDown[0] = false;
    picExit->setPicture(titleButton->Picture());
}

void WindowSkin::picExit_Click()
{
    // Click fires after MouseUp, so the button's normal picture is already back when the window
    // goes.
    Unload();
}

void WindowSkin::picMin_MouseDown(Qt::MouseButton, QPointF)
{
    ButtonDown[1] = true;
    picMin->setPicture(titleButton2->Picture());
}

void WindowSkin::picMin_MouseMove(Qt::MouseButtons, QPointF pos)
{
    // Mirrors the close button, using element 1 of ButtonDown.
    if (insideButton(picMin, pos) && ButtonDown[1])
        picMin->setPicture(titleButton2->Picture());
    else
        picMin->setPicture(titleButton->Picture());
}

void WindowSkin::picMin_MouseUp(Qt::MouseButton, QPointF)
{
    ButtonDown[1] = false;
    picMin->setPicture(titleButton->Picture());
}

void WindowSkin::picMin_Click()
{
    // Minimises through Qt, since the frameless window has no system minimise button.
    showMinimized();
}

void WindowSkin::Unload()
{
    // The guard makes a second call, from the close button or a system close, do nothing once the
    // window is on its way out.
    if (m_unloading)
        return;
    m_unloading = true;
    // The instance is forgotten before the window goes, so the next opening builds a new window.
    // deleteLater removes this one once control returns to the event loop.
    forgetInstance();
    hide();
    deleteLater();
}

void WindowSkin::closeEvent(QCloseEvent* e)
{
    // Closed by the system (a window manager's close): unloaded like the close button does.
    e->accept();
    Unload();
}

bool WindowSkin::eventFilter(QObject* watched, QEvent* e)
{
    // Returning true stops presses, releases, double clicks and moves on the title label. All
    // other events, on it and on other watched objects, go on as usual.
    if (watched == Label1) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace books
