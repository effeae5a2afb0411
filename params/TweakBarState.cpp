// The tweak-bar library's process-wide state and the lookups every part of the library uses.
#include "params/TweakBarState.h"

#include "core/Log.h"
#include "params/ImGuiLayer.h"

namespace qv {
namespace params {
namespace detail {

Library::Library() = default;
Library::~Library() = default;
Library& Library::operator=(Library&&) = default;

Library& library()
{
    // The object is held through a pointer that is never deleted, so its destructor does not run
    // at exit.
    static Library* lib = new Library();
    return *lib;
}

int fail(const std::string& message)
{
    library().lastError = message;
    log::warning("params", "tweak bar: " + message);
    return 0;
}

TwBar* findBar(TwBar* bar)
{
    // Compares addresses only and never reads through bar, so a pointer to a deleted bar can be
    // tested.
    for (auto& b : library().bars)
        if (b.get() == bar)
            return bar;
    return nullptr;
}

TwBar* findBarByName(const std::string& name)
{
    for (auto& b : library().bars)
        if (b->name == name)
            return b.get();
    return nullptr;
}

TwVar* findVar(TwBar& bar, const std::string& name)
{
    for (TwVar& v : bar.vars)
        if (v.name == name)
            return &v;
    return nullptr;
}

float stepOf(const TwVar& var)
{
    if (var.step > 0.0f)
        return var.step;
    // The range is used only when both bounds are set: min 0 and max 10 give 10/200 = 0.05 per
    // pixel.
    if (var.type == TW_TYPE_FLOAT && var.min > -FLT_MAX && var.max < FLT_MAX && var.max > var.min)
        return (var.max - var.min) / 200.0f;
    return var.type == TW_TYPE_FLOAT ? 0.1f : 0.01f;
}

} // namespace detail
} // namespace params
} // namespace qv
