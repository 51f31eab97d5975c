/*
 * Hands out the register map's transformer and tolerances. Tolerances fetched from the transformer
 * are stored in the map, so later calls return them without asking again.
 */
#include "engine/processing/motion/corBlockTransformer.h"

#include "engine/foundation/geometry/corTransformerFailure.h"

// The cast selects the overload for the base class; without it this function would call itself.
void corRaiseNoTransformer(corInfoOutput& output) { corRaiseNoTransformer(static_cast<utlInfoOutput*>(&output)); }

ImxsTrsLink& corRequireTransformer(corRegisterMap& registers, corInfoOutput& output) {
  if (!registers.Transformer) corRaiseNoTransformer(output);
  return *registers.Transformer;
}

matTolerances& corRequireTolerances(corRegisterMap& registers, corInfoOutput& output) {
  utlSafePointer<matTolerances>& current = registers.Tolerances;
  if (!current) {
    ImxsTrsLink& transformer = corRequireTransformer(registers, output);
    matTolerances* tolerances = nullptr;
    corCheckTransformer(&output, &transformer, 0, transformer.GetTolerancesObjectPtr(&tolerances));
    if (!tolerances) corRaiseNoTransformer(output);
    current = tolerances;
  }
  return *current;
}
