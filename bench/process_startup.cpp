// Start-up as the user waits for it: the built program started as a new process under a private X
// server, from exec to the first painted strip, against a plain Qt window of five Arabic labels started
// the same way. Each program prints the time of its first paint (FirstPaintReport); the two run in
// turn, pair by pair, so that a drift of the machine's speed touches both alike.
#include <benchmark/benchmark.h>

#include "Resident.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int out = -1;   // read end of its standard output
};

// Starts `argv` with `env`, its standard output into a pipe and its standard error discarded.
std::optional<Child> spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    Child child;
    const int rc = posix_spawn(&child.pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return std::nullopt;
    }
    child.out = pipeFds[0];
    return child;
}

void stop(Child& child)
{
    if (child.pid > 0) {
        kill(child.pid, SIGKILL);
        waitpid(child.pid, nullptr, 0);
    }
    if (child.out >= 0)
        close(child.out);
    child = Child();
}

// Reads the child's output until a line that starts with `prefix` and returns the rest of that line.
std::optional<std::string> readLine(const Child& child, const std::string& prefix, int timeoutMs)
{
    std::string buffer;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        pollfd p { child.out, POLLIN, 0 };
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (poll(&p, 1, std::max(left, 1)) <= 0)
            continue;
        char chunk[256];
        const ssize_t n = read(child.out, chunk, sizeof chunk);
        if (n <= 0)
            return std::nullopt;
        buffer.append(chunk, static_cast<size_t>(n));
        size_t eol;
        while ((eol = buffer.find('\n')) != std::string::npos) {
            const std::string line = buffer.substr(0, eol);
            buffer.erase(0, eol + 1);
            if (line.rfind(prefix, 0) == 0)
                return line.substr(prefix.size());
        }
    }
    return std::nullopt;
}

// A private X server on a display number of its own choosing (-displayfd), so that no other X server
// of the machine is touched or taken.
class PrivateXServer {
public:
    PrivateXServer()
    {
        const std::string xvfb = "/usr/bin/Xvfb";
        if (access(xvfb.c_str(), X_OK) != 0)
            return;
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        // Xvfb writes the display number to the descriptor it is given: the child's standard output.
        auto child = spawn({ xvfb, "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp" }, env);
        if (!child)
            return;
        m_server = *child;
        std::string number;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            pollfd p { m_server.out, POLLIN, 0 };
            if (poll(&p, 1, 100) <= 0)
                continue;
            char c;
            if (read(m_server.out, &c, 1) != 1)
                break;
            if (c == '\n') {
                m_display = ":" + number;
                return;
            }
            number += c;
        }
        stop(m_server);
    }
    ~PrivateXServer() { stop(m_server); }
    const std::string& display() const { return m_display; }

private:
    Child m_server;
    std::string m_display;
};

// Processor time of all the process's threads so far (the kernel's scheduler account, in ns): on a
// loaded machine the wall time waits for processors too, this does not.
double cpuMs(pid_t pid)
{
    double ns = 0;
    QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (f.open(QIODevice::ReadOnly))
            ns += f.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

struct Run {
    double ms = 0;
    double cpuMs = 0;
    long rssKiB = 0;
};

// One start of `program` under `display`: milliseconds from just before exec to its first paint, and
// its resident memory then. Empty when it painted nothing within ten seconds.
std::optional<Run> startOnce(const std::string& program, const std::string& display)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        if (var.rfind("DISPLAY=", 0) == 0 || var.rfind("QT_QPA_PLATFORM=", 0) == 0 || var.rfind("WAYLAND_DISPLAY=", 0) == 0)
            continue;
        env.push_back(var);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("TALVIRA_REPORT_FIRST_PAINT=1");
    const Clock::time_point start = Clock::now();
    auto child = spawn({ program }, env);
    if (!child)
        return std::nullopt;
    const auto line = readLine(*child, "first-paint ", 10000);
    std::optional<Run> run;
    if (line) {
        const auto painted = Clock::time_point(std::chrono::nanoseconds(std::strtoll(line->c_str(), nullptr, 10)));
        run = Run { std::chrono::duration<double, std::milli>(painted - start).count(), cpuMs(child->pid),
                    residentKiB(QString::number(child->pid)) };
    }
    stop(*child);
    return run;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Counters: both medians in ms, their ratio (program / plain window, the median of the pairs' ratios),
// the same for the processor time each had used by its first paint, and each one's resident memory then.
void BM_StartUpWholeProcess(benchmark::State& state)
{
    const QString folder = QCoreApplication::applicationDirPath();
    const std::string program = QFileInfo(folder + QStringLiteral("/talvira")).absoluteFilePath().toStdString();
    const std::string plain = QFileInfo(folder + QStringLiteral("/talvira_plain_window")).absoluteFilePath().toStdString();
    if (access(program.c_str(), X_OK) != 0 || access(plain.c_str(), X_OK) != 0) {
        state.SkipWithError("the program or the plain window is not built");
        return;
    }
    PrivateXServer server;
    if (server.display().empty()) {
        state.SkipWithError("no Xvfb (apt-get install xvfb)");
        return;
    }
    const int pairs = static_cast<int>(state.range(0));
    std::vector<double> programMs, plainMs, ratios, programCpu, plainCpu, cpuRatios, programRss, plainRss;
    for (auto _ : state) {
        // One pair first that is not counted: the page cache and the font cache of both programs.
        startOnce(program, server.display());
        startOnce(plain, server.display());
        for (int i = 0; i < pairs; ++i) {
            const auto a = startOnce(program, server.display());
            const auto b = startOnce(plain, server.display());
            if (!a || !b) {
                state.SkipWithError("a program painted nothing within ten seconds");
                return;
            }
            programMs.push_back(a->ms);
            plainMs.push_back(b->ms);
            ratios.push_back(a->ms / b->ms);
            programCpu.push_back(a->cpuMs);
            plainCpu.push_back(b->cpuMs);
            cpuRatios.push_back(a->cpuMs / b->cpuMs);
            programRss.push_back(a->rssKiB / 1024.0);
            plainRss.push_back(b->rssKiB / 1024.0);
        }
    }
    state.counters["program_ms"] = median(programMs);
    state.counters["plain_ms"] = median(plainMs);
    state.counters["ratio"] = median(ratios);
    state.counters["program_cpu_ms"] = median(programCpu);
    state.counters["plain_cpu_ms"] = median(plainCpu);
    state.counters["cpu_ratio"] = median(cpuRatios);
    state.counters["program_rss_MiB"] = median(programRss);
    state.counters["plain_rss_MiB"] = median(plainRss);
}
BENCHMARK(BM_StartUpWholeProcess)->Arg(9)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
