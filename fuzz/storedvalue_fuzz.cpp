// Feeds arbitrary bytes to the stored-integer rules and checks them against the C library's
// own conversion for plain decimal texts, and that every number read back from its decimal
// text (the form Dravel writes) is the same number.
#include "base/storedvalue.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The text without what follows a NUL and without its leading spaces, when the rest is an
// optional sign and at least one decimal digit.
bool IsPlainDecimal(std::string_view text)
{
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const auto value = dravel::ParseStoredInteger(bytes);

    std::string_view text = bytes.substr(0, bytes.find('\0'));
    text.remove_prefix(std::min(text.size(), text.find_first_not_of(' ')));
    if (IsPlainDecimal(text)) {
        const std::string copy(text);
        errno = 0;
        const long long expected = std::strtoll(copy.c_str(), nullptr, 10);
        const bool inRange = errno == 0 && expected >= INT32_MIN && expected <= INT32_MAX;
        if (value.has_value() != inRange || (inRange && *value != expected))
            __builtin_trap();
    }
    if (value && dravel::ParseStoredInteger(std::to_string(*value)) != value)
        __builtin_trap();
    return 0;
}
