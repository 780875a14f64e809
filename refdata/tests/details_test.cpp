/*
 * Checks what DetailsOf gives for a tree node and how FindLineByName picks a raw line. The tree
 * and the line list are built separately here, so they can disagree: a verb may have no line, or
 * share its name with a verb of another category. The caption follows the node's parent in the
 * tree, while usage and description follow the first line with the verb's name.
 */
#include "refdata/details.h"
#include "refdata/rawlines.h"
#include "refdata/reftree.h"

#include "memorysource.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

using namespace dravel;

namespace {

TEST(DetailsOf, CaptionFromTheCategoryFieldsFromTheFirstLineOfTheSameName)
{
    ReferenceTree tree;
    const int root = tree.AddTopLevel("Dravel File v2.0");
    const int cat = tree.AddChild(root, "Cat"); // 1
    tree.AddChild(cat, "f");                    // 2
    tree.AddChild(cat, "G");                    // 3
    tree.AddChild(cat, "");                     // 4
    const int other = tree.AddChild(root, "Other");
    // The cases below name nodes by number, so the order of these calls matters: Other is 5 and
    // its f is 6.
    tree.AddChild(other, "f"); // 6
    const RawLines lines = test::LinesOf(
        "2.0 header\r\n.Cat\r\nf(x)|first\r\ng(x)|lower\r\n.Other\r\nf(y)|second\r\n");

    struct Case {
        const char *what;
        int node;
        std::optional<std::string> caption; // nothing: caption and fields stay as they are
        bool lineFound = false;
        std::string_view usage;
        std::string_view description;
    };
    // Node 6 sits under Other yet gets f(x)|first, since the search goes by name alone and that
    // line precedes f(y)|second.
    const Case cases[] = {
        {"no node", ReferenceTree::NoNode, std::nullopt, false, "", ""},
        {"the root", 0, std::nullopt, false, "", ""},
        {"a category", 1, std::nullopt, false, "", ""},
        {"a verb", 2, "Dravel - [Cat]", true, "f(x)", "first"},
        {"letter case counts", 3, "Dravel - [Cat]", false, "", ""},
        {"an empty name finds the header line", 4, "Dravel - [Cat]", true, "", "2.0 header"},
        {"the first line of the name, from another category", 6, "Dravel - [Other]", true, "f(x)",
         "first"},
    };
    for (const Case &c : cases) {
        const std::optional<Details> details = DetailsOf(tree, lines, c.node);
        // Must stop the test on a mismatch, as both optionals are dereferenced below.
        ASSERT_EQ(details.has_value(), c.caption.has_value()) << c.what;
        if (!details)
            continue;
        EXPECT_EQ(details->caption, *c.caption) << c.what;
        EXPECT_EQ(details->lineFound, c.lineFound) << c.what;
        if (c.lineFound) {
            EXPECT_EQ(details->usage, c.usage) << c.what;
            EXPECT_EQ(details->description, c.description) << c.what;
        }
    }

    // An empty raw line list: the caption alone.
    const std::optional<Details> alone = DetailsOf(tree, RawLines(), 2);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->caption, "Dravel - [Cat]");
    EXPECT_FALSE(alone->lineFound);
}

TEST(FindLineByName, FirstExactMatchInFileOrder)
{
    const RawLines lines =
        test::LinesOf("2.0 header\r\n.Cat\r\nf(x)|first\r\nF(x)|upper\r\n.Other\r\nf(y)|second\r\n"
                      " f(z)|spaced\r\nEOF\r\n");
    struct Case {
        std::string_view name;
        std::optional<std::size_t> expected;
    };
    const Case cases[] = {
        {"f", 2}, {"F", 3}, {" f", 6}, {"g", std::nullopt}, {"", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FindLineByName(lines, c.name), c.expected) << c.name;
    EXPECT_EQ(FindLineByName(RawLines(), "f"), std::nullopt);
}

} // namespace
