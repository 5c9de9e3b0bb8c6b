// One setting written and read through the settings routines, as the strip does at each change and
// at every start. Goals: a write under 1 ms (the database in WAL mode, synchronous=NORMAL), a read
// under 20 µs. Each figure is also given against a reference taken in the same run: a small file
// written through a checked, synced replace, and a small file read whole.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "platform/store/RegistryStore.h"
#include "platform/TextFile.h"
#include "services/RegEdit.h"


namespace {

const QString kHelal = RegEdit::SettingsKey + QStringLiteral("Helal");

// Mean nanoseconds of `runs` calls of `body`.
template <typename Body>
double meanNs(int runs, Body body)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        body(i);
    return double(timer.nsecsElapsed()) / runs;
}

void BM_SettingWrite(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("reference.txt"));
    const double referenceNs =
        meanNs(50, [&](int i) { platform::writeFileChecked(file, QByteArray::number(i % 10).repeated(40)); });
    RegEdit::WriteSetting(kHelal, QStringLiteral("1"));
    int i = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        // The digit alternates, so every call is a change that commits.
        RegEdit::WriteSetting(kHelal, QString::number(++i % 2));
    }
    const double ns = double(timer.nsecsElapsed()) / double(state.iterations());
    state.counters["of_goal_1ms"] = ns / 1e6;
    state.counters["vs_synced_file"] = ns / referenceNs;
}
BENCHMARK(BM_SettingWrite)->Unit(benchmark::kMicrosecond);

void BM_SettingRead(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("reference.txt"));
    platform::writeFileChecked(file, QByteArray("250\n"));
    QByteArray bytes;
    const double referenceNs = meanNs(2000, [&](int) { platform::readBytes(file, bytes); });
    RegEdit::WriteSetting(kHelal, QStringLiteral("1"));
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state)
        benchmark::DoNotOptimize(RegEdit::ReadSetting(kHelal));
    const double ns = double(timer.nsecsElapsed()) / double(state.iterations());
    state.counters["of_goal_20us"] = ns / 20e3;
    state.counters["vs_file_read"] = ns / referenceNs;
}
BENCHMARK(BM_SettingRead)->Unit(benchmark::kMicrosecond);

// A database of the program's in `folder` with the Form setting and, below another key, a value of
// `extraBytes` (a file grown by another program, or planted).
void makeDatabase(const QString& folder, int extraBytes)
{
    using namespace platform::reg;
    {
        RegistryStore store(folder);
        HKEY key = 0;
        store.createKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Vornek Soft\\Talvira"), KEY_ALL_SPECIFIC, &key);
        store.setValue(key, QStringLiteral("Form"), REG_SZ, encodeString(QStringLiteral("250")));
        if (extraBytes > 0) {
            HKEY other = 0;
            store.createKey(HKEY_CURRENT_USER, QStringLiteral("Other"), KEY_ALL_SPECIFIC, &other);
            store.setValue(other, QStringLiteral("big"), REG_BINARY, QByteArray(extraBytes, '\x5A'));
        }
    }
}

// One start's first read: the database opened and checked, the Form setting read.
void startAndRead(const QString& folder)
{
    using namespace platform::reg;
    RegistryStore store(folder);
    HKEY key = 0;
    QByteArray data;
    if (store.openKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Vornek Soft\\Talvira"), KEY_QUERY_VALUE, &key) == ERROR_SUCCESS)
        store.readValue(key, QStringLiteral("Form"), nullptr, &data);
    benchmark::DoNotOptimize(data);
}

// The start-up check on a 64 MB database against the same on a small one: the extra size must cost
// nothing beyond the rows the start reads (goal: about 1).
void BM_StartOnALargeDatabase(benchmark::State& state)
{
    QTemporaryDir small;
    QTemporaryDir large;
    makeDatabase(small.path(), 0);
    makeDatabase(large.path(), 64 * 1024 * 1024);
    startAndRead(large.path());
    const double referenceNs = meanNs(30, [&](int) { startAndRead(small.path()); });
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state)
        startAndRead(large.path());
    const double ns = double(timer.nsecsElapsed()) / double(state.iterations());
    state.counters["vs_small_database"] = ns / referenceNs;
}
BENCHMARK(BM_StartOnALargeDatabase)->Unit(benchmark::kMicrosecond);

} // namespace
