#pragma once

// The U command: takes back the last measurement. It asks "Zmazat posledne meranie? (A/N)" on
// the prompt line; on A it cuts the last pair of records off the current image's result file
// (core/result_take_back.h: under the lock, at a whole record, synced) and shows the measurement
// now last in the results panel, or empties the panel when none is left. Any other key leaves
// everything as it was. A file of fewer than two records is refused with a message before
// anything is asked. A file operation that fails ends the program with its run-time error.
void TakeBackMeasurement();
