// Draws the windows the README shows into PNG files, without a display.
#include <QApplication>

#include "HeadlessRun.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include "app/frmDate.h"
#include "occasions/frmAwqat.h"
#include "dateconv/Form1.h"
#include "dateconv/Form2.h"
#include "books/frmMafatih.h"
#include "books/frmShow.h"
#include "mansions/frmFalak.h"
#include "measures/frmKafarat.h"
#include "platform/AppPaths.h"
#include "platform/DateFunctions.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "services/MyMessage.h"
#include "services/RegEdit.h"
#include "app/RegistryRun.h"
#include "services/frmMSGBOX.h"

#include <cstdio>
#include "quran/frmQuran.h"

namespace {

void save(QWidget* w, const QString& path)
{
    QCoreApplication::processEvents();
    w->grab().save(path);
}

// The program's own message box is modal: draw it from inside its wait, then close it as a user would.
void saveNextMessageBox(const QString& path)
{
    QTimer::singleShot(10, [path] {
        if (auto* box = qobject_cast<frmMSGBOX*>(QApplication::activeModalWidget())) {
            save(box, path);
            box->Command1->click();
        } else {
            saveNextMessageBox(path);
        }
    });
}

// Windows drawn side by side on one dark sheet, as they would stand on a desktop.
void saveSideBySide(const QList<QWidget*>& windows, const QString& path)
{
    QCoreApplication::processEvents();
    constexpr int Gap = 20;
    QList<QPixmap> shots;
    int width = Gap;
    int height = 0;
    for (QWidget* w : windows) {
        shots << w->grab();
        width += shots.last().width() + Gap;
        height = std::max(height, shots.last().height());
    }
    QPixmap sheet(width, height + 2 * Gap);
    sheet.fill(Qt::black);
    QPainter p(&sheet);
    int x = Gap;
    for (const QPixmap& shot : shots) {
        p.drawPixmap(x, Gap, shot);
        x += shot.width() + Gap;
    }
    p.end();
    sheet.save(path);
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
    HeadlessRun headless;
    RegEdit::KeepSettingsThroughSetAside();
    RegistryRun::MirrorRunEntryAsAutostart();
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

    // The strip, unfolded, with the program's own prayer-time file beside the binary.
    platform::Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    frmDate strip;
    if (!strip.Form_Load())
        return 1;
    strip.show();
    strip.Timer1_Timer();
    strip.Timer3_Timer();
    // Today's reminders are not pictured: keep them from opening a box of their own.
    strip.Timer2->setEnabled(false);
    save(&strip, out + QStringLiteral("/strip-folded.png"));
    strip.Image1_Click();
    save(&strip, out + QStringLiteral("/strip.png"));
    strip.Image2_Click();

    // The month list of the current Hijri month, as the Month button shows it.
    saveNextMessageBox(out + QStringLiteral("/message-box.png"));
    strip.Command1_Click();
    // The strip's reminders come due while later pictures wait for a window manager.
    MyMessage::setShowHandler([](const MyMessage::Shown& m) { std::fprintf(stderr, "%s\n", qPrintable(m.heading)); });

    // A Gregorian month's prayer times of the strip's city.
    frmAwqat::showWindow();
    frmAwqat* awqat = frmAwqat::instance();
    awqat->Combo1->setCurrentIndex(12);
    emit awqat->Combo1->activated(12);
    save(awqat, out + QStringLiteral("/monthly-tables.png"));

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

    // The weights window with a priced topic, a chosen currency and a result.
    frmKafarat::showWindow();
    frmKafarat* weights = frmKafarat::loaded();
    weights->ComExchange->setListIndex(weights->ComExchange->findText(QStringLiteral("ريال سعودي")));
    weights->List1->selectText(QStringLiteral("النصاب الأول لزكاة الذهب"));
    weights->txtWrit->setText(QStringLiteral("245.5"));
    weights->cmdEqual_Click();
    save(weights, out + QStringLiteral("/weights.png"));
    // Both conversion windows after converting their default date, the one day in both.
    Form1* toHijri = Form1::instance();
    toHijri->showWindow();
    toHijri->Command1_Click();
    Form2* toGregorian = Form2::instance();
    toGregorian->showWindow();
    toGregorian->cmdCount_Click();
    saveSideBySide({toHijri, toGregorian}, out + QStringLiteral("/conversion.png"));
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
