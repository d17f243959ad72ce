/*
 * Runs a Box2D world in metres and radians behind components that work in pixels and degrees. A
 * Rigidbody2D owns one body, and the colliders on its object put their shapes on it; a collider
 * without an enabled Rigidbody2D makes a static body of its own. A step pushes changed settings
 * and moved transforms into Box2D, simulates, writes the bodies back to the transforms and then
 * sends the queued contact messages. Bodies and shapes hold raw pointers to their components, so a
 * component has to take them down before it goes away.
 */
#include "platform/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/Engine.h"
#include "platform/EngineInternal.h"

namespace engine {

namespace {

// Lengths, velocities and forces are divided by this on the way into Box2D and multiplied on the
// way out: the default gravity of -981 pixels/s² becomes -9.81 m/s².
constexpr float kPixelsPerMeter = 100.0f;
constexpr float kDegPerRad = 57.29577951308232f;
constexpr Vec2 kDefaultGravity{0, -981.0f};

// Adds up the local rotations from the object to its root, in degrees. The sum is not wrapped to
// one turn.
float WorldRotation(const GameObject& g) {
    float r = 0;
    for (const GameObject* p = &g; p; p = p->parent()) r += p->transform().localRotation;
    return r;
}

// What a body was last told about its object, so a transform moved by code can be told apart from
// one the simulation moved.
struct BodyRecord {
    Component* owner = nullptr;  // the Rigidbody2D, or the collider that owns a static body
    bool isRigidbody = false;
    GameObject* object = nullptr;
    Vec2 lastPos{};
    float lastRot = 0;
};

// Events wait in a queue, and a collider can be destroyed meanwhile. The raw pointers may be
// followed only after the matching weak handle says Alive().
struct ContactEvent {
    Collider2D* a;
    Collider2D* b;
    Weak aLife, bLife;
    bool begin;
    bool trigger;
};

}  // namespace

class PhysicsWorld : public b2ContactListener {
public:
    PhysicsWorld() : world(b2Vec2(gravity.x / kPixelsPerMeter, gravity.y / kPixelsPerMeter)) {
        world.SetContactListener(this);
    }

    static PhysicsWorld& Get() {
        if (!instance) instance = std::make_unique<PhysicsWorld>();
        return *instance;
    }

    b2Body* CreateBody(Component* owner, b2BodyType type, bool isRigidbody) {
        auto& g = owner->gameObject();
        Vec3 p = g.transform().position();
        b2BodyDef def;
        def.type = type;
        def.position.Set(p.x / kPixelsPerMeter, p.y / kPixelsPerMeter);
        def.angle = WorldRotation(g) / kDegPerRad;
        // The record starts with the object's current position and rotation, so the next sync does
        // not mistake the new body for a moved one. It is owned by hand: DestroyBody() or
        // physics_internal::Reset() deletes it.
        auto* rec = new BodyRecord{owner, isRigidbody, &g, {p.x, p.y}, WorldRotation(g)};
        def.userData.pointer = reinterpret_cast<uintptr_t>(rec);
        b2Body* body = world.CreateBody(&def);
        bodies.push_back(body);
        return body;
    }

    void DestroyBody(b2Body* body) {
        if (!body) return;
        delete Record(body);
        body->GetUserData().pointer = 0;
        bodies.erase(std::remove(bodies.begin(), bodies.end(), body), bodies.end());
        world.DestroyBody(body);  // ends its contacts through EndContact
    }

    static BodyRecord* Record(b2Body* body) { return reinterpret_cast<BodyRecord*>(body->GetUserData().pointer); }
    static Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

    void BeginContact(b2Contact* c) override { Queue(c, true); }
    void EndContact(b2Contact* c) override { Queue(c, false); }

    void Queue(b2Contact* c, bool begin) {
        Collider2D* a = ColliderOf(c->GetFixtureA());
        Collider2D* b = ColliderOf(c->GetFixtureB());
        if (!a || !b) return;
        // A contact counts as a trigger if either shape is a sensor. Both facts are stored now,
        // because the fixtures may be gone by the time the event is sent.
        events.push_back({a, b, a->weak(), b->weak(), begin, c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()});
    }

    // Objects moved by code carry their bodies along (velocity is kept, as after a teleport).
    void SyncFromTransforms() {
        // Fields changed since the shapes and bodies were built are applied first.
        std::vector<Collider2D*> stale;
        // Stale colliders are only collected here. Refreshing one replaces its fixture, and for a
        // static collider also its body, which would change the lists being walked.
        for (b2Body* body : bodies) {
            if (Record(body)->isRigidbody) {
                auto* rb = static_cast<Rigidbody2D*>(Record(body)->owner);
                if (rb->Settings() != rb->_applied) rb->Refresh();
            }
            for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
                if (auto* c = ColliderOf(f); c && c->Settings() != c->_built) stale.push_back(c);
        }
        for (auto* c : stale) c->Refresh();
        for (b2Body* body : bodies) {
            BodyRecord* rec = Record(body);
            Vec3 p = rec->object->transform().position();
            float rot = WorldRotation(*rec->object);
            // The exact comparison works because Step() stores the values read back from the
            // transform, so any difference means that something other than the simulation moved
            // the object, including a move of a parent.
            if (p.x != rec->lastPos.x || p.y != rec->lastPos.y || rot != rec->lastRot) {
                body->SetTransform(b2Vec2(p.x / kPixelsPerMeter, p.y / kPixelsPerMeter), rot / kDegPerRad);
                body->SetAwake(true);
                rec->lastPos = {p.x, p.y};
                rec->lastRot = rot;
            }
        }
    }

    void Step(float dt) {
        // Copied in each step, so a change of the static `gravity` takes effect at the next one.
        world.SetGravity(b2Vec2(gravity.x / kPixelsPerMeter, gravity.y / kPixelsPerMeter));
        SyncFromTransforms();
        world.Step(dt, 8, 3);
        for (b2Body* body : bodies) {
            if (body->GetType() == b2_staticBody) continue;
            BodyRecord* rec = Record(body);
            RectTransform& t = rec->object->transform();
            b2Vec2 bp = body->GetPosition();
            Vec3 cur = t.position();
            // The simulation knows only x and y; the object keeps its own z.
            t.SetPosition(Vec3{bp.x * kPixelsPerMeter, bp.y * kPixelsPerMeter, cur.z});
            float parentRot = rec->object->parent() ? WorldRotation(*rec->object->parent()) : 0.0f;
            // Box2D knows world angles, the transform wants a local one: a body at 90 degrees
            // under a parent at 30 gets 60.
            t.localRotation = body->GetAngle() * kDegPerRad - parentRot;
            // Read back rather than taken from the body. Going through the parent transforms can
            // round the numbers, and the difference would look like a move by code at the next
            // sync.
            Vec3 now = t.position();
            rec->lastPos = {now.x, now.y};
            rec->lastRot = WorldRotation(*rec->object);
        }
        // Comes after the write-back, so handlers see the new positions, and after world.Step(),
        // during which Box2D does not allow bodies to be created or destroyed.
        Dispatch();
    }

    void Dispatch() {
        // Handlers may create or destroy bodies, which queues more events; those wait for the next step.
        std::vector<ContactEvent> now;
        now.swap(events);
        for (auto& e : now) {
            const char* name = e.trigger ? (e.begin ? "OnTriggerEnter2D" : "OnTriggerExit2D")
                                         : (e.begin ? "OnCollisionEnter2D" : "OnCollisionExit2D");
            // Life is tested again for each message, as the first handler may destroy either
            // object. The survivor is still told, with a null partner.
            if (e.aLife.Alive()) e.a->gameObject().SendMessage(name, e.bLife.Alive() ? &e.b->gameObject() : nullptr);
            if (e.bLife.Alive()) e.b->gameObject().SendMessage(name, e.aLife.Alive() ? &e.a->gameObject() : nullptr);
        }
    }

    static inline std::unique_ptr<PhysicsWorld> instance;
    static inline Vec2 gravity = kDefaultGravity;
    b2World world;
    // SyncFromTransforms(), Step() and the point queries walk this list, so it must match the
    // bodies in `world`; CreateBody() and DestroyBody() change both together.
    std::vector<b2Body*> bodies;  // in creation order
    std::vector<ContactEvent> events;
};

namespace physics_internal {
void Step(float dt) {
    if (PhysicsWorld::instance && !PhysicsWorld::instance->bodies.empty()) PhysicsWorld::instance->Step(dt);
}
// Box2D frees its bodies with the world but knows nothing of the records, so those are deleted
// first. Components destroyed while there is no instance leave their old body and shape pointers
// alone.
void Reset() {
    if (PhysicsWorld::instance) {
        for (b2Body* b : PhysicsWorld::instance->bodies) delete PhysicsWorld::Record(b);
        PhysicsWorld::instance.reset();
    }
    PhysicsWorld::gravity = kDefaultGravity;
}
}  // namespace physics_internal

// --- Rigidbody2D ----------------------------------------------------------------------------

Rigidbody2D::Rigidbody2D(const Rigidbody2D& o)
    : ComponentT(o),
      bodyType(o.bodyType),
      mass(o.mass),
      gravityScale(o.gravityScale),
      linearDrag(o.linearDrag),
      angularDrag(o.angularDrag),
      fixedRotation(o.fixedRotation) {}

Rigidbody2D::~Rigidbody2D() {
    if (!_body || !PhysicsWorld::instance) return;
    // Colliders still on the body lose their shapes with it; they must not touch them again.
    for (b2Fixture* f = _body->GetFixtureList(); f; f = f->GetNext())
        if (auto* c = PhysicsWorld::ColliderOf(f)) c->_fixture = nullptr;
    // Called on the existing instance, not through Get(), so that a destructor never brings a new
    // world to life.
    PhysicsWorld::instance->DestroyBody(_body);
}

static b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic: return b2_kinematicBody;
        case RigidbodyType2D::Static: return b2_staticBody;
        default: return b2_dynamicBody;
    }
}

void Rigidbody2D::OnEnable() {
    auto& w = PhysicsWorld::Get();
    _body = w.CreateBody(this, ToB2(bodyType), true);
    // Colliders that came first had static bodies of their own; they move onto this one.
    for (auto* c : gameObject().GetComponents<Collider2D>())
        if (c->isActiveAndEnabled()) {
            // `_body` is already set, so Attach() finds this Rigidbody2D and adds the shape to it.
            // Without the Detach() it would return at once, since the old fixture is still there.
            c->Detach();
            c->Attach();
        }
    Refresh();
    // Velocities go in last. Adding shapes shifts the centre of mass, and Box2D adjusts the linear
    // velocity of a spinning body for such a shift.
    _body->SetLinearVelocity(b2Vec2(_pendingVelocity.x / kPixelsPerMeter, _pendingVelocity.y / kPixelsPerMeter));
    _body->SetAngularVelocity(_pendingAngular / kDegPerRad);
}

// The order matters. Velocities are saved while the body exists, and the colliders leave before it
// is destroyed. `_body` is cleared before they attach again, so that they find no rigidbody and
// make static bodies of their own.
void Rigidbody2D::OnDisable() {
    if (!_body) return;
    _pendingVelocity = velocity();
    _pendingAngular = angularVelocity();
    auto cols = gameObject().GetComponents<Collider2D>();
    for (auto* c : cols) c->Detach();
    PhysicsWorld::Get().DestroyBody(_body);
    _body = nullptr;
    for (auto* c : cols)
        if (c->isActiveAndEnabled()) c->Attach();
}

std::array<float, 6> Rigidbody2D::Settings() const {
    return {static_cast<float>(bodyType), mass, gravityScale, linearDrag, angularDrag, fixedRotation ? 1.0f : 0.0f};
}

void Rigidbody2D::Refresh() {
    if (!_body) return;
    // Recorded so that SyncFromTransforms() can tell when a public field has changed since.
    // Velocities are not part of it; their setters reach the body directly.
    _applied = Settings();
    _body->SetType(ToB2(bodyType));
    _body->SetGravityScale(gravityScale);
    _body->SetLinearDamping(linearDrag);
    _body->SetAngularDamping(angularDrag);
    _body->SetFixedRotation(fixedRotation);
    if (bodyType != RigidbodyType2D::Dynamic) return;
    // The given mass, with the inertia the shapes imply for it.
    _body->ResetMassData();
    b2MassData md;
    _body->GetMassData(&md);
    float m = std::max(mass, 1e-4f);
    if (md.mass > 0) {
        float c2 = b2Dot(md.center, md.center);
        // Box2D gives the inertia about the body's origin. The part due to the centre's distance
        // is taken off, the rest scaled by the mass ratio, and the part put back for the new mass.
        // With shape mass 2, inertia 1.5, c2 0.25 and m 4: (1.5 - 0.5) * 2 + 4 * 0.25 = 3.
        md.I = (md.I - md.mass * c2) * (m / md.mass) + m * c2;
    } else {
        md.I = 0;
    }
    md.mass = m;
    _body->SetMassData(&md);
}

Vec2 Rigidbody2D::velocity() const {
    if (!_body) return _pendingVelocity;
    b2Vec2 v = _body->GetLinearVelocity();
    return {v.x * kPixelsPerMeter, v.y * kPixelsPerMeter};
}

// The value is also kept aside, so a velocity set while there is no body is applied by OnEnable().
void Rigidbody2D::SetVelocity(Vec2 v) {
    _pendingVelocity = v;
    if (_body) _body->SetLinearVelocity(b2Vec2(v.x / kPixelsPerMeter, v.y / kPixelsPerMeter));
}

float Rigidbody2D::angularVelocity() const { return _body ? _body->GetAngularVelocity() * kDegPerRad : _pendingAngular; }

void Rigidbody2D::SetAngularVelocity(float d) {
    _pendingAngular = d;
    if (_body) _body->SetAngularVelocity(d / kDegPerRad);
}

void Rigidbody2D::AddForce(Vec2 f, ForceMode2D mode) {
    // Unlike a velocity, a force given while there is no body is not remembered.
    if (!_body) return;
    b2Vec2 v(f.x / kPixelsPerMeter, f.y / kPixelsPerMeter);
    if (mode == ForceMode2D::Impulse)
        _body->ApplyLinearImpulseToCenter(v, true);
    else
        _body->ApplyForceToCenter(v, true);
}

void Rigidbody2D::AddTorque(float t, ForceMode2D mode) {
    if (!_body) return;
    // Torque contains length squared, so the scale applies twice: 10000 in pixel units is 1 in
    // Box2D's.
    float v = t / (kPixelsPerMeter * kPixelsPerMeter);
    if (mode == ForceMode2D::Impulse)
        _body->ApplyAngularImpulse(v, true);
    else
        _body->ApplyTorque(v, true);
}

bool Rigidbody2D::IsAwake() const { return _body && _body->IsAwake(); }

// --- colliders ------------------------------------------------------------------------------

Collider2D::Collider2D(const Collider2D& o)
    : Component(o), isTrigger(o.isTrigger), offset(o.offset), material(o.material) {}

// Passing false keeps the destructor from calling into the Rigidbody2D that owns a shared body.
Collider2D::~Collider2D() { Detach(false); }

Rigidbody2D* Collider2D::attachedRigidbody() const {
    auto* rb = gameObject().GetComponent<Rigidbody2D>();
    // A Rigidbody2D without a body, such as a disabled one, counts as absent; that is how Attach()
    // decides on a static body.
    return rb && rb->_body ? rb : nullptr;
}

void Collider2D::Attach() {
    if (_fixture) return;
    b2Body* body = nullptr;
    if (auto* rb = attachedRigidbody()) {
        body = rb->_body;
    } else {
        _ownBody = PhysicsWorld::Get().CreateBody(this, b2_staticBody, false);
        body = _ownBody;
    }
    // Box2D has no scale, so it is built into the shape. Settings() includes it for that reason,
    // and a change of scale leads to a rebuild.
    Vec2 s = transform().lossyScale();
    _built = Settings();
    AddShape(body, s.x, s.y, isTrigger);
    if (_fixture) {
        _fixture->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
        _fixture->SetFriction(material.friction);
        _fixture->SetRestitution(material.bounciness);
    }
    // Adding a shape with a density makes Box2D recompute the body's mass from its shapes; the
    // refresh puts the configured mass back.
    if (auto* rb = attachedRigidbody()) rb->Refresh();
}

void Collider2D::Detach(bool refreshBody) {
    if (!PhysicsWorld::instance) {
        _fixture = nullptr;
        _ownBody = nullptr;
        return;
    }
    // Destroying an own body takes its fixture along. On a shared body only this collider's
    // fixture goes.
    if (_ownBody) {
        PhysicsWorld::instance->DestroyBody(_ownBody);
    } else if (_fixture) {
        b2Body* body = _fixture->GetBody();
        body->DestroyFixture(_fixture);
        // The owner of a shared body is its Rigidbody2D; its mass follows the remaining shapes.
        if (refreshBody) static_cast<Rigidbody2D*>(PhysicsWorld::Record(body)->owner)->Refresh();
    }
    _fixture = nullptr;
    _ownBody = nullptr;
}

std::array<float, 7> Collider2D::Settings() const {
    Vec2 s = transform().lossyScale();
    Vec2 z = ShapeSize();
    return {offset.x, offset.y, isTrigger ? 1.0f : 0.0f, s.x, s.y, z.x, z.y};
}

void Collider2D::OnEnable() { Attach(); }
void Collider2D::OnDisable() { Detach(); }

void Collider2D::Refresh() {
    // A collider without a shape is left alone, so that a refresh does not attach one that is
    // disabled.
    if (!_fixture) return;
    Detach();
    Attach();
}

void Collider2D::SetMaterial(const PhysicsMaterial2D& m) {
    material = m;
    if (!_fixture) return;
    _fixture->SetFriction(m.friction);
    _fixture->SetRestitution(m.bounciness);
    // Running contacts keep their mixed values unless told again.
    for (b2ContactEdge* e = _fixture->GetBody()->GetContactList(); e; e = e->next) {
        // The list holds the contacts of the whole body, including those of other colliders that
        // share it.
        if (e->contact->GetFixtureA() == _fixture || e->contact->GetFixtureB() == _fixture) {
            e->contact->ResetFriction();
            e->contact->ResetRestitution();
        }
    }
}

bool Collider2D::OverlapPoint(Vec2 p) const {
    return _fixture && _fixture->TestPoint(b2Vec2(p.x / kPixelsPerMeter, p.y / kPixelsPerMeter));
}

void BoxCollider2D::AddShape(b2Body* body, float sx, float sy, bool sensor) {
    b2PolygonShape shape;
    // Half the scaled width, at least half a pixel, so a size of zero still gives a valid polygon
    // one pixel wide. The absolute value allows mirrored objects: size 40 at scale -2 gives 40
    // pixels, 0.4 m.
    float hx = std::max(std::abs(size.x * sx) * 0.5f, 0.5f) / kPixelsPerMeter;
    float hy = std::max(std::abs(size.y * sy) * 0.5f, 0.5f) / kPixelsPerMeter;
    shape.SetAsBox(hx, hy, b2Vec2(offset.x * sx / kPixelsPerMeter, offset.y * sy / kPixelsPerMeter), 0);
    b2FixtureDef def;
    def.shape = &shape;
    // Only the proportions matter on a dynamic body, because Rigidbody2D::Refresh() rescales the
    // result to the given mass.
    def.density = 1;
    def.isSensor = sensor;
    _fixture = body->CreateFixture(&def);
}

void CircleCollider2D::AddShape(b2Body* body, float sx, float sy, bool sensor) {
    b2CircleShape shape;
    // A circle cannot become an ellipse, so the larger scale counts: radius 10 at scale (1, -3)
    // gives 30 pixels, 0.3 m.
    shape.m_radius = std::max(radius * std::max(std::abs(sx), std::abs(sy)), 0.5f) / kPixelsPerMeter;
    shape.m_p.Set(offset.x * sx / kPixelsPerMeter, offset.y * sy / kPixelsPerMeter);
    b2FixtureDef def;
    def.shape = &shape;
    def.density = 1;
    def.isSensor = sensor;
    _fixture = body->CreateFixture(&def);
}

// --- queries --------------------------------------------------------------------------------

Vec2 Physics2D::gravity() { return PhysicsWorld::gravity; }
void Physics2D::SetGravity(Vec2 g) { PhysicsWorld::gravity = g; }
float Physics2D::pixelsPerMeter() { return kPixelsPerMeter; }

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 p) {
    std::vector<Collider2D*> out;
    if (!PhysicsWorld::instance) return out;
    auto& w = *PhysicsWorld::instance;
    // Without this, an object moved since the last step would be tested at its old place.
    w.SyncFromTransforms();
    for (auto it = w.bodies.rbegin(); it != w.bodies.rend(); ++it)
        for (b2Fixture* f = (*it)->GetFixtureList(); f; f = f->GetNext())
            if (auto* c = PhysicsWorld::ColliderOf(f); c && c->OverlapPoint(p)) out.push_back(c);
    // Topmost first: higher world z, then the later body.
    std::stable_sort(out.begin(), out.end(), [](Collider2D* a, Collider2D* b) {
        // The sort is stable and the bodies were walked from last to first, so at equal z the
        // later body stays in front.
        return a->transform().position().z > b->transform().position().z;
    });
    return out;
}

Collider2D* Physics2D::OverlapPoint(Vec2 p) {
    auto all = OverlapPointAll(p);
    return all.empty() ? nullptr : all.front();
}

// Includes the static bodies that colliders make for themselves, not just those of Rigidbody2D
// components.
int Physics2D::bodyCount() {
    return PhysicsWorld::instance ? static_cast<int>(PhysicsWorld::instance->bodies.size()) : 0;
}

}  // namespace engine
