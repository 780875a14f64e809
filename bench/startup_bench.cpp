// Start-up: Dravel from exec to its window shown with the bundled data loaded, against a bare Qt
// program whose tree view shows a row of text (any window that draws text sets up fonts and
// glyphs, which an empty view never does), and for comparison one that shows an empty view. Each
// probe is a whole process, started and waited for, that ends itself once its tree view has
// first been painted; all run offscreen with their settings in a temporary directory.
//
// Then the first paint with a large file: Dravel with some 10 MB of verb lines whose lines end
// in LF alone, which the tree reads as one header line of the whole file, against the same lines
// ended by CR LF.
#include "benchutil.h"
#include "datagen.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace dravel::bench;

struct Probe {
    std::string program;
    const char *argument; // the one command line argument, or nullptr
};
const Probe BareProbe = {DRAVEL_BARE_PROBE, nullptr};
const Probe TextProbe = {DRAVEL_BARE_PROBE, "--text"};
const Probe DravelProbe = {DRAVEL_STARTUP_PROBE, nullptr};
// Every start is a repetition of its own, and the fastest counts: one start takes some tens of
// milliseconds, and a spell of load elsewhere on the machine lengthens single starts, not all.
constexpr int Starts = 30;
// The large files: verbs of 80 bytes each, and fewer starts, each of which loads the file.
constexpr std::size_t LargeVerbs = 131'072;
constexpr int LargeStarts = 10;

// Runs the probe to its end, its error output going to log; true when it started and exited
// with status 0.
bool RunProbe(const Probe &probe, const std::string &log)
{
    char *args[] = {const_cast<char *>(probe.program.c_str()), const_cast<char *>(probe.argument),
                    nullptr};
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return false;
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, probe.program.c_str(), &actions, nullptr, args, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Prints what the probe's last run wrote to its error output.
void ShowLog(const std::string &log)
{
    std::ifstream in(log);
    std::cerr << in.rdbuf();
}

void Startup(benchmark::State &state, const Probe &probe, const std::string &log)
{
    for (auto _ : state)
        if (!RunProbe(probe, log)) {
            ShowLog(log);
            state.SkipWithError("the probe failed");
            return;
        }
}

// A copy of the Dravel probe in directory dir, with data beside it: Dravel reads the data file
// beside its real executable, so a link would not do.
Probe DravelProbeWith(const std::filesystem::path &dir, const std::string &data)
{
    std::filesystem::create_directory(dir);
    const std::filesystem::path program = dir / "dravel_startup_probe";
    std::filesystem::copy_file(DRAVEL_STARTUP_PROBE, program);
    std::ofstream(dir / "dravel.dat", std::ios::binary) << data;
    return {program.string(), nullptr};
}

} // namespace

int main(int argc, char **argv)
{
    if (!InitBenchmarks(argc, argv))
        return 2;
    // The probes' settings and error output.
    std::optional<dravel::test::TempDir> config;
    try {
        config.emplace("dravel-startup");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot create a settings directory: %s\n", e.what());
        return 1;
    }
    ::setenv("XDG_CONFIG_HOME", config->path().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string log = (config->path() / "probe.log").string();

    // The large files' probes: the same lines, ended by CR LF and by LF alone.
    Probe crlfProbe, lfProbe;
    try {
        const std::string generated = (config->path() / "generated.dat").string();
        WriteDataFile(generated, LargeVerbs);
        std::ifstream in(generated, std::ios::binary);
        const std::string crlf{std::istreambuf_iterator<char>(in), {}};
        std::string lf;
        lf.reserve(crlf.size());
        for (std::size_t i = 0; i < crlf.size(); ++i)
            if (!(crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n'))
                lf += crlf[i];
        crlfProbe = DravelProbeWith(config->path() / "crlf", crlf);
        lfProbe = DravelProbeWith(config->path() / "lf", lf);
        std::printf("large files: %zu bytes with CR LF, %zu bytes with LF\n", crlf.size(),
                    lf.size());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot write the large files: %s\n", e.what());
        return 1;
    }

    // One untimed start each, which also puts the libraries in the page cache.
    for (const Probe &probe : {BareProbe, TextProbe, DravelProbe, crlfProbe, lfProbe})
        if (!RunProbe(probe, log)) {
            ShowLog(log);
            std::fprintf(stderr, "%s did not start and end cleanly\n", probe.program.c_str());
            return 1;
        }

    const auto add = [&](const char *name, const Probe &probe, int starts = Starts) {
        Configure(benchmark::RegisterBenchmark(name, Startup, probe, log), benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(starts);
    };
    add("startup_baseline", BareProbe);
    add("startup_text", TextProbe);
    add("startup_full", DravelProbe);
    add("first_paint_crlf", crlfProbe, LargeStarts);
    add("first_paint_lf", lfProbe, LargeStarts);
    const Timings timings = RunBenchmarks();

    const std::optional<double> bare = Timing(timings, "startup_baseline");
    const std::optional<double> text = Timing(timings, "startup_text");
    const std::optional<double> full = Timing(timings, "startup_full");
    if (bare && text && full) {
        std::printf(
            "start-up to the first paint: empty tree view %.1f ms, tree view with a row of text "
            "%.1f ms, Dravel with its data %.1f ms\n",
            *bare * 1e3, *text * 1e3, *full * 1e3);
    }
    const std::optional<double> crlf = Timing(timings, "first_paint_crlf");
    const std::optional<double> lf = Timing(timings, "first_paint_lf");
    if (crlf && lf)
        std::printf("first paint with the large file: CR LF %.1f ms, LF alone %.1f ms\n",
                    *crlf * 1e3, *lf * 1e3);
    return ReportTargets({{"startup_ratio", Ratio(full, text), 1.1},
                          {"lf_first_paint_ratio", Ratio(lf, crlf), 1.5}});
}
