// The OpenGL renderer: compatibility context with a multisample search, default pixel projection and read-back.
#pragma once

#include "app/Renderer.h"

#include <cstdint>
#include <memory>

namespace qv::app {

class AppImplSdlRendererGl;

// Renders with an OpenGL compatibility context through SDL.
class RendererGl : public Renderer {
public:
    // Number of anti-alias levels; level l asks for samplesForLevel(l) samples per pixel.
    static constexpr int32_t levelCount = 7;

    // antiAliasLevel 0 asks for no multisampling; levels above 6 search from level 6 down.
    explicit RendererGl(int32_t antiAliasLevel = 0);
    ~RendererGl() override;

    uint32_t prepareWindow(App& app) override;
    bool attachToWindow(App& app, SDL_Window* window) override;
    bool retryWindow() override;
    void beforeFullScreenToggle() override;
    void afterFullScreenToggle() override;
    void releaseContext() override;
    SDL_Window* nativeWindow() const override { return mWindow; }
    Surface8u readWindowPixels(const Recti& area) override;
    void beginFrame() override;
    void endFrame() override;
    void applyDefaultResize() override;

    // The level asked for, rewritten with the level obtained once a window is attached.
    int32_t antiAliasLevel() const { return mAntiAliasLevel; }
    // Samples per pixel of an anti-alias level: 0, 2, 4, 6, 8, 16, 32 for levels 0-6; 0 outside.
    static int32_t samplesForLevel(int32_t level);
    // The current SDL GL context (null when none).
    void* context() const;

    // Process-wide result of the multisample search: whether a level was found, and which.
    static bool multisampleFound();
    static int32_t multisampleLevel();

private:
    friend class AppImplSdlRendererGl;
    App* mApp = nullptr;
    int32_t mAntiAliasLevel;
    std::unique_ptr<AppImplSdlRendererGl> mGlSide;
    SDL_Window* mWindow = nullptr;
};

} // namespace qv::app
