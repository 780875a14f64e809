#include "linereader.h"

#include <cstring>

namespace dravel {

namespace {

constexpr std::size_t ChunkSize = 64 * 1024;
constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char CtrlZ = '\x1a';

} // namespace

SequentialReader::SequentialReader(ByteSource &source)
    : source_(source), buffer_(std::make_unique_for_overwrite<char[]>(ChunkSize))
{
}

bool SequentialReader::Fill()
{
    pos_ = 0;
    end_ = source_.Read(buffer_.get(), ChunkSize);
    const void *z = std::memchr(buffer_.get(), CtrlZ, end_);
    stop_ = z ? static_cast<std::size_t>(static_cast<const char *>(z) - buffer_.get()) : end_;
    return end_ > 0;
}

bool SequentialReader::ReadLine(std::string &line)
{
    line.clear();
    if (ended_)
        return false;
    bool delivered = false;
    for (;;) {
        if (pos_ == end_ && !Fill()) {
            ended_ = true;
            return delivered;
        }
        if (pos_ == stop_) {
            ended_ = true; // Ctrl+Z: nothing from here on is ever delivered
            return delivered;
        }
        const char *start = buffer_.get() + pos_;
        const auto *cr = static_cast<const char *>(std::memchr(start, CR, stop_ - pos_));
        if (!cr) {
            line.append(start, stop_ - pos_);
            pos_ = stop_;
            delivered = true;
            continue;
        }
        line.append(start, static_cast<std::size_t>(cr - start));
        pos_ += static_cast<std::size_t>(cr - start) + 1;
        if (pos_ == end_ && !Fill()) {
            ended_ = true;
            return true;
        }
        if (pos_ < stop_ && buffer_[pos_] == LF)
            ++pos_;
        return true;
    }
}

} // namespace dravel
