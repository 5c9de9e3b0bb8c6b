// Timings of the paths a user waits on: start-up, the one-second tick, loading a city, the Quran reader,
// the book and monthly tables windows, and the memory that opening and closing every window leaves.
// The whole-process start-up against a plain Qt window is in process_startup.cpp.
#include <benchmark/benchmark.h>

#include "Resident.h"

#include <QApplication>

#include "HeadlessRun.h"
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "books/frmSahifa.h"
#include "app/frmDate.h"
#include "occasions/CountryList.h"
#include "platform/AppPaths.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "quran/frmQuran.h"
#include "services/MyMessage.h"
#include "services/RegEdit.h"
#include "app/RegistryRun.h"

namespace {

QTemporaryDir* g_folder = nullptr;

const QString kCityWithoutZone = QStringLiteral("ATLANTIS-Casablanca");

// A prayer-time file of the real size: 301 cities x 366 days.
void writeFullCountryFile(const QString& path)
{
    QByteArray out;
    out.reserve(6 * 1024 * 1024);
    for (const QString& city : occasions::CountryList()) {
        const QByteArray name = city.toLatin1();
        for (QDate d(2028, 1, 1); d.year() == 2028; d = d.addDays(1)) {
            out += name;
            out += ".05:12  06:25  11:41  05:12 ";
            out += d.toString(QStringLiteral("dd/MM")).toLatin1();
            out += "\r\n";
        }
    }
    // The lines of one city once more under a name the city table does not hold: loaded without a zone,
    // they are shown as they stand, with no correction to the year's clock.
    for (QDate d(2028, 1, 1); d.year() == 2028; d = d.addDays(1)) {
        out += kCityWithoutZone.toLatin1();
        out += ".05:12  06:25  11:41  05:12 ";
        out += d.toString(QStringLiteral("dd/MM")).toLatin1();
        out += "\r\n";
    }
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(out);
}

void BM_StartUpToStripShown(benchmark::State& state)
{
    for (auto _ : state) {
        frmDate strip;
        strip.Form_Load();
        strip.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(strip.height());
    }
    state.counters["rss_MiB"] = residentKiB() / 1024.0;
}
BENCHMARK(BM_StartUpToStripShown)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ClockTickWithoutChange(benchmark::State& state)
{
    frmDate strip;
    strip.Form_Load();
    strip.Timer1->setEnabled(false);
    strip.Timer1_Timer();
    for (auto _ : state)
        strip.Timer1_Timer();
}
BENCHMARK(BM_ClockTickWithoutChange)->Unit(benchmark::kMicrosecond);

void BM_LoadOneCityOfTheFullFile(benchmark::State& state)
{
    frmDate strip;
    strip.Form_Load();
    strip.txtCountry->setText(QStringLiteral("ZIMBABWE-Harare"));
    for (auto _ : state)
        strip.LoadCountryTimes();
    state.counters["rows"] = strip.List1->ListCount();
}
BENCHMARK(BM_LoadOneCityOfTheFullFile)->Unit(benchmark::kMillisecond);

// Loading a city whose clock changes in the year, its times moved onto the year's clock, against the
// same load of the same lines without a zone (nothing moved), in turn in one run. Counters: the mean of
// each in ms, their ratio (goal: within 1.5), and the first load of the process (city table and zone
// file read for the first time).
void BM_LoadCityOnTheYearsClock(benchmark::State& state)
{
    frmDate strip;
    strip.Form_Load();
    strip.txtCountry->blockSignals(true);
    auto load = [&strip](const QString& city) {
        strip.txtCountry->setText(city);
        QElapsedTimer timer;
        timer.start();
        strip.LoadCountryTimes();
        return timer.nsecsElapsed();
    };
    const QString corrected = QStringLiteral("MOROCCO-Casablanca");
    state.counters["first_load_ms"] = load(corrected) / 1e6;
    qint64 with = 0, without = 0;
    for (auto _ : state) {
        with += load(corrected);
        without += load(kCityWithoutZone);
    }
    state.counters["with_ms"] = with / 1e6 / double(state.iterations());
    state.counters["without_ms"] = without / 1e6 / double(state.iterations());
    state.counters["ratio"] = double(with) / double(without);
}
BENCHMARK(BM_LoadCityOnTheYearsClock)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_OpenQuranReader(benchmark::State& state)
{
    // The first opening also reads the compiled-in tables; time it on its own as well.
    QElapsedTimer first;
    first.start();
    frmQuran::showWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.counters["first_open_ms"] = first.elapsed();
    for (auto _ : state) {
        frmQuran* w = frmQuran::showWindow();
        QCoreApplication::processEvents();
        state.PauseTiming();
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenQuranReader)->Unit(benchmark::kMillisecond)->Iterations(5);

// A whole-word search as the user sees it: the result list filled, laid out and painted.
void BM_QuranSearch(benchmark::State& state)
{
    frmQuran* w = frmQuran::showWindow();
    w->Option1->setValue(true);
    w->txtSearch->setText(QStringLiteral("الله"));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        w->cmdSearch_Click();
        QCoreApplication::processEvents();
        w->repaint();
    }
    state.counters["hits"] = w->List4->ListCount();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_QuranSearch)->Unit(benchmark::kMillisecond);

// Every window but the strip closes as the user closes it, and its deferred deletion runs.
void closeAllBut(QWidget* keep)
{
    for (int round = 0; round < 3; ++round) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != keep && w->isVisible())
                w->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Opening a window from the strip's button until it is painted, then closing it (not timed).
template <typename Open>
void timeWindowOpening(benchmark::State& state, Open open)
{
    frmDate strip;
    strip.Form_Load();
    strip.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        open(strip);
        QCoreApplication::processEvents();
        state.PauseTiming();
        closeAllBut(&strip);
        state.ResumeTiming();
    }
}

// The supplication book: reads the book file and opens the maximised reading viewer with it.
void BM_OpenSupplicationBook(benchmark::State& state)
{
    timeWindowOpening(state, [](frmDate& strip) { strip.cmdMafateh_Click(); });
}
BENCHMARK(BM_OpenSupplicationBook)->Unit(benchmark::kMillisecond)->Iterations(5);

// The Sahifa, opened from the reading viewer.
void BM_OpenSahifa(benchmark::State& state)
{
    timeWindowOpening(state, [](frmDate& strip) {
        strip.cmdMafateh_Click();
        QCoreApplication::processEvents();
        frmSahifa::showWindow();
    });
}
BENCHMARK(BM_OpenSahifa)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenMonthlyTables(benchmark::State& state)
{
    timeWindowOpening(state, [](frmDate& strip) { strip.Command3_Click(); });
}
BENCHMARK(BM_OpenMonthlyTables)->Unit(benchmark::kMillisecond)->Iterations(5);

// Resident memory with the strip alone, after the first round of opening and closing every window,
// and after the fifth: what stays after the first round is caches, what grows after it is kept by
// closed windows.
void BM_ResidentAfterEveryWindowFiveTimes(benchmark::State& state)
{
    frmDate strip;
    strip.Form_Load();
    strip.show();
    QCoreApplication::processEvents();
    const std::function<void()> opens[] = {
        [&] { strip.Command6_Click(); },   // Quran reader
        [&] { strip.Command3_Click(); },   // monthly tables
        [&] { strip.Command4_Click(); },   // lunar mansions
        [&] { strip.Command7_Click(); },   // conversion
        [&] { strip.cmdKafarat_Click(); }, // weights and measures
        [&] { strip.cmdMafateh_Click(); QCoreApplication::processEvents(); frmSahifa::showWindow(); },
        [&] { strip.cmdSera_Click(); },    // biographies
        [&] { strip.Image5_Click(); },     // About
    };
    const double alone = residentKiB() / 1024.0;
    double afterFirst = 0;
    for (auto _ : state) {
        for (int round = 1; round <= 5; ++round) {
            for (const auto& open : opens) {
                open();
                QCoreApplication::processEvents();
                closeAllBut(&strip);
            }
            if (round == 1)
                afterFirst = residentKiB() / 1024.0;
        }
    }
    const double afterFifth = residentKiB() / 1024.0;
    state.counters["strip_alone_MiB"] = alone;
    state.counters["after_1_round_MiB"] = afterFirst;
    state.counters["after_5_rounds_MiB"] = afterFifth;
    state.counters["growth_rounds_2_to_5_MiB"] = afterFifth - afterFirst;
}
BENCHMARK(BM_ResidentAfterEveryWindowFiveTimes)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // The headless platform cannot raise a window, and says so at every window the timings open.
    static QtMessageHandler standard = nullptr;
    standard = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!message.contains(QLatin1String("does not support raise()")))
            standard(type, context, message);
    });
    HeadlessRun headless;
    RegEdit::KeepSettingsThroughSetAside();
    RegistryRun::MirrorRunEntryAsAutostart();
    QApplication app(argc, argv);
    platform::installFontSubstitutes();
    QTemporaryDir folder;
    g_folder = &folder;
    writeFullCountryFile(folder.filePath(QStringLiteral("txtCountry.txt")));
    // The book windows read the book file the build puts beside the program.
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Mafateh.txt"),
                folder.filePath(QStringLiteral("Mafateh.txt")));
    platform::setProgramFolder(folder.path());
    frmDate::setEndProgram([] {});
    // Nobody answers a box here: a reminder due on the day of the run, or any other box, would wait
    // for ever once a strip's clock has ticked.
    MyMessage::setShowHandler([](const MyMessage::Shown&) {});
    platform::setMsgBoxHandler([](const platform::MsgBoxCall&) { return int(platform::vbOK); });

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
