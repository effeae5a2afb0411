// The tweak-bar definition language: a target bar or variable followed by key=value parameters.
#pragma once

namespace qv {
namespace params {

struct TwBar;
struct TwVar;

namespace detail {

// Applies a whole definition ("`bar name`" or "bar", optionally "/var" or "/`var name`",
// then parameters). 0 at the first error, with the parameters before it applied.
int applyDefinition(const char* def);

// Applies "key=value ..." to the bar, or to its variable when var is given; values may be
// quoted with ', " or `. 0 at the first bad parameter.
int applyParams(const char* params, TwBar& bar, TwVar* var);

} // namespace detail
} // namespace params
} // namespace qv
