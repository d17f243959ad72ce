#pragma once
// On a toggle whose object is named after a language ("日本語", "英語", "韓国語"): on exactly while
// that language is set; switching it on sets the language.
#include <optional>

#include "platform/NotificationList.h"
#include "platform/Object.h"

namespace engine::ui {
class Toggle;
}

class LanguageToggle : public engine::ComponentT<LanguageToggle> {
  public:
    LanguageToggle() = default;
    LanguageToggle(const LanguageToggle& o) : ComponentT(o) {}

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnValueChanged(bool on);
    std::string_view TypeName() const override { return "LanguageToggle"; }
    static void Register();

  private:
    engine::ui::Toggle* _toggle = nullptr;
    std::optional<engine::HandlerId> _handler;
};
