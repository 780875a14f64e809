/*
 * Runs the whole conversion, from manual directories to the bytes of the data file. MakeData lists
 * the page files, reads and parses each one, and only then feeds the parsed pages to the writer,
 * because a later file may still add a name to a page read earlier. Files are told apart by device
 * and inode, not by path. A page's Failure is counted and reported, while one from listing the
 * pages ends the run.
 */
#include "mkdata.h"

#include "datawriter.h"

#include "base/failure.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace dravel::mkdata {

Outcome MakeData(const Request &request, const Observer &observer)
{
    const std::vector<PageFile> pages = FindPages(request.trees, request.sections);
    if (pages.empty()) {
        std::string where;
        for (const std::string &tree : request.trees)
            where += (where.empty() ? "" : ", ") + tree;
        std::string sections;
        for (const std::string &section : request.sections)
            sections += (sections.empty() ? "" : ", ") + section;
        throw Failure("no manual pages of section " + sections + " in " + where);
    }

    Outcome outcome;
    using FileId = std::pair<unsigned long long, unsigned long long>;
    std::set<FileId> files;
    // This also records the file, so a second question about the same one is answered with true.
    const auto seen = [&](unsigned long long device, unsigned long long inode) {
        return !files.emplace(device, inode).second;
    };
    // The pages read, in order, and the names of the page files that lead to each.
    std::vector<ManPage> read;
    std::map<FileId, size_t> readIndex;
    std::vector<std::set<std::string>> fileNames;
    for (const PageFile &page : pages) {
        try {
            PageSource source = ReadPage(page, seen);
            const FileId id{source.device, source.inode};
            if (source.readBefore) {
                // Two links "a.3" and "b.3" to one file give a single page with both names. A file
                // that was seen but failed to parse has no index, hence the check.
                const auto known = readIndex.find(id);
                if (known != readIndex.end())
                    fileNames[known->second].insert(page.name);
                continue;
            }
            ManPage parsed = ParseManPage(source.source);
            ++outcome.pagesRead;
            if (observer.read)
                observer.read(page, source, parsed);
            // The index is taken before the push. read and fileNames grow together, so one index
            // serves both.
            readIndex.emplace(id, read.size());
            read.push_back(std::move(parsed));
            fileNames.push_back({page.name});
        } catch (const Failure &failure) {
            ++outcome.pagesSkipped;
            if (observer.skipped)
                observer.skipped(page, failure.what());
        }
    }
    DataWriter writer;
    for (size_t i = 0; i < read.size(); ++i)
        writer.Add(read[i], fileNames[i]);
    outcome.data = writer.Write(request.sections);
    outcome.verbs = writer.Verbs();
    outcome.categories = writer.Categories();
    return outcome;
}

// "3,2,3" gives 3 and 2: the order is kept and repeats are dropped. FindPages relies on what is
// checked here, as it builds a directory name from each section's first character.
std::vector<std::string> ParseSections(std::string_view list)
{
    std::vector<std::string> sections;
    size_t i = 0;
    while (i < list.size()) {
        // Without a further separator the search gives npos, which min turns into the end of the
        // list.
        const size_t end = std::min(list.find_first_of(", ", i), list.size());
        const std::string_view section = list.substr(i, end - i);
        if (!section.empty()) {
            for (char c : section)
                if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
                    throw Failure("'" + std::string(section) + "' is not a section");
            if (std::find(sections.begin(), sections.end(), section) == sections.end())
                sections.emplace_back(section);
        }
        i = end + 1;
    }
    if (sections.empty())
        throw Failure("no section given");
    return sections;
}

} // namespace dravel::mkdata
