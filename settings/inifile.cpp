#include "inifile.h"

#include "base/storedvalue.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QMetaType>
#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <QVariant>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace dravel {

namespace {

using std::size_t;

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool IsLineSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsLineSpecial(char c)
{
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

// What isspace() calls white space: the section names and the keys are trimmed by it.
bool IsTrimmedSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsTrimmedSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsTrimmedSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

// One line as the file is cut into them: start and length within the text, and where its first
// unquoted "=" is, if anywhere. Leading blanks and comment lines are not part of it, nor is the
// line end or the ";" that ended it.
struct Line {
    size_t start = 0;
    size_t length = 0;
    std::optional<size_t> equals;
    size_t End() const { return start + length; }
};

// Reads the line that starts at or after pos and moves pos to where it ended; false when only
// blanks and comments remain.
bool NextLine(std::string_view data, size_t &pos, Line &line)
{
    const size_t size = data.size();
    bool inQuotes = false;
    std::optional<size_t> equals;
    size_t start = pos;
    while (start < size && IsLineSpace(data[start]))
        ++start;
    size_t i = start;
    bool ended = false;
    while (i < size && !ended) {
        while (i < size && !IsLineSpecial(data[i]))
            ++i;
        if (i == size)
            break;
        const char c = data[i++];
        switch (c) {
        case '=':
            if (!inQuotes && !equals)
                equals = i - 1;
            break;
        case '\n':
        case '\r':
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                ended = true;
            }
            break;
        case '\\':
            // The escaped byte is skipped; an escaped line end takes its partner along.
            if (i < size) {
                const char escaped = data[i++];
                if (i < size &&
                    ((escaped == '\n' && data[i] == '\r') || (escaped == '\r' && data[i] == '\n')))
                    ++i;
            }
            break;
        case '"':
            inQuotes = !inQuotes;
            break;
        default: // ';'
            if (i == start + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r')
                    ++i;
                while (i < size && IsLineSpace(data[i]))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                ended = true;
            }
            break;
        }
    }
    pos = i;
    line = Line{start, i - start, equals};
    return i > start;
}

// A stretch of the text whose lines belong to the top-level section, and the line of a section
// header before it, when there is one.
struct Chunk {
    size_t begin = 0;
    size_t end = 0;
    std::optional<Line> header;
};

// The top-level stretches in file order: the one before the first section header (from the very
// start, the byte order mark included), then the body of each [General] section.
std::vector<Chunk> TopLevelChunks(std::string_view data)
{
    std::vector<Chunk> chunks;
    bool topLevel = true;
    Chunk current;
    size_t pos = data.starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0;
    Line line;
    while (NextLine(data, pos, line)) {
        if (data[line.start] != '[')
            continue;
        if (topLevel) {
            current.end = line.start;
            chunks.push_back(current);
        }
        const std::string_view text = data.substr(line.start, line.length);
        const size_t close = text.find(']');
        const std::string_view name =
            Trimmed(text.substr(1, (close == std::string_view::npos ? text.size() : close) - 1));
        topLevel = EqualsIgnoringCase(name, "general");
        current = Chunk{pos, pos, line};
    }
    if (topLevel) {
        current.end = data.size();
        chunks.push_back(current);
    }
    return chunks;
}

// A key as the file spells it, its escapes undone: "\" is "/", "%XX" and "%UXXXX" the character
// of that hexadecimal code.
QString UnescapedKey(std::string_view key)
{
    const QString decoded = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    const qsizetype size = decoded.size();
    QString result;
    qsizetype i = 0;
    while (i < size) {
        const QChar c = decoded.at(i);
        if (c == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i == size - 1) {
            result += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        qsizetype digits = 2;
        if (decoded.at(i + 1) == u'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const ushort code = first + digits <= size
                                ? QStringView(decoded).sliced(first, digits).toUShort(&ok, 16)
                                : 0;
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

// A value's text with its quotes and escapes undone, and whether it is a list (an unquoted ","
// in it). Blanks are dropped at the start of the value and of each list item, and at their end
// unless they were quoted or escaped. The bytes between escapes are one UTF-8 stream.
struct UnescapedValue {
    QString text;
    bool isList = false;
};

UnescapedValue Unescape(std::string_view raw)
{
    UnescapedValue value;
    QString &text = value.text;
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    enum class State { SkipBlanks, Normal, HexEscape, OctalEscape, End };
    State state = State::SkipBlanks;
    bool inQuotes = false;
    bool quoted = false;
    char16_t escape = 0;
    qsizetype chopLimit = 0;
    size_t i = 0;
    const size_t size = raw.size();
    const auto chopTrailingBlanks = [&] {
        while (text.size() > chopLimit && (text.back() == u' ' || text.back() == u'\t'))
            text.chop(1);
    };
    while (state != State::End) {
        switch (state) {
        case State::SkipBlanks:
            while (i < size && (raw[i] == ' ' || raw[i] == '\t'))
                ++i;
            state = State::Normal;
            break;
        case State::Normal: {
            chopLimit = text.size();
            bool leave = false;
            while (i < size && !leave) {
                const char c = raw[i];
                if (c == '\\') {
                    ++i;
                    if (i >= size) {
                        state = State::End;
                        leave = true;
                        break;
                    }
                    const char e = raw[i++];
                    static constexpr std::pair<char, char> simple[] = {
                        {'a', '\a'}, {'b', '\b'},  {'f', '\f'},  {'n', '\n'},
                        {'r', '\r'}, {'t', '\t'},  {'v', '\v'},  {'"', '"'},
                        {'?', '?'},  {'\'', '\''}, {'\\', '\\'},
                    };
                    const auto found = std::find_if(std::begin(simple), std::end(simple),
                                                    [&](const auto &p) { return p.first == e; });
                    if (found != std::end(simple)) {
                        text += QLatin1Char(found->second);
                        leave = true; // the next stretch starts anew
                        break;
                    }
                    if (e == 'x') {
                        escape = 0;
                        if (i >= size) {
                            state = State::End;
                            leave = true;
                            break;
                        }
                        if (HexDigit(raw[i]) >= 0) {
                            state = State::HexEscape;
                            leave = true;
                            break;
                        }
                    } else if (e >= '0' && e <= '7') {
                        escape = static_cast<char16_t>(e - '0');
                        state = State::OctalEscape;
                        leave = true;
                        break;
                    } else if (e == '\n' || e == '\r') {
                        if (i < size && (raw[i] == '\n' || raw[i] == '\r') && raw[i] != e)
                            ++i;
                    }
                    chopLimit = text.size();
                } else if (c == '"') {
                    ++i;
                    quoted = true;
                    inQuotes = !inQuotes;
                    if (!inQuotes) {
                        state = State::SkipBlanks;
                        leave = true;
                    }
                } else if (c == ',' && !inQuotes) {
                    if (!quoted)
                        chopTrailingBlanks();
                    value.isList = true;
                    text.clear();
                    quoted = false;
                    ++i;
                    state = State::SkipBlanks;
                    leave = true;
                } else {
                    size_t j = i + 1;
                    while (j < size && raw[j] != '\\' && raw[j] != '"' && raw[j] != ',')
                        ++j;
                    text += fromUtf8(QByteArrayView(raw.data() + i, static_cast<qsizetype>(j - i)));
                    i = j;
                }
            }
            if (!leave) {
                if (!quoted)
                    chopTrailingBlanks();
                state = State::End;
            }
            break;
        }
        case State::HexEscape:
        case State::OctalEscape: {
            const bool hex = state == State::HexEscape;
            if (i >= size) {
                text += QChar(escape);
                state = State::End;
                break;
            }
            const char c = raw[i];
            const int digit = hex ? HexDigit(c) : (c >= '0' && c <= '7' ? c - '0' : -1);
            if (digit >= 0) {
                escape = static_cast<char16_t>((escape << (hex ? 4 : 3)) + digit);
                ++i;
            } else {
                text += QChar(escape);
                state = State::Normal;
            }
            break;
        }
        case State::End:
            break;
        }
    }
    return value;
}

// The number of arguments of "@Rect(1 2 3 4)" and its kin, counted as Qt's reader does: each
// blank and each closing bracket ends one.
qsizetype ArgumentCount(QStringView text, qsizetype open)
{
    return std::count_if(text.begin() + open + 1, text.end(),
                         [](QChar c) { return c == u')' || c == u' '; });
}

IniValue Text(const QString &text)
{
    return IniValue{IniValue::Kind::Text, text.toStdString()};
}

IniValue OfVariant(const QVariant &variant)
{
    if (!variant.isValid() ||
        (variant.typeId() == QMetaType::QByteArray && variant.toByteArray().isEmpty()))
        return IniValue{};
    if (variant.typeId() != QMetaType::QString)
        return IniValue{IniValue::Kind::OtherType, {}};
    return Text(variant.toString());
}

// What a single text stands for: a text, or one of the "@" forms of another type.
IniValue Classify(const QString &s)
{
    const IniValue other{IniValue::Kind::OtherType, {}};
    if (s.startsWith(u'@')) {
        if (s.endsWith(u')')) {
            if (s.startsWith(QLatin1String("@ByteArray("))) {
                return s.size() == 12 ? IniValue{} : other;
            } else if (s.startsWith(QLatin1String("@String("))) {
                return Text(s.sliced(8).chopped(1));
            } else if (s.startsWith(QLatin1String("@Variant(")) ||
                       s.startsWith(QLatin1String("@DateTime("))) {
                // Qt's own stream form of a value of any type, the closing bracket included.
                const bool dateTime = s.at(1) == u'D';
                QByteArray bytes = QStringView(s).sliced(dateTime ? 10 : 9).toLatin1();
                QDataStream stream(&bytes, QIODevice::ReadOnly);
                stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
                QVariant variant;
                stream >> variant;
                return OfVariant(variant);
            } else if ((s.startsWith(QLatin1String("@Rect(")) && ArgumentCount(s, 5) == 4) ||
                       (s.startsWith(QLatin1String("@Size(")) && ArgumentCount(s, 5) == 2) ||
                       (s.startsWith(QLatin1String("@Point(")) && ArgumentCount(s, 6) == 2)) {
                return other;
            } else if (s == QLatin1String("@Invalid()")) {
                return IniValue{};
            }
        }
        if (s.startsWith(QLatin1String("@@")))
            return Text(s.sliced(1));
    }
    return Text(s);
}

// A top-level key's line, with the stretch it lies in.
struct KeyLine {
    Line line;
    size_t chunk = 0;
};

// The last top-level line of each of names, in the order of names.
std::vector<std::optional<KeyLine>> FindKeyLines(std::string_view data,
                                                 const std::vector<Chunk> &chunks,
                                                 const std::vector<QString> &names)
{
    std::vector<std::optional<KeyLine>> found(names.size());
    for (size_t c = 0; c < chunks.size(); ++c) {
        const Chunk &chunk = chunks[c];
        const std::string_view body = data.substr(chunk.begin, chunk.end - chunk.begin);
        size_t pos = 0;
        Line line;
        while (NextLine(body, pos, line)) {
            if (!line.equals)
                continue;
            const QString key =
                UnescapedKey(Trimmed(body.substr(line.start, *line.equals - line.start)));
            const auto name = std::find(names.begin(), names.end(), key);
            if (name == names.end())
                continue;
            Line absolute = line;
            absolute.start += chunk.begin;
            *absolute.equals += chunk.begin;
            found[static_cast<size_t>(name - names.begin())] = KeyLine{absolute, c};
        }
    }
    return found;
}

QString Utf16(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Where a line may be put after the given line of its stretch: at the start of the stretch's
// next line, or at the stretch's end (the next section header, or the end of the file).
size_t AfterLine(std::string_view data, const Chunk &chunk, size_t lineEnd)
{
    size_t pos = lineEnd - chunk.begin;
    Line next;
    const std::string_view body = data.substr(chunk.begin, chunk.end - chunk.begin);
    return NextLine(body, pos, next) ? chunk.begin + next.start : chunk.end;
}

// The text with replacements (start, length, text) applied, the inserted lines (position, text)
// put in; an insertion at the end of a text that does not end its last line ends it first.
std::string Edited(std::string_view data, std::vector<std::pair<Line, std::string>> replacements,
                   size_t insertAt, const std::string &inserted, std::string_view lineEnd)
{
    std::sort(replacements.begin(), replacements.end(),
              [](const auto &a, const auto &b) { return a.first.start < b.first.start; });
    std::string out;
    out.reserve(data.size() + inserted.size() + 64);
    size_t pos = 0;
    bool insertedYet = inserted.empty();
    const auto insert = [&] {
        if (insertAt == data.size() && !out.empty() && out.back() != '\n' && out.back() != '\r')
            out += lineEnd;
        out += inserted;
        insertedYet = true;
    };
    for (const auto &[line, text] : replacements) {
        if (!insertedYet && insertAt <= line.start) {
            out.append(data.substr(pos, insertAt - pos));
            pos = insertAt;
            insert();
        }
        out.append(data.substr(pos, line.start - pos));
        out += text;
        pos = line.End();
    }
    if (!insertedYet) {
        out.append(data.substr(pos, insertAt - pos));
        pos = insertAt;
        insert();
    }
    out.append(data.substr(pos));
    return out;
}

// The line end of the file's first line: a file written on Windows gets its kind of line ends.
std::string_view LineEndOf(std::string_view file)
{
    const size_t lf = file.find('\n');
    return lf != std::string_view::npos && lf > 0 && file[lf - 1] == '\r' ? "\r\n" : "\n";
}

bool ReadsBack(std::string_view file,
               const std::vector<std::pair<std::string, std::string>> &values)
{
    return std::all_of(values.begin(), values.end(), [&](const auto &value) {
        const std::optional<IniValue> read = FindIniValue(file, value.first);
        return read && read->kind == IniValue::Kind::Text && read->text == value.second;
    });
}

} // namespace

std::optional<IniValue> FindIniValue(std::string_view file, std::string_view name)
{
    const std::vector<std::optional<KeyLine>> lines =
        FindKeyLines(file, TopLevelChunks(file), {Utf16(name)});
    if (!lines.front())
        return std::nullopt;
    const Line &line = lines.front()->line;
    const UnescapedValue value =
        Unescape(file.substr(*line.equals + 1, line.End() - *line.equals - 1));
    if (value.isList)
        return IniValue{IniValue::Kind::OtherType, {}};
    return Classify(value.text);
}

std::optional<std::string>
WithIniValues(std::string_view file, const std::vector<std::pair<std::string, std::string>> &values)
{
    const std::vector<Chunk> chunks = TopLevelChunks(file);
    std::vector<QString> names;
    for (const auto &value : values)
        names.push_back(Utf16(value.first));
    const std::vector<std::optional<KeyLine>> lines = FindKeyLines(file, chunks, names);

    const std::string_view lineEnd = LineEndOf(file);
    std::vector<std::pair<Line, std::string>> replacements;
    std::string missing;
    std::optional<KeyLine> last;
    for (size_t v = 0; v < values.size(); ++v) {
        const std::string line = values[v].first + "=" + values[v].second;
        if (lines[v]) {
            replacements.emplace_back(lines[v]->line, line);
            if (!last || lines[v]->line.start > last->line.start)
                last = lines[v];
        } else {
            missing += line;
            missing += lineEnd;
        }
    }

    // The missing keys go after the last of the others, else at the start of the last [General]
    // section, else into a [General] section of their own at the start of the file.
    const auto generalHeader = std::find_if(chunks.rbegin(), chunks.rend(),
                                            [](const Chunk &c) { return c.header.has_value(); });
    const size_t fileStart = file.starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0;
    std::optional<std::string> edited;
    if (missing.empty() || last || generalHeader != chunks.rend()) {
        size_t at = 0;
        if (missing.empty())
            at = file.size();
        else if (last)
            at = AfterLine(file, chunks[last->chunk], last->line.End());
        else
            at = AfterLine(file, *generalHeader, generalHeader->begin);
        edited = Edited(file, replacements, at, missing, lineEnd);
        if (!ReadsBack(*edited, values))
            edited.reset();
    }
    // Where those places lie within an unclosed quote, which runs to the end of the file, the
    // start of the file is a line's start all the same.
    if (!edited && !missing.empty()) {
        edited = Edited(file, replacements, fileStart, "[General]" + std::string(lineEnd) + missing,
                        lineEnd);
        if (!ReadsBack(*edited, values))
            edited.reset();
    }
    return edited;
}

} // namespace dravel
