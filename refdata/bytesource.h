#pragma once

#include <cstddef>

namespace dravel {

// Where the sequential reader gets its bytes from: the data file, or a stand-in in tests.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to size bytes into buffer; 0 at the end. Throws Failure when the read fails.
    virtual std::size_t Read(char *buffer, std::size_t size) = 0;
    // Throws Failure when closing fails.
    virtual void Close() = 0;
};

} // namespace dravel
