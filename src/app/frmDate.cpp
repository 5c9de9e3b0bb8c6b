#include "app/frmDate.h"

#include <QApplication>
#include <cmath>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QStyle>
#include <QScreen>
#include <QScrollArea>

#include "app/KeepAbove.h"
#include "app/KeyboardBack.h"
#include "app/Launchers.h"
#include "app/RegistryRun.h"
#include "platform/AppPaths.h"
#include "platform/ClockBoxes.h"
#include "platform/DateFunctions.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"
#include "platform/WindowStates.h"
#include "services/Pictures.h"
#include "services/RegEdit.h"
#include "toolkit/Placement.h"
#include "toolkit/ScrolledContent.h"

using platform::px;

namespace {

frmDate* g_instance = nullptr;

std::function<void()>& endProgram()
{
    static std::function<void()> end = [] {
        // Every window closes without its own closing work.
        QApplication::exit(0);
    };
    return end;
}

const QString kForm = RegEdit::SettingsKey + QStringLiteral("Form");
const QString kDateShow = RegEdit::SettingsKey + QStringLiteral("DateShow");
const QString kSide = RegEdit::SettingsKey + QStringLiteral("Side");
const QString kHelal = RegEdit::SettingsKey + QStringLiteral("Helal");
const QString kMyCountry = RegEdit::SettingsKey + QStringLiteral("MyCountry");

const QColor kBack(99, 121, 214);
const QColor kNavy(0, 0, 128);

// Whole text is a number (as the height box must hold) and a height the strip can take: at least
// one pixel and no more than its tallest height. Leading and trailing blanks allowed.
bool readNumber(const QString& text, int& value)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d) || d > frmDate::OptionsHeight || px(qRound(d)) < 1)
        return false;
    value = qRound(d);
    return true;
}

// The 17 tests that turn the platform's weekday name into the padded Arabic one, in order.
struct PaddedWeekday {
    const char16_t* name;
    const char16_t* padded;
};
const PaddedWeekday PaddedWeekdayTable[] = {
    { u"Fri", u"  الجمعة  " },      { u"الجمعة", u"  الجمعة  " },
    { u"Sat", u"  السبت  " },       { u"السبت", u"  السبت  " },
    { u"Sun", u"  الأحد  " },       { u"الأحد", u"  الأحد  " },       { u"الاحد", u"  الأحد  " },
    { u"Mon", u"  الإثنين  " },     { u"الإثنين", u"  الإثنين  " },   { u"الاثنين", u"  الإثنين  " },
    { u"Tue", u"  الثلاثاء  " },    { u"الثلاثاء", u"  الثلاثاء  " },
    { u"Wed", u"  الأربعاء  " },    { u"الأربعاء", u"  الأربعاء  " }, { u"الاربعاء", u"  الأربعاء  " },
    { u"Thu", u"  الخميس  " },      { u"الخميس", u"  الخميس  " },
};

void styleOption(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, kBack);
    p.setColor(QPalette::WindowText, Qt::black);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// The four lines of the strip stand 250 or 200 twips apart, each 255 high, so the lower line covers the
// foot of the one above, and the pictures in the right-hand corners cover the ends of two lines. The
// substitute fonts are larger for their size than the fonts the strip was drawn for, so a caption set by
// the font's line would lose the tails of its letters under the next line, and a long Hijri date its
// weekday under the picture. The letters are therefore set by their own extent: centred in the height of
// the line that no line drawn later covers, centred across it unless that would run under a corner picture (then moved clear
// of it), and drawn a little smaller on the days whose caption is too long for the line.
class StripLabel : public tk::Label {
public:
    using tk::Label::Label;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (text().isEmpty()) {
            tk::Label::paintEvent(e);
            return;
        }
        const int margin = 2;
        const int clear = clearOfPictures();
        const QFont f = tk::fittedFont(font(), {text()}, clear - 2 * margin);
        const QFontMetrics fm(f);
        const int w = fm.horizontalAdvance(text());
        int left = (width() - w) / 2;
        if (left + w > clear - margin)
            left = clear - margin - w;
        left = qMax(margin, left);

        // Tallest and deepest letters the lines carry (lam above, jeem and qaf below), and this caption's own.
        const QRect ink = fm.tightBoundingRect(QStringLiteral("لجق")).united(fm.tightBoundingRect(text()));
        const int uncovered = uncoveredHeight();
        const int baseline = qMax(0, (uncovered - ink.height()) / 2) - ink.top();

        QPainter p(this);
        p.setFont(f);
        QTextOption opt(Qt::AlignHCenter | Qt::AlignTop);
        opt.setTextDirection(layoutDirection());
        opt.setWrapMode(QTextOption::NoWrap);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        // Tall enough that nothing of the letters is clipped but by the label's own edges.
        p.drawText(QRectF(left, baseline - fm.ascent(), w, height() + fm.height()), text(), opt);
    }

private:
    // The rows of this line that no opaque line drawn over it hides.
    int uncoveredHeight() const
    {
        int rows = height();
        if (!parentWidget())
            return rows;
        const QObjectList& siblings = parentWidget()->children();
        for (qsizetype i = siblings.indexOf(const_cast<StripLabel*>(this)) + 1; i < siblings.size(); ++i) {
            const auto* line = qobject_cast<const tk::Label*>(siblings.at(i));
            if (line && !line->isHidden() && line->autoFillBackground() && line->y() > y() && line->y() < y() + rows
                && line->x() < x() + width() && x() < line->x() + line->width())
                rows = line->y() - y();
        }
        return rows;
    }

    // The left edge of the first picture that stands over the right half of this line, or the line's width.
    int clearOfPictures() const
    {
        int clear = width();
        if (!parentWidget())
            return clear;
        for (const tk::Image* pic : parentWidget()->findChildren<tk::Image*>(Qt::FindDirectChildrenOnly)) {
            if (pic->isHidden() || !pic->geometry().intersects(geometry()))
                continue;
            const int x = pic->x() - this->x();
            if (x > width() / 2)
                clear = qMin(clear, x);
        }
        return clear;
    }
};

tk::Label* stripLabel(QWidget* parent, const QString& caption, const QColor& back, const QColor& fore)
{
    auto* l = new StripLabel(caption, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(platform::font(platform::MsSansSerif, 9.75, true));
    l->setBackColor(back);
    l->setForeColor(fore);
    return l;
}

tk::CommandButton* lightButton(QWidget* parent, const QString& caption, const QString& tip)
{
    auto* b = new tk::CommandButton(caption, parent);
    b->setToolTip(tip);
    QPalette p = b->palette();
    // The system's 3-D light colour (Midlight; Light is the 3-D highlight).
    p.setColor(QPalette::Button, QApplication::palette().color(QPalette::Midlight));
    b->setPalette(p);
    return b;
}

} // namespace

frmDate* frmDate::instance() { return g_instance; }

void frmDate::setEndProgram(std::function<void()> end) { endProgram() = std::move(end); }

frmDate::frmDate(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool)
{
    g_instance = this;
    setObjectName(QStringLiteral("frmDate"));
    setWindowTitle(QStringLiteral("Talvira"));
    setWindowIcon(pictures::clockIcon(32));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_QuitOnClose, true);
    // The strip, a tool window, lives as long as the program: closing the Quran reader or any other
    // window must not end it, so only the strip's own closing ends the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBack);
    setPalette(pal);
    setAutoFillBackground(true);
    // The layouts were drawn for the system's small dialog font.
    setFont(platform::font(platform::MsSansSerif, 8.25));
    setFixedWidth(px(StripWidth));
    keepPlace();
    setFixedHeight(px(OptionsHeight));
    // Like the boxes, the strip has no button in the taskbar.
    platform::keepOffTaskbar(this);
    // A window the strip opens comes over it unless the strip is kept on top.
    platform::stackAsOrdinary(this);
    new KeyboardBack(this);
    // A panel that comes or goes along the top edge moves the top of the free area.
    if (QScreen* home = tk::homeScreen())
        connect(home, &QScreen::availableGeometryChanged, this, [this] {
            keepPlace();
            if (m_heightTw == OptionsHeight)
                fitOptions();
        });

    // The system's 3-D highlight colour.
    const QColor highlight3D = QApplication::palette().color(QPalette::Light);

    // ---- The four lines
    lblDate = stripLabel(this, QString(), highlight3D, kNavy);
    tk::place(lblDate, 0, 0, 3240, 255);
    lblWaqt = stripLabel(this, QStringLiteral("04:14  05:36  11:27  05:27 "), kBack, Qt::white);
    lblWaqt->setAutoFillBackground(false);
    tk::place(lblWaqt, 0, 240, 3240, 255);
    lblWaqt2 = stripLabel(this, QStringLiteral(" فجر    شروق    ظهر   مغرب  "), kBack, Qt::white);
    lblWaqt2->setAutoFillBackground(false);
    tk::place(lblWaqt2, 0, 480, 3240, 255);
    lblDateE = stripLabel(this, QString(), Qt::white, kNavy);
    tk::place(lblDateE, 0, 720, 3220, 255);

    Image1 = new tk::Image(this);
    Image1->setToolTip(QStringLiteral("تفاصيل أكثر"));
    tk::place(Image1, 2940, 0, 300, 240);
    Image1->setPicture(pictures::triangleDown(Image1->size()));
    Image2 = new tk::Image(this);
    Image2->setToolTip(QStringLiteral("تفاصيل أقل"));
    tk::place(Image2, 2940, 0, 300, 240);
    // Shown only once the strip is unfolded.
    Image2->setPictureOnFirstPaint([size = Image2->size()] { return pictures::triangleUp(size); });
    Image2->hide();
    Image3 = new tk::Image(this);
    Image3->setToolTip(QStringLiteral("اغلاق البرنامج "));
    tk::place(Image3, 3000, 720, 225, 255);
    Image3->setPictureOnFirstPaint([size = Image3->size()] { return pictures::closeButton(size); });

    // ---- Button block
    Command2 = lightButton(this, QStringLiteral("اليوم"), QStringLiteral("مناسبات اليوم"));
    tk::place(Command2, 40, 1000, 735, 300);
    cmdOption = lightButton(this, QStringLiteral("خيارات"), QStringLiteral("خيارات البرنامج"));
    tk::place(cmdOption, 840, 1000, 735, 300);
    Image5 = new tk::Image(this);
    Image5->setToolTip(QStringLiteral("حول البرنامج"));
    tk::place(Image5, 1570, 1005, 915, 495);
    // Drawn with text in the book font; like the other pictures under the folded part of the strip, it
    // is drawn when the strip first unfolds.
    Image5->setPictureOnFirstPaint([size = Image5->size()] { return pictures::aboutPicture(size); });
    Image5->setCursor(Qt::PointingHandCursor);
    Command6 = new tk::CommandButton(QStringLiteral("القرآن الكريم"), this);
    Command6->setToolTip(QStringLiteral("القرآن الكريم استعراضا وبحثا"));
    tk::place(Command6, 2520, 1000, 700, 550);
    Command1 = lightButton(this, QStringLiteral("الشهر"), QStringLiteral("مناسبات الشهر"));
    tk::place(Command1, 40, 1320, 735, 300);
    Command3 = lightButton(this, QStringLiteral("الأوقات"), QStringLiteral("الأوقات للأشهر الميلادية والمناسبات للأشهر العربية"));
    tk::place(Command3, 840, 1320, 735, 300);
    OnTopCheck = new tk::CheckBox(QStringLiteral("دائما في الأعلى"), this);
    {
        QPalette p = OnTopCheck->palette();
        p.setColor(QPalette::Window, kBack);
        p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::HighlightedText));
        OnTopCheck->setPalette(p);
    }
    tk::place(OnTopCheck, 40, 1640, 1440, 300);
    Command4 = lightButton(this, QStringLiteral("منازل القمر"), QStringLiteral("الليالي والأيام الصالحة للزواج"));
    tk::place(Command4, 1860, 1620, 1350, 300);
    cmdSera = lightButton(this, QStringLiteral("سيرة المعصومين (ع)"), QStringLiteral("سيرة المعصومين (ع)"));
    tk::place(cmdSera, 40, 1960, 1755, 300);
    Command7 = lightButton(this, QStringLiteral("تحويل التاريخ"), QStringLiteral("تحويل التاريخ من الميلادي للهجري والعكس"));
    tk::place(Command7, 1860, 1960, 1350, 300);
    cmdMafateh = lightButton(this, QStringLiteral("مفاتيح الجنان والصحيفة"), QStringLiteral("مفاتيح الجنان والصحيفة والسجادية"));
    tk::place(cmdMafateh, 40, 2280, 1755, 300);
    cmdKafarat = lightButton(this, QStringLiteral("الأوزان والمقادير"), QStringLiteral("الأوزان والمقادير والكفارات"));
    tk::place(cmdKafarat, 1860, 2280, 1350, 300);

    // ---- Options panel
    // It and the city chooser stand on a pane of their own under the button block, which scrolls when
    // the strip at its options height would run past the free area (a small screen, a large scale).
    OptionsPane = new QWidget(this);
    tk::place(OptionsPane, 0, ExpandedHeight, StripWidth, OptionsHeight - ExpandedHeight);
    FramOption = new tk::Frame(QStringLiteral("خيارات"), OptionsPane);
    styleOption(FramOption);
    tk::place(FramOption, 40, 2640 - ExpandedHeight, 3160, 3600);
    Frame1 = new tk::Frame(QStringLiteral("ظهور البرنامج في الشاشة من جهة"), FramOption);
    styleOption(Frame1);
    tk::place(Frame1, 120, 240, 2920, 820);
    optCenter = new tk::OptionButton(QStringLiteral("الوسط"), Frame1);
    tk::place(optCenter, 480, 240, 735, 255);
    optRight = new tk::OptionButton(QStringLiteral("اليمين"), Frame1);
    tk::place(optRight, 2100, 240, 735, 255);
    optLeft = new tk::OptionButton(QStringLiteral("اليسار"), Frame1);
    tk::place(optLeft, 2100, 420, 735, 375);
    Frame4 = new tk::Frame(QStringLiteral("ظهور التاريخ "), FramOption);
    styleOption(Frame4);
    tk::place(Frame4, 120, 1080, 2920, 1665);
    Option1 = new tk::OptionButton(QStringLiteral("التاريخ الهجري أعلى"), Frame4);
    tk::place(Option1, 500, 240, 2295, 195);
    Option2 = new tk::OptionButton(QStringLiteral("التاريخ الميلادي أعلى"), Frame4);
    tk::place(Option2, 740, 480, 2055, 255);
    Option3 = new tk::OptionButton(QStringLiteral("المواقيت أعلى والتفاصيل"), Frame4);
    tk::place(Option3, 620, 800, 2175, 195);
    Option5 = new tk::OptionButton(QStringLiteral("المواقيت أعلى فقط "), Frame4);
    tk::place(Option5, 260, 1080, 2535, 195);
    Option4 = new tk::OptionButton(QStringLiteral("التاريخ الهجري أعلى والمواقيت "), Frame4);
    tk::place(Option4, 260, 1340, 2535, 195);
    for (QWidget* o : { static_cast<QWidget*>(optCenter), static_cast<QWidget*>(optRight), static_cast<QWidget*>(optLeft),
                        static_cast<QWidget*>(Option1), static_cast<QWidget*>(Option2), static_cast<QWidget*>(Option3),
                        static_cast<QWidget*>(Option4), static_cast<QWidget*>(Option5) }) {
        // Transparent over the panel: some drawn rows overlap their neighbours.
        o->setAutoFillBackground(false);
        o->setMinimumHeight(0);
        // Captions are taller than some of the drawn option rows, and a few wider than their row: let them
        // keep their line, growing to the left, away from the mark that stands at the right.
        const int wide = qMax(o->width(), o->sizeHint().width());
        o->setGeometry(o->geometry().right() + 1 - wide, o->y(), wide, qMax(o->height(), o->fontMetrics().height() + 2));
    }
    // As the window is created: centre and the Hijri-date-and-times layout selected, without their Clicks.
    optCenter->setChecked(true);
    Option4->setChecked(true);

    Text1 = new tk::TextBox(FramOption);
    Text1->setText(QStringLiteral("1"));
    Text1->setMaxLength(1);
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setFont(platform::font(platform::MsSansSerif, 8.25, true));
    Text1->setToolTip(QStringLiteral("طرح يوم أو أكثر من التاريخ الهجري "));
    tk::place(Text1, 120, 2880, 375, 285);
    Label10 = new tk::Label(QStringLiteral("طرح يوم أو أكثر من التاريخ الهجري "), FramOption);
    Label10->move(px(600), px(2880));
    Label10->adjustSize();
    Command5 = new tk::Image(FramOption);
    Command5->setToolTip(QStringLiteral("مسح جميع البيانات المتعلقة بالبرنامج"));
    tk::place(Command5, 120, 3240, 300, 300);
    Command5->setPictureOnFirstPaint([size = Command5->size()] { return pictures::clearDataButton(size); });
    Label12 = new tk::Label(QStringLiteral("مسح جميع البيانات المتعلقة بالبرنامج"), FramOption);
    Label12->move(px(600), px(3240));
    Label12->adjustSize();
    FramOption->hide();

    // ---- City chooser
    txtCountry = new tk::TextBox(OptionsPane);
    txtCountry->setText(QStringLiteral("BAHRAIN-Manama"));
    txtCountry->setReadOnly(true);
    tk::place(txtCountry, 20, 6360 - ExpandedHeight, 3175, 315);
    cmdApply = lightButton(OptionsPane, QStringLiteral("تطبيق التغيير"), QStringLiteral("بعد اختيار البلدة اضغط على هذا الزر "));
    tk::place(cmdApply, 40, 6720 - ExpandedHeight, 1695, 315);
    Label9 = new tk::Label(QStringLiteral("اختار البلد"), OptionsPane);
    Label9->move(px(2520), px(6840 - ExpandedHeight));
    Label9->adjustSize();
    comCountry = new tk::ComboBox(OptionsPane, false);
    comCountry->setLayoutDirection(Qt::LeftToRight);
    tk::place(comCountry, 20, 7080 - ExpandedHeight, 3175, 315);

    // ---- Hidden frame
    FramHide = new QWidget(this);
    tk::place(FramHide, 3600, 2400, 3000, 3000);
    FramHide->hide();
    Text3 = new tk::TextBox(FramHide);
    Text3->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    Timer1 = new tk::Timer(1000, this);
    lblDateE2 = new tk::Label(QStringLiteral("lblDateE2"), FramHide);
    Label1 = new tk::Label(QStringLiteral("Label1"), FramHide);
    Label2 = new tk::Label(QString(), FramHide);
    Label3 = new tk::Label(FramHide);
    Label4 = new tk::Label(QStringLiteral("Label4"), FramHide);
    Label5 = new tk::Label(QStringLiteral("Label5"), FramHide);
    Label7 = new tk::Label(QStringLiteral("Label7"), FramHide);
    Label8 = new tk::Label(QStringLiteral("Label8"), FramHide);
    Timer2 = new tk::Timer(500, this);
    List1 = new tk::ListBox(FramHide);
    listWaqt = new tk::ListBox(FramHide);
    txtWaqt = new tk::TextBox(FramHide);
    txtWaqt->setMaxLength(27);
    cmdLoad = new tk::CommandButton(QStringLiteral("Command8"), FramHide);
    cmdWaqt = new tk::CommandButton(QStringLiteral("cmdWaqt"), FramHide);
    Timer3 = new tk::Timer(1000, this);

    // ---- Reactions
    connect(Image1, &tk::Image::Click, this, &frmDate::Image1_Click);
    connect(Image2, &tk::Image::Click, this, &frmDate::Image2_Click);
    connect(Image3, &tk::Image::Click, this, &frmDate::Image3_Click);
    connect(cmdOption, &tk::CommandButton::Click, this, &frmDate::cmdOption_Click);
    connect(cmdKafarat, &tk::CommandButton::Click, this, &frmDate::cmdKafarat_Click);
    connect(cmdMafateh, &tk::CommandButton::Click, this, &frmDate::cmdMafateh_Click);
    connect(cmdSera, &tk::CommandButton::Click, this, &frmDate::cmdSera_Click);
    connect(Command3, &tk::CommandButton::Click, this, &frmDate::Command3_Click);
    connect(Command4, &tk::CommandButton::Click, this, &frmDate::Command4_Click);
    connect(Command6, &tk::CommandButton::Click, this, &frmDate::Command6_Click);
    connect(Command7, &tk::CommandButton::Click, this, &frmDate::Command7_Click);
    connect(Image5, &tk::Image::Click, this, &frmDate::Image5_Click);
    connect(Command2, &tk::CommandButton::Click, this, &frmDate::Command2_Click);
    connect(Command1, &tk::CommandButton::Click, this, &frmDate::Command1_Click);

    connect(Option1, &tk::OptionButton::Click, this, &frmDate::Option1_Click);
    connect(Option2, &tk::OptionButton::Click, this, &frmDate::Option2_Click);
    connect(Option3, &tk::OptionButton::Click, this, &frmDate::Option3_Click);
    connect(Option4, &tk::OptionButton::Click, this, &frmDate::Option4_Click);
    connect(Option5, &tk::OptionButton::Click, this, &frmDate::Option5_Click);
    connect(optCenter, &tk::OptionButton::Click, this, &frmDate::optCenter_Click);
    connect(optLeft, &tk::OptionButton::Click, this, &frmDate::optLeft_Click);
    connect(optRight, &tk::OptionButton::Click, this, &frmDate::optRight_Click);
    connect(OnTopCheck, &tk::CheckBox::Click, this, &frmDate::OnTopCheck_Click);
    connect(Text1, &tk::TextBox::Change, this, &frmDate::Text1_Change);
    Text1->setKeyPress([this](int& k) { Text1_KeyPress(k); });
    connect(Command5, &tk::Image::Click, this, &frmDate::Command5_Click);

    connect(Timer1, &tk::Timer::Tick, this, &frmDate::Timer1_Timer);
    connect(Timer2, &tk::Timer::Tick, this, &frmDate::Timer2_Timer);
    connect(Label3, &tk::Label::Change, this, &frmDate::Label3_Change);
    connect(lblDate, &tk::Label::Change, this, &frmDate::lblDate_Change);

    connect(txtCountry, &tk::TextBox::Change, this, &frmDate::txtCountry_Change);
    txtCountry->setMouseTracking(true);
    connect(txtCountry, &tk::TextBox::MouseMove, this, &frmDate::txtCountry_MouseMove);
    connect(cmdLoad, &tk::CommandButton::Click, this, &frmDate::cmdLoad_Click);
    connect(cmdWaqt, &tk::CommandButton::Click, this, &frmDate::cmdWaqt_Click);
    connect(cmdApply, &tk::CommandButton::Click, this, &frmDate::cmdApply_Click);
    connect(comCountry, &tk::ComboBox::Click, this, &frmDate::comCountry_Click);
    connect(lblDateE2, &tk::Label::Change, this, &frmDate::lblDateE2_Change);
    connect(Timer3, &tk::Timer::Tick, this, &frmDate::Timer3_Timer);
    connect(listWaqt, &tk::ListBox::Click, this, &frmDate::listWaqt_Click);
    connect(txtWaqt, &tk::TextBox::Change, this, &frmDate::txtWaqt_Change);

    // On as the window is created; its first tick finds no key yet and shows nothing.
    Timer2->setEnabled(true);
}

frmDate::~frmDate()
{
    if (g_instance == this)
        g_instance = nullptr;
}

// ---------------------------------------------------------------- start-up

void frmDate::LoadFormHeight()
{
    Text3->setText(RegEdit::ReadSetting(kForm));
    if (RegEdit::ReadSetting(kForm).isEmpty())
        RegEdit::WriteSetting(kForm, QStringLiteral("250"));
}

bool frmDate::Form_Load()
{
    // 1. Height from the stored collapsed height; the default just written is read back.
    LoadFormHeight();
    RegEdit::TellIfSettingsWereSetAside();
    Text3->setText(RegEdit::ReadSetting(kForm));
    int height = 0;
    bool failed = !readNumber(Text3->Text(), height);
    if (!failed) {
        setHeightTw(height);
        move(x(), tk::homeArea().y());

        // 2. Start with the system, at every start.
        RegistryRun::WriteRunEntry();
        // The first change of a start with the height stored: a disk that refused it is told now.
        RegEdit::TellIfSettingsCannotBeKept();

        // 3. Side of the screen.
        LoadSide();
        // 4. City (a stored city other than the default reloads at once).
        LoadMyCountry();
        // 5. Day offset; an empty value makes the box's Change put "1" back.
        Text1->setText(RegEdit::ReadSetting(kHelal));
        // 6. Layout.
        LoadDateShow();
        // 7. The city's lines; a missing or unreadable file ends the start-up.
        failed = !LoadCountryTimes();
    }
    if (failed) {
        // The clock and the reminders wait for the end of the start-up: a reload of a stored city
        // at step 4 has already switched the clock on, and a tick under the failure box would open
        // a reminder over it.
        for (tk::Timer* timer : { Timer1, Timer2, Timer3 })
            timer->setEnabled(false);
        platform::MsgBox(QStringLiteral(" الرجاء التأكد من وجود الملفات المرفقة مع البرنامج "), platform::vbOKOnly);
        m_ending = true;
        return false;
    }
    // 8. The clock.
    Timer1->setEnabled(true);
    // 9. The city chooser.
    LoadCountryList();
    return true;
}

void frmDate::Form_Unload()
{
    RegEdit::WriteSetting(kHelal, Text1->Text());
    RegEdit::WriteSetting(kMyCountry, txtCountry->Text());
}

void frmDate::closeEvent(QCloseEvent* e)
{
    if (!m_ending)
        Form_Unload();
    m_ending = true;
    e->accept();
    // A tool window does not end the event loop by itself.
    endProgram()();
}

// ---------------------------------------------------------------- folding

void frmDate::setHeightTw(int twips)
{
    keepPlace();
    m_heightTw = twips;
    setFixedSize(px(StripWidth), qMax(1, px(twips)));
    if (twips == OptionsHeight)
        fitOptions();
}

// The strip at its options height stands from the top of the free area down past the button block.
// Where it would run past the free area's bottom, the pane under the button block takes the rows that
// are left and scrolls. Its scroll bar stands to the right of the pane, where the strip grows by the
// bar's width for as long as its options are open: on the reading side the bar would push every control
// of the strip aside.
void frmDate::fitOptions()
{
    const QScreen* screen = tk::homeScreen();
    if (!screen)
        return;
    const QRect area = tk::fittingArea(screen);
    const int pane = px(OptionsHeight - ExpandedHeight);
    const int rows = area.bottom() + 1 - area.top() - OptionsPane->y();
    tk::scrollWithin(OptionsPane, QSize(QWIDGETSIZE_MAX, qMax(rows, qMin(pane, 3 * fontMetrics().lineSpacing()))));
    if (QScrollArea* view = tk::scrolledView(OptionsPane); view && view->layoutDirection() != Qt::LeftToRight) {
        // The page keeps the strip's reading order and its back colour; its bar stands at the right.
        view->setLayoutDirection(Qt::LeftToRight);
        view->widget()->setLayoutDirection(Qt::RightToLeft);
        view->viewport()->setAutoFillBackground(false);
        view->widget()->setAutoFillBackground(false);
    }
    setFixedSize(qMax(px(StripWidth), OptionsPane->width()), OptionsPane->y() + OptionsPane->height());
}

void frmDate::setLeftTw(int twips)
{
    m_leftTw = twips;
    keepPlace();
}

int frmDate::screenWidthTw() const { return platform::twips(tk::homeGeometry().width()); }

// The place the strip last heard of from the window system is not to be trusted: under some window
// managers the configure events of the first mapping leave it at the screen's left edge although the
// strip stands elsewhere, and the next resize would then carry it there. Every change of height or of
// window flags therefore sets the place the strip has chosen again: the top of the primary monitor's
// free area (below a panel along the top edge, where the fold triangle can still be clicked) and the
// left edge of its side, measured from that monitor's own origin.
void frmDate::keepPlace()
{
    const QRect screen = tk::homeGeometry();
    tk::moveFramelessTo(this, QPoint(m_leftTw ? screen.x() + px(*m_leftTw) : x(), tk::homeArea().y()));
}

void frmDate::Image1_Click()
{
    setHeightTw(ExpandedHeight);
    Image1->hide();
    Image2->show();
}

void frmDate::Image2_Click()
{
    int height = 0;
    if (readNumber(Text3->Text(), height))
        setHeightTw(height);
    Image2->hide();
    Image1->show();
}

void frmDate::cmdOption_Click()
{
    FramOption->show();
    setHeightTw(OptionsHeight);
}

void frmDate::Image3_Click()
{
    RegEdit::WriteSetting(kHelal, Text1->Text());
    RegEdit::WriteSetting(kMyCountry, txtCountry->Text());
    m_ending = true;
    endProgram()();
}

void frmDate::foldAfterLaunch() { Image2_Click(); }

void frmDate::cmdKafarat_Click() { launch::weights(); foldAfterLaunch(); }
void frmDate::cmdMafateh_Click() { launch::books(); foldAfterLaunch(); }
void frmDate::cmdSera_Click() { launch::biographies(); foldAfterLaunch(); }
void frmDate::Command3_Click() { launch::monthlyTables(); foldAfterLaunch(); }
void frmDate::Command4_Click() { launch::mansions(); foldAfterLaunch(); }
void frmDate::Command6_Click() { launch::quran(); foldAfterLaunch(); }
void frmDate::Command7_Click() { launch::conversion(); foldAfterLaunch(); }
void frmDate::Image5_Click() { launch::about(); foldAfterLaunch(); }

// ---------------------------------------------------------------- options panel

void frmDate::applyLayout(int dateTop, int dateETop, int waqtTop, int waqt2Top, const QString& code, const QString& height)
{
    lblDate->move(lblDate->x(), px(dateTop));
    lblDateE->move(lblDateE->x(), px(dateETop));
    lblWaqt->move(lblWaqt->x(), px(waqtTop));
    lblWaqt2->move(lblWaqt2->x(), px(waqt2Top));
    RegEdit::WriteSetting(kDateShow, code);
    RegEdit::WriteSetting(kForm, height);
    Text3->setText(height);
}

void frmDate::Option1_Click() { applyLayout(0, 700, 250, 500, QStringLiteral("HUP"), QStringLiteral("250")); }
void frmDate::Option2_Click() { applyLayout(700, 0, 250, 500, QStringLiteral("MUP"), QStringLiteral("250")); }
void frmDate::Option3_Click() { applyLayout(500, 700, 0, 250, QStringLiteral("WUP"), QStringLiteral("500")); }
void frmDate::Option4_Click() { applyLayout(0, 700, 250, 500, QStringLiteral("HWUP"), QStringLiteral("500")); }
void frmDate::Option5_Click() { applyLayout(500, 700, 0, 250, QStringLiteral("WPUP"), QStringLiteral("250")); }

void frmDate::LoadDateShow()
{
    if (RegEdit::ReadSetting(kDateShow).isEmpty()) {
        RegEdit::WriteSetting(kDateShow, QStringLiteral("HUP"));
        Option1->setValue(true);
        return;
    }
    const std::pair<const char*, tk::OptionButton*> codes[] = {
        { "HUP", Option1 }, { "MUP", Option2 }, { "WUP", Option3 }, { "HWUP", Option4 }, { "WPUP", Option5 },
    };
    for (const auto& [code, option] : codes) {
        if (RegEdit::ReadSetting(kDateShow) == QLatin1String(code))
            option->setValue(true);
    }
}

void frmDate::optCenter_Click()
{
    setLeftTw((screenWidthTw() - StripWidth) / 2);
    RegEdit::WriteSetting(kSide, QStringLiteral("C"));
}

void frmDate::optLeft_Click()
{
    setLeftTw(800);
    RegEdit::WriteSetting(kSide, QStringLiteral("L"));
}

void frmDate::optRight_Click()
{
    setLeftTw(screenWidthTw() - (StripWidth + 1200));
    RegEdit::WriteSetting(kSide, QStringLiteral("R"));
}

void frmDate::LoadSide()
{
    if (RegEdit::ReadSetting(kSide).isEmpty()) {
        RegEdit::WriteSetting(kSide, QStringLiteral("C"));
        optCenter->setValue(true);
        setLeftTw((screenWidthTw() - StripWidth) / 2);
        return;
    }
    if (RegEdit::ReadSetting(kSide) == QLatin1String("C")) {
        optCenter->setValue(true);
        setLeftTw((screenWidthTw() - StripWidth) / 2);
    }
    if (RegEdit::ReadSetting(kSide) == QLatin1String("L")) {
        optLeft->setValue(true);
        setLeftTw(800);
    }
    if (RegEdit::ReadSetting(kSide) == QLatin1String("R")) {
        optRight->setValue(true);
        setLeftTw(screenWidthTw() - (StripWidth + 1200));
    }
}

void frmDate::OnTopCheck_Click()
{
    const QSize keep = size();
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, OnTopCheck->Value());
    // The program's windows and boxes come above the strip while it stays on top.
    if (!m_keepAbove)
        m_keepAbove = new KeepAbove(this);
    m_keepAbove->setOn(OnTopCheck->Value());
    // Changing the flags hides the window; neither move nor resize it.
    resize(keep);
    keepPlace();
    if (wasVisible)
        show();
}

void frmDate::Text1_Change()
{
    if (Text1->Text().isEmpty())
        Text1->setText(QStringLiteral("1"));
}

void frmDate::Text1_KeyPress(int& KeyAscii)
{
    if (KeyAscii == 8)
        return;
    if (KeyAscii < '0' || KeyAscii > '9') {
        platform::MsgBox(QStringLiteral(" الرجاء كتابة رقم "), platform::vbNoButtonSet, QStringLiteral("خطأ"));
        KeyAscii = 0;
    }
}

void frmDate::Command5_Click()
{
    const int answer = platform::MsgBox(QStringLiteral(" هل أنت متأكد من مسح جميع البيانات المتعلقة بالبرنامج "),
                                        platform::vbQuestionYesNo, QStringLiteral("      برنامج تلفيرا      "));
    if (answer != platform::vbYes)
        return;
    RegistryRun::DeleteRunEntry();
    RegEdit::DeleteSetting(RegEdit::SettingsKey);
    platform::MsgBox(QStringLiteral("يمكنك تشغيل البرنامج من المجلد الموجود فيه لتفعيل البيانات من جديد"),
                     platform::vbCancelTryContinue, QStringLiteral("تنويه"));
}

// ---------------------------------------------------------------- daily clock

int frmDate::HelalOffset() const
{
    const QString t = Text1->Text();
    int n = 0;
    int i = 0;
    while (i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9') {
        n = n * 10 + (t.at(i).unicode() - u'0');
        ++i;
    }
    return n;
}

void frmDate::Timer1_Timer()
{
    using platform::CalendarMode;
    using platform::DateFunctions;
    // One reading of the date and of the offset for the whole tick: read label by label, a tick that
    // runs across midnight would put two days side by side and run the reminders of neither.
    // A change the disk refused since the last tick, anywhere in the program, is told once.
    {
        std::optional<platform::OpenedByTheClock> byTheClock;
        if (m_startPassed)
            byTheClock.emplace();
        RegEdit::TellIfSettingsCannotBeKept();
    }
    const QDate today = DateFunctions::today();
    const QDate shifted = today.addDays(-HelalOffset());
    DateFunctions::setCalendar(CalendarMode::Gregorian);
    lblDateE->setCaption(DateFunctions::format(today, QStringLiteral(" dddd dd mm yyyy")));
    lblDateE2->setCaption(DateFunctions::format(today, QStringLiteral("dd")) + u'/'
                          + DateFunctions::format(today, QStringLiteral("mm")));
    DateFunctions::setCalendar(CalendarMode::Hijri);
    Label1->setCaption(DateFunctions::format(today, QStringLiteral("ddd")));
    Label5->setCaption(DateFunctions::format(shifted, QStringLiteral("dd")));
    Label4->setCaption(DateFunctions::format(shifted, QStringLiteral("mm")));
    Label8->setCaption(DateFunctions::format(shifted, QStringLiteral("mmm")));
    Label7->setCaption(DateFunctions::format(shifted, QStringLiteral("yyyy")));
    Label3->setCaption(Label5->Caption() + u' ' + Label4->Caption());
    const QString weekday = Label1->Caption();
    for (const PaddedWeekday& row : PaddedWeekdayTable) {
        if (weekday == QString::fromUtf16(row.name))
            Label2->setCaption(QString::fromUtf16(row.padded));
    }
    lblDate->setCaption(Label2->Caption() + Label5->Caption() + u' ' + Label8->Caption() + u' ' + Label7->Caption());
    DateFunctions::setCalendar(CalendarMode::Gregorian);
}
