// ParamPanel: bar creation, its definition text and the bound entries.
#include "params/ParamPanel.h"

#include "params/AntMgr.h"
#include "params/TweakBar.h"

#include <cstdio>
#include <limits>
#include <vector>

namespace qv {
namespace params {

namespace {

// A colour component times 255, computed in extended precision and truncated toward zero.
// Values beyond the int range stop at its ends.
int colorComponent(float value)
{
    const long double scaled = static_cast<long double>(value) * 255.0L;
    if (!(scaled > -2147483648.0L))
        return scaled < 0 ? std::numeric_limits<int>::min() : 0; // below the range, or NaN
    if (scaled >= 2147483648.0L)
        return std::numeric_limits<int>::max();
    return int(scaled);
}

// Plain string assignment, for the library's string copies.
void copyStdString(std::string& destination, const std::string& source) { destination = source; }

} // namespace

ParamPanel::ParamPanel(const std::string& title, const Vec2i& size, const ColorA& color)
{
    mMgr = AntMgr::instance();
    mBar = std::shared_ptr<TwBar>(TwNewBar(title.c_str()), [](TwBar* bar) {
        if (bar)
            TwDeleteBar(bar);
    });
    TwDefine(definitionText(title, size, color).c_str());
    TwCopyStdStringToClientFunc(&copyStdString);
}

std::string ParamPanel::definitionText(const std::string& title, const Vec2i& size, const ColorA& color)
{
    // The text grows with the title instead of being cut off at a fixed length.
    const char* format = "`%s` size='%d %d' color='%d %d %d' alpha=%d";
    const int r = colorComponent(color.r), g = colorComponent(color.g), b = colorComponent(color.b);
    const int a = colorComponent(color.a);
    std::vector<char> text(1024);
    int length = std::snprintf(text.data(), text.size(), format, title.c_str(), size.x, size.y, r, g, b, a);
    if (length >= int(text.size())) {
        text.resize(std::size_t(length) + 1);
        length = std::snprintf(text.data(), text.size(), format, title.c_str(), size.x, size.y, r, g, b, a);
    }
    return std::string(text.data(), std::size_t(length));
}

int ParamPanel::addVar(const std::string& name, int type, void* target, const std::string& options, bool readOnly)
{
    if (readOnly)
        return TwAddVarRO(mBar.get(), name.c_str(), TwType(type), target, options.c_str());
    return TwAddVarRW(mBar.get(), name.c_str(), TwType(type), target, options.c_str());
}

int ParamPanel::addEntry(const std::string& name, float* target, const std::string& options, bool readOnly)
{
    return addVar(name, TW_TYPE_FLOAT, target, options, readOnly);
}

int ParamPanel::addEntry(const std::string& name, Vec3f* target, const std::string& options, bool readOnly)
{
    return addVar(name, TW_TYPE_DIR3F, target, options, readOnly);
}

int ParamPanel::addEntry(const std::string& name, Quatf* target, const std::string& options, bool readOnly)
{
    return addVar(name, TW_TYPE_QUAT4F, target, options, readOnly);
}

void ParamPanel::draw()
{
    if (mBar)
        TwDraw();
}

} // namespace params
} // namespace qv
