#pragma once
// Shows a view object only in some languages (Only) or hides it in them (Exclusive). The controller on
// an ancestor applies every adjuster below it whenever it is enabled.
#include <optional>
#include <string>
#include <vector>

#include "app/LANGUAGE.h"
#include "platform/Object.h"

class LanguageAdjuster : public engine::ComponentT<LanguageAdjuster> {
  public:
    enum class TYPE : int { Only = 0, Exclusive = 1 };

    TYPE _type = TYPE::Only;
    std::vector<std::string> _lang;  // language codes

    // Whether the code of `lang` (none: the current language) is listed.
    bool Get(std::optional<LANGUAGE> lang = std::nullopt) const;
    // Lists or unlists that code.
    void Set(std::optional<LANGUAGE> lang, bool on);
    // Only: active exactly when the current language is listed; Exclusive: exactly when it is not.
    void OnShown();

    // Makes sure an ancestor carries a controller, adding one to the parent when none does.
    void Awake() override;
    // Registers the adjuster ("_type", "_lang") and its controller for scene files.
    static void Register();
    std::string_view TypeName() const override { return "LanguageAdjuster"; }
};

class LanguageAdjusterController : public engine::ComponentT<LanguageAdjusterController> {
  public:
    void OnEnable() override;
    std::string_view TypeName() const override { return "LanguageAdjusterController"; }
};
