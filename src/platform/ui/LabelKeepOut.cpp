/*
 * Keeps one screen area and its owning object in two file-level variables, so a later call
 * replaces the earlier pair. The area counts only while the owner reference still yields an
 * object.
 */
#include "platform/ui/LabelKeepOut.h"

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace Platform::Ui {

namespace {

Rect g_area{};
Ref<Object> g_owner;

}  // namespace

void KeepWorldLabelsOff(const Rect& area, const Object& owner) {
  g_area = area;
  g_owner = const_cast<Object*>(&owner);
}

void ClearWorldLabelKeepOut() {
  g_area = {};
  g_owner = Ref<Object>();
}

Rect WorldLabelKeepOut() { return g_owner.Get() ? g_area : Rect{}; }

bool OwnsWorldLabelKeepOut(const Object& o) {
  const Object* owner = g_owner.Get();
  if (!owner) return false;
  // Starts at `o` itself, so the owner counts as its own.
  for (const Transform* t = &o.GetTransform(); t; t = t->Parent())
    if (&t->GetObject() == owner) return true;
  return false;
}

}  // namespace Platform::Ui
