#pragma once

#include <string>
#include <vector>

// `korvalumetrika import SOURCE [--name NAME] [--levels LO,HI | --stretch P1,P2]
// [--crop X,Y | --center X,Y]`: reads any image file the import knows, brings it into the
// 512 x 510 store and saves it as NAME.VLS in the current directory, replacing an older file
// only once the new one is complete. Prints one line saying what it read and wrote; errors go
// to standard error. Exit code 0 done, 1 the source or the save failed, 2 bad usage, 128 + N
// when signal N (SIGTERM, SIGINT, SIGHUP) stopped the save, whose temporary file is then gone.
int RunImportCommand(const std::vector<std::string>& arguments);
