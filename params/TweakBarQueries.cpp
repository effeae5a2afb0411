// Reading back the tweak bars' parameters, finding a bar by name, and the last error.
#include "params/TweakBar.h"

#include "params/TweakBarState.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace qv {
namespace params {

using namespace detail;

// Gathers the parameter as ints, a float or a text, then converts it to the requested type.
// Unknown names and unsupported type requests both end at the final fail.
int TwGetParam(TwBar* bar, const char* varName, const char* paramName, TwParamValueType paramValueType,
               unsigned int outValueMaxCount, void* outValues)
{
    if (!library().initialised)
        return fail("the library is not initialised");
    // The bar pointer is checked against the live bars before it is dereferenced.
    if (!findBar(bar))
        return fail("not a live bar");
    if (!paramName || !outValues || outValueMaxCount == 0)
        return fail("no parameter or no room for its value");
    const std::string name = paramName;
    int ints[4];
    int intCount = 0;
    float f = 0.0f;
    bool isFloat = false;
    const std::string* text = nullptr;
    // A null or empty varName reads a parameter of the bar itself.
    if (varName && *varName) {
        TwVar* var = findVar(*bar, varName);
        if (!var)
            return fail("bar " + bar->name + " has no variable named " + varName);
        if (name == "readonly") {
            ints[0] = var->readOnly;
            intCount = 1;
        } else if (name == "visible") {
            ints[0] = var->visible;
            intCount = 1;
        } else if (name == "precision") {
            ints[0] = var->precision;
            intCount = 1;
        } else if (name == "rect") {
            std::copy(var->rect, var->rect + 4, ints);
            intCount = 4;
        } else if (name == "min" || name == "max" || name == "step") {
            // step reports stepOf, the step actually used for dragging, rather than the stored 0;
            // unset min and max read as ∓FLT_MAX.
            f = name == "min" ? var->min : name == "max" ? var->max : stepOf(*var);
            isFloat = true;
        } else if (name == "label") {
            text = &var->label;
        } else if (name == "help") {
            text = &var->help;
        }
    } else if (name == "size" || name == "position") {
        const int* v = name == "size" ? bar->size : bar->position;
        ints[0] = v[0];
        ints[1] = v[1];
        intCount = 2;
    } else if (name == "color") {
        std::copy(bar->color, bar->color + 3, ints);
        intCount = 3;
    } else if (name == "alpha" || name == "visible" || name == "iconified") {
        ints[0] = name == "alpha" ? bar->alpha : name == "visible" ? bar->visible : bar->iconified;
        intCount = 1;
    } else if (name == "label") {
        text = &bar->label;
    } else if (name == "help") {
        text = &bar->help;
    }
    if (text && paramValueType == TW_PARAM_CSTRING) {
        // snprintf cuts the text to outValueMaxCount-1 characters and always terminates it; the
        // result is still 1 when the text was cut.
        std::snprintf(static_cast<char*>(outValues), outValueMaxCount, "%s", text->c_str());
        return 1;
    }
    // Float and double results write one value; outValueMaxCount only has to be nonzero.
    if (isFloat && paramValueType == TW_PARAM_FLOAT) {
        *static_cast<float*>(outValues) = f;
        return 1;
    }
    if (isFloat && paramValueType == TW_PARAM_DOUBLE) {
        *static_cast<double*>(outValues) = f;
        return 1;
    }
    if (intCount > 0 && paramValueType == TW_PARAM_INT32) {
        // A short buffer gets the first values only: rect with room for 2 writes x1 y1 and returns
        // 2.
        const int n = std::min(intCount, int(outValueMaxCount));
        std::copy(ints, ints + n, static_cast<int*>(outValues));
        return n;
    }
    return fail("parameter " + name + " cannot be read as the type asked for");
}

TwBar* TwGetBarByName(const char* barName)
{
    return library().initialised && barName ? findBarByName(barName) : nullptr;
}

// The pointer refers to lastError's storage, which the next fail may replace.
const char* TwGetLastError() { return library().lastError.c_str(); }

} // namespace params
} // namespace qv
