#include "occasions/frmAwqat.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "app/frmDate.h"
#include "occasions/CityClock.h"
#include "occasions/MonthlyTables.h"
#include "occasions/OccasionTables.h"
#include "platform/AppPaths.h"
#include "platform/DateFunctions.h"
#include "platform/Desktop.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/TextFile.h"
#include "platform/Twips.h"
#include "toolkit/Placement.h"

namespace {

frmAwqat* g_instance = nullptr;

const QString kCaption = QStringLiteral("الأوقات للأشهر الميلادية والمناسبات للأشهر العربية");
// The system's desktop colour behind the shown table.
const QColor kDesktop(58, 110, 165);

// The strip's lines of the current city, its name and its month texts. The window also opens without
// the strip; it then has no city lines and the month texts the strip would hold.
QStringList cityLines()
{
    frmDate* strip = frmDate::instance();
    return strip ? strip->List1->Items() : QStringList();
}

QString cityName()
{
    frmDate* strip = frmDate::instance();
    return strip ? strip->txtCountry->Text() : QString();
}

QString monthText(int month)
{
    frmDate* strip = frmDate::instance();
    QString text = strip ? strip->txt[month - 1]->Text() : occasions::OccasionTables::instance().monthOccasionText(month);
    // A text box holds its line ends as LF; the program's texts use CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

} // namespace

frmAwqat* frmAwqat::instance() { return g_instance; }

void frmAwqat::showWindow()
{
    if (!g_instance) {
        auto* w = new frmAwqat;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->Form_Load();
        tk::centreOnScreen(w);
    }
    tk::bringToFront(g_instance);
}

frmAwqat::frmAwqat(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint)
{
    g_instance = this;
    setObjectName(QStringLiteral("frmAwqat"));
    setWindowTitle(kCaption);
    setLayoutDirection(Qt::RightToLeft);
    setFont(platform::font(platform::MsSansSerif, 8.25));
    // The layout reaches down to 5535 twips: the size is that of the inside.
    setFixedSize(platform::sizeTw(WidthTw, HeightTw));

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    {
        // The system's window background and window text, not the face colour of a dialog.
        QPalette p = Picture1->palette();
        p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Base));
        p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Text));
        Picture1->setPalette(p);
    }
    Picture1->setGeometry(0, 0, width(), platform::px(495));

    Combo1 = new tk::ComboBox(Picture1, false);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    tk::place(Combo1, 8280, 80, 2535, 315);
    Command4 = new tk::CommandButton(QStringLiteral("حفظ النتيجة"), Picture1);
    Command4->setObjectName(QStringLiteral("Command4"));
    tk::place(Command4, 4800, 80, 1215, 315);
    Combo2 = new tk::ComboBox(Picture1, false);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    tk::place(Combo2, 120, 80, 2535, 315);

    Text1 = new tk::MultiLineTextBox(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Every line reads from the right, the rows of times too: their first time stands under "الفجر".
    Text1->setRightToLeftLines();
    {
        QPalette p = Text1->palette();
        p.setColor(QPalette::Base, kDesktop);
        p.setColor(QPalette::Text, Qt::white);
        Text1->setPalette(p);
    }
    tk::place(Text1, 0, 480, 10900, 5055);

    Frame1 = new QWidget(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->hide();
    Text2 = new tk::TextBox(Frame1);
    Text2->setObjectName(QStringLiteral("Text2"));
    List2 = new tk::ListBox(Frame1);
    List2->setObjectName(QStringLiteral("List2"));
    Command3 = new tk::CommandButton(QStringLiteral("Command3"), Frame1);
    Command3->setObjectName(QStringLiteral("Command3"));

    connect(Combo1, &tk::ComboBox::Click, this, &frmAwqat::Combo1_Click);
    connect(Combo2, &tk::ComboBox::Click, this, &frmAwqat::Combo2_Click);
    connect(Command3, &tk::CommandButton::Click, this, &frmAwqat::Command3_Click);
    connect(Command4, &tk::CommandButton::Click, this, &frmAwqat::Command4_Click);
}

frmAwqat::~frmAwqat()
{
    if (g_instance == this)
        g_instance = nullptr;
}

void frmAwqat::Form_Load()
{
    for (const QString& item : occasions::gregorianChooserItems())
        Combo1->AddItem(item);
    Combo1->setListIndex(0);
    for (const QString& item : occasions::hijriChooserItems())
        Combo2->AddItem(item);
    Combo2->setListIndex(0);
}

void frmAwqat::showText(const QString& text)
{
    Text1->setText(text);
    Text1->moveCursor(QTextCursor::Start);
}

void frmAwqat::Combo1_Click()
{
    const int index = Combo1->ListIndex();
    if (index <= 0) {
        showText(QString());
        return;
    }
    if (Combo2->ListIndex() != 0)
        Combo2->setListIndex(0);
    List2->Clear();
    const QStringList lines = cityLines();
    const QString city = cityName();
    const occasions::MonthRowRange& range = occasions::MonthRowRanges[index];
    // The file's times are on one clock for every year: each row shows this year's clock of its date,
    // on the zone of the city its line names, and the clock of the rows (12 or 24 hours) is read from
    // the city's records as a whole. The times are moved in the whole line before the row is cut from
    // it, so a row cut by a city name that is only part of the line's (a stored "Paris") is moved too.
    occasions::LineClocks clocks(platform::DateFunctions::today().year());
    QStringList records;
    for (const QString& line : lines) {
        const qsizetype dot = line.indexOf(u'.');
        records << (dot < 0 ? QString() : line.mid(dot + 1));
    }
    const int hours = occasions::CityClock::hoursOf(records);
    // A position past the end of the city's lines reads as an empty line.
    for (int pos = range.first; pos < range.first + range.count; ++pos)
        List2->AddItem(occasions::timeRow(clocks.movedLine(lines.value(pos), hours), city.size()));
    Text2->setText(occasions::timeTitle(index, Combo1->List(index), city));
    Command3_Click();
    setWindowTitle(Text2->Text());
}

void frmAwqat::Command3_Click()
{
    showText(occasions::timeTable(Text2->Text(), List2->Items()));
}

void frmAwqat::Combo2_Click()
{
    const int index = Combo2->ListIndex();
    if (index <= 0) {
        showText(QString());
        return;
    }
    if (Combo1->ListIndex() != 0)
        Combo1->setListIndex(0);
    if (index <= 12)
        showText(monthText(index));
    else
        showText(occasions::allMonthsOccasionText(monthText));
    Text2->setText(occasions::occasionTitle(index, Combo2->List(index)));
    setWindowTitle(Text2->Text());
}

void frmAwqat::Command4_Click()
{
    if (Text1->Text().isEmpty())
        return;
    // The file goes to the home folder (drive C: of the program) under a name made safe from the title:
    // a title holds the city name and month names, which must not be able to lead out of that folder.
    const QString path = platform::pathOnDriveC(Text2->Text() + QStringLiteral(".txt"));
    // A file that did not reach the disk whole is not opened as if it had been saved: the earlier
    // file of that name stays, and the user is told why.
    QString error;
    if (!platform::writeTextUtf8(path, Text1->Text() + QStringLiteral("\r\n"), &error)) {
        platform::MsgBox(error, platform::vbOKOnly);
        return;
    }
    platform::openWithDesktop(path);
}
