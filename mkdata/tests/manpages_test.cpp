// dravel-mkdata over every page of sections 2 and 3 of the installed manpages-dev, checked
// against man-db itself: whatis for each description, man's own rendering of each SYNOPSIS for
// the names and the number of prototypes, and Dravel's loader for the file written.
#include "mkdata/mkdata.h"

#include "packagepages.h"
#include "testutil.h"

#include "refdata/loader.h"
#include "refdata/reftree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

namespace dravel::mkdata {
namespace {

namespace fs = std::filesystem;

struct ReadPage {
    std::string installed; // the installed file it was read from
    std::string section;   // its section (a link in man2/ may lead to a page of section 3)
    ManPage parsed;
};

std::string PageNameOf(fs::path file)
{
    if (file.extension() == ".gz")
        file.replace_extension();
    return file.stem().string();
}

std::string SectionOf(fs::path file)
{
    if (file.extension() == ".gz")
        file.replace_extension();
    return file.extension().string().substr(1);
}

std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The SYNOPSIS of a page as man renders it, up to its feature test macros.
std::string RenderedSynopsis(const std::string &rendered)
{
    std::string synopsis;
    bool inside = false;
    for (std::string_view line : Lines(rendered)) {
        if (!inside) {
            inside = line == "SYNOPSIS";
            continue;
        }
        if (!line.empty() && line[0] != ' ')
            break;
        if (line.find("Feature Test Macro Requirements") != std::string_view::npos)
            break;
        synopsis.append(line);
        synopsis += '\n';
    }
    return synopsis;
}

// Whether a declaration whose first "(" is at open declares a pointer to a function (its name
// in "(*name)") rather than a function.
bool IsPointerVariable(const std::string &statement, size_t open)
{
    const size_t star = statement.find_first_not_of(' ', open + 1);
    if (star == std::string::npos || statement[star] != '*')
        return false;
    const size_t close = statement.find(')', open);
    return statement.find('(', open + 1) > close;
}

// The prototypes of a rendered synopsis: the declarations "...(...);" that are no type's and
// stand outside a definition's braces, that assign nothing (an example's "fd = socket(...);")
// and that declare no pointer to a function.
size_t CountPrototypes(const std::string &synopsis)
{
    size_t count = 0;
    std::string statement;
    int braces = 0;
    for (std::string_view line : Lines(synopsis)) {
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string_view::npos || line[first] == '#') {
            statement.clear();
            continue;
        }
        for (char c : line) {
            if (c == '{')
                ++braces;
            else if (c == '}')
                braces = braces > 0 ? braces - 1 : 0;
            if (c != ';') {
                statement += c;
                continue;
            }
            const size_t start = statement.find_first_not_of(' ');
            const size_t end = statement.find_last_not_of(' ');
            const size_t open = statement.find('(');
            if (braces == 0 && end != std::string::npos && statement[end] == ')' &&
                open != std::string::npos && statement.compare(start, 8, "typedef ") != 0 &&
                statement.find('=') > open && !IsPointerVariable(statement, open))
                ++count;
            statement.clear();
        }
        statement += ' ';
    }
    return count;
}

TEST(ManpagesDev, EveryPageAsManDbReadsIt)
{
    dravel::test::TempDir dir{"dravel-manpages"};
    const fs::path tree = dir.path() / "man";
    if (!test::MirrorPackagePages("manpages-dev", tree))
        GTEST_SKIP() << "manpages-dev is not installed (scripts/install-deps.sh test installs it)";
    std::string whatisOutput;
    if (!test::CommandOutput("whatis -l -w '*' 2>/dev/null", whatisOutput))
        GTEST_SKIP() << "whatis has no index (man-db's mandb makes it)";
    std::map<std::pair<std::string, std::string>, std::set<std::string>> whatis;
    for (std::string_view line : Lines(whatisOutput)) {
        // "printf (3)           - formatted output conversion"
        const size_t open = line.find(" (");
        const size_t close = line.find(')', open);
        const size_t dash = line.find(" - ", close);
        if (open == std::string_view::npos || close == std::string_view::npos ||
            dash == std::string_view::npos)
            continue;
        whatis[{std::string(line.substr(0, open)),
                std::string(line.substr(open + 2, close - open - 2))}]
            .emplace(line.substr(dash + 3));
    }

    std::vector<ReadPage> pages;
    std::vector<std::string> skipped;
    Observer observer;
    observer.skipped = [&](const PageFile &page, const std::string &reason) {
        skipped.push_back(page.path + ": " + reason);
    };
    observer.read = [&](const PageFile &, const PageSource &source, const ManPage &parsed) {
        const std::string installed = fs::canonical(source.path).string();
        pages.push_back({installed, SectionOf(installed), parsed});
    };
    const Outcome outcome = MakeData({{tree.string()}}, observer);
    EXPECT_EQ(skipped, std::vector<std::string>{});
    EXPECT_GT(outcome.pagesRead, 800u);

    // Each page's description is whatis's for its file's name in its section, and each verb's
    // is whatis's for the verb's name (in the section of the page it comes from, which the data
    // file does not say) where whatis knows the name.
    size_t functions = 0;
    for (const ReadPage &page : pages) {
        functions += page.parsed.functions.size();
        const auto entries = whatis.find({PageNameOf(page.installed), page.section});
        ASSERT_NE(entries, whatis.end()) << page.installed << ": not in whatis";
        EXPECT_TRUE(entries->second.count(page.parsed.description))
            << page.installed << ": \"" << page.parsed.description << "\" is not whatis's \""
            << *entries->second.begin() << "\"";
    }
    EXPECT_GT(functions, outcome.verbs);
    std::map<std::string, std::set<std::string>> byName;
    for (const auto &[key, descriptions] : whatis)
        if (key.second[0] == '2' || key.second[0] == '3')
            byName[key.first].insert(descriptions.begin(), descriptions.end());
    size_t known = 0;
    for (std::string_view line : Lines(outcome.data)) {
        const size_t open = line.find('(');
        const size_t bar = line.find('|');
        if (line.empty() || line[0] == '.' || open == std::string_view::npos ||
            bar == std::string_view::npos)
            continue;
        const auto entries = byName.find(std::string(line.substr(0, open)));
        if (entries == byName.end())
            continue;
        ++known;
        std::string description(line.substr(bar + 1));
        if (!description.empty() && description.back() == '\r')
            description.pop_back();
        EXPECT_TRUE(entries->second.count(description))
            << line << "\nwhatis: " << *entries->second.begin();
    }
    EXPECT_GT(known, outcome.verbs * 9 / 10);

    // man renders every page (on every processor: it is the slow part): each function's name is
    // in its SYNOPSIS, and no prototype of it is missing.
    std::vector<std::string> rendered(pages.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
        workers.emplace_back([&] {
            for (size_t page; (page = next++) < pages.size();) {
                // man is run without a preloaded library: the package check builds under
                // faketime, whose library man's sandbox breaks. A page man still gives no
                // SYNOPSIS of is tried again before its empty rendering fails the test.
                std::string output;
                for (int attempt = 0; attempt < 3; ++attempt)
                    if (test::CommandOutput(
                            "env -u LD_PRELOAD MANWIDTH=1000 LC_ALL=C.UTF-8 man -P cat -l '" +
                                pages[page].installed + "' 2>/dev/null",
                            output) &&
                        output.find("\nSYNOPSIS\n") != std::string::npos)
                        break;
                rendered[page] = RenderedSynopsis(output);
                if (rendered[page].empty())
                    rendered[page] = "(man gave no SYNOPSIS: " + output.substr(0, 500) + ")";
            }
        });
    for (std::thread &worker : workers)
        worker.join();
    for (size_t i = 0; i < pages.size(); ++i) {
        const ReadPage &page = pages[i];
        for (const Function &function : page.parsed.functions)
            EXPECT_NE(rendered[i].find(function.name), std::string::npos)
                << page.installed << ": " << function.name << " is not in\n"
                << rendered[i];
        EXPECT_EQ(page.parsed.functions.size(), CountPrototypes(rendered[i]))
            << page.installed << ":\n"
            << rendered[i];
    }

    // Dravel loads the file whole: a category per header, a node per verb.
    const std::string data = dir.write("dravel.dat", outcome.data);
    ReferenceTree loaded;
    LoadTree(loaded, data);
    int categories = 0;
    int verbs = 0;
    for (int node = 0; node < loaded.Count(); ++node)
        (loaded.Level(node) == 1 ? categories : verbs) += loaded.Level(node) > 0 ? 1 : 0;
    EXPECT_EQ(static_cast<size_t>(categories), outcome.categories);
    EXPECT_EQ(static_cast<size_t>(verbs), outcome.verbs);
    std::printf("manpages-dev: %zu pages read, %zu skipped; %zu functions, %zu verbs in %zu "
                "categories\n",
                outcome.pagesRead, outcome.pagesSkipped, functions, outcome.verbs,
                outcome.categories);
}

} // namespace
} // namespace dravel::mkdata
