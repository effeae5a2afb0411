// The virtual-key to key-code table and the character and modifier rules of key events.
#include "app/KeyCodes.h"

#include "core/Utf.h"

#include <array>
#include <exception>

namespace qv::app {

namespace {

// The 256-entry table, built on first use.
const std::array<int32_t, 256>& keyTable()
{
    // Built once on first call and kept for the process; C++ makes this static's initialisation
    // thread-safe, so concurrent first calls build it only once.
    static const std::array<int32_t, 256> table = [] {
        std::array<int32_t, 256> t{};
        // Letters map to lower-case ASCII codes: vk::KeyA (0x41) gives 97 and vk::KeyZ (0x5A)
        // gives 122.
        for (uint32_t v = vk::KeyA; v <= vk::KeyZ; ++v)
            t[v] = int32_t(97 + (v - vk::KeyA));
        // Top-row digits keep their ASCII value: vk::Key0 (0x30) gives 48.
        for (uint32_t v = vk::Key0; v <= vk::Key9; ++v)
            t[v] = int32_t(48 + (v - vk::Key0));
        // Keypad digits get 256 to 265, apart from the top-row digits.
        for (uint32_t v = vk::Numpad0; v <= vk::Numpad9; ++v)
            t[v] = int32_t(256 + (v - vk::Numpad0));
        // The loop stops at 0x7E, so only F1 to F15 get codes 282 to 296; F16 to F24 (0x7F to
        // 0x87) keep 0.
        for (uint32_t v = vk::F1; v <= 0x7E; ++v) // F1-F15
            t[v] = int32_t(282 + (v - vk::F1));
        t[vk::Cancel] = 318;
        t[vk::Back] = 8;
        t[vk::Tab] = 9;
        t[vk::Clear] = 12;
        t[vk::Return] = 13;
        t[vk::Pause] = 19;
        t[vk::Capital] = 301;
        t[vk::Escape] = 27;
        t[vk::Space] = 32;
        t[vk::Prior] = 280;
        t[vk::Next] = 281;
        t[vk::End] = 279;
        t[vk::Home] = 278;
        t[vk::Left] = 276;
        t[vk::Up] = 273;
        t[vk::Right] = 275;
        t[vk::Down] = 274;
        // Print and Snapshot share one code, so the two keys cannot be told apart by key code.
        t[vk::Print] = 316;
        t[vk::Snapshot] = 316;
        t[vk::Insert] = 277;
        t[vk::Delete] = 127;
        t[vk::Help] = 315;
        t[vk::LWin] = 311;
        t[vk::RWin] = 312;
        t[vk::Apps] = 319;
        t[vk::Multiply] = 268;
        t[vk::Add] = 270;
        t[vk::Subtract] = 269;
        t[vk::Decimal] = 266;
        t[vk::Divide] = 267;
        t[vk::NumLock] = 300;
        t[vk::Scroll] = 302;
        t[vk::LShift] = 304;
        t[vk::RShift] = 303;
        t[vk::LControl] = 306;
        t[vk::RControl] = 305;
        t[vk::LMenu] = 308;
        t[vk::RMenu] = 307;
        t[vk::Oem1] = 59;
        t[vk::OemPlus] = 61;
        t[vk::OemComma] = 44;
        t[vk::OemPeriod] = 46;
        t[vk::Oem2] = 47;
        t[vk::Oem3] = 96;
        // Oem8 shares 96 with Oem3.
        t[vk::Oem8] = 96;
        t[vk::Oem4] = 91;
        t[vk::Oem5] = 92;
        t[vk::Oem6] = 93;
        t[vk::Oem7] = 39;
        t[vk::Oem102] = 60;
        // Every entry not set above stays 0 from the value-initialised array, for example
        // vk::Shift, vk::Control, vk::Menu and vk::Select.
        return t;
    }();
    return table;
}

} // namespace

int32_t keyCodeForVirtualKey(uint32_t virtualKey)
{
    // The table has 256 entries, so larger numbers are rejected before indexing and give 0.
    return virtualKey < 256 ? keyTable()[virtualKey] : 0;
}

char characterForVirtualKey(uint32_t v, bool shift, bool capsLock)
{
    // Caps lock inverts shift for letters only: shift alone or caps lock alone gives 'A' to 'Z',
    // and both together give lower case again.
    if (v >= vk::KeyA && v <= vk::KeyZ)
        return char((shift != capsLock ? 'A' : 'a') + int(v - vk::KeyA));
    if (v >= vk::Key0 && v <= vk::Key9)
        return shift ? ")!@#$%^&*("[v - vk::Key0] : char('0' + int(v - vk::Key0));
    // Keypad digits ignore both shift and caps lock.
    if (v >= vk::Numpad0 && v <= vk::Numpad9)
        return char('0' + int(v - vk::Numpad0));
    // Backspace, Tab, Return and Escape return their control codes 8, 9, 13 and 27;
    // typesControlCharacter depends on these four being the only results below 0x20.
    switch (v) {
    case vk::Back: return 8;
    case vk::Tab: return 9;
    case vk::Return: return 13;
    case vk::Escape: return 27;
    case vk::Space: return ' ';
    case vk::Multiply: return '*';
    case vk::Add: return '+';
    case vk::Subtract: return '-';
    case vk::Decimal: return '.';
    case vk::Divide: return '/';
    case vk::Oem1: return shift ? ':' : ';';
    case vk::OemPlus: return shift ? '+' : '=';
    case vk::OemComma: return shift ? '<' : ',';
    case vk::OemMinus: return shift ? '_' : '-';
    case vk::OemPeriod: return shift ? '>' : '.';
    case vk::Oem2: return shift ? '?' : '/';
    case vk::Oem3: return shift ? '~' : '`';
    case vk::Oem4: return shift ? '{' : '[';
    case vk::Oem5: return shift ? '|' : '\\';
    case vk::Oem6: return shift ? '}' : ']';
    case vk::Oem7: return shift ? '"' : '\'';
    case vk::Oem102: return shift ? '>' : '<';
    // Function, arrow, navigation and modifier keys type nothing and give 0.
    default: return 0;
    }
}

char characterForText(const std::string& utf8)
{
    std::u16string units;
    // A conversion failure is caught and treated as no character.
    try {
        units = toUtf16(utf8);
    } catch (const std::exception&) {
        return 0;
    }
    // Only a single UTF-16 unit in 0x20 to 0xFF, without 0x7F, passes. Text outside the BMP
    // becomes a surrogate pair, so its size is 2 and it is rejected. For example, "é" gives one
    // unit 0xE9, which is returned as that byte.
    if (units.size() != 1 || units[0] < 0x20 || units[0] == 0x7F || units[0] > 0xFF)
        return 0;
    return char(units[0]);
}

bool typesControlCharacter(uint32_t virtualKey)
{
    const char c = characterForVirtualKey(virtualKey, false, false);
    // The cast keeps a byte of 0x80 or more, which is negative as a signed char, from counting as
    // below 0x20. Only the four control keys pass this test.
    return c != 0 && static_cast<unsigned char>(c) < 0x20;
}

char characterWithoutText(uint32_t virtualKey, uint32_t layoutCharacter, const ModifierState& mods)
{
    // Control keys come first, unshifted, whatever modifiers are held, so Ctrl+Return still gives
    // 13.
    if (typesControlCharacter(virtualKey))
        return characterForVirtualKey(virtualKey, false, false);
    // Without control, a key that typed no text gives nothing.
    if (!mods.ctrl)
        return 0;
    // With no layout character the US table stands in, still honouring shift and caps lock.
    if (layoutCharacter == 0)
        return characterForVirtualKey(virtualKey, mods.shift, mods.capsLock);
    // This is the same Latin-1 filter as characterForText.
    if (layoutCharacter < 0x20 || layoutCharacter == 0x7F || layoutCharacter > 0xFF)
        return 0;
    // Latin-1 lower-case letters sit 0x20 above their capitals (a-z, and à-þ without ÷).
    const bool lowerLetter = (layoutCharacter >= 'a' && layoutCharacter <= 'z') ||
                             (layoutCharacter >= 0xE0 && layoutCharacter <= 0xFE && layoutCharacter != 0xF7);
    // The capital is 0x20 lower: 'q' (0x71) with shift gives 'Q' (0x51), and 0xE9 with caps lock
    // gives 0xC9. 0xFF is outside the range and stays as it is.
    if (lowerLetter && mods.shift != mods.capsLock)
        return char(layoutCharacter - 0x20);
    // Non-letters come back as the layout gives them, even with shift, so a shifted '1' stays '1'.
    return char(layoutCharacter);
}

uint32_t modifierBits(const ModifierState& mods)
{
    // Caps lock has no bit of its own; only the four held keys are reported.
    uint32_t bits = 0;
    if (mods.ctrl)
        bits |= CtrlDown;
    if (mods.shift)
        bits |= ShiftDown;
    if (mods.alt)
        bits |= AltDown;
    if (mods.meta)
        bits |= MetaDown;
    return bits;
}

KeyEvent makeKeyEvent(uint32_t virtualKey, char character, const ModifierState& mods)
{
    // An unlisted key still produces an event, with key code 0 and the virtual key kept as the
    // native code.
    return KeyEvent(keyCodeForVirtualKey(virtualKey), character, modifierBits(mods), virtualKey);
}

} // namespace qv::app
