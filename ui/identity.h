#pragma once

#include <QString>

namespace dravel {

// The program's name and version, as the main window reports them to the About box.
class ProgramIdentity {
public:
    virtual QString ProgramName() const = 0;
    virtual QString ProgramVersion() const = 0;

protected:
    ~ProgramIdentity() = default;
};

} // namespace dravel
