// The tweak-bar definition language: reading targets and names, checking and applying bar and variable parameters.
#include "params/TweakBarDefinition.h"

#include "params/TweakBarState.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qv {
namespace params {
namespace detail {

namespace {

// Only space, tab, newline and carriage return count as white space here, so other control
// characters such as '\v' become part of names and values.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A name: backquoted (may hold spaces) or a run of characters up to white space or `stop`.
bool readName(const char*& p, std::string& out, char stop)
{
    out.clear();
    // A backquoted name runs to the next backquote and may hold spaces and '/'; "``" gives an
    // empty name and still succeeds, leaving the bar lookup to refuse it.
    if (*p == '`') {
        const char* end = std::strchr(p + 1, '`');
        if (!end)
            return false;
        out.assign(p + 1, end);
        p = end + 1;
        return true;
    }
    // An unquoted name stops at white space, at `stop` or at the end: for "bar/var x=1" with stop
    // '/' it gives "bar" and leaves p on '/'. A definition starting with '/' yields an empty name,
    // which fails.
    while (*p && !isSpace(*p) && *p != stop)
        out += *p++;
    return !out.empty();
}

// Reads exactly `count` base-10 integers, each in -1e9..1e9; strtol skips the white space before
// each one. "200 320" with count 2 gives {200, 320}, while "200", "200,320" and "200 320 5" all
// fail.
bool parseInts(const std::string& text, int* values, int count)
{
    const char* p = text.c_str();
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        // errno is cleared first, so an ERANGE from this conversion is not confused with an
        // earlier one.
        errno = 0;
        const long v = std::strtol(p, &end, 10);
        if (end == p || errno != 0 || v < -1000000000L || v > 1000000000L)
            return false;
        values[i] = int(v);
        p = end;
    }
    while (isSpace(*p))
        ++p;
    return *p == '\0';
}

bool parseFloat(const std::string& text, float& value)
{
    const char* p = text.c_str();
    char* end = nullptr;
    const float v = std::strtof(p, &end);
    // Rejects text without a number and non-finite results such as "inf" or "nan"; trailing white
    // space is allowed, other trailing text is not.
    if (end == p || !std::isfinite(v))
        return false;
    while (isSpace(*end))
        ++end;
    if (*end != '\0')
        return false;
    value = v;
    return true;
}

bool parseBool(const std::string& text, bool& value)
{
    // Only these four spellings are accepted and case matters, so "True" or "yes" fail.
    if (text == "true" || text == "1") {
        value = true;
        return true;
    }
    if (text == "false" || text == "0") {
        value = false;
        return true;
    }
    return false;
}

int applyBarParam(TwBar& bar, const std::string& key, const std::string& value)
{
    // Large enough for the three components of color; each key checks its value completely before
    // assigning, so a rejected value leaves the bar unchanged.
    int v[3];
    if (key == "label") {
        bar.label = value;
    } else if (key == "help") {
        bar.help = value;
    } else if (key == "size") {
        if (!parseInts(value, v, 2) || v[0] < 1 || v[1] < 1)
            return fail("bad size '" + value + "' for bar " + bar.name + " (two positive integers expected)");
        bar.size[0] = v[0];
        bar.size[1] = v[1];
        // The Changed flags make the next drawBar force the value on the window with
        // ImGuiCond_Always; drawBar then clears them so the user can move or resize the window
        // again.
        bar.sizeChanged = true;
    } else if (key == "position") {
        // Any integers are accepted here, including negative ones that place the bar partly off
        // screen.
        if (!parseInts(value, v, 2))
            return fail("bad position '" + value + "' for bar " + bar.name + " (two integers expected)");
        bar.position[0] = v[0];
        bar.position[1] = v[1];
        bar.positionChanged = true;
    } else if (key == "color") {
        if (!parseInts(value, v, 3) || std::any_of(v, v + 3, [](int c) { return c < 0 || c > 255; }))
            return fail("bad color '" + value + "' for bar " + bar.name + " (three integers in 0..255 expected)");
        std::copy(v, v + 3, bar.color);
    } else if (key == "alpha") {
        if (!parseInts(value, v, 1) || v[0] < 0 || v[0] > 255)
            return fail("bad alpha '" + value + "' for bar " + bar.name + " (an integer in 0..255 expected)");
        bar.alpha = v[0];
    } else if (key == "visible" || key == "iconified") {
        bool b = false;
        if (!parseBool(value, b))
            return fail("bad value '" + value + "' for " + key + " of bar " + bar.name + " (true or false expected)");
        // Only iconified raises a flag, because drawBar has to pass it to the window; visible is
        // read directly by TwDraw and overBar.
        if (key == "visible") {
            bar.visible = b;
        } else {
            bar.iconified = b;
            bar.iconifiedChanged = true;
        }
    } else {
        return fail("unknown bar parameter '" + key + "'");
    }
    return 1;
}

int applyVarParam(TwVar& var, const std::string& key, const std::string& value)
{
    if (key == "label") {
        var.label = value;
    } else if (key == "help") {
        var.help = value;
    } else if (key == "readonly" || key == "visible") {
        bool b = false;
        if (!parseBool(value, b))
            return fail("bad value '" + value + "' for " + key + " of " + var.name + " (true or false expected)");
        if (key == "readonly")
            var.readOnly = b;
        else
            var.visible = b;
    } else if (key == "min" || key == "max" || key == "step") {
        float f = 0.0f;
        if (!parseFloat(value, f))
            return fail("bad value '" + value + "' for " + key + " of " + var.name + " (a number expected)");
        // The value is parsed before the type check, so "min=abc" on a direction reports a bad
        // value rather than "does not apply". step is allowed for every type because stepOf uses
        // it as the drag speed for all of them.
        if ((key == "min" || key == "max") && var.type != TW_TYPE_FLOAT)
            return fail(key + " does not apply to " + var.name);
        if (key == "min")
            var.min = f;
        else if (key == "max")
            var.max = f;
        else if (f <= 0.0f)
            return fail("step of " + var.name + " must be positive");
        else
            var.step = f;
    } else if (key == "precision") {
        int p = 0;
        // The precision becomes the N of the "%.Nf" format that drawVar builds.
        if (!parseInts(value, &p, 1) || p < 0 || p > 12)
            return fail("bad precision '" + value + "' for " + var.name + " (0..12 expected)");
        var.precision = p;
    } else {
        return fail("unknown variable parameter '" + key + "'");
    }
    return 1;
}

} // namespace

// Each pair is applied as soon as it has been read, so the pairs before a failing one stay
// applied. For example, " label='My var' min=0" sets the label and then the minimum.
int applyParams(const char* p, TwBar& bar, TwVar* var)
{
    for (;;) {
        while (isSpace(*p))
            ++p;
        if (*p == '\0')
            return 1;
        std::string key;
        // Keys are letters, digits and '_'; with "a-b=1" the key stops at '-' and the '=' check
        // fails.
        while (*p && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_'))
            key += *p++;
        while (isSpace(*p))
            ++p;
        if (key.empty() || *p != '=')
            return fail(key.empty() ? std::string("parameter name expected") : "'=' expected after " + key);
        ++p;
        // White space after '=' is skipped, so "label= x" sets the label to x.
        while (isSpace(*p))
            ++p;
        std::string value;
        // A quoted value ends at the next quote of the same kind and has no escapes, so 'it"s'
        // keeps the double quote as text.
        if (*p == '\'' || *p == '"' || *p == '`') {
            const char quote = *p;
            const char* end = std::strchr(p + 1, quote);
            if (!end)
                return fail("unterminated value of " + key);
            value.assign(p + 1, end);
            p = end + 1;
        } else {
            // An unquoted value runs to the next white space and is empty only at the end of the
            // text.
            while (*p && !isSpace(*p))
                value += *p++;
        }
        // When var is given, the parameters go to it alone and bar is not touched.
        const int ok = var ? applyVarParam(*var, key, value) : applyBarParam(bar, key, value);
        if (!ok)
            return 0;
    }
}

// For "`My bar`/speed min=0" this reads the bar "My bar", then the variable "speed", and passes "
// min=0" on to applyParams.
int applyDefinition(const char* def)
{
    if (!def)
        return fail("no definition given");
    const char* p = def;
    while (isSpace(*p))
        ++p;
    std::string barName, varName;
    if (!readName(p, barName, '/'))
        return fail(std::string("a bar name is expected in definition: ") + def);
    TwBar* bar = findBarByName(barName);
    if (!bar)
        return fail("no bar named " + barName);
    TwVar* var = nullptr;
    if (*p == '/') {
        ++p;
        // The stop is '\0', so '/' has no meaning inside a variable name: "a/b/c" names the
        // variable "b/c" of bar "a".
        if (!readName(p, varName, '\0'))
            return fail(std::string("a variable name is expected after '/' in definition: ") + def);
        var = findVar(*bar, varName);
        if (!var)
            return fail("bar " + barName + " has no variable named " + varName);
    }
    // The target must be followed by white space or the end, so "bar/`v`x=1" is refused.
    if (*p && !isSpace(*p))
        return fail(std::string("white space expected after the name in definition: ") + def);
    return applyParams(p, *bar, var);
}

} // namespace detail
} // namespace params
} // namespace qv
