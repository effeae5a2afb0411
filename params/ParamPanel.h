// ParamPanel: one tweak bar with a title, size and colour, binding named program variables in place.
#pragma once

#include "core/Vector.h"

#include <memory>
#include <string>

namespace qv {
namespace params {

class AntMgr;
struct TwBar;

// A tweak bar bound to program variables. Copies share the bar; the last copy deletes it.
// The bar reads and writes the variables through their addresses, so every bound variable
// must outlive the panel. Main thread only.
class ParamPanel {
public:
    // An empty panel: no bar; entries cannot be added.
    ParamPanel() = default;
    // Makes the bar (initialising the tweak-bar library on the first panel of the process)
    // and applies its size, colour and opacity. Throws qv::Exception when the library cannot
    // be initialised.
    ParamPanel(const std::string& title, const Vec2i& size, const ColorA& color);

    // Binds a float; returns the library's result (non-zero on success).
    int addEntry(const std::string& name, float* target, const std::string& options = std::string(),
                 bool readOnly = false);
    // Binds a Vec3f, edited as a direction.
    int addEntry(const std::string& name, Vec3f* target, const std::string& options = std::string(),
                 bool readOnly = false);
    // Binds a Quatf (x, y, z, w), edited as a rotation.
    int addEntry(const std::string& name, Quatf* target, const std::string& options = std::string(),
                 bool readOnly = false);

    // Draws every tweak bar on the current GL context (the show does not call this).
    void draw();

    // The bar, or null for an empty panel.
    TwBar* bar() const { return mBar.get(); }

    // The definition text for a bar: "`title` size='w h' color='r g b' alpha=a", each colour
    // component times 255 in extended precision, truncated toward zero.
    static std::string definitionText(const std::string& title, const Vec2i& size, const ColorA& color);

private:
    int addVar(const std::string& name, int type, void* target, const std::string& options, bool readOnly);

    std::shared_ptr<AntMgr> mMgr; // keeps the library alive for the bar
    std::shared_ptr<TwBar> mBar;
};

} // namespace params
} // namespace qv
