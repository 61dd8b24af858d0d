/*
 * Returns the version text that the KORVA_VERSION macro supplies at compile time.
 */
#include "core/program_version.h"

const char* ProgramVersion() { return KORVA_VERSION; }
