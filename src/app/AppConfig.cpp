/*
 * Loads the application's configuration from JSON assets and keeps it for the rest of the run.
 * Data calls Read once; Read loads the base asset and, outside release mode, lays selected texts
 * of the debug asset over it. Load does the work for one file: it parses the text, then ReadConfig
 * walks the known fields through a Reader that checks their types. A base asset that cannot be
 * used leaves the built-in defaults and an error for LoadError. The mode and the asset folder are
 * consulted while loading, so set them before the first Data call or call Reset afterwards.
 */
#include "app/AppConfig.h"

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/Assets.h"
#include "platform/JsonRead.h"
#include "platform/Log.h"

namespace {

using nlohmann::json;

// Reads typed fields out of one JSON object; the first mismatch is kept with its path.
class Reader {
  public:
    // The file name serves only to open the error message.
    explicit Reader(std::string file) : _file(std::move(file)) {}

    // In all Field overloads a field that is absent or null leaves `out` as it was, so the
    // defaults of AppConfig stay in force.
    void Field(const json& obj, const char* name, std::string& out, const std::string& path) {
        if (auto* v = Find(obj, name)) {
            if (v->is_string())
                out = v->get<std::string>();
            else
                Fail(path + name, "a text");
        }
    }
    void Field(const json& obj, const char* name, int& out, const std::string& path) {
        if (auto* v = Find(obj, name)) {
            // A number written as 3.0 is refused here, since the parser keeps it as a float.
            if (v->is_number_integer())
                out = v->get<int>();
            else
                Fail(path + name, "a whole number");
        }
    }
    void Field(const json& obj, const char* name, float& out, const std::string& path) {
        if (auto* v = Find(obj, name)) {
            // Whole numbers are welcome too: 1 is read as 1.0.
            if (v->is_number())
                out = v->get<float>();
            else
                Fail(path + name, "a number");
        }
    }
    void Field(const json& obj, const char* name, bool& out, const std::string& path) {
        if (auto* v = Find(obj, name)) {
            if (v->is_boolean())
                out = v->get<bool>();
            else
                Fail(path + name, "true or false");
        }
    }
    // Goes through List, so a wrong item is named by its position, such as LANG_LIST[1].
    void Field(const json& obj, const char* name, std::vector<std::string>& out, const std::string& path) {
        List(obj, name, out, path, [&](const json& e, std::string& item, const std::string& p) {
            if (e.is_string())
                item = e.get<std::string>();
            else
                Fail(p, "a text");
        });
    }
    // A record: calls read(object, path) when the field is there and is an object.
    void Record(const json& obj, const char* name, const std::string& path,
                const std::function<void(const json&, const std::string&)>& read) {
        // The callback gets the path with a dot added, so a field inside only appends its name:
        // "settings." and "font" give settings.font.
        if (auto* v = Find(obj, name)) {
            if (v->is_object())
                read(*v, path + name + ".");
            else
                Fail(path + name, "an object");
        }
    }
    template <typename T, typename F>
    void List(const json& obj, const char* name, std::vector<T>& out, const std::string& path, F read) {
        auto* v = Find(obj, name);
        if (!v) return;
        if (!v->is_array()) return Fail(path + name, "a list");
        // A list in the file replaces the default one as a whole, and an empty list empties it. An
        // absent list keeps the default.
        out.clear();
        for (std::size_t i = 0; i < v->size(); ++i) {
            // The item is added before it is read, so a mismatch leaves a default item behind;
            // Load then discards the whole configuration. `read` must not add to `out` itself,
            // which could move the item it is filling.
            out.emplace_back();
            read((*v)[i], out.back(), path + name + "[" + std::to_string(i) + "]");
        }
    }
    void Fail(const std::string& path, const char* expected) {
        // Reading goes on after a mismatch, but only the first is kept, for example
        // "settings.dragThreshold must be a whole number" after the file name.
        if (_error.empty()) _error = _file + ": " + path + " must be " + expected;
    }
    const std::string& Error() const { return _error; }

  private:
    static const json* Find(const json& obj, const char* name) {
        auto it = obj.find(name);
        // The pointer leads into `obj`, so it is good only as long as the parsed JSON lives. Null
        // counts as absent.
        return it == obj.end() || it->is_null() ? nullptr : &*it;
    }
    std::string _file;
    std::string _error;
};

// Copies the known keys into `c`. Other keys are ignored without an error, so a misspelled key in
// the asset shows only as a default value. A new field of AppConfig needs a line here to be read.
void ReadConfig(Reader& r, const json& j, AppConfig& c) {
    r.Record(j, "buildInfo", "", [&](const json& o, const std::string& p) {
        r.Field(o, "APP_DEVELOPER", c.buildInfo.APP_DEVELOPER, p);
        r.Field(o, "APP_BUNDLE_ID", c.buildInfo.APP_BUNDLE_ID, p);
        r.Field(o, "APP_NAME", c.buildInfo.APP_NAME, p);
        r.Field(o, "LANG_LIST", c.buildInfo.LANG_LIST, p);
    });
    r.Record(j, "releaseInfo", "", [&](const json& o, const std::string& p) {
        r.Field(o, "APP_VERSION", c.releaseInfo.APP_VERSION, p);
        r.Field(o, "APP_VERSION_CODE", c.releaseInfo.APP_VERSION_CODE, p);
        r.Field(o, "ANALYTICS_VERSION", c.releaseInfo.ANALYTICS_VERSION, p);
        r.Field(o, "APPSTORE_ID", c.releaseInfo.APPSTORE_ID, p);
        r.Field(o, "SHARE_URL", c.releaseInfo.SHARE_URL, p);
    });
    r.Record(j, "gasInfo", "", [&](const json& o, const std::string& p) {
        r.Field(o, "GAS_URL", c.gasInfo.GAS_URL, p);
        r.Field(o, "SSID_ANALYTICS", c.gasInfo.SSID_ANALYTICS, p);
        r.Field(o, "SSID_SUPPORT", c.gasInfo.SSID_SUPPORT, p);
        r.Field(o, "localization", c.gasInfo.localization, p);
    });
    r.Field(j, "gssObject", c.gssObject, "");
    r.Record(j, "settings", "", [&](const json& o, const std::string& p) {
        auto& s = c.settings;
        r.Record(o, "audio", p, [&](const json& a, const std::string& ap) {
            r.List(a, "BGMList", s.audio.BGMList, ap,
                   [&](const json& e, AppConfig::Settings::BGMSet& b, const std::string& ep) {
                       // List does not check its items, so each reader of records has to refuse an
                       // item that is no object before looking for fields in it.
                       if (!e.is_object()) return r.Fail(ep, "an object");
                       r.Field(e, "Scene", b.Scene, ep + ".");
                       r.Field(e, "Clip", b.Clip, ep + ".");
                       r.Field(e, "Interval", b.Interval, ep + ".");
                   });
            r.Field(a, "BGMVoume", s.audio.BGMVoume, ap);
            r.Field(a, "SE", s.audio.SE, ap);
            r.Field(a, "SEFileFolderID", s.audio.SEFileFolderID, ap);
            r.Field(a, "SettingKeyBGM", s.audio.SettingKeyBGM, ap);
            r.Field(a, "SettingKeySE", s.audio.SettingKeySE, ap);
            r.Field(a, "SE_bytes", s.audio.SE_bytes, ap);
        });
        r.Record(o, "debugMenu", p, [&](const json& d, const std::string& dp) {
            r.Field(d, "START_SCENE", s.debugMenu.START_SCENE, dp);
            r.Field(d, "DEMO_TESTCASE", s.debugMenu.DEMO_TESTCASE, dp);
            r.Field(d, "GUIDETEXT_POSITION", s.debugMenu.GUIDETEXT_POSITION, dp);
            r.Field(d, "BUTTON_RENDERMODE", s.debugMenu.BUTTON_RENDERMODE, dp);
            r.Field(d, "BUTTON_SORTINGORDER", s.debugMenu.BUTTON_SORTINGORDER, dp);
        });
        r.List(o, "coAppList", s.coAppList, p,
               [&](const json& e, AppConfig::Settings::AppInfo& a, const std::string& ep) {
                   if (!e.is_object()) return r.Fail(ep, "an object");
                   r.Field(e, "name", a.name, ep + ".");
                   r.Field(e, "androidAppId", a.androidAppId, ep + ".");
                   r.Field(e, "iOSUrlScheme", a.iOSUrlScheme, ep + ".");
               });
        r.Field(o, "font", s.font, p);
        r.Field(o, "AUTO_INIT", s.AUTO_INIT, p);
        r.Field(o, "removeTTFs", s.removeTTFs, p);
        r.Field(o, "pushNotification", s.pushNotification, p);
        r.Field(o, "dragThreshold", s.dragThreshold, p);
        r.Field(o, "settingKeyLang", s.settingKeyLang, p);
    });
    r.Field(j, "appendix", c.appendix, "");
    r.List(j, "infoPlistConfig", c.infoPlistConfig, "",
           [&](const json& e, AppConfig::InfoPListConfig& ip, const std::string& ep) {
               if (!e.is_object()) return r.Fail(ep, "an object");
               r.Field(e, "key", ip.key, ep + ".");
               // Paths build up through both lists, for example infoPlistConfig[0].data[1].lang.
               r.List(e, "data", ip.data, ep + ".",
                      [&](const json& d, AppConfig::LangData& l, const std::string& dp) {
                          if (!d.is_object()) return r.Fail(dp, "an object");
                          r.Field(d, "lang", l.lang, dp + ".");
                          r.Field(d, "value", l.value, dp + ".");
                      });
           });
}

// The text fields of the nested records, which the debug asset may override.
std::vector<std::string*> OverlayFields(AppConfig& c) {
    // Read pairs two of these lists by index, which works because both come from here in the same
    // order. The pointers lead into `c`, so it must outlive them. Fields left out, such as
    // SHARE_URL and APP_VERSION_CODE, keep the base value whatever the debug asset says.
    return {&c.buildInfo.APP_DEVELOPER, &c.buildInfo.APP_BUNDLE_ID,       &c.buildInfo.APP_NAME,
            &c.releaseInfo.APP_VERSION, &c.releaseInfo.ANALYTICS_VERSION, &c.releaseInfo.APPSTORE_ID,
            &c.gasInfo.GAS_URL,         &c.gasInfo.SSID_ANALYTICS,        &c.gasInfo.SSID_SUPPORT,
            &c.settings.settingKeyLang};
}

#if defined(SLUMRIDE_DEV_LOG)
// Only the starting value; SetIsRelease can change it at run time.
bool g_isRelease = false;
#else
bool g_isRelease = true;
#endif

std::string& Folder() {
    // The default path is worked out on the first call; later calls return the same string, which
    // SetAssetFolder overwrites.
    static std::string folder = engine::AssetPath("config").string();
    return folder;
}

struct Cache {
    // Empty until the first Data call and again after Reset.
    std::optional<AppConfig> data;
    // Why the base asset failed to load; a failing debug asset is only logged.
    std::optional<std::string> error;
};
Cache& TheCache() {
    static Cache c;
    return c;
}

}  // namespace

bool AppConfig::IsRelease() {
    return g_isRelease;
}
void AppConfig::SetIsRelease(bool release) {
    // Data that is already cached stays as it was loaded, until Reset.
    g_isRelease = release;
}

void AppConfig::SetAssetFolder(std::string folder) {
    Folder() = std::move(folder);
}
const std::string& AppConfig::AssetFolder() {
    return Folder();
}

// Reads one asset, answering nothing when it cannot be opened or parsed, is no object or has a
// field of the wrong type. `error` may be null and is written only on failure.
std::optional<AppConfig> AppConfig::Load(bool debug, std::string* error) {
    const std::string file = Folder() + "/" + GetFileName(debug) + ".json";
    auto fail = [&](std::string why) -> std::optional<AppConfig> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(file + ": cannot be opened");
    std::stringstream text;
    text << in.rdbuf();
    json j;
    if (std::string why; !engine::ReadJson(text.str(), j, why)) return fail(file + ": " + why);
    if (!j.is_object()) return fail(file + ": must hold one JSON object");
    AppConfig config;
    // Only texts the debug asset actually states may override, so its unstated fields count as empty.
    if (debug)
        for (auto* f : OverlayFields(config)) f->clear();
    Reader reader(file);
    ReadConfig(reader, j, config);
    // One wrong field rejects the whole asset, so callers do not get a half-filled configuration.
    if (!reader.Error().empty()) return fail(reader.Error());
    return config;
}

// Always answers a configuration, even when neither asset can be read. `error` is set only when
// the base asset fails.
AppConfig AppConfig::Read(std::optional<std::string>* error) {
    std::string why;
    std::optional<AppConfig> base = Load(false, &why);
    if (!base) {
        if (error) *error = why;
        engine::ReportError("AppConfig: " + why);
        // Goes on with the built-in defaults; outside release mode the debug asset is still laid
        // over them.
        base.emplace();
    }
    if (IsRelease()) return *base;
    std::string debugWhy;
    std::optional<AppConfig> debugConfig = Load(true, &debugWhy);
    auto fields = OverlayFields(*base);
    if (!debugConfig) {
        engine::LogWarning("AppConfig: " + debugWhy);
        // Outside release mode, a debug asset that cannot be loaded leaves these texts empty
        // instead of keeping those of the base asset.
        for (auto* f : fields) f->clear();
        return *base;
    }
    auto over = OverlayFields(*debugConfig);
    // With the base APP_NAME "Game", a debug "Game Dev" wins, while a missing or empty one leaves
    // "Game". The debug asset therefore cannot blank a text.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!over[i]->empty()) *fields[i] = *over[i];
    return *base;
}

// A failed load is cached as well, so it is reported once and not tried again before Reset. The
// returned reference lasts until then. There is no lock around the cache.
const AppConfig& AppConfig::Data() {
    auto& c = TheCache();
    if (!c.data) {
        // Read leaves the error alone on success, so an old one has to be cleared first.
        c.error.reset();
        c.data = Read(&c.error);
    }
    return *c.data;
}

const std::optional<std::string>& AppConfig::LoadError() {
    (void)Data();
    return TheCache().error;
}

void AppConfig::Reset() {
    // Ends every reference handed out by Data; the next call reads the assets again.
    TheCache().data.reset();
    TheCache().error.reset();
}
