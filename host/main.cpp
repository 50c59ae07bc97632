/*
 * Hands the arguments to runHost and returns its result as exit code.
 */
#include "host_main.h"

int main(int argc, char *argv[])
{
    return velmora::host::runHost(argc, argv);
}
