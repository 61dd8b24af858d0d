#pragma once

// The program's version ("1.1.0"), as `korvalumetrika --version` prints it and every row, picture
// and mask the program writes records it: a table written by another version can be told apart.
const char* ProgramVersion();
