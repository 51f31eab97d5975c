/*
 * Keeps an item's text and state; a reset empties both but leaves the message output and shared
 * data in place.
 */
#include "engine/processing/template/corBlockItemBase.h"

corBlockItemBase::corBlockItemBase(utlSafePointer<corInfoOutput> output, utlSafePointer<corSharedData> shared)
    : InfoOutput(output), SharedData(shared) {}

void corBlockItemBase::Assign(const corBlockItemBase& other) {
  InfoOutput = other.InfoOutput;
  SharedData = other.SharedData;
  Text = other.Text;
  State = other.State;
}

void corBlockItemBase::Reset() {
  Text.clear();
  State = kNotEvaluated;
}

// The reference is to the member itself, so later state changes show through it.
int& corBlockItemBase::SetState(const int& state) {
  State = state;
  return State;
}

int& corBlockItemBase::GetState() { return State; }
