// The game executable.
#include <cstdio>

int main(int, char**) {
    std::puts("slumride");
    return 0;
}
