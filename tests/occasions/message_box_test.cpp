// The program's own message box shown for real: modal, filled from its arguments, closed by its
// button. A timer plays the user: it waits for each box, reads it and clicks "اغلاق".
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QtTest/QTest>
#include <memory>

#include "app/frmDate.h"
#include "occasions/DayReminders.h"
#include "occasions/OccasionTables.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"
#include "services/MsgBoxPictures.h"
#include "services/MyMessage.h"
#include "services/frmMSGBOX.h"
#include "toolkit/Controls.h"

namespace {

// What the closer reads off one box before clicking it shut: the two headings from Label1 and
// Label2, whether the scrolled text area is the one showing, the text and scroll-bar maximum of
// whichever area shows, the picture and the position. otherWindowEnabled stays true unless a
// test's look callback sets it.
struct SeenBox {
    QString title;
    QString heading;
    QString subHeading;
    bool scrolled = false;
    QString text;
    QImage icon;
    QPoint pos;
    int scrollRange = 0;
    bool otherWindowEnabled = true;
};

// Closes every message box that opens while it lives, after looking at it.
class BoxCloser {
public:
    // Called with the live box and its record before the record is stored and the box is closed,
    // so a test can check the box or fill in more of the record; when left empty it is skipped.
    std::function<void(frmMSGBOX*, SeenBox&)> look;
    // One record for each distinct box, in the order the boxes showed.
    QList<SeenBox> seen;

    // Polling starts at construction, so the closer must exist before the call that shows a box.
    // The timer ticks inside the box's modal loop, which is how it sees the box while ShowMessage
    // has not yet returned.
    BoxCloser()
    {
        m_poll.setInterval(20);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start();
    }

private:
    void poll()
    {
        // Only a visible frmMSGBOX that is the active modal widget counts. m_last stops one box
        // from being read twice across ticks. As a QPointer, it turns null once that box is
        // deleted, so a later box is still seen even at the same address.
        auto* box = qobject_cast<frmMSGBOX*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == m_last)
            return;
        m_last = box;
        SeenBox s;
        s.title = box->windowTitle();
        s.heading = box->Label1->text();
        s.subHeading = box->Label2->text();
        s.scrolled = box->lblscrollbars->isVisible();
        // Only one of the two text areas is shown, so the text and the scroll range come from the
        // visible one.
        QTextEdit* area = s.scrolled ? box->lblscrollbars : box->lblMessage;
        s.text = area->toPlainText();
        s.scrollRange = area->verticalScrollBar()->maximum();
        s.icon = box->Picture1->pixmap().toImage();
        s.pos = box->pos();
        if (look)
            look(box, s);
        seen.append(s);
        // The button is found by its object name, and clicking it ends the modal call that the
        // test is waiting in.
        box->findChild<QAbstractButton*>(QStringLiteral("Command1"))->click();
    }
    QTimer m_poll;
    QPointer<frmMSGBOX> m_last;
};

// Wraps MyMessage::ShowMessage with the arguments these tests vary and fixed values for the rest.
// A top and left of -1 and a disableForms of 0 are used when a test neither places the box nor
// disables other windows. caption is passed by reference because the call writes the title it used
// back into it.
int show(const QString& text, int icon, QString& caption, int scrolled, const QString& heading,
         const QString& subHeading = QString(), int top = -1, int left = -1, int disableForms = 0)
{
    return MyMessage::ShowMessage(text, 0, icon, caption, disableForms, scrolled, heading, subHeading, -1, 0, top, left);
}

// Expected texts taken from the occasion tables have their CR LF pairs turned into LF, so they
// match what toPlainText gives back.
QString lf(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

} // namespace

// Icon number 1 shows msgboxpictures picture 0, and 0 is the result when the box is closed by its
// button.
TEST(MessageBox, ShowsAReminderModallyUntilClosed)
{
    BoxCloser closer;
    QString caption = QStringLiteral("تلفيرا");
    const int result = show(QStringLiteral("عيد الغدير"), 1, caption, 0, QStringLiteral("مناسبات اليوم"));
    EXPECT_EQ(result, 0);
    ASSERT_EQ(closer.seen.size(), 1);
    const SeenBox& s = closer.seen[0];
    EXPECT_EQ(s.title, QStringLiteral("تلفيرا"));
    EXPECT_EQ(s.heading, QStringLiteral("مناسبات اليوم"));
    EXPECT_FALSE(s.scrolled);
    EXPECT_EQ(s.text, QStringLiteral("عيد الغدير"));
    EXPECT_EQ(s.icon, msgboxpictures::icon(0).toImage());
    // The box is gone once the call has returned.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The box must be gone from the top-level widgets, not just hidden, once the call has
    // returned.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<frmMSGBOX*>(w), nullptr);
}

// Enter and Escape close the box as "اغلاق" does, with the keyboard on the button or in the scrolled
// text; other keys leave it open.
TEST(MessageBox, EnterAndEscapeCloseItAsTheCloseButtonDoes)
{
    // When scrolled is set, the case shows the scrolled box with a 60-line text, and the key goes
    // to the scrolled text area after it takes the focus instead of to the close button.
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int scrolled;
        bool closes;
    };
    const Case cases[] = {
        { "Enter", Qt::Key_Return, Qt::NoModifier, 0, true },
        { "Enter of the number pad", Qt::Key_Enter, Qt::KeypadModifier, 0, true },
        { "Escape", Qt::Key_Escape, Qt::NoModifier, 0, true },
        { "Enter in the scrolled text", Qt::Key_Return, Qt::NoModifier, 1, true },
        { "Escape in the scrolled text", Qt::Key_Escape, Qt::NoModifier, 1, true },
        { "a letter", Qt::Key_A, Qt::NoModifier, 0, false },
        { "the down arrow in the scrolled text", Qt::Key_Down, Qt::NoModifier, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool closedByKey = false;
        bool showed = false;
        QPointer<frmMSGBOX> seen;
        QTimer poll;
        poll.setInterval(20);
        // Uses its own poller instead of BoxCloser, because the key must be sent before any click.
        // It records whether the key alone hid the box, and if the box is still up it clicks
        // Command1 so that the modal call returns and the next case can run.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<frmMSGBOX*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == seen)
                return;
            seen = box;
            showed = true;
            QWidget* target = box->Command1;
            if (c.scrolled) {
                target = box->lblscrollbars;
                target->setFocus(Qt::TabFocusReason);
            }
            QTest::keyClick(target, c.key, c.modifiers);
            closedByKey = !box->isVisible();
            if (box->isVisible())
                box->Command1->click();
        });
        poll.start();
        QString caption = QStringLiteral("تلفيرا");
        // One line for the plain box and 60 for the scrolled one, so the scrolled text has
        // something to scroll.
        EXPECT_EQ(show(QStringLiteral("سطر\n").repeated(c.scrolled ? 60 : 1), 1, caption, c.scrolled, QString()), 0);
        ASSERT_TRUE(showed) << "no box showed";
        EXPECT_EQ(closedByKey, c.closes);
    }
}

TEST(MessageBox, EmptyCaptionTakesTheProgramTitleAndHandsItBack)
{
    BoxCloser closer;
    QString caption;
    show(QStringLiteral("نص"), 1, caption, 0, QString());
    EXPECT_EQ(caption, QStringLiteral("برنامج تلفيرا"));
    ASSERT_EQ(closer.seen.size(), 1);
    EXPECT_EQ(closer.seen[0].title, QStringLiteral("برنامج تلفيرا"));
}

// The first call uses the scrolled box with both headings. The second, plain and without headings,
// must show none of them, which proves that no setting carries over from one showing to the next.
TEST(MessageBox, EachCallStartsFromTheDesignedBox)
{
    BoxCloser closer;
    QString caption = QStringLiteral("تلفيرا");
    show(QStringLiteral("أول"), 1, caption, 1, QStringLiteral("مناسبات شهر رجب"), QStringLiteral("عنوان فرعي"));
    show(QStringLiteral("ثان"), 1, caption, 0, QString());
    ASSERT_EQ(closer.seen.size(), 2);
    EXPECT_EQ(closer.seen[0].heading, QStringLiteral("مناسبات شهر رجب"));
    EXPECT_EQ(closer.seen[0].subHeading, QStringLiteral("عنوان فرعي"));
    EXPECT_TRUE(closer.seen[0].scrolled);
    EXPECT_TRUE(closer.seen[1].heading.isEmpty());
    EXPECT_TRUE(closer.seen[1].subHeading.isEmpty());
    EXPECT_FALSE(closer.seen[1].scrolled);
    EXPECT_EQ(closer.seen[1].text, QStringLiteral("ثان"));
}

TEST(MessageBox, LongTextScrollsOnlyInTheScrolledBox)
{
    // Month 9's occasion list is long enough to run past the plain box, which is what the look
    // callback checks.
    const QString ramadan = occasions::OccasionTables::instance().monthOccasionText(9);
    BoxCloser closer;
    // The check runs only on the box whose plain area is visible, so only the second call is
    // checked.
    closer.look = [](frmMSGBOX* box, SeenBox&) {
        QTextEdit* plain = box->lblMessage;
        if (plain->isVisible()) {
            // Without a scroll bar the text runs past the lower edge and is cut there.
            EXPECT_EQ(plain->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            EXPECT_GT(plain->document()->size().height(), plain->viewport()->height());
        }
    };
    QString caption = QStringLiteral("تلفيرا");
    show(ramadan, 1, caption, 1, QStringLiteral("مناسبات شهر رمضان"));
    show(ramadan, 1, caption, 0, QStringLiteral("مناسبات شهر رمضان"));
    ASSERT_EQ(closer.seen.size(), 2);
    EXPECT_TRUE(closer.seen[0].scrolled);
    EXPECT_GT(closer.seen[0].scrollRange, 0) << "the scroll bar reaches the whole list";
    EXPECT_EQ(closer.seen[0].text, lf(ramadan)) << "all of the list, line by line";
    EXPECT_FALSE(closer.seen[1].scrolled);
}

// Numbers 1 to 12 select pictures 0 to 11, while 0, 13 and -1 fall outside that range and give the
// default picture of 53 by 43 pixels.
TEST(MessageBox, IconsByNumber)
{
    const QImage flag = msgboxpictures::defaultIcon().toImage();
    EXPECT_EQ(flag.size(), QSize(53, 43));
    const struct {
        int number;
        QImage expected;
    } cases[] = {
        { 0, flag },
        { 1, msgboxpictures::icon(0).toImage() },
        { 5, msgboxpictures::icon(4).toImage() },
        { 12, msgboxpictures::icon(11).toImage() },
        { 13, flag },
        { -1, flag },
    };
    for (const auto& c : cases) {
        // A new closer for each case, so seen holds only that case's box.
        BoxCloser closer;
        QString caption = QStringLiteral("تلفيرا");
        show(QStringLiteral("نص"), c.number, caption, 0, QString());
        ASSERT_EQ(closer.seen.size(), 1);
        EXPECT_EQ(closer.seen[0].icon, c.expected) << c.number;
    }
    // Twelve different pictures of 32 x 32 pixels.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(msgboxpictures::icon(i).size(), QSize(32, 32)) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_NE(msgboxpictures::icon(i).toImage(), msgboxpictures::icon(j).toImage()) << i << " " << j;
    }
}

TEST(MessageBox, TopAndLeftPlaceTheBox)
{
    BoxCloser closer;
    QString caption = QStringLiteral("تلفيرا");
    // top is 1500 and left is 3000. The box lands at (px(3000), px(1500)), so left becomes x and
    // top becomes y, each passed through platform::px.
    show(QStringLiteral("نص"), 1, caption, 0, QString(), QString(), 1500, 3000);
    ASSERT_EQ(closer.seen.size(), 1);
    EXPECT_EQ(closer.seen[0].pos, QPoint(platform::px(3000), platform::px(1500)));
}

TEST(MessageBox, DisablingFormsLastsWhileTheBoxIsOpen)
{
    QWidget other;
    other.show();
    BoxCloser closer;
    // Read while the box is open, because once the call returns the other window is enabled again.
    closer.look = [&other](frmMSGBOX*, SeenBox& s) { s.otherWindowEnabled = other.isEnabled(); };
    QString caption = QStringLiteral("تلفيرا");
    show(QStringLiteral("نص"), 1, caption, 0, QString(), QString(), -1, -1, 1);
    ASSERT_EQ(closer.seen.size(), 1);
    EXPECT_FALSE(closer.seen[0].otherWindowEnabled);
    EXPECT_TRUE(other.isEnabled());
}

TEST(MessageBox, OnlyThePlainBoxKeepsItsSelectionShownWithoutTheFocus)
{
    // The user selects the whole message, then the focus goes to the close button.
    struct Seen {
        bool scrolled;
        int highlighted;
    };
    QList<Seen> seen;
    BoxCloser closer;
    // Selects the whole document and moves the focus to the close button. It then counts the
    // pixels in the grabbed area that match the active highlight colour, and a count above 50
    // means the selection is still drawn.
    closer.look = [&seen](frmMSGBOX* box, SeenBox& s) {
        QTextEdit* area = s.scrolled ? box->lblscrollbars : box->lblMessage;
        QTextCursor all(area->document());
        all.select(QTextCursor::Document);
        area->setTextCursor(all);
        box->Command1->setFocus();
        // Lets the focus change take effect before the area is grabbed.
        QApplication::processEvents();
        EXPECT_FALSE(area->hasFocus());
        const QRgb selection = area->palette().color(QPalette::Active, QPalette::Highlight).rgb();
        // Converted to RGB32 so that each pixel() value is an opaque QRgb, comparable with the
        // palette's rgb().
        const QImage picture = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int highlighted = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                highlighted += picture.pixel(x, y) == selection;
        seen.append({ s.scrolled, highlighted });
    };
    QString caption = QStringLiteral("تلفيرا");
    const QString text = QStringLiteral("هذه الليلة عيد الغدير");
    show(text, 1, caption, 0, QStringLiteral("مناسبات اليوم"));
    show(text, 1, caption, 1, QStringLiteral("مناسبات اليوم"));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_FALSE(seen[0].scrolled);
    EXPECT_GT(seen[0].highlighted, 50) << "the plain message keeps its selection shown";
    EXPECT_TRUE(seen[1].scrolled);
    EXPECT_EQ(seen[1].highlighted, 0) << "the scrolled message hides its selection";
}

TEST(MessageBox, StripShowsRajabListThenDayReminderInRealBoxes)
{
    // The real box is wanted here, so MyMessage's show handler is cleared, while platform message
    // boxes the strip raises are answered with OK and not shown.
    MyMessage::setShowHandler({});
    platform::setMsgBoxHandler([](const platform::MsgBoxCall&) { return int(platform::vbOK); });
    auto strip = std::make_unique<frmDate>();
    // Until the reminder timer has fired and its pass has ended (at once when the timer is off).
    const auto remindersDone = [&] {
        // The pass counts as finished once Timer2 is disabled and no ReminderPass is running. The
        // wait gives up after 5000 ms and then returns false.
        return QTest::qWaitFor([&] { return !strip->Timer2->Enabled() && !occasions::ReminderPass::running(); }, 5000);
    };
    // Reminders from the strip's own start must finish before the closer exists, so that it
    // records only the boxes that follow the captions set below.
    ASSERT_TRUE(remindersDone());
    BoxCloser closer;
    // After the two date captions change, the expected order is the month list in the scrolled box
    // first, then the day's reminder in the plain box.
    strip->Label3->setCaption(QStringLiteral("01 07"));
    strip->lblDate->setCaption(QStringLiteral("01 رجب"));
    ASSERT_TRUE(remindersDone());
    ASSERT_EQ(closer.seen.size(), 2);
    EXPECT_TRUE(closer.seen[0].scrolled);
    EXPECT_EQ(closer.seen[0].heading, QStringLiteral("مناسبات شهر رجب"));
    EXPECT_FALSE(closer.seen[1].scrolled);
    EXPECT_EQ(closer.seen[1].heading, QStringLiteral("مناسبات اليوم"));
    EXPECT_TRUE(closer.seen[1].text.startsWith(QStringLiteral("هذا اليوم ")));
    EXPECT_EQ(closer.seen[1].title, QStringLiteral("تلفيرا"));
    strip.reset();
    platform::setMsgBoxHandler({});
}
