// winhlp32.exe as the configuration sheet needs it, for the tests under Wine (whose own help
// program has no link cursor): only its resources are read, as data; it is never run.
int main() {
    return 0;
}
