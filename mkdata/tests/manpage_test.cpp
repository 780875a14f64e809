/*
 * Checks the parsing of manual pages from the smallest piece up: one declaration, then the lines
 * of a synopsis, then the source of a whole page. The inputs are strings in the code, so no file
 * is touched. Functions are compared by name and call form, which puts the return type behind an
 * arrow, and lists of them are compared in order. Failures of a whole page come as exceptions,
 * whose text is checked, while a declaration that is no function just gives an empty result.
 */
#include "mkdata/manpage.h"

#include "failuremessage.h"

#include <gtest/gtest.h>

namespace dravel::mkdata {
namespace {

TEST(ParsePrototype, TheNameThenTheParametersThenTheReturnType)
{
    // The declarations come without their final semicolon. Runs of blanks and line breaks shrink
    // to one space. For bsd_signal the return type is what remains once the name and its
    // parameters are taken out, "void (*)(int)". A macro such as LIST_ENTRY has no return type and
    // so no arrow. A first argument SYS_gettid makes gettid the name and leaves the parameter
    // list, while "long number" is an ordinary parameter and the name stays syscall.
    const struct {
        const char *declaration;
        const char *name;
        const char *callForm;
    } cases[] = {
        {"int printf(const char *restrict format, ...)", "printf",
         "printf(const char *restrict format, ...) -> int"},
        {"char *strdup(const char *s)", "strdup", "strdup(const char *s) -> char *"},
        {"  int   fprintf(FILE *stream,\n            const char *format, ...)  ", "fprintf",
         "fprintf(FILE *stream, const char *format, ...) -> int"},
        {"void ( *bsd_signal(int sig, void (*func)(int)) )(int)", "bsd_signal",
         "bsd_signal(int sig, void (*func)(int)) -> void (*)(int)"},
        {"[[noreturn]] void _exit(int status)", "_exit", "_exit(int status) -> [[noreturn]] void"},
        {"int snprintf(char str[restrict .size], size_t size)", "snprintf",
         "snprintf(char str[restrict .size], size_t size) -> int"},
        {"__attribute__((noreturn)) void abort(void)", "abort",
         "abort(void) -> __attribute__((noreturn)) void"},
        {"/* Since glibc 2.3: */ int f(void)", "f", "f(void) -> int"},
        {"LIST_ENTRY(TYPE)", "LIST_ENTRY", "LIST_ENTRY(TYPE)"},
        {"int syscall(SYS_pidfd_open, pid_t pid, unsigned int flags)", "pidfd_open",
         "pidfd_open(pid_t pid, unsigned int flags) -> int, called as syscall(SYS_pidfd_open, "
         "...)"},
        {"pid_t syscall(SYS_gettid)", "gettid", "gettid() -> pid_t, called as syscall(SYS_gettid)"},
        {"long syscall(long number, ...)", "syscall", "syscall(long number, ...) -> long"},
    };
    for (const auto &c : cases) {
        const auto function = ParsePrototype(c.declaration);
        // This must stop the test, because the lines below dereference the result.
        ASSERT_TRUE(function) << c.declaration;
        EXPECT_EQ(function->name, c.name) << c.declaration;
        EXPECT_EQ(function->callForm, c.callForm) << c.declaration;
    }
}

TEST(ParsePrototype, NothingForWhatDeclaresNoFunction)
{
    // Several of these do contain a name followed by parentheses, such as syscall(2) in the prose,
    // so finding that pattern is not enough to make a function.
    for (const char *declaration : {
             "typedef void (*sighandler_t)(int)", // a type
             "extern char **environ",             // a variable
             "void (*sa_handler)(int)",           // a pointer, as in a struct
             "struct timespec { time_t tv_sec",   // a definition
             "",
             "my $diff = Algorithm::Diff->new(\\@a, \\@b)", // Perl
             "print encode_json([1, \"1\"])",
             "Note: glibc provides no wrapper for this system call, so use syscall(2) to call it",
             "int f(int x", // unbalanced
         })
        EXPECT_FALSE(ParsePrototype(declaration)) << declaration;
}

TEST(ParseSynopsis, TheFirstHeaderAndEveryPrototype)
{
    // The pieces test how lines become statements: a and b share a line, c runs over two, and the
    // member sa_handler sits inside braces and must not count. d comes after the feature test
    // macro heading, where the synopsis ends for the parser.
    const Synopsis synopsis = ParseSynopsis({
        "#include <sys/syscall.h>      /* Definition of SYS_* constants */",
        "#include <unistd.h>",
        "",
        "/* Since glibc 2.26: */",
        "typedef void (*sighandler_t)(int);",
        "struct sigaction {",
        "    void (*sa_handler)(int);",
        "    int sa_flags;",
        "};",
        "int a(int x); int b(void);",
        "char *c(const char *s,",
        "        size_t n);",
        "extern int errno;",
        "",
        "Feature Test Macro Requirements for glibc (see feature_test_macros(7)):",
        "int d(void);",
    });
    // The first include wins, even though unistd.h follows it.
    EXPECT_EQ(synopsis.header, "sys/syscall.h");
    EXPECT_EQ(synopsis.functions,
              (std::vector<Function>{{"a", "a(int x) -> int"},
                                     {"b", "b(void) -> int"},
                                     {"c", "c(const char *s, size_t n) -> char *"}}));
    // The quoted form of an include counts like the one in angle brackets.
    EXPECT_EQ(ParseSynopsis({"#include \"local.h\"", "#include <x.h>"}).header, "local.h");
    // A missing include is no error; the header is just empty.
    EXPECT_EQ(ParseSynopsis({"int f(void);"}).header, "");
}

// A page as Linux's C library pages are written.
constexpr char Page[] = R"(.\" A page of Dravel's tests
.TH ZAP 3 2024-01-01 "Test pages"
.SH NAME
zap, zapf, zapl \- remove a
.B zap
from
the list
.SH LIBRARY
Standard C library
.RI ( libc ", " \-lc )
.SH SYNOPSIS
.nf
.B #include <zap.h>
.PP
.BI "int zap(const char *" name );
.BI "float zapf(float " x ", int " flags );
.BI "long double zapl(long double " x ,
.BI "                 int " flags );
.fi
.PP
.RS -4
Feature Test Macro Requirements for glibc (see
.BR feature_test_macros (7)):
.RE
.PP
.BR zapf ():
.nf
    _ISOC99_SOURCE
.fi
.SH DESCRIPTION
.BR zap ()
is not parsed.
.BI "int notme(int " x );
)";

TEST(ParseManPage, NamesDescriptionHeaderAndFunctions)
{
    const ManPage page = ParseManPage(Page);
    EXPECT_EQ(page.names, (std::vector<std::string>{"zap", "zapf", "zapl"}));
    // The description is spread over four source lines, one of them a .B macro, and comes out as
    // plain text joined by single spaces.
    EXPECT_EQ(page.description, "remove a zap from the list");
    EXPECT_EQ(page.header, "zap.h");
    // zapl's prototype spans two .BI lines and becomes one. The second mention of zapf, under the
    // feature test macros, adds nothing, and neither does notme, which stands in DESCRIPTION.
    EXPECT_EQ(page.functions,
              (std::vector<Function>{{"zap", "zap(const char *name) -> int"},
                                     {"zapf", "zapf(float x, int flags) -> float"},
                                     {"zapl", "zapl(long double x, int flags) -> long double"}}));
}

TEST(ParseManPage, APageWithoutNameOrDescriptionFails)
{
    // The missing NAME section is reported although the synopsis holds a usable prototype. In the
    // second page the names are there, but no "\-" separates a description from them.
    EXPECT_EQ(test::FailureMessage([] { ParseManPage(".TH X 3\n.SH SYNOPSIS\nint x(void);\n"); }),
              "no NAME section");
    EXPECT_EQ(test::FailureMessage([] { ParseManPage(".TH X 3\n.SH NAME\nx, y\n"); }),
              "no description in the NAME section");
    // A page without a synopsis has a description and no functions.
    const ManPage intro = ParseManPage(".TH INTRO 3\n.SH NAME\nintro \\- library functions\n");
    EXPECT_EQ(intro.description, "library functions");
    EXPECT_TRUE(intro.functions.empty());
    EXPECT_EQ(intro.header, "");
}

} // namespace
} // namespace dravel::mkdata
