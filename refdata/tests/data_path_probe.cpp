// Prints the data file path that Dravel computes for this executable.
#include "refdata/datafile.h"

#include <cstdio>

int main()
{
    std::fputs(dravel::DataFilePath().c_str(), stdout);
    return 0;
}
