/*
 * Drops collectable items at intervals and keeps track of the ones still in the scene. Awake takes
 * the template objects out of view, Run starts the endless Generate routine, and each round calls
 * Drop, which clones a template through Copy. The clone carries the pick-up callback, so whoever
 * sets _addCallback decides where the Deru goes. isFever() switches the timing, the choice of
 * template, the parent and the start position. Since fever drops hang beside the generator and not
 * under it, Drops() gathers them for SetSpeed and for the clean-up on deactivation.
 */
#include "town/DropItemGenerator.h"

#include <algorithm>

#include "platform/Random.h"
#include "platform/scenefile/Reflect.h"
#include "state/PlayerData.h"
#include "state/SaveData.h"
#include "town/DropItem.h"

void DropItemGenerator::Register() {
    engine::RegisterComponent<DropItemGenerator>("DropItemGenerator")
        .Inherit<UIView>()
        .Field("_screen", &DropItemGenerator::_screen);
}

// Only _screen is carried over. The templates, the callback and _awoken start at their defaults,
// so the copy looks up its own templates in its own Awake.
DropItemGenerator::DropItemGenerator(const DropItemGenerator& o) : ComponentT(o), _screen(o._screen) {}

// The sum is taken in 64 bits, so a balance near the int limit cannot overflow before the clamp. A
// balance of 300 with -500 gives -200 and is stored as 0.
void DropItemGenerator::AddDeru(int deru) {
    const long long sum = static_cast<long long>(PlayerData::Deru()) + deru;
    PlayerData::SetDeru(static_cast<int>(std::clamp<long long>(sum, 0, SaveData::IntCap)));
}

// Run may call this directly, so the flag keeps a second call from searching again and from taking
// a moved position as _orgPosition.
void DropItemGenerator::Awake() {
    if (_awoken) return;
    _awoken = true;
    // A template is hidden here and serves only as a source for clones. A name that is not found
    // gives null, which Drop and SetSpeed both check for.
    auto take = [this](const char* n) {
        engine::GameObject* g = gameObject().Find(n);
        if (g) g->SetActive(false);
        return g;
    };
    _canPrefab = take("空き缶");
    if (isFever()) {
        _miniroboPrefab = take("ミニロボ");
        _transmitterPrefab = take("送信機");
    }
    // Must follow the lookups above, because SetSpeed also writes the speed into the templates.
    SetSpeed(4);
    _orgPosition = transform().anchoredPosition;
    _dropPosition = gameObject().Find("DropPosition");
    // A callback set earlier, such as the one from FeverMode, is kept; otherwise pick-ups go to
    // the balance.
    if (!_addCallback) _addCallback = [](int deru) { AddDeru(deru); };
}

void DropItemGenerator::SetSpeed(float speed) {
    _speed = speed;
    for (engine::GameObject* templ : {_canPrefab, _miniroboPrefab, _transmitterPrefab})
        if (templ)
            if (auto* d = templ->GetComponent<DropItem>()) d->speed = speed;
    for (engine::GameObject* g : Drops())
        if (auto* d = g->GetComponent<DropItem>()) d->speed = speed;
}

// The templates and _orgPosition must be ready before Generate uses them, hence the Awake call
// here. The old routine is stopped first, so calling Run twice does not double the rate of drops.
void DropItemGenerator::Run() {
    gameObject().SetActive(true);
    if (!_awoken) Awake();
    if (_screen) _screen->SetActive(true);
    _routine.Stop();
    _routine = StartTask(Generate());
}

void DropItemGenerator::Stop() {
    _routine.Stop();
    gameObject().SetActive(false);
    if (_screen) _screen->SetActive(false);
}

// Has no end of its own and runs until _routine is stopped. The first drop comes at once, before
// any wait.
engine::Task DropItemGenerator::Generate() {
    transform().anchoredPosition = _orgPosition;
    while (true) {
        Drop(false);
        const float wait = isFever() ? engine::Random().RangeF(0.f, 0.25f) : engine::Random().RangeF(1.5f, 2.5f);
        co_await engine::WaitSeconds{wait};
    }
}

// The caller still has to place the clone and activate it; both branches of Drop do so last, once
// the position is set.
engine::GameObject* DropItemGenerator::Copy(engine::GameObject* templ, engine::GameObject* parent, int baseDeru) {
    engine::GameObject* g = engine::GameObject::Instantiate(*templ, parent);
    g->SetName(templ->name());
    if (auto* d = g->GetComponent<DropItem>()) {
        d->_addCallback = _addCallback;
        d->_baseDeru = baseDeru;
        d->speed = _speed;
        d->_moving = true;
    }
    return g;
}

// Returns null when the template it needs is missing. Outside fever `special` has no effect.
engine::GameObject* DropItemGenerator::Drop(bool special) {
    if (!isFever()) {
        if (!_canPrefab) return nullptr;
        engine::GameObject* g = Copy(_canPrefab, &gameObject(), 5);
        g->transform().SetLocalPosition(engine::Vec3{static_cast<float>(engine::Random().Range(0, 100)),
                                                     static_cast<float>(engine::Random().Range(200, 350)), -10.f});
        g->SetActive(true);
        return g;
    }
    engine::GameObject* templ = nullptr;
    int base = 5;
    if (special) {
        templ = _transmitterPrefab;
    } else if (_miniroboPrefab && engine::Random().Range(0, 10) < 3) {
        templ = _miniroboPrefab;
        base = 20;
    } else {
        templ = _canPrefab;
    }
    if (!templ) return nullptr;
    // Fever drops become siblings of the generator, so they do not move along with it. Their
    // position is therefore set in world space, starting from DropPosition or, failing that, from
    // the generator itself.
    engine::GameObject* parent = gameObject().parent() ? gameObject().parent() : &gameObject();
    engine::GameObject* g = Copy(templ, parent, base);
    engine::Vec3 at = _dropPosition ? _dropPosition->transform().position() : transform().position();
    at.x += static_cast<float>(engine::Random().Range(-50, 140));
    g->transform().SetPosition(at);
    // Behind the drone and what was dropped before it, in front of the town's layers below them.
    g->SetSiblingIndex(gameObject().GetSiblingIndex());
    g->SetActive(true);
    return g;
}

// The templates live among the same children and may carry a DropItem too, so they are left out by
// pointer. The result is a separate list, which lets callers destroy the drops while walking
// through it.
std::vector<engine::GameObject*> DropItemGenerator::Drops() const {
    std::vector<engine::GameObject*> out;
    auto collect = [&](engine::GameObject* under) {
        if (!under) return;
        for (const auto& c : under->children()) {
            engine::GameObject* g = c.get();
            if (g == _canPrefab || g == _miniroboPrefab || g == _transmitterPrefab || g->IsDestroyed()) continue;
            if (g->GetComponent<DropItem>()) out.push_back(g);
        }
    };
    collect(&gameObject());
    if (isFever()) collect(gameObject().parent());
    return out;
}

// The routine stops before the drops are destroyed, so none is added afterwards. Fever drops have
// to be destroyed explicitly, as hiding the generator does not hide its siblings.
void DropItemGenerator::OnDeactivated() {
    UIView::OnDeactivated();
    _routine.Stop();
    for (engine::GameObject* g : Drops()) engine::GameObject::Destroy(g);
}
