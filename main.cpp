// Entry point: filled in with the start-up order.
int main() { return 0; }
