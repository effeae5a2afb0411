// The tweak-bar library's handles: initialisation and termination, bars, definitions and bound variables.
#include "params/TweakBar.h"

#include "params/ImGuiLayer.h"
#include "params/TweakBarDefinition.h"
#include "params/TweakBarState.h"

#include <algorithm>
#include <memory>
#include <string>

namespace qv {
namespace params {

using namespace detail;

namespace {

// Checks run in order and the first failure returns fail's result; only float, direction and
// quaternion variables are accepted, and a name already used in the bar is refused.
int addVar(TwBar* bar, const char* name, TwType type, void* target, const char* def, bool readOnly)
{
    Library& lib = library();
    if (!lib.initialised)
        return fail("the library is not initialised");
    if (!findBar(bar))
        return fail("not a live bar");
    if (!name || !*name)
        return fail("a variable needs a name");
    if (type != TW_TYPE_FLOAT && type != TW_TYPE_DIR3F && type != TW_TYPE_QUAT4F)
        return fail("unsupported type " + std::to_string(int(type)) + " for " + name);
    if (!target)
        return fail(std::string("no variable given for ") + name);
    if (findVar(*bar, name))
        return fail(std::string("bar ") + bar->name + " already has a variable named " + name);
    TwVar var;
    var.name = name;
    var.type = type;
    var.target = target;
    var.readOnly = readOnly;
    // A null definition is skipped; when a definition fails to apply the variable is not added and
    // 0 is returned.
    if (def && !applyParams(def, *bar, &var))
        return 0;
    // The bar keeps its own copy of the entry, holding only the target's address.
    bar->vars.push_back(var);
    return 1;
}

} // namespace

int TwInit(TwGraphAPI graphAPI, void* device)
{
    (void)device;
    Library& lib = library();
    if (lib.initialised)
        return fail("the library is already initialised");
    if (graphAPI != TW_OPENGL)
        return fail("unsupported graphics back end " + std::to_string(int(graphAPI)));
    // The whole library state is replaced by a fresh default before being marked initialised, so a
    // copy function set earlier is replaced too.
    lib = Library();
    lib.initialised = true;
    return 1;
}

int TwTerminate()
{
    Library& lib = library();
    if (!lib.initialised)
        return fail("the library is not initialised");
    // Every bar and the UI state are destroyed; TwInit may be called again afterwards.
    lib.bars.clear();
    lib.ui.reset();
    lib.initialised = false;
    return 1;
}

TwBar* TwNewBar(const char* barName)
{
    Library& lib = library();
    if (!lib.initialised) {
        fail("the library is not initialised");
        return nullptr;
    }
    if (!barName || !*barName) {
        fail("a bar needs a name");
        return nullptr;
    }
    if (findBarByName(barName)) {
        fail(std::string("a bar named ") + barName + " already exists");
        return nullptr;
    }
    auto bar = std::make_unique<TwBar>();
    bar->name = barName;
    // New bars are stacked down and to the right of the previous ones.
    const int offset = 16 + 24 * (lib.barsMade++ % 8);
    bar->position[0] = offset;
    bar->position[1] = offset;
    lib.bars.push_back(std::move(bar));
    return lib.bars.back().get();
}

int TwDeleteBar(TwBar* bar)
{
    Library& lib = library();
    // Bars are found by pointer, so a bar already deleted, or any bar after TwTerminate, fails.
    auto it = std::find_if(lib.bars.begin(), lib.bars.end(), [bar](const auto& b) { return b.get() == bar; });
    if (it == lib.bars.end())
        return fail("not a live bar");
    lib.bars.erase(it);
    // An edit in the deleted bar is over; the next draw finds out whether another bar edits.
    lib.editing = false;
    return 1;
}

int TwDefine(const char* def)
{
    // Parsing and checking of the text are left to applyDefinition.
    if (!library().initialised)
        return fail("the library is not initialised");
    return applyDefinition(def);
}

// Stored without checking initialisation.
void TwCopyStdStringToClientFunc(TwCopyStdStringToClient copyFunc) { library().copyString = copyFunc; }

int TwAddVarRW(TwBar* bar, const char* name, TwType type, void* var, const char* def)
{
    return addVar(bar, name, type, var, def, false);
}

int TwAddVarRO(TwBar* bar, const char* name, TwType type, const void* var, const char* def)
{
    // Const is dropped only for storage; the read-only flag marks the variable.
    return addVar(bar, name, type, const_cast<void*>(var), def, true);
}

} // namespace params
} // namespace qv
