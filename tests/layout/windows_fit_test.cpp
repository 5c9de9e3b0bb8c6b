// On a small screen at a large scale every window of the program fits the free area, and every
// control it shows can be brought into view: the headless screen (800 x 600) at a scale of 2 leaves
// 400 x 300 of the program's pixels, less than a 1024 x 600 screen does at that scale.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <functional>

#include "app/frmDate.h"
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
#include "services/MyMessage.h"
#include "services/frmMSGBOX.h"
#include "toolkit/Placement.h"
#include "toolkit/ScrolledContent.h"
#include "TestSupport.h"

namespace {

QString where(const QWidget* w)
{
    QStringList path;
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        path.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
    return path.join(u'/');
}

// The controls the user works with: those a window shows, leaving out the parts that make up a list,
// a chooser or the scrolled view itself.
QList<QWidget*> controlsOf(QWidget* window, const QWidget* page)
{
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0)
            continue;
        bool part = page && !page->isAncestorOf(w);
        for (const QWidget* p = w->parentWidget(); p && p != page && p != window && !part; p = p->parentWidget())
            part = qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QComboBox*>(p)
                || qobject_cast<const QAbstractSpinBox*>(p);
        if (!part)
            out.append(w);
    }
    return out;
}

// What keeps the window from the user: its frame outside the free area, or a control that no
// scrolling brings into view (as much of it as the view can hold).
QStringList unreachable(QWidget* window)
{
    QStringList out;
    const QRect area = tk::homeArea();
    if (!area.contains(window->frameGeometry()))
        out << QStringLiteral("the window %1,%2 %3x%4 outside the free area")
                   .arg(window->frameGeometry().x()).arg(window->frameGeometry().y())
                   .arg(window->frameGeometry().width()).arg(window->frameGeometry().height());
    QScrollArea* view = tk::scrolledView(window);
    QWidget* page = view ? view->widget() : nullptr;
    for (QWidget* c : controlsOf(window, page)) {
        const QRect part = tk::shownPart(c, page ? page : window);
        // A control its frames hide wholly is left out, unless it lies wholly past the window's edge
        // with nothing to scroll it into view.
        if (part.isEmpty()) {
            if (!page && !window->rect().intersects(QRect(c->mapTo(window, QPoint()), c->size())))
                out << QStringLiteral("%1: outside the window").arg(where(c));
            continue;
        }
        // In a window fitted by giving up room, scrolling or being made smaller, a control the user
        // works (one that takes the focus, or a button, some of which take none) shows whole within
        // its frames, but for a few pixels some are drawn past their frame.
        const int fewPixels = 6;
        const QSize cut = c->size() - part.size();
        const bool worked = c->focusPolicy() != Qt::NoFocus || qobject_cast<const QAbstractButton*>(c);
        if (worked && (cut.width() > fewPixels || cut.height() > fewPixels))
            out << QStringLiteral("%1: %2x%3 of %4x%5 within its frames").arg(where(c)).arg(part.width())
                       .arg(part.height()).arg(c->width()).arg(c->height());
        QRect seen = part;
        if (view) {
            tk::showInView(c);
            const QRect viewport(page->mapFrom(view->viewport(), QPoint()), view->viewport()->size());
            seen = part & viewport;
            if (seen.width() < qMin(part.width(), viewport.width()) || seen.height() < qMin(part.height(), viewport.height()))
                out << QStringLiteral("%1: %2x%3 of %4x%5 in view").arg(where(c)).arg(seen.width()).arg(seen.height())
                           .arg(part.width()).arg(part.height());
        } else if (!window->rect().contains(part)) {
            out << QStringLiteral("%1: outside the window").arg(where(c));
        }
    }
    return out;
}

class WindowsFitAtScaleTwo : public testing::Test {
protected:
    void SetUp() override
    {
        platform::installFontSubstitutes();
        platform::Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        platform::setMsgBoxHandler([](const platform::MsgBoxCall&) { return int(platform::vbOK); });
        MyMessage::setShowHandler([](const MyMessage::Shown&) {});
        frmDate::setEndProgram([] {});
        tk::fitWindowsAsTheyOpen();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MyMessage::setShowHandler({});
        platform::setMsgBoxHandler({});
        platform::Clock::clearFixed();
    }
};

TEST_F(WindowsFitAtScaleTwo, EveryWindowFitsWithEveryControlInReach)
{
    REQUIRE_SCALE_TWO(qApp->devicePixelRatio());
    frmMSGBOX box;
    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        { "reminder box", [&] { box.show(); return &box; } },
        { "Quran reader", [] { return frmQuran::showWindow(); } },
        { "weights", [] { frmKafarat::showWindow(); return frmKafarat::loaded(); } },
        // A topic with a price calculator opens a panel hidden until then.
        { "weights, gold calculator",
          [] {
              frmKafarat* w = frmKafarat::loaded();
              w->List1->selectText(QStringLiteral("النصاب الأول لزكاة الذهب"));
              return w;
          } },
        { "monthly tables", [] { frmAwqat::showWindow(); return frmAwqat::instance(); } },
        { "lunar mansions", [] { return frmFalak::showWindow(); } },
        { "Gregorian to Hijri", [] { Form1::instance()->showWindow(); return Form1::instance(); } },
        { "Hijri to Gregorian", [] { Form2::instance()->showWindow(); return Form2::instance(); } },
        { "biographies", [] { return frmSera::showWindow(); } },
        { "About", [] { return frmAbout::showWindow(); } },
        { "book viewer", [] { frmShow* viewer = frmShow::instance(); viewer->showWindow(); return viewer; } },
        { "supplication book", [] { return frmMafatih::instance(); } },
        { "Sahifa", [] { return frmSahifa::showWindow(); } },
    };
    for (const auto& [name, open] : windows) {
        SCOPED_TRACE(name);
        QWidget* window = open();
        QCoreApplication::processEvents();
        const QStringList out = unreachable(window);
        EXPECT_TRUE(out.isEmpty()) << out.join(u'\n').toStdString();
    }
}

} // namespace
