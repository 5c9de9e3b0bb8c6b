#include "services/frmMSGBOX.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextOption>
#include <QTimer>
#include <QTextDocument>

#include "platform/Fonts.h"
#include "platform/Twips.h"
#include "platform/WindowStates.h"
#include "services/MsgBoxPictures.h"
#include "toolkit/Controls.h"

namespace {

const QColor kNavy(0, 0, 128);

// A button that shows a picture of its face instead of the style's.
class PictureButton : public QAbstractButton {
public:
    explicit PictureButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawPixmap(0, 0, msgboxpictures::closeButtonFace(size(), isDown()));
    }
};

QFrame* whiteRule(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::NoFrame);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, Qt::white);
    f->setPalette(p);
    return f;
}

// keepSelection: the selection stays shown while the box has no focus; otherwise it is hidden then.
QTextEdit* messageArea(QWidget* parent, bool scrollBar, bool keepSelection)
{
    auto* t = new QTextEdit(parent);
    t->setReadOnly(true);
    t->setAcceptRichText(false);
    t->setFrameShape(QFrame::NoFrame);
    t->setLayoutDirection(Qt::RightToLeft);
    t->setLineWrapMode(QTextEdit::WidgetWidth);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setVerticalScrollBarPolicy(scrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    t->viewport()->setCursor(Qt::ArrowCursor);
    QPalette p = t->palette();
    p.setColor(QPalette::Text, Qt::white);
    if (keepSelection) {
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    } else {
        p.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    }
    t->setPalette(p);
    return t;
}

} // namespace

frmMSGBOX::frmMSGBOX(QWidget* parent)
    // A dialog with a title bar and no buttons of the window manager's: "اغلاق", Enter and Escape
    // close it. It has no button in the taskbar.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmMSGBOX"));
    platform::keepOffTaskbar(this);
    platform::askTitleBarOnly(this);
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(platform::font(platform::MsSansSerif, 8.25));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kNavy);
    setPalette(pal);
    setAutoFillBackground(true);
    // The layout places its controls down to the button at 4830 twips: the size is that of the inside.
    setFixedSize(platform::sizeTw(WidthTw, HeightTw));

    Shape1 = whiteRule(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    tk::place(Shape1, 0, -90, 10935, 975);

    Picture1 = new tk::Image(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setScaledContents(false);
    Picture1->setAlignment(Qt::AlignCenter);
    Picture1->setAutoFillBackground(true);
    Picture1->setPalette(Shape1->palette());
    tk::place(Picture1, 225, 180, 795, 675);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(platform::font(platform::MsSansSerif, 13.5));
    {
        QPalette p = Label1->palette();
        p.setColor(QPalette::WindowText, kNavy);
        Label1->setPalette(p);
    }
    // Centred on its designed place, wide enough for the longest month heading.
    tk::place(Label1, 2655, 240, 5595, 360);

    Frame1 = whiteRule(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    tk::place(Frame1, -120, 892, 11025, 60);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    {
        QPalette p = Label2->palette();
        p.setColor(QPalette::WindowText, kNavy);
        Label2->setPalette(p);
    }
    tk::place(Label2, 180, 1200, 5295, 435);

    lblMessage = messageArea(this, false, true);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setFont(platform::font(platform::MsSansSerif, 9.75));
    tk::place(lblMessage, 40, 960, 10815, 3420);

    lblscrollbars = messageArea(this, true, false);
    lblscrollbars->setObjectName(QStringLiteral("lblscrollbars"));
    tk::place(lblscrollbars, 40, 960, 10815, 3420);
    lblscrollbars->hide();

    Frame2 = whiteRule(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    tk::place(Frame2, 0, 4400, 11025, 60);

    Command1 = new PictureButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setText(QStringLiteral("اغلاق"));
    tk::place(Command1, 4665, 4480, 1575, 350);
    connect(Command1, &QAbstractButton::clicked, this, &frmMSGBOX::Command1_Click);

    Picture2 = new tk::Image(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setScaledContents(false);
    tk::place(Picture2, 7860, 855, 795, 675);
    Picture2->setPicture(msgboxpictures::defaultIcon());
    Picture2->hide();

    for (int i = 0; i < 12; ++i) {
        Image1[i] = new tk::Image(this);
        Image1[i]->setObjectName(QStringLiteral("Image1_%1").arg(i));
        Image1[i]->setScaledContents(false);
        tk::place(Image1[i], 0, 0, 480, 480);
        Image1[i]->setPicture(msgboxpictures::icon(i));
        Image1[i]->hide();
    }
    Command1->setFocus();
}

void frmMSGBOX::Command1_Click() { done(0); }

void frmMSGBOX::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // A window manager that gives every dialog a minimise button (openbox) could hide the modal box,
    // and the program would wait for it with nothing left to click: it comes back at once.
    if (e->type() == QEvent::WindowStateChange && isMinimized())
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && isMinimized())
                showNormal();
        });
}

void frmMSGBOX::keyPressEvent(QKeyEvent* e)
{
    // Enter and Escape answer the box as the system's boxes do: it has one answer, "اغلاق".
    switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        e->accept();
        Command1_Click();
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

void frmMSGBOX::putText(QTextEdit* box, const QString& text)
{
    box->clear();
    // Lines read from the right and stand against the right edge, whatever their first letter.
    QTextOption option = box->document()->defaultTextOption();
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box->document()->setDefaultTextOption(option);
    // Line ends of the program's texts are CR LF; the box shows each as one line end.
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box->setPlainText(plain);
    QTextCursor c(box->document());
    c.select(QTextCursor::Document);
    QTextBlockFormat f;
    f.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    f.setLayoutDirection(Qt::RightToLeft);
    c.mergeBlockFormat(f);
    box->moveCursor(QTextCursor::Start);
}
