// The main loop's order and frame pacing, in real time and under an offline driver.
#include "app/FrameLoop.h"

#include "app/App.h"
#include "app/FrameDriver.h"

namespace qv::app {

void runFrameLoop(App& app, LoopHost& host)
{
    double nextFrameTime = -1.0;
    while (!host.quitRequested()) {
        host.pumpEvents();
        const double now = app.elapsedSeconds();
        if (now >= nextFrameTime) {
            nextFrameTime = now + double(1.0f / host.framesPerSecond());
            app.runUpdate();
            host.paint();
        } else if (app.clock()->isRealTime()) {
            host.waitForEvents(nextFrameTime);
        } else {
            // Let a driven clock advance by the time to the next frame.
            const double start = app.clock()->seconds();
            app.clock()->idleUntil(start + (nextFrameTime - now));
        }
    }
}

void runDrivenFrameLoop(App& app, LoopHost& host, FrameDriver& driver)
{
    for (uint64_t index = 0; !host.quitRequested(); ++index) {
        if (!driver.beginFrame(app, index))
            break;
        host.pumpEvents();
        app.runUpdate();
        host.drawUnpresented();
        driver.endFrame(app, index);
    }
    driver.endRun(app);
}

} // namespace qv::app
