// korvanex: the game in an SDL2 window (placeholder until the window front end lands).
int main() { return 0; }
