// The installer program.
int main() { return 0; }
