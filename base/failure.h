#pragma once

#include <stdexcept>
#include <string>

namespace dravel {

// The one exception type of Dravel. Its message is the text the user sees in the error report,
// e.g. "File not found"; the report itself adds the closing full stop.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string &message) : std::runtime_error(message) {}
};

} // namespace dravel
