#pragma once

// The status line while V counts. Box by box, in the order of the count (box columns outer, box
// rows inner), a box whose column and row are both even writes "Pocitam" there, and then a box
// whose column and row are both multiples of 7 clears it, so the word flickers while the count
// runs. Drawing it for every box is what a count would spend its time on; the count draws only
// what this flicker has left at the points where the screen may be shown.

enum class FlickerLeft {
  Nothing,  // no box has written yet: the line is as it was before the count
  Word,     // "Pocitam"
  Blank,    // the empty line
};

// What the flicker has left after the first `columnsDone` box columns of a grid whose columns
// have `rows` boxes each.
FlickerLeft FlickerAfterColumns(int columnsDone, int rows);
