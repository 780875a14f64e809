#include "refdata/loader.h"
#include "refdata/reftree.h"
#include "refdata/search.h"

#include "memorysource.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

using namespace dravel;

namespace {

ReferenceTree SampleTree()
{
    ReferenceTree tree;
    const int root = tree.AddTopLevel("Dravel File v2.0 Sample");
    const int strings = tree.AddChild(root, "Strings"); // 1
    tree.AddChild(strings, "strlen");                   // 2
    tree.AddChild(strings, "STRCPY");                   // 3
    tree.AddChild(strings, "\xC4pfel");                 // 4
    const int math = tree.AddChild(root, "Math");       // 5
    tree.AddChild(math, "sin");                         // 6
    tree.AddChild(math, "strtod");                      // 7
    tree.AddChild(math, "");                            // 8
    tree.AddChild(math, "xyz");                         // 9
    return tree;
}

// One search of a table: the search text, the node it starts from, the node it must find.
struct FindCase {
    std::string_view needle;
    int start;
    int expected;
};

template <std::size_t N> void ExpectFinds(const ReferenceTree &tree, const FindCase (&cases)[N])
{
    for (const FindCase &c : cases)
        EXPECT_EQ(FindNode(tree, c.needle, c.start), c.expected) << c.needle << " from " << c.start;
}

TEST(FindNode, FoldsOnlyAToZAndWalksInPreOrder)
{
    const ReferenceTree tree = SampleTree();
    constexpr int None = ReferenceTree::NoNode;
    constexpr FindCase cases[] = {
        {"STR", 0, 1},
        {"str", 2, 2},
        {"strcpy", 0, 3},
        {"Cpy", 0, 3},
        {"str", 4, 7},
        {"str", 8, None},
        {"str", 99, None},
        {"", 0, None},
        {"\xC4pf", 0, 4},
        {"\xE4pf", 0, None},
        {"file v2", 0, 0},
        {"math", 0, 5},
        {"strtodx", 0, None},
        {"n", 6, 6},
        // a match never runs from one node's text into the next one's
        {"lenSTR", 0, None},
        {"sinstr", 0, None},
        {"todxyz", 0, None},
        {"Stringsstr", 0, None},
        // past the first sixteen bytes of a text, in either case; after an empty text
        {"SAMPLE", 0, 0},
        {"ample", 0, 0},
        {"xyz", 0, 9},
        {"XY", 8, 9},
    };
    ExpectFinds(tree, cases);
}

// Long runs of one letter, where trying every position with the whole search text would take
// the text's length times the search text's: the rules stay those of the short texts.
// Long texts lie outside the pool of texts: the search still goes through every node in
// pre-order, and no match runs from one text into the next.
TEST(FindNode, SearchesLongTextsInTurn)
{
    const std::string a(70'000, 'a'), b(70'000, 'b');
    test::MemorySource source("h\r\n.Cat\r\n" + a + "x(1)\r\nab(2)\r\n" + b + "(3)\r\n.ya" + b +
                                  "\r\nbc(4)\r\nEOF\r\n",
                              test::MemorySource::Pieces(5000));
    ReferenceTree tree;
    LoadTree(tree, source);
    ASSERT_EQ(tree.Count(), 7);
    ASSERT_EQ(tree.Text(2).size(), a.size() + 1);
    ASSERT_EQ(tree.TextBegin(2), tree.TextEnd(2)); // kept outside the pool
    constexpr int None = ReferenceTree::NoNode;
    constexpr FindCase cases[] = {
        {"AX", 0, 2},     {"ab", 0, 3},     {"ab", 4, 5},     {"bb", 0, 4},
        {"bb", 5, 5},     {"yab", 0, 5},    {"abb", 0, 5},    {"bc", 0, 6},
        {"bbb", 6, None}, {"xab", 0, None}, {"bya", 0, None}, {"h", 3, None},
    };
    ExpectFinds(tree, cases);
}

TEST(FindNode, LongRunsOfOneLetter)
{
    const std::string run(200'000, 'a');
    const std::string needle = std::string(254, 'A') + "b";
    struct Case {
        const char *what;
        std::string category;
        std::string verb;
        int expected;
    };
    const Case cases[] = {
        {"the match at the end of the run", run + "B", "b", 1},
        {"the run holds none, the next node does", run, std::string(254, 'a') + "b", 2},
        {"a match would run into the next node", run, "b", ReferenceTree::NoNode},
        {"a run of the search text's prefix", run + "ab" + run, "", 1},
    };
    for (const Case &c : cases) {
        ReferenceTree tree;
        const int root = tree.AddTopLevel("r");
        tree.AddChild(tree.AddChild(root, c.category), c.verb);
        EXPECT_EQ(FindNode(tree, needle, 0), c.expected) << c.what;
    }
}

// Texts made of the search text's pieces, where trying every position with the search text
// costs the text's length times the search text's: every search text, short or long, costs a
// few byte comparisons for each byte searched. One long text costs the walk's two at most, plus
// a little for the first trials; many short ones a few more each, for the trials in each.
TEST(FindNode, EverySearchTextTakesLinearWork)
{
    const auto a = [](std::size_t n) { return std::string(n, 'a'); };
    const std::string run = a(1 << 16);
    std::string pairs;
    for (int i = 0; i < 1 << 15; ++i)
        pairs += "ab";
    struct Case {
        std::string text; // the text of each node
        int nodes;
        std::string needle;
        std::size_t perByte; // comparisons allowed for each byte of text
    };
    std::vector<Case> cases;
    for (const std::size_t k : {1, 2, 3, 4, 5, 8, 16, 63, 64, 65, 127, 254}) {
        cases.push_back({run, 1, a(k) + "b", 3});
        cases.push_back({run, 1, a(k / 2 + 1) + "b" + a(k / 2), 3});
    }
    cases.push_back({run, 1, "AAAAB", 3});
    cases.push_back({pairs, 1, "ababababc", 3});
    cases.push_back({pairs, 1, "abac", 3});
    cases.push_back({a(300), 200, a(127) + "b" + a(126), 12});
    cases.push_back({a(40), 2000, "aaab", 12});
    for (const Case &c : cases) {
        ReferenceTree tree;
        const int root = tree.AddTopLevel(c.nodes == 1 ? c.text : "r");
        const int category = tree.AddChild(root, "c");
        for (int i = 1; i < c.nodes; ++i)
            tree.AddChild(category, c.text);
        SearchCost cost;
        EXPECT_EQ(FindNode(tree, c.needle, 0, &cost), ReferenceTree::NoNode) << c.needle;
        const std::size_t bytes = tree.Texts().size();
        EXPECT_LE(cost.comparedBytes, c.perByte * bytes + 1024)
            << c.needle.size() << " bytes of search text over " << c.nodes << " texts of "
            << c.text.size();
    }
}

} // namespace
