#pragma once
// A timeline of tweens and callbacks, run as one tween: its loops, time scale, pause and kill apply to
// the whole. Build it before it starts (changes afterwards are refused and logged):
//
//   auto seq = DOSequence();
//   seq->Append(DOFade(label, 1, 0.25f)).Join(DOScale(rt, 1.0f, 0.25f));  // together
//   seq->Append(DOLocalMoveY(rt, y + 50, 0.3f)).AppendCallback([this] { Hide(); });
//
// A tween added here leaves the manager: the sequence alone drives it, and reads its start value when the
// timeline reaches it. Endless loops inside a sequence count as one loop. Every callback on the timeline
// runs exactly once per pass in which the timeline crosses it, however large the step. A tween whose target
// is destroyed is skipped; the timeline keeps its timing.
#include <vector>

#include "engine/tween/Tween.h"

namespace engine {

class Sequence final : public Tween {
  public:
    Sequence() = default;

    Sequence& Append(Tween& tween);                // at the end of the timeline
    Sequence& Join(Tween& tween);                  // at the start of the last tween added
    Sequence& Insert(float atTime, Tween& tween);  // at a given time
    Sequence& AppendInterval(float seconds);       // a pause at the end
    Sequence& PrependInterval(float seconds);      // a pause before everything
    Sequence& AppendCallback(Callback cb);         // a call at the end
    Sequence& InsertCallback(float atTime, Callback cb);

    Sequence& Append(const TweenPtr& t) { return t ? Append(*t) : *this; }
    Sequence& Join(const TweenPtr& t) { return t ? Join(*t) : *this; }
    Sequence& Insert(float atTime, const TweenPtr& t) { return t ? Insert(atTime, *t) : *this; }

  private:
    struct Item {
        double at;
        double length;
        TweenPtr tween;      // a tween, or
        Callback callback;   // a callback
        bool fired = false;  // in the current pass
    };

    bool CanChange(const char* what) const;
    bool CanTake(Tween& tween) const;
    void Add(Item item);
    void Begin() override;
    void Render(double previous, double elapsed, bool inner) override;
    void Killed(bool callbacks) override;
    void StartPass(int64_t pass);
    void Rewind();
    void Forward(double time, bool inner, uint64_t serial);
    void Backward(double time, bool inner, uint64_t serial);
    void RunCallback(Item& item, bool inner);

    std::vector<Item> items_;  // by start time; equal times in the order added
    double lastStart_ = 0;
    int64_t pass_ = 0;
};

using SequencePtr = std::shared_ptr<Sequence>;

}  // namespace engine
