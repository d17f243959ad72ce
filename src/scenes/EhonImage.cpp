/*
 * Derives a page name from the object's name and holds that page through EhonPages between
 * OnEnable and OnDisable. The sprite is set in Awake and again after loading, because the first
 * lookup may find nothing yet.
 */
#include "scenes/EhonImage.h"

#include "platform/scenefile/Reflect.h"
#include "platform/ui/Graphic.h"
#include "scenes/EhonPages.h"

void EhonImage::Awake() {
    std::string name = gameObject().name();
    if (auto at = name.find("_Image"); at != std::string::npos) name.erase(at, 6);
    _fileName = "シナリオ" + name;
    SetSprite();
}

void EhonImage::OnEnable() {
    // _held pairs each Acquire with one Release, keeping the shared count balanced.
    if (!_held) EhonPages::Acquire({_fileName});
    _held = true;
    StartTask(Load());
}

void EhonImage::OnDisable() {
    if (_held) EhonPages::Release({_fileName});
    _held = false;
    // Drops this image's own reference, which would otherwise keep the released page's texture
    // alive.
    if (auto* image = GetComponent<engine::ui::Image>()) image->sprite = engine::ui::SpriteRef();
}

engine::Task EhonImage::Load() {
    co_await EhonPages::WaitLoading();
    SetSprite();
}

void EhonImage::SetSprite() {
    if (auto* image = GetComponent<engine::ui::Image>()) image->sprite = EhonPages::GetSprite(_fileName);
}

void EhonImage::Register() {
    engine::RegisterComponent<EhonImage>("EhonImage").Field("_ehonPages", &EhonImage::_ehonPages);
}
