// The settings file's text: read as Qt's own reader of the file reads it, which wrote the files of
// earlier versions, and edited by a save without touching a byte that is not Dravel's.
#include "settings/inifile.h"

#include "base/storedvalue.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QMetaType>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace dravel;
using namespace std::string_literals;

namespace {

const char *const Keys[] = {"MF_Width", "MF_Height", "Other"};

// What a value gives the store, in a word: absent, no data, another type, the number its text
// makes or "not a number".
std::string Meaning(const std::optional<IniValue> &value)
{
    if (!value)
        return "absent";
    switch (value->kind) {
    case IniValue::Kind::NoData:
        return "no data";
    case IniValue::Kind::OtherType:
        return "other type";
    case IniValue::Kind::Text:
        break;
    }
    const std::optional<std::int32_t> number = ParseStoredInteger(value->text);
    return number ? "number " + std::to_string(*number) : "not a number";
}

// The same, of what QSettings made of the key, by the rules the store kept while it read the file
// through QSettings.
std::string QtMeaning(const QSettings &settings, const char *key)
{
    const QString name = QLatin1String(key);
    if (!settings.contains(name))
        return "absent";
    const QVariant value = settings.value(name);
    if (!value.isValid() ||
        (value.typeId() == QMetaType::QByteArray && value.toByteArray().isEmpty()))
        return "no data";
    if (value.typeId() != QMetaType::QString)
        return "other type";
    return Meaning(IniValue{IniValue::Kind::Text, value.toString().toStdString()});
}

// Each file read by QSettings once, under a name of its own: QSettings keeps what it read of a
// file name for the rest of the process.
class QtReader {
public:
    QtReader() { EXPECT_TRUE(dir_.isValid()); }
    QString Write(std::string_view text)
    {
        const QString path = dir_.filePath(QString::number(count_++) + QStringLiteral(".conf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qsizetype>(text.size()));
        return path;
    }
    std::map<std::string, std::string> Read(std::string_view text)
    {
        const QSettings settings(Write(text), QSettings::IniFormat);
        std::map<std::string, std::string> meanings;
        for (const char *key : Keys)
            meanings[key] = QtMeaning(settings, key);
        return meanings;
    }
    // Every key of the file with its value, as QSettings reads them.
    std::map<QString, QVariant> All(std::string_view text)
    {
        const QSettings settings(Write(text), QSettings::IniFormat);
        std::map<QString, QVariant> values;
        for (const QString &key : settings.allKeys())
            if (!key.isEmpty()) // a line "=value" has a key QSettings cannot be asked for
                values[key] = settings.value(key);
        return values;
    }

private:
    QTemporaryDir dir_;
    int count_ = 0;
};

std::map<std::string, std::string> DravelReads(std::string_view text)
{
    std::map<std::string, std::string> meanings;
    for (const char *key : Keys)
        meanings[key] = Meaning(FindIniValue(text, key));
    return meanings;
}

// Files as hand edits leave them, each read by both readers.
const char *const EditedFiles[] = {
    // sections
    "[General]\nMF_Width=640\n",
    "MF_Width=640\n",
    "MF_Width=1\n[General]\nMF_Width=2\nMF_Height=3\n[Window]\nMF_Width=4\n[general]\nMF_Width=5\n",
    "[ GENERAL ]\nMF_Width=640\n",
    "[%General]\nMF_Width=640\n",
    "[General\nMF_Width=640\n",
    "[General] and more\nMF_Width=640\n",
    "[]\nMF_Width=640\n",
    "[Window]\nMF_Width=640\n",
    "\xEF\xBB\xBFMF_Width=640\nMF_Height=480\n",
    "\xEF\xBB\xBF[General]\nMF_Width=640\n",
    // line ends and comments
    "[General]\r\nMF_Width=640\r\nMF_Height=480",
    "[General]\rMF_Width=640\rMF_Height=480\r",
    "; comment\n[General]\n;MF_Width=1\nMF_Height=2 ; comment\n  ; indented\nMF_Width=7;x\n",
    "#MF_Width=1\nMF_Width=2\n",
    "MF_Width=64\\\n0\nMF_Height=48\\\r\n0\n",
    // keys
    "%4DF_Width=640\nMF%5FHeight=480\n",
    "MF_width=640\nWindow\\MF_Height=480\n",
    "  MF_Width  =  640  \nMF_Height\t=\t480\t\n",
    "MF_Width\n=640\n",
    "=640\nMF_Width==640\n",
    // quotes and escapes
    "MF_Width=\"640\"\nMF_Height=\" 480\"\nOther=\"480 \"\n",
    "MF_Width=\"6;4=0\"\nMF_Height=\"48\n0\"\nOther=1\n",
    "MF_Height=\"abc\nMF_Width=640\n",
    "MF_Width=\\x36\\x34\\x30\nMF_Height=\\64\\70\\60\nOther=\\x10036\n",
    "MF_Width=640\\0abc\nMF_Height=\\q480\nOther=480\\\n",
    "MF_Width=\"\\t640\"\nMF_Height=\\ 480\nOther=480\\t\n",
    "MF_Width=640\xe9\nMF_Height=\xe9\\x36\nOther=caf\xc3\xa9\n",
    // lists and the "@" forms
    "MF_Width=1, 2\nMF_Height=480,\nOther=\"1,2\"\n",
    "MF_Width=@Invalid()\nMF_Height=@ByteArray()\nOther=@ByteArray(1)\n",
    "MF_Width=@String(640)\nMF_Height=@@480\nOther=@480\n",
    "MF_Width=@Rect(1 2 3 4)\nMF_Height=@Rect(1 2 3)\nOther=@Size(1 2)\n",
    "MF_Width=@Point(1 2)\nMF_Height=@Point(1 2\nOther=@Size(1  2)\n",
    "MF_Width=@Variant(junk)\nMF_Height=@Variant()\nOther=@DateTime(junk)\n",
    // a variant holding the text "640", one holding a date
    "MF_Width=@Variant(\\0\\0\\0\\n\\0\\0\\0\\x6\\0\\x36\\0\\x34\\0\\x30)\n"
    "MF_Height=@Variant(\\0\\0\\0\\xe\\0%\\x8a\\x98)\n",
};

TEST(IniFile, ReadsHandEditedFilesAsQtsReaderDid)
{
    QtReader qt;
    for (const char *file : EditedFiles)
        EXPECT_EQ(DravelReads(file), qt.Read(file)) << file;
}

// Files put together at random from the pieces the file's syntax is made of, read by both
// readers, then saved and read again: the saved values read back, every other key as before.
TEST(IniFile, ReadsAndSavesFilesOfAnyShapeAsQtReadsThem)
{
    const char *const pieces[] = {
        "MF_Width",   "MF_Height", "Other", "=",    "640", "-8",   "\"",           "\\",  "\n",
        "\r\n",       "\r",        ";",     ",",    " ",   "\t",   "[General]",    "[W]", "@",
        "@Invalid()", "x",         "%4D",   "\\x3", "\\0", "\xe9", "\xEF\xBB\xBF", "@@",  "(",
    };
    std::mt19937 random(26);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 24);
    QtReader qt;
    const std::vector<std::pair<std::string, std::string>> saved{{"MF_Width", "640"},
                                                                 {"MF_Height", "-8"}};
    for (int run = 0; run < 1500; ++run) {
        std::string file;
        for (int n = length(random); n > 0; --n)
            file += pieces[piece(random)];
        SCOPED_TRACE(testing::PrintToString(file));
        ASSERT_EQ(DravelReads(file), qt.Read(file));

        const std::optional<std::string> edited = WithIniValues(file, saved);
        ASSERT_TRUE(edited);
        std::map<QString, QVariant> before = qt.All(file);
        std::map<QString, QVariant> after = qt.All(*edited);
        EXPECT_EQ(after[QStringLiteral("MF_Width")], QVariant(QStringLiteral("640")));
        EXPECT_EQ(after[QStringLiteral("MF_Height")], QVariant(QStringLiteral("-8")));
        for (auto *values : {&before, &after}) {
            values->erase(QStringLiteral("MF_Width"));
            values->erase(QStringLiteral("MF_Height"));
        }
        EXPECT_EQ(after, before);
    }
}

struct EditCase {
    const char *what;
    std::string before;
    std::string after;
};

void PrintTo(const EditCase &c, std::ostream *out)
{
    *out << c.what;
}

class Edit : public testing::TestWithParam<EditCase> {};

// A save of MF_Width 640 and MF_Height 480: the one line of each that counts replaced or a line
// added, every other byte as it was.
TEST_P(Edit, ChangesOnlyTheLinesOfTheValuesSaved)
{
    EXPECT_EQ(WithIniValues(GetParam().before, {{"MF_Width", "640"}, {"MF_Height", "480"}}),
              GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    , Edit,
    testing::Values(
        EditCase{"comments, blank lines, duplicates, other bytes, empty sections",
                 "; kept by hand\n\n[General]\nOther=caf\xe9\nOther=second\n"
                 "MF_Width=111 ; my width\nBlob=@Variant(junk)\n\n[Empty]\n[Window]\nMF_Width=5\n",
                 "; kept by hand\n\n[General]\nOther=caf\xe9\nOther=second\n"
                 "MF_Width=640; my width\nMF_Height=480\nBlob=@Variant(junk)\n\n[Empty]\n[Window]\n"
                 "MF_Width=5\n"},
        EditCase{"no file", "", "[General]\nMF_Width=640\nMF_Height=480\n"},
        EditCase{"other sections only", "[Window]\nX=1\n",
                 "[General]\nMF_Width=640\nMF_Height=480\n[Window]\nX=1\n"},
        EditCase{"keys before any section", "Other=1\n[Window]\n",
                 "[General]\nMF_Width=640\nMF_Height=480\nOther=1\n[Window]\n"},
        EditCase{"a section header at the end", "[General]",
                 "[General]\nMF_Width=640\nMF_Height=480\n"},
        EditCase{"the last line unended", "[General]\nMF_Height=1",
                 "[General]\nMF_Height=480\nMF_Width=640\n"},
        EditCase{"Windows line ends", "[General]\r\nMF_Width=1\r\nOther=2\r\n",
                 "[General]\r\nMF_Width=640\r\nMF_Height=480\r\nOther=2\r\n"},
        EditCase{"a byte order mark", "\xEF\xBB\xBFOther=1\n",
                 "\xEF\xBB\xBF[General]\nMF_Width=640\nMF_Height=480\nOther=1\n"},
        EditCase{"the later of two lines counts", "[General]\nMF_Width=1\nMF_Width=2\n",
                 "[General]\nMF_Width=1\nMF_Width=640\nMF_Height=480\n"},
        EditCase{"a value before the first section", "MF_Width=1\n[General]\nOther=1\n",
                 "MF_Width=640\nMF_Height=480\n[General]\nOther=1\n"},
        EditCase{"a quoted value over two lines, an escaped key",
                 "[General]\n%4DF_Width=\"6\n40\"\nOther=1\n",
                 "[General]\nMF_Width=640\nMF_Height=480\nOther=1\n"},
        EditCase{"a quote left open in the section header", "[General] \"\nOther=1\n",
                 "[General]\nMF_Width=640\nMF_Height=480\n[General] \"\nOther=1\n"}));

} // namespace
