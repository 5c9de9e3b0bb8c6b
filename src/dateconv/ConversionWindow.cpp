#include "dateconv/ConversionWindow.h"

#include "dateconv/HijriMonthNames.h"
#include "dateconv/Worksheet.h"
#include "platform/Fonts.h"
#include "platform/Twips.h"
#include "toolkit/Placement.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

namespace {

constexpr int WindowWidth = 7290;
const char* const KoufiFont = "Monotype Koufi";
const char* const ArialFont = "Arial";
const QString WorksheetLetters = QStringLiteral("ABCDEFGHJKL");

void useKoufiSubstitutes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The title font is a Kufi face; where it is missing a plain Arabic sans face stands in.
    QFont::insertSubstitutions(QString::fromLatin1(KoufiFont),
                               {QStringLiteral("Noto Kufi Arabic"), QStringLiteral("Noto Sans Arabic UI"),
                                QStringLiteral("Noto Sans Arabic"), QStringLiteral("DejaVu Sans")});
}

// Twelve lines: "1  - name" for the one-digit numbers, "10- name" for the others. The lines are
// joined by LF alone: a label draws a CR as a character of its own, which pushes right-aligned
// Arabic lines out past the label's edge.
QString legendText(const QStringList& names)
{
    QStringList lines;
    for (int i = 0; i < names.size(); ++i) {
        const QString number = QString::number(i + 1);
        lines << number + (number.size() == 1 ? QStringLiteral("  - ") : QStringLiteral("- ")) + names[i];
    }
    return lines.join(u'\n');
}

// The window's colours on a surface; text boxes inside it take them only when asked (the result
// boxes), the entry boxes keep their own white.
void colour(QWidget* w, const QColor& back, const QColor& fore, bool textBoxesToo = false)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, fore);
    if (textBoxesToo) {
        p.setColor(QPalette::Base, back);
        p.setColor(QPalette::Text, fore);
    }
    w->setPalette(p);
}

void placeAt(QWidget* w, int left, int top, int width, int height) { tk::place(w, left, top, width, height); }

const QFont& resultFont()
{
    static const QFont f = platform::font(platform::TraditionalArabic, 20.25);
    return f;
}

// Puts a result into its box in the boxes' font, or, where the face standing in for it draws the
// text wider than the box ("جمادى الأولى", "September"), a little smaller, so that the whole word
// shows instead of a line edit scrolled to its end.
void showFitted(tk::TextBox* box, const QString& text)
{
    // A line edit keeps 2 pixels free on either side and one for the cursor; a pixel more for the
    // glyphs' side bearings.
    const qreal room = box->contentsRect().width() - 6;
    QFont f = resultFont();
    while (f.pointSizeF() > 8 && QFontMetricsF(f).horizontalAdvance(text) > room)
        f.setPointSizeF(f.pointSizeF() - 0.25);
    box->setFont(f);
    box->setText(text);
}

} // namespace

ConversionWindow::ConversionWindow(const Setup& s)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_setup(s)
{
    useKoufiSubstitutes();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(" "));
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(platform::sizeTw(WindowWidth, s.height));
    setFont(platform::font(platform::MsSansSerif, 8.25));
    colour(this, s.back, s.fore);
    setAutoFillBackground(true);

    Label12 = new tk::Label(s.title, this);
    placeAt(Label12, s.title_.left, s.title_.top, s.title_.width, s.title_.height);
    Label12->setFont(platform::font(KoufiFont, 18, true));
    Label12->setAlignment(Qt::AlignCenter);

    auto resultBox = [&](const Place& p, bool rightToLeft) {
        auto* box = new tk::TextBox(this);
        placeAt(box, p.left, p.top, p.width, p.height);
        box->setFont(resultFont());
        box->setAlignment(Qt::AlignCenter);
        box->setFrame(false);
        box->setLocked(true);
        box->setTextMargins(0, 0, 0, 0);
        box->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        colour(box, s.back, s.fore, true);
        return box;
    };
    Text6 = resultBox(s.weekday, true);
    Text1 = resultBox(s.day, false);
    Text7 = resultBox(s.monthName, true);
    Text3 = resultBox(s.year, false);

    Frame1 = new tk::Frame(s.frameCaption, this);
    placeAt(Frame1, s.frame.left, s.frame.top, s.frame.width, s.frame.height);
    Frame1->setFont(platform::font(platform::MsSansSerif, 9.75));
    colour(Frame1, s.back, s.fore);

    const QFont entryFont = platform::font(platform::MsSansSerif, 13.5);
    auto caption = [&](const QString& text, int left, int width) {
        auto* l = new tk::Label(text, Frame1);
        placeAt(l, left, 480, width, 450);
        l->setFont(entryFont);
        l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        return l;
    };
    // Each caption ends where the entry under it ends.
    labDay = caption(QStringLiteral("اليوم"), 3120, 735);
    labMonth = caption(QStringLiteral("الشهر"), 1800, 855);
    labYear = caption(QStringLiteral("السنة"), 600, 735);

    auto dropDown = [&](QWidget* parent) {
        auto* c = new tk::ComboBox(parent, false);
        c->setFont(entryFont);
        c->setLayoutDirection(Qt::LeftToRight);
        return c;
    };
    ComDay = dropDown(Frame1);
    placeAt(ComDay, 2760, 960, 1095, 480);
    ComMonth = dropDown(Frame1);
    placeAt(ComMonth, 1440, 960, 1215, 480);
    txtYear = new tk::TextBox(Frame1);
    placeAt(txtYear, 240, 960, 1095, 480);
    txtYear->setFont(entryFont);
    txtYear->setLayoutDirection(Qt::LeftToRight);
    txtYear->setMaxLength(4);
    txtYear->setText(s.defaultYear);

    Label16 = new tk::Label(legendText(dateconv::GregorianMonthNames()), this);
    placeAt(Label16, s.gregorianLegend.left, s.gregorianLegend.top, s.gregorianLegend.width, s.gregorianLegend.height);
    Label16->setFont(platform::font(ArialFont, 9));
    Label16->setLayoutDirection(Qt::LeftToRight);
    Label16->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop);

    QStringList hijri = dateconv::HijriMonthNames();
    for (QString& name : hijri)
        name = name.trimmed();
    Label17 = new tk::Label(legendText(hijri), this);
    placeAt(Label17, s.hijriLegend.left, s.hijriLegend.top, s.hijriLegend.width, s.hijriLegend.height);
    Label17->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    // A stand-in font with wider line spacing than the one the legends were drawn with must not
    // cut off December or Dhu al-Hijja: the legend grows downwards into the free space instead.
    for (tk::Label* legend : {Label16, Label17}) {
        const int needed = legend->sizeHint().height();
        if (needed > legend->height())
            legend->resize(legend->width(), needed);
    }

    m_convert = new tk::CommandButton(QStringLiteral("تحويل"), this);
    placeAt(m_convert, s.buttonsLeft, 3480, 3975, 375);

    Combo1 = new tk::ComboBox(this, false);
    placeAt(Combo1, s.buttonsLeft, 4080, 3975, 315);

    Command3 = new tk::CommandButton(QStringLiteral("اغلاق"), this);
    placeAt(Command3, s.buttonsLeft, 4560, 3975, 375);

    framHide = new tk::Frame(QString(), this);
    framHide->setVisible(false);
    for (QChar letter : WorksheetLetters) {
        auto* l = new tk::Label(framHide);
        l->setObjectName(QString(letter));
        m_worksheet << l;
    }

    connect(ComDay, &tk::ComboBox::Click, this, &ConversionWindow::ComDay_Click);
    connect(ComMonth, &tk::ComboBox::Click, this, &ConversionWindow::ComMonth_Click);
    connect(txtYear, &tk::TextBox::Change, this, &ConversionWindow::txtYear_Change);
    txtYear->setKeyPress([this](int& keyAscii) { txtYear_KeyPress(keyAscii); });
    connect(Combo1, &tk::ComboBox::Click, this, &ConversionWindow::Combo1_Click);
    connect(Command3, &tk::CommandButton::Click, this, &ConversionWindow::Command3_Click);

    tk::centreOnScreen(this);
}

void ConversionWindow::Form_Load()
{
    for (int d = 1; d <= 31; ++d)
        ComDay->AddItem(QString::number(d));
    for (int m = 1; m <= 12; ++m)
        ComMonth->AddItem(QString::number(m));
    ComDay->setListIndex(ComDay->findText(m_setup.defaultDay));
    ComMonth->setListIndex(ComMonth->findText(m_setup.defaultMonth));
    for (const QString& item : m_setup.directions)
        Combo1->AddItem(item);
    Combo1->setListIndex(0);
    m_convert->setEnabled(true);
}

void ConversionWindow::showWindow() { tk::bringToFront(this); }

QString ConversionWindow::worksheetValue(QChar letter) const
{
    const qsizetype i = WorksheetLetters.indexOf(letter);
    return i < 0 ? QString() : m_worksheet[i]->Caption();
}

void ConversionWindow::ComDay_Click() { m_convert->setEnabled(true); }

void ConversionWindow::ComMonth_Click() { m_convert->setEnabled(true); }

void ConversionWindow::txtYear_Change() { m_convert->setEnabled(true); }

void ConversionWindow::txtYear_KeyPress(int& keyAscii)
{
    // Control keys (Backspace, Enter, the clipboard keys) pass; of the rest only digits.
    if (keyAscii >= 0 && keyAscii <= 26)
        return;
    if (keyAscii < '0' || keyAscii > '9')
        keyAscii = 0;
}

void ConversionWindow::Combo1_Click()
{
    if (Combo1->ListIndex() == 1)
        showTwin();
}

void ConversionWindow::Command3_Click() { close(); }

double ConversionWindow::enteredDay() const { return dateconv::readUserNumber(ComDay->Text()); }
double ConversionWindow::enteredMonth() const { return dateconv::readUserNumber(ComMonth->Text()); }
double ConversionWindow::enteredYear() const { return dateconv::readUserNumber(txtYear->Text()); }

void ConversionWindow::showResult(const QString& weekday, int day, const QString& monthName, int year,
                                  const dateconv::ConversionWorksheet& w)
{
    const QString values[] = {w.A, w.B, w.C, w.D, w.E, w.F, w.G, w.H, w.J, w.K, w.L};
    for (int i = 0; i < m_worksheet.size(); ++i)
        m_worksheet[i]->setCaption(values[i]);
    showFitted(Text6, weekday);
    showFitted(Text1, QString::number(day));
    showFitted(Text7, monthName);
    showFitted(Text3, QString::number(year));
    m_convert->setEnabled(false);
}
