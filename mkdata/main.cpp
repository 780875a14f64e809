// dravel-mkdata: writes a data file for Dravel from the system's manual pages.
#include "mkdata.h"
#include "outputfile.h"

#include "base/failure.h"
#include "base/programfacts.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char Program[] = "dravel-mkdata";

void PrintHelp()
{
    // The text holds three %s, matched by the three Program arguments at its end. Another %s needs
    // another argument, and a literal percent sign has to be written twice.
    std::printf("Usage: %s [OPTION]... [DIRECTORY]...\n"
                "Write a data file for Dravel (dravel.dat) of the functions in the manual pages:\n"
                "each page's prototypes from its SYNOPSIS and its description from its NAME, one\n"
                "category per header file.\n"
                "\n"
                "The pages are read from the manual directories given (such as /usr/share/man,\n"
                "which holds man2/, man3/, ...), or else from those that manpath(1) prints.\n"
                "\n"
                "  -o, --output=FILE      write FILE, replacing it whole, instead of the\n"
                "                         standard output\n"
                "  -s, --sections=LIST    the sections to read, separated by commas\n"
                "                         (default 2,3; a section includes its subsections,\n"
                "                         3 includes 3type)\n"
                "  -h, --help             show this help and exit\n"
                "  -V, --version          show the version and exit\n"
                "\n"
                "For an installation in ~/.local:  %s -o ~/.local/lib/dravel/dravel.dat\n"
                "For the Debian package:           sudo %s -o /etc/dravel/dravel.dat\n"
                "Then press Ctrl+R in Dravel to see it.\n",
                Program, Program, Program);
}

// Gives back exit status 2, which Run returns as its own result; a thrown Failure ends in status 1
// instead.
int Usage(const std::string &message)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", Program,
                 message.c_str(), Program);
    return 2;
}

// Takes the arguments from left to right, so -h or -V acts as soon as it is reached, but after the
// options ahead of it have been checked. Nothing is written until MakeData has returned, so a
// failure there leaves an existing output file as it was.
int Run(int argc, char **argv)
{
    using namespace dravel::mkdata;
    Request request;
    std::string output;
    bool toFile = false;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Matches one option that takes a value, in any of four spellings: "-o FILE", "--output
        // FILE", "--output=FILE" and "-oFILE". The first two move i on to the next argument, so i
        // has to be captured by reference; otherwise the loop would take FILE for a directory.
        // False means that arg is not this option and that into is unchanged.
        const auto value = [&](std::string_view longName, std::string_view shortName,
                               std::string &into) {
            if (arg == shortName || arg == longName) {
                if (i + 1 >= argc)
                    throw dravel::Failure("option '" + std::string(arg) + "' needs a value");
                into = argv[++i];
                return true;
            }
            const std::string withValue = std::string(longName) + "=";
            if (arg.substr(0, withValue.size()) == withValue) {
                into = std::string(arg.substr(withValue.size()));
                return true;
            }
            if (arg.size() > 2 && arg.substr(0, 2) == shortName) {
                into = std::string(arg.substr(2));
                return true;
            }
            return false;
        };
        std::string sections;
        // An empty argument and a lone "-" count as directories, and so does everything after
        // "--", even "-x".
        if (!options || arg.empty() || arg[0] != '-' || arg == "-") {
            request.trees.emplace_back(arg);
        } else if (arg == "--") {
            options = false;
        } else if (arg == "-h" || arg == "--help") {
            PrintHelp();
            return 0;
        } else if (arg == "-V" || arg == "--version") {
            std::printf("%s (%s) %s\n", Program, dravel::ApplicationName,
                        dravel::ProgramVersionText);
            return 0;
        } else if (value("--output", "-o", output)) {
            // "--output=" arrives here with an empty name, as does an empty argument after -o.
            if (output.empty())
                throw dravel::Failure("the output file's name is empty");
            toFile = true;
        } else if (value("--sections", "-s", sections)) {
            request.sections = ParseSections(sections);
        } else {
            return Usage("unknown option '" + std::string(arg) + "'");
        }
    }
    // This waits until all arguments are read, since a directory may follow any option; manpath
    // runs only when none was named.
    if (request.trees.empty())
        request.trees = ManualTrees();

    // The second callback stays empty, which MakeData allows: it tests each one before calling it.
    const Observer observer{[](const PageFile &page, const std::string &reason) {
                                std::fprintf(stderr, "%s: skipped %s: %s\n", Program,
                                             page.path.c_str(), reason.c_str());
                            },
                            {}};
    const Outcome outcome = MakeData(request, observer);
    if (toFile)
        ReplaceFile(output, outcome.data);
    else
        WriteStandardOutput(outcome.data);
    // The summary goes to the standard error because the standard output may be carrying the data
    // itself.
    std::fprintf(stderr, "%s: %zu pages read, %zu skipped; %zu verbs in %zu categories%s%s\n",
                 Program, outcome.pagesRead, outcome.pagesSkipped, outcome.verbs,
                 outcome.categories, toFile ? " written to " : "", toFile ? output.c_str() : "");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Run's own status passes straight through; after either message below, control falls to the
    // final return of 1.
    try {
        return Run(argc, argv);
    } catch (const dravel::Failure &failure) {
        std::fprintf(stderr, "%s: %s\n", Program, failure.what());
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "%s: out of memory\n", Program);
    }
    return 1;
}
