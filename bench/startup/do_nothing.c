/* The floor of a process's start-up: a C program that does nothing. */
int main(void) { return 0; }
