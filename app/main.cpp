// Dravel: a small reference viewer for a list of verbs kept in dravel.dat beside the program.
#include "ui/startup.h"

int main(int argc, char *argv[])
{
    return dravel::RunApplication(argc, argv);
}
