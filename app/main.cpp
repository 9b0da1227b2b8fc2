// The starflock executable; the real entry point arrives with the game shell.
int main() { return 0; }
