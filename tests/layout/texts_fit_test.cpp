// Every text the program's windows show fits its control with the fonts the program installs: no
// caption, legend or note loses its end. Lists, and boxes that scroll by design, are left aside.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextEdit>
#include <QTimer>
#include <functional>

#include "app/frmDate.h"
#include "books/WindowSkin.h"
#include "books/frmAbout.h"
#include "books/frmMafatih.h"
#include "books/frmSahifa.h"
#include "books/frmSera.h"
#include "books/frmShow.h"
#include "dateconv/Form1.h"
#include "dateconv/Form2.h"
#include "mansions/frmFalak.h"
#include "measures/frmKafarat.h"
#include "occasions/frmAwqat.h"
#include "platform/DateFunctions.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "quran/frmQuran.h"
#include "TestSupport.h"
#include "services/MyMessage.h"
#include "services/frmMSGBOX.h"

namespace {

QString where(const QWidget* w)
{
    QStringList path;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        path.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
        if (p->isWindow())
            break;
    }
    return path.join(u'/');
}

// The strip's lines overlap at their feet by design and set their letters by the letters' own extent.
bool stripLine(const QWidget* w) { return qobject_cast<const frmDate*>(w->parentWidget()) != nullptr; }

bool shownIn(const QWidget* w, const QWidget* window) { return w->isVisibleTo(window) && w->width() > 0; }

bool insideAList(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

int widest(const QFontMetrics& fm, const QString& text)
{
    int most = 0;
    for (const QString& line : text.split(u'\n'))
        most = std::max(most, fm.horizontalAdvance(line));
    return most;
}

// The texts of one window that do not fit, one line each: where, what, the room needed and given.
QStringList cutTexts(QWidget* window)
{
    QStringList cut;
    const auto report = [&](const QWidget* w, const QString& text, int need, int have) {
        if (need > have)
            cut << QStringLiteral("%1 \"%2\": needs %3 px, has %4").arg(where(w), text.simplified()).arg(need).arg(have);
    };
    // The title the program gives a window, in the title bar of a window manager: beside it an icon and
    // three buttons about as wide as the bar is high.
    if (!window->windowFlags().testFlag(Qt::FramelessWindowHint) && !window->windowTitle().isEmpty()) {
        QFont titleFont = QApplication::font();
        titleFont.setBold(true);
        const QFontMetrics tm(titleFont);
        const int bar = tm.height() + 8;
        report(window, QStringLiteral("title ") + window->windowTitle(), tm.horizontalAdvance(window->windowTitle()) + 4 * bar,
               window->frameGeometry().width());
    }
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        if (!shownIn(w, window) || insideAList(w))
            continue;
        const QFontMetrics fm(w->font());
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty() || l->textFormat() == Qt::RichText)
                continue;
            const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
            QRect drawn = room;
            if (l->wordWrap()) {
                report(l, l->text(), l->heightForWidth(l->width()), l->height());
            } else {
                const int need = widest(fm, l->text());
                report(l, l->text(), need, room.width());
                // The whole height of the font, the feet of the deepest letters included.
                const int lines = int(l->text().count(u'\n')) + 1;
                const int high = fm.ascent() + fm.descent() + (lines - 1) * fm.lineSpacing();
                if (!stripLine(l))
                    report(l, l->text(), high, room.height());
                drawn = QStyle::alignedRect(l->layoutDirection(), l->alignment(), QSize(need, room.height()), room);
                // A label standing on a drawn rounded box keeps its letters clear of the box's border.
                for (const auto* shape : l->parentWidget()->findChildren<books::Shape*>(Qt::FindDirectChildrenOnly)) {
                    if (!shownIn(shape, window) || !shape->geometry().contains(l->geometry().center()))
                        continue;
                    const int radius = qMin(shape->width(), shape->height()) / 4;
                    const QRect inside = shape->geometry().adjusted(radius, 1, -radius, -1);
                    const QRect letters = drawn.translated(l->pos());
                    if (!inside.contains(QRect(letters.left(), inside.top(), letters.width(), inside.height())))
                        cut << QStringLiteral("%1 \"%2\": touches the border of its box (letters %3..%4, room %5..%6)")
                                   .arg(where(l), l->text().simplified())
                                   .arg(letters.left()).arg(letters.right()).arg(inside.left()).arg(inside.right());
                }
            }
            // Nor may a control stacked above the label hide the ends of its text. (Lines that only overlap
            // at their feet, like those of the strip, set their letters clear of each other themselves.)
            const QRect text = drawn.translated(l->pos()).intersected(l->geometry());
            bool above = false;
            for (QObject* o : l->parentWidget()->children()) {
                auto* sibling = qobject_cast<QWidget*>(o);
                if (sibling == l)
                    above = true;
                else if (above && sibling && shownIn(sibling, window) && sibling->geometry().intersects(text)
                         && sibling->geometry().top() <= text.top() && sibling->geometry().bottom() >= text.bottom())
                    cut << QStringLiteral("%1 \"%2\": covered by %3").arg(where(l), l->text().simplified(), where(sibling));
            }
        } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
            if (!b->text().isEmpty())
                report(b, b->text(), b->sizeHint().width(), b->width());
        } else if (auto* b = qobject_cast<QRadioButton*>(w)) {
            if (!b->text().isEmpty())
                report(b, b->text(), b->sizeHint().width(), b->width());
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            if (b->text().isEmpty())
                continue;
            // The captions wrap onto more lines where a button is narrow: they must fit its height then.
            QStyleOptionButton opt;
            opt.initFrom(b);
            const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b);
            const int width = b->width() - margin;
            const QRect need = fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap | Qt::AlignCenter, b->text());
            report(b, b->text(), need.width(), width);
            if (qRound(need.height() / qreal(fm.lineSpacing())) > 1)
                report(b, b->text(), need.height(), b->height());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (!g->title().isEmpty())
                report(g, g->title(), fm.horizontalAdvance(g->title()) + fm.averageCharWidth(), g->width());
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // Boxes the user types into scroll; the program's read-only ones must show their text whole.
            if (e->isReadOnly() && !e->text().isEmpty())
                report(e, e->text(), fm.horizontalAdvance(e->text()) + 4,
                       e->contentsRect().width() - e->textMargins().left() - e->textMargins().right());
        } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
            if (t->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && !t->toPlainText().isEmpty()) {
                const int lines = int(t->document()->documentLayout()->documentSize().height());
                report(t, t->toPlainText().left(40), lines * fm.lineSpacing(), t->viewport()->height());
            }
        } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
            if (t->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && !t->toPlainText().isEmpty())
                report(t, t->toPlainText().left(40), int(t->document()->size().height()), t->viewport()->height());
        }
    }
    return cut;
}

class TextsFit : public testing::Test {
protected:
    void SetUp() override
    {
        platform::installFontSubstitutes();
        platform::Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        platform::setMsgBoxHandler([](const platform::MsgBoxCall&) { return int(platform::vbOK); });
        frmDate::setEndProgram([] {});
    }
    void TearDown() override
    {
        MyMessage::setShowHandler({});
        platform::setMsgBoxHandler({});
        platform::Clock::clearFixed();
    }

    void look(QWidget* window, const QString& state)
    {
        QCoreApplication::processEvents();
        for (const QString& c : cutTexts(window))
            cut << state + QStringLiteral(": ") + c;
    }

    QStringList cut;

    void everyWindowAndBox();
};

// The same at a screen scale of 2, where fonts and controls are rounded apart (its own ctest entry sets
// QT_SCALE_FACTOR=2, tests/CMakeLists.txt).
class TextsFitAtScaleTwo : public TextsFit {};

TEST_F(TextsFit, InEveryWindowAndBox) { everyWindowAndBox(); }

TEST_F(TextsFitAtScaleTwo, InEveryWindowAndBox)
{
    REQUIRE_SCALE_TWO(qApp->devicePixelRatio());
    everyWindowAndBox();
}

void TextsFit::everyWindowAndBox()
{
    // Measured with the faces that scripts/install-deps puts in, not with a fallback.
    ASSERT_EQ(QFontInfo(platform::font(platform::TraditionalArabic, 14.25, true)).family(), QStringLiteral("Amiri"));
    ASSERT_EQ(QFontInfo(platform::font(platform::MsSansSerif, 9.75)).family(), QStringLiteral("Noto Sans Arabic UI"));

    frmDate strip;
    ASSERT_TRUE(strip.Form_Load());
    strip.show();
    strip.Timer1_Timer();
    strip.Timer3_Timer();
    strip.Timer2->setEnabled(false);
    look(&strip, QStringLiteral("strip folded"));
    strip.Image1_Click();
    look(&strip, QStringLiteral("strip unfolded"));
    strip.cmdOption_Click();
    look(&strip, QStringLiteral("strip options"));
    // The five layouts of the lines.
    const std::pair<void (frmDate::*)(), const char*> layouts[] = {
        {&frmDate::Option1_Click, "layout 1"}, {&frmDate::Option2_Click, "layout 2"}, {&frmDate::Option3_Click, "layout 3"},
        {&frmDate::Option4_Click, "layout 4"}, {&frmDate::Option5_Click, "layout 5"},
    };
    for (const auto& [choose, name] : layouts) {
        (strip.*choose)();
        look(&strip, QStringLiteral("strip, ") + QLatin1String(name));
    }
    strip.cmdOption_Click();

    // The system boxes of the strip, with the titles they carry; each is answered as "no". On
    // 18 December 2026 (7 Rajab with the day offset) no occasion falls.
    platform::Clock::setFixed(QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
    strip.Timer1_Timer();
    platform::setMsgBoxHandler({});
    const std::pair<std::function<void()>, const char*> systemBoxes[] = {
        { [&] { strip.Command2_Click(); }, "no occasions today" },
        { [&] { int key = 'x'; strip.Text1_KeyPress(key); }, "day offset complaint" },
        { [&] { strip.Command5_Click(); }, "clearing all data" },
    };
    for (const auto& [open, name] : systemBoxes) {
        bool sawBox = false;
        QTimer::singleShot(10, [&, name = name] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                sawBox = true;
                look(box, QLatin1String(name));
                box->reject();
            }
        });
        open();
        EXPECT_TRUE(sawBox) << name;
    }
    platform::setMsgBoxHandler([](const platform::MsgBoxCall&) { return int(platform::vbOK); });

    // The program's own message box, with the month list that the Month button shows.
    bool sawMessageBox = false;
    QTimer::singleShot(10, [&] {
        if (auto* box = qobject_cast<frmMSGBOX*>(QApplication::activeModalWidget())) {
            sawMessageBox = true;
            look(box, QStringLiteral("message box"));
            box->Command1->click();
        }
    });
    strip.Command1_Click();
    EXPECT_TRUE(sawMessageBox);
    MyMessage::setShowHandler([](const MyMessage::Shown&) {});

    frmAwqat::showWindow();
    look(frmAwqat::instance(), QStringLiteral("monthly tables"));
    frmQuran* quran = frmQuran::showWindow();
    look(quran, QStringLiteral("Quran reader"));
    frmFalak* falak = frmFalak::showWindow();
    look(falak, QStringLiteral("lunar mansions"));
    for (int step = 1; step <= 3; ++step) {
        falak->tCal1->labDayNo_MouseDown(falak->tCal1->SelIndex() + step);
        look(falak, QStringLiteral("lunar mansions, a day picked"));
    }
    frmKafarat::showWindow();
    frmKafarat* weights = frmKafarat::loaded();
    look(weights, QStringLiteral("weights"));
    for (const char* topic : {"النصاب الأول لزكاة الذهب", "حنوط الميت"}) {
        weights->List1->selectText(QString::fromUtf8(topic));
        weights->txtWrit->setText(QStringLiteral("245.5"));
        weights->cmdEqual_Click();
        look(weights, QStringLiteral("weights, ") + QString::fromUtf8(topic));
    }
    Form1* toHijri = Form1::instance();
    toHijri->showWindow();
    toHijri->Command1_Click();
    look(toHijri, QStringLiteral("Gregorian to Hijri"));
    Form2* toGregorian = Form2::instance();
    toGregorian->showWindow();
    toGregorian->cmdCount_Click();
    look(toGregorian, QStringLiteral("Hijri to Gregorian"));
    frmSera* sera = frmSera::showWindow();
    look(sera, QStringLiteral("biographies"));
    frmAbout* about = frmAbout::showWindow();
    look(about, QStringLiteral("About"));
    frmMafatih* book = frmMafatih::instance();
    look(book, QStringLiteral("supplication book"));
    look(frmShow::instance(), QStringLiteral("reading viewer"));
    frmSahifa* sahifa = frmSahifa::showWindow();
    look(sahifa, QStringLiteral("Sahifa"));

    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();

    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &strip)
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
