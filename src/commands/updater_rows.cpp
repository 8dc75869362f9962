/*
 * Registers the four commands that drive an update download from start to install. The rows pass
 * the shared download state, and where needed the plugin, to the functions in the updater
 * namespace, which do the locking and build the replies.
 */
#include "commands/dispatch.h"
#include "commands/rows.h"
#include "commands/updater/download.h"

namespace jorvabel::commands {

void add_updater_rows(CommandTable& table) {
  using updater::UpdaterDownloadState;
  using UpdaterPlugin = jorvabel::updater::UpdaterPlugin;

  // Answers null once the download task is started; its outcome comes as
  // "jorvabel://update-download" events.
  table.add(async_row(
      "start_update_download",
      [](runtime::App& app, UpdaterDownloadState&, UpdaterPlugin&, std::string expected_version,
         std::string request_id) {
        // The download task outlives this command, so it needs owning pointers. The handler's own
        // parameters are plain references, hence the second lookup in the app's states.
        return updater::start_download(app, app.states().get<UpdaterDownloadState>(),
                                       app.states().get<UpdaterPlugin>(), std::move(expected_version),
                                       std::move(request_id));
      },
      Shared<UpdaterDownloadState>{}, Shared<UpdaterPlugin>{}, Arg<std::string>{"expectedVersion"},
      Arg<std::string>{"requestId"}));

  table.add(sync_row(
      "cancel_update_download",
      [](runtime::App& app, UpdaterDownloadState& state) { return updater::cancel_download(app, state); },
      Shared<UpdaterDownloadState>{}));

  // Takes no request id or version: whichever package is ready is dropped.
  table.add(sync_row(
      "discard_downloaded_update",
      [](runtime::App&, UpdaterDownloadState& state) { return updater::discard_download(state); },
      Shared<UpdaterDownloadState>{}));

  // Runs the install on the main thread with the state's lock released.
  table.add(sync_row(
      "install_downloaded_update",
      [](runtime::App&, UpdaterDownloadState& state, UpdaterPlugin& plugin, std::string expected_version) {
        // The version must equal the expectedVersion given at the start, or the answer is
        // UPDATE_CHANGED; with no package ready it is UPDATE_NOT_DOWNLOADED.
        return updater::install_download(state, plugin, expected_version);
      },
      Shared<UpdaterDownloadState>{}, Shared<UpdaterPlugin>{}, Arg<std::string>{"expectedVersion"}));
}

}  // namespace jorvabel::commands
