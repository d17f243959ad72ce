#pragma once
// The stored configuration asset "AppConfig": identity, versions, the spreadsheet endpoint, the
// workbooks, audio settings and the preferences keys of the user settings. The program never writes it.
// Asset references (workbooks, clips, fonts, text assets) are kept by asset name.
#include <optional>
#include <string>
#include <vector>

class AppConfig {
public:
    struct BuildInfo {
        std::string APP_DEVELOPER = "<開発者名>";
        std::string APP_BUNDLE_ID = "<バンドルID>";
        std::string APP_NAME = "<アプリ名>";
        std::vector<std::string> LANG_LIST;
    };
    struct ReleaseInfo {
        std::string APP_VERSION = "0.0.0";
        int APP_VERSION_CODE = 1;
        std::string ANALYTICS_VERSION = "001";
        std::string APPSTORE_ID;
        std::string SHARE_URL;  // base of the download page; the language code and "/" follow
    };
    struct GasInfo {
        std::string GAS_URL;
        std::string SSID_ANALYTICS;
        std::string SSID_SUPPORT;
        std::string localization;  // asset name of the translation tables
    };
    struct Settings {
        struct BGMSet {
            std::string Scene;
            std::string Clip;
            int Interval = 0;
        };
        struct AudioInfo {
            std::vector<BGMSet> BGMList;
            float BGMVoume = 1.0f;
            std::vector<std::string> SE;
            std::string SEFileFolderID;
            std::string SettingKeyBGM = "AppConfigBGM";
            std::string SettingKeySE = "AppConfigSE";
            std::vector<std::string> SE_bytes;
        };
        struct DebugMenuInfo {
            std::string START_SCENE;
            std::string DEMO_TESTCASE = "Demo1";
            std::string GUIDETEXT_POSITION;
            std::string BUTTON_RENDERMODE;
            int BUTTON_SORTINGORDER = 1;
        };
        struct AppInfo {
            std::string name;
            std::string androidAppId;
            std::string iOSUrlScheme;
        };
        AudioInfo audio;
        DebugMenuInfo debugMenu;
        std::vector<AppInfo> coAppList;
        std::vector<std::string> font;
        bool AUTO_INIT = true;
        bool removeTTFs = true;
        bool pushNotification = false;
        int dragThreshold = 10;
        std::string settingKeyLang = "AppConfigLang";
    };
    struct LangData {
        std::string lang;
        std::string value;
    };
    struct InfoPListConfig {
        std::string key;
        std::vector<LangData> data;
    };

    BuildInfo buildInfo;
    ReleaseInfo releaseInfo;
    GasInfo gasInfo;
    std::vector<std::string> gssObject;  // workbook asset names, in lookup order
    Settings settings;
    std::vector<std::string> appendix;
    std::vector<InfoPListConfig> infoPlistConfig;

    // True in the shipped build; tools and tests may switch it.
    static bool IsRelease();
    static void SetIsRelease(bool release);

    // The configuration, read on first use and kept. When "AppConfig" cannot be read the defaults stand
    // and LoadError() says why; the game refuses to start on that.
    static const AppConfig& Data();
    static const std::optional<std::string>& LoadError();
    // Reads "AppConfig" and, unless IsRelease, overlays "AppConfigDebug" (Algorithms of the root).
    static AppConfig Read(std::optional<std::string>* error = nullptr);
    // One asset as it stands; none (with the reason in *error) when absent or malformed.
    static std::optional<AppConfig> Load(bool debug, std::string* error = nullptr);
    static std::string GetFileName(bool debug) { return debug ? "AppConfigDebug" : "AppConfig"; }

    // The folder of the configuration assets (<name>.json); the game's assets/config by default.
    static void SetAssetFolder(std::string folder);
    static const std::string& AssetFolder();
    // Drops the cached configuration, so the next Data() reads again.
    static void Reset();
};
