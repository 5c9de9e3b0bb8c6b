/*
 * Builds the About window: a frame design with its caption and colours, and one right-to-left text
 * box holding the guide read from the program's resources. Form_Load paints the title bar, and
 * layoutContent fits the text box into the content room at each resize.
 */
#include "books/frmAbout.h"

#include "platform/Fonts.h"
#include "platform/TextFile.h"
#include "platform/Twips.h"

#include <QTextOption>

namespace {

QString guideText() { return platform::dataText(QStringLiteral(":/books/data/about_guide.txt")); }

const QRect TextDesign = platform::rectTw(240, 480, 7575, 5415);

} // namespace

frmAbout::frmAbout()
    : SingleSkinnedWindow(Design{QStringLiteral("بسم الله الرحمن الرحيم"), Qt::white, 3120, 60, 8070, 6135,
                        QColor(0, 111, 213), QStringLiteral("حول البرنامج")})
{
    Text1 = new tk::MultiLineTextBox(this);
    // The box starts at its design rectangle. layoutContent later pulls its right and bottom edges
    // in when the window is smaller.
    Text1->setGeometry(TextDesign);
    Text1->setFrameShape(QFrame::NoFrame);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setFont(platform::font(platform::MsSansSerif, 9.75));
    QPalette pal = Text1->palette();
    pal.setColor(QPalette::Base, QColor(0, 111, 213));
    pal.setColor(QPalette::Text, Qt::black);
    Text1->setPalette(pal);
    Text1->setRightToLeftLines();
    Text1->setText(guideText());
}

void frmAbout::Form_Load()
{
    paintTitleBar();
}

void frmAbout::layoutContent()
{
    // Text1 stays null until the constructor body creates it, so a resize before then is passed
    // over.
    if (Text1)
        Text1->setGeometry(books::placeWithin(TextDesign, contentRoom(), Text1));
}
