#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dravel {

// Every line of the data file in file order, cut by the whole-file rules: CR LF, CR alone and
// LF alone each end a line (LF CR and CR CR are two line ends), a line end at the very end adds
// no empty line, a NUL byte ends the text, and Ctrl+Z is an ordinary byte. The lines are views
// into one block that holds the file as read.
class RawLines {
public:
    void Clear();
    // Takes the block of size bytes and cuts it into lines.
    void Assign(std::unique_ptr<char[]> bytes, std::size_t size);
    void Assign(std::string_view bytes);

    std::size_t Count() const { return lines_.size(); }
    std::string_view At(std::size_t index) const { return lines_[index]; }
    // The bytes the lines were cut from, up to (not including) the first NUL.
    std::string_view Text() const { return {bytes_.get(), textSize_}; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t textSize_ = 0;
    std::vector<std::string_view> lines_;
};

// Empties lines, then fills them from the file at path. Throws Failure "Cannot open file <path>"
// when the file cannot be opened (the list stays empty), and the file error's message when a
// read fails part-way.
void ReloadRawLines(RawLines &lines, const std::string &path);

} // namespace dravel
