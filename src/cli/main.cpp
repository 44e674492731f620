// vellumstone-cli: the scripting interface over the same store and reports.
int main() { return 2; }
