#pragma once
// The frame that the biographies and About windows draw for themselves: a painted title bar that moves
// the window, a close button with a pressed look, and thin right and bottom borders that resize it.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QWidget>

#include "toolkit/Controls.h"
#include "toolkit/SingleWindow.h"

class QAbstractScrollArea;

namespace books {

// A picture box: back colour, a picture at its corner, and whatever the program paints on it, which is
// kept and shown again after every exposure. Positions are in its own pixels.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    void setBackColor(const QColor& c);
    QColor BackColor() const { return m_back; }
    void setPicture(const QPixmap& pm);
    QPixmap Picture() const { return m_picture; }
    // Paints into the kept drawing, which grows with the box and never shrinks.
    void PaintPicture(const QPixmap& pm, int x, int y);
    QImage Drawing() const { return m_drawing; }
signals:
    void MouseDown(Qt::MouseButton button, QPointF pos);
    void MouseMove(Qt::MouseButtons buttons, QPointF pos);
    void MouseUp(Qt::MouseButton button, QPointF pos);
    // A press and a release on the box.
    void Click();
protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
private:
    void growDrawing(const QSize& size);
    QSize drawingSize() const;   // in the box's pixels
    QColor m_back;
    QPixmap m_picture;
    QImage m_drawing;
};

// A rounded rectangle lying under a label; clicks go through it.
class Shape : public QWidget {
    Q_OBJECT
public:
    Shape(const QColor& border, const QColor& fill, QWidget* parent = nullptr);
protected:
    void paintEvent(QPaintEvent* e) override;
private:
    QColor m_border;
    QColor m_fill;
};

// The pictures of the bar, the same in both windows.
namespace skinpictures {
QPixmap titleLeft();    // 59 x 20
QPixmap titleBack();    // 1 x 20
QPixmap titleRight();   // 3 x 20
QPixmap titleButton();  // 20 x 20, normal
QPixmap titleButton2(); // 20 x 20, pressed
QIcon windowIcon();
} // namespace skinpictures

class WindowSkin : public QWidget {
    Q_OBJECT
public:
    // What differs between the windows that carry the frame. Sizes and places in twips.
    struct Design {
        QString title;
        QColor titleColor;
        int titleLeft = 0;
        int titleTop = 0;
        int width = 0;
        int height = 0;
        QColor backColor;
        // The window's name in the taskbar and the window lists, which the frame never draws.
        QString caption;
    };

    static constexpr int MinWidth = 2640;   // twips
    static constexpr int MinHeight = 630;   // twips

    // The frame's controls.
    PictureBox* picTitle = nullptr;
    PictureBox* titleLeft = nullptr;
    PictureBox* titleBack = nullptr;
    PictureBox* titleRight = nullptr;
    PictureBox* titleButton = nullptr;
    PictureBox* titleButton2 = nullptr;
    PictureBox* picExit = nullptr;
    PictureBox* picMin = nullptr;
    PictureBox* Image1 = nullptr;
    tk::Label* Label1 = nullptr;
    PictureBox* picRight = nullptr;
    PictureBox* picBottom = nullptr;
    PictureBox* Picture1 = nullptr;

    // Element 0 while the close button is held, element 1 for the minimise button.
    bool ButtonDown[2] = {false, false};
    qint16 ResizingRight = 0;
    qint16 ResizingBottom = 0;

    // Lets the user drag the window with the pointer until the button is released.
    void MoveForm(QWidget* TheForm);
    // Closes the window for good; the next opening builds it afresh.
    void Unload();

protected:
    explicit WindowSkin(const Design& design);
    ~WindowSkin() override;

    // Paints the title bar while the window is hidden and as wide as the screen, then shows the window.
    void paintTitleBar();
    void Form_Resize();

    // The window's single instance is gone; the class forgets it.
    virtual void forgetInstance() = 0;

    // Where the window's content may stand: within the borders, below the bar, and as far from the
    // right and bottom borders as the designs keep it. Content laid out at the design size lies in it.
    QRect contentRoom() const;
    // Lays the content out for the window's size, after the frame, at each resize: a window smaller
    // than its design (a small screen, a large scale, the user narrowing it) keeps all its content
    // readable in what room it has.
    virtual void layoutContent() {}

    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void picTitle_MouseDown(Qt::MouseButton button, QPointF pos);
    void Image1_MouseDown(Qt::MouseButton button, QPointF pos);
    void picRight_MouseDown(Qt::MouseButton button, QPointF pos);
    void picRight_MouseMove(Qt::MouseButtons buttons, QPointF pos);
    void picRight_MouseUp(Qt::MouseButton button, QPointF pos);
    void picBottom_MouseDown(Qt::MouseButton button, QPointF pos);
    void picBottom_MouseMove(Qt::MouseButtons buttons, QPointF pos);
    void picBottom_MouseUp(Qt::MouseButton button, QPointF pos);
    void picExit_MouseDown(Qt::MouseButton button, QPointF pos);
    void picExit_MouseMove(Qt::MouseButtons buttons, QPointF pos);
    void picExit_MouseUp(Qt::MouseButton button, QPointF pos);
    void picExit_Click();
    void picMin_MouseDown(Qt::MouseButton button, QPointF pos);
    void picMin_MouseMove(Qt::MouseButtons buttons, QPointF pos);
    void picMin_MouseUp(Qt::MouseButton button, QPointF pos);
    void picMin_Click();

    void layoutAlignedControls();
    void followPointer(const QPointF& globalPos);

    // The pointer-following drag used when the platform offers no move loop of its own.
    bool m_following = false;
    QPointF m_pressGlobal;
    QPoint m_startPos;
    QPointF m_lastPressGlobal;
    bool m_unloading = false;
};

// The place of a text area designed at `design` in content room `room`: as designed where the room
// holds it; where it does not, its right and bottom edges come in to the room's, down to a few rows of
// a few letters, and its lines wrap and scroll within.
QRect placeWithin(const QRect& design, const QRect& room, const QAbstractScrollArea* area);

// A window with the drawn frame of which the program keeps one instance.
template <typename T>
class SingleSkinnedWindow : public WindowSkin, public tk::SingleWindow<T> {
protected:
    using WindowSkin::WindowSkin;
    void forgetInstance() override { tk::SingleWindow<T>::forget(static_cast<const T*>(this)); }
};

} // namespace books
