// The bundled data file, data/dravel.dat, read as the program reads it; or, with DRAVEL_DATA_FILE
// set, another one (the Debian package's installed tests point it at /usr/lib/dravel/dravel.dat).
#include "refdata/details.h"
#include "refdata/loader.h"
#include "refdata/rawlines.h"
#include "refdata/reftree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

using namespace dravel;

namespace {

std::string DataFile()
{
    const char *given = std::getenv("DRAVEL_DATA_FILE");
    return given && *given ? given : DRAVEL_BUNDLED_DATA;
}

// Both readers see the same lines only in a file whose lines all end in CR LF and that holds no
// other CR or LF, no NUL and no Ctrl+Z: an editor that wrote LF alone would make the whole file
// one root node.
TEST(BundledData, EveryLineEndsInCrLfAndNoByteEndsTheTextEarly)
{
    std::ifstream in(DataFile(), std::ios::binary);
    ASSERT_TRUE(in) << DataFile();
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        ASSERT_NE(c, '\0') << "at byte " << i;
        ASSERT_NE(c, '\x1a') << "at byte " << i;
        if (c == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "a CR alone at byte " << i;
        } else if (c == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "a LF alone at byte " << i;
        }
    }
}

// The tree has categories, each holding verbs, and each verb shows a call form and a
// description from its own line.
TEST(BundledData, EveryVerbShowsItsCallFormAndDescription)
{
    ReferenceTree tree;
    LoadTree(tree, DataFile());
    RawLines lines;
    ReloadRawLines(lines, DataFile());
    ASSERT_EQ(tree.TopLevelCount(), 1);
    const int root = tree.TopLevel(0);
    EXPECT_EQ(tree.Text(root), "Dravel File v" + std::string(lines.At(0)));
    ASSERT_GT(tree.ChildCount(root), 0);
    for (int row = 0; row < tree.ChildCount(root); ++row) {
        const int category = tree.Child(root, row);
        SCOPED_TRACE(std::string(tree.Text(category)));
        EXPECT_GT(tree.ChildCount(category), 0) << "an empty category";
        for (int i = 0; i < tree.ChildCount(category); ++i) {
            const int verb = tree.Child(category, i);
            SCOPED_TRACE(std::string(tree.Text(verb)));
            const auto details = DetailsOf(tree, lines, verb);
            ASSERT_TRUE(details && details->lineFound);
            EXPECT_EQ(details->caption, "Dravel - [" + std::string(tree.Text(category)) + "]");
            EXPECT_EQ(details->usage.substr(0, tree.Text(verb).size() + 1),
                      std::string(tree.Text(verb)) + "(");
            EXPECT_EQ(details->usage.back(), ')');
            EXPECT_FALSE(details->description.empty());
        }
    }
}

} // namespace
