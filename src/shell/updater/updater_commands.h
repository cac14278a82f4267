#pragma once

#include "shell/updater/installer_downloader.h"
#include "shell/updater/installer_launcher.h"

#include <functional>

namespace hc {

class ShellCommands;

struct UpdaterOptions {
    DownloadSettings download;
    ProcessStarter startProcess = startDetachedProcess;
    // Ends the workstation once the installer runs; the application's exit with code 0 when empty.
    std::function<void()> requestExit;
};

// Adds download_installer, cancel_download, launch_installer and delete_installer to the bridge.
void registerUpdaterCommands(ShellCommands& commands, UpdaterOptions options = {});

} // namespace hc
