/* Start-up benchmarks, preloaded into the program they time (LD_PRELOAD): when SDL_GL_SwapWindow
 * returns for the first time, writes "presented_ns=<CLOCK_MONOTONIC nanoseconds>" to the file
 * descriptor named by QV_FIRST_SWAP_FD, so a parent can time process start to the first frame
 * of an unmodified program. Every call is passed on to SDL's own function. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;
typedef void (*SwapWindowFn)(SDL_Window*);

void SDL_GL_SwapWindow(SDL_Window* window)
{
    static SwapWindowFn real = NULL;
    static int noticed = 0;
    if (!real)
        real = (SwapWindowFn)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (real)
        real(window);
    if (!noticed) {
        noticed = 1;
        const char* fdText = getenv("QV_FIRST_SWAP_FD");
        if (fdText) {
            struct timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            char line[64];
            const int length = snprintf(line, sizeof line, "presented_ns=%lld\n",
                                        (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
            if (write(atoi(fdText), line, (size_t)length) < 0)
                perror("first_swap_notice");
            close(atoi(fdText));
        }
    }
}
