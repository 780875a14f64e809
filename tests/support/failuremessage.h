#pragma once

#include "base/failure.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace dravel::test {

// Runs f, which is expected to fail: the message of the Failure it throws, or, when it returns
// normally, nothing and a test failure. Other exceptions pass through to the test.
template <typename F> std::optional<std::string> FailureMessage(F &&f)
{
    try {
        std::forward<F>(f)();
    } catch (const Failure &failure) {
        return failure.what();
    }
    ADD_FAILURE() << "no failure";
    return std::nullopt;
}

} // namespace dravel::test
