/*
 * Builds the lunar mansions window and works out the quality of the picked day. The constructor
 * lays out the panel, legends, note texts, the month calendar and two blink timers, plus hidden
 * boxes and lists that hold the evaluation's intermediate values. Picking a day on tCal1 writes
 * its Gregorian date into Label1, and that change runs LookupDayQuality. It finds the sign from
 * the "dd/mm" key, converts the date to Hijri less the strip's day offset, and indexes the tripled
 * mansion lists to show the quality in Label3. Form_Load stops the strip's Timer1, and Form_Unload
 * starts it again.
 */
#include "mansions/frmFalak.h"

#include <QCloseEvent>

#include "app/frmDate.h"
#include "mansions/MansionTables.h"
#include "platform/DateFunctions.h"
#include "platform/Fonts.h"
#include "platform/TextFile.h"
#include "platform/Twips.h"

using platform::CalendarMode;
using platform::DateFunctions;

namespace {

const QColor kWindowBack(238, 223, 191);
const QColor kPanelBack(255, 192, 128);

// A text's leading whole number; a text that begins with no number reads as 0.
long long leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    long long n = 0;
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+')) {
        negative = t.at(i) == u'-';
        ++i;
    }
    // Reading stops at the first non-digit, or once n reaches 10^12, so a long run of digits
    // cannot overflow. For example, "12ab" gives 12, "-7" gives -7 and "x" gives 0.
    for (; i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9' && n < 1000000000000LL; ++i)
        n = n * 10 + (t.at(i).unicode() - u'0');
    return negative ? -n : n;
}

tk::TextBox* lockedBox(QWidget* parent)
{
    // Gives the two date boxes their shared look: read-only, bold red on white, centred.
    auto* b = new tk::TextBox(parent);
    b->setReadOnly(true);
    b->setFrame(false);
    b->setAlignment(Qt::AlignCenter);
    b->setFont(platform::font(platform::MsSansSerif, 9.75, true));
    QPalette p = b->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, QColor(255, 0, 0));
    b->setPalette(p);
    return b;
}

tk::MultiLineTextBox* noteBox(QWidget* parent, const QString& text)
{
    auto* b = new tk::MultiLineTextBox(parent);
    b->setReadOnly(true);
    b->setFrameShape(QFrame::NoFrame);
    b->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    b->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    b->setFont(platform::font(platform::MsSansSerif, 9.75, true));
    QPalette p = b->palette();
    p.setColor(QPalette::Base, kWindowBack);
    p.setColor(QPalette::Text, Qt::black);
    b->setPalette(p);
    b->setText(text);
    b->setRightToLeftLines();
    return b;
}

tk::Label* legend(QWidget* parent, const QString& text)
{
    auto* l = new tk::Label(text, parent);
    l->setBackColor(kPanelBack);
    l->setForeColor(Qt::black);
    l->setFont(platform::font(platform::TraditionalArabic, 14.25, true));
    l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return l;
}
} // namespace

frmFalak::frmFalak(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmFalak"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString(55, u' ') + QStringLiteral("منازل القمر"));
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(platform::sizeTw(8340, 6660));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWindowBack);
    setPalette(pal);
    setAutoFillBackground(true);

    // The introduction text is read from the program's resources.
    Text2 = noteBox(this, platform::dataText(QStringLiteral(":/mansions/data/intro.txt")));
    tk::place(Text2, 0, 0, 8175, 3150);

    Picture1 = new QWidget(this);
    Picture1->setAutoFillBackground(true);
    QPalette pp = Picture1->palette();
    pp.setColor(QPalette::Window, kPanelBack);
    Picture1->setPalette(pp);
    // The panel overlaps the lower part of Text2, which runs down to 3150. The constructor's last
    // step lowers Text2 so the panel stays on top.
    tk::place(Picture1, 0, 1800, 5000, 2970);

    Label3 = new tk::Label(QStringLiteral("اضغط على التاريخ المرغوب"), Picture1);
    Label3->setBackColor(Qt::white);
    Label3->setForeColor(QColor(255, 0, 0));
    Label3->setFont(platform::font(platform::MsSansSerif, 18, true));
    Label3->setAlignment(Qt::AlignCenter);
    // As tall as its font's whole height, so that the feet of the quality word are not cut; it grows
    // upwards, clear of the boxes below it.
    tk::place(Label3, 120, 90, 4750, 495);
    Label1 = lockedBox(Picture1);
    tk::place(Label1, 120, 600, 2055, 300);
    Label8 = new tk::Label(QStringLiteral("="), Picture1);
    Label8->setFont(platform::font(platform::MsSansSerif, 13.5, true));
    // Label8 sits at a fixed point and is sized to its "=" text rather than to a set box.
    Label8->move(platform::px(2360), platform::px(580));
    Label8->adjustSize();
    Label2 = lockedBox(Picture1);
    tk::place(Label2, 2805, 600, 2055, 300);
    // tCal's constructor already emits DateChanged before the connect below, so that first date
    // reaches no handler. Form_Load fills Label1 itself.
    tCal1 = new tCal(Picture1);
    tCal1->move(platform::px(1440), platform::px(960));

    Label7 = legend(this, QStringLiteral(" سعد خالص: يعمل به ويعول عليه"));
    tk::place(Label7, 4980, 3225, 3360, 375);
    Label4 = legend(this, QStringLiteral(" سعد غالب: لا يمنع منه"));
    tk::place(Label4, 4980, 3615, 3360, 375);
    Label6 = legend(this, QStringLiteral(" نحس خالص: لا يعمل به ولا يعول عليه"));
    tk::place(Label6, 4980, 4005, 3360, 375);
    Label5 = legend(this, QStringLiteral(" نحس غالب: يمنع منه"));
    tk::place(Label5, 4980, 4395, 3360, 375);
    // One size for the block, the largest at which the longest legend stays whole, the feet of its
    // letters included.
    const QFont legendFont = tk::fittedFont(Label7->font(),
        {Label7->text(), Label4->text(), Label6->text(), Label5->text()}, Label7->contentsRect().width(),
        Label7->contentsRect().height());
    for (tk::Label* l : {Label7, Label4, Label6, Label5})
        l->setFont(legendFont);

    Text3 = noteBox(this, platform::dataText(QStringLiteral(":/mansions/data/marriage.txt")));
    tk::place(Text3, 0, 4840, 8270, 1860);

    // The two timers hand over to each other: each tick turns its own timer off and the other on,
    // switching Label3 between red and navy. tCal1_DateChanged stops both.
    TimerA = new tk::Timer(500, Picture1);
    TimerB = new tk::Timer(500, Picture1);

    // The parent is hidden, so none of these boxes or lists is ever shown.
    auto* hidden = new QWidget(this);
    hidden->hide();
    Text1 = new tk::TextBox(hidden);
    // This five-character limit is what turns the "dd/mm/yyyy" text written in by LookupDayQuality
    // into the "dd/mm" key that SolarSign accepts.
    Text1->setMaxLength(5);
    Text4 = new tk::TextBox(hidden);
    // Until a sign is found, leadingNumber reads the text "Text4" as 0, so the row starts from 2 ×
    // 0.
    Text4->setText(QStringLiteral("Text4"));
    Text5 = new tk::TextBox(hidden);
    Text6 = new tk::TextBox(hidden);
    Text7 = new tk::TextBox(hidden);
    Text7->setText(QStringLiteral("Text7"));
    Text9 = new tk::TextBox(hidden);
    Text9->setText(QStringLiteral("Text9"));
    List1 = new tk::ListBox(hidden);
    List2 = new tk::ListBox(hidden);

    connect(tCal1, &tCal::DateChanged, this, &frmFalak::tCal1_DateChanged);
    connect(List2, &tk::ListBox::Click, this, &frmFalak::List2_Click);
    connect(TimerA, &tk::Timer::Tick, this, &frmFalak::TimerA_Timer);
    connect(TimerB, &tk::Timer::Tick, this, &frmFalak::TimerB_Timer);
    // Both Form_Load and tCal1_DateChanged write Label1, so both the first showing and every pick
    // run the evaluation.
    connect(Label1, &tk::TextBox::Change, this, &frmFalak::LookupDayQuality);
    // Text2 lies under the panel, as drawn; the legends beside the panel stay above its edge.
    Text2->lower();
}

void frmFalak::LoadMansionLists()
{
    QStringList qualities, names;
    // The 28 mansions are repeated three times, giving 84 rows. The largest row used, 2 × 12 + 30
    // = 54, still falls inside the list.
    for (int copy = 0; copy < 3; ++copy) {
        for (const mansions::Mansion& m : mansions::MansionTable) {
            qualities.append(QString::fromUtf16(m.quality));
            names.append(QString::fromUtf16(m.name));
        }
    }
    List1->AddItems(qualities);
    List2->AddItems(names);
}

void frmFalak::Form_Load()
{
    // The strip's clock stands still while this window is loaded.
    if (frmDate* strip = frmDate::instance())
        strip->Timer1->setEnabled(false);
    LoadMansionLists();
    // DateFunctions keeps a shared calendar mode, and LookupDayQuality leaves it set to Hijri. The
    // mode is therefore set back to Gregorian before any Gregorian formatting.
    DateFunctions::setCalendar(CalendarMode::Gregorian);
    Label1->setText(DateFunctions::format(DateFunctions::today(), QStringLiteral("dd/mm/yyyy")));
    TimerA->setEnabled(true);
    TimerB->setEnabled(true);
}

void frmFalak::Form_Unload()
{
    // The strip's timer is restarted only once, however many close events arrive.
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (frmDate* strip = frmDate::instance())
        strip->Timer1->setEnabled(true);
}

// Forgetting the window here covers a deletion that came without a close.
frmFalak::~frmFalak() { forget(this); }

void frmFalak::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    // Unloaded: the next opening loads a fresh window even before this one is deleted.
    forget(this);
    e->accept();
}

void frmFalak::tCal1_DateChanged(const QDate& dte)
{
    DateFunctions::setCalendar(CalendarMode::Gregorian);
    Label1->setText(DateFunctions::format(dte, QStringLiteral("dd/mm/yyyy")));
    // Once a day is picked, the prompt stops blinking.
    TimerA->setEnabled(false);
    TimerB->setEnabled(false);
}

// List1 holds the qualities in the same order as List2 holds the names, so the same index pairs a
// mansion with its quality.
void frmFalak::List2_Click() { List1->setListIndex(List2->ListIndex()); }

void frmFalak::TimerA_Timer()
{
    Label3->setForeColor(QColor(255, 0, 0));
    TimerA->setEnabled(false);
    TimerB->setEnabled(true);
}

void frmFalak::TimerB_Timer()
{
    Label3->setForeColor(QColor(0, 0, 128));
    TimerA->setEnabled(true);
    TimerB->setEnabled(false);
}

void frmFalak::LookupDayQuality()
{
    // 1-2. The picked day's key and its sign; a key of no row keeps the last sign.
    Text1->setText(Label1->Text());
    // SolarSign returns 0 for anything but a valid "dd/mm" key, and in that case Text4 keeps its
    // earlier value.
    if (const int sign = mansions::SolarSign(Text1->Text()))
        Text4->setText(QString::number(sign));
    // 3-4. The picked date, read back in the order it was written; day zero when it cannot be read.
    DateFunctions::setCalendar(CalendarMode::Gregorian);
    QDate D = DateFunctions::parseDate(Label1->Text());
    if (!D.isValid())
        D = QDate(1899, 12, 30);
    // 5-8. Its Hijri date less the day offset; the mode stays Hijri.
    DateFunctions::setCalendar(CalendarMode::Hijri);
    // With no strip there is no offset.
    const int offset = frmDate::instance() ? frmDate::instance()->HelalOffset() : 0;
    const QDate H = D.addDays(-offset);
    const QString hijriText = DateFunctions::format(H, QStringLiteral("dd/mmm/yyyy"));
    const QString dayText = DateFunctions::format(H, QStringLiteral("dd"));
    Text5->setText(DateFunctions::format(H, QStringLiteral("dd")));
    Text6->setText(DateFunctions::format(H, QStringLiteral("mm")));
    // 9. The strip reminds of the picked day's occasions when the key is new.
    if (frmDate* strip = frmDate::instance())
        strip->Label3->setCaption(Text5->Text() + u' ' + Text6->Text());
    Label2->setText(hijriText);
    Text7->setText(dayText);
    setWindowTitle(QStringLiteral(" تحويل من الميلادي للهجري "));
    // 13-15. Row 2 x sign + Hijri day of the tripled mansion lists.
    Text9->setText(QString::number(2 * leadingNumber(Text4->Text()) + 1 + leadingNumber(Text7->Text())));
    bool isNumber = false;
    const int row = Text9->Text().toInt(&isNumber) - 1;
    // Text that is not a number, or a row outside the list, leaves the selection where it was.
    if (isNumber && row >= 0 && row < List2->ListCount())
        List2->setListIndex(row);
    // Shows List1's current row, which List2_Click keeps on List2's row.
    Label3->setCaption(List1->Text());
}
