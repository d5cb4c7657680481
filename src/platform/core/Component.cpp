/*
 * Forwards a component's requests to the current engine, which owns the hook order, the sequences
 * and the deferred destroys.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace Platform {

Component::~Component() = default;

Transform& Component::GetTransform() const { return object_->GetTransform(); }

bool Component::IsActiveAndEnabled() const { return enabled_ && !destroyed_ && object_->ActiveInHierarchy(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // On an inactive object just the flag changes; ActivateComponent reads enabled_ before it calls
  // OnEnable.
  if (!object_->ActiveInHierarchy()) return;
  if (enabled) Engine::Current().ActivateComponent(*this);
  else Engine::Current().DeactivateComponent(*this);
}

SequenceHandle Component::StartSequence(Sequence sequence) {
  return Engine::Current().Sequences().Start(*this, std::move(sequence));
}

void Component::StopSequence(SequenceHandle& handle) { Engine::Current().Sequences().Stop(handle); }

void Component::StopAllSequences() { Engine::Current().Sequences().StopAll(*this); }

void Component::PauseUpdates() { Engine::Current().SetUpdating(*this, false); }

void Component::ResumeUpdates() { Engine::Current().SetUpdating(*this, true); }

void Component::Destroy() {
  // QueueDestroy sets destroyed_ at once, so asking twice in a frame queues the component once.
  if (destroyed_) return;
  Engine::Current().QueueDestroy(*this);
}

}  // namespace Platform
