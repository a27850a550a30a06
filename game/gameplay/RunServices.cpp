/*
 * Keeps the installed services behind one pointer that falls back to emptyServices, never null.
 */
#include "gameplay/RunServices.h"

namespace {
RunServices emptyServices;
RunServices* current = &emptyServices;
}  // namespace

RunServices& RunServices::Get() { return *current; }
void RunServices::Install(RunServices* services) { current = services ? services : &emptyServices; }
