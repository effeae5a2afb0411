// Fuzz target: the tweak bar's definition texts (TwDefine and the definitions of TwAddVarRW),
// then input over the bar and, when the input asks, a draw on a real GL context.
#include "FuzzSupport.h"

#include "params/TweakBar.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace qv::params;

// Runs once before any input: the bar library is set up on a 160 x 120 offscreen context, and the
// window size given to it matches that context, so the fuzzed mouse range below reaches past every
// edge.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qvfuzz::openOffscreenContext(160, 120);
    TwInit(TW_OPENGL, nullptr);
    TwWindowSize(160, 120);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // The fixed-size values are taken first and the definition text gets whatever bytes remain, so
    // any input, however short, still yields all five values.
    const bool draw = input.ConsumeBool();
    const int mouseX = input.ConsumeIntegralInRange<int>(-50, 250);
    const int mouseY = input.ConsumeIntegralInRange<int>(-50, 200);
    const std::string varDef = input.ConsumeRandomLengthString(128);
    const std::vector<char> rest = input.ConsumeRemainingBytes<char>();
    const std::string definition(rest.begin(), rest.end()); // TwDefine reads up to the first NUL

    // The bar is given the addresses of these locals, and it is deleted before they go out of
    // scope at return.
    float value = 1.0f;
    float quat[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float dir[3] = {1.0f, 0.0f, 0.0f};
    // Every input uses the same bar name, so only the delete at the end lets the next input's
    // TwNewBar succeed.
    TwBar* bar = TwNewBar("Fuzz bar");
    if (!bar)
        std::abort(); // the previous input's bar was not deleted
    // The fuzzed definition is applied to a writable float and to a read-only direction, while the
    // quaternion gets an empty definition.
    TwAddVarRW(bar, "value", TW_TYPE_FLOAT, &value, varDef.c_str());
    TwAddVarRW(bar, "turn", TW_TYPE_QUAT4F, quat, "");
    TwAddVarRO(bar, "light dir", TW_TYPE_DIR3F, dir, varDef.c_str());
    TwDefine(definition.c_str());

    // The buffers are sized for the largest request made of them: four ints or 64 characters.
    int ints[4];
    float f;
    char text[64];
    // The results of these reads are ignored; they only make the bar read every parameter back
    // after an arbitrary definition.
    for (const char* param : {"size", "position", "color", "alpha", "visible", "iconified"})
        TwGetParam(bar, nullptr, param, TW_PARAM_INT32, 4, ints);
    TwGetParam(bar, nullptr, "label", TW_PARAM_CSTRING, sizeof text, text);
    for (const char* var : {"value", "light dir"}) {
        for (const char* param : {"min", "max", "step"})
            TwGetParam(bar, var, param, TW_PARAM_FLOAT, 1, &f);
        TwGetParam(bar, var, "label", TW_PARAM_CSTRING, sizeof text, text);
        TwGetParam(bar, var, "precision", TW_PARAM_INT32, 1, ints);
    }

    // A press, a drag by (7, 3), a wheel turn by mouseY and a release, all at the fuzzed point,
    // which may lie outside the window.
    TwMouseMotion(mouseX, mouseY);
    TwMouseButton(TW_MOUSE_PRESSED, TW_MOUSE_LEFT);
    TwMouseMotion(mouseX + 7, mouseY + 3);
    TwMouseWheel(mouseY);
    TwMouseButton(TW_MOUSE_RELEASED, TW_MOUSE_LEFT);
    if (draw) {
        TwDraw();
        // The keys are sent only after a draw.
        TwKeyPressed('5', TW_KMOD_NONE);
        TwKeyPressed(TW_KEY_RETURN, TW_KMOD_NONE);
    }
    if (TwDeleteBar(bar) != 1)
        std::abort();
    return 0;
}
