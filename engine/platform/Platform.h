#pragma once
// What the game asks of the platform: where it runs and how to open links.
#include <string>
#include <string_view>

namespace engine {

class Platform {
public:
    static bool IsEditor();            // the desktop editor mode (--editor)
    static void SetEditor(bool on);
    static bool IsMobile();            // false on the desktop
    static bool IsDevelopmentBuild();
    static bool IsHeadless();
    static void SetHeadless(bool on);
    static std::string PackageId();    // the app's package identifier (a setting)
    static void SetPackageId(std::string id);
    // Opens a URL with the desktop's opener; headless (or when none is found) the URL goes to the log.
    static void OpenURL(std::string_view url);
    static void Share(std::string_view title, std::string_view mime, std::string_view text);
    static std::string LastOpenedURL();
    // The share text is logged on the desktop.
};

}  // namespace engine
