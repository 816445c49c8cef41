#include <cstdio>

int main() {
    std::fprintf(stderr, "korvane: the interactive program is not yet usable\n");
    return 1;
}
