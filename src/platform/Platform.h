#pragma once

#include <memory>
#include <typeinfo>

namespace lorvane {

class Appearance;
class Clipboard;
class GlobalHotKey;
class LaunchAtLogin;
class OtherApplications;
class Permissions;
class SecretStore;
class SignatureVerifier;
class ToolRunner;

/// The objects through which the application reaches the desktop it runs on. One set is made at start-up
/// (by `main` with the desktop's own implementations, by tests with fakes) and installed for the whole
/// process; every layer asks `Platform::current()` for what it needs and never makes one itself.
struct Platform
{
    /// The per-user store of small secrets (the keychain's items).
    std::shared_ptr<SecretStore> secretStore;
    /// The other applications of the desktop: the front one, its selection, keystrokes to it.
    std::shared_ptr<OtherApplications> otherApplications;
    /// The clipboard other applications share.
    std::shared_ptr<Clipboard> clipboard;
    /// The code-signature check of a downloaded update.
    std::shared_ptr<SignatureVerifier> signatureVerifier;
    /// Runs system tools (the disk-image tool of the updater).
    std::shared_ptr<ToolRunner> toolRunner;
    /// The system-wide shortcut that brings the application forward.
    std::shared_ptr<GlobalHotKey> hotKey;
    /// Colour scheme, reduced motion and reduced transparency.
    std::shared_ptr<Appearance> appearance;
    /// The application's registration as a program started at login.
    std::shared_ptr<LaunchAtLogin> launchAtLogin;
    /// Whether the desktop lets the application capture the screen and reach other applications.
    std::shared_ptr<Permissions> permissions;

    /// Makes `platform` the one every part of the application uses from now on. Work already running keeps
    /// the objects it started with. An empty platform uninstalls: `main` does that before the application
    /// object goes, since several of the objects are bound to it.
    static void install(Platform platform);

    /// The installed platform; safe from any thread.
    static Platform current();

    /// The installed platform's object of this kind, e.g. `Platform::object(&Platform::secretStore)`. A
    /// missing one is a fault of start-up (or of a test's set-up), not something to carry on without, so
    /// the program stops there with a message naming it.
    template <typename T> static std::shared_ptr<T> object(std::shared_ptr<T> Platform::*member)
    {
        std::shared_ptr<T> value = current().*member;
        if (!value)
            missing(typeid(T).name());
        return value;
    }

private:
    [[noreturn]] static void missing(const char* kind);
};

} // namespace lorvane
