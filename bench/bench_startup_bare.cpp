// The bare reference for bench_startup: SDL2 video, one GL window and context (optionally
// multisampled, with the renderer's attributes), one cleared frame swapped.
// Usage: bench_startup_bare [SAMPLES]. Prints ms=<start to the swapped frame>.
#include "BenchSupport.h"

#include <chrono>
#include <cstdlib>

int main(int argc, char** argv)
{
    const int samples = argc > 1 ? std::atoi(argv[1]) : 0;
    const auto start = std::chrono::steady_clock::now();
    qv::bench::BenchWindow window("bench_startup_bare", 640, 480, samples);
    glViewport(0, 0, 640, 480);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    window.present();
    qv::bench::printFigure("ms", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    return 0;
}
