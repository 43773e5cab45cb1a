// The board program. Installs the real platform and runs the board.
int main() { return 0; }
