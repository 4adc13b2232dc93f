/*
 * Hands the arguments to runCommandLine and exits with its result.
 */
#include "app/cli.h"

int main(int argc, char** argv) { return tavo::app::runCommandLine(argc, argv); }
