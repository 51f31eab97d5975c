/*
 * Hands out the transformer and the tolerances as references, so callers need no null test: a
 * missing one is reported as error 68 and ends in a throw.
 */
#include "engine/processing/blocks/corBlockTransformer.h"

#include "engine/foundation/geometry/corEngineTolerances.h"

void corRaiseNoTransformer(corInfoOutput& output) {
  output.Error(0, 68, u"Can't link Multi-Axis Transformer object to the Core");
  throw 0;
}

ImxsTrsLink& corRequireTransformer(corRegisterMap& registers, corInfoOutput& output) {
  if (!registers.Transformer) corRaiseNoTransformer(output);
  return *registers.Transformer;
}

matTolerances& corRequireTolerances(corInfoOutput& output) {
  matTolerances* const tolerances = corEngineTolerances().get();
  if (!tolerances) corRaiseNoTransformer(output);
  return *tolerances;
}
