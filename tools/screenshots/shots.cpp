// Draws the windows the README shows into PNG files, without a display.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>

#include "app/MyMessage.h"
#include "app/RegEdit.h"
#include "app/frmDate.h"
#include "books/frmMafatih.h"
#include "books/frmShow.h"
#include "mansions/frmFalak.h"
#include "platform/AppPaths.h"
#include "platform/DateFunctions.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"

#include <cstdio>
#include "quran/frmQuran.h"

namespace {

void save(QWidget* w, const QString& path)
{
    QCoreApplication::processEvents();
    w->grab().save(path);
}

// Lets a window manager (under Xvfb) place and decorate the windows before the screen is taken.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Windows one over the other as they stand on the screen. Under a window manager (Xvfb) the
// screen itself is taken, frames and captions included; headless the windows are laid over the
// first one by their positions.
void saveStack(const QList<QWidget*>& windows, const QString& path)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        settle(800);
        QGuiApplication::primaryScreen()->grabWindow(0).save(path);
        return;
    }
    QCoreApplication::processEvents();
    QPixmap canvas = windows.first()->grab();
    QPainter p(&canvas);
    for (qsizetype i = 1; i < windows.size(); ++i)
        p.drawPixmap(windows[i]->pos() - windows.first()->pos(), windows[i]->grab());
    p.end();
    canvas.save(path);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    platform::installFontSubstitutes();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(out);
    frmDate::setEndProgram([] {});
    // Nobody is there to close a box: print it instead.
    platform::setMsgBoxHandler([](const platform::MsgBoxCall& c) {
        std::fprintf(stderr, "%s\n", qPrintable(c.text));
        return int(platform::vbOK);
    });
    // The strip's reminders come due while later pictures wait for a window manager.
    MyMessage::setShowHandler([](const MyMessage::Shown& m) { std::fprintf(stderr, "%s\n", qPrintable(m.heading)); });

    // The strip, unfolded, with the program's own prayer-time file beside the binary.
    platform::Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    frmDate strip;
    if (!strip.Form_Load())
        return 1;
    strip.show();
    strip.Timer1_Timer();
    strip.Timer3_Timer();
    save(&strip, out + QStringLiteral("/strip-folded.png"));
    strip.Image1_Click();
    save(&strip, out + QStringLiteral("/strip.png"));
    strip.Image2_Click();

    frmQuran* quran = frmQuran::showWindow();
    quran->Combo1->setListIndex(1);
    quran->List3->setListIndex(288);
    quran->Option2->setValue(true);
    quran->txtSearch->setText(QStringLiteral("تداينتم"));
    quran->cmdSearch_Click();
    save(quran, out + QStringLiteral("/quran.png"));

    frmFalak* falak = frmFalak::showWindow();
    falak->tCal1->labDayNo_MouseDown(falak->tCal1->SelIndex() + 3);
    save(falak, out + QStringLiteral("/mansions.png"));
    falak->close();
    quran->close();
    strip.hide();

    // The reading viewer with an entry of the supplication book, the book window in front of it,
    // from the book file beside the binary.
    frmMafatih* book = frmMafatih::instance();
    book->listTitle->setListIndex(3);
    book->List1->setListIndex(2);
    book->raise();
    saveStack({frmShow::instance(), book}, out + QStringLiteral("/viewer.png"));
    return 0;
}
