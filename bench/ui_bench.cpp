// The main window's own share of its heavy commands, on a million-verb file: a reload with the
// tree view attached against the core load of the same file, and Expand All / Collapse All
// against QTreeView's expandAll() / collapseAll() on the same model. The views are shown and
// every measured step ends with the view laid out and painted, the baselines' alike.
#include "benchutil.h"
#include "datagen.h"

#include "refdata/datafile.h"
#include "refdata/loader.h"
#include "refdata/rawlines.h"
#include "refdata/reftree.h"
#include "ui/MainFrm.h"
#include "ui/treemodel.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using namespace dravel::bench;

constexpr std::size_t Verbs = 1'000'000;
// Iterations per repetition: every step takes a tenth of a second or more, and each Collapse All
// needs an Expand All before it.
constexpr int Reloads = 3;
constexpr int Toggles = 3;

// Lets the view finish what the last call left for later (a posted layout, pending updates),
// then paints its rows once more.
void Settle(QAbstractItemView &view)
{
    QCoreApplication::processEvents();
    view.viewport()->repaint();
}

// The data file Dravel reads, beside this executable, removed again at the end.
class DataFileBeside {
public:
    explicit DataFileBeside(std::string path) : path_(std::move(path)) {}
    ~DataFileBeside()
    {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    DataFileBeside(const DataFileBeside &) = delete;
    DataFileBeside &operator=(const DataFileBeside &) = delete;
    const std::string &Path() const { return path_; }

private:
    std::string path_;
};

// The window's parts the benchmarks drive, found by name as a user's tools would: its tree, and
// the commands behind File's menu items.
struct WindowParts {
    explicit WindowParts(const dravel::TMainForm &form)
        : Editor(form.findChild<QTreeView *>(QStringLiteral("Editor"))),
          Reload(form.findChild<QAction *>(QStringLiteral("ReloadDataFile1"))),
          Collapse(form.findChild<QAction *>(QStringLiteral("Collapse1"))),
          ExpandAll(form.findChild<QAction *>(QStringLiteral("ExpandAll1")))
    {
        if (!Editor || !Reload || !Collapse || !ExpandAll) {
            std::fprintf(stderr, "the window lacks a part the benchmarks use\n");
            std::exit(1);
        }
    }
    QTreeView *Editor;
    QAction *Reload;
    QAction *Collapse;
    QAction *ExpandAll;
};

// The core alone: the same reload of the same tree and line list over and over.
void ReloadBaseline(benchmark::State &state, const std::string &path)
{
    dravel::ReferenceTree tree;
    dravel::RawLines lines;
    try {
        dravel::LoadTree(tree, path, lines);
        dravel::ReloadRawLines(lines, path, tree);
        for (auto _ : state) {
            dravel::LoadTree(tree, path, lines);
            dravel::ReloadRawLines(lines, path, tree);
            benchmark::DoNotOptimize(tree.Count());
            benchmark::ClobberMemory();
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

// The window's reload of a window never shown: the model and the view without layout or paint.
void ReloadHidden(benchmark::State &state)
{
    dravel::TMainForm form;
    const WindowParts parts(form);
    parts.Reload->trigger();
    if (parts.Editor->model()->rowCount() == 0) {
        state.SkipWithError("the hidden window loaded no tree");
        return;
    }
    for (auto _ : state) {
        parts.Reload->trigger();
        benchmark::DoNotOptimize(parts.Editor->model()->rowCount());
    }
}

// The window's reload of the shown window, until its tree is laid out and painted again.
void ReloadShown(benchmark::State &state, const WindowParts &form)
{
    for (auto _ : state) {
        form.Reload->trigger();
        Settle(*form.Editor);
    }
}

// A plain tree view on the window's model, shown at the size of the window's own. The window's
// tree is collapsed first: views of one model share the persistent indexes their expanded items
// hold, and one view's collapse merely drops references the other still holds, which would make
// the baseline look cheaper than a collapse of the only view is.
class PlainView {
public:
    explicit PlainView(const WindowParts &form)
    {
        form.Collapse->trigger();
        Settle(*form.Editor);
        view_.setUniformRowHeights(true);
        view_.setHeaderHidden(true);
        view_.setModel(form.Editor->model());
        view_.resize(form.Editor->size());
        view_.show();
        exposed_ = QTest::qWaitForWindowExposed(&view_);
        Settle(view_);
    }
    QTreeView &View() { return view_; }
    bool Exposed() const { return exposed_; }

private:
    QTreeView view_;
    bool exposed_ = false;
};

// Times step from the state prepare leaves the view in, both followed by Settle(view).
template <typename Prepare, typename Step>
void TimeViewStep(benchmark::State &state, QAbstractItemView &view, Prepare prepare, Step step)
{
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        Settle(view);
        state.ResumeTiming();
        step();
        Settle(view);
    }
}

// TimeViewStep on a plain view of the window's model, with QTreeView's own commands.
void TimePlainViewStep(benchmark::State &state, const WindowParts &form,
                       void (QTreeView::*prepare)(), void (QTreeView::*step)())
{
    PlainView plain(form);
    if (!plain.Exposed()) {
        state.SkipWithError("the plain view was not shown");
        return;
    }
    QTreeView &view = plain.View();
    TimeViewStep(
        state, view, [&] { (view.*prepare)(); }, [&] { (view.*step)(); });
}

void ExpandBaseline(benchmark::State &state, const WindowParts &form)
{
    TimePlainViewStep(state, form, &QTreeView::collapseAll, &QTreeView::expandAll);
}

void ExpandFull(benchmark::State &state, const WindowParts &form)
{
    TimeViewStep(
        state, *form.Editor, [&] { form.Collapse->trigger(); }, [&] { form.ExpandAll->trigger(); });
}

void CollapseBaseline(benchmark::State &state, const WindowParts &form)
{
    TimePlainViewStep(state, form, &QTreeView::expandAll, &QTreeView::collapseAll);
}

void CollapseFull(benchmark::State &state, const WindowParts &form)
{
    TimeViewStep(
        state, *form.Editor, [&] { form.ExpandAll->trigger(); }, [&] { form.Collapse->trigger(); });
}

} // namespace

int main(int argc, char **argv)
{
    if (!InitBenchmarks(argc, argv))
        return 2;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The window reads its placement as it is first shown: never the user's own settings.
    QTemporaryDir config;
    if (!config.isValid()) {
        std::fprintf(stderr, "cannot create a settings directory\n");
        return 1;
    }
    ::setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());

    dravel::TMainForm window;
    const WindowParts form(window);
    const DataFileBeside data(dravel::DataFilePath());
    try {
        const auto size = WriteDataFile(data.Path(), Verbs);
        std::printf("%s: %zu verbs, %ju bytes\n", data.Path().c_str(), Verbs, size);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    window.show(); // loads the data once the window is on screen
    if (!QTest::qWaitFor([&] { return form.Editor->model()->rowCount() > 0; }, 60'000)) {
        std::fprintf(stderr, "the window was not shown with its data\n");
        return 1;
    }
    Settle(*form.Editor);

    const std::string &path = data.Path();
    const auto add = [](const char *what, auto &&run, int iterations) {
        Configure(benchmark::RegisterBenchmark(BenchName(what, Verbs).c_str(), run),
                  benchmark::kMillisecond)
            ->Iterations(iterations);
    };
    add(
        "reload_baseline", [&](benchmark::State &s) { ReloadBaseline(s, path); }, Reloads);
    add(
        "reload_hidden", [](benchmark::State &s) { ReloadHidden(s); }, Reloads);
    add(
        "reload_shown", [&](benchmark::State &s) { ReloadShown(s, form); }, Reloads);
    add(
        "expand_baseline", [&](benchmark::State &s) { ExpandBaseline(s, form); }, Toggles);
    add(
        "expand_full", [&](benchmark::State &s) { ExpandFull(s, form); }, Toggles);
    add(
        "collapse_baseline", [&](benchmark::State &s) { CollapseBaseline(s, form); }, Toggles);
    add(
        "collapse_full", [&](benchmark::State &s) { CollapseFull(s, form); }, Toggles);
    const Timings timings = RunBenchmarks();

    const auto time = [&](const char *what) { return Timing(timings, BenchName(what, Verbs)); };
    const auto ms = [&](const char *what) {
        const std::optional<double> t = time(what);
        char text[32] = "n/a";
        if (t)
            std::snprintf(text, sizeof text, "%.1f ms", *t * 1e3);
        return std::string(text);
    };
    std::printf("reload: core %s, window hidden %s, window shown %s\n",
                ms("reload_baseline").c_str(), ms("reload_hidden").c_str(),
                ms("reload_shown").c_str());
    std::printf("expand all: QTreeView %s, window %s\n", ms("expand_baseline").c_str(),
                ms("expand_full").c_str());
    std::printf("collapse all: QTreeView %s, window %s\n", ms("collapse_baseline").c_str(),
                ms("collapse_full").c_str());
    if (const auto hidden = Ratio(time("reload_hidden"), time("reload_baseline")))
        std::printf("reload of the hidden window against the core load: %.2f\n", *hidden);

    return ReportTargets({
        {"reload_ratio", Ratio(time("reload_shown"), time("reload_baseline")), 1.2},
        {"reload_shown_vs_hidden", Ratio(time("reload_shown"), time("reload_hidden")), 1.1},
        {"expand_ratio", Ratio(time("expand_full"), time("expand_baseline")), 1.5},
        {"collapse_ratio", Ratio(time("collapse_full"), time("collapse_baseline")), 1.5},
    });
}
