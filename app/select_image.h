#pragma once

// Makes an image the current one (start-up and the N command): asks for its name, loads its
// .VLS file (converting first, when there is no .VLS file, its .PCX file or else the first
// image file of the name with one of the import's extensions), shows it with its
// settings and opens its result file at the end. A name that finds no file keeps the previous
// image current.
void SelectImage();
