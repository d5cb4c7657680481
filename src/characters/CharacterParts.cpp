/*
 * Switches the parts of a dressed model on and off and sets its fat shape, working straight on the
 * refs and materials that the model template filled in. Empty refs are skipped, so a model may
 * lack a part, while a missing body material throws. The hand and back hammer calls do nothing on
 * a model without useHammer.
 */
#include "characters/CharacterParts.h"

#include <algorithm>
#include <stdexcept>

#include "platform/anim/CharacterRig.h"
#include "platform/core/Object.h"
#include "platform/render/MeshRenderer.h"

namespace Selvarin::Game::Character {

using Platform::Object;
using Platform::Ref;

// The head gets its weight separately, whether or not a rig handled the body. Shape 0 exists only
// when the count is above 0, so meshes without shapes are passed over.
void CharacterParts::SetFattiness(float value) {
  // The rig widens the shoulders with its body, so let it set the body's weight.
  if (auto* rig = GetObject().GetComponent<Platform::CharacterRig>()) rig->SetFatness(value);
  else if (auto* body = bodyMesh.Get(); body && body->BlendShapeCount() > 0) body->SetBlendShapeWeight(0, value);
  if (auto* head = headMesh.Get(); head && head->BlendShapeCount() > 0) head->SetBlendShapeWeight(0, value);
}

float CharacterParts::GetFattiness() const {
  const auto* body = bodyMesh.Get();
  return body && body->BlendShapeCount() > 0 ? body->GetBlendShapeWeight(0) : 0;
}

void CharacterParts::Show(const Ref<Object>& o, bool visible) {
  if (Object* obj = o.Get()) obj->SetActive(visible);
}

void CharacterParts::ActivateLeftHammer() {
  if (!useHammer) return;
  Show(backHammer1, false);
  Show(backHammer2, false);
  Show(leftHammer, true);
}

void CharacterParts::ActivateRightHammer() {
  if (!useHammer) return;
  Show(backHammer1, false);
  Show(backHammer2, false);
  Show(rightHammer, true);
}

void CharacterParts::DeactivateHandHammers() {
  if (!useHammer) return;
  Show(leftHammer, false);
  Show(rightHammer, false);
}

void CharacterParts::DeactivateBackHammers() {
  if (!useHammer) return;
  Show(backHammer1, false);
  Show(backHammer2, false);
}

void CharacterParts::ActivateBackHammers() {
  DeactivateHandHammers();
  Show(backHammer1, true);
  Show(backHammer2, true);
}

// The range test has to come first: a slot of 4 or more would otherwise index past the array.
Platform::Material& CharacterParts::BodyMaterial(size_t slot) const {
  if (slot >= bodyMaterials.size() || !bodyMaterials[slot])
    throw std::out_of_range("The character model has no body material " + std::to_string(slot));
  return *bodyMaterials[slot];
}

}  // namespace Selvarin::Game::Character
