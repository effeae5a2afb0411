// The quelvane program: the launch dialog, then the show at the chosen display mode.
#include "app/App.h"
#include "app/RendererGl.h"
#include "app/Resources.h"
#include "presentation/LaunchDialogSdl.h"
#include "presentation/RaveRivadApp.h"
#include "presentation/ShowResources.h"
#include "presentation/StartUp.h"

#include <memory>

int main(int argc, char** argv)
{
    using namespace quelvane;
    return runStartUp(
        [](LaunchState& state) {
            const ShowResource& icon = WINDOW_ICON_RESOURCE;
            return runLaunchDialog(state, nullptr, qv::app::loadEmbeddedResource(icon.number, icon.typeName));
        },
        [argc, argv](const LaunchState& state) {
            auto app = std::make_unique<RaveRivadApp>(state.chosenWidth, state.chosenHeight);
            auto renderer = std::make_shared<qv::app::RendererGl>(8);
            qv::app::launchApp(std::move(app), renderer, "Quelvane", argc, argv);
        });
}
