/*
 * Tests how DataWriter turns manual pages into a reference file: the order and choice of its
 * entries, the cleaning of its fields, and whether LoadTree reads the result back. The first two
 * tests compare exact text, so a change of the format shows there; the last one passes the written
 * text through a MemorySource into a ReferenceTree.
 */
#include "mkdata/datawriter.h"

#include "memorysource.h"

#include "refdata/loader.h"
#include "refdata/reftree.h"

#include <gtest/gtest.h>

namespace dravel::mkdata {
namespace {

// Builds a ManPage by position, so the order here must follow that of its fields.
ManPage Page(std::vector<std::string> names, std::string description, std::string header,
             std::vector<Function> functions)
{
    return {std::move(names), std::move(description), std::move(header), std::move(functions)};
}

TEST(DataWriter, SortedCategoriesAndVerbsEachFunctionOnce)
{
    DataWriter writer;
    // This page lists fputs but names only puts, so its fputs gives way to that of the page below.
    writer.Add(Page({"puts"}, "output a line", "stdio.h",
                    {{"puts", "puts(const char *s) -> int"}, {"fputs", "fputs(A) -> int"}}));
    writer.Add(Page({"abs"}, "absolute value", "stdlib.h", {{"abs", "abs(int j) -> int"}}));
    // fputs again, from a page that names it: that one is kept. puts again, from a page that
    // names it too: the first is kept.
    writer.Add(Page({"fputs", "puts"}, "output of strings", "stdio.h",
                    {{"fputs", "fputs(B) -> int"}, {"puts", "puts(C) -> int"}}));
    writer.Add(Page({"Zeta", "alpha"}, "letters", "", {{"Zeta", "Zeta()"}, {"alpha", "alpha()"}}));
    // Seven functions go in, but fputs and puts come twice, which leaves five.
    EXPECT_EQ(writer.Verbs(), 5u);
    EXPECT_EQ(writer.Categories(), 3u);
    // The order ignores case: by bytes, "Zeta" would come before "alpha". The page with an empty
    // header goes under "(no header)".
    EXPECT_EQ(writer.Write({"2", "3"}), "2.0 Manual pages, sections 2 and 3, 5 verbs\r\n"
                                        ".(no header)\r\n"
                                        "alpha()|letters\r\n"
                                        "Zeta()|letters\r\n"
                                        ".stdio\u2024h\r\n"
                                        "fputs(B) -> int|output of strings\r\n"
                                        "puts(const char *s) -> int|output a line\r\n"
                                        ".stdlib\u2024h\r\n"
                                        "abs(int j) -> int|absolute value\r\n"
                                        "EOF\r\n");
    // With no pages, the title line and the end line are still written.
    EXPECT_EQ(DataWriter().Write({"3type"}), "2.0 Manual pages, section 3type, 0 verbs\r\nEOF\r\n");
}

TEST(DataWriter, FieldsCarryNoByteTheFileCannotHold)
{
    // bar tells whether a "|" must be replaced. The text with a NUL has its length of 8 given, as
    // it would otherwise end there, and its literal is split so that the f is not read as a digit
    // of \x1a.
    const struct {
        std::string_view text;
        bool bar;
        std::string_view field;
    } cases[] = {
        {"a|b", true, "a\u00a6b"},
        {"a|b", false, "a|b"},
        {std::string_view("c\r\nd\0e\x1a"
                          "f",
                          8),
         false, "c  d e f"},
        {"caf\xe9", false, "caf\u00e9"},                 // not UTF-8: taken as ISO 8859-1
        {"caf\u00e9 \u2014", false, "caf\u00e9 \u2014"}, // UTF-8 stays
        {"\xed\xa0\x80", false, "\u00ed\u00a0\u0080"},   // a surrogate is no UTF-8
    };
    for (const auto &c : cases)
        EXPECT_EQ(FieldText(c.text, c.bar), c.field) << c.text;
    // The dot is replaced but the slash stays.
    EXPECT_EQ(CategoryText("sys/types.h"), "sys/types\u2024h");
}

TEST(DataWriter, DravelLoadsWhatItWrites)
{
    DataWriter writer;
    // The CR and LF would break the entry's line and the bars would add fields if written as they
    // are. The verb named EOF must not be taken for the end of the file.
    writer.Add(Page({"f"}, "with | bar, CR \r and LF \n", "a.h",
                    {{"f", "f(int (*g)(int|x)) -> int"}, {"EOF", "EOF()"}}));
    writer.Add(Page({"g"}, "second", "b.h", {{"g", "g(void) -> void"}}));
    test::MemorySource source(writer.Write({"2"}));
    ReferenceTree tree;
    LoadTree(tree, source);
    // An assertion, because the indexes below are meaningful only with this count. They follow the
    // file: each category, then its verbs.
    ASSERT_EQ(tree.Count(), 6); // the root, two categories, three verbs
    EXPECT_EQ(tree.Text(0), "Dravel File v2.0 Manual pages, section 2, 3 verbs");
    EXPECT_EQ(tree.Text(1), "a\u2024h");
    EXPECT_EQ(tree.Text(2), "EOF");
    EXPECT_EQ(tree.Text(3), "f");
    EXPECT_EQ(tree.Text(4), "b\u2024h");
    EXPECT_EQ(tree.Text(5), "g");
}

} // namespace
} // namespace dravel::mkdata
