#include <cstdio>

int main() {
    std::puts("blockpuzzle");
    return 0;
}
