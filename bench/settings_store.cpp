// One setting written and read through the settings routines, as the strip does at each change and
// at every start. Goals: a write under 1 ms (the database in WAL mode, synchronous=NORMAL), a read
// under 20 µs. Each figure is also given against a reference taken in the same run: a small file
// written through a checked, synced replace, and a small file read whole.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "app/RegEdit.h"
#include "platform/TextFile.h"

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

} // namespace
