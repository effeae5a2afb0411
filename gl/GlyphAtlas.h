// The texture font's cell grid: where each packed glyph goes and when an atlas texture is full.
#pragma once

#include "core/Vector.h"

#include <cstdint>

namespace qv {
namespace gl {

// Hands out equal cells row by row, left to right, over as many textures as needed.
class GlyphAtlasGrid {
public:
    // One cell of the grid.
    struct Cell {
        uint32_t textureIndex = 0;
        Vec2i corner;               // upper-left pixel of the cell in its texture
        bool closesTexture = false; // the texture's last free cell: finish it after filling this one
    };

    // Cells of cellWidth x cellHeight; each must fit the texture (at least one cell per texture).
    GlyphAtlasGrid(int32_t textureWidth, int32_t textureHeight, int32_t cellWidth, int32_t cellHeight)
        : mCellWidth(cellWidth), mCellHeight(cellHeight),
          mCellsWide(cellWidth > 0 ? textureWidth / cellWidth : 0),
          mCellsTall(cellHeight > 0 ? textureHeight / cellHeight : 0)
    {}

    // False when not even one cell fits a texture.
    bool usable() const { return mCellsWide > 0 && mCellsTall > 0; }
    int32_t cellsWide() const { return mCellsWide; }
    int32_t cellsTall() const { return mCellsTall; }
    int32_t cellsPerTexture() const { return mCellsWide * mCellsTall; }
    // Cells handed out on the current texture.
    int32_t cellsUsed() const { return mCellsUsed; }
    uint32_t textureIndex() const { return mTextureIndex; }

    // The next free cell; after the last cell of a texture the following one starts a new texture at (0, 0).
    Cell next()
    {
        Cell cell;
        cell.textureIndex = mTextureIndex;
        cell.corner = mCursor;
        mCursor.x += mCellWidth;
        ++mCellsUsed;
        if (mCellsUsed == cellsPerTexture()) {
            cell.closesTexture = true;
            ++mTextureIndex;
            mCursor = Vec2i(0, 0);
            mCellsUsed = 0;
        } else if (mCellsUsed % mCellsWide == 0) {
            mCursor.y += mCellHeight;
            mCursor.x = 0;
        }
        return cell;
    }

private:
    int32_t mCellWidth, mCellHeight;
    int32_t mCellsWide, mCellsTall;
    Vec2i mCursor;
    int32_t mCellsUsed = 0; // wide enough for any grid, so a full texture is always closed
    uint32_t mTextureIndex = 0;
};

} // namespace gl
} // namespace qv
