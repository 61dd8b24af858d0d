#pragma once

#include <string>
#include <vector>

// `korvalumetrika import SOURCE... [--name NAME] [--force] [--levels LO,HI | --stretch P1,P2]
// [--crop X,Y | --center X,Y]`: reads each image file the import knows, brings it into the
// 512 x 510 store and saves it as NAME.VLS in the current directory (NAME: --name, else the
// name TypedImageNameOf gives the source's file name), replacing an older file only with
// --force and only once the new one is complete. Prints one line per source saying what it read
// and wrote; errors go to standard error and the other sources go on. Two sources that would be
// written under one name are refused before anything is written. Exit code 0 done, 1 a source
// or its save failed (or its NAME.VLS exists), 2 bad usage, 128 + N when signal N (SIGTERM,
// SIGINT, SIGHUP) stopped it, the temporary file of a save it stopped then gone.
int RunImportCommand(const std::vector<std::string>& arguments);
