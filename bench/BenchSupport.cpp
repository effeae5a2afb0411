// Benchmark support: window start-up through the renderer's attributes, timing, hash and figures.
#include "BenchSupport.h"

#include "app/GlContextAttributes.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace qv::bench {

// Reports on stderr with the program name in front and exits with status 1; it never returns.
void fail(const std::string& program, const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
    std::exit(1);
}

FrameArguments readFrameArguments(int argc, char** argv, const char* usage, int minFrames)
{
    FrameArguments arguments;
    // With fewer than three arguments the defaults stay. atoi gives 0 for non-numeric text, which
    // fails the check below and exits with status 2 after printing the usage line.
    if (argc >= 4) {
        arguments.width = std::atoi(argv[1]);
        arguments.height = std::atoi(argv[2]);
        arguments.frames = std::atoi(argv[3]);
        arguments.options.assign(argv + 4, argv + argc);
    }
    if (arguments.width < 1 || arguments.height < 1 || arguments.frames < minFrames) {
        std::fprintf(stderr, "usage: %s\n", usage);
        std::exit(2);
    }
    return arguments;
}

BenchWindow::BenchWindow(const char* program, int width, int height, int samples)
{
    // The final 0 keeps any SDL_VIDEODRIVER already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        fail(program, std::string("SDL video: ") + SDL_GetError());
    app::GlContextAttributes attributes;
    attributes.samples = samples;
    // The attributes are set before the window and context are created, which is the order SDL
    // needs for GL attributes.
    app::setGlContextAttributes(attributes);
    mWindow = SDL_CreateWindow(program, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (mWindow == nullptr)
        fail(program, std::string("window: ") + SDL_GetError());
    mContext = SDL_GL_CreateContext(mWindow);
    if (mContext == nullptr || SDL_GL_MakeCurrent(mWindow, mContext) != 0)
        fail(program, std::string("GL context: ") + SDL_GetError());
    // Swap interval 0 turns off vertical sync, so frame times are not held to the display's
    // refresh rate.
    SDL_GL_SetSwapInterval(0);
}

BenchWindow::~BenchWindow()
{
    // Teardown runs in reverse order of creation: the context stops being current before it is
    // deleted, and the window is destroyed before the video subsystem quits.
    SDL_GL_MakeCurrent(mWindow, nullptr);
    SDL_GL_DeleteContext(mContext);
    SDL_DestroyWindow(mWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int BenchWindow::samples() const
{
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    return samples;
}

void BenchWindow::present()
{
    SDL_Event event;
    // Pending events are drained each frame so SDL's queue does not fill up during a run.
    while (SDL_PollEvent(&event)) {
    }
    SDL_GL_SwapWindow(mWindow);
}

void FrameTimer::frameStarts()
{
    const auto now = std::chrono::steady_clock::now();
    // The first call only records the start, so N calls yield N − 1 intervals in milliseconds.
    if (mStarted)
        mIntervals.push_back(std::chrono::duration<double, std::milli>(now - mLast).count());
    mLast = now;
    mStarted = true;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // For an even count this takes the upper middle value, so {1, 2, 3, 4} gives 3.
    return values[values.size() / 2];
}

PictureHash hashPicture(int width, int height)
{
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 4);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // Pack alignment 1 keeps rows tightly packed to match the width × 4 buffer. The previous value
    // is restored after the read.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    PictureHash picture;
    picture.hash = 1469598103934665603ull;
    // Each byte is XORed into the hash, which is then multiplied. litPixels counts pixels whose
    // first (red) byte is nonzero.
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        picture.hash = (picture.hash ^ pixels[i]) * 1099511628211ull;
        picture.litPixels += (i % 4 == 0 && pixels[i] != 0) ? 1 : 0;
    }
    return picture;
}

void printFigure(const char* name, double value)
{
    std::printf("%s=%.3f\n", name, value);
}

void printFigure(const char* name, const std::string& value)
{
    std::printf("%s=%s\n", name, value.c_str());
}

void printPicture(const PictureHash& picture)
{
    std::printf("picture_hash=%016" PRIx64 "\n", picture.hash);
    // The count goes through the double overload, so 42 prints as 42.000.
    printFigure("picture_lit_pixels", picture.litPixels);
}

bool readFigures(const std::string& command, std::map<std::string, std::string>& figures)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        // Strips a trailing CR, LF or both. Lines without '=' or with an empty name are skipped,
        // and a repeated name keeps its last value.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos && equals > 0)
            figures[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // Returns true only when pclose reports exit status 0, even if figures were read.
    return pclose(pipe) == 0;
}

} // namespace qv::bench
