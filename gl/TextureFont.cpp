// Texture font atlas build and glyph-run drawing.
#include "gl/TextureFont.h"

#include "gl/Gl.h"
#include "gl/GlyphAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace qv {
namespace gl {

std::string TextureFont::defaultChars()
{
    // glyphIndices returns a std::set, so characters repeated in this string yield one glyph each.
    return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890().?!,:;'\""
           "&*=+-/\\@#_[]<>%^llflfiphrids\xC3\xA9\xC3\xA1\xC3\xA8\xC3\xA0";
}

TextureFontRef TextureFont::create(const Font& font, const std::string& glyphSet, const TextureFontFormat& format)
{
    return std::make_shared<TextureFont>(font, glyphSet, format);
}

TextureFont::TextureFont(const Font& font, const std::string& glyphSet, const TextureFontFormat& format)
    : mFont(font), mFormat(format)
{
    // Each glyph appears once here, so each gets at most one atlas cell.
    const std::set<uint16_t> glyphs = mFont.glyphIndices(glyphSet);

    int32_t maxWidth = 0, maxHeight = 0;
    for (uint16_t glyph : glyphs) {
        try {
            const Rectf bb = mFont.glyphBoundingBox(glyph);
            // Every cell has the size of the largest box, truncated to whole pixels. For example,
            // widths 9.2 and 11.7 give cells 11 wide.
            maxWidth = std::max(maxWidth, int32_t(bb.x2 - bb.x1));
            maxHeight = std::max(maxHeight, int32_t(bb.y2 - bb.y1));
        } catch (const FontGlyphFailureExc&) {
            // a glyph without metrics takes no part in the cell size
        }
    }
    mCellSize = Vec2i(maxWidth, maxHeight);
    // With no measurable glyph, no texture is made, and drawGlyphRun then draws nothing.
    if (maxWidth == 0 || maxHeight == 0)
        return;

    // A grid that does not fit even one cell cannot place any glyph, so construction throws
    // instead of building an empty font.
    GlyphAtlasGrid grid(mFormat.textureWidth, mFormat.textureHeight, maxWidth, maxHeight);
    if (!grid.usable()) {
        char message[160];
        std::snprintf(message, sizeof(message), "Glyph cell %dx%d does not fit the %dx%d atlas texture", maxWidth,
                      maxHeight, mFormat.textureWidth, mFormat.textureHeight);
        throw TextureDataExc(message);
    }

    // The atlas holds one coverage byte per pixel and is reused for every texture.
    Channel8u atlas(mFormat.textureWidth, mFormat.textureHeight);
    GlyphBitmap bitmap;
    for (uint16_t glyph : glyphs) {
        if (!mFont.glyphBitmap(glyph, &bitmap))
            continue; // blank glyphs such as the space get no slot
        // Never write past a cell, even if a glyph renders larger than its measured box.
        const int32_t w = std::min(bitmap.blackBoxX, maxWidth);
        const int32_t h = std::min(bitmap.blackBoxY, maxHeight);
        const GlyphAtlasGrid::Cell cell = grid.next();
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* src = bitmap.levels.data() + std::size_t(y) * std::size_t(bitmap.rowBytes);
            // Cell corners lie inside the texture and w, h never exceed the cell, so writes stay
            // within the atlas.
            uint8_t* dst = &atlas.at(cell.corner.x, cell.corner.y + y);
            for (int32_t x = 0; x < w; ++x)
                dst[x] = uint8_t((unsigned(src[x]) * 255u) >> 6); // 0..64 to 0..255
        }
        GlyphSlot slot;
        slot.textureIndex = cell.textureIndex;
        slot.cell = Recti(cell.corner.x, cell.corner.y, cell.corner.x + w, cell.corner.y + h);
        // The y offset is measured down from the top of the cell to the glyph's top edge.
        slot.originOffset = Vec2f(float(bitmap.originX), float(maxHeight - bitmap.originY));
        mGlyphMap[glyph] = slot;
        // A full texture is uploaded at once. The atlas is then cleared so the next texture does
        // not show the previous glyphs.
        if (cell.closesTexture) {
            finishTexture(atlas);
            std::memset(atlas.data(), 0, std::size_t(atlas.width()) * std::size_t(atlas.height()));
        }
    }
    // When the last glyph closed a texture, the grid's count is back at 0, so no empty texture is
    // added. mTextures indices follow the grid's texture indices because textures are pushed in
    // order.
    if (grid.cellsUsed() > 0)
        finishTexture(atlas);
}

void TextureFont::finishTexture(const Channel8u& grey)
{
    Surface8u image(grey.width(), grey.height(), ChannelOrder::RGBA);
    const std::size_t count = std::size_t(grey.width()) * std::size_t(grey.height());
    const uint8_t* src = grey.data();
    uint8_t* dst = image.data();
    for (std::size_t i = 0; i < count; ++i, dst += 4) {
        const unsigned a = src[i];
        unsigned v = a;
        // In premultiplied mode grey equals coverage. Otherwise v * 255 / a with v = a gives 255,
        // so each covered pixel is white and only alpha varies. Pixels with a = 0 stay 0, which
        // avoids dividing by zero.
        if (!mFormat.premultiplied && a != 0)
            v = v * 255u / a; // un-premultiplied: every covered pixel is white
        dst[0] = dst[1] = dst[2] = uint8_t(v);
        dst[3] = uint8_t(a);
    }
    TextureFormat format;
    format.mipmapping = mFormat.mipmapping;
    // Luminance-alpha storage keeps the grey and the coverage and drops the two copied colour
    // bytes.
    format.internalFormat = GL_LUMINANCE_ALPHA;
    mTextures.push_back(Texture(image, format));
}

std::vector<PlacedGlyph> TextureFont::measureGlyphRun(const TextLayout& layout) const
{
    std::vector<PlacedGlyph> placed;
    if (layout.text.empty() || !layout.font)
        return placed;
    const std::vector<ShapedGlyph> shaped = layout.font.shapeGlyphs(layout.text);
    placed.reserve(shaped.size());
    int32_t x = 0;
    for (const ShapedGlyph& g : shaped) {
        // Pen positions are the running sum of advances on one line at y 0. For example, advances
        // 7 and 8 give x = 0, 7, 15.
        placed.emplace_back(g.index, Vec2f(float(x), 0.0f));
        x += g.advance;
    }
    return placed;
}

void TextureFont::drawText(const std::string& utf8, const Vec2f& baseline, const TextDrawOptions& options)
{
    // Laid out in this font directly: drawing never depends on a system font being installed.
    const TextLayout layout(utf8, mFont, options.useLigatures);
    drawGlyphRun(measureGlyphRun(layout), baseline, options);
}

void TextureFont::drawGlyphRun(const std::vector<PlacedGlyph>& glyphs, const Vec2f& baselineIn,
                               const TextDrawOptions& options, const std::vector<ColorA8u>& colors) const
{
    if (mTextures.empty())
        return;
    // Every atlas texture is built by finishTexture with the default target, so the first
    // texture's target holds for all of them.
    const GLenum target = mTextures[0].target();
    // The guards restore the binding, the enable state and the three client arrays when the
    // function returns, including after textures that were skipped.
    TextureBindingGuard bindingGuard(target);
    EnableGuard enableGuard(target);
    ClientStateGuard vertexGuard(GL_VERTEX_ARRAY);
    ClientStateGuard colorGuard(GL_COLOR_ARRAY);
    ClientStateGuard coordGuard(GL_TEXTURE_COORD_ARRAY);
    glEnable(target);
    glEnableClientState(GL_VERTEX_ARRAY);
    const bool withColors = !colors.empty();
    if (withColors)
        glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);

    const float scale = options.scale;
    const float ascent = mFont.ascent();
    Vec2f baseline = baselineIn;
    std::vector<GLfloat> positions, coords;
    std::vector<ColorA8u> vertexColors;
    std::vector<GLuint> indices;
    // One indexed draw is made per atlas texture, each with only the glyphs stored in that
    // texture. Glyphs missing from the map, such as blank ones, are never drawn.
    for (std::size_t t = 0; t < mTextures.size(); ++t) {
        if (options.snapToPixels)
            baseline = Vec2f(std::floor(baseline.x), std::floor(baseline.y));
        positions.clear();
        coords.clear();
        vertexColors.clear();
        indices.clear();
        GLuint base = 0;
        for (std::size_t k = 0; k < glyphs.size(); ++k) {
            const auto found = mGlyphMap.find(glyphs[k].first);
            if (found == mGlyphMap.end() || found->second.textureIndex != t)
                continue;
            const GlyphSlot& slot = found->second;
            const Vec2f& pos = glyphs[k].second;
            Rectf dest(slot.cell);
            const Rectf src = mTextures[t].texCoordsForArea(slot.cell);
            // The cell is moved to the origin, scaled, and then placed. For example, scale 2, pen
            // x 7, origin x 1.4 and baseline x 10 give x1 = 14 + floor(1.9) × 2 + 10 = 26.
            dest.offsetBy(Vec2f(-dest.x1, -dest.y1));
            dest.scaleBy(scale);
            dest.offsetBy(Vec2f(pos.x * scale, pos.y * scale));
            dest.offsetBy(Vec2f(std::floor(slot.originOffset.x + 0.5f) * scale, std::floor(slot.originOffset.y) * scale));
            // Subtracting the scaled ascent turns the baseline into the top of the line, which the
            // top-down origin offset is measured from. With baseline y 50, ascent 12, scale 2 and
            // offset y 3, this gives y1 = 6 + 50 − 24 = 32.
            dest.offsetBy(Vec2f(baseline.x, baseline.y - ascent * scale));
            if (options.snapToPixels)
                dest.offsetBy(Vec2f(-(dest.x1 - std::floor(dest.x1)), -(dest.y1 - std::floor(dest.y1))));

            // Corners go in the order top-right, top-left, bottom-right, bottom-left. The texture
            // coordinates follow the same order so the glyph is not mirrored.
            const GLfloat quad[8] = {dest.x2, dest.y1, dest.x1, dest.y1, dest.x2, dest.y2, dest.x1, dest.y2};
            const GLfloat tex[8] = {src.x2, src.y1, src.x1, src.y1, src.x2, src.y2, src.x1, src.y2};
            positions.insert(positions.end(), quad, quad + 8);
            coords.insert(coords.end(), tex, tex + 8);
            if (withColors) {
                // A glyph beyond the end of colors gets a default-constructed colour. Each colour
                // is repeated for all four corners.
                const ColorA8u c = k < colors.size() ? colors[k] : ColorA8u();
                vertexColors.insert(vertexColors.end(), 4, c);
            }
            // The two triangles share the edge between corners 1 and 2 and together cover the
            // quad.
            const GLuint quadIndices[6] = {base, base + 1, base + 2, base + 2, base + 1, base + 3};
            indices.insert(indices.end(), quadIndices, quadIndices + 6);
            base += 4;
        }
        if (indices.empty())
            continue;
        mTextures[t].bind(0);
        // Client arrays are read at draw time, so these vectors must not change until
        // glDrawElements returns. They are cleared only at the start of the next texture.
        glVertexPointer(2, GL_FLOAT, 0, positions.data());
        glTexCoordPointer(2, GL_FLOAT, 0, coords.data());
        // Without a colour array, the quads take the current GL colour.
        if (withColors)
            glColorPointer(4, GL_UNSIGNED_BYTE, 0, vertexColors.data());
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_INT, indices.data());
    }
}

} // namespace gl
} // namespace qv
