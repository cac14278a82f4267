#pragma once

namespace hc {

class AppActivity;
class AppContext;
class CloseFlow;
class DesktopOperations;
class Feedback;
class Router;
class SessionNavigation;
class ShellCommands;
class UpdateStore;

// What a screen may reach: the stores, the router, the feedback facilities and the shell.
// Built once by the root; screens keep the reference for their lifetime.
struct ViewContext {
    AppContext& app;
    Router& router;
    Feedback& feedback;
    ShellCommands& commands;
    CloseFlow* closeFlow = nullptr;       // the close button's flow; the settings page reads it
    AppActivity* activity = nullptr;      // whether the doctor is working in the window
    DesktopOperations* desktop = nullptr; // browser, clipboard and save dialog
    // The sign-out confirmation, once the session is wired to the root.
    SessionNavigation* session = nullptr;
    // The running update store, once the update check has started (after the first paint).
    UpdateStore* update = nullptr;
};

} // namespace hc
