#include "game/player/BulletManager.h"

#include <algorithm>

#include "game/gameplay/GamePlayManager.h"
#include "game/player/Bullet.h"
#include "game/player/Bullet4.h"
#include "game/player/PlayerController.h"
#include "game/player/Volleys.h"

namespace game {

namespace {

// Hidden projectiles are taken from the front of the holder and stored from the end of the array downwards;
// the rest are new copies from the front upwards. Every taken projectile moves to the back, so the holder
// keeps its hidden ones in front. A projectile is never taken twice for one volley: once every child has been
// taken, the front child is one of this volley's and the rest are created.
template <class T>
std::span<T* const> Gather(engine::Node& holder, const T& tmpl, int n, std::vector<T*>& out) {
    out.assign(static_cast<size_t>(n), nullptr);
    int reused = 0;
    while (reused < n && reused < holder.childCount() && !holder.child(0).activeSelf()) {
        engine::Node& first = holder.child(0);
        first.SetAsLastSibling();
        first.SetLocalRotation(0);
        out[static_cast<size_t>(n - 1 - reused)] = first.GetComponent<T>();
        ++reused;
    }
    for (int i = 0; i < n - reused; ++i) {
        engine::Node& copy = engine::Node::Instantiate(tmpl.node(), &holder);
        copy.SetLocalScale({1, 1, 1});
        copy.SetAsLastSibling();
        out[static_cast<size_t>(i)] = copy.GetComponent<T>();
    }
    return {out.data(), out.size()};
}

// Shot k of the kind's volley for this many projectiles into projectile k.
template <class T>
void Fire(TypeBullet kind, std::span<T* const> x, float rateX = 1, float rateY = 1) {
    const auto shots = volleys::Of(kind, static_cast<int>(x.size()));
    for (size_t k = 0; k < shots.size() && k < x.size(); ++k) {
        const volleys::Shot& s = shots[k];
        if (x[k]) x[k]->Init(s.damage, s.speed, {s.x * rateX, s.y * rateY, 0}, s.angle, 1);
    }
}

int CountActiveChildren(const engine::Node* holder) {
    if (!holder) return 0;
    int n = 0;
    for (const auto& ch : holder->children()) n += ch->activeSelf() ? 1 : 0;
    return n;
}

}  // namespace

void BulletManager::OnCreate() {
    Instance.Set(this);
}

void BulletManager::OnDestroy() {
    Instance.Clear(this);
}

int BulletManager::VolleyLevel() {
    if (PlayerController::Instance && PlayerController::Instance->isMaxBullet) return volleys::kMaxLevel;
    const int level = GamePlayManager::Instance ? GamePlayManager::Instance->bullet : 1;
    return std::max(level, 1);
}

void BulletManager::AddBullet() {
    if (GamePlayManager::state != StateGame::PLAY || !node().activeInHierarchy()) return;
    const int n = VolleyLevel();
    const TypeBullet kind =
        GamePlayManager::Instance ? GamePlayManager::Instance->typeBullet : TypeBullet::Bullet1;
    if (kind == TypeBullet::Bullet4) {
        if (!trnBullet4Manager || !prefabBullet4) return;
        Fire3(Gather(*trnBullet4Manager, *prefabBullet4, n, volley4_));
        return;
    }
    if (prbBullet.empty() || !prbBullet[0]) return;
    IntanceBullet(Gather(node(), *prbBullet[0], n, volley_));
}

void BulletManager::IntanceBullet(std::span<Bullet* const> prArrBullet) {
    if (GamePlayManager::state != StateGame::PLAY) return;
    switch (GamePlayManager::Instance ? GamePlayManager::Instance->typeBullet : TypeBullet::Bullet1) {
        case TypeBullet::Bullet1:
            Fire0(prArrBullet);
            break;
        case TypeBullet::Bullet2:
            Fire1(prArrBullet);
            break;
        case TypeBullet::Bullet3:
            Fire2(prArrBullet);
            break;
        default:
            break;  // the laser and the particle gun fire no volleys
    }
}

void BulletManager::Fire0(std::span<Bullet* const> x) {
    Fire(TypeBullet::Bullet1, x);
}

void BulletManager::Fire1(std::span<Bullet* const> x) {
    Fire(TypeBullet::Bullet2, x, Bullet1Rate, Bullet1Rate2);
}

void BulletManager::Fire2(std::span<Bullet* const> x) {
    Fire(TypeBullet::Bullet3, x);
}

void BulletManager::Fire3(std::span<Bullet4* const> x) {
    Fire(TypeBullet::Bullet4, x);
}

int BulletManager::CountActive() const {
    return CountActiveChildren(&node()) + CountActiveChildren(trnBullet4Manager);
}

}  // namespace game
