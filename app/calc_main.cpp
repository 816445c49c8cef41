#include <cstdio>

int main() {
    std::fprintf(stderr, "korvane-calc: not yet usable\n");
    return 1;
}
