/*
 * Builds small manual trees on disk and checks which pages are found, which are read and what data
 * comes out. The fixture lays out two trees, man before local, with plain, compressed, linked and
 * redirecting pages; single tests add broken ones. FindPages is checked alone for its choice and
 * order of files, and MakeData for the whole path from the trees to the finished text, with
 * skipped pages gathered through its observer. A broken page costs only itself, but an unreadable
 * directory or an empty choice of pages makes the whole call throw.
 */
#include "mkdata/mkdata.h"
#include "mkdata/pagefiles.h"

#include "failuremessage.h"
#include "testutil.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace dravel::mkdata {
namespace {

namespace fs = std::filesystem;

// The name goes into the title, the description and the prototype, so each page yields one
// recognizable verb: Page("plain") becomes "plain(int x) -> int|the plain page" under x.h. A name
// that differs from the file's, as in Foo::Bar.3pm, would reveal in the output that a file was
// read which should have been left out.
std::string Page(const std::string &name, const std::string &header = "x.h")
{
    return ".TH " + name + " 3\n.SH NAME\n" + name + " \\- the " + name +
           " page\n.SH SYNOPSIS\n.nf\n.B #include <" + header + ">\n.BI \"int " + name +
           "(int \" x );\n.fi\n";
}

// A failed ASSERT returns from this helper only, and the calling test goes on. The helper has to
// return void for ASSERT to compile.
void WriteGzip(const std::string &path, const std::string &bytes)
{
    gzFile file = gzopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    ASSERT_EQ(gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size())),
              static_cast<int>(bytes.size()));
    // gzclose writes out what is still buffered, so an error in writing may first appear here.
    ASSERT_EQ(gzclose(file), Z_OK);
}

// A manual tree with a page of each kind a tree holds.
class ManualTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir.path() / "man/man2");
        fs::create_directories(dir.path() / "man/man3");
        fs::create_directories(dir.path() / "local/man3");
        dir.write("man/man2/call.2", Page("call", "unistd.h"));
        dir.write("man/man3/plain.3", Page("plain"));
        WriteGzip(dir.file("man/man3/packed.3.gz"), Page("packed"));
        fs::create_symlink("plain.3", dir.path() / "man/man3/alias.3"); // read once
        dir.write("man/man3/redirect.3", ".so man3/packed.3\n");        // .gz left out
        dir.write("man/man3/size_t.3type", Page("size_t", "stddef.h")); // a subsection
        dir.write("man/man3/Foo::Bar.3pm", Page("perl"));               // Perl's: left out
        dir.write("man/man3/notes.txt", "not a page");
        dir.write("man/man3/.hidden.3", Page("hidden"));
        // It has the name and section of a page in the first tree, which therefore hides it.
        dir.write("local/man3/plain.3", Page("hidden_by_the_first_tree"));
        dir.write("local/man3/other.3", Page("other"));
    }

    // Makes the data of the trees; the pages skipped, by their file names, with the reasons.
    Outcome Make(std::map<std::string, std::string> &skipped,
                 std::vector<std::string> sections = DefaultSections)
    {
        Request request{{dir.file("man"), dir.file("local")}, std::move(sections)};
        Observer observer;
        // The map is keyed by file name without directory, so emplace fails when a name is
        // reported a second time. A test whose two trees both had a broken page of one name would
        // trip this check too.
        observer.skipped = [&](const PageFile &page, const std::string &reason) {
            EXPECT_TRUE(skipped.emplace(fs::path(page.path).filename().string(), reason).second)
                << page.path << " skipped twice";
        };
        return MakeData(request, observer);
    }

    test::TempDir dir{"dravel-mkdata"};
};

TEST_F(ManualTree, FindsThePagesOfTheSectionsInTreeOrder)
{
    std::vector<std::string> found;
    // Finding does not look into the pages: alias.3 and redirect.3 are listed although they lead
    // to pages listed here as well. That is settled only when they are read.
    for (const PageFile &page : FindPages({dir.file("man"), dir.file("local")}, {"2", "3"}))
        found.push_back(page.name + "." + page.section + " in " +
                        fs::path(page.tree).filename().string());
    // Section 2 comes before section 3 within a tree, and names are sorted within a section, with
    // size_t.3type among those of section 3.
    EXPECT_EQ(found, (std::vector<std::string>{"call.2 in man", "alias.3 in man", "packed.3 in man",
                                               "plain.3 in man", "redirect.3 in man",
                                               "size_t.3type in man", "other.3 in local"}));
    // Asked for by name, Perl's subsection is read; a subsection alone is only itself.
    EXPECT_EQ(FindPages({dir.file("man")}, {"3pm"}).size(), 1u);
    // Asking for 3 includes 3type, but asking for 3type does not bring in the rest of section 3.
    EXPECT_EQ(FindPages({dir.file("man")}, {"3type"}).size(), 1u);
    EXPECT_TRUE(FindPages({dir.file("man")}, {"5"}).empty());
}

TEST_F(ManualTree, ReadsEachPageOnceWhateverLeadsToIt)
{
    std::map<std::string, std::string> skipped;
    const Outcome outcome = Make(skipped);
    EXPECT_TRUE(skipped.empty());
    EXPECT_EQ(outcome.pagesRead, 5u); // call, plain (also alias), packed (also redirect),
                                      // size_t, other
    EXPECT_EQ(outcome.pagesSkipped, 0u);
    EXPECT_EQ(outcome.verbs, 5u);
    EXPECT_EQ(outcome.categories, 3u);
    // The data is ordered by header and then by verb, not by tree or by the order of reading:
    // other comes from the second tree yet stands before packed.
    EXPECT_EQ(outcome.data, "2.0 Manual pages, sections 2 and 3, 5 verbs\r\n"
                            ".stddef\u2024h\r\n"
                            "size_t(int x) -> int|the size_t page\r\n"
                            ".unistd\u2024h\r\n"
                            "call(int x) -> int|the call page\r\n"
                            ".x\u2024h\r\n"
                            "other(int x) -> int|the other page\r\n"
                            "packed(int x) -> int|the packed page\r\n"
                            "plain(int x) -> int|the plain page\r\n"
                            "EOF\r\n");
}

TEST_F(ManualTree, SkipsEachBrokenPageOnceWithItsReason)
{
    const fs::path man3 = dir.path() / "man/man3";
    dir.write("man/man3/noname.3", ".TH X 3\n.SH SYNOPSIS\nint x(void);\n");
    // The explicit length keeps the zero bytes, at which a plain C string would end. After the ten
    // bytes of a gzip header comes "g", 0x67, whose block type bits are 11; deflate reserves that
    // value, hence the message expected below.
    dir.write("man/man3/damaged.3.gz", std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03garbage", 18));
    // The literal is split because "\xfd7" would be read as one hexadecimal escape. The length of
    // 10 again covers an embedded zero byte.
    dir.write("man/man3/xz.3.xz", std::string("\xfd"
                                              "7zXZ\0rest",
                                              10));
    dir.write("man/man3/up.3", ".so ../../outside.3\n");
    // This is a sound page that can be read, so absolute.3 is skipped for where its target lies
    // and not for what it holds.
    dir.write("outside.3", Page("outside"));
    dir.write("man/man3/absolute.3", ".so " + dir.file("outside.3") + "\n");
    dir.write("man/man3/nowhere.3", ".so man3/missing.3\n");
    dir.write("man/man3/selfish.3", ".so man3/selfish.3\n");
    fs::create_symlink("loop2.3", man3 / "loop1.3");
    fs::create_symlink("loop1.3", man3 / "loop2.3");
    fs::create_symlink("missing.3", man3 / "dangling.3");
    // A directory named like a page is passed over without a report: it appears neither among the
    // skipped nor in the count of pages read.
    fs::create_directory(man3 / "dir.3");
    // Each chain page leads to the next, so chain0 needs ten redirections to reach chain10, two
    // more than the eight allowed.
    for (int i = 0; i < 10; ++i)
        dir.write("man/man3/chain" + std::to_string(i) + ".3",
                  ".so man3/chain" + std::to_string(i + 1) + ".3\n");
    dir.write("man/man3/chain10.3", Page("chained"));

    std::map<std::string, std::string> skipped;
    const Outcome outcome = Make(skipped);
    const std::string tree = dir.file("man");
    // The whole map is compared, so a page skipped without being listed here fails the test just
    // as a missing one does.
    EXPECT_EQ(
        skipped,
        (std::map<std::string, std::string>{
            {"absolute.3", "its redirection to " + dir.file("outside.3") + " leads out of " + tree},
            {"chain0.3", "more than 8 redirections in a row"},
            {"damaged.3.gz", "its gzip data is damaged (invalid block type)"},
            {"dangling.3", "No such file or directory"},
            {"loop1.3", "Too many levels of symbolic links"},
            {"loop2.3", "Too many levels of symbolic links"},
            {"noname.3", "no NAME section"},
            {"nowhere.3",
             "its redirection to " + tree + "/man3/missing.3: No such file or directory"},
            {"selfish.3", "its redirections lead back to " + tree + "/man3/selfish.3"},
            {"up.3", "its redirection to ../../outside.3 leads out of " + tree},
            {"xz.3.xz", "compressed with xz, which is not read"},
        }));
    EXPECT_EQ(outcome.pagesSkipped, skipped.size());
    // The five above and the end of the chain; the pages of chain0's chain that it went through
    // are not read again, each of the others finds the end of the chain read already.
    EXPECT_EQ(outcome.pagesRead, 6u);
    EXPECT_EQ(outcome.verbs, 6u);
}

TEST_F(ManualTree, FailsWhenATreeCannotBeReadOrHoldsNoPage)
{
    const std::string missing = dir.file("missing");
    EXPECT_EQ(test::FailureMessage([&] { MakeData({{missing}}); }),
              "cannot read directory " + missing + ": No such file or directory");
    // A path that exists but is a file fails too, with the system's own reason.
    EXPECT_EQ(test::FailureMessage([&] { MakeData({{dir.file("man/man2/call.2")}}); }),
              "cannot read directory " + dir.file("man/man2/call.2") + ": Not a directory");
    EXPECT_EQ(test::FailureMessage([&] {
                  MakeData({{dir.file("man")}, {"7", "8"}});
              }),
              "no manual pages of section 7, 8 in " + dir.file("man"));
    // Mode 0 does not stop root from listing a directory, so the failure can be provoked only as
    // another user.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(dir.file("man/man3").c_str(), 0), 0);
        const auto message = test::FailureMessage([&] { MakeData({{dir.file("man")}}); });
        ::chmod(dir.file("man/man3").c_str(), 0755);
        // The message names man3 itself, not the tree given. One unreadable section directory
        // fails the call, although man2 could still be read.
        EXPECT_EQ(message, "cannot read directory " + dir.file("man/man3") + ": Permission denied");
    }
}

TEST(ParseSections, AListOfSectionNames)
{
    EXPECT_EQ(ParseSections("2,3"), (std::vector<std::string>{"2", "3"}));
    // Blanks around a name are dropped and the repeated 2 is taken once, while the order given is
    // kept.
    EXPECT_EQ(ParseSections(" 3type, 2 ,2"), (std::vector<std::string>{"3type", "2"}));
    EXPECT_EQ(test::FailureMessage([] { ParseSections(", "); }), "no section given");
    // One bad name rejects the whole list, even after a good one.
    EXPECT_EQ(test::FailureMessage([] { ParseSections("3,../x"); }), "'../x' is not a section");
}

} // namespace
} // namespace dravel::mkdata
