/*
 * Shows a long vertical list with only the rows that touch the view, taken from an object pool and
 * given back as they scroll out. Dragging, the wheel and the glide after a drag all change offset_
 * through SetScrollOffset, which clamps it and calls Layout to match rows_ to the new range. The
 * offset is 0 at the top and grows downwards. A row is told its index only when spawned, so data
 * changed under visible rows needs RefillCells.
 */
#include "engine/ui/LoopVerticalScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectPool.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

BP_REGISTER_COMPONENT(LoopVerticalScrollRect, Component) {
    t.Field("prefabSource", &LoopVerticalScrollRect::prefabSource);
    t.Field("totalCount", &LoopVerticalScrollRect::totalCount);
    t.Field("cellHeight", &LoopVerticalScrollRect::cellHeight);
    t.Field("spacing", &LoopVerticalScrollRect::spacing);
    t.Field("wheelStep", &LoopVerticalScrollRect::wheelStep);
}

void LoopVerticalScrollRect::Awake() {
    // The mask clips rows that are partly outside; the graphic gives pointer hits something to
    // land on between rows.
    if (!GetComponent<RectMask2D>()) gameObject()->AddComponent<RectMask2D>();
    if (!GetComponent<Graphic>()) gameObject()->AddComponent<RaycastArea>();
    content_ = gameObject()->Find("Content");
    if (!content_) content_ = GameObject::Create("Content", gameObject());
    auto* rt = content_->transform();
    rt->SetAnchorMin({0, 1});
    rt->SetAnchorMax({1, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
}

float LoopVerticalScrollRect::maxScrollOffset() const {
    // The last row has no spacing after it: 10 rows of 40 with spacing 10 make 490, so a view of
    // 200 scrolls up to 290.
    float contentHeight = totalCount > 0 ? totalCount * (cellHeight + spacing) - spacing : 0;
    return std::max(0.0f, contentHeight - transform()->size().y);
}

void LoopVerticalScrollRect::SetScrollOffset(float offset) {
    offset_ = std::clamp(offset, 0.0f, maxScrollOffset());
    Layout();
}

GameObject* LoopVerticalScrollRect::RowAt(int index) const {
    auto it = rows_.find(index);
    return it == rows_.end() ? nullptr : it->second.get();
}

void LoopVerticalScrollRect::RefillCells(int startIndex) {
    for (auto& [i, row] : rows_)
        if (row) ObjectPool::Despawn(row.get());
    // Forgetting the rows makes Layout treat each one as fresh and call ScrollCell again.
    rows_.clear();
    velocity_ = 0;
    if (!prefabSource.empty()) ObjectPool::CreatePool(prefabSource, 0, 1);
    offset_ = std::clamp(startIndex * (cellHeight + spacing), 0.0f, maxScrollOffset());
    Layout();
}

void LoopVerticalScrollRect::Layout() {
    if (!content_ || prefabSource.empty()) return;
    float pitch = cellHeight + spacing;
    float viewHeight = transform()->size().y;
    // With pitch 50, offset 120 and view height 200, rows 2 to 6 are kept. With no items, last is
    // -1, so every row is removed and none spawned.
    int first = totalCount > 0 ? std::max(0, static_cast<int>(std::floor(offset_ / pitch))) : 0;
    int last = std::min(totalCount - 1, static_cast<int>(std::floor((offset_ + viewHeight) / pitch)));
    // Rows out of range go back before new ones are spawned. Entries whose object is gone are
    // erased too, so their index is filled again below.
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (!it->second || it->first < first || it->first > last) {
            if (it->second) ObjectPool::Despawn(it->second.get());
            it = rows_.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last; ++i) {
        GameObject* row = RowAt(i);
        bool fresh = !row;
        if (fresh) {
            row = ObjectPool::Spawn(prefabSource, content_);
            if (!row) return;
            rows_[i] = row;
        }
        auto* rt = row->transform();
        rt->SetAnchorMin({0, 1});
        rt->SetAnchorMax({1, 1});
        rt->SetPivot({0.5f, 1});
        rt->SetSizeDelta({0, cellHeight});
        // Kept rows move as well, since the offset is part of the position. At pitch 50 and offset
        // 120, row 3 sits 30 below the top and row 2 starts 20 above it.
        rt->SetAnchoredPosition({0, -(i * pitch - offset_)});
        if (fresh)
            for (auto* cell : row->GetComponents<IScrollCell>())
                cell->ScrollCell(i);
    }
}

void LoopVerticalScrollRect::Update() {
    if (dragging_ || velocity_ == 0) return;
    // Unscaled time keeps the glide independent of the game's time scale.
    float dt = Time::unscaledDeltaTime();
    SetScrollOffset(offset_ + velocity_ * dt);
    velocity_ *= std::pow(0.135f, dt);  // Unity's deceleration rate, per second
    // Stops a glide that is too slow to matter or has reached either end.
    if (std::fabs(velocity_) < 5 || offset_ <= 0 || offset_ >= maxScrollOffset()) velocity_ = 0;
}

// Rows go down with the list: giving back objects of a tree being destroyed would revive them.
void LoopVerticalScrollRect::OnDestroy() {
    rows_.clear();
}

void LoopVerticalScrollRect::OnBeginDrag(PointerEventData&) {
    dragging_ = true;
    velocity_ = 0;
}

void LoopVerticalScrollRect::OnDrag(PointerEventData& e) {
    // A positive delta raises the offset and moves the rows by the same amount, so they follow the
    // pointer.
    SetScrollOffset(offset_ + e.delta.y);
    // The floor of one millisecond keeps the division below from blowing up on a zero or tiny
    // frame time.
    float dt = std::max(Time::unscaledDeltaTime(), 1e-3f);
    // Averages with the earlier speed to smooth jitter: from rest, moving 10 in 0.02 s gives 250,
    // and the same again gives 375.
    velocity_ = velocity_ * 0.5f + (e.delta.y / dt) * 0.5f;
}

void LoopVerticalScrollRect::OnEndDrag(PointerEventData&) {
    // The velocity is left as it is, and Update glides on from it.
    dragging_ = false;
}

void LoopVerticalScrollRect::OnScroll(PointerEventData&, float steps) {
    velocity_ = 0;
    // Positive steps scroll towards the top.
    SetScrollOffset(offset_ - steps * wheelStep);
}

}  // namespace engine
