#pragma once

#include <cstdint>

// Writers of the variable fields of the information and results panels. Each clears its field
// to colour 0 and writes the value from AppState in colour 15.

void ShowImageName();
void ShowFilter();
void ShowRasters();
// The row field, then the column field.
void ShowCursor(int row, int column);
// ShowCursor, then the level field.
void ShowCursorLevel(int row, int column, int level);
void ShowRegion();
// count1,count2 and the dimension; leaves the solid fill in colour 0 and colour 15.
void ShowResults();
// Clears both values of the results panel, as they stand before the first measurement; leaves
// the solid fill in colour 0 and colour 15.
void ClearResults();
