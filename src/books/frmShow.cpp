#include "books/frmShow.h"

#include "books/frmMafatih.h"
#include "books/frmSahifa.h"
#include "platform/Desktop.h"
#include "platform/Fonts.h"
#include "platform/Twips.h"
#include "platform/WindowStates.h"
#include "services/ArabicKeyboard.h"
#include "toolkit/Canvas.h"
#include "toolkit/Placement.h"

#include <QCloseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace {

frmShow* s_instance = nullptr;

const QString DesignCaption = QStringLiteral("استعراض الكتب");
constexpr int ButtonWidth = 400;   // twips
constexpr int ButtonHeight = 1935; // twips
// The buttons' tops as designed, one under the other (twips).
constexpr int Command1Top = 120;
constexpr int Command2Top = 2160;
constexpr int CopyTop = 4200;
// The column of the three, from the first one's top to the last one's bottom.
constexpr int ColumnTop = Command1Top;
constexpr int ColumnBottom = CopyTop + ButtonHeight;

// The buttons carry a narrow vertical picture: a coloured strip with its label written downwards.
QPixmap buttonPicture(const QString& label, const QColor& colour)
{
    const QSize size(24, 120);
    QPixmap pm = tk::canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, size.width(), 0);
    g.setColorAt(0, colour.lighter(150));
    g.setColorAt(1, colour.darker(130));
    p.setBrush(g);
    p.setPen(QPen(colour.darker(180), 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 4, 4);
    p.translate(size.width(), 0);
    p.rotate(90);
    QFont f = platform::font(platform::TraditionalArabic, 10, true);
    p.setFont(f);
    p.setPen(Qt::white);
    QTextOption opt(Qt::AlignCenter);
    opt.setTextDirection(Qt::RightToLeft);
    p.drawText(QRectF(0, 0, size.height(), size.width()), label, opt);
    return pm;
}

tk::CommandButton* pictureButton(QWidget* parent, int top, const QString& label, const QColor& colour,
                                 const QString& tip)
{
    auto* b = new tk::CommandButton(QString(), parent);
    tk::place(b, 0, top, ButtonWidth, ButtonHeight);
    b->setIcon(QIcon(buttonPicture(label, colour)));
    b->setIconSize(QSize(24, 120));
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

frmShow* frmShow::instance()
{
    if (!s_instance)
        s_instance = new frmShow;
    return s_instance;
}

frmShow* frmShow::loaded() { return s_instance; }

frmShow::frmShow()
    : QWidget(nullptr, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(DesignCaption);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(64, 0, 0));
    setPalette(pal);
    resize(platform::sizeTw(11085, 7935));

    Text1 = new tk::MultiLineTextBox(this);
    tk::place(Text1, 40, 40, 11085 - 500, 7935 - 140);
    Text1->setReadOnly(true);
    Text1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setLayoutDirection(Qt::RightToLeft);
    Text1->setFont(platform::font(platform::TraditionalArabic, 20.25));
    QTextOption opt = Text1->document()->defaultTextOption();
    opt.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    opt.setTextDirection(Qt::RightToLeft);
    Text1->document()->setDefaultTextOption(opt);
    QPalette tp = Text1->palette();
    tp.setColor(QPalette::Base, QColor(254, 254, 228));
    tp.setColor(QPalette::Text, Qt::black);
    Text1->setPalette(tp);

    Command1 = pictureButton(this, Command1Top, QStringLiteral("مفاتيح الجنان"), QColor(0, 0, 128),
                             QStringLiteral("مفاتيح الجنان"));
    Command2 = pictureButton(this, Command2Top, QStringLiteral("الصحيفة السجادية"), QColor(96, 96, 0),
                             QStringLiteral("الصحيفة السجادية"));
    cmdCopy = pictureButton(this, CopyTop, QStringLiteral("نسخ النص"), QColor(0, 96, 48),
                            QStringLiteral("نسخ النص"));
    connect(Command1, &tk::CommandButton::Click, this, &frmShow::Command1_Click);
    connect(Command2, &tk::CommandButton::Click, this, &frmShow::Command2_Click);
    connect(cmdCopy, &tk::CommandButton::Click, this, &frmShow::cmdCopy_Click);

    // A click anywhere on the viewer, its text and buttons included.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    Form_Resize();
}

frmShow::~frmShow()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void frmShow::showWindow()
{
    if (!isVisible()) {
        // The window manager maximises a window on the monitor it stands on. Without one nothing
        // would: the viewer would open at its design size, past the edge of a small or scaled monitor
        // with its buttons, and under the book lists; it takes that place itself.
        move(tk::homeArea().topLeft());
        if (platform::withoutWindowManager())
            setGeometry(maximisedInside());
        showMaximized();
    }
}

QRect frmShow::maximisedInside() const
{
    // Without a window manager there is no frame, and the window is rounded to the screen's pixels
    // by nothing but itself: on a scaled desktop it keeps a pixel short of the monitor's edges.
    if (platform::withoutWindowManager()) {
        const QScreen* home = tk::homeScreen();
        return home ? tk::fittingArea(home) : QRect();
    }
    return tk::homeArea().marginsRemoved(tk::frameMarginsOf(this));
}

void frmShow::placeList(QWidget* list)
{
    // The viewer stands maximised over the free area, its buttons along its inner right edge.
    QRect room = tk::homeArea();
    room.setRight(maximisedInside().right() - platform::px(ButtonWidth));
    tk::fitWithin(list, room);
    list->move(room.left(), frameGeometry().top() + platform::px(1500));
}

void frmShow::setEntryText(const QString& body)
{
    QString text = body;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text1->setText(text);
    Text1->moveCursor(QTextCursor::Start);
}

void frmShow::cmdCopy_Click()
{
    ArabicKeyboard::SwitchKeyboard(QStringLiteral("a"));
    platform::clipboardClear();
    platform::clipboardSetText(Text1->SelLength() > 0 ? Text1->SelText() : Text1->Text());
}

namespace {
// Restores a minimised book window and brings a normal one to the front; a maximised one stays.
void bringBack(QWidget* w)
{
    if (w->isMinimized()) {
        w->showNormal();
        w->show();
    }
    if (!w->isMinimized() && !w->isMaximized()) {
        tk::bringToFront(w);
    }
}
} // namespace

void frmShow::Command1_Click() { bringBack(frmMafatih::instance()); }

void frmShow::Command2_Click() { bringBack(frmSahifa::instance()); }

bool frmShow::eventFilter(QObject* watched, QEvent* e)
{
    // A click brings the viewer in front of the book windows, which its buttons bring back. A window
    // manager does that itself; without one, nothing else would, and a list left over the viewer's
    // buttons could never be moved or closed.
    if (e->type() == QEvent::MouseButtonPress) {
        raise();
        if (!isActiveWindow())
            activateWindow();
    }
    return QWidget::eventFilter(watched, e);
}

void frmShow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void frmShow::Form_Resize()
{
    const int innerW = platform::twips(width());
    const int innerH = platform::twips(height());
    // A minimised window reports no usable size: keep the last layout.
    if (innerW - 500 <= 0 || innerH - 140 <= 0)
        return;
    tk::place(Text1, 40, 40, innerW - 500, innerH - 140);
    // The column of buttons keeps its design where the viewer is tall enough for it; in a shorter
    // viewer (a small screen on a scaled desktop) it is drawn together in proportion, so that every
    // button stays whole and within reach.
    const double shrink = qMin(1.0, double(innerH - 2 * ColumnTop) / (ColumnBottom - ColumnTop));
    for (tk::CommandButton* b : {Command1, Command2, cmdCopy}) {
        const int top = ColumnTop + qRound((designTop(b) - ColumnTop) * shrink);
        const int height = qMax(1, qRound(ButtonHeight * shrink));
        tk::place(b, innerW - ButtonWidth, top, ButtonWidth, height);
        const QSize picture(24, 120);
        b->setIconSize(picture.scaled(picture.boundedTo(b->size() - QSize(2, 4)), Qt::KeepAspectRatio));
    }
}

int frmShow::designTop(const tk::CommandButton* b) const
{
    return b == Command1 ? Command1Top : b == Command2 ? Command2Top : CopyTop;
}

void frmShow::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    if (s_instance == this)
        s_instance = nullptr;
    e->accept();
}

void frmShow::Form_Unload()
{
    frmMafatih::unload();
    frmSahifa::unload();
}
