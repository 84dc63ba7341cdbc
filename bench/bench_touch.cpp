// tessaro-bench-touch: takes as many kilobytes of fresh memory as it is told
// and writes to every page of it once, in pages of the system's default
// size, as the load's heap gets them. The benchmark runs it beside each
// load with the load's peak resident memory: what the system charges a
// process for fresh memory (mapping and zeroing it), which no line counter
// pays.
//
//   tessaro-bench-touch KILOBYTES

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessaro-bench-touch KILOBYTES\n");
        return 2;
    }
    const long long nKb = std::atoll(argv[1]);
    if (nKb <= 0)
        return 0;
    const size_t nBytes = static_cast<size_t>(nKb) * 1024;
    void* p = mmap(nullptr, nBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        std::perror("mmap");
        return 1;
    }
    const size_t nPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    volatile char* pBytes = static_cast<char*>(p);
    for (size_t i = 0; i < nBytes; i += nPage)
        pBytes[i] = 1;
    return 0;
}
