#pragma once

#include "base/failure.h"
#include "refdata/datafile.h"

#include <string>

namespace dravel::test {

// What opening path for reading gives: the failure's message, or "(opened)".
inline std::string OpenFailure(const std::string &path)
{
    try {
        DataFile file(path);
    } catch (const Failure &f) {
        return f.what();
    }
    return "(opened)";
}

} // namespace dravel::test
