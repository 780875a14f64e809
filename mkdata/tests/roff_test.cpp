/*
 * Pins down how the source of a manual page becomes plain text, at two levels: Unescape on single
 * strings, then ReadRoff on whole pages. Most page tests go through Lines, which asks for one
 * section and hands back its lines, so the effects of macros, fill mode and skipped blocks all
 * show in one list. The last two call ReadRoff directly, as they look at titles, the order of
 * sections and the redirection.
 */
#include "mkdata/roff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dravel::mkdata {
namespace {

TEST(Unescape, ResolvesTheEscapesOfManualPages)
{
    // The sources are raw strings, so a backslash in them is one that Unescape sees; in the
    // expected texts "\\" is a single backslash.
    const struct {
        const char *source;
        const char *text;
    } cases[] = {
        {R"(\fBbold\fR and \fIitalic\fP)", "bold and italic"},
        {R"(\f(CWmono\f[R] \f[BI]x\f1)", "mono x"},
        {R"(a\-b \- c)", "a-b - c"},
        {R"(non\~breaking\ space\0digit)", "non breaking space digit"},
        {R"(\&.dot\|\^\%hyphen\/\,)", ".dothyphen"},
        {R"(\e and \\)", "\\ and \\"},
        {R"(\(em\(en\(aq\(dq\(lq\(rq)", "\u2014\u2013'\"\u201c\u201d"},
        {R"(\[em]\[u00E9]\[u0041_0301]\[nosuch]x)", "\u2014\u00e9A\u0301x"},
        {R"(\C'bu' \*(lqq\*(rq \*R)", "\u2022 \u201cq\u201d \u00ae"},
        {R"(\s-1SMALL\s0 \s+2big\s(12x\s[10]y)", "SMALL bigxy"},
        {R"(\h'2n'\v'-1'\w'abc'moved)", "moved"},
        {R"(\n(xxregister\n[yy]\n+z)", "register"},
        {R"(text\" a comment)", "text"},
        {R"(before\c)", "before"},
        {R"(trailing\)", "trailing"},
    };
    // The source is printed with a failure, since all cases share one line number.
    for (const auto &c : cases)
        EXPECT_EQ(Unescape(c.source), c.text) << c.source;
}

std::vector<std::string> Lines(std::string_view source, std::string_view title = "SYNOPSIS")
{
    const RoffPage page = ReadRoff(source, {title});
    // The placeholder keeps front() off an empty vector and tells a missing section from one
    // without lines.
    return page.sections.empty() ? std::vector<std::string>{{"(no section)"}}
                                 : page.sections.front().lines;
}

using Strings = std::vector<std::string>;

TEST(ReadRoff, FontMacrosJoinTheirArgumentsOrSeparateThem)
{
    // .BI, .BR and .IR join arguments without a space, so "int dprintf(int " carries its own and
    // an empty argument adds nothing; .B puts one space between them. Inside quotes "" stands for
    // one quote.
    EXPECT_EQ(Lines(".SH SYNOPSIS\n.nf\n"
                    ".BI \"int dprintf(int \" fd \", const char *\" format \", ...);\"\n"
                    ".B #include <stdio.h>\n"
                    ".BR \"void f\" ( void );\n"
                    ".IR a \"\" b\n"
                    ".B two words \"and a quoted \"\"one\"\"\"\n"),
              (Strings{"int dprintf(int fd, const char *format, ...);", "#include <stdio.h>",
                       "void f(void);", "ab", "two words and a quoted \"one\""}));
}

TEST(ReadRoff, NoFillKeepsLinesFillModeRunsThemOn)
{
    // In fill mode an indented line starts a new one and loses its indent ("five"), while no-fill
    // keeps it. .br only ends the line; .PP and a blank line leave an empty one too.
    EXPECT_EQ(Lines(".SH SYNOPSIS\n.nf\nint a(void);\n   int b(void);\n.fi\none\ntwo\n"
                    ".PP\nthree\n.br\nfour\n  five\n\nsix\n"),
              (Strings{"int a(void);", "   int b(void);", "one two", "", "three", "four", "five",
                       "", "six"}));
    // .EX/.EE are no-fill too; paragraph breaks in a row make one empty line.
    EXPECT_EQ(Lines(".SH SYNOPSIS\n.EX\nx  y\n.EE\n.PP\n.PP\n.sp\nz\n"),
              (Strings{"x  y", "", "z"}));
}

TEST(ReadRoff, ContinuationsCommentsAndDefinitions)
{
    // Skipped blocks leave no empty lines behind, and the space before a trailing comment stays,
    // hence "shown ".
    EXPECT_EQ(Lines(".SH SYNOPSIS\n.nf\n"
                    "int f(int a,\\\n int b);\n" // an escaped newline
                    ".BR g (\\c\n"               // \c joins the next line
                    "int);\n"
                    ".\\\" a comment line\n"
                    "'\\\" another\n"
                    ".de XX\n.B not shown\n..\n" // a macro definition
                    ".ig\nignored\n..\n"
                    ".if n \\{\\\nhidden\n.\\}\n" // a conditional block
                    ".TS\nl l.\na\tb\n.TE\n"      // a table
                    "shown \\\" trailing comment\n"),
              (Strings{"int f(int a, int b);", "g(int);", "shown "}));
}

TEST(ReadRoff, KeepsTheWantedSectionsAndStopsAfterThem)
{
    // LIBRARY is passed over, but DESCRIPTION comes after the last wanted title, so the second
    // SYNOPSIS is not collected.
    const RoffPage page = ReadRoff(".TH X 3\n.SH NAME\nx \\- y\n.SH LIBRARY\nlibc\n"
                                   ".SH\nSYNOPSIS\n.B int x(void);\n.SH DESCRIPTION\nmore\n"
                                   ".SH SYNOPSIS\nsecond\n",
                                   {"NAME", "SYNOPSIS"});
    // Must stop the test on failure, as the lines below index both sections.
    ASSERT_EQ(page.sections.size(), 2u);
    EXPECT_EQ(page.sections[0].title, "NAME");
    EXPECT_EQ(page.sections[0].lines, Strings{"x - y"});
    EXPECT_EQ(page.sections[1].title, "SYNOPSIS"); // a title on the line after .SH
    EXPECT_EQ(page.sections[1].lines, Strings{"int x(void);"});
    EXPECT_TRUE(page.redirect.empty());
}

TEST(ReadRoff, ARedirectionIsThePageAlone)
{
    EXPECT_EQ(ReadRoff(".so man3/printf.3\n", {}).redirect, "man3/printf.3");
    EXPECT_EQ(ReadRoff(".\\\" comment\n.so man3/printf.3\n", {}).redirect, "man3/printf.3");
    // An inclusion inside a page is no redirection of the page.
    EXPECT_EQ(ReadRoff(".TH X 3\n.SH NAME\n.so other\n", {"NAME"}).redirect, "");
}

} // namespace
} // namespace dravel::mkdata
