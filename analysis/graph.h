#pragma once

// The G command: draws every record of the current image's result file as a point of the
// log-log diagram (ln R across, ln N upwards), fits the least-squares line of ln N on ln R,
// prints its equation and residual standard deviation, draws the line dashed, waits for one
// key and puts back exactly the screen it covered. It only reads the file and leaves it
// positioned at its end; it leaves colour 13, the solid fill in colour 2 and solid lines.
void ShowGraph();
