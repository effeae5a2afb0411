// The quelvane program: the command line, the launch dialog (unless --mode chose), then the show, or a recording of it.
#include "app/App.h"
#include "app/Display.h"
#include "app/QuitSignals.h"
#include "app/RendererGl.h"
#include "app/Resources.h"
#include "audio/DeviceNull.h"
#include "audio/OutputImplSdl.h"
#include "presentation/CommandLine.h"
#include "presentation/DisplayModes.h"
#include "presentation/LaunchDialogSdl.h"
#include "presentation/RaveRivadApp.h"
#include "presentation/RecordShow.h"
#include "presentation/ShowResources.h"
#include "presentation/StartUp.h"

#include <memory>

namespace {

// The displays as the framework numbers them, counted without opening a window.
int32_t countDisplays()
{
    const auto& displays = qv::app::Display::displays();
    return displays.empty() ? -1 : int32_t(displays.size());
}

// The recording the options ask for: the --size, else the --mode's size, else 1920 x 1080.
quelvane::RecordOptions recordOptionsFor(const quelvane::CommandLineOptions& options)
{
    quelvane::RecordOptions record;
    const qv::record::EncoderSettings fallback = record.encoder;
    record.encoder = options.record;
    if (options.record.width <= 0) {
        const bool mode = options.modeIndex >= 0;
        record.encoder.width = mode ? quelvane::displayModes[std::size_t(options.modeIndex)].width : fallback.width;
        record.encoder.height = mode ? quelvane::displayModes[std::size_t(options.modeIndex)].height : fallback.height;
    }
    record.seconds = options.show.endAfterSeconds;
    return record;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace quelvane;
    const CommandLine commandLine = parseCommandLine(argc, argv, &countDisplays);
    if (commandLine.exitNow)
        return finishCommandLine(commandLine);
    const CommandLineOptions& options = commandLine.options;
    qv::app::catchQuitSignals();
    if (!options.record.path.empty())
        return recordShow(recordOptionsFor(options));
    if (options.noSound)
        qv::audio::installOutputInstance(
            std::make_shared<qv::audio::OutputImplSdl>(std::make_shared<qv::audio::DeviceNull>()));

    return runStartUp(
        [&options](LaunchState& state) {
            if (options.modeIndex < 0) {
                const ShowResource& icon = WINDOW_ICON_RESOURCE;
                return runLaunchDialog(state, qv::app::loadEmbeddedResource(icon.number, icon.typeName));
            }
            state.chosenModeIndex = options.modeIndex; // chosen on the command line: no dialog
            return START_RESULT;
        },
        [argc, argv, &options](const LaunchState& state) {
            auto app = std::make_unique<RaveRivadApp>(state.chosenWidth, state.chosenHeight, options.show);
            auto renderer = std::make_shared<qv::app::RendererGl>(8);
            qv::app::launchApp(std::move(app), renderer, "Quelvane", argc, argv);
        });
}
