// Timings of the paths a user waits on: start-up, the one-second tick, loading a city, the Quran reader.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "HeadlessRun.h"
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "app/RegEdit.h"
#include "app/frmDate.h"
#include "occasions/CountryList.h"
#include "platform/AppPaths.h"
#include "platform/Fonts.h"
#include "quran/frmQuran.h"

namespace {

QTemporaryDir* g_folder = nullptr;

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
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(out);
}

long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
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

void BM_QuranSearch(benchmark::State& state)
{
    frmQuran* w = frmQuran::showWindow();
    w->Option1->setValue(true);
    w->txtSearch->setText(QStringLiteral("الله"));
    for (auto _ : state)
        w->cmdSearch_Click();
    state.counters["hits"] = w->List4->ListCount();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_QuranSearch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    HeadlessRun headless;
    QApplication app(argc, argv);
    platform::installFontSubstitutes();
    QTemporaryDir folder;
    g_folder = &folder;
    writeFullCountryFile(folder.filePath(QStringLiteral("txtCountry.txt")));
    platform::setProgramFolder(folder.path());
    frmDate::setEndProgram([] {});

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
