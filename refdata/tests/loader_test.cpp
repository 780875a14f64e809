#include "base/failure.h"
#include "refdata/linereader.h"
#include "refdata/loader.h"
#include "refdata/rawlines.h"
#include "refdata/reftree.h"

#include "failuremessage.h"
#include "memorysource.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

using namespace dravel;
using namespace std::string_literals;

namespace {

// One line per node in pre-order: indent by level, kind (R root, C category, V verb), text; "+"
// marks an expanded node.
std::string Dump(const ReferenceTree &tree)
{
    std::string out;
    for (int i = 0; i < tree.Count(); ++i) {
        out += std::string(static_cast<std::size_t>(tree.Level(i)) * 2, ' ');
        const NodeKind kind = tree.Kind(i);
        out += kind == NodeKind::Root ? 'R' : kind == NodeKind::Category ? 'C' : 'V';
        out += tree.Expanded(i) ? "+" : " ";
        out += tree.Text(i);
        out += '\n';
    }
    return out;
}

struct LoadCase {
    const char *what;
    std::string file;
    std::string tree;
};

const LoadCase LoadCases[] = {
    {"typical file",
     "2.0 Test\r\n.Str.ings\r\nstrlen(s)|len\r\nstrcpy(d, "
     "s)|copy\r\n.Math\r\nsin(x)|sine\r\nEOF\r\n",
     "R+Dravel File v2.0 Test\n  C Strings\n    V strlen\n    V strcpy\n  C Math\n    V sin\n"},
    {"one category and the end marker", "h\r\n.Only\r\nEOF\r\n", "R+Dravel File vh\n  C Only\n"},
    {"empty header and a category made of dots", "\r\n...\r\nf(x)|d\r\nEOF",
     "R+Dravel File v\n  C \n    V f\n"},
    {"a header reading EOF is header text", "EOF\r\n.C\r\nf(x)|d\r\nEOF\r\n",
     "R+Dravel File vEOF\n  C C\n    V f\n"},
    {"verb lines without a name part",
     "h\r\n.C\r\nnoparen|d\r\n(x)|d\r\nEOF \r\neof\r\nEOFx\r\nEOF\r\n",
     "R+Dravel File vh\n  C C\n    V \n    V \n    V \n    V \n    V \n"},
    {"duplicate names and categories", "h\r\n.C\r\nf(x)|1\r\nf(y)|2\r\n.C\r\nf(z)|3\r\nEOF\r\n",
     "R+Dravel File vh\n  C C\n    V f\n    V f\n  C C\n    V f\n"},
    {"lines after the end marker", "h\r\n.C\r\nf(x)|d\r\nEOF\r\n.Later\r\ng(x)|d\r\n",
     "R+Dravel File vh\n  C C\n    V f\n"},
    {"no end marker stops at the end of the file", "h\r\n.C\r\nf(x)|d\r\n",
     "R+Dravel File vh\n  C C\n    V f\n"},
    {"Ctrl+Z ends the file",
     "h\r\n.C\r\nf(x)|d\r\ng(\x1a"
     "x)|d\r\nEOF\r\n",
     "R+Dravel File vh\n  C C\n    V f\n    V g\n"},
    {"blank lines make no node", "h\r\n\r\n.C\r\n\r\nf(x)|d\r\n\r\nEOF\r\n",
     "R+Dravel File vh\n  C C\n    V f\n"},
    {"verbs before the first category go under an unnamed one",
     "h\r\nf(x)|d\r\ng(x)|d\r\n.C\r\nk(x)|d\r\nEOF\r\n",
     "R+Dravel File vh\n  C \n    V f\n    V g\n  C C\n    V k\n"},
    {"end marker right after the header", "h\r\nEOF\r\n", "R+Dravel File vh\n"},
    {"empty file", "", "R+Dravel File v\n"},
    {"LF line ends make one header line", "h\n.C\nf(x)|d\nEOF\n",
     "R+Dravel File vh\n.C\nf(x)|d\nEOF\n\n"},
    {"NUL is an ordinary byte", "h\r\n.C\r\nf\0g(x)|d\r\nEOF\r\n"s,
     "R+Dravel File vh\n  C C\n    V f\0g\n"s},
};

// Lines longer than one read of the file, which go into the tree's texts as they are read: the
// tree is the same as from short lines.
std::vector<LoadCase> LongLineCases()
{
    const auto many = [](std::string_view piece, std::size_t times) {
        std::string text;
        for (std::size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    const std::string h(70'000, 'H'), v(70'000, 'v'), w(70'000, 'w');
    return {
        {"lines longer than one read",
         h + "\r\n." + many("a.", 40'000) + "\r\n" + v + "(x)|d\r\n" + w + "|no paren\r\nab(" + v +
             "\r\nEOF\r\n",
         "R+Dravel File v" + h + "\n  C " + many("a", 40'000) + "\n    V " + v +
             "\n    V \n    V ab\n"},
        {"a long verb line before the first category", "h\r\n" + v + "(x)\r\n.C\r\nEOF",
         "R+Dravel File vh\n  C \n    V " + v + "\n  C C\n"},
        // The first read ends after the "E".
        {"the end marker across two reads", std::string(65'533, 'h') + "\r\nEOF\r\n.After\r\n",
         "R+Dravel File v" + std::string(65'533, 'h') + "\n"},
        {"a long line ended by Ctrl+Z", "h\r\n.C\r\n" + v + "(x\x1a)\r\n.D\r\n",
         "R+Dravel File vh\n  C C\n    V " + v + "\n"},
    };
}

TEST(LoadTree, BuildsTheReferenceTree)
{
    test::TempDir dir;
    std::vector<LoadCase> cases(std::begin(LoadCases), std::end(LoadCases));
    for (LoadCase &c : LongLineCases())
        cases.push_back(std::move(c));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ReferenceTree tree;
        LoadTree(tree, dir.write("dravel.dat", c.file));
        EXPECT_EQ(Dump(tree), c.tree);
        // A byte a read, or a few: every line spans reads.
        for (const std::size_t piece : {1, 5}) {
            test::MemorySource source(c.file, test::MemorySource::Pieces(piece));
            ReferenceTree pieces;
            LoadTree(pieces, source);
            EXPECT_EQ(Dump(pieces), c.tree) << "pieces of " << piece;
        }
    }
}

TEST(LoadTree, KeepsParentsRowsAndPreOrder)
{
    test::TempDir dir;
    ReferenceTree tree;
    LoadTree(tree,
             dir.write("dravel.dat", "h\r\n.A\r\na1(x)|d\r\na2(x)|d\r\n.B\r\nb1(x)|d\r\nEOF\r\n"));
    ASSERT_EQ(tree.Count(), 6);
    ASSERT_EQ(tree.TopLevelCount(), 1);
    EXPECT_EQ(tree.TopLevel(0), 0);
    EXPECT_EQ(tree.ChildCount(0), 2);
    EXPECT_EQ(tree.Child(0, 1), 4); // .B after A's whole subtree
    EXPECT_EQ(tree.Child(1, 1), 3);
    EXPECT_EQ(tree.Parent(5), 4);
    EXPECT_EQ(tree.Row(5), 0);
    EXPECT_EQ(tree.Row(3), 1);
    EXPECT_EQ(tree.Parent(0), ReferenceTree::NoNode);
    EXPECT_EQ(tree.Kind(0), NodeKind::Root);
    EXPECT_EQ(tree.Kind(1), NodeKind::Category);
    EXPECT_EQ(tree.Kind(2), NodeKind::Verb);
    EXPECT_EQ(tree.ParentNodes(), (std::vector<std::int32_t>{0, 1, 4}));
}

const std::string Sample = "h\r\n.A\r\nf(x)|d\r\n.B\r\ng(x)|d\r\nEOF\r\n";

TEST(LoadTree, FailurePartWayKeepsWhatWasBuiltWithTheRootCollapsed)
{
    struct Case {
        const char *what;
        std::size_t failAfter;
        bool failClose;
        int capacity;
        std::string message;
        std::string tree;
    };
    const Case cases[] = {
        {"header read fails", 0, false, 100, "I/O error 5", ""},
        {"read fails in the loop", 15, false, 100, "I/O error 5",
         "R Dravel File vh\n  C A\n    V f\n"},
        {"close fails", 1000, true, 100, "I/O error 9",
         "R Dravel File vh\n  C A\n    V f\n  C B\n    V g\n"},
        {"tree is full", 1000, false, 4, "Unable to insert an item",
         "R Dravel File vh\n  C A\n    V f\n  C B\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ReferenceTree tree(c.capacity);
        test::MemorySource source(Sample, test::MemorySource::WholeReads(),
                                  {.readFailsAt = c.failAfter, .closeFails = c.failClose});
        EXPECT_EQ(test::FailureMessage([&] { LoadTree(tree, source); }), c.message);
        EXPECT_EQ(Dump(tree), c.tree);
    }
}

// A reload as the window runs it: the tree, then the raw line list, which a failure of the tree
// leaves alone. The failure's message, if any, and whether the texts it left show as UTF-8.
struct Reloaded {
    std::optional<std::string> failure;
    bool utf8 = false;
};
Reloaded Reload(ReferenceTree &tree, RawLines &lines, const std::string &path)
{
    bool linesRead = false;
    Reloaded reloaded;
    try {
        LoadTree(tree, path, lines);
        ReloadRawLines(lines, path, tree);
        linesRead = true;
    } catch (const Failure &failure) {
        reloaded.failure = failure.what();
    }
    reloaded.utf8 = ReloadShowsUtf8(tree, lines, linesRead);
    return reloaded;
}

// A long line goes into the tree's texts as it is read: a load that fails inside it, or when
// its node cannot be added, leaves none of it behind.
TEST(LoadTree, FailureInALongLineLeavesNoneOfIt)
{
    const std::string file = "h\r\n.A\r\n" + std::string(100'000, 'v') + "(x)|d\r\nEOF\r\n";
    struct Case {
        const char *what;
        std::size_t failAfter;
        int capacity;
        std::string message;
    };
    const Case cases[] = {
        {"read fails in the line", 80'000, 100, "I/O error 5"},
        {"tree is full", 1'000'000, 2, "Unable to insert an item"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ReferenceTree tree(c.capacity);
        test::MemorySource source(file, test::MemorySource::WholeReads(),
                                  {.readFailsAt = c.failAfter});
        EXPECT_EQ(test::FailureMessage([&] { LoadTree(tree, source); }), c.message);
        EXPECT_EQ(Dump(tree), "R Dravel File vh\n  C A\n");
        EXPECT_EQ(tree.Texts(), "Dravel File vhA");
    }
}

TEST(Reload, TreeFirstThenRawLinesAndFailuresLeaveTheRightState)
{
    test::TempDir dir;
    const std::string path = dir.write("dravel.dat", Sample + "trailing\r\n");
    ReferenceTree tree;
    RawLines lines;
    const int openFiles = test::OpenFileCount();

    const Reloaded loaded = Reload(tree, lines, path);
    EXPECT_EQ(loaded.failure, std::nullopt);
    EXPECT_TRUE(loaded.utf8);
    EXPECT_EQ(tree.Count(), 5);
    EXPECT_TRUE(tree.Expanded(0));
    EXPECT_FALSE(tree.Expanded(1));
    ASSERT_EQ(lines.Count(), 7u);
    EXPECT_EQ(lines.At(6), "trailing");

    // The file is deleted: the tree empties, the raw lines stay from the last load.
    std::filesystem::remove(path);
    const Reloaded missing = Reload(tree, lines, path);
    EXPECT_EQ(missing.failure, "File not found");
    EXPECT_FALSE(missing.utf8); // no text to show
    EXPECT_TRUE(tree.Empty());
    EXPECT_EQ(lines.Count(), 7u);

    // A directory in its place fails at the header: the file is still released.
    std::filesystem::create_directory(path);
    EXPECT_NE(Reload(tree, lines, path).failure, std::nullopt);
    EXPECT_TRUE(tree.Empty());
    EXPECT_EQ(lines.Count(), 7u);
    EXPECT_EQ(test::OpenFileCount(), openFiles);

    // The file comes back with other content.
    std::filesystem::remove(path);
    dir.write("dravel.dat", "new\r\n.C\r\nEOF\r\n\xE4\r\n");
    const Reloaded reloaded = Reload(tree, lines, path);
    EXPECT_EQ(reloaded.failure, std::nullopt);
    EXPECT_FALSE(reloaded.utf8); // a byte of Windows-1252 after the end marker
    EXPECT_EQ(tree.Text(0), "Dravel File vnew");
    EXPECT_EQ(lines.Count(), 4u);
    EXPECT_EQ(test::OpenFileCount(), openFiles);
}

// The kept text of a long line lies in the very bytes the raw line list holds, also after a
// reload of the unchanged file; a file changed meanwhile, between the tree's read and the raw
// lines' or since the last reload, gives each its own bytes, as read.
TEST(Reload, ALongLineIsHeldOnce)
{
    const auto file = [](char c) {
        const std::string run(70'000, c);
        return run + "\r\n..." + run + "\r\n" + run + "(x)|d\r\n.a." + run + "\r\nEOF\r\n";
    };
    const auto tree = [](char c) {
        const std::string run(70'000, c);
        return "R+Dravel File v" + run + "\n  C " + run + "\n    V " + run + "\n  C a" + run + "\n";
    };
    test::TempDir dir;
    const std::string path = dir.write("dravel.dat", file('h'));
    ReferenceTree loaded;
    RawLines lines;
    // The root's text after its prefix, the first category's and the verb's name.
    const auto shared = [&] {
        return loaded.Text(0).data() + 13 == lines.At(0).data() &&
               loaded.Text(1).data() == lines.At(1).data() + 3 &&
               loaded.Text(2).data() == lines.At(2).data();
    };
    for (int reload = 0; reload < 2; ++reload) {
        EXPECT_EQ(Reload(loaded, lines, path).failure, std::nullopt);
        EXPECT_EQ(Dump(loaded), tree('h'));
        EXPECT_TRUE(shared());
    }

    // Changed after the tree was read: the tree keeps the bytes it read.
    LoadTree(loaded, path, lines);
    dir.write("dravel.dat", file('j'));
    ReloadRawLines(lines, path, loaded);
    EXPECT_EQ(Dump(loaded), tree('h'));
    EXPECT_EQ(lines.At(0), std::string(70'000, 'j'));
    EXPECT_FALSE(shared());

    // Changed since the last reload: the lines keep theirs while the tree reads the new bytes.
    dir.write("dravel.dat", file('k'));
    LoadTree(loaded, path, lines);
    EXPECT_EQ(Dump(loaded), tree('k'));
    EXPECT_EQ(lines.At(0), std::string(70'000, 'j'));
    ReloadRawLines(lines, path, loaded);
    EXPECT_EQ(lines.At(2), std::string(70'000, 'k') + "(x)|d");
    EXPECT_TRUE(shared());
    EXPECT_EQ(Reload(loaded, lines, path).failure, std::nullopt);
    EXPECT_TRUE(shared());

    // The raw lines' read fails part-way: the tree keeps its texts, the list is empty.
    test::MemorySource failing(file('k'), test::MemorySource::Pieces(1000),
                               {.readFailsAt = 100'000});
    SharedImage image = ImageOf(loaded);
    EXPECT_EQ(test::FailureMessage(
                  [&] { ReadRawLines(lines, failing, file('k').size(), std::nullopt, &image); }),
              "I/O error 5");
    EXPECT_EQ(Dump(loaded), tree('k'));
    EXPECT_EQ(lines.Count(), 0u);
}

// The texts show as UTF-8 when every byte that can reach the screen is UTF-8: the raw lines (the
// file up to its first NUL) and the tree's texts, which the tree's reader reads past a NUL.
TEST(Reload, ShowsUtf8WhenEveryTextItKeepsIsUtf8)
{
    const struct {
        const char *what;
        std::string file;
        bool utf8;
    } cases[] = {
        {"UTF-8 throughout", "h \xC3\x84\r\n.C\r\nf(x)|\xE2\x82\xAC\r\nEOF\r\n", true},
        {"a Windows-1252 name past a NUL", "h\r\n.Cat\r\nfoo(x)|d\0z\r\ncaf\xE9(x)|y\r\nEOF\r\n"s,
         false},
        {"a UTF-8 name past a NUL", "h\r\n.Cat\r\nfoo(x)|d\0z\r\ncaf\xC3\xA9(x)|y\r\nEOF\r\n"s,
         true},
        {"past a NUL, a byte no reader keeps", "h\r\n.C\r\nf(x)|d\0\r\ng(x)|\xE9\r\nEOF\r\n"s,
         true},
        {"past a Ctrl+Z, in the raw lines only", "h\r\n.C\r\nf(x)|d\r\n\x1A\xE9\r\n", false},
        {"past the end marker", "h\r\n.C\r\nEOF\r\n\xE4\r\n", false},
    };
    test::TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.write("dravel.dat", c.file);
        ReferenceTree tree;
        RawLines lines;
        const Reloaded reloaded = Reload(tree, lines, path);
        EXPECT_EQ(reloaded.failure, std::nullopt);
        EXPECT_EQ(reloaded.utf8, c.utf8);
        EXPECT_EQ(ShownTextsAreUtf8(tree, lines), c.utf8);
    }
}

// A writer changes the file between reloads, by every means a writer has: each reload shows the
// file as it is at that moment.
TEST(Reload, FollowsAFileChangedBetweenReloads)
{
    test::TempDir dir;
    const std::string path = dir.write("dravel.dat", Sample);
    const auto overwrite = [&](std::string_view bytes) { // in place, not truncated
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    struct Step {
        const char *what;
        std::function<void()> change;
        std::string tree;
        std::size_t lines;
    };
    const Step steps[] = {
        {"truncated to nothing", [&] { std::filesystem::resize_file(path, 0); },
         "R+Dravel File v\n", 0},
        {"rewritten", [&] { dir.write("dravel.dat", "h\r\n.C\r\nf(x)|d\r\nEOF\r\n"); },
         "R+Dravel File vh\n  C C\n    V f\n", 4},
        {"appended to",
         [&] { std::ofstream(path, std::ios::binary | std::ios::app) << "g(x)|e\r\n"; },
         "R+Dravel File vh\n  C C\n    V f\n", 5},
        {"overwritten in place, longer",
         [&] { overwrite("h\r\n.C\r\nf(x)|d\r\ng(x)|e\r\nk(x)|k\r\nEOF\r\n"); },
         "R+Dravel File vh\n  C C\n    V f\n    V g\n    V k\n", 6},
        {"overwritten in place, shorter, leaving the old tail", [&] { overwrite(".A\r\n.B\r\n"); },
         "R+Dravel File v.A\n  C B\n    V \n    V g\n    V k\n", 6},
        {"cut short in the middle of a line", [&] { std::filesystem::resize_file(path, 12); },
         "R+Dravel File v.A\n  C B\n    V \n", 3},
        {"replaced by another file",
         [&] {
             dir.write("new", "r\r\n.X\r\nx(y)|z\r\nEOF\r\n");
             std::filesystem::rename(dir.file("new"), path);
         },
         "R+Dravel File vr\n  C X\n    V x\n", 4},
    };
    ReferenceTree tree;
    RawLines lines;
    ASSERT_EQ(Reload(tree, lines, path).failure, std::nullopt);
    for (const Step &step : steps) {
        step.change();
        EXPECT_EQ(Reload(tree, lines, path).failure, std::nullopt) << step.what;
        EXPECT_EQ(Dump(tree), step.tree) << step.what;
        EXPECT_EQ(lines.Count(), step.lines) << step.what;
    }
}

} // namespace

// Files and lines around the sizes where the reload's arrays and the reader's buffer change how
// they work: the block of a megabyte or two, the raw line entries of a file past 8 MiB, a NUL
// past the first read of the raw lines, a header line past a megabyte and lines longer than one
// read.
TEST(Reload, LoadsLargeFilesAndLongLines)
{
    struct Case {
        std::string what;
        std::string file;
        std::size_t lines;
        int nodes;
        std::string_view lastLine;
        std::size_t longestText;
    };
    // A file of bytes bytes: short verb lines and a last line without a line end.
    const auto verbs = [](const char *what, std::size_t bytes) {
        std::string file = "h\r\n.C\r\n";
        const std::size_t count = (bytes - file.size() - 1) / 8;
        file.reserve(bytes);
        for (std::size_t i = 0; i < count; ++i)
            file += "f(x)|d\r\n";
        file.append(bytes - file.size(), 'x');
        return Case{what,
                    file,
                    3 + count,
                    3 + static_cast<int>(count),
                    std::string_view(),
                    sizeof("Dravel File vh") - 1};
    };
    const std::size_t MiB = std::size_t(1) << 20;
    const std::string longVerb(200 * 1024, 'v');
    Case cases[] = {
        verbs("exactly 1 MiB", MiB),
        verbs("past 2 MiB", 2 * MiB + 1),
        verbs("past 8 MiB", 9 * MiB),
        verbs("a NUL past the first 8 MiB", 9 * MiB),
        {"a header line past 1 MiB and lines longer than one read",
         std::string(MiB + 3, 'H') + "\r\n." + std::string(100 * 1024, 'c') + "\r\n" + longVerb +
             "(x)|" + longVerb + "\r\nEOF\r\n",
         4, 3, "EOF", sizeof("Dravel File v") - 1 + MiB + 3},
    };
    {
        // The raw lines end before the NUL, a verb line's first byte; the tree reads on.
        Case &c = cases[3];
        const std::size_t nul = 7 + 8 * ((MiB * 17 / 2) / 8);
        c.file[nul] = '\0';
        c.lines = 2 + (nul - 7) / 8;
        c.lastLine = "f(x)|d";
    }
    test::TempDir dir;
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.lastLine.empty())
            c.lastLine = std::string_view(c.file).substr(c.file.rfind('\n') + 1);
        const std::string path = dir.write("dravel.dat", c.file);
        ReferenceTree tree;
        RawLines lines;
        ASSERT_EQ(Reload(tree, lines, path).failure, std::nullopt);
        ASSERT_EQ(lines.Count(), c.lines);
        EXPECT_EQ(lines.At(c.lines - 1), c.lastLine);
        ASSERT_EQ(tree.Count(), c.nodes);
        std::size_t longest = 0;
        for (int i = 0; i < tree.Count(); ++i)
            longest = std::max(longest, tree.Text(i).size());
        EXPECT_EQ(longest, c.longestText);
    }
}
