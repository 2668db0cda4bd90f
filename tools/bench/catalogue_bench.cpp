// The time from nothing to the first translated text: binding the user's
// catalogue and the first lookup, which opens and reads the catalogue.
//   bench_catalogue <locale folder> <language>   prints microseconds
#include "text/translation.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_catalogue <locale folder> <language>\n");
        return 2;
    }
    setenv("LANGUAGE", argv[2], 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    const auto start = std::chrono::steady_clock::now();
    quilvern::StartTranslation(argv[1]);
    const char* text = quilvern::Translate("&Cancel");
    const auto end = std::chrono::steady_clock::now();
    // The text is used, so that nothing is left out.
    if (!*text) return 1;
    std::printf("%.1f\n", std::chrono::duration<double, std::micro>(end - start).count());
    return 0;
}
