#pragma once
// What the game asks of the platform: where it runs and how to open links.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Platform {
  public:
    static bool IsEditor();  // the desktop editor mode (--editor)
    static void SetEditor(bool on);
    static bool IsMobile();            // false on the desktop
    static bool IsDevelopmentBuild();  // a development run (--dev)
    static void SetDevelopmentBuild(bool on);
    static bool IsHeadless();
    static void SetHeadless(bool on);
    static std::string PackageId();  // the app's package identifier, as the application set it
    static void SetPackageId(std::string id);
    // Opens an http or https URL with the desktop's opener (any other scheme is refused with a warning);
    // headless, or when no opener is found, "open URL: <url>" goes to the log instead.
    static void OpenURL(std::string_view url);
    // The desktop has no share sheet: the text goes to the log.
    static void Share(std::string_view title, std::string_view mime, std::string_view text);
    static std::string LastOpenedURL();  // the last URL accepted by OpenURL

    // Whether the machine shows a graphics device, before anything is asked of a graphics driver: on the
    // Linux desktop a node in /dev/dri or an NVIDIA device node (`devRoot` is /dev but for tests); elsewhere
    // (Android, macOS, Windows) every machine is taken to have one.
    static bool HasGpuDevice(const std::filesystem::path& devRoot = "/dev");

    // Whether the window has the player's attention: false when they switch to another window or minimise
    // it. The window backend reports changes; listeners hear each change once, on the main thread.
    static bool HasFocus();
    static void SetFocus(bool focused);
    static int SubscribeFocus(std::function<void(bool focused)> listener);  // returns an id
    static void UnsubscribeFocus(int id);
    static void Reset();  // back to the start settings (tests, a new run)
};

}  // namespace engine
