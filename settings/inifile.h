#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dravel {

// The settings file's text, read and edited as bytes. The file is an INI file as Qt's settings
// (QSettings, native format) wrote it for earlier versions of Dravel, and is read by the same
// rules, so that every file they wrote, and every edit made to one by hand, gives the values it
// gave them: lines cut at an unquoted line end or ";" (a ";" at a line's start makes the line a
// comment), "\" escapes and quotes in values, "%XX" escapes in keys, the top-level keys in the
// [General] section (its name in any case; "[%General]" is a section called "General") and
// before the first section, a later line of a key replacing an earlier one, "@" forms of other
// types in values, and a byte order mark ignored at the start (though the line right after it
// keeps it in its key).

// What a key holds, in the terms the settings store reads a value by.
struct IniValue {
    enum class Kind {
        NoData,    // "@Invalid()", "@ByteArray()", or a "@Variant(...)" that holds nothing
        Text,      // one text
        OtherType, // a list, raw bytes, a rectangle, size or point, or a variant of another type
    };
    Kind kind = Kind::NoData;
    std::string text; // Kind::Text only, in UTF-8
};

// The top-level key name in the file's text; nothing when the file has no such key.
std::optional<IniValue> FindIniValue(std::string_view file, std::string_view name);

// The file's text with each top-level key of values (name, text) holding that text: the key's
// last line, the one that counts, is replaced by "name=text" and a key the file lacks gets a
// line of its own in the [General] section (one added at the file's start when there is none).
// Every other byte stays as it is, so every other key, comment, blank line or section reads as
// before. Names and texts are written as they are (letters, digits, "_", "-": Dravel's names
// and decimal numbers need no escape); nothing when the result would not read back so.
std::optional<std::string>
WithIniValues(std::string_view file,
              const std::vector<std::pair<std::string, std::string>> &values);

} // namespace dravel
