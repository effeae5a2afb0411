// The tweak-bar library: bar and variable bookkeeping, definition parsing, input semantics and ImGui drawing.
#include "params/TweakBar.h"

#include "params/ImGuiLayer.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace qv {
namespace params {

namespace {

constexpr float kFontPixels = 14.0f;
constexpr int kIconifiedHeight = 20; // height a folded bar occupies before it has been drawn

struct TwVar {
    std::string name;
    TwType type;
    void* target;
    bool readOnly;
    std::string label;
    std::string help;
    bool visible = true;
    float min = -FLT_MAX;
    float max = FLT_MAX;
    float step = 0.0f; // 0: the type's default
    int precision = 3;
    int rect[4] = {0, 0, 0, 0};
};

} // namespace

struct TwBar {
    std::string name;
    std::string label;
    std::string help;
    int position[2];
    int size[2] = {200, 320};
    int color[3] = {17, 109, 143};
    int alpha = 200;
    bool visible = true;
    bool iconified = false;
    // A bar has an area on screen (and uses input) only once it has been drawn.
    bool drawn = false;
    // Set when a definition changed the value; the next draw imposes it on the window.
    bool positionChanged = true;
    bool sizeChanged = true;
    bool iconifiedChanged = true;
    std::vector<TwVar> vars;
};

namespace {

// The library's process-wide state (main thread only).
struct Library {
    bool initialised = false;
    std::vector<std::unique_ptr<TwBar>> bars;
    std::unique_ptr<ImGuiLayer> ui;
    int windowWidth = 0;
    int windowHeight = 0;
    int mouseX = 0, mouseY = 0;
    bool mouseKnown = false;
    int wheelPosition = 0;
    int capturedButtons = 0; // buttons pressed on a bar and not yet released
    bool editing = false;    // a value was being edited at the end of the last draw
    TwCopyStdStringToClient copyString = nullptr;
    std::string lastError;
    TwEventRecord record;
    int barsMade = 0;
};

// Never destroyed: the library may be terminated from other objects' destructors at process exit.
Library& library()
{
    static Library* lib = new Library();
    return *lib;
}

int fail(const std::string& message)
{
    Library& lib = library();
    lib.lastError = message;
    std::fprintf(stderr, "Tweak bar: %s\n", message.c_str());
    return 0;
}

TwBar* findBar(TwBar* bar)
{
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

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A name: backquoted (may hold spaces) or a run of characters up to white space or `stop`.
bool readName(const char*& p, std::string& out, char stop)
{
    out.clear();
    if (*p == '`') {
        const char* end = std::strchr(p + 1, '`');
        if (!end)
            return false;
        out.assign(p + 1, end);
        p = end + 1;
        return true;
    }
    while (*p && !isSpace(*p) && *p != stop)
        out += *p++;
    return !out.empty();
}

bool parseInts(const std::string& text, int* values, int count)
{
    const char* p = text.c_str();
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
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
        bar.sizeChanged = true;
    } else if (key == "position") {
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
        if (!parseInts(value, &p, 1) || p < 0 || p > 12)
            return fail("bad precision '" + value + "' for " + var.name + " (0..12 expected)");
        var.precision = p;
    } else {
        return fail("unknown variable parameter '" + key + "'");
    }
    return 1;
}

// Applies "key=value ..." to the bar, or to its variable when var is given.
int applyParams(const char* p, TwBar& bar, TwVar* var)
{
    for (;;) {
        while (isSpace(*p))
            ++p;
        if (*p == '\0')
            return 1;
        std::string key;
        while (*p && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_'))
            key += *p++;
        while (isSpace(*p))
            ++p;
        if (key.empty() || *p != '=')
            return fail(key.empty() ? std::string("parameter name expected") : "'=' expected after " + key);
        ++p;
        while (isSpace(*p))
            ++p;
        std::string value;
        if (*p == '\'' || *p == '"' || *p == '`') {
            const char quote = *p;
            const char* end = std::strchr(p + 1, quote);
            if (!end)
                return fail("unterminated value of " + key);
            value.assign(p + 1, end);
            p = end + 1;
        } else {
            while (*p && !isSpace(*p))
                value += *p++;
        }
        const int ok = var ? applyVarParam(*var, key, value) : applyBarParam(bar, key, value);
        if (!ok)
            return 0;
    }
}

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
    if (def && !applyParams(def, *bar, &var))
        return 0;
    bar->vars.push_back(var);
    return 1;
}

bool overBar(int x, int y)
{
    for (const auto& b : library().bars) {
        if (!b->visible || !b->drawn)
            continue;
        const int height = b->iconified ? kIconifiedHeight : b->size[1];
        if (x >= b->position[0] && x < b->position[0] + b->size[0] && y >= b->position[1] &&
            y < b->position[1] + height)
            return true;
    }
    return false;
}

int mouseUsed() { return (library().editing || library().capturedButtons != 0) ? 1 : 0; }

ImVec4 rgba(int r, int g, int b, int a) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }

float defaultStep(const TwVar& var)
{
    if (var.step > 0.0f)
        return var.step;
    if (var.type == TW_TYPE_FLOAT && var.min > -FLT_MAX && var.max < FLT_MAX && var.max > var.min)
        return (var.max - var.min) / 200.0f;
    return var.type == TW_TYPE_FLOAT ? 0.1f : 0.01f;
}

// Hamilton product a·b of quaternions stored x, y, z, w.
void quatMultiply(const float* a, const float* b, float* out)
{
    const float x = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    const float y = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    const float z = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    const float w = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

// v rotated by the unit quaternion q (x, y, z, w).
void quatRotate(const float* q, const float* v, float* out)
{
    const float p[4] = {v[0], v[1], v[2], 0.0f};
    const float conj[4] = {-q[0], -q[1], -q[2], q[3]};
    float t[4], r[4];
    quatMultiply(q, p, t);
    quatMultiply(t, conj, r);
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}

// A square area below the fields showing a direction as an arrow (x right, y up, z out of the screen).
void drawDirectionGizmo(const float* dir)
{
    const float side = ImGui::GetFrameHeight() * 3.0f;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(side, side));
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 centre(origin.x + side * 0.5f, origin.y + side * 0.5f);
    const float radius = side * 0.45f;
    draw->AddCircle(centre, radius, ImGui::GetColorU32(ImGuiCol_Border), 32);
    const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    if (length <= 0.0f)
        return;
    const ImVec2 tip(centre.x + dir[0] / length * radius, centre.y - dir[1] / length * radius);
    const ImU32 colour = dir[2] >= 0.0f ? IM_COL32(255, 220, 80, 255) : IM_COL32(180, 150, 60, 200);
    draw->AddLine(centre, tip, colour, 2.0f);
    draw->AddCircleFilled(tip, 3.5f, colour);
}

// A square rotation widget: shows the rotated axes; dragging in it turns the quaternion.
bool drawRotationWidget(float* q, bool editable)
{
    const float side = ImGui::GetFrameHeight() * 3.0f;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##rotation", ImVec2(side, side));
    bool changed = false;
    const ImVec2 delta = ImGui::GetIO().MouseDelta;
    if (editable && ImGui::IsItemActive() && (delta.x != 0.0f || delta.y != 0.0f)) {
        const float angle = std::sqrt(delta.x * delta.x + delta.y * delta.y) * 0.01f;
        // Screen y points down: a drag to the right turns about +y, a drag down about +x.
        const float ax = delta.y, ay = delta.x;
        const float axisLength = std::sqrt(ax * ax + ay * ay);
        const float s = std::sin(angle * 0.5f) / axisLength;
        const float turn[4] = {ax * s, ay * s, 0.0f, std::cos(angle * 0.5f)};
        float result[4];
        quatMultiply(turn, q, result);
        std::copy(result, result + 4, q);
        changed = true;
    }
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 centre(origin.x + side * 0.5f, origin.y + side * 0.5f);
    const float radius = side * 0.45f;
    draw->AddCircle(centre, radius, ImGui::GetColorU32(ImGuiCol_Border), 32);
    const float norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (norm > 0.0f) {
        const float unit[4] = {q[0] / norm, q[1] / norm, q[2] / norm, q[3] / norm};
        const float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        const ImU32 colours[3] = {IM_COL32(230, 70, 70, 255), IM_COL32(70, 200, 70, 255), IM_COL32(80, 120, 240, 255)};
        for (int i = 0; i < 3; ++i) {
            float r[3];
            quatRotate(unit, axes[i], r);
            draw->AddLine(centre, ImVec2(centre.x + r[0] * radius, centre.y - r[1] * radius), colours[i], 2.0f);
        }
    }
    return changed;
}

void drawVar(TwVar& var, float labelWidth)
{
    ImGui::PushID(var.name.c_str());
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(var.label.empty() ? var.name.c_str() : var.label.c_str());
    if (!var.help.empty() && ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", var.help.c_str());
    ImGui::SameLine(labelWidth);
    ImGui::SetNextItemWidth(-FLT_MIN);
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df", var.precision);
    const float speed = defaultStep(var);
    const int count = var.type == TW_TYPE_FLOAT ? 1 : var.type == TW_TYPE_DIR3F ? 3 : 4;
    float* values = static_cast<float*>(var.target);
    float shown[4];
    if (var.readOnly) {
        // A read-only value is shown from a copy, so nothing can write it.
        std::copy(values, values + count, shown);
        values = shown;
        ImGui::BeginDisabled();
    }
    const bool clamped = var.min > -FLT_MAX || var.max < FLT_MAX;
    const ImGuiSliderFlags flags = clamped ? ImGuiSliderFlags_AlwaysClamp : ImGuiSliderFlags_None;
    if (count == 1)
        ImGui::DragFloat("##value", values, speed, clamped ? var.min : 0.0f, clamped ? var.max : 0.0f, format, flags);
    else if (count == 3)
        ImGui::DragFloat3("##value", values, speed, 0.0f, 0.0f, format);
    else
        ImGui::DragFloat4("##value", values, speed, 0.0f, 0.0f, format);
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    var.rect[0] = int(min.x);
    var.rect[1] = int(min.y);
    var.rect[2] = int(max.x);
    var.rect[3] = int(max.y);
    if (count == 3) {
        ImGui::SetCursorPosX(labelWidth);
        drawDirectionGizmo(values);
    } else if (count == 4) {
        ImGui::SetCursorPosX(labelWidth);
        drawRotationWidget(values, !var.readOnly);
    }
    if (var.readOnly)
        ImGui::EndDisabled();
    ImGui::PopID();
}

void drawBar(TwBar& bar)
{
    if (bar.positionChanged)
        ImGui::SetNextWindowPos(ImVec2(float(bar.position[0]), float(bar.position[1])), ImGuiCond_Always);
    if (bar.sizeChanged)
        ImGui::SetNextWindowSize(ImVec2(float(bar.size[0]), float(bar.size[1])), ImGuiCond_Always);
    if (bar.iconifiedChanged)
        ImGui::SetNextWindowCollapsed(bar.iconified, ImGuiCond_Always);
    bar.positionChanged = bar.sizeChanged = bar.iconifiedChanged = false;
    bar.drawn = true;

    const int* c = bar.color;
    const bool lightBackground = (c[0] * 299 + c[1] * 587 + c[2] * 114) / 1000 > 140 && bar.alpha > 127;
    ImGui::PushStyleColor(ImGuiCol_WindowBg, rgba(c[0], c[1], c[2], bar.alpha));
    ImGui::PushStyleColor(ImGuiCol_TitleBg, rgba(c[0] / 2, c[1] / 2, c[2] / 2, std::min(255, bar.alpha + 64)));
    ImGui::PushStyleColor(ImGuiCol_TitleBgActive, rgba(c[0] * 3 / 4, c[1] * 3 / 4, c[2] * 3 / 4, std::min(255, bar.alpha + 96)));
    ImGui::PushStyleColor(ImGuiCol_TitleBgCollapsed, rgba(c[0] / 2, c[1] / 2, c[2] / 2, std::min(255, bar.alpha + 64)));
    ImGui::PushStyleColor(ImGuiCol_Text, lightBackground ? ImVec4(0, 0, 0, 1) : ImVec4(1, 1, 1, 1));
    const std::string title = (bar.label.empty() ? bar.name : bar.label) + "###" + bar.name;
    const bool open = ImGui::Begin(title.c_str(), nullptr, ImGuiWindowFlags_NoSavedSettings);
    if (open) {
        if (!bar.help.empty() && ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", bar.help.c_str());
        const float labelWidth = std::max(60.0f, ImGui::GetWindowWidth() * 0.4f);
        for (TwVar& var : bar.vars)
            if (var.visible)
                drawVar(var, labelWidth);
    }
    // The window may have been moved, resized or folded by the user.
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    bar.position[0] = int(pos.x);
    bar.position[1] = int(pos.y);
    bar.iconified = ImGui::IsWindowCollapsed();
    if (!bar.iconified) {
        bar.size[0] = int(size.x);
        bar.size[1] = int(size.y);
    }
    ImGui::End();
    ImGui::PopStyleColor(5);
}

UiKey uiKeyFor(int key, int modifiers, bool& isKey)
{
    isKey = true;
    switch (key) {
    case TW_KEY_RETURN: return UiKey::Enter;
    case TW_KEY_BACKSPACE: return UiKey::Backspace;
    case TW_KEY_TAB: return UiKey::Tab;
    case TW_KEY_ESCAPE: return UiKey::Escape;
    case TW_KEY_DELETE: return UiKey::Delete;
    case TW_KEY_UP: return UiKey::Up;
    case TW_KEY_DOWN: return UiKey::Down;
    case TW_KEY_LEFT: return UiKey::Left;
    case TW_KEY_RIGHT: return UiKey::Right;
    case TW_KEY_INSERT: return UiKey::Insert;
    case TW_KEY_HOME: return UiKey::Home;
    case TW_KEY_END: return UiKey::End;
    case TW_KEY_PAGE_UP: return UiKey::PageUp;
    case TW_KEY_PAGE_DOWN: return UiKey::PageDown;
    default: break;
    }
    if (modifiers & TW_KMOD_CTRL) {
        switch (key | 0x20) {
        case 'a': return UiKey::A;
        case 'c': return UiKey::C;
        case 'v': return UiKey::V;
        case 'x': return UiKey::X;
        case 'y': return UiKey::Y;
        case 'z': return UiKey::Z;
        default: break;
        }
    }
    isKey = false;
    return UiKey::Count;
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
    lib = Library();
    lib.initialised = true;
    return 1;
}

int TwTerminate()
{
    Library& lib = library();
    if (!lib.initialised)
        return fail("the library is not initialised");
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
    Library& lib = library();
    if (!lib.initialised)
        return fail("the library is not initialised");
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
        if (!readName(p, varName, '\0'))
            return fail(std::string("a variable name is expected after '/' in definition: ") + def);
        var = findVar(*bar, varName);
        if (!var)
            return fail("bar " + barName + " has no variable named " + varName);
    }
    if (*p && !isSpace(*p))
        return fail(std::string("white space expected after the name in definition: ") + def);
    return applyParams(p, *bar, var);
}

void TwCopyStdStringToClientFunc(TwCopyStdStringToClient copyFunc) { library().copyString = copyFunc; }

int TwAddVarRW(TwBar* bar, const char* name, TwType type, void* var, const char* def)
{
    return addVar(bar, name, type, var, def, false);
}

int TwAddVarRO(TwBar* bar, const char* name, TwType type, const void* var, const char* def)
{
    return addVar(bar, name, type, const_cast<void*>(var), def, true);
}

int TwMouseButton(TwMouseAction action, TwMouseButtonID button)
{
    Library& lib = library();
    if (!lib.initialised)
        return 0;
    ++lib.record.mouseButtonCalls;
    lib.record.lastAction = int(action);
    lib.record.lastButton = int(button);
    if ((action != TW_MOUSE_PRESSED && action != TW_MOUSE_RELEASED) || button < TW_MOUSE_LEFT ||
        button > TW_MOUSE_RIGHT)
        return 0;
    const int uiButton = button == TW_MOUSE_LEFT ? 0 : button == TW_MOUSE_RIGHT ? 1 : 2;
    if (lib.ui)
        lib.ui->mouseButton(uiButton, action == TW_MOUSE_PRESSED);
    const int bit = 1 << int(button);
    const bool over = lib.mouseKnown && overBar(lib.mouseX, lib.mouseY);
    if (action == TW_MOUSE_PRESSED) {
        if (over)
            lib.capturedButtons |= bit;
        return (over || lib.editing) ? 1 : 0;
    }
    const bool wasCaptured = (lib.capturedButtons & bit) != 0;
    lib.capturedButtons &= ~bit;
    return (wasCaptured || over || lib.editing) ? 1 : 0;
}

int TwMouseMotion(int mouseX, int mouseY)
{
    Library& lib = library();
    if (!lib.initialised)
        return 0;
    ++lib.record.mouseMotionCalls;
    lib.record.lastMouseX = mouseX;
    lib.record.lastMouseY = mouseY;
    lib.mouseX = mouseX;
    lib.mouseY = mouseY;
    lib.mouseKnown = true;
    if (lib.ui)
        lib.ui->mousePosition(float(mouseX), float(mouseY));
    return (mouseUsed() || overBar(mouseX, mouseY)) ? 1 : 0;
}

int TwMouseWheel(int pos)
{
    Library& lib = library();
    if (!lib.initialised)
        return 0;
    ++lib.record.mouseWheelCalls;
    lib.record.lastWheelPos = pos;
    const int delta = pos - lib.wheelPosition;
    lib.wheelPosition = pos;
    const bool over = lib.mouseKnown && overBar(lib.mouseX, lib.mouseY);
    if (lib.ui && delta != 0 && (over || lib.editing))
        lib.ui->mouseWheel(float(delta));
    return (over || mouseUsed()) ? 1 : 0;
}

int TwKeyPressed(int key, int modifiers)
{
    Library& lib = library();
    if (!lib.initialised)
        return 0;
    ++lib.record.keyPressedCalls;
    lib.record.lastKey = key;
    lib.record.lastModifiers = modifiers;
    if (!lib.editing || !lib.ui || key == 0)
        return 0;
    if (key < 0)
        key &= 0xFF; // a sign-extended 8-bit character
    const bool shift = (modifiers & TW_KMOD_SHIFT) != 0;
    const bool ctrl = (modifiers & TW_KMOD_CTRL) != 0;
    const bool alt = (modifiers & TW_KMOD_ALT) != 0;
    lib.ui->modifiers(shift, ctrl, alt);
    bool isKey = false;
    const UiKey uiKey = uiKeyFor(key, modifiers, isKey);
    if (isKey) {
        lib.ui->key(uiKey, true);
        lib.ui->key(uiKey, false);
    } else if (key >= 32 && key < 0x110000 && key != TW_KEY_DELETE) {
        lib.ui->character(uint32_t(key));
    }
    lib.ui->modifiers(false, false, false);
    return 1;
}

int TwWindowSize(int width, int height)
{
    Library& lib = library();
    if (!lib.initialised)
        return fail("the library is not initialised");
    ++lib.record.windowSizeCalls;
    lib.record.windowWidth = width;
    lib.record.windowHeight = height;
    lib.windowWidth = std::max(0, width);
    lib.windowHeight = std::max(0, height);
    if (width <= 0 && height <= 0 && lib.ui)
        lib.ui->releaseGlObjects();
    return 1;
}

int TwDraw()
{
    Library& lib = library();
    if (!lib.initialised)
        return fail("the library is not initialised");
    if (lib.windowWidth <= 0 || lib.windowHeight <= 0)
        return fail("the window size is unknown (call TwWindowSize first)");
    if (!lib.ui) {
        lib.ui = std::make_unique<ImGuiLayer>(kFontPixels, UiStyle::Dark);
        if (lib.mouseKnown)
            lib.ui->mousePosition(float(lib.mouseX), float(lib.mouseY));
    }
    lib.ui->beginFrame(float(lib.windowWidth), float(lib.windowHeight));
    for (auto& bar : lib.bars)
        if (bar->visible)
            drawBar(*bar);
    lib.editing = ImGui::IsAnyItemActive() || ImGui::GetIO().WantTextInput;
    lib.ui->endFrame();
    return 1;
}

int TwGetParam(TwBar* bar, const char* varName, const char* paramName, TwParamValueType paramValueType,
               unsigned int outValueMaxCount, void* outValues)
{
    if (!library().initialised)
        return fail("the library is not initialised");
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
            f = name == "min" ? var->min : name == "max" ? var->max : defaultStep(*var);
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
        std::snprintf(static_cast<char*>(outValues), outValueMaxCount, "%s", text->c_str());
        return 1;
    }
    if (isFloat && paramValueType == TW_PARAM_FLOAT) {
        *static_cast<float*>(outValues) = f;
        return 1;
    }
    if (isFloat && paramValueType == TW_PARAM_DOUBLE) {
        *static_cast<double*>(outValues) = f;
        return 1;
    }
    if (intCount > 0 && paramValueType == TW_PARAM_INT32) {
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

const char* TwGetLastError() { return library().lastError.c_str(); }

const TwEventRecord& TwGetEventRecord() { return library().record; }

} // namespace params
} // namespace qv
